// Draws the 16-colour icon file image_name with its left edge at icon_x and its top row
// two rows below icon_y, and installs display_palette. Leaves the placement unchanged.
#pragma once

void show_icon();
