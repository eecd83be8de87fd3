// The library's second-level list window: a full-screen check list of candidate files that
// opens over the player for the options that put several files into a playlist ("Add to
// Favourites" several, add from all files, add from another playlist). It asks for or makes the
// target playlist and adds the checked files while a waiting dialog with a Stop key shows. The
// library window under it hears of everything that concerns it.

#pragma once

#include <string>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/LibraryWnd.h"
#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/command_bar.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/label.h"
#include "Apps/Common/inc/option_wnd.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/popup_wnd.h"
#include "base/types.h"

class CAppInterface;

class CLibraryListWndPMP : public CControlGrafixWnd,
                           public MListBoxObserver,
                           public MOptionWndObserver,
                           public MPopupWndObserver,
                           public MDialogWndObserver {
 public:
  CLibraryListWndPMP(CControlGrafixWnd* aParentWnd, MLibraryListWndObserver* aObserver,
                     CAsyncTimerContainer* aTContainer);
  ~CLibraryListWndPMP() override;

  UINT8 CreateLibraryListWnd(INT32 aListWndOption);
  // aSubTitle: the category whose files are listed; aTargetCategory: the playlist that takes
  // them for the "from another playlist" option. Both stay the library's.
  void InitLibraryListWnd(AppId aAppId, INT32 aTabIndex, INT32 aListBy, UNICHAR* aMainTitle,
                          UNICHAR* aSubTitle, UNICHAR* aTargetCategory);
  void CreateListBoxWnd(UNICHAR* aText, UNICHAR* aSubText);
  void HideWindow();
  bool IsHidden() const { return mIsHidden; }
  void OpenAddToPopupWnd(int aSize, bool IsAddtoOther);
  // Hands the adding to the library, which runs it later from the player's task.
  void OpenAddingDialog(UNICHAR* pCategory);
  // Adds the checked rows to mCategory (a new default-named playlist when null).
  void DoAddingDialog();

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                         UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd,
                         UINT32 aItemId) override;
  void HandleOptionWndEvent(OptionWndEvent, INT32, INT32, UNICHAR*, UNICHAR*, INT32) override {}
  void HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) override;
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;

  CControlGrafixWnd* mParentWnd;
  MLibraryListWndObserver* mObserver;
  CAsyncTimerContainer* mTContainer;
  COptionWnd* mOptionWnd = nullptr;
  CListBox* mOptionListBox = nullptr;
  CListBox* mListListBox = nullptr;
  INT32 mListListBoxId = -1;
  bool mIsHidden = true;
  CLabel* mMainTitle = nullptr;
  AppId mAppId = EAppNone;
  INT32 mTabIndex = 0;
  INT32 mListBy = 0;
  CListBox* mPopupListBox = nullptr;
  CPopupWnd* mPopupWnd = nullptr;
  INT32 mListWndOption = 0;
  CCommandBar* mCmdBar = nullptr;
  UNICHAR* mMainTitleText = nullptr;
  UNICHAR* mSubTitleText = nullptr;
  bool mCategorySelectPopupOpened = false;
  INT32 mPopupItemIndex = -1;
  UNICHAR* mPopupItemText = nullptr;
  bool mAddOrDeleteDlgOpened = false;
  UNICHAR* mpCurrentSelectedCategory = nullptr;
  UNICHAR* mpTargetCategory = nullptr;
  UNICHAR* mCategory = nullptr;
  INT32 mOpCompletionDialogID = -1;
  UINT32 mCtrlId = 0;
  CPictureBoxBase* mpBgImage = nullptr;
  CPictureStruct mTitleBgNoTabStruct;
  CPictureBoxBase* mTitleBgNoTab = nullptr;
  bool mLibraryPlayListOperationDlgOpened = false;
  bool mLibraryPlayListOperationStop = false;

 private:
  bool Music() const { return mAppId == EAppMusicPlayer; }
  INT32 OpenDialog(DialogType aType, CmdBarType aBar, const std::u16string& aText);
  // The window goes out of sight and the library redraws its list.
  void CloseAndRefresh();
  void Report(LibraryListWndEvent aEvent);
  // The chosen playlist's name, kept while the adding is pending.
  std::u16string mChosen;
};
