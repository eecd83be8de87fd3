// What the audio programs write over the start of a PCM buffer they have taken, until the ARM
// fills it again: four stereo frames at alternating full scale, which decoded sound does not
// produce. (Decoded sound may well start with silence, so zeros cannot tell an unfilled one.)

#pragma once

#include <cstdint>

namespace dsp {

inline constexpr uint8_t kTakenPcmMark[16] = {0xFF, 0x7F, 0x01, 0x80, 0x01, 0x80, 0xFF, 0x7F,
                                              0xFF, 0x7F, 0x01, 0x80, 0x01, 0x80, 0xFF, 0x7F};

}  // namespace dsp
