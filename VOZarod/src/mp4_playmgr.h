// The MP4/3GP play manager: inside the local play task it reads and parses the movie box,
// chooses the codecs, builds the key-frame table and pumps the audio, video and text samples
// into the receive buffers, each stream on its own timer whose interval follows how much of
// that stream is buffered. A forward seek repositions every stream at a key frame.

#pragma once

#include "VOZarod/src/rx_buffers.h"
#include "base/types.h"

inline constexpr UINT8 MOV_AUDIO_FRAME = 1;
inline constexpr UINT8 MOV_VIDEO_FRAME = 2;
inline constexpr UINT8 MOV_TEXT_FRAME = 3;

void Mp4_contents_playmgr();

// Set by a seek: the video codec starts again from the key frame it is given (the codec
// interface's flag, codec_if.h).
extern UINT8 g_MP4Codec_Init;

// The stream's full bit (1 audio, 2 video, 8 text) when its ring cannot take a unit of
// `frameSize` bytes now, holds more than the buffering target, or holds every sample; else 0;
// 3 for an unknown frame type. Video counts the enhancement ring too; `layer` says which of
// the two rings the unit goes to.
UINT32 check_AVTframeBuffer_forMultiTrack(UINT8 frameType, UINT32 frameSize, MediaType layer = MEDIA_VIDEO);

// Positions every present stream at or after `move_point` (ms), the video at the key frame
// Mov.Iframe_count names; 1 when the engine was switched off meanwhile.
int seek_move_point(UINT8 direction, UINT32 move_point, tAUHeader* audio, tAUHeader* video, tAUHeader* text,
                    UINT32* nLayerLoadingCtrl);

// The key-frame table of the base video track into Iframe_Info; 1 when it cannot be made (no
// memory, or fewer than 5 sync samples).
int Get_Iframe_info();
