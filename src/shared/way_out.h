// The way out of a run in graphics mode, shared by ESC at the key prompt and in the main
// loop, the right button and a failed memory check.
#pragma once

// Clears the screen, closes the graphics screen and ends the program with status 1.
[[noreturn]] void close_graphics_and_end();
