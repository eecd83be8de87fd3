// The album's commands on files and favourite folders.

#include "Apps/Album/AppUI/inc/AlbumCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "VOZarod/ImageService/ImageHandler.h"
#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Album/AppUI/inc/AlbumWnd.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/AlbumLibraryWnd.h"
#include "Apps/Common/inc/grid.h"
#include "VOZarod/src/movf.h"
#include "base/base/superpage.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/app_interface.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "Apps/Common/inc/DataManager.h"
#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "base/DBGUTL/debug.h"
#include "SysUtil/byte_stream.h"

namespace {
constexpr INT32 kDialogMs = 3000;
constexpr UINT32 kFileCategory = 4;
constexpr UINT8 kSubPrintVia = 7;
constexpr UINT8 kSubSendVia = 8;
constexpr UINT8 kSubSetAs = 9;

void Put8(std::vector<UINT8>& m, UINT32 v) { m.push_back(static_cast<UINT8>(v)); }
// A path in UTF-16 with its terminating 0.
void PutPath(std::vector<UINT8>& m, const std::u16string& aPath) {
  for (char16_t c : aPath) bytes::AppendLe16(&m, c);
  bytes::AppendLe16(&m, 0);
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
  bytes::AppendLe32(&m, kFileCategory);
  Put8(m, aSub);
  Put8(m, aWay);
  bytes::AppendLe32(&m, aSize);
  Put8(m, 0);
  PutPath(m, aPath);
  return Fitting(std::move(m));
}
}  // namespace

CAlbumCommand::CAlbumCommand(CControlGrafixWnd* aParentWnd, CAlbumModel* aAlbumModel, CAlbumLibraryWnd* aLibraryWnd,
                             MAlbumCommandObserver* aObserver)
    : CAsyncTimer(static_cast<CAsyncTimerContainer*>(nullptr)),
      mParentWnd(aParentWnd),
      mAlbumModel(aAlbumModel),
      mAlbumLibraryWnd(aLibraryWnd),
      mObserver(aObserver) {
  CAsyncTimer::CreateTimer("All_DeleteTimer", 1, 0, NU_DISABLE_TIMER);
}

CAlbumCommand::~CAlbumCommand() {
  CAsyncTimer::StopTimer();
  CAsyncTimer::DeleteTimer();
  delete mAlbumPopup;
  delete mDetailWnd;
  DeletePopup(mSelectedPopupWnd, mPopupListBox);
  DeletePopup(mEmbeddedDeletePopupWnd, mEmbeddedDeletePopupListBox);
}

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
  bytes::AppendLe32(&m, kFileCategory);
  Put8(m, kSubSetAs);
  Put8(m, aKind);
  bytes::AppendLe32(&m, aSize);
  Put8(m, 0);
  // Lengths past what 16 bits hold cannot fit the link either.
  if (aTempPath.size() + 1 > 0xFFFF || aPath.size() + 1 > 0xFFFF) return Fitting(std::vector<UINT8>(kAlbumLinkMessageMax + 1));
  bytes::AppendLe16(&m, static_cast<UINT32>(aTempPath.size() + 1));
  bytes::AppendLe16(&m, static_cast<UINT32>(aPath.size() + 1));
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
    // Deleted from the library: its item leaves the grid, which may be left empty.
    if (mAlbumIVWnd == nullptr && mAlbumLibraryWnd != nullptr) {
      const INT32 at = CurrentIndex(true);
      if (at >= 0 && static_cast<UINT32>(at) < mAlbumLibraryWnd->GetNumberOfItems()) {
        mAlbumLibraryWnd->RemoveItemFromGrid(static_cast<UINT32>(at), true);
      }
      if (mAlbumLibraryWnd->GetNumberOfItems() != 0) {
        mAlbumLibraryWnd->ShowFilmStrip(EAlbumAllTab);
      } else {
        mAlbumLibraryWnd->HideFilmStrip(EAlbumAllTab);
        mAlbumLibraryWnd->DisplayEmpty(true);
      }
    }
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
  const bool yes = aEvent == EDlgWndClose && aOpCode == EIDYES;
  const bool closed = aEvent == EDlgWndAutoClose || aEvent == EDlgWndReceivedKeyEvent;
  switch (mCommand) {
    case ECMD_ALBUM_DELETE_SELECTED:
      if (aAppDlgId == mDeleteQuestionID && mDeleteQuestionID != 0 && aEvent == EDlgWndClose) {
        mDeleteQuestionID = 0;
        if (aOpCode == EIDYES) DoDelete();
      }
      return;
    case ECMD_ALBUM_DELETE_ALL:
      if (aAppDlgId == mDeleteAllQuestionDialogBoxID && mDeleteAllQuestionDialogBoxID != 0) {
        if (aEvent != EDlgWndClose) return;
        mDeleteAllQuestionDialogBoxID = 0;
        if (aOpCode == EIDYES) StartDeleteAll();
        if (aOpCode == EIDCANCEL) mCancelFlagOn = true;
        return;
      }
      if (aAppDlgId == mDeletingDialogBoxID && mDeletingDialogBoxID != 0) {
        if (aEvent == EDlgWndClose && (aOpCode == EIDCANCEL || aOpCode == EIDSTOP)) {
          // What is deleted stays deleted; the rest is left.
          mIsNowDeleting = false;
          CAsyncTimer::StopTimer();
          UNSIGNED got = 0;
          while (NU_Retrieve_Events(&evGrafixDefaultEvent, EV_ALBUM_DELETE_STEP, NU_OR, &got, NU_NO_SUSPEND) ==
                 NU_SUCCESS) {
            DBG_LINE(KGRAFIX, "[CAlbumCommand] HandleDialogWndEvent >>> Waiting Cancel Delete ALL");
            NU_Sleep(100);
          }
          CAppInterface::RequestWaitingDlgDelete(mDeletingDialogBoxID);
          mDeletingDialogBoxID = 0;
          if (mDeleteAllSuccessDialogBoxID == 0) {
            SendClosingNotice();
            mDeleteAllCancelDialogBoxID = Dialog(AlbumText(LCMDBAR_CANCEL));
          }
          mDeletedDialogOn = true;
          mCancelFlagOn = false;
          mIsDeleteWallpaper = false;
        }
        return;
      }
      if ((aAppDlgId == mDeleteAllSuccessDialogBoxID || aAppDlgId == mDeleteAllCancelDialogBoxID) && aAppDlgId != 0 &&
          closed) {
        mDeleteAllSuccessDialogBoxID = 0;
        mDeleteAllCancelDialogBoxID = 0;
        EndDeleteAll();
      }
      return;
    case ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED:
    case ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED:
      if (yes && aAppDlgId == mNoListQuestionID) {
        mNoListQuestionID = 0;
        CreateDefaultFolder(true);
      }
      return;
    case ECMD_ALBUM_REMOVE_SELECTED:
      if (yes && aAppDlgId == mRemoveQuestionID) {
        mRemoveQuestionID = 0;
        DoRemove();
      }
      return;
    case ECMD_ALBUM_REMOVE_ALL:
      if (yes && aAppDlgId == mRemoveQuestionID) {
        mRemoveQuestionID = 0;
        DoRemoveAll();
      } else if (closed && mRemovedDialogOn) {
        mRemovedDialogOn = false;
        _Hide();
        if (mObserver != nullptr) mObserver->RefreshLibrary();
      }
      return;
    case ECMD_ALBUM_FAVOURITES_FOLDER_DELETE:
      if (yes && aAppDlgId == mFolderQuestionID) {
        mFolderQuestionID = 0;
        DoDeleteFolder();
      } else if (closed && mDeletedDialogOn) {
        mDeletedDialogOn = false;
        _Hide();
        if (mObserver != nullptr) mObserver->RefreshLibrary();
      }
      return;
    case ECMD_ALBUM_FAVOURITES_FOLDER_CREATE:
      if ((aEvent == EDlgWndClose || aEvent == EDlgWndAutoClose) && mCreateDlgOpened) {
        mCreateDlgOpened = false;
        _Hide();
        if (mObserver != nullptr) mObserver->RefreshLibrary();
      }
      return;
    case ECMD_ALBUM_LOCK:
    case ECMD_ALBUM_BT_VISIBILITY_SELECTED:
      if (mReturnAlbumLibraryWnd != 0 && aAppDlgId == mReturnAlbumLibraryWnd) {
        DBG_LINE(KGRAFIX, "[CAlbumCommand] HandleDialogWndEvent >> mReturnAlbumLibraryWnd for refresh...for MMC ");
        mReturnAlbumLibraryWnd = 0;
        if (mAlbumLibraryWnd != nullptr) mAlbumLibraryWnd->RefreshLibrary();
      } else if ((mBTDisableConfirmDlgOpened || mBTEnableConfirmDlgOpened) && aAppDlgId == mMMCBTConfirmDlgID &&
                 aEvent == EDlgWndClose) {
        AnswerMMCQuestion(aOpCode == EIDYES);
      }
      return;
    default: return;
  }
}

INT32 CAlbumCommand::Dialog(const std::u16string& aText, DialogType aType, CmdBarType aBar) {
  return CAppInterface::RegisterAppDlg(this, aType, aBar, reinterpret_cast<const UNICHAR*>(aText.c_str()), kDialogMs,
                                       0);
}

std::u16string CAlbumCommand::DefaultFolderName(CAlbumModel* aModel) {
  const CFolderVector folders = aModel->GetFolderList();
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

bool CAlbumCommand::CreateDefaultFolder(bool aAddCurrent) {
  const std::u16string name = DefaultFolderName();
  // Only a taken name is passed over: a folder the tables refuse is a failure, not a reason to
  // try the next name.
  if (name.empty() || !mAlbumModel->CreateFolder(reinterpret_cast<const UNICHAR*>(name.c_str()))) {
    Dialog(AlbumText(LALBUM_DLG_FAIL));
    return false;
  }
  if (!aAddCurrent) {
    Dialog(AlbumText(LALBUM_DLG_CREATED));
    mCreateDlgOpened = true;
    return true;
  }
  const INT32 waiting = Dialog(AlbumText(LDLG_ADDING), EDlgWaiting);
  const std::u16string path = CurrentPath(mAlbumIVWnd == nullptr);
  const bool added = !path.empty() && mAlbumModel->AddToFavourite(reinterpret_cast<const UNICHAR*>(name.c_str()),
                                                                  path) == 0;
  CAppInterface::RequestWaitingDlgDelete(waiting);
  if (!added) {
    Dialog(AlbumText(LALBUM_DLG_FAIL));
    return false;
  }
  if (mAlbumLibraryWnd != nullptr) mAlbumLibraryWnd->AddGridVector();
  Dialog(AlbumText(LDLG_ADDED));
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

void CAlbumCommand::IPCDirectImageDetail(const TagDetail& aDetail) {
  tagDetail = aDetail;
  delete mDetailWnd;
  mDetailWnd = new CDetailWnd(mParentWnd, nullptr);
  mDetailWnd->SetWindow(0, 0, 320, 240);
  mDetailWnd->SetData(&tagDetail, EDetailWndCameraStyle);
  mDetailWnd->ShowDetailInfo();
}

// ---- Routing and the current file ----

bool CAlbumCommand::Rotated() const { return TheSuperPage.HallSensing == 1 && gAppCommand == EAppEmbeded; }

INT32 CAlbumCommand::CurrentIndex(bool aFromLibrary) const {
  if (aFromLibrary && mAlbumLibraryWnd != nullptr) return mAlbumLibraryWnd->GetCurrentItemIndex();
  return static_cast<INT32>(mAlbumModel->ItemIndex());
}

std::u16string CAlbumCommand::CurrentPath(bool aFromLibrary) const {
  if (!aFromLibrary && mAlbumIVWnd != nullptr) return mAlbumIVWnd->mImagePath;
  if (mAlbumLibraryWnd == nullptr) return {};
  const INT32 at = CurrentIndex(aFromLibrary);
  if (at < 0 || static_cast<UINT32>(at) >= mAlbumLibraryWnd->GetNumberOfItems()) return {};
  const UNICHAR* path = mAlbumLibraryWnd->GetImagePath(static_cast<UINT32>(at));
  return path != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(path)) : std::u16string();
}

std::u16string CAlbumCommand::CurrentFolder() const {
  if (mAlbumLibraryWnd == nullptr) return {};
  UINT32 tab = 0, depth = 0;
  mAlbumLibraryWnd->CurrentLibrary(tab, depth);
  if (tab != EAlbumFavouritesTab || depth != 1) return {};
  const INT32 at = mAlbumLibraryWnd->CurrentItemIndexFavMain();
  const CFolderVector folders = mAlbumModel->GetFolderList();
  if (at < 0 || static_cast<size_t>(at) >= folders.size()) return {};
  return folders[static_cast<size_t>(at)].mFolderName;
}

bool CAlbumCommand::HandleCommand(UNSIGNED aCmd, bool aFromLibrary) {
  DBG_LINE(KGRAFIX, "[CAlbumCommand] HandleCommand (%u) from %s", static_cast<unsigned>(aCmd),
           aFromLibrary ? "library" : "viewer");
  const std::u16string path = CurrentPath(aFromLibrary);
  switch (aCmd) {
    case ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED:
    case ECMD_ALBUM_ADD_TO_FAVORITES_MULTIPLE: AddToFavorites(aCmd); return true;
    case ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED:
    case ECMD_ALBUM_ADD_TO_OTHER_LIST_MULTIPLE: AddToOther(aCmd); return true;
    case ECMD_ALBUM_ADD_ITEMS_FROM_ALL: AddItemsFrom(aCmd); return true;
    case ECMD_ALBUM_REMOVE_SELECTED:
    case ECMD_ALBUM_REMOVE_MULTIPLE:
    case ECMD_ALBUM_REMOVE_ALL: Remove(aCmd); return true;
    case ECMD_ALBUM_FAVOURITES_FOLDER_DELETE: DeleteFolder(aCmd); return true;
    case ECMD_ALBUM_LOCK: Lock(aCmd, aFromLibrary); return true;
    case ECMD_ALBUM_BT_VISIBILITY_SELECTED:
    case ECMD_ALBUM_BT_VISIBILITY_MULTIPLE:
      BTVisibility(aCmd, aFromLibrary, AP_FILE_DEFAULT_AP_PLAY, path, nullptr);
      return true;
    case ECMD_ALBUM_DELETE_SELECTED:
    case ECMD_ALBUM_DELETE_MULTIPLE:
    case ECMD_ALBUM_DELETE_BY_DATE:
    case ECMD_ALBUM_DELETE_BY_TYPE:
    case ECMD_ALBUM_DELETE_BY_NAME:
    case ECMD_ALBUM_DELETE_BY_FOLDERS:
    case ECMD_ALBUM_DELETE_ALL:
    case ECMD_CAMERA_ALBUM_DELETE: DeleteCommand(aCmd); return true;
    case ECMD_ALBUM_DTAILE:
      mCommand = aCmd;
      if (!path.empty()) Detail(path, mAlbumLibraryWnd != nullptr && aFromLibrary
                                          ? mAlbumLibraryWnd->CurrentItemType(static_cast<UINT32>(CurrentIndex(true)))
                                          : static_cast<UINT8>(EImageType));
      return true;
    case ECMD_ALBUM_SEND_VIA_MM_MESSAGE:
    case ECMD_ALBUM_SEND_VIA_EMAIL:
    case ECMD_ALBUM_SEND_VIA_BT:
      mCommand = aCmd;
      SendVia(aCmd, path);
      return true;
    case ECMD_ALBUM_PRINT_VIA_USB:
    case ECMD_ALBUM_PRINT_VIA_BT:
      mCommand = aCmd;
      PrintVia(aCmd, path, 0);
      return true;
    case ECMD_ALBUM_SET_AS_CALLER_IMAGE: SetAsCallerImage(aCmd, path, 0); return true;
    case ECMD_ALBUM_SET_AS_WALLPAPER:
      if (!path.empty()) SetAsWallpaper(path, 0);
      return true;
    default: return false;
  }
}

// ---- Folders ----

void CAlbumCommand::DeletePopup(CPopupWnd*& aPopup, CListBox*& aList) {
  delete aList;
  aList = nullptr;
  delete aPopup;
  aPopup = nullptr;
}

// A titled pop-up over a list of aRows, aPerPage of them shown at once (at least one row's
// room), each row of kind aRowType, the first focused; aCheckPopup as the pop-up window takes it.
void CAlbumCommand::OpenListPopup(CPopupWnd*& aPopup, CListBox*& aList, const std::u16string& aTitle,
                                  const std::vector<std::u16string>& aRows, UINT32 aPerPage, UINT32 aRowType,
                                  bool aCheckPopup) {
  OpenAlbumListPopup(mParentWnd, this, aPopup, aList, mPopupTitle, aTitle, aRows, aPerPage, aRowType, aCheckPopup,
                     Rotated() ? ECmdRotateSelectBack : ECmdSelectBack);
}

void OpenAlbumListPopup(CControlGrafixWnd* aParent, MPopupWndObserver* aObserver, CPopupWnd*& aPopup, CListBox*& aList,
                        std::u16string& aTitleStore, const std::u16string& aTitle,
                        const std::vector<std::u16string>& aRows, UINT32 aPerPage, UINT32 aRowType, bool aCheckPopup,
                        CmdBarType aBar) {
  delete aList;
  aList = nullptr;
  delete aPopup;
  aTitleStore = aTitle;
  aPopup = new CPopupWnd(aParent, aObserver);
  aPopup->CreatePopupWnd(true, reinterpret_cast<const UNICHAR*>(aTitleStore.c_str()), aBar);
  aPerPage = std::max<UINT32>(aPerPage, 1);
  CListBoxInfo info;
  info.mWnd = aPopup->GetWindowHandle();
  info.mNumberOfListBoxItems = static_cast<UINT32>(aRows.size());
  info.mNumberOfItemsPerPage = aPerPage;
  info.mListBoxRect = CRect(3, aPopup->HasTitleBar() ? 49 : 17, 304, static_cast<INT32>(aPerPage * 22));
  info.mDrawingType = EPopupList;
  info.mScrollBarType = EScrollBarLeft;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  aList = new CListBox(aPopup, aPopup, nullptr);
  aList->InitListBox(info, -1);
  for (const std::u16string& row : aRows) {
    aList->AddItem(reinterpret_cast<const UNICHAR*>(row.c_str()), EListText | aRowType, nullptr, -1, 0);
  }
  if (!aRows.empty()) aList->SelectItemFront(0, true);
  aPopup->InitPopupWnd(aList, nullptr, aCheckPopup);
}

void CAlbumCommand::OpenFolderListPopup(UNSIGNED aCmd) {
  DeletePopup(mSelectedPopupWnd, mPopupListBox);
  const std::u16string open = CurrentFolder();
  std::vector<std::u16string> rows;
  if (aCmd == ECMD_ALBUM_ADD_ITEMS_FROM_ALL) rows.push_back(AlbumText(LALBUM_LIB_ALL));
  UNSIGNED events = 0;
  INT32 filled = 0;
  for (const CFolderInfo& f : mAlbumModel->GetFolderList()) {
    if (aCmd != ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED && !open.empty() && f.mFolderName == open) continue;
    if (++filled % 10 == 0) MGrafixProc::UpdateUILock();
    if (NU_Retrieve_Events(&evGrafixDefaultEvent, EV_ALBUM_EXITAPPFUNC_LAUNCH, NU_OR, &events, NU_NO_SUSPEND) ==
        NU_SUCCESS) {
      break;
    }
    rows.push_back(f.mFolderName);
  }
  const auto title = aCmd == ECMD_ALBUM_ADD_ITEMS_FROM_ALL ? LALBUM_POPUP_ADD_ITEMS_FROM : LALBUM_POPUP_FAVOURITES;
  OpenListPopup(mSelectedPopupWnd, mPopupListBox, AlbumText(title), rows,
                std::min<UINT32>(static_cast<UINT32>(rows.size()), 4), EListRadioBtn, false);
}

void CAlbumCommand::AddToFavorites(UNSIGNED aCmd) {
  mCommand = aCmd;
  if (aCmd != ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED) {
    OpenAlbumPopup(u"");
    return;
  }
  if (mAlbumModel->GetFolderCount() > 0) {
    OpenFolderListPopup(aCmd);
  } else {
    mNoListQuestionID = Dialog(AlbumText(LALBUM_DLG_NO_LIST_AND_IS_CREATE_NEW), EDlgQuestion,
                               Rotated() ? ECmdRotateYesNo : ECmdYesNo);
  }
}

void CAlbumCommand::AddToOther(UNSIGNED aCmd) {
  mCommand = aCmd;
  if (aCmd != ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED) {
    OpenAlbumPopup(CurrentFolder());
    return;
  }
  if (mAlbumModel->GetFolderCount() > 1) {
    OpenFolderListPopup(aCmd);
  } else {
    mNoListQuestionID = Dialog(AlbumText(LALBUM_DLG_NO_LIST_AND_IS_CREATE_NEW), EDlgQuestion,
                               Rotated() ? ECmdRotateYesNo : ECmdYesNo);
  }
}

void CAlbumCommand::AddItemsFrom(UNSIGNED aCmd) {
  mCommand = aCmd;
  OpenFolderListPopup(aCmd);
}

// The library's window carries the pop-up while it shows; otherwise the album's own.
CControlGrafixWnd* CAlbumCommand::PopupParent() const {
  if (mAlbumLibraryWnd != nullptr && !mAlbumLibraryWnd->IsHidden() && mAlbumLibraryWnd->GetWindowHandle() != nullptr) {
    return mAlbumLibraryWnd;
  }
  return mParentWnd;
}

void CAlbumCommand::OpenAlbumPopup(const std::u16string& aFolder) {
  struct ModeRow {
    UNSIGNED command;
    AlbumPopupMode mode;
    ENUM_LAlbum title;
    CmdBarType bar;
  };
  static constexpr ModeRow kModes[] = {
      {ECMD_ALBUM_ADD_TO_FAVORITES_MULTIPLE, EAddMultiple, LALBUM_POPUP_ADD_TO_FAVOURITES, ECmdAddBackCheck},
      {ECMD_ALBUM_DELETE_MULTIPLE, EDeleteMultiple, LALBUM_POPUP_DEL_MUL, ECmdDeleteBackCheck},
      {ECMD_ALBUM_DELETE_BY_DATE, EDeleteByDate, LALBUM_POPUP_DEL_BY_DATE, ECmdDeleteBackCheck},
      {ECMD_ALBUM_DELETE_BY_TYPE, EDeleteByType, LALBUM_POPUP_DEL_BY_TYPE, ECmdDeleteBackCheck},
      {ECMD_ALBUM_DELETE_BY_NAME, EDeleteByName, LALBUM_POPUP_DEL_BY_NAME, ECmdDeleteBackCheck},
      {ECMD_ALBUM_DELETE_BY_FOLDERS, EDeleteByFolders, LALBUM_POPUP_DEL_BY_FOLDERS, ECmdDeleteBackCheck},
      {ECMD_ALBUM_ADD_ITEMS_FROM_ALL, EAddFrom, LALBUM_POPUP_ADD_ITEMS_FROM, ECmdAddBackCheck},
      {ECMD_ALBUM_REMOVE_MULTIPLE, ERemoveMultiple, LALBUM_POPUP_REM_MUL, ECmdDeleteBackCheck},
      {ECMD_ALBUM_ADD_TO_OTHER_LIST_MULTIPLE, EAddToOtherList, LALBUM_POPUP_ADD_TO_OTHERLIST, ECmdAddBackCheck},
      {ECMD_ALBUM_BT_VISIBILITY_MULTIPLE, EBTVisibility, LALBUM_POPUP_BT_VISIBILITY, ECmdSelectCancel},
  };
  const ModeRow* row = nullptr;
  for (const ModeRow& r : kModes) {
    if (r.command == mCommand) row = &r;
  }
  if (row == nullptr) return;
  delete mAlbumPopup;
  mAlbumPopup = new CAlbumPopup(PopupParent(), mAlbumModel, mAlbumLibraryWnd, mParentWnd, this, mSEAgent);
  mAlbumPopup->InitPopup(aFolder.empty() ? nullptr : reinterpret_cast<const UNICHAR*>(aFolder.c_str()));
  mAlbumPopup->mOpenFolder = CurrentFolder();
  CmdBarType bar = row->bar;
  if (row->mode == EDeleteMultiple && Rotated()) bar = ECmdRotateDeleteBackCheck;
  mAlbumPopup->OpenPopup(row->mode, AlbumText(row->title), bar);
}

void CAlbumCommand::SetAsWallpaper(const std::u16string& aPath, UINT32 aIPCFileSize) {
  mCommand = ECMD_ALBUM_SET_AS_WALLPAPER;
  delete mAlbumPopup;
  mAlbumPopup = new CAlbumPopup(PopupParent(), mAlbumModel, mAlbumLibraryWnd, mParentWnd, this, mSEAgent);
  mAlbumPopup->InitPopup(nullptr);
  mAlbumPopup->SetWallpaperData(aPath, 1, aIPCFileSize);
  mAlbumPopup->OpenPopup(ESetasWallpaper, AlbumText(LCAMERA_SET_AS_PREVIEW), ECmdSelectCancel);
}

void CAlbumCommand::HandleAlbumPopupWndEvent(PopupWndEvent aEvent, INT32 aIndex, const std::u16string& aData) {
  DBG_LINE(KGRAFIX, "[CAlbumCommand] HandleAlbumPopupWndEvent %d, %d", static_cast<int>(aEvent),
           static_cast<int>(aIndex));
  if (aEvent != EPopupSavedAndClosed) return;
  if (aIndex == 0 && mCommand == ECMD_ALBUM_SET_AS_WALLPAPER) {
    const bool animated = mAlbumPopup != nullptr && mAlbumPopup->IsAGIF();
    if (!animated) mSavedJpegSize = static_cast<UINT32>(gSavedJpegSize);
    _SetAs(ECMD_ALBUM_SET_AS_WALLPAPER, aData, animated);
    return;
  }
  if (mObserver != nullptr) mObserver->RefreshLibrary();
}

void CAlbumCommand::AddCurrentTo(const std::u16string& aFolder) {
  const INT32 waiting = Dialog(AlbumText(LDLG_ADDING), EDlgWaiting);
  mAlbumModel->AddToFavourite(reinterpret_cast<const UNICHAR*>(aFolder.c_str()), CurrentPath(mAlbumIVWnd == nullptr));
  CAppInterface::RequestWaitingDlgDelete(waiting);
  Dialog(AlbumText(LDLG_ADDED));
}

void CAlbumCommand::Remove(UNSIGNED aCmd) {
  mCommand = aCmd;
  if (aCmd == ECMD_ALBUM_REMOVE_MULTIPLE) {
    OpenAlbumPopup(CurrentFolder());
    return;
  }
  mRemoveQuestionID = Dialog(AlbumText(aCmd == ECMD_ALBUM_REMOVE_ALL ? LDLG_IS_REMOVE_ALL : LDLG_IS_REMOVE),
                             EDlgQuestion, Rotated() ? ECmdRotateYesNo : ECmdYesNo);
}

void CAlbumCommand::DoRemove() {
  const std::u16string folder = CurrentFolder();
  const INT32 at = CurrentIndex(true);
  const std::u16string path = CurrentPath(true);
  if (folder.empty() || path.empty()) return;
  mAlbumModel->RemoveFromFavourite(reinterpret_cast<const UNICHAR*>(folder.c_str()), path);
  mAlbumLibraryWnd->RemoveItemFromGrid(static_cast<UINT32>(at), true);
  Dialog(AlbumText(LDLG_REMOVED));
  if (mAlbumLibraryWnd->GetNumberOfItems() != 0) {
    mAlbumLibraryWnd->ShowFilmStrip(EAlbumFavouritesTab);
  } else {
    mAlbumLibraryWnd->HideFilmStrip(EAlbumFavouritesTab);
    mAlbumLibraryWnd->DisplayEmpty(true);
  }
}

void CAlbumCommand::DoRemoveAll() {
  const std::u16string folder = CurrentFolder();
  if (folder.empty() || mAlbumLibraryWnd == nullptr) return;
  const INT32 waiting = Dialog(AlbumText(LDLG_REMOVING), EDlgWaiting);
  const UINT32 count = mAlbumLibraryWnd->GetNumberOfItems();
  bool stopped = false;
  for (UINT32 i = 0; i < count; ++i) {
    if (i % 10 == 9) MGrafixProc::UpdateUILock();
    UNSIGNED events = 0;
    if (NU_Retrieve_Events(&evGrafixDefaultEvent, EV_ALBUM_EXITAPPFUNC_LAUNCH, NU_OR, &events, NU_NO_SUSPEND) ==
        NU_SUCCESS) {
      stopped = true;
      break;
    }
    const UNICHAR* path = mAlbumLibraryWnd->GetImagePath(i);
    if (path != nullptr && path[0] != 0) {
      mAlbumModel->RemoveFromFavourite(reinterpret_cast<const UNICHAR*>(folder.c_str()),
                                       reinterpret_cast<const char16_t*>(path));
    }
  }
  CAppInterface::RequestWaitingDlgDelete(waiting);
  if (!stopped) Dialog(AlbumText(LDLG_REMOVED));
  mRemovedDialogOn = true;
}

void CAlbumCommand::DeleteFolder(UNSIGNED aCmd) {
  mCommand = aCmd;
  mFolderQuestionID = Dialog(AlbumText(LDLG_IS_DELETE), EDlgQuestion, Rotated() ? ECmdRotateYesNo : ECmdYesNo);
}

void CAlbumCommand::DoDeleteFolder() {
  if (mAlbumLibraryWnd == nullptr) return;
  const INT32 at = mAlbumLibraryWnd->CurrentItemIndexFavMain();
  const CFolderVector folders = mAlbumModel->GetFolderList();
  if (at < 0 || static_cast<size_t>(at) >= folders.size()) return;
  if (mAlbumModel->DeleteFolder(reinterpret_cast<const UNICHAR*>(folders[static_cast<size_t>(at)].mFolderName.c_str())) !=
      0) {
    return;
  }
  Dialog(AlbumText(LDLG_DELETED));
  mDeletedDialogOn = true;
}

void CAlbumCommand::HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) {
  DBG_LINE(KGRAFIX, "[CAlbumCommand::HandlePopupWndEvent] mCommand = %d, aPopupWndEvent = %d, aItemIndex = %d",
           static_cast<int>(mCommand), static_cast<int>(aEvent), static_cast<int>(aItemIndex));
  if (aEvent != EPopupSavedAndClosed || mCommand == ECMD_ALBUM_SET_AS_WALLPAPER) return;
  switch (mCommand) {
    case ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED:
    case ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED:
      if (aData != nullptr) AddCurrentTo(reinterpret_cast<const char16_t*>(aData));
      return;
    case ECMD_ALBUM_ADD_ITEMS_FROM_ALL:
      OpenAlbumPopup(aItemIndex <= 0 || aData == nullptr ? std::u16string()
                                                         : std::u16string(reinterpret_cast<const char16_t*>(aData)));
      return;
    case ECMD_CAMERA_ALBUM_DELETE: {
      static constexpr UNSIGNED kRows[] = {ECMD_ALBUM_DELETE_SELECTED, ECMD_ALBUM_DELETE_MULTIPLE,
                                           ECMD_ALBUM_DELETE_ALL};
      if (aItemIndex >= 0 && aItemIndex < 3) DeleteCommand(kRows[aItemIndex]);
      return;
    }
    case ECMD_ALBUM_DELETE_ALL: {
      const UINT8* mask = static_cast<const UINT8*>(aData);
      mDeleteLockedItems = mask != nullptr && (mask[0] & 1) != 0;
      DBG_LINE(KGRAFIX, "[Album] deletemode = 0x%x", mask != nullptr ? mask[0] : 0);
      DBG_LINE(KGRAFIX, mDeleteLockedItems ? "[Album] Locked items - O" : "[Album] Locked items - X");
      mDeleteAllQuestionDialogBoxID = Dialog(AlbumText(LDLG_IS_DELETE_ALL), EDlgQuestion,
                                             Rotated() ? ECmdRotateYesNo : ECmdYesNo);
      return;
    }
    default: return;
  }
}

// ---- Lock and visibility ----

void CAlbumCommand::Lock(UNSIGNED aCmd, bool aFromLibrary) {
  mCommand = aCmd;
  const std::u16string path = CurrentPath(aFromLibrary);
  if (path.empty()) return;
  const INT32 at = CurrentIndex(aFromLibrary);
  // The grid's mark follows the stored state, which decides.
  const bool locked = mAlbumModel->GetFileLock(path) == 0;
  if (mAlbumLibraryWnd != nullptr && at >= 0 && at < static_cast<INT32>(mAlbumLibraryWnd->GetNumberOfItems())) {
    CGridItem* item = mAlbumLibraryWnd->GridItem(static_cast<UINT32>(at));
    if (item != nullptr && item->mFrontLockChecked != locked) mAlbumLibraryWnd->ToggleLock(aFromLibrary, at);
  }
  SetLock(path, locked);
}

bool CAlbumCommand::IPCLock(UNSIGNED aCmd, const std::u16string& aPath, UINT8 aPlayMode, TagDetail* aDetail) {
  mCommand = aCmd;
  if (aPlayMode == CP_FILE_IPC_TO_AP_PLAY) {
    const bool was = aDetail != nullptr && aDetail->Locked != 0;
    RequestChangeProtectionCPFile(0, !was, reinterpret_cast<const UNICHAR*>(aPath.c_str()));
    Dialog(AlbumText(!was ? LDLG_LOCKED : LDLG_UNLOCKED));
    if (aDetail != nullptr) aDetail->Locked = was ? 0 : 1;
    return was;
  }
  return ToggleLock(aPath);
}

UINT8 CAlbumCommand::GetBTVisibilityMMC() {
  UINT8 visible = 0;
  gSetting.GetBTVisibleForMMC(&visible);
  DBG_LINE(KGRAFIX, "[CAlbumCommand] GetBTVisibilityMMC --- BT = %d", visible);
  return visible;
}

void CAlbumCommand::SetBTVisibilityMMC(UINT8 aVisible) {
  DBG_LINE(KGRAFIX, "[CAlbumCommand] SetBTVisibilityMMC --- BT = %d", aVisible);
  gSetting.SetBTVisibleForMMC(aVisible);
}

void CAlbumCommand::BTVisibility(UNSIGNED aCmd, bool aFromLibrary, UINT8 aPlayMode, const std::u16string& aPath,
                                 TagDetail* aDetail) {
  mCommand = aCmd;
  if (aCmd == ECMD_ALBUM_BT_VISIBILITY_MULTIPLE) {
    OpenAlbumPopup(CurrentFolder());
    return;
  }
  mbOpenedbyMain = aFromLibrary;
  mBTDisableConfirmDlgOpened = mBTEnableConfirmDlgOpened = false;
  mReturnAlbumLibraryWnd = 0;
  if (aPath.empty()) return;
  const bool onCard = aPath.find(u'b') == 1;
  if (onCard && (aFromLibrary || aPlayMode == AP_FILE_DEFAULT_AP_PLAY || aPlayMode == AP_FILE_IPC_TO_AP_PLAY)) {
    const bool visible = GetBTVisibilityMMC() != 0;
    mMMCBTConfirmDlgID = Dialog(AlbumText(visible ? LDLG_MMC_BT_VISIBILITY_DISABLE : LDLG_MMC_BT_VISIBILITY_ENABLE),
                                EDlgConfirmation, Rotated() ? ECmdRotateYesNo : ECmdYesNo);
    (visible ? mBTDisableConfirmDlgOpened : mBTEnableConfirmDlgOpened) = true;
    return;
  }
  bool now = false;
  if (aPlayMode == CP_FILE_IPC_TO_AP_PLAY && !aFromLibrary) {
    now = !(aDetail != nullptr && aDetail->BTVisibility != 0);
    if (aDetail != nullptr) aDetail->BTVisibility = now ? 1 : 0;
  } else {
    // The stored state decides; the grid's mark follows it.
    now = mAlbumModel->GetFileBTVisible(aPath) == 0;
    mAlbumModel->SetFileBTVisible(aPath, now ? 1 : 0);
    const INT32 at = CurrentIndex(aFromLibrary);
    if (mAlbumLibraryWnd != nullptr && aPlayMode == AP_FILE_DEFAULT_AP_PLAY && at >= 0 &&
        at < static_cast<INT32>(mAlbumLibraryWnd->GetNumberOfItems())) {
      CGridItem* item = mAlbumLibraryWnd->GridItem(static_cast<UINT32>(at));
      if (item != nullptr && item->mFrontBTChecked != now) mAlbumLibraryWnd->ToggleBT(aFromLibrary, at);
    }
  }
  RequestChangeBTVisibility(0, now, reinterpret_cast<const UNICHAR*>(aPath.c_str()));
  Dialog(AlbumText(now ? LDLG_BT_VISIBILITY_ENABLED : LDLG_BT_VISIBILITY_DISABLED));
}

void CAlbumCommand::AnswerMMCQuestion(bool aYes) {
  const bool enable = mBTEnableConfirmDlgOpened;
  mBTDisableConfirmDlgOpened = mBTEnableConfirmDlgOpened = false;
  mMMCBTConfirmDlgID = 0;
  if (!aYes) return;
  SetBTVisibilityMMC(enable ? 1 : 0);
  const INT32 shown = Dialog(AlbumText(enable ? LDLG_BT_VISIBILITY_ENABLED : LDLG_BT_VISIBILITY_DISABLED));
  RequestChangeBTVisibility(0, enable, reinterpret_cast<const UNICHAR*>(u"/b/"));
  if (mbOpenedbyMain) {
    mReturnAlbumLibraryWnd = shown;
  } else if (gAlbumState == EAlbumVideoPlayerActivated ||
             (mAlbumIVWnd != nullptr && mAlbumIVWnd->GetFilePlayMode() == AP_FILE_DEFAULT_AP_PLAY)) {
    gRefreshWindow = true;
  }
}

// ---- Set as ----

bool CAlbumCommand::SetAsCallerImage(UNSIGNED aCmd, const std::u16string& aPath, UINT32 aIPCFileSize) {
  mCommand = aCmd;
  std::vector<UINT8> picture(sizeof(image) + kAlbumCallerImageWidth * kAlbumCallerImageHeight * 2, 0);
  auto* record = reinterpret_cast<image*>(picture.data());
  CImageHandler handler;
  const t_char* path = reinterpret_cast<const t_char*>(aPath.c_str());
  const bool decoded =
      aIPCFileSize != 0
          ? handler.DecodeIPCFile(path, record, kAlbumCallerImageWidth, kAlbumCallerImageHeight, 1, aIPCFileSize)
          : handler.Decode(path, record, kAlbumCallerImageWidth, kAlbumCallerImageHeight, 1, false);
  std::vector<UINT8> jpeg;
  UINT32 size = 0;
  if (decoded) {
    jpeg.resize(2 * 1024 * 1024);
    size = handler.Encode(jpeg.data());
  }
  mSavedJpegSize = size;
  if (size == 0) {
    // Nothing to hand over: the modem side must not be pointed at a missing or stale copy.
    DBG_LINE(KGRAFIX, "[ALBUM] Encoding Fail / jpegSize : %d", static_cast<int>(size));
    Dialog(AlbumText(LALBUM_DLG_FAIL));
    return false;
  }
  mAlbumModel->SetTempPath(aPath);
  CFileManager files;
  const std::u16string temp = mAlbumModel->GetTempPath();
  files.DeleteFile(temp);
  if (files.WriteFile(temp, jpeg.data(), size) != 0) {
    files.DeleteFile(temp);
    Dialog(AlbumText(LALBUM_DLG_FAIL));
    return false;
  }
  mAlbumModel->MarkTempPathWritten();
  const bool sent = _SetAs(aCmd, aPath, false);
  gReStartDecodeAGIFbyFlipIt = true;
  return sent;
}

bool CAlbumCommand::_SetAs(UNSIGNED aCmd, const std::u16string& aPath, bool aAnimated) {
  CFileManager files;
  // What the modem side reads is the copy made here, except for an animation, which goes whole.
  const bool copied = aPath.rfind(u"brew/", 0) == 0 || (aCmd == ECMD_ALBUM_SET_AS_WALLPAPER && !aAnimated);
  const UINT32 size = copied ? mSavedJpegSize : files.GetFileSize(aPath);
  if (static_cast<UINT64>(GetFreeMemSize()) < static_cast<UINT64>(size) + 20) {
    Dialog(AlbumText(LDLG_MEMORY_FULL));
    return false;
  }
  UINT8 kind = ESetAsCallerImage;
  if (aCmd == ECMD_ALBUM_SET_AS_WALLPAPER) {
    mAlbumModel->SetFileWallpaper(aPath, 1);
    kind = aAnimated ? ESetAsAnimatedWallpaper : ESetAsWallpaper;
    mAlbumModel->SetLastWallPaperPathName(reinterpret_cast<const UNICHAR*>(aPath.c_str()));
  } else {
    mAlbumModel->SetFileCallerImage(aPath, 1);
  }
  return SendSetAs(kind, size, mAlbumModel->GetTempPath(), aPath);
}

// ---- Deleting ----

void CAlbumCommand::DeleteCommand(UNSIGNED aCmd) {
  switch (aCmd) {
    case ECMD_ALBUM_DELETE_SELECTED: Delete(CurrentPath(mAlbumIVWnd == nullptr)); return;
    case ECMD_ALBUM_DELETE_ALL:
      mCommand = aCmd;
      OpenDeleteAllPopupWnd();
      return;
    case ECMD_CAMERA_ALBUM_DELETE: OpenEmbeddedDeletePopup(); return;
    default:
      mCommand = aCmd;
      OpenAlbumPopup(u"");
      return;
  }
}

void CAlbumCommand::OpenDeleteAllPopupWnd() {
  OpenListPopup(mSelectedPopupWnd, mPopupListBox, AlbumText(LPOPUP_DELETE_ALL), {AlbumText(LPOPUP_LOCKED_ITEMS)}, 2,
                EListCheckBox, true);
}

void CAlbumCommand::OpenEmbeddedDeletePopup() {
  mCommand = ECMD_CAMERA_ALBUM_DELETE;
  if (mAlbumLibraryWnd == nullptr || mAlbumLibraryWnd->GetNumberOfItems() == 0) {
    Dialog(AlbumText(LDLG_NO_FILES_SELECTED), EDlgWarning);
    return;
  }
  OpenListPopup(mEmbeddedDeletePopupWnd, mEmbeddedDeletePopupListBox, AlbumText(LOPT_DELETE),
                {AlbumText(LOPT_SELECTED), AlbumText(LOPT_MULTIPLE), AlbumText(LOPT_ALL)}, 3, EListRadioBtn, false);
}

void CAlbumCommand::StartDeleteAll() {
  mDeleteNumberOfItems = mAlbumLibraryWnd != nullptr ? mAlbumLibraryWnd->GetNumberOfItems() : 0;
  // A waiting dialog: it stays, with its Cancel key, until the run ends and removes it.
  mDeletingDialogBoxID = Dialog(AlbumText(LDLG_DELETING), EDlgWaiting, ECmdCancelOnlyR);
  mCurrentDeleteItemIndex = 0;
  mIsNowDeleting = true;
  mDeleteAllSuccessDialogBoxID = mDeleteAllCancelDialogBoxID = 0;
  mIsDeleteWallpaper = false;
  mLastDeletedPath.clear();
  mDeletedCount = 0;
  mWallpaperPath = WallpaperPath(mAlbumModel);
  CDataManager::SetUpdateFlag(1);
  CAsyncTimer::ResetTimer(1, 0, NU_DISABLE_TIMER);
  CAsyncTimer::StartTimer();
}

std::u16string CAlbumCommand::WallpaperPath(CAlbumModel* aModel) {
  UNICHAR wallpaper[512] = {};
  aModel->GetLastWallPaperPathName(wallpaper);
  wallpaper[std::size(wallpaper) - 1] = 0;
  return reinterpret_cast<const char16_t*>(wallpaper);
}

bool CAlbumCommand::DeleteRunFile(CAlbumModel* aModel, const std::u16string& aPath, bool aLockedToo,
                                  const std::u16string& aWallpaper, bool* aWallpaperGone) {
  if (!aLockedToo && aModel->GetFileLock(aPath) == 1) return false;
  CFileManager files;
  if (files.DeleteFile(aPath) != 0) {
    DBG_LINE(KGRAFIX, "[CAlbumCommand] fun_ECMD_ALBUM_DELETE_ALL >>> can not Delete file...");
    return false;
  }
  aModel->RemoveFile(aPath);
  if (aPath == aWallpaper) {
    if (aWallpaperGone != nullptr) *aWallpaperGone = true;
    RequestDeleteCPFile(0, reinterpret_cast<const UNICHAR*>(aWallpaper.c_str()));
  }
  return true;
}

template <class Count>
bool CAlbumCommand::NextDeleteStep(CAsyncTimer& aTimer, Count& aIndex, Count& aCount, bool& aRunning,
                                   INT32& aWaitingDlg) {
  ++aIndex;
  if (aIndex < aCount) {
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_ALBUM_DELETE_STEP, NU_AND);
    aTimer.StartTimer();
    return true;
  }
  aRunning = false;
  aIndex = aCount = 0;
  CAppInterface::RequestWaitingDlgDelete(aWaitingDlg);
  aWaitingDlg = 0;
  return false;
}

// The album's own run counts in UINT32, the popup's in INT32.
template bool CAlbumCommand::NextDeleteStep<UINT32>(CAsyncTimer&, UINT32&, UINT32&, bool&, INT32&);
template bool CAlbumCommand::NextDeleteStep<INT32>(CAsyncTimer&, INT32&, INT32&, bool&, INT32&);

void CAlbumCommand::TimerExpirationRoutineA(UNSIGNED) {
  CAsyncTimer::ResetTimer(1, 0, NU_DISABLE_TIMER);
  if (mCommand == ECMD_ALBUM_DELETE_ALL) fun_ECMD_ALBUM_DELETE_ALL();
}

void CAlbumCommand::fun_ECMD_ALBUM_DELETE_ALL() {
  if (!mIsNowDeleting) return;
  DBG_LINE(KGRAFIX, "[CAlbumPopup] fun_ECMD_DELETE_MULTIPLE >>>  mCurrentDeleteItemIndex[%d] ==mDeleteNumberOfItems[%d] ...",
           static_cast<int>(mCurrentDeleteItemIndex + 1), static_cast<int>(mDeleteNumberOfItems));
  NU_Set_Events(&evGrafixDefaultEvent, EV_ALBUM_DELETE_STEP, NU_OR);
  const UNICHAR* item = mAlbumLibraryWnd != nullptr && mCurrentDeleteItemIndex < mAlbumLibraryWnd->GetNumberOfItems()
                            ? mAlbumLibraryWnd->GetImagePath(mCurrentDeleteItemIndex)
                            : nullptr;
  const std::u16string path = item != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(item)) : u"";
  if (!path.empty() && DeleteRunFile(mAlbumModel, path, mDeleteLockedItems, mWallpaperPath, &mIsDeleteWallpaper)) {
    ++mDeletedCount;
    mLastDeletedPath = path;
  }
  if (NextDeleteStep(*this, mCurrentDeleteItemIndex, mDeleteNumberOfItems, mIsNowDeleting,
                                    mDeletingDialogBoxID)) {
    return;
  }
  bool succeeded = false;
  if (mDeleteAllCancelDialogBoxID == 0) {
    DBG_LINE(KGRAFIX, "[CAlbumCommand] fun_ECMD_ALBUM_DELETE_ALL >>> Delete all success  popup...");
    SendClosingNotice();
    mDeleteAllSuccessDialogBoxID = Dialog(AlbumText(LDLG_DELETED));
    succeeded = true;
  }
  mIsDeleteWallpaper = false;
  mCancelFlagOn = false;
  mDeletedDialogOn = true;
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_ALBUM_DELETE_STEP, NU_AND);
  if (succeeded && gSysDlgOpened != 0) {
    // The "Deleted" dialog may never report its closing under a system dialog.
    DBG_LINE(KGRAFIX, "[CAlbumCommand] fun_ECMD_ALBUM_DELETE_ALL >>> sys dialog box opend .. so forece refresh...");
    EndDeleteAll();
  }
}

// The modem side hears of the wallpaper when it went, else of the last file deleted; a run
// that deleted nothing sends nothing.
void CAlbumCommand::SendClosingNotice() {
  const std::u16string& path = mIsDeleteWallpaper ? mWallpaperPath : mLastDeletedPath;
  if (path.empty() || (!mIsDeleteWallpaper && mDeletedCount == 0)) return;
  RequestDeleteCPFile(0, reinterpret_cast<const UNICHAR*>(path.c_str()));
}

void CAlbumCommand::EndDeleteAll() {
  CDataManager::SetUpdateFlag(0);
  if (!mDeletedDialogOn) return;
  mDeletedDialogOn = false;
  mIsNowDeleting = false;
  _Hide();
  if (mObserver != nullptr) mObserver->RefreshLibrary();
  mCurrentDeleteItemIndex = mDeleteNumberOfItems = 0;
  mDeletingDialogBoxID = 0;
  mIsDeleteWallpaper = false;
}

void CAlbumCommand::CancelDeleting() {
  if (mAlbumPopup != nullptr) mAlbumPopup->CancelMultipleDeleting();
  const bool wasRunning = mIsNowDeleting;
  mIsNowDeleting = false;
  CAsyncTimer::StopTimer();
  if (mDeletingDialogBoxID != 0) CAppInterface::RequestWaitingDlgDelete(mDeletingDialogBoxID);
  if (mDeleteAllSuccessDialogBoxID != 0) CAppInterface::RequestWaitingDlgDelete(mDeleteAllSuccessDialogBoxID);
  mDeletingDialogBoxID = mDeleteAllSuccessDialogBoxID = 0;
  UNSIGNED got = 0;
  while (NU_Retrieve_Events(&evGrafixDefaultEvent, EV_ALBUM_DELETE_STEP, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS) {
    DBG_LINE(KGRAFIX, "[CAlbumCommand] CancelDeleting >>> Waiting Cancel Delete ALL");
    NU_Sleep(10);
  }
  if (wasRunning) SendClosingNotice();
  CDataManager::SetUpdateFlag(0);
}

// ---- Windows ----

bool CAlbumCommand::IsHidden() const {
  return (mDetailWnd == nullptr || mDetailWnd->IsHidden()) &&
         (mSelectedPopupWnd == nullptr || mSelectedPopupWnd->IsHidden()) &&
         (mEmbeddedDeletePopupWnd == nullptr || mEmbeddedDeletePopupWnd->IsHidden()) &&
         (mAlbumPopup == nullptr || mAlbumPopup->IsHidden());
}

void CAlbumCommand::_Hide() {
  if (mDetailWnd != nullptr && !mDetailWnd->IsHidden()) mDetailWnd->HideWindow();
  if (mSelectedPopupWnd != nullptr && !mSelectedPopupWnd->IsHidden()) mSelectedPopupWnd->HideWindow();
  if (mEmbeddedDeletePopupWnd != nullptr && !mEmbeddedDeletePopupWnd->IsHidden()) mEmbeddedDeletePopupWnd->HideWindow();
}

INT32 CAlbumCommand::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (mDetailWnd != nullptr && !mDetailWnd->IsHidden()) {
    const INT32 result = mDetailWnd->GrafixWndProc(aWnd, pEvent, aCommand);
    if (pEvent != nullptr && pEvent->eventType == tkeyClick &&
        (pEvent->eventButtons == EKEYDOWN || pEvent->eventButtons == EKEYRIGHT)) {
      DBG_LINE(KGRAFIX, "[ALBUM] CAlbumCommand::GrafixWndProc >>>>  Album DetailWnd Close");
      if (mAlbumIVWnd == nullptr && gRefreshWindow && gAlbumState == EAlbumLibraryActivated && mObserver != nullptr) {
        mObserver->RefreshLibrary();
      }
    }
    return result;
  }
  if (mEmbeddedDeletePopupWnd != nullptr && !mEmbeddedDeletePopupWnd->IsHidden()) {
    return mEmbeddedDeletePopupWnd->GrafixWndProc(aWnd, pEvent, aCommand);
  }
  if (mSelectedPopupWnd != nullptr && !mSelectedPopupWnd->IsHidden()) {
    return mSelectedPopupWnd->GrafixWndProc(aWnd, pEvent, aCommand);
  }
  if (mAlbumPopup != nullptr && !mAlbumPopup->IsHidden()) return mAlbumPopup->GrafixWndProc(aWnd, pEvent, aCommand);
  return 0;
}
