// A player's elapsed time (left) and total time (right) in its small digit pictures, 6 x 8
// digits and 4 x 8 separators on the row y = 221. Only the pictures change; the player draws
// the window when it draws its other controls.

#include "Apps/Common/inc/image_label.h"

#include "GLib/bmp_holder.h"
#include "base/panic.h"

namespace {
// Left edges of the six digits from the display's left edge: a separator after every pair.
constexpr INT32 kDigitStep[6] = {0, 8, 20, 28, 40, 48};
constexpr INT32 kCurX = 6, kFullX = 260, kRowY = 221;
constexpr INT32 kDotX[4] = {21, 41, 275, 295};
constexpr INT32 kDigitW = 6, kDotW = 4, kHeight = 8;
}  // namespace

CImageTimeLabelEx::CImageTimeLabelEx(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {}

CImageTimeLabelEx::~CImageTimeLabelEx() {
  for (auto* box : mFullTimeLabel) delete box;
  for (auto* box : mCurTimeLabel) delete box;
  for (auto* box : mDotLabel) delete box;
}

void CImageTimeLabelEx::SetData(CRect aCurRect, CRect aFullRect, TimeLabelStyle aStyle) {
  mCurTimeRect = aCurRect;
  mFullTimeRect = aFullRect;
  mTimeLabelStyle = aStyle;
  for (auto*& box : mFullTimeLabel) box = new CPictureBoxBase(mParentWnd);
  for (auto*& box : mCurTimeLabel) box = new CPictureBoxBase(mParentWnd);
  for (auto*& box : mDotLabel) box = new CPictureBoxBase(mParentWnd);
  mTimeValue[0] = mTimeValue[1] = mTimeValue[2] = 0;
  TIME_LABEL_OFFSET = 116;
}

IMAGE_INDEX CImageTimeLabelEx::GetNumberImage(INT32 aDigit) const {
  ASSERT(aDigit >= 0 && aDigit <= 10);
  if (aDigit == 10) return BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_DOT;
  const IMAGE_INDEX zero = mTimeLabelStyle == EMusicPlayerTimeLabelStyle
                               ? BMP_IMG_MUSICPLAYER_CATEGORY_NUM_00
                               : BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_00;
  return static_cast<IMAGE_INDEX>(zero + aDigit * TIME_LABEL_OFFSET);
}

void CImageTimeLabelEx::InitTimeLabel() {
  for (int i = 0; i < 6; ++i) {
    mCurTimeLabel[i]->SetData(GetNumberImage(0), kDigitStep[i] + kCurX, kRowY, kDigitW, kHeight);
    mCurTimeLabel[i]->PrepareControl(static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
    mFullTimeLabel[i]->SetData(GetNumberImage(0), kDigitStep[i] + kFullX, kRowY, kDigitW,
                               kHeight);
    mFullTimeLabel[i]->PrepareControl(static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  }
  for (int i = 0; i < 4; ++i) {
    mDotLabel[i]->SetData(GetNumberImage(10), kDotX[i], kRowY, kDotW, kHeight);
    mDotLabel[i]->PrepareControl(static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  }
}

void CImageTimeLabelEx::SetTimeLabel(UINT32 aMilliseconds, BOOL aCurrent) {
  const CTimeValue t = SplitDuration(aMilliseconds);
  mTimeValue[0] = t.mHours;
  mTimeValue[1] = t.mMinutes;
  mTimeValue[2] = t.mSeconds;
  CPictureBoxBase** digits = aCurrent ? mCurTimeLabel : mFullTimeLabel;
  for (int part = 0; part < 3; ++part) {
    const INT32 tens = mTimeValue[part] / 10;
    // A hundred hours or more has no picture.
    ASSERT(tens < 10);
    digits[part * 2]->RedrawControl(GetNumberImage(tens), FALSE);
    digits[part * 2 + 1]->RedrawControl(GetNumberImage(mTimeValue[part] % 10), FALSE);
  }
}

rect CImageTimeLabelEx::GetRect() const {
  return rect{mCurTimeRect.mXPos, mCurTimeRect.mYPos, kScreenWidth,
              mCurTimeRect.mYPos + static_cast<INT32>(mCurTimeRect.mHeight)};
}

void CImageTimeLabelEx::HideLabel() {
  for (auto* box : mFullTimeLabel) box->HideControl();
  for (auto* box : mCurTimeLabel) box->HideControl();
  for (auto* box : mDotLabel) box->HideControl();
}

void CImageTimeLabelEx::UnHideLabel() {
  for (auto* box : mFullTimeLabel) box->ShowControl();
  for (auto* box : mCurTimeLabel) box->ShowControl();
  for (auto* box : mDotLabel) box->ShowControl();
}
