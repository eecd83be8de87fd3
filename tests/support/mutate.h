// Damaged copies of a seed file for the fuzz tests: a small xorshift generator (repeatable from
// its seed) and one to four damages per copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace testsupport {

// How many damaged copies a fuzz test runs: PHONE_FUZZ_ROUNDS when it is set (for a long
// session), else the suite's count, or `debug_rounds` in the unoptimised sanitizer build where
// a whole-phone round costs many times more.
inline int FuzzRounds(int suite_rounds, int debug_rounds = 0) {
  const char* env = std::getenv("PHONE_FUZZ_ROUNDS");
  if (env != nullptr && std::atoi(env) > 0) return std::atoi(env);
#ifdef NDEBUG
  (void)debug_rounds;
  return suite_rounds;
#else
  return debug_rounds > 0 ? debug_rounds : suite_rounds;
#endif
}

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
