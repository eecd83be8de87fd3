// The sliding value indicator of the brightness and zoom settings: a bar picture (the axis)
// with a marker picture (the arrow) that moves a fixed number of pixels per step between a
// start and a final value. The owner moves it with Up and Down and reads GetCurrentValue; an
// optional timer hides it one interval after the last change. It handles no keys itself.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/progress_bar.h"

enum SpinControlStyle : UINT8 {
  EBasicSpinStyle = 0,
  EBasicImageSpinStyle = 1,
  EPMPPlayerBrightnessSpinStyle = 2,
  ECamcorderBrightenessSpinStyle = 3,
  ECamcorderZoomSpinStyle = 4,
  EAlbumZoomSpinStyle = 5,
  EPixelViewerSpinStyle = 6,
  ESettingBrightnessSpinStyle = 7,
};

class CSpinControlBase {
 public:
  explicit CSpinControlBase(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {}
  virtual ~CSpinControlBase();
  CSpinControlBase(const CSpinControlBase&) = delete;
  CSpinControlBase& operator=(const CSpinControlBase&) = delete;

  // Repaints the control's part of the window and copies it to the screen.
  void UpdateSpinRect();
  void DrawAxis(CRect aRect);
  void DrawArrow(CRect aRect);
  void EraseRect(CRect aRect);

  CRect mControlRect;
  SpinControlStyle mSpinControlStyle = EBasicSpinStyle;
  CPictureStruct mAxisPicture{};
  CPictureStruct mArrowPicture{};
  CPictureBoxBase* mAxisPicBox = nullptr;
  CPictureBoxBase* mArrowPicBox = nullptr;
  CRect mAxisRect;
  CRect mArrowRect;
  CControlGrafixWnd* mParentWnd;

 protected:
  // The box recreated from its record under a new control id of the window.
  void Redraw(CPictureBoxBase*& aBox, const CPictureStruct& aPicture);
};

class CSpinControl : public CSpinControlBase, public CAsyncTimer {
 public:
  CSpinControl(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer);
  ~CSpinControl() override;

  void SetData(CRect aRect, SpinControlStyle aStyle);
  void SetEtcData(INT32 aStart, INT32 aFinal, INT32 aStep);
  void SetTimer(UNSIGNED aInterval);
  void SetHideInterval(UNSIGNED aInterval) { mHideInterval = aInterval; }
  void SetInitValue(INT32 aValue);
  void InitControl();
  BOOL Up();
  BOOL Down();
  UINT32 GetCurrentValue() const;
  void HideControl();
  void UnHideControl();
  bool IsHide() const { return mHideCheck; }
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;

  INT32 mInitialValue = 0;
  INT32 mStartValue = 0;
  INT32 mFinalValue = 0;
  INT32 mMoveDistance = 0;
  INT32 mCurrentValue = 0;
  UNSIGNED mHideInterval = 0;
  bool mHideCheck = false;
  CBrightnessControl* mBrightnessControl = nullptr;
  CPictureStruct mZoomPicture{};
  CPictureBoxBase* mZoomPicBox = nullptr;

 private:
  bool Horizontal() const;
  void SetImageData();
  void RearmTimer();
  // One step up (+1) or down (-1); FALSE at the end of the range.
  BOOL Step(INT32 aDirection);
  void DrawValue();
};
