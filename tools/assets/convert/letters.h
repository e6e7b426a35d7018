// The user's own letters: which files they have, and going back to the shipped ones.
#pragma once
#include <string>

#include "places.h"

// Prints, per letter, the icon, the letter's sound, the word, the picture and the word's
// sound, each marked "yours" when `folder` holds a file of that name. Returns the status.
int list_letters(const letter_set& set, const std::string& folder);

// Removes the user's files that `name` stands for from `folder` ("all": every file the set
// uses; a letter: its icon, sound, picture and word sound; a word: its picture and sound; a
// file name: that file), so the shipped ones are used again. Returns the status.
int restore_letters(const letter_set& set, const std::string& folder, const std::string& name);
