// STAND-IN, replaced by the camera and camcorder work. Delete camera.h and camera.cpp when it
// merges.

#pragma once

#include <vector>

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// Non-zero while the camera application has the sensor powered.
int GetUIPowerStatus();
// The camera's sleep status; the sleep handshake stores 1 before powering down under it.
void SetUICameraSleepStatus(unsigned char status);

// Shared with the modem-side key parser: the viewfinder's zoom or brightness step (0..12), 1
// while a long press drives the zoom, 1 while the shot key is held.
extern INT32 BrightZoomvalue;
extern UINT8 gLongZoomON;
extern UINT8 gShotkeyPressed;

// The camcorder's recording state, as its encoder glue reads it: paused (1); frames still to be
// encoded as intra after a resume (2, 1, 0); video encoding active. The clip's save format
// (2: MPEG-4 video, other values H.263) and the camera's recording mode (7 while recording).
extern UINT8 flag_pause;
extern UINT8 vclip_pause;
extern UINT8 VIDEO_ENC_ACTIVE;
extern UINT8 gRecordMode;
UINT8 get_Vclip_saveformat();

// Bit of "EV_GRAFIX" the camera holds while it loads; TV-out changes wait for it to clear.
inline constexpr UNSIGNED EV_CAMERA_WAIT_EVT = 0x40000000;

// Encodes the frame in `gEncInfo.resizeBuf` (here: counts it).
void prvEncodeVideoInHISR();

namespace pending {
struct CameraStandIn {
  bool powered = false;
  int sleep_status = 0;
  int power_offs = 0;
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
