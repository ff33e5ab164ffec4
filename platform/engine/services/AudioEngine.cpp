/*
 * Logs each audio request and keeps the state that real playback would have, without producing
 * sound. The operations pass through record, which appends to a bounded log, and then update the
 * music state, the volumes or the list of active effects. Tests read the log and that state back.
 * Requests that change nothing, such as pausing stopped music, are logged all the same.
 */
#include "engine/services/AudioEngine.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace plat {
namespace {

// Brings a volume into 0..1: -0.5 becomes 0 and 1.7 becomes 1.
float clampVolume(float volume) {
    if (!(volume >= 0)) return 0;  // NaN too
    return std::min(volume, 1.0f);
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine* instance = new AudioEngine;
    return instance;
}

void AudioEngine::record(const std::string& op, const std::string& path, bool loop, unsigned id, float volume) {
    // At 8192 entries the oldest 4096 go, and the new call becomes entry 4097. Dropping half at
    // once avoids shifting the whole log on each later call.
    if (m_calls.size() >= callLogLimit()) {
        m_calls.erase(m_calls.begin(), m_calls.begin() + static_cast<std::ptrdiff_t>(callLogLimit() / 2));
    }
    m_calls.push_back(Call{op, path, loop, id, volume});
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) { record("preloadMusic", path); }

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    record("playMusic", path, loop, 0, m_musicVolume);
    m_musicPath = path;
    m_musicLoop = loop;
    m_musicState = MusicState::Playing;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    // The log entry's loop field carries releaseData here. The music path is kept after a stop.
    record("stopMusic", m_musicPath, releaseData);
    m_musicState = MusicState::Stopped;
}

void AudioEngine::pauseBackgroundMusic() {
    record("pauseMusic", m_musicPath);
    if (m_musicState == MusicState::Playing) m_musicState = MusicState::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    record("resumeMusic", m_musicPath);
    if (m_musicState == MusicState::Paused) m_musicState = MusicState::Playing;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamped before logging, so the log shows the volume in effect, not the one asked for.
    m_musicVolume = clampVolume(volume);
    record("musicVolume", "", false, 0, m_musicVolume);
}

void AudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    record("effectsVolume", "", false, 0, m_effectsVolume);
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop) {
    const unsigned id = m_nextEffectId++;
    record("playEffect", path, loop, id, m_effectsVolume);
    m_effects.push_back(Effect{id, path, loop});
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    auto it = std::find_if(m_effects.begin(), m_effects.end(), [&](const Effect& e) { return e.id == id; });
    // Logged before the erase because the path is read from the entry. An unknown id is logged
    // with an empty path and removes nothing.
    record("stopEffect", it != m_effects.end() ? it->path : std::string(), false, id);
    if (it != m_effects.end()) m_effects.erase(it);
}

void AudioEngine::stopAllEffects() {
    record("stopAllEffects");
    m_effects.clear();
}

// Pausing and resuming effects leaves the active list as it is.
void AudioEngine::pauseAllEffects() { record("pauseAllEffects"); }
void AudioEngine::resumeAllEffects() { record("resumeAllEffects"); }
void AudioEngine::preloadEffect(const std::string& path) { record("preloadEffect", path); }

void AudioEngine::unloadEffect(const std::string& path) {
    record("unloadEffect", path);
    // Drops each active effect with this path, however many times it was started.
    m_effects.erase(std::remove_if(m_effects.begin(), m_effects.end(), [&](const Effect& e) { return e.path == path; }),
                    m_effects.end());
}

// Unlike reset, this keeps the log and the id counter, so later effects do not repeat earlier ids.
void AudioEngine::end() {
    record("end", m_musicPath);
    m_musicState = MusicState::Stopped;
    m_musicPath.clear();
    m_musicLoop = false;
    m_effects.clear();
    m_musicVolume = 1;
    m_effectsVolume = 1;
}

std::vector<AudioEngine::Call> AudioEngine::callsOf(const std::string& op) const {
    std::vector<Call> out;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(out), [&](const Call& c) { return c.op == op; });
    return out;
}

void AudioEngine::reset() {
    m_calls.clear();
    m_musicState = MusicState::Stopped;
    m_musicPath.clear();
    m_musicLoop = false;
    m_musicVolume = 1;
    m_effectsVolume = 1;
    m_effects.clear();
    m_nextEffectId = 1;
}

}  // namespace plat
