#include "platform/web/dom_codes.h"

#include <cstring>

#include "platform/core/key_translation.h"

namespace {
struct code_row {
  const char* code;
  uint16_t usage;
};

// The codes of the UI Events KeyboardEvent code list for the keys of a PC keyboard.
constexpr code_row code_table[] = {
    {"KeyA", usage_a},
    {"KeyB", usage_b},
    {"KeyC", usage_c},
    {"KeyD", usage_d},
    {"KeyE", usage_e},
    {"KeyF", usage_f},
    {"KeyG", usage_g},
    {"KeyH", usage_h},
    {"KeyI", usage_i},
    {"KeyJ", usage_j},
    {"KeyK", usage_k},
    {"KeyL", usage_l},
    {"KeyM", usage_m},
    {"KeyN", usage_n},
    {"KeyO", usage_o},
    {"KeyP", usage_p},
    {"KeyQ", usage_q},
    {"KeyR", usage_r},
    {"KeyS", usage_s},
    {"KeyT", usage_t},
    {"KeyU", usage_u},
    {"KeyV", usage_v},
    {"KeyW", usage_w},
    {"KeyX", usage_x},
    {"KeyY", usage_y},
    {"KeyZ", usage_z},
    {"Digit1", usage_1},
    {"Digit2", usage_2},
    {"Digit3", usage_3},
    {"Digit4", usage_4},
    {"Digit5", usage_5},
    {"Digit6", usage_6},
    {"Digit7", usage_7},
    {"Digit8", usage_8},
    {"Digit9", usage_9},
    {"Digit0", usage_0},
    {"Enter", usage_return},
    {"Escape", usage_escape},
    {"Backspace", usage_backspace},
    {"Tab", usage_tab},
    {"Space", usage_space},
    {"Minus", usage_minus},
    {"Equal", usage_equals},
    {"BracketLeft", usage_left_bracket},
    {"BracketRight", usage_right_bracket},
    {"Backslash", usage_backslash},
    {"Semicolon", usage_semicolon},
    {"Quote", usage_apostrophe},
    {"Backquote", usage_grave},
    {"Comma", usage_comma},
    {"Period", usage_period},
    {"Slash", usage_slash},
    {"IntlBackslash", usage_non_us_backslash},
    {"F1", usage_f1},
    {"F2", usage_f2},
    {"F3", usage_f3},
    {"F4", usage_f4},
    {"F5", usage_f5},
    {"F6", usage_f6},
    {"F7", usage_f7},
    {"F8", usage_f8},
    {"F9", usage_f9},
    {"F10", usage_f10},
    {"F11", usage_f11},
    {"F12", usage_f12},
    {"Insert", usage_insert},
    {"Home", usage_home},
    {"PageUp", usage_page_up},
    {"Delete", usage_delete},
    {"End", usage_end},
    {"PageDown", usage_page_down},
    {"ArrowRight", usage_right},
    {"ArrowLeft", usage_left},
    {"ArrowDown", usage_down},
    {"ArrowUp", usage_up},
    {"NumpadDivide", usage_kp_divide},
    {"NumpadMultiply", usage_kp_multiply},
    {"NumpadSubtract", usage_kp_minus},
    {"NumpadAdd", usage_kp_plus},
    {"NumpadEnter", usage_kp_enter},
    {"Numpad1", usage_kp_1},
    {"Numpad2", usage_kp_2},
    {"Numpad3", usage_kp_3},
    {"Numpad4", usage_kp_4},
    {"Numpad5", usage_kp_5},
    {"Numpad6", usage_kp_6},
    {"Numpad7", usage_kp_7},
    {"Numpad8", usage_kp_8},
    {"Numpad9", usage_kp_9},
    {"Numpad0", usage_kp_0},
    {"NumpadDecimal", usage_kp_period},
};
}  // namespace

uint16_t dom_code_usage(const char* code) {
  if (code == nullptr) return usage_none;
  for (const code_row& row : code_table)
    if (std::strcmp(row.code, code) == 0) return row.usage;
  return usage_none;
}
