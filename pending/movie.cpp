// STAND-IN, replaced by the movie engine work. Delete this file when it merges.

#include "pending/movie.h"

#include "QNV5/API/qnv5.h"

#include "base/task_entries.h"
#include "pending/pending.h"

CodecParams g_cp = {.audioCodec = 5, .vidCodec = 5, .audSampleRate = 44100, .audNumChannels = 2};
MOV_Status MovSts = {MOV_SELF_END, 0};
s_MOV_MemPool MovPtr;
UINT8* g_HEAP = nullptr;
tMovieAtom* g_Moov = nullptr;
MOV_Global Mov;

namespace {
e_MOVStatusFlag gMovStatus = MOV_STATUS_IDLE;
}  // namespace

void TVoutVideoStop(int) { PendingLog("TVoutVideoStop"); }

void MovPlayerStatus(e_MOVStatusFlag flag, e_MOVStatusFlag* out) {
  if (flag != MOV_STATUS_NULL) {
    gMovStatus = flag;
  } else if (out != nullptr) {
    *out = gMovStatus;
  }
}

PENDING_TASK_ENTRY(videodecode_task)
PENDING_TASK_ENTRY(LocalPlay_Task)
PENDING_TASK_ENTRY(MOVCTRL_Task)
PENDING_TASK_ENTRY(MOVEVHandler_Task)
PENDING_TASK_ENTRY(MOVDisp_Task)
PENDING_TASK_ENTRY(audiodecode_task)

UINT32 GetFreeMemSize() {
  t_statfs st{};
  if (qnv5_statfs(u"/a/", &st) != 0) return 0;
  const uint64_t bytes = uint64_t{st.f_bfree} * st.f_bsize;
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT32>(bytes);
}
