#include "platform/core/key_translation.h"

namespace {

// One table entry: a character code, an extended code (0 then the scan code), or nothing.
constexpr int none = -1;
constexpr int ext(int scan) {
  return 0x100 | scan;
}

struct key_row {
  uint16_t usage;
  int plain, shift, ctrl, alt;
};

// The PC BIOS codes by key, as the keyboard service returns them. A letter row's Shift
// column is its capital; Caps Lock swaps the two columns of letter rows only.
constexpr key_row key_table[] = {
    {usage_escape, 27, 27, 27, ext(1)},
    {usage_1, '1', '!', none, ext(120)},
    {usage_2, '2', '@', ext(3), ext(121)},  // Ctrl+2 is the NUL character, sent as 0, 3
    {usage_3, '3', '#', none, ext(122)},
    {usage_4, '4', '$', none, ext(123)},
    {usage_5, '5', '%', none, ext(124)},
    {usage_6, '6', '^', 30, ext(125)},
    {usage_7, '7', '&', none, ext(126)},
    {usage_8, '8', '*', none, ext(127)},
    {usage_9, '9', '(', none, ext(128)},
    {usage_0, '0', ')', none, ext(129)},
    {usage_minus, '-', '_', 31, ext(130)},
    {usage_equals, '=', '+', none, ext(131)},
    {usage_backspace, 8, 8, 127, ext(14)},
    {usage_tab, 9, ext(15), ext(148), ext(165)},
    {usage_q, 'q', 'Q', 17, ext(16)},
    {usage_w, 'w', 'W', 23, ext(17)},
    {usage_e, 'e', 'E', 5, ext(18)},
    {usage_r, 'r', 'R', 18, ext(19)},
    {usage_t, 't', 'T', 20, ext(20)},
    {usage_y, 'y', 'Y', 25, ext(21)},
    {usage_u, 'u', 'U', 21, ext(22)},
    {usage_i, 'i', 'I', 9, ext(23)},
    {usage_o, 'o', 'O', 15, ext(24)},
    {usage_p, 'p', 'P', 16, ext(25)},
    {usage_left_bracket, '[', '{', 27, ext(26)},
    {usage_right_bracket, ']', '}', 29, ext(27)},
    {usage_return, 13, 13, 10, ext(28)},  // Alt+Enter is the window toggle, caught before this
    {usage_a, 'a', 'A', 1, ext(30)},
    {usage_s, 's', 'S', 19, ext(31)},
    {usage_d, 'd', 'D', 4, ext(32)},
    {usage_f, 'f', 'F', 6, ext(33)},
    {usage_g, 'g', 'G', 7, ext(34)},
    {usage_h, 'h', 'H', 8, ext(35)},
    {usage_j, 'j', 'J', 10, ext(36)},
    {usage_k, 'k', 'K', 11, ext(37)},
    {usage_l, 'l', 'L', 12, ext(38)},
    {usage_semicolon, ';', ':', none, ext(39)},
    {usage_apostrophe, '\'', '"', none, ext(40)},
    {usage_grave, '`', '~', none, ext(41)},
    {usage_backslash, '\\', '|', 28, ext(43)},
    {usage_non_us_backslash, '\\', '|', 28, ext(43)},  // the extra key left of Z on 102-key boards
    {usage_z, 'z', 'Z', 26, ext(44)},
    {usage_x, 'x', 'X', 24, ext(45)},
    {usage_c, 'c', 'C', 3, ext(46)},
    {usage_v, 'v', 'V', 22, ext(47)},
    {usage_b, 'b', 'B', 2, ext(48)},
    {usage_n, 'n', 'N', 14, ext(49)},
    {usage_m, 'm', 'M', 13, ext(50)},
    {usage_comma, ',', '<', none, ext(51)},
    {usage_period, '.', '>', none, ext(52)},
    {usage_slash, '/', '?', none, ext(53)},
    {usage_space, ' ', ' ', ' ', ' '},
    {usage_f1, ext(59), ext(84), ext(94), ext(104)},
    {usage_f2, ext(60), ext(85), ext(95), ext(105)},
    {usage_f3, ext(61), ext(86), ext(96), ext(106)},
    {usage_f4, ext(62), ext(87), ext(97), ext(107)},
    {usage_f5, ext(63), ext(88), ext(98), ext(108)},
    {usage_f6, ext(64), ext(89), ext(99), ext(109)},
    {usage_f7, ext(65), ext(90), ext(100), ext(110)},
    {usage_f8, ext(66), ext(91), ext(101), ext(111)},
    {usage_f9, ext(67), ext(92), ext(102), ext(112)},
    {usage_f10, ext(68), ext(93), ext(103), ext(113)},
    {usage_f11, ext(133), ext(135), ext(137), ext(139)},  // enhanced keyboard only
    {usage_f12, ext(134), ext(136), ext(138), ext(140)},
    {usage_home, ext(71), ext(71), ext(119), ext(151)},
    {usage_up, ext(72), ext(72), ext(141), ext(152)},
    {usage_page_up, ext(73), ext(73), ext(132), ext(153)},
    {usage_left, ext(75), ext(75), ext(115), ext(155)},
    {usage_right, ext(77), ext(77), ext(116), ext(157)},
    {usage_end, ext(79), ext(79), ext(117), ext(159)},
    {usage_down, ext(80), ext(80), ext(145), ext(160)},
    {usage_page_down, ext(81), ext(81), ext(118), ext(161)},
    {usage_insert, ext(82), ext(82), ext(146), ext(162)},
    {usage_delete, ext(83), ext(83), ext(147), ext(163)},
    {usage_kp_divide, '/', '/', ext(149), ext(164)},
    {usage_kp_multiply, '*', '*', ext(150), none},
    {usage_kp_minus, '-', '-', ext(142), ext(74)},
    {usage_kp_plus, '+', '+', ext(144), ext(78)},
    {usage_kp_enter, 13, 13, 10, none},
};

// Keypad keys that are digits with Num Lock on and cursor keys with it off; Shift
// inverts Num Lock, as on the PC.
struct keypad_row {
  uint16_t usage;
  char digit;
  uint16_t cursor_key;  // usage_none: keypad 5 moves nothing
};

constexpr keypad_row keypad_table[] = {
    {usage_kp_7, '7', usage_home},   {usage_kp_8, '8', usage_up},          {usage_kp_9, '9', usage_page_up},
    {usage_kp_4, '4', usage_left},   {usage_kp_5, '5', usage_none},        {usage_kp_6, '6', usage_right},
    {usage_kp_1, '1', usage_end},    {usage_kp_2, '2', usage_down},        {usage_kp_3, '3', usage_page_down},
    {usage_kp_0, '0', usage_insert}, {usage_kp_period, '.', usage_delete},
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

int translate_usage(uint16_t usage, uint16_t modifiers, uint8_t bytes[2]) {
  bool shift = (modifiers & key_mod_shift) != 0;
  bool ctrl = (modifiers & key_mod_ctrl) != 0;
  bool alt = (modifiers & key_mod_alt) != 0;

  for (const keypad_row& pad : keypad_table) {
    if (pad.usage != usage) continue;
    bool digits = ((modifiers & key_mod_num) != 0) != shift;
    if (digits && !ctrl && !alt) return emit(pad.digit, bytes);
    if (pad.cursor_key == usage_none) return 0;
    // Shift only chose between digit and cursor key; it changes nothing else here.
    return translate_usage(pad.cursor_key, static_cast<uint16_t>(modifiers & ~(key_mod_shift | key_mod_num)),
                           bytes);
  }

  for (const key_row& row : key_table) {
    if (row.usage != usage) continue;
    // The BIOS gives Alt precedence over Ctrl, and Ctrl over Shift.
    if (alt) return emit(row.alt, bytes);
    if (ctrl) return emit(row.ctrl, bytes);
    if (is_letter_row(row) && (modifiers & key_mod_caps)) shift = !shift;
    return emit(shift ? row.shift : row.plain, bytes);
  }
  return 0;
}
