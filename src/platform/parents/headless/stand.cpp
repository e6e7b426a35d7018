// The test stand's file chooser, drops and microphone. The chooser answers with
// LETTRINO_TEST_CHOOSER (a path; "none": no chooser answers; unset or empty: the parent
// closed it). Drops come from the script's drop lines. The microphone plays the 16-bit
// 48 kHz mono WAV file named by LETTRINO_TEST_MICROPHONE ("none" or unset: there is no
// microphone), a stretch per pass, then silence; the count-in takes a pass a beat.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/headless/headless.h"
#include "platform/parents.h"
#include "platform/parents/common/capture.h"
#include "platform/parents/common/corner_files.h"

namespace {

std::vector<float> microphone_samples;  // what the scripted microphone says
size_t microphone_at;                   // the next sample it gives
int beats_left;                         // of the count-in
bool recording;                         // microphone_start was called and not cancelled

const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

uint32_t u32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

// The samples of a 16-bit PCM WAV file's first channel; false when it is no such file.
bool read_wav(const char* path, std::vector<float>& samples) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
  int channels = 1;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = u32(bytes, at + 4);
    std::string id = bytes.substr(at, 4);
    if (id == "fmt " && at + 24 <= bytes.size()) channels = uint8_t(bytes[at + 10]);
    if (id == "data") {
      size_t end = std::min(bytes.size(), at + 8 + size_t(size));
      for (size_t p = at + 8; p + 2 * size_t(channels) <= end; p += 2 * size_t(channels))
        samples.push_back(float(int16_t(uint16_t(uint8_t(bytes[p])) | uint16_t(uint8_t(bytes[p + 1])) << 8)) /
                          32768.0f);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace

chooser_answer choose_image_file(char* path, char* message) {
  std::string answer = env("LETTRINO_TEST_CHOOSER");
  backend_trace("chooser %s", answer.c_str());
  if (answer == "none") {
    set_message(message,
                "No file chooser answers on this desktop: drop a picture file onto this window.");
    return chooser_unavailable;
  }
  if (answer.empty()) return chooser_closed;
  return set_path(path, answer) ? chooser_chosen : chooser_closed;
}

// The stand's script cannot change the family's folder while the corner runs.
bool letters_changed() {
  return false;
}

bool take_dropped_file(char* path) {
  std::string dropped;
  if (!headless_take_drop(&dropped)) return false;
  return set_path(path, dropped);
}

bool microphone_start(char* message) {
  microphone_samples.clear();
  microphone_at = 0;
  std::string name = env("LETTRINO_TEST_MICROPHONE");
  backend_trace("microphone %s", name.c_str());
  if (name.empty() || name == "none" || !read_wav(name.c_str(), microphone_samples)) {
    set_message(message, "No microphone was found. Plug one in and try again.");
    return false;
  }
  capture_reset();
  beats_left = 3;
  recording = true;
  return true;
}

void microphone_poll(microphone_news* news) {
  if (recording && beats_left > 0) {
    --beats_left;
  } else if (recording && !capture.done) {
    std::vector<float> stretch(size_t(capture_rate * capture_block), 0.0f);
    for (float& s : stretch)
      if (microphone_at < microphone_samples.size()) s = microphone_samples[microphone_at++];
    capture_add(stretch.data(), stretch.size());
  }
  news->count_in = beats_left;
  news->level = capture.level;
  news->seconds = capture_seconds();
  news->stopped = recording && capture.done;
  if (news->stopped) recording = false;
}

void microphone_cancel() {
  recording = false;
  capture_reset();
}
