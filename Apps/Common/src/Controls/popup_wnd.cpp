// The popup window: layout from its content, the keys and the list's reports turned into the
// popup's five reports, the count of popups up for the main menu's overlay.

#include "Apps/Common/inc/popup_wnd.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "base/key_events.h"
#include "GLib/bmp_holder.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"
#include "drivers/video/screen_manager.h"
#include "base/superpage.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "drivers/lcd/lcdc_task.h"
#include "Apps/Album/AppUI/inc/album_command.h"

namespace {

// How long after the OK press that lit the screen its click may still arrive here.
constexpr UNSIGNED kWakingOkTicks = 1000;

constexpr INT32 kX = 5;
constexpr INT32 kWidth = 310;
constexpr UINT32 kFixedHeight = 24;
constexpr UINT32 kTitleHeight = 36;
constexpr UINT32 kCmdBarHeight = 38;
constexpr UINT32 kSpinHeight = 91;
constexpr UINT32 kSampleHeight = 32;
constexpr UINT32 kRowHeight = 22;
// "EV_GRAFIX" bit of the running camera: keys from the phone's own keypad while it is flipped.
constexpr UNSIGNED EV_CAMERA_LAUNCH = 0x100000;
// The sample line's caption text.
constexpr UNICHAR kSample[] = u"Hello, World!";

INT32 CentredY(UINT32 aHeight) { return (kScreenHeight - static_cast<INT32>(aHeight)) / 2; }

// The camera runs, or the album runs embedded in it.
bool CameraContext() {
  UNSIGNED got = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, EV_CAMERA_LAUNCH, NU_OR, &got,
                            NU_NO_SUSPEND) == NU_SUCCESS ||
         gAppCommand == EAppEmbeded;
}

bool Flipped() { return TheSuperPage.HallSensing == 1; }

// Keys wake the panel. A full queue means the LCD task has work waiting already; the popup
// never waits for it, since it holds the UI lock.
void PostLcdOn() {
  UNSIGNED code = LCD_ON;
  const STATUS status = NU_Send_To_Queue(LCDC_GetQueue(), &code, 1, NU_NO_SUSPEND);
  if (status != NU_SUCCESS && DBG_ON(KGRAFIX)) {
    sprintln("[PopupWnd] LCD_ON not posted (%d)", static_cast<int>(status));
  }
}

}  // namespace

CPopupWnd::CPopupWnd(CControlGrafixWnd* aParentWnd, MPopupWndObserver* aObserver)
    : CControlGrafixWnd(FALSE), mParentWnd(aParentWnd), mObserver(aObserver) {}

CPopupWnd::~CPopupWnd() {
  GrafixExitProc(mWindow);
  CountDown();
}

void CPopupWnd::CountUp() {
  if (mCounted) return;
  mCounted = true;
  ++gPopupCnt;
}

void CPopupWnd::CountDown() {
  if (!mCounted) return;
  mCounted = false;
  gPopupCnt = std::max<INT32>(gPopupCnt - 1, 0);
}

void CPopupWnd::CreatePopupWnd(bool aDrawBGFlag, const UNICHAR* aTitleText, UINT32 aCmdBarType) {
  mDrawBGFlag = aDrawBGFlag;
  _TatMenuOverayStart();
  CountUp();
  if (aTitleText != nullptr) {
    const size_t n = std::char_traits<char16_t>::length(aTitleText);
    mTitleText = new UNICHAR[n + 1];
    std::copy_n(aTitleText, n + 1, mTitleText);
    mWndHeight += kTitleHeight;
  }
  mCmdBarType = aCmdBarType;
  if (aCmdBarType != 0) mWndHeight += kCmdBarHeight;
  mWndHeight += kFixedHeight;
  CreateWindow(mParentWnd, APPLICATION, u"Popup wnd", kX, CentredY(mWndHeight), kWidth,
               static_cast<INT32>(mWndHeight), 0, 0);
  mWindow->cBack = mWindow->wBack = 0xF81F;
}

UINT32 CPopupWnd::ContentHeight() const {
  UINT32 height = 0;
  if (mListBox != nullptr) {
    const UINT32 h = mListBox->GetListBoxRect().mHeight;
    // A one-row list still gets room for two.
    height = h / kRowHeight == 1 ? h * 2 + 2 : h + 2;
  } else if (mSpinControl != nullptr) {
    height = kSpinHeight;
  }
  if (mSampleText) height += kSampleHeight;
  return height;
}

void CPopupWnd::InitPopupWnd(CListBox* aListBox, CSpinControl* aSpinControl,
                             bool isCheckPopupWnd) {
  mListBox = aListBox;
  mSpinControl = aSpinControl;
  mCheckStyle = isCheckPopupWnd;
  CControlGrafixWnd* owner = PortOwner();
  if (mDrawBGFlag && mBGPic == nullptr) {
    mBGPicId = owner->GetCTLID(TRUE);
    mBGPicStruct = CPictureStruct{BMP_IMG_01_WIDGET_POPUP_BACKGROUND, 0, 0, kScreenWidth,
                                  kScreenHeight};
    mBGPic = new CPictureBoxBase(owner);
    mBGPic->SetAndPrepare(&mBGPicStruct, static_cast<INT32>(mBGPicId));
  }
  mWindow->wAttrib &= ~HIDEATTR;
  WIND_Order_Windows(mWindow);
  TK_Set_Focus(mWindow);

  // Centred again for the whole height.
  const UINT32 content = ContentHeight();
  const UINT32 total = mWndHeight + content;
  const INT32 y = CentredY(total);
  mWindow->wRect = rect{kX, y, kX + kWidth, y + static_cast<INT32>(total)};
  mWindow->clientRect = mWindow->wRect;
  TK_Update_Window_Region(mWindow);

  // The frame by the rows a page shows; a spin control takes the four-row frame.
  const UINT32 rows = mListBox != nullptr ? mListBox->GetNumberOfItemsPerPage() : 4;
  mPopupBgPicStruct = rows <= 2   ? CPictureStruct{BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_02, 0, 0,
                                                   kWidth, 144}
                      : rows == 3 ? CPictureStruct{BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_04, 0, 0,
                                                   kWidth, 166}
                                  : CPictureStruct{BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_03, 0, 0,
                                                   kWidth, 189};
  if (mPopupBGPic == nullptr) mPopupBGPic = new CPictureBoxBase(this);
  mPopupBgPicId = GetCTLID(TRUE);
  mPopupBGPic->SetAndPrepare(&mPopupBgPicStruct, static_cast<INT32>(mPopupBgPicId));
  mPopupBGPic->ShowControl();

  if (mTitleText != nullptr && mTitleLText == nullptr) {
    mTitleLText = new CLabel(this);
    mTitleLText->CreateLabel(mTitleText, CRect(0, 0, kWidth, kTitleHeight), 0xFFFF, 0xF81F,
                             0xFFFF, 0xF81F, true);
    mTitleLText->SetAttrib(SS_24d, 1, 2);
    mTitleLText->SetTextOffset(0, 0);
    mTitleLText->ShowControl();
    mTitleTextId = GetCTLID(FALSE);
  }

  if (mSampleText && mSampleLText == nullptr) {
    mSampleTextId = GetCTLID(TRUE);
    mSampleLText = TK_Create_Control(mWindow, LTEXT, nullptr, 13, 31, 224, 28, nullptr, inContent,
                                     static_cast<INT32>(mSampleTextId));
    mSampleLText->cAttrib = 0xC000;
    mSampleLText->cBack = 0x0020;
    mSampleLText->cFore = 0x4A49;
    mSampleTextId2 = GetCTLID(TRUE);
    mSampleLText2 = TK_Create_Control(mWindow, LTEXT, kSample, 14, 32, 222, 26, nullptr,
                                      inContent, static_cast<INT32>(mSampleTextId2));
    mSampleLText2->cAttrib = CENTERED;
    mSampleLText2->cBack = 0x0020;
    mSampleLText2->cFore = 0xFFFF;
    // Caption sizes 0, 1 and 2 all preview in one font.
    mSampleLText2->font = SS_18d;
  }

  mCountList = static_cast<UINT8>(mListBox != nullptr && !mSampleText ? content / kRowHeight : 4);

  if (mCmdBarType != 0 && mCommandBar == nullptr) {
    mCommandBar = new CCommandBar(this);
    mCommandBar->SetData(static_cast<CmdBarType>(mCmdBarType),
                         CRect(0, 23 * mCountList + 60, kWidth, kCmdBarHeight), 0xFFFF, false);
    mCommandBar->PrepareControl();
  }

  owner->SaveScrPort();
  if (mBGPic != nullptr) {
    mBGPic->ShowControl();
    mBGPic->DrawControl();
  }
  CGrafixWnd::PaintWindow();
  if (mSpinControl != nullptr) {
    mSpinControl->InitControl();
    CTRL_Paint_Controls(mWindow);
    CGrafixWnd::ShowWindow(nullptr);
  } else if (mListBox != nullptr) {
    CTRL_Paint_Controls(mWindow);
    mListBox->DrawListBox(true);
  }
  CGrafixWnd::ShowWindow(nullptr);
  owner->RestoreScrPort();
  MergeIntoMenu();

  mIsHidden = false;
  DisableSoundOnVerticalSweep();
}

void CPopupWnd::DrawPopupWnd() {
  if (mListBox == nullptr) return;
  mListBox->DrawListBox(true);
  MergeIntoMenu();
}

// Over the main menu the screen is the menu engine's: the overlay started at creation merged
// the screen as it was then, so the drawn popup is merged again. Elsewhere the window's own
// show has reached the display.
void CPopupWnd::MergeIntoMenu() {
  if (TheScreenManager.GetOwner() == SCREEN_TAT) _TatMenuOverayRefresh();
}

void CPopupWnd::HideWindow() {
  if (!mIsHidden) {
    if (mDrawBGFlag && mBGPic != nullptr) mBGPic->HideControl();
    CControlGrafixWnd::HideWindow();
    mIsHidden = true;
  }
  // A popup created but never shown counts too, until it is hidden or goes.
  if (mCounted) {
    CountDown();
    MenuOverayStopOrMenuOverayRefresh();
  }
}

void CPopupWnd::UnHideWindow() {
  if (mIsHidden && mBGPic != nullptr) {
    CControlGrafixWnd* owner = PortOwner();
    owner->SaveScrPort();
    mBGPic->ShowControl();
    mBGPic->DrawControl();
    owner->RestoreScrPort();
    CGrafixWnd::UnHideWindow(true);
    owner->CGrafixWnd::ShowWindow(nullptr);
  }
  CGrafixWnd::UnHideWindow(true);
  mIsHidden = false;
  CountUp();
}

void CPopupWnd::Close(PopupWndEvent aEvent) {
  HideWindow();
  if (mObserver != nullptr) mObserver->HandlePopupWndEvent(aEvent, -1, nullptr);
}

// Every marked item, four bits apart, eight items to a word: the first word is the mask the
// settings have always read, the words after it carry the items beyond the eighth.
void CPopupWnd::ReportChecks() {
  const UINT32 items = mListBox->GetListBoxItemCount();
  mCheckMask.assign(std::max<UINT32>((items + 7) / 8, 1), 0);
  for (UINT32 i = 0; i < items; ++i) {
    if (mListBox->IsItemChecked(i)) mCheckMask[i / 8] |= 1u << (4 * (i % 8));
  }
  HideWindow();
  if (mObserver != nullptr)
    mObserver->HandlePopupWndEvent(EPopupSavedAndClosed, -1, mCheckMask.data());
}

void CPopupWnd::Save(rsEvent* aEvent) {
  if (mListBox != nullptr) {
    if (mCheckStyle) {
      ReportChecks();
      return;
    }
    rsEvent centre = *aEvent;
    centre.eventType = tkeyClick;
    centre.eventButtons = EKEYCENTER;
    mListBox->ControlProc(&centre, 0, 0);
    return;
  }
  if (mSpinControl != nullptr) {
    HideWindow();
    if (mObserver != nullptr) {
      mObserver->HandlePopupWndEvent(EPopupSavedAndClosed,
                                     static_cast<INT32>(mSpinControl->GetCurrentValue()), nullptr);
    }
  }
}

void CPopupWnd::StepSpin(bool aUp) {
  if (mSpinControl == nullptr) return;
  if (aUp) {
    mSpinControl->Up();
  } else {
    mSpinControl->Down();
  }
  if (mObserver != nullptr) {
    mObserver->HandlePopupWndEvent(EPopupItemValueChanged,
                                   static_cast<INT32>(mSpinControl->GetCurrentValue()), nullptr);
  }
  mSpinControl->UpdateSpinRect();
}

void CPopupWnd::NewSecondBar(CmdBarType aType) {
  delete mCmdBar;
  mCmdBar = new CCommandBar(this);
  mCmdBar->SetData(aType, CRect(0, 23 * mCountList + 60, kWidth, kCmdBarHeight), 0xFFFF, false);
  mCmdBar->PrepareControl();
  mCmdBar->DrawControl();
}

INT32 CPopupWnd::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  PostLcdOn();
  const bool camera = CameraContext();
  const bool click = pEvent->eventType == tkeyClick;
  if (camera && Flipped() && Is_lcd_off()) {
    if (click) PostLcdOn();
    return EKeyConsumed;
  }
  _TatMenuOverayRefresh();
  SoundProc(pEvent, aCommand);

  if (click) {
    const INT16 key = pEvent->eventButtons;
    // The OK that lights a dimmed or dark screen chooses nothing: its row was not seen.
    if (key == EKEYCENTER && TouchKey_TakeWakingOk(kWakingOkTicks)) return EKeyConsumed;
    if (camera && (key == EKEYCPHALLSENSINGON || key == EKEYCPHALLSENSINGOFF)) {
      const bool on = key == EKEYCPHALLSENSINGON;
      DBG_LINE(KGRAFIX, on ? "CPopupWnd::GrafixWndProc >>>>  EKEYCPHALLSENSINGON"
                           : "CPopupWnd::GrafixWndProc >>>>  EKEYCPHALLSENSINGOFF");
      NewSecondBar(on ? ECmdRotateSelectBack : ECmdSelectBack);
      return EKeyConsumed;
    }
    if (camera && Flipped()) {
      switch (key) {
        case EKEYCAMERA:
          if (mListBox != nullptr && mCheckStyle) mListBox->ToggleCurrentItemSelectionFront();
          break;
        case EKEYCP1:
          Save(pEvent);
          break;
        case EKEYCP0:
        case EKEYCPPOUND:
          PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP);
          if (mListBox != nullptr) {
            rsEvent sweep = *pEvent;
            sweep.eventType = tkeySweep;
            sweep.eventButtons = 9;
            sweep.eventUser[0] = ESWEEPIGNORE;
            sweep.eventUser[1] = key == EKEYCP0 ? ESWEEPUP2DOWN : ESWEEPDOWN2UP;
            mListBox->ControlProc(&sweep, aCommand, 0);
          }
          break;
        case EKEYCPSTAR:
          Close(EPopupCancelAndClosed);
          break;
        default:
          break;
      }
      return EKeyConsumed;
    }
    switch (key) {
      case EKEYLEFT:
        Save(pEvent);
        break;
      case EKEYCENTER:
        if (mListBox != nullptr && mCheckStyle) {
          mListBox->ToggleCurrentItemSelectionFront();
        } else {
          Save(pEvent);
        }
        break;
      case EKEYDOWN:
        Close(EPopupWndClosed);
        break;
      case EKEYRIGHT:
        Close(EPopupCancelAndClosed);
        break;
      default:
        break;
    }
    return EKeyConsumed;
  }

  if (IsSweepFamily(pEvent->eventType)) {
    if (mListBox != nullptr) {
      mListBox->ControlProc(pEvent, aCommand, 0);
    } else if (mSpinControl != nullptr && pEvent->eventType == tkeySweep &&
               (pEvent->eventButtons == ESWEEPONLEFT || pEvent->eventButtons == ESWEEPONRIGHT)) {
      if (pEvent->eventUser[1] == ESWEEPUP2DOWN) StepSpin(false);
      if (pEvent->eventUser[1] == ESWEEPDOWN2UP) StepSpin(true);
    }
  }
  return EKeyConsumed;
}

void CPopupWnd::SweepProc(INT16 aDirection) {
  if (mSpinControl == nullptr) return;
  switch (aDirection) {
    case 5: case 6: SoundOnMoveFocus(); StepSpin(false); break;
    case 7: case 8: SoundOnMoveFocus(); StepSpin(true); break;
    default: break;
  }
}

void CPopupWnd::ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32, UNICHAR*,
                                  UNICHAR*, INT32, UINT32) {
  if (aEvent == EListBoxFocusChanged && mSampleText && mSampleLText2 != nullptr) {
    CControlGrafixWnd* owner = PortOwner();
    owner->SaveScrPort();
    mSampleLText2->font = SS_18d;
    TK_Draw_Control(mWindow, mSampleLText2);
    CGrafixWnd::ShowWindow(nullptr);
    owner->RestoreScrPort();
    return;
  }
  if (aEvent != EListBoxItemSelected || mObserver == nullptr) return;
  if (mCheckStyle) {
    ReportChecks();
    return;
  }
  HideWindow();
  mObserver->HandlePopupWndEvent(EPopupSavedAndClosed, aParentIndex,
                                 mListBox != nullptr ? mListBox->GetCurrentItemText() : nullptr);
}

INT32 CPopupWnd::GrafixExitProc(TK_WINDOW) {
  delete mCommandBar;
  mCommandBar = nullptr;
  delete mTitleLText;
  mTitleLText = nullptr;
  delete[] mTitleText;
  mTitleText = nullptr;
  delete mBGPic;
  mBGPic = nullptr;
  delete mPopupBGPic;
  mPopupBGPic = nullptr;
  delete mCmdBar;
  mCmdBar = nullptr;
  return 0;
}
