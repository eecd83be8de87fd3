// Lays the manifest's items out into the resource image and writes its generated index.
//
// The image: the NUL-terminated tag at offset 0, zeroes up to offset 20, then every item in
// manifest order, each starting on the next multiple of 4 (zero padding). A picture is the graphics toolkit's 20-byte image record
// (width, height, align, flags, pad, bytes per row, bits per pixel, planes; little-endian)
// followed by its RGB565 rows; every other item is its bytes as they are.
//
// The index is one C enumeration, IMAGE_INDEX: per picture BMP_<name> (offset), CX_<name>
// (width) and CY_<name> (height); per other item BIN_<name> (offset) and SZ_<name> (size);
// then TOTAL_IMAGE_CNT (items) and TOTAL_IMAGE_SIZE (bytes of the image).

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/resimage/manifest.h"

namespace resimage {

// The tag the firmware checks before it trusts the image.
inline constexpr char kImageTag[] = "2007-06-08-11:03";
inline constexpr uint32_t kFirstItemOffset = 20;
inline constexpr uint32_t kPictureHeaderBytes = 20;
inline constexpr uint32_t kItemAlignment = 4;
// The image lives at the start of the paged window and of its flash backing: 44 MB.
inline constexpr uint32_t kImageLimit = 0x02C00000;

struct Placed {
  const Item* item;
  uint32_t offset;
  uint32_t size;
};

struct Image {
  std::vector<uint8_t> bytes;
  std::vector<Placed> placed;    // in manifest order
  std::vector<std::string> inputs;  // files read besides the manifest (for the build's depfile)
};

// Builds the image; files named by items are read relative to base_dir, or else relative to
// the first of search_dirs that holds them (generated items such as the fonts live in the
// build tree). Returns false with the reasons (a missing file, an image past the limit).
bool build_image(const Manifest& manifest, const std::string& base_dir, Image* out,
                 std::vector<std::string>* errors,
                 const std::vector<std::string>& search_dirs = {});

// The generated header's text; `source` is named in its first line.
std::string index_header(const Image& image, const std::string& source);

}  // namespace resimage
