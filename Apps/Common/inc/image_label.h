// The elapsed and total time of a player, each hh:mm:ss in the player's small digit pictures
// (see time_label.h); the owner draws the window after a change.

#pragma once

#include "Apps/Common/inc/time_label.h"

enum TimeLabelStyle : UINT8 { EVideoPlayerTimeLabelStyle = 0, EMusicPlayerTimeLabelStyle = 1 };

class CImageTimeLabelEx {
 public:
  explicit CImageTimeLabelEx(CControlGrafixWnd* aParentWnd);
  virtual ~CImageTimeLabelEx();
  CImageTimeLabelEx(const CImageTimeLabelEx&) = delete;
  CImageTimeLabelEx& operator=(const CImageTimeLabelEx&) = delete;

  void SetData(CRect aCurRect, CRect aFullRect, TimeLabelStyle aStyle);
  void InitTimeLabel();
  // aCurrent 1: the elapsed display, 0: the total one.
  void SetTimeLabel(UINT32 aMilliseconds, BOOL aCurrent);
  // A digit 0 to 9, or 10 for the separator.
  IMAGE_INDEX GetNumberImage(INT32 aDigit) const;
  rect GetRect() const;
  void HideLabel();
  void UnHideLabel();

  CPictureBoxBase* mFullTimeLabel[6] = {};
  CPictureBoxBase* mCurTimeLabel[6] = {};
  CPictureBoxBase* mDotLabel[4] = {};
  INT32 TIME_LABEL_OFFSET = 0;
  INT32 mTimeValue[3] = {};
  CControlGrafixWnd* mParentWnd;
  CRect mCurTimeRect;
  CRect mFullTimeRect;
  TimeLabelStyle mTimeLabelStyle = EVideoPlayerTimeLabelStyle;
};
