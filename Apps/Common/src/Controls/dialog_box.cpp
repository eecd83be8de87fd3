// The dialog box: its layouts by line count, the set-up of application and system dialogs, the
// window with its controls, keys, the auto-close timer and the close.

#include "Apps/Common/inc/dialog_box.h"

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/font_scope.h"
#include "base/key_events.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/key.h"
#include "base/panic.h"
#include "drivers/lcd/lcdc_task.h"

// Frame, text and soft-key rectangles by line count, with and without soft keys.
const CDlgRectStruct kDlgLayoutWithCmd[4] = {
    {CRect(5, 64, 310, 114), CRect(25, 93, 270, 46), CRect(5, 145, 310, 24)},
    {CRect(5, 49, 310, 144), CRect(25, 81, 270, 69), CRect(5, 160, 310, 24)},
    {CRect(5, 49, 310, 144), CRect(25, 65, 270, 94), CRect(5, 160, 310, 24)},
    {CRect(5, 38, 310, 166), CRect(25, 46, 270, 121), CRect(5, 171, 310, 24)},
};
const CDlgRectStruct kDlgLayoutNoCmd[4] = {
    {CRect(5, 64, 310, 114), CRect(25, 91, 270, 46), CRect(5, 145, 310, 24)},
    {CRect(5, 49, 310, 144), CRect(25, 81, 270, 69), CRect(5, 160, 310, 24)},
    {CRect(5, 49, 310, 144), CRect(25, 71, 270, 92), CRect(5, 160, 310, 24)},
    {CRect(5, 38, 310, 166), CRect(25, 51, 270, 120), CRect(5, 171, 310, 24)},
};

namespace {

// The widths application text is wrapped to: the plain message area, and the narrower one
// beside the USB icon.
constexpr rect rect_Normal_Dlg_Txt{25, 46, 270, 121};
constexpr rect rect_USB_Connect_Txt{108, 71, 268, 189};
constexpr INT32 kUsbTextX = 108, kUsbTextWidth = 197;
constexpr CPictureStruct kUsbIcon{static_cast<IMAGE_INDEX>(0), 28, 72, 80, 80};
constexpr UINT32 kMaxLineIndex = 3;
constexpr INT32 kSimpleLineChars = 30;
constexpr UINT16 kTextColour = 0xFFFF;

IMAGE_INDEX FramePicture(UINT32 lineIndex) {
  switch (lineIndex) {
    case 0:
      return BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_01;
    case 3:
      return BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_04;
    default:
      return BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_02;
  }
}

UINT32 ClampIndex(INT32 lines) {
  if (lines < 0) return 0;
  return lines > static_cast<INT32>(kMaxLineIndex) ? kMaxLineIndex : static_cast<UINT32>(lines);
}

// At most kDlgTextUnits - 1 units, always terminated.
void CopyText(UNICHAR* dst, const UNICHAR* src) {
  INT32 n = 0;
  for (; src != nullptr && n < kDlgTextUnits - 1 && src[n] != 0; ++n) dst[n] = src[n];
  dst[n] = 0;
}

bool ApActive() {
  UINT32 active = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
  return active == 1;
}

// The responses that close a dialog; the others are swallowed.
bool Closes(INT32 response) {
  switch (response) {
    case EIDOK:
    case EIDCANCEL:
    case EIDYES:
    case EIDNO:
    case EIDSTOP:
    case EIDSELECT:
    case EIDSNOOZE:
    case EIDHALLSEINGON:
    case EIDHALLSEINGOFF:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- Line counts ----

UINT32 DlgWrappedLineIndex(const UNICHAR* pText, INT32 aWidth) {
  CFontScope font(SS_20d);
  INT32 length = 0;
  while (pText[length] != 0) ++length;
  INT32 lines = 0, lineStart = 0, words = 0, word = 0;
  while (word <= length) {
    INT32 end = word;
    while (end < length && pText[end] != u' ' && pText[end] != u'\n') ++end;
    const INT32 width = end > lineStart ? TextWidth16(pText, lineStart, end - lineStart) : 0;
    if (width <= aWidth) {
      ++words;
      if (end >= length) break;
      if (pText[end] == u'\n') {
        ++lines;
        lineStart = end + 1;
        words = 0;
      }
      word = end + 1;
    } else if (words == 0) {
      // A word wider than the line stands alone; the next line begins where it ends.
      ++lines;
      lineStart = end;
      if (end >= length) break;
      word = end + 1;
    } else {
      // The word goes to the next line and is measured again there.
      ++lines;
      lineStart = word;
      words = 0;
    }
  }
  if (lineStart < length) ++lines;
  return ClampIndex(lines - 1);
}

UINT32 DlgSimpleLineIndex(const UNICHAR* pText) {
  INT32 lines = 0, run = 0;
  for (INT32 i = 0;; ++i) {
    if (pText[i] == u'\n' || pText[i] == 0) {
      lines += run / kSimpleLineChars;
      run = 0;
      if (pText[i] == 0) break;
      ++lines;
    } else {
      ++run;
    }
  }
  return ClampIndex(lines);
}

// ---- Set-up ----

CDialogBox::CDialogBox(CControlGrafixWnd* aParentWnd, MDialogWndObserver* aObserver,
                       MSysDialogWndObserver* aSysObserver)
    : CControlGrafixWnd(FALSE),
      CAsyncTimer(mMainTContainer),
      mParentWnd(aParentWnd),
      mObserver(aObserver),
      mSysObserver(aSysObserver) {}

void CDialogBox::SetCommon(DialogType aDlgType, CmdBarType aCmdType, const UNICHAR* pDlgText) {
  mDrawBGFlag = true;
  mDlgStruct.DialogType = aDlgType;
  mDlgStruct.mCmdType = aCmdType;
  if (mDlgStruct.mDlgText == nullptr) mDlgStruct.mDlgText = new UNICHAR[kDlgTextUnits];
  CopyText(mDlgStruct.mDlgText, pDlgText);
  mDlgStruct.mDlgAttrib = aCmdType == ECmdNone ? EDlgHasNoCmdBar : EDlgHasCmdBar;
  const CDlgRectStruct* table = HasCmdBar() ? kDlgLayoutWithCmd : kDlgLayoutNoCmd;
  for (int i = 0; i < 4; ++i) mDlgRect[i] = table[i];
}

void CDialogBox::SetData(DialogType aDlgType, CmdBarType aCmdType, const UNICHAR* pDlgText,
                         INT32 aAppDlgId, INT32 aDisplayTime, INT32 aState) {
  DBG_LINE(KGRAFIX, "[Dialog Box] SetData aDlgType: %d, aCmdType: %d", aDlgType, aCmdType);
  mUMSState = aState;
  SetCommon(aDlgType, aCmdType, pDlgText);
  mAppDlgId = aAppDlgId;
  mSysDlgEvent = 0;
  const rect& wrap = mUMSState != EUMS_notconnect ? rect_USB_Connect_Txt : rect_Normal_Dlg_Txt;
  mTextLineCnt = DlgWrappedLineIndex(mDlgStruct.mDlgText, wrap.Xmax - wrap.Xmin);
  const UNSIGNED time = static_cast<UNSIGNED>(aDisplayTime);
  if (aDlgType == EDlgQuestionTimelimit || (!HasCmdBar() && aDlgType != EDlgWaiting)) {
    CreateTimer("DialogTimer", time, 0, NU_DISABLE_TIMER);
  } else if (aDlgType == EDlgWaiting && !HasCmdBar() && mUMSState != EUMS_notconnect) {
    DBG_LINE(KGRAFIX, "mDlgStruct.DialogType == EDlgWaiting && mUMSState != EUMS_notconnect");
    CreateTimer("DialogTimer", kUsbDlgStepMs, 0, NU_DISABLE_TIMER);
  }
}

// The system texts come from the table or the modem side; they are kept to the buffer too.
void CDialogBox::SetSysData(DialogType aDlgType, CmdBarType aCmdType, const UNICHAR* pDlgText,
                            INT32 aSysDlgId, INT32 aSysDlgEvent) {
  DBG_LINE(KGRAFIX,
           "[Dialog Box] SetSysData aDlgType: %d, aCmdType: %d, aSysDlgId: %d, aSysDlgEvent: %d",
           aDlgType, aCmdType, static_cast<int>(aSysDlgId), static_cast<int>(aSysDlgEvent));
  SetCommon(aDlgType, aCmdType, pDlgText);
  mSysDlgId = aSysDlgId;
  mSysDlgEvent = aSysDlgEvent;
  mTextLineCnt = DlgSimpleLineIndex(mDlgStruct.mDlgText);
  if (aDlgType == EDlgQuestionTimelimit || (!HasCmdBar() && aDlgType != EDlgWaiting)) {
    CreateTimer("DialogTimer", kSysDlgAutoCloseMs, 0, NU_DISABLE_TIMER);
  }
}

void CDialogBox::WatchScreenSwitch(UNSIGNED aBoundMs) {
  mScreenSwitchBoundMs = aBoundMs;
  CreateTimer("DialogTimer", aBoundMs, 0, NU_DISABLE_TIMER);
}

bool CDialogBox::TimesOut() const {
  if (mScreenSwitchBoundMs != 0) return true;
  const INT32 type = mDlgStruct.DialogType;
  if (type == EDlgQuestionTimelimit) return true;
  if (type == EDlgWaiting) return mUMSState != EUMS_notconnect;
  return !HasCmdBar();
}

// ---- The window ----

TK_WINDOW CDialogBox::PrepareControl() {
  if (mWindow != nullptr) return mWindow;
  CreateWindow(nullptr, APPLICATION, u"DIALOG Window", 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  mWindow->cBack = kTransparent565;
  if (mDrawBGFlag) {
    delete mBGPic;
    mBGPic = new CPictureBoxBase(this);
    mBGPicId = static_cast<INT32>(GetCTLID(TRUE));
    mBGPicStruct =
        CPictureStruct{BMP_IMG_01_WIDGET_POPUP_BACKGROUND, 0, 0, kScreenWidth, kScreenHeight};
    mBGPic->SetAndPrepare(&mBGPicStruct, mBGPicId);
  }
  const DlgRectStruct& layout = Layout();
  mBgStruct = CPictureStruct{FramePicture(mTextLineCnt), layout.mRectWnd.mXPos,
                             layout.mRectWnd.mYPos, static_cast<INT32>(layout.mRectWnd.mWidth),
                             static_cast<INT32>(layout.mRectWnd.mHeight)};
  mDlgPicBg = new CPictureBoxBase(this);
  mDlgPicBg->SetAndPrepare(&mBgStruct, static_cast<INT32>(GetCTLID(TRUE)));
  if (mUMSState != EUMS_notconnect) DrawDBAIcon();

  const bool usb = mUMSState != EUMS_notconnect;
  const INT32 id = static_cast<INT32>(GetCTLID(TRUE));
  CTRL* text = TK_Create_Control(
      mWindow, CTEXT, nullptr, usb ? kUsbTextX : layout.mRectText.mXPos, layout.mRectText.mYPos,
      usb ? kUsbTextWidth : static_cast<INT32>(layout.mRectText.mWidth),
      static_cast<INT32>(layout.mRectText.mHeight), nullptr, inContent, id);
  if (text != nullptr) text->data = mDlgStruct.mDlgText;
  theCtrlSetUp.cBack = kTransparent565;
  theCtrlSetUp.cBackChangeFlag = 1;
  theCtrlSetUp.cFore = kTextColour;
  theCtrlSetUp.cForeChangeFlag = 1;
  theCtrlSetUp.addAttrib = CENTERED;
  theCtrlSetUp.font = SS_20d;
  TK_Control_Setup(mWindow, id);

  if (HasCmdBar()) {
    if (mCmdBar == nullptr) mCmdBar = new CCommandBar(this);
    mCmdBar->SetData(static_cast<CmdBarType>(mDlgStruct.mCmdType), layout.mRectCmd, ETextOSDBlack,
                     false);
    mCmdBar->PrepareControl();
    RegisterControl(kDlgCmdBarId, mCmdBar);
  }
  return mWindow;
}

void CDialogBox::DrawDBAIcon() {
  if (mDbIconToggle == nullptr) mDbIconToggle = new CPictureBoxToggle(this);
  DBG_LINE(KGRAFIX, "[Dialog Box] DrawDBAIcon");
  const bool connect = mUMSState == EUMS_connect;
  DBG_LINE(KGRAFIX, connect ? "[Dialog Box] mUMSState == EUMS_connect"
                            : "[Dialog Box] mUMSState == EUMS_disconnect");
  CToggleStruct toggle{};
  toggle.mImageIndex[0] =
      connect ? BMP_IMG_UMS_UMS_CONNECTING_ANI02 : BMP_IMG_UMS_UMS_DISCONNECTING_ANI02;
  toggle.mImageIndex[1] =
      connect ? BMP_IMG_UMS_UMS_CONNECTING_ANI01 : BMP_IMG_UMS_UMS_DISCONNECTING_ANI01;
  toggle.mXPos = kUsbIcon.mXPos;
  toggle.mYPos = kUsbIcon.mYPos;
  toggle.mWidth = kUsbIcon.mWidth;
  toggle.mHeight = kUsbIcon.mHeight;
  toggle.mID = static_cast<INT32>(GetCTLID(TRUE));
  toggle.mState = 1;
  mDbIconToggle->SetData(&toggle);
  mDbIconToggle->PrepareControl();
}

void CDialogBox::OpenDlg() {
  const bool powered = gBatteryLevel > 0 || (gExtBattConnStatus != 0 && gExtBatteryLevel > 0);
  if (ApActive() && powered) {
    UNSIGNED message = LCD_ON;
    const STATUS status = NU_Send_To_Queue(LCDC_GetQueue(), &message, 1, NU_SUSPEND);
    ASSERT(status == NU_SUCCESS);
  }
  SaveScrPort();
  ShowInFront();
  ShowWindow(nullptr);
  RestoreScrPort();
  NoOpenDlg();
}

void CDialogBox::NoOpenDlg() {
  if (!TimesOut()) return;
  if (mDlgStruct.DialogType == EDlgWaiting) {
    DBG_LINE(KGRAFIX, "[Dialog Box]CDialogBox::OpenDlg() != EUMS_notconnect");
  }
  StartTimer();
}

// ---- Keys and time ----

void CDialogBox::Report(DialogWndEvent aEvent, INT16 aOpCode) {
  if (mObserver != nullptr) {
    mObserver->HandleDialogWndEvent(aEvent, aOpCode, mAppDlgId);
  } else if (mSysObserver != nullptr) {
    mSysObserver->HandleSysDialogWndEvent(aEvent, aOpCode, mSysDlgId, mSysDlgEvent);
  }
}

// The observer may delete this dialog while it is told: nothing is touched after a report.
INT32 CDialogBox::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (HasCmdBar()) {
    MControlProc* bar = GetControl(kDlgCmdBarId);
    if (bar == nullptr) return CControlGrafixWnd::GrafixWndProc(aWnd, pEvent, aCommand);
    SoundProc(pEvent, aCommand);
    INT32 response = EIDNONE;
    if (bar->ControlProc(pEvent, aCommand, static_cast<INT32>(PTR_TO_U32(&response))) ==
        EKeyConsumed) {
      if (Closes(response)) {
        DBG_LINE(KGRAFIX, "[DialogBox] CDialogBox::GrafixWndProc >>> aResponse=[%d]",
                 static_cast<int>(response));
        Report(EDlgWndClose, static_cast<INT16>(response));
      }
      return EKeyConsumed;
    }
    DBG_LINE(KGRAFIX, "[Dialog Box] ooops! KeyEventConsumed =  EKeyNotConsumed");
    CGrafixWnd::GrafixWndProc(aWnd, pEvent, aCommand);
    return EKeyConsumed;
  }
  if (mDlgStruct.DialogType == EDlgWaiting) {
    const bool key = pEvent->eventType == tkeyClick || pEvent->eventType == tkeyLongPressNHold ||
                     (pEvent->eventType == tkeySweep && pEvent->eventUser[0] != ESWEEPIGNORE);
    if (key) PlayWindowSound(BIN_SOUND_COMMON_INACTIVE);
    Report(EDlgWndReceivedKeyEvent, 0);
    return EKeyConsumed;
  }
  if (pEvent->eventType == tkeyClick) {
    SoundProc(pEvent, aCommand);
    Report(EDlgWndAutoClose, 0);
  }
  return EKeyConsumed;
}

void CDialogBox::TimerExpirationRoutineA(UNSIGNED) {
  if (mScreenSwitchBoundMs != 0) {
    // The modem side has the screen: it gives it back in its own time.
    if (!ApActive()) {
      ResetTimer(mScreenSwitchBoundMs, 0, NU_ENABLE_TIMER);
      return;
    }
    Report(EDlgWndScreenNotTaken, 0);
    return;
  }
  if (mUMSState == EUMS_notconnect) {
    ResetTimer(kSysDlgAutoCloseMs, 0, NU_DISABLE_TIMER);
    Report(EDlgWndAutoClose, 0);
    return;
  }
  // Re-armed before the report: the observer may close the dialog on it.
  ResetTimer(kUsbDlgStepMs, 0, NU_ENABLE_TIMER);
  if (!ApActive()) return;
  SaveScrPort();
  if (mDbIconToggle != nullptr) mDbIconToggle->Toggle();
  PaintWindow();
  ShowWindow(nullptr);
  RestoreScrPort();
  if (mObserver != nullptr) mObserver->HandleDialogWndEvent(EDlgWndUpdating, 0, mAppDlgId);
}

void CDialogBox::SoundOnKey1() { SoundOnKeyLeft(); }
void CDialogBox::SoundOnKeyStar() { SoundOnKeyRight(); }

// ---- Close ----

CDialogBox::~CDialogBox() {
  CAsyncTimer::DeleteTimer();
  if (gDialogManager == nullptr || !gDialogManager->mHideAppDialogBox) {
    if (mWindow != nullptr) HideWindow();
  }
  if (mCmdBar != nullptr) DeRegisterControl(kDlgCmdBarId);
  delete mCmdBar;
  mUMSState = EUMS_notconnect;
  delete mBGPic;
  delete mDlgPicBg;
  delete[] mDlgStruct.mDlgText;
  delete mDbIconToggle;
  mAppDlgId = mSysDlgId = 0;
}
