// plany: plays one WAV file and exits once its last sample has been played. Every failure is
// one line on stderr and a non-zero status, at once.
//
// A sound server that speaks the PulseAudio protocol (PulseAudio itself, or PipeWire's
// pipewire-pulse) gets the sound as it is, through libpulse; everything else (no server
// answering, a driver named in SDL_AUDIODRIVER, a sound that needs decoding) goes through SDL,
// which is loaded only then.
#include "plany.h"

#include <cstdlib>
#include <utility>

#include "timing.h"

int main(int argc, char** argv) {
  start_clock();
  mark("main");
  if (argc != 2 || argv[1][0] == '\0')
    return fail(kUsage, "usage: plany FILE.wav (exactly one sound file)", nullptr, nullptr);
  const char* name = argv[1];
  sound_file sound;
  if (int status = read_sound_file(name, &sound)) return status;
  mark("file read");
  const wav_layout& wav = sound.wav;
  arm_deadlines(name, seconds_of(wav.data_size, wav.channels, wav.bits, wav.rate));
  int status = kTryAnother;
  if (!std::getenv("SDL_AUDIODRIVER")) {
    status = play_on_sound_server(name, sound);
    if (status >= 0) return status;
  }
  return play_with_sdl(name, std::move(sound), status == kNoPulseServer);
}
