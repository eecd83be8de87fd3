// The players' library over several files: select mode and its delete popups, the batch
// operations the player's task runs from its queue (skip marks, Bluetooth visibility, removing,
// deleting, adding to a playlist), and the answers to the library's popups and questions.
//
// A batch holds the UI lock and gives it away for a moment after every file, so the dispatcher
// can deliver the Stop key of the progress dialog; the batch ends after the file on which it
// saw the Stop. The modem side hears of every file that changed, each with its own state.

#include <algorithm>

#include "Apps/AppMgr/inc/app_requests.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/inc/LibraryListWndPMP.h"
#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "Apps/Common/inc/window_lists.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "base/SysUtil/textconv.h"
#include "base/base/panic.h"

namespace {
const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }
std::u16string S(const UNICHAR* t) {
  return t == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(t));
}
CDataManager& Data() { return PlayerDataManager(); }
std::u16string NoItemText() {
  UNICHAR buffer[256];
  UTF8toUCS2(buffer, 256, get_text(LDOC_NO_ITEM, static_cast<UINT16>(TheSetting.GetData(DATA_LANGUAGE))));
  return S(buffer);
}

}  // namespace

std::u16string NewPlaylistName(bool aMusic) {
  const std::u16string base = CommonDlgText(LDEFAULT_PLAYLIST_USER_CATEGORY);
  for (int n = 0;; ++n) {
    std::u16string name = base;
    if (n != 0) {
      const std::string digits = std::to_string(n);
      name += u' ';
      name.append(digits.begin(), digits.end());
    }
    if (!Data().IsExistPlaylist(aMusic, U(name))) return name;
    MGrafixProc::UpdateUILock();
  }
}

// ---- Progress ----

void CLibraryWndPMP::OpenProgress(DialogType aType, ENUM_LCommon aText) {
  const std::u16string text = CommonDlgText(aText);
  mProgressDlgID = OpenDialog(aType, ECmdStopOnlyR, U(text));
  mLibraryMultipleListOperationDlgOpened = true;
}

void CLibraryWndPMP::CloseProgress() {
  // A Stop closed the dialog already.
  if (mLibraryMultipleListOperationDlgOpened) CAppInterface::RequestWaitingDlgDelete(mProgressDlgID);
  mLibraryMultipleListOperationDlgOpened = false;
}

// The end of a select-mode batch: its progress goes, its result shows, select mode ends.
void CLibraryWndPMP::EndSelectBatch(ENUM_LCommon aResult) {
  CloseProgress();
  const std::u16string t = CommonDlgText(aResult);
  OpenDialog(EDlgConfirmation, ECmdNone, U(t));
  mLibraryMultipleListOperationStop = false;
  ReleaseSelectMode();
}

void CLibraryWndPMP::PostMultipleOperation(UINT8 aCode) {
  CQueue* queue = mPMPPlayer != nullptr ? mPMPPlayer->GetAppQueue() : GetAppQueue();
  SetCommand(queue, ECMD_MAIN_PMP_UIEVENT, ECMD_MULTIPLE_OPERATION, &aCode, 1, CMODE_SUSPEND);
}

void CLibraryWndPMP::RunMultipleOperation(UINT8 aCode) {
  if (mIsHidden) {
    DBG_LINE(kPMPLogBit, "[Library] batch %d dropped: the library is hidden", aCode);
    return;
  }
  switch (aCode) {
    case ECMD_PMP_BT_VISIBILITY_MULTIPLE: DoBTVisibility(); break;
    case ECMD_PMP_REMOVE_MULTIPLE: DoRemovingDialog(); break;
    case ECMD_PMP_ADD_OTHER_LIST_MULTIPLE: DoAddToPopupWndForSelectMode(); break;
    case ECMD_PMP_DO_NOT_PLAY_MULTIPLE: DoNotPlay(); break;
    case ECMD_PMP_ADD_MUSIC_FROM_ALL: DoAddingDialog(); break;
    case ECMD_PMP_DELETE_MULTIPLE:
      DoDeleteDialog();
      GetInitialPlaylist(true);
      break;
    case ECMD_PMP_DELETE_ALL:
      DoDeleteAll();
      GetInitialPlaylist(true);
      break;
    default:
      DBG_LINE(kPMPLogBit, "[Library] no batch %d", aCode);
      break;
  }
}

void CLibraryWndPMP::OpenAddToPopupWndForSelectMode() { PostMultipleOperation(ECMD_PMP_ADD_OTHER_LIST_MULTIPLE); }
void CLibraryWndPMP::OpenRemovingDialog() { PostMultipleOperation(ECMD_PMP_REMOVE_MULTIPLE); }
void CLibraryWndPMP::SetBluetoothVisibility() { PostMultipleOperation(ECMD_PMP_BT_VISIBILITY_MULTIPLE); }
void CLibraryWndPMP::SetDoNotPlay() { PostMultipleOperation(ECMD_PMP_DO_NOT_PLAY_MULTIPLE); }
void CLibraryWndPMP::DoAddtoPlayList() { PostMultipleOperation(ECMD_PMP_ADD_MUSIC_FROM_ALL); }
void CLibraryWndPMP::OpenDeleteDialog() { OpenDeleteMultiPopupWnd(); }

// ---- Select mode ----

void CLibraryWndPMP::OpenMultipleList(INT32 aListOption, UNICHAR* pCategory) {
  CListBox* list = CurrentListBox();
  if (list == nullptr) return;
  const LibraryStatus status = GetLibraryStatus();
  const bool subView = status == ETabFavouritesDefaultCategoryFile || status == ETabFavouritesUserCategoryFile;
  UINT32 count = 0;
  if (status == ETabAllAfterListByCategory || status == ETabFavouritesDefaultCategory ||
      status == ETabFavouritesUserCategory) {
    count = 0;
  } else if (subView) {
    count = list->GetSubListBoxItemCount();
  } else {
    count = list->GetListBoxItemCount();
  }
  if (status != ENoTabPlayListOpened &&
      (count == 0 || (count == 1 && IsEmptyRow(list->GetItemText(0))))) {
    const std::u16string t = NoItemText();
    OpenDialog(EDlgWarning, ECmdNone, U(t));
    return;
  }
  std::u16string listName;
  if (status == ENoTabPlayListOpened && aListOption != ECMD_PMP_ADD_MUSIC_FROM_FAVORITE) {
    ASSERT(mSubTitleText != nullptr);
    listName = S(list->GetCurrentItemText());
  } else if (pCategory != nullptr) {
    listName = aListOption == ECMD_PMP_ADD_MUSIC_FROM_FAVORITE ? S(mSubTitleText) : S(list->GetCurrentItemText());
  } else {
    listName = S(list->GetCurrentItemText());
    delete[] mSubTitleText;
    mSubTitleText = new UNICHAR[listName.size() + 1];
    std::copy(listName.begin(), listName.end(), mSubTitleText);
    mSubTitleText[listName.size()] = 0;
  }
  mListOption = aListOption;
  mpCurrentSelectedCategory = pCategory != nullptr ? pCategory : mSubTitleText;

  if (aListOption == ECMD_PMP_ADD_MUSIC_FROM_FAVORITE || aListOption == ECMD_PMP_ADD_MUSIC_FROM_ALL ||
      aListOption == ECMD_PMP_ADD_FAVORITES_MULTIPLE) {
    mSelectMode = true;
    delete mLibraryListWndPMP;
    mLibraryListWndPMP = new CLibraryListWndPMP(mParentWnd, this, mTContainer);
    mLibraryListWndPMP->CreateLibraryListWnd(aListOption);
    // The window keeps pointers to the names: they live in this window as long as it does.
    mLibraryListName = listName;
    mLibraryListWndPMP->InitLibraryListWnd(mAppId, static_cast<INT32>(mCurrentTab), GetListBy(), nullptr,
                                           mpCurrentSelectedCategory,
                                           reinterpret_cast<UNICHAR*>(mLibraryListName.data()));
    return;
  }

  mSelectMode = true;
  if (mCmdBar == nullptr) {
    mCmdBar = new CCommandBar(this);
    CmdBarType bar = ECmdAddBackCheck;
    if (aListOption == ECMD_PMP_DELETE_MULTIPLE) bar = ECmdDeleteBackCheck;
    if (aListOption == ECMD_PMP_REMOVE_MULTIPLE) bar = ECmdRemoveBackCheck;
    mCmdBar->SetData(bar, CRect(0, 210, 320, 30), ETextWhite, true);
    mCmdBar->PrepareControl();
  }
  CListBoxInfo info = SelectListInfo();
  CListBox* marked = list;
  if (subView) {
    list->ChangeListBoxInfo(&info);
    list->DrawListBox(false);
    CListBoxItem* row = list->GetListBoxItem(list->GetCurrentItemIndex());
    if (row != nullptr && (row->mListBoxItemType & ESubListBox) != 0 && row->mListBoxSubItem.mSubListBox != nullptr) {
      marked = row->mListBoxSubItem.mSubListBox;
      info.mDrawingType = ESubLibrary;
      info.mListBoxRect = CRect(120, 72, 200, kSelectRowHeight * kSelectRowsPerPage);
    }
  }
  marked->ResetListBox(&info);
  mDelete = 1;
  const UNICHAR* category = pCategory != nullptr ? pCategory : mSubTitleText;
  const BOOL card = Music() ? Data().OpenSelectList(marked, 3, mCurrentTab, GetListBy(), aListOption, category)
                            : Data().OpenSelectListV(marked, 3, mCurrentTab, GetListBy(), aListOption, category);
  mIsExistMMCFile = card != FALSE;
  marked->DrawListBox(true);
  marked->SetSelectMode(true, mListOption);
  mSelectListBox = marked;
  StopLibTimer();
}

namespace {
// The delete popups: one check row, "Locked items", checked.
void MakeDeletePopup(CLibraryWndPMP& aLib, ENUM_LCommon aTitle) {
  delete aLib.mPopupListBox;
  aLib.mPopupListBox = nullptr;
  delete aLib.mPopupWnd;
  aLib.mPopupWnd = nullptr;
  const std::u16string title = CommonDlgText(aTitle);
  aLib.mPopupWnd = new CPopupWnd(aLib.mParentWnd, &aLib);
  aLib.mPopupWnd->CreatePopupWnd(true, U(title), ECmdSelectBack);
  aLib.mPopupListBox = CreatePopupList(aLib.mPopupWnd, aLib.mTContainer, 2);
  const std::u16string locked = CommonDlgText(LPOPUP_LOCKED_ITEMS);
  aLib.mPopupListBox->AddItem(U(locked), EListText | EListCheckBox, nullptr, -1, 0);
  aLib.mPopupListBox->SelectItemFront(0, true);
  aLib.mPopupWnd->InitPopupWnd(aLib.mPopupListBox, nullptr, true);
}
}  // namespace

void CLibraryWndPMP::OpenDeleteAllPopupWnd() {
  MakeDeletePopup(*this, LPOPUP_DELETE_ALL);
  mDeleteAllConfirmPopupOpened = true;
}

void CLibraryWndPMP::OpenDeleteMultiPopupWnd() {
  MakeDeletePopup(*this, LOPT_DELETE);
  mDeleteMultiConfirmPopupOpened = true;
}

// ---- The batches ----

std::vector<CListBoxItem*> CLibraryWndPMP::ShownRows(bool aMainList) {
  std::vector<CListBoxItem*> rows;
  CListBox* list = CurrentListBox();
  if (list == nullptr) return rows;
  CListBox* from = list;
  if (!aMainList) {
    CListBoxItem* row = list->GetListBoxItemCount() > 0 ? list->GetListBoxItem(list->GetCurrentItemIndex()) : nullptr;
    ASSERT(row != nullptr);
    if (row == nullptr || (row->mListBoxItemType & ESubListBox) == 0 || row->mListBoxSubItem.mSubListBox == nullptr) {
      return rows;
    }
    from = row->mListBoxSubItem.mSubListBox;
  }
  for (UINT32 i = 0; i < from->GetListBoxItemCount(); ++i) rows.push_back(from->GetListBoxItem(i));
  return rows;
}

void CLibraryWndPMP::DoNotPlay() {
  OpenProgress(EDlgWaiting, LDLG_WAITING);
  bool stopped = false;
  const UINT32 n = mSelectListBox != nullptr ? mSelectListBox->GetListBoxItemCount() : 0;
  for (UINT32 i = 0; i < n && !stopped; ++i) {
    const CListBoxItem* row = mSelectListBox->GetListBoxItem(i);
    if (row == nullptr || row->mListBoxItemID == 0) continue;  // the "All" row
    const bool mark = row->mFrontChecked;
    if (const INT32 q = QueueIndexOf(row->mListBoxItemID); q >= 0) {
      mPlaylistVector[static_cast<size_t>(q)].mDoNotPlay = mark;
    }
    if (Music()) {
      Data().SetDoNotPlayMusic(row->mListBoxItemID, mark ? 1 : 0);
    } else {
      Data().SetDoNotPlayVideo(row->mListBoxItemID, mark ? 1 : 0);
    }
    MGrafixProc::UpdateUILock();
    stopped = mLibraryMultipleListOperationStop;
  }
  EndSelectBatch(stopped ? LCMDBAR_CANCEL : LDLG_DONE);
}

void CLibraryWndPMP::DoBTVisibility() {
  OpenProgress(EDlgWaiting, LDLG_WAITING);
  bool stopped = false;
  bool cardDone = false;
  const UINT8 kind = Music() ? ESound : EVideo;
  const UINT32 n = mSelectListBox != nullptr ? mSelectListBox->GetListBoxItemCount() : 0;
  for (UINT32 i = 0; i < n && !stopped; ++i) {
    const CListBoxItem* row = mSelectListBox->GetListBoxItem(i);
    if (row == nullptr || row->mListBoxItemID == 0) continue;
    const bool mark = row->mFrontChecked;
    const UNICHAR* path = row->mListBoxAdditionalText;
    if (IsCardPath(path)) {
      // The card has one visibility for all its files: its first file in the list sets it.
      if (!cardDone) {
        cardDone = true;
        UINT8 was = 0;
        gSetting.GetBTVisibleForMMC(&was);
        gSetting.SetBTVisibleForMMC(mark ? 1 : 0);
        if ((was != 0) != mark) RequestChangeBTVisibility(kind, mark, u"/b/");
      }
    } else {
      INT8 was = 0;
      if (Music()) {
        Data().GetFileBTVisibleMusic(row->mListBoxItemID, &was);
        Data().SetFileBTVisibleMusic(row->mListBoxItemID, mark ? 1 : 0);
      } else {
        Data().GetFileBTVisibleVideo(row->mListBoxItemID, &was);
        Data().SetFileBTVisibleVideo(row->mListBoxItemID, mark ? 1 : 0);
      }
      if ((was != 0) != mark && path != nullptr) RequestChangeBTVisibility(kind, mark, path);
    }
    MGrafixProc::UpdateUILock();
    stopped = mLibraryMultipleListOperationStop;
  }
  EndSelectBatch(stopped ? LCMDBAR_CANCEL : LDLG_DONE);
}

void CLibraryWndPMP::DoRemovingDialog() {
  ASSERT(mSubTitleText != nullptr);
  if (mSubTitleText == nullptr) return;
  const std::u16string playlist = S(mSubTitleText);
  const INT32 kind = ListKind(playlist);
  OpenProgress(EDlgWaiting, LDLG_REMOVING);
  const CListBoxItemVector marked =
      mSelectListBox != nullptr ? mSelectListBox->GetFrontSelectedItemVector() : CListBoxItemVector{};
  const bool playsThis = !playlist.empty() && PlayingListName() == playlist;
  const INT32 playingIndex = PlayingQueueIndex();
  const UINT32 playingId = playingIndex >= 0 ? mPlaylistVector[static_cast<size_t>(playingIndex)].mFileId : 0;
  const std::u16string pending = PendingClip();
  bool kept = false;
  bool stopped = false;
  for (size_t k = marked.size(); k-- > 0 && !stopped;) {
    const CListBoxItem* row = marked[k];
    if (row->mListBoxItemID == 0) continue;
    if (playsThis && row->mListBoxItemID == playingId && PlayerActive()) {
      kept = true;
    } else {
      if (playsThis && !pending.empty() && S(row->mListBoxAdditionalText) == pending) {
        mPMPPlayer->mCommandStack.ResetStack(TRUE);
        Position() = -1;
      }
      if (Music()) {
        Data().RemoveFileFromPlaylistMusic(row->mListBoxItemID, kind, U(playlist));
      } else {
        Data().RemoveFileFromPlaylistVideo(row->mListBoxItemID, kind, U(playlist));
      }
    }
    MGrafixProc::UpdateUILock();
    stopped = mLibraryMultipleListOperationStop;
  }
  CloseProgress();
  const std::u16string t = CommonDlgText(stopped ? LCMDBAR_CANCEL
                                         : kept  ? LDLG_REMOVED_EXCEPT_OPEN_FILE
                                                 : LDLG_REMOVED);
  OpenDialog(EDlgConfirmation, ECmdNone, U(t));
  mLibraryMultipleListOperationStop = false;
  ReleaseSelectMode();
  if (playsThis) {
    ReloadQueueKeepingClip(false);
  }
}

namespace {
// How a delete walk ended, for its closing text.
struct DeleteTally {
  bool kept = false;      // the playing file stayed
  bool refused = false;   // a drive would not let a file go
  bool stopped = false;
};

ENUM_LCommon DeleteResult(const DeleteTally& aTally) {
  if (aTally.stopped) return LCMDBAR_CANCEL;
  if (aTally.kept) return LDLG_DELETED_EXCEPT_OPEN_FILE;
  if (aTally.refused) return LDLG_UNABLE_TO_DELETE_NOW;
  return LDLG_DELETED;
}
}  // namespace

void CLibraryWndPMP::DoDeleteDialog() {
  CDataManager::SetUpdateFlag(1);
  OpenProgress(EDlgWaiting, LDLG_DELETING);
  const CListBoxItemVector marked =
      mSelectListBox != nullptr ? mSelectListBox->GetFrontSelectedItemVector() : CListBoxItemVector{};
  ASSERT(mSubTitleText != nullptr);
  const INT32 playingIndex = PlayingQueueIndex();
  const UINT32 playingId = playingIndex >= 0 ? mPlaylistVector[static_cast<size_t>(playingIndex)].mFileId : 0;
  const UINT8 kind = Music() ? ESound : EVideo;
  DeleteTally tally;
  for (const CListBoxItem* row : marked) {
    if (tally.stopped) break;
    const UINT32 id = row->mListBoxItemID;
    if (id == 0) continue;
    const std::u16string path = S(row->mListBoxAdditionalText);
    const bool locked = Music() ? Data().IsLockMusicItem(id) : Data().IsLockVideoItem(id);
    if (id == playingId && PlayerActive()) {
      tally.kept = true;
    } else if (locked && !mDeleteLockItem) {
      // Left alone, as the user asked.
    } else if (DeleteOneFile(id, row->mListBoxAdditionalText)) {
      RequestDeleteCPFile(kind, U(path));
      ForgetPendingFile(path);
    } else {
      tally.refused = true;
    }
    MGrafixProc::UpdateUILock();
    tally.stopped = mLibraryMultipleListOperationStop;
  }
  CloseProgress();
  if (!tally.stopped && !tally.kept && !tally.refused) mDelete = 1;
  const std::u16string t = CommonDlgText(DeleteResult(tally));
  OpenDialog(EDlgConfirmation, ECmdNone, U(t));
  CDataManager::SetUpdateFlag(0);
  mLibraryMultipleListOperationStop = false;
  ReleaseSelectMode();
}

void CLibraryWndPMP::DoDeleteAll() {
  CDataManager::SetUpdateFlag(1);
  // A waiting dialog: its Stop key stays for as long as the walk takes.
  OpenProgress(EDlgWaiting, LDLG_DELETING);
  mDeleteAllProgressDlgOpened = true;
  const LibraryStatus status = GetLibraryStatus();
  const bool mainList = FilesOnMainList(status);
  // The rows go with the list's next fill: take what the walk needs first.
  struct Target {
    UINT32 id;
    std::u16string path;
  };
  std::vector<Target> targets;
  for (const CListBoxItem* row : ShownRows(mainList)) {
    if (row != nullptr && row->mListBoxItemID != 0) {
      targets.push_back({row->mListBoxItemID, S(row->mListBoxAdditionalText)});
    }
  }
  const INT32 playingIndex = PlayingQueueIndex();
  const UINT32 playingId = playingIndex >= 0 ? mPlaylistVector[static_cast<size_t>(playingIndex)].mFileId : 0;
  const UINT8 kind = Music() ? ESound : EVideo;
  DeleteTally tally;
  for (const Target& t : targets) {
    MGrafixProc::UpdateUILock();
    if (mLibraryMultipleListOperationStop) {
      tally.stopped = true;
      break;
    }
    const bool locked = Music() ? Data().IsLockMusicItem(t.id) : Data().IsLockVideoItem(t.id);
    if (locked && !mDeleteLockItem) continue;
    if (t.id == playingId && PlayerActive()) {
      tally.kept = true;
      continue;
    }
    if (DeleteOneFile(t.id, U(t.path))) {
      RequestDeleteCPFile(kind, U(t.path));
      ForgetPendingFile(t.path);
    } else {
      tally.refused = true;
    }
  }
  CloseProgress();
  mDeleteAllProgressDlgOpened = false;
  const std::u16string text = CommonDlgText(DeleteResult(tally));
  OpenDialog(EDlgConfirmation, ECmdNone, U(text));
  CDataManager::SetUpdateFlag(0);
  mLibraryMultipleListOperationStop = false;
  RefreshLibrary(TRUE);
}

void CLibraryWndPMP::DoAddToPopupWndForSelectMode() {
  int size = 0;
  if (Music()) {
    Data().GetPlaylist(&size);
  } else {
    Data().GetPlaylistV(&size);
  }
  const std::u16string selected = S(mpCurrentSelectedCategory);
  int others = 0;
  for (const auto& entry : Data().GetList()) {
    const std::u16string name = S(entry.list);
    if (!name.empty() && name != selected) ++others;
  }
  if (others == 0) {
    mAddToOtherListDlgOpened = true;
    const std::u16string t = PmpText(Music() ? LPMP_DLG_NO_MUSIC_PLAYLIST_AND_IS_CREATE_NEW
                                             : LPMP_DLG_NO_MOVIE_PLAYLIST_AND_IS_CREATE_NEW);
    mDialogID = OpenDialog(EDlgQuestion, ECmdYesNo, U(t));
    return;
  }
  std::u16string current;
  if (GetLibraryStatus() == ENoTabPlayListOpened) {
    ASSERT(mSubTitleText != nullptr);
    current = S(mSubTitleText);
  } else if (CListBox* list = CurrentListBox()) {
    current = S(list->GetCurrentItemText());
  }
  delete mPopupListBox;
  mPopupListBox = nullptr;
  delete mPopupWnd;
  mPopupWnd = nullptr;
  OpenPlaylistPopup(current, false, size);
  mIsAddToOtherFavourites = true;
}

void CLibraryWndPMP::DoAddingDialog() {
  if (mLibraryListWndPMP != nullptr) mLibraryListWndPMP->DoAddingDialog();
}

void CLibraryWndPMP::OpenAddingDialog(UNICHAR* pCategory) {
  OpenProgress(EDlgWaiting, LDLG_ADDING);
  const std::u16string playlist = pCategory != nullptr ? S(pCategory) : NewPlaylistName(Music());
  if (pCategory == nullptr) {
    if (Music()) {
      Data().CreateCategory(U(playlist));
    } else {
      Data().CreateCategoryV(U(playlist));
    }
  }
  const CListBoxItemVector marked =
      mSelectListBox != nullptr ? mSelectListBox->GetFrontSelectedItemVector() : CListBoxItemVector{};
  bool stopped = false;
  for (const CListBoxItem* row : marked) {
    if (stopped) break;
    if (row->mListBoxItemID == 0) continue;
    if (Music()) {
      Data().AddToPlaylist(row->mListBoxItemID, U(playlist));
    } else {
      Data().AddToPlaylistV(row->mListBoxItemID, U(playlist));
    }
    MGrafixProc::UpdateUILock();
    stopped = mLibraryMultipleListOperationStop;
  }
  EndSelectBatch(stopped ? LCMDBAR_CANCEL : LDLG_ADDED);
}

// ---- Popup answers ----

void CLibraryWndPMP::DoHandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) {
  if (aEvent == EPopupItemValueChanged) {
    if (mCategorySelectPopupOpened) {
      mPopupItemIndex = aItemIndex;
      mPopupItemText = static_cast<UNICHAR*>(aData);
    }
    return;
  }
  if (aEvent == EPopupSavedAndClosed) {
    if (mDeleteMultiConfirmPopupOpened || mDeleteAllConfirmPopupOpened) {
      const bool all = mDeleteAllConfirmPopupOpened;
      mDeleteMultiConfirmPopupOpened = mDeleteAllConfirmPopupOpened = false;
      const UINT32 checks = aData != nullptr ? *static_cast<const UINT32*>(aData) : 0;
      mDeleteLockItem = (checks & 1) != 0;
      const std::u16string t = CommonDlgText(all ? LDLG_IS_DELETE_ALL : LDLG_IS_DELETE);
      (all ? mDeleteAllConfirmDlgOpened : mDeleteMultiConfirmDlgOpened) = true;
      mDialogID = OpenDialog(EDlgConfirmation, ECmdYesNo, U(t));
    } else if (mCategorySelectPopupOpened) {
      // The popup's list goes with the popup: keep the chosen name.
      const std::u16string chosen = S(static_cast<const UNICHAR*>(aData));
      if (mIsAddFromFavorites) {
        mIsAddFromFavorites = false;
        mChosenPlaylist = chosen;
        OpenMultipleList(ECMD_PMP_ADD_MUSIC_FROM_FAVORITE, reinterpret_cast<UNICHAR*>(mChosenPlaylist.data()));
      } else if (mIsAddToOtherFavourites) {
        mIsAddToOtherFavourites = false;
        std::u16string name = chosen;
        OpenAddingDialog(reinterpret_cast<UNICHAR*>(name.data()));
        ReleaseSelectMode();
      } else {
        UINT32 id = 0;
        if (mPopupOpenedByMain) {
          const INT32 index = PlayingQueueIndex();
          if (index >= 0) {
            id = mPlaylistVector[static_cast<size_t>(index)].mFileId;
            ASSERT(id != 0);
            mLibraryListInfoChangedbyMain = true;
          }
        } else {
          id = FocusedFileId();
        }
        if (id != 0) {
          AddFileToPlaylist(id, chosen);
          RefreshLibrary(TRUE);
          const std::u16string t = CommonDlgText(LDLG_ADDED);
          OpenDialog(EDlgConfirmation, ECmdNone, U(t));
          StartLibTimer();
        }
      }
    }
  }
  if (aEvent == EPopupWndClosed || aEvent == EPopupSavedAndClosed || aEvent == EPopupCancelAndClosed) {
    mCategorySelectPopupOpened = false;
    mDeleteAllConfirmPopupOpened = false;
    if (aEvent != EPopupSavedAndClosed) mDeleteMultiConfirmPopupOpened = false;
    ReportOpFinished();
  }
}

// ---- Question answers ----

namespace {
bool Take(bool& aFlag) {
  const bool was = aFlag;
  aFlag = false;
  return was;
}
}  // namespace

void CLibraryWndPMP::DoHandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32) {
  if (aDlgEvent != EDlgWndClose) return;
  const bool yes = aOpCode == EIDYES;
  if (Take(mCreatePlaylistDlgOpened)) {
    if (yes) CraeteNewPlaylistAutoMatically();
  } else if (Take(mAddToOtherListDlgOpened)) {
    if (yes) {
      OpenAddingDialog(nullptr);
      ReleaseSelectMode();
    }
  } else if (Take(mBtVisibilityAllConfirmDlgOpened)) {
    if (yes) MakeAllVisible();
  } else if (Take(mDeleteConfirmDlgOpened)) {
    if (yes) DeleteFocusedItem();
  } else if (Take(mDeleteMultiConfirmDlgOpened)) {
    if (yes) {
      PostMultipleOperation(ECMD_PMP_DELETE_MULTIPLE);
    } else if (aOpCode == EIDNO) {
      RefreshLibrary(FALSE);
    }
  } else if (Take(mDeleteAllConfirmDlgOpened)) {
    if (yes) PostMultipleOperation(ECMD_PMP_DELETE_ALL);
  } else if (Take(mRemoveConfirmDlgOpended)) {
    if (yes) RemoveFocusedFile();
  } else if (Take(mRemoveAllConfirmDlgOpended)) {
    if (yes) RemoveAllFiles();
  } else if (mBTDisableConfirmMultiple || mBTEnableConfirmMultiple) {
    const bool enable = mBTEnableConfirmMultiple;
    mBTDisableConfirmMultiple = mBTEnableConfirmMultiple = false;
    ASSERT(mSelectListBox != nullptr);
    if (yes && mSelectListBox != nullptr) {
      if (Take(mIsCheckedItemAll)) {
        mSelectListBox->ToggleCurrentItemSelectionFront();
      } else {
        if (!enable && mSelectListBox->IsItemChecked(0)) mSelectListBox->SelectItemFront(0, false);
        mSelectListBox->ToggleItemSelectionFrontMMC(enable ? TRUE : FALSE);
      }
    }
  } else if (mBTDisableConfirmDlgOpened || mBTEnableConfirmDlgOpened) {
    AnswerCardVisibility(yes);
  } else if (mLibraryMultipleListOperationDlgOpened && aOpCode == EIDSTOP) {
    mLibraryMultipleListOperationDlgOpened = false;
    mLibraryMultipleListOperationStop = true;
  }
  ReportOpFinished();
}

// The queue read again after its list changed: the clip the player holds keeps its place.
void CLibraryWndPMP::ReloadQueueKeepingClip(bool aCallByMain) {
  GetInitialPlaylist(aCallByMain);
  const std::u16string clip = PendingClip();
  for (size_t i = 0; !clip.empty() && i < mPlaylistVector.size(); ++i) {
    if (S(mPlaylistVector[i].mFilePath) == clip) {
      mCurrentPlaylistIndex = static_cast<INT32>(i);
      break;
    }
  }
}

void CLibraryWndPMP::MakeAllVisible() {
  OpenProgress(EDlgWaiting, LDLG_WAITING);
  const LibraryStatus status = GetLibraryStatus();
  const bool mainList = ItemsOnMainList(status);
  std::vector<std::pair<UINT32, std::u16string>> files;
  for (const CListBoxItem* row : ShownRows(mainList)) {
    if (row != nullptr && row->mListBoxItemID != 0) files.emplace_back(row->mListBoxItemID, S(row->mListBoxAdditionalText));
  }
  const UINT8 kind = Music() ? ESound : EVideo;
  bool stopped = false;
  for (const auto& [id, path] : files) {
    MGrafixProc::UpdateUILock();
    INT8 was = 0;
    if (Music()) {
      Data().GetFileBTVisibleMusic(id, &was);
      Data().SetFileBTVisibleMusic(id, 1);
    } else {
      Data().GetFileBTVisibleVideo(id, &was);
      Data().SetFileBTVisibleVideo(id, 1);
    }
    if (was == 0 && !path.empty()) RequestChangeBTVisibility(kind, true, U(path));
    if (mLibraryMultipleListOperationStop) {
      stopped = true;
      break;
    }
  }
  RefreshLibrary(TRUE);
  CloseProgress();
  mLibraryMultipleListOperationStop = false;
  const std::u16string t = CommonDlgText(stopped ? LCMDBAR_CANCEL : LDLG_DONE);
  OpenDialog(EDlgConfirmation, ECmdNone, U(t));
}

void CLibraryWndPMP::DeleteFocusedItem() {
  const LibraryStatus status = GetLibraryStatus();
  CListBox* list = CurrentListBox();
  if (status == ETabFavouritesUserCategory) {
    const std::u16string name = list != nullptr ? S(list->GetCurrentItemText()) : std::u16string();
    if (Music()) {
      Data().DeletePlaylistMusic(U(name));
    } else {
      Data().DeletePlaylistVideo(U(name));
    }
  } else {
    UNICHAR* text = nullptr;
    UNICHAR* rowPath = nullptr;
    INT32 cmd = 0;
    UINT32 id = 0;
    CurrentRow(status != ETabAllAfterListByFile, text, rowPath, cmd, id);
    ASSERT(id != 0 && rowPath != nullptr);
    if (id == 0 || rowPath == nullptr) return;
    const std::u16string path = S(rowPath);
    if (!DeleteOneFile(id, rowPath)) {
      const std::u16string t = CommonDlgText(LDLG_UNABLE_TO_DELETE_NOW);
      OpenDialog(EDlgConfirmation, ECmdNone, U(t));
      RefreshLibrary(TRUE);
      return;
    }
    RequestDeleteCPFile(Music() ? ESound : EVideo, U(path));
    ForgetPendingFile(path);
  }
  mDelete = 1;
  const std::u16string t = CommonDlgText(LDLG_DELETED);
  OpenDialog(EDlgConfirmation, ECmdNone, U(t));
  RefreshLibrary(TRUE);
  GetInitialPlaylist(true);
}

void CLibraryWndPMP::RemoveFocusedFile() {
  auto remove = [&](UINT32 aId, INT32 aKind, const std::u16string& aList) {
    if (Music()) {
      Data().RemoveFileFromPlaylistMusic(aId, aKind, U(aList));
    } else {
      Data().RemoveFileFromPlaylistVideo(aId, aKind, U(aList));
    }
  };
  const std::u16string removed = CommonDlgText(LDLG_REMOVED);
  if (mPopupOpenedByMain) {
    const INT32 index = PlayingQueueIndex();
    // With nothing playing there is no file to take out.
    if (index < 0) return;
    const CPlayFileInfo& e = mPlaylistVector[static_cast<size_t>(index)];
    ASSERT(e.mFileId != 0);
    const std::u16string list = S(e.mPlaylistName);
    INT32 kind = 1;
    if (list == PmpText(LPMP_RECENTLY_PLAYED)) kind = PLAYLIST_RECENTLY_PLAYED;
    if (list == PmpText(LPMP_MOST_PLAYED)) kind = PLAYLIST_MOST_PLAYED;
    remove(e.mFileId, kind, list);
    mLibraryListInfoChangedbyMain = true;
    OpenDialog(EDlgConfirmation, ECmdNone, U(removed));
    RefreshLibrary(TRUE);
    GetInitialPlaylist(false);
    return;
  }
  CListBox* list = CurrentListBox();
  UNICHAR* text = nullptr;
  UNICHAR* path = nullptr;
  INT32 cmd = 0;
  UINT32 id = 0;
  std::u16string name;
  if (GetLibraryStatus() == ENoTabPlayListOpened) {
    ASSERT(mSubTitleText != nullptr);
    name = S(mSubTitleText);
    CurrentRow(true, text, path, cmd, id);
  } else {
    name = list != nullptr ? S(list->GetCurrentItemText()) : std::u16string();
    CurrentRow(false, text, path, cmd, id);
  }
  if (id == 0) return;
  const bool playing = PlayingListName() == name && !name.empty();
  remove(id, ListKind(name), name);
  if (playing) ForgetPendingFile(S(path));
  OpenDialog(EDlgConfirmation, ECmdNone, U(removed));
  RefreshLibrary(TRUE);
  if (playing) {
    ReloadQueueKeepingClip(true);
  }
}

void CLibraryWndPMP::RemoveAllFiles() {
  OpenProgress(EDlgWaiting, LDLG_REMOVING);
  const INT32 playingIndex = PlayingQueueIndex();
  const UINT32 playingId = playingIndex >= 0 ? mPlaylistVector[static_cast<size_t>(playingIndex)].mFileId : 0;
  const bool active = PlayerActive();
  CListBox* list = CurrentListBox();
  const bool screen = GetLibraryStatus() == ENoTabPlayListOpened;
  std::u16string name;
  if (screen) {
    ASSERT(mSubTitleText != nullptr);
    name = S(mSubTitleText);
  } else {
    name = list != nullptr ? S(list->GetCurrentItemText()) : std::u16string();
  }
  ASSERT(!name.empty());
  const INT32 kind = ListKind(name);
  struct Row {
    UINT32 id;
    std::u16string path;
  };
  std::vector<Row> rows;
  for (const CListBoxItem* r : ShownRows(screen)) {
    if (r != nullptr && r->mListBoxItemID != 0) rows.push_back({r->mListBoxItemID, S(r->mListBoxAdditionalText)});
  }
  const bool playsThis = !name.empty() && PlayingListName() == name;
  bool kept = false;
  bool stopped = false;
  const bool builtin = kind != 1;
  UINT32 keptId = 0;
  for (size_t k = rows.size(); k-- > 0;) {
    MGrafixProc::UpdateUILock();
    const Row& r = rows[k];
    const bool keep = playsThis && active && r.id == playingId;
    if (keep) {
      kept = true;
      keptId = r.id;
    } else {
      if (playsThis) ForgetPendingFile(r.path);
      if (!builtin) {
        if (Music()) {
          Data().RemoveFileFromPlaylistMusic(r.id, kind, U(name));
        } else {
          Data().RemoveFileFromPlaylistVideo(r.id, kind, U(name));
        }
      }
    }
    if (mLibraryMultipleListOperationStop) {
      stopped = true;
      break;
    }
  }
  // A built-in list is emptied at once, after the walk; a stopped walk leaves it as it was.
  if (builtin && !stopped) {
    if (Music()) {
      Data().RemoveAllFileFromPlaylistMusic(keptId, kind, U(name));
    } else {
      Data().RemoveAllFileFromPlaylistVideo(keptId, kind, U(name));
    }
  }
  CloseProgress();
  mLibraryMultipleListOperationStop = false;
  RefreshLibrary(TRUE);
  if (playsThis) {
    ReloadQueueKeepingClip(false);
  }
  const std::u16string t = CommonDlgText(stopped ? LCMDBAR_CANCEL
                                         : kept  ? LDLG_REMOVED_EXCEPT_OPEN_FILE
                                                 : LDLG_REMOVED);
  OpenDialog(EDlgConfirmation, ECmdNone, U(t));
}
