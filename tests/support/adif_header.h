// The ADIF form of an AAC stream made from ADTS frames, as the test files are: the header an
// encoder writes for one LC program of one front element, before the frames' raw blocks.

#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// "ADIF" and the header: no copyright id, original, home, constant `bitrate`, one program of
// sampling index `sf` with a single (mono) or pair (stereo) front element, no comment.
inline std::vector<uint8_t> AdifHeader(uint32_t bitrate, unsigned sf, bool stereo) {
  std::vector<bool> bits;
  auto put = [&](uint64_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) bits.push_back((v >> i) & 1);
  };
  put(0, 4);   // copy ID absent, original, home, constant rate
  put(bitrate, 23);
  put(0, 4);   // one program configuration element
  put(0, 20);  // buffer fullness
  put(0, 4);   // element instance tag
  put(1, 2);   // LC
  put(sf, 4);
  put(1, 4);   // one front element
  put(0, 4 + 4 + 2 + 3 + 4 + 3);
  put(stereo ? 1 : 0, 1);
  put(0, 4);
  while (bits.size() % 8 != 0) bits.push_back(false);
  put(0, 8);  // no comment
  std::vector<uint8_t> out = {'A', 'D', 'I', 'F'};
  for (size_t i = 0; i < bits.size(); i += 8) {
    uint8_t b = 0;
    for (int k = 0; k < 8; ++k) b = static_cast<uint8_t>(b << 1 | bits[i + k]);
    out.push_back(b);
  }
  return out;
}

}  // namespace testsupport
