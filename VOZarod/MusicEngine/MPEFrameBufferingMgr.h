// The music engine's frame buffering: the buffering task "T_MPEBUFFER" keeps the access-unit
// store filled ahead of the decoder through a per-format buffering handler, paces its reading
// by how far it is ahead, starts the decoder and then the audio output once enough is stored,
// pads the last decoding unit at the end of the file and notices when everything was decoded.
// The decoder's fill requests (the codec manager, in the DSP interrupt) are served from the
// store by DecodeExistFrame.
//
// Three contexts touch the state without a lock: the buffering task writes BufferedIndex, the
// DSP interrupt DecodedIndex, and the engine's control calls reset both only while the
// buffering is stopped or being restarted. Event bits carry every hand-over.

#pragma once

#include <map>
#include <string>

#include "VOZarod/MusicEngine/MPEAUBufferMgr.h"
#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "platform/nucleus/nucleus.h"

typedef enum : UINT8 { BUFFERING_TYPE_STREAM = 0, BUFFERING_TYPE_FRAME = 1 } FBTYPE;
typedef enum : UINT8 { RUNNING_DECODE = 0, END_DECODE = 1 } DRTYPE;
enum : UINT32 { BM_BUFFER_STATE_FLOW = 1, BM_BUFFER_STATE_STOP = 2 };

// The buffering task's event bits.
enum : UNSIGNED {
  MB_EV_BUFFERINGMANAGE = 0x1,
  MB_EV_BUFFERINGINIT = 0x2,
  MB_EV_BUFFERINGINIT_COMPLETE = 0x4,
  MB_EV_BUFFERINGINIT_FAIL = 0x8,
  MB_EV_BUFFERINGSTOP = 0x10,
  MB_EV_BUFFERINGSTOP_COMPLETE = 0x20,
  MB_EV_BUFFERINGRESTART = 0x40,
  MB_EV_BUFFERINGRESTART_COMPLETE = 0x80,
  MB_EV_NEWFRAME = 0x100,
  MB_EV_EMPTYFRAME = 0x200,
  MB_EV_FILECLOSE = 0x400,
};

// The engine task's event bits.
enum : UNSIGNED {
  MPE_EV_PREBUFFERING_READY = 0x1,
  MPE_EV_DECODE_DONE = 0x2,
  MPE_EV_BUFFERING_ERROR = 0x4,
  MPE_EV_FAST_MOVE = 0x10,
  MPE_EV_SEND_CUR_TIME = 0x100,
  MPE_EV_CHECK_STATE = 0x200,
  MPE_EV_FADE_IN_TIMER = 0x1000,
};

// The frame read buffer every handler reads into, with room behind it for a frame check that
// looks one header past the last byte read.
inline constexpr UINT32 MPEMaxFrameReadSize = 12288;
extern UINT8 MPEFrameBuff[MPEMaxFrameReadSize + 2 * 2881];

// Sets bits on a table task's event group.
void MPESetEvents(UINT32 task, UNSIGNED bits);

// One format's buffering handler.
class CMPEFrameBufferPot : public CMPEBFileTool {
 public:
  CMPEFrameBufferPot() = default;

  BOOL IsRemainBufferedFile() const { return !FileEnd; }
  void SetThisFrame(UINT32 FrameTimeStamp) {
    ++CurFrameCount;
    ReadFileOffset += FileInfo.BFrameSize;
    CurTimeStamp = FrameTimeStamp;
  }

  virtual BOOL FindDummyEndPosition() = 0;
  virtual BOOL BufferingInit(BFDES* aFileDes) = 0;
  virtual BOOL BufferingNewFrame(UINT32* curBufferedIndex) = 0;
  virtual BOOL BufferingEmptyFrame(UINT32* curBufferedIndex, UINT8 EmptyFrameCount) = 0;
  virtual void BufferedFileClose() = 0;
  virtual void BufferingStart() = 0;
  virtual void BufferingStop() = 0;
  virtual void BufferingPause() = 0;
  virtual void BufferingResume() = 0;
  virtual DRTYPE DecodingFrame(UINT32* curDecodedIndex, UINT8* Dest, UINT8 frameCount) = 0;
  virtual BOOL SWCodecSyncFunc() = 0;
  virtual void AudioCodecSyncFunc() = 0;
  virtual UINT8 GetDecodingUnit() = 0;
  // The units one fill request for `frameCount` frames takes from the store.
  virtual UINT32 GetRequestUnits(UINT8 frameCount) { return frameCount; }
  virtual void DecodeComplete(INT32 CompleteTime) = 0;
  virtual BOOL RandomPositionReBuffering(UINT32 aTime) = 0;
  // Tells the engine task that buffering failed.
  virtual void SetError();
  virtual UINT8 GetPreBufferingCount() = 0;
  virtual BOOL IsNeedEmptyFrame() = 0;
  virtual void SetRequireEmptyFrame(BOOL NeedFrame) = 0;

  // For the tests and the serial shell.
  BOOL IsFileEnd() const { return FileEnd; }
  UINT32 GetReadFileOffset() const { return ReadFileOffset; }
  UINT32 GetCurFrameCount() const { return CurFrameCount; }
  UINT32 GetCurTimeStamp() const { return CurTimeStamp; }

 protected:
  // What every format does first with a new file: takes its description and starts reading at
  // its first frame with an empty store, no time played and no stretch of dummy frames.
  void StartFile(const BFDES* aFileDes);
  // The damaged bytes a play may pass over as dummy frames: those before the first frame count
  // already, and DecodingErrLimitRate percent of the audio between the tags is allowed.
  void StartDummyAllowance();

  UINT32 ReadFileOffset = 0;
  CAUBufferMgr AUBuffer;
  BFDES FileInfo{};
  UINT32 CurFrameCount = 0;
  UINT32 CurTimeStamp = 0;
  BOOL FileEnd = FALSE;
  UINT8 MinimalDecodingUnit = 4;
  INT32 WaitTimeEmptyFrame = 0;
  BOOL PlayingDummyFrame = FALSE;
  UINT32 DummyFrameStartPos = 0, DummyFrameEndPos = 0;
  UINT32 DecodingErrLimitRate = 40;
  INT32 AccumulatedDummyData = 0, AllowDummyFrameByteSize = 0;
  BOOL IsFrameBase = TRUE;
  BOOL decodeEmptyFrame = FALSE;
};

class CMPEFrameBufferingMgr {
 public:
  static CMPEFrameBufferingMgr* GetBufferMgr() { return &aKernel; }
  static NU_TIMER* GetTimer() { return &BufferTimer; }

  static void AddFramePot(const char* potname);
  // The task body of "T_MPEBUFFER".
  static void RunningManager();

  static BOOL InitBufferingManager(const BFDES* aFileDes);
  static BOOL StartBuffering();
  static BOOL StopBuffering();
  static BOOL PauseBuffering(BOOL BufferingInit);
  static BOOL ResumeBuffering();
  static BOOL RefreshBufferingByRandomTime(UINT32 RefreshTime, BOOL StartBuffering);
  static UINT8 GetFrameDecodeUnit();
  // The decoder's fill function.
  static BOOL DecodeExistFrame(UINT8* Dest, UINT8 frameCount);

  // The pacing step; FALSE ends the play with an error.
  static BOOL ManageBuffering();
  // The play time, in ms, of the song of `total` ms still to be heard at tick `now` by the clock
  // of the play: the position the decoder started from plus the time it has been running.
  // What the decoder took last may hold far more sound than a unit's nominal time (a stream
  // below its nominal bit rate, or a decoder working ahead), so the end of a song waits for it.
  static UINT32 RemainingPlayTime(INT32 now, UINT32 total);
  // The end of a play's decoding: waits `wait` ms, or longer while the song of `total` ms has
  // not yet been heard to its end, then reports the end to the engine. A stop asked for in the
  // meantime ends the wait, so the stop's reply is not held up.
  static void FinishDecoding(INT32 CompleteTime, INT32 wait, UINT32 total);
  static CMPEFrameBufferPot* CurrentPot() { return Fp == FramePot.end() ? nullptr : Fp->second; }

  static UINT32 BufferingStatus;
  static UINT32 BufferedIndex, DecodedIndex;
  static UINT32 currentRebufferingTimming;
  static FBTYPE BufferingType;
  static UINT16 SWCodecSyncIndex, AudioCodecSyncIndex;
  static BOOL ActiveSWCodec, ActiveAudioCodec;
  static INT32 CodecSyncTime, CodecSyncIndex;
  static UINT8 EmptyFrameCnt;
  static INT32 PrevWrInterval;
  static UINT8 CheckInterval;

 private:
  typedef std::map<std::string, CMPEFrameBufferPot*> FrameTypes;
  static void InitBufferingValue();
  static void RestartTimer(UNSIGNED period);
  static void BufferTimerFunc(UNSIGNED);
  static BOOL WaitReply(UNSIGNED bits, UNSIGNED* got);
  static void ErrorStop();
  static void StartPlayClock();
  static void StartCodecs(CMPEFrameBufferPot* pot);

  // The clock of the play: `PlayedTime` ms were heard up to tick `PlayClockMark`, and while
  // `PlayClockRuns` the decoder has been playing since.
  static UINT32 PlayedTime;
  static INT32 PlayClockMark;
  static BOOL PlayClockRuns;
  // TRUE while a pause waits for the buffering to stop.
  static BOOL Pausing;

  static CMPEFrameBufferingMgr aKernel;
  static FrameTypes FramePot;
  static FrameTypes::iterator Fp;
  static BFDES BufferingFile;
  static NU_TIMER BufferTimer;
};
