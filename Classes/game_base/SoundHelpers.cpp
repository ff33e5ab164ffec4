/*
 * Keeps music and effects in step with one shared flag. Music is paused and resumed, while stopped
 * effects do not come back when the switch is turned on again.
 */
#include "game_base/SoundHelpers.h"

#include "engine/services/AudioEngine.h"
#include "plaza_services/GlobalUnits.h"

void pfSwitchSounds() {
    plat::AudioEngine* audio = plat::AudioEngine::getInstance();
    audio->stopAllEffects();
    const bool wasOn = gGlobalUnits.m_bIsPlaySound;
    gGlobalUnits.m_bIsPlaySound = !wasOn;
    if (wasOn) {
        audio->pauseBackgroundMusic();
    } else {
        audio->resumeBackgroundMusic();
    }
}

void pfPlayEffect(const std::string& path) {
    if (gGlobalUnits.m_bIsPlaySound) plat::AudioEngine::getInstance()->playEffect(path, false);
}

void pfPreloadAndPlayBackgroundMusic(const std::string& path, bool loop) {
    plat::AudioEngine* audio = plat::AudioEngine::getInstance();
    audio->preloadBackgroundMusic(path);
    // Playback starts even while the switch is off, so that a later pfSwitchSounds has music to
    // resume.
    audio->playBackgroundMusic(path, loop);
    if (!gGlobalUnits.m_bIsPlaySound) audio->pauseBackgroundMusic();
}
