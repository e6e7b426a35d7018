// iconembed: turns the application icon (a PNG) into a C++ table at build time, so the
// window carries its icon and no icon file is looked up at run time.
// Usage: iconembed ICON.png OUT.cpp
#include <png.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: iconembed ICON.png OUT.cpp\n");
    return 2;
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::fprintf(stderr, "iconembed: %s: %s\n", argv[1], image.message);
    return 1;
  }
  image.format = PNG_FORMAT_ARGB;  // bytes A, R, G, B: one 0xAARRGGBB word when read big-endian
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "iconembed: %s: %s\n", argv[1], image.message);
    return 1;
  }
  FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out, "// Made by tools/iconembed from %s; do not edit.\n", argv[1]);
  std::fprintf(out, "#include \"platform/sdl/app_icon.h\"\n\n");
  std::fprintf(out, "const int app_icon_width = %u;\nconst int app_icon_height = %u;\n", image.width,
               image.height);
  std::fprintf(out, "const uint32_t app_icon_argb[] = {");
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    unsigned word = unsigned(pixels[i]) << 24 | unsigned(pixels[i + 1]) << 16 | unsigned(pixels[i + 2]) << 8 |
                    unsigned(pixels[i + 3]);
    std::fprintf(out, "%s0x%08X,", (i / 4) % 8 == 0 ? "\n    " : " ", word);
  }
  std::fprintf(out, "\n};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
