// The tabbed library window a player opens over its own window: one list box per tab, the view
// each tab is in and its list-by order, the option window, popup and select mode it owns, the
// keys and sweeps it takes itself, and its reports to the owner. The players' library derives
// from it and fills the lists.

#pragma once

#include <vector>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/PMPDefs.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/command_bar.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/option_wnd.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/popup_wnd.h"
#include "Apps/Common/inc/tab_control.h"
#include "Apps/Common/inc/text_table.h"
#include "base/types.h"

class CLibraryListWndPMP;
class CLibraryListWndEbook;

// The view of one library tab.
enum LibraryStatus : UINT8 {
  ETabAllBeforeListBy = 0,
  ETabAllAfterListByCategory = 1,
  ETabAllAfterListByFile = 2,
  ETabAllAfterListByNativeFile = 3,
  ETabFavouritesDefaultCategory = 4,
  ETabFavouritesDefaultCategoryFile = 5,
  ETabFavouritesUserCategory = 6,
  ETabFavouritesUserCategoryFile = 7,
  ETabBookmarkCategory = 8,
  ETabBookmarkFile = 9,
  ETabScrabCategory = 10,
  ETabScrabFile = 11,
  ENoTabPlayListOpened = 12,
};

// The views whose main list holds the files themselves; in the others a file is a row of the
// open sub list.
inline bool FilesOnMainList(LibraryStatus aStatus) {
  return aStatus == ETabAllBeforeListBy || aStatus == ETabAllAfterListByNativeFile || aStatus == ENoTabPlayListOpened;
}

// The views whose main list's rows are what an option acts on: the files above, and the
// favourites tab's playlists.
inline bool ItemsOnMainList(LibraryStatus aStatus) {
  return FilesOnMainList(aStatus) || aStatus == ETabFavouritesDefaultCategory || aStatus == ETabFavouritesUserCategory;
}

enum LibraryEvent : INT32 {
  ELibraryWndOpend = 0,
  ELibraryWndClosed = 1,
  ELibraryWndItemSelected = 2,
  ELibraryWndTransferCmd = 3,
  ELibraryWndOpFinished = 4,
  ELibrarySysIndicator = 5,
};

class MLibraryObserver {
 public:
  virtual void HandleLibraryEvent(LibraryEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                                  UNICHAR* aItemText, UNICHAR* aAdditionalText,
                                  INT32 aMainCmd, INT32 aSubCmd) = 0;
  virtual ~MLibraryObserver() = default;
};

// What a second-level list window tells the library under it.
enum LibraryListWndEvent : UINT8 {
  ELibraryListWndOpend = 0,
  ELibraryListWndClosed = 1,
  ELibraryListWndItemSelected = 2,
  ELibraryListWndTransferCmd = 3,
  ELibraryListWndBack = 4,
  ELibraryListWndClosedAndRefreshListWnd = 5,
  ELibraryListWndAddToPlayList = 6,
};

class MLibraryListWndObserver {
 public:
  virtual void HandleLibraryListWndEvent(LibraryListWndEvent aEvent, INT32 aParentIndex,
                                         INT32 aChildIndex, UNICHAR* aItemText,
                                         UNICHAR* aAdditionalText, INT32 aCmd) = 0;
  virtual ~MLibraryListWndObserver() = default;
};

// The window's auto-hide timer runs this long once the window shows.
inline constexpr UNSIGNED kLibHiddenInterval = 5000;

class CLibraryWnd : public CControlGrafixWnd,
                    public MTabObserver,
                    public MListBoxObserver,
                    public MLibraryListWndObserver,
                    public MPopupWndObserver,
                    public MDialogWndObserver,
                    public MOptionWndObserver,
                    public CAsyncTimer {
 public:
  CLibraryWnd(CControlGrafixWnd* aParentWnd, MLibraryObserver* aObserver,
              CAsyncTimerContainer* aTContainer);
  ~CLibraryWnd() override;

  // 0, or 1 for an application that has no such library (nothing is made).
  UINT8 CreateLibraryWnd(AppId aAppId);
  virtual void InitLibrary(INT32 aInitialIndex);
  void HideWindow();
  virtual void UnHideWindow(BOOL bUpdate);
  bool IsHidden() const { return mIsHidden; }
  void DrawLibraryWnd();
  void CreateListBoxWnd(bool aUpdateFlag);
  // The user closed the library: it hides and the owner is told.
  void CloseLibrary();

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  INT32 GrafixExitProc(TK_WINDOW aWnd) override;
  // The player hands its keys on without a window of its own.
  INT32 GrafixWndProc(rsEvent* pEvent, INT32 aCommand) {
    return GrafixWndProc(mWindow, pEvent, aCommand);
  }

  void TabChanged(INT32 aIndex, bool aUpdateFlag) override;
  void ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                         UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd,
                         UINT32 aItemId) override;
  void HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                            UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd) override;
  void HandleLibraryListWndEvent(LibraryListWndEvent aEvent, INT32 aParentIndex,
                                 INT32 aChildIndex, UNICHAR* aItemText,
                                 UNICHAR* aAdditionalText, INT32 aCmd) override;
  void HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) override;
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void TimerExpirationRoutineA(UNSIGNED) override {}

  virtual void ProcessCmd(INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                          UNICHAR* aAdditionalText, INT32 aCmd) = 0;
  virtual void DoCreateListBoxWnd(UNICHAR* aSubTitle, INT32 aCmd, bool aUpdateFlag) = 0;
  virtual void DoHandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex,
                                      INT32 aChildIndex, UNICHAR* aItemText,
                                      UNICHAR* aAdditionalText, INT32 aCmd) = 0;
  virtual void DoOpenOptionWnd() = 0;
  virtual void DoListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                                   UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd,
                                   INT32 aItemId) = 0;
  virtual void DoHandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) = 0;
  virtual void DoHandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode,
                                      INT32 aAppDlgId) = 0;
  virtual void DoGoBack() = 0;
  virtual void RefreshLibrary(BOOL aIsUpdateFlag) = 0;
  virtual void ReleaseMoveTrackFlag() {}
  virtual bool isSelectMode() { return mSelectMode; }
  virtual void ReleaseSelectMode() {}
  virtual BOOL HandleDlgEventForSeletMode();
  virtual void OpenAddToPopupWndForSelectMode() {}
  virtual void OpenAddingDialog(UNICHAR*) {}
  virtual void OpenRemovingDialog() {}
  virtual void OpenDeleteDialog() {}
  virtual void SetBluetoothVisibility() {}
  virtual void SetDoNotPlay() {}
  virtual void DoAddtoPlayList() {}
  // A right-to-left sweep slides the library away: its sound is the library's.
  void SoundOnSweepRightToLeft() override { SoundOnSlideLibraryWnd(); }

  // The current tab's view; setting it keeps the old one as the tab's previous view.
  LibraryStatus GetLibraryStatus() const;
  void SetLibraryStatus(LibraryStatus aStatus);
  LibraryStatus GetPrevLibraryStatus() const;
  void SetAllTabPrevLibraryStatus(LibraryStatus aStatus);
  INT32 GetListBy() const;
  void SetListBy(INT32 aListBy);
  void SetAllTabListBy(INT32 aListBy) { mTab1Listby = aListBy; }
  // The current tab's list box, null before the lists exist.
  CListBox* CurrentListBox() const;

  CControlGrafixWnd* mParentWnd;
  CTabControl* mTabControl = nullptr;
  CTabControlStruct mTabControlStruct{};
  CPictureStruct mTitleBgNoTabStruct;
  CPictureBoxBase* mTitleBgNoTab = nullptr;
  CRect mTabControlRect{0, 0, 320, 60};
  AppId mAppId = EAppNone;
  UINT mCurrentLibraryDepth = 0;
  UINT mCurrentTab = 0;
  UINT mTabCount = 0;
  UNICHAR* mTabTexts[255] = {};
  std::vector<CListBox*> mListBoxVector;
  std::vector<UINT32> mListBoxIdVector;
  UINT32 mTabControlId = 0;
  CAsyncTimerContainer* mTContainer;
  bool mIsHidden = true;
  MLibraryObserver* mObserver;
  LibraryStatus mLibraryStatus1 = ETabAllBeforeListBy;
  LibraryStatus mLibraryStatus2 = ETabFavouritesDefaultCategory;
  LibraryStatus mLibraryStatus3 = ETabFavouritesDefaultCategory;
  LibraryStatus mPrevLibraryStatus1 = ETabAllBeforeListBy;
  LibraryStatus mPrevLibraryStatus2 = ETabFavouritesDefaultCategory;
  LibraryStatus mPrevLibraryStatus3 = ETabFavouritesDefaultCategory;
  INT32 mTab1Listby = -1, mTab2Listby = -1, mTab3Listby = -1;
  COptionWnd* mOptionWnd = nullptr;
  CListBox* mListBox = nullptr;
  CDialogBox* mDialog = nullptr;
  CLibraryListWndPMP* mLibraryListWndPMP = nullptr;
  CLibraryListWndEbook* mLibraryListWndEbook = nullptr;
  UNICHAR* mSubTitleText = nullptr;
  bool mIsTabHidden = true;
  bool mWndHiddenByListWnd = false;
  CListBox* mPopupListBox = nullptr;
  CPopupWnd* mPopupWnd = nullptr;
  UINT32 mCurrentIndex = 0;
  UNSIGNED mLibHiddenInterval = kLibHiddenInterval;
  UINT32 mCtrlId = 0;
  CPictureBoxBase* mpBgImage = nullptr;
  INT32 mListOption = 0;
  CListBox* mSelectListBox = nullptr;
  UNICHAR* mpCurrentSelectedCategory = nullptr;
  bool mSelectMode = false;

 protected:
  void Report(LibraryEvent aEvent);
  void StartLibTimer() { CAsyncTimer::ResetTimer(mLibHiddenInterval, 0, NU_ENABLE_TIMER); }
  void StopLibTimer() { CAsyncTimer::ResetTimer(mLibHiddenInterval, 0, NU_DISABLE_TIMER); }
  // A warning, confirmation or question of this window, 3 s, answered here.
  INT32 OpenDialog(DialogType aType, CmdBarType aBar, const UNICHAR* aText);
  // Select mode's list: five rows of 26 under the tabs, the full width, a scroll bar of its own
  // and rows drawn once the whole page is ready.
  static constexpr UINT32 kSelectRowsPerPage = 5;
  static constexpr INT32 kSelectRowHeight = 26;
  CListBoxInfo SelectListInfo();
  // Select mode ends: its command bar goes and its state is cleared; false when the library
  // was not in select mode.
  bool EndSelectMode(CCommandBar*& aCmdBar, bool& aCardFileAmong);

 private:
  bool TakeSweep(const rsEvent* pEvent, INT32 aCommand);
  LibraryStatus& StatusOf(UINT aTab);
  LibraryStatus& PrevStatusOf(UINT aTab);
  void FreeTabs();
};

// The text of a player text id in the phone's language, as a wide string.
std::u16string PmpText(ENUM_LPMP aId);
std::u16string CommonDlgText(ENUM_LCommon aId);
