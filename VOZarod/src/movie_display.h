// The movie display task "T_MOVDISP": puts each decoded picture on the screen. The DSP decode
// leaves two pointers to the picture that is due (dispFramePtr rotated for the LCD,
// dispTVFramePtr unrotated for the TV, both DSP addresses) and sets bit 0x40 on this task's
// group; the task scales the picture for the output and screen mode into the output ring
// (outFrame, out1Frame, out2Frame), lays out OSD video window 0 and points it at the picture.
// The first picture of a play raises the play-start completion once and is kept in
// MovPtr.decodedFirstFrame.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

VOID MOVDisp_Task(UNSIGNED argc, VOID* argv);
// Shows the picture in dispFramePtr / dispTVFramePtr.
void MOVDisplay();
// Paints the video window black (it stays inactive).
void MOVDisplayBlank();

// After a stop or during a pause, with the display task idle: lays the video window out again
// for the output now in use and shows the kept first picture (stop) or the paused one.
void TVoutVideoStop(int playedFile);
void TVoutVideoPause();
void MP4StopScreenRotateTVOut();
