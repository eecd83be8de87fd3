// The players' library operations on one file: adding it to a playlist, skip-marking, locking,
// Bluetooth visibility, details, and the questions before removing or deleting it. Each acts on
// the playing file (from the player's main screen) or the focused one (from the library). A
// focused file outside the play queue is changed by what the library stores for it and by its
// own path.

#include <algorithm>

#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "Apps/Common/inc/window_lists.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"

namespace {
bool Marked(const CListBoxItem* aRow, UINT32 aBit) {
  return aRow != nullptr && (aRow->mListBoxItemType & aBit) != 0;
}
const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }
std::u16string S(const UNICHAR* t) {
  return t == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(t));
}
constexpr UINT32 kPopupRowsAtMost = 4;
}  // namespace

// ---- The queue and the player, as the file operations see them ----

INT32 CLibraryWndPMP::PlayingQueueIndex() const {
  return QueueIndexAt(mShuffleFlag ? mShuffleCurrentIndex : mCurrentPlaylistIndex);
}

bool CLibraryWndPMP::PlayerActive() const {
  if (mPMPPlayer == nullptr) return false;
  const PMP_STATE_MACHINE s = mPMPPlayer->mPMPState;
  return s == PMP_STATE_START || s == PMP_STATE_PAUSE || s == PMP_STATE_RESUME;
}

std::u16string CLibraryWndPMP::PendingClip() const {
  return mPMPPlayer != nullptr ? S(mPMPPlayer->mCommandStack.Clip()) : std::u16string();
}

void CLibraryWndPMP::ForgetPendingFile(const std::u16string& aPath) {
  if (aPath.empty() || PendingClip() != aPath) return;
  mPMPPlayer->mCommandStack.ResetStack(TRUE);
  Position() = -1;
}

std::u16string CLibraryWndPMP::PlayingListName() const {
  if (mCurrentPlaylistIndex == -1) return {};
  const INT32 index = PlayingQueueIndex();
  return index >= 0 ? S(mPlaylistVector[static_cast<size_t>(index)].mPlaylistName) : std::u16string();
}

INT32 CLibraryWndPMP::ListKind(const std::u16string& aList) const {
  // The two built-in lists are the first two rows of the "Favourites" tab; a user playlist of
  // the same name is still a playlist.
  const LibraryStatus status = GetLibraryStatus();
  const bool builtin = status == ETabFavouritesDefaultCategoryFile ||
                       status == ETabFavouritesDefaultCategory ||
                       (status == ENoTabPlayListOpened &&
                        GetPrevLibraryStatus() == ETabFavouritesDefaultCategory);
  if (!builtin) return 1;
  return aList == PmpText(LPMP_RECENTLY_PLAYED) ? PLAYLIST_RECENTLY_PLAYED : PLAYLIST_MOST_PLAYED;
}

bool CLibraryWndPMP::DeleteOneFile(UINT32 aId, const UNICHAR* aPath) {
  ASSERT(aId != 0 && aPath != nullptr);
  if (aId == 0 || aPath == nullptr) return false;
  if (Music()) {
    PlayerDataManager().DeleteMusicFile(aId, aPath, GENERAL);
  } else {
    PlayerDataManager().DeleteVideoFile(aId, aPath, GENERAL);
  }
  // The data manager says nothing of a refused delete: the drive does.
  CFileManager files;
  if (files.IsExistFile(S(aPath))) {
    DBG_LINE(kPMPLogBit, "[Library] delete refused by the drive: the file stays");
    return false;
  }
  return true;
}

void CLibraryWndPMP::ReportOpFinished() {
  if (!mPopupOpenedByMain) return;
  mPopupOpenedByMain = false;
  if (mObserver != nullptr) {
    mObserver->HandleLibraryEvent(ELibraryWndOpFinished, -1, -1, nullptr, nullptr, -1, -1);
  }
}

// ---- Adding to a playlist ----

void CLibraryWndPMP::AddToFavourite() { OpenAddToFromMain(true); }

void CLibraryWndPMP::AddToOtherList() { OpenAddToFromMain(false); }

// The player's option menu asks which playlist the playing file goes to: the favourites
// (aFavourites) or one of the others.
void CLibraryWndPMP::OpenAddToFromMain(bool aFavourites) {
  int size = 0;
  if (Music()) {
    PlayerDataManager().GetPlaylist(&size);
  } else {
    PlayerDataManager().GetPlaylistV(&size);
  }
  mPopupOpenedByMain = true;
  OpenAddToPopupWnd(aFavourites, size, false);
}

void CLibraryWndPMP::OpenPlaylistPopup(const std::u16string& aExcept, bool aSkipPla,
                                       int aFallbackRows) {
  const CPlayList names = PlayerDataManager().GetList();
  std::vector<std::u16string> rows;
  for (const auto& entry : names) {
    const std::u16string name = S(entry.list);
    if (name.empty() || name == aExcept) continue;
    if (aSkipPla && GetFormatByMusicPla(U(name)) == 1) continue;
    rows.push_back(name);
  }
  const std::u16string title = PmpText(LPMP_FAVOURITES);
  mPopupWnd = new CPopupWnd(mParentWnd, this);
  mPopupWnd->CreatePopupWnd(true, U(title), ECmdSelectBack);
  UINT32 perPage = rows.empty() ? static_cast<UINT32>(std::max(aFallbackRows, 1))
                                : static_cast<UINT32>(rows.size());
  perPage = std::min(perPage, kPopupRowsAtMost);
  mPopupListBox = CreatePopupList(mPopupWnd, mTContainer, perPage);
  for (const std::u16string& name : rows) {
    mPopupListBox->AddItem(U(name), EListText | EListRadioBtn, nullptr, -1, 0);
  }
  if (!rows.empty()) mPopupListBox->SelectItemFront(0, true);
  mPopupWnd->InitPopupWnd(mPopupListBox, nullptr, false);
  mCategorySelectPopupOpened = true;
}

void CLibraryWndPMP::OpenAddToPopupWnd(bool aFO, int aSize, bool IsAddFromFavorites) {
  mIsAddFromFavorites = IsAddFromFavorites;
  delete mPopupListBox;
  mPopupListBox = nullptr;
  delete mPopupWnd;
  mPopupWnd = nullptr;
  auto askToCreate = [&] {
    const std::u16string text = PmpText(Music() ? LPMP_DLG_NO_MUSIC_PLAYLIST_AND_IS_CREATE_NEW
                                                : LPMP_DLG_NO_MOVIE_PLAYLIST_AND_IS_CREATE_NEW);
    mCreatePlaylistDlgOpened = true;
    mDialogID = OpenDialog(EDlgQuestion, ECmdYesNo, U(text));
  };
  if (aSize <= 0) {
    askToCreate();
    return;
  }
  std::u16string current;
  if (mPopupOpenedByMain) {
    current = S(GetCurrentPlaylistName());
  } else if (GetLibraryStatus() == ENoTabPlayListOpened) {
    ASSERT(mSubTitleText != nullptr);
    current = S(mSubTitleText);
  } else if (CListBox* list = CurrentListBox()) {
    current = S(list->GetCurrentItemText());
  }
  if (!aFO) {
    int others = 0;
    for (const auto& entry : PlayerDataManager().GetList()) {
      const std::u16string name = S(entry.list);
      if (!name.empty() && name != current && GetFormatByMusicPla(U(name)) == 0) ++others;
    }
    if (others == 0) {
      if (!IsAddFromFavorites) {
        askToCreate();
      } else {
        const std::u16string text = PmpText(LPMP_DLG_NO_PLAYLIST);
        OpenDialog(EDlgWarning, ECmdNone, U(text));
      }
      return;
    }
  }
  OpenPlaylistPopup(aFO ? std::u16string() : current, true, aSize);
}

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

// The focused file: the main list's row, or the open sub list's when the main row is no file.
UINT32 CLibraryWndPMP::FocusedFileId() {
  UNICHAR* text = nullptr;
  UNICHAR* path = nullptr;
  INT32 cmd = 0;
  UINT32 id = 0;
  CurrentRow(true, text, path, cmd, id);
  if (id == 0) CurrentRow(false, text, path, cmd, id);
  return id;
}

void CLibraryWndPMP::AddFileToPlaylist(UINT32 aId, const std::u16string& aPlaylist) {
  if (Music()) {
    PlayerDataManager().AddToPlaylist(aId, U(aPlaylist));
  } else {
    PlayerDataManager().AddToPlaylistV(aId, U(aPlaylist));
  }
}

// The library's details of a file, in mTagDetail.
void CLibraryWndPMP::ReadDetail(UINT32 aId) {
  mTagDetail.Clear();
  if (Music()) {
    PlayerDataManager().GetDetailMusic(aId, &mTagDetail);
  } else {
    PlayerDataManager().GetDetailVideo(aId, &mTagDetail);
  }
}

// The focused row of a file and its file id, 0 without a row.
const CListBoxItem* CLibraryWndPMP::FocusedFileRow(UINT32& aId) {
  const CListBoxItem* row = FocusedRow();
  aId = row != nullptr ? row->mListBoxItemID : 0;
  return row;
}

// The queue's entry the player's own screen shows; null while no queue plays or the screen's
// position is off it.
CPlayFileInfo* CLibraryWndPMP::MainScreenEntry() {
  const INT32 index = QueueIndexAt(Position());
  if (mCurrentPlaylistIndex < 0 || index < 0) return nullptr;
  return &mPlaylistVector[static_cast<size_t>(index)];
}

void CLibraryWndPMP::LockCurrentFile(bool bOpenedbyMain) {
  UINT32 id = 0;
  bool locked = false;
  std::u16string path;
  if (bOpenedbyMain) {
    CPlayFileInfo* entry = MainScreenEntry();
    if (entry == nullptr) return;
    CPlayFileInfo& e = *entry;
    e.mLocked = !e.mLocked;
    locked = e.mLocked;
    id = e.mFileId;
    path = reinterpret_cast<const char16_t*>(e.mFilePath);
    szUpdatedList = e.mPlaylistName;
    mLibraryListInfoChangedbyMain = true;
  } else {
    const CListBoxItem* row = FocusedFileRow(id);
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
    CPlayFileInfo* entry = MainScreenEntry();
    if (entry == nullptr) return;
    CPlayFileInfo& e = *entry;
    if (IsCardPath(e.mFilePath)) {
      mLibraryListInfoChangedbyMain = true;
      AskCardVisibility();
      return;
    }
    id = e.mFileId;
    e.mBTVisibility = !e.mBTVisibility;
    visible = e.mBTVisibility;
    path = reinterpret_cast<const char16_t*>(e.mFilePath);
    szUpdatedList = e.mPlaylistName;
    mLibraryListInfoChangedbyMain = true;
  } else {
    const CListBoxItem* row = FocusedFileRow(id);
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

void CLibraryWndPMP::AnswerCardVisibility(bool aYes) {
  const bool on = mBTEnableConfirmDlgOpened;
  mBTDisableConfirmDlgOpened = mBTEnableConfirmDlgOpened = false;
  if (aYes) {
    gSetting.SetBTVisibleForMMC(on ? 1 : 0);
    const std::u16string text =
        CommonDlgText(on ? LDLG_BT_VISIBILITY_ENABLED : LDLG_BT_VISIBILITY_DISABLED);
    OpenDialog(EDlgConfirmation, ECmdNone, reinterpret_cast<const UNICHAR*>(text.c_str()));
    RequestChangeBTVisibility(Music() ? ESound : EVideo, on, u"/b/");
  }
  RefreshLibrary(FALSE);
}

// ---- Details ----

void CLibraryWndPMP::ShowDetails(CControlGrafixWnd* aGrafixWnd) {
  ASSERT(Music() || mAppId == EAppVideoPlayer);
  if (!Music() && mAppId != EAppVideoPlayer) return;
  PopDetailWnd(aGrafixWnd);
}

void CLibraryWndPMP::ShowDetailsFromExternal(CControlGrafixWnd* aGraFixWnd) {
  mDetailWndOpenedFromMain = true;
  ShowDetails(aGraFixWnd);
}

void CLibraryWndPMP::PopDetailWnd(CControlGrafixWnd* aGrafixWnd) {
  const bool modemFile = mPMPPlayer != nullptr &&
                         mPMPPlayer->mCommandStack.PlayMode() == CP_FILE_IPC_TO_AP_PLAY;
  if (!modemFile) {
    if (mCurrentPlaylistIndex < 0) mCurrentPlaylistIndex = 0;
    if (mShuffleFlag) {
      const INT32 index = QueueIndexAt(mShuffleCurrentIndex);
      if (index >= 0) mCurrentPlaylistIndex = index;
    }
    UINT32 id = 0;
    if (mDetailWndOpenedFromMain) {
      delete mDetailWnd;
      mDetailWnd = nullptr;
      // The details of the playing entry need a queue: with none there is nothing to show.
      if (mCurrentPlaylistIndex >= static_cast<INT32>(mPlaylistVector.size())) return;
      id = mPlaylistVector[static_cast<size_t>(mCurrentPlaylistIndex)].mFileId;
    } else {
      const LibraryStatus status = GetLibraryStatus();
      const bool main = ItemsOnMainList(status);
      UNICHAR* text = nullptr;
      UNICHAR* path = nullptr;
      INT32 cmd = 0;
      CurrentRow(main, text, path, cmd, id);
    }
    ReadDetail(id);
    if (!Music()) {
      // A 3GP clip is an MP4 container by its tags; its name tells it apart.
      const std::u16string name = mTagDetail.FileName;
      const size_t dot = name.rfind(u'.');
      const std::u16string ext = dot == std::u16string::npos ? u"" : name.substr(dot + 1);
      if (S(mTagDetail.Format) == u"MP4" && (ext == u"3gp" || ext == u"3GP")) {
        const char16_t k3gp[] = u"3GP";
        std::copy(k3gp, k3gp + 4, mTagDetail.Format);
      }
    }
    CFileManager files;
    mTagDetail.CreatedDate = files.GetCreatedTime(mTagDetail.Location + mTagDetail.FileName);
    if (IsCardPath(U(mTagDetail.Location))) {
      UINT8 card = 0;
      gSetting.GetBTVisibleForMMC(&card);
      mTagDetail.BTVisibility = card != 0 ? TRUE : FALSE;
    }
  }
  if (modemFile && !mPMPPlayer->mCPFileInfo.FilePath.empty()) mTagDetail = mPMPPlayer->mCPFileInfo;
  const bool first = mDetailWnd == nullptr;
  if (first) {
    // The library is itself a child of the player's window, and the toolkit shows only the
    // children of a top window: details opened from the library's own menu stand on the
    // player's window, over the library, as those opened from the player's screen do.
    CControlGrafixWnd* parent = aGrafixWnd;
    if (parent == nullptr) parent = mPMPPlayer != nullptr ? static_cast<CControlGrafixWnd*>(mPMPPlayer) : this;
    mDetailWnd = new CDetailWnd(parent, mPMPPlayer);
    mDetailWnd->SetWindow(0, 0, 320, 240);
  }
  mDetailWnd->SetData(&mTagDetail, EDetailWndMusicStyle);
  if (first) {
    mDetailWnd->ShowDetailInfo();
  } else {
    mDetailWnd->UnHideWindow();
  }
}

// ---- Remove and delete: the questions ----

void CLibraryWndPMP::RemoveCurrentFile() {
  mPopupOpenedByMain = true;
  RemoveOrDelete(ECMD_PMP_REMOVE_SELECTED);
}

void CLibraryWndPMP::RemoveOrDelete(INT32 aCmd) {
  CListBox* list = CurrentListBox();
  const LibraryStatus status = GetLibraryStatus();
  // The file the player holds: the position's entry (none in an empty queue).
  UINT32 playingId = 0;
  if (!mPlaylistVector.empty()) {
    INT32 position = Position() <= 0 ? 0 : Position();
    if (mShuffleFlag && mShuffleNumbers == nullptr) position = 0;
    const INT32 index = mShuffleFlag && mShuffleNumbers != nullptr ? QueueIndexAt(position) : position;
    if (index >= 0 && index < static_cast<INT32>(mPlaylistVector.size())) {
      playingId = mPlaylistVector[static_cast<size_t>(index)].mFileId;
    }
  }
  const bool active = PlayerActive();
  UNICHAR* text = nullptr;
  UNICHAR* path = nullptr;
  INT32 cmd = 0;
  UINT32 id = 0;
  switch (aCmd) {
    case ECMD_PMP_REMOVE_SELECTED: {
      std::u16string playlist;
      if (mPopupOpenedByMain) {
        const INT32 index = PlayingQueueIndex();
        id = index >= 0 ? mPlaylistVector[static_cast<size_t>(index)].mFileId : 0;
        playlist = PlayingListName();
      } else if (status == ENoTabPlayListOpened) {
        CurrentRow(true, text, path, cmd, id);
        playlist = S(mSubTitleText);
      } else {
        CurrentRow(false, text, path, cmd, id);
        playlist = list != nullptr ? S(list->GetCurrentItemText()) : std::u16string();
      }
      if (!mPopupOpenedByMain && active && id != 0 && id == playingId &&
          PlayingListName() == playlist) {
        const std::u16string t = CommonDlgText(LDLG_UNABLE_TO_REMOVE_NOW);
        OpenDialog(EDlgConfirmation, ECmdNone, U(t));
        return;
      }
      const std::u16string t = CommonDlgText(LDLG_IS_REMOVE);
      mRemoveConfirmDlgOpended = true;
      mDialogID = OpenDialog(EDlgQuestion, ECmdYesNo, U(t));
      return;
    }
    case ECMD_PMP_REMOVE_MULTIPLE:
    case ECMD_PMP_DELETE_MULTIPLE:
      OpenMultipleList(aCmd, nullptr);
      return;
    case ECMD_PMP_REMOVE_ALL: {
      const std::u16string t = CommonDlgText(LDLG_IS_REMOVE_ALL);
      mRemoveAllConfirmDlgOpended = true;
      mDialogID = OpenDialog(EDlgQuestion, ECmdYesNo, U(t));
      return;
    }
    case ECMD_PMP_DELETE_SELECTED: {
      if (status == ETabFavouritesUserCategory) {
        // On a playlist's row the playlist itself goes.
        const std::u16string t = CommonDlgText(LDLG_IS_DELETE);
        mDeleteConfirmDlgOpened = true;
        mDialogID = OpenDialog(EDlgQuestion, ECmdYesNo, U(t));
        return;
      }
      CurrentRow(status != ETabAllAfterListByFile, text, path, cmd, id);
      const bool locked = Music() ? PlayerDataManager().IsLockMusicItem(id)
                                  : PlayerDataManager().IsLockVideoItem(id);
      if (mCurrentTab == 0 && id != 0 && locked) {
        const std::u16string t = CommonDlgText(LDLG_LOCKED_ITEM_CANNOT_DELETE);
        OpenDialog(EDlgConfirmation, ECmdNone, U(t));
        return;
      }
      if (active && id != 0 && id == playingId) {
        const std::u16string t = CommonDlgText(LDLG_UNABLE_TO_DELETE_NOW);
        OpenDialog(EDlgConfirmation, ECmdNone, U(t));
        return;
      }
      const std::u16string t = CommonDlgText(LDLG_IS_DELETE);
      mDeleteConfirmDlgOpened = true;
      mDialogID = OpenDialog(EDlgQuestion, ECmdYesNo, U(t));
      return;
    }
    case ECMD_PMP_DELETE_ALL:
      OpenDeleteAllPopupWnd();
      return;
    default:
      return;
  }
}
