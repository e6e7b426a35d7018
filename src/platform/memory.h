// The free-memory query: bytes still free to the process, capped at the largest 32-bit number.
#pragma once
#include <cstdint>

uint32_t farcoreleft();
