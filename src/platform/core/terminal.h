// The text-mode keyboard: one key from the terminal, raw and without echo.
#pragma once

// True with the key's byte; false at once when standard input is closed or not a terminal.
// A key the terminal sends as an escape sequence (arrows, function keys, Alt with a key) is
// read whole and gives 0, the first byte of an extended key on the PC, so nothing of it is
// left for the shell; ESC alone gives 27.
bool terminal_read_key(int* byte);
