// The keyboard buffer: key bytes in typed order. Backends push, keyboard.h pops.
#pragma once
#include <cstdint>

void key_queue_push(uint8_t byte);  // when the buffer is full: drops the byte, or ESC replaces the newest
bool key_queue_empty();
uint8_t key_queue_pop();  // 0 when empty
void key_queue_clear();
