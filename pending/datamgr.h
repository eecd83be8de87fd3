// STAND-IN, replaced by the data manager work. Delete datamgr.h and datamgr.cpp when it merges.
//
// The data manager's single-file operations as the file server calls them after each change
// the modem side makes. The stand-in keeps no library: it prints each call as
// "[PENDING] DB <operation> <path>" and records the same text, so a test can see that the
// library would have followed. Of the rows it keeps only each file's Bluetooth flag (the files
// entered, renamed and removed through it), so listings and folder queries can show them.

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
  // The Bluetooth flag of one file, of every file of a folder, and whether every file of a
  // folder has it (status 1 when the folder has none or one without it; untouched otherwise).
  UINT16 SetBT(const t_char* fullpath, INT8 bt);
  INT32 SetBTVisible(const t_char* fullpath, char bt);
  UINT16 GetBTVisibleAll(const t_char* fullpath, INT8* status);
  // The names of the folder's visible files, and whether a file's name is among them.
  void SetBTVisibleFileList(const t_char* fullpath, std::vector<std::u16string>& list);
  bool GetVisibleBluetoothtype(const t_char* fullpath, const std::vector<std::u16string>& list);
};

namespace pending {
// Every call so far, oldest first ("insert /a/Music/x.mp3", "rename /a/x -> /a/y").
std::vector<std::string>& DataManagerRecord();
// The path the running application has open (empty: none).
void SetOpenedFile(const std::u16string& path);
}  // namespace pending
