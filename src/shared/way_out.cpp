#include "shared/way_out.h"

#include "platform/graphics.h"
#include "platform/process.h"

void close_graphics_and_end() {
  clearviewport();
  closegraph();
  end_program(1);
}
