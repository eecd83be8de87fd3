// Scene 10, the screen switch: a page that explains the phone's screen switch, its picture
// blinking with the switch lit every 150 ticks. It asks for no input: "Continue" moves on to
// the icons at once, "Exit" ends the tutorial; either first deletes the blink's timer.

#pragma once

#include "Apps/Tutorial/inc/Tutorial_Common.h"

class CTutorial_Switchkey : public CControlGrafixWnd, public CAsyncTimer {
 public:
  enum SwitchState : UINT8 { ESwitchNone = 0, ESwitchMain = 1, ESwitchNext = 40 };

  explicit CTutorial_Switchkey(CControlGrafixWnd* aParentWnd);
  ~CTutorial_Switchkey() override;

  void CreateTutorial_Switchkey();
  INT32 Handle_tutorial_Switchkey(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void TimerExpirationRoutineA(UNSIGNED aID) override;
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  // The switch picture of a blink phase, or with aIsSize its size as (width << 16) | height.
  UINT32 GetSweepKeyImageNum_Size(UINT8 aPhase, UINT8 aIsSize) const;

  SwitchState State() const { return mState; }
  UINT32 Phase() const { return mAinSwitchkeyCount; }
  tutorial_ui::ControlSet BaseSet() { return mBase.Set(); }

 private:
  void DrawSequence();
  void DrawTutorialBaseBGPage();
  void HandOver(TK_WINDOW aWnd, rsEvent* pEvent, Tutorial_SCEN aScene, INT32 aCommand);

  CControlGrafixWnd* mParentWnd;
  tutorial_ui::ControlArrays<20, 2> mBase;
  SwitchState mState = ESwitchMain;
  UINT32 mAinSwitchkeyCount = 0;
  UNICHAR* mContinueText = nullptr;
  UNICHAR* mExitText = nullptr;
};
