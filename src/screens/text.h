// Positioned text: every text on the graphics screen goes through text_at.
#pragma once
#include <cstdint>

// Formats a printf-style text (at most 139 characters; longer is cut), draws it with its
// top-left corner at (column, row) in the current colour and text style, then moves the
// row one line down: the height of "H" in that style plus 2. Returns the characters formatted.
int16_t text_at(int16_t& column, int16_t& row, const char* format, ...) __attribute__((format(printf, 3, 4)));
