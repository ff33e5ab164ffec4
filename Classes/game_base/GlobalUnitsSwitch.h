#pragma once
// The sound switch flip the table panels need: stops all effects, flips the sound flag of
// gGlobalUnits and pauses the music when it was on, else resumes it. A stand-in for the
// toolbox's pfSwitchSounds until both meet.
void flipTableSoundSwitch();
