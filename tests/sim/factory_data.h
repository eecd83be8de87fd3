// A data folder as the factory leaves the phone's flash: made, and carrying the resource image
// of this build, which the firmware checks at start-up before it goes on.

#pragma once

#include <string>

#include <gtest/gtest.h>

#include "sim/data_folder.h"

namespace phonesim::testing {

inline void PrepareFactoryData(const std::string& dir, DataFolder* data) {
  std::string error;
  ASSERT_TRUE(prepare_data_folder(dir, data, &error)) << error;
  bool written = false;
  ASSERT_TRUE(provision_resource_image(*data, PHONESIM_RESOURCE_IMAGE, &written, &error)) << error;
}

}  // namespace phonesim::testing
