// The data folder: where the phone's storage lives between runs.
//
// It holds the embedded flash as `flash.img`, a sparse file that only grows as the firmware
// writes to it. A folder or image that already exists is used as it is: it is the user's phone.

#pragma once

#include <cstdint>
#include <string>

namespace phonesim {

inline constexpr uint64_t kFlashImageBytes = 512ull << 20;
inline constexpr const char* kFlashImageName = "flash.img";

struct DataFolder {
  std::string dir;
  std::string flash_image;     // dir/flash.img
  bool flash_created = false;  // true on the first run: the flash is blank and unprovisioned
};

// Creates `dir` (with its parents) and a blank flash image when they are missing. Returns false
// with a one-line reason when the folder or the image cannot be had.
bool prepare_data_folder(const std::string& dir, DataFolder* out, std::string* error);

}  // namespace phonesim
