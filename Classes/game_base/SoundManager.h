#pragma once
// SoundManager: the music and effect volumes, kept in the stored settings (group "audio",
// keys "music" and "sound", default 1), and a sound table of key -> file with the effect
// handles of looping effects. Main loop thread only.
//
// The music volume is kept as a tenth of what setMusicVolume receives (and getMusicVolume
// gives back ten times the kept value); the engine gets the full value.
#include <map>
#include <string>

class SoundManager {
public:
    static SoundManager* shared();
    // Destroys the instance: stops music and effects, ends the audio engine, saves the volumes.
    static void purge();

    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    float getMusicVolume() const { return m_musicVolume * 10; }
    void setMusicVolume(float volume);
    float getSoundVolume() const { return m_soundVolume; }
    void setSoundVolume(float volume);
    // Writes the kept volumes to "audio"/"music" and "audio"/"sound".
    void saveSettings();

    // Operations on the sound table (which nothing loads: a key without a file does nothing).
    void playMusic(const std::string& key);
    void preloadEffect(const std::string& key);
    // A looping effect replaces the one kept under the key.
    void playSound(const std::string& key, bool loop);
    void stopSound(const std::string& key);
    // The file of the key ("" when the table has none).
    std::string stringFromKey(const std::string& key) const;

private:
    SoundManager();

    float m_musicVolume;
    float m_soundVolume;
    std::map<std::string, std::string> m_sounds;   // key -> sound file
    std::map<std::string, unsigned> m_loopEffects;  // key -> handle of its looping effect
};
