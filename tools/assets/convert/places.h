// Where the letter sets and the user's own letters live, and which file a name stands for.
#pragma once
#include <string>
#include <vector>

// One letter of a set, from its manifest line.
struct letter_files {
  std::string letter, icon, letter_sound, says, picture, word_sound, word;
};

struct letter_set {
  std::string name, language;
  std::string folder;       // the set's own files
  std::string parade;       // the sound heard once in the parade ("and.wav")
  std::string parade_says;  // what it says
  std::vector<letter_files> letters;
};

// The folder that holds the sets: LETTRINO_DATA_DIR, else the installed share/lettrino
// where the launcher finds it too, relative to this executable (an installed copy), else
// the checkout's assets/ (a build tree).
std::string sets_root();

// The set asked for, else the first entry of LANGUAGE, then the locale (LC_ALL, else
// LC_MESSAGES, else LANG), that names a set with a manifest: en_GB.UTF-8 names en-GB, or
// else en; else en-US. The launcher chooses the same way.
std::string chosen_set_name(const std::string& asked);

// Reads `root`/`name`/manifest.tsv. On failure returns false with a one-line reason.
bool read_set(const std::string& root, const std::string& name, letter_set& set, std::string& error);

// $XDG_DATA_HOME/lettrino/letters, or ~/.local/share/lettrino/letters; empty when neither
// XDG_DATA_HOME nor HOME is an absolute path (the launcher then uses no folder either).
std::string user_letters_folder();

enum class file_kind { picture, icon, sound };

// The set's file name that `name` stands for, whatever its case: the file name itself, with
// or without its extension; else a letter ("c"), its word ("cat", "vacuum cleaner") or one
// word of a word of several ("vacuum"), which stand for the letter's icon or picture, and
// for a sound the letter's own ("c": c1.wav) or its word's ("cat": cat.wav). Empty when the
// set has no such file of that kind.
std::string file_for(const letter_set& set, const std::string& name, file_kind kind);

// A word or file name of the set that `name` looks like a slip of (one or two letters
// wrong, missing or extra), for a "did you mean"; with `kind`, only those that stand for a
// file of that kind. Empty when none is that close.
std::string near_name(const letter_set& set, const std::string& name, const file_kind* kind = nullptr);

// Every file name the set uses, in lesson order.
std::vector<std::string> all_files(const letter_set& set);
