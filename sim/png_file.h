// Pictures as PNG files: phonesim's snapshots and the golden screens scripts and tests compare
// against. 8-bit RGB, no alpha.

#pragma once

#include <string>

#include "platform/dm340/picture.h"

namespace phonesim {

bool write_png(const std::string& path, const dm340::Picture& picture, std::string* error);
// Any PNG libpng reads; alpha is dropped (composed over black).
bool read_png(const std::string& path, dm340::Picture* picture, std::string* error);

// Where two pictures of one size differ: the number of pixels and the first one.
struct PictureDiff {
  bool same_size = true;
  size_t pixels = 0;
  int first_x = -1;
  int first_y = -1;
};
PictureDiff compare_pictures(const dm340::Picture& a, const dm340::Picture& b);

}  // namespace phonesim
