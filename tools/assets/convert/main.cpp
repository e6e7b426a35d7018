// lettrino-convert: makes the program's pictures, icons and sounds from ordinary files and
// puts them in the user's own letters folder.
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats.h"
#include "image.h"
#include "letters.h"
#include "made_files.h"
#include "output.h"
#include "places.h"
#include "record.h"
#include "sound_read.h"
#include "voice.h"

namespace {

constexpr int status_failed = 1;
constexpr int status_usage = 2;

const char usage[] =
    "usage: lettrino-convert [OPTIONS] picture IMAGE NAME\n"
    "       lettrino-convert [OPTIONS] icon IMAGE LETTER\n"
    "       lettrino-convert [OPTIONS] sound RECORDING NAME\n"
    "       lettrino-convert [OPTIONS] record NAME\n"
    "       lettrino-convert [OPTIONS] list\n"
    "       lettrino-convert [OPTIONS] restore NAME|all\n"
    "\n"
    "picture  an image (PNG, JPEG, GIF, BMP, TIFF, WebP, SVG, HEIC) fitted into 200 x 200\n"
    "         in the 16 colours, as the picture of a word: NAME is the word (cat) or the file\n"
    "icon     an image fitted into 32 x 32, its plain margin cut away, as a letter's icon\n"
    "sound    a recording (WAV, FLAC, Ogg, Opus, MP3) trimmed and levelled, as the sound of a\n"
    "         word (cat) or a letter (c)\n"
    "record   the same from the microphone: speak after the count, it stops when you do\n"
    "list     every letter's files, and which of them are yours\n"
    "restore  remove your own files for a letter, a word, a file or all, so the shipped ones\n"
    "         are used again\n"
    "\n"
    "Your files go to $XDG_DATA_HOME/lettrino/letters (~/.local/share/lettrino/letters).\n"
    "  -t, --to DIR         use DIR instead of your letters folder\n"
    "  -l, --letters SET    the letter set the names come from (default: from your language)\n"
    "  -f, --force          replace a file you made before\n"
    "  -h, --help           show this help\n"
    "  -V, --version        show the version\n";

struct options {
  bool force = false;
  std::string to, letters;
};

int fail(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "lettrino-convert: %s: %s\n", path.c_str(), reason.c_str());
  return status_failed;
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "lettrino-convert: %s\nTry 'lettrino-convert --help'.\n", message.c_str());
  return status_usage;
}

const char* kind_name(file_kind kind) {
  switch (kind) {
    case file_kind::picture:
      return "picture";
    case file_kind::icon:
      return "icon";
    case file_kind::sound:
      break;
  }
  return "sound";
}

// The folder the user's files are in: --to, or the user's letters folder.
bool letters_folder(const options& opt, std::string& folder) {
  folder = opt.to.empty() ? user_letters_folder() : opt.to;
  if (folder.empty()) {
    fail("letters folder", "neither XDG_DATA_HOME nor HOME names an absolute folder; name one with --to");
    return false;
  }
  return true;
}

bool load_set(const options& opt, letter_set& set) {
  std::string root = sets_root(), name = chosen_set_name(opt.letters), error;
  if (read_set(root, name, set, error)) return true;
  fail(name, error);
  return false;
}

// A hint for a name that is one slip away from one of the set's words or files.
std::string did_you_mean(const letter_set& set, const std::string& name, file_kind kind) {
  std::string near = near_name(set, name, &kind);
  return near.empty() ? "" : "; did you mean \"" + near + "\"?";
}

// Where the file for `name` goes. A name with a slash in it is a path and is written as
// given (for scripts that build a set); any other name is one of the set's files.
bool target_path(const options& opt, const std::string& name, file_kind kind, std::string& path) {
  if (name.find('/') != std::string::npos) {
    path = name;
    return true;
  }
  letter_set set;
  if (!load_set(opt, set)) return false;
  std::string file = file_for(set, name, kind);
  if (file.empty()) {
    fail(name, std::string(kind == file_kind::icon ? "not an " : "not a ") + kind_name(kind) + " of the " +
                   set.name + " letters (" +
                   (kind == file_kind::icon ? "give the letter, such as c, or its file c1.ico"
                                            : "give a word such as cat, a letter such as c, or a file name") +
                   "; lettrino-convert list shows them all)" + did_you_mean(set, name, kind));
    return false;
  }
  std::string folder;
  if (!letters_folder(opt, folder)) return false;
  path = folder + "/" + file;
  return true;
}

// Writes the finished file; the letters folder is made once there is something to put in it.
int finish(const std::string& out, const std::vector<uint8_t>& bytes, const options& opt) {
  std::string error, folder = out.substr(0, out.rfind('/'));
  if (out.find('/') != std::string::npos && !folder.empty() && !make_folders(folder, error))
    return fail(folder, error);
  clear_leftovers(out.find('/') == std::string::npos ? "." : folder, {out.substr(out.rfind('/') + 1)});
  if (!write_output(out, bytes, opt.force, error)) return fail(out, error);
  std::printf("wrote %s\n", out.c_str());
  return 0;
}

int make_picture(const std::string& in, const std::string& name, const options& opt) {
  std::string out;
  if (!target_path(opt, name, file_kind::picture, out)) return status_failed;
  rgba_image image;
  std::string error;
  if (!read_image(in, picture_load_box, image, error)) return fail(in, error);
  return finish(out, picture_file_bytes(image), opt);
}

int make_icon(const std::string& in, const std::string& name, const options& opt) {
  std::string out;
  if (!target_path(opt, name, file_kind::icon, out)) return status_failed;
  rgba_image image;
  std::string error;
  if (!read_image(in, icon_load_box, image, error)) return fail(in, error);
  return finish(out, icon_file_bytes(image), opt);
}

int make_sound(const std::string& in, const std::string& name, const options& opt) {
  std::string out;
  if (!target_path(opt, name, file_kind::sound, out)) return status_failed;
  std::vector<int16_t> samples;
  std::string error;
  if (!sound_from_file(in, samples, error)) return fail(in, error);
  return finish(out, wav_file(samples, voice_rate), opt);
}

int record_sound(const std::string& name, const options& opt) {
  std::string out;
  if (!target_path(opt, name, file_kind::sound, out)) return status_failed;
  recording sound;
  std::vector<int16_t> samples;
  std::string error;
  if (!record_voice(sound, error)) {
    std::fprintf(stderr, "lettrino-convert: %s\n", error.c_str());
    return status_failed;
  }
  if (!prepare_voice(sound, samples, error)) return fail("recording", error);
  return finish(out, wav_file(samples, voice_rate), opt);
}

int run(const std::vector<std::string>& words, const options& opt) {
  if (words.empty()) return usage_error("say what to make: picture, icon, sound, record, list or restore");
  const std::string& command = words[0];
  struct shape {
    const char* command;
    size_t words;
  };
  for (shape s : {shape{"picture", 3}, shape{"icon", 3}, shape{"sound", 3}, shape{"record", 2},
                  shape{"list", 1}, shape{"restore", 2}}) {
    if (command == s.command && words.size() != s.words)
      return usage_error(command + " takes " + std::to_string(s.words - 1) + " argument" +
                         (s.words == 2 ? "" : "s"));
  }
  if (command == "picture") return make_picture(words[1], words[2], opt);
  if (command == "icon") return make_icon(words[1], words[2], opt);
  if (command == "sound") return make_sound(words[1], words[2], opt);
  if (command == "record") return record_sound(words[1], opt);
  if (command == "list" || command == "restore") {
    letter_set set;
    std::string folder;
    if (!load_set(opt, set) || !letters_folder(opt, folder)) return status_failed;
    clear_leftovers(folder, all_files(set));
    return command == "list" ? list_letters(set, folder) : restore_letters(set, folder, words[1]);
  }
  return usage_error("unknown command " + command);
}

// The word getopt refused, named as the user typed it, and for what may be a file name the
// way to give one whose name starts with a dash. An unknown long option is the word before optind; an
// unknown short option (in "-dash.png", the "d") may be a word that getopt has not yet moved in front of the
// command, so it is looked for.
std::string unknown_option(int argc, char** argv, int index, int letter) {
  std::string word = index > 0 ? argv[index - 1] : "";
  if (letter) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
      if (argv[i][0] == '-' && argv[i][1] != '-' && std::strchr(argv[i] + 1, letter)) {
        word = argv[i];
        break;
      }
    }
  }
  // A longer single-dash word may be a file's name without an ending.
  if (word.size() > 2 && word[1] != '-')
    return "unknown option " + word + " (a file of that name goes after --)";
  return "unknown option " + word;
}

// The command line with every file name after a "--". A word that starts with a dash is an
// option, as for any tool, unless it holds a dot or a slash: a parent who writes
// `lettrino-convert picture -dash.png cat` means the file -dash.png (getopt would take it for
// -d -a -s -h ..., or "-flat.png" for --force --letters at.png). The value of --to, --letters,
// -t and -l is the word after them when it is not joined to them; `no_value` names one of
// them that ends the line without its value.
std::vector<char*> file_names_last(int argc, char** argv, std::string& no_value) {
  std::vector<char*> options{argv[0]}, names;
  static char end_of_options[] = "--";
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") {
      names.insert(names.end(), argv + i + 1, argv + argc);
      break;
    }
    const bool long_option = word.rfind("--", 0) == 0;
    if (word.size() < 2 || word[0] != '-' ||
        (!long_option && word.find_first_of("./") != std::string::npos)) {
      names.push_back(argv[i]);
      continue;
    }
    options.push_back(argv[i]);
    bool takes_next = false;
    if (long_option) {
      const std::string name = word.substr(2);
      takes_next = name.find('=') == std::string::npos && !name.empty() &&
                   (std::string("to").rfind(name, 0) == 0 || std::string("letters").rfind(name, 0) == 0);
    } else {
      const size_t value = word.find_first_of("tl", 1);
      takes_next = value == word.size() - 1;
    }
    if (takes_next && i + 1 == argc) no_value = word;
    if (takes_next && i + 1 < argc) options.push_back(argv[++i]);
  }
  options.push_back(end_of_options);
  options.insert(options.end(), names.begin(), names.end());
  options.push_back(nullptr);
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  static const option long_options[] = {
      {"to", required_argument, nullptr, 't'}, {"letters", required_argument, nullptr, 'l'},
      {"force", no_argument, nullptr, 'f'},    {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},  {nullptr, 0, nullptr, 0},
  };
  std::string no_value;
  std::vector<char*> arguments = file_names_last(argc, argv, no_value);
  if (!no_value.empty()) return usage_error("option " + no_value + " needs a value");
  argc = static_cast<int>(arguments.size()) - 1;
  argv = arguments.data();
  options opt;
  opterr = 0;  // our own message, in our own words
  for (int c; (c = getopt_long(argc, argv, ":t:l:fhV", long_options, nullptr)) != -1;) {
    switch (c) {
      case 't':
        opt.to = optarg;
        break;
      case 'l':
        opt.letters = optarg;
        break;
      case 'f':
        opt.force = true;
        break;
      case 'h':
        std::fputs(usage, stdout);
        return 0;
      case 'V':
        std::printf("lettrino-convert %s\n", LETTRINO_VERSION);
        return 0;
      case ':':
        return usage_error(std::string("option ") + argv[optind - 1] + " needs a value");
      default:
        return usage_error(unknown_option(argc, argv, optind, optopt));
    }
  }
  std::vector<std::string> words(argv + optind, argv + argc);
  return run(words, opt);
}
