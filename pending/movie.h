// STAND-IN for the movie engine's parts that later work builds: the ASF and AVI play managers,
// the file information and first-frame readers, and the audio decode task with its clock. The
// engine's records, tasks, file layer, video decode and display are real (VOZarod/src/); delete
// this file and movie.cpp, movie_info.cpp as those parts arrive.

#pragma once

#include "Apps/VideoPlayer/AppEngine/vei.h"
#include "VOZarod/src/codec_if.h"
#include "VOZarod/src/movie_display.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/vid_task.h"
#include "VOZarod/src/video_geometry.h"
#include "base/types.h"

// The play managers: parse the container's headers, choose codecs, start the stream tasks and
// pump until the engine is switched off (MP4 has its own, VOZarod/src/mp4_playmgr.h). The stand-ins find the streams and the playing time
// through libavformat over the file layer, start the stream tasks, report the first picture
// at once and run the local play task's event loop without pumping.
void Asf_contents_playmgr();
void AVI_contents_playmgr();

// A container's file information through the file layer's handle (MOV_RET_OK or an error).
e_MOVReturnFlag Mp4_get_fileinfo(INT32 fid, MOV_File_INFO_t* info);
e_MOVReturnFlag Asf_get_fileinfo(INT32 fid, MOV_File_INFO_t* info);
e_MOVReturnFlag Avi_get_fileinfo(INT32 fid, MOV_File_INFO_t* info);
// The first picture of a file (thumbnail into Mov.AddrFrameBuf, or shown): the stand-ins decode
// nothing and answer MOV_RET_OK.
e_MOVReturnFlag get_mp4FirstFrame(INT32 fid, BOOL isThumbnail);
e_MOVReturnFlag get_AVIFirstFrame(INT32 fid, BOOL isThumbnail);
e_MOVReturnFlag get_asfFirstFrame(INT32 fid, BOOL isThumbnail);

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
// A container's playing time (ms) and bit rate (kbit/s) as its header gives them, for any
// format libavformat reads (the music engine asks it for raw AAC). False when unreadable.
bool ContainerTiming(const t_char* path, UINT32* duration_ms, UINT32* kbps);
// The streams libavformat finds through the file layer's handle: streamMode bits and the
// playing time in ms. False when the container cannot be read.
bool ContainerStreams(INT32 fid, UINT8* stream_mode, UINT32* duration_ms);
}  // namespace pending

// What the audio task tells the receive buffers' read side: the delay (ticks) until its next
// event, and the bytes of PCM the ARM audio decoder has queued. The stand-ins answer 0.
UINT32 getNextAudioEventTime();
extern UINT32 CommBufLen;
