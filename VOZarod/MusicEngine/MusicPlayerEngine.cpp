// The music engine's playback: the task "T_MUSICENGINE" with what happens during a play (first
// data, end of decoding, buffering errors, fast-move steps, time reports, the start check, the
// fade-in), the control operations callers start through the MEI_ layer, and the power mode
// around a play.

#include <cstring>

#include "VOZarod/MusicEngine/MPEFrameBufferingMgr.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/DspAlgs/hdi.h"
#include "VOZarod/MMCodecMgr/MMCodecManager.h"
#include "base/base/panic.h"
#include "base/base/platform.h"
#include "base/base/state.h"
#include "base/task_entries.h"
#include "drivers/GIO/gio.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/power/power_manager.h"

UINT32 CMusicPlayerEngine::PauseUnderFastMoveState = MPE_STATE_IDLE;
BOOL CMusicPlayerEngine::FastMoveunderPause = FALSE;
UINT32 CMusicPlayerEngine::FastMoveTime = 0;
BOOL CMusicPlayerEngine::SetStartACK = FALSE;
BOOL CMusicPlayerEngine::SendStartACK = FALSE;
UINT8 CMusicPlayerEngine::PowerModevalue = 0;
CTimeUpdater CMusicPlayerEngine::MPETimeUpdater;
NU_TIMER CMusicPlayerEngine::nu_FastMove_timer;
NU_TIMER CMusicPlayerEngine::nu_StateCheck_timer;
NU_SEMAPHORE CMusicPlayerEngine::sp_MPECommand;

namespace {

constexpr UINT32 MPE_FASTMOVE_SHIFT_INTERVAL = 5000;
constexpr UNSIGNED MPE_FASTMOVE_TIMER_INTERVAL = 300;
constexpr UNSIGNED MPE_STATE_CHECK_TIME = 1500;
constexpr UNSIGNED kEngineEvents = 0x1317;
constexpr UINT32 kFastStates = MPE_STATE_FASTFORWARDING | MPE_STATE_FASTREWINDING;
constexpr USHORT kPowerPins[] = {10, 11, 12, 16};

CMMCodecMgr* Codec() { return CMMCodecMgr::GetCodecMgr(); }
CAudioManager* Audio() { return CAudioManager::pSelf; }
MUInterface* Listener() {
  ASSERT(CMusicPlayerEngine::MusicUICBPtr != nullptr);
  return CMusicPlayerEngine::MusicUICBPtr;
}

}  // namespace

void CMusicPlayerEngine::Obtain() {
  const STATUS rc = NU_Obtain_Semaphore(&sp_MPECommand, NU_SUSPEND);
  ASSERT(rc == NU_SUCCESS);
}

void CMusicPlayerEngine::Release() {
  const STATUS rc = NU_Release_Semaphore(&sp_MPECommand);
  ASSERT(rc == NU_SUCCESS);
}

BOOL CMusicPlayerEngine::ObtainForEvent() {
  const STATUS rc = NU_Obtain_Semaphore(&sp_MPECommand, 4000);
  if (rc != NU_SUCCESS) {
    MPE_TRACE(0x1, "Err CMusicPlayerEngine obtain semaphore fail!! %d", rc);
    ASSERT(rc == NU_SUCCESS);
    return FALSE;
  }
  return TRUE;
}

UINT8 CMusicPlayerEngine::GetTimeUpdaterBase() {
  const MFFORMAT f = MPEFileDes.Bfileinfo.FileFormat;
  return f == MF_AAC_ADIF || f == MF_OGG ? TIMER_BASE : DTS_BASE;
}

void CMusicPlayerEngine::SendCurrentTime() {
  if (MusicUICBPtr != nullptr) MusicUICBPtr->MUI_SendCurrentTime(MPETimeUpdater.GetCurrentTime());
}

void CMusicPlayerEngine::CheckStateTFunc(UNSIGNED) { MPESetEvents(T_MUSICENGINE, MPE_EV_CHECK_STATE); }
void CMusicPlayerEngine::FastMoveFunc(UNSIGNED) { MPESetEvents(T_MUSICENGINE, MPE_EV_FAST_MOVE); }

void CMusicPlayerEngine::PowerModeControl(BOOL IsBegin, const BFDES* d) {
  MPE_TRACE(0x4, "Warn PowerModeControl IsBegin %d, PowerModevalue %d", IsBegin, PowerModevalue);
  CPowerManager* pm = CPowerManager::getInstance();
  if (IsBegin) {
    const int arm = d->IsAPfileFlag ? 0 : 1;
    const int dsp = (d->Bfileinfo.FileFormat == MF_OGG) + (d->Bfileinfo.Bitrate >= 192000) + (d->CVBRFlag != 0);
    APP_MODE mode = POWER_MP3Dec;
    if (dsp == 0 && arm == 1) mode = POWER_MP3Dec_ARM_MORE;
    if (dsp != 0) mode = POWER_MP3Dec_ARMDSP_HIGH;
    if (d->PlayCodecType == MPE_ARMCODEC) mode = POWER_FULL;
    for (USHORT pin : kPowerPins) DM320_GIO_SetMode(pin, eDM320_GIO_MODE_FUNCTION1);
    if (pm != nullptr) pm->setPowerModeState(mode, true);
    if (mode == POWER_MP3Dec) TheState = SYSTEM_MUSIC_ON;
    MPE_TRACE(0x1, "PowerModeControl ArmCheck %d, DspCheck %d, mode %d", arm, dsp, mode);
    PowerModevalue = static_cast<UINT8>(mode);
    return;
  }
  // Nothing was taken: a start that failed before the play's power mode.
  if (PowerModevalue == 0) return;
  if (pm != nullptr) pm->setPowerModeState(static_cast<APP_MODE>(PowerModevalue), false);
  if (PowerModevalue == POWER_MP3Dec) TheState = SYSTEM_MUSIC_OFF;
  for (USHORT pin : kPowerPins) {
    DM320_GIO_SetMode(pin, eDM320_GIO_MODE_GENERAL_OUTPUT);
    DM320_GIO_BitClear(pin);
  }
  PowerModevalue = 0;
}

// ---- The engine task ----

void CMusicPlayerEngine::EngineTask() {
  std::memset(&nu_FastMove_timer, 0, sizeof nu_FastMove_timer);
  std::memset(&nu_StateCheck_timer, 0, sizeof nu_StateCheck_timer);
  std::memset(&sp_MPECommand, 0, sizeof sp_MPECommand);
  STATUS rc = NU_Create_Timer(&nu_FastMove_timer, const_cast<CHAR*>("MPE_FASTMOVE_TIMER"), FastMoveFunc, 1, 1,
                              MPE_FASTMOVE_TIMER_INTERVAL, NU_DISABLE_TIMER);
  ASSERT(rc == NU_SUCCESS);
  NU_Reset_Timer(&nu_FastMove_timer, FastMoveFunc, 1, MPE_FASTMOVE_TIMER_INTERVAL, NU_DISABLE_TIMER);
  rc = NU_Create_Timer(&nu_StateCheck_timer, const_cast<CHAR*>("MPE_STATE_TIMER"), CheckStateTFunc, 1,
                       MPE_STATE_CHECK_TIME, MPE_STATE_CHECK_TIME, NU_DISABLE_TIMER);
  ASSERT(rc == NU_SUCCESS);
  NU_Reset_Timer(&nu_StateCheck_timer, CheckStateTFunc, MPE_STATE_CHECK_TIME, MPE_STATE_CHECK_TIME, NU_DISABLE_TIMER);
  rc = NU_Create_Semaphore(&sp_MPECommand, const_cast<CHAR*>("MPEComm"), 1, NU_FIFO);
  ASSERT(rc == NU_SUCCESS);
  NU_EVENT_GROUP* group = &GetSysInfoPtr(T_MUSICENGINE)->evGrp;
  for (;;) {
    UNSIGNED got = 0;
    rc = NU_Retrieve_Events(group, kEngineEvents, NU_OR_CONSUME, &got, NU_SUSPEND);
    if (rc != NU_SUCCESS) {
      MPE_TRACE(0x1, "Err CMusicPlayerEngine receive events fail %d", rc);
      continue;
    }
    MPE_TRACE(0x10, "CMusicPlayerEngine::EngineTask receiveEvents 0x%x", static_cast<UINT32>(got));
    if ((got & MPE_EV_PREBUFFERING_READY) && SetStartACK) {
      SendStartACK = TRUE;
      if (MusicUICBPtr != nullptr) MusicUICBPtr->MUI_SendPlayStart();
      SetStartACK = FALSE;
    }
    if (got & MPE_EV_DECODE_DONE) {
      const BOOL held = ObtainForEvent();
      if (CurrentMPEngineState == MPE_STATE_IDLE) {
        MPE_TRACE(0x1, "Warn CMusicPlayerEngine DecodeDone processing ignore IDLE state 0x%x", CurrentMPEngineState);
        if (held) Release();
        const UNSIGNED rest = got & ~(MPE_EV_PREBUFFERING_READY | MPE_EV_DECODE_DONE);
        if (rest != 0) {
          MPE_TRACE(0x1, "Warn CMusicPlayerEngine DecodeDone processing remain Events 0x%x", static_cast<UINT32>(rest));
          NU_Set_Events(group, rest, NU_OR);
        }
        continue;
      }
      HandleDecodeDone();
      if (held) Release();
    }
    if (got & MPE_EV_BUFFERING_ERROR) {
      const BOOL held = ObtainForEvent();
      SendStartACK = TRUE;
      SetStartACK = FALSE;
      if (MusicUICBPtr != nullptr) MusicUICBPtr->MUI_SetError(MERROR_FILEBUFFRING);
      if (CurrentMPEngineState == MPE_STATE_IDLE) {
        MPE_TRACE(0x1, "Warn CMusicPlayerEngine Error processing ignore IDLE state 0x%x", CurrentMPEngineState);
        if (held) Release();
        const UNSIGNED rest = got & (MPE_EV_FAST_MOVE | MPE_EV_SEND_CUR_TIME | MPE_EV_CHECK_STATE | MPE_EV_FADE_IN_TIMER);
        if (rest != 0) {
          MPE_TRACE(0x1, "Warn CMusicPlayerEngine Error processing remain Events 0x%x", static_cast<UINT32>(rest));
          NU_Set_Events(group, rest, NU_OR);
        }
        continue;
      }
      HandleBufferingError();
      if (held) Release();
    }
    if (got & MPE_EV_FAST_MOVE) {
      const UINT32 before = FastMoveTime;
      if (CurrentMPEngineState == MPE_STATE_FASTFORWARDING) {
        FastMoveTime += MPE_FASTMOVE_SHIFT_INTERVAL;
        if (FastMoveTime > MPEFileDes.Bfileinfo.TotalPlayTime) FastMoveTime = MPEFileDes.Bfileinfo.TotalPlayTime;
        MPE_TRACE(0x1, "Event MPE_EV_FAST_MOVE FF FastMoveTime %u, time Interval %u, newMovetime %u", before,
                  MPE_FASTMOVE_SHIFT_INTERVAL, FastMoveTime);
      } else if (CurrentMPEngineState == MPE_STATE_FASTREWINDING) {
        FastMoveTime = FastMoveTime > MPE_FASTMOVE_SHIFT_INTERVAL ? FastMoveTime - MPE_FASTMOVE_SHIFT_INTERVAL : 0;
        MPE_TRACE(0x1, "Event MPE_EV_FAST_MOVE REW FastMoveTime %u, time Interval %u, newMovetime %u", before,
                  MPE_FASTMOVE_SHIFT_INTERVAL, FastMoveTime);
      } else {
        MPE_TRACE(0x1, "CMusicPlayerEngine::EngineTask state error 0x%x", CurrentMPEngineState);
        continue;
      }
      MPETimeUpdater.UpdateCurTime(FastMoveTime);
    }
    if ((got & MPE_EV_SEND_CUR_TIME) &&
        (CurrentMPEngineState & (MPE_STATE_PLAYING | MPE_STATE_FASTFORWARDING | MPE_STATE_FASTREWINDING)) != 0) {
      SendCurrentTime();
    }
    if ((got & MPE_EV_FADE_IN_TIMER) && Audio() != nullptr) Audio()->FadeInTimerEvent();
    if (got & MPE_EV_CHECK_STATE) {
      NU_Control_Timer(&nu_StateCheck_timer, NU_DISABLE_TIMER);
      MPE_TRACE(0x1, "Warn Check Start Ack %d", SendStartACK);
    }
  }
}

void CMusicPlayerEngine::HandleDecodeDone() {
  if (!SetMPEngineState(MPE_STATE_STOP)) {
    MPE_TRACE(0x1, "Warn CMusicPlayerEngine DecodeDone processing ignore STOP state 0x%x", CurrentMPEngineState);
  }
  SendStartACK = TRUE;
  SetStartACK = FALSE;
  MPETimeUpdater.StopUpdate();
  CMPEFrameBufferingMgr::StopBuffering();
  if (Audio() != nullptr) {
    Audio()->Stop();
    Audio()->SetGainForEQ(0);
  }
  if (CMMCodecMgr::IsCodecLoaded()) Codec()->StopCodec();
  Codec()->ExitMediaCodec();
  PowerModeControl(FALSE, &MPEFileDes);
  NU_Control_Timer(&nu_FastMove_timer, NU_DISABLE_TIMER);
  SetMPEngineState(MPE_STATE_IDLE);
  if (MusicUICBPtr != nullptr) MusicUICBPtr->MUI_SendDecodeDone();
}

void CMusicPlayerEngine::HandleBufferingError() {
  if (!SetMPEngineState(MPE_STATE_STOP)) {
    MPE_TRACE(0x1, "CMusicPlayerEngine Buffering Error processing ignore STOP state 0x%x", CurrentMPEngineState);
  }
  MPETimeUpdater.StopUpdate();
  if (Audio() != nullptr) Audio()->Stop();
  if (CMMCodecMgr::IsCodecLoaded()) Codec()->StopCodec();
  Codec()->ExitMediaCodec();
  PowerModeControl(FALSE, &MPEFileDes);
  NU_Control_Timer(&nu_FastMove_timer, NU_DISABLE_TIMER);
  if (!SetMPEngineState(MPE_STATE_IDLE)) {
    MPE_TRACE(0x1, "CMusicPlayerEngine Buffering Error processing ignore IDLE state 0x%x", CurrentMPEngineState);
  }
}

// ---- Control operations ----

void CMusicPlayerEngine::UndoStart(BOOL buffering) {
  MPETimeUpdater.StopUpdate();
  if (buffering) CMPEFrameBufferingMgr::StopBuffering();
  Codec()->ExitMediaCodec();
  if (Audio() != nullptr) Audio()->Stop();
}

BOOL CMusicPlayerEngine::StartPlay(const t_char* filename, INT32 filesize) {
  Obtain();
  if (!SetMPEngineState(MPE_STATE_PLAYING)) {
    MPE_TRACE(0x1, "Warn CMusicPlayerEngine::StartPlay START state ignored 0x%x", CurrentMPEngineState);
    Release();
    return TRUE;
  }
  SetStartACK = TRUE;
  MPEGetPlayFileDescription(filename, static_cast<UINT32>(filesize), &MPEFileDes);
  BOOL failed = FALSE;
  if (MPEFileDes.Bfileinfo.PRes == 0) {
    MPE_TRACE(0x1, "Err CMusicPlayerEngine::StartPlay not exist file info '%s'", "");
    failed = TRUE;
  } else {
    PowerModeControl(TRUE, &MPEFileDes);
    if (!CMPEFrameBufferingMgr::InitBufferingManager(&MPEFileDes)) {
      MPE_TRACE(0x1, "Err CMusicPlayerEngine::StartPlay can't Init Buffering Manager FileFormat %d",
                MPEFileDes.Bfileinfo.FileFormat);
      SetStartACK = FALSE;
      failed = TRUE;
    } else {
      if (Audio() != nullptr) {
        Audio()->SetSampleFreq(static_cast<int>(MPEFileDes.Bfileinfo.SampleRate));
        Audio()->SetMute(true);
        Audio()->Play(AUDIO_CONTENT_MUSIC);
      }
      MPETimeUpdater.InitNewUpdater(GetTimeUpdaterBase(), MPEFileDes.Bfileinfo.TotalPlayTime);
      const CCodecAudDecodeType type(CMPEFileInfoMgr::GetCodecType(), MPEFileDes.Bfileinfo.Channel,
                                     MPEFileDes.Bfileinfo.SampleRate, MPEFileDes.Bfileinfo.Bitrate,
                                     CMPEFrameBufferingMgr::DecodeExistFrame);
      if (!Codec()->InitMediaCodec(type)) {
        // Nothing may keep running for a play that will not start: the buffering is not
        // started and the audio path and decoder job are given back.
        MPE_TRACE(0x1, "Err CMusicPlayerEngine::StartPlay Init Codec fail!");
        UndoStart(FALSE);
        failed = TRUE;
      } else if (!CMPEFrameBufferingMgr::StartBuffering()) {
        MPE_TRACE(0x1, "Err CMusicPlayerEngine::StartPlay start Buffering fail!");
        UndoStart(TRUE);
        failed = TRUE;
      }
      if (!failed && Audio() != nullptr) Audio()->AmpPowerOn();
    }
  }
  ASSERT(MusicUICBPtr != nullptr);
  if (!failed) {
    NU_Control_Timer(&nu_StateCheck_timer, NU_DISABLE_TIMER);
    NU_Reset_Timer(&nu_StateCheck_timer, CheckStateTFunc, MPE_STATE_CHECK_TIME, MPE_STATE_CHECK_TIME, NU_ENABLE_TIMER);
    SendStartACK = FALSE;
    SetStartACK = TRUE;
  } else {
    PowerModeControl(FALSE, &MPEFileDes);
    if (MusicUICBPtr != nullptr) MusicUICBPtr->MUI_SetError(MERROR_FILEBUFFRING);
    SetMPEngineState(MPE_STATE_IDLE);
  }
  FastMoveunderPause = FALSE;
  PauseUnderFastMoveState = CurrentMPEngineState;
  Release();
  // A start that failed has been reported through the listener too; the caller may stop
  // waiting for the play at once.
  return !failed;
}

BOOL CMusicPlayerEngine::StopPlay() {
  SetStartACK = FALSE;
  Obtain();
  if (!SetMPEngineState(MPE_STATE_STOP)) {
    MPE_TRACE(0x1, "Warn CMusicPlayerEngine::StopPlay STOP state ignored 0x%x", CurrentMPEngineState);
    Release();
    return TRUE;
  }
  BOOL ok = TRUE;
  MPETimeUpdater.StopUpdate();
  CMPEFrameBufferingMgr::StopBuffering();
  if (Audio() != nullptr) {
    Audio()->Stop();
    Audio()->SetGainForEQ(0);
  }
  // A play stopped before its decoder was first started has nothing on the DSP to stop.
  if (CMMCodecMgr::IsCodecLoaded() && !Codec()->StopCodec()) {
    MPE_TRACE(0x1, "Err CMusicPlayerEngine::StopPlay codec stop fail");
    ok = FALSE;
  }
  if (!Codec()->ExitMediaCodec()) {
    MPE_TRACE(0x1, "Err CMusicPlayerEngine::StopPlay exit stop fail");
    ok = FALSE;
  }
  NU_Control_Timer(&nu_StateCheck_timer, NU_DISABLE_TIMER);
  NU_Control_Timer(&nu_FastMove_timer, NU_DISABLE_TIMER);
  SetMPEngineState(MPE_STATE_IDLE);
  MUInterface* ui = Listener();
  PowerModeControl(FALSE, &MPEFileDes);
  if (ui != nullptr) {
    if (ok) {
      ui->MUI_SendDecodeDone();
    } else {
      ui->MUI_SetError(MERROR_EXITCODEC);
    }
  }
  Release();
  return ok;
}

BOOL CMusicPlayerEngine::Pause() {
  Obtain();
  if (!SetMPEngineState(MPE_STATE_PAUSE)) {
    MPE_TRACE(0x1, "Warn CMusicPlayerEngine::Pause PAUSE state ignored 0x%x", CurrentMPEngineState);
    Release();
    return TRUE;
  }
  if (PrevStateForFastMove & kFastStates) {
    NU_Control_Timer(&nu_FastMove_timer, NU_DISABLE_TIMER);
    PauseUnderFastMoveState = PrevStateForFastMove;
    MPE_TRACE(0x1, "Err CMusicPlayerEngine::Pause set FastMove state");
  } else {
    PauseUnderFastMoveState = MPE_STATE_PAUSE;
  }
  MUInterface* ui = Listener();
  if (Audio() != nullptr) Audio()->SetMute(true);
  MPETimeUpdater.StopUpdate();
  CMPEFrameBufferingMgr::PauseBuffering(FALSE);
  if (CMMCodecMgr::IsCodecLoaded() && !Codec()->StopCodec()) {
    MPE_TRACE(0x1, "Err CMusicPlayerEngine::Pause codec stop fail");
    if (ui != nullptr) ui->MUI_SetError(MERROR_STOPCODEC);
    SetMPEngineState(MPE_STATE_IDLE);
    Release();
    return FALSE;
  }
  if (ui != nullptr) ui->MUI_SendPauseAck();
  Release();
  return TRUE;
}

BOOL CMusicPlayerEngine::Resume() {
  Obtain();
  if (PauseUnderFastMoveState & MPE_STATE_FASTFORWARDING) {
    Release();
    MPE_TRACE(0x1, "Err CMusicPlayerEngine::Resume set FastRewinding");
    return ResumeFF();
  }
  if (PauseUnderFastMoveState & MPE_STATE_FASTREWINDING) {
    Release();
    MPE_TRACE(0x1, "Err CMusicPlayerEngine::Resume set FastRewinding");
    return ResumeREW();
  }
  PauseUnderFastMoveState = CurrentMPEngineState;
  MPE_TRACE(0x1, "Err CMusicPlayerEngine::Resume set current state 0x%x", CurrentMPEngineState);
  if (!SetMPEngineState(MPE_STATE_RESUME)) {
    MPE_TRACE(0x1, "Warn CMusicPlayerEngine::Resume RESUME state ignored 0x%x", CurrentMPEngineState);
    Release();
    return TRUE;
  }
  MUInterface* ui = Listener();
  CMPEFrameBufferingMgr::ResumeBuffering();
  MPETimeUpdater.RunUpdate(FOLLOW_TIME);
  BOOL ok;
  if (FastMoveunderPause) {
    Codec()->PreparePreDecodeing(CMPEFrameBufferingMgr::GetFrameDecodeUnit());
    ok = Codec()->RunCodec(TRUE);
  } else {
    ok = Codec()->RunCodec(FALSE);
  }
  if (!ok) {
    MPE_TRACE(0x1, "Err CMusicPlayerEngine::Resume codec stop fail");
    MPETimeUpdater.StopUpdate();
    CMPEFrameBufferingMgr::StopBuffering();
    if (ui != nullptr) ui->MUI_SetError(MERROR_RUNCODEC);
    if (Audio() != nullptr) Audio()->Stop();
    SetMPEngineState(MPE_STATE_IDLE);
    Release();
    return FALSE;
  }
  if (Audio() != nullptr) Audio()->SetMute(false);
  if (!SetMPEngineState(MPE_STATE_PLAYING)) {
    MPE_TRACE(0x1, "Warn CMusicPlayerEngine::Resume PLAY state ignored 0x%x", CurrentMPEngineState);
  }
  if (NeedEqSet) {
    SetEqualizerMode(CurEQMode, nullptr);
    NeedEqSet = FALSE;
  }
  if (ui != nullptr) ui->MUI_SendResumeAck();
  Release();
  return TRUE;
}

BOOL CMusicPlayerEngine::FastMove(UINT32 state) {
  const bool ff = state == MPE_STATE_FASTFORWARDING;
  const char* word = ff ? "FastForward" : "Rewind";
  SetStartACK = FALSE;
  Obtain();
  if (!SetMPEngineState(state)) {
    MPE_TRACE(0x1, ff ? "Warn CMusicPlayerEngine::FastForward FF state ignored 0x%x"
                      : "Warn CMusicPlayerEngine::Rewind REW state ignored 0x%x",
              CurrentMPEngineState);
    Release();
    return TRUE;
  }
  MUInterface* ui = Listener();
  FastMoveTime = MPETimeUpdater.GetCurrentTime();
  MPE_TRACE(0x1, "CMusicPlayerEngine::%s %u", word, FastMoveTime);
  if (PrevStateForFastMove == MPE_STATE_PAUSE) {
    FastMoveunderPause = TRUE;
    MPE_TRACE(0x1, "CMusicPlayerEngine::%s Prev state pause", word);
  } else {
    // A fast move begun while playing ends playing, whatever an earlier one begun in pause did.
    if ((PrevStateForFastMove & kFastStates) == 0) FastMoveunderPause = FALSE;
    if (Audio() != nullptr) Audio()->SetMute(true);
    if (CMMCodecMgr::IsCodecLoaded() && !Codec()->StopCodec()) {
      MPE_TRACE(0x1, "Err CMusicPlayerEngine::%s codec stop fail", word);
      if (ui != nullptr) ui->MUI_SetError(MERROR_STOPCODEC);
      SetMPEngineState(MPE_STATE_IDLE);
      Release();
      return FALSE;
    }
    CMPEFrameBufferingMgr::PauseBuffering(TRUE);
    MPETimeUpdater.StopTBaseTimer();
  }
  MPETimeUpdater.SetDirection(ff ? FOLLOW_TIME : REVERSE_TIME);
  NU_Control_Timer(&nu_FastMove_timer, NU_DISABLE_TIMER);
  NU_Reset_Timer(&nu_FastMove_timer, FastMoveFunc, 1, MPE_FASTMOVE_TIMER_INTERVAL, NU_ENABLE_TIMER);
  Codec()->InitBuffer();
  if (ui != nullptr) ui->MUI_SendFastMoveAck();
  Release();
  return TRUE;
}

BOOL CMusicPlayerEngine::ResumeFastMove(BOOL rewind) {
  const char* word = rewind ? "ResumeREW" : "ResumeFF";
  SetStartACK = FALSE;
  Obtain();
  const BOOL underPause = FastMoveunderPause;
  if (!SetMPEngineState(underPause ? MPE_STATE_PAUSE : MPE_STATE_RESUME)) {
    MPE_TRACE(0x1, "Warn CMusicPlayerEngine::%s RESUME state ignored 0x%x", word, CurrentMPEngineState);
    Release();
    return TRUE;
  }
  if (underPause) MPETimeUpdater.RunTBaseTimer();
  MUInterface* ui = Listener();
  NU_Control_Timer(&nu_FastMove_timer, NU_DISABLE_TIMER);
  PauseUnderFastMoveState = CurrentMPEngineState;
  if (!CMPEFrameBufferingMgr::RefreshBufferingByRandomTime(FastMoveTime, !underPause)) {
    MPE_TRACE(0x1, "Err CMusicPlayerEngine::%s Buffering start fail", word);
    // The play ends here: everything it holds is given back, as at any other end.
    MPETimeUpdater.StopUpdate();
    CMPEFrameBufferingMgr::StopBuffering();
    if (Audio() != nullptr) Audio()->Stop();
    if (CMMCodecMgr::IsCodecLoaded()) Codec()->StopCodec();
    Codec()->ExitMediaCodec();
    PowerModeControl(FALSE, &MPEFileDes);
    if (ui != nullptr) ui->MUI_SetError(MERROR_FILEBUFFRING);
    SetMPEngineState(MPE_STATE_IDLE);
    Release();
    return FALSE;
  }
  if (!underPause && !SetMPEngineState(MPE_STATE_PLAYING)) {
    MPE_TRACE(0x1, "Warn CMusicPlayerEngine::%s PLAY state ignored 0x%x", word, CurrentMPEngineState);
  }
  if (ui != nullptr) ui->MUI_SendFastResumeAck();
  Release();
  return TRUE;
}

// ---- What the format kits call ----

void CMusicPlayerEngine::SWCodecSync() {
  MPETimeUpdater.RunUpdate(FOLLOW_TIME);
  if (!Codec()->RunCodec(FALSE)) MPE_TRACE(0x1, "Err CMusicPlayerEngine::SWCodecSync run codec fail!!");
  MPE_TRACE(0x1, "CMusicPlayerEngine::SWCodecSync endTime %u", static_cast<UINT32>(NU_Retrieve_Clock()));
}

void CMusicPlayerEngine::SWCodecRestart() {
  MPETimeUpdater.RunUpdate(FOLLOW_TIME);
  if (!Codec()->RunCodec(TRUE)) MPE_TRACE(0x1, "Err CMusicPlayerEngine::SWCodecRestart run codec fail!!");
  MPE_TRACE(0x1, "CMusicPlayerEngine::SWCodecRestart endTime %u", static_cast<UINT32>(NU_Retrieve_Clock()));
}

void CMusicPlayerEngine::AudioCodecSync() {
  if (Audio() != nullptr) Audio()->SetMute(false);
  MPE_TRACE(0x1, "CMusicPlayerEngine::AudioCodecSync");
}

void CMusicPlayerEngine::PreDecodeToDSP(UINT8 decodeUnit) { Codec()->PreparePreDecodeing(decodeUnit); }

void CMusicPlayerEngine::SetEqualizerOnOff(BOOL Enable) {
  MPE_TRACE(0x1, "CMusicPlayerEngine::SetEqualizerOnOff %d", Enable);
  const UINT16 w = Enable ? 1 : 0;
  HDI_writeData(&w, 1, EQEnableAddr);
}

void CMusicPlayerEngine::UpdateBandEnergy() { Codec()->GetBandEnergy(); }

// ---- The MEI_ layer's playback functions ----

BOOL MEI_StartPlay(const t_char* filename, MUInterface* pMUI, INT32 filesize) {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_StartPlay \xA1\xDD");
  SendMp3StateToCp(1);
  CMusicPlayerEngine* e = CMusicPlayerEngine::GetMPEngine();
  e->SetMusicUICallbackPointer(pMUI);
  return e->StartPlay(filename, filesize);
}

BOOL MEI_StopPlay() {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_StopPlay \xA1\xDD");
  SendMp3StateToCp(0);
  CMusicPlayerEngine* e = CMusicPlayerEngine::GetMPEngine();
  const BOOL ok = e->StopPlay();
  e->ReleaseMusicUICallbackPointer();
  return ok;
}

BOOL MEI_PausePlay() {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_PausePlay \xA1\xDD");
  SendMp3StateToCp(2);
  return CMusicPlayerEngine::GetMPEngine()->Pause();
}

BOOL MEI_ResumePlay() {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_ResumePlay \xA1\xDD");
  SendMp3StateToCp(1);
  return CMusicPlayerEngine::GetMPEngine()->Resume();
}

BOOL MEI_FFPlay() {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_FFPlay \xA1\xDD");
  return CMusicPlayerEngine::GetMPEngine()->FastForward();
}

BOOL MEI_REWPlay() {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_REWPlay \xA1\xDD");
  return CMusicPlayerEngine::GetMPEngine()->Rewind();
}

BOOL MEI_ResumeFFPlay() {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_ResumeFFPlay \xA1\xDD");
  return CMusicPlayerEngine::GetMPEngine()->ResumeFF();
}

BOOL MEI_ResumeREWPlay() {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_ResumeREWPlay \xA1\xDD");
  return CMusicPlayerEngine::GetMPEngine()->ResumeREW();
}

VOID MusicPlayerEngineTask(UNSIGNED, VOID*) { CMusicPlayerEngine::GetMPEngine()->EngineTask(); }
