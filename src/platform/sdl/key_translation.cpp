#include "platform/sdl/key_translation.h"

namespace {

// One table entry: a character code, an extended code (0 then the scan code), or nothing.
constexpr int none = -1;
constexpr int ext(int scan) {
  return 0x100 | scan;
}

struct key_row {
  SDL_Scancode scancode;
  int plain, shift, ctrl, alt;
};

// The PC BIOS codes by key, as the keyboard service returns them. A letter row's Shift
// column is its capital; Caps Lock swaps the two columns of letter rows only.
constexpr key_row key_table[] = {
    {SDL_SCANCODE_ESCAPE, 27, 27, 27, ext(1)},
    {SDL_SCANCODE_1, '1', '!', none, ext(120)},
    {SDL_SCANCODE_2, '2', '@', ext(3), ext(121)},  // Ctrl+2 is the NUL character, sent as 0, 3
    {SDL_SCANCODE_3, '3', '#', none, ext(122)},
    {SDL_SCANCODE_4, '4', '$', none, ext(123)},
    {SDL_SCANCODE_5, '5', '%', none, ext(124)},
    {SDL_SCANCODE_6, '6', '^', 30, ext(125)},
    {SDL_SCANCODE_7, '7', '&', none, ext(126)},
    {SDL_SCANCODE_8, '8', '*', none, ext(127)},
    {SDL_SCANCODE_9, '9', '(', none, ext(128)},
    {SDL_SCANCODE_0, '0', ')', none, ext(129)},
    {SDL_SCANCODE_MINUS, '-', '_', 31, ext(130)},
    {SDL_SCANCODE_EQUALS, '=', '+', none, ext(131)},
    {SDL_SCANCODE_BACKSPACE, 8, 8, 127, ext(14)},
    {SDL_SCANCODE_TAB, 9, ext(15), ext(148), ext(165)},
    {SDL_SCANCODE_Q, 'q', 'Q', 17, ext(16)},
    {SDL_SCANCODE_W, 'w', 'W', 23, ext(17)},
    {SDL_SCANCODE_E, 'e', 'E', 5, ext(18)},
    {SDL_SCANCODE_R, 'r', 'R', 18, ext(19)},
    {SDL_SCANCODE_T, 't', 'T', 20, ext(20)},
    {SDL_SCANCODE_Y, 'y', 'Y', 25, ext(21)},
    {SDL_SCANCODE_U, 'u', 'U', 21, ext(22)},
    {SDL_SCANCODE_I, 'i', 'I', 9, ext(23)},
    {SDL_SCANCODE_O, 'o', 'O', 15, ext(24)},
    {SDL_SCANCODE_P, 'p', 'P', 16, ext(25)},
    {SDL_SCANCODE_LEFTBRACKET, '[', '{', 27, ext(26)},
    {SDL_SCANCODE_RIGHTBRACKET, ']', '}', 29, ext(27)},
    {SDL_SCANCODE_RETURN, 13, 13, 10, ext(28)},  // Alt+Enter is the window toggle, caught before this
    {SDL_SCANCODE_A, 'a', 'A', 1, ext(30)},
    {SDL_SCANCODE_S, 's', 'S', 19, ext(31)},
    {SDL_SCANCODE_D, 'd', 'D', 4, ext(32)},
    {SDL_SCANCODE_F, 'f', 'F', 6, ext(33)},
    {SDL_SCANCODE_G, 'g', 'G', 7, ext(34)},
    {SDL_SCANCODE_H, 'h', 'H', 8, ext(35)},
    {SDL_SCANCODE_J, 'j', 'J', 10, ext(36)},
    {SDL_SCANCODE_K, 'k', 'K', 11, ext(37)},
    {SDL_SCANCODE_L, 'l', 'L', 12, ext(38)},
    {SDL_SCANCODE_SEMICOLON, ';', ':', none, ext(39)},
    {SDL_SCANCODE_APOSTROPHE, '\'', '"', none, ext(40)},
    {SDL_SCANCODE_GRAVE, '`', '~', none, ext(41)},
    {SDL_SCANCODE_BACKSLASH, '\\', '|', 28, ext(43)},
    {SDL_SCANCODE_NONUSBACKSLASH, '\\', '|', 28, ext(43)},  // the extra key left of Z on 102-key boards
    {SDL_SCANCODE_Z, 'z', 'Z', 26, ext(44)},
    {SDL_SCANCODE_X, 'x', 'X', 24, ext(45)},
    {SDL_SCANCODE_C, 'c', 'C', 3, ext(46)},
    {SDL_SCANCODE_V, 'v', 'V', 22, ext(47)},
    {SDL_SCANCODE_B, 'b', 'B', 2, ext(48)},
    {SDL_SCANCODE_N, 'n', 'N', 14, ext(49)},
    {SDL_SCANCODE_M, 'm', 'M', 13, ext(50)},
    {SDL_SCANCODE_COMMA, ',', '<', none, ext(51)},
    {SDL_SCANCODE_PERIOD, '.', '>', none, ext(52)},
    {SDL_SCANCODE_SLASH, '/', '?', none, ext(53)},
    {SDL_SCANCODE_SPACE, ' ', ' ', ' ', ' '},
    {SDL_SCANCODE_F1, ext(59), ext(84), ext(94), ext(104)},
    {SDL_SCANCODE_F2, ext(60), ext(85), ext(95), ext(105)},
    {SDL_SCANCODE_F3, ext(61), ext(86), ext(96), ext(106)},
    {SDL_SCANCODE_F4, ext(62), ext(87), ext(97), ext(107)},
    {SDL_SCANCODE_F5, ext(63), ext(88), ext(98), ext(108)},
    {SDL_SCANCODE_F6, ext(64), ext(89), ext(99), ext(109)},
    {SDL_SCANCODE_F7, ext(65), ext(90), ext(100), ext(110)},
    {SDL_SCANCODE_F8, ext(66), ext(91), ext(101), ext(111)},
    {SDL_SCANCODE_F9, ext(67), ext(92), ext(102), ext(112)},
    {SDL_SCANCODE_F10, ext(68), ext(93), ext(103), ext(113)},
    {SDL_SCANCODE_F11, ext(133), ext(135), ext(137), ext(139)},  // enhanced keyboard only
    {SDL_SCANCODE_F12, ext(134), ext(136), ext(138), ext(140)},
    {SDL_SCANCODE_HOME, ext(71), ext(71), ext(119), ext(151)},
    {SDL_SCANCODE_UP, ext(72), ext(72), ext(141), ext(152)},
    {SDL_SCANCODE_PAGEUP, ext(73), ext(73), ext(132), ext(153)},
    {SDL_SCANCODE_LEFT, ext(75), ext(75), ext(115), ext(155)},
    {SDL_SCANCODE_RIGHT, ext(77), ext(77), ext(116), ext(157)},
    {SDL_SCANCODE_END, ext(79), ext(79), ext(117), ext(159)},
    {SDL_SCANCODE_DOWN, ext(80), ext(80), ext(145), ext(160)},
    {SDL_SCANCODE_PAGEDOWN, ext(81), ext(81), ext(118), ext(161)},
    {SDL_SCANCODE_INSERT, ext(82), ext(82), ext(146), ext(162)},
    {SDL_SCANCODE_DELETE, ext(83), ext(83), ext(147), ext(163)},
    {SDL_SCANCODE_KP_DIVIDE, '/', '/', ext(149), ext(164)},
    {SDL_SCANCODE_KP_MULTIPLY, '*', '*', ext(150), none},
    {SDL_SCANCODE_KP_MINUS, '-', '-', ext(142), ext(74)},
    {SDL_SCANCODE_KP_PLUS, '+', '+', ext(144), ext(78)},
    {SDL_SCANCODE_KP_ENTER, 13, 13, 10, none},
};

// Keypad keys that are digits with Num Lock on and cursor keys with it off; Shift
// inverts Num Lock, as on the PC.
struct keypad_row {
  SDL_Scancode scancode;
  char digit;
  SDL_Scancode cursor_key;  // SDL_SCANCODE_UNKNOWN: keypad 5 moves nothing
};

constexpr keypad_row keypad_table[] = {
    {SDL_SCANCODE_KP_7, '7', SDL_SCANCODE_HOME},        {SDL_SCANCODE_KP_8, '8', SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, '9', SDL_SCANCODE_PAGEUP},      {SDL_SCANCODE_KP_4, '4', SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_5, '5', SDL_SCANCODE_UNKNOWN},     {SDL_SCANCODE_KP_6, '6', SDL_SCANCODE_RIGHT},
    {SDL_SCANCODE_KP_1, '1', SDL_SCANCODE_END},         {SDL_SCANCODE_KP_2, '2', SDL_SCANCODE_DOWN},
    {SDL_SCANCODE_KP_3, '3', SDL_SCANCODE_PAGEDOWN},    {SDL_SCANCODE_KP_0, '0', SDL_SCANCODE_INSERT},
    {SDL_SCANCODE_KP_PERIOD, '.', SDL_SCANCODE_DELETE},
};

int emit(int code, uint8_t bytes[2]) {
  if (code == none) return 0;
  if (code & 0x100) {
    bytes[0] = 0;
    bytes[1] = static_cast<uint8_t>(code & 0xFF);
    return 2;
  }
  bytes[0] = static_cast<uint8_t>(code);
  return 1;
}

bool is_letter_row(const key_row& row) {
  return row.plain >= 'a' && row.plain <= 'z';
}

}  // namespace

int translate_key(SDL_Scancode scancode, uint16_t modifiers, uint8_t bytes[2]) {
  bool shift = (modifiers & KMOD_SHIFT) != 0;
  bool ctrl = (modifiers & KMOD_CTRL) != 0;
  bool alt = (modifiers & (KMOD_ALT | KMOD_MODE)) != 0;  // AltGr counts as Alt: US layout

  for (const keypad_row& pad : keypad_table) {
    if (pad.scancode != scancode) continue;
    bool digits = ((modifiers & KMOD_NUM) != 0) != shift;
    if (digits && !ctrl && !alt) return emit(pad.digit, bytes);
    if (pad.cursor_key == SDL_SCANCODE_UNKNOWN) return 0;
    // Shift only chose between digit and cursor key; it changes nothing else here.
    return translate_key(pad.cursor_key, static_cast<uint16_t>(modifiers & ~(KMOD_SHIFT | KMOD_NUM)), bytes);
  }

  for (const key_row& row : key_table) {
    if (row.scancode != scancode) continue;
    // The BIOS gives Alt precedence over Ctrl, and Ctrl over Shift.
    if (alt) return emit(row.alt, bytes);
    if (ctrl) return emit(row.ctrl, bytes);
    if (is_letter_row(row) && (modifiers & KMOD_CAPS)) shift = !shift;
    return emit(shift ? row.shift : row.plain, bytes);
  }
  return 0;
}
