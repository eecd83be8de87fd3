// The camcorder's encoder program (MPEG-4 or H.263 video, AMR, AAC or PCM audio), registered
// under the name its image carries.

#pragma once

namespace dsp {
void register_encoder_program();
}  // namespace dsp
