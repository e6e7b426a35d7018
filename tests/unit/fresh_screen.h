// A freshly opened screen on a fresh platform, as after the program's initgraph.
#pragma once
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/headless/headless.h"

inline void fresh_screen() {
  closegraph();
  headless_reset();
  int16_t driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  ASSERT_EQ(driver, VGA);
  ASSERT_EQ(mode, VGAHI);
}
