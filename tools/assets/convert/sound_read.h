// Reading a recording of any common kind (WAV, FLAC, Ogg Vorbis, Opus, MP3, ...) through
// libsndfile, and making the program's sound of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads the recording at `path` twice: once to measure it, never holding more than a block,
// and once for the voice alone. So a long recording costs time, not memory. On failure
// returns false with a one-line reason.
bool sound_from_file(const std::string& path, std::vector<int16_t>& out, std::string& error);
