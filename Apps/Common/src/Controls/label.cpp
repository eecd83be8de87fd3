// Text labels and their shared marquee timer.
//
// A label owns two toolkit text controls at its rectangle: the background control paints the
// back colour, the text control on top draws only its glyphs (transparent back). The text
// control's data points at one of the label's own buffers, never at the caller's text, so a
// caller may free its text as soon as the call returns.

#include "Apps/Common/inc/label.h"

#include <cstdio>
#include <cstring>

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/Common/inc/font_scope.h"
#include "base/DBGUTL/debug.h"

BOOL gTATUpdateForShiftText = FALSE;
CLabelTimer* gLabelTimer = nullptr;

namespace {

constexpr const char16_t kDots[] = u"...";
constexpr INT32 kDotsUnits = 3;
constexpr INT32 kTextRectExtraHeight = 50;
constexpr const char* kLabelContainer = "LTContainer";

// At most kLabelTextUnits - 1 units of the text, always terminated.
void CopyBounded(UNICHAR* dst, const UNICHAR* src) {
  INT32 n = 0;
  if (src != nullptr) {
    for (; n < kLabelTextUnits - 1 && src[n] != 0; ++n) dst[n] = src[n];
  }
  dst[n] = 0;
}

INT32 Length(const UNICHAR* text) {
  INT32 n = 0;
  while (text[n] != 0) ++n;
  return n;
}


}  // namespace

// ---- CLabelTimer ----

CLabelTimer::CLabelTimer() : CAsyncTimer(static_cast<CAsyncTimerContainer*>(nullptr)) {
  // The marquee has a container task of its own, made on first use; the main container that
  // the base picks when given none is not it.
  mTContainer = nullptr;
}

void CLabelTimer::CreateOnce(OPTION aOption) {
  if (mTimerCreated) return;
  if (mTContainer == nullptr) mTContainer = CAsyncTimerContainer::CreateContainer(kLabelContainer);
  CreateTimer("LabelTimer", kLabelFirstStepTicks, kLabelStepTicks, aOption);
  mTimerCreated = TRUE;
}

void CLabelTimer::StartAnimation(CLabel* aLabel) {
  mLabel = aLabel;
  if (!mTimerCreated) {
    CreateOnce(NU_ENABLE_TIMER);
    return;
  }
  StartTimer();
}

void CLabelTimer::ResetAnimation(CLabel* aLabel, OPTION aOption) {
  mLabel = aLabel;
  if (!mTimerCreated) {
    CreateOnce(aOption);
    return;
  }
  ResetTimer(kLabelFirstStepTicks, kLabelStepTicks, aOption);
}

void CLabelTimer::StopAnimation(CLabel*) {
  if (mTimerCreated) StopTimer();
  mLabel = nullptr;
}

BOOL CLabelTimer::IsTimerEnabled(CLabel* aLabel) {
  mLabel = aLabel;
  return mTimerCreated && IsActive();
}

void CLabelTimer::TimerExpirationRoutineA(UNSIGNED aTimerBit) {
  if (mLabel != nullptr && mLabel->HasFocus()) mLabel->TimerExpirationRoutineA(aTimerBit);
}

// ---- CLabel ----

CLabel::CLabel(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {
  if (gLabelTimer == nullptr) gLabelTimer = new CLabelTimer();
}

CLabel::~CLabel() {
  if (gLabelTimer != nullptr && gLabelTimer->mLabel == this) {
    gLabelTimer->ResetAnimation(this, NU_DISABLE_TIMER);
    gLabelTimer->StopAnimation(this);
  }
  DeleteControls();
  delete[] mDisplayableText;
  delete[] mOriginalText;
  delete[] mSlideText;
}

void CLabel::DeleteControls() {
  TK_WINDOW w = mParentWnd->GetWindowHandle();
  if (w != nullptr) {
    if (mTextLabel != nullptr) CTRL_Delete_Control(mTextLabel, w);
    if (mTextBG != nullptr) CTRL_Delete_Control(mTextBG, w);
  }
  mTextLabel = mTextBG = nullptr;
}

void CLabel::SetTexts(const UNICHAR* pText) {
  if (mDisplayableText == nullptr) mDisplayableText = new UNICHAR[kLabelTextUnits];
  if (mOriginalText == nullptr) mOriginalText = new UNICHAR[kLabelTextUnits];
  if (mSlideText == nullptr) mSlideText = new UNICHAR[kLabelSlideUnits];
  std::memset(mDisplayableText, 0, kLabelTextUnits * sizeof(UNICHAR));
  std::memset(mSlideText, 0, kLabelSlideUnits * sizeof(UNICHAR));
  CopyBounded(mOriginalText, pText);
  CopyBounded(mDisplayableText, pText);
  CopyBounded(mSlideText, pText);
}

void CLabel::CreateLabel(const UNICHAR* pText, CRect aRect, INT32 aFocusedFore, INT32 aFocusedBack,
                         INT32 aNonFocusedFore, INT32 aNonFocusedBack, BOOL aAlwaysUpdate) {
  mRect = aRect;
  mFocusedForeColor = aFocusedFore;
  mFocusedBackColor = aFocusedBack;
  mNonFocusedForeColor = aNonFocusedFore;
  mNonFocusedBackColor = aNonFocusedBack;
  mAlwaysUpdateFlag = aAlwaysUpdate;
  SetTexts(pText);
  TK_WINDOW w = mParentWnd->GetWindowHandle();
  mParentWnd->SaveScrPort();
  DeleteControls();
  const INT32 width = static_cast<INT32>(aRect.mWidth), height = static_cast<INT32>(aRect.mHeight);
  TK_Init_Control_Setup();
  mTextBG = TK_Create_Control(w, LTEXT, nullptr, aRect.mXPos, aRect.mYPos, width, height, nullptr,
                              inContent, mParentWnd->GetCTLID(TRUE));
  TK_Init_Control_Setup();
  mTextLabel = TK_Create_Control(w, LTEXT, nullptr, aRect.mXPos, aRect.mYPos, width, height,
                                 nullptr, inContent, mParentWnd->GetCTLID(TRUE));
  if (mTextLabel != nullptr) {
    mTextLabel->data = mOriginalText;
    mHAlign = mTextLabel->hJustify;
    mTextLabel->drawMultiLine = 0;
    if (pText != nullptr) ModifyContext();
  }
  SetColor(mNonFocusedForeColor, mNonFocusedBackColor);
  mParentWnd->RestoreScrPort();
}

void CLabel::SetContext(const UNICHAR* pText) {
  if (pText == nullptr) return;
  gLabelTimer->ResetAnimation(this, NU_DISABLE_TIMER);
  SetTexts(pText);
  mSlideFlag = false;
  mTimerStopped = true;
  if (mTextLabel != nullptr && mTextBG != nullptr) {
    ModifyContext();
    RestAtCutText();
    gLabelTimer->ResetAnimation(this, NU_DISABLE_TIMER);
  }
}

// Cuts the shown text to the label's width with "..." and arms the marquee's start, or shows
// the whole text in the label's own alignment when it fits.
void CLabel::ModifyContext() {
  CFontScope font(mTextLabel->font);
  const INT32 dotsWidth = StringWidth16(kDots);
  mStrWidth = StringWidth16(mOriginalText);
  const INT32 left = mTextLabel->textXOffset, right = mTextLabel->textRXOffset;
  const INT32 width = static_cast<INT32>(mRect.mWidth);
  mTextRect = rect{mRect.mXPos + left, mRect.mYPos, mRect.mXPos + width - right,
                   mRect.mYPos + static_cast<INT32>(mRect.mHeight) + kTextRectExtraHeight};
  if (width - right >= mStrWidth + left) {
    mSlideFlag = false;
    mTextLabel->function = nullptr;
    mTextLabel->drawEventHandler = nullptr;
    mTextLabel->hJustify = static_cast<INT16>(mHAlign);
    if (mHAlign != alignCenter) mTextRect.Xmax = mTextRect.Xmin + width - right;
  } else {
    mTextLabel->hJustify = alignLeft;
    mSlideFlag = true;
    mTextLabel->drawMultiLine = 0;
    mTextLabel->function = &CLabel::HandleLTEXTDrawEvent;
    mTextLabel->drawEventHandler = this;
    const INT32 length = Length(mOriginalText);
    const INT32 room = (mTextRect.Xmax - mTextRect.Xmin) - dotsWidth;
    INT32 n = 1;
    while (n < length && TextWidth16(mOriginalText, 0, n) < room) ++n;
    // Room for the dots and the terminator in the shown buffer, whatever the width says.
    INT32 kept = n - 1;
    if (kept > kLabelTextUnits - 1 - kDotsUnits) kept = kLabelTextUnits - 1 - kDotsUnits;
    for (INT32 i = 0; i < kept; ++i) mDisplayableText[i] = mOriginalText[i];
    for (INT32 i = 0; i < kDotsUnits; ++i) mDisplayableText[kept + i] = kDots[i];
    mDisplayableText[kept + kDotsUnits] = 0;
  }
  mTextLabel->data = mDisplayableText;
}

void CLabel::SetColor(INT32 aFore, INT32 aBack) {
  TK_WINDOW w = mParentWnd->GetWindowHandle();
  if (mTextLabel == nullptr || mTextBG == nullptr) return;
  mParentWnd->SaveScrPort();
  theCtrlSetUp.cBack = kTransparent565;
  theCtrlSetUp.cBackChangeFlag = 1;
  theCtrlSetUp.cFore = aFore;
  theCtrlSetUp.cForeChangeFlag = 1;
  theCtrlSetUp.addAttrib = CENTERED;
  TK_Control_Setup(w, mTextLabel->id);
  theCtrlSetUp.cBack = aBack;
  theCtrlSetUp.cBackChangeFlag = 1;
  theCtrlSetUp.cFore = kTransparent565;
  theCtrlSetUp.cForeChangeFlag = 1;
  theCtrlSetUp.addAttrib = CENTERED;
  TK_Control_Setup(w, mTextBG->id);
  mParentWnd->RestoreScrPort();
}

void CLabel::ApplyColors() {
  if (mFocused) {
    SetColor(mFocusedForeColor, mFocusedBackColor);
  } else {
    SetColor(mNonFocusedForeColor, mNonFocusedBackColor);
  }
}

// The cut text back in the control, at its resting offset.
void CLabel::RestAtCutText() {
  if (mTextLabel == nullptr) return;
  mTextLabel->data = mDisplayableText;
  mTextLabel->textXOffset = static_cast<INT16>(mOriginalTextOffset);
}

void CLabel::SetFocus(bool aFocus) {
  mFocused = aFocus;
  ApplyColors();
  if (!mSlideFlag) return;
  gLabelTimer->ResetAnimation(this, NU_DISABLE_TIMER);
  RestAtCutText();
  mTimerStopped = true;
}

void CLabel::SetWidth(UINT32 aWidth) {
  mRect.mWidth = aWidth;
  if (mTextLabel == nullptr || mTextBG == nullptr) return;
  for (CTRL* c : {mTextLabel, mTextBG}) {
    c->cRect.Xmax = c->cRect.Xmin + static_cast<INT32>(aWidth);
    c->hRect.Xmax = c->hRect.Xmin + static_cast<INT32>(aWidth);
  }
}

void CLabel::SetRect(CRect aRect) {
  mRect = aRect;
  if (mTextLabel == nullptr || mTextBG == nullptr) return;
  for (CTRL* c : {mTextLabel, mTextBG}) {
    c->cRect = aRect.GetRect();
    c->hRect = c->cRect;
  }
}

void CLabel::SetTextOffset(INT32 aLeft, INT32 aRight) {
  if (mTextLabel == nullptr) return;
  mOriginalTextOffset = aLeft;
  mTextLabel->textXOffset = static_cast<INT16>(aLeft);
  mTextLabel->textRXOffset = static_cast<INT16>(aRight);
}

void CLabel::SetAttrib(fontRcd* aFont, INT32 aHAlign, INT32 aVAlign) {
  if (mTextLabel == nullptr) return;
  if (aFont == nullptr && aHAlign == -1 && aVAlign == -1) return;
  theCtrlSetUp.font = aFont;
  theCtrlSetUp.HorizontalAlign = aHAlign;
  theCtrlSetUp.VerticalAlign = aVAlign;
  if (aHAlign != -1) mHAlign = aHAlign;
  TK_Control_Setup(mParentWnd->GetWindowHandle(), mTextLabel->id);
}

void CLabel::ShowControl() {
  if (mTextLabel != nullptr && mTextBG != nullptr) {
    mTextLabel->cAttrib &= ~HIDEATTR;
    mTextBG->cAttrib &= ~HIDEATTR;
  }
  if (mSlideFlag && mFocused && !gLabelTimer->IsTimerEnabled(this)) {
    RestAtCutText();
    mTimerStopped = false;
    gLabelTimer->ResetAnimation(this, NU_ENABLE_TIMER);
  }
}

void CLabel::HideControl() {
  if (mTextLabel != nullptr && mTextBG != nullptr) {
    mTextLabel->cAttrib |= HIDEATTR;
    mTextBG->cAttrib |= HIDEATTR;
  }
  if (mSlideFlag && gLabelTimer->IsTimerEnabled(this)) {
    RestAtCutText();
    mTimerStopped = false;
    gLabelTimer->StopAnimation(this);
  }
}

void CLabel::DrawControl() {
  TK_WINDOW w = mParentWnd->GetWindowHandle();
  mParentWnd->SaveScrPort();
  if (mTextBG != nullptr) TK_Draw_Control(w, mTextBG);
  if (mTextLabel != nullptr) TK_Draw_Control(w, mTextLabel);
  mParentWnd->RestoreScrPort();
}

BOOL CLabel::TimerEnabled() { return gLabelTimer->IsTimerEnabled(this); }

void CLabel::StartTimer() {
  if (mSlideFlag) gLabelTimer->StartAnimation(this);
}

void CLabel::StopTimer() {
  if (mSlideFlag) gLabelTimer->StopAnimation(this);
}

void CLabel::ResetTimer(OPTION aOption) {
  if (mSlideFlag) gLabelTimer->ResetAnimation(this, aOption);
}

INT32 CLabel::HandleLTEXTDrawEvent(void* aLabel) {
  auto* label = static_cast<CLabel*>(aLabel);
  if (label->mSlideFlag && label->mFocused && !gLabelTimer->IsTimerEnabled(label)) {
    label->RestAtCutText();
    label->mTimerStopped = false;
    gLabelTimer->StartAnimation(label);
  }
  return 0;
}

void CLabel::TimerEventHandler(UNSIGNED) {}

// Over the animated main menu, each step is merged into the menu engine's frame.
void CLabel::TimerExpirationRoutineA(UNSIGNED) {
  mIsTimerRoutineExc = true;
  const bool overlay = gTATUpdateForShiftText != FALSE;
  if (overlay) _TatMenuOverayStart();
  Step();
  if (overlay) _TatMenuOverayRefresh();
  mIsTimerRoutineExc = false;
}

// One marquee step: the full text, eight spaces and the full text again slide 2 pixels to the
// left; once the first copy has moved out by its width and the gap, the offset returns to rest
// and the second copy stands where the first began.
void CLabel::Step() {
  if (mTextLabel == nullptr) {
    mTimerStopped = true;
    gLabelTimer->ResetAnimation(this, NU_DISABLE_TIMER);
    return;
  }
  const bool running = mFocused && !mTimerStopped && (mTextLabel->cAttrib & HIDEATTR) == 0 &&
                       mParentWnd->IsActiveWnd();
  if (!running) {
    RestAtCutText();
    mTimerStopped = true;
    gLabelTimer->ResetAnimation(this, NU_DISABLE_TIMER);
    return;
  }
  const INT32 length = Length(mOriginalText);
  INT32 n = 0;
  for (INT32 i = 0; i < length; ++i) mSlideText[n++] = mOriginalText[i];
  for (INT32 i = 0; i < kLabelGapSpaces; ++i) mSlideText[n++] = u' ';
  for (INT32 i = 0; i < length; ++i) mSlideText[n++] = mOriginalText[i];
  mSlideText[n] = 0;
  mTextLabel->data = mSlideText;
  mTextLabel->textRect = &mTextRect;
  INT32 gap = 0;
  {
    mParentWnd->SaveScrPort();
    CFontScope font(mTextLabel->font);
    gap = StringWidth16(u"        ") + mOriginalTextOffset - kLabelStepPixels;
    mParentWnd->RestoreScrPort();
  }
  const INT32 offset = mTextLabel->textXOffset;
  if (mStrWidth + (mTextRect.Xmin - mOriginalTextOffset + offset) + gap > mTextRect.Xmin) {
    mTextLabel->textXOffset = static_cast<INT16>(offset - kLabelStepPixels);
  } else {
    mTextLabel->textXOffset = static_cast<INT16>(mOriginalTextOffset);
  }
  mParentWnd->UpdateWindow(&mTextLabel->cRect);
}

// ---- COutLineLabel ----

COutLineLabel::COutLineLabel(CControlGrafixWnd* aParentWnd)
    : mParentWnd(aParentWnd), mText(new UNICHAR[kLabelTextUnits]()) {}

COutLineLabel::~COutLineLabel() {
  delete mOutLineLabel1;
  delete mOutLineLabel2;
  delete mOutLineLabel3;
  delete mOutLineLabel4;
  delete mOriginalLabel;
  delete[] mText;
}

template <typename F>
void COutLineLabel::ForEach(F f) {
  for (CLabel* l :
       {mOutLineLabel1, mOutLineLabel2, mOutLineLabel3, mOutLineLabel4, mOriginalLabel}) {
    if (l != nullptr) f(l);
  }
}

void COutLineLabel::CreateLabel(const UNICHAR* pText, CRect aRect, INT32 aFocusedFore,
                                INT32 aFocusedBack, INT32 aNonFocusedFore, INT32 aNonFocusedBack,
                                BOOL aAlwaysUpdate) {
  CopyBounded(mText, pText);
  mLabelRect = aRect;
  mFocusedForeColor = aFocusedFore;
  mFocusedBackColor = aFocusedBack;
  mNonFocusedForeColor = aNonFocusedFore;
  mNonFocusedBackColor = aNonFocusedBack;
  mAlwaysUpdateFlag = aAlwaysUpdate;
  const auto moved = [&aRect](INT32 dx, INT32 dy) {
    return CRect(aRect.mXPos + dx, aRect.mYPos + dy, aRect.mWidth, aRect.mHeight);
  };
  mOutLineRect1 = moved(-1, -1);
  mOutLineRect2 = moved(+1, -1);
  mOutLineRect3 = moved(-1, +1);
  mOutLineRect4 = moved(+1, +1);
}

// The main label is made last, so that it lies over the outline in the window's control list.
void COutLineLabel::SetOutLineColor(INT32 aFocusedFore, INT32 aFocusedBack, INT32 aNonFocusedFore,
                                    INT32 aNonFocusedBack) {
  CLabel** outline[] = {&mOutLineLabel1, &mOutLineLabel2, &mOutLineLabel3, &mOutLineLabel4};
  const CRect* rects[] = {&mOutLineRect1, &mOutLineRect2, &mOutLineRect3, &mOutLineRect4};
  for (int i = 0; i < 4; ++i) {
    delete *outline[i];
    *outline[i] = new CLabel(mParentWnd);
    (*outline[i])
        ->CreateLabel(mText, *rects[i], aFocusedFore, aFocusedBack, aNonFocusedFore,
                      aNonFocusedBack, mAlwaysUpdateFlag);
  }
  delete mOriginalLabel;
  mOriginalLabel = new CLabel(mParentWnd);
  mOriginalLabel->CreateLabel(mText, mLabelRect, mFocusedForeColor, mFocusedBackColor,
                              mNonFocusedForeColor, mNonFocusedBackColor, mAlwaysUpdateFlag);
}

void COutLineLabel::SetAttrib(fontRcd* aFont, INT32 aHAlign, INT32 aVAlign) {
  ForEach([&](CLabel* l) { l->SetAttrib(aFont, aHAlign, aVAlign); });
}

void COutLineLabel::SetContext(const UNICHAR* pText) {
  CopyBounded(mText, pText);
  ForEach([&](CLabel* l) { l->SetContext(mText); });
}

void COutLineLabel::ShowControl() {
  ForEach([](CLabel* l) { l->ShowControl(); });
}

void COutLineLabel::HideControl() {
  ForEach([](CLabel* l) { l->HideControl(); });
}

void COutLineLabel::DrawControl() {
  ForEach([](CLabel* l) { l->DrawControl(); });
}

void COutLineLabel::SetFocus(bool aFocus) {
  ForEach([aFocus](CLabel* l) { l->SetFocus(aFocus); });
}

// ---- CLabelBase ----

UNICHAR CLabelBase::mWNumberTxt[4];

CLabelBase::~CLabelBase() { delete mNumberTxt; }

void CLabelBase::SetData(CRect aRect, fontRcd* aFont, INT32 aColor, INT32 aAlign) {
  controlRect = aRect;
  mFont = aFont;
  mColor = aColor;
  mAlign = aAlign;
  if (mNumberTxt != nullptr) return;
  mNumberTxt = new CLabel(mParentWnd);
  mNumberTxt->CreateLabel(u"", aRect, aColor, kTransparent565, aColor, kTransparent565, TRUE);
  mNumberTxt->SetAttrib(aFont, aAlign, -1);
  mNumberTxt->SetTextOffset(0, 0);
}

void CLabelBase::DrawLabel(INT32 aNumber, BOOL aActive) {
  if (aNumber >= 1000 || aNumber < 0 || mNumberTxt == nullptr) return;
  char digits[4];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(aNumber));
  INT32 i = 0;
  for (; digits[i] != 0; ++i) mWNumberTxt[i] = static_cast<UNICHAR>(digits[i]);
  mWNumberTxt[i] = 0;
  mNumberTxt->SetContext(mWNumberTxt);
  if (aActive) {
    mNumberTxt->ShowControl();
  } else {
    mNumberTxt->HideControl();
  }
}

void CLabelBase::HideLabelControl() {
  if (mNumberTxt != nullptr) mNumberTxt->HideControl();
}

void CLabelBase::UnhideLabelControl() {
  if (mNumberTxt != nullptr) mNumberTxt->ShowControl();
}
