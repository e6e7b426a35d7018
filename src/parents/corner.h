// What the parent's keys and clicks do on each of the corner's screens.
#pragma once
#include <cstdint>

void corner_key(uint8_t key);                    // one key byte (an extended key's second byte after a 0)
void corner_extended_key(uint8_t scan_code);     // left and right arrows: the letter before, after
void corner_click(int16_t column, int16_t row);  // the left button pressed there
void corner_dropped(const char* path);           // a file dropped onto the window
void corner_recording_pass();                    // the microphone's news, once a pass while recording
void corner_folder_changed();                    // files came into the family's folder from outside
