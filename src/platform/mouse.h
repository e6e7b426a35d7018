// The mouse driver services the program uses, numbered as the DOS driver numbered them.
// The driver model (visibility counter, limits, pointer masks) is core/mouse_driver.cpp;
// a backend feeds it the host pointer and buttons.
#pragma once
#include <cstdint>

int16_t mouse_reset(int16_t* buttons);                // 0: -1 when a mouse is there; hides the pointer
void mouse_show();                                    // 1: counter +1, never above 0
void mouse_hide();                                    // 2: counter -1
int16_t mouse_status(int16_t* column, int16_t* row);  // 3: button bits now; bit 0 left, 1 right, 2 middle
void mouse_set_columns(int16_t min, int16_t max);     // 7: horizontal limits of the hot spot
void mouse_set_rows(int16_t min, int16_t max);        // 8: vertical limits of the hot spot
// 9: a 16 x 16 pointer from 16 screen-mask rows then 16 pointer-mask rows (MSB leftmost).
void mouse_set_pointer(const uint16_t masks[32], int16_t hot_x, int16_t hot_y);
