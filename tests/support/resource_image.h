// The resource image this build made, put on the flash where the factory puts it and mapped
// into the paged window as start-up maps it: pictures, fonts and sounds by their index. Needs
// the paged memory up (paged_memory.h) and RESOURCE_IMAGE_PATH from the test's build.

#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/GLib/bmp_holder.h"
#include "support/paged_memory.h"

namespace testsupport {

inline void LoadBuiltResourceImage() {
  static const std::vector<uint8_t> image = [] {
    std::ifstream in(RESOURCE_IMAGE_PATH, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  constexpr uint32_t kResourceFlash = 0x00F00000;
  TestPageStore().Put(kResourceFlash, image.data(), image.size());
  LoadVirtualImage();
}

}  // namespace testsupport
