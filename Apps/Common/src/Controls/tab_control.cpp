// The tab header: background state by the tab's place, the title, and the moves.

#include "Apps/Common/inc/tab_control.h"

#include "base/key_events.h"
#include "GLib/bmp_holder.h"
#include "base/DBGUTL/debug.h"

namespace {
constexpr INT32 kTitleLength = 20;
}  // namespace

CTabControl::CTabControl(CControlGrafixWnd* aWnd, MTabObserver* aObserver, bool aRotate)
    : mParentWnd(aWnd), mObserver(aObserver), mRotate(aRotate) {}

CTabControl::~CTabControl() {
  delete mTabBG;
  if (mCtrl != nullptr && mParentWnd->mWindow != nullptr)
    CTRL_Delete_Control(mCtrl, mParentWnd->mWindow);
}

void CTabControl::SetData(const CTabControlStruct& aData, UINT8 aIndex) {
  mTabControlStruct = aData;
  mCurrentIndex = aIndex;
}

void CTabControl::CreateTabBG() {
  mTabTogglePic = CMultiToggleStruct{};
  mTabTogglePic.mImageIndex[ESingleTab] = BMP_IMG_01_WIDGET_WIDGET_TITLE_BG3;
  mTabTogglePic.mImageIndex[EFirstTab] = BMP_IMG_01_WIDGET_WIDGET_TITLE_BG2;
  mTabTogglePic.mImageIndex[ELastTab] = BMP_IMG_01_WIDGET_WIDGET_TITLE_BG1;
  mTabTogglePic.mImageIndex[EMiddleTab] = BMP_IMG_01_WIDGET_WIDGET_TITLE_BG4;
  mTabTogglePic.mXPos = 0;
  mTabTogglePic.mYPos = 0;
  mTabTogglePic.mWidth = kScreenWidth;
  mTabTogglePic.mHeight = 60;
  mTabTogglePic.mID = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
  mTabTogglePic.mCurrentIndexCount = ESingleTab;
  if (mTabBG == nullptr) mTabBG = new CPictureBoxMultiToggle(mParentWnd);
  mTabBG->SetData(&mTabTogglePic);
  mTabBG->PrepareControl();
}

void CTabControl::CreateTitle() {
  mTextRect = CRect(50, 30, 220, 20);
  mCtrlID = mParentWnd->GetCTLID(TRUE);
  mCtrl = TK_Create_Control(mParentWnd->mWindow, CTEXT, nullptr, mTextRect.mXPos, mTextRect.mYPos,
                            static_cast<INT32>(mTextRect.mWidth),
                            static_cast<INT32>(mTextRect.mHeight), nullptr, inContent,
                            static_cast<INT32>(mCtrlID));
  mCtrl->font = SS_20b;
  mCtrl->cFore = 0xFFFF;
  mCtrl->cBack = 0xF81F;
}

void CTabControl::PrepareControl() {
  CreateTabBG();
  CreateTitle();
}

UINT8 CTabControl::StateOf(INT32 aIndex) const {
  if (mRotate) return EMiddleTab;
  if (mTabControlStruct.mItems <= 1) return ESingleTab;
  if (aIndex == 0) return EFirstTab;
  if (aIndex == mTabControlStruct.mItems - 1) return ELastTab;
  return EMiddleTab;
}

void CTabControl::DrawControl() {
  mParentWnd->SaveScrPort();
  if (mTabBG == nullptr) CreateTabBG();
  mTabBG->mMultToggleStruct->mCurrentIndexCount = StateOf(mCurrentIndex);
  mTabBG->PrepareControl();
  if (mCtrl == nullptr) CreateTitle();
  mCtrl->cAttrib &= ~HIDEATTR;
  if (mTabControlStruct.mItemText != nullptr) {
    TK_Prep_Control(mParentWnd->mWindow, mTabControlStruct.mItemText[mCurrentIndex], kTitleLength,
                    nullptr, nullptr, static_cast<INT32>(mCtrlID));
  }
  mTabBG->ShowControl();
  mTabBG->DrawControl();
  TK_Draw_Control(mParentWnd->mWindow, mCtrl);
  mIsTabHidden = false;
  mParentWnd->RestoreScrPort();
}

void CTabControl::HideControl() {
  mParentWnd->SaveScrPort();
  if (mTabBG != nullptr) mTabBG->HideControl();
  if (mCtrl != nullptr) {
    CTRL_Delete_Control(mCtrl, mParentWnd->mWindow);
    mCtrl = nullptr;
  }
  mIsTabHidden = true;
  mParentWnd->RestoreScrPort();
}

void CTabControl::Moved() {
  if (mCtrl == nullptr) CreateTitle();
  DBG_LINE(KCOMMON, "<< CTabControl >>> DrawText  ");
  if (mTabControlStruct.mItemText != nullptr) {
    TK_Prep_Control(mParentWnd->mWindow, mTabControlStruct.mItemText[mCurrentIndex], kTitleLength,
                    nullptr, nullptr, static_cast<INT32>(mCtrlID));
  }
  TK_Draw_Control(mParentWnd->mWindow, mCtrl);
  if (mObserver != nullptr) mObserver->TabChanged(mCurrentIndex, true);
}

void CTabControl::MoveLeft() {
  DBG_LINE(KCOMMON, "<< CTabControl >>> MoveLeft  mRotate = %d   start", mRotate);
  const INT32 items = mTabControlStruct.mItems;
  if (!mRotate && mCurrentIndex <= 0) return;
  mParentWnd->SaveScrPort();
  if (mRotate) {
    mCurrentIndex = (mCurrentIndex + items - 1) % items;
  } else {
    if (mTabBG != nullptr) mTabBG->ToggleTo(mCurrentIndex - 1 == 0 ? EFirstTab : EMiddleTab);
    --mCurrentIndex;
    mIsTabHidden = false;
  }
  Moved();
  mParentWnd->RestoreScrPort();
  DBG_LINE(KCOMMON, "<< CTabControl >>> MoveLeft  mRotate = %d End ", mRotate);
}

void CTabControl::MoveRight() {
  DBG_LINE(KCOMMON, "<< CTabControl >>> MoveRight  mRotate = %d   start", mRotate);
  const INT32 items = mTabControlStruct.mItems;
  if (!mRotate && mCurrentIndex >= items - 1) return;
  mParentWnd->SaveScrPort();
  if (mRotate) {
    mCurrentIndex = (mCurrentIndex + 1) % items;
  } else {
    if (mTabBG != nullptr)
      mTabBG->ToggleTo(mCurrentIndex + 1 == items - 1 ? ELastTab : EMiddleTab);
    ++mCurrentIndex;
    mIsTabHidden = false;
  }
  Moved();
  mParentWnd->RestoreScrPort();
  DBG_LINE(KCOMMON, "<< CTabControl >>> MoveRight  mRotate = %d   End", mRotate);
}

KeyEventConsumed CTabControl::ControlProc(rsEvent* aEvent, INT32, INT32) {
  if (mIsTabHidden) return EKeyNotConsumed;
  DBG_LINE(KCOMMON, "<< CTabControl >>> ControlProc ");
  const bool left = aEvent->eventButtons == EKEYLEFT;
  const bool right = aEvent->eventButtons == EKEYRIGHT;
  if (aEvent->eventType == tkeyClick) {
    if (!left && !right) return EKeyNotConsumed;
    MGrafixProc::ObtainUILock();
    left ? MoveLeft() : MoveRight();
    MGrafixProc::ReleaseUILock();
    return EKeyConsumed;
  }
  if (aEvent->eventType == tkeyLongPressNHold && (left || right)) {
    DBG_LINE(KCOMMON, "<< CTabControl >>> tkeyLongPressNHold ");
    // The owner sees the held key too.
    left ? MoveLeft() : MoveRight();
  }
  return EKeyNotConsumed;
}
