// sfdisk as the independent reader and writer of partition tables in the tests.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qnv5test {

struct SfdiskEntry {
  int number = 0;  // 1-4 the MBR slots, 5 and up the logical partitions in chain order
  uint32_t start = 0;
  uint32_t size = 0;
  uint8_t type = 0;
  bool bootable = false;
};

// Writes a DOS partition table with the script's lines (after "label: dos").
void sfdisk_write(const std::string& image, const std::string& script);

// The table as `sfdisk --dump` reports it, in its order.
std::vector<SfdiskEntry> sfdisk_dump(const std::string& image);

}  // namespace qnv5test
