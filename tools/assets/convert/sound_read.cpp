#include "sound_read.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "bytes.h"
#include "voice.h"

namespace {

constexpr sf_count_t block_frames = 4096;
constexpr unsigned long long placeholder_length = 0x7FFF0000;

using sound_handle = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

// An MP4/M4A file starts its first box with "ftyp" at byte 4.
bool looks_like_mp4(const std::string& path) {
  char head[8] = {};
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool mp4 = read(fd, head, sizeof head) == sizeof head && std::memcmp(head + 4, "ftyp", 4) == 0;
  close(fd);
  return mp4;
}

// An Ogg stream's last page carries the end-of-stream flag, and a whole file ends with the
// end of that page. libsndfile reads an Ogg Vorbis or Opus file cut short without a
// complaint, its length taken from the last page there is, so the end is looked at here.
bool ogg_ends_whole(int fd) {
  constexpr size_t longest_page = 27 + 255 + 255 * 255;
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  const size_t size = size_t(status.st_size), from = size > longest_page ? size - longest_page : 0;
  std::vector<unsigned char> tail(size - from);
  if (pread(fd, tail.data(), tail.size(), off_t(from)) != ssize_t(tail.size())) return false;
  // The page that ends exactly at the end of the file: its header, segment table and body.
  for (size_t at = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; at-- > 0;) {
    if (std::memcmp(&tail[at], "OggS", 4) != 0 || tail[at + 4] != 0) continue;
    const size_t segments = tail[at + 26];
    if (at + 27 + segments > tail.size()) continue;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += tail[at + 27 + i];
    if (at + 27 + segments + body == tail.size()) return (tail[at + 5] & 0x04) != 0;
  }
  return false;
}

// Opens `path` after checking that it is a regular file, so that a FIFO cannot block.
sound_handle open_sound(const std::string& path, SF_INFO& info, std::string& error) {
  sound_handle none(nullptr, sf_close);
  int fd = open_regular_file(path, error);
  if (fd < 0) return none;
  info = SF_INFO{};
  // libsndfile closes the descriptor with the file; a second one is for the Ogg check.
  int check = dup(fd);
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  const bool ogg = file && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
  const bool cut_ogg = ogg && (check < 0 || !ogg_ends_whole(check));
  if (check >= 0) close(check);
  if (cut_ogg) {
    sf_close(file);
    error = "the sound file ends before its data does (a damaged or unfinished file)";
    return none;
  }
  if (!file) {
    error = looks_like_mp4(path)
                ? "an M4A/AAC recording, which this converter cannot read; turn it into a WAV first, "
                  "for instance with: ffmpeg -i RECORDING.m4a RECORDING.wav"
                : std::string("not a sound file this converter can read (") + sf_strerror(nullptr) + ")";
    return none;
  }
  if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 768000) {
    sf_close(file);
    error = "unsupported sound format (" + std::to_string(info.samplerate) + " Hz, " +
            std::to_string(info.channels) + " channels)";
    return none;
  }
  return sound_handle(file, sf_close);
}

// The decoders' own signs that the data stops short of what the headers promise.
bool damaged(SNDFILE* file, const SF_INFO& info, sf_count_t read_frames, std::string& error) {
  if (sf_error(file) != SF_ERR_NO_ERROR) {
    error = std::string("damaged sound file (") + sf_strerror(file) + ")";
    return true;
  }
  // libsndfile notes a WAV or AIFF data chunk longer than the file as "data : N (should be
  // M)". A streaming recorder that could not go back writes a huge placeholder length, which
  // is no sign of damage.
  char log[8192] = {};
  sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
  bool short_data = false;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    unsigned long long stated = 0;
    bool data_line = line.rfind("data", 0) == 0 || line.rfind("SSND", 0) == 0;
    if (data_line && line.find("(should be") != std::string::npos &&
        std::sscanf(line.c_str() + 4, " : %llu", &stated) == 1)
      short_data = short_data || stated < placeholder_length;
  }
  bool known_length = info.frames > 0 && info.frames != SF_COUNT_MAX;
  if (short_data || (known_length && read_frames < info.frames)) {
    error = "the sound file ends before its data does (a damaged or unfinished file)";
    return true;
  }
  return false;
}

// Reads the whole file once, calling `use` with each block mixed down to mono; returns the
// number of frames read, or -1 on failure.
template <typename Use>
sf_count_t read_mono(const std::string& path, SF_INFO& info, std::string& error, Use use) {
  sound_handle file = open_sound(path, info, error);
  if (!file) return -1;
  std::vector<float> block(size_t(block_frames) * size_t(info.channels));
  std::vector<float> mono(static_cast<size_t>(block_frames));
  sf_count_t total = 0;
  for (;;) {
    sf_count_t n = sf_readf_float(file.get(), block.data(), block_frames);
    if (n <= 0) break;
    for (sf_count_t f = 0; f < n; ++f) {
      float sum = 0;
      for (int c = 0; c < info.channels; ++c) sum += block[size_t(f * info.channels + c)];
      mono[size_t(f)] = sum / float(info.channels);
    }
    use(mono.data(), size_t(n), total);
    total += n;
  }
  if (damaged(file.get(), info, total, error)) return -1;
  return total;
}

}  // namespace

bool sound_from_file(const std::string& path, std::vector<int16_t>& out, std::string& error) {
  SF_INFO info;
  std::unique_ptr<frame_meter> meter;
  sf_count_t total = read_mono(path, info, error, [&](const float* samples, size_t n, sf_count_t) {
    if (!meter) meter = std::make_unique<frame_meter>(info.samplerate);
    meter->add(samples, n);
  });
  if (total < 0) return false;
  if (!meter) {
    error = "the recording is empty";
    return false;
  }
  meter->finish();
  voice_span span;
  if (!find_voice(meter->levels, span, error)) return false;
  size_t begin = 0, end = 0;
  voice_window(span, meter->frame_length, info.samplerate, size_t(total), begin, end);
  // A window that is far too long even without its edges is refused before a second read.
  size_t edges = 2 * meter->frame_length;
  if (end - begin > edges && !within_limit(double(end - begin - edges) / info.samplerate, error))
    return false;
  std::vector<float> window;
  window.reserve(end - begin);
  SF_INFO again;
  sf_count_t second = read_mono(path, again, error, [&](const float* samples, size_t n, sf_count_t at) {
    size_t from = std::max(begin, size_t(at)), to = std::min(end, size_t(at) + n);
    if (from < to) window.insert(window.end(), samples + (from - size_t(at)), samples + (to - size_t(at)));
  });
  if (second < 0) return false;
  if (second != total || again.samplerate != info.samplerate) {
    error = "the sound file changed while it was read";
    return false;
  }
  return finish_voice(window, begin, info.samplerate, span, out, error);
}
