// The setting handlers of the settings pages: the common base that owns the value popup, routes
// the page's keys to it and turns its reports into the page's, and one handler per application
// that opens the popup of a chosen row (a radio list of the row's choices, or the brightness
// spin) with the stored value marked, and stores the user's pick in the application's settings
// table as soon as the popup reports it saved.

#pragma once

#include <memory>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/popup_wnd.h"
#include "Apps/Common/inc/setting_rows.h"
#include "Apps/Common/inc/spin_control.h"

enum SettingPageEvent : INT32 {
  ESettingPopupItemValueChanged = 0,
  ESettingPopupContextSaved = 1,
  ESettingPopupSavedAndClosed = 2,
  ESettingPopupCancelAndClosed = 3,
  ESettingPopupWndOpened = 4,
  ESettingPopupWndClosed = 5,
  ESettingWndOpened = 6,
  ESettingWndClosed = 7,
  ESettingSysIndicator = 8,
};

// A value popup goes: its brightness spin, its list and its window, each left null.
void DeleteValuePopup(CSpinControl*& aSpin, CListBox*& aList, CPopupWnd*& aPopup);

class MSettingHandlerObserver {
 public:
  virtual void HandleSettingHandlerEvent(SettingPageEvent aEvent, INT32 aParentIndex, INT32 aChildIndex) = 0;
  virtual ~MSettingHandlerObserver() = default;
};

class CSettingHandlerBase : public MPopupWndObserver {
 public:
  CSettingHandlerBase(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver);
  ~CSettingHandlerBase() override;
  CSettingHandlerBase(const CSettingHandlerBase&) = delete;
  CSettingHandlerBase& operator=(const CSettingHandlerBase&) = delete;

  void HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) override;
  virtual void DoNextOperation(UINT32 aTabIndex, UINT32 aParentItemIndex) = 0;
  virtual void DoRefreshItem(INT32 aParentIndex, INT32 aChildIndex) = 0;

  void SetListBox(CListBox* aListBox) { mListBox = aListBox; }
  void ParentItemSelected(UINT32 aTabIndex, UINT32 aParentItemIndex) {
    DoNextOperation(aTabIndex, aParentItemIndex);
  }
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);

  CPopupWnd* mPopupWnd = nullptr;
  CListBox* mPopupListBox = nullptr;
  CControlGrafixWnd* mParentWnd;
  MSettingHandlerObserver* mObserver;
  CListBox* mListBox = nullptr;
  bool mPopupOpended = false;
  INT32 mCurrentTabIndex = 0;
  CSpinControl* mSpinControl = nullptr;
  UINT8 mDlgOpened = 0;

 protected:
  // The previous popup and what it held, gone.
  void DeletePopup();
  void Report(SettingPageEvent aEvent, INT32 aParentIndex, INT32 aChildIndex);
};

// What the six handlers share: the popup of a row of their page's rows, and the store of a
// saved value. Each handler differs only in its rows, its soft keys and its list's scroll bar.
class CSettingHandlerRows : public CSettingHandlerBase {
 public:
  void DoNextOperation(UINT32 aTabIndex, UINT32 aParentItemIndex) override;
  void DoRefreshItem(INT32 aParentIndex, INT32 aChildIndex) override;
  CSettingRows& Rows() { return *mRows; }

 protected:
  CSettingHandlerRows(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver,
                      std::unique_ptr<CSettingRows> aRows, UINT32 aCmdBar, ListScrollBarType aScrollBar);

 private:
  void OpenList(INT32 aRow);
  void OpenBrightness(INT32 aRow);

  std::unique_ptr<CSettingRows> mRows;
  UINT32 mCmdBar;
  ListScrollBarType mScrollBar;
};

class CSettingHandlerVideo : public CSettingHandlerRows {
 public:
  CSettingHandlerVideo(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver);
};

class CSettingHandlerMusic : public CSettingHandlerRows {
 public:
  CSettingHandlerMusic(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver);
};

class CSettingHandlerAlbum : public CSettingHandlerRows {
 public:
  CSettingHandlerAlbum(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver);
};

class CSettingHandlerEbook : public CSettingHandlerRows {
 public:
  // aEbookSettings: the documents application's live record, or null (the table then).
  CSettingHandlerEbook(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver,
                       CEbookSettings* aEbookSettings, bool aCanReflow = true);
  CEbookSettings* mEbookSettings;
};

class CSettingPage;

class CSettingHandlerCamera : public CSettingHandlerRows {
 public:
  CSettingHandlerCamera(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver,
                        CSettingPage* aSettingPage);
  CSettingPage* mSettingPage;
};

class CSettingHandlerCamcorder : public CSettingHandlerRows {
 public:
  CSettingHandlerCamcorder(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver,
                           CSettingPage* aSettingPage, CControlGrafixWnd* aCameraWnd);
  CSettingPage* mSettingPage;
  CControlGrafixWnd* mCameraWnd;
};
