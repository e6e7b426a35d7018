// Host keys to PC BIOS bytes, as one table: each row a key press and the bytes it must give.
#include "platform/sdl/key_translation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct key_case {
  const char* what;
  SDL_Scancode scancode;
  uint16_t modifiers;
  std::vector<int> bytes;
};

const key_case cases[] = {
    {"a", SDL_SCANCODE_A, KMOD_NONE, {'a'}},
    {"Shift+A", SDL_SCANCODE_A, KMOD_LSHIFT, {'A'}},
    {"Caps Lock a", SDL_SCANCODE_Z, KMOD_CAPS, {'Z'}},
    {"Caps Lock Shift+a", SDL_SCANCODE_Z, KMOD_CAPS | KMOD_RSHIFT, {'z'}},
    {"Caps Lock leaves digits", SDL_SCANCODE_1, KMOD_CAPS, {'1'}},
    {"Ctrl+A", SDL_SCANCODE_A, KMOD_LCTRL, {1}},
    {"Ctrl+Shift+Z", SDL_SCANCODE_Z, KMOD_RCTRL | KMOD_LSHIFT, {26}},
    {"Ctrl+M", SDL_SCANCODE_M, KMOD_LCTRL, {13}},
    {"Alt+Q", SDL_SCANCODE_Q, KMOD_LALT, {0, 16}},
    {"Alt+A", SDL_SCANCODE_A, KMOD_LALT, {0, 30}},
    {"Alt+N", SDL_SCANCODE_N, KMOD_LALT, {0, 49}},
    {"Alt+M", SDL_SCANCODE_M, KMOD_RALT, {0, 50}},
    {"Alt beats Ctrl", SDL_SCANCODE_M, KMOD_LALT | KMOD_LCTRL, {0, 50}},
    {"Alt+1", SDL_SCANCODE_1, KMOD_LALT, {0, 120}},
    {"1", SDL_SCANCODE_1, KMOD_NONE, {'1'}},
    {"2", SDL_SCANCODE_2, KMOD_NONE, {'2'}},
    {"Shift+2", SDL_SCANCODE_2, KMOD_LSHIFT, {'@'}},
    {"0", SDL_SCANCODE_0, KMOD_NONE, {'0'}},
    {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, {13}},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, {13}},
    {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, {27}},
    {"Shift+Esc", SDL_SCANCODE_ESCAPE, KMOD_LSHIFT, {27}},
    {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, {8}},
    {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, {9}},
    {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, {0, 15}},
    {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, {32}},
    {"Shift+Space", SDL_SCANCODE_SPACE, KMOD_LSHIFT, {32}},
    {"minus", SDL_SCANCODE_MINUS, KMOD_NONE, {'-'}},
    {"Shift+equals", SDL_SCANCODE_EQUALS, KMOD_LSHIFT, {'+'}},
    {"Shift+slash", SDL_SCANCODE_SLASH, KMOD_LSHIFT, {'?'}},
    {"apostrophe", SDL_SCANCODE_APOSTROPHE, KMOD_NONE, {'\''}},
    {"Shift+semicolon", SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, {':'}},
    {"F1", SDL_SCANCODE_F1, KMOD_NONE, {0, 59}},
    {"F10", SDL_SCANCODE_F10, KMOD_NONE, {0, 68}},
    {"Shift+F1", SDL_SCANCODE_F1, KMOD_LSHIFT, {0, 84}},
    {"Up", SDL_SCANCODE_UP, KMOD_NONE, {0, 72}},
    {"Down", SDL_SCANCODE_DOWN, KMOD_NONE, {0, 80}},
    {"Left", SDL_SCANCODE_LEFT, KMOD_NONE, {0, 75}},
    {"Right", SDL_SCANCODE_RIGHT, KMOD_NONE, {0, 77}},
    {"Shift+Right", SDL_SCANCODE_RIGHT, KMOD_LSHIFT, {0, 77}},
    {"Home", SDL_SCANCODE_HOME, KMOD_NONE, {0, 71}},
    {"End", SDL_SCANCODE_END, KMOD_NONE, {0, 79}},
    {"PgUp", SDL_SCANCODE_PAGEUP, KMOD_NONE, {0, 73}},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, {0, 81}},
    {"Ins", SDL_SCANCODE_INSERT, KMOD_NONE, {0, 82}},
    {"Del", SDL_SCANCODE_DELETE, KMOD_NONE, {0, 83}},
    {"keypad 7 with Num Lock", SDL_SCANCODE_KP_7, KMOD_NUM, {'7'}},
    {"keypad 7 without Num Lock", SDL_SCANCODE_KP_7, KMOD_NONE, {0, 71}},
    {"keypad 8 with Num Lock and Shift", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, {0, 72}},
    {"keypad period without Num Lock", SDL_SCANCODE_KP_PERIOD, KMOD_NONE, {0, 83}},
    {"keypad 5 without Num Lock", SDL_SCANCODE_KP_5, KMOD_NONE, {}},
    {"Num Lock leaves letters", SDL_SCANCODE_B, KMOD_NUM, {'b'}},
    {"a bare Shift", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, {}},
    {"a Windows key", SDL_SCANCODE_LGUI, KMOD_NONE, {}},
    {"Ctrl+1 has no code", SDL_SCANCODE_1, KMOD_LCTRL, {}},
};

TEST(KeyTranslation, GivesTheBiosBytesOfEachKey) {
  for (const key_case& c : cases) {
    uint8_t bytes[2] = {0xEE, 0xEE};
    int count = translate_key(c.scancode, c.modifiers, bytes);
    std::vector<int> got(bytes, bytes + count);
    EXPECT_EQ(got, c.bytes) << c.what;
  }
}

}  // namespace
