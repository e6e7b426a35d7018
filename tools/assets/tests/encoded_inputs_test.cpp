// Inputs as parents have them, each made here by a real encoder from Debian, through the
// converter: what comes out, the message and the status.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "converter_run.h"
#include "file_reading.h"

namespace {

// A shell line that makes the input, run in the scratch folder; empty when the input is
// made otherwise (or is missing on purpose).
struct sound_case {
  const char* name;
  const char* make;
  const char* input;
  int status;
  const char* says;  // part of the message (stderr) for a failure
  double seconds;    // length of the result: the word and 50 ms on each side
  double tolerance;
};

// The word: 0.4 s of 440 Hz between 0.3 s of quiet, at -15 dBFS RMS.
#define WORD(format) "sox -n " format " word.wav synth 0.4 sine 440 vol 0.25 pad 0.3 0.3"

const sound_case sound_cases[] = {
    {"16-bit 16 kHz mono WAV", WORD("-r 16000 -b 16 -c 1"), "word.wav", 0, "", 0.5, 0.01},
    {"24-bit 48 kHz stereo WAV (extensible)", WORD("-r 48000 -b 24 -c 2"), "word.wav", 0, "", 0.5, 0.01},
    {"32-bit float 44.1 kHz stereo WAV", WORD("-r 44100 -e floating-point -b 32 -c 2"), "word.wav", 0, "",
     0.5, 0.01},
    {"FLAC", WORD("-r 44100 -b 16 -c 1") " && flac -s word.wav -o word.flac", "word.flac", 0, "", 0.5, 0.01},
    {"Ogg Vorbis", WORD("-r 44100 -b 16 -c 2") " && oggenc -Q word.wav -o word.ogg", "word.ogg", 0, "", 0.5,
     0.03},
    {"Opus", WORD("-r 48000 -b 16 -c 1") " && opusenc --quiet word.wav word.opus", "word.opus", 0, "", 0.5,
     0.1},
    {"MP3", WORD("-r 44100 -b 16 -c 1") " && lame --quiet word.wav word.mp3", "word.mp3", 0, "", 0.5, 0.03},
    // Noise 45 dB under the voice (RMS -60 dBFS) around a 0.38 s word 1.2 s into 3 s.
    {"room noise 45 dB under a word",
     "sox -n -r 48000 -c 1 noise.wav synth 3 whitenoise vol 0.0017 && "
     "sox -n -r 48000 -c 1 tone.wav synth 0.38 sine 440 vol 0.25 pad 1.2 1.42 && sox -m noise.wav tone.wav "
     "room.wav",
     "room.wav", 0, "", 0.48, 0.02},
    {"silent file", "sox -n -r 16000 -b 16 -c 1 silent.wav trim 0 1", "silent.wav", 1, "silent", 0, 0},
    // Ten minutes of speech-like bursts: still ten minutes once the quiet at the ends is cut.
    {"10-minute recording",
     "sox -n -r 8000 -c 1 burst.wav synth 0.6 sine 440 vol 0.25 pad 0 0.4 && sox burst.wav long.wav repeat "
     "599",
     "long.wav", 1, "a sound may last at most 20.0 s", 0, 0},
    {"truncated WAV", WORD("-r 48000 -b 24 -c 2") " && head -c 200000 word.wav > cut.wav", "cut.wav", 1,
     "ends before its data", 0, 0},
    {"damaged FLAC",
     WORD("-r 48000 -b 24 -c 2") " && flac -s word.wav -o word.flac && head -c 15000 word.flac > cut.flac",
     "cut.flac", 1, "damaged sound file", 0, 0},
    // The first half of a 3.6 s file: libsndfile itself reads it as a shorter sound.
    {"Ogg Vorbis cut in half",
     "sox -n -r 44100 -b 16 -c 2 long.wav synth 3 sine 440 vol 0.25 pad 0.3 0.3 && oggenc -Q long.wav -o "
     "long.ogg && head -c $(($(stat -c %s long.ogg) / 2)) long.ogg > cut.ogg",
     "cut.ogg", 1, "ends before its data", 0, 0},
    {"Opus cut in half",
     "sox -n -r 48000 -b 16 -c 1 long.wav synth 3 sine 440 vol 0.25 pad 0.3 0.3 && opusenc --quiet long.wav "
     "long.opus && head -c $(($(stat -c %s long.opus) / 2)) long.opus > cut.opus",
     "cut.opus", 1, "ends before its data", 0, 0},
    {"M4A", WORD("-r 44100 -b 16 -c 1") " && ffmpeg -loglevel error -i word.wav -c:a aac word.m4a",
     "word.m4a", 1, "ffmpeg -i", 0, 0},
    {"a picture given as a sound", "cp " ASSETS_FIXTURES "/flat.png flat.png", "flat.png", 1,
     "not a sound file", 0, 0},
    {"missing file", "", "no-such.wav", 1, "No such file", 0, 0},
    {"folder", "mkdir folder.wav", "folder.wav", 1, "not a regular file", 0, 0},
};

class EncodedInputs : public ConvertFixture {
 protected:
  // Makes a case's input with its encoder command in a fresh work folder and converts it into
  // the slot "cat" as `kind`. A case meant to be refused must fail with its status, one line
  // that says why, and no output file; then, and on any other failure, this returns false.
  // Otherwise *out is the converted file and *r the converter's run.
  bool convert_case(const char* kind, const char* make, const char* input, int status, const char* says,
                    const char* out_name, fs::path* out, run_result* r) {
    fs::path work = scratch / "work";
    fs::remove_all(work);
    fs::remove_all(letters());
    fs::create_directories(work);
    if (*make) {
      EXPECT_EQ(run_shell("cd " + quoted(work) + " && " + make, scratch).status, 0);
    }
    *r = convert(std::string(kind) + " " + quoted(work / input) + " cat", scratch);
    *out = letters() / out_name;
    EXPECT_EQ(r->status, status) << r->err;
    if (r->status != status || status == 0) return r->status == 0 && status == 0;
    EXPECT_NE(r->err.find(says), std::string::npos) << r->err;
    EXPECT_EQ(r->err.find('\n'), r->err.size() - 1) << "one line: " << r->err;
    EXPECT_FALSE(fs::exists(*out));
    return false;
  }
};

bool have_encoders() {
  bool all = true;
  for (auto [tool, package] : {std::pair{"sox", "sox"},
                               {"ffmpeg", "ffmpeg"},
                               {"flac", "flac"},
                               {"oggenc", "vorbis-tools"},
                               {"opusenc", "opus-tools"},
                               {"lame", "lame"},
                               {"convert", "imagemagick"},
                               {"exiftool", "libimage-exiftool-perl"},
                               {"cjpeg", "libjpeg-turbo-progs"}})
    all = have_tool(tool, package) && all;
  return all;
}

TEST_F(EncodedInputs, SoundsOfEveryKindComeOutTrimmedAndLevelledOrAreRefusedSayingWhy) {
  ASSERT_TRUE(have_encoders());
  for (const sound_case& c : sound_cases) {
    SCOPED_TRACE(c.name);
    fs::path out;
    run_result r;
    if (!convert_case("sound", c.make, c.input, c.status, c.says, "cat.wav", &out, &r)) continue;
    wav_sound s = parse_wav(read_bytes(out.string()));
    ASSERT_TRUE(s.valid) << s.fault;
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.rate, 22050);
    EXPECT_EQ(s.bits, 16);
    EXPECT_NEAR(double(s.samples.size()) / 22050, c.seconds, c.tolerance);
    double lufs = 0, true_peak = 0;
    ASSERT_TRUE(measure_loudness(out, scratch, lufs, true_peak));
    EXPECT_NEAR(lufs, -18, 0.5);
    EXPECT_LE(true_peak, -0.9);
  }
}

const int palette_rgb[16][3] = {{0, 0, 0},       {170, 0, 0},    {0, 170, 0},    {0, 170, 170},
                                {0, 0, 170},     {170, 0, 170},  {170, 85, 0},   {85, 85, 85},
                                {170, 170, 170}, {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
                                {85, 85, 255},   {255, 85, 255}, {85, 255, 255}, {255, 255, 255}};

// Pixels of a 200 x 200 picture: inside `box` (x0, y0, x1, y1, exclusive ends) the first
// half (left, or top when `stacked`) averages to red (170, 0, 0) and the second to blue
// (0, 0, 170), within 10 per channel, or, when not `exact`, is at least clearly red and
// blue (a colour space conversion may shift them); outside it everything is black.
void expect_halves(const bmp_picture& p, const int (&box)[4], bool stacked, bool exact) {
  ASSERT_TRUE(p.valid) << p.fault;
  ASSERT_EQ(p.width, 200);
  ASSERT_EQ(p.height, 200);
  double sum[2][3] = {};
  int total[2] = {0, 0};
  int stray = 0;
  int middle = stacked ? (box[1] + box[3]) / 2 : (box[0] + box[2]) / 2;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      int index = p.indices[size_t(y) * 200 + x];
      bool near_box = x >= box[0] - 1 && x <= box[2] && y >= box[1] - 1 && y <= box[3];
      bool deep = x >= box[0] + 3 && x < box[2] - 3 && y >= box[1] + 3 && y < box[3] - 3;
      int at = stacked ? y : x;
      if (!near_box) stray += index != 0;
      if (!deep || std::abs(at - middle) < 3) continue;
      int half = at < middle ? 0 : 1;
      for (int c = 0; c < 3; ++c) sum[half][c] += palette_rgb[index][c];
      ++total[half];
    }
  }
  EXPECT_EQ(stray, 0) << "pixels outside the picture's place";
  const int expected[2][3] = {{170, 0, 0}, {0, 0, 170}};
  for (int half = 0; half < 2; ++half) {
    ASSERT_GT(total[half], 0);
    double mean[3];
    for (int c = 0; c < 3; ++c) mean[c] = sum[half][c] / total[half];
    std::string seen = std::to_string(int(mean[0])) + "," + std::to_string(int(mean[1])) + "," +
                       std::to_string(int(mean[2]));
    if (exact) {
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(mean[c], expected[half][c], 10) << "half " << half << ": " << seen;
    } else {
      int main = half == 0 ? 0 : 2;
      for (int c = 0; c < 3; ++c) {
        if (c != main) {
          EXPECT_GT(mean[main], 2 * mean[c]) << "half " << half << ": " << seen;
        }
      }
    }
  }
}

struct image_case {
  const char* name;
  const char* make;
  const char* input;
  int status;
  const char* says;
  int box[4];
  bool stacked;
  bool exact;
};

// The base: 300 x 150, the left half the palette's red (index 1), the right half its blue (4).
#define BASE                                                                                      \
  "convert -size 300x150 xc:'rgb(170,0,0)' -fill 'rgb(0,0,170)' -draw 'rectangle 150,0 299,149' " \
  "PNG24:base.png"

const image_case image_cases[] = {
    {"PNG", BASE, "base.png", 0, "", {0, 50, 200, 150}, false, true},
    {"JPEG",
     BASE " && convert base.png -quality 95 base.jpg",
     "base.jpg",
     0,
     "",
     {0, 50, 200, 150},
     false,
     true},
    {"progressive JPEG",
     BASE " && convert base.png -interlace Plane -quality 95 p.jpg",
     "p.jpg",
     0,
     "",
     {0, 50, 200, 150},
     false,
     true},
    {"CMYK JPEG",
     BASE " && convert base.png -colorspace CMYK -quality 95 cmyk.jpg",
     "cmyk.jpg",
     0,
     "",
     {0, 50, 200, 150},
     false,
     false},
    // Stored on its side with the EXIF orientation "rotate 90 degrees clockwise to show":
    // shown upright it is 150 x 300 with the red half on top.
    {"JPEG with EXIF orientation 6",
     BASE " && convert base.png -quality 95 r.jpg && exiftool -q -overwrite_original -n -Orientation=6 r.jpg",
     "r.jpg",
     0,
     "",
     {50, 0, 150, 200},
     true,
     true},
    {"GIF", BASE " && convert base.png base.gif", "base.gif", 0, "", {0, 50, 200, 150}, false, true},
    {"BMP", BASE " && convert base.png BMP3:base.bmp", "base.bmp", 0, "", {0, 50, 200, 150}, false, true},
    {"TIFF", BASE " && convert base.png base.tiff", "base.tiff", 0, "", {0, 50, 200, 150}, false, true},
    {"WebP",
     BASE " && convert base.png -define webp:lossless=true base.webp",
     "base.webp",
     0,
     "",
     {0, 50, 200, 150},
     false,
     true},
    {"HEIC",
     BASE " && convert base.png -quality 95 base.heic",
     "base.heic",
     0,
     "",
     {0, 50, 200, 150},
     false,
     true},
    {"SVG",
     "printf '%s' '<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"15\">"
     "<rect width=\"15\" height=\"15\" fill=\"#aa0000\"/><rect x=\"15\" width=\"15\" height=\"15\" "
     "fill=\"#0000aa\"/></svg>' > d.svg",
     "d.svg",
     0,
     "",
     {0, 50, 200, 150},
     false,
     true},
    // 12000 x 9000 = 108 MP, streamed row by row into the encoder.
    {"108-megapixel JPEG",
     "LC_ALL=C awk 'BEGIN { printf \"P6 12000 9000 255\\n\"; for (x = 0; x < 6000; x++) l = l "
     "\"\\252\\1\\1\"; "
     "for (x = 0; x < 6000; x++) r = r \"\\1\\1\\252\"; for (y = 0; y < 9000; y++) printf \"%s%s\", l, r }' "
     "| LC_ALL=C cjpeg -quality 90 > big.jpg",
     "big.jpg",
     0,
     "",
     {0, 25, 200, 175},
     false,
     true},
    {"truncated JPEG",
     "convert -size 300x150 xc: +noise Random -quality 90 n.jpg && head -c $(($(stat -c %s n.jpg) / 2)) "
     "n.jpg > cut.jpg",
     "cut.jpg",
     1,
     "damaged or truncated image",
     {},
     false,
     0},
    {"truncated PNG",
     "convert -size 300x150 xc: +noise Random PNG24:n.png && head -c $(($(stat -c %s n.png) / 2)) n.png > "
     "cut.png",
     "cut.png",
     1,
     "damaged or truncated image",
     {},
     false,
     0},
    {"not an image",
     "cp " ASSETS_FIXTURES "/not-an-image.png x.png",
     "x.png",
     1,
     "not an image",
     {},
     false,
     0},
    {"a sound given as a picture",
     "sox -n -r 8000 s.wav synth 0.1 sine 440",
     "s.wav",
     1,
     "not an image",
     {},
     false,
     0},
    {"missing file", "", "no-such.png", 1, "No such file", {}, false, false},
    {"folder", "mkdir folder.png", "folder.png", 1, "not a regular file", {}, false, false},
    {"FIFO", "mkfifo pipe.png", "pipe.png", 1, "not a regular file", {}, false, false},
};

// Files whose header claims far more than they hold, and files cut short, in every format the
// converter reads: refused with one line, no output and little memory (the converter runs
// under a limit of 1 GB of virtual memory; a 65000 x 65000 GIF once took 16.8 GB).
struct claim_case {
  const char* name;
  const char* make;
  const char* input;
  const char* says;
};

// A JPEG of 64 x 64 pixels of noise whose frame header says SIZE x SIZE (hex, four digits).
#define CLAIMING_JPEG(size, out)                                                                           \
  "convert -size 64x64 xc: +noise Random small.jpg && python3 -c \"import sys; d = bytearray(open("        \
  "'small.jpg', 'rb').read()); i = d.index(bytes([255, 192])); d[i + 5:i + 9] = bytes.fromhex('" size size \
  "'); open('" out "', 'wb').write(d)\""
// Cut to half its length.
#define HALF(file) " && head -c $(($(stat -c %s " file ") / 2)) " file " > cut-" file

const claim_case claim_cases[] = {
    // 35 bytes: a GIF screen and frame of 65000 x 65000 with two bytes of image data.
    {"GIF claiming 65000 x 65000",
     "printf 'GIF89a\\350\\375\\350\\375\\200\\0\\0\\0\\0\\0\\377\\377\\377,\\0\\0\\0\\0"
     "\\350\\375\\350\\375\\0\\2\\2\\114\\1\\0;' > bomb.gif",
     "bomb.gif", "claims 65000 x 65000 pixels"},
    {"JPEG claiming 65000 x 65000 over 64 x 64", CLAIMING_JPEG("fde8", "bomb.jpg"), "bomb.jpg",
     "claims 65000 x 65000 pixels"},
    {"JPEG whose data ends before its 4000 x 4000 image", CLAIMING_JPEG("0fa0", "short.jpg"), "short.jpg",
     "damaged or truncated image"},
    {"truncated GIF", "convert -size 600x400 xc: +noise Random n.gif" HALF("n.gif"), "cut-n.gif", "damaged"},
    {"truncated WebP", "convert -size 600x400 xc: +noise Random n.webp" HALF("n.webp"), "cut-n.webp",
     "damaged"},
    {"truncated TIFF", "convert -size 600x400 xc: +noise Random n.tiff" HALF("n.tiff"), "cut-n.tiff",
     "damaged"},
    {"truncated HEIC", "convert -size 600x400 xc: +noise Random n.heic" HALF("n.heic"), "cut-n.heic",
     "damaged"},
    {"truncated BMP", "convert -size 600x400 xc: +noise Random BMP3:n.bmp" HALF("n.bmp"), "cut-n.bmp",
     "damaged"},
};

// AddressSanitizer reserves terabytes of address space for its shadow memory, which no
// limit of virtual memory allows: its build runs the cases without one.
#if defined(__SANITIZE_ADDRESS__)
constexpr long memory_limit_kb = 0;
#else
constexpr long memory_limit_kb = 1 << 20;
#endif

TEST_F(EncodedInputs, ImagesThatClaimMoreThanTheyHoldAreRefused) {
  ASSERT_TRUE(have_encoders());
  for (const claim_case& c : claim_cases) {
    SCOPED_TRACE(c.name);
    fs::path work = scratch / "work";
    fs::remove_all(work);
    fs::remove_all(letters());
    fs::create_directories(work);
    ASSERT_EQ(run_shell("cd " + quoted(work) + " && " + c.make, scratch).status, 0);
    run_result r = convert("picture " + quoted(work / c.input) + " cat", scratch, "", memory_limit_kb);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_FALSE(fs::exists(letters() / "cat.bmp"));
  }
}

TEST_F(EncodedInputs, ImagesOfEveryKindComeOutUprightAndFittedOrAreRefusedSayingWhy) {
  ASSERT_TRUE(have_encoders());
  for (const image_case& c : image_cases) {
    SCOPED_TRACE(c.name);
    fs::path out;
    run_result r;
    if (!convert_case("picture", c.make, c.input, c.status, c.says, "cat.bmp", &out, &r)) continue;
    EXPECT_NE(r.out.find("cat.bmp"), std::string::npos) << r.out;
    expect_halves(parse_bmp(read_bytes(out.string())), c.box, c.stacked, c.exact);
  }
}

}  // namespace
