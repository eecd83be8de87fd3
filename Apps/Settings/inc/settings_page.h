// The main settings page: seven tabs ("Light" to "PMP reset") with one list each, the value
// popups of the Light, Display and USB tabs and what a saved value drives at once (the LCD
// control task's backlight times, the panel's brightness, the touch-pad light, the TV
// standard, the USB mode), the applications' own settings pages, the memory pages, the card
// format and the PMP reset behind the phone password. It owns every window that opens over it
// and hands each key to the one on top.

#pragma once

#include <vector>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/app_interface.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/number_control.h"
#include "Apps/Common/inc/option_wnd.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/popup_wnd.h"
#include "Apps/Common/inc/setting_page.h"
#include "Apps/Common/inc/spin_control.h"
#include "Apps/Common/inc/tab_control.h"
#include "base/types.h"

class GSettingDB;
class MusicDB;
class AlbumDB;
class FileViewerDB;
class FileManager;
class CSettingsMemory;
class CSettingsMemoryStatus;
class CSettingsMemoryDetail;

enum MainSettingPageEvent : INT32 {
  EMainSettingPopupItemValueChanged = 0,
  EMainSettingPopupContextSaved = 1,
  EMainSettingPopupSavedAndClosed = 2,
  EMainSettingPopupCancelAndClosed = 3,
  EMainSettingPopupWndOpened = 4,
  EMainSettingPopupWndClosed = 5,
  EMainSettingWndOpened = 6,
  EMainSettingWndClosed = 7,
};

class MSettingsPageObserver {
 public:
  virtual void HandleSettingsPageEvent(rsEvent* pEvent, MainSettingPageEvent aEvnet, INT32 aTabIndex,
                                       INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                                       UNICHAR* aAdditionalText, INT32 aMainCmd, INT32 aSubCmd) = 0;
  virtual ~MSettingsPageObserver() = default;
};

enum SettingsTapPage : UINT32 {
  TSettingLight = 0,
  TSettingDisplay = 1,
  TSettingApplications = 2,
  TTutorialPage = 3,
  TUsbSettings = 4,
  TSettingMemory = 5,
  TSettingPmpReset = 6,
  NumofTapPage = 7,
};

enum SettingsDialog : INT32 {
  ESettingsDlgFormat = 0,
  ESettingsDlgFormatting = 1,
  ESettingsDlgFormatCompleted = 2,
  ESettingsDlgClearAll = 3,
  ESettingsDlgClearMultiple = 4,
  ESettingsDlgClearSelected = 5,
  ESettingsDlgClearing = 6,
  ESettingsDlgClearCompleted = 7,
  ESettingsDlgPMPReset = 8,
  ESettingsDlgPMPResetting = 9,
  ESettingsDlgPMPResetComplete = 10,
};

// The answers of the page's questions (the dialogs' soft-key op codes).
inline constexpr INT16 kSettingsEIDOK = 1;
inline constexpr INT16 kSettingsEIDYES = 6;
inline constexpr INT16 kSettingsEIDNO = 7;

// The phone password guards the destructive functions. Without a password from the modem side
// there is nothing a typed one can equal.
bool SettingsPasswordMatches(const char* aTyped);

class CSettingsPage : public CControlGrafixWnd,
                      public MTabObserver,
                      public MListBoxObserver,
                      public MPopupWndObserver,
                      public MSettingPageObserver,
                      public MDialogWndObserver,
                      public MOptionWndObserver,
                      public MNumberCtrlObserver {
 public:
  CSettingsPage(CControlGrafixWnd* aParentWnd, MSettingsPageObserver* aObserver, CAsyncTimerContainer* aTContainer);
  ~CSettingsPage() override;

  // 1 without building anything for another application than the settings.
  UINT8 CreateSettingWnd(AppId aAppId);
  void InitSettingsPage();
  void CreateListBoxWnd();
  void SetListBox(CListBox* aListBox) { mListBox = aListBox; }
  void DrawSampleText();
  bool IsHidden() const { return mIsHidden; }
  // The page in front again and drawn whole (after a tab change or a window over it went).
  void Redraw();

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  INT32 GrafixExitProc(TK_WINDOW aWnd) override;
  void NumberControlEvent(char* aValue, NumCtrlEvent aCtrlEvent) override;
  void TabChanged(INT32 aIndex, bool aUpdateFlag) override;
  void ListBoxKeyClicked(ListBoxEvent aListBoxEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                         UNICHAR* aAdditionalText, INT32 aCmd, UINT32 aItemId) override;
  void HandlePopupWndEvent(PopupWndEvent aPopupWndEvent, INT32 aItemIndex, void* aData) override;
  void HandleSettingPageEvent(rsEvent* pEvent, SettingPageEvent aEvent, INT32 aTabIndex, INT32 aParentIndex,
                              INT32 aChildIndex, UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aMainCmd,
                              INT32 aSubCmd) override;
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                            UNICHAR* aAdditionalText, INT32 aCmd) override;
  virtual void PopOptionWnd();

  // The memory pages, for the window's file notices.
  bool IsActiveMemoryStatus() const;
  void RefreshMemoryStatus();
  bool IsActiveMemoryCardDetails() const;
  void RefreshMemoryCardDetails();

  // ---- Row operations: the value popups and the pages and functions of the other tabs ----
  void DoNextOperation(UINT32 aTabIndex, UINT32 aParentItemIndex);
  void DoRefreshItem(INT32 aParentIndex, INT32 aValue);
  void HandlePopupEventHandling(rsEvent* pEvent, SettingPageEvent aEvnet, INT32 aTabIndex, INT32 aParentIndex,
                                INT32 aChildIndex);
  void SetSettingsValue(INT32 aTabIndex, INT32 aParentIndex, INT32 aChildIndex);
  void SetBrightness(UINT8 aLevel);
  void SetBacklightNormal(UNSIGNED aValue);
  void SetBacklightDimmed(UNSIGNED aValue);
  void SetMassStorage(UNSIGNED aValue);
  void notifyUsbSettingsChange();
  UINT8 GetTouchPadLightStatus();
  void SetupDialogBox(SettingsDialog aDialog);
  void PMPReset();

  CControlGrafixWnd* mParentWnd;
  CTabControl* mTabControl = nullptr;
  CTabControlStruct mTabControlStruct{};
  CRect mTabControlRect;
  AppId mAppId = EAppNone;
  UINT32 mCurrentTab = 0;
  UINT32 mTabCount = 0;
  UNICHAR* mTabTexts[NumofTapPage] = {};
  std::vector<CListBox*> mSettingListBoxVector;
  std::vector<UINT32> mSettingListBoxIdVector;
  UINT32 mTabControlId = 0;
  CTRL* mTextSample = nullptr;
  UINT32 mTextSampleId = 0;
  CAsyncTimerContainer* mTContainer;
  bool mIsHidden = true;
  MSettingsPageObserver* mObserver;
  bool mListBoxRefreshFlag = false;
  UINT32 mCurrentIndex = 0;
  GSettingDB* mSettingsSettingDB = nullptr;
  CSettingPage* mVideoSettingPage = nullptr;
  CSettingPage* mMusicSettingPage = nullptr;
  CSettingPage* mAlbumSettingPage = nullptr;
  CSettingPage* mEbookSettingPage = nullptr;
  CSettingPage* mCameraSettingPage = nullptr;
  CSettingPage* mCamcoderSettingPage = nullptr;
  CPopupWnd* mPopupWnd = nullptr;
  CListBox* mPopupListBox = nullptr;
  CListBox* mListBox = nullptr;
  INT32 mCurrentTabIndex = 0;
  CSpinControl* mSpinControl = nullptr;
  CSettingsMemory* mSettingsMemory = nullptr;
  CAppInterface* mAppInterface = nullptr;
  INT32 mFormatDlg = 0;
  INT32 mResettingDlg = 0;
  SettingsDialog dialogCmd = ESettingsDlgFormat;
  FileManager* mFileMgr = nullptr;
  MusicDB* mMusicDB = nullptr;
  AlbumDB* mAlbumDB = nullptr;
  FileViewerDB* mFileViewerDB = nullptr;
  CSettingsMemoryStatus* mSettingsMemoryStatus = nullptr;
  CSettingsMemoryDetail* mSettingsMemoryDetail = nullptr;
  CNumberControl* mNumberControl = nullptr;
  UNICHAR mPMPReset[255] = {};
  UINT8 mBrightness = 0;
  UINT32 mCtrlId = 0;
  CPictureBoxBase* mpBgImage = nullptr;
  COptionWnd* mOptionWnd = nullptr;

 private:
  CListBox* CurrentList() const;
  void FillList(CListBox* aList, UINT32 aTab);
  void Report(rsEvent* pEvent, MainSettingPageEvent aEvent);
  void DeleteValuePopup();
  void OpenListPopup(UINT32 aTab, UINT32 aRow);
  void OpenBrightnessPopup();
  void RestoreBrightness();
  void OpenApplicationPage(UINT32 aRow);
  void MemoryOperation(UINT32 aRow);
  void FormatMemoryCard();
  void ResetPhone();
  void RestartPhone();
  INT32 Dialog(DialogType aType, CmdBarType aBar, const std::u16string& aText);
  void DeleteWaitingDialog(INT32& aId);
  bool mReleased = false;
};
