#include "shared/shared.h"

#include "platform/graphics.h"

const char* image_name;
int16_t icon_x;
int16_t icon_y;
int16_t picture_x;
int16_t picture_y;
FILE* image_stream;
screen_area image_clip = whole_screen;

int16_t text_x;
int16_t text_y;

int16_t graph_driver = DETECT;
int16_t graph_mode;
int16_t key_code = 1;

int16_t selected_letter;
