// The gesture step: what the sweep scenes (5 and 6) and the scroll scenes (7 to 9) share. The
// base page shows the keypad in its frames, 150 ticks each (frame 0 twice); "Continue" (left)
// stops the frames, waits 200 ticks and shows the screen the gesture is tried on, in pictures
// 1000 ticks apart; the step then waits for the gesture. On that page "Continue" goes on to the
// next scene at once and "Exit" (right) leaves the tutorial; what the step judges wrong shows
// the try-again page, whose "OK" starts the base page again. Each scene's step adds its pages
// and what it takes for the answer.

#pragma once

#include <initializer_list>

#include "Apps/Tutorial/inc/Tutorial_Common.h"

// The values every gesture step has.
struct TutorialGestureValues {
  const char* source;
  const char* timerName;
  const UNICHAR* windowName;
  const UNICHAR* setupTitle;
  Tutorial_SCEN nextScene;
  UINT8 steps;
  ENUM_LCommon title;
  ENUM_LCommon instruction;
};

class CTutorialGestureStep : public CControlGrafixWnd, public CAsyncTimer {
 public:
  enum GestureState : UINT8 {
    EGestureNone = 0,
    EGestureMain = 1,
    EGestureTryagain = 2,
    EGesturePlayAni01 = 3,
    EGesturePlayAni02 = 4,
    EGestureNext = 40,
  };

  void CreateTutorial();
  INT32 Handle_tutorial(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void TimerExpirationRoutineA(UNSIGNED aID) override;
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;

  GestureState State() const { return mState; }
  INT32 AnipageCount() const { return mAnipageCount; }
  INT32 Frame() const { return mFrame; }
  BOOL Locked() const { return LockKey; }
  // The keypad picture of a frame, or with aIsSize its size as (width << 16) | height.
  virtual UINT32 GetSweepKeyImageNum_Size(UINT8 aSweepImageNum, BOOL aIsSize) const = 0;

 protected:
  static constexpr UNSIGNED kFrameTicks = 150;
  static constexpr UNSIGNED kPageTicks = 1000;
  static constexpr UNSIGNED kPauseTicks = 200;
  static constexpr UNSIGNED kCreatedTicks = 2000;

  // aPages: the picture count of the gesture's screen, counted down as they show; aLastFrame:
  // the keypad's last frame.
  CTutorialGestureStep(CControlGrafixWnd* aParentWnd, const TutorialGestureValues& aValues, INT32 aPages,
                       INT32 aLastFrame);
  // The end of the step, for its destructor: the timer, the pages' controls in the order given,
  // the soft-key texts and the window.
  void Close(std::initializer_list<tutorial_ui::ControlSet> aSets);

  virtual void DrawTutorialBaseBGPage() = 0;
  virtual void DrawTutorialTryAgainPage() = 0;
  // The first pictures of the gesture's screen.
  virtual void DrawTutorialPlayAni() = 0;
  // A click other than the soft keys, or a sweep, while the step waits for the gesture and
  // takes keys.
  virtual void Judge(const rsEvent& aEvent) = 0;
  // The timer once the gesture's screen is up.
  virtual void PagesTimer() = 0;

  // The base page: the background with the step marks, the keypad in its current frame, the
  // title in aTitleFont, the instruction in aBox, and the soft keys.
  void DrawBasePage(const tutorial_ui::ControlSet& aSet, fontRcd* aTitleFont, const TutorialBox& aBox);
  void TryAgain();
  // Ends the scene: the main window deletes this object inside the call.
  void HandOver(TK_WINDOW aWnd, rsEvent* pEvent, Tutorial_SCEN aScene, INT32 aCommand);

  CControlGrafixWnd* mParentWnd;
  GestureState mState = EGestureMain;
  INT32 mAnipageCount;
  INT32 mFrame = 0;
  BOOL LockKey = FALSE;
  UNICHAR* mContinueText = nullptr;
  UNICHAR* mExitText = nullptr;
  UNICHAR* mOkText = nullptr;

 private:
  void InitWindow();
  void BaseKeys(TK_WINDOW aWnd, rsEvent* pEvent);
  void GestureKeys(TK_WINDOW aWnd, rsEvent* pEvent);
  void TryAgainKeys(TK_WINDOW aWnd, rsEvent* pEvent);

  const TutorialGestureValues& mStep;
  const INT32 mPages;
  const INT32 mLastFrame;
};
