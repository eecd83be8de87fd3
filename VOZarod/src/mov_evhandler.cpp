// The movie event task "T_MOVEVHandler": turns the completion events of the engine's tasks
// into status changes and reports to the player, and paces fast forward and rewind with a
// one-shot key-frame timer, each step asked of the video task (or, for a file without video,
// moved by the audio time alone).

#include "VOZarod/src/mov_evhandler.h"

#include "VOZarod/src/vei.h"
#include "base/superpage.h"
#include "VOZarod/src/audiomgr.h"
#include "VOZarod/src/vid_task.h"
#include "VOZarod/src/movie_engine.h"

namespace {

constexpr const char* kSource = "VOZarod\\src\\mov_evhandler";

// Every completion event but EV_MOVCTRL_ENGINE_OFF: play start and the file-information call
// wait for that one, and taking it here could leave them waiting for ever.
constexpr UNSIGNED kEventMask = EV_MOVCTRL_DEC_STARTC | EV_MOVCTRL_DEC_STOPC | EV_MOVCTRL_DEC_PAUSEC |
                                EV_MOVCTRL_DEC_RESUMEC | EV_MOVCTRL_FF_STARTC | EV_MOVCTRL_DEC_EXITC |
                                EV_MOVCTRL_FF_RESUMEC | EV_MOVCTRL_GET_FIRST_FRAMEC | EV_MOVCTRL_SET_VOLUMEC |
                                EV_MOVCTRL_FASTMOVE_TIMER | EV_MOVCTRL_DEC_CODEC_STOPC |
                                EV_MOVCTRL_FASTMOVE_STOP | EV_MOVCTRL_FASTMOVE_STOP_RESTART;
constexpr UNSIGNED kStepWait = 1500;
constexpr UNSIGNED kAudioStep = 300;
constexpr INT32 kAudioStepMs = 5000;

void SetStatus(e_MOVStatusFlag s) { MovPlayerStatus(s, nullptr); }
bool HasStream(UINT8 bit) { return (TheSuperPage.streamMode & bit) != 0; }

void RestartTimer(UNSIGNED ticks) {
  NU_Control_Timer(&nu_tid_iframeplay, NU_DISABLE_TIMER);
  NU_Reset_Timer(&nu_tid_iframeplay, nu_tid_iframeplay_timer, ticks, 0, NU_ENABLE_TIMER);
}

void StopTimer() { NU_Control_Timer(&nu_tid_iframeplay, NU_DISABLE_TIMER); }

void TakeLeftovers() {
  MovTakeEvents(T_MOVEVHandler, EV_MOVCTRL_VDEC_END, 1);
  MovTakeEvents(T_MOVEVHandler, EV_MOVCTRL_FRAME_DECODED, 1);
  MovTakeEvents(T_MOVEVHandler, EV_MOVCTRL_FASTMOVE_TIMER, 1);
}

// The default step interval: the playing time spread over the key frames (AVI: over the index).
UINT32 DefaultInterval() {
  if (Mov.fileFormat == AVI_FILE) {
    return Mov.AVI.idx1ChunkCount == 0 ? 0 : Mov.play_totaltime / 10 / Mov.AVI.idx1ChunkCount * 10;
  }
  return Mov.Iframe_TotalCount == 0 ? 0 : Mov.play_totaltime / 10 / Mov.Iframe_TotalCount;
}

// One key-frame step with video: ask the tasks, wait for the decoded frame, time the next step.
void VideoStep(bool forward) {
  send_msgQ(Q_SYS2VID, forward ? Sys_Video_FastForward : Sys_Video_FastRewind, 0, 0);
  if (HasStream(STREAM_AUDIO) && MovCtrl.audDecoder != (forward ? VDEC_FF : VDEC_FR)) {
    send_msgQ(Q_SYS2AUD, forward ? Sys_Audio_FastForward : Sys_Audio_FastRewind, 0, 0);
  }
  if (HasStream(STREAM_TEXT)) send_msgQ(Q_SYS2TXT, forward ? Sys_Text_FastForward : Sys_Text_Pause, 0, 0);
  UNSIGNED got = 0;
  const STATUS s = NU_Retrieve_Events(MovTaskEvents(T_MOVEVHandler), EV_MOVCTRL_FRAME_DECODED, NU_OR_CONSUME,
                                      &got, kStepWait);
  const INT32 gap = static_cast<INT32>(Mov.videoRestartTime - Mov.prevFastmvTime);
  Mov.fastmvTimeVar = MovFastMoveInterval(DefaultInterval(), gap);
  Mov.prevFastmvTime = Mov.videoRestartTime;
  NU_Sleep(20);
  if (s == NU_SUCCESS) {
    RestartTimer(Mov.fastmvTimeVar);
  } else if (s == NU_TIMEOUT) {
    StopTimer();
    if (forward) {
      MOVLOG(KMPEG, "<<MOV_ERR>> Oops! I can't retrieve IG_EVENT_VDEC_END event for FastForeward --> %s(%d)\n",
             kSource, __LINE__);
    } else {
      MOVLOG(KMPEG, "<<MOV_ERR>> Oops! I can't retrieve IG_EVENT_VDEC_END event for FastRewind --> %s(%d)\n",
             kSource, __LINE__);
    }
  }
}

// A file without video moves by the audio time alone, 5 s per step.
void AudioStep(bool forward) {
  if (MovCtrl.audDecoder != (forward ? VDEC_FF : VDEC_FR)) {
    send_msgQ(Q_SYS2AUD, forward ? Sys_Audio_FastForward : Sys_Audio_FastRewind, 0, 0);
  }
  Mov.fastmvTimeVar = kAudioStep;
  if (forward) {
    Mov.audioRestartTime += kAudioStepMs;
    if (static_cast<UINT32>(Mov.audioRestartTime) < Mov.play_totaltime) {
      Mov.armAudioConsumeTime = static_cast<UINT32>(Mov.audioRestartTime);
      aTimeUpdateToCP(Mov.armAudioConsumeTime);
      NU_Sleep(20);
      RestartTimer(kAudioStep);
    } else {
      Mov.audioRestartTime = static_cast<INT32>(Mov.play_totaltime - 1000);
      Mov.armAudioConsumeTime = static_cast<UINT32>(Mov.audioRestartTime);
      aTimeUpdateToCP(Mov.armAudioConsumeTime);
      MovSts.fastMoveDirection = FASTMOVE_NONE;
      MovSts.IframePlay_sts = IFRAMEPLAY_LAST;
      StopTimer();
    }
  } else {
    Mov.audioRestartTime -= kAudioStepMs;
    if (Mov.audioRestartTime > 0) {
      aTimeUpdateToCP(static_cast<UINT32>(Mov.audioRestartTime));
      NU_Sleep(20);
      RestartTimer(kAudioStep);
    } else {
      Mov.audioRestartTime = 0;
      aTimeUpdateToCP(0);
      MovSts.fastMoveDirection = FASTMOVE_NONE;
      MovSts.IframePlay_sts = IFRAMEPLAY_FIRST;
      StopTimer();
    }
  }
}

void KeyFrameStep() {
  const bool streaming = MovSts.activeVideoStream == 1 || MovSts.activeAudioStream == 1;
  const bool fast_moving = Mov.lastCommand[0] == MOVCTRL_REW_START || Mov.lastCommand[0] == MOVCTRL_FF_START;
  if (!streaming || !fast_moving) {
    MovSts.IframePlay_sts = IFRAMEPLAY_STOP;
    return;
  }
  if (MovSts.fastMoveDirection != FASTMOVE_FF && MovSts.fastMoveDirection != FASTMOVE_REW) return;
  const bool forward = MovSts.fastMoveDirection == FASTMOVE_FF;
  if (HasStream(STREAM_VIDEO)) {
    VideoStep(forward);
  } else {
    AudioStep(forward);
  }
}

}  // namespace

NU_TIMER nu_tid_iframeplay;

UINT32 MovFastMoveInterval(UINT32 defaultInterval, INT32 gap) {
  UINT32 ticks = defaultInterval;
  if (gap > 0 && gap < 1000) {
    ticks = static_cast<UINT32>(static_cast<float>(defaultInterval) * (static_cast<float>(gap) / 1000.0f));
  }
  // A one-shot of no ticks would never fire: the stepping needs a few ticks at least.
  return ticks < kMinFastMoveInterval ? kMinFastMoveInterval : ticks;
}

void MOVEVHandler_HandleEvents(UNSIGNED got) {
  if (got & EV_MOVCTRL_DEC_STARTC) {
    if (Mov.lastCommand[0] == MOVCTRL_DEC_START) {
      VUI_SendPlaybackStart();
      SetStatus(MOV_STATUS_DEC_STARTC);
    } else if (Mov.lastCommand[0] == MOVCTRL_REW_RESUME || Mov.lastCommand[0] == MOVCTRL_FF_RESUME) {
      SetStatus(MOV_STATUS_DEC_STARTC);
    } else {
      MOVLOG(KMPEG, "<<MOV_EH>> Wrong event. check!! -->%s(%d)\n", kSource, __LINE__);
    }
  }
  if (got & EV_MOVCTRL_DEC_STOPC) {
    MOVLOG(KMPEG, "<<MOV>> Set status to EV_MOVCTRL_DEC_STOPC --> %s(%d)\n", kSource, __LINE__);
    MovCtrl.displayFirstFrame = 0;
    MovSts.stopKeyPress = 0;
    MovCtrl.vidDecoder = VDEC_STOP;
    VUI_SendDecodeDone();
    SetStatus(MOV_STATUS_DEC_STOPC);
  }
  if (got & EV_MOVCTRL_DEC_CODEC_STOPC) {
    if (MovPlayerStatus(MOV_STATUS_DEC_STOPC)) {
      MOVLOG(KMPEG,
             "<<MOV>> Received the EV_MOVCTRL_DEC_CODEC_STOPC. but Current state is MOV_STATUS_DEC_STOPC. So "
             "skip.--> %s(%d)\n",
             kSource, __LINE__);
    } else {
      VUI_SendProgressTime(0);
      SetStatus(MOV_STATUS_DEC_CODEC_RELEASE);
      MOVLOG(KMPEG, "<<MOV>> EV_MOVCTRL_DEC_CODEC_STOPC --> %s(%d)\n", kSource, __LINE__);
    }
  }
  if (got & EV_MOVCTRL_DEC_PAUSEC) {
    VUI_SendPauseAck();
    SetStatus(MOV_STATUS_DEC_PAUSEC);
    MOVLOG(KMPEG, "<<MOV>> Set status to EV_MOVCTRL_DEC_PAUSEC --> %s(%d)\n", kSource, __LINE__);
  }
  if (got & EV_MOVCTRL_DEC_RESUMEC) {
    VUI_SendResumeAck();
    SetStatus(MOV_STATUS_DEC_RESUMEC);
    MOVLOG(KMPEG, "<<MOV>> Set status to EV_MOVCTRL_DEC_RESUMEC --> %s(%d)\n", kSource, __LINE__);
  }
  if (got & EV_MOVCTRL_FF_STARTC) {
    VUI_SendFastMoveAck();
    SetStatus(MOV_STATUS_FF_STARTC);
    MOVLOG(KMPEG, "<<MOV>> Set status to (EV_MOVCTRL_REW_STARTC|EV_MOVCTRL_FF_STARTC) --> %s(%d)\n", kSource,
           __LINE__);
  }
  if (got & EV_MOVCTRL_GET_FIRST_FRAMEC) {
    VUI_SendFirstFrameAck();
    MovCtrl.displayFirstFrame = 1;
    SetStatus(MOV_STATUS_GET_FIRST_FRAMEC);
    MOVLOG(KMPEG,
           "<<MOV>> Set status to "
           "(EV_MOVCTRL_GET_FIRST_FRAMEC|EV_MOVCTRL_DEC_FIRST_FRAMEC|EV_MOVCTRL_GET_FILE_INFOC) --> %s(%d)\n",
           kSource, __LINE__);
  }
  if (got & EV_MOVCTRL_FF_RESUMEC) {
    MOVLOG(KMPEG, "<<MOV>> Set status to (EV_MOVCTRL_REW_RESUMEC|EV_MOVCTRL_FF_RESUMEC) --> %s(%d)\n", kSource,
           __LINE__);
    VUI_SendFastResumeAck();
    SetStatus(MOV_STATUS_FF_RESUMEC);
  }
  if (got & EV_MOVCTRL_FASTMOVE_TIMER) KeyFrameStep();
  if (got & EV_MOVCTRL_FASTMOVE_STOP) {
    StopTimer();
    TakeLeftovers();
    if (MovSts.IframePlay_sts == IFRAMEPLAY_FIRST) vTimeUpdateToCP(0);
    if (MovSts.IframePlay_sts == IFRAMEPLAY_LAST) vTimeUpdateToCP(Mov.play_totaltime);
    MovSts.fastMoveDirection = FASTMOVE_NONE;
  }
  if (got & EV_MOVCTRL_FASTMOVE_STOP_RESTART) {
    StopTimer();
    TakeLeftovers();
    MovSts.fastMoveDirection = FASTMOVE_NONE;
    if (HasStream(STREAM_VIDEO)) send_msgQ(Q_SYS2VID, Sys_Video_FastMove, static_cast<UINT32>(Mov.vplay_position), 0);
    if (HasStream(STREAM_AUDIO)) send_msgQ(Q_SYS2AUD, Sys_Audio_FastMove, static_cast<UINT32>(Mov.aplay_position), 0);
    if (HasStream(STREAM_TEXT)) send_msgQ(Q_SYS2TXT, Sys_Text_FastMove, static_cast<UINT32>(Mov.tplay_position), 0);
    const UINT8 av = TheSuperPage.streamMode & (STREAM_AUDIO | STREAM_VIDEO);
    if (av == (STREAM_AUDIO | STREAM_VIDEO)) {
      vTimeUpdateToCP(Mov.videoRestartTime);
    } else if (av == STREAM_AUDIO) {
      aTimeUpdateToCP(static_cast<UINT32>(Mov.audioRestartTime));
    }
    NU_Sleep(10);
  }
}

VOID MOVEVHandler_Task(UNSIGNED, VOID*) {
  NU_Create_Timer(&nu_tid_iframeplay, const_cast<CHAR*>("iframeplay"), nu_tid_iframeplay_timer, 0, 10, 10,
                  NU_DISABLE_TIMER);
  MOVLOG(KMPEG, "<<MOV_EH>> MOV EVENT Handler Task Start !!--> %s(%d)\n", kSource, __LINE__);
  for (;;) {
    UNSIGNED got = 0;
    if (NU_Retrieve_Events(MovTaskEvents(T_MOVEVHandler), kEventMask, NU_OR_CONSUME, &got, NU_SUSPEND) !=
        NU_SUCCESS) {
      continue;
    }
    MOVEVHandler_HandleEvents(got);
  }
}
