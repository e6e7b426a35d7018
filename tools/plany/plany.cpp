// plany: plays one WAV file on the default audio device and exits once its last sample has
// been played out. Every failure is one line on stderr and a non-zero status, at once.
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// A device buffer of 10 to 20 ms. Closing the device waits for two buffers to drain, so
// this sets how late the player ends after its last sample; shorter would risk underruns.
Uint16 buffer_samples(int freq) {
  Uint16 samples = 128;
  while (samples < 4096 && samples * 100 < freq) samples *= 2;
  return samples;
}

int play(const char* name) {
  std::vector<Uint8> file;
  if (int status = read_file(name, &file)) return status;

  SDL_AudioSpec audio_format;
  Uint8* pcm = nullptr;
  Uint32 pcm_len = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &audio_format, &pcm, &pcm_len))
    return fail(kNotWav, "not a playable WAV file", name, SDL_GetError());
  file.clear();
  file.shrink_to_fit();
  // The decoded length is the one that plays: a compressed file's sample size may lie.
  const unsigned sample_bytes = SDL_AUDIO_BITSIZE(audio_format.format) / 8;
  if (seconds_of(pcm_len, audio_format.channels, sample_bytes * 8, audio_format.freq) > kMaxSeconds) {
    SDL_FreeWAV(pcm);
    return fail(kNotWav, "not a playable WAV file", name, "the sound is longer than 20 s");
  }

  // Without this SDL turns SIGTERM into a quit event that nobody reads, and the program that
  // started us could not stop us.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Opened with the file's own format and no allowed changes: SDL converts to whatever the
  // hardware takes, so any rate, width and channel count plays as stored.
  audio_format.samples = buffer_samples(audio_format.freq);
  audio_format.callback = nullptr;
  audio_format.userdata = nullptr;
  SDL_AudioDeviceID device = 0;
  bool started;
  {
    QuietStderr quiet;
    started = SDL_Init(SDL_INIT_AUDIO) == 0;
    if (started) device = SDL_OpenAudioDevice(nullptr, 0, &audio_format, nullptr, 0);
  }
  if (!started) {
    SDL_FreeWAV(pcm);
    return fail(kNoAudio, "no audio device", nullptr, SDL_GetError());
  }
  if (device == 0) {
    SDL_FreeWAV(pcm);
    SDL_Quit();
    return fail(kNoAudio, "no audio device", nullptr, SDL_GetError());
  }
  if (pcm_len > 0 && SDL_QueueAudio(device, pcm, pcm_len) != 0) {
    SDL_FreeWAV(pcm);
    SDL_CloseAudioDevice(device);
    SDL_Quit();
    return fail(kNoAudio, "cannot queue the sound", name, SDL_GetError());
  }
  SDL_FreeWAV(pcm);
  SDL_PauseAudioDevice(device, 0);

  // Poll the queue, sleeping for about half of what is left, so a long sound costs few
  // wake-ups and the end is still seen within a millisecond or two.
  const double bytes_per_ms =
      audio_format.freq * audio_format.channels * (SDL_AUDIO_BITSIZE(audio_format.format) / 8) / 1000.0;
  for (;;) {
    Uint32 queued = SDL_GetQueuedAudioSize(device);
    if (queued == 0) break;
    Uint32 left_ms = bytes_per_ms > 0 ? static_cast<Uint32>(queued / bytes_per_ms) : 1;
    SDL_Delay(SDL_clamp(left_ms / 2, 1u, 50u));
  }
  // An empty queue means the last chunk went into the device buffer, not that it was heard.
  // Closing plays it out: SDL's audio thread, told to stop, waits two buffer lengths for the
  // device to drain before the device is closed, so no wait of our own is added here.
  SDL_CloseAudioDevice(device);
  SDL_Quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0')
    return fail(kUsage, "usage: plany FILE.wav (exactly one sound file)", nullptr, nullptr);
  return play(argv[1]);
}
