// The players' library screens: opening and refreshing the window, filling each tab's list by
// its list-by order, opening a category or playlist as a screen of its own and going back, what
// a focus move or a click on a row does, the option commands the library runs itself, naming
// playlists through the modem side's text entry, and moving a track inside a playlist.

#include <algorithm>
#include <cstdio>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "base/app_notices.h"
#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/text_table.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/Settings/setting_manager.h"
#include "base/SysUtil/textconv.h"
#include "base/base/panic.h"
#include "base/base/superpage.h"
#include "image_index.h"
#include "SysUtil/byte_stream.h"

namespace {
constexpr UINT32 kColourWhite = 0xFFFF;
constexpr UINT32 kColourTransparent = 0xF81F;
// The create request travels in a 256-byte record, the rename request in a 1,024-byte one.
constexpr size_t kCreateNameUnits = 126;
constexpr size_t kRenameNameUnits = 507;  // within the link's 1,019 payload bytes
// How many "User category" names the proposal tries.
constexpr int kProposals = 256;

const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }
std::u16string S(const UNICHAR* t) {
  return t == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(t));
}

std::u16string DocText(ENUM_LDocuments aId) {
  UNICHAR buffer[256];
  UTF8toUCS2(buffer, 256, get_text(aId, static_cast<UINT16>(TheSetting.GetData(DATA_LANGUAGE))));
  return S(buffer);
}

// "%d" of a text table format replaced by a number.
std::u16string Numbered(const std::u16string& aFormat, int aNumber) {
  std::u16string out;
  const size_t at = aFormat.find(u"%d");
  const std::string digits = std::to_string(aNumber);
  if (at == std::u16string::npos) return aFormat;
  out = aFormat.substr(0, at);
  for (char c : digits) out += static_cast<char16_t>(c);
  out += aFormat.substr(at + 2);
  return out;
}

CDataManager& Data() { return PlayerDataManager(); }
}  // namespace

bool TypedName(const UINT8* aData, UINT aSize, std::u16string& aName) {
  aName.clear();
  for (UINT i = 0; aData != nullptr && i + 1 < aSize; i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes::Le16(aData + i));
    if (unit == 0) break;
    if (aName.size() == kTypedNameUnits) return false;
    aName += unit;
  }
  return true;
}

bool IsEmptyRow(const UNICHAR* aText) {
  const std::u16string empty = PmpText(LPMP_EMPTY);
  if (aText == nullptr) return false;
  for (size_t i = 0; i < empty.size(); ++i) {
    if (aText[i] != empty[i]) return false;
  }
  return true;
}

// ---- Opening, showing again, refreshing ----

void CLibraryWndPMP::SetLibraryBgImage() {
  if (mpBgImage != nullptr) return;
  mCtrlId = GetCTLID(TRUE);
  mpBgImage = new CPictureBoxBase(this);
  mpBgImage->SetAndPrepare(BMP_IMG_01_WIDGET_WIDGET_LIST_BG, 0, 0, 320, 240,
                           static_cast<INT32>(mCtrlId));
}

void CLibraryWndPMP::InitLibrary(INT32) {
  const UNICHAR* playlist = GetCurrentPlaylistName();
  const bool favourites = mCurrentPlaylistIndex >= 0 && playlist != nullptr && playlist[0] != 0 &&
                          S(playlist) != PmpText(LPMP_ALL);
  const INT32 tab = favourites ? 1 : 0;
  UINT8 stored = 0;
  if (Music()) {
    Data().GetListBy(&stored);
  } else {
    Data().GetListVBy(&stored);
  }
  if (stored != 0) {
    SetAllTabListBy(stored);
    switch (stored) {
      case ECMD_PMP_LIST_BY_ARTIST: mCurrentSortStatus = EList_By_Aartist; break;
      case ECMD_PMP_LIST_BY_ALBUM:
        mCurrentSortStatus = EList_By_Album;
        AlbumArtFalg = TRUE;
        break;
      case ECMD_PMP_LIST_BY_GENRE: mCurrentSortStatus = EList_By_Genre; break;
      case ECMD_PMP_LIST_BY_FILENAME: mCurrentSortStatus = EList_By_Filename; break;
      case ECMD_PMP_LIST_BY_TITLE: mCurrentSortStatus = EList_By_Title; break;
      case ECMD_PMP_LIST_BY_PLAY_COUNT: mCurrentSortStatus = EList_By_Play_Count; break;
      default: break;
    }
    if (stored >= ECMD_PMP_LIST_BY_ARTIST && stored <= ECMD_PMP_LIST_BY_GENRE) {
      SetAllTabPrevLibraryStatus(ETabAllAfterListByCategory);
    } else if (stored >= ECMD_PMP_LIST_BY_FILENAME && stored <= ECMD_PMP_LIST_BY_PLAY_COUNT) {
      SetAllTabPrevLibraryStatus(ETabAllAfterListByNativeFile);
    } else if (stored == ECMD_PMP_LAST_PLAYED_DATE) {
      SetAllTabPrevLibraryStatus(ETabAllAfterListByFile);
    }
  }
  SetLibraryBgImage();
  CLibraryWnd::InitLibrary(tab);
  if (tab == 1) {
    CListBox* list = CurrentListBox();
    const std::u16string name = S(playlist);
    for (UINT32 i = 0; list != nullptr && i < list->GetListBoxItemCount(); ++i) {
      if (S(list->GetItemText(i)) == name) {
        mCurrentPlaylistItemIndex = i;
        mCurrentIndex = i;
        SetLibraryStatus(i <= 1 ? ETabFavouritesDefaultCategory : ETabFavouritesUserCategory);
        list->SetFocus(i);
        list->DrawListBox(false);
        break;
      }
    }
  }
  MGrafixProc::UpdateUILock();
  ShowWindow(nullptr, TRUE);
}

void CLibraryWndPMP::UnHideWindow(BOOL bUpdate) {
  RefreshLibrary(FALSE);
  CLibraryWnd::UnHideWindow(bUpdate);
}

void CLibraryWndPMP::RefreshLibrary(BOOL aIsUpdateFlag) {
  if (mLibraryListInfoChangedbyMain) {
    mLibraryListInfoChangedbyMain = false;
    return;
  }
  CListBox* list = CurrentListBox();
  if (list == nullptr) return;
  list->SetProtectPrevStatus();
  const bool update = aIsUpdateFlag != FALSE;
  const LibraryStatus status = GetLibraryStatus();
  if (status == ENoTabPlayListOpened) {
    DoCreateListBoxWnd(mSubTitleText, ECMD_PMP_OPEN_PLAYLIST, update);
  } else if (mCurrentTab == 0 && AlbumArtFalg) {
    CreateListByAlbumListBox(update, false);
  } else {
    DoCreateListBoxWnd(nullptr, -1, update);
    if (list->GetSublistState()) {
      list->SetSublistState(false);
      if (status > 0) SetLibraryStatus(static_cast<LibraryStatus>(status - 1));
    } else if (status == ETabFavouritesUserCategory && list->GetCurrentItemIndex() <= 1) {
      SetLibraryStatus(ETabFavouritesDefaultCategory);
    }
  }
  szUpdatedList = nullptr;
}

// ---- Filling the lists ----

// The albums with their pictures: a narrow list of three tall rows, each album's songs folded
// under it.
void CLibraryWndPMP::CreateListByAlbumListBox(bool aUpdateFlag, bool aGobackFlag) {
  CListBox* list = CurrentListBox();
  if (list == nullptr) return;
  CListBoxInfo info;
  info.mWnd = mWindow;
  info.mDrawingType = EListByAlbumLibrary;
  info.mNumberOfItemsPerPage = 3;
  info.mListBoxRect = CRect(0, 72, 125, 135);
  info.mScrollBarType = EScrollBarLeft;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  list->ResetListBox(&info);
  if (Music()) Data().MusicListBy(list, EListAlbumArt, GetListBy(), mCurrentTab, nullptr, nullptr);
  if (aGobackFlag) {
    const UINT32 n = list->GetListBoxItemCount();
    if (n > 0) list->SetSubProtectPrevStatus(n - 1, n > 1 ? 1 : 0);
  }
  list->DrawListBox(aUpdateFlag);
}

void CLibraryWndPMP::DoCreateListBoxWnd(UNICHAR* aSubTitle, INT32 aCmd, bool aUpdateFlag) {
  INT32 listBy = GetListBy();
  if (listBy == ECMD_PMP_LIST_BY_ALBUM && aCmd != ECMD_PMP_OPEN_PLAYLIST) {
    CreateListByAlbumListBox(aUpdateFlag, false);
    return;
  }
  if (aCmd != -1 && mCurrentTab == 1) listBy = aCmd;
  CListBox* list = CurrentListBox();
  ASSERT(list != nullptr);
  if (list == nullptr) return;
  list->ResetListBox(nullptr);
  gCheckvideoDBerrStatus = 0;
  if (Music()) {
    Data().MusicListBy(list, 1, listBy, mCurrentTab, nullptr, aSubTitle);
  } else {
    Data().VideoListBy(list, 1, listBy, mCurrentTab, nullptr, aSubTitle);
  }
  list->DrawListBox(aUpdateFlag);
  const UINT16 code = gCheckvideoDBerrStatus;
  if (code == 11 || code == 19) {
    gCheckvideoDBerrStatus = 0;
    OnListingFailure(code);
  }
}

void CLibraryWndPMP::OnListingFailure(UINT16 aCode) {
  // Only a damaged table calls for a rebuild; a refused statement (19) damaged nothing.
  if (aCode != 11) {
    DBG_LINE(kPMPLogBit, "[Library] listing refused (%d): the library is kept", aCode);
    return;
  }
  DBG_LINE(kPMPLogBit, "[Library] damaged table while listing: rebuilding the library");
  Data().CleanDB();
  UNSIGNED message[2] = {CMD_UMS_EVENT, SUB_CMD_ERRDB_UPDATE_START};
  NU_Send_To_Queue(&AppComQueue, message, 2, NU_NO_SUSPEND);
}

void CLibraryWndPMP::SortAndRebuildListBox(INT32 aSubCmd) {
  SetListBy(aSubCmd);
  if (GetLibraryStatus() == ENoTabPlayListOpened && mSubLTitle != nullptr) {
    mSubLTitle->ShowControl();
    RegisterControl(static_cast<INT32>(mTabControlId), mTabControl);
  }
  SaveScrPort();
  PaintWindow();
  if (mTabControl != nullptr) mTabControl->DrawControl();
  CTRL_Paint_Controls(mWindow);
  AlbumArtFalg = aSubCmd == ECMD_PMP_LIST_BY_ALBUM ? TRUE : FALSE;
  CreateListBoxWnd(true);
  RestoreScrPort();
  switch (aSubCmd) {
    case ECMD_PMP_LIST_BY_ARTIST:
    case ECMD_PMP_LIST_BY_ALBUM:
    case ECMD_PMP_LIST_BY_GENRE:
      mCurrentSortStatus = static_cast<ListByStatus>(aSubCmd - ECMD_PMP_LIST_BY_ARTIST);
      SetLibraryStatus(ETabAllAfterListByCategory);
      break;
    case ECMD_PMP_LIST_BY_FILENAME:
    case ECMD_PMP_LIST_BY_TITLE:
    case ECMD_PMP_LIST_BY_PLAY_COUNT:
      mCurrentSortStatus = static_cast<ListByStatus>(aSubCmd - ECMD_PMP_LIST_BY_ARTIST);
      SetLibraryStatus(ETabAllAfterListByNativeFile);
      break;
    case ECMD_PMP_LAST_PLAYED_DATE:
      SetLibraryStatus(ETabAllAfterListByFile);
      break;
    default:
      break;
  }
}

// ---- A category or playlist as a screen of its own ----

void CLibraryWndPMP::OpenPlayList() {
  CListBox* list = CurrentListBox();
  if (list == nullptr) return;
  SetLibraryStatus(ENoTabPlayListOpened);
  SaveScrPort();
  PaintWindow();
  if (mTabControl != nullptr) {
    mTabControl->HideControl();
    DeRegisterControl(static_cast<INT32>(mTabControlId));
  }
  mIsTabHidden = true;
  if (mTitleBgNoTab != nullptr) {
    mTitleBgNoTab->ShowControl();
    mTitleBgNoTab->DrawControl();
  }
  const std::u16string title = S(list->GetCurrentItemText());
  delete[] mSubTitleText;
  mSubTitleText = new UNICHAR[title.size() + 1];
  std::copy(title.begin(), title.end(), mSubTitleText);
  mSubTitleText[title.size()] = 0;
  if (mSubLTitle == nullptr) {
    mSubLTitle = new CLabel(this);
    const std::u16string none = PmpText(LEND_PMP);
    mSubLTitle->CreateLabel(U(none), CRect{30, 30, 260, 20}, kColourWhite, kColourTransparent,
                            kColourWhite, kColourTransparent, FALSE);
    mSubLTitle->SetAttrib(SS_20b, -1, -1);
    mSubLTitle->SetTextOffset(0, 0);
  }
  mSubLTitle->SetContext(mSubTitleText);
  mSubLTitle->ShowControl();
  CTRL_Paint_Controls(mWindow);
  prevListTopIndex = list->GetTopIndex();
  prevListFocusedIndex = list->GetFocusedIndex();
  DoCreateListBoxWnd(mSubTitleText, ECMD_PMP_OPEN_PLAYLIST, true);
  RestoreScrPort();
}

void CLibraryWndPMP::DoGoBack() {
  ASSERT(GetLibraryStatus() == ENoTabPlayListOpened);
  if (GetLibraryStatus() != ENoTabPlayListOpened) return;
  if (mTitleBgNoTab != nullptr) mTitleBgNoTab->HideControl();
  if (mTabControl != nullptr) {
    mTabControl->DrawControl();
    RegisterControl(static_cast<INT32>(mTabControlId), mTabControl);
  }
  mIsTabHidden = false;
  if (mSubLTitle != nullptr) mSubLTitle->HideControl();
  mParentWnd->SaveScrPort();
  CTRL_Paint_Controls(mWindow);
  CListBox* list = CurrentListBox();
  if (list != nullptr) list->SetSubProtectPrevStatus(prevListTopIndex, prevListFocusedIndex);
  DoCreateListBoxWnd(nullptr, -1, true);
  LibraryStatus back = GetPrevLibraryStatus();
  if (list != nullptr && list->GetSublistState()) {
    // Back from a file row of an open category: to the category's row.
    list->SetSublistState(false);
    if (back > 0) back = static_cast<LibraryStatus>(back - 1);
  }
  SetLibraryStatus(back);
  mParentWnd->RestoreScrPort();
}

// ---- Rows ----

void CLibraryWndPMP::CurrentRow(bool aMainRow, UNICHAR*& aText, UNICHAR*& aPath, INT32& aCmd,
                                UINT32& aId) {
  aText = nullptr;
  aPath = nullptr;
  aCmd = 0;
  aId = 0;
  CListBox* list = CurrentListBox();
  if (list == nullptr || list->GetListBoxItemCount() == 0) return;
  if (aMainRow) {
    list->GetCurrentItemData(aText, aPath, aCmd, aId);
  } else {
    list->GetSubListboxCurrentItemData(aText, aPath, aCmd, aId);
  }
}

bool CLibraryWndPMP::CardFileWithoutCard(const UNICHAR* aPath) const {
  return gTflashStatus == 0 && IsCardPath(aPath);
}

void CLibraryWndPMP::PlayPicked(INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                                UNICHAR* aPath, INT32 aSubCmd) {
  GetInitialPlaylist(false);
  HideWindow();
  if (mObserver == nullptr) return;
  const INT32 main = Music() ? ECMD_MAIN_MUSIC_OPTION : ECMD_MAIN_MOVIE_OPTION;
  mObserver->HandleLibraryEvent(ELibraryWndItemSelected, aParentIndex, aChildIndex, aItemText,
                                aPath, main, aSubCmd);
}

void CLibraryWndPMP::DoListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex,
                                         INT32 aChildIndex, UNICHAR* aItemText,
                                         UNICHAR* aAdditionalText, INT32, INT32 aItemId) {
  const LibraryStatus status = GetLibraryStatus();
  switch (aEvent) {
    case EListBoxFocusChanged: {
      mCurrentIndex = static_cast<UINT32>(aParentIndex);
      if (mCurrentTab == 1) mCurrentPlaylistItemIndex = static_cast<UINT32>(aParentIndex);
      const bool fileRow = aChildIndex != -1 || aItemId != 0;
      LibraryStatus next = status;
      if (status == ETabAllAfterListByCategory || status == ETabAllAfterListByFile) {
        next = fileRow ? ETabAllAfterListByFile : ETabAllAfterListByCategory;
      } else if (status >= ETabFavouritesDefaultCategory && status <= ETabFavouritesUserCategoryFile) {
        if (aParentIndex > 1) {
          next = fileRow ? ETabFavouritesUserCategoryFile : ETabFavouritesUserCategory;
        } else {
          next = fileRow ? ETabFavouritesDefaultCategoryFile : ETabFavouritesDefaultCategory;
        }
      }
      if (next != status) SetLibraryStatus(next);
      break;
    }
    case EListBoxItemSelected: {
      if (mMoveTrackMode) {
        FinishMoveTrack();
        break;
      }
      if (mObserver == nullptr) break;
      const bool categoryStatus = (mCurrentTab == 1 && (status == ETabFavouritesDefaultCategory ||
                                                        status == ETabFavouritesUserCategory)) ||
                                  (mCurrentTab == 0 && status == ETabAllAfterListByCategory);
      if (status == ETabAllAfterListByCategory || status == ETabFavouritesDefaultCategory ||
          status == ETabFavouritesUserCategory) {
        OpenPlayList();
        break;
      }
      if (categoryStatus || (status >= ETabBookmarkCategory && status <= ETabScrabFile)) break;
      if (aItemId == 0) break;  // the "Empty" row
      mCurrentItemId = aItemId;
      const std::u16string path = S(aAdditionalText);
      delete[] mCurrentPlaylist;
      mCurrentPlaylist = new UNICHAR[path.size() + 1];
      std::copy(path.begin(), path.end(), mCurrentPlaylist);
      mCurrentPlaylist[path.size()] = 0;
      if (CardFileWithoutCard(aAdditionalText)) {
        const std::u16string text = PmpText(LPMP_DLG_CAN_NOT_PLAY);
        OpenDialog(EDlgConfirmation, ECmdOkOnlyC, U(text));
        break;
      }
      PlayPicked(aParentIndex, aChildIndex, aItemText, mCurrentPlaylist,
                 TheSuperPage.BtAVAudioPath ? ECMD_PMP_PLAY_VIA_BT_HEADSET : ECMD_PMP_PLAY_VIA_PHONE);
      break;
    }
    case EListBoxHasNoSubItem: {
      ASSERT(Music() || mAppId == EAppVideoPlayer);
      const std::u16string text = PmpText(Music() ? LPMP_DLG_NO_MUSIC_FILES : LPMP_DLG_NO_VIDEO_FILES);
      OpenDialog(EDlgWarning, ECmdNone, U(text));
      break;
    }
    case EListBoxItemChecked: {
      if (mSelectListBox == nullptr) break;
      // The card's files share one visibility: a card row, or "All" over card files, asks
      // before it changes them all.
      const CListBoxItem* row = mSelectListBox->GetListBoxItem(mSelectListBox->GetCurrentItemIndex());
      const bool checked = row != nullptr && row->mFrontChecked;
      const std::u16string all = PmpText(LPMP_ALL);
      const bool allRow = aItemText != nullptr && S(aItemText).compare(0, all.size(), all) == 0;
      if (IsCardPath(aAdditionalText) || (allRow && mIsExistMMCFile)) {
        mIsCheckedItemAll = !IsCardPath(aAdditionalText);
        (checked ? mBTDisableConfirmMultiple : mBTEnableConfirmMultiple) = true;
        const std::u16string text =
            CommonDlgText(checked ? LDLG_MMC_BT_VISIBILITY_DISABLE : LDLG_MMC_BT_VISIBILITY_ENABLE);
        mDialogID = OpenDialog(EDlgConfirmation, ECmdYesNo, U(text));
      } else {
        mSelectListBox->ToggleCurrentItemSelectionFront();
      }
      break;
    }
    default:
      break;
  }
}

// ---- Option commands ----

void CLibraryWndPMP::ProcessCmd(INT32 aParentIndex, INT32 aChildIndex, UNICHAR*, UNICHAR*,
                                INT32 aCmd) {
  const LibraryStatus status = GetLibraryStatus();
  CListBox* list = CurrentListBox();
  switch (aCmd) {
    case ECMD_PMP_OPEN_PLAYLIST:
      OpenPlayList();
      break;
    case ECMD_PMP_SETTINGS:
      if (mPMPPlayer != nullptr) {
        mPMPPlayer->ShowSettingWnd();
        mPMPPlayer->mCommandStack.ResetStack(FALSE);
      }
      break;
    case ECMD_PMP_PLAY_VIA_PHONE:
    case ECMD_PMP_PLAY_VIA_BT_HEADSET: {
      UNICHAR* text = nullptr;
      UNICHAR* path = nullptr;
      INT32 cmd = 0;
      UINT32 id = 0;
      const bool main = FilesOnMainList(status);
      CurrentRow(main, text, path, cmd, id);
      if (CardFileWithoutCard(path)) {
        const std::u16string t = PmpText(LPMP_DLG_CAN_NOT_PLAY);
        OpenDialog(EDlgConfirmation, ECmdOkOnlyC, U(t));
      } else if (text == nullptr || text[0] == 0) {
        const std::u16string t = PmpText(Music() ? LPMP_DLG_NO_MUSIC_FILES : LPMP_DLG_NO_VIDEO_FILES);
        OpenDialog(EDlgWarning, ECmdNone, U(t));
      } else {
        PlayPicked(aParentIndex, aChildIndex, text, path, aCmd);
      }
      break;
    }
    case ECMD_PMP_BACK:
      SortAndRebuildListBox(GetListBy());
      break;
    case ECMD_PMP_LOCK:
      LockCurrentFile(false);
      break;
    case ECMD_PMP_BT_VISIBILITY_SELECTED:
      ToggleBTVisibility(false);
      break;
    case ECMD_PMP_DO_NOT_PLAY_SELECTED: {
      // Id 0 stands for the playing file: a row without a file marks nothing.
      const UINT32 id = GetCurrentFileID();
      if (id != 0) DoNotPlayCurrentFile(id);
      break;
    }
    case ECMD_PMP_LIST_BY_ARTIST:
    case ECMD_PMP_LIST_BY_ALBUM:
    case ECMD_PMP_LIST_BY_GENRE:
    case ECMD_PMP_LIST_BY_FILENAME:
    case ECMD_PMP_LIST_BY_TITLE:
    case ECMD_PMP_LIST_BY_PLAY_COUNT:
      SortAndRebuildListBox(aCmd);
      if (Music()) {
        Data().SetListBy(static_cast<UINT8>(aCmd & 0xFF));
      } else {
        Data().SetListVBy(static_cast<UINT8>(aCmd & 0xFF));
      }
      break;
    case ECMD_PMP_CREATE_PLAYLIST: {
      const std::u16string base = CommonDlgText(LDEFAULT_PLAYLIST_USER_CATEGORY);
      const std::u16string numbered = CommonDlgText(LDEFAULT_PLAYLIST_USER_CATEGORY_N);
      std::u16string proposal;
      for (int i = 0; i < kProposals; ++i) {
        proposal = i == 0 ? base : Numbered(numbered, i);
        if (!IsSamePlaylist(U(proposal))) break;
      }
      mTmpFlag = 17;
      RequestName(kNameEntryCreate, U(proposal));
      break;
    }
    case ECMD_PMP_RENAME:
      mTmpFlag = 18;
      RequestName(kNameEntryRename, list != nullptr ? list->GetCurrentItemText() : nullptr);
      break;
    case ECMD_PMP_MOVE_TRACK_IN_PLAYLIST:
      StartMoveTrack();
      break;
    case ECMD_PMP_REMOVE_SELECTED:
    case ECMD_PMP_REMOVE_MULTIPLE:
    case ECMD_PMP_REMOVE_ALL:
    case ECMD_PMP_DELETE_SELECTED:
    case ECMD_PMP_DELETE_MULTIPLE:
    case ECMD_PMP_DELETE_ALL:
      if (status == ENoTabPlayListOpened && list != nullptr && IsEmptyRow(list->GetCurrentItemText())) {
        const std::u16string t = DocText(LDOC_NO_ITEM);
        OpenDialog(EDlgWarning, ECmdNone, U(t));
        break;
      }
      RemoveOrDelete(aCmd);
      break;
    case ECMD_PMP_ADD_FAVORITES_SELECTED:
    case ECMD_PMP_ADD_OTHER_LIST_SELECTED: {
      if (list != nullptr && IsEmptyRow(list->GetCurrentItemText())) {
        const std::u16string t = DocText(LDOC_NO_ITEM);
        OpenDialog(EDlgWarning, ECmdNone, U(t));
        break;
      }
      int size = 0;
      if (Music()) {
        Data().GetPlaylist(&size);
      } else {
        Data().GetPlaylistV(&size);
      }
      OpenAddToPopupWnd(aCmd == ECMD_PMP_ADD_FAVORITES_SELECTED, size, false);
      break;
    }
    case ECMD_PMP_ADD_FAVORITES_MULTIPLE:
    case ECMD_PMP_BT_VISIBILITY_MULTIPLE:
    case ECMD_PMP_ADD_OTHER_LIST_MULTIPLE:
    case ECMD_PMP_DO_NOT_PLAY_MULTIPLE:
    case ECMD_PMP_ADD_MUSIC_FROM_ALL:
      OpenMultipleList(aCmd, nullptr);
      break;
    case ECMD_PMP_ADD_MUSIC_FROM_FAVORITE: {
      int size = 0;
      if (Music()) {
        Data().GetPlaylist(&size);
      } else {
        Data().GetPlaylistV(&size);
      }
      if (size <= 0) {
        const std::u16string t = DocText(LDOC_NO_ITEM);
        OpenDialog(EDlgWarning, ECmdNone, U(t));
      } else {
        OpenAddToPopupWnd(false, size, true);
      }
      break;
    }
    case ECMD_PMP_BT_VISIBILITY_ALL: {
      const std::u16string t = PmpText(LPMP_DLG_BT_ON_ALL);
      mBtVisibilityAllConfirmDlgOpened = true;
      mDialogID = OpenDialog(EDlgConfirmation, ECmdYesNo, U(t));
      break;
    }
    case ECMD_PMP_DETAILS:
      if (mPMPPlayer != nullptr && mPMPPlayer->mCommandStack.PlayMode() == CP_FILE_IPC_TO_AP_PLAY) {
        const std::u16string t = CommonDlgText(LDLG_WAITING);
        mPMPPlayer->mDlgId = OpenDialog(EDlgWaiting, ECmdNone, U(t));
        if (mPMPPlayer->mSEAgent != nullptr) mPMPPlayer->mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL);
        RequestDetailCPFile(Music() ? ESound : EVideo, mPMPPlayer->mCommandStack.Clip());
        break;
      }
      mDetailWndOpenedFromMain = false;
      GetInitialPlaylist(true);
      ShowDetails(nullptr);
      break;
    default:
      DBG_LINE(kPMPLogBit, "[Library] command %d is not the library's", aCmd);
      break;
  }
}

BOOL CLibraryWndPMP::IsSamePlaylist(const UNICHAR* aName) {
  CListBox* list = CurrentListBox();
  const std::u16string name = S(aName);
  for (UINT32 i = 0; list != nullptr && i < list->GetListBoxItemCount(); ++i) {
    if (S(list->GetItemText(i)) == name) return TRUE;
  }
  return FALSE;
}

// ---- Naming playlists with the modem side ----

void CLibraryWndPMP::RequestName(UINT8 aKind, const UNICHAR* aProposal) {
  const size_t limit = aKind == kNameEntryCreate ? kCreateNameUnits : kRenameNameUnits;
  std::vector<UINT8> record{0, aKind};
  const std::u16string name = S(aProposal).substr(0, limit);
  for (char16_t c : name) {
    bytes::AppendLe16(&record, c);
  }
  record.push_back(0);
  record.push_back(0);
  MSEAgent* agent = mPMPPlayer != nullptr ? mPMPPlayer->mSEAgent : nullptr;
  if (agent != nullptr) {
    agent->SendMessage(IPC_SEND_CMD_FILE, IPC_SEND_SUB_CMD_REQUEST_STRING_INPUT, record.data(),
                       static_cast<UINT>(record.size()));
    agent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_CP_DUPLICATION_CHECK);
  }
  StopLibTimer();
  if (mPMPPlayer != nullptr) mDialogID = mPMPPlayer->RequestSysDlg(4, nullptr);
}

void CLibraryWndPMP::OnDuplicationCheck(const UINT8* aData, UINT aSize) {
  std::u16string name;
  UINT8 free = 0;
  if (!TypedName(aData, aSize, name)) {
    DBG_LINE(kPMPLogBit, "[Library] typed name over %u units: refused", kTypedNameUnits);
  } else {
    free = IsSamePlaylist(U(name)) ? 0 : 1;
  }
  MSEAgent* agent = mPMPPlayer != nullptr ? mPMPPlayer->mSEAgent : nullptr;
  if (agent == nullptr) return;
  if (free == 1) {
    agent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_CP_DUPLICATION_CHECK);
    agent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
  }
  agent->SendMessage(IPC_SEND_CMD_FILE, IPC_SEND_SUB_CMD_RESPONSE_DUPLICATION_CHECK, &free, 1);
}

void CLibraryWndPMP::OnTypedName(const UINT8* aData, UINT aSize) {
  MSEAgent* agent = mPMPPlayer != nullptr ? mPMPPlayer->mSEAgent : nullptr;
  if (agent != nullptr) agent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
  if (aData == nullptr || aSize == 0) return;
  std::u16string name;
  if (!TypedName(aData, aSize, name) || name.empty()) {
    DBG_LINE(kPMPLogBit, "[Library] final name empty or over %u units: nothing made",
             kTypedNameUnits);
    return;
  }
  if (mTmpFlag == 17) {
    if (Music()) {
      Data().CreateCategory(U(name));
    } else {
      Data().CreateCategoryV(U(name));
    }
  } else if (mTmpFlag == 18) {
    CListBox* list = CurrentListBox();
    const UNICHAR* old = list != nullptr ? list->GetCurrentItemText() : nullptr;
    if (old != nullptr) {
      const std::u16string from = S(old);
      if (Music()) {
        mMusicDBManager.RenamePlaylist(U(from), U(name));
      } else {
        mVideoDBManager.RenamePlaylist(U(from), U(name));
      }
    }
  }
  RefreshLibrary(TRUE);
}

void CLibraryWndPMP::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  CDetailWnd* detail = GetDetailWnd();
  if (mOptionWnd != nullptr && !mOptionWnd->IsHidden()) {
    mOptionWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
  } else if (detail != nullptr && !detail->IsHidden()) {
    detail->CommandProc(aMainCmd, aSubCmd, aData, aSize);
  } else {
    CControlGrafixWnd::CommandProc(aMainCmd, aSubCmd, aData, aSize);
  }
  const UINT8* bytes = static_cast<const UINT8*>(aData);
  const UINT size = aData != nullptr ? aSize : 0;
  if (aMainCmd == IPC_CMD_FILE && aSubCmd == IPC_SUB_CMD_CP_DUPLICATION_CHECK && size > 0) {
    OnDuplicationCheck(bytes, size);
  } else if (aMainCmd == IPC_CMD_FILE && aSubCmd == IPC_SUB_CMD_RESPONSE_INPUTED_STRING) {
    OnTypedName(bytes, size);
  } else if (aMainCmd == ECMD_MAIN_PMP_MUI && aSubCmd == kCloseLibraryOptionSub) {
    CloseOptionWnd();
  }
}

void CLibraryWndPMP::CloseOptionWnd() {
  if (mOptionWnd == nullptr) return;
  delete mListBox;
  mListBox = nullptr;
  delete mOptionWnd;
  mOptionWnd = nullptr;
}

void CLibraryWndPMP::CraeteNewPlaylistAutoMatically() {
  const std::u16string base = CommonDlgText(LDEFAULT_PLAYLIST_USER_CATEGORY);
  const std::u16string name = NewPlaylistName(Music());
  // The number the name ends in, for the "Creating playlist n..." text.
  int n = 0;
  if (name.size() > base.size() + 1) {
    for (size_t i = base.size() + 1; i < name.size(); ++i) n = n * 10 + (name[i] - u'0');
  }
  const std::u16string creating =
      n == 0 ? PmpText(LPMP_DLG_CREATING_PLAYLIST) : Numbered(PmpText(LPMP_DLG_CREATING_PLAYLIST_N), n);
  const INT32 waiting = OpenDialog(EDlgWaiting, ECmdCancelOnlyR, U(creating));
  if (Music()) {
    Data().CreateCategory(U(name));
  } else {
    Data().CreateCategoryV(U(name));
  }
  CAppInterface::RequestWaitingDlgDelete(waiting);
  const std::u16string adding = CommonDlgText(LDLG_ADDING);
  const INT32 addingId = OpenDialog(EDlgWaiting, ECmdNone, U(adding));
  UINT32 id = 0;
  if (mPopupOpenedByMain) {
    const INT32 index = mShuffleFlag ? QueueIndexAt(mShuffleCurrentIndex) : mCurrentPlaylistIndex;
    if (index >= 0 && index < static_cast<INT32>(mPlaylistVector.size())) {
      id = mPlaylistVector[static_cast<size_t>(index)].mFileId;
    }
    mLibraryListInfoChangedbyMain = true;
  } else {
    id = FocusedFileId();
  }
  // With nothing playing there is no file to add: the new list stays empty.
  if (id != 0) {
    AddFileToPlaylist(id, name);
  } else {
    DBG_LINE(kPMPLogBit, "[Library] no file to add to the new playlist");
  }
  RefreshLibrary(TRUE);
  CAppInterface::RequestWaitingDlgDelete(addingId);
}

// ---- Moving a track ----

void CLibraryWndPMP::StartMoveTrack() {
  CListBox* list = CurrentListBox();
  if (list == nullptr) return;
  list->ChangeCurrentListBoxItemType(8);
  mCurItemIndex = GetLibraryStatus() == ENoTabPlayListOpened
                      ? list->GetCurrentItemIndex() + 1
                      : static_cast<UINT32>(list->GetSubListBoxCurrentItemIndex() + 1);
  mMoveTrackMode = true;
  list->SetMoveTrackMode(true);
}

void CLibraryWndPMP::FinishMoveTrack() {
  CListBox* list = CurrentListBox();
  mMoveTrackMode = false;
  if (list == nullptr) return;
  list->SetMoveTrackMode(false);
  std::u16string playlist;
  UINT32 id = 0;
  UINT32 position = 0;
  UNICHAR* text = nullptr;
  UNICHAR* path = nullptr;
  INT32 cmd = 0;
  if (GetLibraryStatus() == ENoTabPlayListOpened) {
    ASSERT(mSubTitleText != nullptr);
    if (mSubTitleText == nullptr) return;
    playlist = S(mSubTitleText);
    list->GetCurrentItemData(text, path, cmd, id);
    position = list->GetCurrentItemIndex() + 1;
  } else {
    playlist = S(list->GetCurrentItemText());
    list->GetSubListboxCurrentItemData(text, path, cmd, id);
    position = static_cast<UINT32>(list->GetSubListBoxCurrentItemIndex() + 1);
  }
  if (Music()) {
    Data().SetMusicPlayOrder(U(playlist), id, static_cast<UINT16>(mCurItemIndex),
                             static_cast<UINT16>(position));
  } else {
    Data().SetVideoPlayOrder(U(playlist), id, static_cast<UINT16>(mCurItemIndex),
                             static_cast<UINT16>(position));
  }
  RefreshLibrary(TRUE);
  const std::u16string moved = CommonDlgText(LDLG_ITEM_MOVED);
  OpenDialog(EDlgConfirmation, ECmdNone, U(moved));
}

void CLibraryWndPMP::ReleaseMoveTrackFlag() {
  if (!mMoveTrackMode) return;
  mMoveTrackMode = false;
  if (CListBox* list = CurrentListBox()) list->SetMoveTrackMode(false);
  RefreshLibrary(FALSE);
}

void CLibraryWndPMP::ReleaseSelectMode() {
  if (!EndSelectMode(mCmdBar, mIsExistMMCFile)) return;
  mSelectListBox = nullptr;
  if (CListBox* list = CurrentListBox()) list->SetSelectMode(false, 0);
  RefreshLibrary(TRUE);
  StartLibTimer();
}
