// Definitions the media library's tables share with their users. TagDetail carries the details
// of one file to the windows that show them (the players' and the album's detail windows, the
// viewer, the documents); it is a value: each copy owns its texts.

#pragma once

#include <ctime>
#include <string>

#include "base/base/types.h"

// The modem side's kinds of file (its file service's enumeration); the library only tells its
// default pictures apart.
enum IPC_FILE_TYPE : int {
  EDefaultImage = 4,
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
