#pragma once
// Per-game and per-room parameters held by CParameterGlobal: the limits of the user rule
// record and the table password. Main loop thread only.
#include <cstdint>

#include "plaza_services/UserRecords.h"

constexpr size_t LEN_PROCESS_NAME = 16;

class CParameterGame {
public:
    CParameterGame();

    // The kind's process name up to its first "." (or its end), at most 15 characters.
    void InitParameter(const char* processName);
    // Nothing is stored; both do nothing.
    void LoadParameter() {}
    void SaveParameter() {}

    uint16_t m_wMinWinRate;
    bool m_bLimitWinRate;
    uint16_t m_wMaxFleeRate;
    bool m_bLimitFleeRate;
    int32_t m_lMaxGameScore;
    int32_t m_lMinGameScore;  // 0x80000002, not the smallest 32-bit number
    bool m_bLimitGameScore;
    char m_szProcessName[LEN_PROCESS_NAME];
};

class CParameterServer {
public:
    CParameterServer();

    bool m_bTakePassword;
    char m_szPassword[LEN_PASSWORD];
};
