// Writing a finished file without ever leaving half of one behind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes `bytes` to `path` through a temporary file in the same folder, then moves it into
// place. Without `replace`, an existing `path` is left alone and the call fails.
bool write_output(const std::string& path, const std::vector<uint8_t>& bytes, bool replace,
                  std::string& error);
