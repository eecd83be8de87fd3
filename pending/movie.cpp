// STAND-IN for the movie engine's audio decode task. Delete this file
// with movie.h when those parts merge.

#include "pending/movie.h"

#include "VOZarod/src/localplay.h"
#include "VOZarod/src/rx_buffers.h"
#include "VOZarod/src/movf.h"
#include "base/superpage.h"
#include "base/task_entries.h"
#include "pending/pending.h"

namespace {

// The audio task that decodes nothing: it takes its queue's messages and keeps the decoder
// state. Without video it leads: it answers start, pause and resume and ends the play when the
// clip's time has passed. With video it starts the video's clock and consumes the audio units
// as their time comes, so that the video's end finds the audio ended too.
void AudioStandIn() {
  constexpr UNSIGNED kStep = 100;
  bool ended = false;
  for (;;) {
    const bool leads = (TheSuperPage.streamMode & STREAM_VIDEO) == 0;
    UNSIGNED got = 0;
    NU_Retrieve_Events(MovTaskEvents(T_AUD), EV_STREAM_MESSAGE, NU_OR_CONSUME, &got, kStep);
    if (MovCtrl.audDecoder == VDEC_PLAY && leads) {
      Mov.play_laptime += kStep;
      if (Mov.play_laptime >= Mov.play_totaltime && !ended) {
        ended = true;
        MovCtrlSelfEndReq();
      }
    }
    if (MovCtrl.audDecoder == VDEC_PLAY && !leads) {
      while (readIndexA < writeIndexA && AudioAu(readIndexA).DTS <= getAudioPlayTS()) ++readIndexA;
      if (readIndexA >= writeIndexA && MovSts.availAFrameInFile == 0) MovSts.activeAudioStream = 0;
    }
    UNSIGNED m[4], size = 0;
    while (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_SYS2AUD)->queue, m, 4, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      if (size != 4 || m[0] != Sys_Message_Available) continue;
      const UINT32 c = m[1];
      if (c == Sys_Audio_Start) {
        MovCtrl.audDecoder = VDEC_PLAY;
        MovSts.activeAudioStream = 1;
        MovSts.audiomgrTask = MOVIE_TASK_RUN;
        if (leads) {
          MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_STARTC);
        } else {
          settingOCR();
          send_video_play_event();
        }
      } else if (c == Sys_Audio_Pause) {
        MovCtrl.audDecoder = VDEC_PAUSE;
        if (leads) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_PAUSEC);
      } else if (c == Sys_Audio_Restart) {
        MovCtrl.audDecoder = VDEC_PLAY;
        if (leads) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_RESUMEC);
      } else if (c == Sys_Audio_Stop || c == Sys_Audio_Quit) {
        MovCtrl.audDecoder = VDEC_STOP;
        MovSts.activeAudioStream = 0;
        MovSts.audiomgrTask = MOVIE_TASK_END;
        for (;;) NU_Suspend_Task(NU_Current_Task_Pointer());
      }
    }
  }
}

}  // namespace

void aTimeUpdateToCP(UINT32 ms) { VUI_SendProgressTime(ms); }

VOID audiodecode_task(UNSIGNED, VOID*) { AudioStandIn(); }
UINT32 getAudioPlayTS() { return NU_Retrieve_Clock() - Mov.OCRbase - static_cast<UINT32>(Mov.video_dts_offset); }

UINT32 getNextAudioEventTime() { return 0; }
UINT32 CommBufLen = 0;

namespace pending {
UINT32 BufferedAudioBytes() { return 0; }
void SetPcmStarted(bool) {}
}  // namespace pending
