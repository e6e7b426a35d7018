// The microphone's recording, shared by the backends that make it and the conversion that
// turns it into a sound, and the rule that ends it, the converter's `record` rule: a second
// of quiet once a voice was heard, or the limit.
#pragma once
#include <cstddef>
#include <vector>

constexpr int capture_rate = 48000;      // samples per second asked of the microphone
constexpr double capture_block = 0.050;  // seconds: the level bar's and the rule's step
constexpr double quiet_to_stop = 1.0;    // seconds of quiet after the voice that end it
// The converter refuses a sound over 20 s; the recording runs one second past that, so a
// voice still going at 20 s is refused as too long rather than cut off in the middle.
constexpr double capture_limit = 21.0;

struct capture_state {
  std::vector<float> samples;  // mono, full scale at -1 and 1
  size_t measured = 0;         // samples the rule has looked at
  double floor = 0;            // the quietest block so far, dBFS
  double level = -100;         // the latest block's level, dBFS
  bool voice = false;          // a voice has been heard
  size_t quiet_blocks = 0;     // blocks of quiet since the voice
  bool done = false;           // the rule has ended the recording
};
extern capture_state capture;

void capture_reset();
// Adds samples and applies the rule block by block.
void capture_add(const float* samples, size_t count);
double capture_seconds();
// Writes the recording as a 32-bit float WAV file, so the converter reads its samples as
// they are. False when it cannot be written.
bool capture_write_wav(const char* path);
