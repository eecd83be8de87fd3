// The codec interface between the movie engine's stream tasks and the decoders. The video side
// adapts each codec to the DSP's video decoder (ig_video.h): the power mode by picture size,
// the stored decoder configuration (MPEG-4 VOL, WMV9 sequence header, H.264 parameter sets)
// fed in front of the first frame after a set-up, and a first-frame variant of each decode.
// Decodes return the DSP decoder's result, 0 for success.

#pragma once

#include "base/types.h"
#include "VOZarod/src/mpeg4_layers.h"

// The layer being decoded (0 base, 1 enhancement, `Current_Layer`) comes from the MPEG-4 layer
// reader, which the DSP decode reads too.
// 1 from a decoder set-up until that layer's first frame went with its configuration.
extern UINT8 g_MP4Codec_Init, g_MP4Codec_Init2;
extern BOOL bVeVOLparsed;
extern UINT8 is_preenhance_decoding;
// The H.264 parameter sets waiting to go in front of the next frame.
extern UINT8* gpH264Header;
extern UINT16 gH264HeaderSize;

// The video task's per-frame entry: picks the codec by g_cp.vidCodec (and, for MP4, the video
// type); another codec decodes nothing and answers 0.
int video_decode(int layer, UINT8* bitstream, UINT32 length, UINT8 discontinuity);

int MPEG4V_decode_init(int layer, const UINT8* bitstream, int length, int layers);
int MPEG4V_decode(int layer, UINT8* bitstream, UINT32 length, UINT8 discontinuity);
int MPEG4V_decode_init_FirstFrame(int layer, const UINT8* bitstream, int length);
int MPEG4V_decode_FirstFrame(int layer, UINT8* bitstream, UINT32 length, UINT8 discontinuity, bool isThumbnail,
                             UINT32* thumbnail);

// -1 when the H.263 source format stays unknown.
int H263_decode_init(int layers);
int H263_decode_init_FirstFrame(int layers);
int H263_decode(int layer, UINT8* bitstream, UINT32 length, UINT8 discontinuity);
int H263_decode_FirstFrame(int layer, UINT8* bitstream, UINT32 length, UINT8 discontinuity, bool isThumbnail,
                           UINT32* thumbnail);

int H264_decode_init(int layer, int bitstreamType, const UINT8* sets, int length, int layers, UINT16 width,
                     UINT16 height, int nalLengthSize);
int H264DecodeInit(const UINT8* sets, int length);
int H264_decode_init_FirstFrame(int layer, int bitstreamType, const UINT8* sets, int length);
int H264_decode(int layer, UINT8* bitstream, UINT32 length, UINT8 discontinuity);
int H264Decode(UINT8* bitstream, UINT32 length);
int H264_decode_FirstFrame(int layer, UINT8* bitstream, UINT32 length, UINT8 discontinuity, bool isThumbnail,
                           UINT32* thumbnail);

int WMV9_decode_init(int layer, const UINT8* bitstream, int length, int layers);
int WMV9_decode(int layer, UINT8* bitstream, UINT32 length, UINT8 discontinuity);
int WMV9_decode_FirstFrame(int layer, UINT8* bitstream, UINT32 length, UINT8 discontinuity, bool isThumbnail,
                           UINT32* thumbnail);

// The stored VOL (or sequence header) of layer 0 or 1.
void get_VOLbitstream(int layer, UINT8* out, int* length);
void video_decode_stop(int code);

// The audio half (audio_decode_stop and the rest) is in audio_codec_if.h.
