/*
 * Plays music and effects by key and carries the two volumes between the stored settings and the
 * audio engine. The constructor loads the volumes and hands them to the engine, the setters update
 * both the kept value and the engine, and saveSettings or the destructor writes them back. Each
 * play call first turns its key into a file name, and an empty name ends the call.
 */
#include "game_base/SoundManager.h"

#include <memory>

#include "engine/services/AudioEngine.h"
#include "util/UserDefault.h"

namespace {
std::unique_ptr<SoundManager> s_sounds;
const char* const kGroup = "audio";
const char* const kMusicKey = "music";
const char* const kSoundKey = "sound";

plat::AudioEngine* audio() { return plat::AudioEngine::getInstance(); }
}  // namespace

SoundManager* SoundManager::shared() {
    if (!s_sounds) s_sounds.reset(new SoundManager);
    return s_sounds.get();
}

// The destructor uses the audio engine and the settings, so both must still exist here. A later
// shared() builds a new instance from the stored volumes.
void SoundManager::purge() { s_sounds.reset(); }

SoundManager::SoundManager()
    : m_musicVolume(UserDefault::getInstance()->getFloatForKey(kGroup, kMusicKey, 1)),
      m_soundVolume(UserDefault::getInstance()->getFloatForKey(kGroup, kSoundKey, 1)) {
    // The kept music volume is a tenth of the one the player chose: the engine gets it whole,
    // as setMusicVolume gave it, so that a restart keeps the loudness.
    audio()->setBackgroundMusicVolume(getMusicVolume());
    audio()->setEffectsVolume(m_soundVolume);
}

SoundManager::~SoundManager() {
    audio()->stopBackgroundMusic();
    audio()->stopAllEffects();
    audio()->end();
    saveSettings();
}

void SoundManager::setMusicVolume(float volume) {
    // setMusicVolume(0.5) keeps 0.05, and getMusicVolume returns 0.5 again. The stored setting
    // holds the kept 0.05.
    m_musicVolume = volume / 10;
    audio()->setBackgroundMusicVolume(volume);
}

void SoundManager::setSoundVolume(float volume) {
    m_soundVolume = volume;
    audio()->setEffectsVolume(volume);
}

void SoundManager::saveSettings() {
    UserDefault::getInstance()->setFloatForKey(kGroup, kMusicKey, m_musicVolume);
    UserDefault::getInstance()->setFloatForKey(kGroup, kSoundKey, m_soundVolume);
}

void SoundManager::playMusic(const std::string& key) {
    const std::string file = stringFromKey(key);
    if (file.empty()) return;
    audio()->stopBackgroundMusic();
    audio()->preloadBackgroundMusic(file);
    audio()->playBackgroundMusic(file, true);
}

void SoundManager::preloadEffect(const std::string& key) {
    const std::string file = stringFromKey(key);
    if (!file.empty()) audio()->preloadEffect(file);
}

void SoundManager::playSound(const std::string& key, bool loop) {
    const std::string file = stringFromKey(key);
    if (file.empty()) return;
    const unsigned handle = audio()->playEffect(file, loop);
    // The handle of an effect that plays once is dropped here, so stopSound cannot end it.
    if (!loop) return;
    auto kept = m_loopEffects.find(key);
    // The old loop must be stopped before its handle is overwritten; afterwards nothing could stop
    // it by key.
    if (kept != m_loopEffects.end()) audio()->stopEffect(kept->second);
    m_loopEffects[key] = handle;
}

void SoundManager::stopSound(const std::string& key) {
    auto kept = m_loopEffects.find(key);
    if (kept == m_loopEffects.end()) return;
    audio()->stopEffect(kept->second);
    // Without the erase, a second stopSound or the next looping playSound would stop a handle that
    // is no longer in use.
    m_loopEffects.erase(kept);
}

std::string SoundManager::stringFromKey(const std::string& key) const {
    auto it = m_sounds.find(key);
    return it == m_sounds.end() ? std::string() : it->second;
}
