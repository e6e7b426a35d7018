// Running lettrino-convert as a child, so the corner's files are made by the very code the
// command line uses, and putting what it refuses in a parent's words.
#pragma once
#include <string>
#include <vector>

// Runs the converter with `words` after its options (--letters SET, --force, and --to
// `folder`), keeping the window alive meanwhile. True when it succeeded; otherwise `reason`
// holds its one-line message without the "lettrino-convert: PATH: " before it.
bool run_converter(const std::vector<std::string>& words, const std::string& folder, std::string& reason);

// The converter's reason, for an image or a sound, as one line a parent understands.
std::string refusal_in_words(const std::string& reason, bool sound);
