// STAND-IN for the codec interface's first-frame decoders and the DSP decoder's MPEG-4 size
// probe, which the video decoding work builds; delete this file and first_frame_decode.cpp when
// they arrive. The first-frame readers of the movie engine call them.

#pragma once

#include "base/types.h"

// Each decoder takes its configuration at init and then decodes one key frame into the
// thumbnail (or the full first-frame picture), whose address comes back through `thumbnail`.
// Results: 0 decoded or nothing to decode, 2 a decoding failure. The stand-ins decode nothing.
int MPEG4V_decode_init_FirstFrame(int layer, const UINT8* bitstream, UINT32 length);
int MPEG4V_decode_FirstFrame(int layer, const UINT8* bitstream, UINT32 length, UINT8 discontinuity, BOOL isThumbnail,
                             UINT8** thumbnail);
int H263_decode_init_FirstFrame(int layers);
int H263_decode_FirstFrame(int layer, const UINT8* bitstream, UINT32 length, UINT8 discontinuity, BOOL isThumbnail,
                           UINT8** thumbnail);
int H264_decode_init_FirstFrame(int layer, int type, const UINT8* sets, UINT32 length);
int H264_decode_FirstFrame(int layer, const UINT8* bitstream, UINT32 length, UINT8 discontinuity, BOOL isThumbnail,
                           UINT8** thumbnail);
int WMV9_decode_init(int layer, const UINT8* bitstream, UINT32 length, int layers);
int WMV9_decode_FirstFrame(int layer, const UINT8* bitstream, UINT32 length, UINT8 discontinuity, BOOL isThumbnail,
                           UINT8** thumbnail);
// The coded and shown size of the MPEG-4 or DivX video of the movie: the stand-in reads the
// stored VOL header, or for DivX 3 the sizes the container gave.
void get_mpeg4v_size(int* width, int* height, int* recordedWidth, int* recordedHeight);
