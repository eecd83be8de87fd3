// The movie file layer over the file class (local drives) and the remote-file caches and
// direct reader (modem side), the container detector, and the drives' free space.

#include "VOZarod/src/movf.h"

#include <algorithm>
#include <cstring>

#include "MsgRouter/src/DataCache/ipc_file_manager.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "MsgRouter/src/FileMgr/ipc_file_pass.h"
#include "QNV5/API/qnv5.h"
#include "VOZarod/mp4parser/mp4trackinfo.h"
#include "platform/port/addr.h"
#include "SysUtil/byte_stream.h"

namespace {

// One file object per stream slot of a local file.
struct Slot {
  UINT32 streamType;
  FileManager file;
  INT32 fid = -1;
};
Slot gSlots[] = {{MOVF_AUDIO, {}}, {MOVF_VIDEO, {}}, {MOVF_AUDIO_VIDEO, {}}, {MOVF_TEXT, {}}};
Slot& gAudio = gSlots[0];
Slot& gVideo = gSlots[1];
Slot& gAudioVideo = gSlots[2];
Slot& gText = gSlots[3];

BOOL bLocalFile = TRUE;
UINT32 fsize = 0;
FILE_TYPE ftype = GENERAL;
UINT32 MovReadByte = 0;
BOOL bHeaderParse = FALSE;

// The window area a fast-move read of a modem-side file lands in before it is copied out.
constexpr UINT32 kDirectReadArea = IPCFileManager::headerBuffer;
constexpr UINT32 kDirectReadChunk = IPCFileManager::kBlock;

Slot* SlotOf(INT32 handle) {
  if (handle < 0) return nullptr;
  for (Slot& s : gSlots) {
    if (s.fid == handle) return &s;
  }
  return nullptr;
}

Slot* SlotFor(UINT32 streamType) {
  for (Slot& s : gSlots) {
    if (s.streamType == streamType) return &s;
  }
  return nullptr;
}

using bytes::Be32;

// The first `n` bytes of the file, read through the layer with the seek back to 0 after.
bool ReadHead(INT32 handle, UINT8* out, UINT32 n) {
  if (MOVF_seek(handle, 0, 0, FALSE, MOVF_AUDIO) != 0) return false;
  const bool ok = MOVF_read(handle, out, n, FALSE, MOVF_AUDIO) == static_cast<INT32>(n);
  if (MOVF_seek(handle, 0, 0, FALSE, MOVF_AUDIO) != 0) return false;
  return ok;
}

UINT32 FreeBytes(const t_char* volume) {
  t_statfs st{};
  if (qnv5_statfs(volume, &st) != 0) {
    DBG_LINE(KCAM, "[Err] qnv5_statfs error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    return 0;
  }
  // A large card has more free bytes than 32 bits count: report the most we can say.
  const UINT64 bytes = UINT64{st.f_bfree} * st.f_bsize;
  return static_cast<UINT32>(std::min<UINT64>(bytes, 0xFFFFFFFFu));
}

}  // namespace

int MOVF_init() {
  MovReadByte = 0;
  bLocalFile = TRUE;
  fsize = 0;
  ftype = GENERAL;
  for (Slot& s : gSlots) s.fid = -1;
  bHeaderParse = FALSE;
  return 0;
}

void MOVF_setHeaderMode() { bHeaderParse = TRUE; }

void MOVF_resetHeaderMode() {
  bHeaderParse = FALSE;
  if (!bLocalFile && gVideo.fid >= 0) {
    // The modem-side cache gives each of the parsed movie's tracks caches of its own.
    MP4TrackInfo tracks;
    tracks.init();
    UINT32 kinds[kMp4Tracks] = {};
    const UINT32 count = std::min<UINT32>(tracks.getTrackCount(), kMp4Tracks);
    for (UINT32 i = 0; i < count; ++i) kinds[i] = tracks.getMediaType(i);
    IPCFileManager::Instance()->readDoneMP4Header(gVideo.fid, kinds, count);
  }
}

INT32 MOVF_open(const UNICHAR* path, UINT32 flags, BOOL isAPFile, UINT32 fileSize, FILE_TYPE fileType,
                UINT32 streamType) {
  bLocalFile = isAPFile;
  fsize = fileSize;
  MovReadByte = 0;
  MOVLOG(KMPEG, "<<MOVF_FOPEN>> Try to open file(streamType : %d)\n", static_cast<int>(streamType));
  if (!isAPFile) {
    if (gAudio.fid == -1 || gVideo.fid == -1 || gText.fid == -1) {
      const INT32 h = IPCFileManager::Instance()->openFile(path, fileSize, SEQUENCE_READ);
      ftype = fileType;
      gAudio.fid = gVideo.fid = gText.fid = h < 0 ? -1 : h;
    } else {
      gAudio.fid = gVideo.fid = gText.fid = -1;
    }
    return gVideo.fid;
  }
  Slot* s = SlotFor(streamType);
  if (s == nullptr) return -1;
  if (s->fid == -1) {
    const INT32 fd = s->file.openFile(path, flags, fileType);
    s->fid = fd < 0 ? -1 : fd;
    ftype = fileType;
  } else {
    s->fid = -1;  // opened twice without a close: the caller's error
  }
  return s->fid;
}

INT32 MOVF_getFileSize(INT32 handle, UINT32 fileSize) {
  if (!bLocalFile) return static_cast<INT32>(fileSize);
  Slot* s = SlotOf(handle);
  return s == nullptr ? -1 : static_cast<INT32>(s->file.getFileSize());
}

INT32 MOVF_seek(INT32 handle, INT32 offset, INT32 whence, BOOL FastMove, UINT32 streamType) {
  if (bLocalFile) {
    Slot* s = SlotOf(handle);
    if (s == nullptr) return -1;
    const UINT32 at = s->file.seekFile(offset, static_cast<Seek_Origin>(whence));
    if (static_cast<INT32>(at) < 0) return -1;
    MovReadByte = at;
    return at == static_cast<UINT32>(offset) ? 0 : static_cast<INT32>(at);
  }
  if (bHeaderParse) {
    UINT32 to = MovReadByte;
    if (whence == 0) {
      to = static_cast<UINT32>(offset);
    } else if (whence == 1) {
      to = MovReadByte + static_cast<UINT32>(offset);
    } else {
      to = fsize + static_cast<UINT32>(offset);  // from the end: the size given at open
    }
    if (offset < 0 && whence == 0) return -1;
    if (to > fsize) return -1;
    MovReadByte = to;
    return 0;
  }
  if (offset < 0 || static_cast<UINT32>(offset) > fsize) return -1;
  if (FastMove) {
    IPCFilePass::fileSeek(gVideo.fid, offset, 0);
  } else {
    IPCFileManager::Instance()->seekFile(gVideo.fid, static_cast<UINT32>(offset), 0,
                                         static_cast<UINT8>(streamType & 0xFF));
  }
  MovReadByte = static_cast<UINT32>(offset);
  return 0;
}

INT32 MOVF_read(INT32 handle, void* buffer, UINT32 count, BOOL FastMove, UINT32 streamType) {
  if (bLocalFile) {
    Slot* s = SlotOf(handle);
    if (s == nullptr) return -1;
    const INT32 n = s->file.readFile(buffer, count);
    if (n > 0) MovReadByte += static_cast<UINT32>(n);
    return n == static_cast<INT32>(count) ? static_cast<INT32>(count) : -1;
  }
  if (bHeaderParse) {
    IPCFileManager::Instance()->readMP4Header(gVideo.fid, buffer, MovReadByte, count);
    MovReadByte += count;
    return static_cast<INT32>(count);
  }
  if (FastMove) {
    // The direct reader lands in the transfer window; the window is shared with the file server.
    UINT8* out = static_cast<UINT8*>(buffer);
    IPCFileWindow::Take();
    for (UINT32 done = 0; done < count;) {
      const UINT32 n = std::min(kDirectReadChunk, count - done);
      IPCFilePass::fileRead(gVideo.fid, kDirectReadArea, n);
      std::memcpy(out + done, U32_TO_PTR(const UINT8*, kDirectReadArea), n);
      done += n;
    }
    IPCFileWindow::Give();
    MovReadByte += count;
    return static_cast<INT32>(count);
  }
  const UINT8 type = static_cast<UINT8>(streamType & 0xFF);
  if (IPCFileManager::Instance()->readFile(gVideo.fid, buffer, count, type) < 0) return -1;
  MovReadByte += count;
  IPCFileManager::Instance()->seekFile(handle, MovReadByte, 0, type);
  return static_cast<INT32>(count);
}

UINT32 MOVF_getCurPosition() { return MovReadByte; }

INT32 MOVF_close(INT32 handle) {
  MOVLOG(KMPEG, "<<MOVF_FCLOSE>> Try to close this file\n");
  if (handle == -1) {
    MOVLOG(KMPEG, "<<MOVF_FCLOSE>> close fail (fid : %d)\n", static_cast<int>(handle));
    return 0;
  }
  INT32 result = 0;
  if (bLocalFile) {
    Slot* s = SlotOf(handle);
    if (s == nullptr) return -1;
    result = s->file.closeFile() < 0 ? -1 : 0;
    s->fid = -1;
  } else {
    result = IPCFileManager::Instance()->closeFile(gVideo.fid) < 0 ? -1 : 0;
    for (Slot& s : gSlots) s.fid = -1;
  }
  MOVLOG(KMPEG, "<<MOVF_FCLOSE>> File close complete!\n");
  return result;
}

// ---- Container detection ----

namespace {
// The ASF Header Object's GUID 75B22630-668E-11CF-A6D9-00AA0062CE6C as stored.
constexpr UINT8 kAsfGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr UINT32 kAsfHead = 32, kMp4Head = 8, kAviHead = 12;

BOOL asf_head_matches(const UINT8* head) {
  if (std::memcmp(head, kAsfGuid, sizeof kAsfGuid) != 0) return FALSE;
  const UINT32 objects = bytes::Le32(head + 24);
  return objects <= 256 ? TRUE : FALSE;
}

BOOL mp4_head_matches(const UINT8* head) {
  const UINT32 type = Be32(head + 4);
  return type == 0x66747970 || type == 0x6D6F6F76 || type == 0x6D646174 ? TRUE : FALSE;  // ftyp moov mdat
}

BOOL avi_head_matches(const UINT8* head) {
  return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0 ? TRUE : FALSE;
}

}  // namespace

FILE_FORMAT ContainerOfHead(const UINT8* head, UINT32 size) {
  if (size >= kAsfHead && asf_head_matches(head)) return ASF_FILE;
  if (size >= kMp4Head && mp4_head_matches(head)) return MP4_FILE;
  if (size >= kAviHead && avi_head_matches(head)) return AVI_FILE;
  return UNRECOGNIZED_FILE;
}

BOOL asf_check_header(INT32 handle) {
  UINT8 head[kAsfHead];
  return ReadHead(handle, head, sizeof head) && asf_head_matches(head) ? TRUE : FALSE;
}

BOOL mp4_check_header(INT32 handle) {
  UINT8 head[kMp4Head];
  return ReadHead(handle, head, sizeof head) && mp4_head_matches(head) ? TRUE : FALSE;
}

BOOL avi_check_header(INT32 handle) {
  UINT8 head[kAviHead];
  return ReadHead(handle, head, sizeof head) && avi_head_matches(head) ? TRUE : FALSE;
}

FILE_FORMAT get_container_info(INT32 handle) {
  NU_Sleep(2);
  if (asf_check_header(handle)) return ASF_FILE;
  if (mp4_check_header(handle)) return MP4_FILE;
  if (avi_check_header(handle)) return AVI_FILE;
  return UNRECOGNIZED_FILE;
}

// ---- Free space ----

UINT32 GetReservedMemSize() { return 0; }

UINT32 GetFreeMemSize() {
  const UINT32 free = FreeBytes(u"/a/");
  const UINT32 reserve = GetReservedMemSize();
  return free > reserve ? free - reserve : 0;
}

UINT32 GetFreeMemSize_MMC() { return FreeBytes(u"/b/"); }
