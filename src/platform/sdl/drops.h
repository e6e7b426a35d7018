// Files dropped onto the window (SDL_DROPFILE), kept until someone asks for them. Only the
// parents' corner asks; the child's program keeps at most the latest one and never reads it.
#pragma once
#include <string>

void drop_received(const char* path);
bool drop_take(std::string* path);  // the oldest dropped file not yet taken
