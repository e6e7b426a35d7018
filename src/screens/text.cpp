#include "screens/text.h"

#include <cstdarg>
#include <cstdio>

#include "platform/graphics.h"

int16_t text_at(int16_t& column, int16_t& row, const char* format, ...) {
  // A fixed buffer: vsnprintf cuts a longer text at 139 characters and never writes past it.
  char buffer[140];
  va_list values;
  va_start(values, format);
  int count = std::vsnprintf(buffer, sizeof buffer, format, values);
  va_end(values);
  if (count < 0) buffer[0] = '\0';

  // The whole text is one string at the cursor: a "\n" in it is drawn as a character,
  // not taken as a line break.
  outtextxy(column, row, buffer);
  row = static_cast<int16_t>(row + textheight("H") + 2);
  return static_cast<int16_t>(count);
}
