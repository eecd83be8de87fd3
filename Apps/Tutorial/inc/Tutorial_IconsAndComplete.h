// Scene 11, the icons and the end: two pages of the phone's small icons with their captions in
// the phone's language ("Next" turns the page, "Continue" then shows the completed page), and
// the completed page, whose "OK" ends the tutorial. "Exit" on an icon page ends it at once.
// The step has no timer and never hands over to another scene.

#pragma once

#include "Apps/Tutorial/inc/Tutorial_Common.h"

class CTutorial_IconsAndComplete : public CControlGrafixWnd {
 public:
  enum IconsState : UINT8 {
    EIconsNone = 0,
    EIconsMain = 1,       // first icon page
    EIconsMain02 = 2,     // second icon page
    EIconsCompleted = 3,  // the completed page
    EIconsNext = 40,
  };
  // A caption's buffer holds at most this many characters and its terminator.
  static constexpr int kCaptionUnits = 20;

  explicit CTutorial_IconsAndComplete(CControlGrafixWnd* aParentWnd);
  ~CTutorial_IconsAndComplete() override;

  void CreateTutorial_IconsAndComplete();
  INT32 Handle_tutorial_IconsAndComplete(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  // An icon's picture, or with aIsSize its size (30 << 16) | 18.
  UINT32 GetIconImageNum_Size(UINT8 aIcon, UINT8 aIsSize) const;

  IconsState State() const { return mState; }
  tutorial_ui::ControlSet IconSet() { return mIcons.Set(); }
  tutorial_ui::ControlSet CompletedSet() { return mCompleted.Set(); }

 private:
  void InitWindow();
  void DrawSequence(void (CTutorial_IconsAndComplete::*aBuilder)());
  void DrawTutorialBaseBGPage();
  void Draw_tutorial_IconsAndComplete_Completed();
  INT32 Handle_tutorial_IconsAndComplete_Completed(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void Exit(TK_WINDOW aWnd, rsEvent* pEvent);

  CControlGrafixWnd* mParentWnd;
  tutorial_ui::ControlArrays<29, 6> mIcons;
  tutorial_ui::ControlArrays<16, 2> mCompleted;
  IconsState mState = EIconsMain;
  INT32 mAinIconsAndCompleteCount = 0;
  UNICHAR* mContinueText = nullptr;
  UNICHAR* mExitText = nullptr;
  UNICHAR* mNextText = nullptr;
  UNICHAR* mOkText = nullptr;
};
