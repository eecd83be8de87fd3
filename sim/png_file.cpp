#include "sim/png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace phonesim {

bool write_png(const std::string& path, const dm340::Picture& picture, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(size_t(picture.width) * picture.height * 3);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    rgb[3 * i] = static_cast<uint8_t>(picture.pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(picture.pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(picture.pixels[i]);
  }
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    if (error) *error = "cannot write " + path + ": " + image.message;
    return false;
  }
  return true;
}

bool read_png(const std::string& path, dm340::Picture* picture, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    if (error) *error = "cannot read " + path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
    if (error) *error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  *picture = dm340::Picture(static_cast<int>(image.width), static_cast<int>(image.height));
  for (size_t i = 0; i < picture->pixels.size(); ++i) {
    picture->pixels[i] = dm340::rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  return true;
}

PictureDiff compare_pictures(const dm340::Picture& a, const dm340::Picture& b) {
  PictureDiff d;
  if (a.width != b.width || a.height != b.height) {
    d.same_size = false;
    return d;
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      if (d.pixels++ == 0) {
        d.first_x = x;
        d.first_y = y;
      }
    }
  }
  return d;
}

}  // namespace phonesim
