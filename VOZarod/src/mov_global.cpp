// The movie engine's records and the small routines its tasks share: the engine status, the
// stream-task messages, forced task and queue creation, and the per-play reset.

#include "VOZarod/src/movie_engine.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/mp4parser/iod.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/rx_buffers.h"
#include "base/superpage.h"

CodecParams g_cp = {.audioCodec = NO_AUDIO, .vidCodec = NO_VIDEO, .audSampleRate = 44100,
                    .audNumChannels = 2};
s_MOV_Info Mov;
s_MOV_Controls MovCtrl;
s_MOV_Status MovSts = {.localplayTask = MOVIE_TASK_END, .videomgrTask = MOVIE_TASK_END,
                       .audiomgrTask = MOVIE_TASK_END, .textmgrTask = MOVIE_TASK_END,
                       .endReason = MOV_SELF_END};
s_MOV_MemPool MovPtr;
UINT8* g_HEAP = nullptr;
tMovieAtom* g_Moov = nullptr;

// ---- Receive-buffer cursors ----

UINT32 writeIndex, readIndex, writeIndexA, readIndexA, writeIndexT, readIndexT, vewriteIndex,
    vereadIndex, prev_readIndex, prev_vereadIndex, realIndex, writeIFIndex;
UINT32 aau_endflag, vau_endflag, tau_endflag, veau_endflag;
UINT32 awriteptr, areadptr, vwriteptr, vreadptr, vewriteptr, vereadptr, twriteptr, treadptr;
UINT32 OCRtable[4];

A_BUFMGRTBL& AudioAu(UINT32 index) { return MovPtr.ARxBufMgrTbl[index % kAudioAuEntries]; }
V_BUFMGRTBL& VideoAu(UINT32 index) { return MovPtr.VRxBufMgrTbl[index % kVideoAuEntries]; }
T_BUFMGRTBL& TextAu(UINT32 index) { return MovPtr.TRxBufMgrTbl[index % kTextAuEntries]; }
V_BUFMGRTBL& EnhanceAu(UINT32 index) { return MovPtr.VeRxBufMgrTbl[index % kEnhanceAuEntries]; }

void ResetRxBuffers() {
  writeIndex = readIndex = writeIndexA = readIndexA = writeIndexT = readIndexT = 0;
  vewriteIndex = vereadIndex = prev_readIndex = prev_vereadIndex = 0;
  realIndex = writeIFIndex = 1;
  aau_endflag = vau_endflag = tau_endflag = veau_endflag = 1;
  awriteptr = areadptr = vwriteptr = vreadptr = vewriteptr = vereadptr = twriteptr = treadptr = 0;
  std::memset(OCRtable, 0, sizeof OCRtable);
  // The tables exist once the buffer plan is laid out.
  if (MovPtr.ARxBufMgrTbl != nullptr) AudioAu(writeIndexA) = {};
  if (MovPtr.VRxBufMgrTbl != nullptr) VideoAu(writeIndex) = {};
  if (MovPtr.TRxBufMgrTbl != nullptr) TextAu(writeIndexT) = {};
  if (MovPtr.VeRxBufMgrTbl != nullptr) EnhanceAu(vewriteIndex) = {};
}

// ---- Engine status ----

namespace {
e_MOVStatusFlag gMovStatus = MOV_STATUS_IDLE;

// Which task a stream queue's message wakes: Q_SYS2AUD "T_AUD", Q_SYS2VID "T_VID",
// Q_SYS2TXT "T_TXT".
UINT32 ReaderOf(UINT32 queue) {
  switch (queue) {
    case Q_SYS2AUD: return T_AUD;
    case Q_SYS2VID: return T_VID;
    case Q_SYS2TXT: return T_TXT;
    default: return NUM_OF_TASK;
  }
}

}  // namespace

bool MovTaskExists(UINT32 task) {
  SYSINFO* info = GetSysInfoPtr(task);
  if (info->stack_address == nullptr || info->pTask == nullptr) return false;
  CHAR name[8];
  DATA_ELEMENT status;
  UNSIGNED count, slice, size, minimum;
  OPTION priority, preempt;
  VOID* base;
  return NU_Task_Information(info->pTask, name, &status, &count, &priority, &preempt, &slice,
                             &base, &size, &minimum) == NU_SUCCESS;
}

bool MovQueueExists(UINT32 queue) { return GetQueueInfoPtr(queue)->stack_address != nullptr; }

const char* MovFileName() {
  static char name[sizeof Mov.FName / sizeof Mov.FName[0]];
  size_t i = 0;
  for (; i + 1 < sizeof name && Mov.FName[i] != 0; ++i) {
    name[i] = Mov.FName[i] < 0x80 ? static_cast<char>(Mov.FName[i]) : '?';
  }
  name[i] = 0;
  return name;
}

void MovPlayerStatus(e_MOVStatusFlag flag, e_MOVStatusFlag* out) {
  if (flag != MOV_STATUS_NULL) {
    gMovStatus = flag;
  } else if (out != nullptr) {
    *out = gMovStatus;
  }
}

BOOL MovPlayerStatus(e_MOVStatusFlag flag) { return gMovStatus == flag ? TRUE : FALSE; }

// ---- Tasks and queues ----

NU_EVENT_GROUP* MovTaskEvents(UINT32 task) { return &GetSysInfoPtr(task)->evGrp; }

void MovTakeEvents(UINT32 task, UNSIGNED bits, UNSIGNED ticks) {
  UNSIGNED got = 0;
  NU_Retrieve_Events(MovTaskEvents(task), bits, NU_OR_CONSUME, &got, ticks);
}

void send_msgQ(UINT32 queue, UINT32 command, UINT32 param1, UINT32 param2) {
  const UINT32 slot = queue & 0xFF;
  UNSIGNED message[4] = {Sys_Message_Available, command, param1, param2};
  NU_Send_To_Queue(&GetQueueInfoPtr(slot)->queue, message, 4, NU_SUSPEND);
  const UINT32 reader = ReaderOf(slot);
  if (reader != NUM_OF_TASK && MovTaskExists(reader)) {
    NU_Set_Events(MovTaskEvents(reader), EV_STREAM_MESSAGE, NU_OR);
  }
}

void forceTaskCreate(UINT32 task) {
  const UINT32 slot = task & 0xFF;
  if (MovTaskExists(slot)) {
    DBG_LINE(KMUSIC, "forceTaskCreat delete task %s", GetSysInfoPtr(slot)->name);
    DeleteTask(slot);
    NU_Sleep(2);
  }
  CreateTask(slot, 1);
  NU_Sleep(1);
}

void forceQueueCreate(UINT32 queue) {
  const UINT32 slot = queue & 0xFF;
  if (MovQueueExists(slot)) {
    DBG_LINE(KMUSIC, "forceQueueCreat delete queue %s", GetQueueInfoPtr(slot)->qname);
    DeleteQueue(slot);
    NU_Sleep(2);
  }
  CreateQueue(slot);
  NU_Sleep(1);
}

void task_setpriority(UINT32 task, UINT32 priority, UINT32* old_priority) {
  const OPTION old = NU_Change_Priority(GetSysInfoPtr(task & 0xFF)->pTask, static_cast<OPTION>(priority & 0xFF));
  if (old_priority != nullptr) *old_priority = old;
}

// ---- The per-play reset ----

void initglobalvalue() {
  if (DBG_ON(KMUSIC)) sprintln("initglobalvalue");
  MovSts.activeVideoStream = MovSts.activeAudioStream = MovSts.activeTextStream = 0;
  MovCtrl.runAvDecoder = 0;

  ResetRxBuffers();

  // What the parsers kept of the last file: decoder configurations and stream kinds.
  Mov.par_info.volB_data[0] = Mov.par_info.volE_data[0] = 0;
  Mov.par_info.volB_length = Mov.par_info.volE_length = 0;
  Mov.VideoType = 0;
  Mov.AudioType = 0;
  // The MP4 parser reads the AAC configuration only while the audio type is still unknown.
  visualESD = {};
  veESD = {};
  audioESD = {};
  TextESD = {};
  clear_vol_buffer();
  mp4_Clear_videoType();
  audioType = 0;
  clear_visualDiscontinuity();

  MovSts.availVFrameInFile = MovSts.availAFrameInFile = 0;
  MovCtrl.pauseBuffering = MovCtrl.curVFrameBroken = MovCtrl.curAFrameBroken = 0;
  MovCtrl.waitForIframe = MovCtrl.waitForResync = 0;
  MovCtrl.avResync = 0;
  MovCtrl.checkVDTS = 0;
  MovSts.fastMoveDirection = FASTMOVE_NONE;
  Mov.AVI.Divx_version_3xx = 0;

  MovCtrl.vidDecoder = MovCtrl.audDecoder = VDEC_INIT;
  Mov.Iframe_TotalCount = 0;
  MovSts.IframePlay_sts = IFRAMEPLAY_INIT;

  Mov.video_dts_offset = Mov.audio_dts_offset = 0;
  Mov.video_first_dts_offset = Mov.audio_first_dts_offset = 0;
  Mov.bluetooth_diff_dts = 0;
  Mov.AVTresync_starttime = 0;
  MovCtrl.initialBufferingAAC = 0;
  Mov.prevDTS = 0;
  Mov.aplay_position = Mov.vplay_position = Mov.tplay_position = 0;
  Mov.nVideoFrameCounter = 0;
  Mov.vfid = Mov.afid = Mov.tfid = -1;
  MovCtrl.seekable = 0;
  std::memset(Mov.AddrImgRec, 0, sizeof Mov.AddrImgRec);

  MovSts.waitAudStreamEnd = 1;
  MovSts.enableAudioCodecRun = 0;
  Mov.FF_FR_count = 0;
  MovCtrl.displayScreen = MovCtrl.prevDisplayScreen = 0;
  MovSts.endReason = MOV_SELF_END;
  Mov.play_laptime = Mov.play_totaltime = 0;
  Mov.MP4.AFOpen = 0;
  MovCtrl.getAFrameOffset = MovCtrl.getVFrameOffset = MovCtrl.getTFrameOffset = 1;

  Mov.lastCommand[0] = Mov.lastCommand[1] = MOVCTRL_NONE;
  MovSts.stopKeyPress = 0;
  MovCtrl.pmpPower = 0;
  TheSuperPage.streamMode = 0;
  MovSts.localplayTask = MovSts.videomgrTask = MovSts.audiomgrTask = MovSts.textmgrTask =
      MOVIE_TASK_END;
  MovSts.availAFrameInFile = MovSts.availVFrameInFile = MovSts.availTFrameInFile = 0;
  Mov.FastMovePointGapTime = 0;
  Mov.fastmvTimeVar = 0;
  MovSts.CodecStatus = 1;
  MovSts.pcmStart = 0;
}
