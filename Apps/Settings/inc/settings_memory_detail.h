// The memory card detail page: the card's name, its size and its free space, built only while
// a card is present and built anew to refresh the figures.

#pragma once

#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/command_bar.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/tab_control.h"
#include "Apps/Settings/inc/settings_text.h"
#include "base/types.h"

class ExternalFileMgr;

// Bytes as the page shows them: up to 1,024 bytes 0, otherwise whole kilobytes, any remainder
// dropped.
UINT64 MemoryCardKilobytes(UINT64 aBytes);

class CSettingsMemoryDetail : public CControlGrafixWnd, public MTabObserver, public CSettingsTabHeader {
 public:
  static constexpr INT32 kCaptionChars = 32;
  static constexpr INT32 kValueChars = 30;

  CSettingsMemoryDetail(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer);
  ~CSettingsMemoryDetail() override;

  void CreateMemoryCardStatus();
  INT32 SetMemoryCardStatus();
  bool IsHidden() const { return mIsHidden; }
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void TabChanged(INT32, bool) override {}
  // "%d KB" of a size into aSize (at most kValueChars characters with the terminator).
  static void FileSize2String(UNICHAR* aSize, UINT64 aFileSize);

  CControlGrafixWnd* mParentWnd;
  CAsyncTimerContainer* mTContainer;
  bool mIsHidden = true;
  UNICHAR mNameText[kCaptionChars] = {};
  UNICHAR mMaximumText[kCaptionChars] = {};
  UNICHAR mAvailableText[kCaptionChars] = {};
  UNICHAR mMemoryCardName[kCaptionChars] = {};
  UNICHAR mFreeSize[kValueChars] = {};
  UNICHAR mImgSize[kValueChars] = {};
  CTRL* mBackground = nullptr;
  CTRL* mNameTitle = nullptr;
  CTRL* mMaximum = nullptr;
  CTRL* mAvailable = nullptr;
  CTRL* mMemSample = nullptr;
  CTRL* mMemSample2 = nullptr;
  CTRL* mMemSampleImg = nullptr;
  CCommandBar* mCmdBar = nullptr;
  ExternalFileMgr* mExternalFileMgr = nullptr;
};
