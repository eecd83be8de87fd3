// Durations drawn with digit pictures instead of text: CTimeLabel, one hh:mm:ss display (the
// camcorder's recording time), and CImageTimeLabelEx, the elapsed and total times at the
// bottom of a player screen. A digit's picture is the picture of 0 plus the digit times the
// size of one picture record, since each digit set lies in one run of the resource image.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"

// Hours, minutes and seconds of a duration in milliseconds (integer division; parts of a
// second are dropped).
struct CTimeValue {
  INT32 mHours, mMinutes, mSeconds;
};
inline CTimeValue SplitDuration(UINT32 aMilliseconds) {
  const UINT32 seconds = aMilliseconds / 1000;
  return CTimeValue{static_cast<INT32>(seconds / 3600), static_cast<INT32>(seconds % 3600 / 60),
                    static_cast<INT32>(seconds % 3600 % 60)};
}

class CTimeLabel {
 public:
  explicit CTimeLabel(CControlGrafixWnd* aParentWnd);
  virtual ~CTimeLabel();
  CTimeLabel(const CTimeLabel&) = delete;
  CTimeLabel& operator=(const CTimeLabel&) = delete;

  void SetData(INT32 aX, INT32 aY);
  void InitTimeLabel();
  void SetTimeLabel(UINT32 aMilliseconds);
  void HideTimeLabel();
  void CalcTime(UINT32 aMilliseconds);

  CPictureBoxBase* mTimeLabel[6];  // hour tens, hour units, minutes, seconds likewise
  CPictureBoxBase* mDotLabel[2];
  const INT32 TIME_LABEL_OFFSET = 320;
  INT32 mTimeValue[3] = {};
  CControlGrafixWnd* mParentWnd;
  rect mCurTimeRect{};
  INT32 mXStartPos = 0;
  INT32 mYStartPos = 0;
};
