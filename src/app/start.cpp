#include "app/start.h"

#include "platform/console.h"
#include "platform/mouse.h"

int16_t check_mouse() {
  int16_t buttons = 0;  // reported by the reset, not used
  int16_t status = mouse_reset(&buttons);
  console_printf("%d", status);
  if (status != -1) console_printf("\n\n NO MOUSE PRESENT!!! ");
  return status;
}
