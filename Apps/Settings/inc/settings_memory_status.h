// The memory status page: the size of the internal drive /a/, its free space, a bar of the
// used part and the space taken by images, videos, sounds and other files. The main settings
// page builds it anew whenever the figures must be refreshed.

#pragma once

#include <vector>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/progress_bar.h"
#include "Apps/Common/inc/tab_control.h"
#include "Apps/Settings/inc/settings_text.h"
#include "base/types.h"

class NandFileMgr;

// Bytes as the page shows them, in whole kilobytes: below 1,024 bytes 0, otherwise the next
// whole kilobyte at or above.
UINT64 MemoryStatusKilobytes(UINT64 aBytes);

class CSettingsMemoryStatus : public CControlGrafixWnd,
                              public MListBoxObserver,
                              public MTabObserver,
                              public CSettingsTabHeader {
 public:
  static constexpr INT32 kValueChars = 32;

  CSettingsMemoryStatus(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer);
  ~CSettingsMemoryStatus() override;

  void CreateSettingWnd();
  void InitSettingsMemoryStatus();
  void HideWindow();
  void UnHideWindow();
  bool IsHidden() const { return mIsHidden; }
  void SetListBox(CListBox* aListBox) { mListBox = aListBox; }
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  INT32 GrafixExitProc(TK_WINDOW aWnd) override;
  void ListBoxKeyClicked(ListBoxEvent, INT32, INT32, UNICHAR*, UNICHAR*, INT32, UINT32) override {}
  void TabChanged(INT32, bool) override {}

  CControlGrafixWnd* mParentWnd;
  std::vector<CListBox*> mSettingListBoxVector;
  std::vector<UINT32> mSettingListBoxIdVector;
  CListBox* mListBox = nullptr;
  CTRL* mTextSample = nullptr;
  CTRL* mTextSample2 = nullptr;
  CTRL* mMemSample = nullptr;
  CTRL* mMemSample2 = nullptr;
  CTRL* mMemSampleImg = nullptr;
  CTRL* mMemSampleVdo = nullptr;
  CTRL* mMemSampleSnd = nullptr;
  CTRL* mMemSampleOt = nullptr;
  UNICHAR mWFileSize[kValueChars] = {};
  UNICHAR mFreeSize[kValueChars] = {};
  UNICHAR mImgSize[kValueChars] = {};
  UNICHAR mVodSize[kValueChars] = {};
  UNICHAR mSndSize[kValueChars] = {};
  UNICHAR mOthSize[kValueChars] = {};
  UNICHAR mMaximumText[kValueChars] = {};
  UNICHAR mAvailableText[kValueChars] = {};
  CProgressBar* mProgressBar = nullptr;
  UINT64 mMemoryTotal = 0;
  UINT64 mMemoryAvailable = 0;
  NandFileMgr* mNandFileMgr = nullptr;
  CAsyncTimerContainer* mTContainer;
  bool mIsHidden = true;
  bool mListBoxRefreshFlag = false;
  UINT32 mCurrentIndex = 0;

 private:
  void BuildList();
  void MakeCaptions();
  void MakeFigures();
  bool mReleased = false;
};
