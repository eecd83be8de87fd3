// The documents application's file-level options: a document's row in the documents table
// (its id, type, lock and Bluetooth visibility, removal and renaming), the document type by
// extension, and the send-via and print-via requests to the modem side.

#pragma once

#include <string>

#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "base/types.h"

class CControlGrafixWnd;
class CDetailWnd;
struct _rsEvent;
class FileViewerDB;
class GSettingDB;

// Option commands that choose how a document is sent or printed.
inline constexpr UINT32 ECMD_FILEVIEWER_SEND_VIA_MM_MSG = 48;
inline constexpr UINT32 ECMD_FILEVIEWER_SEND_VIA_EMAIL = 49;
inline constexpr UINT32 ECMD_FILEVIEWER_SEND_VIA_BT = 50;
inline constexpr UINT32 ECMD_FILEVIEWER_PRINT_VIA_USB = 74;
inline constexpr UINT32 ECMD_FILEVIEWER_PRINT_VIA_BT = 75;

// The send or print request of a document: {main 4 (4 bytes), sub, way, size (4 bytes), type,
// the path in UCS-2 with its terminator}. The message buffer holds paths of 511 characters.
inline constexpr size_t kEbookRequestBytes = 1035;
// The request's length in aOut (at least kEbookRequestBytes), or 0 for a path too long for it.
UINT32 EbookBuildFileRequest(UINT8 aSub, UINT32 aCommand, UINT32 aFileSize, UINT8 aType, const std::u16string& aPath,
                             UINT8* aOut);

// The detail window's text for a document type: "txt" .. "mhtml", "None" for any other.
const char16_t* EbookFormatText(UINT8 aType);

class CEbookOptionCommand {
 public:
  explicit CEbookOptionCommand(CControlGrafixWnd* aParentWnd);
  ~CEbookOptionCommand();
  CEbookOptionCommand(const CEbookOptionCommand&) = delete;
  CEbookOptionCommand& operator=(const CEbookOptionCommand&) = delete;

  UINT32 GetFileID(const std::u16string& aFilePath);
  UINT8 GetFileTypeInDB(const std::u16string& aFilePath);
  static UINT8 GetFileType(const std::u16string& aFilePath);
  void RemoveFileOfDB(UINT32 aFileID);
  void RenameFileOfDB(const std::u16string& aOldName, const std::u16string& aOldLocation,
                      const std::u16string& aNewName, const std::u16string& aNewLocation);
  UINT8 GetFileBTVisibility(UINT32 aFileID);
  void SetFileBTVisibility(UINT32 aFileID, UINT8 aBTOnOff);
  UINT8 GetFileLocked(UINT32 aFileID);
  void SetFileLocked(UINT32 aFileID, UINT8 aLockOnOff);
  UINT8 GetBTVisibilityMMC();
  UINT16 SetBTVisibilityMMC(UINT8 aBTVisible);
  // A library document's details: its row, and its size and date from the file system.
  TagDetail GetDetailInfo(const std::u16string& aFilePath);
  // Shows the detail window for a record, in place of any shown before.
  void Detail(const TagDetail& aDetailInfo);
  BOOL IsDetailWndHidden() const;
  // A key while the details are shown goes to them.
  INT32 GrafixWndProc(struct _rsEvent* pEvent);
  // 0 sent, -1 not (also for a path longer than the request holds).
  INT32 SendVia(UINT32 aCommand, const std::u16string& aFilePath);
  INT32 PrintVia(UINT32 aCommand, const std::u16string& aFilePath);

 private:
  INT32 Request(UINT8 aSub, UINT32 aCommand, UINT8 aType, const std::u16string& aFilePath);

  CControlGrafixWnd* mParentWnd;
  CDetailWnd* mEbookDetailWnd = nullptr;
  TagDetail mDetailRecord;
  FileViewerDB* mEbookFileDB;
  GSettingDB* mSettingDB;
};
