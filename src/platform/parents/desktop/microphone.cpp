// The default microphone through SDL's audio capture, as the converter's `record` uses it:
// 48 kHz mono samples, a count-in of three beats, then the recording until the rule of
// capture.h ends it. SDL's audio thread hands the samples over and wakes the corner's loop,
// which otherwise rests between window events.
#include <SDL.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/parents.h"
#include "platform/parents/common/capture.h"
#include "platform/parents/common/corner_files.h"

namespace {

constexpr Uint32 beat_ms = 700;  // the converter's count-in pace
constexpr int count_in_beats = 3;
constexpr Uint32 wake_ms = 50;  // the loop is woken this often while the count-in runs

SDL_AudioDeviceID device;
SDL_TimerID waker;
Uint32 started_ms;
bool audio_started;
std::mutex arrived_lock;
std::vector<float> arrived;  // samples from the audio thread not yet added to the recording
bool capturing;              // the count-in is over and samples are kept

void wake_loop() {
  SDL_Event wake = {};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

void on_samples(void*, Uint8* stream, int length) {
  const float* samples = reinterpret_cast<const float*>(stream);
  {
    std::lock_guard<std::mutex> hold(arrived_lock);
    arrived.insert(arrived.end(), samples, samples + size_t(length) / sizeof(float));
  }
  wake_loop();
}

Uint32 on_timer(Uint32 interval, void*) {
  wake_loop();
  return interval;
}

void close_device() {
  if (device) SDL_CloseAudioDevice(device);
  device = 0;
  if (waker) SDL_RemoveTimer(waker);
  waker = 0;
  capturing = false;
}

}  // namespace

bool microphone_start(char* message) {
  close_device();
  if (!audio_started) audio_started = SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER) == 0;
  if (!audio_started) {
    set_message(message, std::string("No sound system answers (") + SDL_GetError() + ").");
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = capture_rate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = on_samples;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts whatever the microphone gives to this format.
  device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (!device) {
    set_message(message, "No microphone was found. Plug one in and try again.");
    return false;
  }
  capture_reset();
  {
    std::lock_guard<std::mutex> hold(arrived_lock);
    arrived.clear();
  }
  started_ms = SDL_GetTicks();
  waker = SDL_AddTimer(wake_ms, on_timer, nullptr);
  return true;
}

void microphone_poll(microphone_news* news) {
  *news = {};
  if (!device) {
    news->stopped = false;
    return;
  }
  Uint32 elapsed = SDL_GetTicks() - started_ms;
  int beats = count_in_beats - int(elapsed / beat_ms);
  if (beats > 0) {
    news->count_in = beats;
    news->level = -100;
    return;
  }
  if (!capturing) {
    capturing = true;
    SDL_PauseAudioDevice(device, 0);
  }
  std::vector<float> taken;
  {
    std::lock_guard<std::mutex> hold(arrived_lock);
    taken.swap(arrived);
  }
  capture_add(taken.data(), taken.size());
  news->level = capture.level;
  news->seconds = capture_seconds();
  news->stopped = capture.done;
  if (capture.done) close_device();
}

void microphone_cancel() {
  close_device();
  capture_reset();
}
