// The camcorder's recording control: the settings of a recording, its run flags, and the
// start, stop, pause, resume and kill sequences the movie control task runs for the clip
// commands. The work of each frame and audio block is in CamVClipRec.cpp, the saving in
// CamVClipSave.cpp.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "BRISVEL/camera/CI_Camera.h"
#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CMR_VD_Service.h"
#include "BRISVEL/camera/CamVClip.h"
#include "BRISVEL/camera/Cam_Interface.h"
#include "VOZarod/src/vei.h"
#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "QNV5/API/qnv5.h"
#include "VOZarod/DspAlgs/ig_encode.h"
#include "VOZarod/src/movie_engine.h"
#include "base/DBGUTL/debug.h"
#include "VOZarod/src/media_buffers.h"
#include "base/base/panic.h"
#include "base/base/platform.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/power/power_manager.h"
#include "platform/nucleus/nucleus.h"

namespace {

constexpr const char* kSource = "BRISVEL\\camera\\CamVClipTask";
constexpr UINT32 kLeastFrames = 17;  // a stop or pause waits for these before it acts
constexpr UNSIGNED kFramesWait = 2000, kIndexWait = 3000, kPoll = 20;

// Sensor size code -> save size code.
struct SizeRow {
  UINT16 sensor;
  UINT8 save;
  UINT32 xy;
};
constexpr SizeRow kSizes[] = {{5, 6, 0x028001E0},
                              {6, 0, 0x01600120},
                              {7, 1, 0x014000F0},
                              {10, 2, 0x00B00090},
                              {12, 5, 0x00800060}};

constexpr UINT32 kBitrates[] = {512000, 348160, 245760, 158720, 102400};

// The quality index by the sensor's quality code, MPEG-4 then H.263.
UINT32 QualityIndex(UINT16 code, bool h263) {
  switch (code) {
    case 5: return 0;
    case 8: return h263 ? 1 : 0;
    case 11: return h263 ? 2 : 1;
    case 16: return 3;
    default: return h263 ? 3 : 1;
  }
}

bool g_recording = false;  // between a start that began and its kill
bool g_holdsDsp = false;

void SendMicRequest(UINT8 on_off) {
  const UINT8 msg[6] = {static_cast<UINT8>(IPC_SEND_CMD_SYS_CONTROL), 0, 0, 0,
                        IPC_SEND_SUB_CMD_MIC_REQUEST, on_off};
  SendMessage(msg, sizeof msg);
}

// Polls every 20 ticks until `done` or the limit.
template <typename F>
void WaitFor(F done, UNSIGNED limit) {
  const UNSIGNED start = NU_Retrieve_Clock();
  while (!done() && NU_Retrieve_Clock() - start < limit) NU_Sleep(kPoll);
}

}  // namespace

void Vclip_SetTaskEvents(UINT32 task, UNSIGNED bits) {
  SYSINFO* info = GetSysInfoPtr(task);
  if (info->stack_address != nullptr) NU_Set_Events(&info->evGrp, bits, NU_OR);
}

void Vclip_PostClip(UINT32 word) {
  QUEINFO* q = GetQueueInfoPtr(Q_VCLIPTASK);
  if (q->stack_address != nullptr) NU_Send_To_Queue(&q->queue, &word, 1, NU_NO_SUSPEND);
}

// ---- Settings and run flags ----

UINT8 save_format = 2;
UINT8 save_size = 1;
UINT32 VideoClip_Quality = 1;
UINT8 voice_rec = 1;
UINT32 frames_per_chunk = 15;
static UINT8 use_ftyp = 1;

UINT8 VideoClip_Active = 0;
UINT16 pause_count = 0;
UINT8 video_pause = 0;
UINT32 ev_videoclip_stop_on = 0;
UINT8 bEncodeEnd = 0;
UINT8 camErrorType = 0;
UINT32 seqNum = 0, VseqNum = 0, AseqNum = 0;
UINT16 gnFailCount = 0;
UINT32 Video_Frame_Counter = 0;
UINT32 FrameCount = 0;

_mp4& Vclip_record() { return *reinterpret_cast<_mp4*>(get_mp4_table_base_address()); }

UINT8 get_Vclip_saveformat() { return save_format; }
UINT8 get_Vclip_ImageSize() { return save_size; }

UINT32 get_Vclip_avgbitrate_for_encoding() {
  return VideoClip_Quality < 5 ? kBitrates[VideoClip_Quality] : 245760;
}

UINT32 go_on_encodetask() { return ev_videoclip_stop_on == 0 ? 1 : 0; }

void CamVClipTask::set_Vclip_saveformat(UINT8 format) { save_format = format; }

void CamVClipTask::set_Vclip_savesize(UINT16 sensorSizeCode) {
  for (const SizeRow& r : kSizes) {
    if (r.sensor == sensorSizeCode) {
      save_size = r.save;
      return;
    }
  }
  DBG_LINE(KERROR, "[Err] set_Vclip_savesize() -- size_flag: %d", sensorSizeCode);
  save_size = 1;
  ASSERT(FALSE);
}

UINT32 CamVClipTask::Get_Vclip_xysize() {
  for (const SizeRow& r : kSizes) {
    if (r.save == save_size) return r.xy;
  }
  return 0x014000F0;
}

UINT8 CamVClipTask::get_Vclip_voice_rec() { return voice_rec; }
UINT8 CamVClipTask::Use_ftyp() { return use_ftyp; }
UINT32 CamVClipTask::get_Vclip_SeqNum() { return seqNum; }
UINT32 CamVClipTask::get_ASeqNum() { return AseqNum; }

UINT32 CamVClipTask::Get_Vclip_audiocodec() {
  return Vclip_record().A_SampleNumber != 0 ? 0x69736F6Du : 0;  // "isom"
}

// ---- Tasks ----

void create_Vclip_task() {
  for (UINT32 task : {T_VCLIPSAVE, T_VCLIPTASK, T_VIDENC, T_AUDENC}) {
    if (GetSysInfoPtr(task)->stack_address != nullptr) ThePlatform.DeleteTask(task);
    ThePlatform.CreateTask(task, 1);
    NU_Sleep(1);
  }
}

void start_voice_codec() {
  if (voice_rec) TheAudioManager.Record();
}

void StopVideoForVideoclip() { VIDEO_ENC_ACTIVE = 0; }

void CamVClipTask::EncodeTask_Termination() {
  if (bEncodeEnd == 0) bEncodeEnd = 1;
  Vclip_PostClip(8);
  NU_Sleep(5);
  Vclip_SetTaskEvents(T_VIDENC, 8);
  NU_Sleep(5);
  Vclip_SetTaskEvents(T_AUDENC, 0x10);
  NU_Sleep(500);
  Vclip_SetTaskEvents(T_VCLIPSAVE, 8);
  NU_Sleep(5);
}

MovieClipRecorder CamFunc::ClipRecorder() {
  return {
      &CamFunc::VideoClipStart,
      [] {
        fn_ESDCheck_Stop();
        CamFunc::VideoClipStop();
      },
      &CamFunc::VideoClipPause,
      &CamFunc::VideoClipResume,
      &CamFunc::VideoClipKill,
      &CamFunc::del_incompleteData,
  };
}

void CamFunc::del_incompleteData() {
  qnv5_unlink(u"/a/incomplete_contents.tmp");
  qnv5_unlink(u"/b/incomplete_contents.tmp");
}

// ---- The clip commands ----

void CamFunc::VideoClipStart() {
  const UINT16 size_code = get_Config_Value(11);
  const bool h263 = Mov.VideoType != 0;
  // H.263 goes no larger than QCIF, and a size the recorder has no row for (no camera set up,
  // as when the shell starts a recording) cannot be recorded at all: either ends the recording
  // before it begins, with a file error for the caller and no file.
  const bool known = std::any_of(std::begin(kSizes), std::end(kSizes),
                                 [size_code](const SizeRow& r) { return r.sensor == size_code; });
  if (!known || (h263 && size_code != 10 && size_code != 12)) {
    DBG_LINE(KERROR, "[Err] VideoClipStart() -- size: %d", size_code);
    camErrorType = 6;
    if (!serial_start && CamUIPtr != nullptr) CamUIPtr->RecordingComplete(6);
    Cam_ResetState();
    return;
  }

  CMR_VD_LISR_Enable(FALSE);
  SendMicRequest(0);
  del_incompleteData();
  dsplock_obtain(NU_SUSPEND, kSource, __LINE__);
  g_holdsDsp = true;
  CamVClipTask::set_Vclip_savesize(size_code);
  CMR_Start_Movie(TRUE);
  NU_Sleep(5);
  const UINT16 quality = get_Config_Value(10);
  save_format = h263 ? 4 : 2;
  VideoClip_Quality = QualityIndex(quality, h263);
  use_ftyp = 1;
  VideoClip_Active = 1;
  vclip_pause = 0;
  VIDEO_ENC_ACTIVE = 1;
  pause_count = 0;
  flag_pause = 0;
  camErrorType = 0;
  g_recording = true;
  NU_Sleep(100);
  CPowerManager::getInstance()->setPowerModeState(POWER_MPEG4Enc, true);
  NU_Sleep(10);
  CMR_VD_LISR_Enable(TRUE);
  create_Vclip_task();
  start_voice_codec();
}

void CamFunc::VideoClipStop() {
  if (!g_recording) return;
  WaitFor([] { return gEncInfo.frameCnt >= kLeastFrames; }, kFramesWait);
  CI_Release_CaptureImg(0);
  Vclip_PostClip(4);
  VideoClip_Active = 1;
  NU_Sleep(50);
  WaitFor([] { return VideoClip_Active == 0; }, kIndexWait);
  VideoClip_Active = 0;
  NU_Sleep(500);
  NU_Sleep(200);
  CamVClipTask::EncodeTask_Termination();
  if (g_holdsDsp) dsplock_release(kSource, __LINE__);
  g_holdsDsp = false;
  CPowerManager::getInstance()->setPowerModeState(POWER_MPEG4Enc, false);
  SendMicRequest(1);
}

void CamFunc::VideoClipPause() {
  if (!g_recording) return;
  WaitFor([] { return gEncInfo.frameCnt >= kLeastFrames; }, kFramesWait);
  vclip_pause = 2;
  flag_pause = 1;
  ++pause_count;
  if (Mov.AudioType == 0) VideoClip_Active = 0;
}

void CamFunc::VideoClipResume() {
  if (!g_recording) return;
  vclip_pause = 2;
  flag_pause = 0;
  VIDEO_ENC_ACTIVE = 1;
  if (Mov.AudioType == 0) VideoClip_Active = 1;
}

void CamFunc::VideoClipKill() {
  NU_Sleep(2);
  for (UINT32 task : {T_VCLIPTASK, T_VIDENC, T_VCLIPSAVE, T_AUDENC}) {
    if (GetSysInfoPtr(task)->stack_address != nullptr) ThePlatform.DeleteTask(task);
    NU_Sleep(2);
  }
  g_recording = false;
}

bool CamFunc::VideoClipRecording() { return g_recording; }

void CamFunc::VclipStop() {
  VIDEO_ENC_ACTIVE = 0;
  if (voice_rec) TheAudioManager.Stop();
  CMR_VD_LISR_Enable(FALSE);
}
