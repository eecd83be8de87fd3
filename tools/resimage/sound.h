// Short sounds for the resource image: 16-bit mono RIFF WAVE files of an exact byte size, as
// the short-sound player reads them (the data chunk right after a 16-byte format chunk).

#pragma once

#include <cstdint>
#include <vector>

#include "tools/resimage/manifest.h"

namespace resimage {

inline constexpr uint32_t kWaveHeaderBytes = 44;
inline constexpr uint32_t kSampleRate = 16000;

// The whole file, sound.bytes long: header, then (bytes - 44) / 2 samples of the sound's wave
// under a decaying envelope. Deterministic: the same item always gives the same bytes.
std::vector<uint8_t> synthesise_sound(const Item& sound);

}  // namespace resimage
