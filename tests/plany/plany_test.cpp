// The sound player run as a separate process on SDL's disk audio driver, which writes every
// sample that reaches the device to a file and paces itself like real hardware.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Outcome {
  int status = -1;      // exit status, 128 + signal when killed
  double seconds = 0;   // from spawn to reaped
  std::string errors;   // what it wrote on stderr
  long max_rss_kb = 0;  // its peak resident memory
};

class PlanyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plany_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Starts plany with the given arguments and audio driver; kills it after `limit` seconds.
  Outcome run(const std::vector<std::string>& args, const std::string& driver = "disk", double limit = 10,
              double term_after = -1) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (entry.rfind("SDL_", 0) != 0) env_text.push_back(entry);
    }
    env_text.push_back("SDL_AUDIODRIVER=" + driver);
    env_text.push_back("SDL_DISKAUDIOFILE=" + path("out.raw"));
    std::vector<char*> envp;
    for (auto& s : env_text) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> words = {PLANY_EXE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : words) argv.push_back(s.data());
    argv.push_back(nullptr);

    std::string err_path = path("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Outcome result;
    pid_t pid;
    auto start = Clock::now();
    int rc = posix_spawn(&pid, PLANY_EXE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      ADD_FAILURE() << "cannot start " << PLANY_EXE;
      return result;
    }
    int raw = 0;
    bool termed = false;
    for (;;) {
      struct rusage usage;
      if (wait4(pid, &raw, WNOHANG, &usage) == pid) {
        result.max_rss_kb = usage.ru_maxrss;
        break;
      }
      double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      if (term_after >= 0 && !termed && elapsed >= term_after) {
        kill(pid, SIGTERM);
        termed = true;
      }
      if (elapsed > limit) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
        ADD_FAILURE() << "plany still running after " << limit << " s";
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    std::ifstream err(err_path);
    result.errors.assign(std::istreambuf_iterator<char>(err), {});
    return result;
  }

  std::vector<uint8_t> output() const {
    std::ifstream in(path("out.raw"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

void put16(std::vector<uint8_t>& v, unsigned x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// A PCM sample pattern that is never silence, so where it lies in the output is plain.
std::vector<uint8_t> pattern(int bits, int channels, int frames) {
  std::vector<uint8_t> pcm;
  for (int i = 0; i < frames * channels; ++i) {
    if (bits == 8)
      pcm.push_back(static_cast<uint8_t>(1 + (i * 7) % 120));  // 128 is silence for 8 bits
    else
      put16(pcm, 1000 + (i * 37) % 20000);
  }
  return pcm;
}

std::vector<uint8_t> wav(int rate, int bits, int channels, const std::vector<uint8_t>& pcm) {
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
  put32(v, 36 + pcm.size());
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(v, 16);
  put16(v, 1);  // PCM
  put16(v, channels);
  put32(v, rate);
  put32(v, rate * channels * bits / 8);
  put16(v, channels * bits / 8);
  put16(v, bits);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  put32(v, pcm.size());
  v.insert(v.end(), pcm.begin(), pcm.end());
  return v;
}

void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A WAV header of any format claiming `data_size` bytes of sound, its data a sparse stretch
// of zeros that costs nothing on disk; `before` > 0 puts a LIST chunk of that many (sparse)
// bytes ahead of the format chunk.
void write_sparse_wav(const std::string& name, uint16_t format, uint16_t channels, uint32_t rate,
                      uint16_t bits, uint32_t data_size, uint32_t before = 0) {
  std::vector<uint8_t> head = {'R', 'I', 'F', 'F'};
  const uint64_t riff = 4 + (before ? 8 + uint64_t(before) : 0) + 24 + 8 + uint64_t(data_size);
  put32(head, static_cast<uint32_t>(std::min<uint64_t>(riff, 0xFFFFFFFFu)));
  head.insert(head.end(), {'W', 'A', 'V', 'E'});
  if (before) {
    head.insert(head.end(), {'L', 'I', 'S', 'T'});
    put32(head, before);
  }
  std::vector<uint8_t> rest = {'f', 'm', 't', ' '};
  put32(rest, 16);
  put16(rest, format);
  put16(rest, channels);
  put32(rest, rate);
  put32(rest, static_cast<uint32_t>(uint64_t(rate) * channels * bits / 8));
  put16(rest, static_cast<unsigned>(channels * bits / 8));
  put16(rest, bits);
  rest.insert(rest.end(), {'d', 'a', 't', 'a'});
  put32(rest, data_size);
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(head.data()), head.size());
  out.seekp(static_cast<std::streamoff>(head.size() + before));
  out.write(reinterpret_cast<const char*>(rest.data()), rest.size());
  out.close();
  fs::resize_file(name, head.size() + before + rest.size() + data_size);
}

struct Format {
  int rate, bits, channels;
};

TEST_F(PlanyTest, PlaysEverySampleInRealTimeAndExitsZero) {
  const Format formats[] = {{11025, 8, 1}, {22050, 16, 1}, {44100, 16, 2}, {8000, 8, 2}};
  for (const Format& f : formats) {
    SCOPED_TRACE(std::to_string(f.rate) + " Hz, " + std::to_string(f.bits) + " bits, " +
                 std::to_string(f.channels) + " channels");
    const int frames = f.rate * 3 / 10;  // 0.3 s
    std::vector<uint8_t> pcm = pattern(f.bits, f.channels, frames);
    write_bytes(path("s.wav"), wav(f.rate, f.bits, f.channels, pcm));
    fs::remove(path("out.raw"));

    Outcome r = run({path("s.wav")});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors.find("plany:"), std::string::npos) << r.errors;  // SDL's own notes are not ours
    // The disk driver writes at the device's pace: leaving early would cut the sound.
    EXPECT_GE(r.seconds, 0.28);
    EXPECT_LT(r.seconds, 3.0);

    // Opened in the file's own format, the device receives the samples unchanged: all of
    // them, in one run, with only silence before them and after them.
    std::vector<uint8_t> out = output();
    auto at = std::search(out.begin(), out.end(), pcm.begin(), pcm.end());
    ASSERT_NE(at, out.end()) << "the file's samples did not all reach the device (" << out.size()
                             << " bytes written)";
    const uint8_t silence = f.bits == 8 ? 0x80 : 0x00;
    EXPECT_TRUE(std::all_of(out.begin(), at, [&](uint8_t b) { return b == silence; }));
    EXPECT_TRUE(std::all_of(at + pcm.size(), out.end(), [&](uint8_t b) { return b == silence; }));
  }
}

TEST_F(PlanyTest, EmptySoundEndsAtOnce) {
  write_bytes(path("empty.wav"), wav(22050, 16, 1, {}));
  Outcome r = run({path("empty.wav")});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_LT(r.seconds, 2.0);
}

TEST_F(PlanyTest, FailuresSayWhichInOneLineAndEndAtOnce) {
  write_bytes(path("ok.wav"), wav(22050, 16, 1, pattern(16, 1, 2205)));
  write_bytes(path("text.wav"), {'h', 'e', 'l', 'l', 'o', '\n'});
  std::vector<uint8_t> cut = wav(22050, 16, 1, pattern(16, 1, 100));
  cut.resize(30);  // inside the format chunk
  write_bytes(path("cut.wav"), cut);
  fs::create_directory(path("folder.wav"));
  ASSERT_EQ(mkfifo(path("fifo.wav").c_str(), 0600), 0);
  write_bytes(path("locked.wav"), wav(22050, 16, 1, pattern(16, 1, 100)));
  fs::permissions(path("locked.wav"), fs::perms::none);
  const bool root = geteuid() == 0;  // root reads a file without permissions

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string driver;
    std::string message;
  };
  const Case cases[] = {
      {"no argument", {}, "disk", "usage"},
      {"two arguments", {path("ok.wav"), path("ok.wav")}, "disk", "usage"},
      {"empty name", {""}, "disk", "usage"},
      {"missing file", {path("none.wav")}, "disk", "cannot open"},
      {"a folder", {path("folder.wav")}, "disk", "not a regular file"},
      {"a FIFO, never opened for blocking", {path("fifo.wav")}, "disk", "not a regular file"},
      {"not a WAV", {path("text.wav")}, "disk", "not a playable WAV file"},
      {"cut short", {path("cut.wav")}, "disk", "not a playable WAV file"},
      {"no audio device", {path("ok.wav")}, "no_such_driver", "no audio device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome r = run(c.args, c.driver, 5);
    EXPECT_NE(r.status, 0);
    EXPECT_LT(r.seconds, 2.0);
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
    EXPECT_EQ(r.errors.rfind("plany: ", 0), 0u) << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
  }
  if (!root) {
    Outcome r = run({path("locked.wav")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.errors.find("cannot open"), std::string::npos) << r.errors;
  }
}

// A WAV whose header promises what no cue needs (a rate no hardware plays, data the file
// does not hold, more than 20 s of sound, impossible formats) is refused at once, before its
// data is read; a file's chunks before and after the sound that the players do not need are
// never read at all.
TEST_F(PlanyTest, RefusesUnfitSoundsAndReadsNoMoreThanTheSound) {
  // The 444-byte file that would play for 400 s at 1 Hz.
  write_bytes(path("1hz.wav"), wav(1, 8, 1, pattern(8, 1, 400)));
  write_bytes(path("slow.wav"), wav(7999, 8, 1, pattern(8, 1, 100)));
  write_bytes(path("fast.wav"), wav(192001, 16, 1, pattern(16, 1, 100)));
  std::vector<uint8_t> lying = wav(22050, 16, 1, pattern(16, 1, 100));
  lying[40] = 0x00, lying[41] = 0x00, lying[42] = 0x10;  // data size 1 MiB in a 244-byte file
  write_bytes(path("lying.wav"), lying);
  write_bytes(path("long.wav"), wav(8000, 8, 1, pattern(8, 1, 8000 * 20 + 1)));
  // 2 GiB of sparse data, 6.7 hours at this rate, costing nothing on disk.
  std::vector<uint8_t> head = wav(44100, 16, 1, {});
  const uint32_t huge = 0x7FFFFF00u;
  for (int i = 0; i < 4; ++i) head[40 + i] = static_cast<uint8_t>(huge >> (8 * i));
  write_bytes(path("sparse.wav"), head);
  fs::resize_file(path("sparse.wav"), head.size() + huge);

  // Formats no cue comes in, refused from the header alone: 65535 channels of 64-bit float
  // at 192 kHz over 2 GiB of data (0.02 s by the header's numbers), MP3 inside a WAV, a frame
  // size that does not match the format, and 3.4 s of 8-channel 32-bit sound at 192 kHz
  // (100 MiB, more than any 20 s cue holds).
  write_sparse_wav(path("channels.wav"), 3, 65535, 192000, 64, 0x7FFFFF00u);
  write_sparse_wav(path("mp3.wav"), 0x55, 2, 44100, 16, 1000);
  std::vector<uint8_t> frame = wav(22050, 16, 1, pattern(16, 1, 100));
  frame[32] = 3;  // block align 3 for 16-bit mono
  write_bytes(path("frame.wav"), frame);
  write_sparse_wav(path("big.wav"), 1, 8, 192000, 32, 100u << 20);

  struct Case {
    const char* file;
    std::string reason;
  };
  const Case cases[] = {
      {"1hz.wav", "sample rate"},
      {"slow.wav", "sample rate"},
      {"fast.wav", "sample rate"},
      {"lying.wav", "past the end"},
      {"long.wav", "longer than 20 s"},
      {"sparse.wav", "more sound data than a cue"},
      {"channels.wav", "more than 32 channels"},
      {"mp3.wav", "an encoding or sample size the player does not decode"},
      {"frame.wav", "frame size"},
      {"big.wav", "more sound data than a cue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Outcome r = run({path(c.file)}, "disk", 5);
    EXPECT_EQ(r.status, 4) << r.errors;
    EXPECT_LT(r.seconds, 1.0);
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
    EXPECT_NE(r.errors.find(c.reason), std::string::npos) << r.errors;
    EXPECT_LT(r.max_rss_kb, 64 * 1024) << "read the data it refuses";
  }

  // 20 s exactly is still a cue; a 1 GiB chunk after a 0.1 s sound is left unread.
  write_bytes(path("twenty.wav"), wav(8000, 8, 1, pattern(8, 1, 8000 * 20)));
  std::vector<uint8_t> tail = wav(22050, 16, 1, pattern(16, 1, 2205));
  const uint32_t junk = 1u << 30;
  tail.insert(tail.end(), {'j', 'u', 'n', 'k'});
  put32(tail, junk);
  for (int i = 4; i < 8; ++i) tail[i] = static_cast<uint8_t>((tail.size() - 8 + junk) >> (8 * (i - 4)));
  write_bytes(path("tail.wav"), tail);
  fs::resize_file(path("tail.wav"), tail.size() + junk);
  Outcome r = run({path("tail.wav")});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_LT(r.seconds, 2.0);
  EXPECT_LT(r.max_rss_kb, 64 * 1024) << "read the chunk after the sound";
  // A 1 GiB chunk before the format chunk is passed over, not read: the 0.1 s sound plays.
  write_sparse_wav(path("list.wav"), 1, 1, 22050, 16, 4410, 1u << 30);
  Outcome list = run({path("list.wav")});
  EXPECT_EQ(list.status, 0) << list.errors;
  EXPECT_LT(list.max_rss_kb, 64 * 1024) << "read the chunk before the format";
  Outcome twenty = run({path("twenty.wav")}, "dummy", 1, 0.3);
  EXPECT_EQ(twenty.status, 128 + SIGTERM) << "refused at once: " << twenty.errors;
}

// The program that starts plany stops it with SIGTERM (its window closed mid-sound).
TEST_F(PlanyTest, TermSignalStopsPlayback) {
  write_bytes(path("long.wav"), wav(22050, 16, 1, pattern(16, 1, 22050 * 5)));
  Outcome r = run({path("long.wav")}, "disk", 10, 0.3);
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_LT(r.seconds, 1.5);
}

}  // namespace
