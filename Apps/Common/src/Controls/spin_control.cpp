// The spin control: ranges, steps and pictures by style, the arrow's place from the value,
// and the auto-hide.

#include "Apps/Common/inc/spin_control.h"

#include "GLib/bmp_holder.h"
#include "base/panic.h"

namespace {

struct StyleRow {
  INT32 start, final, step;
  IMAGE_INDEX axis;
  INT32 axisW, axisH;
  IMAGE_INDEX arrow;
  INT32 arrowDX, arrowDY, arrowW, arrowH;  // the arrow's place at value 0, from the origin
};

constexpr IMAGE_INDEX kNone{};

// By SpinControlStyle; the brightness style takes everything from its brightness control.
const StyleRow kStyles[] = {
    {0, 10, 10, kNone, 0, 0, kNone, 0, 0, 0, 0},
    {0, 10, 7, kNone, 0, 0, kNone, 0, 0, 0, 0},
    {0, 5, 14, BMP_IMG_SETTING_BRIGHTNESS_BAR, 15, 80, BMP_IMG_SETTING_BRIGHTNESS_SCALE, -2, 68,
     10, 11},
    {0, 8, 13, BMP_IMG_CAMERA_SIDE_BRIGHT_BAR, 51, 118, BMP_IMG_CAMERA_SIDE_BRIGHT_BAR_FOCUS, 30,
     105, 13, 13},
    {0, 12, 9, BMP_IMG_CAMERA_SIDE_ZOOM_BAR, 51, 118, BMP_IMG_CAMERA_SIDE_ZOOM_BAR_FOCUS, 8, 107,
     13, 13},
    {0, 14, 12, BMP_IMG_ALBUM_ALBUM_ZOOM, 206, 14, BMP_IMG_ALBUM_ALBUM_ZOOM_BAR, 183, 0, 7, 14},
    {0, 14, 13, BMP_IMG_DOCUMENTS_ALBUM_ZOOM_BAR_BG, 200, 39,
     BMP_IMG_DOCUMENTS_ALBUM_ZOOM_BAR_STEP, 185, 2, 13, 13},
};

// The album viewer's zoom-mode picture beside its zoom bar.
constexpr CPictureStruct kZoomMode{BMP_IMG_ALBUM_ALBUM_ZOOM_MODE, 30, 7, 23, 23};
// The basic style's marker: a bar across the bottom of the control.
constexpr INT32 kBasicArrowHeight = 6;

}  // namespace

// ---- CSpinControlBase ----

CSpinControlBase::~CSpinControlBase() {
  delete mAxisPicBox;
  delete mArrowPicBox;
}

void CSpinControlBase::Redraw(CPictureBoxBase*& aBox, const CPictureStruct& aPicture) {
  delete aBox;
  aBox = new CPictureBoxBase(mParentWnd);
  aBox->SetData(&aPicture);
  aBox->PrepareControl(static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  aBox->ShowControl();
  aBox->DrawControl();
}

void CSpinControlBase::DrawAxis(CRect aRect) {
  mAxisRect = aRect;
  if (mSpinControlStyle != EBasicSpinStyle) {
    Redraw(mAxisPicBox, mAxisPicture);
    return;
  }
  mParentWnd->SaveScrPort();
  const rect r = aRect.GetRect();
  PenColor(0x8410);
  RS_Rectangle_Draw(PAINT, &r, 0, 0);
  mParentWnd->RestoreScrPort();
}

void CSpinControlBase::DrawArrow(CRect aRect) {
  mArrowRect = aRect;
  if (mSpinControlStyle != EBasicSpinStyle) {
    Redraw(mArrowPicBox, mArrowPicture);
    return;
  }
  mParentWnd->SaveScrPort();
  const rect r = aRect.GetRect();
  PenColor(0);
  RS_Rectangle_Draw(PAINT, &r, 0, 0);
  mParentWnd->RestoreScrPort();
}

void CSpinControlBase::EraseRect(CRect aRect) {
  if (mSpinControlStyle != EBasicSpinStyle) return;
  mParentWnd->SaveScrPort();
  const rect r = aRect.GetRect();
  RS_Rectangle_Draw(ERASE, &r, 0, 0);
  mParentWnd->RestoreScrPort();
}

void CSpinControlBase::UpdateSpinRect() {
  mParentWnd->SaveScrPort();
  if (mSpinControlStyle == EPMPPlayerBrightnessSpinStyle) {
    const CRect wnd = mParentWnd->GetWndRect();
    const INT32 top = wnd.mYPos + mControlRect.mYPos - 3;
    const rect r{wnd.mXPos + 130, top, 290, top + static_cast<INT32>(mControlRect.mHeight) + 3};
    mParentWnd->UpdateWindow(&r);
  } else if (mSpinControlStyle == ESettingBrightnessSpinStyle) {
    mParentWnd->UpdateWindow(nullptr);
  } else {
    const rect r = mControlRect.GetRect();
    mParentWnd->UpdateWindow(&r);
  }
  mParentWnd->RestoreScrPort();
}

// ---- CSpinControl ----

CSpinControl::CSpinControl(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer)
    : CSpinControlBase(aParentWnd), CAsyncTimer(aTContainer) {}

CSpinControl::~CSpinControl() {
  if (mHideInterval != 0) DeleteTimer();
  delete mBrightnessControl;
  delete mZoomPicBox;
}

bool CSpinControl::Horizontal() const {
  return mSpinControlStyle == EAlbumZoomSpinStyle || mSpinControlStyle == EPixelViewerSpinStyle;
}

void CSpinControl::SetData(CRect aRect, SpinControlStyle aStyle) {
  mControlRect = aRect;
  mSpinControlStyle = aStyle;
  if (aStyle == ESettingBrightnessSpinStyle) {
    if (mBrightnessControl == nullptr) mBrightnessControl = new CBrightnessControl(mParentWnd);
    mBrightnessControl->SetData(aRect);
    return;
  }
  const StyleRow& row = kStyles[aStyle];
  SetEtcData(row.start, row.final, row.step);
}

void CSpinControl::SetEtcData(INT32 aStart, INT32 aFinal, INT32 aStep) {
  mStartValue = aStart;
  mFinalValue = aFinal;
  mMoveDistance = aStep;
}

void CSpinControl::SetTimer(UNSIGNED aInterval) {
  if (aInterval == 0) return;
  mHideInterval = aInterval;
  CreateTimer("SpinTimer", aInterval, 0, NU_DISABLE_TIMER);
}

void CSpinControl::SetInitValue(INT32 aValue) {
  if (mSpinControlStyle == ESettingBrightnessSpinStyle) {
    mCurrentValue = aValue;
    mBrightnessControl->SetLevel(static_cast<INT16>(aValue), FALSE);
    return;
  }
  if (aValue < mStartValue || aValue > mFinalValue) return;
  mCurrentValue = aValue;
  mInitialValue = aValue * mMoveDistance;
  if (mSpinControlStyle != EBasicSpinStyle) SetImageData();
}

// The pictures at their value-0 places; the axis (and the zoom-mode picture) are prepared
// now, the arrow when the control is shown.
void CSpinControl::SetImageData() {
  const INT32 x = mControlRect.mXPos, y = mControlRect.mYPos;
  if (mSpinControlStyle < sizeof kStyles / sizeof kStyles[0]) {
    const StyleRow& row = kStyles[mSpinControlStyle];
    mAxisPicture = CPictureStruct{row.axis, x, y, row.axisW, row.axisH};
    mArrowPicture =
        CPictureStruct{row.arrow, x + row.arrowDX, y + row.arrowDY, row.arrowW, row.arrowH};
  }
  if (mAxisPicBox == nullptr) mAxisPicBox = new CPictureBoxBase(mParentWnd);
  if (mArrowPicBox == nullptr) mArrowPicBox = new CPictureBoxBase(mParentWnd);
  mAxisPicBox->SetData(&mAxisPicture);
  mAxisPicBox->PrepareControl(static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  if (mSpinControlStyle == EAlbumZoomSpinStyle) {
    if (mZoomPicBox == nullptr) mZoomPicBox = new CPictureBoxBase(mParentWnd);
    mZoomPicture = kZoomMode;
    mZoomPicBox->SetData(&mZoomPicture);
    mZoomPicBox->PrepareControl(static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  }
}

void CSpinControl::RearmTimer() {
  if (mHideInterval == 0) return;
  StopTimer();
  ResetTimer(mHideInterval, 0, NU_DISABLE_TIMER);
}

// Draws axis and arrow for the current value; the arrow's rectangle follows the value and
// a vertical style's picture stands one pixel below it.
void CSpinControl::DrawValue() {
  EraseRect(mControlRect);
  if (mSpinControlStyle == EBasicSpinStyle) {
    mAxisRect = mControlRect;
    mArrowRect = CRect(mControlRect.mXPos,
                       mControlRect.mYPos + static_cast<INT32>(mControlRect.mHeight) -
                           kBasicArrowHeight - mCurrentValue * mMoveDistance,
                       mControlRect.mWidth, kBasicArrowHeight);
  } else if (Horizontal()) {
    const StyleRow& row = kStyles[mSpinControlStyle];
    mArrowRect = CRect(mControlRect.mXPos + row.arrowDX - mCurrentValue * mMoveDistance,
                       mControlRect.mYPos + row.arrowDY, static_cast<UINT32>(row.arrowW),
                       static_cast<UINT32>(row.arrowH));
    mArrowPicture.mXPos = mArrowRect.mXPos;
  } else if (mSpinControlStyle < sizeof kStyles / sizeof kStyles[0]) {
    const StyleRow& row = kStyles[mSpinControlStyle];
    mArrowRect = CRect(mControlRect.mXPos + row.arrowDX,
                       mControlRect.mYPos + row.arrowDY - mCurrentValue * mMoveDistance,
                       static_cast<UINT32>(row.arrowW), static_cast<UINT32>(row.arrowH));
    mArrowPicture.mYPos = mArrowRect.mYPos + 1;
  }
  DrawAxis(mSpinControlStyle == EBasicSpinStyle ? mControlRect : mAxisRect);
  DrawArrow(mArrowRect);
}

void CSpinControl::InitControl() {
  if (mSpinControlStyle == ESettingBrightnessSpinStyle) {
    mBrightnessControl->SetLevel(mBrightnessControl->GetCurrentValue(), TRUE);
    mBrightnessControl->DrawControl();
    return;
  }
  mHideCheck = false;
  mAxisRect = CRect(mAxisPicture.mXPos, mAxisPicture.mYPos,
                    static_cast<UINT32>(mAxisPicture.mWidth),
                    static_cast<UINT32>(mAxisPicture.mHeight));
  DrawValue();
  if (mSpinControlStyle == EAlbumZoomSpinStyle && mZoomPicBox != nullptr) {
    mZoomPicBox->ShowControl();
    mZoomPicBox->DrawControl();
  }
  if (mHideInterval != 0) {
    RearmTimer();
    StartTimer();
  }
}

BOOL CSpinControl::Step(INT32 aDirection) {
  RearmTimer();
  const INT32 limit = aDirection > 0 ? mFinalValue : mStartValue;
  if (mCurrentValue == limit) return FALSE;
  mCurrentValue += aDirection;
  DrawValue();
  if (mSpinControlStyle == EAlbumZoomSpinStyle) {
    Redraw(mZoomPicBox, mZoomPicture);
  }
  if (mHideInterval != 0) StartTimer();
  return TRUE;
}

BOOL CSpinControl::Up() {
  if (mSpinControlStyle == ESettingBrightnessSpinStyle) {
    mBrightnessControl->Up();
    return TRUE;
  }
  return Step(+1);
}

BOOL CSpinControl::Down() {
  if (mSpinControlStyle == ESettingBrightnessSpinStyle) {
    mBrightnessControl->Down();
    return TRUE;
  }
  return Step(-1);
}

UINT32 CSpinControl::GetCurrentValue() const {
  if (mSpinControlStyle == ESettingBrightnessSpinStyle)
    return static_cast<UINT32>(mBrightnessControl->GetCurrentValue());
  return static_cast<UINT32>(mCurrentValue);
}

void CSpinControl::HideControl() {
  if (mAxisPicBox != nullptr) mAxisPicBox->HideControl();
  if (mArrowPicBox != nullptr) mArrowPicBox->HideControl();
  if (mSpinControlStyle == EAlbumZoomSpinStyle && mZoomPicBox != nullptr)
    mZoomPicBox->HideControl();
  mHideCheck = true;
}

void CSpinControl::UnHideControl() {
  if (mAxisPicBox != nullptr) mAxisPicBox->ShowControl();
  if (mArrowPicBox != nullptr) mArrowPicBox->ShowControl();
  if (mSpinControlStyle == EAlbumZoomSpinStyle && mZoomPicBox != nullptr)
    mZoomPicBox->ShowControl();
  if (mHideInterval != 0) {
    RearmTimer();
    StartTimer();
  }
  mHideCheck = false;
}

// One interval after the last change: hide, and repaint what the control covered when its
// window is the one in front.
void CSpinControl::TimerExpirationRoutineA(UNSIGNED) {
  RearmTimer();
  mParentWnd->SaveScrPort();
  HideControl();
  if (mParentWnd->IsActiveWnd()) {
    rect r = mControlRect.GetRect();
    if (mSpinControlStyle == EAlbumZoomSpinStyle) {
      r = rect{kZoomMode.mXPos, kZoomMode.mYPos,
               static_cast<INT32>(mControlRect.mWidth) + 57,
               static_cast<INT32>(mControlRect.mHeight) + 17};
    }
    mParentWnd->UpdateWindowRect(&r);
  }
  mParentWnd->RestoreScrPort();
}
