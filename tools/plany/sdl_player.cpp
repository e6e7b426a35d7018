// plany's SDL player, for every case the sound server's player leaves: no server answering,
// SDL_AUDIODRIVER naming a driver, sound formats that need decoding. SDL and the ~50
// libraries it brings are loaded only here (dlopen), so a cue on a sound server never pays
// for them.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "plany.h"

namespace {

// The SDL functions the player calls, looked up in the loaded library by name.
#define PLANY_SDL_FUNCTIONS \
  X(AudioStreamAvailable)   \
  X(AudioStreamFlush)       \
  X(AudioStreamGet)         \
  X(AudioStreamPut)         \
  X(CloseAudioDevice)       \
  X(CreateSemaphore)        \
  X(Delay)                  \
  X(DestroySemaphore)       \
  X(FreeAudioStream)        \
  X(FreeWAV)                \
  X(GetCurrentAudioDriver)  \
  X(GetError)               \
  X(GetTicks64)             \
  X(Init)                   \
  X(LoadWAV_RW)             \
  X(NewAudioStream)         \
  X(OpenAudioDevice)        \
  X(PauseAudioDevice)       \
  X(Quit)                   \
  X(RWFromConstMem)         \
  X(ResetHint)              \
  X(SemPost)                \
  X(SemWaitTimeout)         \
  X(SetHint)                \
  X(free)                   \
  X(malloc)

struct sdl_functions {
#define X(name) decltype(&::SDL_##name) name;
  PLANY_SDL_FUNCTIONS
#undef X
};
sdl_functions sdl;

// Empty once every function is there, else what is missing.
std::string load_sdl() {
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return dlerror();
#define X(name)                                                                  \
  sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, "SDL_" #name)); \
  if (!sdl.name) return "SDL_" #name " is missing from SDL";
  PLANY_SDL_FUNCTIONS
#undef X
  return "";
}

// Host sound libraries print their own diagnostics while SDL probes them (a machine without a
// sound card gets a screenful from ALSA). They are held back while the device is opened, so
// the one line that says what failed is all a caller sees.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// A device buffer of 5 to 10 ms. On a sound server it sets the server's cycle while we play
// (PipeWire runs its graph at the smallest buffer its streams ask for), and SDL's close waits
// two of them, so it bounds how long the first samples wait and how late the player ends.
Uint16 buffer_samples(int freq) {
  Uint16 samples = 64;
  while (samples < 4096 && samples * 200 < freq) samples *= 2;
  return samples;
}

// SDL's file and silent drivers pace themselves by whole milliseconds a buffer (5.8 ms of
// sound take 5 ms), so with them the player waits out the sound's length itself.
bool paced_by_sdl(const char* driver) {
  return driver && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool is_socket(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The audio driver to ask SDL for first, or null for SDL's own order. SDL tries PulseAudio
// first, then ALSA, and PipeWire only after them. Measured on PipeWire desktops, SDL's
// PipeWire driver started no sooner than its PulseAudio one and, running our buffers from an
// ordinary thread, left gaps in the sound on a loaded machine, where the pulse server's
// buffer did not. So SDL's order stays, except where PipeWire runs and no pulse server
// answers (none was found, or, when the sound server's player did not try, there is no pulse
// socket): there SDL would take ALSA before PipeWire. A driver the user names in
// SDL_AUDIODRIVER always wins.
const char* preferred_driver(bool no_pulse_server) {
  if (std::getenv("SDL_AUDIODRIVER")) return nullptr;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime && *runtime ? std::string(runtime) + "/" : std::string();
  const char* pulse = std::getenv("PULSE_SERVER");
  if (!no_pulse_server && ((pulse && *pulse) || (!folder.empty() && is_socket(folder + "pulse/native"))))
    return nullptr;
  const char* remote = std::getenv("PIPEWIRE_REMOTE");
  if (!remote || !*remote) remote = "pipewire-0";
  if (remote[0] == '/' ? is_socket(remote) : !folder.empty() && is_socket(folder + remote)) return "pipewire";
  return nullptr;
}

bool start_audio(bool no_pulse_server) {
  sdl.SetHint(SDL_HINT_AUDIODRIVER, preferred_driver(no_pulse_server));
  if (sdl.Init(SDL_INIT_AUDIO) == 0) return true;
  sdl.ResetHint(SDL_HINT_AUDIODRIVER);  // PipeWire's driver failed: SDL's own order
  return sdl.Init(SDL_INIT_AUDIO) == 0;
}

// What the device plays, handed over buffer by buffer from SDL's audio thread.
struct playback {
  const Uint8* pcm = nullptr;
  Uint32 length = 0, at = 0;
  Uint8 silence = 0;
  Uint32 last_bytes = 0;     // of the sound in the buffer that held its last sample
  Uint64 first_request = 0;  // sdl.GetTicks64() at the device's first request
  int requests_after = 1;    // device requests after the last sample's until it is with the device
  SDL_sem* done = nullptr;   // posted once every sample is with the device
  bool posted = false;
};

// The device asks for its next buffer once it has taken the previous one, so on PipeWire the
// first request after the one that held the last sample means the whole sound is with the
// device (taken by the graph for the cycle now running), and the player can go. SDL's file
// and silent drivers have it once it is handed over; a PulseAudio server keeps a buffer of
// its own beyond it: there it is the third request.
void fill(void* userdata, Uint8* out, int size) {
  playback* p = static_cast<playback*>(userdata);
  const Uint32 wanted = static_cast<Uint32>(size);
  if (!p->first_request) p->first_request = sdl.GetTicks64();
  const Uint32 n = SDL_min(wanted, p->length - p->at);
  if (n) std::memcpy(out, p->pcm + p->at, n);
  std::memset(out + n, p->silence, wanted - n);
  p->at += n;
  if (n) p->last_bytes = n;
  if (p->at >= p->length && !p->posted && p->requests_after-- == 0) {
    p->posted = true;
    sdl.SemPost(p->done);
  }
}

// The sound in the device's own format, so that every request of the device is one of its
// buffers (SDL converting on the way would batch requests and blur when the end is played).
// A converted sound is SDL_malloc'ed, the loader's own is left as it was.
bool convert(const SDL_AudioSpec& from, const SDL_AudioSpec& to, Uint8** pcm, Uint32* length,
             bool* converted) {
  *converted = false;
  if (from.format == to.format && from.channels == to.channels && from.freq == to.freq) return true;
  SDL_AudioStream* stream =
      sdl.NewAudioStream(from.format, from.channels, from.freq, to.format, to.channels, to.freq);
  if (!stream) return false;
  bool ok =
      sdl.AudioStreamPut(stream, *pcm, static_cast<int>(*length)) == 0 && sdl.AudioStreamFlush(stream) == 0;
  const int available = ok ? sdl.AudioStreamAvailable(stream) : 0;
  Uint8* out = ok ? static_cast<Uint8*>(sdl.malloc(SDL_max(available, 1))) : nullptr;
  ok = out && sdl.AudioStreamGet(stream, out, available) == available;
  sdl.FreeAudioStream(stream);
  if (!ok) {
    sdl.free(out);
    return false;
  }
  sdl.FreeWAV(*pcm);
  *pcm = out;
  *length = static_cast<Uint32>(available);
  *converted = true;
  return true;
}

void release(Uint8* pcm, bool converted) {
  if (converted)
    sdl.free(pcm);
  else
    sdl.FreeWAV(pcm);
}

}  // namespace

int play_with_sdl(const char* name, sound_file&& sound, bool no_pulse_server) {
  if (std::string why = load_sdl(); !why.empty())
    return fail(kNoAudio, "no audio device", nullptr, why.c_str());
  std::vector<uint8_t> file = std::move(sound.bytes);
  SDL_AudioSpec file_format;
  Uint8* pcm = nullptr;
  Uint32 pcm_len = 0;
  SDL_RWops* rw = sdl.RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw || !sdl.LoadWAV_RW(rw, 1, &file_format, &pcm, &pcm_len))
    return fail(kNotWav, "not a playable WAV file", name, sdl.GetError());
  file.clear();
  file.shrink_to_fit();
  // The decoded length is the one that plays: a compressed file's sample size may lie.
  const unsigned sample_bytes = SDL_AUDIO_BITSIZE(file_format.format) / 8;
  const double seconds = seconds_of(pcm_len, file_format.channels, sample_bytes * 8, file_format.freq);
  if (seconds > kMaxSeconds) {
    sdl.FreeWAV(pcm);
    return fail(kNotWav, "not a playable WAV file", name, "the sound is longer than 20 s");
  }
  // The decoded length is the sound's own: the deadlines count from it (a compressed
  // sound's header gives only an estimate), and from now: loading SDL and its ~50 libraries
  // and decoding are this machine's own work, which took most of a second on a loaded one,
  // not a wait for the sound server.
  start_clock();
  arm_deadlines(name, seconds);

  // Without this SDL turns SIGTERM into a quit event that nobody reads, and the program that
  // started us could not stop us.
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Asked for in the file's own format; a device that takes another gets the sound converted
  // here before it starts. SDL's file and silent drivers take every format as it is.
  playback p;
  SDL_AudioSpec wanted = file_format, device_format;
  wanted.callback = fill;
  wanted.userdata = &p;
  SDL_AudioDeviceID device = 0;
  bool started;
  {
    QuietStderr quiet;
    started = start_audio(no_pulse_server);
    const bool paced = started && paced_by_sdl(sdl.GetCurrentAudioDriver());
    wanted.samples = buffer_samples(file_format.freq);
    if (started)
      device =
          sdl.OpenAudioDevice(nullptr, 0, &wanted, &device_format, paced ? 0 : SDL_AUDIO_ALLOW_ANY_CHANGE);
  }
  if (!started || device == 0) {
    std::string why = sdl.GetError();
    sdl.FreeWAV(pcm);
    sdl.Quit();
    return fail(kNoAudio, "no audio device", nullptr, why.c_str());
  }
  bool converted = false;
  if (!convert(file_format, device_format, &pcm, &pcm_len, &converted)) {
    std::string why = sdl.GetError();
    sdl.CloseAudioDevice(device);
    sdl.FreeWAV(pcm);
    sdl.Quit();
    return fail(kNoAudio, "cannot convert the sound for the device", name, why.c_str());
  }
  p.pcm = pcm;
  p.length = pcm_len;
  p.silence = device_format.silence;
  const char* driver = sdl.GetCurrentAudioDriver();
  if (paced_by_sdl(driver))
    p.requests_after = 0;
  else if (!driver || std::strcmp(driver, "pipewire") != 0)
    p.requests_after = 3;
  p.done = sdl.CreateSemaphore(0);
  if (!p.done) {
    sdl.CloseAudioDevice(device);
    release(pcm, converted);
    sdl.Quit();
    return fail(kNoAudio, "cannot start playing", name, sdl.GetError());
  }
  sdl.PauseAudioDevice(device, 0);
  // Blocks until the last buffer is with the device. A device that stops asking for sound
  // (its server gone or stopped) would hold us for ever: at the soft deadline the player
  // gives up.
  const Uint32 limit_ms = static_cast<Uint32>(seconds_left() * 1000);
  const bool played = sdl.SemWaitTimeout(p.done, limit_ms) == 0;
  // SDL's file and silent drivers may have run ahead of the clock: the sound's length is
  // waited out from their first request.
  if (played && paced_by_sdl(driver)) {
    const Uint64 end = p.first_request + static_cast<Uint64>(seconds * 1000);
    const Uint64 now = sdl.GetTicks64();
    if (end > now) sdl.Delay(static_cast<Uint32>(end - now));
  }
  // When another stream asks PipeWire for a shorter cycle, the graph takes our buffer over
  // several cycles, the last of them up to the buffer's length after it asked for the next.
  if (played && driver && std::strcmp(driver, "pipewire") == 0) {
    const double bytes_per_ms =
        device_format.freq * device_format.channels * (SDL_AUDIO_BITSIZE(device_format.format) / 8) / 1000.0;
    sdl.Delay(static_cast<Uint32>(p.last_bytes / bytes_per_ms) + 1);
  }
  sdl.CloseAudioDevice(device);
  sdl.DestroySemaphore(p.done);
  release(pcm, converted);
  sdl.Quit();
  return played ? 0 : fail(kNoAudio, "the audio device stopped playing", name, nullptr);
}
