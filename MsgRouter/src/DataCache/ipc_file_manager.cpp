#include "MsgRouter/src/DataCache/ipc_file_manager.h"

#include <algorithm>
#include <cstring>

#include "DBGUTL/debug.h"
#include "MsgRouter/src/FileMgr/ipc_file_pass.h"
#include "base/base/platform.h"
#include "base/base/task_entries.h"

namespace {
constexpr UNSIGNED kPollTicks = 10;
constexpr UNSIGNED kAllBits = 0x73;
constexpr UINT32 kBlock = IPCFileManager::kBlock;
constexpr UINT32 kTwoBlocks = 2 * kBlock;
constexpr UINT32 kNearEnd = 10240;

bool Reads(IPC_OPERATION_OPTION option) { return option <= FULL_READ; }
UINT32 BlockStart(UINT32 p) { return p - p % kBlock; }
NU_EVENT_GROUP* TransferEvents() { return &GetSysInfoPtr(T_IPCTRAN)->evGrp; }
}  // namespace

// ---- PointerMap ----

void PointerMap::initMap() {
  for (MapData& e : filePointerMap) e = MapData{};
  currentPos = 0;
}

void PointerMap::insert(const MapData& entry) {
  if (currentPos >= kCapacity) return;
  filePointerMap[currentPos++] = entry;
}

int PointerMap::findKeyIndex(INT32 key) const {
  for (UINT32 i = 0; i < currentPos; ++i) {
    if (filePointerMap[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

void PointerMap::deleteKey(INT32 key) {
  const int i = findKeyIndex(key);
  if (i < 0) return;
  for (UINT32 j = static_cast<UINT32>(i); j + 1 < currentPos; ++j) filePointerMap[j] = filePointerMap[j + 1];
  filePointerMap[--currentPos] = MapData{};
}

MapData& PointerMap::operator[](INT32 key) {
  const int i = findKeyIndex(key);
  return filePointerMap[i < 0 ? 0 : i];
}

// ---- IPCFileManager ----

IPCFileManager* IPCFileManager::Instance() {
  static IPCFileManager instance;
  return &instance;
}

void IPCFileManager::takeWindow() {
  IPCFileWindow::Take();
  holding = true;
}

void IPCFileManager::giveWindow() {
  holding = false;
  IPCFileWindow::Give();
}

// The flag goes up before the task is woken, so that a wait that follows cannot miss the job.
void IPCFileManager::raise(UNSIGNED bits) {
  isSyncNeed = 1;
  NU_Set_Events(TransferEvents(), bits, NU_OR);
}

void IPCFileManager::syncOperation() {
  const bool held = holding;
  if (held) giveWindow();
  while (isSyncNeed) NU_Sleep(kPollTicks);
  if (held) takeWindow();
}

// The block at `from` into the track's cache that is not current, by the transfer task. One
// fill at a time: a second would find the flag already down when the first ends.
void IPCFileManager::fill(Track& t, UINT32 from) {
  settle();
  t.fillFrom = from;
  raise(t.bit);
}

int IPCFileManager::TrackOf(UINT8 type) {
  switch (type) {
    case kAudio: return kAudioTrack;
    case kSecondText: return kSecondTextTrack;
    case kText: return kTextTrack;
    default: return kVideoTrack;
  }
}

void IPCFileManager::IPCFileTransfer() {
  DBG_LINE(KCOMMON, "====IPCFileTransfer TASK START");
  for (;;) {
    UNSIGNED got = 0;
    if (NU_Retrieve_Events(TransferEvents(), kAllBits, NU_OR_CONSUME, &got, NU_SUSPEND) != NU_SUCCESS) return;
    isSyncNeed = 1;
    for (Track& t : tracks) {
      if (!(got & t.bit)) continue;
      DBG_LINE(KCOMMON, t.bit == IPC_FILE_TRAN ? "====IPC_FILE_TRAN  START"
               : t.bit == IPC_A_MODE_TRAN ? "====IPC_A_MODE_TRAN  START"
               : t.bit == IPC_TXT_MODE_TRAN ? "====IPC_TXT_MODE_TRAN  START"
                                            : "====IPC_ENV_MODE_TRAN  START");
      IPCFileWindow::Take();
      IPCFilePass::fileSeek(readFileHandle, static_cast<INT32>(t.fillFrom), 0);
      IPCFilePass::fileRead(readFileHandle, t.other(), kBlock);
      IPCFileWindow::Give();
    }
    SyncRelease();
    if (got & IPC_FILE_FLUSH) {
      DBG_LINE(KCOMMON, "====IPC_FILE_FLUSH  START");
      SyncRelease();
    }
    DBG_LINE(KCOMMON, "====IPC_WORK  END");
  }
}

// The caches made anew for `handle` around `position`: its block into the first cache, the
// next one into the second by the transfer task.
INT32 IPCFileManager::reprime(INT32 handle, UINT32 position) {
  settle();
  MapData& e = cacheMap[handle];
  const UINT32 from = BlockStart(position);
  const INT32 r = IPCFilePass::fileSeek(handle, static_cast<INT32>(from), 0);
  tracks[kVideoTrack].which = false;
  readFileHandle = handle;
  seenServerUses = IPCFileWindow::serverUses;
  DBG_LINE(KCOMMON, "IPCFileManager::cacheInit");
  IPCFilePass::fileRead(handle, firstReadCache, kBlock);
  if (from + kBlock < e.fileSize) fill(tracks[kVideoTrack], from + kBlock);
  e.cacheAddr = position % kBlock;
  e.fileAddr = from + kTwoBlocks;
  e.position = position;
  return r;
}

// The second cache becomes current and the one just left takes the block after it.
void IPCFileManager::switchForward(MapData& e) {
  settle();
  Track& t = tracks[kVideoTrack];
  t.which = !t.which;
  DBG_LINE(KCOMMON, "==== switchReadBuffer::%d ", t.which ? 1 : 0);
  if (e.fileAddr < e.fileSize) fill(t, e.fileAddr);
  e.fileAddr += kBlock;
}

INT32 IPCFileManager::openFile(const t_char* path, UINT32 size, IPC_OPERATION_OPTION option) {
  const INT32 handle = IPCFilePass::fileOpen(path);
  DBG_LINE(KCOMMON, "FILE HANDLER:%d File Size:: %d Option::%d fileType:: %d", static_cast<int>(handle),
           static_cast<int>(size), static_cast<int>(option), 0);
  if (handle < 0) {
    DBG_LINE(KCOMMON, "====File Open ERROR");
    return handle;
  }
  takeWindow();
  if (cacheMap.isKeyUnique(handle)) {
    if (cacheMap.currentPos >= cacheMap.getSize()) {
      // A file the map cannot hold would be served from another file's entry.
      giveWindow();
      IPCFilePass::fileClose(handle);
      return -1;
    }
    cacheMap.insert(MapData{handle, 0, 0, size, option, 0});
  } else {
    cacheMap[handle] = MapData{handle, 0, 0, size, option, 0};
  }
  if (Reads(option)) {
    reprime(handle, 0);
    if (size > kBlock) syncOperation();
  }
  cacheMap[handle].fileAddr = kTwoBlocks;
  for (Track& t : tracks) t.fileAddr = kTwoBlocks;
  giveWindow();
  return handle;
}

INT32 IPCFileManager::seekFrom(INT32 handle, UINT32 p) {
  MapData& e = cacheMap[handle];
  const UINT32 a = e.fileAddr;
  if (p < a - kTwoBlocks || p >= a || readFileHandle != handle) {
    DBG_LINE(KCOMMON, "==== Offset is exceed current File Address!::%d", static_cast<int>(p));
    const INT32 r = reprime(handle, p);
    if (p < BlockStart(e.fileSize)) syncOperation();
    return r;
  }
  if (Reads(e.option) && p >= a - kBlock) {
    switchForward(e);
    if (p >= a - kNearEnd) syncOperation();
  }
  e.cacheAddr = p % kBlock;
  e.position = p;
  return 0;
}

INT32 IPCFileManager::seekFile(INT32 handle, INT32 offset, INT32 origin) {
  if (cacheMap.findKeyIndex(handle) < 0) return -1;
  takeWindow();
  MapData& e = cacheMap[handle];
  INT64 target = offset;
  if (origin == 1) target += e.position;
  if (origin == 2) target += e.fileSize;
  INT32 r = -1;
  if (target >= 0) {
    if (IPCFileWindow::serverUses != seenServerUses) reprime(handle, e.position);
    r = seekFrom(handle, static_cast<UINT32>(target));
  }
  giveWindow();
  return r;
}

INT32 IPCFileManager::readFile(INT32 handle, void* buffer, UINT32 size) {
  if (cacheMap.findKeyIndex(handle) < 0) return -1;
  takeWindow();
  MapData& e = cacheMap[handle];
  // Blocks the file server overwrote, or another file's blocks, are read again.
  if (readFileHandle != handle || IPCFileWindow::serverUses != seenServerUses) reprime(handle, e.position);
  UINT8* out = static_cast<UINT8*>(buffer);
  const UINT32 wanted = e.position < e.fileSize ? std::min(size, e.fileSize - e.position) : 0;
  UINT32 done = 0;
  if (e.option == FULL_READ) {
    while (done < wanted) {
      const UINT32 n = std::min(kBlock - e.cacheAddr, wanted - done);
      std::memcpy(out + done, U32_TO_PTR(const UINT8*, current() + e.cacheAddr), n);
      done += n;
      e.cacheAddr += n;
      e.position += n;
      if (e.cacheAddr == kBlock) {
        switchForward(e);
        e.cacheAddr = 0;
      }
    }
  } else {
    // The current cache from the read position, then the start of the other one once its fill
    // has landed. A read longer than both goes on from the caches made for where it got to,
    // and the position is put back, as the caller moves on with a seek.
    const UINT32 start = e.position;
    while (done < wanted) {
      const UINT32 first = std::min(wanted - done, kBlock - e.cacheAddr);
      std::memcpy(out + done, U32_TO_PTR(const UINT8*, current() + e.cacheAddr), first);
      done += first;
      if (done == wanted) break;
      settle();
      const UINT32 rest = std::min(wanted - done, kBlock);
      std::memcpy(out + done, U32_TO_PTR(const UINT8*, other()), rest);
      done += rest;
      e.cacheAddr = 0;
      if (done < wanted) seekFrom(handle, start + done);
    }
    if (e.position != start) seekFrom(handle, start);
  }
  giveWindow();
  return static_cast<INT32>(done);
}

INT32 IPCFileManager::writeFile(INT32, const void*, UINT32 size) { return static_cast<INT32>(size); }

void IPCFileManager::changeFileOPerOption(INT32 handle, IPC_OPERATION_OPTION option) {
  if (cacheMap.findKeyIndex(handle) < 0) return;
  takeWindow();
  MapData& e = cacheMap[handle];
  e.option = option;
  if (Reads(option)) reprime(handle, e.position);
  giveWindow();
}

INT32 IPCFileManager::closeFile(INT32 handle) {
  takeWindow();
  settle();
  const INT32 r = IPCFilePass::fileClose(handle);
  cacheMap.deleteKey(handle);
  if (readFileHandle == handle) readFileHandle = -1;
  giveWindow();
  return r;
}

// ---- Track mode ----

INT32 IPCFileManager::readMP4Header(INT32 handle, void* buffer, UINT32 offset, UINT32 size) {
  DBG_LINE(KCOMMON, "====MPEG4 Header Parsing");
  takeWindow();
  settle();
  IPCFilePass::fileSeek(handle, static_cast<INT32>(offset), 0);
  UINT8* out = static_cast<UINT8*>(buffer);
  for (UINT32 done = 0; done < size;) {
    const UINT32 n = std::min(kBlock, size - done);
    IPCFilePass::fileRead(handle, headerBuffer, n);
    std::memcpy(out + done, U32_TO_PTR(const UINT8*, headerBuffer), n);
    done += n;
  }
  giveWindow();
  return static_cast<INT32>(size);
}

// An odd offset is read from the byte before it.
INT32 IPCFileManager::readRamfileHeader(INT32 handle, void* buffer, UINT32 offset, UINT32 size) {
  takeWindow();
  settle();
  const UINT32 skip = offset & 1;
  const INT32 r = IPCFilePass::fileSeek(handle, static_cast<INT32>(offset - skip), 0);
  const UINT32 n = std::min(size + skip, kBlock);
  IPCFilePass::fileRead(handle, headerBuffer, n);
  std::memcpy(buffer, U32_TO_PTR(const UINT8*, headerBuffer + skip), n - skip);
  giveWindow();
  return r;
}

INT32 IPCFileManager::readDoneMP4Header(INT32 handle, const UINT32* trackKinds, UINT32 trackCount) {
  if (cacheMap.findKeyIndex(handle) < 0) return -1;
  takeWindow();
  settle();
  // The play manager parsed the header before it gave the cache back its reads.
  const MapData& e = cacheMap[handle];
  DBG_LINE(KCOMMON, "====readDoneMP4Header:: %d", static_cast<int>(trackCount));
  // The read caches hold the file's first two blocks since the open; the reads of the header
  // went through the header buffer.
  if (readFileHandle != handle || IPCFileWindow::serverUses != seenServerUses) reprime(handle, 0);
  settle();
  for (UINT32 i = 0; i < trackCount; ++i) {
    const UINT32 type = trackKinds[i];
    int index = -1;
    if (type == 0x736F756E) index = kAudioTrack;        // 'soun'
    if (type == 0x74657875) index = kSecondTextTrack;   // 'texu'
    if (type == 0x74657874) index = kTextTrack;         // 'text'
    if (index < 0) continue;                            // 'vide' keeps the read caches
    Track& t = tracks[index];
    t.which = false;
    std::memcpy(U32_TO_PTR(void*, t.first), U32_TO_PTR(const void*, firstReadCache), kBlock);
    if (e.fileSize >= kBlock) std::memcpy(U32_TO_PTR(void*, t.second), U32_TO_PTR(const void*, secondReadCache), kBlock);
  }
  for (Track& t : tracks) {
    t.fileAddr = kTwoBlocks;
    t.cacheAddr = 0;
    t.seen = IPCFileWindow::serverUses;
  }
  IPCFilePass::fileSeek(handle, e.fileSize < kBlock ? kBlock : kTwoBlocks, 0);
  giveWindow();
  return 1;
}

// The track's first cache from `from`, and the block after it into its second by the
// transfer task.
void IPCFileManager::trackCacheInit(INT32 handle, Track& t, UINT32 from) {
  IPCFilePass::fileSeek(handle, static_cast<INT32>(from), 0);
  IPCFilePass::fileRead(handle, t.first, kBlock);
  t.fileAddr = from + kBlock;
  if (t.fileAddr <= cacheMap[handle].fileSize) fill(t, t.fileAddr);
}

INT32 IPCFileManager::seekFile(INT32 handle, UINT32 p, INT32, UINT8 type) {
  if (cacheMap.findKeyIndex(handle) < 0) return -1;
  takeWindow();
  Track& t = tracks[TrackOf(type)];
  const MapData& e = cacheMap[handle];
  const UINT32 a = t.fileAddr;
  // Blocks the file server overwrote are read again.
  const bool stale = t.seen != IPCFileWindow::serverUses;
  t.seen = IPCFileWindow::serverUses;
  if (stale || p < a - kTwoBlocks || p >= a) {
    DBG_LINE(KCOMMON, "====A_MODE Offset is exceed current File Address!::%d", static_cast<int>(p));
    settle();
    const UINT32 from = BlockStart(p);
    t.which = false;
    trackCacheInit(handle, t, from);
    if (p < BlockStart(e.fileSize)) syncOperation();
    t.fileAddr += kBlock;
  } else if (p >= a - kBlock) {
    settle();
    t.which = !t.which;
    fill(t, a);
    t.fileAddr = a + kBlock;
    // The sound and the picture wait for their next block; the text streams read on.
    if (type == kAudio || type == kVideo) syncOperation();
  }
  t.cacheAddr = p % kBlock;
  giveWindow();
  return 1;
}

INT32 IPCFileManager::readFile(INT32 handle, void* buffer, UINT32 size, UINT8 type) {
  if (cacheMap.findKeyIndex(handle) < 0) return -1;
  takeWindow();
  Track& t = tracks[TrackOf(type)];
  const UINT32 position = t.fileAddr - kTwoBlocks + t.cacheAddr;
  const UINT32 fileSize = cacheMap[handle].fileSize;
  const UINT32 wanted = std::min(position < fileSize ? fileSize - position : 0, std::min(size, kTwoBlocks - t.cacheAddr));
  UINT8* out = static_cast<UINT8*>(buffer);
  const UINT32 first = std::min(wanted, kBlock - t.cacheAddr);
  std::memcpy(out, U32_TO_PTR(const UINT8*, t.current() + t.cacheAddr), first);
  if (first < wanted) {
    settle();
    std::memcpy(out + first, U32_TO_PTR(const UINT8*, t.other()), wanted - first);
    if (type == kVideo) t.cacheAddr = 0;
  }
  giveWindow();
  return static_cast<INT32>(wanted);
}

INT32 OpenFile(const t_char* path, UINT32 size, IPC_OPERATION_OPTION option) {
  return IPCFileManager::Instance()->openFile(path, size, option);
}
INT32 ReadIPCFile(INT32 handle, void* buffer, UINT32 size) {
  return IPCFileManager::Instance()->readFile(handle, buffer, size);
}
INT32 SeekFile(INT32 handle, INT32 offset, INT32 origin) {
  return IPCFileManager::Instance()->seekFile(handle, offset, origin);
}
INT32 CloseFile(INT32 handle) { return IPCFileManager::Instance()->closeFile(handle); }

VOID IPCFileTransfer(UNSIGNED, VOID*) { IPCFileManager::Instance()->IPCFileTransfer(); }
