// STAND-IN for the list box's neighbours that are not on main yet. Each block names what
// replaces it; delete the block when that lands, and this file when it is empty.
//   - CLabel: the text labels;
//   - mDelete: the players' library window.
// The label is one plain toolkit text control: no cut with "...", no sliding text.

#pragma once

#include "Apps/Common/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/grafix_system.h"

// ---- STAND-IN: text labels (no cutting, no marquee) ----

class CLabel {
 public:
  explicit CLabel(CControlGrafixWnd* aWnd) : mParentWnd(aWnd) {}
  virtual ~CLabel() {
    if (mTextLabel != nullptr) CTRL_Delete_Control(mTextLabel, mParentWnd->mWindow);
  }
  void CreateLabel(const UNICHAR* aText, CRect aRect, INT32 aFocusedFore, INT32 aFocusedBack,
                   INT32 aNonFocusedFore, INT32 aNonFocusedBack, bool /*aAlwaysUpdate*/) {
    mRect = aRect;
    mFocusedForeColor = aFocusedFore;
    mFocusedBackColor = aFocusedBack;
    mNonFocusedForeColor = aNonFocusedFore;
    mNonFocusedBackColor = aNonFocusedBack;
    SetContext(aText != nullptr ? aText : u"");
    if (mTextLabel != nullptr) CTRL_Delete_Control(mTextLabel, mParentWnd->mWindow);
    mTextLabel = TK_Create_Control(mParentWnd->mWindow, LTEXT, nullptr, aRect.mXPos,
                                   aRect.mYPos, static_cast<INT32>(aRect.mWidth),
                                   static_cast<INT32>(aRect.mHeight), nullptr, inContent,
                                   static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
    mTextLabel->data = mDisplayableText;
    mTextLabel->cAttrib |= CENTERED;
    SetFocus(false);
  }
  void SetContext(const UNICHAR* aText) {
    if (aText == nullptr) return;
    INT32 n = 0;
    for (; aText[n] != 0 && n < 255; ++n) mDisplayableText[n] = aText[n];
    mDisplayableText[n] = 0;
  }
  const UNICHAR* DisplayedText() const { return mDisplayableText; }
  CTRL* TextControl() const { return mTextLabel; }
  void SetColor(INT32 aFore, INT32 aBack) {
    if (mTextLabel == nullptr) return;
    mTextLabel->cFore = aFore;
    mTextLabel->cBack = aBack;
  }
  void SetFocus(bool aFocus) {
    mFocused = aFocus;
    if (aFocus) SetColor(mFocusedForeColor, mFocusedBackColor);
    else SetColor(mNonFocusedForeColor, mNonFocusedBackColor);
  }
  bool HasFocus() const { return mFocused; }
  void SetWidth(UINT32 aWidth) {
    mRect.mWidth = aWidth;
    if (mTextLabel == nullptr) return;
    mTextLabel->cRect.Xmax = mTextLabel->cRect.Xmin + static_cast<INT32>(aWidth);
    mTextLabel->hRect = mTextLabel->cRect;
  }
  void SetTextOffset(INT32 aLeft, INT32 aRight) {
    if (mTextLabel == nullptr) return;
    mTextLabel->textXOffset = static_cast<INT16>(aLeft);
    mTextLabel->textRXOffset = static_cast<INT16>(aRight);
  }
  void SetAttrib(fontRcd* aFont, INT32 aHAlign, INT32 aVAlign) {
    if (mTextLabel == nullptr) return;
    if (aFont != nullptr) mTextLabel->font = aFont;
    if (aHAlign >= 0) mTextLabel->hJustify = static_cast<INT16>(aHAlign);
    if (aVAlign >= 0) mTextLabel->vJustify = static_cast<INT16>(aVAlign);
  }
  void ShowControl() {
    if (mTextLabel != nullptr) mTextLabel->cAttrib &= ~HIDEATTR;
  }
  void HideControl() {
    if (mTextLabel != nullptr) mTextLabel->cAttrib |= HIDEATTR;
  }
  void DrawControl() {
    if (mTextLabel == nullptr) return;
    mParentWnd->SaveScrPort();
    TK_Draw_Control(mParentWnd->mWindow, mTextLabel);
    mParentWnd->RestoreScrPort();
  }
  void StopSlide() { mFocused = false; }

  CControlGrafixWnd* mParentWnd;
  CRect mRect;
  INT32 mFocusedForeColor = -1, mFocusedBackColor = -1;
  INT32 mNonFocusedForeColor = -1, mNonFocusedBackColor = -1;
  bool mFocused = false;
  CTRL* mTextLabel = nullptr;
  UNICHAR mDisplayableText[256] = {};
};

// ---- STAND-IN: the players' library window's deletion flag ----

// Set to 1 by the players' library window after it deleted a row; the next left step down
// reads and clears it.
inline UINT8 mDelete = 0;
