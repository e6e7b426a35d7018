// The text-mode keyboard: one key from the terminal, raw and without echo.
#pragma once

// True with the byte; false at once when standard input is closed or not a terminal.
bool terminal_read_key(int* byte);
