// The opening parade: every letter's icon in two lines along the top, each one spoken.
#pragma once

void letter_parade();
