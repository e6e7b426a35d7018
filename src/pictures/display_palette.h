// The one palette of the program: which display colour each colour index shows.
#pragma once
#include "platform/graphics.h"

extern const palettetype display_palette;
