// Start-up's mouse check, made while the screen is still in text mode.
#pragma once
#include <cstdint>

int16_t check_mouse();  // prints the driver's status; -1 when a mouse is present
