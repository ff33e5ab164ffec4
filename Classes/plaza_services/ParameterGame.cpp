/*
 * Sets the starting limits of a game and an empty table password, and derives the short process
 * name.
 */
#include "plaza_services/ParameterGame.h"

#include <cstring>

CParameterGame::CParameterGame()
    : m_wMinWinRate(0),
      m_bLimitWinRate(false),
      m_wMaxFleeRate(5000),
      m_bLimitFleeRate(false),
      m_lMaxGameScore(2147483647),
      m_lMinGameScore(-2147483646),
      m_bLimitGameScore(false) {
    std::memset(m_szProcessName, 0, sizeof(m_szProcessName));
}

void CParameterGame::InitParameter(const char* processName) {
    std::memset(m_szProcessName, 0, sizeof(m_szProcessName));
    if (!processName) return;
    // The bound leaves the last byte zero as terminator: "Name.dll" gives "Name", and a longer
    // name stops after 15 characters.
    for (size_t i = 0; i + 1 < sizeof(m_szProcessName); ++i) {
        const char c = processName[i];
        if (c == '\0' || c == '.') break;
        m_szProcessName[i] = c;
    }
}

CParameterServer::CParameterServer() : m_bTakePassword(false) {
    std::memset(m_szPassword, 0, sizeof(m_szPassword));
}
