// STAND-IN, replaced by the camcorder's recording interface. Delete camcorder.h and
// camcorder.cpp when it merges.
//
// The four recording calls of the camcorder: here each one announces itself and is counted,
// and nothing is recorded.

#pragma once

#include <string>

#include "base/types.h"

class MCameraObserver;

INT32 Cam_Start(const UNICHAR* path, UINT32 videoType, UINT32 audioType, MCameraObserver* observer);
INT32 Cam_Stop();
INT32 Cam_Pause();
INT32 Cam_Resume();

namespace pending {
struct CamcorderCalls {
  int starts = 0, stops = 0, pauses = 0, resumes = 0;
  std::u16string path;  // of the last start
  UINT32 video_type = 0, audio_type = 0;
  bool observed = false;
};
CamcorderCalls& camcorder();
}  // namespace pending
