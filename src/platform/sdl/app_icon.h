// The application icon, made from packaging/icons at build time (tools/iconembed): rows
// from the top, one 0xAARRGGBB word a pixel.
#pragma once
#include <cstdint>

extern const int app_icon_width;
extern const int app_icon_height;
extern const uint32_t app_icon_argb[];
