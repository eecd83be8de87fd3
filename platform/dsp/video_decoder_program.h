// The movie decoders' video side: the programs that carry a video decoder (MPEG-4 simple and
// advanced simple, H.263, H.264 baseline, DivX 3.11, WMV9) take
//
//   0x0902 set-up {display w, h, coded w, h, scratch 32, channel} -> {length, 3 version words,
//          return code}
//   0x0903 one access unit {target 32, reference 32, unit 32, bytes 32, references 2..5 32
//          each, rotated target 32, rotation mode, layer, enhancement reference 32, 32 unused,
//          channel} -> {length, return code, progressive, field duration, coded w, h, time
//          resolution, time stamp 32, picture type, top field first, bytes decoded 32, SEI}
//
// Every decode yields that unit's own picture (libavcodec in low-delay order): the target gets
// it unrotated as Cb Y0 Cr Y1 at the coded width, the rotated target turned 90 degrees clockwise
// with the coded padding lines first. A B picture is answered with picture type 2, I with 1,
// P with 0; a unit that yields no picture (a not-coded VOP, headers alone) with 255; damaged
// data with return code 1 and no picture. Enhancement-layer units (layer 1) leave the
// reference as it is: there is no scalable decoder here.
//
// The same images also carry the movie's audio decoder: commands other than the two above go
// to the movie audio half (movie_audio_program.h), then to the common commands.

#pragma once

#include "platform/dsp/dsp.h"

namespace dsp {
void register_video_decoder_program();
}  // namespace dsp
