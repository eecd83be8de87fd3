// The players' library option menu: which rows each screen offers for the file, playlist or
// category under the focus, and where a chosen row goes (sending and setting as to the player's
// command handler, everything else to the library's own commands).

#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/window_lists.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "base/SysUtil/textconv.h"

BOOL Tflash_flag = FALSE;
BOOL fileformat_flag = FALSE;

namespace {
constexpr UINT32 kCommandRow = 1;
constexpr UINT32 kGroupRow = 0x100 | 1;

std::u16string S(const UNICHAR* t) {
  return t == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(t));
}

std::u16string Text(ENUM_LCommon aId) { return CommonDlgText(aId); }
std::u16string Text(ENUM_LPMP aId) { return PmpText(aId); }

// One row of a group: its text and the command it reports.
struct SubRow {
  std::u16string text;
  INT32 cmd;
};
}  // namespace

UINT8 GetFormatByMusicPla(const UNICHAR* aName) {
  const std::u16string name = S(aName);
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return 0;
  const std::u16string ext = name.substr(dot + 1);
  if (ext.size() != 3) return 0;
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return lower(ext[0]) == u'p' && lower(ext[1]) == u'l' && lower(ext[2]) == u'a' ? 1 : 0;
}

// ---- Opening ----

void CLibraryWndPMP::DoOpenOptionWnd() {
  if (mMoveTrackMode || mSelectMode) return;
  CloseOptionWnd();
  CListBox* list = CurrentListBox();
  bool hasList = true;
  if (list != nullptr && list->GetListBoxItemCount() == 1 && IsEmptyRow(list->GetItemText(0))) {
    hasList = GetPrevLibraryStatus() == ETabFavouritesUserCategory && mSubTitleText != nullptr &&
              GetFormatByMusicPla(mSubTitleText) == 0;
  }
  mOptionWnd = new COptionWnd(hasList, TRUE, nullptr);
  mOptionWnd->CreateWindow(false, mParentWnd, static_cast<UINT16>(mAppId), this);
  if (hasList) {
    mListBox = CreateOptionList(mOptionWnd, mTContainer, EDelayedFlush);
    MakeOptionListBox();
  }
  mOptionWnd->InitOptionWnd(mListBox);
}

// ---- Rows ----

namespace {
void AddRow(CListBox* aList, const std::u16string& aText, INT32 aCmd) {
  aList->AddItem(reinterpret_cast<const UNICHAR*>(aText.c_str()), kCommandRow, nullptr, aCmd, 0);
}

void AddGroup(CListBox* aList, const std::u16string& aText, UINT32 aExpand,
              const std::vector<SubRow>& aRows) {
  const UINT32 at = aList->AddItem(reinterpret_cast<const UNICHAR*>(aText.c_str()), kGroupRow,
                                   nullptr, -1, 0, false, 0, aExpand);
  for (const SubRow& r : aRows) {
    aList->AddSubListBoxItem(at, reinterpret_cast<const UNICHAR*>(r.text.c_str()), kCommandRow,
                             nullptr, r.cmd, 0);
  }
}

std::vector<SubRow> SelectedMultiple(INT32 aSelected, INT32 aMultiple) {
  return {{Text(LOPT_SELECTED), aSelected}, {Text(LOPT_MULTIPLE), aMultiple}};
}
}  // namespace

void CLibraryWndPMP::MakeOpenPlaylistOption(INT32) { AddRow(mListBox, Text(LPMP_OPEN), ECMD_PMP_OPEN_PLAYLIST); }

void CLibraryWndPMP::MakePlayViaOption(INT32) {
  AddGroup(mListBox, Text(LPMP_PLAY_VIA_S), 2,
           {{Text(LPMP_PLAY_VIA_PHONE), ECMD_PMP_PLAY_VIA_PHONE},
            {Text(LPMP_PLAY_VIA_BT_HEADSET), ECMD_PMP_PLAY_VIA_BT_HEADSET}});
}

void CLibraryWndPMP::MakeAddToFavouritesOption(INT32) {
  AddGroup(mListBox, Text(LPMP_ADD_TO_FAVOURITES_S), 2,
           SelectedMultiple(ECMD_PMP_ADD_FAVORITES_SELECTED, ECMD_PMP_ADD_FAVORITES_MULTIPLE));
}

void CLibraryWndPMP::MakeDoNotPlayOption(INT32) {
  AddGroup(mListBox, Text(LPMP_DO_NOT_PLAY_S), 2,
           SelectedMultiple(ECMD_PMP_DO_NOT_PLAY_SELECTED, ECMD_PMP_DO_NOT_PLAY_MULTIPLE));
}

void CLibraryWndPMP::MakeFileDeleteOption(INT32) {
  std::vector<SubRow> rows = SelectedMultiple(ECMD_PMP_DELETE_SELECTED, ECMD_PMP_DELETE_MULTIPLE);
  rows.push_back({Text(LOPT_ALL), ECMD_PMP_DELETE_ALL});
  AddGroup(mListBox, Text(LOPT_DELETE_S), 3, rows);
}

void CLibraryWndPMP::MakeSendViaOption(INT32) {
  AddGroup(mListBox, Text(LOPT_SEND_VIA_S), 3,
           {{Text(LOPT_MMS), ECMD_PMP_SEND_VIA_MM_MSG},
            {Text(LOPT_EMAIL), ECMD_PMP_SEND_VIA_EMAIL},
            {Text(LOPT_BT), ECMD_PMP_SEND_VIA_BT}});
}

void CLibraryWndPMP::MakeSetAsOption(INT32) {
  if (mPMPPlayer != nullptr) mPMPPlayer->mNeedSwitch = TRUE;
  if (Tflash_flag) return;
  AddGroup(mListBox, Text(LOPT_SET_AS_S), 3,
           {{Text(LPMP_SET_AS_VOICE_CALL_RINGTONE), ECMD_PMP_SETAS_VOICE_CALL_RINGTONE},
            {Text(LPMP_SET_AS_VIDEO_CALL_RINGTONE), ECMD_PMP_SETAS_VIDEO_CALL_RINGTONE},
            {Text(LPMP_SET_AS_CALLER_RINGTONE), ECMD_PMP_SETAS_CALLER_RINGTONE}});
}

void CLibraryWndPMP::MakeListByOption(INT32) {
  struct Choice {
    ENUM_LPMP text;
    INT32 cmd;
    ListByStatus status;
    bool video;
  };
  const Choice kChoices[] = {
      {LPMP_LIST_BY_ARTIST, ECMD_PMP_LIST_BY_ARTIST, EList_By_Aartist, false},
      {LPMP_LIST_BY_ALBUM, ECMD_PMP_LIST_BY_ALBUM, EList_By_Album, false},
      {LPMP_LIST_BY_GENRE, ECMD_PMP_LIST_BY_GENRE, EList_By_Genre, false},
      {LPMP_LIST_BY_FILENAME, ECMD_PMP_LIST_BY_FILENAME, EList_By_Filename, true},
      {LPMP_LIST_BY_TITLE, ECMD_PMP_LIST_BY_TITLE, EList_By_Title, true},
      {LPMP_LIST_BY_PLAY_COUNT, ECMD_PMP_LIST_BY_PLAY_COUNT, EList_By_Play_Count, true},
  };
  std::vector<SubRow> rows;
  for (const Choice& c : kChoices) {
    if ((Music() || c.video) && c.status != mCurrentSortStatus) rows.push_back({Text(c.text), c.cmd});
  }
  AddGroup(mListBox, Text(LPMP_LIST_BY_S), Music() ? 3 : 2, rows);
}

void CLibraryWndPMP::MakeBTVisibilityOption(INT32) {
  AddGroup(mListBox, Text(LOPT_BT_VISIBILITY_S), 3,
           SelectedMultiple(ECMD_PMP_BT_VISIBILITY_SELECTED, ECMD_PMP_BT_VISIBILITY_MULTIPLE));
}

void CLibraryWndPMP::MakeLockUnlockOption(INT32) {
  const UINT32 id = GetCurrentFileID();
  bool locked = false;
  for (const CPlayFileInfo& e : mPlaylistVector) {
    if (e.mFileId == id) {
      locked = e.mLocked;
      break;
    }
  }
  AddRow(mListBox, Text(locked ? LOPT_UNLOCK : LOPT_LOCK), ECMD_PMP_LOCK);
}

void CLibraryWndPMP::MakeDetailsOption(INT32) { AddRow(mListBox, Text(LDETAILS), ECMD_PMP_DETAILS); }
void CLibraryWndPMP::MakeCreatePlaylistOption(INT32) {
  AddRow(mListBox, Text(LPMP_CREATE_PLAYLIST), ECMD_PMP_CREATE_PLAYLIST);
}
void CLibraryWndPMP::MakeDeleteOption(INT32) { AddRow(mListBox, Text(LOPT_DELETE), ECMD_PMP_DELETE_SELECTED); }
void CLibraryWndPMP::MakeRenameOption(INT32) { AddRow(mListBox, Text(LPMP_RENAME), ECMD_PMP_RENAME); }

void CLibraryWndPMP::MakeAddToOtherListOption(INT32) {
  AddGroup(mListBox, Text(LPMP_ADD_TO_OTHER_LIST_S), 2,
           SelectedMultiple(ECMD_PMP_ADD_OTHER_LIST_SELECTED, ECMD_PMP_ADD_OTHER_LIST_MULTIPLE));
}

void CLibraryWndPMP::MakeRemoveOption(INT32) {
  std::vector<SubRow> rows = SelectedMultiple(ECMD_PMP_REMOVE_SELECTED, ECMD_PMP_REMOVE_MULTIPLE);
  rows.push_back({Text(LOPT_ALL), ECMD_PMP_REMOVE_ALL});
  AddGroup(mListBox, Text(LPMP_REMOVE_S), 3, rows);
}

void CLibraryWndPMP::MakeMoveTrackInPlaylistOption(INT32) {
  AddRow(mListBox, Text(LPMP_MOVE_TRACK_IN_PLAYLIST), ECMD_PMP_MOVE_TRACK_IN_PLAYLIST);
}

void CLibraryWndPMP::MakeAddFileFromOption(INT32) {
  AddGroup(mListBox, Text(Music() ? LPMP_ADD_MUSIC_FROM_S : LPMP_ADD_VIDEO_FROM_S), 2,
           {{Text(LPMP_ALL), ECMD_PMP_ADD_MUSIC_FROM_ALL}, {Text(LPMP_FAVOURITES), ECMD_PMP_ADD_MUSIC_FROM_FAVORITE}});
}

// ---- Building ----

void CLibraryWndPMP::MakeOptionListBox() {
  CListBox* list = CurrentListBox();
  if (list == nullptr || mListBox == nullptr) return;
  const LibraryStatus status = GetLibraryStatus();
  Tflash_flag = FALSE;
  fileformat_flag = FALSE;
  UNICHAR* path = nullptr;
  if (status == ETabAllBeforeListBy || status == ETabAllAfterListByFile ||
      status == ETabAllAfterListByNativeFile || status == ETabFavouritesDefaultCategoryFile ||
      status == ETabFavouritesUserCategoryFile || status == ENoTabPlayListOpened) {
    UNICHAR* text = nullptr;
    INT32 cmd = 0;
    UINT32 id = 0;
    const bool main = FilesOnMainList(status);
    CurrentRow(main, text, path, cmd, id);
    ReadDetail(id);
    Tflash_flag = IsCardPath(path) ? TRUE : FALSE;
    const std::u16string format = S(mTagDetail.Format);
    fileformat_flag = format == u"WMA" || format == u"OGG" ? TRUE : FALSE;
  }
  const bool cardWithoutCard = IsCardPath(path) && gTflashStatus == 0;
  const bool setAs = Music() && !Tflash_flag && !fileformat_flag;
  INT32 n = 1;
  auto add = [&](void (CLibraryWndPMP::*aBuilder)(INT32)) { (this->*aBuilder)(n++); };
  // The file rows of the whole library: a file of the library, or of one of its categories.
  auto libraryFile = [&](bool aListBy) {
    add(&CLibraryWndPMP::MakePlayViaOption);
    add(&CLibraryWndPMP::MakeAddToFavouritesOption);
    add(&CLibraryWndPMP::MakeDoNotPlayOption);
    add(&CLibraryWndPMP::MakeFileDeleteOption);
    add(&CLibraryWndPMP::MakeSendViaOption);
    if (setAs) add(&CLibraryWndPMP::MakeSetAsOption);
    if (aListBy) add(&CLibraryWndPMP::MakeListByOption);
    add(&CLibraryWndPMP::MakeBTVisibilityOption);
    add(&CLibraryWndPMP::MakeLockUnlockOption);
    add(&CLibraryWndPMP::MakeDetailsOption);
  };
  // The file rows of a built-in list (aUser false) or of a user playlist.
  auto favouriteFile = [&](bool aUser, bool aExtendable) {
    if (cardWithoutCard) {
      add(&CLibraryWndPMP::MakeRemoveOption);
      return;
    }
    add(&CLibraryWndPMP::MakePlayViaOption);
    if (!aUser || aExtendable) add(&CLibraryWndPMP::MakeAddToOtherListOption);
    if (aUser && aExtendable) add(&CLibraryWndPMP::MakeAddFileFromOption);
    add(&CLibraryWndPMP::MakeDoNotPlayOption);
    add(&CLibraryWndPMP::MakeRemoveOption);
    if (aUser) add(&CLibraryWndPMP::MakeMoveTrackInPlaylistOption);
    add(&CLibraryWndPMP::MakeSendViaOption);
    if (setAs) add(&CLibraryWndPMP::MakeSetAsOption);
    add(&CLibraryWndPMP::MakeBTVisibilityOption);
    add(&CLibraryWndPMP::MakeDetailsOption);
  };
  const UNICHAR* focused = list->GetCurrentItemText();
  switch (status) {
    case ETabAllBeforeListBy:
    case ETabAllAfterListByNativeFile:
      libraryFile(true);
      break;
    case ETabAllAfterListByCategory:
      add(&CLibraryWndPMP::MakeOpenPlaylistOption);
      add(&CLibraryWndPMP::MakePlayViaOption);
      add(&CLibraryWndPMP::MakeListByOption);
      break;
    case ETabAllAfterListByFile:
      libraryFile(false);
      break;
    case ETabFavouritesDefaultCategory:
      add(&CLibraryWndPMP::MakeOpenPlaylistOption);
      add(&CLibraryWndPMP::MakePlayViaOption);
      add(&CLibraryWndPMP::MakeCreatePlaylistOption);
      break;
    case ETabFavouritesDefaultCategoryFile:
      favouriteFile(false, true);
      break;
    case ETabFavouritesUserCategory: {
      const bool pla = GetFormatByMusicPla(focused) == 1;
      const UNICHAR* playing = GetCurrentPlaylistName();
      const bool isPlaying = mCurrentPlaylistIndex != -1 && S(playing) == S(focused);
      add(&CLibraryWndPMP::MakeOpenPlaylistOption);
      add(&CLibraryWndPMP::MakePlayViaOption);
      if (!isPlaying && !pla) add(&CLibraryWndPMP::MakeDeleteOption);
      add(&CLibraryWndPMP::MakeCreatePlaylistOption);
      if (!pla) add(&CLibraryWndPMP::MakeRenameOption);
      break;
    }
    case ETabFavouritesUserCategoryFile:
      favouriteFile(true, GetFormatByMusicPla(focused) == 0);
      break;
    case ENoTabPlayListOpened: {
      const LibraryStatus from = GetPrevLibraryStatus();
      const bool onlyEmpty = list->GetListBoxItemCount() == 1 && IsEmptyRow(list->GetItemText(0));
      if (onlyEmpty) {
        if (from != ETabAllAfterListByCategory && from != ETabFavouritesDefaultCategory) {
          add(&CLibraryWndPMP::MakeAddFileFromOption);
        }
      } else if (from == ETabFavouritesDefaultCategory) {
        favouriteFile(false, true);
      } else if (from == ETabFavouritesUserCategory) {
        favouriteFile(true, GetFormatByMusicPla(mSubTitleText) == 0);
      } else if (from == ETabAllAfterListByCategory) {
        libraryFile(false);
      }
      break;
    }
    default:
      break;
  }
}

// ---- Choosing ----

void CLibraryWndPMP::DoHandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex,
                                            INT32 aChildIndex, UNICHAR* aItemText,
                                            UNICHAR* aAdditionalText, INT32 aCmd) {
  switch (aEvent) {
    case EOptionItemSelected:
      if (aCmd >= static_cast<INT32>(ECMD_PMP_SEND_VIA_MM_MSG) &&
          aCmd <= static_cast<INT32>(ECMD_PMP_SETAS_CALLER_RINGTONE)) {
        const LibraryStatus status = GetLibraryStatus();
        const bool main = ItemsOnMainList(status);
        UNICHAR* text = nullptr;
        UNICHAR* path = nullptr;
        INT32 cmd = 0;
        UINT32 id = 0;
        CurrentRow(main, text, path, cmd, id);
        if (mPMPPlayer != nullptr && mPMPPlayer->mCmdHandler != nullptr) {
          mPMPPlayer->mCmdHandler->ProcessCommand(static_cast<UNSIGNED>(aCmd), path);
        }
      } else {
        ProcessCmd(aParentIndex, aChildIndex, aItemText, aAdditionalText, aCmd);
      }
      break;
    case EOptionWndClosed:
    case EOptionWndCanceled:
      // The window goes later, by a command, never inside its own handler: on the player's
      // queue, whose procedure hands it to the library that shows.
      CControlGrafixWnd::SetCommand(
          mPMPPlayer != nullptr ? mPMPPlayer->GetAppQueue() : CControlGrafixWnd::GetAppQueue(), ECMD_MAIN_PMP_MUI,
                 kCloseLibraryOptionSub, nullptr, 0, CMODE_PRIORITY_BASE);
      UpdateSysIndicator();
      break;
    default:
      break;
  }
}
