// The one way the program ends: pending output written, the window closed, a status given.
#pragma once

[[noreturn]] void end_program(int status);
