// STAND-IN, replaced by the data manager work. Delete datamgr.h and datamgr.cpp when it merges.
//
// The data manager's single-file operations as the file server calls them after each change
// the modem side makes. The stand-in keeps no library: it prints each call as
// "[PENDING] DB <operation> <path>" and records the same text, so a test can see that the
// library would have followed.

#pragma once

#include <string>
#include <vector>

#include "QNV5/API/qnv5.h"
#include "base/types.h"

class CDataManager {
 public:
  static void SetUpdateFlag(UINT8 flag);
  INT32 InsertFile(const t_char* path);
  INT32 DeleteFile(const t_char* path);
  INT32 RenameFile(const t_char* old_path, const t_char* new_path);
  INT32 renameFolder(const t_char* old_path, const t_char* new_path);
  INT32 removeFolder(const t_char* path);
  INT32 SetProtection(const t_char* path, UINT8 protect);
  // Whether the running application has the path, or a file below it, open.
  static bool IsOpenedFile(const t_char* path);
  INT32 ExternalDBFormat();
};

namespace pending {
// Every call so far, oldest first ("insert /a/Music/x.mp3", "rename /a/x -> /a/y").
std::vector<std::string>& DataManagerRecord();
// The path the running application has open (empty: none).
void SetOpenedFile(const std::u16string& path);
}  // namespace pending
