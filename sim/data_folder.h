// The data folder: where the phone's storage lives between runs.
//
// It holds the embedded flash as `flash.img`, a sparse file that only grows as the firmware
// writes to it. A folder or image that already exists is used as it is: it is the user's phone,
// except that the resource image of the build running it is put in place.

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

// Where the factory writes the resource image on the flash: the start of the paged window's
// backing store, which holds at most 44 MB.
inline constexpr uint64_t kResourceImageFlashOffset = 0x00F00000;
inline constexpr uint64_t kResourceImageMaxBytes = 0x02C00000;

// Provisions the flash as the factory would: writes the resource image `image_path` (the one
// this build made) at its place unless the flash holds exactly that image already, as after a
// first run or when the image came from an older build. Nothing else on the flash changes, so
// the user's partitions and files stay. `written` says whether the image was written.
bool provision_resource_image(const DataFolder& data, const std::string& image_path,
                              bool* written, std::string* error);

}  // namespace phonesim
