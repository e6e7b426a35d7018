// plany: plays one WAV file on the default audio device and exits once its last sample is
// with the device. Every failure is one line on stderr and a non-zero status, at once.
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exit statuses, so a caller or a test can tell the failures apart.
constexpr int kUsage = 2;
constexpr int kNoFile = 3;   // missing, unreadable or not a regular file
constexpr int kNotWav = 4;   // not a WAV that SDL can decode
constexpr int kNoAudio = 5;  // no audio subsystem or no device

int fail(int status, const char* what, const char* name, const char* detail) {
  if (detail && !*detail) detail = nullptr;
  if (name)
    std::fprintf(stderr, "plany: %s: %s%s%s\n", name, what, detail ? ": " : "", detail ? detail : "");
  else
    std::fprintf(stderr, "plany: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
  return status;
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

// What a WAV file's chunks say about its sound, found by walking the chunk headers with
// reads at their offsets: nothing of the sound itself is read to learn it.
struct wav_layout {
  uint16_t channels = 0, bits = 0;
  uint32_t rate = 0;
  uint64_t data_end = 0;   // where the sound data ends: all of the file the loader is given
  uint64_t data_size = 0;  // bytes of sound data
};

// The sounds this player takes: rates that sound hardware plays, and short cues. A lying
// header (a 1 Hz rate, hours of data) would otherwise hold the program that waits for us.
constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 192000;
constexpr double kMaxSeconds = 20;
constexpr int kMaxChunks = 1000;  // chunks looked at before the data chunk

bool read_at(int fd, uint64_t offset, void* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = pread(fd, static_cast<char*>(buffer) + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

uint32_t le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Empty when the layout is fit to play, else why not.
const char* check_layout(int fd, uint64_t file_size, wav_layout* wav) {
  uint8_t head[12];
  if (!read_at(fd, 0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return "not a WAV file";
  bool have_format = false;
  uint64_t at = 12;
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    uint8_t header[8];
    if (!read_at(fd, at, header, sizeof header)) return "no sound data";
    uint64_t size = le32(header + 4);
    uint64_t body = at + 8;
    if (std::memcmp(header, "data", 4) == 0) {
      if (!have_format) return "no format before the sound data";
      if (body + size > file_size) return "the sound data runs past the end of the file";
      wav->data_size = size;
      wav->data_end = body + size;
      return "";
    }
    if (body + size > file_size) return "a chunk runs past the end of the file";
    if (std::memcmp(header, "fmt ", 4) == 0) {
      uint8_t format[16];
      if (size < sizeof format || !read_at(fd, body, format, sizeof format)) return "a short format chunk";
      wav->channels = le16(format + 2);
      wav->rate = le32(format + 4);
      wav->bits = le16(format + 14);
      if (wav->channels == 0 || wav->bits == 0) return "no channels or no sample size";
      if (wav->rate < kMinRate || wav->rate > kMaxRate) return "the sample rate is outside 8000-192000 Hz";
      have_format = true;
    }
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  return "too many chunks before the sound data";
}

double seconds_of(uint64_t bytes, unsigned channels, unsigned bits, unsigned rate) {
  return static_cast<double>(bytes) * 8 / (static_cast<double>(channels) * bits * rate);
}

// Reads the file up to the end of its sound data, once its chunks show a sound fit to
// play. Opened non-blocking and checked to be a regular file first, so a FIFO or a device
// given by mistake is refused instead of hanging the caller.
int read_file(const char* name, std::vector<Uint8>* bytes) {
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(kNoFile, "cannot open", name, std::strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return fail(kNoFile, "not a regular file", name, nullptr);
  }
  wav_layout wav;
  const char* unfit = check_layout(fd, static_cast<uint64_t>(st.st_size), &wav);
  if (!*unfit && seconds_of(wav.data_size, wav.channels, wav.bits, wav.rate) > kMaxSeconds)
    unfit = "the sound is longer than 20 s";
  if (!*unfit && wav.data_end > INT32_MAX) unfit = "too large for a WAV file";  // beyond SDL's loader
  if (*unfit) {
    close(fd);
    return fail(kNotWav, "not a playable WAV file", name, unfit);
  }
  bytes->resize(static_cast<size_t>(wav.data_end));
  size_t got = 0;
  while (got < bytes->size()) {
    ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      close(fd);
      return fail(kNoFile, "cannot read", name, std::strerror(err));
    }
    if (n == 0) break;  // shrank while reading: play what is there
    got += static_cast<size_t>(n);
  }
  bytes->resize(got);
  close(fd);
  return 0;
}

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
// first, which PipeWire desktops also serve (pipewire-pulse); measured there, SDL's PipeWire
// driver started no sooner and, running our buffers from an ordinary thread, left gaps in
// the sound on a loaded machine, where the pulse server's buffer did not. So SDL's order
// stays, except where PipeWire runs without a pulse server: there SDL would try ALSA before
// PipeWire. A driver the user names in SDL_AUDIODRIVER always wins.
const char* preferred_driver() {
  if (std::getenv("SDL_AUDIODRIVER")) return nullptr;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime && *runtime ? std::string(runtime) + "/" : std::string();
  const char* pulse = std::getenv("PULSE_SERVER");
  if ((pulse && *pulse) || (!folder.empty() && is_socket(folder + "pulse/native"))) return nullptr;
  const char* remote = std::getenv("PIPEWIRE_REMOTE");
  if (!remote || !*remote) remote = "pipewire-0";
  if (remote[0] == '/' ? is_socket(remote) : !folder.empty() && is_socket(folder + remote)) return "pipewire";
  return nullptr;
}

bool start_audio() {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, preferred_driver());
  if (SDL_Init(SDL_INIT_AUDIO) == 0) return true;
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // PipeWire's driver failed: SDL's own order
  return SDL_Init(SDL_INIT_AUDIO) == 0;
}

// What the device plays, handed over buffer by buffer from SDL's audio thread.
struct playback {
  const Uint8* pcm = nullptr;
  Uint32 length = 0, at = 0;
  Uint8 silence = 0;
  Uint32 last_bytes = 0;     // of the sound in the buffer that held its last sample
  Uint64 first_request = 0;  // SDL_GetTicks64() at the device's first request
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
  if (!p->first_request) p->first_request = SDL_GetTicks64();
  const Uint32 n = SDL_min(wanted, p->length - p->at);
  if (n) std::memcpy(out, p->pcm + p->at, n);
  std::memset(out + n, p->silence, wanted - n);
  p->at += n;
  if (n) p->last_bytes = n;
  if (p->at >= p->length && !p->posted && p->requests_after-- == 0) {
    p->posted = true;
    SDL_SemPost(p->done);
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
      SDL_NewAudioStream(from.format, from.channels, from.freq, to.format, to.channels, to.freq);
  if (!stream) return false;
  bool ok =
      SDL_AudioStreamPut(stream, *pcm, static_cast<int>(*length)) == 0 && SDL_AudioStreamFlush(stream) == 0;
  const int available = ok ? SDL_AudioStreamAvailable(stream) : 0;
  Uint8* out = ok ? static_cast<Uint8*>(SDL_malloc(SDL_max(available, 1))) : nullptr;
  ok = out && SDL_AudioStreamGet(stream, out, available) == available;
  SDL_FreeAudioStream(stream);
  if (!ok) {
    SDL_free(out);
    return false;
  }
  SDL_FreeWAV(*pcm);
  *pcm = out;
  *length = static_cast<Uint32>(available);
  *converted = true;
  return true;
}

void release(Uint8* pcm, bool converted) {
  if (converted)
    SDL_free(pcm);
  else
    SDL_FreeWAV(pcm);
}

int play(const char* name) {
  std::vector<Uint8> file;
  if (int status = read_file(name, &file)) return status;

  SDL_AudioSpec file_format;
  Uint8* pcm = nullptr;
  Uint32 pcm_len = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &file_format, &pcm, &pcm_len))
    return fail(kNotWav, "not a playable WAV file", name, SDL_GetError());
  file.clear();
  file.shrink_to_fit();
  // The decoded length is the one that plays: a compressed file's sample size may lie.
  const unsigned sample_bytes = SDL_AUDIO_BITSIZE(file_format.format) / 8;
  const double seconds = seconds_of(pcm_len, file_format.channels, sample_bytes * 8, file_format.freq);
  if (seconds > kMaxSeconds) {
    SDL_FreeWAV(pcm);
    return fail(kNotWav, "not a playable WAV file", name, "the sound is longer than 20 s");
  }

  // Without this SDL turns SIGTERM into a quit event that nobody reads, and the program that
  // started us could not stop us.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
    started = start_audio();
    const bool paced = started && paced_by_sdl(SDL_GetCurrentAudioDriver());
    wanted.samples = buffer_samples(file_format.freq);
    if (started)
      device =
          SDL_OpenAudioDevice(nullptr, 0, &wanted, &device_format, paced ? 0 : SDL_AUDIO_ALLOW_ANY_CHANGE);
  }
  if (!started || device == 0) {
    std::string why = SDL_GetError();
    SDL_FreeWAV(pcm);
    SDL_Quit();
    return fail(kNoAudio, "no audio device", nullptr, why.c_str());
  }
  bool converted = false;
  if (!convert(file_format, device_format, &pcm, &pcm_len, &converted)) {
    std::string why = SDL_GetError();
    SDL_CloseAudioDevice(device);
    SDL_FreeWAV(pcm);
    SDL_Quit();
    return fail(kNoAudio, "cannot convert the sound for the device", name, why.c_str());
  }
  p.pcm = pcm;
  p.length = pcm_len;
  p.silence = device_format.silence;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (paced_by_sdl(driver))
    p.requests_after = 0;
  else if (!driver || std::strcmp(driver, "pipewire") != 0)
    p.requests_after = 3;
  p.done = SDL_CreateSemaphore(0);
  if (!p.done) {
    SDL_CloseAudioDevice(device);
    release(pcm, converted);
    SDL_Quit();
    return fail(kNoAudio, "cannot start playing", name, SDL_GetError());
  }
  SDL_PauseAudioDevice(device, 0);
  // Blocks until the last buffer is with the device. A device that stops asking for sound
  // (its server gone) would hold us for ever: after the sound's length and two seconds more
  // the player gives up.
  const Uint32 limit_ms = static_cast<Uint32>(seconds * 1000) + 2000;
  const bool played = SDL_SemWaitTimeout(p.done, limit_ms) == 0;
  // SDL's file and silent drivers may have run ahead of the clock: the sound's length is
  // waited out from their first request.
  if (played && paced_by_sdl(driver)) {
    const Uint64 end = p.first_request + static_cast<Uint64>(seconds * 1000);
    const Uint64 now = SDL_GetTicks64();
    if (end > now) SDL_Delay(static_cast<Uint32>(end - now));
  }
  // When another stream asks PipeWire for a shorter cycle, the graph takes our buffer over
  // several cycles, the last of them up to the buffer's length after it asked for the next.
  if (played && driver && std::strcmp(driver, "pipewire") == 0) {
    const double bytes_per_ms =
        device_format.freq * device_format.channels * (SDL_AUDIO_BITSIZE(device_format.format) / 8) / 1000.0;
    SDL_Delay(static_cast<Uint32>(p.last_bytes / bytes_per_ms) + 1);
  }
  SDL_CloseAudioDevice(device);
  SDL_DestroySemaphore(p.done);
  release(pcm, converted);
  SDL_Quit();
  return played ? 0 : fail(kNoAudio, "the audio device stopped playing", name, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0')
    return fail(kUsage, "usage: plany FILE.wav (exactly one sound file)", nullptr, nullptr);
  return play(argv[1]);
}
