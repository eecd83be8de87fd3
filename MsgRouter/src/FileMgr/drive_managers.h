// The drives the modem side reaches: the internal drive /a/ and the memory card /b/, with
// their default folders, listings, memory status and format.

#pragma once

#include <vector>

#include "MsgRouter/src/FileMgr/ipc_file_pass.h"
#include "QNV5/API/qnv5.h"
#include "base/types.h"

// Total bytes of everything below a folder (0 when it cannot be opened).
UINT32 FolderTreeSize(const std::u16string& folder);

class NandFileMgr {
 public:
  void createDefaultFolder();
  // Total, free, and the pictures', videos', sounds' and other files' sizes.
  void memoryStatus(UINT32 values[6]);
  // Folders first, then files, as the folder lists them; false when it cannot be opened.
  bool initFolderInfo(const std::u16string& folder, std::vector<IPCListEntry>* out);
  INT32 format();
};

class ExternalFileMgr : public NandFileMgr {
 public:
  void createDefaultFolder();
  std::vector<IPCFolderSize> memoryStatus();
  INT32 format();
};
