// The tutorial application: a task of its own ("Tutorial") with one full-screen window that
// shows the welcome page, hands each scene to its step object and ends on the completed page.
// The main menu starts it by itself on the phone's first use; the settings page and the
// application manager start and end it on request.
//
// Every key event of the tutorial arrives at this window (the step windows are its children);
// during a scene the window hands it to the scene's step, which ends its scene by handing the
// command ESCEN_NEXT or ESCEN_EXIT back here.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Tutorial/inc/Tutorial_Common.h"
#include "base/types.h"

class CTutorial_Option;
class CTutorial_JumpMenu;
class CTutorial_BackTouch;
class CTutorial_SweepContent;
class CTutorial_SweepSetting;
class CTutorial_SweepScrollIndex;
class CTutorial_SweepScrollItem;
class CTutorial_SweepScrollList;
class CTutorial_Switchkey;
class CTutorial_IconsAndComplete;
class GSettingDB;

enum TutorialMainState : UINT8 {
  ETutorialNone = 0,
  ETutorialMainPage = 1,  // the welcome page (and while a scene runs)
  ETutorialExitPage = 2,  // the completed page
};

// The tutorial's bits of "EV_GRAFIX".
inline constexpr UNSIGNED EV_TUTORIAL_RUNNING = 0x10000000;  // 1 << ((EAppTutorial + 1) * 4)
inline constexpr UNSIGNED EV_TUTORIAL_LAUNCHING = 0x20000000;
inline constexpr UNSIGNED EV_TUTORIAL_WINDOW_UP = 0x2;
inline constexpr UNSIGNED EV_TUTORIAL_CLOSING = 0x20000;

class CTutorialMainWnd : public CControlGrafixWnd {
 public:
  CTutorialMainWnd();
  ~CTutorialMainWnd() override;

  // Starts (non-zero) or ends (0) the tutorial, in the caller's task.
  static void AppInit_Tutorial(UINT8 bActivate);
  static VOID TaskEntry(UNSIGNED argc, VOID* argv);

  virtual int ApplicationEntry(void* aArg);
  void OpenTutorial();
  void OpenMainPage();
  void DisplayTitle();
  void CreateTutorialTitle();

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void Draw_tutorial_Completed(BOOL BgImageOn, CTRL** pBaseCtrl, UINT32* BaseCtrlID,
                               UNICHAR** pBaseText, UINT8 CtrlCount, UINT8 TextCount);
  INT32 Handle_tutorial_Completed(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  void delete_TutorialWnd();
  void DB_Unset_Tutorial();

  TutorialMainState MainState() const { return mTutorialMainState; }
  BOOL TaskIsOn() const { return TutorialTaskisOn; }
  // The step object of the running scene (2 to 11), or null; for the tests.
  CControlGrafixWnd* CurrentStep() const;
  // How many step objects exist; never more than one after a hand-over.
  int StepObjects() const;

  MSEAgent* mSEAgent = nullptr;

 private:
  void _CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  void TVoutOff();
  void TVoutOnWhenActive();
  void StartScene(UINT8 aScene);
  void DeleteSteps();
  void PaintCompletedPage();

  CTRL* mpTitleBGCtrl = nullptr;
  CTRL* mpTitleTextCtrl = nullptr;
  CTRL* mpWelcomeTextCtrl = nullptr;
  CTRL* mpWelcomeLeftArrowCtrl = nullptr;
  CTRL* mpWelcomeRightArrowCtrl = nullptr;
  CTRL* mpWelcomeYesCtrl = nullptr;
  CTRL* mpWelcomeNoCtrl = nullptr;
  UINT32 mTitleBGCtrlID = 0;
  UINT32 mTitleTextCtrlID = 0;
  UINT32 mWelcomeTextCtrlID = 0;
  UINT32 mWelcomeLeftArrowCtrlID = 0;
  UINT32 mWelcomeRightArrowCtrlID = 0;
  UINT32 mWelcomeYesCtrlID = 0;
  UINT32 mWelcomeNoCtrlID = 0;
  UNICHAR* mTitleText = nullptr;
  UNICHAR* mWelcomeText = nullptr;
  UNICHAR* mYesText = nullptr;
  UNICHAR* mNoText = nullptr;
  UNICHAR* mOkText = nullptr;
  CTRL* mpBaseCtrl1[16] = {};
  UINT32 mBaseCtrlID1[16] = {};
  UNICHAR* mpBaseText1[2] = {};
  BOOL TutorialTaskisOn = FALSE;
  GSettingDB* mGSettingDB = nullptr;
  CTutorial_Option* mTutorial_Option = nullptr;
  CTutorial_JumpMenu* mTutorial_JumpMenu = nullptr;
  CTutorial_BackTouch* mTutorial_BackTouch = nullptr;
  CTutorial_SweepContent* mTutorial_SweepContent = nullptr;
  CTutorial_SweepSetting* mTutorial_SweepSetting = nullptr;
  CTutorial_SweepScrollIndex* mTutorial_SweepScrollIndex = nullptr;
  CTutorial_SweepScrollItem* mTutorial_SweepScrollItem = nullptr;
  CTutorial_SweepScrollList* mTutorial_SweepScrollList = nullptr;
  CTutorial_Switchkey* mTutorial_Switchkey = nullptr;
  CTutorial_IconsAndComplete* mTutorial_IconsAndComplete = nullptr;
  TutorialMainState mTutorialMainState = ETutorialMainPage;
};

// The one tutorial window; null while none exists.
extern CTutorialMainWnd* tutorial;
extern NU_QUEUE gTutorialQueue;
// Set when the end of a first-use run cleared the first-use flag: the main menu is then told.
extern UINT8 ret_MainMenu;
