// lettrino-convert run as a user runs it, on files from an independent encoder.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "converter_run.h"
#include "file_reading.h"

namespace {

std::string fixture(const char* name) {
  return quoted(fs::path(ASSETS_FIXTURES) / name);
}

class Convert : public ConvertFixture {
 protected:
  bmp_picture picture_of(const char* fixture_name) {
    fs::path out = scratch / "out.bmp";
    run_result r = convert("picture " + fixture(fixture_name) + " " + quoted(out), scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    bmp_picture p = parse_bmp(read_bytes(out.string()));
    EXPECT_TRUE(p.valid) << p.fault;
    return p;
  }
  ico_icon icon_of(const fs::path& image) {
    fs::path out = scratch / "icon.ico";
    fs::remove(out);
    run_result r = convert("icon " + quoted(image) + " " + quoted(out), scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    ico_icon icon = parse_ico(read_bytes(out.string()));
    EXPECT_TRUE(icon.valid) << icon.fault;
    return icon;
  }
};

const int palette_rgb[16][3] = {{0, 0, 0},       {170, 0, 0},    {0, 170, 0},    {0, 170, 170},
                                {0, 0, 170},     {170, 0, 170},  {170, 85, 0},   {85, 85, 85},
                                {170, 170, 170}, {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
                                {85, 85, 255},   {255, 85, 255}, {85, 255, 255}, {255, 255, 255}};

// How often each index occurs in columns [x0, x1) and rows [y0, y1).
std::map<int, int> census(const bmp_picture& p, int x0, int x1, int y0, int y1) {
  std::map<int, int> counts;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++counts[p.indices[size_t(y) * p.width + x]];
  return counts;
}

TEST_F(Convert, PaletteColoursComeOutAsTheirIndicesAndMixedOnesAverageOut) {
  bmp_picture p = picture_of("flat.png");
  ASSERT_TRUE(p.valid);
  EXPECT_EQ(p.width, 200);
  EXPECT_EQ(p.height, 200);
  const int top = 60;  // 200 x 80 centred in 200 x 200, black above and below
  EXPECT_EQ(census(p, 0, 200, 0, top)[0], 200 * top);
  EXPECT_EQ(census(p, 0, 200, top + 80, 200)[0], 200 * top);
  for (int i = 0; i < 16; ++i) {  // the colour table holds the program's colours, blue first
    EXPECT_EQ(p.colour_table[4 * i + 2], palette_rgb[i][0]) << "entry " << i;
    EXPECT_EQ(p.colour_table[4 * i + 1], palette_rgb[i][1]) << "entry " << i;
    EXPECT_EQ(p.colour_table[4 * i + 0], palette_rgb[i][2]) << "entry " << i;
  }
  struct region {
    int x0, x1, y0, y1, index;
  };
  for (region r : {region{0, 50, 0, 40, 1}, region{0, 50, 40, 80, 11}, region{50, 100, 0, 80, 4},
                   region{100, 150, 0, 40, 11}, region{100, 150, 40, 80, 14}}) {
    auto counts = census(p, r.x0, r.x1, top + r.y0, top + r.y1);
    EXPECT_EQ(counts[r.index], (r.x1 - r.x0) * (r.y1 - r.y0))
        << "region at column " << r.x0 << ", row " << r.y0;
  }
  // Mid grey (128) lies between two greys: the dither mixes them to the same average.
  double sum[3] = {0, 0, 0};
  auto grey = census(p, 150, 200, top, top + 80);
  for (auto [index, n] : grey)
    for (int c = 0; c < 3; ++c) sum[c] += double(palette_rgb[index][c]) * n;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(sum[c] / (50 * 80), 128, 4) << "channel " << c;
  EXPECT_GT(grey[7], 1000);
  EXPECT_GT(grey[8], 1000);
}

TEST_F(Convert, PictureIsFittedAndCentredInto200Square) {
  bmp_picture p = picture_of("tall.png");  // 30 x 60 grows to 100 x 200, centred
  ASSERT_TRUE(p.valid);
  EXPECT_EQ(p.width, 200);
  EXPECT_EQ(p.height, 200);
  // Light red top half; the transparent bottom half and the sides are black.
  EXPECT_EQ(census(p, 52, 148, 0, 95)[9], 96 * 95);
  EXPECT_EQ(census(p, 52, 148, 105, 200)[0], 96 * 95);
  EXPECT_EQ(census(p, 0, 48, 0, 200)[0], 48 * 200);
  EXPECT_EQ(census(p, 152, 200, 0, 200)[0], 48 * 200);
}

TEST_F(Convert, JpegIsReadToo) {
  bmp_picture p = picture_of("green.jpg");
  ASSERT_TRUE(p.valid);
  EXPECT_EQ(p.width, 200);
  EXPECT_EQ(p.height, 200);
  EXPECT_GT(census(p, 0, 200, 0, 200)[2], 200 * 200 * 95 / 100);  // near-exact green after lossy coding
}

// Draws an image with ImageMagick into the scratch folder.
fs::path drawn(const fs::path& scratch, const std::string& name, const std::string& arguments) {
  fs::path path = scratch / name;
  // `arguments` may end in an output format such as "PNG32:", which goes right before the path.
  bool prefix = !arguments.empty() && arguments.back() == ':';
  std::string format = prefix ? arguments.substr(arguments.rfind(' ') + 1) : "";
  std::string rest = arguments.substr(0, arguments.size() - format.size());
  EXPECT_EQ(run_shell("convert " + rest + " " + format + quoted(path), scratch).status, 0) << arguments;
  return path;
}

TEST_F(Convert, IconFillsTheSquareWithTheInputsMarginTrimmed) {
  // glyph.png: a 16 x 24 block in a transparent 32 x 32 ground. Trimmed to the block and
  // fitted, it spans all 32 rows and 21 of the columns, centred (5 to 25).
  ico_icon icon = icon_of(fs::path(ASSETS_FIXTURES) / "glyph.png");
  ASSERT_TRUE(icon.valid);
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      size_t at = size_t(y) * 32 + x;
      if (x <= 3 || x >= 27) {
        EXPECT_TRUE(icon.transparent[at]) << x << "," << y;
      } else if (x >= 7 && x <= 23) {
        EXPECT_FALSE(icon.transparent[at]) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(icon.indices[0 * 32 + 16], 14) << "the block reaches the top row";
  EXPECT_EQ(icon.indices[31 * 32 + 16], 14) << "and the bottom row";
  EXPECT_EQ(icon.indices[16 * 32 + 16], 0) << "the hole stays black";

  // A dark letter on a plain white card far larger than it: the card's margin goes, what
  // the trim leaves uncovered beside the letter is white card again, not a hole.
  icon = icon_of(
      drawn(scratch, "card.png",
            "-size 400x300 xc:white +antialias -fill 'rgb(0,0,170)' -draw 'rectangle 180,100 219,179'"));
  ASSERT_TRUE(icon.valid);
  EXPECT_EQ(icon.indices[0 * 32 + 16], 4) << "the letter reaches the top row";
  EXPECT_EQ(icon.indices[31 * 32 + 16], 4) << "and the bottom row";
  EXPECT_EQ(icon.indices[16 * 32 + 0], 15) << "white card beside it";
  EXPECT_FALSE(icon.transparent[16 * 32 + 0]);
}

TEST_F(Convert, IconDrawnForTheSquareKeepsItsPixels) {
  // A letter 30 rows high with a pixel of margin, as the shipped icons are drawn: growing it
  // by 32/30 would only blur its outline, so it is centred as it is.
  ico_icon icon = icon_of(drawn(scratch, "drawn.png",
                                "-size 32x32 xc:none +antialias -fill 'rgb(255,85,85)' -stroke black "
                                "-draw 'rectangle 11,1 20,30' PNG32:"));
  ASSERT_TRUE(icon.valid);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      bool inside = x >= 11 && x <= 20 && y >= 1 && y <= 30;
      bool edge = inside && (x == 11 || x == 20 || y == 1 || y == 30);
      size_t at = size_t(y) * 32 + x;
      EXPECT_EQ(icon.transparent[at], !inside) << x << "," << y;
      EXPECT_EQ(icon.indices[at], !inside || edge ? 0 : 9) << x << "," << y;
    }
  }
}

TEST_F(Convert, IconColoursStayFlatWithoutErrorDiffusion) {
  // Orange is no palette colour: a diffusing quantiser speckles it with several indices,
  // the icon maps every pixel of it to the same nearest one.
  ico_icon icon = icon_of(drawn(scratch, "orange.png", "-size 64x64 xc:'rgb(230,120,20)'"));
  ASSERT_TRUE(icon.valid);
  std::map<int, int> counts;
  for (uint8_t index : icon.indices) ++counts[index];
  EXPECT_EQ(counts.size(), 1u) << "indices used: " << counts.size();
  EXPECT_EQ(counts.begin()->second, 32 * 32);
}

// A tone between two stretches of near silence, as a recorder would write it.
void write_recording(const fs::path& path, int rate, int channels, bool floating) {
  std::vector<uint8_t> data;
  auto put = [&data](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) data.push_back(uint8_t(v >> (8 * i)));
  };
  int frames = rate;  // 0.3 s quiet, 0.4 s of 440 Hz, 0.3 s quiet
  int bits = floating ? 32 : 16;
  std::vector<uint8_t> samples;
  for (int n = 0; n < frames; ++n) {
    double t = double(n) / rate;
    double v = (t >= 0.3 && t < 0.7) ? 0.25 * std::sin(2 * M_PI * 440 * t) : 0.00001 * ((n % 2) ? 1 : -1);
    for (int c = 0; c < channels; ++c) {
      if (floating) {
        float f = float(v);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int i = 0; i < 4; ++i) samples.push_back(uint8_t(u >> (8 * i)));
      } else {
        int16_t s = int16_t(std::lround(v * 32767));
        samples.push_back(uint8_t(s));
        samples.push_back(uint8_t(uint16_t(s) >> 8));
      }
    }
  }
  data.insert(data.end(), {'R', 'I', 'F', 'F'});
  put(4 + 8 + 16 + 8 + samples.size(), 4);
  data.insert(data.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(floating ? 3 : 1, 2);
  put(channels, 2);
  put(rate, 4);
  put(uint64_t(rate) * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  data.insert(data.end(), {'d', 'a', 't', 'a'});
  put(samples.size(), 4);
  data.insert(data.end(), samples.begin(), samples.end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), long(data.size()));
}

TEST_F(Convert, HandWrittenWavIsTrimmedLevelledAndStoredAs16BitMono22050) {
  struct input {
    int rate, channels;
    bool floating;
  };
  for (input in : {input{16000, 1, false}, input{44100, 2, true}}) {
    SCOPED_TRACE(std::to_string(in.rate) + " Hz, " + std::to_string(in.channels) + " channels");
    fs::path rec = scratch / "rec.wav", out = scratch / "out.wav";
    fs::remove(out);
    write_recording(rec, in.rate, in.channels, in.floating);
    run_result r = convert("sound " + quoted(rec) + " " + quoted(out), scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    wav_sound s = parse_wav(read_bytes(out.string()));
    ASSERT_TRUE(s.valid) << s.fault;
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.rate, 22050);
    EXPECT_EQ(s.bits, 16);
    // 0.4 s of tone and 50 ms kept on each side.
    EXPECT_NEAR(s.samples.size() / 22050.0, 0.5, 0.005);
    double lufs = 0, true_peak = 0;  // one loudness for every sound, measured independently
    ASSERT_TRUE(measure_loudness(out, scratch, lufs, true_peak));
    EXPECT_NEAR(lufs, -18, 0.5);
    EXPECT_LE(true_peak, -0.9);
    // The tone starts right after the kept 50 ms, not later and not earlier.
    int onset = 0;
    while (onset < int(s.samples.size()) && std::abs(s.samples[onset]) < 300) ++onset;
    EXPECT_NEAR(onset / 22050.0, 0.05, 0.003);
  }
}

struct name_case {
  const char* command;  // picture, icon or sound
  const char* name;
  const char* file;  // what it writes in the letters folder; empty: refused
};

const name_case name_cases[] = {
    {"picture", "cat", "cat.bmp"},
    {"picture", "CAT", "cat.bmp"},
    {"picture", "cat.bmp", "cat.bmp"},
    {"picture", "elephant", "elefant.bmp"},
    {"picture", "vacuum cleaner", "vaccumer.bmp"},
    {"picture", "vacuum", "vaccumer.bmp"},  // a word of a word of several
    {"picture", "Cleaner", "vaccumer.bmp"},
    {"picture", "box", "jack.bmp"},
    {"picture", "cat.wav", ""},
    {"picture", "C", "cat.bmp"},  // the letter's picture
    {"picture", "vacuum cl", ""},
    {"icon", "c", "c1.ico"},
    {"icon", "c1", "c1.ico"},
    {"icon", "cat", "c1.ico"},  // the word's letter's icon
    {"sound", "cat", "cat.wav"},
    {"sound", "c", "c1.wav"},
    {"sound", "C", "c1.wav"},
    {"sound", "vacuum cleaner", "vaccum.wav"},
    {"sound", "VACUUM", "vaccum.wav"},
    {"sound", "and", "and.wav"},
    {"sound", "dog", ""},
};

TEST_F(Convert, ALettersWordOrFileNameChoosesTheFileInTheUsersFolder) {
  ASSERT_TRUE(have_tool("sox", "sox"));
  fs::path word = scratch / "word.wav";
  ASSERT_EQ(
      run_shell("sox -n -r 16000 -b 16 " + quoted(word) + " synth 0.3 sine 440 vol 0.25 pad 0.2 0.2", scratch)
          .status,
      0);
  for (const name_case& c : name_cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.name);
    fs::remove_all(letters());
    std::string input = std::string(c.command) == "sound" ? quoted(word) : fixture("glyph.png");
    run_result r = convert(std::string(c.command) + " " + input + " " + quoted(c.name), scratch);
    if (!*c.file) {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("lettrino-convert list"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("did you mean"), std::string::npos) << "no near miss: " << r.err;
      const std::string article = std::string(c.command) == "icon" ? "an " : "a ";
      EXPECT_NE(r.err.find(": not " + article + c.command + " of the en-US letters"), std::string::npos)
          << r.err;
      EXPECT_FALSE(fs::exists(letters())) << "nothing written, no folder made";
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(letters() / c.file));
    EXPECT_EQ(std::distance(fs::directory_iterator(letters()), fs::directory_iterator()), 1);
  }
  // --to puts it elsewhere, and the letters folder stays untouched.
  fs::remove_all(letters());
  run_result r =
      convert("--to " + quoted(scratch / "elsewhere") + " picture " + fixture("flat.png") + " cat", scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(scratch / "elsewhere" / "cat.bmp"));
  EXPECT_FALSE(fs::exists(letters()));
  // Without XDG_DATA_HOME the folder is under HOME.
  r = convert("picture " + fixture("flat.png") + " cat", scratch,
              "-u XDG_DATA_HOME HOME=" + quoted(scratch / "home"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(scratch / "home/.local/share/lettrino/letters/cat.bmp"));
}

// A near miss is refused with the name it looks like a slip of, of the kind asked for.
TEST_F(Convert, ANearMissSaysWhatItMayMean) {
  struct miss {
    const char* args;
    const char* hint;
  };
  for (const miss& m :
       {miss{"picture FILE catt", "did you mean \"cat\"?"},
        miss{"picture FILE vacum", "did you mean \"vacuum\"?"}, miss{"icon FILE c2", "did you mean \"c1\"?"},
        miss{"restore elefent", "did you mean \"elefant\"?"}}) {
    SCOPED_TRACE(m.args);
    std::string args = m.args;
    if (size_t at = args.find("FILE"); at != std::string::npos) args.replace(at, 4, fixture("glyph.png"));
    run_result r = convert(args, scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(m.hint), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(letters()));
  }
  // An icon is refused as "an icon".
  run_result icon = convert("icon " + fixture("glyph.png") + " c2", scratch);
  EXPECT_NE(icon.err.find("c2: not an icon of the en-US letters"), std::string::npos) << icon.err;
}

TEST_F(Convert, TheLanguageOrLettersOptionChoosesTheSet) {
  // Two sets: en-US as shipped, and xx-YY whose C word is "katze".
  fs::path root = scratch / "sets";
  fs::create_directories(root / "en-US");
  fs::create_directories(root / "xx-YY");
  fs::copy_file(fs::path(SETS_ROOT) / "en-US/manifest.tsv", root / "en-US/manifest.tsv");
  std::ofstream(root / "xx-YY/manifest.tsv")
      << "set\txx-YY\tTest\nparade\tund.wav\tund\n"
      << "letter\tc\tc1.ico\tc1.wav\tze\tkatze.bmp\tkatze.wav\tkatze\n";
  std::string data = "LETTRINO_DATA_DIR=" + quoted(root) + " ";
  struct set_case {
    std::string env, args, file;
  };
  for (const set_case& c : {
           set_case{"LANG=xx_YY.UTF-8", "katze", "katze.bmp"},
           set_case{"LANG=xx_YY.UTF-8", "cat", ""},
           set_case{"LANG=de_DE.UTF-8", "cat", "cat.bmp"},  // no such set: en-US
           set_case{"LANGUAGE=fr:xx_YY LANG=en_US.UTF-8", "katze", "katze.bmp"},
           set_case{"LC_ALL=xx_YY.UTF-8 LANG=en_US.UTF-8", "katze", "katze.bmp"},
           set_case{"LANG=xx_YY.UTF-8", "--letters en-US cat", "cat.bmp"},
           set_case{"", "--letters nosuch cat", ""},
       }) {
    SCOPED_TRACE(c.env + " " + c.args);
    fs::remove_all(letters());
    std::string env = "-u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " + data + c.env;
    std::string args = c.args;
    std::string name = args.substr(args.rfind(' ') + 1);
    std::string options = args.size() > name.size() ? args.substr(0, args.size() - name.size()) : "";
    run_result r = convert(options + "picture " + fixture("flat.png") + " " + name, scratch, env);
    if (c.file.empty()) {
      EXPECT_EQ(r.status, 1);
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(letters() / c.file));
  }
}

TEST_F(Convert, ListShowsWhichFilesAreYoursAndRestoreRemovesThem) {
  fs::create_directories(letters());
  for (const char* file : {"cat.bmp", "cat.wav", "c1.ico", "apple.wav", "notes.txt"})
    std::ofstream(letters() / file) << "mine";
  run_result r = convert("list", scratch);
  ASSERT_EQ(r.status, 0) << r.err;
  auto line_of = [&r](const std::string& start) {
    size_t at = r.out.find("\n" + start);
    return at == std::string::npos ? std::string() : r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
  };
  std::string c = line_of("c "), a = line_of("a "), b = line_of("b ");
  EXPECT_NE(c.find("c1.ico yours"), std::string::npos) << c;
  EXPECT_NE(c.find("c1.wav "), std::string::npos) << c;
  EXPECT_EQ(c.find("c1.wav yours"), std::string::npos) << c;
  EXPECT_NE(c.find("cat.bmp yours"), std::string::npos) << c;
  EXPECT_NE(c.find("cat.wav yours"), std::string::npos) << c;
  EXPECT_NE(a.find("apple.wav yours"), std::string::npos) << a;
  EXPECT_EQ(a.find("apple.bmp yours"), std::string::npos) << a;
  EXPECT_EQ(b.find("yours"), std::string::npos) << b;
  EXPECT_NE(r.out.find(letters().string()), std::string::npos);

  // A word restores its picture and its sound, and nothing of the letter's own.
  r = convert("restore cat", scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(letters() / "cat.bmp"));
  EXPECT_FALSE(fs::exists(letters() / "cat.wav"));
  EXPECT_TRUE(fs::exists(letters() / "c1.ico"));
  // Something that is not a regular file is left alone and said so.
  ASSERT_EQ(mkfifo((letters() / "zebra.bmp").c_str(), 0644), 0);
  r = convert("restore all", scratch);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("zebra.bmp"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(letters() / "c1.ico"));
  EXPECT_FALSE(fs::exists(letters() / "apple.wav"));
  EXPECT_TRUE(fs::is_fifo(letters() / "zebra.bmp"));
  EXPECT_TRUE(fs::exists(letters() / "notes.txt"))
      << "a file the set does not use is not the set's to restore";
  EXPECT_EQ(convert("restore dog", scratch).status, 1);
  // With nothing of the parent's own left, restoring says so in plain words.
  fs::remove(letters() / "zebra.bmp");
  r = convert("restore all", scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "you have no files of your own; nothing to restore\n");
  r = convert("restore c", scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "you have no file of your own for c; nothing to restore\n");
}

// The temporary files in the letters folder that a converter is stopped with: a signal that
// can be caught removes its own; those of a converter killed outright (SIGKILL) are removed
// by the next list, restore or conversion, unless another converter still writes them.
TEST_F(Convert, StoppedConvertersLeaveNoTemporaryFiles) {
  ASSERT_TRUE(have_tool("strace", "strace"));
  ASSERT_TRUE(have_tool("flock", "util-linux"));
  // The converter as a script that leaves its process number first; the signals a
  // background job ignores (SIGINT, SIGQUIT) get their default back.
  std::ofstream(scratch / "convert.sh")
      << "echo $$ > " << quoted(scratch / "pid")
      << "\nexec env --default-signal XDG_DATA_HOME=" << quoted(scratch / "xdg")
      << " LETTRINO_DATA_DIR=" << quoted(SETS_ROOT) << " " << CONVERT_EXE << " picture "
      << fixture("flat.png") << " cat\n";
  auto leftovers = [this] {
    std::vector<std::string> names;
    if (fs::exists(letters()))
      for (const auto& entry : fs::directory_iterator(letters())) names.push_back(entry.path().filename());
    return names;
  };
  for (const char* signal_name : {"INT", "TERM", "HUP", "QUIT"}) {
    SCOPED_TRACE(signal_name);
    fs::remove_all(letters());
    // strace holds the converter 2 s in its flush to disk, with the temporary file written;
    // the converter is signalled there.
    run_result r =
        run_shell("strace -f -qq -o /dev/null -e inject=fsync:delay_enter=2000000 sh " +
                      quoted(scratch / "convert.sh") + " & tracer=$!; for i in $(seq 500); do ls " +
                      quoted(letters()) + "/cat.bmp.* >/dev/null 2>&1 && break; sleep 0.01; done; kill -" +
                      signal_name + " $(cat " + quoted(scratch / "pid") + "); wait $tracer",
                  scratch);
    EXPECT_NE(r.status, 0) << r.out << r.err;
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << r.err;
  }

  // What a converter killed outright leaves, beside one being written (locked) and one made
  // just now: only the old, unlocked ones of the set's file names go.
  fs::remove_all(letters());
  fs::create_directories(letters());
  for (const char* name :
       {"cat.bmp.Ab12Cd", "c1.ico.x9Y8z7", "cat.wav.LOCKED", "apple.bmp.NewOne", "notes.txt.Ab12Cd"})
    std::ofstream(letters() / name) << "half";
  ASSERT_EQ(
      run_shell(
          "cd " + quoted(letters()) +
              " && touch -d '1 hour ago' cat.bmp.Ab12Cd c1.ico.x9Y8z7 cat.wav.LOCKED notes.txt.Ab12Cd && "
              "touch apple.bmp.NewOne && (flock cat.wav.LOCKED sleep 15 >/dev/null 2>&1 &) && "
              "for i in $(seq 100); do flock -n cat.wav.LOCKED true || break; sleep 0.01; done",
          scratch)
          .status,
      0);
  run_result r = convert("list", scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> left = leftovers();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"apple.bmp.NewOne", "cat.wav.LOCKED", "notes.txt.Ab12Cd"}));
  // A conversion clears what was left for its own file.
  std::ofstream(letters() / "duck.bmp.Qq11Rr") << "half";
  run_shell("touch -d '1 hour ago' " + quoted(letters() / "duck.bmp.Qq11Rr"), scratch);
  r = convert("picture " + fixture("flat.png") + " duck", scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(letters() / "duck.bmp.Qq11Rr"));
  EXPECT_TRUE(fs::exists(letters() / "duck.bmp"));
}

TEST_F(Convert, OutputsAreReplacedWholeOnlyWhenForcedAndOnlyIfRegular) {
  fs::path out = scratch / "mine.bmp";
  std::ofstream(out) << "a parent's own file";
  run_result r = convert("picture " + fixture("flat.png") + " " + quoted(out), scratch);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  auto kept = read_bytes(out.string());
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "a parent's own file");

  r = convert("--force picture " + fixture("flat.png") + " " + quoted(out), scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(parse_bmp(read_bytes(out.string())).valid);
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch), fs::directory_iterator()), 1)
      << "no temporary left";

  // A FIFO, a link and a folder where the output goes are never replaced, --force or not.
  fs::path fifo = scratch / "fifo.bmp", link = scratch / "link.bmp", folder = scratch / "folder.bmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink(out, link);
  fs::create_directories(folder);
  for (const fs::path& target : {fifo, link, folder}) {
    for (const char* force : {"", "--force "}) {
      SCOPED_TRACE(target.filename().string() + " " + force);
      r = convert(std::string(force) + "picture " + fixture("flat.png") + " " + quoted(target), scratch);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    }
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_directory(folder));

  // A folder that cannot be written: nothing is left in it, and the status says so.
  std::vector<std::string> unwritable = {"/proc/lettrino-convert-test"};
  if (geteuid() != 0) {  // permissions do not stop root
    fs::create_directories(scratch / "locked");
    fs::permissions(scratch / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    unwritable.push_back((scratch / "locked").string());
  }
  for (const std::string& dir : unwritable) {
    SCOPED_TRACE(dir);
    r = convert("--to " + quoted(fs::path(dir)) + " picture " + fixture("flat.png") + " cat", scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("lettrino-convert: "), std::string::npos) << r.err;
  }
  if (geteuid() != 0) {
    EXPECT_TRUE(fs::is_empty(scratch / "locked"));
  }
}

TEST_F(Convert, RecordTakesTheVoiceFromTheMicrophoneAndStopsWhenItEnds) {
  ASSERT_TRUE(have_tool("sox", "sox"));
  // The microphone: SDL's disk driver reads raw 32-bit float mono at 48 kHz from a file
  // (and silence once it ends). Room noise with a 0.38 s word 1.2 s in.
  fs::path mic = scratch / "mic.raw", quiet = scratch / "quiet.raw";
  ASSERT_EQ(run_shell("cd " + quoted(scratch) +
                          " && sox -n -r 48000 -c 1 noise.wav synth 3 whitenoise vol 0.0017"
                          " && sox -n -r 48000 -c 1 tone.wav synth 0.38 sine 440 vol 0.25 pad 1.2 1.42"
                          " && sox -m noise.wav tone.wav -t raw -e floating-point -b 32 mic.raw"
                          " && sox -n -r 48000 -c 1 -t raw -e floating-point -b 32 quiet.raw trim 0 1",
                      scratch)
                .status,
            0);
  std::string driver = "SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILEIN=";
  run_result r = convert("record cat", scratch, driver + quoted(mic));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("3..."), std::string::npos) << "the countdown: " << r.err;
  // It stopped one second after the word, long before the 20 s limit.
  double recorded = 0;
  ASSERT_EQ(std::sscanf(r.err.c_str() + r.err.find("Recorded "), "Recorded %lf", &recorded), 1) << r.err;
  EXPECT_NEAR(recorded, 2.6, 0.2);
  wav_sound s = parse_wav(read_bytes((letters() / "cat.wav").string()));
  ASSERT_TRUE(s.valid) << s.fault;
  EXPECT_NEAR(double(s.samples.size()) / 22050, 0.48, 0.02);
  double lufs = 0, true_peak = 0;
  ASSERT_TRUE(measure_loudness(letters() / "cat.wav", scratch, lufs, true_peak));
  EXPECT_NEAR(lufs, -18, 0.5);

  // Nobody speaks: it records to the limit and writes nothing.
  fs::remove(letters() / "cat.wav");
  r = convert("record cat", scratch, driver + quoted(quiet));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("silent"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(letters() / "cat.wav"));

  // No microphone: ALSA, told of a device that is not there, prints its own line as SDL
  // probes it; the parent reads one line of ours, and nothing else.
  std::ofstream(scratch / "alsa.conf") << "pcm.!default { type plug slave.pcm \"nosuchpcm\" }\n";
  r = convert("record cat", scratch,
              "SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" + quoted(scratch / "alsa.conf"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("lettrino-convert: no microphone found", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

TEST_F(Convert, CommandLineWorksAsInOtherTools) {
  run_result r = convert("--help", scratch);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: lettrino-convert"), std::string::npos) << r.out;
  r = convert("--version", scratch);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("lettrino-convert ", 0), 0u) << r.out;
  // After --, a file whose name starts with a dash is a file; options may follow the command.
  fs::copy_file(fs::path(ASSETS_FIXTURES) / "flat.png", scratch / "-flat.png");
  EXPECT_EQ(run_shell("cd " + quoted(scratch) + " && env LETTRINO_DATA_DIR=" + quoted(SETS_ROOT) + " " +
                          quoted(CONVERT_EXE) + " picture --to out -- -flat.png cat",
                      scratch)
                .status,
            0);
  EXPECT_TRUE(fs::is_regular_file(scratch / "out" / "cat.bmp"));
  // A dash word with a dot or a slash in it is a file name, no -- needed (getopt took
  // -flat.png for --force --letters at.png).
  fs::remove_all(scratch / "out");
  EXPECT_EQ(run_shell("cd " + quoted(scratch) + " && env LETTRINO_DATA_DIR=" + quoted(SETS_ROOT) + " " +
                          quoted(CONVERT_EXE) + " picture -flat.png cat --to out",
                      scratch)
                .status,
            0);
  EXPECT_TRUE(fs::is_regular_file(scratch / "out" / "cat.bmp"));
  // An unknown option is named as typed, also where it follows the command.
  r = convert("picture x.png cat -q", scratch);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("lettrino-convert: unknown option -q\n", 0), 0u) << r.err;
  for (const char* wrong : {"--bogus list", "picture x.png", "drawing x.png cat", "", "list extra", "--to"}) {
    SCOPED_TRACE(wrong);
    r = convert(wrong, scratch);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
  }
}

}  // namespace
