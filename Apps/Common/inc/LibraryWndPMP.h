// The music and video players' library: the tabbed window with its list screens, and the
// player's play queue behind ILibraryPMP (which files, the current one, next, previous and
// shuffle by the repeat mode and the skip marks).

#pragma once

#include <string>
#include <vector>

#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/ILibrary.h"
#include "Apps/Common/inc/LibraryWnd.h"
#include "Apps/Common/inc/label.h"
#include "Apps/Common/inc/command_bar.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "base/types.h"
#include "Apps/Common/inc/DetailWnd.h"

class CPMPPlayer;

// The list-by order of the "All" tab.
enum ListByStatus : UINT8 {
  EList_By_Aartist = 0,
  EList_By_Album = 1,
  EList_By_Genre = 2,
  EList_By_Filename = 3,
  EList_By_Title = 4,
  EList_By_Play_Count = 5,
};

// Repeat modes of the players' settings: 0 off, 1 "Repeat once", 2 "Repeat all".
extern UINT8 mMusicRepeat;
extern UINT8 mMovieRepeat;
// Set when the queue was asked about with no current entry; next and previous find nothing
// until the queue is built again.
extern UINT8 removeall_flag;

// Playlist naming with the modem side: the kinds of the text-entry request.
inline constexpr UINT8 kNameEntryCreate = 20;
inline constexpr UINT8 kNameEntryRename = 21;
// A typed name keeps at most this many units (and its terminator).
inline constexpr UINT32 kTypedNameUnits = 511;
// The player's command that closes the library's option window.
inline constexpr UNSIGNED kCloseLibraryOptionSub = 1000;

class CLibraryWndPMP : public CLibraryWnd, public ILibraryPMP {
 public:
  CLibraryWndPMP(CPMPPlayer* aPlayer, MLibraryObserver* aObserver,
                 CAsyncTimerContainer* aTContainer);
  ~CLibraryWndPMP() override;

  // ---- The play queue ----
  virtual void GetInitialPlaylist(bool callbyMain);
  void SetLastPlayedFile(UINT32 aFileID, UNICHAR* pCategory) override;
  void SetLastPlayedFileInfo() override;
  UINT16 GetCurrentFilePosition() override;
  virtual UINT16 GetShuffleCurrentFilePosition() { return static_cast<UINT16>(mShuffleCurrentIndex); }
  virtual void SetShuffleCurrentFilePosition(INT32 aIndex) { mShuffleCurrentIndex = aIndex; }
  UINT16 GetCurrentListCount() override { return static_cast<UINT16>(mPlaylistVector.size()); }
  UINT32 GetCurrentFileID() override;
  INT32 GetCurrentPlayListIndex() override { return mCurrentPlaylistIndex; }
  virtual void SetCurrentPlayListIndex(INT32 aIndex) { mCurrentPlaylistIndex = aIndex; }
  const CPlayFileInfo* GetFileInfo() override;
  UNICHAR* GetCurrentFile() override;
  UNICHAR* GetCheckCurrentFile();
  UNICHAR* GetCurrentFileforLockandDonotplay() override;
  UNICHAR* GetCurrentPlaylistName() override;
  UINT32 CurrentLibrary() override { return mCurrentTab == 1 ? 1 : 0; }
  virtual UINT32 CurrentLibraryStatus();
  UNICHAR* GetNextFile(INT32 aRIndex, BOOL aNext) override;
  UNICHAR* GetPreviousFile(INT32 aRIndex) override;
  void SetShuffle(bool aShuffle) override;
  virtual BOOL GetShuffleState() { return mShuffleFlag; }
  virtual void ShuffleListSwap();
  virtual void MakeShuffleListNumbers(INT32 aSize);
  virtual BOOL IsShuffleNumberExist(INT32* aNumbers, INT32 aNum, INT32 aCount);
  CDetailWnd* GetDetailWnd() override { return mDetailWnd; }
  // The playing entry (aFID 0, from the main screen) or the file of that id changes its mark.
  void DoNotPlayCurrentFile(UINT32 aFID) override;
  // The playing entry (from the main screen) or the focused file is locked or unlocked.
  void LockCurrentFile(bool bOpenedbyMain) override;
  // The playing entry (from the main screen) or the focused file changes its Bluetooth
  // visibility; a memory-card file asks about every card file.
  void ToggleBTVisibility(bool bOpenedbyMain) override;
  BOOL GetWindowVisibility() override { return !mIsHidden; }
  void InitLibrary(INT32 aInitialIndex) override;
  void UnHideWindow(BOOL bUpdate) override;
  // The playing entry (from the main screen) or the focused file goes into a playlist the
  // user picks from a popup; with no playlist the user is asked to make one.
  void AddToFavourite() override;
  void AddToOtherList() override;
  void OpenAddToPopupWnd(bool aFO, int aSize, bool IsAddFromFavorites);
  void OpenAddToFromMain(bool aFavourites);
  void ShowDetails(CControlGrafixWnd* aGrafixWnd) override;
  void ShowDetailsFromExternal(CControlGrafixWnd* aGraFixWnd) override;
  void PopDetailWnd(CControlGrafixWnd* aGrafixWnd) override;
  // The playing entry is taken out of the playlist it plays from, after a question.
  void RemoveCurrentFile() override;
  // The questions before a remove or delete of one file, of marked files or of all files.
  void RemoveOrDelete(INT32 aCmd);
  void CreateListByAlbumListBox(bool aUpdateFlag, bool aGobackFlag);

  // ---- Several files at once ----
  // Select mode for an option command: this window's list with check boxes, or the second-level
  // list window for the adding commands.
  void OpenMultipleList(INT32 aListOption, UNICHAR* pCategory);
  void OpenDeleteAllPopupWnd();
  void OpenDeleteMultiPopupWnd();
  // The batch operations: the player's task runs them from its queue, one per posted code.
  void RunMultipleOperation(UINT8 aCode);
  void DoBTVisibility();
  void DoNotPlay();
  void DoRemovingDialog();
  void DoDeleteDialog();
  void DoDeleteAll();
  void DoAddToPopupWndForSelectMode();
  void DoAddingDialog();
  void OpenAddToPopupWndForSelectMode() override;
  void OpenAddingDialog(UNICHAR* pCategory) override;
  void OpenRemovingDialog() override;
  void OpenDeleteDialog() override;
  void SetBluetoothVisibility() override;
  void SetDoNotPlay() override;
  void DoAddtoPlayList() override;

  // ---- The window's screens ----
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  void ProcessCmd(INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                  UNICHAR* aAdditionalText, INT32 aCmd) override;
  void DoCreateListBoxWnd(UNICHAR* aSubTitle, INT32 aCmd, bool aUpdateFlag) override;
  void DoHandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                              UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd) override;
  void DoOpenOptionWnd() override;
  void DoListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                           UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd,
                           INT32 aItemId) override;
  void DoHandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) override;
  void DoHandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void DoGoBack() override;
  void RefreshLibrary(BOOL aIsUpdateFlag) override;
  void ReleaseMoveTrackFlag() override;
  void ReleaseSelectMode() override;
  void SortAndRebuildListBox(INT32 aSubCmd);
  void OpenPlayList();
  void CraeteNewPlaylistAutoMatically();
  BOOL IsSamePlaylist(const UNICHAR* aName);
  void CloseOptionWnd();
  void SetLibraryBgImage();
  // The option menu of the current screen, row by row.
  void MakeOptionListBox();
  void MakeOpenPlaylistOption(INT32 aNumber);
  void MakePlayViaOption(INT32 aNumber);
  void MakeAddToFavouritesOption(INT32 aNumber);
  void MakeDoNotPlayOption(INT32 aNumber);
  void MakeFileDeleteOption(INT32 aNumber);
  void MakeSendViaOption(INT32 aNumber);
  void MakeSetAsOption(INT32 aNumber);
  void MakeListByOption(INT32 aNumber);
  void MakeBTVisibilityOption(INT32 aNumber);
  void MakeLockUnlockOption(INT32 aNumber);
  void MakeDetailsOption(INT32 aNumber);
  void MakeCreatePlaylistOption(INT32 aNumber);
  void MakeDeleteOption(INT32 aNumber);
  void MakeRenameOption(INT32 aNumber);
  void MakeAddToOtherListOption(INT32 aNumber);
  void MakeRemoveOption(INT32 aNumber);
  void MakeMoveTrackInPlaylistOption(INT32 aNumber);
  void MakeAddFileFromOption(INT32 aNumber);
  // A listing answered with a database error: a damaged table (11) empties the tables and
  // asks the manager to rebuild them.
  void OnListingFailure(UINT16 aCode);

  // ---- Members ----
  CPMPPlayer* mPMPPlayer;
  bool mCategorySelectPopupOpened = false;
  INT32 mPopupItemIndex = -1;
  UNICHAR* mPopupItemText = nullptr;
  bool mCreatePlaylistDlgOpened = false;
  CPlaylistVector mPlaylistVector;
  UNICHAR* mPreCategoryName = nullptr;
  INT32 mCurrentPlaylistIndex = -1;
  INT32 mShuffleCurrentIndex = -1;
  INT32* mShuffleNumbers = nullptr;
  // How many entries mShuffleNumbers holds.
  INT32 mShuffleCount = 0;
  BOOL mIsFirstShuffleSetting = TRUE;
  bool mShuffleFlag = false;
  BOOL mIsChangedCategory = FALSE;
  bool mPopupOpenedByMain = false;
  CDetailWnd* mDetailWnd = nullptr;
  TagDetail mTagDetail;
  UINT32 mCurrentPlaylistItemIndex = 0;
  bool mLibraryListInfoChangedbyMain = false;
  UNICHAR* szUpdatedList = nullptr;
  INT32 mTmpFlag = 0;
  UINT32 prevListTopIndex = 0, prevListFocusedIndex = 0;
  INT32 mCurrentItemId = 0;
  UNICHAR* mCurrentPlaylist = nullptr;
  bool mMoveTrackMode = false;
  UINT32 mCurItemIndex = 0;
  BOOL mListNeedtoUpdate = FALSE;
  BOOL AlbumArtFalg = FALSE;
  CCommandBar* mCmdBar = nullptr;
  ListByStatus mCurrentSortStatus = EList_By_Filename;
  CLabel* mSubLTitle = nullptr;
  INT32 mDialogID = 0;
  // The card-wide visibility question is open: to switch it off, or on.
  bool mBTDisableConfirmDlgOpened = false;
  bool mBTEnableConfirmDlgOpened = false;
  bool mIsExistMMCFile = false;
  // The details were asked for from the player's main screen: of the playing entry.
  bool mDetailWndOpenedFromMain = false;
  // The playlist popup adds the marked files of a selection, or opens the tracks of the chosen
  // playlist to add from.
  bool mIsAddToOtherFavourites = false;
  bool mIsAddFromFavorites = false;
  // The questions open now (one at a time); each is answered once when its dialog closes.
  bool mAddToOtherListDlgOpened = false;
  bool mBtVisibilityAllConfirmDlgOpened = false;
  bool mDeleteConfirmDlgOpened = false;
  bool mDeleteMultiConfirmDlgOpened = false;
  bool mDeleteAllConfirmDlgOpened = false;
  bool mRemoveConfirmDlgOpended = false;
  bool mRemoveAllConfirmDlgOpended = false;
  bool mBTDisableConfirmMultiple = false;
  bool mBTEnableConfirmMultiple = false;
  bool mIsCheckedItemAll = false;
  bool mDeleteAllConfirmPopupOpened = false;
  bool mDeleteMultiConfirmPopupOpened = false;
  bool mDeleteAllProgressDlgOpened = false;
  // Locked files are deleted too ("Locked items" stayed checked).
  bool mDeleteLockItem = true;
  // A batch's progress dialog is up; its Stop key asks the batch to end after its current file.
  bool mLibraryMultipleListOperationDlgOpened = false;
  bool mLibraryMultipleListOperationStop = false;
  INT32 mProgressDlgID = 0;
  // Names the second-level list window and the popups point into while they live.
  std::u16string mLibraryListName;
  std::u16string mChosenPlaylist;

 private:
  bool Music() const { return mAppId == EAppMusicPlayer; }
  bool Skipped(INT32 aQueueIndex) const;
  INT32 QueueIndexAt(INT32 aPosition) const;
  CPlayFileInfo* MainScreenEntry();
  INT32& Position();
  void FreeQueue();
  // The focused row of a file: the list's row, or the row of its open sub-list.
  CListBoxItem* FocusedRow();
  const CListBoxItem* FocusedFileRow(UINT32& aId);
  void ReadDetail(UINT32 aId);
  UINT32 FocusedFileId();
  void AddFileToPlaylist(UINT32 aId, const std::u16string& aPlaylist);
  // The queue entry of a file, -1 when the queue does not hold it.
  INT32 QueueIndexOf(UINT32 aFileId) const;
  void AskCardVisibility();
  // After a rebuild, the position follows its file; a drawn order that no longer fits goes.
  void KeepPosition(UINT32 aFileId, const std::u16string& aPath);
  // With shuffle on, the shuffle position names the current entry (or none).
  void SyncShufflePosition();
  void RequestName(UINT8 aKind, const UNICHAR* aProposal);
  void OnDuplicationCheck(const UINT8* aData, UINT aSize);
  void OnTypedName(const UINT8* aData, UINT aSize);
  void StartMoveTrack();
  void FinishMoveTrack();
  void PlayPicked(INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText, UNICHAR* aPath,
                  INT32 aSubCmd);
  bool CardFileWithoutCard(const UNICHAR* aPath) const;
  // The current row of the list, or of its open sub-list, by the current view.
  void CurrentRow(bool aMainRow, UNICHAR*& aText, UNICHAR*& aPath, INT32& aCmd, UINT32& aId);
  // The queue entry playing now (shuffle-aware), -1 without one.
  INT32 PlayingQueueIndex() const;
  // The player is started, paused or resumed.
  bool PlayerActive() const;
  // The path the player's pending command holds, empty without one.
  std::u16string PendingClip() const;
  void ReloadQueueKeepingClip(bool aCallByMain);
  // The pending command was for this file: it goes, and the queue has no current entry.
  void ForgetPendingFile(const std::u16string& aPath);
  // The playlist the queue plays now, empty without a current entry.
  std::u16string PlayingListName() const;
  // The built-in list a screen shows (PLAYLIST_RECENTLY_PLAYED / PLAYLIST_MOST_PLAYED), or 1
  // for a user playlist.
  INT32 ListKind(const std::u16string& aList) const;
  // Erases one file from its drive and the library; false when it is still on its drive.
  bool DeleteOneFile(UINT32 aId, const UNICHAR* aPath);
  void PostMultipleOperation(UINT8 aCode);
  // The progress dialog of a batch, and its end.
  void OpenProgress(DialogType aType, ENUM_LCommon aText);
  void CloseProgress();
  void EndSelectBatch(ENUM_LCommon aResult);
  // The rows a walk over the shown list covers: the list's own, or the focused row's sub-rows.
  std::vector<CListBoxItem*> ShownRows(bool aMainList);
  void ReportOpFinished();
  // The answers that change files: everything of the shown list made visible, the focused
  // file or playlist deleted, the focused file or every file taken out of its list, and the
  // card-wide visibility question of one file.
  void MakeAllVisible();
  void DeleteFocusedItem();
  void RemoveFocusedFile();
  void RemoveAllFiles();
  void AnswerCardVisibility(bool aYes);
  // The popup listing playlists other than aExcept (".pla" lists left out when asked).
  void OpenPlaylistPopup(const std::u16string& aExcept, bool aSkipPla, int aFallbackRows);
};

// The first free default playlist name: "User category", then "User category 1", ...
std::u16string NewPlaylistName(bool aMusic);

// The facts of the file the last option menu was built for: on the memory card; WMA or Ogg.
extern BOOL Tflash_flag;
extern BOOL fileformat_flag;
// 1 for a playlist name that ends in ".pla" (any case), 0 otherwise.
UINT8 GetFormatByMusicPla(const UNICHAR* aName);

// The data manager the players' libraries list and change the library through.
CDataManager& PlayerDataManager();

// A file on the memory card: its drive is "/b/".
inline bool IsCardPath(const UNICHAR* aPath) {
  return aPath != nullptr && aPath[0] != 0 && aPath[1] == u'b';
}
// A typed name from the modem side: at most kTypedNameUnits units of the payload (little-
// endian), ending at a 0 unit or the payload's end. False when the name is longer.
bool TypedName(const UINT8* aData, UINT aSize, std::u16string& aName);
// The "Empty" row of a list with no entries, compared over the length of its text.
bool IsEmptyRow(const UNICHAR* aText);
