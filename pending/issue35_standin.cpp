// STAND-IN; see issue35_standin.h.

#include "pending/issue35_standin.h"

#include <algorithm>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Common/inc/grafix_system.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"

// ---- Key sounds ----

std::vector<IMAGE_INDEX>& pending::played_window_sounds() {
  static std::vector<IMAGE_INDEX> played;
  return played;
}

void MSoundProc::PlayWindowSound(IMAGE_INDEX aSound) {
  pending::played_window_sounds().push_back(aSound);
}
void MSoundProc::SoundOnMoveFocus() { PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP); }
void MSoundProc::SoundOnSweepUpToDown() {
  if (m_bVerticalSweepSound) PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP);
}
void MSoundProc::SoundOnSweepDownToUp() {
  if (m_bVerticalSweepSound) PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP);
}
void MSoundProc::SoundOnKeyUp() { PlayWindowSound(BIN_SOUND_COMMON_6_OPTION); }
void MSoundProc::SoundOnKeyDown() { PlayWindowSound(BIN_SOUND_COMMON_7_BACK); }
void MSoundProc::SoundOnKeyLeft() { PlayWindowSound(BIN_SOUND_COMMON_9_MENU_REW_FF); }
void MSoundProc::SoundOnKeyRight() { PlayWindowSound(BIN_SOUND_COMMON_9_MENU_REW_FF); }
void MSoundProc::SoundOnKeyCenter() { PlayWindowSound(BIN_SOUND_COMMON_8_OK); }
void MSoundProc::SoundOnErrorKey() { PlayWindowSound(BIN_SOUND_COMMON_INACTIVE); }

void MSoundProc::SoundProc(rsEvent* aEvent, INT32) {
  if (aEvent->eventType == tkeyClick || aEvent->eventType == tkeyLongPressNHold) {
    switch (aEvent->eventButtons) {
      case EKEYLEFT: SoundOnKeyLeft(); break;
      case EKEYUP: SoundOnKeyUp(); break;
      case EKEYCENTER: if (aEvent->eventType == tkeyClick) SoundOnKeyCenter(); break;
      case EKEYDOWN: SoundOnKeyDown(); break;
      case EKEYRIGHT: SoundOnKeyRight(); break;
      case EKEYCP1: SoundOnKey1(); break;
      case EKEYCP0: SoundOnKey0(); break;
      case EKEYCPSTAR: SoundOnKeyStar(); break;
      case EKEYCPPOUND: SoundOnKeyPound(); break;
      default: break;
    }
    return;
  }
  if (aEvent->eventType != tkeySweep) return;
  const bool twoFingers = aEvent->eventUser[0] == 3;
  switch (aEvent->eventUser[1]) {
    case ESWEEPUP2DOWN: twoFingers ? SoundOn2PointSweepUpToDown() : SoundOnSweepUpToDown(); break;
    case ESWEEPDOWN2UP: twoFingers ? SoundOn2PointSweepDownToUp() : SoundOnSweepDownToUp(); break;
    case ESWEEPLEFT2RIGHT:
    case ESWEEPRIGHT2LEFT: if (!twoFingers) SoundOnMoveFocus(); break;
    default: SoundOnErrorKey(); break;
  }
}

// ---- Window base ----

CControlGrafixWnd::~CControlGrafixWnd() {
  mControls.clear();
  if (mWindow != nullptr) CloseWindow(TRUE);
}

TK_WINDOW CControlGrafixWnd::CreateWindow(CGrafixWnd* aParent, INT32 aWClass,
                                          const UNICHAR* pTtl, INT32 aX, INT32 aY, INT32 aW,
                                          INT32 aH, UNSIGNED aAttrib, INT32 aCbflag) {
  TK_WINDOW w = CGrafixWnd::CreateWindow(aParent, aWClass, pTtl, aX, aY, aW, aH, aAttrib, aCbflag);
  if (w != nullptr && mSysIndicatorAutoAttach) AttachSysIndicator(nullptr, 0x0001ffff, FALSE);
  return w;
}

void CControlGrafixWnd::CloseWindow(BOOL bUpdateBg) {
  DetachSysIndicator(mSea);
  if (mWindow != nullptr) CGrafixWnd::CloseWindow(bUpdateBg);
}

KeyEventConsumed CControlGrafixWnd::CallControlProc(rsEvent* pEvent, INT32 aCommand) {
  KeyEventConsumed result = EKeyNotConsumed;
  for (auto& [id, control] : mControls) {
    result = control->ControlProc(pEvent, aCommand, nullptr);
    if (result == EKeyConsumed) break;
  }
  return result;
}

INT32 CControlGrafixWnd::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (CallControlProc(pEvent, aCommand) == EKeyConsumed) return 0;
  return WIND_Window_Proc(aWnd, pEvent, aCommand);
}

UINT32 CControlGrafixWnd::GetCTLID(BOOL bNew) {
  if (!bNew) return mUserControlID;
  ++mUserControlID;
  while (mWindow != nullptr && TK_Find_Control(mWindow, static_cast<INT32>(mUserControlID)))
    ++mUserControlID;
  return mUserControlID;
}

void CControlGrafixWnd::RegisterControl(INT32 aID, MControlProc* aControl) {
  DeRegisterControl(aID);
  mControls.emplace_back(aID, aControl);
}

void CControlGrafixWnd::DeRegisterControl(INT32 aID) {
  std::erase_if(mControls, [&](const auto& c) { return c.first == aID; });
}

MControlProc* CControlGrafixWnd::GetControl(INT32 aID) {
  for (auto& [id, control] : mControls)
    if (id == aID) return control;
  return nullptr;
}

// ---- Picture boxes ----

CPictureBoxBase::CPictureBoxBase(CControlGrafixWnd* aWnd) : mParentWnd(aWnd) {
  ASSERT(aWnd != nullptr);
}

CPictureBoxBase::~CPictureBoxBase() {
  DeletePictureBox();
  delete mPicStruct;
}

void CPictureBoxBase::SetData(IMAGE_INDEX aPic, INT32 aX, INT32 aY, INT32 aW, INT32 aH) {
  if (mPicStruct == nullptr) mPicStruct = new CPictureStruct{};
  *mPicStruct = CPictureStruct{aPic, aX, aY, aW, aH};
}

void CPictureBoxBase::SetData(const CPictureStruct* aPic) {
  SetData(aPic->mImageIndex, aPic->mXPos, aPic->mYPos, aPic->mWidth, aPic->mHeight);
}

CTRL* CPictureBoxBase::PrepareControl(INT32 aID) {
  ASSERT(mParentWnd->mWindow != nullptr);
  ASSERT(aID >= 1);
  mID = aID;
  if (mPicStruct == nullptr) mPicStruct = new CPictureStruct{};
  mParentWnd->SaveScrPort();
  if (mPictureBox == nullptr) {
    mPictureBox = TK_Create_Control(mParentWnd->mWindow, PICTURE_BOX, nullptr, mPicStruct->mXPos,
                                    mPicStruct->mYPos, mPicStruct->mWidth, mPicStruct->mHeight,
                                    nullptr, inContent, aID);
  }
  image* picture = nullptr;
  palData* palette = nullptr;
  if (mPicStruct->mImageIndex != 0) GetBmpImage(mPicStruct->mImageIndex, &picture, &palette);
  TK_Prep_Control(mParentWnd->mWindow, nullptr, 0, picture, palette, aID);
  if (mPictureBox != nullptr) mPictureBox->cAttrib &= ~HASBORDER;
  mParentWnd->RestoreScrPort();
  return mPictureBox;
}

void CPictureBoxBase::DrawControl() {
  if (mPictureBox == nullptr) return;
  mParentWnd->SaveScrPort();
  TK_Draw_Control(mParentWnd->mWindow, mPictureBox);
  mParentWnd->RestoreScrPort();
}

bool CPictureBoxBase::RedrawControl(IMAGE_INDEX aPic, BOOL aDraw) {
  if (mPictureBox == nullptr) return false;
  mPicStruct->mImageIndex = aPic;
  PrepareControl(mID);
  if (aDraw) DrawControl();
  return true;
}

bool CPictureBoxBase::RedrawControl(IMAGE_INDEX aPic, INT32 aX, INT32 aY, INT32 aW, INT32 aH,
                                    BOOL aDraw) {
  DeletePictureBox();
  SetData(aPic, aX, aY, aW, aH);
  PrepareControl(mID);
  if (aDraw) DrawControl();
  return true;
}

void CPictureBoxBase::HideControl() {
  if (mPictureBox != nullptr) mPictureBox->cAttrib |= HIDEATTR;
  isShowControl = FALSE;
}

void CPictureBoxBase::ShowControl() {
  if (mPictureBox != nullptr) mPictureBox->cAttrib &= ~HIDEATTR;
  isShowControl = TRUE;
}

void CPictureBoxBase::UpdateControl() {
  if (mPictureBox == nullptr) return;
  mParentWnd->UpdateWindowRect(&mPictureBox->cRect);
}

void CPictureBoxBase::DeletePictureBox() {
  if (mPictureBox == nullptr) return;
  if (mParentWnd->mWindow != nullptr) {
    mParentWnd->SaveScrPort();
    CTRL_Delete_Control(mPictureBox, mParentWnd->mWindow);
    mParentWnd->RestoreScrPort();
  }
  mPictureBox = nullptr;
}

void CPictureBoxToggle::SetData(const CToggleStruct* aToggle) {
  if (mToggleStruct == nullptr) mToggleStruct = new CToggleStruct{};
  *mToggleStruct = *aToggle;
}

void CPictureBoxToggle::PrepareControl() {
  const CToggleStruct& t = *mToggleStruct;
  CPictureBoxBase::SetData(t.mImageIndex[t.mState % 3], t.mXPos, t.mYPos, t.mWidth, t.mHeight);
  CPictureBoxBase::PrepareControl(t.mID);
}

void CPictureBoxToggle::ToggleTo(UINT8 aState) {
  mToggleStruct->mState = aState;
  PrepareControl();
  DrawControl();
}

void CPictureBoxMultiToggle::SetData(const CMultiToggleStruct* aToggle) {
  *mMultToggleStruct = CMultiToggleStruct{};
  mToggleTotalCnt = 0;
  while (mToggleTotalCnt < 10 && aToggle->mImageIndex[mToggleTotalCnt] != 0) {
    mMultToggleStruct->mImageIndex[mToggleTotalCnt] = aToggle->mImageIndex[mToggleTotalCnt];
    ++mToggleTotalCnt;
  }
  mMultToggleStruct->mXPos = aToggle->mXPos;
  mMultToggleStruct->mYPos = aToggle->mYPos;
  mMultToggleStruct->mWidth = aToggle->mWidth;
  mMultToggleStruct->mHeight = aToggle->mHeight;
  mMultToggleStruct->mID = aToggle->mID;
  mMultToggleStruct->mCurrentIndexCount = aToggle->mCurrentIndexCount;
}

void CPictureBoxMultiToggle::PrepareControl() {
  const CMultiToggleStruct& t = *mMultToggleStruct;
  const IMAGE_INDEX pic = t.mCurrentIndexCount < 10 ? t.mImageIndex[t.mCurrentIndexCount]
                                                  : static_cast<IMAGE_INDEX>(0);
  CPictureBoxBase::SetData(pic, t.mXPos, t.mYPos, t.mWidth, t.mHeight);
  CPictureBoxBase::PrepareControl(t.mID);
}

void CPictureBoxMultiToggle::ToggleTo(UINT8 aIndex) {
  if (aIndex > mToggleTotalCnt) return;
  mMultToggleStruct->mCurrentIndexCount = aIndex;
  PrepareControl();
  DrawControl();
}

void CPictureBoxAnimation::SetData(const CAnimationStruct* aAni) {
  if (mAnimationStruct == nullptr) mAnimationStruct = new CAnimationStruct{};
  *mAnimationStruct = CAnimationStruct{};
  mAnimationTotalCnt = 0;
  while (mAnimationTotalCnt < 20 && aAni->mImageIndex[mAnimationTotalCnt] != 0) {
    mAnimationStruct->mImageIndex[mAnimationTotalCnt] = aAni->mImageIndex[mAnimationTotalCnt];
    ++mAnimationTotalCnt;
  }
  mAnimationStruct->mXPos = aAni->mXPos;
  mAnimationStruct->mYPos = aAni->mYPos;
  mAnimationStruct->mWidth = aAni->mWidth;
  mAnimationStruct->mHeight = aAni->mHeight;
  mAnimationStruct->mID = aAni->mID;
}

void CPictureBoxAnimation::PrepareControl() {
  const CAnimationStruct& a = *mAnimationStruct;
  CPictureBoxBase::SetData(a.mImageIndex[mAnimationCnt], a.mXPos, a.mYPos, a.mWidth, a.mHeight);
  mAnimationCnt = static_cast<INT16>((mAnimationCnt + 1) % std::max<INT16>(mAnimationTotalCnt, 1));
  CPictureBoxBase::PrepareControl(a.mID);
}

void CPictureBoxAnimation::StartAnimation() {
  mAnimationStop = FALSE;
  if (mPictureBox == nullptr) {
    PrepareControl();
    ShowControl();
    DrawControl();
  }
}

void CPictureBoxAnimation::StopAnimation(BOOL aStop, BOOL aInner) {
  mAnimationStop = aStop;
  if (!aInner && mAniObserver != nullptr) mAniObserver->AnimationEnded();
}

// ---- Main-menu overlay ----

UINT8 gTatStarted = 0;
INT32 gAppDlgOpencnt = 0;
INT32 gSysDlgOpened = 0;
extern INT32 gPopupCnt;

std::vector<std::string>& pending::overlay_calls() {
  static std::vector<std::string> calls;
  return calls;
}
void _TatMenuOverayStart() {
  if (gTatStarted) return;
  gTatStarted = 1;
  pending::overlay_calls().push_back("start");
}
void _TatMenuOverayRefresh() { pending::overlay_calls().push_back("refresh"); }
void _TatMenuOverayStop() {
  gTatStarted = 0;
  pending::overlay_calls().push_back("stop");
}
void MenuOverayStopOrMenuOverayRefresh() {
  if (gAppDlgOpencnt != 0 || gSysDlgOpened != 0 || gPopupCnt != 0) {
    _TatMenuOverayRefresh();
  } else {
    _TatMenuOverayStop();
  }
}

// ---- Text label ----

CLabel::~CLabel() {
  if (mTextLabel != nullptr && mParentWnd->mWindow != nullptr)
    CTRL_Delete_Control(mTextLabel, mParentWnd->mWindow);
}

void CLabel::CreateLabel(const UNICHAR* aText, CRect aRect, INT32, INT32, INT32 aFore, INT32 aBack,
                         bool) {
  mText = aText != nullptr ? aText : u"";
  mTextLabel = TK_Create_Control(mParentWnd->mWindow, LTEXT, nullptr, aRect.mXPos, aRect.mYPos,
                                 static_cast<INT32>(aRect.mWidth),
                                 static_cast<INT32>(aRect.mHeight), nullptr, inContent,
                                 static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  mTextLabel->data = mText.data();
  mTextLabel->cFore = aFore;
  mTextLabel->cBack = aBack;
}

void CLabel::SetAttrib(fontRcd* aFont, INT32 aHAlign, INT32 aVAlign) {
  if (mTextLabel == nullptr) return;
  if (aFont != nullptr) mTextLabel->font = aFont;
  if (aHAlign != -1) mTextLabel->hJustify = static_cast<INT16>(aHAlign);
  if (aVAlign != -1) mTextLabel->vJustify = static_cast<INT16>(aVAlign);
}

void CLabel::SetTextOffset(INT32 aLeft, INT32 aRight) {
  if (mTextLabel == nullptr) return;
  mTextLabel->textXOffset = static_cast<INT16>(aLeft);
  mTextLabel->textRXOffset = static_cast<INT16>(aRight);
}

void CLabel::ShowControl() {
  if (mTextLabel != nullptr) mTextLabel->cAttrib &= ~HIDEATTR;
}

void CLabel::DrawControl() {
  if (mTextLabel == nullptr) return;
  mParentWnd->SaveScrPort();
  TK_Draw_Control(mParentWnd->mWindow, mTextLabel);
  mParentWnd->RestoreScrPort();
}

// ---- Command bar ----

CCommandBar::~CCommandBar() { delete mIcon; }

void CCommandBar::SetData(UINT32 aType, CRect aRect, UINT, bool) {
  mType = aType;
  mRect = aRect;
}

void CCommandBar::PrepareControl() {
  if (mIcon == nullptr) mIcon = new CPictureBoxBase(mWnd);
  mIcon->SetData(BMP_IMG_01_WIDGET_WIDGET_SOFT_OK_CENTER, mRect.mXPos + 128, mRect.mYPos + 8, 55,
                 21);
  mIcon->PrepareControl(static_cast<INT32>(mWnd->GetCTLID(TRUE)));
}

void CCommandBar::DrawControl() {
  if (mIcon != nullptr) mIcon->DrawControl();
}

// ---- Application dialogs ----

std::vector<pending::AppDialog>& pending::app_dialogs() {
  static std::vector<AppDialog> dialogs;
  return dialogs;
}

INT32 StandIn_RegisterAppDlg(DialogType aType, UINT32 aCmdType, const UNICHAR* aText,
                             INT32 aDisplayTime) {
  pending::app_dialogs().push_back({aType, aCmdType, aText != nullptr ? aText : u"", aDisplayTime});
  return static_cast<INT32>(pending::app_dialogs().size());
}

// ---- List box ----

UINT32 CListBox::AddItem(const UNICHAR* aText, INT32 aCmd, UINT32 aId) {
  mRows.push_back({aText, aCmd, aId, false});
  return static_cast<UINT32>(mRows.size() - 1);
}

UNICHAR* CListBox::GetCurrentItemText() {
  if (mCurrent < 0 || mCurrent >= static_cast<INT32>(mRows.size())) return nullptr;
  return mRows[mCurrent].text.data();
}

bool CListBox::IsItemChecked(UINT32 aIndex) const {
  return aIndex < mRows.size() && mRows[aIndex].checked;
}

void CListBox::SelectItemFront(UINT32 aIndex, bool aSelect) {
  if (aIndex < mRows.size()) mRows[aIndex].checked = aSelect;
}

BOOL CListBox::ToggleCurrentItemSelectionFront() {
  if (mCurrent < 0 || mCurrent >= static_cast<INT32>(mRows.size())) return FALSE;
  mRows[mCurrent].checked = !mRows[mCurrent].checked;
  return TRUE;
}

KeyEventConsumed CListBox::ControlProc(rsEvent* aEvent, INT32, INT32*) {
  if (mRows.empty()) return EKeyNotConsumed;
  Row& row = mRows[mCurrent];
  if (aEvent->eventType == tkeyClick && aEvent->eventButtons == EKEYCENTER) {
    if (mObserver != nullptr)
      mObserver->ListBoxKeyClicked(EListBoxItemSelected, mCurrent, -1, row.text.data(), nullptr,
                                   row.cmd, row.id);
    return EKeyConsumed;
  }
  if (aEvent->eventType == tkeySweep) {
    const INT32 step = aEvent->eventUser[1] == ESWEEPUP2DOWN ? 1
                       : aEvent->eventUser[1] == ESWEEPDOWN2UP ? -1 : 0;
    const INT32 next = mCurrent + step;
    if (step == 0 || next < 0 || next >= static_cast<INT32>(mRows.size())) return EKeyConsumed;
    mCurrent = next;
    if (mObserver != nullptr)
      mObserver->ListBoxKeyClicked(EListBoxFocusChanged, mCurrent, -1,
                                   mRows[mCurrent].text.data(), nullptr, mRows[mCurrent].cmd,
                                   mRows[mCurrent].id);
    return EKeyConsumed;
  }
  return EKeyNotConsumed;
}

// ---- Application interface additions ----

std::vector<pending::AppCommand>& pending::app_commands() {
  static std::vector<AppCommand> commands;
  return commands;
}

BOOL StandIn_IsLowBattery() {
  return gTAConnStatus != 1 && gBatteryLevel <= 0 &&
         !(gExtBattConnStatus != 0 && gExtBatteryLevel > 0);
}

void StandIn_SendAppCommand(UINT8 aSub, const UINT8* aData, UINT32 aSize) {
  pending::app_commands().push_back({aSub, std::vector<UINT8>(aData, aData + aSize)});
}
INT32 gTflashIStatus = 0;
