/*
 * Toggles the global sound flag and makes the background music follow it.
 */
#include "game_base/GlobalUnitsSwitch.h"

#include "engine/services/AudioEngine.h"
#include "plaza_services/GlobalUnits.h"

void flipTableSoundSwitch() {
    plat::AudioEngine* audio = plat::AudioEngine::getInstance();
    audio->stopAllEffects();
    // Kept from before the flip, because the branch below depends on the old state.
    const bool wasOn = gGlobalUnits.m_bIsPlaySound;
    gGlobalUnits.m_bIsPlaySound = !wasOn;
    if (wasOn) {
        audio->pauseBackgroundMusic();
    } else {
        audio->resumeBackgroundMusic();
    }
}
