// STAND-IN for the movie engine's parts that later work builds: the audio decode task with its
// clock. The engine's records, tasks, file layer, play managers, file
// information, first frames, video decode and display are real (VOZarod/src/); delete this file and movie.cpp
// as those parts arrive.

#pragma once

#include "Apps/VideoPlayer/AppEngine/vei.h"
#include "VOZarod/src/codec_if.h"
#include "VOZarod/src/movie_display.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/vid_task.h"
#include "VOZarod/src/video_geometry.h"
#include "base/types.h"

// The audio task's play time reports.
void aTimeUpdateToCP(UINT32 ms);

// The audio decode task: it takes its queue's messages and decodes nothing. Without video it
// answers start, pause and resume and ends the play when the clip's time has passed; with
// video it starts the video's clock and consumes the audio units as their time comes.
VOID audiodecode_task(UNSIGNED argc, VOID* argv);
// The audio clock (ms of media time): the kernel clock less the origin.
UINT32 getAudioPlayTS();

namespace pending {
// The PCM bytes the ARM audio decoder has waiting for the DSP (none here), and the PCM
// output's start flag.
UINT32 BufferedAudioBytes();
void SetPcmStarted(bool started);
}  // namespace pending

// What the audio task tells the receive buffers' read side: the delay (ticks) until its next
// event, and the bytes of PCM the ARM audio decoder has queued. The stand-ins answer 0.
UINT32 getNextAudioEventTime();
extern UINT32 CommBufLen;
