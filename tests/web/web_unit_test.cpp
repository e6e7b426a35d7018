// The web backend's plain pieces, without a browser: a browser's key codes through the
// shared key table, and the canvas image with the pointer over it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/frame.h"
#include "platform/core/key_translation.h"
#include "platform/core/mouse_driver.h"
#include "platform/web/dom_codes.h"
#include "platform/web/shown_picture.h"

namespace {

struct code_case {
  const char* code;
  uint16_t modifiers;
  std::vector<int> bytes;
};

// A browser names keys by position: KeyQ is the key right of Tab on every layout.
const code_case code_cases[] = {
    {"KeyA", 0, {'a'}},
    {"KeyZ", key_mod_shift, {'Z'}},
    {"KeyM", key_mod_alt, {0, 50}},
    {"KeyC", key_mod_ctrl, {3}},
    {"Digit1", 0, {'1'}},
    {"Digit2", 0, {'2'}},
    {"Digit0", key_mod_shift, {')'}},
    {"Escape", 0, {27}},
    {"Enter", 0, {13}},
    {"Space", 0, {' '}},
    {"Backspace", 0, {8}},
    {"Tab", key_mod_shift, {0, 15}},
    {"Quote", key_mod_shift, {'"'}},
    {"Backquote", 0, {'`'}},
    {"Equal", 0, {'='}},
    {"BracketLeft", 0, {'['}},
    {"IntlBackslash", 0, {'\\'}},
    {"F1", 0, {0, 59}},
    {"F12", 0, {0, 134}},
    {"ArrowUp", 0, {0, 72}},
    {"ArrowLeft", 0, {0, 75}},
    {"PageDown", 0, {0, 81}},
    {"Delete", 0, {0, 83}},
    {"Numpad7", key_mod_num, {'7'}},
    {"Numpad7", 0, {0, 71}},
    {"NumpadDecimal", key_mod_num, {'.'}},
    {"NumpadEnter", 0, {13}},
    {"NumpadSubtract", 0, {'-'}},
    {"ShiftLeft", key_mod_shift, {}},  // a bare modifier gives no byte
    {"MetaLeft", 0, {}},
    {"AudioVolumeUp", 0, {}},
    {"", 0, {}},
    {"keya", 0, {}},  // codes are case-sensitive
};

TEST(WebKeys, BrowserCodesGiveTheBiosBytes) {
  for (const code_case& c : code_cases) {
    uint8_t bytes[2] = {0xEE, 0xEE};
    int count = translate_usage(dom_code_usage(c.code), c.modifiers, bytes);
    EXPECT_EQ(std::vector<int>(bytes, bytes + count), c.bytes) << c.code;
  }
  EXPECT_EQ(dom_code_usage(nullptr), usage_none);
}

// Canvas pixels are bytes R, G, B, A: as a little-endian word, A is the top byte.
uint32_t rgba(rgb_colour c) {
  return 0xFF000000u | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r;
}

class WebPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_reset();
    mouse_driver_reset_model();
    for (int i = 0; i < 16; ++i) mouse_driver.masks[i] = 0x0000;   // screen mask: nothing kept
    for (int i = 16; i < 32; ++i) mouse_driver.masks[i] = 0xFFFF;  // pointer mask: all white
    mouse_driver.hot_x = mouse_driver.hot_y = 0;
    frame_store[10][20] = 4;
    frame_store[479][639] = 9;
  }
  std::vector<uint32_t> paint(bool touch) {
    std::vector<uint32_t> pixels(screen_width * screen_height);
    paint_picture(pixels.data(), pointer_now(touch));
    return pixels;
  }
  static uint32_t at(const std::vector<uint32_t>& p, int x, int y) { return p[y * screen_width + x]; }
};

TEST_F(WebPicture, ShowsTheFrameInThePalettesColours) {
  std::vector<uint32_t> p = paint(false);  // the pointer is hidden after a reset
  EXPECT_EQ(at(p, 20, 10), rgba(index_rgb(4)));
  EXPECT_EQ(at(p, 639, 479), rgba(index_rgb(9)));
  EXPECT_EQ(at(p, 0, 0), rgba(index_rgb(0)));
  frame_palette[4] = 63;  // a palette change alone changes the colour shown
  EXPECT_EQ(at(paint(false), 20, 10), 0xFFFFFFFFu);
}

TEST_F(WebPicture, PointerForAMouseNoneForAFingerClippedAtTheEdge) {
  mouse_driver.visibility = 0;
  mouse_feed_position(630, 470);  // the block runs past the right and bottom edges
  std::vector<uint32_t> mouse = paint(false);
  EXPECT_EQ(at(mouse, 630, 470), rgba(index_rgb(15)));
  EXPECT_EQ(at(mouse, 639, 479), rgba(index_rgb(15)));
  EXPECT_EQ(at(mouse, 629, 470), rgba(index_rgb(0)));
  EXPECT_EQ(at(paint(true), 639, 479), rgba(index_rgb(9)));

  EXPECT_FALSE(same_look(pointer_now(false), pointer_now(true)));
}

// A pointer that only moved is shown by repainting its old and new squares alone.
TEST_F(WebPicture, PaintsOnlyTheAreaAsked) {
  mouse_driver.visibility = 0;
  mouse_feed_position(630, 470);
  picture_area square = pointer_square(pointer_now(false));
  EXPECT_EQ(square.left, 630);
  EXPECT_EQ(square.top, 470);
  EXPECT_EQ(square.right, 640);
  EXPECT_EQ(square.bottom, 480);
  picture_area hidden = pointer_square(pointer_now(true));
  EXPECT_LE(hidden.right, hidden.left);

  std::vector<uint32_t> p = paint(false);
  frame_store[10][20] = 2;    // outside the square: left as painted before
  frame_store[475][635] = 3;  // under the pointer's body: still the pointer's white
  mouse_feed_position(600, 470);
  paint_picture(p.data(), pointer_now(false), square);
  EXPECT_EQ(at(p, 20, 10), rgba(index_rgb(4)));
  EXPECT_EQ(at(p, 635, 475), rgba(index_rgb(3)));  // the pointer has left this square
  EXPECT_EQ(at(p, 605, 475), rgba(index_rgb(0)));  // its new square was not asked for
}

}  // namespace
