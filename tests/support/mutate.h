// Damaged copies of a seed file for the fuzz tests: a small xorshift generator (repeatable from
// its seed) and one to four damages per copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

struct Rng {
  uint64_t x;
  uint32_t next() {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<uint32_t>(x >> 11);
  }
};

// One to four damages: flipped bits, bytes set to 0x00 or 0xFF, a cut, a repeated run.
inline std::vector<uint8_t> Mutate(const std::vector<uint8_t>& seed, Rng& rng) {
  std::vector<uint8_t> m = seed;
  const int n = 1 + rng.next() % 4;
  for (int i = 0; i < n && !m.empty(); ++i) {
    const size_t at = rng.next() % m.size();
    switch (rng.next() % 5) {
      case 0: m[at] ^= static_cast<uint8_t>(1u << (rng.next() % 8)); break;
      case 1: m[at] = 0xFF; break;
      case 2: m[at] = 0x00; break;
      case 3: m.resize(at + 1); break;
      default: {
        const size_t len = std::min<size_t>(1 + rng.next() % 16, m.size() - at);
        m.insert(m.begin() + static_cast<long>(at), m.begin() + static_cast<long>(at),
                 m.begin() + static_cast<long>(at + len));
      }
    }
  }
  return m;
}

}  // namespace testsupport
