// The AVI play manager's file walk: the RIFF chunks of an AVI file, its hdrl list parsed and
// its idx1 index loaded into the engine's index buffer, the part of a large index that does not
// fit going to the paged memory window.

#pragma once

#include "base/types.h"

// What AVI_Parsing reads: everything for a play, the headers only (file information), or the
// headers and the first 16 KB of the index (first frame).
inline constexpr int AVI_PARSE_PLAY = 0;
inline constexpr int AVI_PARSE_HEADERS = 1;
inline constexpr int AVI_PARSE_FIRST_INDEX = 2;

// 0, or -1 when the file is not an AVI the engine can walk.
int AVI_Parsing(INT32 fid, int parsing_state);

// Plays an AVI file inside the local play task: video and audio each pumped from the index on
// a timer of their own into the receive buffers; returns when the engine is switched off or
// after an error end.
void AVI_contents_playmgr();

// The state of every ring (bits 1 audio full, 2 video full, 8 text full).
UINT32 check_AVIframeBuffer_forMultiTrack();
// Whether one more AU of `frameType` (1 audio, 2 video, 3 text) and `frameSize` bytes fits:
// its full bit, else 0.
UINT32 check_AVIframeBuffer_forMultiTrack(UINT8 frameType, UINT32 frameSize);

// Steps the key-frame record to the next (VDEC_FF) or previous (VDEC_FR) video key frame of the
// index; 0 when the record cannot be allocated, else 1.
int AVI_Get_Iframe_info(UINT8 iFrame_Direction);
