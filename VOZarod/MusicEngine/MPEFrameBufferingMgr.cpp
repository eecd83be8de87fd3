// The music engine's frame buffering manager and the task "T_MPEBUFFER".

#include "VOZarod/MusicEngine/MPEFrameBufferingMgr.h"

#include <algorithm>
#include <cstring>

#include "VOZarod/MusicEngine/MPEAacBufferPot.h"
#include "VOZarod/MusicEngine/MPEMp3BufferPot.h"
#include "VOZarod/MusicEngine/MPEOggBufferPot.h"
#include "base/base/panic.h"
#include "base/base/platform.h"
#include "base/task_entries.h"

void CMPEFrameBufferPot::StartFile(const BFDES* d) {
  FileInfo = *d;
  ReadFileOffset = FileInfo.FirstFramePtr;
  CurFrameCount = 0;
  CurTimeStamp = 0;
  FileEnd = FALSE;
  WaitTimeEmptyFrame = 0;
  AUBuffer.InitAUBuffer();
  PlayingDummyFrame = FALSE;
}

void CMPEFrameBufferPot::StartDummyAllowance() {
  AccumulatedDummyData = static_cast<INT32>(FileInfo.FirstFramePtr - static_cast<UINT32>(FileInfo.ID3Size));
  AllowDummyFrameByteSize = static_cast<INT32>(
      (FileInfo.Bfilesize - static_cast<UINT32>(FileInfo.ID3Size) - static_cast<UINT32>(FileInfo.TagSize)) / 100 *
      DecodingErrLimitRate);
}

void CMPEFrameBufferPot::SetError() { MPESetEvents(T_MUSICENGINE, MPE_EV_BUFFERING_ERROR); }

UINT8 MPEFrameBuff[MPEMaxFrameReadSize + 2 * 2881];

CMPEFrameBufferingMgr CMPEFrameBufferingMgr::aKernel;
CMPEFrameBufferingMgr::FrameTypes CMPEFrameBufferingMgr::FramePot;
CMPEFrameBufferingMgr::FrameTypes::iterator CMPEFrameBufferingMgr::Fp = CMPEFrameBufferingMgr::FramePot.end();
BFDES CMPEFrameBufferingMgr::BufferingFile;
NU_TIMER CMPEFrameBufferingMgr::BufferTimer;
UINT32 CMPEFrameBufferingMgr::BufferingStatus = BM_BUFFER_STATE_STOP;
UINT32 CMPEFrameBufferingMgr::BufferedIndex = 0;
UINT32 CMPEFrameBufferingMgr::DecodedIndex = 0;
UINT32 CMPEFrameBufferingMgr::currentRebufferingTimming = 0;
FBTYPE CMPEFrameBufferingMgr::BufferingType = BUFFERING_TYPE_FRAME;
UINT16 CMPEFrameBufferingMgr::SWCodecSyncIndex = 0;
UINT16 CMPEFrameBufferingMgr::AudioCodecSyncIndex = 0;
BOOL CMPEFrameBufferingMgr::ActiveSWCodec = FALSE;
BOOL CMPEFrameBufferingMgr::ActiveAudioCodec = FALSE;
INT32 CMPEFrameBufferingMgr::CodecSyncTime = 0;
INT32 CMPEFrameBufferingMgr::CodecSyncIndex = 0;
UINT8 CMPEFrameBufferingMgr::EmptyFrameCnt = 0;
INT32 CMPEFrameBufferingMgr::PrevWrInterval = 0;
UINT8 CMPEFrameBufferingMgr::CheckInterval = 10;
UINT32 CMPEFrameBufferingMgr::PlayedTime = 0;
INT32 CMPEFrameBufferingMgr::PlayClockMark = 0;
BOOL CMPEFrameBufferingMgr::PlayClockRuns = FALSE;
BOOL CMPEFrameBufferingMgr::Pausing = FALSE;

namespace {

constexpr UNSIGNED FastestRebufferingTime = 3, FastRebufferingTime = 150, NormalRebufferingTime = 300,
                   SlowRebufferingTime = 500, SlowestRebufferingTime = 700, IdleRebufferingTime = 1000;
constexpr INT32 fewestBufferingInterval = 30, fewerBufferingInterval = 50, stableBufferingInterval = 70,
                moreBufferingInterval = 100, fewestBufferingIntervalForStream = 5,
                fewerBufferingIntervalForStream = 15;
constexpr UINT8 WrInvervalDelayCount = 10;
constexpr UNSIGNED kRequests = 0x753;
constexpr UNSIGNED kReplyWait = 3000;

NU_EVENT_GROUP* Group() { return &GetSysInfoPtr(T_MPEBUFFER)->evGrp; }

}  // namespace

void MPESetEvents(UINT32 task, UNSIGNED bits) {
  if (NU_Set_Events(&GetSysInfoPtr(task)->evGrp, bits, NU_OR) != NU_SUCCESS) {
    ReportCStub("Apps\\MusicPlayer\\AppEngine\\MPEFrameBufferingMgr", 60, static_cast<int>(bits));
  }
}

void CMPEFrameBufferingMgr::AddFramePot(const char* potname) {
  CMPEFrameBufferPot* pot = nullptr;
  if (std::strcmp(potname, "MP3") == 0) pot = new CMPEMp3FrameBufferPot();
  if (std::strcmp(potname, "AAC") == 0) pot = new CMPEAacFrameBufferPot();
  if (std::strcmp(potname, "OGG") == 0) pot = new CMPEOggFrameBufferPot();
  if (pot == nullptr) {
    MPE_TRACE(0x1, "Err CMPEFrameBufferingMgr::AddFormatPot Add pot fail '%s'", potname);
    return;
  }
  auto it = FramePot.find(potname);
  if (it != FramePot.end()) {
    delete it->second;
    it->second = pot;
  } else {
    FramePot.emplace(potname, pot);
  }
  Fp = FramePot.end();
  MPE_TRACE(0x1, "CMPEFrameBufferingMgr::AddFormatPot Add '%s' pot", potname);
}

void CMPEFrameBufferingMgr::BufferTimerFunc(UNSIGNED) {
  MPE_TRACE(0x80, "BufferTimerFunc Set MB_EV_BUFFERINGMANAGE");
  MPESetEvents(T_MPEBUFFER, MB_EV_BUFFERINGMANAGE);
}

void CMPEFrameBufferingMgr::RestartTimer(UNSIGNED period) {
  NU_Control_Timer(&BufferTimer, NU_DISABLE_TIMER);
  NU_Reset_Timer(&BufferTimer, BufferTimerFunc, 1, period, NU_ENABLE_TIMER);
}

void CMPEFrameBufferingMgr::ErrorStop() {
  BufferingStatus = BM_BUFFER_STATE_STOP;
  NU_Control_Timer(&BufferTimer, NU_DISABLE_TIMER);
  MPESetEvents(T_MPEBUFFER, MB_EV_FILECLOSE);
  CMPEFrameBufferPot* pot = CurrentPot();
  pot->BufferingStop();
  pot->SetError();
}

void CMPEFrameBufferingMgr::RunningManager() {
  std::memset(&BufferTimer, 0, sizeof BufferTimer);
  NU_Create_Timer(&BufferTimer, const_cast<CHAR*>("f_timer"), BufferTimerFunc, 0, 10, 10, NU_DISABLE_TIMER);
  BufferingStatus = BM_BUFFER_STATE_STOP;
  Fp = FramePot.end();
  NU_Control_Timer(&BufferTimer, NU_DISABLE_TIMER);
  for (;;) {
    UNSIGNED got = 0;
    const STATUS rc = NU_Retrieve_Events(Group(), kRequests, NU_OR_CONSUME, &got, NU_SUSPEND);
    MPE_TRACE(0x8, "CMPEFrameBufferingMgr::RunningManager receiveEvents 0x%x", static_cast<UINT32>(got));
    CMPEFrameBufferPot* pot = CurrentPot();
    if (rc != NU_SUCCESS || pot == nullptr) {
      MPE_TRACE(0x1, "Err CMPEFrameBufferingMgr::RunningManager receive event 0x%x but pot is null.",
                static_cast<UINT32>(got));
      continue;
    }
    if (got & MB_EV_BUFFERINGINIT) {
      if (pot->BufferingInit(&BufferingFile)) {
        const UINT8 n = pot->GetPreBufferingCount();
        SWCodecSyncIndex = n;
        AudioCodecSyncIndex = static_cast<UINT16>(2 * n);
        MPE_TRACE(0x1, "Warn CMPEFrameBufferingMgr::InitBufferingManager file type %d, SWCodecIndex %d, AudioCodecIndex %d",
                  BufferingType, SWCodecSyncIndex, AudioCodecSyncIndex);
        MPESetEvents(T_MPEBUFFER, MB_EV_BUFFERINGINIT_COMPLETE);
      } else {
        MPE_TRACE(0x1, "Err RunningManager Buffering Init Fail");
        MPESetEvents(T_MPEBUFFER, MB_EV_BUFFERINGINIT_FAIL);
      }
    }
    if (got & MB_EV_BUFFERINGSTOP) {
      BufferingStatus = BM_BUFFER_STATE_STOP;
      pot->BufferingStop();
      MPESetEvents(T_MPEBUFFER, MB_EV_BUFFERINGSTOP_COMPLETE);
    }
    if ((got & MB_EV_BUFFERINGMANAGE) && BufferingStatus == BM_BUFFER_STATE_FLOW) {
      if (!ManageBuffering()) ErrorStop();
    }
    if (got & MB_EV_FILECLOSE) pot->BufferedFileClose();
    if (got & MB_EV_BUFFERINGRESTART) {
      BufferingStatus = BM_BUFFER_STATE_FLOW;
      pot->BufferingStart();
      MPESetEvents(T_MPEBUFFER, MB_EV_BUFFERINGRESTART_COMPLETE);
    }
    if ((got & MB_EV_NEWFRAME) && BufferingStatus == BM_BUFFER_STATE_FLOW) {
      if (!pot->BufferingNewFrame(&BufferedIndex)) ErrorStop();
    }
    if (got & MB_EV_EMPTYFRAME) pot->BufferingEmptyFrame(&BufferedIndex, EmptyFrameCnt);
  }
}

void CMPEFrameBufferingMgr::InitBufferingValue() {
  currentRebufferingTimming = 0;
  BufferedIndex = DecodedIndex = 0;
  SWCodecSyncIndex = AudioCodecSyncIndex = 0;
  EmptyFrameCnt = 0;
  PrevWrInterval = 0;
  CheckInterval = WrInvervalDelayCount;
  CodecSyncTime = CodecSyncIndex = 0;
  PlayedTime = 0;
  PlayClockMark = 0;
  PlayClockRuns = FALSE;
}

// The decoder starts (and the output with it when the pot's sync says so); the play clock runs
// from here, and the engine hears that pre-buffering is over.
void CMPEFrameBufferingMgr::StartCodecs(CMPEFrameBufferPot* pot) {
  ActiveSWCodec = TRUE;
  ActiveAudioCodec = pot->SWCodecSyncFunc();
  StartPlayClock();
  CodecSyncTime = static_cast<INT32>(NU_Retrieve_Clock());
  CodecSyncIndex = static_cast<INT32>(DecodedIndex);
  MPESetEvents(T_MUSICENGINE, MPE_EV_PREBUFFERING_READY);
}

void CMPEFrameBufferingMgr::StartPlayClock() {
  PlayClockMark = static_cast<INT32>(NU_Retrieve_Clock());
  PlayClockRuns = TRUE;
}

UINT32 CMPEFrameBufferingMgr::RemainingPlayTime(INT32 now, UINT32 total) {
  UINT64 heard = PlayedTime;
  if (PlayClockRuns && now > PlayClockMark) heard += static_cast<UINT32>(now - PlayClockMark);
  return heard >= total ? 0 : static_cast<UINT32>(total - heard);
}

void CMPEFrameBufferingMgr::FinishDecoding(INT32 CompleteTime, INT32 wait, UINT32 total) {
  const UINT32 rest = RemainingPlayTime(CompleteTime, total);
  // The decoder's first sound comes some time after its start (it takes its first units
  // before it plays): a rest of the song is waited for with that time on top.
  constexpr UINT32 kDecoderStart = 100;
  UINT32 left = std::max<UINT32>(wait > 0 ? static_cast<UINT32>(wait) : 0, rest == 0 ? 0 : rest + kDecoderStart);
  MPE_TRACE(0x1, "CMPEFrameBufferingMgr::FinishDecoding wait %d, play time left %u", wait, rest);
  constexpr UINT32 kSlice = 20;
  while (left > 0) {
    UNSIGNED pending = 0;
    if (NU_Retrieve_Events(Group(), MB_EV_BUFFERINGSTOP, NU_OR, &pending, NU_NO_SUSPEND) == NU_SUCCESS) {
      // A pause (or a fast move) stops the wait for the song's last sound, not the song: the
      // buffering started again finds the end again and waits for what is left then.
      if (Pausing) {
        MPE_TRACE(0x1, "CMPEFrameBufferingMgr::FinishDecoding paused with %u ms left", left);
        return;
      }
      break;
    }
    const UINT32 step = std::min(left, kSlice);
    NU_Sleep(step);
    left -= step;
  }
  MPESetEvents(T_MUSICENGINE, MPE_EV_DECODE_DONE);
}

BOOL CMPEFrameBufferingMgr::InitBufferingManager(const BFDES* aFileDes) {
  BufferingFile = *aFileDes;
  Fp = FramePot.end();
  BufferingType = BUFFERING_TYPE_FRAME;
  const char* name = nullptr;
  switch (aFileDes->Bfileinfo.FileFormat) {
    case MF_MPEG1_LAYER3:
    case MF_MPEG2_LAYER3:
    case MF_MPEG25_LAYER3:
      name = "MP3";
      break;
    case MF_AAC_ADTS:
      name = "AAC";
      break;
    case MF_AAC_ADIF:
      name = "AAC";
      BufferingType = BUFFERING_TYPE_STREAM;
      break;
    case MF_OGG:
      name = "OGG";
      BufferingType = BUFFERING_TYPE_STREAM;
      break;
    default:
      break;
  }
  if (name != nullptr) Fp = FramePot.find(name);
  if (Fp == FramePot.end()) {
    MPE_TRACE(0x1, "Err CMPEFrameBufferingMgr::InitBufferingFileInfo can't find pot Fileformat %d",
              aFileDes->Bfileinfo.FileFormat);
    return FALSE;
  }
  InitBufferingValue();
  ActiveSWCodec = ActiveAudioCodec = FALSE;
  return TRUE;
}

BOOL CMPEFrameBufferingMgr::ManageBuffering() {
  CMPEFrameBufferPot* pot = CurrentPot();
  INT32 w = static_cast<INT32>(BufferedIndex - DecodedIndex);
  MPE_TRACE(0x8, "CMPEFrameBufferingMgr::ManageBuffering w-i %d, r-i %u, bufferingtime %u", w, DecodedIndex,
            currentRebufferingTimming);
  if (pot->IsRemainBufferedFile() && BufferingStatus == BM_BUFFER_STATE_FLOW) {
    UNSIGNED period = 0;
    bool read = true;
    if (w < 0) {
      MPE_TRACE(0x1, "Err CMPEFrameBufferingMgr::ManageBuffering Buffering False w-i %u, r-i %u", BufferedIndex,
                DecodedIndex);
      if (BufferingType == BUFFERING_TYPE_STREAM) {
        NU_Sleep(1);
      } else {
        MPESetEvents(T_MPEBUFFER, MB_EV_BUFFERINGMANAGE);
      }
      return TRUE;
    }
    if (BufferingType == BUFFERING_TYPE_FRAME) {
      if (w < fewestBufferingInterval) {
        period = FastestRebufferingTime;
      } else if (w < fewerBufferingInterval) {
        period = FastRebufferingTime;
      } else if (w < stableBufferingInterval) {
        period = NormalRebufferingTime;
      } else if (w < moreBufferingInterval) {
        period = SlowRebufferingTime;
      } else {
        period = SlowestRebufferingTime;
        read = false;
      }
    } else {
      if (w < fewestBufferingIntervalForStream) {
        period = FastestRebufferingTime;
      } else if (w < fewerBufferingIntervalForStream) {
        period = NormalRebufferingTime;
      } else {
        period = IdleRebufferingTime;
        read = false;
      }
    }
    if (read) MPESetEvents(T_MPEBUFFER, MB_EV_NEWFRAME);
    if (period != currentRebufferingTimming) {
      currentRebufferingTimming = period;
      RestartTimer(period);
    }
    if (!ActiveSWCodec && BufferedIndex >= SWCodecSyncIndex) {
      StartCodecs(pot);
      MPE_TRACE(0x1, "ManageBuffering SWCodecSyncFunc ActiveSWcodec %d, syncIndex %d, BufferedIndex %u, time %d",
                ActiveSWCodec, SWCodecSyncIndex, BufferedIndex, CodecSyncTime);
    }
    if (ActiveSWCodec && !ActiveAudioCodec) {
      const INT32 now = static_cast<INT32>(NU_Retrieve_Clock());
      if (DecodedIndex >= AudioCodecSyncIndex) {
        ActiveAudioCodec = TRUE;
        pot->AudioCodecSyncFunc();
        MPE_TRACE(0x1, "ManageBuffering AudioCodecSyncIndex S-I %d, D-I %u, time %d", AudioCodecSyncIndex, DecodedIndex,
                  now);
      } else if (now - CodecSyncTime > 500 && static_cast<INT32>(DecodedIndex) == CodecSyncIndex) {
        MPE_TRACE(0x1, "Err ManageBuffering AudioCodecSyncIndex S-I %d, C-I %d, D-I %u, CurrentTime %d",
                  AudioCodecSyncIndex, CodecSyncIndex, DecodedIndex, now);
        return FALSE;
      } else if (w > 20) {
        MPE_TRACE(0x1, "Warn ManageBuffering S-t %d, D-I %u", CodecSyncTime, DecodedIndex);
      }
    }
    return TRUE;
  }
  MPE_TRACE(0x8, "CMPEFrameBufferingMgr::ManageBuffering EmptyFrameCnt %d, wrInterval %d, BufferingStatus 0x%x",
            EmptyFrameCnt, w, BufferingStatus);
  // A file of fewer units than are pre-buffered ends before the decoder was started: it starts
  // with what there is, and the output with it, since nothing more will come.
  if (!ActiveSWCodec && BufferedIndex > 0 && BufferingStatus == BM_BUFFER_STATE_FLOW) {
    StartCodecs(pot);
    return TRUE;
  }
  if (ActiveSWCodec && !ActiveAudioCodec) {
    ActiveAudioCodec = TRUE;
    pot->AudioCodecSyncFunc();
  }
  if (pot->IsNeedEmptyFrame()) {
    pot->SetRequireEmptyFrame(FALSE);
    // The last request must find all its units, so the store is padded to a whole request.
    const UINT32 u = pot->GetRequestUnits(pot->GetDecodingUnit());
    const UINT32 r = u == 0 ? 0 : BufferedIndex % u;
    if (r != 0) {
      EmptyFrameCnt = static_cast<UINT8>(u - r);
      MPE_TRACE(0x1, "CMPEFrameBufferingMgr::ManageBuffering File END Empty Frame create! Empty frame %d, Require frame %u",
                EmptyFrameCnt, r);
      MPESetEvents(T_MPEBUFFER, MB_EV_EMPTYFRAME);
    }
  }
  if (w == PrevWrInterval) {
    --CheckInterval;
    MPE_TRACE(0x8, "CMPEFrameBufferingMgr::ManageBuffering check wrInterval %d, checkInterval %d, current tick %u, rebuffering timming %u",
              w, CheckInterval, static_cast<UINT32>(NU_Retrieve_Clock()), currentRebufferingTimming);
    if (CheckInterval == 0) {
      MPE_TRACE(0x1, "Warn CMPEFrameBufferingMgr::ManageBuffering decoding is not operate! wrInterval %d, BufferingStatus %u",
                w, BufferingStatus);
      w = 0;
    }
  } else {
    CheckInterval = WrInvervalDelayCount;
  }
  PrevWrInterval = w;
  if (w <= 0 && BufferingStatus == BM_BUFFER_STATE_FLOW) {
    BufferingStatus = BM_BUFFER_STATE_STOP;
    const INT32 now = static_cast<INT32>(NU_Retrieve_Clock());
    MPE_TRACE(0x1, "CMPEFrameBufferingMgr::ManageBuffering DecodeComplete time %d", now);
    pot->DecodeComplete(now);
  } else if (currentRebufferingTimming != FastRebufferingTime) {
    MPE_TRACE(0x1, "CMPEFrameBufferingMgr::ManageBuffering File End %d, rebufferingTime %u", !pot->IsRemainBufferedFile(),
              currentRebufferingTimming);
    currentRebufferingTimming = FastRebufferingTime;
    RestartTimer(FastRebufferingTime);
  }
  return TRUE;
}

BOOL CMPEFrameBufferingMgr::WaitReply(UNSIGNED bits, UNSIGNED* got) {
  *got = 0;
  return NU_Retrieve_Events(Group(), bits, NU_OR_CONSUME, got, kReplyWait) == NU_SUCCESS;
}

BOOL CMPEFrameBufferingMgr::StartBuffering() {
  BufferingStatus = BM_BUFFER_STATE_FLOW;
  MPESetEvents(T_MPEBUFFER, MB_EV_BUFFERINGINIT);
  UNSIGNED got = 0;
  if (!WaitReply(MB_EV_BUFFERINGINIT_COMPLETE | MB_EV_BUFFERINGINIT_FAIL, &got)) {
    MPE_TRACE(0x1, "Err CMPEFrameBufferingMgr::StartBuffering not receive buffering init complete");
    BufferingStatus = BM_BUFFER_STATE_STOP;
    return FALSE;
  }
  if (got & MB_EV_BUFFERINGINIT_FAIL) {
    NU_Control_Timer(&BufferTimer, NU_DISABLE_TIMER);
    BufferingStatus = BM_BUFFER_STATE_STOP;
    return FALSE;
  }
  currentRebufferingTimming = FastestRebufferingTime;
  RestartTimer(FastestRebufferingTime);
  MPESetEvents(T_MPEBUFFER, MB_EV_NEWFRAME);
  return TRUE;
}

BOOL CMPEFrameBufferingMgr::StopBuffering() {
  NU_Control_Timer(&BufferTimer, NU_DISABLE_TIMER);
  const STATUS rc = NU_Set_Events(Group(), MB_EV_BUFFERINGSTOP, NU_OR);
  if (rc != NU_SUCCESS) {
    MPE_TRACE(0x1, "Err CMPEFrameBufferingMgr::StopBuffering MB_EV_BUFFERINGSTOP Send Event Fail err %d", rc);
    return FALSE;
  }
  UNSIGNED got = 0;
  BOOL ok = TRUE;
  if (!WaitReply(MB_EV_BUFFERINGSTOP_COMPLETE, &got)) {
    MPE_TRACE(0x1, "Err CMPEFrameBufferingMgr::StopBuffering not receive buffering stop complete reason %d", 0);
    ok = FALSE;
  } else {
    NU_Control_Timer(&BufferTimer, NU_DISABLE_TIMER);
  }
  MPESetEvents(T_MPEBUFFER, MB_EV_FILECLOSE);
  return ok;
}

BOOL CMPEFrameBufferingMgr::PauseBuffering(BOOL BufferingInit) {
  NU_Control_Timer(&BufferTimer, NU_DISABLE_TIMER);
  Pausing = TRUE;
  MPESetEvents(T_MPEBUFFER, MB_EV_BUFFERINGSTOP);
  UNSIGNED got = 0;
  const BOOL replied = WaitReply(MB_EV_BUFFERINGSTOP_COMPLETE, &got);
  Pausing = FALSE;
  if (!replied) {
    MPE_TRACE(0x1, "Err CMPEFrameBufferingMgr::PauseBuffering not receive buffering stop complete");
    return FALSE;
  }
  // The decoder stops with the buffering: the clock of the play stops with it.
  if (PlayClockRuns) {
    const INT32 now = static_cast<INT32>(NU_Retrieve_Clock());
    if (now > PlayClockMark) PlayedTime += static_cast<UINT32>(now - PlayClockMark);
    PlayClockRuns = FALSE;
  }
  if (BufferingInit) {
    currentRebufferingTimming = 0;
    ActiveSWCodec = ActiveAudioCodec = FALSE;
  }
  return TRUE;
}

BOOL CMPEFrameBufferingMgr::ResumeBuffering() {
  StartPlayClock();
  currentRebufferingTimming = FastestRebufferingTime;
  RestartTimer(FastestRebufferingTime);
  MPESetEvents(T_MPEBUFFER, MB_EV_BUFFERINGRESTART);
  UNSIGNED got = 0;
  if (!WaitReply(MB_EV_BUFFERINGRESTART_COMPLETE, &got)) {
    MPE_TRACE(0x1, "Err CMPEFrameBufferingMgr::ResumeBuffering not receive buffering restart complete");
    return FALSE;
  }
  return TRUE;
}

BOOL CMPEFrameBufferingMgr::RefreshBufferingByRandomTime(UINT32 RefreshTime, BOOL StartBuffering) {
  MPE_TRACE(0x1, "RefreshBufferingByRandomTime %u", RefreshTime);
  CMPEFrameBufferPot* pot = CurrentPot();
  if (pot == nullptr || !pot->RandomPositionReBuffering(RefreshTime)) {
    MPE_TRACE(0x1, "Err RefreshBufferingByRandomTime %u", RefreshTime);
    return FALSE;
  }
  BufferedIndex = DecodedIndex = 0;
  EmptyFrameCnt = 0;
  // The decoder starts again at the new position, when it is started.
  PlayedTime = RefreshTime;
  PlayClockRuns = FALSE;
  if (StartBuffering) {
    ActiveSWCodec = ActiveAudioCodec = FALSE;
    currentRebufferingTimming = FastestRebufferingTime;
    BufferingStatus = BM_BUFFER_STATE_FLOW;
    RestartTimer(FastestRebufferingTime);
  }
  return TRUE;
}

UINT8 CMPEFrameBufferingMgr::GetFrameDecodeUnit() {
  CMPEFrameBufferPot* pot = CurrentPot();
  if (pot == nullptr) {
    MPE_TRACE(0x1, "Err CMPEFrameBufferingMgr::GetFrameDecodeUnit unknown pot");
    return 0;
  }
  return pot->GetDecodingUnit();
}

BOOL CMPEFrameBufferingMgr::DecodeExistFrame(UINT8* Dest, UINT8 frameCount) {
  CMPEFrameBufferPot* pot = CurrentPot();
  if (pot == nullptr) {
    MPE_TRACE(0x40, "Err CMPEFrameBufferingMgr::DecodeExistFrame unknown pot");
    return FALSE;
  }
  if (Dest == nullptr) {
    MPE_TRACE(0x40, "Err CMPEFrameBufferingMgr::DecodeExistFrame Dest addr is null");
    return FALSE;
  }
  // A request takes all its units or none: taking fewer would leave silence in the middle of
  // the sound, while a buffer left unfilled is asked for again once the store has caught up.
  const UINT32 need = pot->GetRequestUnits(frameCount);
  if (BufferedIndex - DecodedIndex < need) {
    MPE_TRACE(0x40, "Err CMPEFrameBufferingMgr::DecodeExistFrame exist frame less than required frame %u, %u, %u",
              BufferedIndex, DecodedIndex, need);
    return FALSE;
  }
  if (pot->DecodingFrame(&DecodedIndex, Dest, frameCount) == END_DECODE) {
    MPESetEvents(T_MPEBUFFER, MB_EV_BUFFERINGMANAGE);
  }
  return TRUE;
}

VOID MPEFrameBufferingMgr(UNSIGNED, VOID*) { CMPEFrameBufferingMgr::RunningManager(); }
