#pragma once
// The audio engine as a recorder: background music and effects are never decoded or played
// (the files are never opened); every call is logged and the music state kept, for tests.
// Main loop thread only.
#include <string>
#include <vector>

namespace plat {

class AudioEngine {
public:
    enum class MusicState { Stopped, Playing, Paused };

    // One call: the operation ("preloadMusic", "playMusic", "stopMusic", "pauseMusic",
    // "resumeMusic", "musicVolume", "effectsVolume", "playEffect", "stopEffect",
    // "stopAllEffects", "pauseAllEffects", "resumeAllEffects", "preloadEffect", "unloadEffect",
    // "end"), with the path, loop flag, effect id and volume where they apply.
    struct Call {
        std::string op;
        std::string path;
        bool loop = false;
        unsigned id = 0;
        float volume = 0;
    };
    struct Effect {
        unsigned id = 0;
        std::string path;
        bool loop = false;
    };

    AudioEngine() = default;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    static AudioEngine* getInstance();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();   // only while playing
    void resumeBackgroundMusic();  // only while paused
    // True only while music was started and is neither paused nor stopped.
    bool isBackgroundMusicPlaying() const { return m_musicState == MusicState::Playing; }
    void setBackgroundMusicVolume(float volume);  // clamped to 0..1
    float getBackgroundMusicVolume() const { return m_musicVolume; }
    void setEffectsVolume(float volume);  // clamped to 0..1
    float getEffectsVolume() const { return m_effectsVolume; }

    // Returns the effect's id (from 1, never reused).
    unsigned playEffect(const std::string& path, bool loop = false);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    // Shuts the engine down: music stopped, effects dropped, volumes back to 1. Later calls
    // work as on a new engine.
    void end();

    // Test hooks.
    // The most recent calls (at most callLogLimit(); the oldest half goes when full).
    const std::vector<Call>& calls() const { return m_calls; }
    static constexpr size_t callLogLimit() { return 8192; }
    std::vector<Call> callsOf(const std::string& op) const;
    void clearLog() { m_calls.clear(); }
    MusicState musicState() const { return m_musicState; }
    const std::string& musicPath() const { return m_musicPath; }
    bool musicLoop() const { return m_musicLoop; }
    // Effects started and not stopped since (nothing ends by itself here).
    const std::vector<Effect>& activeEffects() const { return m_effects; }
    // Everything back to a new engine, log included.
    void reset();

private:
    void record(const std::string& op, const std::string& path = "", bool loop = false, unsigned id = 0,
                float volume = 0);

    std::vector<Call> m_calls;
    MusicState m_musicState = MusicState::Stopped;
    std::string m_musicPath;
    bool m_musicLoop = false;
    float m_musicVolume = 1;
    float m_effectsVolume = 1;
    std::vector<Effect> m_effects;
    unsigned m_nextEffectId = 1;
};

}  // namespace plat
