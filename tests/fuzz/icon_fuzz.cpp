// show_icon over arbitrary bytes: whatever the file holds, the renderer returns, reads no
// further than the file, closes it, installs the palette, leaves its inputs as they were and
// draws only inside the largest icon its place allows (255 x 255 from two rows below icon_y).
#include <cstddef>
#include <cstdint>

#include "fuzz_stand.h"
#include "pictures/display_palette.h"
#include "pictures/icon.h"
#include "platform/core/frame.h"
#include "shared/shared.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_stand_start();
  fuzz_stand_load(data, size);
  const char* name = image_name;
  icon_x = 100;
  icon_y = 100;
  show_icon();
  fuzz_stand_check(size);
  fuzz_require(image_name == name && icon_x == 100 && icon_y == 100, "show_icon changed its inputs");
  for (int i = 0; i < display_palette.size; ++i)
    fuzz_require(frame_palette[i] == static_cast<uint8_t>(display_palette.colors[i]),
                 "palette not installed");
  fuzz_require(!fuzz_ink_outside(100, 102, 100 + 254, 102 + 254), "icon drawn outside its place");
  return 0;
}
