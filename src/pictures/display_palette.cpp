#include "pictures/display_palette.h"

// Colour index -> 6-bit rgbRGB display colour. Against the usual 16-colour order, indices
// 1/4, 7/8, 9/12 and 11/14 are exchanged. The count of 15 leaves index 15 out: it keeps
// the white it has from the start of the graphics screen.
const palettetype display_palette = {
    15,
    {
        0,   // 0 black
        4,   // 1 red
        2,   // 2 green
        3,   // 3 cyan
        1,   // 4 blue
        5,   // 5 magenta
        20,  // 6 brown
        56,  // 7 dark grey
        7,   // 8 light grey
        60,  // 9 light red
        58,  // 10 light green
        62,  // 11 yellow
        57,  // 12 light blue
        61,  // 13 light magenta
        59,  // 14 light cyan
        63,  // 15 white, not applied
    },
};
