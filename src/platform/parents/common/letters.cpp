// The chosen letter set and the family's own files, as the launcher hands them over
// (LETTRINO_SET_DIR, LETTRINO_LETTERS, LETTRINO_CONVERT), and the view folder the corner
// draws and plays from: the same links the child's run folder holds, kept up to date.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/parents.h"
#include "platform/parents/common/corner_files.h"

corner_places places;

namespace {

std::vector<letter_entry> entries;
// The names relinked on opening and on every reread; a name missing here gets no link in the view
// folder.
std::vector<std::string> set_files;  // every name the manifest lists, the parade's sound too

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool is_folder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A name the manifest may use: a plain file name, so no link leads out of the view folder.
bool plain_name(const std::string& name) {
  // Refusing a leading dot also rules out "." and "..". Up to 31 characters are allowed, which
  // with the ending zero just fill the 32-byte fields of letter_entry.
  return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos && name.size() < 32;
}

void copy_field(char* to, size_t size, const std::string& from) {
  // Text that is too long is cut and still ended by a zero: a word of 60 characters keeps its
  // first 47.
  std::snprintf(to, size, "%s", from.c_str());
}

bool read_manifest(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "The letter set cannot be read (" + path + ").";
    return false;
  }
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream fields(line);
    // Two tabs in a row give an empty field, so later columns keep their numbers. The line is not
    // empty here, so f[0] exists.
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    if (f[0] == "parade" && f.size() >= 2 && plain_name(f[1])) set_files.push_back(f[1]);
    // A letter row holds, from field 0: "letter", the letter, icon, letter sound, a field not read
    // here, picture, word sound and word. A row that does not fit is skipped without failing the
    // set.
    if (f[0] != "letter" || f.size() < 8 || f[1].size() != 1) continue;
    if (!plain_name(f[2]) || !plain_name(f[3]) || !plain_name(f[5]) || !plain_name(f[6])) continue;
    letter_entry e{};
    e.letter = f[1][0];
    copy_field(e.word, sizeof e.word, f[7]);
    copy_field(e.icon, sizeof e.icon, f[2]);
    copy_field(e.letter_sound, sizeof e.letter_sound, f[3]);
    copy_field(e.picture, sizeof e.picture, f[5]);
    copy_field(e.word_sound, sizeof e.word_sound, f[6]);
    entries.push_back(e);
    for (const char* name : {e.icon, e.letter_sound, e.picture, e.word_sound}) set_files.push_back(name);
  }
  // Parade rows alone do not make a usable set.
  if (entries.empty()) {
    error = "The letter set names no letters (" + path + ").";
    return false;
  }
  return true;
}

// Removes a folder one level deep. unlink takes away the links themselves, so the set's and the
// family's files they lead to stay.
void remove_folder(const std::string& folder) {
  if (folder.empty()) return;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
        unlink((folder + "/" + e->d_name).c_str());
    }
    closedir(dir);
  }
  rmdir(folder.c_str());
}

void remove_scratch() {
  remove_folder(places.view_folder);
  remove_folder(places.work_folder);
}

std::string make_scratch(const char* kind) {
  std::string base = env("TMPDIR");
  // A relative TMPDIR is not used, since letters_open changes the current directory and the path
  // would then lead elsewhere.
  if (base.empty() || base[0] != '/') base = "/tmp";
  std::string pattern = base + "/lettrino-parents-" + kind + ".XXXXXX";
  // mkdtemp replaces the X's in place and makes a folder only its owner can enter. An empty result
  // tells the caller it failed.
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

// The converter: named by the launcher, else the installed one beside the launcher.
std::string find_converter() {
  std::string named = env("LETTRINO_CONVERT");
  if (!named.empty()) return named;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink adds no ending zero, so one byte was kept free for it.
  if (n > 0) {
    self[n] = '\0';
    std::string folder(self);
    folder = folder.substr(0, folder.rfind('/'));
    for (const char* relative : {"/lettrino-convert", "/../../bin/lettrino-convert"}) {
      std::string candidate = folder + relative;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  // The bare name leaves the search to PATH when run_converter starts it.
  return "lettrino-convert";
}

}  // namespace

void set_message(char* message, const std::string& text) {
  std::snprintf(message, parents_line_size, "%s", text.c_str());
}

bool set_path(char* buffer, const std::string& path) {
  // A path of exactly parents_path_size bytes is refused too, as the ending zero needs a place.
  if (path.size() >= parents_path_size) return false;
  std::snprintf(buffer, parents_path_size, "%s", path.c_str());
  return true;
}

bool letters_open(char* message) {
  places.set_folder = env("LETTRINO_SET_DIR");
  // The path must be absolute, because the links and the manifest's path are built from it and the
  // current directory changes below.
  if (places.set_folder.empty() || places.set_folder[0] != '/' || !is_folder(places.set_folder)) {
    set_message(message, "No letter set was given: start the corner with \"lettrino --parents\".");
    return false;
  }
  while (places.set_folder.size() > 1 && places.set_folder.back() == '/') places.set_folder.pop_back();
  size_t slash = places.set_folder.rfind('/');
  // "/usr/share/sets/animals" gives the name "animals" and the root "/usr/share/sets"; "/animals"
  // has its slash at 0 and gives the root "/".
  places.set_name = places.set_folder.substr(slash + 1);
  places.sets_root = slash == 0 ? "/" : places.set_folder.substr(0, slash);
  places.letters_folder = env("LETTRINO_LETTERS");
  places.converter = find_converter();
  std::string error;
  // Read before any scratch folder is made, so an unusable set leaves nothing to tidy up.
  if (!read_manifest(places.set_folder + "/manifest.tsv", error)) {
    set_message(message, error);
    return false;
  }
  places.view_folder = make_scratch("view");
  places.work_folder = make_scratch("work");
  // Registered before the check, so that if only one of the two folders could be made it is still
  // removed at exit.
  std::atexit(remove_scratch);
  if (places.view_folder.empty() || places.work_folder.empty() || chdir(places.view_folder.c_str()) != 0) {
    set_message(message, "The corner cannot make its scratch folder in " +
                             (env("TMPDIR").empty() ? std::string("/tmp") : env("TMPDIR")) + ".");
    return false;
  }
  // Needs the manifest's names, the view folder and the letters folder, so it comes last.
  for (const std::string& file : set_files) relink(file);
  return true;
}

void relink(const std::string& file) {
  std::string link = places.view_folder + "/" + file;
  std::string target =
      letters_own(file.c_str()) ? places.letters_folder + "/" + file : places.set_folder + "/" + file;
  // symlink fails when the name is taken, so the old link goes first. In between, the file name
  // briefly leads nowhere.
  unlink(link.c_str());
  if (symlink(target.c_str(), link.c_str()) != 0)
    std::fprintf(stderr, "lettrino-parents: cannot link %s\n", link.c_str());
}

void letters_reread() {
  for (const std::string& file : set_files) relink(file);
}

const char* letters_set_name() {
  return places.set_name.c_str();
}

int letters_count() {
  return int(entries.size());
}

const letter_entry* letters_entry(int index) {
  // Points into the list itself; the pointer holds as long as letters_open does not add to the
  // list again.
  return index >= 0 && size_t(index) < entries.size() ? &entries[size_t(index)] : nullptr;
}

const char* letters_file_name(const letter_entry& entry, letter_file file) {
  switch (file) {
    case icon_file:
      return entry.icon;
    case picture_file:
      return entry.picture;
    case letter_sound_file:
      return entry.letter_sound;
    case word_sound_file:
      // Leaves the switch for the return below, so the function has a result for every value.
      break;
  }
  return entry.word_sound;
}

// As the launcher takes it: a readable regular file, also through a link.
bool letters_own(const char* file) {
  if (places.letters_folder.empty()) return false;
  std::string path = places.letters_folder + "/" + file;
  struct stat status;
  // stat follows links, so a link to a readable file counts, while a broken link or a folder makes
  // relink fall back on the set's file.
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), R_OK) == 0;
}
