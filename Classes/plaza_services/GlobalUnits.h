#pragma once
// CGlobalUnits: the client options the tables share, one static instance (gGlobalUnits) from
// library load to unload: the sound switch and the table colour theme. Main loop thread only.
#include <cstdint>

// Table colour themes; any other code shows blue.
constexpr uint32_t THEME_RED = 4096;
constexpr uint32_t THEME_YELLOW = 4097;
constexpr uint32_t THEME_GREEN = 4098;
constexpr uint32_t THEME_BLUE = 4100;

class CGlobalUnits {
public:
    CGlobalUnits();

    // Nothing is loaded or saved; both return true.
    bool InitGlobalUnits();
    bool UnInitGlobalUnits();
    // Sound on, blue theme.
    void DefaultParameter();

    bool m_bIsPlaySound;
    uint32_t m_dwThemeCode;
};

extern CGlobalUnits gGlobalUnits;
