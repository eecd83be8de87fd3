// The codec interface's audio side: starts, feeds and stops the DSP audio decoder (MP3, AAC,
// AMR) and the ARM audio decoders, and tells the audio task whether the ARM's PCM queue has
// room.

#pragma once

#include "base/types.h"

int DSP_AUDIO_decode_init(UINT8 codec, UINT8 fsIndex, UINT32 frequency, UINT8 channels);
void set_AudioDriver_forVod(UINT8 codec, UINT8 fsIndex, UINT32 frequency);
// Hands `frames` coded frames to the DSP decoder; AMR frames one by one, each frame's length
// from its type byte.
int DSP_AUDIO_decode(const UINT8* bitstream, UINT32 length, UINT32 frames);
int ARM_AUDIO_decode_init(UINT8 codec, UINT8 fsIndex, UINT32 frequency, UINT8 channels);
int ARM_AUDIO_decode(const UINT8* bitstream, UINT32 length, UINT32 frames);
// 0 while decoded PCM has room, 255 when the ARM's PCM queue is full (or the codec unknown).
UINT8 check_decoded_pcmbuffer(UINT8 codec);
void audio_decode_stop(UINT8 codec);
void DSP_AUDIO_StopCodec(UINT8 codec);
// AMR-NB storage-format frame bytes of a frame type (0 for the unused types 9 to 14).
UINT32 AmrFrameBytes(UINT8 type);
