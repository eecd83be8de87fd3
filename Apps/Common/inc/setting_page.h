// The settings page that the video, music, album, documents, camera and camcorder applications
// open over their window: one tab titled with the application's settings title, a list of the
// settings with their current values, the value popups of the application's setting handler,
// and the page's closing on the down key, a left-to-right sweep, or after 3 seconds without a
// key (unless a popup or a dialog is up). Its owner hears what happens through
// MSettingPageObserver and deletes it; the page never deletes itself.

#pragma once

#include <vector>

#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/scroll_bar.h"
#include "Apps/Common/inc/setting_handler.h"
#include "Apps/Common/inc/tab_control.h"

class MSettingPageObserver {
 public:
  virtual void HandleSettingPageEvent(rsEvent* pEvent, SettingPageEvent aEvent, INT32 aTabIndex,
                                      INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                                      UNICHAR* aAdditionalText, INT32 aMainCmd, INT32 aSubCmd) = 0;
  virtual ~MSettingPageObserver() = default;
};

inline constexpr INT32 kSettingHiddenInterval = 3000;

// The list boxes of a settings screen's tabs leave aWnd: each is deregistered under its id and
// deleted, and both vectors are emptied.
void ReleaseTabLists(CControlGrafixWnd* aWnd, std::vector<CListBox*>& aLists, std::vector<UINT32>& aIds);

class CSettingPage : public CControlGrafixWnd,
                     public CAsyncTimer,
                     public MTabObserver,
                     public MListBoxObserver,
                     public MSettingHandlerObserver {
 public:
  CSettingPage(CControlGrafixWnd* aParentWnd, MSettingPageObserver* aObserver, CAsyncTimerContainer* aTContainer);
  ~CSettingPage() override;

  void SetEbookSettings(CEbookSettings* aEbookSettings);
  // 0 when the window is built, 1 for an application without a settings page.
  UINT8 CreateSettingWnd(AppId aAppId);
  void InitSettingPage(BOOL aTimeFlag);
  void HideWindow();
  void UnHideWindow();
  bool IsHidden() const { return mIsHidden; }
  void StartSettingTimer();
  void StopSettingTimer();
  void Set_SettingExitKeyBlock(BOOL aBlock) { SettingExitKeyBlock = aBlock != FALSE; }
  BOOL Get_SettingExitKeyBlock() const { return SettingExitKeyBlock ? TRUE : FALSE; }
  UINT8 GetCurrentAppId() const { return mAppId; }
  INT32 GetCurrentTabIndex() const { return mCurrentTab; }

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  INT32 GrafixExitProc(TK_WINDOW aWnd) override;
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  void TabChanged(INT32 aIndex, bool aUpdateFlag) override;
  void ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                         UNICHAR* aAdditionalText, INT32 aCmd, UINT32 aItemId) override;
  void HandleSettingHandlerEvent(SettingPageEvent aEvent, INT32 aParentIndex, INT32 aChildIndex) override;
  void SoundOnSweepLeftToRight() override;

  CControlGrafixWnd* mParentWnd;
  MSettingPageObserver* mObserver;
  CAsyncTimerContainer* mTContainer;
  UINT8 mAppId = 255;
  INT32 mTabCount = 0;
  INT32 mCurrentTab = 0;
  std::vector<UNICHAR*> mTabTexts;
  CTabControl* mTabControl = nullptr;
  CTabControlStruct mTabControlStruct{};
  UINT32 mTabControlId = 0;
  CRect mTabControlRect;
  std::vector<CListBox*> mSettingListBoxVector;
  std::vector<UINT32> mSettingListBoxIdVector;
  UINT32 mCurrentIndex = 0;
  CSettingHandlerBase* mSettingHandler = nullptr;
  bool mPopupOpened = false;
  bool mListBoxRefreshFlag = false;
  INT32 mHiddenInterval = kSettingHiddenInterval;
  bool mTimeFlag = true;
  bool mIsHidden = true;
  bool mKeyBlocking = false;
  bool SettingExitKeyBlock = false;
  bool mStopCameraTimeFlag = false;
  CEbookSettings* mEbookSettings = nullptr;
  // The rows and values of the page's application (they own its settings tables).
  CSettingRows* mRows = nullptr;
  CPictureBoxBase* mpBgImage = nullptr;
  UINT32 mCtrlId = 0;
  CScrollBarBio* mpMainScroll = nullptr;

 private:
  bool IsCameraPage() const { return mAppId == EAppCamera || mAppId == EAppCamcorder; }
  bool Timed() const { return !mTimeFlag; }
  void CreateHandler();
  void CreateListBoxWnd();
  CListBox* CurrentList() const;
  void Report(rsEvent* pEvent, SettingPageEvent aEvent, INT32 aTab, INT32 aParent, INT32 aChild);
  // The down key and the left-to-right sweep close the page alike.
  void CloseByKey(rsEvent* pEvent, const char* aLog);
  void Release();
  bool mReleased = false;
};
