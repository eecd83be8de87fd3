// The video decode task "T_VID" and the audio/video clock. Media time is kernel time less
// Mov.OCRbase (less video_dts_offset, the start-up correction); the audio task owns the audio
// clock (getAudioPlayTS) and starts the video through send_video_play_event when its output
// starts. The task takes each video access unit when its time stamp falls due (one-shot timer
// "vd_mode"), drops late frames up to the next key frame, reports the position at most every
// 500 ms, and during fast moves decodes one key frame per step the event task asks for.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// Bits of the task's group: decode tick and fast-move step.
inline constexpr UNSIGNED EV_VDEC_TICK = 0x2;
inline constexpr UNSIGNED EV_VDEC_FASTMOVE = 0x8;

extern NU_TIMER nu_tid_vd;
void nu_tid_vd_timer(UNSIGNED id);

VOID videodecode_task(UNSIGNED argc, VOID* argv);
void process_VDEC_pbc(UINT32 command, UINT32 param1, UINT32 param2);
void settingOCR();
int resyncAV(UINT32 position, UINT8 streamMode);
// Ticks until the next video unit is due (sets the decode tick at once when it is due now).
UINT32 getNextVideoEventTime(INT32* currentLayer, INT32* nextLayer);
// 1 when no further video unit is known, else 0 with its layer and time stamp.
int get_nextLayer(INT32* currentLayer, INT32* nextLayer, UINT32* nextDTS);
// Position reports: `current` TRUE reports the clock (throttled to 500 ms of play), FALSE the
// given time (start, end and fast moves).
void vTimeUpdateToCP(UINT32 time, BOOL current = FALSE);
void send_video_play_event();
void send_video_play_event(UINT32 extend);
// A key frame of length-prefixed NAL units turned into byte-stream form in place: each length
// field becomes a start code (1- and 2-byte fields are widened). Returns the new length, 0 when
// the lengths run past the end or the result would not fit `capacity`.
UINT32 KeyFrameToByteStream(UINT8* frame, UINT32 length, UINT32 nalLengthSize, UINT32 capacity);
