// Host keys as PC BIOS keyboard bytes: a character as its code, an extended key as 0
// followed by its scan code. Built from the physical key (SDL scancode) and the modifiers,
// never from text input, so Alt+A is one extended key and not also a letter.
#pragma once
#include <SDL_keyboard.h>

#include <cstdint>

// Writes the bytes of one key press into bytes[0..1] and returns how many (0 to 2).
// Keys the PC keyboard had no code for (a bare Shift, the Windows keys) give none.
// The layout is the US one by key position, whatever the host's layout says.
int translate_key(SDL_Scancode scancode, uint16_t modifiers, uint8_t bytes[2]);
