// Text labels: one line of text in a rectangle of a window, with a focused and an unfocused
// pair of colours. Text that does not fit is cut and ends in "..."; while such a label has the
// focus its full text scrolls sideways (the marquee), stepped by the one timer every label
// shares. Labels take no keys: their owner calls them.
//
// COutLineLabel draws outlined text from five labels; CLabelBase shows a number below 1000.

#pragma once

#include "UIFramework/inc/async_timer.h"
#include "base/types.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "platform/grafix/grafix.h"

// Buffers of a label, in UTF-16 units. A text is kept to kLabelTextUnits - 1 units, so the
// marquee's two copies and eight spaces always fit kLabelSlideUnits.
inline constexpr INT32 kLabelTextUnits = 256;
inline constexpr INT32 kLabelSlideUnits = 1024;
// The marquee: first step 300 ticks after it starts, then one step every 100 ticks, each
// moving the text 2 pixels; the two copies of the text are eight spaces apart.
inline constexpr UNSIGNED kLabelFirstStepTicks = 300;
inline constexpr UNSIGNED kLabelStepTicks = 100;
inline constexpr INT32 kLabelStepPixels = 2;
inline constexpr INT32 kLabelGapSpaces = 8;

// Set by the application manager while the main menu's overlay must follow the marquee.
extern BOOL gTATUpdateForShiftText;

class CLabel;

// The shared marquee timer; it steps the label it serves last.
class CLabelTimer : public CAsyncTimer {
 public:
  CLabelTimer();
  ~CLabelTimer() override = default;

  void StartAnimation(CLabel* aLabel);
  void ResetAnimation(CLabel* aLabel, OPTION aOption);
  void StopAnimation(CLabel* aLabel);
  BOOL IsTimerEnabled(CLabel* aLabel);
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;

  CLabel* mLabel = nullptr;
  BOOL mTimerCreated = FALSE;

 private:
  void CreateOnce(OPTION aOption);
};

// Made by the first label, never deleted.
extern CLabelTimer* gLabelTimer;

class CLabel {
 public:
  explicit CLabel(CControlGrafixWnd* aParentWnd);
  virtual ~CLabel();
  CLabel(const CLabel&) = delete;
  CLabel& operator=(const CLabel&) = delete;

  virtual void TimerExpirationRoutineA(UNSIGNED aTimerBit);
  virtual void TimerEventHandler(UNSIGNED aSubCmd);

  void CreateLabel(const UNICHAR* pText, CRect aRect, INT32 aFocusedFore, INT32 aFocusedBack,
                   INT32 aNonFocusedFore, INT32 aNonFocusedBack, BOOL aAlwaysUpdate);
  void SetContext(const UNICHAR* pText);
  void SetColor(INT32 aFore, INT32 aBack);
  void SetFocus(bool aFocus);
  void SetWidth(UINT32 aWidth);
  void SetRect(CRect aRect);
  void SetTextOffset(INT32 aLeft, INT32 aRight);
  void SetAttrib(fontRcd* aFont, INT32 aHAlign, INT32 aVAlign);
  void ShowControl();
  void HideControl();
  void DrawControl();

  bool HasFocus() const { return mFocused; }
  BOOL TimerEnabled();
  bool IsTimerRoutineExc() const { return mIsTimerRoutineExc; }
  void StopSlide() { mFocused = false; }
  void StartTimer();
  void StopTimer();
  void ResetTimer(OPTION aOption);

  // What the label shows now (cut with "..." when the text is too wide).
  const UNICHAR* DisplayedText() const { return mDisplayableText; }
  bool IsCut() const { return mSlideFlag; }
  CTRL* TextControl() const { return mTextLabel; }

  // The toolkit's call after each drawing of the text control.
  static INT32 HandleLTEXTDrawEvent(void* aLabel);

  CControlGrafixWnd* mParentWnd;
  CRect mRect;
  INT32 mFocusedForeColor = -1;
  INT32 mFocusedBackColor = -1;
  INT32 mNonFocusedForeColor = -1;
  INT32 mNonFocusedBackColor = -1;
  bool mFocused = false;
  CTRL* mTextLabel = nullptr;
  bool mSlideFlag = false;
  UNICHAR* mDisplayableText = nullptr;
  UNICHAR* mOriginalText = nullptr;
  UNICHAR* mSlideText = nullptr;
  INT32 mOriginalTextOffset = 0;
  rect mTextRect{};
  CTRL* mTextBG = nullptr;
  bool mTimerStopped = true;
  INT32 mStrWidth = -1;
  BOOL mAlwaysUpdateFlag = FALSE;
  INT32 mHAlign = alignLeft;
  bool mIsTimerRoutineExc = false;

 private:
  void ModifyContext();
  void SetTexts(const UNICHAR* pText);
  void ApplyColors();
  void RestAtCutText();
  void DeleteControls();
  void Step();
};

// Outlined text: four copies one pixel off diagonally in the outline colours, the text itself
// drawn last, on top.
class COutLineLabel {
 public:
  explicit COutLineLabel(CControlGrafixWnd* aParentWnd);
  ~COutLineLabel();
  COutLineLabel(const COutLineLabel&) = delete;
  COutLineLabel& operator=(const COutLineLabel&) = delete;

  void CreateLabel(const UNICHAR* pText, CRect aRect, INT32 aFocusedFore, INT32 aFocusedBack,
                   INT32 aNonFocusedFore, INT32 aNonFocusedBack, BOOL aAlwaysUpdate);
  void SetOutLineColor(INT32 aFocusedFore, INT32 aFocusedBack, INT32 aNonFocusedFore,
                       INT32 aNonFocusedBack);
  void SetAttrib(fontRcd* aFont, INT32 aHAlign, INT32 aVAlign);
  void SetContext(const UNICHAR* pText);
  void ShowControl();
  void HideControl();
  void DrawControl();
  void SetFocus(bool aFocus);

  CControlGrafixWnd* mParentWnd;
  BOOL mAlwaysUpdateFlag = FALSE;
  UNICHAR* mText;
  CRect mLabelRect;
  CRect mOutLineRect1, mOutLineRect2, mOutLineRect3, mOutLineRect4;
  CLabel* mOriginalLabel = nullptr;
  CLabel* mOutLineLabel1 = nullptr;
  CLabel* mOutLineLabel2 = nullptr;
  CLabel* mOutLineLabel3 = nullptr;
  CLabel* mOutLineLabel4 = nullptr;
  INT32 mFocusedForeColor = -1, mFocusedBackColor = -1;
  INT32 mNonFocusedForeColor = -1, mNonFocusedBackColor = -1;

 private:
  template <typename F>
  void ForEach(F f);
};

// A number below 1000 in a label.
class CLabelBase {
 public:
  explicit CLabelBase(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {}
  virtual ~CLabelBase();
  CLabelBase(const CLabelBase&) = delete;
  CLabelBase& operator=(const CLabelBase&) = delete;

  virtual void HideLabelControl();
  virtual void UnhideLabelControl();
  void SetData(CRect aRect, fontRcd* aFont, INT32 aColor, INT32 aAlign);
  void DrawLabel(INT32 aNumber, BOOL aActive);

  CControlGrafixWnd* mParentWnd;
  CLabel* mNumberTxt = nullptr;
  CRect controlRect;
  fontRcd* mFont = nullptr;
  INT32 mColor = 0;
  INT32 mAlign = alignLeft;

  static UNICHAR mWNumberTxt[4];
};
