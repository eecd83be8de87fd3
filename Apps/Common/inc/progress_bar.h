// Progress bars and the brightness control, both made of picture boxes on an application
// window. A progress bar grows a bar picture over a background picture with the elapsed time
// of a play or recording; the brightness control shows one of five levels with up and down
// arrows.

#pragma once

#include "Apps/Common/inc/picture_box.h"
#include "base/types.h"

enum ProgressBarStyle : UINT8 {
  EBasicProgressBarStyle = 0,
  EBasicImageProgressBarStyle = 1,
  EPMPPlayerProgressBarStyle = 2,
  EMusicPlayerProgressBarStyle = 3,
  ECameraProgressBarStyle = 4,
};

class CProgressBarBase {
 public:
  explicit CProgressBarBase(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {}
  virtual ~CProgressBarBase();
  CProgressBarBase(const CProgressBarBase&) = delete;
  CProgressBarBase& operator=(const CProgressBarBase&) = delete;

  void SetProgressBarStyle(ProgressBarStyle aStyle) { mProgressBarStyle = aStyle; }
  void DrawBar();
  void DrawBg();

  CRect mProgRect;
  CPictureBoxBase* mProgBgPicBox = nullptr;
  CPictureBoxBase* mProgBarPicBox = nullptr;
  CControlGrafixWnd* mParentWnd;
  ProgressBarStyle mProgressBarStyle = EBasicProgressBarStyle;
};

class CProgressBar : public CProgressBarBase {
 public:
  explicit CProgressBar(CControlGrafixWnd* aParentWnd) : CProgressBarBase(aParentWnd) {}
  ~CProgressBar() override;

  void SetData(CRect aRect, ProgressBarStyle aStyle);
  void SetImageData();
  void PrepareControl();
  // Times in milliseconds; neither draws.
  void SetFullTime(INT32 aMs);
  void SetCurTime(INT32 aMs);
  void DrawProgressBar();
  void Hide();
  void UnHide();
  rect GetRect() const { return mProgRect.GetRect(); }
  void DrawEndPicture() {}

  CPictureStruct* mProgEndPicture = nullptr;
  CPictureBoxBase* mProgEndPicBox = nullptr;
  double mFullTime = 0;  // seconds
  double mCurTime = 0;   // seconds
  double mInterval = 0;  // pixels per second
  INT32 mBarWidth = 0;
  INT32 mPreBarWidth = 0;
  INT32 mDefaultProgressBarWidth = 0;
  BOOL mIsDraw = FALSE;
  BOOL mIsHide = FALSE;
};

// Levels of the brightness control.
inline constexpr INT32 kBrightnessLevels = 5;

class CBrightnessControl {
 public:
  explicit CBrightnessControl(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {}
  virtual ~CBrightnessControl();
  CBrightnessControl(const CBrightnessControl&) = delete;
  CBrightnessControl& operator=(const CBrightnessControl&) = delete;

  void SetData(CRect aRect);
  // Clamped to 1..5; the boxes are rebuilt, and drawn when active.
  void SetLevel(INT16 aLevel, BOOL aActive);
  void Up() { SetLevel(static_cast<INT16>(mLevel + 1), TRUE); }
  void Down() { SetLevel(static_cast<INT16>(mLevel - 1), TRUE); }
  INT16 GetCurrentValue() const { return static_cast<INT16>(mLevel); }
  void CreateBrightnessControl(BOOL aActive);
  void DrawControl();
  rect GetRect() const { return mControlRect.GetRect(); }
  void DeleteControls();

  CRect mControlRect;
  CControlGrafixWnd* mParentWnd;
  CPictureBoxBase* mBarPicBox = nullptr;
  CPictureBoxBase* mBrightnessPicBox = nullptr;
  CPictureBoxBase* mUpArrowPicBox = nullptr;
  CPictureBoxBase* mDownArrowPicBox = nullptr;
  INT32 mBrightnessID = 0;
  INT32 mLevel = 1;
};
