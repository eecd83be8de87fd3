// The numbers an MPEG audio frame header and an AAC header stand for, shared by every reader of
// MP3 and AAC streams (the music engine's format kits and file descriptions, the movie engine).

#pragma once

#include "base/types.h"

// The four header bytes of an MPEG audio frame, field by field. `version_id` is the header's
// own two-bit code: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved; `layer_bits` 3 is Layer I,
// 2 Layer II, 1 Layer III.
struct MpegAudioHeader {
  UINT32 version_id, layer_bits, no_crc, bitrate_index, rate_index, padding, private_bit;
  UINT32 mode, mode_ext, copyright, original, emphasis;
};

MpegAudioHeader ReadMpegAudioHeader(const UINT8* b);

// Layer III bit rates in kbit/s and sampling rates in Hz by the header's codes; 0 for the free
// format, the forbidden index and the reserved rate. The reserved version reads as MPEG-2.5.
UINT32 MpegLayer3Kbps(UINT32 version_id, UINT32 bitrate_index);
UINT32 MpegSampleRate(UINT32 version_id, UINT32 rate_index);

// AAC sampling rates by the ADTS/AudioSpecificConfig index; 0 for the reserved indexes.
extern const UINT32 kAacSampleRates[16];
