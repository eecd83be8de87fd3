// The video decode task and the audio/video clock.

#include "VOZarod/src/vid_task.h"

#include <algorithm>
#include <cstring>

#include "VOZarod/src/vei.h"
#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/ig_frameaudio.h"
#include "VOZarod/DspAlgs/ig_video.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/audiomgr.h"
#include "VOZarod/AsfParser/asfparser.h"
#include "VOZarod/src/asf_playmgr.h"
#include "VOZarod/src/avi_playmgr.h"
#include "VOZarod/src/codec_if.h"
#include "VOZarod/src/h264.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_display.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/rx_buffers.h"
#include "base/superpage.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/video/osd.h"

namespace {

constexpr const char* kSource = "VOZarod\\src\\vid_task";
constexpr UNSIGNED kWaitBits = EV_VDEC_TICK | EV_VDEC_FASTMOVE | EV_STREAM_MESSAGE;
constexpr UINT32 kLateMs = 200;
constexpr UINT32 kLookAhead = 15;
constexpr UINT32 kReportEvery = 500;
constexpr int kEmptyTicks = 5;
constexpr UINT32 kKeyFrameStart = 0x00000001;

UINT32 gFirstUnitClock = 0;  // when the first unit was taken, for the start-up correction
INT32 gReportAccumulator = 0;
bool gFrameIntervalTaken = false;

UINT32 Now() { return NU_Retrieve_Clock(); }

bool HasAudio() { return (TheSuperPage.streamMode & STREAM_AUDIO) != 0; }
bool HasVideo() { return (TheSuperPage.streamMode & STREAM_VIDEO) != 0; }
bool VideoOnly() { return (TheSuperPage.streamMode & (STREAM_AUDIO | STREAM_VIDEO)) == STREAM_VIDEO; }
bool AudioStopped() { return MovCtrl.audDecoder == VDEC_STOP; }

bool VideoWaiting() { return readIndex < writeIndex; }
bool AudioWaiting() { return readIndexA < writeIndexA; }

void Tick() { NU_Set_Events(MovTaskEvents(T_VID), EV_VDEC_TICK, NU_OR); }

void StartDecodeTimer(UNSIGNED ticks) {
  NU_Control_Timer(&nu_tid_vd, NU_DISABLE_TIMER);
  NU_Reset_Timer(&nu_tid_vd, nu_tid_vd_timer, ticks, 0, NU_ENABLE_TIMER);
}

void StopDecodeTimer() { NU_Control_Timer(&nu_tid_vd, NU_DISABLE_TIMER); }

void CreateDecodeTimer() {
  OPTION enable;
  UNSIGNED expirations, id, initial, reschedule;
  CHAR name[8];
  if (NU_Timer_Information(&nu_tid_vd, name, &enable, &expirations, &id, &initial, &reschedule) == NU_SUCCESS) {
    NU_Control_Timer(&nu_tid_vd, NU_DISABLE_TIMER);
    NU_Delete_Timer(&nu_tid_vd);
  }
  NU_Create_Timer(&nu_tid_vd, const_cast<CHAR*>("vd_mode"), nu_tid_vd_timer, 0, 10, 10, NU_DISABLE_TIMER);
}

[[noreturn]] void SuspendForGood() {
  for (;;) NU_Suspend_Task(NU_Current_Task_Pointer());
}

// The audio time still buffered for output (ms): PCM waiting in the circular buffer and in the
// full transfer buffers, in 4096-byte frames.
UINT32 BufferedAudioTime() {
  UINT32 bytes = gFAI.nBufferedPacket;
  for (const BOOL empty : gFAI.bBuffEmpty) {
    if (!empty) bytes += gFAI.CommBufLen;
  }
  return bytes / 4096 * Mov.defaultAudioDispTime;
}

// ---- Fast moves ----

bool ReadKeyFrame(const Iframe_info_t& key, UINT32* length) {
  const INT32 size = MOVF_getFileSize(Mov.afid, Mov.fsize);
  if (size < 0 || key.Addr + key.Size > static_cast<UINT32>(size) || key.Size > MovPtr.VRxBuffSize) {
    MOVLOG(KMPEG | KERROR, "<<VID_FAST>> File size over! Terminate Video-Decoding -->%s(%d)\n", kSource, __LINE__);
    return false;
  }
  if (MOVF_seek(Mov.afid, static_cast<INT32>(key.Addr), 0, TRUE, 2) < 0 ||
      MOVF_read(Mov.afid, MovPtr.VRxBuff, key.Size, TRUE, 2) != static_cast<INT32>(key.Size)) {
    MOVLOG(KMPEG | KERROR, "<<LOC_MP4_ERR>> File operation err!! Terminate!! -->%s(%d)\n", kSource, __LINE__);
    return false;
  }
  *length = key.Size;
  return true;
}

void ReportStepEnd(UINT32 time, UINT8 status) {
  Mov.videoRestartTime = time;
  vTimeUpdateToCP(time, FALSE);
  MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_FASTMOVE_STOP);
  MovSts.IframePlay_sts = status;
}

// The key frame read into VRxBuff decoded; the play ends with an error when it cannot be.
void DecodeKeyFrame(UINT32 length) {
  Mov.pEventGroup = MovTaskEvents(T_MOVEVHandler);
  if (length == 0 || video_decode(0, MovPtr.VRxBuff, length, 0) != 0) {
    MOVLOG(KMPEG | KERROR, "<<VID_FAST>> Decoding fail. stop!! -->%s(%d)\n", kSource, __LINE__);
    MOV_VidTask_errEnd();
  }
}

// One key frame of an AVI file, forward or back, from the index; the steps speed up as the key
// is held, while the index position is short of the last tenth.
void AviFastMoveStep(bool forward) {
  const UINT32 skip = (forward ? Mov.FF_FR_count / 120 : Mov.FF_FR_count / 80) + Mov.Iframe_TotalCount / 1000;
  const UINT8 direction = forward ? VDEC_FF : VDEC_FR;
  const UINT8 end = forward ? IFRAMEPLAY_LAST : IFRAMEPLAY_FIRST;
  AVI_Get_Iframe_info(direction);
  Mov.Iframe_count = 0;
  const auto faster = [forward] {
    const UINT64 at = UINT64{Mov.AVI.idxMarkerV} * 10, mark = UINT64{Mov.AVI.idx1ChunkCount} * 9;
    return forward ? at < mark : at > mark;
  };
  for (UINT32 k = 0; k < skip && MovSts.IframePlay_sts != end && Iframe_Info != nullptr && faster(); ++k) {
    Mov.prevFastmvTime = Iframe_Info[0].DTStime;
    AVI_Get_Iframe_info(direction);
  }
  if (Iframe_Info == nullptr) {
    ReportStepEnd(forward ? Mov.play_totaltime : 0, end);
    MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_FRAME_DECODED);
    return;
  }
  const Iframe_info_t key = Iframe_Info[0];
  // Past the last key frame there is nothing more to show.
  if (key.Size != 0) {
    UINT32 length = 0;
    if (!ReadKeyFrame(key, &length)) MOV_VidTask_errEnd();
    DecodeKeyFrame(length);
    if (Mov.FF_FR_count > 2) {
      Mov.videoRestartTime = key.DTStime;
      vTimeUpdateToCP(key.DTStime, FALSE);
    }
  }
  if (MovSts.IframePlay_sts == end) ReportStepEnd(forward ? Mov.play_totaltime : 0, end);
  MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_FRAME_DECODED);
}

// An ASF file's step: through the key-frame table from the simple index, starting at the last
// key frame at or before the packet on display; each record names the packets its key frame
// spans, which the parser assembles it from.
void AsfFastMoveStep(bool forward) {
  const UINT32 total = Mov.Iframe_TotalCount;
  const UINT8 end = forward ? IFRAMEPLAY_LAST : IFRAMEPLAY_FIRST;
  if (Iframe_Info == nullptr || total == 0 || gp == nullptr) {
    ReportStepEnd(forward ? Mov.play_totaltime : 0, end);
    MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_FRAME_DECODED);
    return;
  }
  UINT32& i = Mov.Iframe_count;
  if (Mov.FF_FR_count == 1) {
    i = 0;
    for (UINT32 k = 1; k <= total && Iframe_Info[k].FrameNum <= Mov.ASF.displayPacketNo; ++k) i = k;
  }
  const UINT32 skip = (forward ? Mov.FF_FR_count / 120 : Mov.FF_FR_count / 80) + total / 1000;
  bool reached = false;
  if (forward) {
    i += 1;
    if (i * 10 < total * 9 && skip > 0) {
      Mov.prevFastmvTime = Iframe_Info[i].DTStime;
      i += skip;
    }
    if (i >= total) {
      i = total;
      reached = true;
    }
  } else {
    i = i > 0 ? i - 1 : 0;
    if (i * 10 > total && skip > 0) {
      Mov.prevFastmvTime = Iframe_Info[i].DTStime;
      i = i > skip ? i - skip : 0;
    }
    if (i == 0) {
      i = 1;
      reached = true;
    }
  }
  const Iframe_info_t key = Iframe_Info[i];
  const INT32 size = MOVF_getFileSize(Mov.vfid, Mov.fsize);
  const UINT64 last = UINT64{key.Addr} + UINT64{key.Size} * gp->pktSize;
  if (size < 0 || last > static_cast<UINT64>(size)) {
    MOVLOG(KMPEG | KERROR, "<<VID_FAST>> File size over! Terminate Video-Decoding -->%s(%d)\n", kSource, __LINE__);
    MOV_VidTask_errEnd();
  }
  UINT32 length = 0, dts = key.DTStime;
  const UINT32 r = ASF_getKeyFrame(MovPtr.VRxBuff, &length, key.Addr, key.Size, &dts);
  if (r == 0 || r == ASF_SEEK_ERROR) length = 0;
  gp->numPktsParsed = key.FrameNum;
  DecodeKeyFrame(length);
  if (Mov.FF_FR_count > 2) {
    Mov.videoRestartTime = dts;
    vTimeUpdateToCP(dts, FALSE);
  }
  if (reached) ReportStepEnd(forward ? Mov.play_totaltime : 0, end);
  MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_FRAME_DECODED);
}

// One key frame, forward or back, decoded and reported: an MP4 file's from its key-frame table,
// an AVI file's from its index, an ASF file's from its simple index.
void FastMoveStep(bool forward) {
  ++Mov.FF_FR_count;
  if (Mov.fileFormat == AVI_FILE) {
    AviFastMoveStep(forward);
    return;
  }
  if (Mov.fileFormat == ASF_FILE) {
    AsfFastMoveStep(forward);
    return;
  }
  const UINT32 total = Mov.Iframe_TotalCount;
  if (Iframe_Info == nullptr || total == 0) {
    ReportStepEnd(forward ? Mov.play_totaltime : 0, forward ? IFRAMEPLAY_LAST : IFRAMEPLAY_FIRST);
    return;
  }
  const UINT32 skip = (forward ? Mov.FF_FR_count / 120 : Mov.FF_FR_count / 80) + total / 1000;
  UINT32& i = Mov.Iframe_count;
  if (forward) {
    i = std::min(i + 1, total);
    if (i * 10 < total * 9) {
      Mov.prevFastmvTime = Iframe_Info[i].DTStime;
      i = std::min(i + skip, total);
    }
  } else {
    i = i > 1 ? i - 1 : 1;
    if (i * 10 > total) {
      Mov.prevFastmvTime = Iframe_Info[i].DTStime;
      i = i > skip + 1 ? i - skip : 1;
    }
  }
  const Iframe_info_t& key = Iframe_Info[i];
  UINT32 length = 0;
  if (!ReadKeyFrame(key, &length)) MOV_VidTask_errEnd();
  if (g_cp.vidCodec == H264_CODEC || mp4_Get_videoType() == 30) {
    // Every NAL unit of the key frame gets its start code, not only the first.
    length = KeyFrameToByteStream(MovPtr.VRxBuff, length, get_h264config_sizeOfNalLengthField(), MovPtr.VRxBuffSize);
  }
  DecodeKeyFrame(length);
  if (Mov.FF_FR_count > 2) {
    Mov.videoRestartTime = key.DTStime;
    vTimeUpdateToCP(key.DTStime, FALSE);
  }
  if (forward && i >= total) {
    ReportStepEnd(Mov.play_totaltime, IFRAMEPLAY_LAST);
  } else if (!forward && i == 1) {
    ReportStepEnd(0, IFRAMEPLAY_FIRST);
  }
  MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_FRAME_DECODED);
}

// ---- Stream start ----

void InitDecoders() {
  UINT8 config[kH264SetBytes];
  const int layers = std::max(1, mp4_Get_videoTotalLayer());
  const UINT8 type = mp4_Get_videoType();
  for (int layer = 0; layer < layers; ++layer) {
    int length = 0;
    if (g_cp.vidCodec == H264_CODEC) {
      UINT16 w = 0, h = 0;
      get_h264_parameter_sets(layer, config, &length, &w, &h, 0);
      H264_decode_init(layer, get_h264bitstream_type(), config, length, layers, w, h,
                       static_cast<int>(get_h264config_sizeOfNalLengthField()));
    } else if (g_cp.vidCodec == WMV9_CODEC) {
      get_VOLheader(0, config, &length);
      WMV9_decode_init(layer, config, length, layers);
    } else if (g_cp.vidCodec == MPEG4_CODEC || g_cp.vidCodec == MPEG4ASP_CODEC || g_cp.vidCodec == DIVX_CODEC) {
      if (type == 20 || type == 40) {
        if (!Mov.AVI.Divx_version_3xx) get_VOLheader(layer, config, &length);
        MPEG4V_decode_init(layer, config, length, layers);
      } else if (type == 10) {
        if (H263_decode_init(layers) != 0) MOV_VidTask_errEnd();
      } else if (type == 30) {
        UINT16 w = 0, h = 0;
        get_h264_parameter_sets(layer, config, &length, &w, &h, 0);
        H264_decode_init(layer, get_h264bitstream_type(), config, length, layers, w, h,
                         static_cast<int>(get_h264config_sizeOfNalLengthField()));
      }
    }
  }
}

void StartVideo() {
  MOVLOG(KMPEG, "<<VID_PBC>> process_VDEC_pbc : Sys_Video_Start -->%s(%d)\n", kSource, __LINE__);
  Mov.video_dts_offset = 0;
  Mov.Iframe_count = 0;
  MovTakeEvents(T_VID, EV_VDEC_TICK, 0);
  InitDecoders();
  gVideoDispTime = Mov.defaultVideoDispTime;
  if (VideoOnly()) {
    settingOCR();
    const UINT32 now = Now();
    const UINT32 due = VideoWaiting() ? VideoAu(readIndex).DTS + Mov.OCRbase : now;
    const INT32 delay = static_cast<INT32>(due - now);
    if (delay > 0) {
      StartDecodeTimer(static_cast<UNSIGNED>(delay));
    } else {
      Tick();
    }
  }
  MovSts.activeVideoStream = 1;
  MovSts.videomgrTask = MOVIE_TASK_RUN;
  MovCtrl.vidDecoder = VDEC_PLAY;
}

// ---- One decode tick ----

// The stream ran dry: a pause for buffering while the file still holds video and audio plays,
// else the end of the video.
void VideoBufferEmpty(int* emptyCount) {
  MOVLOG(KMPEG, "<<VID_DEC>> Video AU buffer empty : w=%d, r=%d -->%s(%d)\n", writeIndex, readIndex, kSource,
         __LINE__);
  MovSts.activeVideoStream = 0;
  ++*emptyCount;
  if (MovSts.availVFrameInFile && g_cp.audioCodec != NO_AUDIO && *emptyCount <= kEmptyTicks) {
    MOVLOG(KMPEG, "<<VID_DEC>> Visual buffering ..... \n");
    MovSts.activeVideoStream = 1;
    MovCtrl.vidDecoder = VDEC_PAUSE;
    MovCtrl.pauseBuffering = 1;
    MovCtrl.runAvDecoder = 2;
    Mov.lastCommand[0] = MOVCTRL_DEC_PAUSE;
    send_msgQ(Q_SYS2AUD, Sys_Audio_Pause, 0, 0);
    send_msgQ(Q_SYS2TXT, Sys_Text_Pause, 0, 0);
    MOVChangePower(POWER_MPEG4_ARMDSP_HIGH);
    return;
  }
  MovCtrl.vidDecoder = VDEC_STOP;
  MOVLOG(KMPEG, "<<VID_DEC>> end of video bitstream-->%s(%d) timeUpdate(%ld)\n", kSource, __LINE__,
         static_cast<long>(Mov.play_totaltime));
  MOVLOG(KMPEG, "<<VID_DEC>> last screen update\n");
  // The newest decoded picture: after the ring turned it is the newest reference.
  dispTVFramePtr = ref1Frame;
  dispFramePtr = rot1Frame;
  NU_Set_Events(MovTaskEvents(T_MOVDISP), EV_MOVDISP_SHOW, NU_OR);
  StopDecodeTimer();
  if (HasAudio() && (MovSts.activeAudioStream || MovSts.availAFrameInFile)) {
    MOVLOG(KMPEG, "<<VID_DEC>> Waiting to stop the Audio Task(%d)-->%s(%d)", MovSts.activeAudioStream, kSource,
           __LINE__);
    while (MovSts.activeAudioStream || MovSts.availAFrameInFile) {
      MovSts.waitAudStreamEnd = 1;
      NU_Sleep(10);
    }
    MOVLOG(KMPEG, "<<VID_DEC>> Audio Task has been stop(%d)-->%s(%d)", MovSts.activeAudioStream, kSource, __LINE__);
  }
  vTimeUpdateToCP(Mov.play_totaltime, FALSE);
  MovSts.waitAudStreamEnd = 0;
  g_cp.vidCodec = NO_VIDEO;
  MovCtrlSelfEndReq();
}

void DecodeTick(int* emptyCount) {
  MovSts.waitAudStreamEnd = 1;
  Mov.FF_FR_count = 0;
  if (g_cp.audioCodec == ARM_OGG_CODEC) resyncAV(0, TheSuperPage.streamMode);
  if (MovCtrl.waitForResync) {
    MOVLOG(KMPEG, "<<VID_DEC>> Waiting for resynchronization. Do not decode video stream\n");
    return;
  }
  if (!MovSts.activeVideoStream || MovCtrl.vidDecoder == VDEC_STOP || g_cp.vidCodec == NO_VIDEO) {
    StopDecodeTimer();
    MOVLOG(KMPEG, "<<VID_DEC>> Disable video decoding timer for termination.\n");
    return;
  }
  if (!gFrameIntervalTaken && !Mov.AVI.Divx_version_3xx) {
    gFrameIntervalTaken = true;
    Mov.defaultVideoDispTime = gVideoDispTime;
    MOVLOG(KMPEG, "<<VID_DEC>>  --> default time = %d -->%s(%d)\n", Mov.defaultVideoDispTime, kSource, __LINE__);
  }
  const bool base = readIndex < writeIndex, enhance = vereadIndex < vewriteIndex;
  if (base || enhance) {
    INT32& layer = Mov.visualCurrentLayer;
    if ((layer == 0 && !base) || (layer != 0 && !enhance)) {
      MOVLOG(KMPEG, "<<VID_DEC>> layer mismatch : CL=%d, w=%d, r=%d -->%s(%d)\n", layer, writeIndex, readIndex,
             kSource, __LINE__);
      layer = base ? 0 : 1;
    }
    UINT8 discontinuity = 0;
    UINT32 index = 0, length = 0;
    UINT8* unit = nullptr;
    int next = 0;
    const int notDue = get_visualAU_fromVRxBuff(layer, &discontinuity, &index, &unit, &length, &next);
    if (gVideoDispTime != 0) StartDecodeTimer(gVideoDispTime);
    if (notDue == 1) {
      MOVLOG(KMPEG, "<<VID_DEC>> It is not time to v-decoding !!! -->%s(%d)\n", kSource, __LINE__);
      *emptyCount = 0;
      return;
    }
    const UINT8 type = mp4_Get_videoType();
    if ((type == 20 || type == 40) && length != 0 && length <= 6) {
      layer = next;
      *emptyCount = 0;
      return;
    }
    if (MovCtrl.waitForIframe || MovCtrl.curVFrameBroken || length == 0 || MovCtrl.pmpPower == 0) {
      MOVLOG(KMPEG, "<<VID_DEC>> This frame is not decoded, because of waiting I frame or broken frame.!! -->%s(%d)\n",
             kSource, __LINE__);
      if (++Mov.nVideoFrameCounter == 1) {
        MOVDisplayBlank();
        MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_STARTC);
        H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
      }
    } else {
      Mov.pEventGroup = MovTaskEvents(T_VID);
      const int unitLayer = layer != 0 ? 1 : (VideoAu(index).bEnhance_layer ? 1 : 0);
      if (video_decode(unitLayer, unit, length, discontinuity) != 0) {
        MOVLOG(KMPEG | KERROR, "<<VID_DEC>> Decoding fail. stop!! -->%s(%d)\n", kSource, __LINE__);
        MOV_VidTask_errEnd();
      }
    }
    layer = next;
    *emptyCount = 0;
  } else {
    VideoBufferEmpty(emptyCount);
  }
  if (readIndex == 1 && Mov.lastCommand[0] == MOVCTRL_DEC_START) {
    vTimeUpdateToCP(0, FALSE);
  } else if (VideoWaiting()) {
    vTimeUpdateToCP(0, TRUE);
  }
}

void MOVVideoDecode() {
  Mov.prevDTS = 0;
  Mov.visualCurrentLayer = Mov.visualNextLayer = 0;
  bVbDiscontinuity = bVeDiscontinuity = FALSE;
  MovSts.waitAudStreamEnd = 1;
  MovCtrl.vidDecoder = VDEC_READY;
  Mov.defaultVideoDispTime = 33;
  gFrameIntervalTaken = false;
  CreateDecodeTimer();
  if (VideoOnly()) {
    MOVLOG(KMPEG, "<<VID_DEC>> Video Only mode. Turn off audio -->%s(%d)\n", kSource, __LINE__);
    CAudioManager::CREATE()->Stop();
  }
  MOVLOG(KMPEG, "<<VID_DEC>> videodecode_task loop() + -->%s(%d)\n", kSource, __LINE__);
  int empty = 0;
  for (;;) {
    UNSIGNED got = 0;
    NU_Retrieve_Events(MovTaskEvents(T_VID), kWaitBits, NU_OR_CONSUME, &got, NU_SUSPEND);
    UNSIGNED m[4], size = 0;
    while (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_SYS2VID)->queue, m, 4, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      if (size == 4 && m[0] == Sys_Message_Available) process_VDEC_pbc(m[1], m[2], m[3]);
    }
    if ((got & EV_VDEC_TICK) && MovCtrl.vidDecoder == VDEC_PLAY) DecodeTick(&empty);
    if (got & EV_VDEC_FASTMOVE) {
      const UINT8 d = MovCtrl.vidDecoder;
      const UINT32 last = Mov.lastCommand[0];  // the command carried out last
      if ((d == VDEC_FF || d == VDEC_FR) && (last == MOVCTRL_REW_START || last == MOVCTRL_FF_START)) {
        FastMoveStep(d == VDEC_FF);
      } else {
        MovSts.IframePlay_sts = IFRAMEPLAY_STOP;
      }
    }
  }
}

}  // namespace

NU_TIMER nu_tid_vd;

void nu_tid_vd_timer(UNSIGNED) { Tick(); }

VOID videodecode_task(UNSIGNED, VOID*) {
  MOVLOG(KMPEG, "<<MOV>> video decoding task start!!\n");
  MOVVideoDecode();
}

void process_VDEC_pbc(UINT32 command, UINT32 param1, UINT32) {
  switch (command) {
    case Sys_Video_Start: StartVideo(); break;
    case Sys_Video_Stop:
    case Sys_Video_Quit:
      MOVLOG(KMPEG, "<<VID_PBC>> process_VDEC_pbc : Sys_Video_Stop(Quit) -->%s(%d)\n", kSource, __LINE__);
      StopDecodeTimer();
      video_decode_stop(mp4_Get_videoType());
      MovCtrl.vidDecoder = VDEC_STOP;
      MovSts.activeVideoStream = 0;
      MovSts.videomgrTask = MOVIE_TASK_END;
      SuspendForGood();
    case Sys_Video_Pause:
      MOVLOG(KMPEG, "<<VID_PBC>> process_VDEC_pbc : Sys_Video_Pause -->%s(%d)\n", kSource, __LINE__);
      Mov.video_dts_offset = 0;
      MovCtrl.vidDecoder = VDEC_PAUSE;
      vTimeUpdateToCP(0, TRUE);
      if (VideoOnly() || AudioStopped()) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_PAUSEC);
      break;
    case Sys_Video_Restart:
      MOVLOG(KMPEG, "<<VID_PBC>> process_VDEC_pbc : Sys_Video_Restart -->%s(%d)\n", kSource, __LINE__);
      MovCtrl.vidDecoder = VDEC_PLAY;
      MovCtrl.checkVDTS = 1;
      if (VideoOnly() || AudioStopped()) {
        resyncAV(param1, TheSuperPage.streamMode);
      } else if (readIndexA + 2 < writeIndexA) {
        break;
      }
      Tick();
      MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_RESUMEC);
      vTimeUpdateToCP(0, TRUE);
      break;
    case Sys_Video_FastMove:
      MovCtrl.checkVDTS = 0;
      MovCtrl.vidDecoder = VDEC_PLAY;
      MovSts.fastMoveDirection = FASTMOVE_NONE;
      MovCtrl.pauseBuffering = 0;
      if (VideoOnly()) {
        NU_Set_Events(MovTaskEvents(T_LOCALPLAY), EV_FwdStepSeeking, NU_OR);
        vTimeUpdateToCP(Mov.videoRestartTime, FALSE);
      }
      break;
    case Sys_Video_FastMove_Restart:
      MovCtrl.vidDecoder = VDEC_PLAY;
      MovCtrl.checkVDTS = 1;
      gFAI.bPcmStart = FALSE;
      Mov.FF_FR_count = 0;
      if (VideoOnly() || MovCtrl.audDecoder == VDEC_STOP || MovCtrl.audDecoder == 10) {
        resyncAV(0, TheSuperPage.streamMode);
        Tick();
        MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_FF_RESUMEC);
        vTimeUpdateToCP(Mov.videoRestartTime, FALSE);
      }
      break;
    case Sys_Video_FastForward:
    case Sys_Video_FastRewind: {
      const bool forward = command == Sys_Video_FastForward;
      if (forward) {
        MOVLOG(KMPEG, "<<VID_PBC>> process_VDEC_pbc : Sys_Video_FastForward-->%s(%d)\n", kSource, __LINE__);
      } else {
        MOVLOG(KMPEG, "<<VID_PBC>> process_VDEC_pbc : Sys_Video_FastRewind -->%s(%d)\n", kSource, __LINE__);
      }
      if (MovCtrl.vidDecoder == VDEC_PLAY) {
        StopDecodeTimer();
        NU_Sleep(100);
        MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_FF_STARTC);
      }
      NU_Set_Events(MovTaskEvents(T_VID), EV_VDEC_FASTMOVE, NU_OR);
      MovCtrl.vidDecoder = forward ? VDEC_FF : VDEC_FR;
      break;
    }
    default: break;
  }
}

void settingOCR() {
  UINT32 value = 0;
  const bool video = HasVideo(), audio = HasAudio();
  const UINT32 nextA = AudioWaiting() ? AudioAu(readIndexA).DTS : 0;
  if (video) {
    if (OCRtable[0] != 0) {
      value = OCRtable[0];
    } else if (OCRtable[1] != 0) {
      value = OCRtable[1];
    } else if (VideoWaiting()) {
      if (audio && AudioWaiting() && audioESD.streamPriority > visualESD.streamPriority) {
        value = nextA;
      } else {
        value = VideoAu(readIndex).DTS;
        if (audio && AudioWaiting() && nextA < value) value = nextA;
      }
    } else if (audio) {
      value = AudioWaiting() ? nextA : VideoAu(readIndex % kVideoAuEntries).DTS;
    }
  } else if (audio) {
    value = OCRtable[1] != 0 ? OCRtable[1] : nextA;
  }
  const UINT32 now = Now();
  Mov.play_starttime = value;
  Mov.AVTresync_starttime = now;
  Mov.OCRbase = now - value;
  Mov.armAudioConsumeTime = !video && audio ? static_cast<UINT32>(Mov.audioRestartTime) : Mov.videoRestartTime;
}

int resyncAV(UINT32, UINT8) {
  MovCtrl.waitForResync = 1;
  const UINT32 now = Now();
  Mov.OCRbase = Mov.AVTresync_starttime = now;
  Mov.audio_dts_offset = Mov.video_dts_offset = 0;
  UINT32 current = 0;
  const bool videoActive = HasVideo() && MovSts.activeVideoStream;
  if (HasAudio() && !AudioStopped()) {
    if (AudioWaiting()) {
      const UINT32 nextA = AudioAu(readIndexA).DTS;
      if (g_cp.audioCodec <= 14) {
        Mov.OCRbase -= videoActive && VideoWaiting() ? VideoAu(readIndex).DTS : nextA - BufferedAudioTime();
      } else if (g_cp.audioCodec == ARM_WMA_CODEC) {
        Mov.OCRbase -= Mov.armAudioConsumeTime;
      } else {
        Mov.OCRbase -= nextA - BufferedAudioTime();
      }
      MovCtrl.avResync = 1;
      current = getAudioPlayTS();
    } else if (VideoWaiting()) {
      current = VideoAu(readIndex).DTS;
      Mov.OCRbase -= current;
    }
  } else if (HasVideo() && VideoWaiting()) {
    current = VideoAu(readIndex).DTS;
    Mov.OCRbase -= current;
  } else if (AudioWaiting()) {
    current = AudioAu(readIndexA).DTS;
    Mov.OCRbase -= current;
  }
  if (HasAudio() && AudioWaiting()) areadptr = AudioAu(readIndexA).startbufptr;
  if (current - Mov.play_starttime <= Mov.play_totaltime) Mov.play_laptime = current - Mov.play_starttime;
  MovCtrl.waitForResync = 0;
  return 1;
}

int get_nextLayer(INT32* currentLayer, INT32* nextLayer, UINT32* nextDTS) {
  // Base units in the video table, enhancement units in their own; both in time-stamp order.
  const bool onBase = *currentLayer == 0;
  const UINT32 baseCur = readIndex > 0 ? VideoAu(readIndex - 1).DTS : 0;
  const UINT32 enhCur = vereadIndex > 0 ? EnhanceAu(vereadIndex - 1).DTS : 0;
  const UINT32 curDTS = onBase ? baseCur : enhCur;
  bool baseKnown = readIndex < writeIndex, enhKnown = false;
  UINT32 baseDTS = baseKnown ? VideoAu(readIndex).DTS : 0, enhDTS = 0;
  for (UINT32 i = vereadIndex; i < vewriteIndex; ++i) {
    if (EnhanceAu(i).DTS >= curDTS || !onBase) {
      enhDTS = EnhanceAu(i).DTS;
      enhKnown = true;
      break;
    }
  }
  if (!baseKnown && !enhKnown) {
    *nextLayer = 0;
    return 1;
  }
  int next = !baseKnown ? 1 : !enhKnown ? 0 : (enhDTS < baseDTS ? 1 : 0);
  UINT32 dts = next ? enhDTS : baseDTS;
  if (dts < curDTS && next != *currentLayer) {
    *currentLayer = next;
    next = next ? 0 : 1;
    dts = next ? enhDTS : baseDTS;
  }
  *nextLayer = next;
  *nextDTS = dts;
  return 0;
}

UINT32 getNextVideoEventTime(INT32* currentLayer, INT32* nextLayer) {
  const UINT32 now = Now();
  if (readIndex == 0) gFirstUnitClock = now;
  if (readIndex == 1) Mov.video_dts_offset += static_cast<INT32>(now - gFirstUnitClock);
  UINT32 dts = 0;
  for (;;) {
    if (get_nextLayer(currentLayer, nextLayer, &dts) != 0) return Mov.defaultVideoDispTime;
    const UINT32 play = getAudioPlayTS();
    const bool enh = *nextLayer != 0;
    const UINT32 read = enh ? vereadIndex : readIndex, written = enh ? vewriteIndex : writeIndex;
    const V_BUFMGRTBL& e = enh ? EnhanceAu(read) : VideoAu(read);
    if (!(dts + kLateMs <= play && !e.randomAccessFlag && written > read + 1)) break;
    const UINT32 ahead = std::min<UINT32>(kLookAhead, written > read + 3 ? written - read - 3 : 0);
    UINT32 found = 0;
    for (UINT32 j = 1; j <= ahead; ++j) {
      if ((enh ? EnhanceAu(read + j) : VideoAu(read + j)).randomAccessFlag) {
        found = j;
        break;
      }
    }
    if (found == 0) break;
    // The read index names the next unit to decode: the key frame itself comes next. (Stopping
    // one short would decode a picture whose references were dropped, and find the key frame
    // one ahead again without end while that picture is late too.)
    (enh ? vereadIndex : readIndex) += found;
    *currentLayer = *nextLayer;
    MovCtrl.avResync = 1;
    MOVLOG(KMPEG, "<<VID_VDECTIME>> Drop video frames!!(%d frames)\n", found);
  }
  const UINT32 play = getAudioPlayTS();
  if (readIndex == 0 || dts <= play) {
    Tick();
    return 0;
  }
  return dts - play;
}

void vTimeUpdateToCP(UINT32 time, BOOL current) {
  if (current) {
    if (readIndex <= 1 || MovCtrl.vidDecoder != VDEC_PLAY) return;
    const INT32 position = static_cast<INT32>(Now() - Mov.OCRbase) - Mov.video_dts_offset;
    if (position > 0 && position > static_cast<INT32>(Mov.prevDTS) + static_cast<INT32>(kReportEvery)) {
      VUI_SendProgressTime(static_cast<UINT32>(position));
      Mov.prevDTS = static_cast<UINT32>(position);
    }
    return;
  }
  if (time == 0) {
    gReportAccumulator = static_cast<INT32>(Mov.prevDTS);
    if (gReportAccumulator < -240000 || gReportAccumulator > 240000) return;
  }
  if (gReportAccumulator < 50) {
    gReportAccumulator += static_cast<INT32>(Mov.fastmvTimeVar);
    if (time != Mov.play_totaltime) return;
  }
  VUI_SendProgressTime(time);
  Mov.prevDTS = time;
  gReportAccumulator = 0;
}

void send_video_play_event() {
  Mov.video_dts_offset = static_cast<INT32>(Now() - Mov.AVTresync_starttime);
  MOVLOG(KMPEG, "<<VID_VIDPLAYEVENT> video_dts_offset (%d)\n", Mov.video_dts_offset);
  Tick();
}

void send_video_play_event(UINT32 extend) {
  Mov.video_dts_offset = static_cast<INT32>(Now() - Mov.AVTresync_starttime + extend);
  MOVLOG(KMPEG, "<<VID_VIDPLAYEVENT> video_dts_offset (%d), extend (%d)\n", Mov.video_dts_offset, extend);
  Tick();
}

UINT32 KeyFrameToByteStream(UINT8* frame, UINT32 length, UINT32 nalLengthSize, UINT32 capacity) {
  if (nalLengthSize < 1 || nalLengthSize > 4) return 0;
  // Count the growth first: short length fields make room for a 4-byte start code.
  UINT32 at = 0, units = 0;
  while (at < length) {
    if (length - at < nalLengthSize) return 0;
    const UINT32 nal = get_nal_unit_size(frame + at, nalLengthSize);
    at += nalLengthSize;
    if (nal > length - at) return 0;
    at += nal;
    ++units;
  }
  const UINT32 grown = length + units * (4 - nalLengthSize);
  if (grown > capacity) return 0;
  // Back to front, so that nothing is overwritten before it is moved.
  UINT32 starts[4096];
  UINT32 sizes[4096];
  if (units > 4096) return 0;
  at = 0;
  for (UINT32 u = 0; u < units; ++u) {
    sizes[u] = get_nal_unit_size(frame + at, nalLengthSize);
    starts[u] = at + nalLengthSize;
    at = starts[u] + sizes[u];
  }
  UINT32 out = grown;
  for (UINT32 u = units; u-- > 0;) {
    out -= sizes[u];
    std::memmove(frame + out, frame + starts[u], sizes[u]);
    out -= 4;
    frame[out] = 0;
    frame[out + 1] = 0;
    frame[out + 2] = 0;
    frame[out + 3] = static_cast<UINT8>(kKeyFrameStart);
  }
  return grown;
}
