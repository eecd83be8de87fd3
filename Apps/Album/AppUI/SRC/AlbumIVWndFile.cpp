// The viewer's file actions: what the option menu's file commands do to the picture shown.
// Most go to the album's command object with the viewer's path; deleting and removing are the
// viewer's own, because afterwards it shows the picture that followed.

#include <algorithm>

#include "Apps/Album/AppUI/inc/AlbumAGIFDecode.h"
#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Album/AppUI/inc/AlbumWnd.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/inc/AlbumLibraryWnd.h"
#include "Apps/Common/inc/app_interface.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"

namespace {
constexpr INT32 kFileDialogMs = 3000;
}  // namespace

bool CAlbumIVWnd::HandleFileCommandIV(UNSIGNED aCommand) {
  CAlbumCommand* command = mAlbumWnd != nullptr ? mAlbumWnd->AlbumCommand() : nullptr;
  if (command == nullptr) return false;
  command->SetViewer(this);
  const UINT8 mode = GetFilePlayMode();
  switch (aCommand) {
    case ECMD_ALBUM_DELETE_SELECTED:
    case ECMD_ALBUM_REMOVE_SELECTED: OpenDialog(aCommand); return true;
    case ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED:
    case ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED:
      mCommand = aCommand;
      return command->HandleCommand(aCommand, false);
    case ECMD_ALBUM_LOCK:
      mCommand = aCommand;
      if (mode == CP_FILE_IPC_TO_AP_PLAY) {
        command->IPCLock(aCommand, mImagePath, CP_FILE_IPC_TO_AP_PLAY, &mCPFileInfo);
      } else if (mode == AP_FILE_IPC_TO_AP_PLAY) {
        command->IPCLock(aCommand, mImagePath, AP_FILE_DEFAULT_AP_PLAY, nullptr);
      } else {
        command->Lock(aCommand, false);
      }
      return true;
    case ECMD_ALBUM_BT_VISIBILITY_SELECTED:
      mCommand = aCommand;
      command->BTVisibility(aCommand, false, mode, mImagePath, &mCPFileInfo);
      return true;
    case ECMD_ALBUM_SEND_VIA_MM_MESSAGE:
    case ECMD_ALBUM_SEND_VIA_EMAIL:
    case ECMD_ALBUM_SEND_VIA_BT:
      mCommand = aCommand;
      if (mIPCFileSize != 0) {
        const UINT8 way = static_cast<UINT8>(aCommand - ECMD_ALBUM_SEND_VIA_MM_MESSAGE + 5);
        // Refused, as every request, when it would not fit the link.
        if (!CAlbumCommand::SendViaMessage(aCommand, mIPCFileSize, mImagePath).empty()) {
          RequestSendViaCPFile(way, mIPCFileSize, 0, reinterpret_cast<const UNICHAR*>(mImagePath.c_str()));
        }
      } else {
        command->SendVia(aCommand, mImagePath);
      }
      return true;
    case ECMD_ALBUM_PRINT_VIA_USB:
    case ECMD_ALBUM_PRINT_VIA_BT:
      mCommand = aCommand;
      command->PrintVia(aCommand, mImagePath, mIPCFileSize);
      return true;
    case ECMD_ALBUM_SET_AS_CALLER_IMAGE:
      mCommand = aCommand;
      command->SetAsCallerImage(aCommand, mImagePath, mIPCFileSize);
      return true;
    case ECMD_ALBUM_SET_AS_WALLPAPER:
      mCommand = aCommand;
      return command->HandleCommand(aCommand, false);
    case ECMD_ALBUM_DTAILE:
      mCommand = aCommand;
      if (mode == CP_FILE_IPC_TO_AP_PLAY) {
        // Only the modem side knows the file's date: the window waits for its answer.
        mAlbumWnd->RequestModemFileDetail(mImagePath);
        return true;
      }
      command->Detail(mImagePath, EImageType);
      mDialogOn = true;
      return true;
    default: return false;
  }
}

void CAlbumIVWnd::OpenDialog(UNSIGNED aCommand) {
  mCommand = aCommand;
  const CmdBarType bar = TheSuperPage.HallSensing == 1 && gAppCommand == EAppEmbeded ? ECmdRotateYesNo : ECmdYesNo;
  if (aCommand == ECMD_ALBUM_DELETE_SELECTED) {
    const bool locked = GetFilePlayMode() == CP_FILE_IPC_TO_AP_PLAY ? mCPFileInfo.Locked != 0
                                                                     : mAlbumModel->GetFileLock(mImagePath) != 0;
    if (locked) {
      ShowMessage(EDlgConfirmation, AlbumText(LDLG_LOCKED_ITEM_CANNOT_DELETE));
      return;
    }
    UNICHAR wallpaper[512] = {};
    mAlbumModel->GetLastWallPaperPathName(wallpaper);
    wallpaper[std::size(wallpaper) - 1] = 0;
    const std::u16string last = reinterpret_cast<const char16_t*>(wallpaper);
    const bool isWallpaper = !mImagePath.empty() && last.compare(0, mImagePath.size(), mImagePath) == 0;
    mDlgText = AlbumText(isWallpaper ? LDLG_IS_DELETE_CURRENT_WALLPAPER_FILE : LDLG_IS_DELETE);
  } else if (aCommand == ECMD_ALBUM_REMOVE_SELECTED) {
    mDlgText = AlbumText(LDLG_IS_REMOVE);
  } else {
    return;
  }
  mFileQuestionID = CAppInterface::RegisterAppDlg(this, EDlgQuestion, bar,
                                                  reinterpret_cast<const UNICHAR*>(mDlgText.c_str()), kFileDialogMs, 0);
  mDialogOn = true;
}

void CAlbumIVWnd::DoDelete() {
  if (mFileManager == nullptr || mFileManager->DeleteFile(mImagePath) != 0) {
    ShowMessage(EDlgConfirmation, AlbumText(LALBUM_DLG_FAIL));
    return;
  }
  mAlbumModel->RemoveFile(mImagePath);
  if (mAlbumLibrary != nullptr) mAlbumLibrary->RemoveItemFromGrid(mAlbumModel->ItemIndex(), false);
  ShowMessage(EDlgConfirmation, AlbumText(LDLG_DELETED));
  mDialogOn = true;
  mDeletedOn = true;
  mAlbumModel->mItemDeleted = true;
}

void CAlbumIVWnd::DoDeleteCPFile(UINT8 aMode) {
  bool done = false;
  if (aMode == CP_FILE_IPC_TO_AP_PLAY) {
    if (!mImagePath.empty()) RequestDeleteCPFile(EImage, reinterpret_cast<const UNICHAR*>(mImagePath.c_str()));
    done = true;
  } else if (aMode == AP_FILE_IPC_TO_AP_PLAY) {
    const UNICHAR* next = mAlbumModel->GetNextPrevImage(true, mImagePath, ECMD_ALBUM_LIST_BY_NAME);
    mNextImagePath = next != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(next)) : std::u16string();
    if (mNextImagePath == mImagePath) mNextImagePath.clear();
    if (mFileManager != nullptr && mFileManager->DeleteFile(mImagePath) == 0) {
      mAlbumModel->RemoveFile(mImagePath);
      RequestDeleteCPFile(EImage, reinterpret_cast<const UNICHAR*>(mImagePath.c_str()));
      done = true;
    }
  }
  if (!done) {
    ShowMessage(EDlgConfirmation, AlbumText(LALBUM_DLG_FAIL));
    return;
  }
  ShowMessage(EDlgConfirmation, AlbumText(LDLG_DELETED));
  mDialogOn = true;
  mDeletedOn = true;
}

void CAlbumIVWnd::DoRemove() {
  if (mAlbumLibrary == nullptr) return;
  UINT32 tab = 0, depth = 0;
  mAlbumLibrary->CurrentLibrary(tab, depth);
  const INT32 at = mAlbumLibrary->CurrentItemIndexFavMain();
  const CFolderVector folders = mAlbumModel->GetFolderList();
  if (tab != EAlbumFavouritesTab || at < 0 || static_cast<size_t>(at) >= folders.size()) return;
  const std::u16string& folder = folders[static_cast<size_t>(at)].mFolderName;
  if (mAlbumModel->RemoveFromFavourite(reinterpret_cast<const UNICHAR*>(folder.c_str()), mImagePath) != 0) return;
  mAlbumLibrary->RemoveItemFromGrid(mAlbumModel->ItemIndex(), false);
  ShowMessage(EDlgConfirmation, AlbumText(LDLG_REMOVED));
  mDialogOn = true;
  mDeletedOn = true;
  mAlbumModel->mItemDeleted = true;
}

void CAlbumIVWnd::IPCDirectImageDetail(std::time_t aCreateTime) {
  CAlbumCommand* command = mAlbumWnd != nullptr ? mAlbumWnd->AlbumCommand() : nullptr;
  if (command == nullptr) return;
  TagDetail detail;
  detail.FilePath = mImagePath;
  const size_t slash = mImagePath.rfind(u'/');
  detail.FileName = slash == std::u16string::npos ? mImagePath : mImagePath.substr(slash + 1);
  detail.Location = slash == std::u16string::npos ? std::u16string() : mImagePath.substr(0, slash + 1);
  const std::u16string none = AlbumText(LDETAILS_VALIDITY_DATE_NONE);
  std::copy_n(none.begin(), std::min(none.size(), std::size(detail.Title) - 1), detail.Title);
  CImageHandler formats;
  const UINT16 format = formats.CheckFileFormat(reinterpret_cast<const t_char*>(mImagePath.c_str()), mIPCFileSize);
  CImageHandler::GetFileFormatTxt(format, reinterpret_cast<t_char*>(detail.Format));
  detail.FileSize = mIPCFileSize;
  UINT16 width = 0, height = 0;
  if (mAlbumAGIFDecode != nullptr) {
    mAlbumAGIFDecode->GetAGIF_Height_Width(width, height);
  } else if (mImageHandler != nullptr) {
    mImageHandler->GetOrignImageSize(width, height);
  }
  const std::string size = std::to_string(width) + " X " + std::to_string(height);
  std::copy_n(size.begin(), std::min(size.size(), std::size(detail.Duration) - 1), detail.Duration);
  detail.CreatedDate = aCreateTime;
  detail.Locked = mCPFileInfo.Locked;
  detail.BTVisibility = mCPFileInfo.BTVisibility;
  detail.IsCPFile = TRUE;
  command->IPCDirectImageDetail(detail);
  mDialogOn = true;
}
