// lettrino-convert: makes the program's pictures, icons and sounds from ordinary files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fit.h"
#include "formats.h"
#include "image.h"
#include "output.h"
#include "quantise.h"
#include "voice.h"
#include "wav.h"

namespace {

constexpr int picture_size = 200;  // the ring's free middle is 200 pixels square; a multiple of 8
constexpr int icon_size = 32;
constexpr int status_failed = 1;
constexpr int status_usage = 2;

const char usage[] =
    "usage: lettrino-convert [--force] picture IMAGE OUT.bmp\n"
    "       lettrino-convert [--force] icon IMAGE OUT.ico\n"
    "       lettrino-convert [--force] sound RECORDING.wav OUT.wav\n"
    "\n"
    "picture  a PNG or JPEG, fitted and centred into 200 x 200 on black, dithered to the 16 colours\n"
    "icon     a PNG or JPEG, fitted into 32 x 32; transparent parts stay transparent\n"
    "sound    a WAV recording, trimmed, evened out and stored as 16-bit mono 22050 Hz\n"
    "--force  replace OUT if it exists\n";

int fail(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "lettrino-convert: %s: %s\n", path.c_str(), reason.c_str());
  return status_failed;
}

int finish(const std::string& out, const std::vector<uint8_t>& bytes, bool force) {
  std::string error;
  if (!write_output(out, bytes, force, error)) return fail(out, error);
  return 0;
}

int make_picture(const std::string& in, const std::string& out, bool force) {
  rgba_image image;
  std::string error;
  if (!read_image(in, image, error)) return fail(in, error);
  float_image fitted = fit_image(image, picture_size, picture_size);
  return finish(out, bmp_file(dither_to_palette(fitted), fitted.width, fitted.height), force);
}

int make_icon(const std::string& in, const std::string& out, bool force) {
  rgba_image image;
  std::string error;
  if (!read_image(in, image, error)) return fail(in, error);
  float_image fitted = fit_image(image, icon_size, icon_size);
  std::vector<uint8_t> indices = dither_to_palette(fitted);
  std::vector<bool> transparent(indices.size());
  for (size_t p = 0; p < indices.size(); ++p) {
    transparent[p] = fitted.pixels[p * 4 + 3] < 128;
    if (transparent[p]) indices[p] = 0;  // drawn black where the mask is not used
  }
  return finish(out, ico_file(indices, transparent, icon_size, icon_size), force);
}

int make_sound(const std::string& in, const std::string& out, bool force) {
  recording sound;
  std::string error;
  if (!read_wav(in, sound, error)) return fail(in, error);
  std::vector<int16_t> samples;
  if (!prepare_voice(sound, samples)) return fail(in, "the recording is silent");
  return finish(out, wav_file(samples, voice_rate), force);
}

}  // namespace

int main(int argc, char** argv) {
  bool force = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--force" || arg == "-f") {
      force = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "lettrino-convert: unknown option %s\n%s", arg.c_str(), usage);
      return status_usage;
    } else {
      words.push_back(arg);
    }
  }
  if (words.size() != 3) {
    std::fputs(usage, stderr);
    return status_usage;
  }
  const std::string& kind = words[0];
  if (kind == "picture") return make_picture(words[1], words[2], force);
  if (kind == "icon") return make_icon(words[1], words[2], force);
  if (kind == "sound") return make_sound(words[1], words[2], force);
  std::fprintf(stderr, "lettrino-convert: unknown kind %s\n%s", kind.c_str(), usage);
  return status_usage;
}
