// The local play task: opens the movie file (here or on the modem side), recognises the
// container, runs its play manager, and closes the file when the play manager returns. Beside
// it the parts the play managers share.

#include "VOZarod/src/localplay.h"

#include <cstdlib>

#include "VOZarod/src/vei.h"
#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/src/asf_playmgr.h"
#include "VOZarod/src/avi_playmgr.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/mp4_playmgr.h"
#include "base/panic.h"
#include "base/superpage.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "VOZarod/src/movie_display.h"
#include "VOZarod/src/video_geometry.h"
#include "VOZarod/src/movie_engine.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr const char* kSource = "VOZarod\\src\\localplay";
constexpr UNSIGNED kTimerTicks = 10;
constexpr UNSIGNED kDspPoll = 10;
constexpr UNSIGNED kControlEvents = EV_LoadingToBeContinued | EV_LoadingPaused | EV_FwdStepSeeking |
                                    EV_LOCALSUSPENDREQ;

void SetLocalPlayEvent(UNSIGNED event, int line) {
  if (NU_Set_Events(MovTaskEvents(T_LOCALPLAY), event, NU_OR) != NU_SUCCESS) {
    ReportCStub(kSource, line, 0);
  }
}

void MakeTimer(NU_TIMER* timer, const char* name, VOID (*routine)(UNSIGNED)) {
  NU_Create_Timer(timer, const_cast<CHAR*>(name), routine, 0, kTimerTicks, kTimerTicks, NU_DISABLE_TIMER);
}

void SuspendSelf() {
  NU_TASK* self = NU_Current_Task_Pointer();
  ASSERT(self != nullptr);
  for (;;) NU_Suspend_Task(self);
}

// The DSP for the play, waited for at most kLocalPlayDspWait ticks: while the music engine
// holds it a play could otherwise wait for ever, and so could the player waiting for its end.
bool TakeDsp() {
  for (UNSIGNED waited = 0; LOCK_MetaSemaphore != 0; waited += kDspPoll) {
    if (waited >= kLocalPlayDspWait) return false;
    NU_Sleep(kDspPoll);
  }
  return dsplock_obtain(NU_SUSPEND, kSource, __LINE__) == NU_SUCCESS;
}

}  // namespace

NU_TIMER nu_tid_apumping, nu_tid_vpumping, nu_tid_tpumping, nu_tid_pumping;
APP_MODE MovPowerMode = POWER_Idle;
Iframe_info_t* Iframe_Info = nullptr;
// Whether this engine holds the DSP lock (the release gives back only what was taken).
bool gMovDspLocked = false;

// ---- Pump timers ----

void nu_tid_apumping_timer(UNSIGNED) { SetLocalPlayEvent(EV_ADATAPUMPING, __LINE__); }
void nu_tid_vpumping_timer(UNSIGNED) { SetLocalPlayEvent(EV_VDATAPUMPING, __LINE__); }
void nu_tid_tpumping_timer(UNSIGNED) { SetLocalPlayEvent(EV_TDATAPUMPING, __LINE__); }
void nu_tid_pumping_timer(UNSIGNED) { SetLocalPlayEvent(EV_DATAPUMPING, __LINE__); }

bool PumpTimersExist() {
  OPTION enable;
  UNSIGNED expirations, id, initial, reschedule;
  CHAR name[8];
  return NU_Timer_Information(&nu_tid_apumping, name, &enable, &expirations, &id, &initial, &reschedule) ==
         NU_SUCCESS;
}

void DeletePumpTimers() {
  for (NU_TIMER* t : {&nu_tid_apumping, &nu_tid_vpumping, &nu_tid_tpumping, &nu_tid_pumping}) {
    if (NU_Control_Timer(t, NU_DISABLE_TIMER) == NU_SUCCESS) NU_Delete_Timer(t);
  }
}

void PumpTimerReset(NU_TIMER* timer, UNSIGNED ticks) {
  // The kernel takes a new interval only together with the timer's routine.
  VOID (*routine)(UNSIGNED) = timer == &nu_tid_apumping   ? nu_tid_apumping_timer
                              : timer == &nu_tid_vpumping ? nu_tid_vpumping_timer
                              : timer == &nu_tid_tpumping ? nu_tid_tpumping_timer
                                                          : nu_tid_pumping_timer;
  NU_Control_Timer(timer, NU_DISABLE_TIMER);
  NU_Reset_Timer(timer, routine, ticks, ticks, NU_ENABLE_TIMER);
}

void PumpTimerStart(NU_TIMER* timer, UNSIGNED ticks, UNSIGNED event) {
  PumpTimerReset(timer, ticks);
  SetLocalPlayEvent(event, __LINE__);
}

void PumpTimerStop(NU_TIMER* timer) { NU_Control_Timer(timer, NU_DISABLE_TIMER); }

// ---- Power ----

int MOVCreatePower(APP_MODE power) {
  if (MovPowerMode != POWER_Idle) return 0;
  CPowerManager::getInstance()->setPowerModeState(power, true);
  MovPowerMode = power;
  MOVLOG(KMPEG, "<<LOC_MOVPOWER>> Create Power(%d)\n", static_cast<int>(power));
  return 1;
}

int MOVReleasePower() {
  if (MovPowerMode == POWER_Idle) return 0;
  CPowerManager::getInstance()->setPowerModeState(MovPowerMode, false);
  MovPowerMode = POWER_Idle;
  MOVLOG(KMPEG, "<<LOC_MOVPOWER>> Release Power\n");
  return 1;
}

int MOVChangePower(APP_MODE power) {
  if (MovPowerMode == power || MovPowerMode == POWER_Idle) return 0;
  MOVReleasePower();
  return MOVCreatePower(power);
}

// ---- The I-frame table, error ends, readers ----

void Free_Iframe_info() {
  if (Iframe_Info == nullptr) return;
  std::free(Iframe_Info);
  Iframe_Info = nullptr;
}

void MOV_VidTask_errEnd() {
  MOVLOG(KMPEG, "<<MOV>> VideoTask is stoped for some reason(error!!) -->%s(%d)\n", kSource, __LINE__);
  MovCtrlErrEndReq();
  MovCtrl.vidDecoder = VDEC_STOP;
  MovSts.activeVideoStream = 0;
  MovSts.videomgrTask = MOVIE_TASK_END;
  SuspendSelf();
}

void MOV_AudTask_errEnd() {
  MOVLOG(KMPEG, "<<MOV>> AudioTask is stoped for some reason(error!!) -->%s(%d)\n", kSource, __LINE__);
  MovCtrlErrEndReq();
  MovCtrl.audDecoder = VDEC_STOP;
  MovSts.activeAudioStream = 0;
  MovSts.audiomgrTask = MOVIE_TASK_END;
  SuspendSelf();
}

int readFromBuffer(const UINT8* HBuffer, int length) {
  if (HBuffer == nullptr) return 0;
  UINT32 value = 0;
  for (int i = 0; i < length; ++i) value = value << 8 | HBuffer[i];
  return static_cast<int>(value);
}

UINT32 CHARtoLONG(const UINT8* ptr) {
  return bytes::Be32(ptr);
}

// ---- Stream tasks ----

void createPlayTask() {
  if (TheSuperPage.streamMode & STREAM_VIDEO) {
    CreateQueue(Q_SYS2VID);
    CreateTask(T_VID, 1);
    MovSts.videomgrTask = MOVIE_TASK_CREATE;
    NU_Sleep(1);
  }
  if (TheSuperPage.streamMode & STREAM_AUDIO) {
    forceQueueCreate(Q_SYS2AUD);
    CreateTask(T_AUD, 1);
    MovSts.audiomgrTask = MOVIE_TASK_CREATE;
    NU_Set_Events(MovTaskEvents(T_AUD), 0x200, NU_OR);  // the audio decoder's set-up
    NU_Sleep(1);
  }
  if (TheSuperPage.streamMode & STREAM_TEXT) {
    CreateQueue(Q_SYS2TXT);
    CreateTask(T_TXT, 1);
    MovSts.textmgrTask = MOVIE_TASK_CREATE;
    NU_Sleep(1);
  }
}

// ---- The play managers' shared loop ----

void LocalPlay_ErrorExit() {
  TheSuperPage.streamMode = 0;
  g_cp.audioCodec = NO_AUDIO;
  g_cp.vidCodec = NO_VIDEO;
  MovCtrlErrEndReq();
}

void LocalPlay_EventLoop(const PlayManagerLoop& loop) {
  MovSts.localplayTask = MOVIE_TASK_RUN;
  // A stop completed while an earlier play was buffering must not keep this play's from
  // completing.
  MovSts.stopInBuffering = 0;
  for (;;) {
    UNSIGNED got = 0;
    NU_Retrieve_Events(MovTaskEvents(T_LOCALPLAY), kControlEvents | loop.pumpEvents, NU_OR_CONSUME, &got,
                       NU_SUSPEND);
    if (MovCtrl.pmpPower == 0) break;
    if (got & EV_LOCALSUSPENDREQ) {
      MovSts.localplayTask = MOVIE_TASK_STOP;
      MOVLOG(KMPEG, "%s EV_LOCALSUSPENDREQ received from xxx --> %s(%d)\n", loop.tag, kSource, __LINE__);
      if (MovCtrl.pmpPower == 1) MovCtrl.pmpPower = 0;
    }
    // A stop before the decoders started has nobody else to complete it.
    if (Mov.lastCommand[1] == MOVCTRL_DEC_STOP && MovSts.stopInBuffering == 0) {
      if (MovCtrl.runAvDecoder != 1) Mov.lastCommand[1] = MOVCTRL_NONE;
      MOVLOG(KMPEG, "%s Received stop command while buffering. Send event to update the status --> %s(%d)\n",
             loop.tag, kSource, __LINE__);
      MovSts.stopInBuffering = 1;
      MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_STARTC);
    }
    if (got & EV_LoadingPaused) {
      if (loop.stopTimers != nullptr) loop.stopTimers();
      MOVLOG(KMPEG, "%s EV_LoadingPaused received from xxx --> %s(%d)\n", loop.tag, kSource, __LINE__);
      MovSts.localplayTask = MOVIE_TASK_PAUSE;
    } else if (got & EV_LoadingToBeContinued) {
      if (loop.startTimers != nullptr) loop.startTimers();
      MovSts.localplayTask = MOVIE_TASK_RUN;
    } else if (got & EV_FwdStepSeeking) {
      if (loop.seek != nullptr) loop.seek();
    } else if ((got & loop.pumpEvents) != 0 && loop.pump != nullptr) {
      loop.pump(got & loop.pumpEvents);
    }
  }
  MOVLOG(KMPEG, "%s pmp is %s.  LocalPlay_Task will be suspended !!--> %s(%d)\n", loop.tag, loop.offWord,
         kSource, __LINE__);
  if (loop.stopTimers != nullptr) loop.stopTimers();
  if (MovCtrl.displayFirstFrame) IG_VideoDisplayOneFrame(PTR_TO_U32(MovPtr.decodedFirstFrame));
  MovSts.endReason = MOV_SELF_END;
}

// ---- The task ----

VOID LocalPlay_Task(UNSIGNED, VOID*) {
  MovPowerMode = POWER_Idle;
  MOVCreatePower(POWER_MPEG4Dec);
  TheSuperPage.streamMode = 0;
  g_cp.audioCodec = NO_AUDIO;
  g_cp.vidCodec = NO_VIDEO;

  gMovDspLocked = TakeDsp();
  if (!gMovDspLocked) {
    MOVLOG(KMPEG | KERROR, "<<LOC_LOCALPLAY_ERR>> The DSP is busy! Stop Localplay Task. \n");
    VUI_SetError(MOV_RET_ERR_UNKNOWN);
    MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
    MovCtrlErrEndReq();
    MovSts.localplayTask = MOVIE_TASK_END;
    SuspendSelf();
  }

  MOVLOG(KMPEG, "<<LOC_LOCALPLAY>> LocalPlay_Task start ");
  DeletePumpTimers();  // a task deleted before its release left them behind
  MakeTimer(&nu_tid_apumping, "a_mode", nu_tid_apumping_timer);
  MakeTimer(&nu_tid_vpumping, "v_mode", nu_tid_vpumping_timer);
  MakeTimer(&nu_tid_tpumping, "t_mode", nu_tid_tpumping_timer);
  MakeTimer(&nu_tid_pumping, "avi_mode", nu_tid_pumping_timer);

  MOVLOG(KMPEG, "<<LOC_LOCALPLAY>> fileName : %s (0x%x)\n", MovFileName(), PTR_TO_U32(Mov.FName));
  MOVDisplayBlank();

  bool opened = MOVF_init() == 0;
  if (!opened) {
    MOVLOG(KMPEG | KERROR, "<<LOC_LOCALPLAY_ERR>> File operation init fail! Stop Localplay Task. \n");
  } else {
    MOVLOG(KMPEG, "<<LOC_LOCALPLAY>> fileLocation:%d(CP:0,AP:1), fileType:%d\n", Mov.bLocalFile, Mov.fileType);
    Mov.vfid = MOVF_open(Mov.FName, 0, Mov.bLocalFile ? TRUE : FALSE, Mov.fsize, Mov.fileType, MOVF_VIDEO);
    if (Mov.vfid < 0) {
      MOVLOG(KMPEG | KERROR, "<<LOC_LOCALPLAY_ERR>> File open fail! Stop Localplay Task. \n");
      opened = false;
    }
  }
  if (!opened) {
    MOVF_close(Mov.vfid);
    VUI_SetError(MOV_RET_FILE_BROKEN);
    MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
    MovCtrlErrEndReq();
    MovSts.localplayTask = MOVIE_TASK_END;
    SuspendSelf();
  }

  Mov.afid = Mov.vfid;
  MOVF_setHeaderMode();
  switch (get_container_info(Mov.vfid)) {
    case MP4_FILE:
      MOVLOG(KMPEG, "<<LOC_LOCALPLAY>> MPEG4 file format\n");
      Mov.fileFormat = MP4_FILE;
      Mp4_contents_playmgr();
      break;
    case ASF_FILE:
      MOVLOG(KMPEG, "<<LOC_LOCALPLAY>> ASF file format\n");
      Mov.fileFormat = ASF_FILE;
      Asf_contents_playmgr();
      break;
    case AVI_FILE:
      MOVLOG(KMPEG, "<<LOC_LOCALPLAY>> AVI file format\n");
      Mov.fileFormat = AVI_FILE;
      AVI_contents_playmgr();
      break;
    default:
      MOVLOG(KMPEG | KERROR, "<<LOC_LOCALPLAY_ERR>> Unknown File Format!!-->%s(%d)\n", kSource, __LINE__);
      VUI_SetError(MOV_RET_UNKNOWNFORMAT);
      MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
      MovCtrlErrEndReq();
      break;
  }

  MOVLOG(KMPEG, "<<LOC_LOCALPLAY>>LocalPlay_Task end");
  if (Mov.MP4.Meta_data != nullptr) {
    delete[] Mov.MP4.Meta_data;
    Mov.MP4.Meta_data = nullptr;
  }
  Free_Iframe_info();
  MOVF_close(Mov.vfid);
  if (Mov.bLocalFile && Mov.MP4.AFOpen == 1) MOVF_close(Mov.afid);
  MOVLOG(KMPEG, "<<LOC_LOCALPLAY>> File closed\n");
  NU_Sleep(10);
  MovSts.localplayTask = MOVIE_TASK_END;
  SuspendSelf();
}
