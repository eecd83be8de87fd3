// The resource image this build made, put on the flash where the factory puts it and mapped
// into the paged window as start-up maps it: pictures, fonts and sounds by their index. Needs
// the paged memory up (paged_memory.h) and RESOURCE_IMAGE_PATH from the test's build.

#pragma once

#include "base/GLib/bmp_holder.h"
#include "support/paged_memory.h"

namespace testsupport {

inline void LoadBuiltResourceImage() {
  PutResourceImage(RESOURCE_IMAGE_PATH);
  LoadVirtualImage();
}

}  // namespace testsupport
