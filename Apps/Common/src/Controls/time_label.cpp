// The camcorder's recording time as digit pictures: hh:mm:ss, 10 x 15 digits and 6 x 15
// separators, redrawn and pushed to the screen on every change.

#include "Apps/Common/inc/time_label.h"

#include "GLib/bmp_holder.h"
#include "base/panic.h"

namespace {
// Left edges of the six digits and the two separators, from the display's left edge.
constexpr INT32 kDigitX[6] = {0, 10, 28, 38, 56, 66};
constexpr INT32 kDotX[2] = {20, 48};
constexpr INT32 kDigitW = 10, kDotW = 6, kHeight = 15, kWidth = 76;
}  // namespace

CTimeLabel::CTimeLabel(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {
  for (auto*& box : mTimeLabel) box = new CPictureBoxBase(aParentWnd);
  for (auto*& box : mDotLabel) box = new CPictureBoxBase(aParentWnd);
}

CTimeLabel::~CTimeLabel() {
  for (auto* box : mTimeLabel) delete box;
  for (auto* box : mDotLabel) delete box;
}

void CTimeLabel::SetData(INT32 aX, INT32 aY) {
  mXStartPos = aX;
  mYStartPos = aY;
}

void CTimeLabel::InitTimeLabel() {
  for (int i = 0; i < 6; ++i) {
    mTimeLabel[i]->SetData(BMP_IMG_CAMERA_VIDEOPLAYER_TIME_00, mXStartPos + kDigitX[i], mYStartPos,
                           kDigitW, kHeight);
    mTimeLabel[i]->PrepareControl(static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  }
  for (int i = 0; i < 2; ++i) {
    mDotLabel[i]->SetData(BMP_IMG_CAMERA_VIDEOPLAYER_TIME_DOT, mXStartPos + kDotX[i], mYStartPos,
                          kDotW, kHeight);
    mDotLabel[i]->PrepareControl(static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  }
  mCurTimeRect = rect{mXStartPos, mYStartPos, mXStartPos + kWidth, mYStartPos + kHeight};
}

void CTimeLabel::CalcTime(UINT32 aMilliseconds) {
  const CTimeValue t = SplitDuration(aMilliseconds);
  mTimeValue[0] = t.mHours;
  mTimeValue[1] = t.mMinutes;
  mTimeValue[2] = t.mSeconds;
}

void CTimeLabel::SetTimeLabel(UINT32 aMilliseconds) {
  CalcTime(aMilliseconds);
  const auto Digit = [&](INT32 d) {
    return static_cast<IMAGE_INDEX>(BMP_IMG_CAMERA_VIDEOPLAYER_TIME_00 + d * TIME_LABEL_OFFSET);
  };
  mParentWnd->SaveScrPort();
  for (int part = 0; part < 3; ++part) {
    const INT32 tens = mTimeValue[part] / 10;
    const INT32 units = mTimeValue[part] % 10;
    // A hundred hours or more has no picture.
    ASSERT(tens < 10);
    mTimeLabel[part * 2]->RedrawControl(
        Digit(tens), TRUE);
    mTimeLabel[part * 2 + 1]->RedrawControl(
        Digit(units), TRUE);
  }
  mParentWnd->UpdateWindowRect(&mCurTimeRect);
  mParentWnd->RestoreScrPort();
}

void CTimeLabel::HideTimeLabel() {
  for (auto* box : mTimeLabel) box->HideControl();
  for (auto* box : mDotLabel) box->HideControl();
}
