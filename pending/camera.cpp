// STAND-IN, replaced by the camera and camcorder work. Delete this file when it merges.

#include "pending/camera.h"

#include "base/DBGUTL/debug.h"
#include "base/task_entries.h"
#include "QNV5/API/qnv5.h"
#include "pending/pending.h"
#include "pending/standin_apps.h"

namespace pending {
CameraStandIn& camera() {
  static CameraStandIn c;
  return c;
}
}  // namespace pending

UINT8 flag_pause = 0;
UINT8 vclip_pause = 0;
UINT8 VIDEO_ENC_ACTIVE = 0;
UINT8 gRecordMode = 0;

UINT8 get_Vclip_saveformat() { return pending::camera().save_format; }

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

std::vector<std::string>& pending::camera_standin_calls() {
  static std::vector<std::string> calls;
  return calls;
}

void pending::CameraHandleCommand(INT32 aCommand, const UNICHAR*) {
  camera_standin_calls().push_back("send via");
  DBG_LINE(KGRAFIX, "[Camera stand-in] picture command %d", static_cast<int>(aCommand));
}
void pending::CameraOptionList() {
  camera_standin_calls().push_back("options");
  DBG_LINE(KGRAFIX, "[Camera stand-in] option list");
}
void pending::CameraOptionMenu() {
  camera_standin_calls().push_back("option menu");
  DBG_LINE(KGRAFIX, "[Camera stand-in] option menu");
}
void pending::CameraFrameGuide() {
  camera_standin_calls().push_back("frame guide");
  DBG_LINE(KGRAFIX, "[Camera stand-in] frame guide");
}
void pending::GoRecord() {
  camera_standin_calls().push_back("camcorder");
  DBG_LINE(KGRAFIX, "[Camera stand-in] camcorder");
}
void pending::CameraIPCHandler(const char* aEntry) {
  camera_standin_calls().push_back(aEntry);
  DBG_LINE(KGRAFIX, "[Camera stand-in] interruption handler %s", aEntry);
}
void pending::CDefaultname() { DBG_LINE(KGRAFIX, "[Camera stand-in] default name"); }
