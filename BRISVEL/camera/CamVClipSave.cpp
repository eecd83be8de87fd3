// The save task "T_VCLIPSAVE": appends the download ring's records to the clip's temporary file
// while the clip is recorded, and once the clip task has built the index saves every record
// still waiting, the index, the file-type box and the media-data size, closes the file and
// gives it its name. A file error on either drive ends the recording with result 6 and leaves
// no file.

#include <cstring>

#include "BRISVEL/camera/CamVClip.h"
#include "BRISVEL/camera/Cam_Interface.h"
#include "VOZarod/src/vei.h"
#include "QNV5/API/qnv5.h"
#include "VOZarod/src/movie_engine.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "VOZarod/src/media_buffers.h"
#include "base/base/memory_map.h"
#include "base/base/platform.h"
#include "platform/nucleus/nucleus.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr UINT32 kFtypBytes = 36;
// The file-type box as every clip starts it; bytes 12 to 35 are the clip's own at the end.
constexpr UINT8 ftyp_data[kFtypBytes] = {0, 0, 0, 36, 'f', 't', 'y', 'p', '3', 'g', 'p', '5', 0, 0, 0, 0,
                                         '3', 'g', 'p', '5'};

INT32 g_fd = -1;
UINT32 gVClip_total_write_byte = 0;
bool g_reported = false;

const char* Narrow(const UNICHAR* path) {
  static char text[800];
  return UCS2toUTF8(text, sizeof text, path);
}

// Every failing file call ends the recording with a file error; the drive makes no difference.
void FileError(const char* what, int line) {
  DBG_LINE(KERROR, "[Err] file %s error=%d (Line:%d)", what, static_cast<int>(qnv5_get_errno()), line);
  if (camErrorType != 6) {
    camErrorType = 6;
    Cam_Stop();
  }
}

UINT32 check_VCLIPDLbuffer_remaindData() {
  return gVClip_DLwriteptr >= gVClip_DLreadptr
             ? gVClip_DLwriteptr - gVClip_DLreadptr
             : gVClip_DLwriteptr + kClipDownloadRingSize - gVClip_DLreadptr;
}

// Saves one record, mirroring the clip task's placement.
void write_VclipData() {
  UINT32 at = gVClip_DLreadptr;
  if (kClipDownloadRingSize - at < 8) at = 0;
  UINT8* h = U32_TO_PTR(UINT8*, kClipDownloadRing + at);
  const UINT32 length = bytes::Le32(h + 4);
  at += 8;
  if (kClipDownloadRingSize - at < length) at = 0;
  if (g_fd >= 0 && length != 0) {
    if (qnv5_write(g_fd, U32_TO_PTR(UINT8*, kClipDownloadRing + at), length) != static_cast<t_int32>(length)) {
      FileError("write", __LINE__);
    }
  }
  at += length;
  gVClip_DLreadptr = at == kClipDownloadRingSize ? 0 : at;
  gVClip_total_write_byte += length;
}

void SaveWaiting() {
  while (check_VCLIPDLbuffer_remaindData() != 0) write_VclipData();
}

void rename_File(const UNICHAR* temp) {
  if (qnv5_rename(temp, Mov.FName) != 0) {
    DBG_LINE(KERROR, "[Err] rename_File rename error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()),
             __LINE__);
    DBG_LINE(KERROR, "[Err] file name = %s", Narrow(Mov.FName));
    camErrorType = 6;
  }
}

void CloseFile() {
  if (g_fd < 0) return;
  if (qnv5_close(g_fd) != 0) {
    DBG_LINE(KERROR, "[Err] file close error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    camErrorType = 6;
  }
  g_fd = -1;
}

void Report() {
  NU_Sleep(10);
  if (!serial_start) {
    if (CamUIPtr != nullptr) CamUIPtr->RecordingComplete(camErrorType);
    g_reported = true;
  }
}

// The index is ready: the rest of the ring, the index, the file-type box and the media-data
// size, then the name.
void Finish(const UNICHAR* temp) {
  if (camErrorType == 6 || camErrorType == 11) {
    DBG_LINE(KERROR, "[Err] camErrorType2 = %d", camErrorType);
    CloseFile();
    Report();
    return;
  }
  SaveWaiting();
  const UINT8* meta = get_common_buffer_base_address();
  const UINT32 index = bytes::Le32(meta + 4);
  if (g_fd >= 0 && qnv5_write(g_fd, meta + 8, index) != static_cast<t_int32>(index)) FileError("write", __LINE__);
  UINT8 mdat[4];
  SwitchNCopy4Byte(mdat, gVClip_total_write_byte - kFtypBytes);
  _mp4& rec = Vclip_record();
  UINT8 ftyp[kFtypBytes];
  std::memcpy(ftyp, ftyp_data, kFtypBytes);
  SwitchNCopy4Byte(ftyp + 12, CamVClipTask::Get_Vclip_xysize());
  const bool whole = gVClip_DLreadptr == gVClip_DLwriteptr;
  SwitchNCopy4Byte(ftyp + 20, whole && Mov.FName[1] == u'b' ? 1 : gVClip_DLreadptr - gVClip_DLwriteptr);
  SwitchNCopy2Byte(ftyp + 24, pause_count);
  SwitchNCopy2Byte(ftyp + 26, gnFailCount);
  SwitchNCopy2Byte(ftyp + 28, static_cast<UINT16>(rec.V_frameNumber));
  SwitchNCopy2Byte(ftyp + 30, static_cast<UINT16>(rec.A_SampleNumber));
  SwitchNCopy4Byte(ftyp + 32, CamVClipTask::Get_Vclip_audiocodec());
  if (g_fd >= 0) {
    if (qnv5_lseek(g_fd, 0, SEEK_SET) != 0) FileError("seek", __LINE__);
    if (qnv5_write(g_fd, ftyp, kFtypBytes) != static_cast<t_int32>(kFtypBytes)) FileError("write", __LINE__);
    if (qnv5_write(g_fd, mdat, 4) != 4) FileError("write", __LINE__);
    gVClip_total_write_byte += index;
    if (qnv5_fsync(g_fd) != 0) FileError("fsync", __LINE__);
  }
  CloseFile();
  if (camErrorType != 6 && camErrorType != 11) {
    rename_File(temp);
  } else {
    DBG_LINE(KERROR, "[Err] camErrorType1 = %d", camErrorType);
  }
  Report();
}

}  // namespace

VOID Vclip_save(UNSIGNED, VOID*) {
  camErrorType = 0;
  g_reported = false;
  g_fd = -1;
  const UNICHAR* temp = Mov.FName[1] == u'b' ? u"/b/incomplete_contents.tmp" : u"/a/incomplete_contents.tmp";
  if (Mov.FName[0] != u'/' || (Mov.FName[1] != u'a' && Mov.FName[1] != u'b')) {
    DBG_LINE(KERROR, "[Err] file name error = %s (Line:%d)", Narrow(Mov.FName), __LINE__);
    DBG_LINE(KERROR, "[Err] file name = %s", Narrow(Mov.FName));
  }
  g_fd = qnv5_open(temp, O_RDWR | O_CREAT | O_TRUNC);
  if (g_fd < 0) {
    DBG_LINE(KERROR, "[Err] file open error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    DBG_LINE(KERROR, "[Err] file name = %s", Narrow(temp));
    g_fd = -1;
    camErrorType = 6;
    NU_Sleep(100);
    Cam_Stop();
  }
  NU_Sleep(10);
  gVClip_DLreadptr = 0;
  gVClip_total_write_byte = 0;

  NU_EVENT_GROUP* group = &GetSysInfoPtr(T_VCLIPSAVE)->evGrp;
  for (;;) {
    UNSIGNED got = 0;
    if (NU_Retrieve_Events(group, 2 | 4 | 8, NU_OR_CONSUME, &got, NU_SUSPEND) != NU_SUCCESS ||
        (got & ~UNSIGNED{2 | 4 | 8}) != 0) {
      DBG_LINE(KERROR, "[WARNING] Invalid Event Rx !!!");
      continue;
    }
    // Every record waiting is saved at each wake-up: the bits do not count them.
    if (got & 2) SaveWaiting();
    if (got & 4) Finish(temp);
    if (got & 8) {
      if (!g_reported && !serial_start) {
        camErrorType = 6;
        if (CamUIPtr != nullptr) CamUIPtr->RecordingComplete(6);
        DBG_LINE(KERROR, "[Err] EV_LASTWRITEFLASH error");
      }
      CloseFile();
      CamFunc::del_incompleteData();
      NU_Sleep(5);
      UINT32 kill = MOVCTRL_CLIP_KILL;
      if (NU_Send_To_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, &kill, 1, NU_NO_SUSPEND) != NU_SUCCESS) {
        DBG_LINE(KERROR, "[Err] Cam_Kill Command for Camcorder is NOT set to Vclip_save task");
      }
      for (;;) NU_Suspend_Task(NU_Current_Task_Pointer());
    }
  }
}
