// The file server for the modem side: its task T_FILEMGR carries out the modem side's file
// commands (main category IPC_CMD_FILE) on the user's drives /a/ and /b/, one at a time under
// "FileLoc", answers through IPCFilePass and keeps the media library in step through the table
// below. The transfer task T_IPCSYNC releases the file server between the pieces of a
// whole-file transfer, enters received files in the library and hands remote-file answers to
// the request that waits for them.
//
// What the modem side sends is checked before it is used: a path must end inside the payload
// and lie on /a/ or /b/ (no ".." step), a window address must lie inside the file-transfer
// window, and a descriptor must be one the modem side opened.

#pragma once

#include <string>

#include "base/publish_message.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// What the file server asks of the media library, which sits above the modem link: whether the
// running application has a path open, the library's update flag (1 while the drives may differ
// from the library, so that the next start rebuilds it), the application-exit handshake for a
// caller holding SM_CP_COMMAND, and the library's rows following each change the server makes
// on a drive. Start-up installs the data manager's before the file server's task starts.
// Without one the server changes the drives alone: no path is open, the flag reads as owed
// and is never lowered, and no application is asked to end.
struct FileServerLibrary {
  bool (*isOpenedFile)(const t_char* path);
  UINT16 (*getUpdateFlag)(UINT8* flag);  // 0 when the flag was read
  UINT16 (*setUpdateFlag)(UINT8 flag);
  bool (*appExitHandshake)(const char* who, UNSIGNED ticks);
  INT32 (*insertFile)(const t_char* path);
  INT32 (*deleteFile)(const t_char* path);
  INT32 (*renameFile)(const t_char* from, const t_char* to);
  INT32 (*renameFolder)(const t_char* from, const t_char* to);
  INT32 (*removeFolder)(const t_char* path);
  INT32 (*setProtection)(const t_char* path, UINT8 protect);
  INT32 (*removeCardRows)();  // after the card was formatted
};
void IPCFileControl_InstallLibrary(const FileServerLibrary& library);

class IPCFileControl {
 public:
  IPCFileControl();
  void commandControl();
  // One command, as the loop carries it out (FileLoc held by the caller).
  void command(UINT8 sub, const UINT8* payload, UINT32 size);

  static NU_SEMAPHORE* fileControl;  // "FileLoc"

  // A copy on the phone through the window's copy buffer, confirmed to the modem side piece by
  // piece: 0, or the file system's error (the partial copy removed).
  static INT32 copyFile(const std::u16string& from, const std::u16string& to);

  // The path at `offset` of a payload: false unless its terminator lies inside the payload and
  // it names something on /a/ or /b/. *after is the offset right after the terminator.
  static bool takePath(const UINT8* payload, UINT32 size, UINT32 offset, std::u16string* path,
                       UINT32* after);

 private:
  void receiveFileControl(const std::u16string& path, UINT32 size);
  void remoteFileAccessControl(UINT8 sub, const UINT8* payload, UINT32 size);
  static INT32 deleteFolderAll(const std::u16string& folder);
};

// The transfer task's handling of one record from Q_SYNCQUEUE.
void IPCFileTransferSync_Handle(PublishMessage& message);
