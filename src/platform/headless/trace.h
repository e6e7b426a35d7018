// The headless stand's trace: kept in memory for in-process tests, and written line by
// line to a file for program tests, so a run that crashes still leaves what it did.
#pragma once
#include <string>

void trace_line(const std::string& line);
// Starts writing to the file at path (emptied first); false when it cannot be opened.
bool trace_to_file(const char* path);
void trace_close_file();
