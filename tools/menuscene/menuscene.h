// Builds the main menu's scene archive: every file below a folder under its relative path,
// and every picture of a picture manifest (tools/resimage syntax) as "data/mediamenu/img/NAME.pic",
// drawn at four times its size and averaged into colour and coverage.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/resimage/manifest.h"

namespace menuscene {

// The picture's bytes in the engine's picture format (platform/uiengine/archive_format.h).
std::vector<uint8_t> DrawPicture(const resimage::Item& picture);

struct File {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The archive of the files, padded with zeroes to `size` bytes (0: not padded). False with
// the reason when a name is too long or the files do not fit.
bool BuildArchive(const std::vector<File>& files, uint32_t size, std::vector<uint8_t>* out,
                  std::string* error);

}  // namespace menuscene
