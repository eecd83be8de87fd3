// The applications' option menu: a panel that slides down over the dimmed application window
// with an option list, a jump menu (application icons for switching straight to another
// application), or both. It reports the chosen option to its owner, hides after a selection,
// a cancel key or an idle time, and turns a jump into an application switch request.

#pragma once

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/jump_menu.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"

enum OptionWndEvent {
  EOptionWndOpened = 0,
  EOptionWndClosed = 1,
  EOptionItemSelected = 2,
  EOptionWndCanceled = 3,
  EOptionSysIndicator = 4,
};

class MOptionWndObserver {
 public:
  virtual void HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex,
                                    INT32 aChildIndex, UNICHAR* aItemText,
                                    UNICHAR* aAdditionalText, INT32 aCmd) = 0;
  virtual ~MOptionWndObserver() = default;
};

// The owner's window command of a list selection without an observer; the sub command is the
// chosen row.
inline constexpr UNSIGNED MASK_OPTION_PAGE = 0x01000000;

class COptionWnd : public CControlGrafixWnd,
                   public CAsyncTimer,
                   public MListBoxObserver,
                   public MJumpMenuObserver {
 public:
  COptionWnd(BOOL aHasList, BOOL aNeedJumpMenu, CAsyncTimerContainer* aTContainer);
  ~COptionWnd() override;

  TK_WINDOW CreateWindow(bool aDrawBGFlag, CControlGrafixWnd* aMainWnd, UINT16 aAppID,
                         MOptionWndObserver* aObserver);
  // 3000, 5000, 7000 or 10000 ms; anything else is ignored.
  void ResetHideTime(UNSIGNED aHiddenInterval);
  void InitOptionWnd(CListBox* aListBox);
  void HideWindow();
  void UnHideWindow();
  bool IsHidden() const { return mIsHidden; }

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                         UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd,
                         UINT32 aItemId) override;
  void JumpMenuKeyClicked(INT32 aSelectedAppID) override;
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;

  CControlGrafixWnd* mMainWnd = nullptr;
  UINT16 mAppID = 0;
  MOptionWndObserver* mObserver = nullptr;
  BOOL mHasList;
  BOOL mNeedJumpMenu;
  CAsyncTimerContainer* mTContainer;
  CListBox* mListBox = nullptr;
  INT32 mCurrentIndex = 0;
  CJumpMenu* mJumpMenu = nullptr;
  bool mSelectListBox = true;
  bool mSelectJumpMenu = false;
  bool mDrawBGFlag = false;
  CPictureBoxBase* mBGPic = nullptr;
  UINT32 mBGPicId = 0;
  CPictureStruct mBGPicStruct{};
  CPictureBoxBase* mOptBGPic = nullptr;
  UINT32 mOptWndHeight = 0;
  UNSIGNED mHiddenInterval = 0;
  bool mIsTimeCreated = false;
  bool mIsHidden = true;
  bool mOpDone = false;

 private:
  struct Layout;
  const Layout& PanelLayout() const;
  void RestartCountdown();
  void StopCountdown();
  // Hiding without the closing report, and the report.
  void HidePanel();
  void ReportClosing();
};

// A new option window holding the jump menu alone, shown over aMainWnd: the Up key's
// application jump of the viewfinders and the settings pages.
COptionWnd* OpenJumpMenuOnly(bool aDrawBGFlag, CControlGrafixWnd* aMainWnd, UINT16 aAppID,
                             MOptionWndObserver* aObserver,
                             CAsyncTimerContainer* aTContainer = nullptr);
