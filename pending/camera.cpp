// STAND-IN, replaced by the camera and camcorder work. Delete this file when it merges.

#include "pending/camera.h"

#include "base/DBGUTL/debug.h"
#include "base/task_entries.h"
#include "pending/pending.h"

namespace pending {
CameraStandIn& camera() {
  static CameraStandIn c;
  return c;
}
}  // namespace pending

INT32 BrightZoomvalue = 0;
UINT8 gLongZoomON = 0;
UINT8 gShotkeyPressed = 0;
EncInfo gEncInfo = {};

int GetUIPowerStatus() { return pending::camera().powered ? 1 : 0; }
void SetUICameraSleepStatus(unsigned char status) { pending::camera().sleep_status = status; }

void prvEncodeVideoInHISR() { ++gEncInfo.frames_encoded; }
void CamFunc::VideoClipPause() { ++pending::camera().clip_pauses; }
void CamFunc::VideoClipResume() { ++pending::camera().clip_resumes; }

bool imageThumbnailDecode(const UNICHAR* path) {
  (void)path;
  DBG_LINE(KCOMMON, "[thumbnail] no image service for thumbnails yet");
  return false;
}

PENDING_TASK_ENTRY(Vclip_task)
PENDING_TASK_ENTRY(Vclip_save)
PENDING_TASK_ENTRY(IG_VideoEncodeTask)
PENDING_TASK_ENTRY(IG_AudioEncodeTask)
