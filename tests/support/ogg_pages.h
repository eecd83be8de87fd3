// Ogg pages for the fuzz tests: a stream cut into its pages, and a damaged page sealed again
// with its checksum recomputed, so that the damage reaches the Vorbis decoder instead of the
// page being dropped by the Ogg layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

// The pages of a stream by their capture pattern, up to the first that does not parse.
inline std::vector<std::vector<uint8_t>> OggPages(const std::vector<uint8_t>& f) {
  std::vector<std::vector<uint8_t>> pages;
  for (size_t at = 0; at + 27 <= f.size() && std::memcmp(f.data() + at, "OggS", 4) == 0;) {
    size_t len = 27 + f[at + 26];
    if (at + len > f.size()) break;
    for (size_t k = 0; k < f[at + 26]; ++k) len += f[at + 27 + k];
    if (at + len > f.size()) break;
    pages.emplace_back(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + len));
    at += len;
  }
  return pages;
}

// The page's CRC-32 (polynomial 0x04C11DB7, no reflection, over the page with its checksum
// field zero) written back into it; bytes that no longer start with "OggS" stay as they are.
inline void SealOggPage(std::vector<uint8_t>& page) {
  if (page.size() < 27 || std::memcmp(page.data(), "OggS", 4) != 0) return;
  std::memset(page.data() + 22, 0, 4);
  uint32_t crc = 0;
  for (uint8_t b : page) {
    crc ^= uint32_t{b} << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  for (size_t k = 0; k < 4; ++k) page[22 + k] = static_cast<uint8_t>(crc >> (8 * k));
}

}  // namespace testsupport
