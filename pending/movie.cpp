// STAND-IN for the movie engine's play managers, first-frame functions, display and decode
// tasks. Delete this file with movie.h and movie_info.cpp when those parts merge.

#include "pending/movie.h"

#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movf.h"
#include "base/superpage.h"
#include "base/task_entries.h"
#include "pending/pending.h"

namespace {

// The play managers' stand-in: the streams and the playing time from the container, the
// stream tasks started, then the shared loop without pumping.
void PlayWithoutPumping(const char* tag) {
  UINT8 mode = 0;
  UINT32 ms = 0;
  if (!pending::ContainerStreams(Mov.vfid, &mode, &ms) || (mode & (STREAM_AUDIO | STREAM_VIDEO)) == 0) {
    LocalPlay_ErrorExit();
    return;
  }
  Mov.play_totaltime = ms;
  TheSuperPage.streamMode = mode;
  MOVF_resetHeaderMode();
  createPlayTask();
  if (mode & STREAM_VIDEO) send_msgQ(Q_SYS2VID, Sys_Video_Start, 0, 0);
  if (mode & STREAM_AUDIO) send_msgQ(Q_SYS2AUD, Sys_Audio_Start, 0, 0);
  if (mode & STREAM_TEXT) send_msgQ(Q_SYS2TXT, Sys_Text_Start, 0, 0);
  MovCtrl.runAvDecoder = 1;
  LocalPlay_EventLoop({tag, "off", 0, nullptr, nullptr, nullptr, nullptr});
}

// A decode task that decodes nothing: it takes its queue's messages, keeps the decoder state,
// and as the stream that leads (video, else audio) answers start, pause and resume and ends
// the play when the clip's time has passed.
void StreamTask(bool video) {
  const UINT32 queue = video ? Q_SYS2VID : Q_SYS2AUD;
  const UINT32 task = video ? T_VID : T_AUD;
  UINT8& decoder = video ? MovCtrl.vidDecoder : MovCtrl.audDecoder;
  UINT8& active = video ? MovSts.activeVideoStream : MovSts.activeAudioStream;
  UINT8& state = video ? MovSts.videomgrTask : MovSts.audiomgrTask;
  constexpr UNSIGNED kStep = 100;
  bool ended = false;
  for (;;) {
    const bool leads = video || (TheSuperPage.streamMode & STREAM_VIDEO) == 0;
    UNSIGNED got = 0;
    NU_Retrieve_Events(MovTaskEvents(task), EV_STREAM_MESSAGE, NU_OR_CONSUME, &got, kStep);
    if (decoder == VDEC_PLAY && leads) {
      Mov.play_laptime += kStep;
      // The sound, when there is one, plays to its own end first.
      const bool sounding = (TheSuperPage.streamMode & STREAM_AUDIO) != 0 && MovSts.activeAudioStream != 0;
      if (Mov.play_laptime >= Mov.play_totaltime && !ended && !sounding) {
        ended = true;
        MovCtrlSelfEndReq();
      }
    }
    UNSIGNED m[4], size = 0;
    while (NU_Receive_From_Queue(&GetQueueInfoPtr(queue)->queue, m, 4, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      if (size != 4 || m[0] != Sys_Message_Available) continue;
      const UINT32 c = m[1];
      if (c == (video ? Sys_Video_Start : Sys_Audio_Start)) {
        decoder = VDEC_PLAY;
        active = 1;
        state = MOVIE_TASK_RUN;
        if (leads) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_STARTC);
      } else if (c == (video ? Sys_Video_Pause : Sys_Audio_Pause)) {
        decoder = VDEC_PAUSE;
        if (leads) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_PAUSEC);
      } else if (c == (video ? Sys_Video_Restart : Sys_Audio_Restart)) {
        decoder = VDEC_PLAY;
        if (leads) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_RESUMEC);
      } else if (c == (video ? Sys_Video_Stop : Sys_Audio_Stop) || c == (video ? Sys_Video_Quit : Sys_Audio_Quit)) {
        decoder = VDEC_STOP;
        active = 0;
        state = MOVIE_TASK_END;
        for (;;) NU_Suspend_Task(NU_Current_Task_Pointer());
      }
    }
  }
}

}  // namespace

void TVoutVideoStop(int) { PendingLog("TVoutVideoStop"); }

void Asf_contents_playmgr() { PlayWithoutPumping("<<LOC_ASF>>"); }
void AVI_contents_playmgr() { PlayWithoutPumping("<<LOC_AVI>>"); }

e_MOVReturnFlag get_mp4FirstFrame(INT32, BOOL) { return MOV_RET_OK; }
e_MOVReturnFlag get_AVIFirstFrame(INT32, BOOL) { return MOV_RET_OK; }
e_MOVReturnFlag get_asfFirstFrame(INT32, BOOL) { return MOV_RET_OK; }

void MOVDisplayBlank() {}
void IG_VideoDisplayOneFrame() {}
void vTimeUpdateToCP(UINT32 ms) { VUI_SendProgressTime(ms); }

VOID videodecode_task(UNSIGNED, VOID*) { StreamTask(true); }
PENDING_TASK_ENTRY(MOVDisp_Task)

UINT32 getNextVideoEventTime() { return 0; }
int get_nextLayer() { return 0; }
