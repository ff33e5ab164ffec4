/*
 * Sets the shared options to their defaults when the static instance is constructed.
 */
#include "plaza_services/GlobalUnits.h"

CGlobalUnits gGlobalUnits;

CGlobalUnits::CGlobalUnits() { DefaultParameter(); }

bool CGlobalUnits::InitGlobalUnits() { return true; }

bool CGlobalUnits::UnInitGlobalUnits() { return true; }

void CGlobalUnits::DefaultParameter() {
    m_bIsPlaySound = true;
    m_dwThemeCode = THEME_BLUE;
}
