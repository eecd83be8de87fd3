// The holders of the fixed SDRAM areas: a word of claims and the running applications' query.

#include "base/base/memory_areas.h"

namespace {

UINT32 g_claimed = 0;
RunningApplicationHolders g_running = nullptr;

UINT32 InTheWay(UINT32 holders, UINT32 held) {
  UINT32 blocking = 0;
  for (UINT32 i = 0; i < kSdramHolderCount; ++i) {
    const UINT32 other = 1u << i;
    if ((held & other) == 0 || (holders & other) != 0) continue;
    if (SdramHoldersShare(holders, other)) blocking |= other;
  }
  return blocking;
}

}  // namespace

void InstallRunningApplicationHolders(RunningApplicationHolders query) { g_running = query; }

UINT32 SdramAreasHeld() { return g_claimed | (g_running != nullptr ? g_running() : 0); }

UINT32 SdramAreasInTheWay(UINT32 holders) { return InTheWay(holders, SdramAreasHeld()); }

UINT32 ClaimSdramAreas(UINT32 holders) {
  const UINT32 blocking = SdramAreasInTheWay(holders);
  if (blocking == 0) g_claimed |= holders;
  return blocking;
}

void ReleaseSdramAreas(UINT32 holders) { g_claimed &= ~holders; }

const char* SdramHolderName(UINT32 holder) {
  static const char* const kNames[kSdramHolderCount] = {
      "MTP session", "documents viewer", "camera", "camcorder", "image service", "music player",
      "movie player"};
  for (UINT32 i = 0; i < kSdramHolderCount; ++i) {
    if (holder & (1u << i)) return kNames[i];  // the first is enough for a log line
  }
  return "nobody";
}
