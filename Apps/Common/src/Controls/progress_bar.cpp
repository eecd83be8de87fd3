// Progress bars and the brightness control.

#include "Apps/Common/inc/progress_bar.h"

#include <cmath>

#include "base/panic.h"

namespace {

// The pictures, places and full bar width of each picture style; the bar is cut to its width
// by showing only its left columns.
struct Style {
  IMAGE_INDEX background;
  INT32 bgWidth, bgHeight;
  IMAGE_INDEX bar;
  INT32 barDx, barDy, barHeight;
  INT32 fullWidth;
};

const Style* StyleOf(ProgressBarStyle style) {
  static const Style kVideo{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_PROGRESS_BG,
                            308,
                            7,
                            BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_PROGRESS_BAR,
                            0,
                            0,
                            7,
                            308};
  static const Style kVideoRaised{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_PROGRESS_BG,
                                  308,
                                  7,
                                  BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_PROGRESS_BAR,
                                  0,
                                  -2,
                                  7,
                                  308};
  static const Style kMusic{BMP_IMG_MUSICPLAYER_MUSICPLAYER_PROGRESS_BG,
                            308,
                            7,
                            BMP_IMG_MUSICPLAYER_MUSICPLAYER_PROGRESS_BAR,
                            0,
                            0,
                            7,
                            308};
  static const Style kCamera{
      BMP_IMG_CAMERA_TOP_TIMER_BAR, 93, 14, BMP_IMG_CAMERA_TOP_TIMER_BAR_FOCUS, 1, 1, 11, 90};
  switch (style) {
    case EBasicImageProgressBarStyle:
      return &kVideoRaised;
    case EPMPPlayerProgressBarStyle:
      return &kVideo;
    case EMusicPlayerProgressBarStyle:
      return &kMusic;
    case ECameraProgressBarStyle:
      return &kCamera;
    default:
      return nullptr;
  }
}

// A started bar is never thinner than this.
constexpr INT32 kMinBarWidth = 3;

constexpr INT32 kLevelBarInset = 25, kLevelBarWidth = 14, kLevelBarHeight = 105;
constexpr INT32 kArrowWidth = 13, kArrowHeight = 7;

struct LevelPictures {
  IMAGE_INDEX background, bar;
};
constexpr LevelPictures kLevels[kBrightnessLevels + 1] = {
    {BMP_IMG_SETTING_BRIGHTNESS_BRIGHTNESS_BG_STEP01, BMP_IMG_SETTING_BRIGHTNESS_LEVEL_STEP_01},
    {BMP_IMG_SETTING_BRIGHTNESS_BRIGHTNESS_BG_STEP02, BMP_IMG_SETTING_BRIGHTNESS_LEVEL_STEP_02},
    {BMP_IMG_SETTING_BRIGHTNESS_BRIGHTNESS_BG_STEP04, BMP_IMG_SETTING_BRIGHTNESS_LEVEL_STEP_04},
    {BMP_IMG_SETTING_BRIGHTNESS_BRIGHTNESS_BG_STEP06, BMP_IMG_SETTING_BRIGHTNESS_LEVEL_STEP_06},
    {BMP_IMG_SETTING_BRIGHTNESS_BRIGHTNESS_BG_STEP08, BMP_IMG_SETTING_BRIGHTNESS_LEVEL_STEP_08},
    {BMP_IMG_SETTING_BRIGHTNESS_BRIGHTNESS_BG_STEP10, BMP_IMG_SETTING_BRIGHTNESS_LEVEL_STEP_10},
};

INT32 NewId(CControlGrafixWnd* w) { return static_cast<INT32>(w->GetCTLID(TRUE)); }

void Delete(CPictureBoxBase*& box) {
  delete box;
  box = nullptr;
}

}  // namespace

// ---- CProgressBarBase ----

CProgressBarBase::~CProgressBarBase() {
  Delete(mProgBgPicBox);
  Delete(mProgBarPicBox);
}

void CProgressBarBase::DrawBar() {
  ASSERT(mProgBarPicBox != nullptr);
  if (mProgBarPicBox != nullptr) mProgBarPicBox->PrepareControl(NewId(mParentWnd));
}

void CProgressBarBase::DrawBg() {
  if (mProgBgPicBox == nullptr) return;
  mParentWnd->SaveScrPort();
  mProgBgPicBox->DrawControl();
  mParentWnd->RestoreScrPort();
}

// ---- CProgressBar ----

CProgressBar::~CProgressBar() { Delete(mProgEndPicBox); }

void CProgressBar::SetData(CRect aRect, ProgressBarStyle aStyle) {
  mProgRect = aRect;
  SetProgressBarStyle(aStyle);
  if (aStyle != EBasicProgressBarStyle) SetImageData();
}

void CProgressBar::SetImageData() {
  const Style* s = StyleOf(mProgressBarStyle);
  if (s == nullptr) return;
  if (mProgBgPicBox == nullptr) mProgBgPicBox = new CPictureBoxBase(mParentWnd);
  if (mProgBarPicBox == nullptr) mProgBarPicBox = new CPictureBoxBase(mParentWnd);
  const INT32 x = mProgRect.mXPos, y = mProgRect.mYPos;
  mProgBgPicBox->SetData(s->background, x, y, s->bgWidth, s->bgHeight);
  mProgBarPicBox->SetData(s->bar, x + s->barDx, y + s->barDy, s->fullWidth, s->barHeight);
  mDefaultProgressBarWidth = s->fullWidth;
}

void CProgressBar::PrepareControl() {
  if (mProgBgPicBox != nullptr) mProgBgPicBox->PrepareControl(NewId(mParentWnd));
  mFullTime = mCurTime = 0;
  mInterval = 0;
  SetCurTime(0);
  DrawProgressBar();
}

void CProgressBar::SetFullTime(INT32 aMs) {
  mFullTime = aMs / 1000.0;
  mInterval = mFullTime > 0 ? mProgRect.mWidth / mFullTime : 0;
}

// A full time of 0 leaves no pixels per second to count with: the bar stays empty rather than
// divide by zero.
void CProgressBar::SetCurTime(INT32 aMs) {
  mCurTime = aMs / 1000.0;
  if (mFullTime <= 0) {
    mBarWidth = 0;
    return;
  }
  mBarWidth = static_cast<INT32>(std::ceil(mCurTime * mInterval - 0.6));
  // Full from the start of the second in which the full time ends.
  if (mCurTime > 0 && static_cast<INT32>(mCurTime) == static_cast<INT32>(mFullTime)) {
    mBarWidth = mDefaultProgressBarWidth;
  }
  if (mBarWidth < kMinBarWidth) mBarWidth = mCurTime < 1.0 ? 0 : kMinBarWidth;
}

void CProgressBar::DrawProgressBar() {
  if (mIsHide) return;
  const Style* s = StyleOf(mProgressBarStyle);
  ASSERT(mProgBarPicBox != nullptr && s != nullptr);
  if (mProgBarPicBox == nullptr || s == nullptr) return;
  if (mProgBarPicBox->GetPictureBoxHandle() == nullptr) {
    mProgBarPicBox->PrepareControl(NewId(mParentWnd));
  }
  mProgBarPicBox->RedrawControl(s->bar, mProgRect.mXPos + s->barDx, mProgRect.mYPos + s->barDy,
                                mBarWidth, s->barHeight, FALSE);
  mPreBarWidth = mBarWidth;
}

void CProgressBar::Hide() {
  if (mIsHide) return;
  for (CPictureBoxBase* box : {mProgBgPicBox, mProgBarPicBox, mProgEndPicBox}) {
    if (box != nullptr) box->HideControl();
  }
  mIsHide = TRUE;
}

void CProgressBar::UnHide() {
  if (!mIsHide) return;
  for (CPictureBoxBase* box : {mProgBgPicBox, mProgBarPicBox, mProgEndPicBox}) {
    if (box != nullptr) box->ShowControl();
  }
  mIsHide = FALSE;
}

// ---- CBrightnessControl ----

CBrightnessControl::~CBrightnessControl() { DeleteControls(); }

void CBrightnessControl::SetData(CRect aRect) { mControlRect = aRect; }

void CBrightnessControl::SetLevel(INT16 aLevel, BOOL aActive) {
  mLevel = aLevel < 1 ? 1 : aLevel > kBrightnessLevels ? kBrightnessLevels : aLevel;
  CreateBrightnessControl(aActive);
  if (aActive) DrawControl();
}

void CBrightnessControl::DeleteControls() {
  Delete(mBarPicBox);
  Delete(mBrightnessPicBox);
  Delete(mUpArrowPicBox);
  Delete(mDownArrowPicBox);
}

void CBrightnessControl::CreateBrightnessControl(BOOL) {
  DeleteControls();
  const bool valid = mLevel >= 1 && mLevel <= kBrightnessLevels;
  ASSERT(valid);
  const LevelPictures& p = kLevels[valid ? mLevel : 0];
  const CRect& r = mControlRect;
  const INT32 barX = r.mXPos + static_cast<INT32>(r.mWidth) - kLevelBarInset;
  const auto box = [this](IMAGE_INDEX picture, INT32 x, INT32 y, INT32 w, INT32 h) {
    auto* b = new CPictureBoxBase(mParentWnd);
    b->SetAndPrepare(picture, x, y, w, h, NewId(mParentWnd));
    return b;
  };
  mBrightnessPicBox = box(p.background, r.mXPos, r.mYPos, static_cast<INT32>(r.mWidth),
                          static_cast<INT32>(r.mHeight));
  mBarPicBox = box(p.bar, barX, r.mYPos + 4, kLevelBarWidth, kLevelBarHeight);
  mUpArrowPicBox =
      box(BMP_IMG_SETTING_BRIGHTNESS_ARROW_UP, barX, r.mYPos - 3, kArrowWidth, kArrowHeight);
  mDownArrowPicBox =
      box(BMP_IMG_SETTING_BRIGHTNESS_ARROW_DOWN, barX, r.mYPos + 109, kArrowWidth, kArrowHeight);
  mBrightnessID = mBrightnessPicBox->GetID();
}

void CBrightnessControl::DrawControl() {
  mParentWnd->SaveScrPort();
  mBarPicBox->ShowControl();
  mBarPicBox->DrawControl();
  mBrightnessPicBox->DrawControl();
  const rect area = mControlRect.GetRect();
  mParentWnd->UpdateWindow(&area);
  mParentWnd->RestoreScrPort();
}
