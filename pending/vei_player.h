// STAND-IN, replaced by the multimedia engine's movie interface. Delete this file and
// vei_player.cpp when the video player brings the engine's own calls.

#pragma once

#include <vector>

#include "base/types.h"

// Each call is recorded; the result is what vei_result() holds (0 success).
INT32 VEI_playPause();
INT32 VEI_playFF(INT32 aOn);
INT32 VEI_playREW(INT32 aOn);
INT32 VEI_GetSeekableState();

namespace pending {
struct VeiCall {
  int which;  // 0 pause, 1 FF, 2 REW, 3 seekable
  INT32 arg;
};
std::vector<VeiCall>& vei_calls();
INT32& vei_result();
INT32& vei_seekable();
}  // namespace pending
