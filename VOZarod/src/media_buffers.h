// The movie engine's, the container parsers' and the camcorder's fixed buffers: large areas
// at fixed SDRAM addresses, shared with the DSP, laid out once at start-up instead of coming
// from a heap.

#pragma once

#include "base/types.h"
#include "VOZarod/src/movie_engine.h"

// Fills MovPtr (sizes, then addresses) and the parsers' heap pointers. Returns 0.
int Allocate_memory_pool();

// The recorder's buffers. They overlay the playback buffers, so recording and playback never
// use the area at the same time.
extern UINT8* common_buffer;
extern UINT8* DLbuff;
extern UINT8* MP4_TABLE;
UINT8* get_mp4_table_base_address();
UINT8* get_common_buffer_base_address();
UINT8* get_VCLIPbuffer_base_address();
UINT8* get_mp4_VRxBuff_address();
