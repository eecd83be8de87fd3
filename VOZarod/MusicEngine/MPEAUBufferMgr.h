// The music engine's access-unit store between the file and the decoder, and the play-time
// updater that keeps the current file's play time in whole seconds. Both have one instance's
// worth of static state: one store and one time in the system.

#pragma once

#include "VOZarod/MusicEngine/MusicEngineTypes.h"
#include "platform/nucleus/nucleus.h"

inline constexpr UINT32 MAX_AUINDEX = 1500;
inline constexpr UINT32 MAX_AUBUFFERSIZE = 262144;

typedef struct {
  UINT8* AUPtr;
  UINT32 AUSize;
  UINT32 AUDTS;  // ms
} CAUBufferMgrTbl;

class CAUBufferMgr {
 public:
  // The movie engine's audio receive buffer becomes the ring; it is cleared.
  static void InitAUBuffer();
  // Appends a unit. FALSE, with nothing stored, when it would overwrite units the decoder has
  // not taken yet (the byte ring or the descriptor ring is full): the caller reads it later.
  static BOOL SetAUFromFile(UINT32* BufferingIndex, const UINT8* FramePtr, UINT32 FrameSize, UINT32 FrameDTS);
  // Appends `EFrameCnt` silent units; FALSE when not all fitted (those that did stay).
  static BOOL SetEmptyAU(UINT32* BufferingIndex, UINT32 EFrameCnt, UINT32 FrameSize, UINT32 FrameDTS);
  // Copies up to `FrameCount` units in order to the `DestSize` bytes at `DestPtr`, each as
  // {LE 16-bit word count, words} when `bFrameBase`, followed there by a zero word count when
  // room is left. Only whole units that fit are taken: the rest wait for the next request, and
  // a unit larger than the whole destination is dropped unwritten (it plays as silence). The
  // number of units stored and not taken afterwards.
  static INT32 GetAUFromAUBuffer(UINT32* DecodingIndex, UINT8* DestPtr, UINT32 DestSize, UINT8 FrameCount,
                                 BOOL bFrameBase);
  static UINT32 GetFrameDTS(UINT32 Index) { return AUBufferTbl[Index % MAX_AUINDEX].AUDTS; }
  static INT32 GetBufferEmptyTime() { return BufferEmptyTime; }
  // Whether `units` more units of `bytes` in all would be taken now.
  static BOOL HasRoom(UINT32 bytes, UINT32 units);
  // Units stored and not yet taken.
  static UINT32 Pending() { return written - taken; }

 private:
  static bool Fits(UINT32 at, UINT32 size);

  static UINT8* AUBuffer;
  static UINT32 AUBufferPtr;
  static CAUBufferMgrTbl AUBufferTbl[MAX_AUINDEX];
  static UINT32 bIndex, dIndex;
  static UINT32 written, taken;  // running unit counts of the writer and the reader
  static INT32 BufferEmptyTime;
};

enum _TUbase : UINT8 { TIMER_BASE = 0, DTS_BASE = 1 };
enum _TDDirection : UINT8 { FOLLOW_TIME = 0, REVERSE_TIME = 1 };
enum : UINT8 { TIME_UPDATER_STATE_STOP = 0, TIME_UPDATER_STATE_RUNNING = 1 };

typedef void (*TimeNotifyFunc)(UINT32 time);

class CTimeUpdater {
 public:
  static void InitNewUpdater(UINT8 opBase, UINT32 totalPlayTime);
  static void SetNotifyFunc(TimeNotifyFunc func);
  static void RunUpdate(UINT8 direction);
  static void StopUpdate();
  static void RunTBaseTimer();
  static void StopTBaseTimer();
  static void UpdateCurTime(UINT32 currentTime);
  static UINT32 GetCurrentTime() { return UpdateTime; }
  static void SetDirection(UINT8 direction) { UpdaterDirection = direction; }

 private:
  static void MinuteTimerFunc(UNSIGNED);
  static void Notify(UINT32 time);

  static UINT32 UpdateTime, EndTime;
  static UINT8 OperateBase, UpdaterState, UpdaterDirection;
  static UINT32 prevUpdateTime, remainUpdateTime;
  static TimeNotifyFunc NotifyCurrentTime;
  static NU_TIMER nu_tid_MinuteTimer;
};
