// WAV files: reading a recording of the usual kinds, writing the program's sound format.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct recording {
  int rate = 0;                 // samples per second
  std::vector<double> samples;  // mono, full scale at -1 and 1
};

// Reads RIFF WAVE with integer PCM of 8, 16, 24 or 32 bits or floating point of 32 or 64,
// any number of channels (mixed down to one). On failure returns false with a reason.
bool read_wav(const std::string& path, recording& sound, std::string& error);

// A RIFF WAVE file of 16-bit PCM, one channel.
std::vector<uint8_t> wav_file(const std::vector<int16_t>& samples, int rate);
