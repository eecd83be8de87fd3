// The memory clearing page.

#include "Apps/Settings/inc/settings_memory.h"

#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/sweeper.h"
#include "UIFramework/inc/grafix_system.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "Apps/Settings/inc/settings_page.h"
#include "Apps/Settings/inc/settings_text.h"
#include "FSDB/port/fsdb.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "image_index.h"
#include "Apps/Album/AppUI/inc/AlbumModel.h"

namespace {

constexpr INT32 kDialogMs = 3000;
const CRect kListRect(0, 72, 320, 130);
constexpr UINT32 kPathChars = 512;
constexpr UINT32 kAlbumChars = 256;

enum Row : UINT32 { kAll = 0, kMusic = 1, kVideo = 2, kAlbum = 3, kDocuments = 4 };

void CopyCell(FSDB_ResultSet* aRows, FSDB_UINT16 aColumn, UNICHAR* aOut, size_t aUnits) {
  FSDB_CHAR* text = nullptr;
  FSDB_GetStr(aRows, aColumn, &text);
  if (text != nullptr) UTF8toUCS2(aOut, static_cast<INT32>(aUnits), reinterpret_cast<const char*>(text));
}

// Appends every row of a file list (FileID, FileName, Location) to aOut and closes it.
void TakeRows(FSDB_ResultSet* aRows, CFileVector& aOut) {
  while (aRows != nullptr && FSDB_Next(aRows) == FSDB_ROW) {
    auto* info = new _CFileInfo{};
    FSDB_UINT32 id = 0;
    FSDB_GetUInt32(aRows, 0, &id);
    info->mFileID = id;
    CopyCell(aRows, 1, info->mFileName, std::size(info->mFileName));
    CopyCell(aRows, 2, info->mPathName, std::size(info->mPathName));
    aOut.push_back(info);
  }
  FSDB_CloseResultSet(&aRows);
}

std::u16string FullPath(const _CFileInfo& aInfo) {
  UNICHAR path[kPathChars] = {};
  std::u16string out = reinterpret_cast<const char16_t*>(aInfo.mPathName);
  out += reinterpret_cast<const char16_t*>(aInfo.mFileName);
  if (out.size() >= kPathChars) out.resize(kPathChars - 1);
  for (size_t i = 0; i < out.size(); ++i) path[i] = out[i];
  return reinterpret_cast<const char16_t*>(path);
}

void FreeFiles(CFileVector& aFiles) {
  for (_CFileInfo* info : aFiles) delete info;
  aFiles.clear();
}

}  // namespace

bool SettingsMemoryOnInternalDrive(const std::u16string& aPath) { return aPath.rfind(u"/a/", 0) == 0; }

CSettingsMemory::CSettingsMemory(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer)
    : CControlGrafixWnd(TRUE), mParentWnd(aParentWnd), mTContainer(aTContainer) {
  mMusicDB = new MusicDB;
  mVideoDB = new VideoDB;
  mAlbumDB = new AlbumDB;
  mFileViewerDB = new FileViewerDB;
  mFileMgr = new FileManager;
  mFileManager = new CFileManager;
  mAppInterface = new CAppInterface;
}

CSettingsMemory::~CSettingsMemory() {
  ReleaseTabHeader(this);
  if (mListListBox != nullptr) {
    DeRegisterControl(mListListBoxId);
    delete mListListBox;
  }
  delete mCmdBar;
  delete mAppInterface;
  delete mMusicDB;
  delete mVideoDB;
  delete mAlbumDB;
  delete mFileViewerDB;
  delete mFileMgr;
  delete mFileManager;
  delete mNumberControl;
  delete mAlbumModel;
  ResetFileVector();
}

INT32 CSettingsMemory::Dialog(DialogType aType, CmdBarType aBar, const std::u16string& aText) {
  if (gDialogManager == nullptr) return -1;
  return gDialogManager->RegisterAppDlg(this, aType, aBar, reinterpret_cast<const UNICHAR*>(aText.c_str()),
                                        kDialogMs, 0);
}

void CSettingsMemory::CreateLibraryListWnd() {
  UNICHAR title[256] = {};
  const std::u16string text = SettingsText(LSETTING_MEMORY);
  for (size_t i = 0; i < text.size() && i + 1 < std::size(title); ++i) title[i] = text[i];
  CreateWindow(mParentWnd, APPLICATION, title, 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  theWndSetUp.wBack = kSettingsKeyColour;
  theWndSetUp.wBackChangeFlag = 1;
  theWndSetUp.removeAttrib = HIDEATTR;
  WindowSetup();
  SettingsUseBackground(mWindow);
  SettingsBackgroundControl(this, rect{0, 0, kScreenWidth, kScreenHeight});
  MoveToFront();
  TK_Set_Focus(mWindow);
  DisableSoundOnVerticalSweep();
}

void CSettingsMemory::InitLibraryListWnd() {
  if (mWindow == nullptr) return;
  SaveScrPort();
  theWndSetUp.removeAttrib = HIDEATTR;
  TK_Window_Setup(mWindow);
  MoveToFront();
  PaintWindow();
  DrawTabHeader(this, this, SettingsText(LSETTING_MEMORY));

  mListListBox = new CListBox(this, this, mTContainer);
  CListBoxInfo info;
  info.mWnd = mWindow;
  info.mNumberOfItemsPerPage = 6;
  info.mListBoxRect = kListRect;
  info.mDrawingType = ENormalLibrary;
  info.mScrollBarType = EScrollBarSelectMode;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  mListListBox->InitListBox(info, -1);
  mListListBoxId = static_cast<INT32>(GetCTLID(TRUE));
  RegisterControl(mListListBoxId, mListListBox);

  if (mCmdBar == nullptr) {
    mCmdBar = new CCommandBar(this);
    mCmdBar->SetData(ECmdClearCancelCheck, CRect(0, 210, 320, 30), ETextWhite, true);
    mCmdBar->PrepareControl();
  }
  CTRL_Paint_Controls(mWindow);
  CreateListBoxWnd();
  ShowWindow(nullptr, TRUE);
  RestoreScrPort();
  mIsHidden = false;
}

void CSettingsMemory::CreateListBoxWnd() {
  ASSERT(mListListBox != nullptr);
  if (mListListBox == nullptr) return;
  mListListBox->ResetListBox(nullptr);
  const std::u16string rows[] = {SettingsText(LOPT_ALL), SettingsText(LSETTING_MUSIC), SettingsText(LSETTING_VIDEO),
                                 SettingsText(LSETTING_ALBUM), SettingsText(LSETTING_DOCUMENT)};
  for (const std::u16string& row : rows) {
    mListListBox->AddItem(reinterpret_cast<const UNICHAR*>(row.c_str()), EListText | EListCheckBox, nullptr, -1, 0,
                          false, 0, 1, 0);
  }
  mListListBox->DrawListBox(true);
}

void CSettingsMemory::Hide() {
  if (!mIsHidden) {
    if (mListListBox != nullptr) mListListBox->HideListBox();
    HideWindow();
  }
  mIsHidden = true;
}

INT32 CSettingsMemory::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  if (CNumberControl* entry = mNumberControl) {
    entry->GrafixWndProc(aWnd, pEvent, aCommand);
    // The entry reports from inside its own key handling; it goes once that has returned.
    if (entry != mNumberControl) delete entry;
    return 0;
  }
  DBG_LINE(KGRAFIX, "[CSettingsMemory] GrafixWndProc tkeyClick %d", pEvent->eventButtons);
  SoundProc(pEvent, aCommand);
  switch (pEvent->eventType) {
    case tkeyClick:
      if (pEvent->eventButtons == EKEYLEFT) {
        if (mListListBox != nullptr && mListListBox->GetFrontSelectedItemCount() > 0) {
          SetPinCode();
        } else {
          Dialog(EDlgWarning, ECmdNone, SettingsText(LSETTING_CLEAR_NO_SELECT_ITEM));
        }
      } else if (pEvent->eventButtons == EKEYDOWN || pEvent->eventButtons == EKEYRIGHT) {
        Hide();
      } else if (pEvent->eventButtons != EKEYUP) {
        CallControlProc(pEvent, aCommand);
      }
      break;
    default:
      if (IsSweepFamily(pEvent->eventType)) CallControlProc(pEvent, aCommand);
      break;
  }
  return 0;
}

void CSettingsMemory::ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32, UNICHAR*, UNICHAR*, INT32,
                                        UINT32) {
  if (aEvent == EListBoxItemSelected) DBG_LINE(KGRAFIX, "[CSettingsMemory] row %d selected", aParentIndex);
}

void CSettingsMemory::SetPinCode() {
  DBG_LINE(KGRAFIX, "[Settings] mSettingsMemory - SetPinCode");
  delete mNumberControl;
  mNumberControl = new CNumberControl(this, this);
  mNumberControl->SetData();
  mNumberControl->InitControl();
}

void CSettingsMemory::NumberControlEvent(char* aValue, NumCtrlEvent aCtrlEvent) {
  DBG_LINE(KGRAFIX, "[Settings] mSettingsMemory - NumberControlEvent - NumCtrlEvent %d", aCtrlEvent);
  if (mNumberControl != nullptr) mNumberControl->HideControl();
  mNumberControl = nullptr;
  PaintWindow();
  ShowWindow(nullptr, TRUE);
  if (aCtrlEvent != CenterKeyClosed) return;
  if (SettingsPasswordMatches(aValue)) {
    Dialog(EDlgQuestion, ECmdYesNo, SettingsText(LSETTING_CLEAR_SELECT_ITEM));
  } else {
    Dialog(EDlgWarning, ECmdNone, SettingsText(LDLG_INVAILD_PASSWORD));
  }
}

void CSettingsMemory::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32) {
  if (aDlgEvent == EDlgWndClose && aOpCode == kSettingsEIDYES) {
    OpenDeleteDialog();
    mAddOrDeleteDlgOpened = true;
  } else if (aDlgEvent == EDlgWndAutoClose && mAddOrDeleteDlgOpened) {
    mAddOrDeleteDlgOpened = false;
  }
}

void CSettingsMemory::OpenDeleteDialog() {
  mDeletingDlg = Dialog(EDlgWaiting, ECmdStopOnlyR, SettingsText(LDLG_DELETING));
  const std::vector<UINT32> rows =
      mListListBox != nullptr ? mListListBox->GetFrontSelectedItemIndexVector() : std::vector<UINT32>{};
  for (UINT32 row : rows) {
    switch (row) {
      case kMusic: DeleteMusicFile(); break;
      case kVideo: DeleteVideoFile(); break;
      case kAlbum: DeleteAlbumFile(); break;
      case kDocuments: DeleteDocumentFile(); break;
      default: break;
    }
  }
  if (gDialogManager != nullptr && mDeletingDlg > 0) gDialogManager->WaitingDlgDelete(mDeletingDlg);
  mDeletingDlg = 0;
  Hide();
}

void CSettingsMemory::ResetFileVector() { FreeFiles(mFileVector); }

CFileVector CSettingsMemory::GetAllMusicFileList() {
  DBG_LINE(KGRAFIX, "[Settings] CSettingsMemory::GetAllMusicFileList() +");
  ResetFileVector();
  FSDB_ResultSet* rows = nullptr;
  if (mMusicDB->GetFileListAll(&rows, ECMD_PMP_LIST_BY_FILENAME, 0, 0) == 0) TakeRows(rows, mFileVector);
  DBG_LINE(KGRAFIX, "[Settings] CSettingsMemory::GetAllMusicFileList() -");
  CFileVector copy;
  for (const _CFileInfo* info : mFileVector) copy.push_back(new _CFileInfo(*info));
  return copy;
}

CFileVector CSettingsMemory::GetAllVideoFileList() {
  DBG_LINE(KGRAFIX, "[Settings] CSettingsMemory::GetAllVideoFileList() +");
  ResetFileVector();
  FSDB_ResultSet* rows = nullptr;
  if (mVideoDB->GetFileListAll(&rows, ECMD_PMP_LIST_BY_FILENAME, 0, 0) == 0) TakeRows(rows, mFileVector);
  DBG_LINE(KGRAFIX, "[Settings] CSettingsMemory::GetAllVideoFileList() -");
  CFileVector copy;
  for (const _CFileInfo* info : mFileVector) copy.push_back(new _CFileInfo(*info));
  return copy;
}

CFileVector CSettingsMemory::GetAllDocumentFileList() {
  DBG_LINE(KGRAFIX, "[Settings] CSettingsMemory::GetAllDocumentFileList() +");
  ResetFileVector();
  FSDB_ResultSet* rows = nullptr;
  if (mFileViewerDB->GetFileListAll(&rows, gTflashStatus == 0 ? 1 : 0) == 0) TakeRows(rows, mFileVector);
  DBG_LINE(KGRAFIX, "[Settings] CSettingsMemory::GetAllDocumentFileList() -");
  CFileVector copy;
  for (const _CFileInfo* info : mFileVector) copy.push_back(new _CFileInfo(*info));
  return copy;
}

namespace {

std::u16string Folder(const std::u16string& aPath) { return aPath.substr(0, aPath.rfind(u'/') + 1); }
std::u16string Name(const std::u16string& aPath) { return aPath.substr(aPath.rfind(u'/') + 1); }

}  // namespace

void CSettingsMemory::RemoveMusicFile(const UNICHAR* aPath) {
  const std::u16string path = reinterpret_cast<const char16_t*>(aPath);
  UINT32 id = 0;
  mMusicDB->GetFileIDByName(Name(path), Folder(path), &id);
  if (id != 0) mMusicDB->RemoveFile(id);
}

void CSettingsMemory::RemoveVideoFile(const UNICHAR* aPath) {
  const std::u16string path = reinterpret_cast<const char16_t*>(aPath);
  UINT32 id = 0;
  mVideoDB->GetFileIDByName(Name(path), Folder(path), &id);
  if (id != 0) mVideoDB->RemoveFile(id);
}

void CSettingsMemory::RemoveDocumentFile(const std::u16string& aPath) {
  UINT32 id = 0;
  mFileViewerDB->GetFileIDByName(Name(aPath), Folder(aPath), &id);
  if (id != 0) mFileViewerDB->RemoveFile(id);
}

// Only the internal drive is cleared: the card's files and their rows stay, whether or not the
// card is in. A file that cannot be deleted keeps its row.
void CSettingsMemory::DeleteMusicFile() {
  CFileVector files = GetAllMusicFileList();
  CDataManager data;
  for (const _CFileInfo* info : files) {
    const std::u16string path = FullPath(*info);
    if (SettingsMemoryOnInternalDrive(path) && mFileMgr->removeFile(path.c_str()) == 0) {
      UNICHAR album[kAlbumChars] = {};
      UNICHAR artist[kAlbumChars] = {};
      UINT32 art = 0;
      mMusicDB->GetAlbumInfoToMusicDB(info->mFileName, info->mPathName, album, artist, &art);
      RemoveMusicFile(reinterpret_cast<const UNICHAR*>(path.c_str()));
      // The album's picture goes with its last track (the data manager keeps album art).
      if (album[0] != 0) data.DeleteAlbumArt(reinterpret_cast<const char16_t*>(album));
    }
    MGrafixProc::UpdateUILock();
  }
  FreeFiles(files);
}

void CSettingsMemory::DeleteVideoFile() {
  CFileVector files = GetAllVideoFileList();
  for (const _CFileInfo* info : files) {
    const std::u16string path = FullPath(*info);
    if (SettingsMemoryOnInternalDrive(path) && mFileMgr->removeFile(path.c_str()) == 0) {
      RemoveVideoFile(reinterpret_cast<const UNICHAR*>(path.c_str()));
    }
    MGrafixProc::UpdateUILock();
  }
  FreeFiles(files);
}

// The album's list stops at its limit: passes go on until one deletes nothing, so the files
// beyond the first list go too.
void CSettingsMemory::DeleteAlbumFile() {
  mAlbumModel = new CAlbumModel(EAppNoCmd);
  for (bool deleted = true; deleted;) {
    deleted = false;
    CFileVector files = mAlbumModel->GetAllFileList(ECMD_ALBUM_LIST_BY_DATE);
    for (const _CFileInfo* info : files) {
      const std::u16string path = FullPath(*info);
      if (SettingsMemoryOnInternalDrive(path) && mFileMgr->removeFile(path.c_str()) == 0) {
        mAlbumModel->RemoveFile(path);
        deleted = true;
      }
      MGrafixProc::UpdateUILock();
    }
    // The model owns the list's records.
  }
  delete mAlbumModel;
  mAlbumModel = nullptr;
}

void CSettingsMemory::DeleteDocumentFile() {
  CFileVector files = GetAllDocumentFileList();
  for (const _CFileInfo* info : files) {
    const std::u16string path = FullPath(*info);
    if (SettingsMemoryOnInternalDrive(path) && mFileMgr->removeFile(path.c_str()) == 0) RemoveDocumentFile(path);
    MGrafixProc::UpdateUILock();
  }
  FreeFiles(files);
}
