// STAND-IN: the camcorder's recording calls, counted.

#include "pending/camcorder.h"

#include "pending/pending.h"

namespace pending {
CamcorderCalls& camcorder() {
  static CamcorderCalls calls;
  return calls;
}
}  // namespace pending

INT32 Cam_Start(const UNICHAR* path, UINT32 videoType, UINT32 audioType, MCameraObserver* observer) {
  PendingLog("Cam_Start");
  pending::CamcorderCalls& c = pending::camcorder();
  ++c.starts;
  c.path = path != nullptr ? std::u16string(path) : std::u16string();
  c.video_type = videoType;
  c.audio_type = audioType;
  c.observed = observer != nullptr;
  return 0;
}

INT32 Cam_Stop() {
  PendingLog("Cam_Stop");
  ++pending::camcorder().stops;
  return 0;
}

INT32 Cam_Pause() {
  PendingLog("Cam_Pause");
  ++pending::camcorder().pauses;
  return 0;
}

INT32 Cam_Resume() {
  PendingLog("Cam_Resume");
  ++pending::camcorder().resumes;
  return 0;
}
