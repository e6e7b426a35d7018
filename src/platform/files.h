// Opening the program's data files. A name opens only a regular file, for binary reading,
// and opening never blocks (a FIFO or a device named like an image is refused).
#pragma once
#include <cstdio>

FILE* open_data_file(const char* name);  // nullptr when missing, unreadable or not a regular file
