// Text output before the graphics screen opens (or after it failed to): standard output,
// unbuffered, so each text is seen as soon as it is written.
#pragma once

int console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
