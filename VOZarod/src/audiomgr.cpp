// "T_AUD", the movie audio decode task.

#include "VOZarod/src/audiomgr.h"

#include "VOZarod/src/vei.h"
#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/ig_frameaudio.h"
#include "VOZarod/DspAlgs/maf.h"
#include "VOZarod/MMCodecMgr/MMCodecManager.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/audio_codec_if.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/rx_buffers.h"
#include "base/superpage.h"
#include "drivers/GIO/gio.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/power/power_manager.h"
#include "VOZarod/src/vid_task.h"
#include "VOZarod/src/codec_if.h"
#include "platform/nucleus/nucleus.h"

namespace {

constexpr const char* kSource = "VOZarod\\src\\Audiomgr";
constexpr UINT8 ADEC_DRAIN = 10;  // every unit handed on; the end timer runs
constexpr UNSIGNED kWaitEvents = EV_AUD_DECODE | EV_STREAM_MESSAGE | EV_AUD_INIT | EV_AUD_END;

NU_TIMER nu_tid_ad;
NU_TIMER nu_tid_adend;
bool gTimersCreated = false;
// The rest of the drain a pause kept (ticks).
UINT32 remainTime = 0;
// Counts down the ticks after an A/V resynchronisation in which the clock is compensated.
INT32 gResyncCountdown = 0;
UINT8 AVI_bufferInit = 0;

UINT8& State() { return MovCtrl.audDecoder; }
NU_EVENT_GROUP* Events() { return MovTaskEvents(T_AUD); }
UINT32 Now() { return NU_Retrieve_Clock(); }
bool AudioOnly() { return (TheSuperPage.streamMode & (STREAM_AUDIO | STREAM_VIDEO)) == STREAM_AUDIO; }
bool HasVideo() { return (TheSuperPage.streamMode & STREAM_VIDEO) != 0; }
CAudioManager* Audio() { return CAudioManager::pSelf; }
void Mute(bool on) {
  if (Audio() != nullptr) Audio()->SetMute(on);
}

bool IsDspCodec(UINT8 c) { return c == AAC_CODEC || c == MP3_CODEC || c == GSMAMR_CODEC; }
// The ARM decoders this task drives (the ones the PCM road has decoders for).
bool IsArmCodec(UINT8 c) {
  return c == ARM_AAC_CODEC || c == ARM_MP3_CODEC || c == ARM_WMA_CODEC || c == ARM_AC3_CODEC || c == ARM_OGG_CODEC ||
         c == ARM_PCM_CODEC;
}
// ARM-decoded codecs whose play time follows the PCM queued rather than the clock.
bool ArmClocked(UINT8 c) { return (c == ARM_AAC_CODEC || (c >= ARM_MP3_CODEC && c <= ARM_PCM_CODEC)) && c != ARM_WMA_CODEC; }

// One-shot: disable, then reset with the delay and no reschedule, enabled.
void Arm(NU_TIMER* t, VOID (*routine)(UNSIGNED), UINT32 ticks) {
  if (!gTimersCreated) return;
  NU_Control_Timer(t, NU_DISABLE_TIMER);
  NU_Reset_Timer(t, routine, ticks == 0 ? 1 : ticks, 0, NU_ENABLE_TIMER);
}

void Disable(NU_TIMER* t) {
  if (gTimersCreated) NU_Control_Timer(t, NU_DISABLE_TIMER);
}

void CreateTimers() {
  // A timer left from an earlier play goes first: the kernel knows whether it exists.
  for (NU_TIMER* t : {&nu_tid_ad, &nu_tid_adend}) {
    if (NU_Control_Timer(t, NU_DISABLE_TIMER) == NU_SUCCESS) NU_Delete_Timer(t);
  }
  NU_Create_Timer(&nu_tid_ad, const_cast<CHAR*>("ad_mode"), nu_tid_ad_timer, 0, 10, 10, NU_DISABLE_TIMER);
  NU_Create_Timer(&nu_tid_adend, const_cast<CHAR*>("adend_mode"), nu_tid_adend_timer, 0, 10, 10, NU_DISABLE_TIMER);
  gTimersCreated = true;
}

void TakeEvents(UNSIGNED bits) {
  UNSIGNED got = 0;
  NU_Retrieve_Events(Events(), bits, NU_OR_CONSUME, &got, NU_NO_SUSPEND);
}

// The media time (ms) of the sound heard, from the PCM queued behind the unit at the read
// index (ARM road).
INT32 ArmHeardTime() {
  const UINT32 queued = (gFAI.nBufferedPacket + gFAI.CommBufLen * FAI_FullTransferBuffers()) >> 12;
  return static_cast<INT32>(AudioAu(readIndexA).DTS) - static_cast<INT32>(queued * Mov.defaultAudioDispTime);
}

// The codec is not played: the movie goes on without sound. A file whose only stream is this
// sound has nothing left to start or end its play, so it ends at once with an error the player
// shows (the error end also releases the engine) instead of waiting for a start that never
// comes. `keep_codec` leaves the codec as the play manager chose it.
void StopUnplayedAudio(bool keep_codec) {
  const bool nothing_else = !HasVideo();
  TheSuperPage.streamMode &= static_cast<UINT8>(~STREAM_AUDIO);
  if (!keep_codec) g_cp.audioCodec = NO_AUDIO;
  if (nothing_else) {
    MOVLOG(0x20, "<<AUD_ERR>> Nothing else to play: the play ends\n");
    MOV_AudTask_errEnd();
  }
  MovSts.activeAudioStream = 0;
  State() = VDEC_STOP;
  MovSts.audiomgrTask = MOVIE_TASK_END;
  for (;;) NU_Suspend_Task(NU_Current_Task_Pointer());
}

void Initialise() {
  MOVLOG(0x20, "<<AUD_INIT>> audiodecode init start!! --> %s(%d)\n", kSource, __LINE__);
  MovCtrl.initialBufferingAAC = 0;
  State() = VDEC_READY;
  CreateTimers();
  const UINT8 c = g_cp.audioCodec;
  const UINT32 rate = g_cp.audSampleRate;
  // A rate the decoders do not take is a codec the phone does not play: no sound, the
  // picture goes on.
  if (rate > 48000 && c != NO_AUDIO) {
    MOVLOG(0x20, "<<AUD_ERR>>Not yet implemented \n");
    StopUnplayedAudio(false);
  }
  const UINT8 index = get_audio_FsIndex(rate);
  const UINT32 frame = AudioFrameDuration(c, rate, audioType);
  if (IsDspCodec(c) && frame != 0) {
    DSP_AUDIO_decode_init(c, index, rate, static_cast<UINT8>(g_cp.audNumChannels));
  } else if (IsArmCodec(c) && frame != 0) {
    ARM_AUDIO_decode_init(c, index, rate, static_cast<UINT8>(g_cp.audNumChannels));
  } else if (c == NO_AUDIO || c > ARM_PCM_CODEC) {
    MOVLOG(0x20, "<<AUD>> No Audio\n");
    TheSuperPage.streamMode &= static_cast<UINT8>(~STREAM_AUDIO);
    g_cp.audioCodec = NO_AUDIO;
    return;
  } else if (c >= ARM_AAC_CODEC && c != ARM_MP2_CODEC && c != ARM_BSAC_CODEC) {
    // An ARM decoder this build does not carry: the codec stays as the play manager chose it,
    // the movie plays without sound.
    MOVLOG(0x20, "<<AUD_ERR>>Not yet implemented \n");
    StopUnplayedAudio(true);
  } else {
    MOVLOG(0x20, "<<AUD_ERR>>Not yet implemented \n");
    StopUnplayedAudio(false);
  }
  Mov.defaultAudioDispTime = frame;
  if (c != MP3_CODEC) Mov.gAudioIntervalTime = (c == GSMAMR_CODEC ? 160000.0f : 1024000.0f) / static_cast<float>(rate);
  gAudioDispTime = frame;
}

// Starts the output once pre-buffering asked for it: the video starts with it, and the sound
// is delayed by how much later than the picture the first unit is stamped.
void StartOutputIfAsked(const char* tag, bool arm) {
  if (!MovSts.enableAudioCodecRun) return;
  MovSts.enableAudioCodecRun = FALSE;
  if (MovSts.pcmStart) {
    send_video_play_event();
    IG_FrameAudioStart(0);
    if (arm) MovCtrl.avResync = 1;
    return;
  }
  const INT32 adts = static_cast<INT32>(AudioAu(0).DTS);
  if (AudioOnly()) {
    if (arm) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_STARTC);
    IG_FrameAudioStart(static_cast<UINT32>(adts));
    if (!arm) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_STARTC);
    return;
  }
  const INT32 vdts = static_cast<INT32>(VideoAu(0).DTS);
  MOVLOG(0x20, "%s ADTS[0] = %d, VDTS[0] = %d\n", tag, adts, vdts);
  send_video_play_event();
  IG_FrameAudioStart(adts - vdts > 0 ? static_cast<UINT32>(adts - vdts) : 0);
}

// The drain's rest for a pause or the end; `clock` gets the media time now.
UINT32 Remaining(INT32* clock, const char* tag) {
  INT32 remain = 0;
  *clock = 0;
  if (Mov.lastCommand[0] != MOVCTRL_DEC_STOP) {
    // On the ARM road the queue holds PCM bytes, 4,096 of them a frame time.
    if (g_cp.audioCodec == ARM_WMA_CODEC || IsArmCodec(g_cp.audioCodec)) {
      remain = static_cast<INT32>(((gFAI.nBufferedPacket + gFAI.CommBufLen * FAI_FullTransferBuffers()) >> 12) *
                                  Mov.defaultAudioDispTime);
      *clock = static_cast<INT32>(AudioAu(readIndexA > 0 ? readIndexA - 1 : 0).DTS) - remain;
    } else {
      *clock = static_cast<INT32>(Now() - Mov.OCRbase) - Mov.audio_dts_offset;
      remain = static_cast<INT32>(Mov.defaultAudioDispTime) *
               (static_cast<INT32>(gFAI.nBufferedPacket) + gFAI.BufferedCount + 2);
    }
  }
  MOVLOG(0x20, "%s  Sleep Time is  -->(%d)\n", tag, remain);
  if (remain <= 0) {
    remain = 1;
    MOVLOG(0x20, "%s  Sleep Time is wrong.  Recalculate (%d)\n", tag, remain);
  }
  const INT32 total = static_cast<INT32>(Mov.play_totaltime);
  if (*clock >= total) {
    remain = 1;
    MOVLOG(0x20, "%s  Sleep Time is wrong.  No Sleep (%d)\n", tag, remain);
  } else if (*clock + remain > total) {
    remain = total - *clock;
    MOVLOG(0x20, "%s  Sleep Time is wrong.  Recalculate (%d)\n", tag, remain);
  }
  return static_cast<UINT32>(remain);
}

void StartDecoderRetrying() {
  if (MAF_AudioStartDec(McBspID)) return;
  NU_Sleep(50);
  MAF_AudioStartDec(McBspID);
}

}  // namespace

UINT32 AudioFrameDuration(UINT8 codec, UINT32 rate, UINT32 mpegType) {
  if (rate == 0) return 0;
  switch (codec) {
    case MP3_CODEC: {
      const UINT32 r = get_match_FsIndex_vs_Fs(get_audio_FsIndex(rate));
      return (mpegType == 0x20 ? 1152000u : 576000u) / r;
    }
    case AAC_CODEC: return 1024000u / rate;
    case GSMAMR_CODEC: return 160000u / rate;
    case ARM_AAC_CODEC:
    case ARM_MP3_CODEC:
    case ARM_WMA_CODEC:
    case ARM_AC3_CODEC:
    case ARM_OGG_CODEC:
    case ARM_PCM_CODEC: return 1024000u / rate;
    default: return 0;
  }
}

void nu_tid_ad_timer(UNSIGNED) { NU_Set_Events(MovTaskEvents(T_AUD), EV_AUD_DECODE, NU_OR); }
void nu_tid_adend_timer(UNSIGNED) { NU_Set_Events(MovTaskEvents(T_AUD), EV_AUD_END, NU_OR); }

VOID audiodecode_task(UNSIGNED, VOID*) {
  MOVLOG(0x20, "<<AUD>> audiodecode task start!! --> %s(%d)\n", kSource, __LINE__);
  for (;;) {
    UNSIGNED got = 0;
    NU_Retrieve_Events(Events(), kWaitEvents, NU_OR_CONSUME, &got, NU_SUSPEND);
    UNSIGNED m[4], size = 0;
    while (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_SYS2AUD)->queue, m, 4, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      if (size == 4 && m[0] == Sys_Message_Available) {
        process_ADEC_pbc(m[1], m[2], m[3]);
      } else {
        MOVLOG(0x20, "<<AUD_WARN>>No Receive System Message in audiodecode\n");
      }
    }
    if (got & EV_AUD_INIT) Initialise();
    if (State() == VDEC_PLAY && (got & EV_AUD_DECODE)) {
      const UINT8 c = g_cp.audioCodec;
      // An ARM decoder pulling the stream may still hold bytes of the last unit it took.
      // A decoder pulling its own input may hold the rest of the stream after the last unit.
      const bool pulled_rest =
          IsArmCodec(c) && c != ARM_PCM_CODEC && (Mov.AFrameCtrl.residSamps != 0 || IG_FrameAudioDecoderHasMore());
      if (writeIndexA > readIndexA || pulled_rest) {
        if (IsDspCodec(c)) audio_DSPdecoding(1);
        else audio_ARMdecoding(1);
      } else {
        if (writeIndexA == readIndexA) {
          MOVLOG(0x20, "<<AUD>> ARxBuffer is empty.  availAFrameInFile(%d), writeIndexA(%d), readIndexA(%d)\n",
                 MovSts.availAFrameInFile, static_cast<int>(writeIndexA), static_cast<int>(readIndexA));
          if (!MovSts.pcmStart && AudioOnly()) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_STARTC);
        } else {
          MOVLOG(0x20, "<<AUD>> AUDIOTERMINATE envent will be received\n");
        }
        audio_BufferEmpty();
      }
      if (readIndexA == 1) {
        Mov.prevDTS = 0;
      } else if (writeIndexA > readIndexA) {
        aTimeUpdateToCP(0, TRUE);
      }
    }
    if (got & EV_AUD_END) {
      MOVLOG(0x20, "<<AUD>> audio_Terminate\n");
      audio_Terminate();
    } else if (State() == VDEC_STOP) {
      // Once ended, nothing is left to drain: the end is not run a second time.
      MOVLOG(0x20, "<<AUD>> audioDecoder == ADEC_STOP\n");
    }
  }
}

void Adec_start() {
  settingOCR();
  NU_Set_Events(Events(), EV_AUD_DECODE, NU_OR);
  gAudioDispTime = Mov.defaultAudioDispTime;
  for (USHORT pin : {10, 11, 12, 16}) DM320_GIO_SetMode(pin, eDM320_GIO_MODE_FUNCTION1);
  if (Audio() != nullptr) {
    Audio()->SetMute(true);
    Audio()->Play(AUDIO_CONTENT_MOVIE);
  }
  AVI_bufferInit = 1;
  MovSts.activeAudioStream = 1;
  MovSts.audiomgrTask = MOVIE_TASK_RUN;
  State() = VDEC_PLAY;
  Mov.audio_dts_offset = 0;
  Mov.armAudioConsumeTime = 0;
  remainTime = 0;
}

void process_ADEC_pbc(UINT32 command, UINT32 tposition, UINT32) {
  MOVLOG(0x1000, "process_ADEC_pbc command 0x%x, tposition %d", static_cast<unsigned>(command), static_cast<int>(tposition));
  switch (command) {
    case Sys_Audio_Start:
      TakeEvents(EV_AUD_END);
      Adec_start();
      break;
    case Sys_Audio_Stop:
    case Sys_Audio_Quit:
      if (Audio() != nullptr) Audio()->Stop();
      MovSts.activeAudioStream = 0;
      State() = VDEC_STOP;
      MovSts.audiomgrTask = MOVIE_TASK_END;
      for (;;) NU_Suspend_Task(NU_Current_Task_Pointer());
    case Sys_Audio_Pause: {
      Mute(true);
      MAF_AudioStopDec();
      NU_Sleep(5);
      if (State() == ADEC_DRAIN && readIndexA >= writeIndexA) {
        Disable(&nu_tid_adend);
        INT32 clock = 0;
        remainTime = Remaining(&clock, "<<AUD_PBC>>");
      } else {
        remainTime = 0;
        State() = VDEC_PAUSE;
      }
      aTimeUpdateToCP(0, TRUE);
      MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_PAUSEC);
      break;
    }
    case Sys_Audio_Restart:
      resyncAV(static_cast<INT32>(tposition), TheSuperPage.streamMode);
      if (State() == ADEC_DRAIN && readIndexA >= writeIndexA) {
        if (remainTime != 0) {
          MOVLOG(0x20, "<<AUD_PBC>> remaining Time (%d) \n", static_cast<int>(remainTime));
          Arm(&nu_tid_adend, nu_tid_adend_timer, remainTime);
          remainTime = 0;
        } else {
          NU_Set_Events(Events(), EV_AUD_DECODE, NU_OR);
        }
      } else {
        NU_Set_Events(Events(), EV_AUD_DECODE, NU_OR);
        State() = VDEC_PLAY;
      }
      if (MovSts.activeVideoStream) MovCtrl.vidDecoder = VDEC_PLAY;
      MovSts.activeAudioStream = 1;
      StartDecoderRetrying();
      send_video_play_event();
      NU_Sleep(5);
      Mute(false);
      aTimeUpdateToCP(0, TRUE);
      MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_RESUMEC);
      break;
    case Sys_Audio_FastForward:
    case Sys_Audio_FastRewind:
      Disable(&nu_tid_adend);
      TakeEvents(EV_AUD_END);
      State() = command == Sys_Audio_FastForward ? VDEC_FF : VDEC_FR;
      Mute(true);
      break;
    case Sys_Audio_FastMove:
      MovSts.fastMoveDirection = 0;
      MovCtrl.pauseBuffering = 0;
      Mov.armAudioConsumeTime = 0;
      FAI_ClearBuffer(TRUE, TRUE, g_cp.audioCodec);
      if (g_cp.audioCodec == ARM_WMA_CODEC) {
        // The ASF play manager makes a new one for the new place.
        WMADEC_close(gWmaDecoderState);
        gWmaDecoderState = 0;
      }
      NU_Set_Events(&GetSysInfoPtr(T_LOCALPLAY)->evGrp, EV_FwdStepSeeking, NU_OR);
      gFAI.bBuffEmpty[0] = gFAI.bBuffEmpty[1] = TRUE;
      gFAI.bPcmStart = FALSE;
      gFAI.nBufferedPacket = 0;
      gFAI.BufferedCount = 0;
      CB_InitBuffer(&gFAI.cb, gFAI.cb.u32BuffAddr, gFAI.cb.u32BufferSize);
      break;
    case Sys_Audio_FastMove_Run:
      settingOCR();
      State() = VDEC_PLAY;
      MovSts.pcmStart = FALSE;
      gAudioDispTime = Mov.defaultAudioDispTime;
      Mute(true);
      NU_Set_Events(Events(), EV_AUD_DECODE, NU_OR);
      aTimeUpdateToCP(0, TRUE);
      MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_FF_RESUMEC);
      break;
    default: break;
  }
}

void audio_DSPdecoding(UINT32) {
  if (check_decoded_pcmbuffer(g_cp.audioCodec) == 0xFF) {
    Arm(&nu_tid_ad, nu_tid_ad_timer, Mov.defaultAudioDispTime);
    return;
  }
  UINT8* data = nullptr;
  UINT32 len = 0, at = 0, frames = 1;
  if (g_cp.audioCodec == GSMAMR_CODEC) {
    get_amrAU_fromARxBuff(&data, &len, &at, &frames);
  } else {
    get_audioAU_fromARxBuff(&data, &len, &at);
  }
  if (!MovSts.pcmStart && Mov.lastCommand[0] == MOVCTRL_DEC_START && readIndexA < 10) {
    MOVLOG(0x20, "<<AUD_DSPDEC>> buffering PCM samples. \n");
    NU_Sleep(70);
  }
  Arm(&nu_tid_ad, nu_tid_ad_timer, gAudioDispTime);
  if (MovCtrl.pmpPower != 0 && len != 0 && data != nullptr) DSP_AUDIO_decode(data, len, frames);
  StartOutputIfAsked("<<AUD_DSPDEC>>", false);
}

void audio_ARMdecoding(UINT32) {
  if (check_decoded_pcmbuffer(g_cp.audioCodec) == 0xFF) {
    Arm(&nu_tid_ad, nu_tid_ad_timer, gAudioDispTime);
    return;
  }
  if (MovCtrl.pmpPower != 0) {
    if (g_cp.audioCodec == ARM_PCM_CODEC) {
      // The PCM road has no decoder pulling its input: a unit is handed on as it is.
      UINT8* data = nullptr;
      UINT32 len = 0, at = 0;
      get_audioAU_fromARxBuff(&data, &len, &at);
      if (len != 0 && data != nullptr) ARM_AUDIO_decode(data, len, 1);
    } else {
      ARM_AUDIO_decode(nullptr, 0, 1);
    }
  }
  if (!MovSts.pcmStart && Mov.lastCommand[0] == MOVCTRL_DEC_START && readIndexA < 10) {
    MOVLOG(0x20, "<<AUD_ARMDEC>> buffering PCM samples. \n");
    NU_Sleep(70);
  }
  Arm(&nu_tid_ad, nu_tid_ad_timer, 5);
  StartOutputIfAsked("<<AUD_ARMDEC>>", true);
}

void MOV_EndAudioStream() {
  if (!MovSts.pcmStart && HasVideo()) send_video_play_event();
  StopUnplayedAudio(false);
}

void audio_LastDSPdecoding() {
  audio_DSPdecoding(1);
  Disable(&nu_tid_ad);
}

void audio_LastARMdecoding() {
  audio_ARMdecoding(1);
  Disable(&nu_tid_ad);
}

void audio_BufferEmpty() {
  if (MovSts.availAFrameInFile) {
    MOVLOG(0x20, "<<AUD>> audiodecode Audio stream underflow & non-EOS writeIndex %d(%d)", static_cast<int>(writeIndexA),
           static_cast<int>(readIndexA));
    Mute(true);
    MovSts.activeAudioStream = 1;
    State() = VDEC_PAUSE;
    MovCtrl.pauseBuffering = 1;
    MovCtrl.runAvDecoder = 2;
    Mov.lastCommand[0] = MOVCTRL_DEC_PAUSE;
    if (HasVideo()) {
      MOVLOG(0x20, "<<AUD>> Sys_Video_pause -->%s(%d)\n", kSource, __LINE__);
      send_msgQ(Q_SYS2VID, Sys_Video_Pause, 0, 0);
    }
    if (TheSuperPage.streamMode & STREAM_TEXT) send_msgQ(Q_SYS2TXT, Sys_Text_Pause, 0, 0);
    MOVChangePower(POWER_MPEG4_ARMDSP_HIGH);
    return;
  }
  FAI_FlushStream();
  StartOutputIfAsked("<<AUD>>", true);
  readIndexA += 1;
  State() = ADEC_DRAIN;
  MOVLOG(0x20, "<<AUD>>calculate waiting time\n");
  INT32 clock = 0;
  const UINT32 remain = Remaining(&clock, "<<AUD>>");
  Arm(&nu_tid_adend, nu_tid_adend_timer, remain);
  MOVLOG(0x20, "<<AUD>>last loop\n");
}

void audio_Terminate() {
  State() = VDEC_STOP;
  MOVLOG(0x20, "<<AUD>>audiodecode End of Stream\n");
  Mute(true);
  if (AudioOnly() && MovSts.activeAudioStream) {
    MOVLOG(0x1000, "<<AUD>>audiodecode_task stop process set MP4_CMD_DEC_STOP");
    aTimeUpdateToCP(Mov.play_totaltime, FALSE);
    MOVLOG(0x20, "<<AUD>> time update(%ld) -->%s(%d)\n", static_cast<long>(Mov.play_totaltime), kSource, __LINE__);
    MovCtrlSelfEndReq();
  }
  MovSts.activeAudioStream = 0;
  if (HasVideo() && MovSts.waitAudStreamEnd) NU_Set_Events(MovTaskEvents(T_VID), 0x2, NU_OR);
}

void aTimeUpdateToCP(UINT32 time, BOOL bCurrent) {
  if (bCurrent) {
    if (readIndexA <= 1 || !MovSts.pcmStart || State() != VDEC_PLAY) return;
    INT32 t = static_cast<INT32>(Now() - Mov.OCRbase) - Mov.audio_dts_offset;
    if (ArmClocked(g_cp.audioCodec)) t = ArmHeardTime();
    if (t > 0 && static_cast<UINT32>(t) > Mov.prevDTS + 500) {
      VUI_SendProgressTime(static_cast<UINT32>(t));
      Mov.prevDTS = static_cast<UINT32>(t);
    }
    return;
  }
  if (time != 0) {
    VUI_SendProgressTime(time);
    Mov.prevDTS = time;
  } else if (static_cast<INT32>(Mov.prevDTS) >= -240000 && static_cast<INT32>(Mov.prevDTS) <= 240000) {
    VUI_SendProgressTime(0);
  }
}

INT32 getAudioPlayTS() {
  const INT32 t = static_cast<INT32>(Now() - Mov.OCRbase) - Mov.video_dts_offset;
  if (ArmClocked(g_cp.audioCodec) && State() != VDEC_STOP && State() != ADEC_DRAIN) {
    if (MovCtrl.avResync) {
      gResyncCountdown = 60;
      MovCtrl.avResync = 0;
    }
    if ((gResyncCountdown >= 1 && gResyncCountdown <= 9) || (readIndex != 0 && readIndex % 10000 == 0)) {
      // From now on the clock is the sound actually heard.
      Mov.video_dts_offset -= ArmHeardTime() - t;
      gResyncCountdown = 0;
      MOVLOG(0x20, "<<AUD_PLAYTS>> compansate A/V time stamp\n");
    }
    if (gResyncCountdown != 0) --gResyncCountdown;
  }
  return t - Mov.bluetooth_diff_dts;
}

INT32 companAudioPlayTS() {
  const INT32 t = static_cast<INT32>(Now() - Mov.OCRbase) - Mov.video_dts_offset;
  Mov.video_dts_offset -= ArmHeardTime() - t;
  return t - Mov.bluetooth_diff_dts;
}

UINT32 getNextAudioEventTime() {
  UINT32 count = 0, target = 0;
  if (g_cp.audioCodec < ARM_AAC_CODEC) {
    const INT32 queued = static_cast<INT32>(gFAI.nBufferedPacket) + gFAI.BufferedCount;
    count = queued > 0 ? static_cast<UINT32>(queued) : 0;
    target = 20;
  } else {
    count = (gFAI.nBufferedPacket + gFAI.CommBufLen * FAI_FullTransferBuffers()) >> 12;
    target = (gFAI.CommBufLen * 10) >> 12;
  }
  if (3 * count < 2 * target) return 5;
  return 2 * count / 3;
}

UINT32 AudioRemainingTime() {
  INT32 clock = 0;
  return Remaining(&clock, "<<AUD>>");
}
