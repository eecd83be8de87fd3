// Definitions the media library's tables share with their users. TagDetail carries the details
// of one file to the windows that show them (the players' and the album's detail windows, the
// viewer, the documents); it is a value: each copy owns its texts.

#pragma once

#include <ctime>
#include <string>

#include "FSDB/MediaDB/ipc_file_type.h"
#include "base/base/types.h"

// A music file to add or refresh, as the data manager fills it from the file's tag and entry.
typedef struct _Music_t {
  UNICHAR Title[30];
  UNICHAR Artist[30];
  UNICHAR Album[30];
  UNICHAR Genre[30];
  UNICHAR FileName[256];
  UNICHAR Location[256];
  UINT32 AlbumImageSize;
  UNICHAR Format[10];
  UINT32 FileSize;
  UINT32 Duration;
  UINT32 CreatedDate;
  UINT32 ModifiedDate;
  UINT16 ProtectionStatus;
  UINT8 Consumable;
} Music_t;

// One document row.
typedef struct _FileViewer_t {
  UNICHAR FileName[256];
  UNICHAR Location[256];
  UINT32 FileSize;
  UINT8 FileType;
  UINT8 BTVisible;
  UINT8 Locked;
  UINT32 CreatedDate;
} FileViewer_t;

// Owners of VNIFiles rows.
typedef enum : UINT8 {
  APPID_VIDEO = 0,
  APPID_CAMERA = 1,
  APPID_CAMCORDER = 2,
  APPID_IMAGE = 3,
  APPID_ALBUM = 4,
} APPID_TYPE;

// A video row to add or refresh. CreatedDate is packed as FAT keeps it: the date in the upper
// 16 bits, the time in the lower.
typedef struct _Video_t {
  UNICHAR FileName[256];
  UNICHAR Location[256];
  UNICHAR Title[30];
  UINT32 FileSize;
  UNICHAR Format[10];
  UINT8 BTVisible;
  UINT8 Locked;
  UINT16 Xres;
  UINT16 Yres;
  int Bitrate;
  UINT32 Duration;
  UINT32 CreatedDate;
  UINT32 ModifiedDate;
  UINT16 ProtectionStatus;
  UINT8 Consumable;
} Video_t;

// A picture row to add or refresh.
struct _Image_t {
  std::u16string FileName;
  std::u16string Location;
  UNICHAR Title[30] = {};
  int FileSize = 0;
  UNICHAR Format[10] = {};
  int Xres = 0;
  int Yres = 0;
  int Quality = 0;
  int Bitrate = 0;
  UINT32 CreatedDate = 0;
  UINT32 ModifiedDate = 0;
  UINT16 ProtectionStatus = 0;
  UINT8 Consumable = 0;
};

// Bits of VNIFiles.BTVisible; each is set and cleared on its own.
typedef enum : UINT8 {
  EBTVisible = 1,
  EWallpaper = 2,
  ECallImage = 4,
} MultiSelection;

// A picture's or clip's details for the album, camera and camcorder.
typedef struct _AlbumDetail {
  UNICHAR FileName[256];
  UNICHAR Location[256];
  UNICHAR Title[30];
  UINT32 Size;
  UINT16 Type;
  UNICHAR Format[10];
  UINT16 ResolutionX;
  UINT16 ResolutionY;
  UINT32 Duration;
  UINT32 CreatedDate;
  UINT8 Locked;
  UINT8 BluetoothVisibility;
} AlbumDetail;

// List-by codes of the album.
enum : UINT8 {
  ECMD_ALBUM_LIST_BY_DATE = 182,
  ECMD_ALBUM_LIST_BY_TYPE = 183,
  ECMD_ALBUM_LIST_BY_NAME = 184,
  ECMD_ALBUM_LIST_BY_FOLDERS = 185,
};

// List-by codes of the music library (the command codes of its list-by options).
enum : UINT8 {
  ECMD_PMP_LIST_BY_ARTIST = 157,
  ECMD_PMP_LIST_BY_ALBUM = 158,
  ECMD_PMP_LIST_BY_GENRE = 159,
  ECMD_PMP_LIST_BY_FILENAME = 160,
  ECMD_PMP_LIST_BY_TITLE = 161,
  ECMD_PMP_LIST_BY_PLAY_COUNT = 162,
  ECMD_PMP_LAST_PLAYED_DATE = 163,
  ECMD_PMP_CREATE_PLAYLIST = 164,
  ECMD_PMP_LIST_BY_PLAY_COUNT_AllTAB = 165,
};

struct TagDetail {
  std::u16string FilePath;
  std::u16string FileName;
  std::u16string Location;
  UNICHAR Title[50];
  UNICHAR Format[16];  // the type's extension in capitals
  UINT32 FileSize;
  UNICHAR Duration[20];  // play time as shown
  std::time_t CreatedDate;
  INT8 Locked;
  BOOL BTVisibility;
  UINT16 ProtectionStatus;
  INT8 Consumable;
  BOOL IsCPFile;  // stored on the modem side, read over the link
  IPC_FILE_TYPE FileType;
  BOOL IsDefaultCPFile;

  TagDetail() { Clear(); }
  TagDetail(const TagDetail&) = default;
  TagDetail& operator=(const TagDetail&) = default;
  ~TagDetail() = default;

  // Empty texts, every number and flag zero.
  void Clear();
};
