#pragma once
// The hall billboard record the logon server sends after the logon. Packed; plain data.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

constexpr size_t LEN_DILLBOARD = 150;

struct CMD_GP_PlazaDillboard {
    char szDillboard[LEN_DILLBOARD];  // the text, NUL-terminated (at most 149 characters)
    uint16_t wValue;
    uint32_t dwValue;
};
static_assert(sizeof(CMD_GP_PlazaDillboard) == 156, "billboard record");

#pragma pack(pop)
