// The video engine interface: argument checks, the engine's records, one command per request
// on "Q_MOVCTRL", and the reports back to the registered listener.

#include "VOZarod/src/vei.h"

#include <cstring>
#include <string>

#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/movie_info.h"
#include "VOZarod/src/video_geometry.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/key.h"
#include "base/base/queue_load.h"

namespace {

constexpr const char* kSource = "Apps\\VideoPlayer\\AppEngine\\vei";
constexpr const char* kScreenModeKey = "MovScreenMode";
constexpr UINT32 kMaxPath = 260;
constexpr UNSIGNED kEngineOffWait = 20000;
constexpr UNSIGNED kIdlePoll = 100;
constexpr UINT32 kIdlePolls = 100;

MUInterface* MUIPtr = nullptr;
UINT8 CMD_BUFF[300];

bool LocalDrivePath(const UNICHAR* path) {
  return path[0] == u'/' && (path[1] == u'a' || path[1] == u'b' || path[1] == u'd');
}

// The path in 8-bit characters, for log lines only.
std::string Narrow(const UNICHAR* path) {
  std::string out;
  for (; path != nullptr && *path != 0 && out.size() < kMaxPath; ++path) {
    out.push_back(*path < 0x80 ? static_cast<char>(*path) : '?');
  }
  return out;
}

void CopyPath(const UNICHAR* path) {
  UINT32 i = 0;
  for (; i + 1 < kMaxPath && path[i] != 0; ++i) Mov.FName[i] = path[i];
  Mov.FName[i] = 0;
}

// The common file arguments of the start and first-frame calls: VEI_ERR_OK once the path,
// size, location and type are stored in the engine's record.
e_VEI_ErrCode TakeFile(const UNICHAR* path, UINT32 size, BOOL bLocalFile, FILE_TYPE fileType) {
  if (path == nullptr) return VEI_ERR_FILE_READERR;
  if (bLocalFile && !LocalDrivePath(path)) MOVLOG(KCAM, "<<VEI>> file name error (Line:%d)", __LINE__);
  if (bLocalFile && size != 0) {
    MOVLOG(KCAM, "<<VEI_ERR>> The size of AP file must be zero! But the size of this file is not zero!!");
    return VEI_ERR_FILE_READERR;
  }
  if (!bLocalFile && size == 0) {
    MOVLOG(KCAM, "<<VEI_ERR>> CP file (size:%d)", static_cast<int>(size));
    return VEI_ERR_FILE_READERR;
  }
  CopyPath(path);
  Mov.fsize = bLocalFile ? 0 : size;
  Mov.bLocalFile = bLocalFile;
  Mov.fileType = fileType;
  return VEI_ERR_OK;
}

// Queues the three-byte command; 0 when the kernel took it.
e_VEI_ErrCode Send(UINT8 command) {
  CMD_BUFF[0] = command;
  CMD_BUFF[1] = CMD_BUFF[2] = 0;
  return VEI_sendCmdToViP(CMD_BUFF, 3) == NU_SUCCESS ? VEI_ERR_OK : VEI_ERR_SENDMSG;
}

bool EngineStopped() { return MovPlayerStatus(MOV_STATUS_DEC_STOPC); }

bool EngineFree() {
  return MovPlayerStatus(MOV_STATUS_IDLE) || MovPlayerStatus(MOV_STATUS_DEC_STOPC) ||
         MovPlayerStatus(MOV_STATUS_GET_FILE_INFOC);
}

// A report goes to the listener; without one it is dropped.
template <typename Call>
void Report(Call call) {
  if (MUIPtr != nullptr) call(MUIPtr);
}

}  // namespace

BOOL serial_start = FALSE;

MUInterface* VEI_Listener() { return MUIPtr; }

void VEI_forgetListener(const MUInterface* listener) {
  if (MUIPtr == listener) MUIPtr = nullptr;
}

STATUS VEI_sendCmdToViP(const void* buffer, UINT32 size) {
  const STATUS s = NU_Send_To_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, const_cast<void*>(buffer),
                                    (size + 3) / 4, NU_SUSPEND);
  MOVLOG(KCAM, "<<VEI>> Input command in QUEUE for MOVCTRL Task. (RET:%d)-->%s(%d)\n", static_cast<int>(s),
         kSource, __LINE__);
  return s;
}

e_VEI_ErrCode VEI_playStart(const UNICHAR* path, UINT32 size, BOOL bLocalFile, FILE_TYPE fileType,
                            BOOL bClearScreen, MUInterface* listener) {
  MUIPtr = listener;
  NU_Sleep(10);
  MOVLOG(KCAM, "===== <<VEI>> VEI_playStart - name: (%s)", Narrow(path).c_str());
  const e_VEI_ErrCode args = TakeFile(path, size, bLocalFile, fileType);
  if (args != VEI_ERR_OK) return args;
  MOVLOG(KCAM, "<<VEI>> Try to send Playback Command for video-player to MOVCTRL task(clearBuffer:%d)-->%s(%d)\n",
         bClearScreen, kSource, __LINE__);
  const e_VEI_ErrCode r = Send(MOVCTRL_DEC_START);
  if (r != VEI_ERR_OK) {
    MOVLOG(KCAM, "<<VEI_ERR>> Playback Command for video-player is NOT set to MOVCTRL task(clearBuffer:%d)-->%s(%d)\n",
           bClearScreen, kSource, __LINE__);
  }
  return r;
}

e_VEI_ErrCode VEI_playStop(UINT16 bDispFirstFrame) {
  MovCtrl.displayFirstFrame = bDispFirstFrame;
  MOVLOG(KCAM, "<<VEI>> Try to send Stop Command for video-player to T_MP4CNT task-->%s(%d)\n", kSource, __LINE__);
  const e_VEI_ErrCode r = Send(MOVCTRL_DEC_STOP);
  if (r != VEI_ERR_OK) {
    MOVLOG(KCAM, "<<VEI_ERR>> Stop Command for video-player is NOT set to T_MP4CNT task-->%s(%d)\n", kSource,
           __LINE__);
  }
  return r;
}

e_VEI_ErrCode VEI_playPause() {
  if (EngineStopped()) return VEI_ERR_UNKNOWNERR;
  MOVLOG(KCAM, "<<VEI>> Try to send Pause Command for video player to T_MP4CNT task-->%s(%d)\n", kSource, __LINE__);
  const e_VEI_ErrCode r = Send(MOVCTRL_DEC_PAUSE);
  if (r != VEI_ERR_OK) {
    MOVLOG(KCAM, "<<VEI_ERR>> Pause Command for video player is NOT set to T_MP4CNT task-->%s(%d)\n", kSource,
           __LINE__);
  }
  return r;
}

e_VEI_ErrCode VEI_playResume() {
  if (EngineStopped()) return VEI_ERR_UNKNOWNERR;
  MOVLOG(KCAM, "<<VEI>> Try to send  Resume Command for video player to T_MP4CNT task-->%s(%d)\n", kSource,
         __LINE__);
  const e_VEI_ErrCode r = Send(MOVCTRL_DEC_RESUME);
  if (r != VEI_ERR_OK) {
    MOVLOG(KCAM, "<<VEI_ERR>> Resume Command for video player is NOT set to T_MP4CNT task-->%s(%d)\n", kSource,
           __LINE__);
  }
  return r;
}

// A key state other than pressed (1) or released (0) is refused: queuing the command byte left
// over from the previous call would replay an unrelated command.
e_VEI_ErrCode VEI_playFF(INT32 pushOnOff) {
  if (EngineStopped()) return VEI_ERR_UNKNOWNERR;
  if (pushOnOff != 0 && pushOnOff != 1) return VEI_ERR_CMD_DISCARD;
  if (pushOnOff == 1) {
    MOVLOG(KCAM, "<<VEI>> Try to send FF Command for video-player to T_MP4CNT task-->%s(%d)\n", kSource, __LINE__);
  } else {
    MOVLOG(KCAM, "<<VEI>> Try to send FF Resume Command for video-player to T_MP4CNT task-->%s(%d)\n", kSource,
           __LINE__);
  }
  const e_VEI_ErrCode r = Send(pushOnOff == 1 ? MOVCTRL_FF_START : MOVCTRL_FF_RESUME);
  if (r != VEI_ERR_OK) {
    MOVLOG(KCAM, "<<VEI_ERR>> FF/RESUME Command for video-player is NOT set to T_MP4CNT task(%d)-->%s(%d)\n",
           static_cast<int>(pushOnOff), kSource, __LINE__);
  }
  return r;
}

e_VEI_ErrCode VEI_playREW(INT32 pushOnOff) {
  if (EngineStopped()) return VEI_ERR_UNKNOWNERR;
  if (pushOnOff != 0 && pushOnOff != 1) return VEI_ERR_CMD_DISCARD;
  if (pushOnOff == 1) {
    MOVLOG(KCAM, "<<VEI>> Try to send REW Command for DMB video clip to T_MP4CNT task-->%s(%d)\n", kSource,
           __LINE__);
  } else {
    MOVLOG(KCAM, "<<VEI>> Try to send REW Resume Command for DMB video clip to T_MP4CNT task-->%s(%d)\n", kSource,
           __LINE__);
  }
  const e_VEI_ErrCode r = Send(pushOnOff == 1 ? MOVCTRL_REW_START : MOVCTRL_REW_RESUME);
  if (r != VEI_ERR_OK) {
    MOVLOG(KCAM, "<<VEI_ERR>> REW/RESUME Command for DMB video clip is NOT set to T_MP4CNT task-->%s(%d)\n",
           kSource, __LINE__);
  }
  return r;
}

e_VEI_ErrCode VEI_setMUIInterface(MUInterface* listener) {
  if (listener == nullptr) {
    MOVLOG(KCAM, "<<VEI>> VEI_setMUIInterface() MUIPtr ==NULL");
    if (serial_start) MUIPtr = nullptr;
    return VEI_ERR_CMD_DISCARD;
  }
  MUIPtr = listener;
  return VEI_ERR_OK;
}

e_VEI_ErrCode VEI_getFirstFrame(const UNICHAR* path, UINT32 size, BOOL bLocalFile, FILE_TYPE fileType,
                                UINT16 width, UINT16 height, UINT8* buffer) {
  const e_VEI_ErrCode args = TakeFile(path, size, bLocalFile, fileType);
  if (args != VEI_ERR_OK) return args;
  Mov.AddrFrameBuf = buffer != nullptr ? PTR_TO_U32(buffer) : 0;
  Mov.par_info.dispWidth = width;
  Mov.par_info.dispHeight = height;
  MOVLOG(KCAM, "<<VEI>> Try to send GetFirstFrame Command for video-player to T_MP4CNT task-->%s(%d)\n", kSource,
         __LINE__);
  const e_VEI_ErrCode r = Send(MOVCTRL_GET_FIRST_FRAME);
  if (r != VEI_ERR_OK) {
    MOVLOG(KCAM, "<<VEI_ERR>> GetFirstFrame Command for video-player is NOT set to T_MP4CNT task-->%s(%d)\n",
           kSource, __LINE__);
  }
  return r;
}

e_VEI_ErrCode VEI_dispFirstFrame(const UNICHAR* path, UINT32 size, BOOL bLocalFile, FILE_TYPE fileType,
                                 UINT16 width, UINT16 height) {
  const e_VEI_ErrCode args = TakeFile(path, size, bLocalFile, fileType);
  if (args != VEI_ERR_OK) return args;
  Mov.par_info.dispWidth = width;
  Mov.par_info.dispHeight = height;
  MOVLOG(KCAM, "<<VEI>> Try to send dispFirstFrame Command for video-player to T_MP4CNT task-->%s(%d)\n", kSource,
         __LINE__);
  const e_VEI_ErrCode r = Send(MOVCTRL_DEC_FIRST_FRAME);
  if (r != VEI_ERR_OK) {
    MOVLOG(KCAM, "<<VEI_ERR>> dispFirstFrame Command for video-player is NOT set to T_MP4CNT task-->%s(%d)\n",
           kSource, __LINE__);
  }
  return r;
}

e_VEI_ErrCode VEI_getCurrentFrame(UINT16, UINT16, UINT8*) { return VEI_ERR_OK; }

// The play's first picture, kept by the display task, as an RGB565 picture of width x height.
// A missing or empty target is left alone rather than written through.
e_VEI_ErrCode VEI_getDecodedFirstFrame(UINT16 width, UINT16 height, UINT8* buffer) {
  if (buffer == nullptr || width == 0 || height == 0) return VEI_ERR_OK;
  IG_VideoOneFrame2RGB(PTR_TO_U32(MovPtr.decodedFirstFrame), width, height, buffer);
  return VEI_ERR_OK;
}

// The play's first picture in the video window again.
e_VEI_ErrCode VEI_dispDecodedFirstFrame() {
  IG_VideoDisplayOneFrame(PTR_TO_U32(MovPtr.decodedFirstFrame));
  return VEI_ERR_OK;
}

e_VEI_ErrCode VEI_GetFileInfo(const UNICHAR* path, UINT32 size, BOOL bLocalFile, FILE_TYPE fileType,
                              MOV_File_INFO_t* info) {
  if (!EngineFree()) {
    MOVLOG(KMPEG, "<<VEI_GETINFO_WARN>> Receive getfileinfo command from UI in playing. stop the video engine\n");
    MovCtrlSelfEndReq();
    UNSIGNED got = 0;
    if (NU_Retrieve_Events(MovTaskEvents(T_MOVEVHandler), EV_MOVCTRL_ENGINE_OFF, NU_OR_CONSUME, &got,
                           kEngineOffWait) != NU_SUCCESS) {
      // The play's records are still in use: opening the file over them would break the play.
      return VEI_ERR_UNKNOWNERR;
    }
    UINT32 polls = 0;
    while (!EngineFree() && polls < kIdlePolls) {
      NU_Sleep(kIdlePoll);
      ++polls;
    }
    if (!EngineFree()) return VEI_ERR_UNKNOWNERR;
  }
  Mov.fsize = bLocalFile ? 0 : size;
  Mov.bLocalFile = bLocalFile;
  Mov.fileType = fileType;
  MOVLOG(KMPEG, "<<VEI>> Request file information from UI  !!\n");
  if (path == nullptr || info == nullptr) {
    MOVLOG(KMPEG, "<<VEI_ERR>> There are not file name !!\n");
    return VEI_ERR_FILE_READERR;
  }
  std::memset(info, 0, sizeof *info);
  CopyPath(path);
  if (bLocalFile && !LocalDrivePath(path)) MOVLOG(KMPEG, "<<MOV_ERR>> This is not a file in AP Nand - UI name: %s !!\n", Narrow(path).c_str());

  MOVLOG(KMPEG, "<<VEI>> Try to extract the information of a media from file header(info2)-->%s(%d)\n", kSource,
         __LINE__);
  MOVF_init();
  Mov.vfid = MOVF_open(Mov.FName, 0, Mov.bLocalFile, Mov.fsize, Mov.fileType, MOVF_VIDEO);
  if (Mov.vfid < 0) {
    MOVLOG(KMPEG, "<<MOV_ERR>> Can not open file - UI name: %s !!\n", Narrow(path).c_str());
    MOVF_close(Mov.vfid);
    return VEI_ERR_FILE_READERR;
  }
  MOVF_setHeaderMode();
  const FILE_FORMAT container = get_container_info(Mov.vfid);
  e_MOVReturnFlag r = MOV_RET_OK;
  switch (container) {
    case MP4_FILE:
      info->FileFormat = VEI_MP4_FILE;
      r = Mp4_get_fileinfo(Mov.vfid, info);
      break;
    case ASF_FILE:
      info->FileFormat = VEI_ASF_FILE;
      r = Asf_get_fileinfo(Mov.vfid, info);
      break;
    case AVI_FILE:
      info->FileFormat = VEI_AVI_FILE;
      if (!Mov.bLocalFile) {
        MOVLOG(KMPEG, "<<MOV_ERR>> Not support direct play for avi files in cp nand!!\n");
        MOVF_close(Mov.vfid);
        return VEI_ERR_FILE_READERR;
      }
      r = Avi_get_fileinfo(Mov.vfid, info);
      break;
    case UNRECOGNIZED_FILE:
      MOVLOG(KMPEG, "<<MOV_ERR>> Unkonw file format !! \n");
      MOVF_close(Mov.vfid);
      return VEI_ERR_UNKNOWNFORMAT;
    default:
      MOVF_close(Mov.vfid);
      MOVLOG(KMPEG, "<<MOV_ERR>> Error file!!\n");
      return VEI_ERR_FILE_READERR;
  }
  MOVF_close(Mov.vfid);
  if (r != MOV_RET_OK) {
    std::memset(info, 0, sizeof *info);
    info->FileFormat = VEI_UNRECOGNIZED_FILE;
    return VEI_ERR_PARSING_FAIL;
  }
  return VEI_ERR_OK;
}

void FileDetailsOfVideo(const UNICHAR* path, FileDetails* d) {
  VEI_File_INFO info;
  if (VEI_GetFileInfo(path, 0, 1, GENERAL, &info) != VEI_ERR_OK) return;
  d->setFileType(info.FileFormat == VEI_MP4_FILE   ? u"mp4"
                 : info.FileFormat == VEI_ASF_FILE ? u"asf"
                 : info.FileFormat == VEI_AVI_FILE ? u"avi"
                                                   : u" ");
  FileDetailsSetPlayingTime(d, info.TimeDuration);
  const INT16 wh[2] = {static_cast<INT16>(info.Width), static_cast<INT16>(info.Height)};
  d->setResolution(wh);
  d->setBitrate(static_cast<INT32>(info.Bitrate));
}

e_VEI_ErrCode VEI_ChangeScreenMode(UINT32 mode) {
  if (mode >= VEI_SCREEN_MODENUM) return VEI_ERR_CMD_DISCARD;
  TheKey.SetDWORDValue(kScreenModeKey, mode);
  return VEI_ERR_OK;
}

e_VEI_ErrCode VEI_IsAVIFile(const UNICHAR* path) {
  Mov.bLocalFile = TRUE;
  Mov.fsize = 0;
  Mov.fileType = GENERAL;
  if (path == nullptr) return VEI_ERR_FILE_READERR;
  CopyPath(path);
  if (!LocalDrivePath(path)) MOVLOG(KCAM, "<<VEI>> file name error (Line:%d)", __LINE__);
  MOVF_init();
  const INT32 fid = MOVF_open(Mov.FName, 0, TRUE, 0, GENERAL, MOVF_VIDEO);
  if (fid < 0) {
    MOVLOG(KMPEG, "<<MOV_ERR>> Can not open file !!\n");
    return VEI_ERR_FILE_READERR;
  }
  MOVF_setHeaderMode();
  const FILE_FORMAT container = get_container_info(fid);
  MOVF_close(fid);
  return container == AVI_FILE ? VEI_ERR_OK : VEI_ERR_UNKNOWNFORMAT;
}

UINT32 VEI_GetEngineState() {
  e_MOVStatusFlag status = MOV_STATUS_NULL;
  MovPlayerStatus(MOV_STATUS_NULL, &status);
  MOVLOG(KCAM, "<<VEI>> get Engine status(%d)\n", static_cast<int>(status));
  return status;
}

BOOL VEI_EngineAtRest() {
  return ReaderIdle(LoadOf(&GetQueueInfoPtr(Q_MOVCTRL)->queue)) && EngineFree() ? TRUE : FALSE;
}

BOOL VEI_GetSeekableState() { return MovCtrl.seekable; }

// ---- Reports ----

void VUI_SendProgressTime(UINT32 ms) {
  Report([ms](MUInterface* l) { l->MUI_SendCurrentTime(ms); });
}

void VUI_SendPlaybackStart() {
  MOVLOG(KMPEG, "<<VUI_ACK>> Return playback start ack to UI\n");
  Report([](MUInterface* l) { l->MUI_SendPlayStart(); });
}

void VUI_SendDecodeDone() {
  MOVLOG(KMPEG, "<<VUI_ACK>> Return decoding done message to UI\n");
  Report([](MUInterface* l) { l->MUI_SendDecodeDone(); });
}

void VUI_SendPauseAck() {
  MOVLOG(KMPEG, "<<VUI_ACK>> Return pause ack to UI\n");
  Report([](MUInterface* l) { l->MUI_SendPauseAck(); });
}

void VUI_SendResumeAck() {
  MOVLOG(KMPEG, "<<VUI_ACK>> Return resume(pause) ack to UI\n");
  Report([](MUInterface* l) { l->MUI_SendResumeAck(); });
}

void VUI_SendFastMoveAck() {
  MOVLOG(KMPEG, "<<VUI_ACK>> Return fast move ack to UI\n");
  Report([](MUInterface* l) { l->MUI_SendFastMoveAck(); });
}

void VUI_SendFastResumeAck() {
  MOVLOG(KMPEG, "<<VUI_ACK>> Return fast resume ack to UI\n");
  Report([](MUInterface* l) { l->MUI_SendFastResumeAck(); });
}

void VUI_SendFirstFrameAck() {
  MOVLOG(KMPEG, "<<VUI_ACK>> Return first frame ack to UI\n");
  Report([](MUInterface* l) { l->MUI_SendFirstFrameAck(); });
}

e_VEI_ErrCode VUI_ErrCodeOf(UINT8 engineCode) {
  switch (engineCode) {
    case MOV_RET_UNKNOWNFORMAT: return VEI_ERR_UNKNOWNFORMAT;
    case MOV_RET_COMMAND_DISCARD: return VEI_ERR_CMD_DISCARD;
    case MOV_RET_FILE_EMPTY: return VEI_ERR_FILE_READERR;
    default: return VEI_ERR_UNKNOWNERR;
  }
}

void VUI_SetError(UINT8 engineCode) {
  if (engineCode == MOV_RET_COMMAND_DISCARD) MOVLOG(KMPEG, "<<VUI_ACK>> Drop the UI command because of conflict!!\n");
  const e_VEI_ErrCode code = VUI_ErrCodeOf(engineCode);
  MOVLOG(KMPEG, "<<VUI_ACK>> Return error code(%d) to UI\n", static_cast<int>(code));
  Report([code](MUInterface* l) { l->MUI_SetError(static_cast<UINT8>(code)); });
}
