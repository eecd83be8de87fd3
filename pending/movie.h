// STAND-IN for the movie engine's parts that later work builds: the display and the decode
// tasks. The engine's records, tasks, file layer, play managers, file information and first
// frames are real (VOZarod/src/); delete this file and movie.cpp as those parts arrive.

#pragma once

#include "Apps/VideoPlayer/AppEngine/vei.h"
#include "VOZarod/src/movie_engine.h"
#include "base/types.h"

// Stops the movie engine's video output to the TV; the stand-in says so.
void TVoutVideoStop(int stop);

// The display's black video window and the stored first frame shown again; the stand-ins log.
void MOVDisplayBlank();
void IG_VideoDisplayOneFrame();
// Stops the DSP or ARM audio decoder of `codec`.
void audio_decode_stop(UINT8 codec);
// The play time reports of the video and audio decode tasks.
void vTimeUpdateToCP(UINT32 ms);
void aTimeUpdateToCP(UINT32 ms);

// The stream tasks the play managers start: each takes its queue's messages, answers a pause
// or a resume of the stream that leads (video, else audio) with its completion event, and ends
// on a stop or quit.
VOID videodecode_task(UNSIGNED argc, VOID* argv);
VOID audiodecode_task(UNSIGNED argc, VOID* argv);
VOID MOVDisp_Task(UNSIGNED argc, VOID* argv);

// What the decode tasks tell the receive buffers' read side: the delay (ticks) until the video
// and audio tasks' next event, the video layer to read next (0 base, 1 enhancement), and the
// bytes of PCM the ARM audio decoder has queued. The stand-ins answer 0.
UINT32 getNextVideoEventTime();
UINT32 getNextAudioEventTime();
int get_nextLayer();
extern UINT32 CommBufLen;
