// The movie control task "T_MOVCTRL": the only reader of "Q_MOVCTRL". It runs the engine's
// commands one at a time, each checked against the engine status: carried out, made to wait
// and tried again, or discarded. Carrying one out starts work in other tasks, whose completion
// comes back as event bits to the event task. It also hosts the camcorder's clip commands and
// owns the release that ends a play.

#include "VOZarod/src/mov_ctrl.h"

#include <cstring>

#include "VOZarod/src/vei.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_firstframe.h"
#include "VOZarod/src/rx_buffers.h"
#include "base/memory_pool.h"
#include "base/panic.h"
#include "base/state.h"
#include "base/superpage.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/video/osd.h"
#include "VOZarod/src/audio_codec_if.h"
#include "VOZarod/src/movie_engine.h"

extern bool gMovDspLocked;

namespace {

constexpr const char* kSource = "VOZarod\\src\\mov_ctrl";
constexpr UINT32 kBufferBytes = 512;
constexpr UNSIGNED kWaitTicks = 200;
constexpr UNSIGNED kFastResumeWaitTicks = 100;

// The log tag of each command's handler.
const char* TagOf(UINT8 command) {
  switch (command) {
    case MOVCTRL_DEC_START: return "MOV_CTRLSTART";
    case MOVCTRL_DEC_STOP: return "MOV_CTRLSTOP";
    case MOVCTRL_DEC_PAUSE: return "MOV_CTRLPAUSE";
    case MOVCTRL_DEC_RESUME: return "MOV_CTRLRESUME";
    case MOVCTRL_REW_START: return "MOV_CTRLREW";
    case MOVCTRL_FF_START: return "MOV_CTRLFF";
    case MOVCTRL_GET_FIRST_FRAME:
    case MOVCTRL_DEC_FIRST_FRAME: return "MOV_CTRLFIRSTFRAME";
    case MOVCTRL_REW_RESUME: return "MOV_CTRLREWRESUME";
    case MOVCTRL_FF_RESUME: return "MOV_CTRLFFRESUME";
    case MOVCTRL_DEC_SELFEND: return "MOV_CTRLSELFSTOP";
    default: return "MOV_CTRLERREND";
  }
}

template <size_t N>
bool In(e_MOVStatusFlag s, const e_MOVStatusFlag (&set)[N]) {
  for (e_MOVStatusFlag x : set) {
    if (x == s) return true;
  }
  return false;
}

e_MOVStatusFlag Status() {
  e_MOVStatusFlag s = MOV_STATUS_NULL;
  MovPlayerStatus(MOV_STATUS_NULL, &s);
  return s;
}

void SetStatus(e_MOVStatusFlag s) { MovPlayerStatus(s, nullptr); }

void RaiseEvent(UNSIGNED bits) { MOVSendEvent2Ctrl(nullptr, 0, bits); }

bool HasStream(UINT8 bit) { return (TheSuperPage.streamMode & bit) != 0; }

void Carried(UINT8 command, BOOL& rq, UINT32& ec) {
  rq = 1;
  ec = 0;
  Mov.lastCommand[0] = command;
  Mov.lastCommand[1] = MOVCTRL_NONE;
}

// The command meets a busy engine: it is dispatched again after a pause, and after
// MOVCTRL_MAX_ERR attempts it becomes an error end.
void Wait(UINT8* buf, UINT8 command, BOOL& rq, UINT32& ec) {
  rq = 0;
  Mov.lastCommand[1] = command;
  ++ec;
  if (command == MOVCTRL_DEC_SELFEND) {
    MOVLOG(KMPEG, "<<MOV_CTRLSELFSTOP>> Wait! delayed events of Previous Command(%d) --> %s(%d)\n",
           static_cast<int>(Mov.lastCommand[0]), kSource, __LINE__);
  } else {
    MOVLOG(KMPEG, "<<%s>> Wait! Previous Command(%d) is not yet completed--> %s(%d)\n", TagOf(command),
           static_cast<int>(Mov.lastCommand[0]), kSource, __LINE__);
  }
  if (ec < MOVCTRL_MAX_ERR) {
    const bool fast_resume = command == MOVCTRL_REW_RESUME || command == MOVCTRL_FF_RESUME;
    NU_Sleep(fast_resume ? kFastResumeWaitTicks : kWaitTicks);
  } else {
    buf[0] = MOVCTRL_DEC_ERREND;
    ec = 0;
  }
}

void Discard(UINT8 command, BOOL& rq, bool report) {
  rq = 1;
  Mov.lastCommand[1] = command;
  const e_MOVStatusFlag s = Status();
  const bool junk_teller = command == MOVCTRL_DEC_PAUSE || command == MOVCTRL_DEC_RESUME ||
                           command == MOVCTRL_REW_START || command == MOVCTRL_FF_START ||
                           command == MOVCTRL_REW_RESUME || command == MOVCTRL_FF_RESUME ||
                           command == MOVCTRL_GET_FIRST_FRAME || command == MOVCTRL_DEC_FIRST_FRAME;
  if (junk_teller && (s == MOV_STATUS_DEC_STOPC || s == MOV_STATUS_DEC_SELFEND || s == MOV_STATUS_DEC_ERREND)) {
    MOVLOG(KMPEG, "<<%s_ERR>> Try to stop the engine. Current Command is junk. CurState =(%d) CommandState =(%d)\n",
           TagOf(command), static_cast<int>(s), static_cast<int>(command));
  } else {
    MOVLOG(KMPEG, "<<%s_ERR>> Command corrupted !! CurState =(%d) CommandState =(%d)\n", TagOf(command),
           static_cast<int>(s), static_cast<int>(command));
  }
  if (report) VUI_SetError(MOV_RET_COMMAND_DISCARD);
}

// Runs the outcome the status table gives; true when the handler is to carry the command out.
bool Judge(UINT8* buf, UINT8 command, BOOL& rq, UINT32& ec) {
  switch (MovCtrlOutcome(command, Status())) {
    case MOVCTRL_CARRY: return true;
    case MOVCTRL_WAIT: Wait(buf, command, rq, ec); return false;
    case MOVCTRL_DISCARD_ERR: Discard(command, rq, true); return false;
    default: Discard(command, rq, false); return false;
  }
}

// Stop, self end and error end share this ending.
void EndSequence(bool error) {
  MovCtrl.pmpPower = 0;
  RaiseEvent(EV_MOVCTRL_FASTMOVE_STOP);
  if (HasStream(STREAM_AUDIO)) {
    TheAudioManager.SetMute(true);
    audio_decode_stop(g_cp.audioCodec);
  }
  if (MovSts.activeVideoStream == 1 || MovSts.activeAudioStream == 1) send_stopmsg2AVTtask();
  MovSts.availVFrameInFile = 0;
  MovSts.availAFrameInFile = 0;
  if (error) {
    MOVLOG(KMPEG, "\n<<MOV_CTRLERREND_ERR>> decoding done message to send CP -->%s(%d)\n", kSource, __LINE__);
    NU_Sleep(1);
    VUI_SetError(MOV_RET_ERR_UNKNOWN);
  }
  RaiseEvent(EV_MOVCTRL_DEC_CODEC_STOPC);
  MOVProcessReleaseAck();
  NU_Set_Events(MovTaskEvents(T_MOVEVHandler), EV_MOVCTRL_ENGINE_OFF, NU_OR);
}

bool DecoderStopped(UINT8 state) { return state == VDEC_STOP; }

}  // namespace

// ---- The status table ----

MovCtrlOutcomeKind MovCtrlOutcome(UINT8 command, e_MOVStatusFlag s) {
  using O = MovCtrlOutcomeKind;
  switch (command) {
    case MOVCTRL_DEC_START: {
      static const e_MOVStatusFlag carry[] = {MOV_STATUS_IDLE, MOV_STATUS_DEC_STOPC, MOV_STATUS_GET_FIRST_FRAMEC};
      static const e_MOVStatusFlag wait[] = {MOV_STATUS_DEC_STOP, MOV_STATUS_DEC_CODEC_RELEASE,
                                             MOV_STATUS_DEC_FIRST_FRAME, MOV_STATUS_GET_FIRST_FRAME,
                                             MOV_STATUS_DEC_EXIT, MOV_STATUS_DEC_SELFEND, MOV_STATUS_DEC_ERREND};
      return In(s, carry) ? O::MOVCTRL_CARRY : In(s, wait) ? O::MOVCTRL_WAIT : O::MOVCTRL_DISCARD_ERR;
    }
    case MOVCTRL_DEC_STOP: {
      static const e_MOVStatusFlag carry[] = {MOV_STATUS_DEC_STARTC, MOV_STATUS_FF_STARTC, MOV_STATUS_FF_RESUMEC,
                                              MOV_STATUS_DEC_PAUSEC, MOV_STATUS_DEC_RESUMEC, MOV_STATUS_IDLE,
                                              MOV_STATUS_FF_START, MOV_STATUS_REW_START};
      static const e_MOVStatusFlag wait[] = {MOV_STATUS_DEC_START, MOV_STATUS_FF_RESUME, MOV_STATUS_REW_RESUME,
                                             MOV_STATUS_DEC_PAUSE, MOV_STATUS_DEC_RESUME};
      if (s == MOV_STATUS_DEC_SELFEND) return O::MOVCTRL_SPECIAL;
      return In(s, carry) ? O::MOVCTRL_CARRY : In(s, wait) ? O::MOVCTRL_WAIT : O::MOVCTRL_DISCARD_ERR;
    }
    case MOVCTRL_DEC_PAUSE: {
      static const e_MOVStatusFlag carry[] = {MOV_STATUS_DEC_STARTC, MOV_STATUS_FF_RESUMEC, MOV_STATUS_DEC_RESUMEC};
      static const e_MOVStatusFlag wait[] = {MOV_STATUS_DEC_START, MOV_STATUS_REW_RESUME, MOV_STATUS_FF_RESUME,
                                             MOV_STATUS_DEC_RESUME, MOV_STATUS_FF_START, MOV_STATUS_REW_START};
      if (s == MOV_STATUS_FF_STARTC) return O::MOVCTRL_SPECIAL;
      return In(s, carry) ? O::MOVCTRL_CARRY : In(s, wait) ? O::MOVCTRL_WAIT : O::MOVCTRL_DISCARD_ERR;
    }
    case MOVCTRL_DEC_RESUME:
      return s == MOV_STATUS_DEC_PAUSEC ? O::MOVCTRL_CARRY
             : s == MOV_STATUS_DEC_PAUSE ? O::MOVCTRL_WAIT
                                         : O::MOVCTRL_DISCARD_ERR;
    case MOVCTRL_REW_START:
    case MOVCTRL_FF_START: {
      static const e_MOVStatusFlag carry[] = {MOV_STATUS_DEC_STARTC, MOV_STATUS_FF_RESUMEC, MOV_STATUS_DEC_RESUMEC};
      static const e_MOVStatusFlag wait[] = {MOV_STATUS_DEC_START, MOV_STATUS_FF_RESUME, MOV_STATUS_REW_RESUME,
                                             MOV_STATUS_DEC_RESUME};
      return In(s, carry) ? O::MOVCTRL_CARRY : In(s, wait) ? O::MOVCTRL_WAIT : O::MOVCTRL_DISCARD_ERR;
    }
    case MOVCTRL_GET_FIRST_FRAME:
    case MOVCTRL_DEC_FIRST_FRAME: {
      static const e_MOVStatusFlag carry[] = {MOV_STATUS_IDLE, MOV_STATUS_DEC_STOPC, MOV_STATUS_GET_FIRST_FRAMEC};
      static const e_MOVStatusFlag wait[] = {MOV_STATUS_DEC_STOP, MOV_STATUS_DEC_CODEC_RELEASE,
                                             MOV_STATUS_GET_FIRST_FRAME, MOV_STATUS_DEC_FIRST_FRAME,
                                             MOV_STATUS_GET_FILE_INFO, MOV_STATUS_DEC_EXIT};
      if (In(s, carry)) return O::MOVCTRL_CARRY;
      if (In(s, wait)) return O::MOVCTRL_WAIT;
      return s == MOV_STATUS_DEC_SELFEND || s == MOV_STATUS_DEC_ERREND ? O::MOVCTRL_DISCARD_ERR
                                                                       : O::MOVCTRL_DISCARD_SILENT;
    }
    case MOVCTRL_REW_RESUME:
    case MOVCTRL_FF_RESUME: {
      const e_MOVStatusFlag start = command == MOVCTRL_REW_RESUME ? MOV_STATUS_REW_START : MOV_STATUS_FF_START;
      if (s == MOV_STATUS_FF_STARTC || s == MOV_STATUS_DEC_PAUSEC) return O::MOVCTRL_CARRY;
      return s == start || s == MOV_STATUS_DEC_PAUSE ? O::MOVCTRL_WAIT : O::MOVCTRL_DISCARD_ERR;
    }
    case MOVCTRL_DEC_SELFEND: {
      static const e_MOVStatusFlag carry[] = {MOV_STATUS_DEC_START,  MOV_STATUS_DEC_STARTC, MOV_STATUS_DEC_PAUSEC,
                                              MOV_STATUS_DEC_RESUMEC, MOV_STATUS_FF_STARTC,  MOV_STATUS_FF_RESUMEC,
                                              MOV_STATUS_IDLE};
      static const e_MOVStatusFlag wait[] = {MOV_STATUS_DEC_PAUSE, MOV_STATUS_DEC_RESUME, MOV_STATUS_REW_START,
                                             MOV_STATUS_FF_START,  MOV_STATUS_REW_RESUME, MOV_STATUS_FF_RESUME};
      static const e_MOVStatusFlag stopping[] = {MOV_STATUS_DEC_STOP, MOV_STATUS_DEC_STOPC,
                                                 MOV_STATUS_DEC_CODEC_RELEASE};
      if (In(s, stopping)) return O::MOVCTRL_SPECIAL;
      return In(s, carry) ? O::MOVCTRL_CARRY : In(s, wait) ? O::MOVCTRL_WAIT : O::MOVCTRL_DISCARD_SILENT;
    }
    case MOVCTRL_DEC_ERREND: return O::MOVCTRL_CARRY;
    default: return O::MOVCTRL_DISCARD_SILENT;
  }
}

// ---- Entry points for the other tasks ----

int MOVSendEvent2Ctrl(const void* buffer, UINT32 cmd_size, UNSIGNED event) {
  if (buffer != nullptr && cmd_size != 0) {
    return NU_Send_To_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, const_cast<void*>(buffer), (cmd_size + 3) / 4,
                            NU_SUSPEND);
  }
  const STATUS s = NU_Set_Events(MovTaskEvents(T_MOVEVHandler), event, NU_OR);
  MOVLOG(KMPEG, "<<MOV>>  sending event(0x%x) to MP4 EventHandler(return:%d) -->%s(%d)\n",
         static_cast<unsigned>(event), static_cast<int>(s), kSource, __LINE__);
  return s;
}

int MovCtrlSelfEndReq() {
  if (MovPlayerStatus(MOV_STATUS_DEC_STOP) || MovPlayerStatus(MOV_STATUS_DEC_STOPC)) return NU_SUCCESS;
  UINT32 word = MOVCTRL_DEC_SELFEND;
  const STATUS s = NU_Send_To_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, &word, 1, NU_SUSPEND);
  if (s == NU_SUCCESS) {
    MOVLOG(KMPEG, "<<MPEG4>> Selfend Command is sent from vodlocal or vodvideo or vodaudio to T_MP4CNT task-->%s(%d)\n",
           kSource, __LINE__);
  } else {
    MOVLOG(KMPEG | KERROR,
           "<<MPEG4_ERR>> Selfend Command is NOT sent from vodlocal or vodvideo or vodaudio to T_MP4CNT task-->%s(%d)\n",
           kSource, __LINE__);
  }
  return s;
}

int MovCtrlErrEndReq() {
  UINT32 word = MOVCTRL_DEC_ERREND | 1u << 8;  // the two bytes {22, 1}
  const STATUS s = NU_Send_To_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, &word, 1, NU_SUSPEND);
  if (s == NU_SUCCESS) {
    MOVLOG(KMPEG, "<<MPEG4>> ERRend Command is sent from vodlocal or vodvideo or vodaudio to T_MP4CNT task-->%s(%d)\n",
           kSource, __LINE__);
  } else {
    MOVLOG(KMPEG | KERROR,
           "<<MPEG4_ERR>> Errend Command is NOT sent from vodlocal or vodvideo or vodaudio to T_MP4CNT task-->%s(%d)\n",
           kSource, __LINE__);
  }
  return s;
}

void nu_tid_iframeplay_timer(UNSIGNED) {
  if (NU_Set_Events(MovTaskEvents(T_MOVEVHandler), EV_MOVCTRL_FASTMOVE_TIMER, NU_OR) != NU_SUCCESS) {
    ReportCStub(kSource, __LINE__, 0);
  }
}

// ---- The release ----

void send_stopmsg2AVTtask() {
  struct Stream {
    UINT8 bit;
    UINT8* state;
    UINT32 queue, quit;
    const char* what;
  } const streams[] = {
      {STREAM_AUDIO, &MovSts.audiomgrTask, Q_SYS2AUD, Sys_Audio_Quit, "audio"},
      {STREAM_VIDEO, &MovSts.videomgrTask, Q_SYS2VID, Sys_Video_Quit, "video"},
      {STREAM_TEXT, &MovSts.textmgrTask, Q_SYS2TXT, Sys_Text_Quit, "video"},
  };
  for (const Stream& s : streams) {
    if (!HasStream(s.bit) || *s.state == MOVIE_TASK_END) continue;
    *s.state = MOVIE_TASK_STOP;
    MOVLOG(KMPEG, "<<MOVCTRL_STOPAVTASK>> Send a stop message to the %s task--> %s(%d)\n", s.what, kSource,
           __LINE__);
    send_msgQ(s.queue, s.quit, 0, 0);
    NU_Sleep(1);
  }
}

int MOVAVT_TaskKill() {
  MOVLOG(KMPEG, "<<MOV_TASKKILL>> AVT TaskKill --> %s(%d)\n", kSource, __LINE__);
  for (UINT32 count = 0; MovSts.audiomgrTask != MOVIE_TASK_END || MovSts.videomgrTask != MOVIE_TASK_END;) {
    NU_Sleep(30);
    ++count;
    MOVLOG(KMPEG, "<<MOV_TASKKILL>> Waiting to stop the AUD task and VID task.(count  %d/100)", static_cast<int>(count));
    if (count == 2 || count % 20 == 0) {
      if (MovSts.audiomgrTask != MOVIE_TASK_END && MovQueueExists(Q_SYS2AUD)) {
        MOVLOG(KMPEG, "<<MOV_TASKKILL>> Send a stop message to the audio task\n");
        send_msgQ(Q_SYS2AUD, Sys_Audio_Stop, 0, 0);
      }
      if (MovSts.videomgrTask != MOVIE_TASK_END && MovQueueExists(Q_SYS2VID)) {
        MOVLOG(KMPEG, "<<MOV_TASKKILL>> Send a stop message to the video task\n");
        send_msgQ(Q_SYS2VID, Sys_Video_Stop, 0, 0);
      }
    }
    if (count > 50) break;
  }
  MovSts.audiomgrTask = MovSts.videomgrTask = MOVIE_TASK_END;
  MOVLOG(KMPEG, "<<MOV_TASKKILL>> AUD task and VID task stop");

  for (UINT32 attempts = 0; MovSts.localplayTask != MOVIE_TASK_END;) {
    if (NU_Set_Events(MovTaskEvents(T_LOCALPLAY), EV_LOCALSUSPENDREQ, NU_OR) != NU_SUCCESS) {
      MOVLOG(KMPEG, "<<MOV_TASKKILL>> Try to kill the LocalPlay Task --> %s(%d)\n", kSource, __LINE__);
    }
    NU_Sleep(30);
    if (++attempts >= 11) {
      MovCtrl.pmpPower = 0;
      break;
    }
  }

  if (PumpTimersExist()) {
    DeletePumpTimers();
    MOVLOG(KMPEG, "<<MOV_TASKKILL>> Disable pumping timers \n");
  }
  // A stream task goes whether or not its stream is still in the mode: a stream dropped during
  // the play (sound no decoder takes) leaves its task suspended, and a task left behind would
  // keep the next play's from being created.
  if (HasStream(STREAM_AUDIO) || MovTaskExists(T_AUD) || MovQueueExists(Q_SYS2AUD)) {
    if (MovTaskExists(T_AUD)) DeleteTask(T_AUD);
    if (MovQueueExists(Q_SYS2AUD)) DeleteQueue(Q_SYS2AUD);
    MOVLOG(KMPEG, "<<MOV_TASKKILL>> Delete audio task and disable audio decoding timer \n");
  }
  if (HasStream(STREAM_VIDEO) || MovTaskExists(T_VID) || MovQueueExists(Q_SYS2VID)) {
    if (MovTaskExists(T_VID)) DeleteTask(T_VID);
    if (MovQueueExists(Q_SYS2VID)) DeleteQueue(Q_SYS2VID);
    MOVLOG(KMPEG, "<<MOV_TASKKILL>> Delete video task and disable video decoding timer \n");
  }
  // The text task and its queue go with the play too, so a later play starts with an empty
  // queue.
  if (MovTaskExists(T_TXT)) DeleteTask(T_TXT);
  if (MovQueueExists(Q_SYS2TXT)) DeleteQueue(Q_SYS2TXT);
  MovSts.textmgrTask = MOVIE_TASK_END;

  if (MovTaskExists(T_LOCALPLAY)) DeleteTask(T_LOCALPLAY);
  MovSts.localplayTask = MOVIE_TASK_END;
  if (gMovDspLocked) {
    dsplock_release(kSource, __LINE__);
    gMovDspLocked = false;
  }
  MOVLOG(KMPEG, "<<MOV_TASKKILL>> CODEC lock released! --> %s(%d)\n", kSource, __LINE__);
  return 0;
}

void MOVProcessReleaseAck() {
  MOVAVT_TaskKill();
  if (Mov.MP4.Meta_data != nullptr) {
    delete[] Mov.MP4.Meta_data;
    Mov.MP4.Meta_data = nullptr;
  }
  if (Mov.AVI.idx1DataVMPtr != nullptr) {
    VirtualFree(Mov.AVI.idx1DataVMPtr);
    Mov.AVI.idx1DataVMPtr = nullptr;
  }
  Free_Iframe_info();
  MOVReleasePower();
  MOVLOG(KMPEG, "<<MOV_PROCESSRELEASE>> powerdown --> %s(%d)\n", kSource, __LINE__);
  RaiseEvent(EV_MOVCTRL_DEC_STOPC);
  TheState = ENGINE_IDLE;
}

// ---- Command handlers ----

void Ctrl_Dec_Start(UINT8* buf, BOOL& rq, UINT32& ec) {
  if (!Judge(buf, MOVCTRL_DEC_START, rq, ec)) return;
  Carried(MOVCTRL_DEC_START, rq, ec);
  SetStatus(MOV_STATUS_DEC_START);
  MovTakeEvents(T_MOVEVHandler, EV_MOVCTRL_ENGINE_OFF, 10);
  initglobalvalue();
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  TheSuperPage.Camera.videoWindowDisable = 0;
  MovCtrl.pmpPower = 1;
  MovCtrl.displayFirstFrame = 1;
  Mov.lastCommand[0] = MOVCTRL_DEC_START;
  // Marked before the task runs: a task that fails at once marks itself ended, and that mark
  // must not be overwritten, or the release would wait for an end that already came.
  MovSts.localplayTask = MOVIE_TASK_CREATE;
  forceTaskCreate(T_LOCALPLAY);
}

void Ctrl_Dec_Stop(UINT8* buf, BOOL& rq, UINT32& ec) {
  const e_MOVStatusFlag s = Status();
  if (s == MOV_STATUS_DEC_SELFEND) {
    MOVLOG(KMPEG, "<<MOV_CTRLSTOP>> Self ending process is already running--> %s(%d)\n", kSource, __LINE__);
    rq = 1;
    ec = 0;
    Mov.lastCommand[1] = MOVCTRL_DEC_STOP;
    MovSts.stopKeyPress = 1;
    NU_Sleep(kWaitTicks);
    return;
  }
  if (!Judge(buf, MOVCTRL_DEC_STOP, rq, ec)) return;
  Carried(MOVCTRL_DEC_STOP, rq, ec);
  if (s == MOV_STATUS_FF_START || s == MOV_STATUS_REW_START) {
    MOVLOG(KMPEG, "<<MOV_CTRLSTOP>> I Frame play!(MOV_status:%d)\n", static_cast<int>(s));
    RaiseEvent(EV_MOVCTRL_FASTMOVE_STOP);
  }
  SetStatus(MOV_STATUS_DEC_STOP);
  MOVLOG(KMPEG, "<<MOV_CTRLSTOP>> First frame decoding (%d)\n", static_cast<int>(MovCtrl.displayFirstFrame));
  EndSequence(false);
}

void Ctrl_Dec_Pause(UINT8* buf, BOOL& rq, UINT32& ec) {
  if (MovCtrl.pmpPower == 0) {
    VUI_SetError(MOV_RET_COMMAND_DISCARD);
    rq = 1;
    return;
  }
  if (Status() == MOV_STATUS_FF_STARTC) {
    MOVLOG(KMPEG, "<<MOV_CTRLPAUSE>> Pause in FF/REW (MOV_status:%d)--> %s(%d)\n", static_cast<int>(Status()),
           kSource, __LINE__);
    SetStatus(MOV_STATUS_DEC_PAUSE);
    rq = 1;
    ec = 0;
    RaiseEvent(EV_MOVCTRL_FASTMOVE_STOP);
    RaiseEvent(EV_MOVCTRL_DEC_PAUSEC);
    return;
  }
  if (!Judge(buf, MOVCTRL_DEC_PAUSE, rq, ec)) return;
  Carried(MOVCTRL_DEC_PAUSE, rq, ec);
  SetStatus(MOV_STATUS_DEC_PAUSE);
  const bool audio = HasStream(STREAM_AUDIO), video = HasStream(STREAM_VIDEO);
  const bool nothing_to_pause = (audio || video) &&
                                ((DecoderStopped(MovCtrl.audDecoder) && MovSts.activeVideoStream != 1) ||
                                 (DecoderStopped(MovCtrl.vidDecoder) && MovSts.activeAudioStream != 1));
  if (nothing_to_pause) {
    VUI_SetError(MOV_RET_COMMAND_DISCARD);
    SetStatus(MOV_STATUS_DEC_PAUSEC);
    return;
  }
  if (audio) {
    if (!DecoderStopped(MovCtrl.audDecoder)) {
      send_msgQ(Q_SYS2AUD, Sys_Audio_Pause, 0, 0);
      MOVLOG(KMPEG, "<<MOV_CTRLPAUSE>>  send_msgQ -> Sys_Audio_pause-->%s(%d)\n", kSource, __LINE__);
    } else if (!video) {
      VUI_SetError(MOV_RET_COMMAND_DISCARD);
      SetStatus(MOV_STATUS_DEC_PAUSEC);
      return;
    }
  }
  if (video) {
    if (!DecoderStopped(MovCtrl.vidDecoder)) {
      send_msgQ(Q_SYS2VID, Sys_Video_Pause, 0, 0);
      MOVLOG(KMPEG, "<<MOV_CTRLPAUSE>>  send_msgQ -> Sys_Video_pause-->%s(%d)\n", kSource, __LINE__);
    } else if (!audio) {
      VUI_SetError(MOV_RET_COMMAND_DISCARD);
      SetStatus(MOV_STATUS_DEC_PAUSEC);
      return;
    }
  }
  if (HasStream(STREAM_TEXT)) send_msgQ(Q_SYS2TXT, Sys_Text_Pause, 0, 0);
  NU_Set_Events(MovTaskEvents(T_LOCALPLAY), EV_LoadingPaused, NU_OR);
}

void Ctrl_Dec_Resume(UINT8* buf, BOOL& rq, UINT32& ec) {
  if (MovCtrl.pauseBuffering == 1) {
    Discard(MOVCTRL_DEC_RESUME, rq, true);
    return;
  }
  if (!Judge(buf, MOVCTRL_DEC_RESUME, rq, ec)) return;
  Carried(MOVCTRL_DEC_RESUME, rq, ec);
  SetStatus(MOV_STATUS_DEC_RESUME);
  if (MovSts.activeVideoStream != 1 && MovSts.activeAudioStream != 1) {
    VUI_SetError(MOV_RET_COMMAND_DISCARD);
    SetStatus(MOV_STATUS_DEC_RESUMEC);
    return;
  }
  const bool audio = HasStream(STREAM_AUDIO), video = HasStream(STREAM_VIDEO);
  if (audio) {
    if (!DecoderStopped(MovCtrl.audDecoder)) {
      Mov.aplay_position = static_cast<INT32>(AudioAu(readIndexA).DTS / 1000);
      send_msgQ(Q_SYS2AUD, Sys_Audio_Restart, static_cast<UINT32>(Mov.aplay_position), 0);
      MOVLOG(KMPEG, "<<MOV_CTRLRESUME>> Send Sys_Audio_Restart command to Audiodecode task\n");
    } else if (!video) {
      VUI_SetError(MOV_RET_COMMAND_DISCARD);
      SetStatus(MOV_STATUS_DEC_RESUMEC);
      MOVLOG(KMPEG, "<<MOV_CTRLRESUME>> Cancel Sys_Audio_Restart commad\n");
      return;
    }
  }
  if (video) {
    if (!DecoderStopped(MovCtrl.vidDecoder)) {
      Mov.vplay_position = static_cast<INT32>(VideoAu(readIndex).DTS / 1000);
      send_msgQ(Q_SYS2VID, Sys_Video_Restart, static_cast<UINT32>(Mov.vplay_position), 0);
      MOVLOG(KMPEG, "<<MOV_CTRLRESUME>> Send Sys_Video_Restart command to Videodecode task\n");
    } else if (!audio) {
      VUI_SetError(MOV_RET_COMMAND_DISCARD);
      SetStatus(MOV_STATUS_DEC_RESUMEC);
      MOVLOG(KMPEG, "<<MOV_CTRLRESUME>> Cancel Sys_Video_Restart commad\n");
      return;
    }
  }
  if (HasStream(STREAM_TEXT)) {
    Mov.tplay_position = static_cast<INT32>(TextAu(readIndexT).DTS / 1000);
    send_msgQ(Q_SYS2TXT, Sys_Text_Restart, 0, 0);
  }
  if (!DecoderStopped(MovCtrl.audDecoder) || !DecoderStopped(MovCtrl.vidDecoder)) {
    NU_Set_Events(MovTaskEvents(T_LOCALPLAY), EV_LoadingToBeContinued, NU_OR);
  } else {
    VUI_SetError(MOV_RET_COMMAND_DISCARD);
    SetStatus(MOV_STATUS_DEC_RESUMEC);
  }
}

namespace {

void FastMoveStart(UINT8 command, UINT8* buf, BOOL& rq, UINT32& ec) {
  const bool rew = command == MOVCTRL_REW_START;
  if (MovCtrl.pmpPower == 0) {
    rq = 1;
    return;
  }
  if (!MovCtrl.seekable) {
    rq = 1;
    Mov.lastCommand[1] = command;
    VUI_SendFastMoveAck();
    MOVLOG(KMPEG, rew ? "<<MOV_CTRLREW>> seekable flag false -->%s(%d)\n" : "<<MOV_CTRLFF>> seekable flag false -->%s(%d)\n",
           kSource, __LINE__);
    return;
  }
  if (!Judge(buf, command, rq, ec)) return;
  Carried(command, rq, ec);
  SetStatus(rew ? MOV_STATUS_REW_START : MOV_STATUS_FF_START);
  Mov.videoRestartTime = Mov.prevDTS;
  MovTakeEvents(T_MOVEVHandler, EV_MOVCTRL_VDEC_END, 1);
  MovTakeEvents(T_MOVEVHandler, EV_MOVCTRL_FRAME_DECODED, 1);
  NU_Set_Events(MovTaskEvents(T_LOCALPLAY), EV_LoadingPaused, NU_OR);
  // The last audio unit consumed; before any was read, the first one.
  const UINT32 entry = readIndexA == 0 ? 0 : readIndexA == 1 ? 1 : readIndexA - 1;
  Mov.audioRestartTime = static_cast<INT32>(AudioAu(entry).DTS);
  Mov.Index_Chunkcount = static_cast<INT32>(Mov.AVI.idxMarkerV);
  if (DecoderStopped(MovCtrl.audDecoder) || DecoderStopped(MovCtrl.vidDecoder)) {
    SetStatus(MOV_STATUS_DEC_STARTC);
    VUI_SetError(MOV_RET_COMMAND_DISCARD);
    Mov.lastCommand[1] = command;
    return;
  }
  if ((TheSuperPage.streamMode & (STREAM_AUDIO | STREAM_VIDEO)) == STREAM_AUDIO) {
    RaiseEvent(EV_MOVCTRL_REW_STARTC);
  }
  MovSts.IframePlay_sts = IFRAMEPLAY_PLAY;
  MovSts.fastMoveDirection = rew ? FASTMOVE_REW : FASTMOVE_FF;
  NU_Control_Timer(&nu_tid_iframeplay, NU_DISABLE_TIMER);
  NU_Reset_Timer(&nu_tid_iframeplay, nu_tid_iframeplay_timer, 150, 0, NU_ENABLE_TIMER);
}

void FastMoveResume(UINT8 command, UINT8* buf, BOOL& rq, UINT32& ec) {
  const bool rew = command == MOVCTRL_REW_RESUME;
  if (!MovCtrl.seekable) {
    const UINT32 start = rew ? MOVCTRL_REW_START : MOVCTRL_FF_START;
    if (Mov.lastCommand[1] == start || Mov.lastCommand[1] == command) {
      rq = 1;
      VUI_SendFastResumeAck();
      Mov.lastCommand[1] = command;
      return;
    }
  }
  if (!rew && MovSts.IframePlay_sts == IFRAMEPLAY_LAST) {
    for (int polls = 0; MovSts.fastMoveDirection != FASTMOVE_NONE && polls < 10; ++polls) NU_Sleep(20);
    rq = 1;
    ec = 0;
    Mov.lastCommand[1] = MOVCTRL_FF_RESUME;
    VUI_SetError(MOV_RET_COMMAND_DISCARD);
    MovCtrlSelfEndReq();
    return;
  }
  if (!Judge(buf, command, rq, ec)) return;
  Carried(command, rq, ec);
  SetStatus(rew ? MOV_STATUS_REW_RESUME : MOV_STATUS_FF_RESUME);
  RaiseEvent(EV_MOVCTRL_FASTMOVE_STOP_RESTART);
}

void FirstFrame(UINT8 command, UINT8* buf, BOOL& rq, UINT32& ec) {
  if (!Judge(buf, command, rq, ec)) return;
  const bool get = command == MOVCTRL_GET_FIRST_FRAME;
  SetStatus(get ? MOV_STATUS_GET_FIRST_FRAME : MOV_STATUS_DEC_FIRST_FRAME);
  rq = 1;
  ec = 0;
  initglobalvalue();
  Mov.lastCommand[0] = command;
  Mov.lastCommand[1] = MOVCTRL_NONE;
  if (get && (Mov.par_info.dispWidth == 0 || Mov.par_info.dispHeight == 0)) {
    Mov.par_info.dispWidth = Mov.par_info.dispHeight = 44;
  }
  MOVF_init();
  Mov.vfid = MOVF_open(Mov.FName, 0, Mov.bLocalFile, Mov.fsize, Mov.fileType, MOVF_VIDEO);
  UINT8 result = MOV_RET_OK;
  if (Mov.vfid < 0) {
    result = MOV_RET_FILE_READERR;
    if (get) {
      MOVLOG(KMPEG, "<<MOV_CTRLFIRSTFRAME_ERR>> Can not open file !!\n");
    } else {
      MOVLOG(KMPEG, "<<MOV_CTRLFIRSTFRAME_ERR>> Can not open file !!--> %s(%d)\n", kSource, __LINE__);
    }
  } else {
    MOVF_setHeaderMode();
    switch (get_container_info(Mov.vfid)) {
      case UNRECOGNIZED_FILE:
        result = MOV_RET_UNKNOWNFORMAT;
        if (get) {
          MOVLOG(KMPEG, "<<MOV_CTRLFIRSTFRAME_ERR>> Unkonw file format !! \n");
        } else {
          MOVLOG(KMPEG, "<<MOV_CTRLFIRSTFRAME_ERR>> Unkonw file format !! --> %s(%d)\n", kSource, __LINE__);
        }
        break;
      case MP4_FILE: result = get_mp4FirstFrame(Mov.vfid, get); break;
      case AVI_FILE: result = get_AVIFirstFrame(Mov.vfid, get); break;
      case ASF_FILE: result = get_asfFirstFrame(Mov.vfid, get); break;
      default: result = MOV_RET_FILE_READERR; break;
    }
  }
  if (result != MOV_RET_OK) VUI_SetError(result);
  MOVF_close(Mov.vfid);
  MovCtrl.displayFirstFrame = 0;
  RaiseEvent(EV_MOVCTRL_GET_FIRST_FRAMEC);
}

}  // namespace

void Ctrl_Rew_Start(UINT8* buf, BOOL& rq, UINT32& ec) { FastMoveStart(MOVCTRL_REW_START, buf, rq, ec); }
void Ctrl_FF_Start(UINT8* buf, BOOL& rq, UINT32& ec) { FastMoveStart(MOVCTRL_FF_START, buf, rq, ec); }
void Ctrl_Rew_Resume(UINT8* buf, BOOL& rq, UINT32& ec) { FastMoveResume(MOVCTRL_REW_RESUME, buf, rq, ec); }
void Ctrl_FF_Resume(UINT8* buf, BOOL& rq, UINT32& ec) { FastMoveResume(MOVCTRL_FF_RESUME, buf, rq, ec); }
void Ctrl_Get_First_frame(UINT8* buf, BOOL& rq, UINT32& ec, UINT32) {
  FirstFrame(MOVCTRL_GET_FIRST_FRAME, buf, rq, ec);
}
void Ctrl_Dec_First_frame(UINT8* buf, BOOL& rq, UINT32& ec, UINT32) {
  FirstFrame(MOVCTRL_DEC_FIRST_FRAME, buf, rq, ec);
}

void Ctrl_Dec_Selfend(UINT8* buf, BOOL& rq, UINT32& ec) {
  if (MovCtrlOutcome(MOVCTRL_DEC_SELFEND, Status()) == MOVCTRL_SPECIAL) {
    MOVLOG(KMPEG, "<<MOV_CTRLSELFSTOP>> Stoping process is already running--> %s(%d)\n", kSource, __LINE__);
    rq = 1;
    ec = 0;
    Mov.lastCommand[1] = MOVCTRL_DEC_SELFEND;
    MovSts.stopKeyPress = 1;
    NU_Sleep(kWaitTicks);
    return;
  }
  if (!Judge(buf, MOVCTRL_DEC_SELFEND, rq, ec)) return;
  Carried(MOVCTRL_DEC_SELFEND, rq, ec);
  SetStatus(MOV_STATUS_DEC_SELFEND);
  MovCtrl.displayFirstFrame = 1;
  EndSequence(false);
}

void Ctrl_Dec_Errend(UINT8*, BOOL& rq, UINT32& ec) {
  Carried(MOVCTRL_DEC_ERREND, rq, ec);
  SetStatus(MOV_STATUS_DEC_ERREND);
  EndSequence(true);
}

// ---- The task ----

namespace {
MovieClipRecorder gClipRecorder = {};
void Recorder(void (*step)()) {
  if (step != nullptr) step();
}
}  // namespace

void MOVCTRL_InstallClipRecorder(const MovieClipRecorder& recorder) { gClipRecorder = recorder; }

VOID MOVCTRL_Task(UNSIGNED, VOID*) {
  QUEINFO* q = CreateQueue(Q_MOVCTRL);
  Recorder(gClipRecorder.dropIncomplete);
  SetStatus(MOV_STATUS_IDLE);
  Mov.lastCommand[0] = Mov.lastCommand[1] = MOVCTRL_NONE;
  MovSts.stopKeyPress = 0;
  MovCtrl.vidDecoder = VDEC_INIT;

  alignas(4) UINT8 buf[kBufferBytes];
  std::memset(buf, 0, sizeof buf);
  VEI_ChangeScreenMode(VEI_SCREEN_ORIGINAL);
  MOVLOG(KMPEG, "<<MOV>> VideoPlayer Control Task Start !!--> %s(%d)\n", kSource, __LINE__);

  BOOL receive_queue = 1;
  UINT32 err_count = 0;
  UNSIGNED size = 0;
  for (;;) {
    if (receive_queue) {
      size = 0;
      if (NU_Receive_From_Queue(&q->queue, buf, kBufferBytes / 4, &size, NU_SUSPEND) != NU_SUCCESS || size == 0) {
        continue;
      }
    }
    MOVLOG(KMPEG, "<<MOV>> Receiving command -->%s(%d)\n", kSource, __LINE__);
    switch (buf[0]) {
      case MOVCTRL_CLIP_START:
        DBG_LINE(KCAM, "[CAM] :: Video Start :: Time(%d)", static_cast<int>(NU_Retrieve_Clock()));
        TheState = ENGINE_CAMCORDER_START;
        Recorder(gClipRecorder.start);
        break;
      case MOVCTRL_CLIP_STOP:
        DBG_LINE(KCAM, "[CAM] :: Video Stop :: Time(%d)", static_cast<int>(NU_Retrieve_Clock()));
        Recorder(gClipRecorder.stop);
        TheState = ENGINE_CAMCORDER_STOP;
        break;
      case MOVCTRL_CLIP_PAUSE:
        DBG_LINE(KCAM, "[CAM] :: Video Pause ::");
        Recorder(gClipRecorder.pause);
        break;
      case MOVCTRL_CLIP_RESUME:
        DBG_LINE(KCAM, "[CAM] :: Video Resume ::");
        Recorder(gClipRecorder.resume);
        break;
      case MOVCTRL_CLIP_KILL:
        DBG_LINE(KCAM, "[CAM] :: Video Kill ::");
        Recorder(gClipRecorder.kill);
        break;
      case MOVCTRL_DEC_START:
        TheState = ENGINE_VIDEO;
        Ctrl_Dec_Start(buf, receive_queue, err_count);
        break;
      case MOVCTRL_DEC_STOP: Ctrl_Dec_Stop(buf, receive_queue, err_count); break;
      case MOVCTRL_DEC_PAUSE: Ctrl_Dec_Pause(buf, receive_queue, err_count); break;
      case MOVCTRL_DEC_RESUME: Ctrl_Dec_Resume(buf, receive_queue, err_count); break;
      case MOVCTRL_REW_START: Ctrl_Rew_Start(buf, receive_queue, err_count); break;
      case MOVCTRL_FF_START: Ctrl_FF_Start(buf, receive_queue, err_count); break;
      case MOVCTRL_GET_FIRST_FRAME: Ctrl_Get_First_frame(buf, receive_queue, err_count, size * 4); break;
      case MOVCTRL_DEC_FIRST_FRAME: Ctrl_Dec_First_frame(buf, receive_queue, err_count, size * 4); break;
      case MOVCTRL_REW_RESUME: Ctrl_Rew_Resume(buf, receive_queue, err_count); break;
      case MOVCTRL_FF_RESUME: Ctrl_FF_Resume(buf, receive_queue, err_count); break;
      case MOVCTRL_DEC_SELFEND: Ctrl_Dec_Selfend(buf, receive_queue, err_count); break;
      case MOVCTRL_DEC_ERREND:
        Ctrl_Dec_Errend(buf, receive_queue, err_count);
        NU_Reset_Queue(&q->queue);  // nothing queued behind an error end is still meant
        break;
      default: receive_queue = 1; break;
    }
  }
}
