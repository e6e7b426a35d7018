// Runs one command line and waits for it to end. The words are started directly, with no
// shell in between, so nothing in the line is interpreted. The first word names the
// program: looked up beside the running executable first, then on PATH. Returns the
// program's exit status, or -1 when it could not be started (which returns at once).
#pragma once

int run_command(const char* line);
