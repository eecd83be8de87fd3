// STAND-IN, replaced by the file service for the modem side. Delete this file when it merges.

#include "pending/filemgr.h"

#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"
#include "base/task_entries.h"
#include "pending/pending.h"

// Each folder through the file system's API; one that exists already is left as it is.
void ExternalFileMgr::createDefaultFolder() {
  static const t_char* const kFolders[] = {u"/b/My photos", u"/b/My video clips"};
  for (const t_char* folder : kFolders) {
    if (qnv5_mkdir(folder, 0) != 0 && qnv5_get_errno() != QNV5_EEXIST && DBG_ON(KERROR)) {
      sprintln("[PENDING] createDefaultFolder: %d", static_cast<int>(qnv5_get_errno()));
    }
  }
  if (DBG_ON(KCOMMON)) sprintln("====CREATE SD-CARD DEFAULT FOLDER DONE");
}

PENDING_TASK_ENTRY(FileMgr_Task)
PENDING_TASK_ENTRY(IPCFileTransferSync)
PENDING_TASK_ENTRY(IPCFileTransfer)
