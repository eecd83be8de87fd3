// STAND-IN, replaced by the camera and camcorder work. Delete this file when it merges.

#include "pending/camera.h"

#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "pending/pending.h"
#include "pending/standin_apps.h"

UINT8 gRecordMode = 0;

std::vector<std::string>& pending::camera_standin_calls() {
  static std::vector<std::string> calls;
  return calls;
}

void pending::CameraOptionList() {
  camera_standin_calls().push_back("options");
  DBG_LINE(KGRAFIX, "[Camera stand-in] option list");
}
