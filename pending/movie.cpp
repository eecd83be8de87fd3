// STAND-IN, replaced by the multimedia engine work (movie engine, short-sound player). Delete
// this file when it merges.

#include "pending/movie.h"

#include "base/DBGUTL/debug.h"
#include "base/task_entries.h"
#include "pending/pending.h"
#include "drivers/UTIL/dm340_regs.h"
#include "platform/dm340/bus.h"

namespace {
// The short-sound player's source: bit 11 of the controller's third FIQ/IRQ word.
constexpr uint16_t kPcmSourceBit = 0x0800;
}  // namespace

MOV_CodecParam g_cp = {2, 44100};
s_MOV_MemPool MovPtr;
UINT8* g_HEAP = nullptr;
tMovieAtom* g_Moov = nullptr;
MOV_Global Mov;

// Runs in the fast-interrupt context, where nothing may print or wait: it only acknowledges.
void FIQ_ISR() { REG16(INTC_FIQ2) = kPcmSourceBit; }

void StopWaveFile() { ++pending::stop_wave_file_calls(); }

void PcmPlayer_Stop() {
  DBG_LINE(KMUSIC, "[PCM] PcmPlayer_Stop()");
  ++pending::pcm_player_stops();
}

void PcmPlayer_Play(IMAGE_INDEX sound) {
  DBG_LINE(KMUSIC, "[PCM] PcmPlayer_Play()");
  pending::pcm_player_requests().push_back(sound);
}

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

namespace pending {
int& stop_wave_file_calls() {
  static int calls = 0;
  return calls;
}
int& pcm_player_stops() {
  static int calls = 0;
  return calls;
}
std::vector<IMAGE_INDEX>& pcm_player_requests() {
  static std::vector<IMAGE_INDEX> requests;
  return requests;
}
}  // namespace pending

PENDING_TASK_ENTRY(videodecode_task)
PENDING_TASK_ENTRY(LocalPlay_Task)
PENDING_TASK_ENTRY(MOVCTRL_Task)
PENDING_TASK_ENTRY(MOVEVHandler_Task)
PENDING_TASK_ENTRY(MOVDisp_Task)
PENDING_TASK_ENTRY(audiodecode_task)
PENDING_TASK_ENTRY(PcmPlayer_Task)
