// STAND-IN, replaced by the camera and camcorder work. Delete camera.h and camera.cpp when it
// merges.

#pragma once

#include <string>
#include <vector>

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The camcorder's recording state, as its encoder glue reads it: paused (1); frames still to be
// encoded as intra after a resume (2, 1, 0); video encoding active. The clip's save format
// (2: MPEG-4 video, other values H.263) and the camera's recording mode (7 while recording).
extern UINT8 flag_pause;
extern UINT8 vclip_pause;
extern UINT8 VIDEO_ENC_ACTIVE;
extern UINT8 gRecordMode;
UINT8 get_Vclip_saveformat();

// Encodes the frame in `gEncInfo.resizeBuf` (here: counts it).
void prvEncodeVideoInHISR();

namespace pending {
struct CameraStandIn {
  UINT8 save_format = 2;
  int frames_encoded = 0;
};
CameraStandIn& camera();
}  // namespace pending

// The camcorder's clip commands, run in the movie control task; the stand-ins count them.
namespace CamFunc {
void VideoClipStart();
void VideoClipStop();
void VideoClipPause();
void VideoClipResume();
void VideoClipKill();
// Deletes what an interrupted recording left: "/a/incomplete_contents.tmp" and
// "/b/incomplete_contents.tmp".
void del_incompleteData();
}  // namespace CamFunc

namespace pending {
// The clip commands the camcorder got, in order: 0 start, 1 stop, 2 pause, 3 resume, 4 kill.
std::vector<int>& clip_commands();
}  // namespace pending

// What the camera application calls of its later parts (the picture commands, the option
// list, the post view's option menu, the frame guide and mosaic, the switch to the camcorder,
// the interruption handler, the default-name editor). Each logs a line and
// answers harmlessly; the camera goes on as if the part had come back at once.
namespace pending {
// The picture commands of the post view (send via message, e-mail, Bluetooth): logged.
void CameraHandleCommand(INT32 aCommand, const UNICHAR* aPath);
void CameraOptionList();
void CameraOptionMenu();
void CameraFrameGuide();
void GoRecord();
// The interruption handler's entries, by name.
void CameraIPCHandler(const char* aEntry);
void CDefaultname();
// The stand-ins called since the last clear, by name ("send via", "options", "option menu",
// "frame guide", "camcorder", the handler's entry names).
std::vector<std::string>& camera_standin_calls();
}  // namespace pending

// The album's start entry (EAppEmbeded from the camera).
#include "Apps/Album/AppUI/inc/album_command.h"
