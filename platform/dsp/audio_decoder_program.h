// The music decoder program "mp3dec": MPEG audio Layer III decoded from the ARM's two
// communication buffers, or 16-bit stereo sound the ARM decoded played as it is, through the
// DSP's serial audio port at the stream's rate.

#pragma once

namespace dsp {
void register_audio_decoder_program();
}  // namespace dsp
