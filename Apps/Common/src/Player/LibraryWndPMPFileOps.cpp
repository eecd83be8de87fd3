// The players' library operations on one file: skip-marking and locking the playing file (from
// the player's main screen) or the focused one (from the library). A focused file outside the
// play queue is changed by what the library stores for it and by its own path.

#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/AppMgr/inc/ipc_file_type.h"
#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "Apps/DB/GSettingDB.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"

namespace {
bool Marked(const CListBoxItem* aRow, UINT32 aBit) {
  return aRow != nullptr && (aRow->mListBoxItemType & aBit) != 0;
}
}  // namespace

// The focused row: of the list in the views that list files, else of the open row's sub-list.
CListBoxItem* CLibraryWndPMP::FocusedRow() {
  CListBox* list = CurrentListBox();
  if (list == nullptr || list->GetListBoxItemCount() == 0) return nullptr;
  CListBoxItem* row = list->GetListBoxItem(list->GetCurrentItemIndex());
  if (row == nullptr || row->mListBoxItemID != 0) return row;
  if ((row->mListBoxItemType & ESubListBox) == 0 || row->mListBoxSubItem.mSubListBox == nullptr) return row;
  CListBox* sub = row->mListBoxSubItem.mSubListBox;
  const INT32 at = list->GetSubListBoxCurrentItemIndex();
  return at >= 0 ? sub->GetListBoxItem(static_cast<UINT32>(at)) : row;
}

INT32 CLibraryWndPMP::QueueIndexOf(UINT32 aFileId) const {
  for (size_t i = 0; i < mPlaylistVector.size(); ++i) {
    if (mPlaylistVector[i].mFileId == aFileId) return static_cast<INT32>(i);
  }
  return -1;
}

void CLibraryWndPMP::DoNotPlayCurrentFile(UINT32 aFID) {
  UINT32 id = aFID;
  bool marked = false;
  if (aFID == 0) {
    const INT32 index = QueueIndexAt(Position());
    if (mCurrentPlaylistIndex < 0 || index < 0) return;
    CPlayFileInfo& e = mPlaylistVector[static_cast<size_t>(index)];
    ASSERT(e.mFileId != 0);
    e.mDoNotPlay = !e.mDoNotPlay;
    marked = e.mDoNotPlay;
    id = e.mFileId;
    szUpdatedList = e.mPlaylistName;
    mLibraryListInfoChangedbyMain = true;
  } else if (const INT32 index = QueueIndexOf(aFID); index >= 0) {
    CPlayFileInfo& e = mPlaylistVector[static_cast<size_t>(index)];
    e.mDoNotPlay = !e.mDoNotPlay;
    marked = e.mDoNotPlay;
  } else {
    // Outside the queue the row's own mark says what the file is now.
    marked = !Marked(FocusedRow(), EListDoNotPlayImage);
  }
  if (Music()) {
    PlayerDataManager().SetDoNotPlayMusic(id, marked ? 1 : 0);
  } else {
    PlayerDataManager().SetDoNotPlayVideo(id, marked ? 1 : 0);
  }
  RefreshLibrary(TRUE);
  const std::u16string text = PmpText(marked ? LPMP_DLG_NOT_PLAY_ON : LPMP_DLG_NOT_PLAY_OFF);
  OpenDialog(EDlgConfirmation, ECmdNone, reinterpret_cast<const UNICHAR*>(text.c_str()));
}

void CLibraryWndPMP::LockCurrentFile(bool bOpenedbyMain) {
  UINT32 id = 0;
  bool locked = false;
  std::u16string path;
  if (bOpenedbyMain) {
    const INT32 index = QueueIndexAt(Position());
    if (mCurrentPlaylistIndex < 0 || index < 0) return;
    CPlayFileInfo& e = mPlaylistVector[static_cast<size_t>(index)];
    e.mLocked = !e.mLocked;
    locked = e.mLocked;
    id = e.mFileId;
    path = reinterpret_cast<const char16_t*>(e.mFilePath);
    szUpdatedList = e.mPlaylistName;
    mLibraryListInfoChangedbyMain = true;
  } else {
    const CListBoxItem* row = FocusedRow();
    id = row != nullptr ? row->mListBoxItemID : 0;
    if (const INT32 index = QueueIndexOf(id); id != 0 && index >= 0) {
      CPlayFileInfo& e = mPlaylistVector[static_cast<size_t>(index)];
      e.mLocked = !e.mLocked;
      locked = e.mLocked;
      path = reinterpret_cast<const char16_t*>(e.mFilePath);
    } else {
      // Outside the queue: what the library stores, and the row's own path.
      locked = !(Music() ? PlayerDataManager().IsLockMusicItem(id) : PlayerDataManager().IsLockVideoItem(id));
      if (row != nullptr && row->mListBoxAdditionalText != nullptr) {
        path = reinterpret_cast<const char16_t*>(row->mListBoxAdditionalText);
      }
    }
  }
  ASSERT(id != 0);
  if (id == 0) return;
  if (Music()) {
    PlayerDataManager().SetFileLockMusic(id, locked ? 1 : 0);
  } else {
    PlayerDataManager().SetFileLockVideo(id, locked ? 1 : 0);
  }
  RefreshLibrary(TRUE);
  if (!path.empty()) {
    FileManager files;
    files.protectionSet(reinterpret_cast<const t_char*>(path.c_str()), locked ? 1 : 0);
  }
  const std::u16string text = CommonDlgText(locked ? LDLG_LOCKED : LDLG_UNLOCKED);
  OpenDialog(EDlgConfirmation, ECmdNone, reinterpret_cast<const UNICHAR*>(text.c_str()));
  if (!path.empty()) {
    RequestChangeProtectionCPFile(Music() ? ESound : EVideo, locked,
                                  reinterpret_cast<const UNICHAR*>(path.c_str()));
  }
}

// All memory-card files share one visibility: changing it for one file asks about them all.
void CLibraryWndPMP::AskCardVisibility() {
  UINT8 cardVisible = 0;
  gSetting.GetBTVisibleForMMC(&cardVisible);
  const std::u16string text = CommonDlgText(cardVisible != 0 ? LDLG_MMC_BT_VISIBILITY_DISABLE
                                                             : LDLG_MMC_BT_VISIBILITY_ENABLE);
  mBTDisableConfirmDlgOpened = cardVisible != 0;
  mBTEnableConfirmDlgOpened = cardVisible == 0;
  mDialogID = OpenDialog(EDlgConfirmation, ECmdYesNo, reinterpret_cast<const UNICHAR*>(text.c_str()));
}

void CLibraryWndPMP::ToggleBTVisibility(bool bOpenedbyMain) {
  UINT32 id = 0;
  bool visible = false;
  std::u16string path;
  if (bOpenedbyMain) {
    const INT32 index = QueueIndexAt(Position());
    if (mCurrentPlaylistIndex < 0 || index < 0) return;
    CPlayFileInfo& e = mPlaylistVector[static_cast<size_t>(index)];
    if (IsCardPath(e.mFilePath)) {
      mLibraryListInfoChangedbyMain = true;
      AskCardVisibility();
      return;
    }
    e.mBTVisibility = !e.mBTVisibility;
    visible = e.mBTVisibility;
    id = e.mFileId;
    path = reinterpret_cast<const char16_t*>(e.mFilePath);
    szUpdatedList = e.mPlaylistName;
    mLibraryListInfoChangedbyMain = true;
  } else {
    const CListBoxItem* row = FocusedRow();
    id = row != nullptr ? row->mListBoxItemID : 0;
    // The notice names the file by the row's own path.
    if (row != nullptr && row->mListBoxAdditionalText != nullptr) {
      path = reinterpret_cast<const char16_t*>(row->mListBoxAdditionalText);
    }
    if (IsCardPath(reinterpret_cast<const UNICHAR*>(path.c_str()))) {
      AskCardVisibility();
      return;
    }
    INT8 stored = 0;
    if (Music()) {
      PlayerDataManager().GetFileBTVisibleMusic(id, &stored);
    } else {
      PlayerDataManager().GetFileBTVisibleVideo(id, &stored);
    }
    visible = stored == 0;
  }
  ASSERT(id != 0);
  if (id == 0) return;
  if (Music()) {
    PlayerDataManager().SetFileBTVisibleMusic(id, visible ? 1 : 0);
  } else {
    PlayerDataManager().SetFileBTVisibleVideo(id, visible ? 1 : 0);
  }
  RequestChangeBTVisibility(Music() ? ESound : EVideo, visible,
                            reinterpret_cast<const UNICHAR*>(path.c_str()));
  RefreshLibrary(TRUE);
  const std::u16string text =
      CommonDlgText(visible ? LDLG_BT_VISIBILITY_ENABLED : LDLG_BT_VISIBILITY_DISABLED);
  OpenDialog(EDlgConfirmation, ECmdNone, reinterpret_cast<const UNICHAR*>(text.c_str()));
}

void CLibraryWndPMP::DoHandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32) {
  if (aDlgEvent != EDlgWndClose) return;
  if (mBTDisableConfirmDlgOpened || mBTEnableConfirmDlgOpened) {
    const bool on = mBTEnableConfirmDlgOpened;
    mBTDisableConfirmDlgOpened = mBTEnableConfirmDlgOpened = false;
    if (aOpCode == EIDYES) {
      gSetting.SetBTVisibleForMMC(on ? 1 : 0);
      const std::u16string text =
          CommonDlgText(on ? LDLG_BT_VISIBILITY_ENABLED : LDLG_BT_VISIBILITY_DISABLED);
      OpenDialog(EDlgConfirmation, ECmdNone, reinterpret_cast<const UNICHAR*>(text.c_str()));
      RequestChangeBTVisibility(Music() ? ESound : EVideo, on, u"/b/");
    }
    RefreshLibrary(FALSE);
  }
}
