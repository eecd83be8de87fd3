// How close a decoder's stereo output comes to a reference decode: the signal-to-noise ratio
// at the best alignment of the two.

#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace audiokit_test {

// What a reference sample with no output sample at a shift counts as.
enum class Missing { kLeftOut, kLoudError };

// The ratio in dB of `got` against want[from, to) at the best alignment within `slack` stereo
// samples.
inline double AlignedSnr(const std::vector<int16_t>& want, const std::vector<int16_t>& got, int slack, size_t from,
                         size_t to, Missing missing) {
  double best = -1e9;
  for (int shift = -slack; shift <= slack; ++shift) {
    double signal = 0, noise = 0;
    for (size_t i = from; i < to; ++i) {
      const long j = static_cast<long>(i) + 2L * shift;
      if (j < 0 || j >= static_cast<long>(got.size())) {
        if (missing == Missing::kLoudError) noise += 1e12;
        continue;
      }
      signal += static_cast<double>(want[i]) * want[i];
      const double d = static_cast<double>(want[i]) - got[static_cast<size_t>(j)];
      noise += d * d;
    }
    const double snr = noise == 0 ? 200 : 10 * std::log10(signal / noise);
    if (snr > best) best = snr;
  }
  return best;
}

}  // namespace audiokit_test
