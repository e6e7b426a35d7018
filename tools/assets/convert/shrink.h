// Shrinking a decoded image into the converter's load box, fed a few rows at a time, so that a
// huge photo never has to be held whole. The sums are exact integers, so the result does not
// depend on the order the rows come in or on the machine: the desktop (rows from libvips, in
// the file's stored orientation) and the browser (rows from its own decoder, already upright)
// get the same pixels from the same decoded image.
#pragma once
#include <cstdint>
#include <vector>

#include "image.h"

class box_shrink {
 public:
  // An image of width x height pixels as stored, to be shown turned by the EXIF `orientation`
  // (1 to 8; anything else is 1). It comes out upright, scaled with its aspect kept to fit
  // into box x box pixels when it is larger, at its own size when it is not.
  box_shrink(int width, int height, int box, int orientation = 1);

  // `rows` stored rows of RGBA (straight alpha, width * 4 bytes each) from row `first`.
  void add_rows(const uint8_t* rgba, int first, int rows);

  // The shrunk image: each pixel the area-weighted mean of what it covers, colour weighted by
  // alpha so that clear pixels add no colour.
  rgba_image finish() const;

  int width() const { return out_width_; }
  int height() const { return out_height_; }

 private:
  struct taps {
    std::vector<int> first;        // the output index a source index starts in
    std::vector<uint32_t> weight;  // its overlap with that output (the rest goes to the next)
  };
  static taps make_taps(int from, int to);

  int width_, height_, orientation_;
  int upright_width_, upright_height_;
  int out_width_, out_height_;
  taps across_, down_;
  std::vector<uint64_t> sums_;  // per output pixel: alpha, then red, green, blue times alpha
};
