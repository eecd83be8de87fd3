// STAND-IN, replaced by the camera and camcorder work. Delete this file when it merges.

#include "pending/camera.h"

#include "base/DBGUTL/debug.h"
#include "base/task_entries.h"
#include "QNV5/API/qnv5.h"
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
UINT8 flag_pause = 0;
UINT8 vclip_pause = 0;
UINT8 VIDEO_ENC_ACTIVE = 0;
UINT8 gRecordMode = 0;

UINT8 get_Vclip_saveformat() { return pending::camera().save_format; }

int GetUIPowerStatus() { return pending::camera().powered ? 1 : 0; }
void SetUICameraSleepStatus(unsigned char status) { pending::camera().sleep_status = status; }

void prvEncodeVideoInHISR() { ++pending::camera().frames_encoded; }

PENDING_TASK_ENTRY(Vclip_task)
PENDING_TASK_ENTRY(Vclip_save)
PENDING_TASK_ENTRY(IG_VideoEncodeTask)
PENDING_TASK_ENTRY(IG_AudioEncodeTask)

namespace pending {
std::vector<int>& clip_commands() {
  static std::vector<int> commands;
  return commands;
}
}  // namespace pending

void CamFunc::VideoClipStart() { pending::clip_commands().push_back(0); }
void CamFunc::VideoClipStop() { pending::clip_commands().push_back(1); }
void CamFunc::VideoClipPause() { pending::clip_commands().push_back(2); }
void CamFunc::VideoClipResume() { pending::clip_commands().push_back(3); }
void CamFunc::VideoClipKill() { pending::clip_commands().push_back(4); }

void CamFunc::del_incompleteData() {
  qnv5_unlink(u"/a/incomplete_contents.tmp");
  qnv5_unlink(u"/b/incomplete_contents.tmp");
}
