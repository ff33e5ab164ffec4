#pragma once
// Records of the logged-on user shared by the hall's services: the custom face block and the
// global user record held by CGlobalUserInfo. Texts are NUL-terminated byte strings (UTF-8 as
// typed or as converted from the server), cut to their field. Packed; plain data.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

constexpr size_t LEN_ACCOUNTS = 32;
constexpr size_t LEN_NICKNAME = 32;
constexpr size_t LEN_PASSWORD = 33;   // digest text: 32 lower-case hex digits and a zero
constexpr size_t LEN_UNDER_WRITE = 32;
constexpr size_t LEN_USER_NOTE = 256;
constexpr size_t LEN_COMPELLATION = 16;
constexpr size_t LEN_SEAT_PHONE = 33;
constexpr size_t LEN_MOBILE_PHONE = 12;
constexpr size_t LEN_QQ = 16;
constexpr size_t LEN_EMAIL = 33;
constexpr size_t LEN_DWELLING_PLACE = 128;

constexpr size_t FACE_CX = 48;
constexpr size_t FACE_CY = 48;

// A custom face picture; copied whole, never read inside.
struct tagCustomFaceInfo {
    uint32_t dwDataSize;
    uint32_t dwCustomFace[FACE_CX * FACE_CY];
};
static_assert(sizeof(tagCustomFaceInfo) == 9220, "custom face block");

// The logged-on user. Profile texts are filled by the profile service by describe type:
// user note 2, compellation 8, seat phone 6, mobile phone 7, QQ 4, e-mail 5, dwelling place 9.
struct tagGlobalUserData {
    uint32_t dwUserID;            // sent in later requests and in the room logon
    uint32_t dwSecondLogonValue;  // stored from the logon success, not read
    uint32_t dwFirstLogonValue;   // stored from the logon success, not read
    char szAccounts[LEN_ACCOUNTS];
    char szNickName[LEN_NICKNAME];
    char szPassword[LEN_PASSWORD];  // MD5 digest text of the password
    uint8_t cbGender;
    uint8_t cbMoorMachine;          // machine-bind flag, stays 0
    char szUnderWrite[LEN_UNDER_WRITE];  // signature
    uint16_t wFaceID;
    uint32_t dwCustomID;            // custom face version; 0 = no custom face
    tagCustomFaceInfo CustomFaceInfo;
    char szUserNote[LEN_USER_NOTE];
    char szCompellation[LEN_COMPELLATION];
    char szSeatPhone[LEN_SEAT_PHONE];
    char szMobilePhone[LEN_MOBILE_PHONE];
    char szQQ[LEN_QQ];
    char szEMail[LEN_EMAIL];
    char szDwellingPlace[LEN_DWELLING_PLACE];
    int64_t lUserScore;   // coins the user carries
    int64_t lUserInsure;  // coins in the bank
};
static_assert(offsetof(tagGlobalUserData, szDwellingPlace) + LEN_DWELLING_PLACE ==
                  offsetof(tagGlobalUserData, lUserScore),
              "scores follow the profile texts");
static_assert(sizeof(tagGlobalUserData) == 9879, "global user record");

#pragma pack(pop)
