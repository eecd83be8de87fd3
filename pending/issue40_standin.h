// STAND-IN for the popup window (CPopupWnd), the spin control (CSpinControl) and the tab
// control (CTabControl) of the controls' own work (branch issue35), under their names, until
// they reach main: delete this file and its .cpp then, and include popup_wnd.h, spin_control.h
// and tab_control.h instead. Only what the settings pages call: a popup that hands its keys to
// its list (the centre key saves the focused row) or steps its spin value (up and down, the
// centre key saves it), the right key cancels; a tab strip that only draws its title.

#pragma once

#include <vector>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/async_timer.h"
#include "Apps/Common/inc/control_grafix_wnd.h"

enum PopupWndEvent {
  EPopupWndClosed = 0,
  EPopupItemValueChanged = 1,
  EPopupContextSaved = 2,
  EPopupSavedAndClosed = 3,
  EPopupCancelAndClosed = 4,
};

class MPopupWndObserver {
 public:
  virtual void HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) = 0;
  virtual ~MPopupWndObserver() = default;
};

enum SpinControlStyle : UINT8 { EBasicSpinStyle = 0, ESettingBrightnessSpinStyle = 7 };

class CSpinControl {
 public:
  CSpinControl(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer) : mParentWnd(aParentWnd) {
    (void)aTContainer;
  }
  virtual ~CSpinControl() = default;
  void SetData(CRect aRect, SpinControlStyle aStyle) {
    mControlRect = aRect;
    mSpinControlStyle = aStyle;
  }
  void SetInitValue(INT32 aValue) { mCurrentValue = aValue; }
  BOOL Up();
  BOOL Down();
  UINT32 GetCurrentValue() const { return static_cast<UINT32>(mCurrentValue); }

  CControlGrafixWnd* mParentWnd;
  CRect mControlRect;
  SpinControlStyle mSpinControlStyle = EBasicSpinStyle;
  INT32 mCurrentValue = 0;
};

class CPopupWnd : public CControlGrafixWnd, public MListBoxObserver {
 public:
  CPopupWnd(CControlGrafixWnd* aParentWnd, MPopupWndObserver* aObserver);
  ~CPopupWnd() override;
  void CreatePopupWnd(bool aDrawBGFlag, const UNICHAR* aTitleText, UINT32 aCmdBarType);
  void InitPopupWnd(CListBox* aListBox, CSpinControl* aSpinControl, bool isCheckPopupWnd);
  void HideWindow();
  bool IsHidden() const { return mIsHidden; }
  bool HasTitleBar() const { return mHasTitle; }
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                         UNICHAR* aAdditionalText, INT32 aCmd, UINT32 aItemId) override;

  CControlGrafixWnd* mParentWnd;
  MPopupWndObserver* mObserver;
  CListBox* mListBox = nullptr;
  CSpinControl* mSpinControl = nullptr;
  bool mHasTitle = false;
  bool mIsHidden = true;

 private:
  void Close(PopupWndEvent aEvent, INT32 aIndex);
};

struct _TabControlStruct {
  CControlGrafixWnd* mWnd;
  INT32 mItems;
  UNICHAR** mItemText;
  CRect mTabControlPosRect;
};
typedef _TabControlStruct CTabControlStruct;

class MTabObserver {
 public:
  virtual void TabChanged(INT32 aIndex, bool aChanged) = 0;
  virtual ~MTabObserver() = default;
};

class CTabControl : public MControlProc {
 public:
  CTabControl(CControlGrafixWnd* aWnd, MTabObserver* aObserver, bool aRotate)
      : mParentWnd(aWnd), mObserver(aObserver), mRotate(aRotate) {}
  void SetData(const CTabControlStruct& aData, UINT8 aIndex) {
    mTabControlStruct = aData;
    mCurrentIndex = aIndex;
  }
  void SetCurrentTab(INT32 aIndex) { mCurrentIndex = aIndex; }
  void PrepareControl() {}
  void DrawControl();
  KeyEventConsumed ControlProc(rsEvent*, INT32, INT32) override { return EKeyNotConsumed; }

  CControlGrafixWnd* mParentWnd;
  MTabObserver* mObserver;
  bool mRotate;
  INT32 mCurrentIndex = 0;
  CTabControlStruct mTabControlStruct{};
};
