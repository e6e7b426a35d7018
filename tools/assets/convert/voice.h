// Turning a recording into a sound file the program plays: the voice cut out of the quiet
// around it, at the program's rate, at one loudness for every sound.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int voice_rate = 22050;        // samples per second of every shipped sound
constexpr double voice_margin = 0.050;   // seconds of quiet kept before and after the voice
constexpr double voice_loudness = -18;   // LUFS, integrated, the shipped voices' level
constexpr double voice_true_peak = -1;   // dBTP: the loudest a sound may peak between samples
constexpr double frame_seconds = 0.010;  // the stretch whose level decides voice or quiet
// The longest sound every tool takes: the player refuses a longer one, and the program's cue
// limit lies a second above it, so a sound of exactly 20.0 s is heard to its end.
constexpr double longest_voice_seconds = 20;

struct recording {
  int rate = 0;                // samples per second
  std::vector<float> samples;  // mono, full scale at -1 and 1
};

// The level of each 10 ms frame, in dB of full scale (mean square), fed block by block so a
// long recording is measured without being held.
struct frame_meter {
  explicit frame_meter(int rate);
  void add(const float* samples, size_t count);
  void finish();  // counts a last, shorter frame
  size_t frame_length;
  std::vector<float> levels;
  double energy = 0;
  size_t filled = 0;
};

// Where the voice is, found from the recording's own noise floor.
struct voice_span {
  size_t first_frame = 0, last_frame = 0;  // the first and last frame of the voice
  double threshold = 0;                    // amplitude above which a sample is voice
};

// Finds the voice among the frames. False with a reason when none stands out of the quiet.
bool find_voice(const std::vector<float>& levels, voice_span& span, std::string& error);

// Cuts `samples` (the whole recording, or a window of it starting at sample `offset` of the
// recording) to the voice of `span` and voice_margin around it, refuses what lasts longer
// than longest_voice_seconds, converts it to voice_rate and levels it.
bool finish_voice(const std::vector<float>& samples, size_t offset, int rate, const voice_span& span,
                  std::vector<int16_t>& out, std::string& error);

// False with the message for a sound of `seconds` that is longer than longest_voice_seconds.
bool within_limit(double seconds, std::string& error);

// All of the above for a recording held in memory.
bool prepare_voice(const recording& sound, std::vector<int16_t>& out, std::string& error);

// The sample range [begin, end) of the recording that `span` keeps, margins included, before
// the edges are refined to single samples. `total` is the recording's length.
void voice_window(const voice_span& span, size_t frame_length, int rate, size_t total, size_t& begin,
                  size_t& end);

// A RIFF WAVE file of 16-bit PCM, one channel.
std::vector<uint8_t> wav_file(const std::vector<int16_t>& samples, int rate);
