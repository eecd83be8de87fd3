// Reading files kept on the modem side through two caches of 192 KB in the file-transfer
// window: while a caller reads one, the transfer task T_IPCTRAN fills the other with the next
// block through the remote-file requests (IPCFilePass). At most five files are open; the caches
// hold the blocks of one of them at a time.
//
// A read of SEQUENCE_READ or RANDOM_READ leaves the position where it was (the caller seeks past
// what it read); a FULL_READ moves on by what it delivered. Reads stop at the end of the file.
// Writing to the modem side is not supported: writes are taken and dropped.
//
// The window is shared with the file server: each cache operation and each fill holds it, and
// blocks the file server overwrote in between are read again before they are used.

#pragma once

#include "QNV5/API/qnv5.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

enum IPC_OPERATION_OPTION : UINT8 {
  SEQUENCE_READ = 0,
  RANDOM_READ = 1,
  FULL_READ = 2,
  SEQUENCE_WRITE = 3,
  FULL_WRITE = 4,
  RANDOM_WRITE = 5,
};

// The open modem-side files: the modem side's handle (-2 when free), the read position inside
// the current cache, the file offset up to which blocks were asked for, size and option.
struct MapData {
  INT32 key = -2;
  UINT32 cacheAddr = 0;
  UINT32 fileAddr = 0;
  UINT32 fileSize = 0;
  IPC_OPERATION_OPTION option = SEQUENCE_READ;
  UINT32 position = 0;  // where the caller is: the last seek, moved on by a FULL_READ's reads
};

class PointerMap {
 public:
  static constexpr UINT32 kCapacity = 5;
  void initMap();
  void insert(const MapData& entry);  // ignored when all five are in use
  int findKeyIndex(INT32 key) const;
  bool isKeyUnique(INT32 key) const { return findKeyIndex(key) < 0; }
  void deleteKey(INT32 key);
  UINT32 getSize() const { return kCapacity; }
  MapData& operator[](INT32 key);  // the first entry when absent
  UINT32 currentPos = 0;

 private:
  MapData filePointerMap[kCapacity];
};

class IPCFileManager {
 public:
  static constexpr UINT32 kBlock = 0x30000;
  static constexpr UINT32 firstReadCache = 0x1180000;
  static constexpr UINT32 secondReadCache = 0x11C0000;
  static constexpr UINT32 firstWriteCache = 0x1200000;
  static constexpr UINT32 secondWriteCache = 0x1240000;
  static constexpr UINT32 firstTxtCache = 0x1280000;
  static constexpr UINT32 secondTxtCache = 0x12C0000;
  static constexpr UINT32 headerBuffer = 0x1280000;
  // Bits of T_IPCTRAN's event group.
  static constexpr UNSIGNED IPC_FILE_TRAN = 0x01;
  static constexpr UNSIGNED IPC_FILE_FLUSH = 0x02;
  static constexpr UNSIGNED IPC_A_MODE_TRAN = 0x10;
  static constexpr UNSIGNED IPC_TXT_MODE_TRAN = 0x20;
  static constexpr UNSIGNED IPC_ENV_MODE_TRAN = 0x40;
  // Stream types of an MP4 file's tracks.
  static constexpr UINT8 kAudio = 1, kVideo = 2, kSecondText = 4, kText = 8;

  static IPCFileManager* Instance();

  // The modem side's handle, or its negative result when the open failed.
  INT32 openFile(const t_char* path, UINT32 size, IPC_OPERATION_OPTION option);
  INT32 readFile(INT32 handle, void* buffer, UINT32 size);
  INT32 writeFile(INT32 handle, const void* buffer, UINT32 size);
  INT32 seekFile(INT32 handle, INT32 offset, INT32 origin);
  INT32 closeFile(INT32 handle);
  void changeFileOPerOption(INT32 handle, IPC_OPERATION_OPTION option);

  // The track mode of an MP4 file: the header is read through the header buffer; once the
  // engine has parsed it (handing over its tracks' kinds in track order: 'soun', 'vide', 'text',
  // or 'texu' for the enhancement video layer), the blocks read so far go to the tracks, and
  // each track then reads and seeks in caches of its own. The video track uses the
  // read caches, the audio track the write caches, the text streams the text caches. Each
  // track read follows a seek of that track to the read's position (as the engine does it).
  INT32 readMP4Header(INT32 handle, void* buffer, UINT32 offset, UINT32 size);
  INT32 readRamfileHeader(INT32 handle, void* buffer, UINT32 offset, UINT32 size);
  INT32 readDoneMP4Header(INT32 handle, const UINT32* trackKinds, UINT32 trackCount);
  INT32 readFile(INT32 handle, void* buffer, UINT32 size, UINT8 type);
  INT32 seekFile(INT32 handle, UINT32 position, INT32 origin, UINT8 type);

  void IPCFileTransfer();  // the transfer task's loop
  void syncOperation();
  void SyncRelease() { isSyncNeed = 0; }

  PointerMap cacheMap;

 private:
  // A pair of caches, which of them is current, the file offset up to which blocks were asked
  // for, where the next fill reads from, and the track's read position inside its cache.
  struct Track {
    UINT32 first, second;
    UNSIGNED bit;
    bool which = false;
    UINT32 fileAddr = 0;
    UINT32 fillFrom = 0;
    UINT32 cacheAddr = 0;
    UINT32 seen = 0;  // the file server's uses of the window when the track's blocks were read
    UINT32 current() const { return which ? second : first; }
    UINT32 other() const { return which ? first : second; }
  };
  enum : int { kAudioTrack = 0, kVideoTrack = 1, kSecondTextTrack = 2, kTextTrack = 3 };

  IPCFileManager() { cacheMap.initMap(); }
  UINT32 current() const { return tracks[kVideoTrack].current(); }
  UINT32 other() const { return tracks[kVideoTrack].other(); }
  static int TrackOf(UINT8 type);
  void raise(UNSIGNED bits);
  INT32 reprime(INT32 handle, UINT32 position);
  INT32 seekFrom(INT32 handle, UINT32 position);
  void switchForward(MapData& e);
  void fill(Track& t, UINT32 from);
  void trackCacheInit(INT32 handle, Track& t, UINT32 from);
  void settle() {
    if (isSyncNeed) syncOperation();
  }
  // The window for one operation; the waits for the transfer task let go of it meanwhile.
  void takeWindow();
  void giveWindow();

  INT32 readFileHandle = -1;
  Track tracks[4] = {{firstWriteCache, secondWriteCache, IPC_A_MODE_TRAN},
                     {firstReadCache, secondReadCache, IPC_FILE_TRAN},
                     {firstTxtCache, secondTxtCache, IPC_ENV_MODE_TRAN},
                     {firstTxtCache, secondTxtCache, IPC_TXT_MODE_TRAN}};
  volatile UINT8 isSyncNeed = 0;
  UINT32 seenServerUses = 0;
  bool holding = false;
};

// For callers without the class.
INT32 OpenFile(const t_char* path, UINT32 size, IPC_OPERATION_OPTION option);
INT32 ReadIPCFile(INT32 handle, void* buffer, UINT32 size);
INT32 SeekFile(INT32 handle, INT32 offset, INT32 origin);
INT32 CloseFile(INT32 handle);
