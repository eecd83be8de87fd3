// The option window: the panel by its contents, keys to the list or the jump menu, the reports
// and the application switch.

#include "Apps/Common/inc/option_wnd.h"

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "base/key_events.h"
#include "Apps/Common/inc/text_table.h"
#include "GLib/bmp_holder.h"
#include "Settings/setting_manager.h"
#include "base/DBGUTL/debug.h"
#include "drivers/video/screen_manager.h"
#include "base/panic.h"

struct COptionWnd::Layout {
  IMAGE_INDEX panel;
  UINT32 height;
  SCREEN_EFFECT slideIn, slideOut;
  CRect jumpMenu;
};

namespace {

constexpr UINT16 kDocuments = EAppEbookViewer;
constexpr INT32 kLowBatteryShownMs = 1000;

}  // namespace

const COptionWnd::Layout& COptionWnd::PanelLayout() const {
  static const Layout kBoth{BMP_IMG_QUICK_MENU_JUMPPOPUP_BG, 196, OPTION_POPUP_SLIDE_DOWN,
                            OPTION_POPUP_SLIDE_UP, CRect(6, 147, 308, 44)};
  static const Layout kListOnly{BMP_IMG_QUICK_MENU_POPUP_BG, 153,
                                OPTION_POPUP_WITHOUT_JUMP_SLIDE_DOWN,
                                OPTION_POPUP_WITHOUT_JUMP_SLIDE_UP, CRect()};
  static const Layout kJumpOnly{BMP_IMG_QUICK_MENU_JUMPPOPUP_BG_S, 64,
                                OPTION_POPUP_WITHOUT_LIST_SLIDE_DOWN,
                                OPTION_POPUP_WITHOUT_LIST_SLIDE_UP, CRect(6, 15, 308, 44)};
  if (mHasList && mNeedJumpMenu) return kBoth;
  return mHasList ? kListOnly : kJumpOnly;
}

// A window with a list carries the indicator bar.
COptionWnd::COptionWnd(BOOL aHasList, BOOL aNeedJumpMenu, CAsyncTimerContainer* aTContainer)
    : CControlGrafixWnd(aHasList),
      CAsyncTimer(aTContainer),
      mHasList(aHasList),
      mNeedJumpMenu(aNeedJumpMenu),
      mTContainer(aTContainer) {}

COptionWnd::~COptionWnd() {
  delete mOptBGPic;
  delete mJumpMenu;
  delete mBGPic;
  if (mHiddenInterval != 0 && mIsTimeCreated) {
    StopTimer();
    DeleteTimer();
  }
}

TK_WINDOW COptionWnd::CreateWindow(bool aDrawBGFlag, CControlGrafixWnd* aMainWnd, UINT16 aAppID,
                                   MOptionWndObserver* aObserver) {
  mMainWnd = aMainWnd;
  mAppID = aAppID;
  mObserver = aObserver;
  mDrawBGFlag = aDrawBGFlag;
  CControlGrafixWnd::CreateWindow(aMainWnd, APPLICATION, u"Option Window", 0, 0, kScreenWidth,
                                  kScreenHeight, 0, 0);
  mWindow->cBack = mWindow->wBack = 0xF81F;
  mWindow->wAttrib &= ~HIDEATTR;
  WIND_Order_Windows(mWindow);
  TK_Set_Focus(mWindow);

  const Layout& layout = PanelLayout();
  mOptBGPic = new CPictureBoxBase(this);
  mOptBGPic->SetData(layout.panel, 5, 0, 310, static_cast<INT32>(layout.height));
  mOptBGPic->PrepareControl(static_cast<INT32>(GetCTLID(TRUE)));
  if (mNeedJumpMenu) {
    mJumpMenu = new CJumpMenu(mWindow, this, this, this, mTContainer,
                              static_cast<UINT8>(mHasList ? 1 : 0));
    mJumpMenu->SetData(layout.jumpMenu, aAppID);
    mJumpMenu->PrepareControl();
  }
  if (mHiddenInterval != 0) {
    CAsyncTimer::CreateTimer("CtrlTimer", mHiddenInterval, 0, NU_DISABLE_TIMER);
    mIsTimeCreated = true;
  }
  DisableSoundOnVerticalSweep();
  return mWindow;
}

void COptionWnd::ResetHideTime(UNSIGNED aHiddenInterval) {
  if (aHiddenInterval != 3000 && aHiddenInterval != 5000 && aHiddenInterval != 7000 &&
      aHiddenInterval != 10000) {
    return;
  }
  mHiddenInterval = aHiddenInterval;
  if (!mIsTimeCreated) {
    CAsyncTimer::CreateTimer("CtrlTimer", aHiddenInterval, 0, NU_DISABLE_TIMER);
    mIsTimeCreated = true;
  } else {
    CAsyncTimer::StopTimer();
    CAsyncTimer::ResetTimer(aHiddenInterval, aHiddenInterval, NU_DISABLE_TIMER);
  }
  DBG_LINE(KGRAFIX, "COptionWnd::HiddenTimeReset() : Reset Hide time = %d",
           static_cast<int>(aHiddenInterval));
}

void COptionWnd::StopCountdown() {
  if (mHiddenInterval == 0 || !mIsTimeCreated) return;
  CAsyncTimer::StopTimer();
}

void COptionWnd::RestartCountdown() {
  if (mHiddenInterval == 0 || !mIsTimeCreated) return;
  CAsyncTimer::StopTimer();
  CAsyncTimer::ResetTimer(mHiddenInterval, 0, NU_DISABLE_TIMER);
  CAsyncTimer::StartTimer();
}

void COptionWnd::InitOptionWnd(CListBox* aListBox) {
  if (mDrawBGFlag && mBGPic == nullptr && mMainWnd != nullptr) {
    mBGPicId = mMainWnd->GetCTLID(TRUE);
    mBGPicStruct = CPictureStruct{BMP_IMG_01_WIDGET_POPUP_BACKGROUND, 0, 0, kScreenWidth,
                                  kScreenHeight};
    mBGPic = new CPictureBoxBase(mMainWnd);
    mBGPic->SetAndPrepare(&mBGPicStruct, static_cast<INT32>(mBGPicId));
  }
  mListBox = aListBox;
  const Layout& layout = PanelLayout();
  mOptWndHeight = layout.height;

  CControlGrafixWnd* port = mMainWnd != nullptr ? mMainWnd : this;
  port->SaveScrPort();
  if (mBGPic != nullptr) {
    mBGPic->ShowControl();
    mBGPic->DrawControl();
  }
  TheScreenManager.SetEffect(layout.slideIn);
  WIND_Order_Windows(mWindow);
  TK_Set_Focus(mWindow);
  CGrafixWnd::PaintWindow();
  if (mListBox != nullptr) RegisterControl(static_cast<INT32>(GetCTLID(TRUE)), mListBox);
  if (mJumpMenu != nullptr) RegisterControl(static_cast<INT32>(GetCTLID(TRUE)), mJumpMenu);
  if (mListBox != nullptr) {
    mListBox->DrawListBox(true);
    UpdateSysIndicator();
  } else {
    CTRL_Paint_Controls(mWindow);
    CGrafixWnd::ShowWindow(nullptr);
  }
  port->RestoreScrPort();

  if (mListBox == nullptr && mJumpMenu != nullptr) {
    mSelectListBox = false;
    mSelectJumpMenu = true;
  }
  mIsHidden = false;
  RestartCountdown();
}

INT32 COptionWnd::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (mIsHidden) return EKeyConsumed;
  RestartCountdown();
  SoundProc(pEvent, aCommand);
  if (pEvent->eventType == tkeyClick && pEvent->eventButtons == EKEYCENTER) {
    if (mSelectListBox && mListBox != nullptr) {
      mListBox->ControlProc(pEvent, aCommand, 0);
    } else if (mSelectJumpMenu && mJumpMenu != nullptr) {
      mJumpMenu->ControlProc(pEvent, aCommand, 0);
    }
    return EKeyConsumed;
  }
  if (CallControlProc(pEvent, aCommand) == EKeyConsumed) return EKeyConsumed;
  if (pEvent->eventType == tkeyClick &&
      (pEvent->eventButtons == EKEYUP || pEvent->eventButtons == EKEYDOWN ||
       pEvent->eventButtons == EKEYCPHALLSENSINGON)) {
    StopCountdown();
    HideWindow();
  }
  return EKeyConsumed;
}

void COptionWnd::ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                                   UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd,
                                   UINT32) {
  if (mSelectJumpMenu) {
    if (mJumpMenu != nullptr) mJumpMenu->ArrowToggle(FALSE);
    SaveScrPort();
    CGrafixWnd::PaintWindow();
    RestoreScrPort();
    mSelectJumpMenu = false;
    mSelectListBox = true;
    StopCountdown();
  }
  if (aEvent == EListBoxItemSelected) {
    // The owner hears the choice before the window's closing report.
    mOpDone = true;
    HidePanel();
    DBG_LINE(KGRAFIX, "[Option Window] ListBox selected : %d", static_cast<int>(aParentIndex));
    if (mObserver != nullptr) {
      mObserver->HandleOptionWndEvent(EOptionItemSelected, aParentIndex, aChildIndex, aItemText,
                                      aAdditionalText, aCmd);
    } else if (mMainWnd != nullptr) {
      mMainWnd->CommandProc(MASK_OPTION_PAGE, static_cast<UNSIGNED>(aParentIndex), nullptr, 0);
    }
    ReportClosing();
    return;
  }
  if (aEvent == EListBoxFocusChanged) mCurrentIndex = aParentIndex;
}

void COptionWnd::JumpMenuKeyClicked(INT32 aSelectedAppID) {
  if (mSelectListBox && mHasList) {
    SaveScrPort();
    CGrafixWnd::PaintWindow();
    RestoreScrPort();
  }
  mSelectListBox = false;
  mSelectJumpMenu = true;
  if (aSelectedAppID == -1) return;
  if (aSelectedAppID == EAppMax) {
    DBG_LINE(KGRAFIX, "[Option Window] App selection exceed max app count.");
    ASSERT(FALSE);
    return;
  }
  if (aSelectedAppID == mAppID) {
    HideWindow();
    return;
  }
  if (mAppID == EAppSetting && CAppInterface::IsLowBattery()) {
    UNICHAR* text = UTF8toUCS2_String(
        get_text(LDLG__SYS_BATTLOW, static_cast<UINT16>(TheSetting.GetData(DATA_LANGUAGE))));
    CAppInterface::RegisterAppDlg(nullptr, EDlgWarning, ECmdNone, text, kLowBatteryShownMs, EUMS_notconnect);
    delete[] text;
    HideWindow();
    return;
  }
  mOpDone = true;
  HideWindow();
  DBG_LINE(KGRAFIX, "Application jump from app[%d] to new app[%d]", static_cast<int>(mAppID),
           static_cast<int>(aSelectedAppID));
  const UINT8 jump[2] = {static_cast<UINT8>(mAppID), static_cast<UINT8>(aSelectedAppID)};
  CAppInterface::SendMessage(SUB_CMD_APP_JUMP, jump, sizeof jump);
}

void COptionWnd::TimerExpirationRoutineA(UNSIGNED) {
  CAsyncTimer::StopTimer();
  CAsyncTimer::ResetTimer(mHiddenInterval, 0, NU_DISABLE_TIMER);
  HideWindow();
}

void COptionWnd::HidePanel() {
  StopCountdown();
  if (mAppID == kDocuments && mObserver != nullptr)
    mObserver->HandleOptionWndEvent(EOptionSysIndicator, -1, -1, nullptr, nullptr, -1);
  if (mIsHidden) return;
  mIsHidden = true;
  if (mListBox != nullptr) mListBox->HideListBox();
  if (mBGPic != nullptr) mBGPic->HideControl();
  TheScreenManager.SetEffect(PanelLayout().slideOut);
  CControlGrafixWnd::HideWindow();
}

void COptionWnd::ReportClosing() {
  if (mObserver == nullptr) return;
  mObserver->HandleOptionWndEvent(mOpDone ? EOptionWndClosed : EOptionWndCanceled, -1, -1,
                                  nullptr, nullptr, -1);
}

void COptionWnd::HideWindow() {
  HidePanel();
  ReportClosing();
}

void COptionWnd::UnHideWindow() {
  if (!mIsHidden) return;
  CControlGrafixWnd* port = mMainWnd != nullptr ? mMainWnd : this;
  port->SaveScrPort();
  if (mBGPic != nullptr) {
    mBGPic->ShowControl();
    mBGPic->DrawControl();
  }
  port->RestoreScrPort();
  if (mListBox != nullptr) {
    mListBox->SetFocus(static_cast<UINT32>(mCurrentIndex));
    mListBox->DrawListBox(true);
  }
  TheScreenManager.SetEffect(PanelLayout().slideIn);
  CControlGrafixWnd::UnHideWindow(true);
  mIsHidden = false;
  mOpDone = false;
  RestartCountdown();
}

COptionWnd* OpenJumpMenuOnly(bool aDrawBGFlag, CControlGrafixWnd* aMainWnd, UINT16 aAppID,
                             MOptionWndObserver* aObserver, CAsyncTimerContainer* aTContainer) {
  auto* window = new COptionWnd(FALSE, TRUE, aTContainer);
  window->CreateWindow(aDrawBGFlag, aMainWnd, aAppID, aObserver);
  window->InitOptionWnd(nullptr);
  return window;
}
