#include "record.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int capture_rate = 48000;
constexpr int count_in = 3;               // beats of the countdown
constexpr Uint32 beat_ms = 700;           // a child's "ready, steady" pace
constexpr double block_seconds = 0.050;   // the level bar's and the stop rule's step
constexpr double quiet_to_stop = 1.0;     // seconds of quiet after the voice that end it
constexpr double voice_above_floor = 15;  // dB over the quietest block: someone speaks
constexpr double quiet_above_floor = 8;   // dB over it: quiet again
constexpr double least_voice = -60;       // dBFS: quieter than this is never a voice
constexpr int bar_width = 40;

double block_level(const float* samples, size_t count) {
  double energy = 0;
  for (size_t i = 0; i < count; ++i) energy += double(samples[i]) * samples[i];
  return energy > 0 ? 10 * std::log10(energy / double(count)) : -200;
}

// One line, redrawn in place: the block's level from -60 to 0 dBFS.
void draw_bar(double level, double elapsed) {
  int filled = std::clamp(int((level + 60) / 60 * bar_width), 0, bar_width);
  char bar[bar_width + 1];
  for (int i = 0; i < bar_width; ++i) bar[i] = i < filled ? '#' : ' ';
  bar[bar_width] = '\0';
  std::fprintf(stderr, "\r[%s] %4.1f s ", bar, elapsed);
}

// The sound libraries SDL probes print their own diagnostics on stderr (ALSA a screenful on a
// machine without a sound card); they are held back while the microphone is looked for, so
// that the converter's one line is all a parent reads.
class quiet_stderr {
 public:
  quiet_stderr() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~quiet_stderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  quiet_stderr(const quiet_stderr&) = delete;
  quiet_stderr& operator=(const quiet_stderr&) = delete;

 private:
  int saved_;
};

struct audio_session {
  audio_session() {
    quiet_stderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  ~audio_session() {
    if (device) SDL_CloseAudioDevice(device);
    if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool started = false;
  SDL_AudioDeviceID device = 0;
};

}  // namespace

bool record_voice(recording& sound, std::string& error) {
  audio_session audio;
  if (!audio.started) {
    error = "no microphone found (no sound system answered)";
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = capture_rate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts whatever the microphone gives to this format.
  {
    quiet_stderr quiet;
    audio.device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  }
  if (!audio.device) {
    error = "no microphone found (is one plugged in and switched on?)";
    return false;
  }
  bool terminal = isatty(STDERR_FILENO);
  std::fprintf(stderr, "Say the word after the count.");
  for (int beat = count_in; beat > 0; --beat) {
    std::fprintf(stderr, " %d...", beat);
    std::fflush(stderr);
    SDL_Delay(beat_ms);
  }
  std::fprintf(stderr, " now!\n");
  SDL_PauseAudioDevice(audio.device, 0);

  sound.rate = capture_rate;
  sound.samples.clear();
  size_t block = size_t(capture_rate * block_seconds);
  size_t limit = size_t(capture_rate * longest_voice_seconds);
  size_t measured = 0, quiet_run = 0, quiet_limit = size_t(quiet_to_stop / block_seconds);
  double floor = 0;
  bool voice = false;
  std::vector<float> chunk(block);
  while (sound.samples.size() < limit) {
    Uint32 got = SDL_DequeueAudio(audio.device, chunk.data(), Uint32(chunk.size() * sizeof(float)));
    if (got == 0) {
      SDL_Delay(10);
      continue;
    }
    sound.samples.insert(sound.samples.end(), chunk.begin(), chunk.begin() + long(got / sizeof(float)));
    for (; measured + block <= sound.samples.size(); measured += block) {
      double level = block_level(&sound.samples[measured], block);
      floor = measured == 0 ? level : std::min(floor, level);
      if (terminal) draw_bar(level, double(measured + block) / capture_rate);
      if (level > least_voice && level > floor + voice_above_floor) {
        voice = true;
        quiet_run = 0;
      } else if (voice && level < floor + quiet_above_floor) {
        ++quiet_run;
      }
    }
    if (voice && quiet_run >= quiet_limit) break;
  }
  SDL_PauseAudioDevice(audio.device, 1);
  if (terminal) std::fputc('\n', stderr);
  std::fprintf(stderr, "Recorded %.1f s%s.\n", double(sound.samples.size()) / capture_rate,
               voice ? "" : " and heard no voice");
  return true;
}
