// SDL key presses as PC BIOS keyboard bytes, through the table all backends share
// (platform/core/key_translation.h). SDL's scancodes are USB HID usages, the table's keys.
#pragma once
#include <SDL_keyboard.h>

#include <cstdint>

// Writes the bytes of one key press into bytes[0..1] and returns how many (0 to 2).
int translate_key(SDL_Scancode scancode, uint16_t modifiers, uint8_t bytes[2]);
