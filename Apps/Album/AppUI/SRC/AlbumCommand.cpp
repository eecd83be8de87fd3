// The album's commands on files and favourite folders.

#include "Apps/Album/AppUI/inc/AlbumCommand.h"

#include <cstdio>

#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/DB/GSettingDB.h"
#include "Apps/Common/inc/DataManager.h"
#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "base/DBGUTL/debug.h"

namespace {
constexpr INT32 kDialogMs = 3000;
constexpr UINT32 kFileCategory = 4;
constexpr UINT8 kSubPrintVia = 7;
constexpr UINT8 kSubSendVia = 8;
constexpr UINT8 kSubSetAs = 9;

void Put8(std::vector<UINT8>& m, UINT32 v) { m.push_back(static_cast<UINT8>(v)); }
void Put16(std::vector<UINT8>& m, UINT32 v) {
  for (int i = 0; i < 2; ++i) m.push_back(static_cast<UINT8>(v >> (8 * i)));
}
void Put32(std::vector<UINT8>& m, UINT32 v) {
  for (int i = 0; i < 4; ++i) m.push_back(static_cast<UINT8>(v >> (8 * i)));
}
// A path in UTF-16 with its terminating 0.
void PutPath(std::vector<UINT8>& m, const std::u16string& aPath) {
  for (char16_t c : aPath) Put16(m, c);
  Put16(m, 0);
}

std::vector<UINT8> Fitting(std::vector<UINT8> aMessage) {
  if (aMessage.size() <= kAlbumLinkMessageMax) return aMessage;
  DBG_LINE(KGRAFIX, "[CAlbumCommand] message of %u bytes refused: the link carries %u",
           static_cast<unsigned>(aMessage.size()), static_cast<unsigned>(kAlbumLinkMessageMax));
  return {};
}

// A request naming one file: category, sub category, way, size, file type 0 and the path.
std::vector<UINT8> FileRequest(UINT8 aSub, UINT8 aWay, UINT32 aSize, const std::u16string& aPath) {
  std::vector<UINT8> m;
  Put32(m, kFileCategory);
  Put8(m, aSub);
  Put8(m, aWay);
  Put32(m, aSize);
  Put8(m, 0);
  PutPath(m, aPath);
  return Fitting(std::move(m));
}
}  // namespace

CAlbumCommand::CAlbumCommand(CControlGrafixWnd* aParentWnd, CAlbumModel* aAlbumModel)
    : mParentWnd(aParentWnd), mAlbumModel(aAlbumModel) {}

CAlbumCommand::~CAlbumCommand() { delete mDetailWnd; }

std::vector<UINT8> CAlbumCommand::SendViaMessage(UNSIGNED aCmd, UINT32 aSize, const std::u16string& aPath) {
  UINT8 way = 0;
  if (aCmd == ECMD_ALBUM_SEND_VIA_MM_MESSAGE) way = 5;
  if (aCmd == ECMD_ALBUM_SEND_VIA_EMAIL) way = 6;
  if (aCmd == ECMD_ALBUM_SEND_VIA_BT) way = 7;
  return FileRequest(kSubSendVia, way, aSize, aPath);
}

std::vector<UINT8> CAlbumCommand::PrintViaMessage(UNSIGNED aCmd, UINT32 aSize, const std::u16string& aPath) {
  UINT8 way = 0;
  if (aCmd == ECMD_ALBUM_PRINT_VIA_USB) way = 8;
  if (aCmd == ECMD_ALBUM_PRINT_VIA_BT) way = 9;
  return FileRequest(kSubPrintVia, way, aSize, aPath);
}

std::vector<UINT8> CAlbumCommand::SetAsMessage(UINT8 aKind, UINT32 aSize, const std::u16string& aTempPath,
                                               const std::u16string& aPath) {
  std::vector<UINT8> m;
  Put32(m, kFileCategory);
  Put8(m, kSubSetAs);
  Put8(m, aKind);
  Put32(m, aSize);
  Put8(m, 0);
  // Lengths past what 16 bits hold cannot fit the link either.
  if (aTempPath.size() + 1 > 0xFFFF || aPath.size() + 1 > 0xFFFF) return Fitting(std::vector<UINT8>(kAlbumLinkMessageMax + 1));
  Put16(m, static_cast<UINT32>(aTempPath.size() + 1));
  Put16(m, static_cast<UINT32>(aPath.size() + 1));
  PutPath(m, aTempPath);
  PutPath(m, aPath);
  return Fitting(std::move(m));
}

bool CAlbumCommand::Send(const std::vector<UINT8>& aMessage) {
  if (aMessage.empty()) return false;
  return SendMessage(aMessage.data(), static_cast<UINT32>(aMessage.size())) == 0;
}

bool CAlbumCommand::SendVia(UNSIGNED aCmd, const std::u16string& aPath) {
  CFileManager files;
  return Send(SendViaMessage(aCmd, files.GetFileSize(aPath), aPath));
}

bool CAlbumCommand::PrintVia(UNSIGNED aCmd, const std::u16string& aPath, UINT32 aSize) {
  CFileManager files;
  return Send(PrintViaMessage(aCmd, aSize != 0 ? aSize : files.GetFileSize(aPath), aPath));
}

bool CAlbumCommand::SendSetAs(UINT8 aKind, UINT32 aSize, const std::u16string& aTempPath,
                              const std::u16string& aPath) {
  return Send(SetAsMessage(aKind, aSize, aTempPath, aPath));
}

void CAlbumCommand::SetLock(const std::u16string& aPath, bool aLocked) {
  FileManager files;
  files.protectionSet(reinterpret_cast<const t_char*>(aPath.c_str()), aLocked ? 1 : 0);
  mAlbumModel->SetFileLock(aPath, aLocked ? 1 : 0);
  RequestChangeProtectionCPFile(0, aLocked, reinterpret_cast<const UNICHAR*>(aPath.c_str()));
  Dialog(AlbumText(aLocked ? LDLG_LOCKED : LDLG_UNLOCKED));
}

bool CAlbumCommand::ToggleLock(const std::u16string& aPath) {
  const bool was = mAlbumModel->GetFileLock(aPath) != 0;
  SetLock(aPath, !was);
  return was;
}

void CAlbumCommand::Delete(const std::u16string& aPath) {
  mCommand = ECMD_ALBUM_DELETE_SELECTED;
  mDeletePath = aPath;
  if (mAlbumModel->GetFileLock(aPath) != 0) {
    Dialog(AlbumText(LDLG_LOCKED_ITEM_CANNOT_DELETE));
    return;
  }
  UNICHAR wallpaper[512] = {};
  mAlbumModel->GetLastWallPaperPathName(wallpaper);
  wallpaper[std::size(wallpaper) - 1] = 0;
  const std::u16string last = reinterpret_cast<const char16_t*>(wallpaper);
  const bool isWallpaper = !aPath.empty() && last.compare(0, aPath.size(), aPath) == 0;
  const std::u16string question = AlbumText(isWallpaper ? LDLG_IS_DELETE_CURRENT_WALLPAPER_FILE : LDLG_IS_DELETE);
  mDeleteQuestionID = CAppInterface::RegisterAppDlg(this, EDlgQuestion, ECmdYesNo,
                                                    reinterpret_cast<const UNICHAR*>(question.c_str()), kDialogMs, 0);
}

bool CAlbumCommand::DoDelete() {
  CFileManager files;
  const bool deleted = !mDeletePath.empty() && files.DeleteFile(mDeletePath) == 0;
  if (deleted) {
    mAlbumModel->RemoveFile(mDeletePath);
    RequestDeleteCPFile(0, reinterpret_cast<const UNICHAR*>(mDeletePath.c_str()));
  } else {
    DBG_LINE(KGRAFIX, "[CAlbumCommand] _DoDelete can not delete file..  ECMD_ALBUM_DELETE_SELECTED.....");
  }
  Dialog(deleted ? AlbumText(LDLG_DELETED) : AlbumText(LALBUM_DLG_FAIL));
  return deleted;
}

void CAlbumCommand::HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) {
  DBG_LINE(KGRAFIX, "[CAlbumCommand::HandleDialogWndEvent] mCommand = %d, aDlgEvent = %d, aOpCode = %d, aAppDlgId = %d",
           static_cast<int>(mCommand), static_cast<int>(aEvent), static_cast<int>(aOpCode), static_cast<int>(aAppDlgId));
  if (mCommand != ECMD_ALBUM_DELETE_SELECTED || aAppDlgId != mDeleteQuestionID || mDeleteQuestionID == 0) return;
  if (aEvent != EDlgWndClose) return;
  mDeleteQuestionID = 0;
  if (aOpCode == EIDYES) DoDelete();
}

void CAlbumCommand::Dialog(const std::u16string& aText) {
  CAppInterface::RegisterAppDlg(this, EDlgConfirmation, ECmdNone, reinterpret_cast<const UNICHAR*>(aText.c_str()),
                                kDialogMs, 0);
}

std::u16string CAlbumCommand::DefaultFolderName() {
  const CFolderVector folders = mAlbumModel->GetFolderList();
  auto taken = [&](const std::u16string& aName) {
    for (const auto& f : folders) {
      if (std::u16string(f.mFolderName) == aName) return true;
    }
    return false;
  };
  const std::u16string base = AlbumText(LDEFAULT_PLAYLIST_USER_CATEGORY);
  const std::u16string numbered = AlbumText(LDEFAULT_PLAYLIST_USER_CATEGORY_N);
  INT32 n = static_cast<INT32>(folders.size());
  for (INT32 tried = 0; tried < kAlbumDefaultFolderNames; ++tried, ++n) {
    std::u16string name = base;
    if (n != 0) {
      // "User category %d": the number goes where the text puts it.
      const size_t at = numbered.find(u"%d");
      const std::string digits = std::to_string(n);
      name = at == std::u16string::npos ? base + u" " + std::u16string(digits.begin(), digits.end())
                                        : numbered.substr(0, at) + std::u16string(digits.begin(), digits.end()) +
                                              numbered.substr(at + 2);
    }
    if (!taken(name)) return name;
  }
  return {};
}

bool CAlbumCommand::CreateDefaultFolder() {
  const std::u16string name = DefaultFolderName();
  // Only a taken name is passed over: a folder the tables refuse is a failure, not a reason to
  // try the next name.
  if (name.empty() || !mAlbumModel->CreateFolder(reinterpret_cast<const UNICHAR*>(name.c_str()))) {
    Dialog(AlbumText(LALBUM_DLG_FAIL));
    return false;
  }
  Dialog(AlbumText(LALBUM_DLG_CREATED));
  mCreateDlgOpened = true;
  return true;
}

void CAlbumCommand::Detail(const std::u16string& aPath, UINT8 aFileType) {
  AlbumDetail detail{};
  mAlbumModel->GetFileDetail(aPath, &detail);
  tagDetail.Clear();
  tagDetail.FileName = reinterpret_cast<const char16_t*>(detail.FileName);
  tagDetail.Location = reinterpret_cast<const char16_t*>(detail.Location);
  std::copy(std::begin(detail.Title), std::end(detail.Title), tagDetail.Title);
  std::copy(std::begin(detail.Format), std::end(detail.Format), tagDetail.Format);
  CFileManager files;
  tagDetail.FileSize = files.GetFileSize(aPath);
  tagDetail.CreatedDate = files.GetCreatedTime(aPath);
  std::string length;
  if (detail.Type == 1 || detail.Type == 3) {
    length = std::to_string(detail.ResolutionX) + " X " + std::to_string(detail.ResolutionY);
  } else if (detail.Type == 0) {
    length = std::to_string(detail.Duration);
  }
  for (size_t i = 0; i < length.size() && i + 1 < std::size(tagDetail.Duration); ++i) tagDetail.Duration[i] = length[i];
  tagDetail.FilePath = aPath;
  tagDetail.Locked = static_cast<INT8>(detail.Locked);
  if (aPath.size() > 1 && aPath[1] == u'b') {
    UINT8 card = 0;
    gSetting.GetBTVisibleForMMC(&card);
    tagDetail.BTVisibility = card;
  } else {
    tagDetail.BTVisibility = detail.BluetoothVisibility;
  }
  tagDetail.IsCPFile = FALSE;
  delete mDetailWnd;
  mDetailWnd = new CDetailWnd(mParentWnd, nullptr);
  mDetailWnd->SetWindow(0, 0, 320, 240);
  mDetailWnd->SetData(&tagDetail, aFileType == EVideoType ? EDetailWndVideoStyle : EDetailWndCameraStyle);
  mDetailWnd->ShowDetailInfo();
}
