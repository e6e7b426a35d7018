// Turning a recording into a sound file the program plays.
#pragma once
#include <cstdint>
#include <vector>

#include "wav.h"

constexpr int voice_rate = 22050;            // samples per second of every shipped sound
constexpr double voice_margin = 0.050;       // seconds of quiet kept before and after the voice
constexpr double voice_threshold_db = -55;   // 10 ms RMS under the loudest sample: quiet
constexpr double voice_peak = 0.8912509381;  // -1 dB of full scale: the same peak for every file

// Cuts leading and trailing silence down to voice_margin, converts to voice_rate and
// scales so that the loudest sample is voice_peak. Returns false for a silent recording.
bool prepare_voice(const recording& sound, std::vector<int16_t>& out);

// Band-limited resampling (Kaiser-windowed sinc); the identity when the rates agree.
std::vector<double> resample_sound(const std::vector<double>& samples, int from_rate, int to_rate);
