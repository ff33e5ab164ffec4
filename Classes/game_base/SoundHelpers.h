#pragma once
// The sound switch (the sound flag of gGlobalUnits) and the sound calls that respect it.
// Main loop thread only.
#include <string>

// Stops all effects and flips the switch; music is paused when it was on, else resumed.
void pfSwitchSounds();
// Plays the effect file once, only while the switch is on.
void pfPlayEffect(const std::string& path);
// Preloads and plays the music file; while the switch is off it is paused at once.
void pfPreloadAndPlayBackgroundMusic(const std::string& path, bool loop);
