#include "platform/sdl/key_translation.h"

#include "platform/core/key_translation.h"

// SDL numbers its scancodes by USB HID usage; the shared table relies on that.
static constexpr bool same_key(SDL_Scancode scancode, key_usage usage) {
  return int(scancode) == int(usage);
}
static_assert(same_key(SDL_SCANCODE_A, usage_a) && same_key(SDL_SCANCODE_ESCAPE, usage_escape) &&
              same_key(SDL_SCANCODE_F1, usage_f1) && same_key(SDL_SCANCODE_UP, usage_up) &&
              same_key(SDL_SCANCODE_KP_0, usage_kp_0) &&
              same_key(SDL_SCANCODE_NONUSBACKSLASH, usage_non_us_backslash));

int translate_key(SDL_Scancode scancode, uint16_t modifiers, uint8_t bytes[2]) {
  uint16_t mods = 0;
  if (modifiers & KMOD_SHIFT) mods |= key_mod_shift;
  if (modifiers & KMOD_CTRL) mods |= key_mod_ctrl;
  if (modifiers & (KMOD_ALT | KMOD_MODE)) mods |= key_mod_alt;  // AltGr counts as Alt: US layout
  if (modifiers & KMOD_CAPS) mods |= key_mod_caps;
  if (modifiers & KMOD_NUM) mods |= key_mod_num;
  return translate_usage(static_cast<uint16_t>(scancode), mods, bytes);
}
