#include "letters.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Whether the user has something of that name, and whether Lettrino uses it: the launcher
// takes the user's file only when it is a readable regular file (also through a link).
enum class own { none, used, unusable };

own user_has(const std::string& folder, const std::string& file) {
  std::string path = folder + "/" + file;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return own::none;
  bool usable =
      stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), R_OK) == 0;
  return usable ? own::used : own::unusable;
}

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The files `name` stands for, in lesson order and without repeats.
std::vector<std::string> files_named(const letter_set& set, const std::string& name) {
  std::string wanted = lower(name);
  if (wanted == "all") return all_files(set);
  std::vector<std::string> files;
  for (const letter_files& l : set.letters) {
    if (wanted == l.letter) files = {l.icon, l.letter_sound, l.picture, l.word_sound};
  }
  if (!files.empty()) return files;
  for (file_kind kind : {file_kind::icon, file_kind::picture, file_kind::sound}) {
    std::string file = file_for(set, name, kind);
    // A word stands for its picture and its sound; the icon is the letter's, named only by
    // the letter or the icon's own file name.
    if (kind == file_kind::icon && wanted != file && wanted + ".ico" != file) continue;
    if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
  }
  return files;
}

}  // namespace

int list_letters(const letter_set& set, const std::string& folder) {
  std::printf("Letter set %s (%s), shipped in %s\n", set.name.c_str(), set.language.c_str(),
              set.folder.c_str());
  std::printf("Your own letters: %s\n", folder.c_str());
  std::printf("A file marked \"yours\" is your own; the others are the shipped ones.\n");
  bool any_unusable = false;
  auto cell = [&folder, &any_unusable](const std::string& file) {
    switch (user_has(folder, file)) {
      case own::used:
        return file + " yours";
      case own::unusable:
        any_unusable = true;
        return file + " (unreadable)";
      case own::none:
        break;
    }
    return file;
  };
  std::printf("\n%-7s %-16s %-16s %-16s %-20s %s\n", "letter", "icon", "letter sound", "word", "picture",
              "word sound");
  for (const letter_files& l : set.letters) {
    std::printf("%-7s %-16s %-16s %-16s %-20s %s\n", l.letter.c_str(), cell(l.icon).c_str(),
                cell(l.letter_sound).c_str(), l.word.c_str(), cell(l.picture).c_str(),
                cell(l.word_sound).c_str());
  }
  if (!set.parade.empty())
    std::printf("\nheard once in the parade: %s (\"%s\")\n", cell(set.parade).c_str(),
                set.parade_says.c_str());
  if (any_unusable)
    std::printf(
        "\nA file marked \"(unreadable)\" in your folder is not a file Lettrino can read (a folder,\n"
        "a broken link, an unreadable file): the shipped one is used in its place.\n");
  return 0;
}

int restore_letters(const letter_set& set, const std::string& folder, const std::string& name) {
  std::vector<std::string> files = files_named(set, name);
  if (files.empty()) {
    std::string near = near_name(set, name);
    std::fprintf(stderr,
                 "lettrino-convert: %s: not a letter, word or file of the %s letters "
                 "(lettrino-convert list shows them)%s\n",
                 name.c_str(), set.name.c_str(),
                 near.empty() ? "" : ("; did you mean \"" + near + "\"?").c_str());
    return 1;
  }
  int status = 0, removed = 0;
  for (const std::string& file : files) {
    std::string path = folder + "/" + file;
    struct stat entry;
    if (lstat(path.c_str(), &entry) != 0) continue;  // not the user's: the shipped one is used already
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) {
      std::fprintf(stderr, "lettrino-convert: %s: not a regular file; left alone\n", path.c_str());
      status = 1;
      continue;
    }
    if (unlink(path.c_str()) != 0) {
      std::fprintf(stderr, "lettrino-convert: %s: %s\n", path.c_str(), std::strerror(errno));
      status = 1;
      continue;
    }
    std::printf("removed your %s; the shipped one is used again\n", file.c_str());
    ++removed;
  }
  if (removed == 0 && status == 0) {
    if (lower(name) == "all")
      std::printf("you have no files of your own; nothing to restore\n");
    else
      std::printf("you have no file of your own for %s; nothing to restore\n", name.c_str());
  }
  return status;
}
