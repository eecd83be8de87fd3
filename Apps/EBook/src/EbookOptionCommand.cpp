// The documents application's file-level options (see EbookOptionCommand.h).

#include "Apps/EBook/inc/EbookOptionCommand.h"

#include <cstring>

#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "Apps/EBook/inc/EbookPicselAgent.h"
#include "MsgRouter/inc/msgrouter.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"
#include "Apps/Common/inc/DetailWnd.h"

namespace {
constexpr UINT8 kFileRequests = 4;  // main category of the file requests to the modem side
constexpr UINT8 kSendVia = 8, kPrintVia = 7;
constexpr UINT8 kDocument = 3;
constexpr UINT8 kNotDocument = 1;

UINT8 WayOf(UINT32 aCommand) {
  switch (aCommand) {
    case ECMD_FILEVIEWER_SEND_VIA_MM_MSG: return 5;
    case ECMD_FILEVIEWER_SEND_VIA_EMAIL: return 6;
    case ECMD_FILEVIEWER_SEND_VIA_BT: return 7;
    case ECMD_FILEVIEWER_PRINT_VIA_USB: return 8;
    case ECMD_FILEVIEWER_PRINT_VIA_BT: return 9;
    default: return 0;
  }
}

void Split(const std::u16string& aPath, std::u16string* aFolder, std::u16string* aName) {
  const size_t cut = aPath.find_last_of(u"/\\");
  *aFolder = cut == std::u16string::npos ? u"" : aPath.substr(0, cut + 1);
  *aName = cut == std::u16string::npos ? aPath : aPath.substr(cut + 1);
}
}  // namespace

// A path longer than the buffer's 511 characters would run past it: such a request is refused.
UINT32 EbookBuildFileRequest(UINT8 aSub, UINT32 aCommand, UINT32 aFileSize, UINT8 aType, const std::u16string& aPath,
                             UINT8* aOut) {
  const size_t n = aPath.size();
  const size_t length = 11 + 2 * (n + 1);
  if (length > kEbookRequestBytes) return 0;
  std::memset(aOut, 0, kEbookRequestBytes);
  aOut[0] = kFileRequests;
  aOut[4] = aSub;
  aOut[5] = WayOf(aCommand);
  for (int i = 0; i < 4; ++i) aOut[6 + i] = static_cast<UINT8>(aFileSize >> (8 * i));
  aOut[10] = aType;
  for (size_t i = 0; i < n; ++i) {
    aOut[11 + 2 * i] = static_cast<UINT8>(aPath[i]);
    aOut[12 + 2 * i] = static_cast<UINT8>(aPath[i] >> 8);
  }
  return static_cast<UINT32>(length);
}

CEbookOptionCommand::CEbookOptionCommand(CControlGrafixWnd* aParentWnd)
    : mParentWnd(aParentWnd), mEbookFileDB(new FileViewerDB), mSettingDB(new GSettingDB) {}

const char16_t* EbookFormatText(UINT8 aType) {
  static const char16_t* const kFormats[] = {u"None", u"txt", u"ppt", u"doc", u"pdf",
                                             u"htm",  u"html", u"xls", u"mht", u"mhtml"};
  return aType < sizeof kFormats / sizeof kFormats[0] ? kFormats[aType] : kFormats[0];
}

CEbookOptionCommand::~CEbookOptionCommand() {
  delete mEbookDetailWnd;
  delete mEbookFileDB;
  delete mSettingDB;
}

UINT32 CEbookOptionCommand::GetFileID(const std::u16string& aFilePath) {
  std::u16string folder, name;
  Split(aFilePath, &folder, &name);
  UINT32 id = 0;
  if (mEbookFileDB->GetFileIDByName(name, folder, &id) != 0) {
    DBG_LINE(KGRAFIX, "[File Viewer] GetFileID Failed --- ");
    return 0;
  }
  return id;
}

UINT8 CEbookOptionCommand::GetFileTypeInDB(const std::u16string& aFilePath) {
  const UINT32 id = GetFileID(aFilePath);
  char type = 0;
  if (id == 0 || mEbookFileDB->GetFileType(id, &type) != 0) return 0;
  return static_cast<UINT8>(type);
}

UINT8 CEbookOptionCommand::GetFileType(const std::u16string& aFilePath) { return EbookFileType(aFilePath); }

void CEbookOptionCommand::RemoveFileOfDB(UINT32 aFileID) {
  if (mEbookFileDB->RemoveFile(aFileID) != 0) DBG_LINE(KGRAFIX, "[File Viewer] RemoveFileOfDB Failed --- ");
}

void CEbookOptionCommand::RenameFileOfDB(const std::u16string& aOldName, const std::u16string& aOldLocation,
                                         const std::u16string& aNewName, const std::u16string& aNewLocation) {
  if (mEbookFileDB->RenameFile(reinterpret_cast<const UNICHAR*>(aOldName.c_str()),
                               reinterpret_cast<const UNICHAR*>(aOldLocation.c_str()),
                               reinterpret_cast<const UNICHAR*>(aNewName.c_str()),
                               reinterpret_cast<const UNICHAR*>(aNewLocation.c_str())) != 0) {
    DBG_LINE(KGRAFIX, "[File Viewer] RenameFileOfDB Failed --- ");
  }
}

UINT8 CEbookOptionCommand::GetFileBTVisibility(UINT32 aFileID) {
  char visible = 0;
  return mEbookFileDB->GetFileBTVisible(aFileID, &visible) == 0 ? static_cast<UINT8>(visible) : 0;
}

void CEbookOptionCommand::SetFileBTVisibility(UINT32 aFileID, UINT8 aBTOnOff) {
  if (mEbookFileDB->SetFileBTVisible(aFileID, static_cast<char>(aBTOnOff)) != 0) {
    DBG_LINE(KGRAFIX, "[File Viewer] SetFileBTVisibility Failed --- ");
  }
}

UINT8 CEbookOptionCommand::GetFileLocked(UINT32 aFileID) {
  char locked = 0;
  return mEbookFileDB->GetFileLock(aFileID, &locked) == 0 ? static_cast<UINT8>(locked) : 0;
}

void CEbookOptionCommand::SetFileLocked(UINT32 aFileID, UINT8 aLockOnOff) {
  if (mEbookFileDB->SetFileLock(aFileID, static_cast<char>(aLockOnOff)) != 0) {
    DBG_LINE(KGRAFIX, "[File Viewer] SetFileLocked Failed --- ");
  }
}

UINT8 CEbookOptionCommand::GetBTVisibilityMMC() {
  UINT8 visible = 0;
  mSettingDB->GetBTVisibleForMMC(&visible);
  return visible;
}

UINT16 CEbookOptionCommand::SetBTVisibilityMMC(UINT8 aBTVisible) { return mSettingDB->SetBTVisibleForMMC(aBTVisible); }

INT32 CEbookOptionCommand::Request(UINT8 aSub, UINT32 aCommand, UINT8 aType, const std::u16string& aFilePath) {
  t_stat st{};
  const UINT32 size = qnv5_stat(reinterpret_cast<const t_char*>(aFilePath.c_str()), &st) == 0 ? st.st_size : 0;
  UINT8 message[kEbookRequestBytes];
  const UINT32 length = EbookBuildFileRequest(aSub, aCommand, size, aType, aFilePath, message);
  if (length == 0) {
    DBG_LINE(KERROR, "[File Viewer] path of %u characters too long for the request; not sent",
             static_cast<unsigned>(aFilePath.size()));
    return -1;
  }
  return SendMessage(message, length) == 0 ? 0 : -1;
}

INT32 CEbookOptionCommand::SendVia(UINT32 aCommand, const std::u16string& aFilePath) {
  return Request(kSendVia, aCommand, kDocument, aFilePath);
}

INT32 CEbookOptionCommand::PrintVia(UINT32 aCommand, const std::u16string& aFilePath) {
  return Request(kPrintVia, aCommand, kNotDocument, aFilePath);
}

TagDetail CEbookOptionCommand::GetDetailInfo(const std::u16string& aFilePath) {
  TagDetail detail;
  FileViewer_t row{};
  const UINT32 id = GetFileID(aFilePath);
  if (id != 0) mEbookFileDB->GetFileDetail(id, &row);
  detail.FileName = reinterpret_cast<const char16_t*>(row.FileName);
  detail.Location = reinterpret_cast<const char16_t*>(row.Location);
  const char16_t* format = EbookFormatText(row.FileType);
  for (size_t i = 0; format[i] != 0 && i + 1 < sizeof detail.Format / sizeof detail.Format[0]; ++i) {
    detail.Format[i] = format[i];
  }
  t_stat st{};
  if (qnv5_stat(reinterpret_cast<const t_char*>(aFilePath.c_str()), &st) == 0) {
    detail.FileSize = st.st_size;
    detail.CreatedDate = st.st_mtime;
  }
  detail.Locked = static_cast<INT8>(row.Locked);
  // Memory-card documents share one visibility setting.
  detail.BTVisibility = detail.Location.size() > 1 && detail.Location[1] == u'b' ? GetBTVisibilityMMC() : row.BTVisible;
  detail.FilePath = aFilePath;
  detail.FileType = static_cast<IPC_FILE_TYPE>(kDocument);
  return detail;
}

void CEbookOptionCommand::Detail(const TagDetail& aDetailInfo) {
  delete mEbookDetailWnd;
  // The window shows the record it is given: it keeps its own copy for as long as it shows.
  mDetailRecord = aDetailInfo;
  mEbookDetailWnd = new CDetailWnd(mParentWnd, nullptr);
  mEbookDetailWnd->SetWindow(0, 0, 320, 240);
  mEbookDetailWnd->SetData(&mDetailRecord, EDetailWndDocumentStyle);
  mEbookDetailWnd->ShowDetailInfo();
}

BOOL CEbookOptionCommand::IsDetailWndHidden() const {
  return mEbookDetailWnd == nullptr || mEbookDetailWnd->IsHidden() ? TRUE : FALSE;
}

INT32 CEbookOptionCommand::GrafixWndProc(rsEvent* pEvent) {
  return IsDetailWndHidden() ? 0 : mEbookDetailWnd->GrafixWndProc(mEbookDetailWnd->GetWindowHandle(), pEvent, 0);
}
