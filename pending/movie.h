// STAND-IN for the movie engine's parts that later work builds: the play managers, the file
// information and first-frame readers, the display and the decode tasks. The engine's records,
// tasks and file layer are real (VOZarod/src/); delete this file and movie.cpp, movie_info.cpp
// as those parts arrive.

#pragma once

#include "Apps/VideoPlayer/AppEngine/vei.h"
#include "VOZarod/src/movie_engine.h"
#include "base/types.h"

// Stops the movie engine's video output to the TV; the stand-in says so.
void TVoutVideoStop(int stop);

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

// The display's black video window and the stored first frame shown again; the stand-ins log.
void MOVDisplayBlank();
void IG_VideoDisplayOneFrame();
// The play time report of the video decode task.
void vTimeUpdateToCP(UINT32 ms);

// The stream tasks the play managers start: each takes its queue's messages, answers a pause
// or a resume of the stream that leads (video, else audio) with its completion event, and ends
// on a stop or quit.
VOID videodecode_task(UNSIGNED argc, VOID* argv);
VOID MOVDisp_Task(UNSIGNED argc, VOID* argv);

namespace pending {
// A container's playing time (ms) and bit rate (kbit/s) as its header gives them, for any
// format libavformat reads (the music engine asks it for raw AAC). False when unreadable.
bool ContainerTiming(const t_char* path, UINT32* duration_ms, UINT32* kbps);
// The streams libavformat finds through the file layer's handle: streamMode bits and the
// playing time in ms. False when the container cannot be read.
bool ContainerStreams(INT32 fid, UINT8* stream_mode, UINT32* duration_ms);
}  // namespace pending

// What the video task tells the receive buffers' read side: the delay (ticks) until its next
// event and the video layer to read next (0 base, 1 enhancement). The stand-ins answer 0.
UINT32 getNextVideoEventTime();
int get_nextLayer();
