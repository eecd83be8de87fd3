// The code-page area on the flash: the conversion tables of the file system's code pages,
// which the factory writes behind the file-system device's last sector and the firmware only
// reads (at start-up and on every change of code page).

#pragma once

#include <cstdint>
#include <string>

#include "sim/data_folder.h"

namespace phonesim {

// Where it lies: sector 0xCDB00 of "/dev/mmc", whose sector 0 is flash byte 0x3C00000.
extern const uint64_t kCodepageAreaFlashOffset;
extern const uint64_t kCodepageAreaBytes;

// Puts the area this build generated (`area_path`) at its place on the flash unless the flash
// holds exactly that already: on a new flash, and on one that an older build provisioned.
// Nothing else on the flash changes. `written` says whether the area was written.
bool provision_codepage_area(const DataFolder& data, const std::string& area_path, bool* written,
                             std::string* error);

}  // namespace phonesim
