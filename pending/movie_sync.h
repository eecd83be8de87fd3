// STAND-IN for the video decode side that the audio task meets: the DSP image for the movie's
// codec pair and the shared clock origin. Delete this file and movie_sync.cpp when the video
// decode task and the DSP video decoding arrive.

#pragma once

#include "VOZarod/DspAlgs/dsp_code.h"
#include "base/types.h"

// The movie image for g_cp's codec pair, CODECTYPE_NONE when there is none. The stand-in
// knows the pairs of the movie images.
DSP_CODEC_TYPE getDspCodecType();
// Sets the clock origin at stream start from the first unit to be played.
void settingOCR();
// Re-derives the clock origin from the next unit to be played; 1.
int resyncAV(INT32 position, UINT8 streamMode);
// The audio output has started: the video's offset, and its decode tick.
void send_video_play_event();
