// A browser's KeyboardEvent.code (the physical key, whatever the layout) as the USB HID
// usage that the shared key table is keyed on. Plain code, tested without a browser.
#pragma once
#include <cstdint>

// usage_none for codes the PC keyboard had no key for (and for null).
uint16_t dom_code_usage(const char* code);
