// Opening the program's data files. A name opens only a regular file, for binary reading,
// and opening never blocks (a FIFO or a device named like an image is refused).
#pragma once
#include <cstdint>
#include <cstdio>

// nullptr when missing, unreadable or not a regular file. Otherwise *size holds the file's
// length in bytes as opening found it, so a reader can test every offset against it.
FILE* open_data_file(const char* name, uint64_t* size);
