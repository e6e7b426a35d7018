// Recording a voice from the default microphone.
#pragma once
#include <string>

#include "voice.h"

// Counts in on the terminal, records through SDL's audio capture with a level bar, and stops
// one second after the voice has ended, or at longest_voice_seconds. False with a reason
// when no microphone can be opened.
bool record_voice(recording& sound, std::string& error);
