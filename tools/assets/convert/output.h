// Writing a finished file without ever leaving half of one behind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes `bytes` to `path` through a temporary file in the same folder (PATH.XXXXXX, locked
// while it is written), flushed to disk, then moved into place, so `path` holds either its old
// contents or all of the new ones. A signal that ends the converter meanwhile (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT) removes the temporary file first. Without
// `replace`, an existing `path` is left alone and the call fails. Anything at `path` that is
// not a regular file (a device, a FIFO, a folder, a link) is never replaced, `replace` or not.
bool write_output(const std::string& path, const std::vector<uint8_t>& bytes, bool replace,
                  std::string& error);

// Removes from `folder` the temporary files that converters killed while writing (SIGKILL,
// a power cut) left behind for the files named in `names`: a NAME.XXXXXX that no converter
// holds locked and that is older than a few seconds.
void clear_leftovers(const std::string& folder, const std::vector<std::string>& names);

// Creates `folder` and the folders above it that are missing. False with a reason on failure.
bool make_folders(const std::string& folder, std::string& error);
