#include "places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

bool is_folder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string executable_folder() {
  std::string path(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || size_t(n) >= path.size()) return "";
  path.resize(size_t(n));
  return path.substr(0, path.rfind('/'));
}

// A set's name as the launcher accepts it: letters, digits, '_', '.' and '-', not
// starting with a dot or a dash, so it never leads out of the sets folder.
bool is_set_name(const std::string& name) {
  if (name.empty() || !std::isalnum(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
  });
}

bool is_set(const std::string& root, const std::string& name) {
  struct stat status;
  return is_set_name(name) && stat((root + "/" + name + "/manifest.tsv").c_str(), &status) == 0 &&
         S_ISREG(status.st_mode);
}

// The set names a locale stands for, best first: "en_GB.UTF-8@euro" -> "en-GB", then "en".
// "C" and "POSIX" stand for none.
std::vector<std::string> set_names_of_locale(const std::string& locale) {
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return {};
  std::string region = name;
  size_t underscore = region.find('_');
  if (underscore != std::string::npos) region[underscore] = '-';
  return {region, name.substr(0, underscore)};
}

std::vector<std::string> split(const std::string& line, char by) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, by);) fields.push_back(field);
  return fields;
}

std::string stem(const std::string& file) {
  return file.substr(0, file.rfind('.'));
}

}  // namespace

std::string sets_root() {
  std::string from_env = env("LETTRINO_DATA_DIR");
  if (!from_env.empty()) return from_env;
  std::string installed = executable_folder() + "/" LETTRINO_SETS_RELATIVE;
  if (!is_folder(installed)) return LETTRINO_SOURCE_ASSETS;
  // Shown in messages and the list as the launcher shows it, without the "bin/..".
  char* resolved = realpath(installed.c_str(), nullptr);
  if (resolved) installed = resolved;
  std::free(resolved);
  return installed;
}

std::string chosen_set_name(const std::string& asked) {
  if (!asked.empty()) return asked;
  std::string root = sets_root();
  // The entries of LANGUAGE, then the locale of messages: LC_ALL overrides LC_MESSAGES,
  // which overrides LANG, so only the first of them that is set counts.
  std::vector<std::string> candidates = split(env("LANGUAGE"), ':');
  std::string locale = env("LC_ALL");
  if (locale.empty()) locale = env("LC_MESSAGES");
  if (locale.empty()) locale = env("LANG");
  candidates.push_back(locale);
  for (const std::string& candidate : candidates) {
    for (const std::string& name : set_names_of_locale(candidate)) {
      if (is_set(root, name)) return name;
    }
  }
  return "en-US";
}

bool read_set(const std::string& root, const std::string& name, letter_set& set, std::string& error) {
  if (!is_set_name(name)) {
    error = "not a letter set's name";
    return false;
  }
  set = letter_set{};
  set.name = name;
  set.folder = root + "/" + name;
  std::ifstream in(set.folder + "/manifest.tsv");
  if (!in) {
    error = "no letter set of that name in " + root;
    return false;
  }
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = split(line, '\t');
    if (f[0] == "set" && f.size() >= 3) {
      set.language = f[2];
    } else if (f[0] == "parade" && f.size() >= 3) {
      set.parade = f[1];
      set.parade_says = f[2];
    } else if (f[0] == "letter" && f.size() >= 8) {
      set.letters.push_back({f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
    }
  }
  if (set.letters.empty()) {
    error = set.folder + "/manifest.tsv names no letters";
    return false;
  }
  return true;
}

std::string user_letters_folder() {
  std::string data = env("XDG_DATA_HOME");
  if (data.empty() || data[0] != '/') {  // a relative value is to be ignored
    std::string home = env("HOME");
    if (home.empty() || home[0] != '/') return "";  // nor is a folder found from wherever we are
    data = home + "/.local/share";
  }
  return data + "/lettrino/letters";
}

namespace {

// The words of a name of several ("vacuum cleaner", "jack-in-the-box"), lower case.
std::vector<std::string> word_parts(const std::string& word) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : lower(word) + " ") {
    if (c == ' ' || c == '-') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;
}

// The letter's word, or one of its words when it has several.
bool names_word(const letter_files& l, const std::string& wanted) {
  if (wanted == lower(l.word)) return true;
  std::vector<std::string> parts = word_parts(l.word);
  return parts.size() > 1 && std::find(parts.begin(), parts.end(), wanted) != parts.end();
}

// Edits (insert, remove, change a character) that turn one text into the other.
size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string file_for(const letter_set& set, const std::string& name, file_kind kind) {
  std::string wanted = lower(name);
  auto matches = [&wanted](const std::string& file) { return wanted == file || wanted == stem(file); };
  // A file name first: it names exactly one file, of one kind.
  for (const letter_files& l : set.letters) {
    switch (kind) {
      case file_kind::icon:
        if (matches(l.icon)) return l.icon;
        break;
      case file_kind::picture:
        if (matches(l.picture)) return l.picture;
        break;
      case file_kind::sound:
        if (matches(l.letter_sound)) return l.letter_sound;
        if (matches(l.word_sound)) return l.word_sound;
        break;
    }
  }
  if (kind == file_kind::sound && !set.parade.empty() && (wanted == set.parade_says || matches(set.parade)))
    return set.parade;
  // Then the letter, its word or a word of it: the letter's file of that kind. A sound is
  // the letter's own for the letter, the word's for the word.
  for (const letter_files& l : set.letters) {
    bool letter = wanted == l.letter, word = names_word(l, wanted);
    if (!letter && !word) continue;
    switch (kind) {
      case file_kind::icon:
        return l.icon;
      case file_kind::picture:
        return l.picture;
      case file_kind::sound:
        return letter ? l.letter_sound : l.word_sound;
    }
  }
  return "";
}

std::string near_name(const letter_set& set, const std::string& name, const file_kind* kind) {
  std::string wanted = lower(name), best;
  // One slip in a short word, two in a longer one; never a guess at a single letter.
  size_t allowed = wanted.size() < 5 ? 1 : 2, best_distance = allowed + 1;
  if (wanted.size() < 2) return "";
  auto consider = [&](const std::string& candidate) {
    if (kind && file_for(set, candidate, *kind).empty()) return;
    size_t d = edit_distance(wanted, lower(candidate));
    if (d > 0 && d < best_distance) {
      best_distance = d;
      best = candidate;
    }
  };
  for (const letter_files& l : set.letters) {
    consider(l.word);
    for (const std::string& part : word_parts(l.word)) consider(part);
    for (const std::string* file : {&l.icon, &l.picture, &l.letter_sound, &l.word_sound}) {
      consider(*file);
      consider(stem(*file));
    }
  }
  return best;
}

std::vector<std::string> all_files(const letter_set& set) {
  std::vector<std::string> files;
  for (const letter_files& l : set.letters) {
    for (const std::string* f : {&l.icon, &l.letter_sound, &l.picture, &l.word_sound}) files.push_back(*f);
  }
  if (!set.parade.empty()) files.push_back(set.parade);
  return files;
}
