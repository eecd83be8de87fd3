// STAND-IN: see vei_player.h.

#include "pending/vei_player.h"

namespace pending {
std::vector<VeiCall>& vei_calls() {
  static std::vector<VeiCall> calls;
  return calls;
}
INT32& vei_result() {
  static INT32 result = 0;
  return result;
}
INT32& vei_seekable() {
  static INT32 seekable = 1;
  return seekable;
}
}  // namespace pending

INT32 VEI_playPause() {
  pending::vei_calls().push_back({0, 0});
  return pending::vei_result();
}
INT32 VEI_playFF(INT32 aOn) {
  pending::vei_calls().push_back({1, aOn});
  return pending::vei_result();
}
INT32 VEI_playREW(INT32 aOn) {
  pending::vei_calls().push_back({2, aOn});
  return pending::vei_result();
}
INT32 VEI_GetSeekableState() {
  pending::vei_calls().push_back({3, 0});
  return pending::vei_seekable();
}
