// The access-unit store and the play-time updater. The store's writer (the buffering task)
// and reader (the decoder's fill request, in the DSP interrupt) each own their count; no lock
// is needed, but the writer must never pass the reader: a unit that would overwrite undecoded
// bytes or descriptors is refused and read again later.

#include "VOZarod/MusicEngine/MPEAUBufferMgr.h"

#include <cstring>

#include "base/panic.h"
#include "VOZarod/src/movie_engine.h"

UINT8* CAUBufferMgr::AUBuffer = nullptr;
UINT32 CAUBufferMgr::AUBufferPtr = 0;
CAUBufferMgrTbl CAUBufferMgr::AUBufferTbl[MAX_AUINDEX];
UINT32 CAUBufferMgr::bIndex = 0;
UINT32 CAUBufferMgr::dIndex = 0;
UINT32 CAUBufferMgr::written = 0;
UINT32 CAUBufferMgr::taken = 0;
INT32 CAUBufferMgr::BufferEmptyTime = 0;

void CAUBufferMgr::InitAUBuffer() {
  AUBuffer = MovPtr.ARxBuff;
  std::memset(AUBuffer, 0, MAX_AUBUFFERSIZE);
  AUBufferPtr = bIndex = dIndex = written = taken = 0;
  BufferEmptyTime = 0;
}

// Whether `size` bytes at ring offset `at` leave every unit not yet taken intact.
bool CAUBufferMgr::Fits(UINT32 at, UINT32 size) {
  if (size > MAX_AUBUFFERSIZE || at + size > MAX_AUBUFFERSIZE) return false;
  if (written - taken >= MAX_AUINDEX) return false;
  if (written == taken) return true;
  // The undecoded bytes run from the oldest unit's start up to the write position, wrapping
  // at most once.
  const UINT32 r = static_cast<UINT32>(AUBufferTbl[taken % MAX_AUINDEX].AUPtr - AUBuffer);
  const UINT32 w = AUBufferPtr;
  if (r < w) return at >= w || at + size <= r;  // live [r, w)
  return at >= w && at + size <= r;             // live [r, end) and [0, w)
}

BOOL CAUBufferMgr::HasRoom(UINT32 bytes, UINT32 units) {
  if (written - taken + units > MAX_AUINDEX) return FALSE;
  UINT32 at = AUBufferPtr;
  if (at + bytes > MAX_AUBUFFERSIZE) at = 0;
  return Fits(at, bytes) ? TRUE : FALSE;
}

BOOL CAUBufferMgr::SetAUFromFile(UINT32* BufferingIndex, const UINT8* FramePtr, UINT32 FrameSize, UINT32 FrameDTS) {
  UINT32 at = AUBufferPtr;
  if (at + FrameSize > MAX_AUBUFFERSIZE) at = 0;
  if (!Fits(at, FrameSize)) return FALSE;
  if (at != AUBufferPtr) MPE_TRACE(0x2, "Warn SetAU buffer over set to 0, bi %u", *BufferingIndex);
  bIndex = *BufferingIndex % MAX_AUINDEX;
  CAUBufferMgrTbl& t = AUBufferTbl[bIndex];
  t.AUSize = FrameSize;
  t.AUDTS = FrameDTS;
  t.AUPtr = AUBuffer + at;
  if (FramePtr != nullptr) {
    std::memcpy(t.AUPtr, FramePtr, FrameSize);
  } else {
    std::memset(t.AUPtr, 0, FrameSize);
  }
  MPE_TRACE(0x4, "CAUBufferMgr::SetAUFromFile BI %u, bIndex %u, AUPtr 0x%x, FrameSize %u, DTS %u", *BufferingIndex,
            bIndex, PTR_TO_U32(t.AUPtr), FrameSize, FrameDTS);
  AUBufferPtr = at + FrameSize;
  ++*BufferingIndex;
  ++written;
  return TRUE;
}

BOOL CAUBufferMgr::SetEmptyAU(UINT32* BufferingIndex, UINT32 EFrameCnt, UINT32 FrameSize, UINT32 FrameDTS) {
  MPE_TRACE(0x2, "CAUBufferMgr::SetEmptyAU BufferingIndex %u, EmptyFrameCount %u, FrameSize %u, FrameDTS %u",
            *BufferingIndex, EFrameCnt, FrameSize, FrameDTS);
  for (UINT32 i = 0; i < EFrameCnt; ++i) {
    if (!SetAUFromFile(BufferingIndex, nullptr, FrameSize, FrameDTS)) return FALSE;
  }
  return TRUE;
}

INT32 CAUBufferMgr::GetAUFromAUBuffer(UINT32* DecodingIndex, UINT8* DestPtr, UINT32 DestSize, UINT8 FrameCount,
                                      BOOL bFrameBase) {
  UINT32 room = DestSize;
  for (UINT32 i = 0; i < FrameCount && taken != written; ++i) {
    dIndex = *DecodingIndex % MAX_AUINDEX;
    const CAUBufferMgrTbl& t = AUBufferTbl[dIndex];
    const UINT32 words = (t.AUSize + 1) / 2;
    const UINT32 need = bFrameBase ? 2 + 2 * words : t.AUSize;
    if (need > room) {
      // The decoder's buffer is fixed: a unit that can never fit in it is damage, while one
      // that does not fit after the others waits for the next request.
      if (need <= DestSize) break;
      MPE_TRACE(0x1, "Err GetAUFromAUBuffer unit %u of %u bytes dropped, buffer %u", *DecodingIndex, t.AUSize, DestSize);
      ++*DecodingIndex;
      ++taken;
      continue;
    }
    if (bFrameBase) {
      DestPtr[0] = static_cast<UINT8>(words);
      DestPtr[1] = static_cast<UINT8>(words >> 8);
      // An odd unit is followed by one byte of what lies after it in the ring (the movie
      // engine's buffer is larger than the ring, so this stays inside it).
      std::memcpy(DestPtr + 2, t.AUPtr, 2 * words);
    } else {
      std::memcpy(DestPtr, t.AUPtr, t.AUSize);
    }
    DestPtr += need;
    room -= need;
    ++*DecodingIndex;
    ++taken;
  }
  // The decoder reads units up to a zero count; what a short request leaves behind is not one.
  if (bFrameBase && room >= 2) DestPtr[0] = DestPtr[1] = 0;
  const INT32 left = static_cast<INT32>(written - taken);
  if (left == 0) BufferEmptyTime = static_cast<INT32>(NU_Retrieve_Clock());
  MPE_TRACE(0x40, "GetAUFromAUBuffer b-i %u, d-i %u, -- %d", bIndex, dIndex, left);
  return left;
}

// ---- The play-time updater ----

UINT32 CTimeUpdater::UpdateTime = 0;
UINT32 CTimeUpdater::EndTime = 0;
UINT8 CTimeUpdater::OperateBase = TIMER_BASE;
UINT8 CTimeUpdater::UpdaterState = TIME_UPDATER_STATE_STOP;
UINT8 CTimeUpdater::UpdaterDirection = FOLLOW_TIME;
UINT32 CTimeUpdater::prevUpdateTime = 0;
UINT32 CTimeUpdater::remainUpdateTime = 0;
TimeNotifyFunc CTimeUpdater::NotifyCurrentTime = nullptr;
NU_TIMER CTimeUpdater::nu_tid_MinuteTimer;

void CTimeUpdater::InitNewUpdater(UINT8 opBase, UINT32 totalPlayTime) {
  UpdateTime = 0;
  EndTime = totalPlayTime;
  OperateBase = opBase;
  UpdaterDirection = FOLLOW_TIME;
  prevUpdateTime = NU_Retrieve_Clock();
  remainUpdateTime = 0;
  UpdaterState = TIME_UPDATER_STATE_STOP;
  NotifyCurrentTime = nullptr;
  MPE_TRACE(0x1, "CTimeUpdater::InitNewUpdater opBase %u, play time %u", opBase, totalPlayTime);
  if (opBase != TIMER_BASE) return;
  CHAR name[8];
  OPTION enable;
  UNSIGNED expirations, id, initial, reschedule;
  if (NU_Timer_Information(&nu_tid_MinuteTimer, name, &enable, &expirations, &id, &initial, &reschedule) ==
      NU_INVALID_TIMER) {
    std::memset(&nu_tid_MinuteTimer, 0, sizeof nu_tid_MinuteTimer);
    const STATUS rc = NU_Create_Timer(&nu_tid_MinuteTimer, const_cast<CHAR*>("time_updater"), MinuteTimerFunc, 1, 1,
                                      1000, NU_DISABLE_TIMER);
    ASSERT(rc == NU_SUCCESS);
    NU_Reset_Timer(&nu_tid_MinuteTimer, MinuteTimerFunc, 1, 1000, NU_DISABLE_TIMER);
  }
}

void CTimeUpdater::SetNotifyFunc(TimeNotifyFunc func) {
  ASSERT(func != nullptr);
  NotifyCurrentTime = func;
}

void CTimeUpdater::RunUpdate(UINT8 direction) {
  UpdaterState = TIME_UPDATER_STATE_RUNNING;
  UpdaterDirection = direction;
  MPE_TRACE(0x20, "RunUpdate %u, opbase %u", direction, OperateBase);
  RunTBaseTimer();
}

void CTimeUpdater::StopUpdate() {
  UpdaterState = TIME_UPDATER_STATE_STOP;
  MPE_TRACE(0x20, "StopUpdate opbase %u", OperateBase);
  StopTBaseTimer();
}

void CTimeUpdater::RunTBaseTimer() {
  if (OperateBase != TIMER_BASE) return;
  const UNSIGNED first = UpdateTime == 0 || remainUpdateTime == 0 ? 1 : remainUpdateTime;
  NU_Reset_Timer(&nu_tid_MinuteTimer, MinuteTimerFunc, first, 1000, NU_ENABLE_TIMER);
  prevUpdateTime = NU_Retrieve_Clock();
  MPE_TRACE(0x20, "RunTBaseTimer updateTime %u, remainUpdateTime %u", UpdateTime, remainUpdateTime);
}

void CTimeUpdater::StopTBaseTimer() {
  if (OperateBase != TIMER_BASE) return;
  remainUpdateTime = NU_Retrieve_Clock() - prevUpdateTime;
  NU_Control_Timer(&nu_tid_MinuteTimer, NU_DISABLE_TIMER);
  MPE_TRACE(0x20, "Warn StopTBaseTimer remainUpdateTime %u", remainUpdateTime);
}

void CTimeUpdater::Notify(UINT32 time) {
  if (NotifyCurrentTime == nullptr) {
    ReportPanic(0);
    return;
  }
  NotifyCurrentTime(time);
}

void CTimeUpdater::MinuteTimerFunc(UNSIGNED) {
  if (UpdaterState != TIME_UPDATER_STATE_RUNNING) return;
  prevUpdateTime = NU_Retrieve_Clock();
  Notify(UpdateTime);
  UpdateTime += 1000;
  if (UpdateTime >= EndTime) UpdateTime = EndTime;
}

void CTimeUpdater::UpdateCurTime(UINT32 currentTime) {
  const UINT32 t = currentTime / 1000 * 1000;
  MPE_TRACE(0x20, "UpdateCurTime input %u, prevUpdateTime %u, updateTime %u, direction %u", currentTime, prevUpdateTime,
            UpdateTime, UpdaterDirection);
  if (UpdaterDirection == FOLLOW_TIME) {
    if (t <= UpdateTime) return;
  } else if (UpdaterDirection == REVERSE_TIME) {
    if (t >= UpdateTime) return;
  } else {
    MPE_TRACE(0x1, "Err CTimeUpdater::UpdateCurTime Direction not defined %u", UpdaterDirection);
    return;
  }
  UpdateTime = t;
  Notify(t);
}
