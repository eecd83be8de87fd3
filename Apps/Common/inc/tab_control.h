// The tab header of the libraries, the settings pages and the memory screens: a 320 x 60
// background chosen by the current tab's place (single, first, middle, last) and the tab's
// title in its middle. Left and right move between tabs and tell the owner, which shows the
// new tab's page. The owner registers it as a control so that keys reach ControlProc.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"

struct _TabControlStruct {
  CControlGrafixWnd* mWnd;
  INT32 mItems;
  UNICHAR** mItemText;  // the owner's titles, one per tab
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
  // Background states: one tab, the first, the last, a middle one (also every wrapping tab).
  enum : UINT8 { ESingleTab = 0, EFirstTab = 1, ELastTab = 2, EMiddleTab = 3 };

  CTabControl(CControlGrafixWnd* aWnd, MTabObserver* aObserver, bool aRotate);
  ~CTabControl() override;
  CTabControl(const CTabControl&) = delete;
  CTabControl& operator=(const CTabControl&) = delete;

  void SetData(const CTabControlStruct& aData, UINT8 aIndex);
  void SetCurrentTab(INT32 aIndex) { mCurrentIndex = aIndex; }
  void PrepareControl();
  void DrawControl();
  void HideControl();
  void MoveLeft();
  void MoveRight();
  INT32 GetCurrentIndex() const { return mCurrentIndex; }
  KeyEventConsumed ControlProc(rsEvent* aEvent, INT32 aCommand, INT32 aResponse) override;

  CMultiToggleStruct mTabTogglePic{};
  CPictureBoxMultiToggle* mTabBG = nullptr;
  INT32 mCurrentIndex = 0;
  CTabControlStruct mTabControlStruct{};
  CRect mTextRect;
  CControlGrafixWnd* mParentWnd;
  UINT32 mCtrlID = 0;
  CTRL* mCtrl = nullptr;
  MTabObserver* mObserver;
  bool mIsTabHidden = false;
  bool mRotate;

 private:
  void CreateTabBG();
  void CreateTitle();
  UINT8 StateOf(INT32 aIndex) const;
  // The new tab's title drawn and the owner told.
  void Moved();
};
