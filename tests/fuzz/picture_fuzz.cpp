// show_picture over arbitrary bytes, at the lesson's place (200, 100) and clipped to the
// picture area as in a lesson, with more free memory than any placeable picture needs:
// whatever the file holds, the renderer returns, reads no further than the file, closes it,
// and draws nothing outside the picture area, left of picture_x or above the row above
// picture_y.
#include <cstddef>
#include <cstdint>

#include "fuzz_stand.h"
#include "pictures/picture.h"
#include "shared/shared.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_stand_start();
  fuzz_stand_load(data, size);
  const char* name = image_name;
  picture_x = 200;
  picture_y = 100;
  image_clip = {160, 60, 440, 341};
  show_picture();
  fuzz_stand_check(size);
  fuzz_require(image_name == name && picture_x == 200 && picture_y == 100, "show_picture changed its inputs");
  fuzz_require(!fuzz_ink_outside(200, 99, 440, 341), "picture drawn outside its place");
  return 0;
}
