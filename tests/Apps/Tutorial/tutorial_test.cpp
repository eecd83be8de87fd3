// The tutorial application on the kernel's simulated clock: its start and end with the
// bits of "EV_GRAFIX" and the first-use flag, the welcome and completed pages, the options
// step's whole timeline through the main window, the state x key tables of the three key
// steps (driven on a parent that deletes the step in the hand-over, as the main window does,
// with the freed step poisoned), the key pictures' places in the instruction texts, a few
// golden pages, and a stream of hostile input.

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "FSDB/MediaDB/GSettingDB.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "Apps/Tutorial/inc/Tutorial_BackTouch.h"
#include "Apps/Tutorial/inc/Tutorial_IconsAndComplete.h"
#include "Apps/Tutorial/inc/Tutorial_JumpMenu.h"
#include "Apps/Tutorial/inc/Tutorial_Option.h"
#include "Apps/Tutorial/inc/Tutorial_Scroll.h"
#include "Apps/Tutorial/inc/Tutorial_Sweep.h"
#include "Apps/Tutorial/inc/Tutorial_Switchkey.h"
#include "base/ipc_categories.h"
#include "base/base/superpage.h"
#include "VOZarod/src/movie_engine.h"
#include "tests/platform/grafix/grafix_test_support.h"
#include "tutorial_board.h"

namespace {

using namespace tutorial_test;

bool ShowsPicture(CTRL* ctrl, IMAGE_INDEX picture) {
  image* record = nullptr;
  palData* palette = nullptr;
  return ctrl != nullptr && GetBmpImage(picture, &record, &palette) && ctrl->picture == record;
}

std::u16string TitleOfSlot(const tutorial_ui::ControlSet& set, int slot) {
  return set.ctrl[slot] != nullptr ? std::u16string(set.ctrl[slot]->title) : u"";
}

int Controls(TK_WINDOW w) {
  int n = 0;
  for (CTRL* c = w->ctrlStart; c != nullptr; c = c->next) ++n;
  return n;
}

UINT16 ScreenPixel(INT32 x, INT32 y) {
  const grafMap* map = screenPort.portMap;
  return reinterpret_cast<const UINT16*>(map->pixBase + y * map->pixBytes)[x];
}

void ExpectScreenGolden(const std::string& name) {
  std::vector<uint8_t> pixels(320 * 240 * 2);
  for (INT32 y = 0; y < 240; ++y) {
    for (INT32 x = 0; x < 320; ++x) {
      const UINT16 p = ScreenPixel(x, y);
      std::memcpy(&pixels[static_cast<size_t>((y * 320 + x) * 2)], &p, 2);
    }
  }
  grafMap crop{320, 240, 640, 16, 1, pixels.data()};
  grafix_test::ExpectGolden(name, &crop);
}

using TutorialTest = TutorialBoard;

// ---- Start, welcome page, completed page, end ----

TEST_F(TutorialTest, WelcomePageTakesYesAndNoOnlyAndTheCompletedPageOnlyOk) {
  RunTutorial([&] {
    Start();
    EXPECT_EQ(Bits() & (EV_TUTORIAL_RUNNING | EV_TUTORIAL_WINDOW_UP | EV_TUTORIAL_LAUNCHING),
              EV_TUTORIAL_RUNNING | EV_TUTORIAL_WINDOW_UP);
    EXPECT_EQ(Scene(), ESCEN_Main);
    EXPECT_EQ(Controls(tutorial->mWindow), 7);
    std::vector<std::u16string> titles;
    for (CTRL* c = tutorial->mWindow->ctrlStart; c != nullptr; c = c->next) titles.push_back(c->title);
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Tutorial Welcome background image",
                                                   u"Welcome Left Arrow image",
                                                   u"Welcome Right Arrow image", u"Yes", u"No",
                                                   u"Welcome", titles[6]}));
    EXPECT_EQ(titles[6].rfind(u"Welcome to the K410 tutorial.", 0), 0u);
    ExpectScreenGolden("tutorial_welcome");

    // A second start while it runs changes nothing.
    CTutorialMainWnd::AppInit_Tutorial(1);
    EXPECT_TRUE(HistoryHas("[Tutorial] Previous instance was not deleted yet."));
    CTutorialMainWnd* same = tutorial;

    for (const rsEvent& e : {KeyEvent(tkeyClick, EKEYUP), KeyEvent(tkeyClick, EKEYCENTER),
                             KeyEvent(tkeySweep, ESWEEPONUP, 1, ESWEEPLEFT2RIGHT)}) {
      Send(e);
      EXPECT_EQ(tutorial, same);
      EXPECT_EQ(tutorial->MainState(), ETutorialMainPage);
      EXPECT_EQ(tutorial->StepObjects(), 0);
    }
    Click(EKEYRIGHT);
    EXPECT_EQ(tutorial->MainState(), ETutorialExitPage);
    for (const rsEvent& e : {KeyEvent(tkeyClick, EKEYRIGHT), KeyEvent(tkeyClick, EKEYUP),
                             KeyEvent(tkeyClick, EKEYDOWN),
                             KeyEvent(tkeySweep, ESWEEPONDOWN, 1, ESWEEPRIGHT2LEFT)}) {
      Send(e);
      EXPECT_EQ(tutorial->MainState(), ETutorialExitPage);
      EXPECT_TRUE(tutorial->TaskIsOn());
    }
    Click(EKEYLEFT);
    EXPECT_EQ(Scene(), ESCEN_NONE);
    // The running bit stays until 50 ticks after the window is gone, then the bits go.
    EXPECT_NE(Bits() & EV_TUTORIAL_RUNNING, 0u);
    WaitGone();
    EXPECT_EQ(Bits() & (EV_TUTORIAL_RUNNING | EV_TUTORIAL_WINDOW_UP | EV_TUTORIAL_CLOSING), 0u);
    EXPECT_EQ(tutorial, nullptr);
    // Ending again with nothing running does nothing.
    CTutorialMainWnd::AppInit_Tutorial(0);
  });
}

// The first-use flag is cleared only by a run the main menu started on first use, however it
// ends; the main menu then hears ECMD_APPTO_MAINMENU. Runs from the settings page or the
// manager leave the flag alone.
TEST_F(TutorialTest, FirstUseFlagByStarterAndEnd) {
  enum Starter { kFirstUse, kSettings, kManager };
  enum End { kCompleted, kExit, kEndAll };
  RunTutorial([&] {
    // The main menu's window object, for its first-use byte; its containers are not used.
    CAsyncTimerContainer* keep = mMainTContainer;
    auto* menu = new CTatMainMenuWnd();
    mMainTContainer = keep;
    gMainMenuWnd = menu;
    CQueue menuQueue;
    NU_QUEUE menuQ;
    std::memset(&menuQ, 0, sizeof menuQ);
    ASSERT_EQ(menuQueue.Create(&menuQ, "MENUQ", 256, NU_VARIABLE_SIZE, 75, NU_FIFO), NU_SUCCESS);
    CAppInterface::SetAppMsgQueue(EMainMenu, &menuQueue);
    for (Starter starter : {kFirstUse, kSettings, kManager}) {
      for (End end : {kCompleted, kExit, kEndAll}) {
        SCOPED_TRACE(std::to_string(starter) + " " + std::to_string(end));
        ASSERT_EQ(GSettingDB().SetTutorialStart(1), 0);
        menu->Started_Tutorial = starter == kFirstUse;
        CAppInterface::SetCurrentApp(starter == kSettings ? EAppSetting : EMainMenu);
        Start();
        if (end == kCompleted) {
          Click(EKEYRIGHT);
          Click(EKEYLEFT);
        } else if (end == kExit) {
          Click(EKEYLEFT);
          // "Exit" comes back to the main window with the key: it sounds once all the same.
          testsupport::PcmRequests::Clear();
          Click(EKEYRIGHT);
          EXPECT_EQ(testsupport::PcmRequests::Played().size(), 1u);
        } else {
          CTutorialMainWnd::AppInit_Tutorial(0);
        }
        WaitGone();
        UINT8 flag = 9;
        ASSERT_EQ(GSettingDB().GetTutorialStart(&flag), 0);
        EXPECT_EQ(flag, starter == kFirstUse ? 0 : 1);
        UNSIGNED message[75], words = 0;
        const bool told = menuQueue.Receive(message, 75, &words, NU_NO_SUSPEND) == NU_SUCCESS;
        EXPECT_EQ(told, starter == kFirstUse);
        if (told) {
          EXPECT_EQ(message[0], ECMD_MAIN_MAINMENU_UIEVNET);
          EXPECT_EQ(message[1], static_cast<UNSIGNED>(ECMD_APPTO_MAINMENU));
        }
        EXPECT_EQ(ret_MainMenu, 0);
      }
    }
    CAppInterface::SetAppMsgQueue(EMainMenu, nullptr);
    menuQueue.Delete();
    menu->Started_Tutorial = FALSE;
    gMainMenuWnd = nullptr;
  });
}

// ---- The options step through the main window, on the clock ----

TEST_F(TutorialTest, OptionsStepTimelineFromYesToTheJumpMenu) {
  RunTutorial([&] {
    Start();
    testsupport::PcmRequests::Clear();
    Click(EKEYLEFT);
    EXPECT_EQ(testsupport::PcmRequests::Played().size(), 1u);
    const UNSIGNED start = NU_Retrieve_Clock();
    ASSERT_EQ(Scene(), ESCEN_Option);
    CTutorialStep* step = Step();
    ASSERT_NE(step, nullptr);
    tutorial_ui::ControlSet base = step->BaseSet();
    EXPECT_EQ(Present(base), 20);  // the highlight is hidden in the first phase
    for (int mark = 1; mark <= 11; ++mark) {
      EXPECT_TRUE(ShowsPicture(base.ctrl[mark], mark == 2 ? BMP_IMG_TUTORIAL_STEP_ON : BMP_IMG_TUTORIAL_STEP_OFF));
    }
    ExpectScreenGolden("tutorial_options");
    // 150-tick phases: the page of the first expiry still shows it hidden, then it alternates.
    const bool shown[] = {false, false, true, false, true, false};
    for (int phase = 0; phase < 6; ++phase) {
      NU_Sleep(start + 150 * phase + 75 - NU_Retrieve_Clock());
      EXPECT_EQ(step->BaseSet().ctrl[13] != nullptr, shown[phase]) << phase;
      EXPECT_EQ(Present(step->BaseSet()), shown[phase] ? 21 : 20);
    }
    // "Continue": the pause is taken before the first input-key page.
    UNSIGNED before = NU_Retrieve_Clock();
    Click(EKEYLEFT);
    EXPECT_GE(NU_Retrieve_Clock() - before, 200u);
    const UNSIGNED page1 = NU_Retrieve_Clock();
    EXPECT_EQ(step->State(), CTutorialStep::EStepInputKey);
    EXPECT_NE(step->InputKeySet().ctrl[0], nullptr);
    EXPECT_EQ(step->InputKeySet().ctrl[1], nullptr);
    // Every key is ignored until the second page, "Exit" and the expected key included.
    NU_Sleep(300);
    for (INT16 key : {EKEYUP, EKEYRIGHT, EKEYLEFT}) Click(key);
    EXPECT_EQ(step->State(), CTutorialStep::EStepInputKey);
    NU_Sleep(page1 + 1020 - NU_Retrieve_Clock());
    EXPECT_EQ(step->State(), CTutorialStep::EStepPlayAni01);
    EXPECT_NE(step->InputKeySet().ctrl[1], nullptr);
    // The expected key: the pause, the first animation page, 1000 ticks later the second,
    // 1000 ticks after it the jump-menu step.
    before = NU_Retrieve_Clock();
    Click(EKEYUP);
    EXPECT_GE(NU_Retrieve_Clock() - before, 200u);
    const UNSIGNED anim1 = NU_Retrieve_Clock();
    EXPECT_TRUE(step->Locked());
    EXPECT_NE(step->AnimationSet().ctrl[0], nullptr);
    EXPECT_EQ(step->AnimationSet().ctrl[1], nullptr);
    Click(EKEYDOWN);  // ignored now
    EXPECT_EQ(step->State(), CTutorialStep::EStepPlayAni01);
    NU_Sleep(anim1 + 1020 - NU_Retrieve_Clock());
    EXPECT_NE(step->AnimationSet().ctrl[1], nullptr);
    EXPECT_EQ(Scene(), ESCEN_Option);
    NU_Sleep(anim1 + 2040 - NU_Retrieve_Clock());
    EXPECT_EQ(Scene(), ESCEN_Jump_Menu);
    EXPECT_EQ(tutorial->StepObjects(), 1);
    EXPECT_NE(dynamic_cast<CTutorial_JumpMenu*>(tutorial->CurrentStep()), nullptr);
  });
}

// The walk through the three key steps and the stand-in scenes with "Continue" as the skip,
// one step object at a time, to the end of scene 11.
TEST_F(TutorialTest, ContinueWalksEveryScene) {
  RunTutorial([&] {
    Start();
    Click(EKEYLEFT);
    for (UINT8 scene = ESCEN_Option; scene <= ESCEN_IconsAndComplete; ++scene) {
      SCOPED_TRACE(scene);
      ASSERT_EQ(Scene(), scene);
      EXPECT_EQ(tutorial->StepObjects(), 1);
      if (scene <= ESCEN_Sweep_ScrollList) {
        Click(EKEYLEFT);  // "Continue" on the base page
        NU_Sleep(1200);
        if (scene == ESCEN_Jump_Menu) {
          Click(EKEYRIGHT);  // here the answer: the animation runs out into the next scene
          NU_Sleep(2400);
          continue;
        }
      }
      if (scene == ESCEN_IconsAndComplete) {
        Click(EKEYLEFT);  // "Next"
        Click(EKEYLEFT);  // "Continue": the completed page
        EXPECT_TRUE(tutorial->TaskIsOn());
      }
      Click(EKEYLEFT);
      NU_Sleep(20);
    }
    WaitGone();
  });
}

// The whole walk through the main window with each scene's answer, once straight and once
// with a wrong answer and "OK"/"Continue" back to the base page first in every scene that
// has a try-again page: scenes 1 to 11, then the end; one step object at a time.
TEST_F(TutorialTest, WalkEverySceneWithItsAnswer) {
  const rsEvent answers[] = {
      KeyEvent(tkeyClick, EKEYUP),                            // 2 options
      KeyEvent(tkeyClick, EKEYLEFT),                          // 3 jump menu
      KeyEvent(tkeyClick, EKEYDOWN),                          // 4 back
      KeyEvent(tkeySweep, ESWEEPONUP, 1, ESWEEPLEFT2RIGHT),   // 5 contents
      KeyEvent(tkeySweep, ESWEEPONDOWN, 1, ESWEEPRIGHT2LEFT), // 6 settings
      KeyEvent(tkeySweep, ESWEEPONLEFT, 1, ESWEEPUP2DOWN),    // 7 index list
      KeyEvent(tkeySweep, ESWEEPONRIGHT, 1, ESWEEPUP2DOWN),   // 8 item list
      KeyEvent(tkeyClick, EKEYRIGHTDOWN),                     // 9 list
  };
  RunTutorial([&] {
    for (bool tryAgain : {false, true}) {
      SCOPED_TRACE(tryAgain ? "with a try-again in each scene" : "straight");
      Start();
      Click(EKEYLEFT);
      for (UINT8 scene = ESCEN_Option; scene <= ESCEN_Sweep_ScrollList; ++scene) {
        SCOPED_TRACE(scene);
        ASSERT_EQ(Scene(), scene);
        ASSERT_EQ(tutorial->StepObjects(), 1);
        Click(EKEYLEFT);  // "Continue"
        NU_Sleep(1200);
        if (tryAgain) {
          Click(EKEYCENTER);  // wrong everywhere
          ASSERT_EQ(Scene(), scene);
          Click(EKEYLEFT);  // back to the base page
          Click(EKEYLEFT);
          NU_Sleep(1200);
        }
        Send(answers[scene - ESCEN_Option]);
        NU_Sleep(2600);
      }
      ASSERT_EQ(Scene(), ESCEN_SwitchKey);
      Click(EKEYLEFT);
      ASSERT_EQ(Scene(), ESCEN_IconsAndComplete);
      EXPECT_EQ(tutorial->StepObjects(), 1);
      Click(EKEYLEFT);
      Click(EKEYLEFT);
      EXPECT_TRUE(tutorial->TaskIsOn());
      Click(EKEYLEFT);  // "OK" on the completed page
      EXPECT_EQ(Scene(), ESCEN_NONE);
      WaitGone();
    }
  }, LANGUAGE_ENGLISH, 300 * sim::kSecond);
}

// ---- The three key steps, state x key ----

// The main window's part in a hand-over: the step is deleted inside the call. Freed steps
// are filled with a pattern first, so that a step touching itself afterwards would fail.
class PoisonParent : public CControlGrafixWnd {
 public:
  PoisonParent() : CControlGrafixWnd(FALSE) {
    CreateWindow(nullptr, APPLICATION, u"Parent", 0, 0, 320, 240, 0, 0);
  }
  ~PoisonParent() override {
    DeleteStep();
    CloseWindow(FALSE);
  }
  INT32 GrafixWndProc(TK_WINDOW, rsEvent*, INT32 aCommand) override {
    if (aCommand == ESCEN_NEXT || aCommand == ESCEN_EXIT) {
      handed.push_back(aCommand);
      DeleteStep();
    }
    return 0;
  }
  // The step's own memory is filled with a pattern once it is destroyed, before it is given
  // back, so that a step touching itself after its hand-over would fail.
  void DeleteStep() {
    if (step != nullptr) step->~CTutorialStep();
    if (sweep != nullptr) sweep->~CTutorialSweepStep();
    if (scroll != nullptr) scroll->~CTutorialScrollStep();
    if (memory != nullptr) {
      std::memset(memory, 0xA5, size);
      ::operator delete(memory);
    }
    step = nullptr;
    sweep = nullptr;
    scroll = nullptr;
    memory = nullptr;
  }
  template <typename T>
  T* Make() {
    size = sizeof(T);
    memory = ::operator new(size);
    return new (memory) T(this);
  }
  // The content sweep made and started under the UI lock, as the tutorial starts its scene.
  void StartContentSweep() {
    MGrafixProc::ObtainUILock();
    sweep = Make<CTutorial_SweepContent>();
    sweep->CreateTutorial();
    MGrafixProc::ReleaseUILock();
  }
  CTutorialStep* step = nullptr;
  CTutorialSweepStep* sweep = nullptr;
  CTutorialScrollStep* scroll = nullptr;
  void* memory = nullptr;
  size_t size = 0;
  std::vector<INT32> handed;
};

enum StepKind { kOption, kJump, kBack };

CTutorialStep* MakeStep(StepKind kind, PoisonParent* parent) {
  switch (kind) {
    case kOption: return parent->Make<CTutorial_Option>();
    case kJump: return parent->Make<CTutorial_JumpMenu>();
    default: return parent->Make<CTutorial_BackTouch>();
  }
}

void Press(PoisonParent& parent, const rsEvent& event) {
  rsEvent e = event;
  MGrafixProc::ObtainUILock();
  if (parent.step != nullptr) parent.step->Handle_tutorial(parent.mWindow, &e, 0);
  MGrafixProc::ReleaseUILock();
}

TEST_F(TutorialTest, KeyStepsStateByKey) {
  // Keys -3 to 12, one character each: '.' ignored, 'I' first input-key page, 'X' the
  // tutorial ends, 'N' the next scene, 'A' the animation, 'T' the try-again page, 'M' the
  // base page again.
  enum State { kMain, kInputKey, kWaiting, kLocked, kTryAgain };
  struct Case {
    StepKind step;
    State state;
    const char* outcome;
  };
  const Case cases[] = {
      {kOption, kMain, "....I.....X....."},     {kOption, kInputKey, "................"},
      {kOption, kWaiting, "TTTTNTATTTXTTTTT"},  {kOption, kLocked, "....N.....X....."},
      {kOption, kTryAgain, "....M.....X....."}, {kJump, kMain, "....I.....X....."},
      {kJump, kInputKey, "................"},   {kJump, kWaiting, "....A.TTT.A....."},
      {kJump, kLocked, "................"},     {kJump, kTryAgain, "....M.....X....."},
      {kBack, kMain, "....I.....X....."},       {kBack, kInputKey, "................"},
      {kBack, kWaiting, "TTTTNTTTATXTTTTT"},    {kBack, kLocked, "....N.....X....."},
      {kBack, kTryAgain, "....M.....X....."},
  };
  const INT16 expected[] = {EKEYUP, EKEYLEFT, EKEYDOWN};
  const Tutorial_SCEN next[] = {ESCEN_Jump_Menu, ESCEN_Back_touch, ESCEN_Sweep_Content};
  RunTutorial([&] {
    for (const Case& c : cases) {
      for (INT16 key = -3; key <= 12; ++key) {
        const char want = c.outcome[key + 3];
        SCOPED_TRACE(std::to_string(c.step) + " state " + std::to_string(c.state) + " key " +
                     std::to_string(key));
        PoisonParent parent;
        MGrafixProc::ObtainUILock();
        parent.step = MakeStep(c.step, &parent);
        parent.step->CreateTutorial();
        MGrafixProc::ReleaseUILock();
        if (c.state != kMain) Press(parent, KeyEvent(tkeyClick, EKEYLEFT));
        if (c.state >= kWaiting) NU_Sleep(1020);
        if (c.state == kLocked) Press(parent, KeyEvent(tkeyClick, expected[c.step]));
        if (c.state == kTryAgain) Press(parent, KeyEvent(tkeyClick, EKEYCENTER));
        ASSERT_NE(parent.step, nullptr);
        // Sweeps change nothing in any state.
        const auto stateBefore = parent.step->State();
        Press(parent, KeyEvent(tkeySweep, ESWEEPONUP, 1, ESWEEPLEFT2RIGHT));
        ASSERT_NE(parent.step, nullptr);
        EXPECT_EQ(parent.step->State(), stateBefore);
        const BOOL lockedBefore = parent.step->Locked();
        TutoialSCENNum = static_cast<UINT8>(ESCEN_Option + static_cast<int>(c.step));
        Press(parent, KeyEvent(tkeyClick, key));
        switch (want) {
          case 'X':
            EXPECT_EQ(parent.handed, std::vector<INT32>{ESCEN_EXIT});
            EXPECT_EQ(TutoialSCENNum, ESCEN_NONE);
            break;
          case 'N':
            EXPECT_EQ(parent.handed, std::vector<INT32>{ESCEN_NEXT});
            EXPECT_EQ(TutoialSCENNum, next[c.step]);
            break;
          default:
            ASSERT_TRUE(parent.handed.empty());
            ASSERT_NE(parent.step, nullptr);
            const auto s = parent.step->State();
            if (want == '.') {
              EXPECT_EQ(s, stateBefore);
              EXPECT_EQ(parent.step->Locked(), lockedBefore);
            }
            if (want == 'I') {
              EXPECT_EQ(s, CTutorialStep::EStepInputKey);
            }
            if (want == 'T') {
              EXPECT_EQ(s, CTutorialStep::EStepTryagain);
            }
            if (want == 'M') {
              EXPECT_EQ(s, CTutorialStep::EStepMain);
            }
            if (want == 'A') {
              EXPECT_TRUE(parent.step->Locked());
              EXPECT_EQ(parent.step->AnipageCount(), 0);
              // Without more input the scene moves on by itself 2000 ticks later.
              NU_Sleep(2100);
              EXPECT_EQ(parent.handed, std::vector<INT32>{ESCEN_NEXT});
              EXPECT_EQ(TutoialSCENNum, next[c.step]);
            }
            break;
        }
      }
    }
  }, LANGUAGE_ENGLISH, 1500 * sim::kSecond);
}

// Back from the try-again page the options step starts its blink hidden; the back-key step
// keeps the phase it had.
TEST_F(TutorialTest, BlinkPhaseAfterTryAgain) {
  RunTutorial([&] {
    for (StepKind kind : {kOption, kBack}) {
      PoisonParent parent;
      MGrafixProc::ObtainUILock();
      parent.step = MakeStep(kind, &parent);
      parent.step->CreateTutorial();
      MGrafixProc::ReleaseUILock();
      NU_Sleep(160);  // one expiry: the phase is now "shown next"
      const BOOL phase = parent.step->LoopingState();
      EXPECT_TRUE(phase);
      Press(parent, KeyEvent(tkeyClick, EKEYLEFT));
      NU_Sleep(1020);
      Press(parent, KeyEvent(tkeyClick, EKEYCENTER));
      Press(parent, KeyEvent(tkeyClick, EKEYLEFT));
      EXPECT_EQ(parent.step->State(), CTutorialStep::EStepMain);
      EXPECT_EQ(parent.step->LoopingState(), kind == kOption ? FALSE : phase) << kind;
    }
  });
}

// ---- The sweep scenes ----

void PressSweep(PoisonParent& parent, const rsEvent& event) {
  rsEvent e = event;
  MGrafixProc::ObtainUILock();
  if (parent.sweep != nullptr) parent.sweep->Handle_tutorial(parent.mWindow, &e, 0);
  MGrafixProc::ReleaseUILock();
}

TEST_F(TutorialTest, SweepScenesJudgeStripAndDirection) {
  // 'A' the answer (the second animation, the next scene 2000 ticks later), 'T' the try-again
  // page, '.' ignored; the same sweep once more after the answer is always ignored.
  struct Case {
    INT16 strip;
    INT16 direction;
    char content, setting;
  };
  const Case cases[] = {
      {ESWEEPONUP, ESWEEPLEFT2RIGHT, 'A', 'T'},   {ESWEEPONDOWN, ESWEEPLEFT2RIGHT, 'A', 'T'},
      {ESWEEPONUP, ESWEEPRIGHT2LEFT, 'T', 'A'},   {ESWEEPONDOWN, ESWEEPRIGHT2LEFT, 'T', 'A'},
      {ESWEEPONUP, ESWEEPUP2DOWN, '.', '.'},      {ESWEEPONDOWN, 3, '.', '.'},
      {ESWEEPONLEFT, ESWEEPUP2DOWN, 'T', 'T'},    {ESWEEPONRIGHT, ESWEEPDOWN2UP, 'T', 'T'},
      {ESWEEPONLEFT, ESWEEPLEFT2RIGHT, 'T', '.'}, {ESWEEPONRIGHT, -3, 'T', '.'},
      {5, ESWEEPLEFT2RIGHT, '.', '.'},            {10, ESWEEPRIGHT2LEFT, '.', '.'},
      {-3, 0, '.', '.'},
  };
  RunTutorial([&] {
    for (int scene : {ESCEN_Sweep_Content, ESCEN_Sweep_Setting}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(scene) + ": strip " + std::to_string(c.strip) + " direction " +
                     std::to_string(c.direction));
        const char want = scene == ESCEN_Sweep_Content ? c.content : c.setting;
        PoisonParent parent;
        MGrafixProc::ObtainUILock();
        if (scene == ESCEN_Sweep_Content) {
          parent.sweep = parent.Make<CTutorial_SweepContent>();
        } else {
          parent.sweep = parent.Make<CTutorial_SweepSetting>();
        }
        parent.sweep->CreateTutorial();
        MGrafixProc::ReleaseUILock();
        const rsEvent sweep = KeyEvent(tkeySweep, c.strip, 1, c.direction);
        // Neither the base page nor the first animation takes a sweep.
        PressSweep(parent, sweep);
        EXPECT_EQ(parent.sweep->State(), CTutorialSweepStep::EGestureMain);
        PressSweep(parent, KeyEvent(tkeyClick, EKEYLEFT));
        EXPECT_EQ(parent.sweep->State(), CTutorialSweepStep::EGesturePlayAni01);
        PressSweep(parent, sweep);
        PressSweep(parent, KeyEvent(tkeyClick, EKEYRIGHT));
        EXPECT_EQ(parent.sweep->State(), CTutorialSweepStep::EGesturePlayAni01);
        // The timer container delivers a slot's expiry up to 5 ticks per slot late.
        NU_Sleep(1200);
        ASSERT_EQ(static_cast<int>(parent.sweep->State()), CTutorialSweepStep::EGesturePlayAni02);
        EXPECT_NE(parent.sweep->AnimationSet().ctrl[1], nullptr);
        PressSweep(parent, sweep);
        ASSERT_TRUE(parent.handed.empty());
        if (want == 'T') {
          EXPECT_EQ(parent.sweep->State(), CTutorialSweepStep::EGestureTryagain);
          // "OK" brings the base page back at frame 0.
          PressSweep(parent, KeyEvent(tkeyClick, EKEYLEFT));
          EXPECT_EQ(parent.sweep->State(), CTutorialSweepStep::EGestureMain);
          EXPECT_EQ(parent.sweep->Frame(), 0);
          continue;
        }
        EXPECT_EQ(parent.sweep->State(), CTutorialSweepStep::EGesturePlayAni02);
        EXPECT_EQ(parent.sweep->Locked(), want == 'A');
        if (want == '.') continue;
        EXPECT_NE(parent.sweep->AnimationSet().ctrl[2], nullptr);
        // After the answer wrong input is ignored; the next scene comes by itself.
        PressSweep(parent, sweep);
        PressSweep(parent, KeyEvent(tkeyClick, EKEYUP));
        PressSweep(parent, KeyEvent(tkeySweep, ESWEEPONLEFT, 1, ESWEEPUP2DOWN));
        EXPECT_EQ(parent.sweep->State(), CTutorialSweepStep::EGesturePlayAni02);
        NU_Sleep(1200);
        ASSERT_NE(parent.sweep, nullptr);
        EXPECT_NE(parent.sweep->AnimationSet().ctrl[3], nullptr);
        NU_Sleep(1200);
        EXPECT_EQ(parent.handed, std::vector<INT32>{ESCEN_NEXT});
        EXPECT_EQ(TutoialSCENNum, scene + 1);
      }
    }
  }, LANGUAGE_ENGLISH, 600 * sim::kSecond);
}

// The base page's glow: frame 0 for 300 ticks after each entry, then one frame per 150 ticks,
// a cycle of 1500; the keypad control takes each frame's size.
TEST_F(TutorialTest, SweepBasePageFrames) {
  RunTutorial([&] {
    PoisonParent parent;
    parent.StartContentSweep();
    const UNSIGNED start = NU_Retrieve_Clock();
    for (int phase = 0; phase < 12; ++phase) {
      NU_Sleep(start + 150 * phase + 75 - NU_Retrieve_Clock());
      const int shown = phase < 2 ? 0 : (phase - 1) % 10;
      CTRL* keypad = parent.sweep->BaseSet().ctrl[12];
      ASSERT_NE(keypad, nullptr);
      const INT32 w = keypad->cRect.Xmax - keypad->cRect.Xmin, h = keypad->cRect.Ymax - keypad->cRect.Ymin;
      EXPECT_EQ(w, shown == 0 ? 95 : 111) << phase;
      EXPECT_EQ(h, shown == 0 ? 85 : 105) << phase;
      EXPECT_TRUE(ShowsPicture(keypad, static_cast<IMAGE_INDEX>(parent.sweep->GetSweepKeyImageNum_Size(
                                           static_cast<UINT8>(shown), FALSE))))
          << phase;
    }
    // "Exit" on the base page ends the scene.
    PressSweep(parent, KeyEvent(tkeyClick, EKEYRIGHT));
    EXPECT_EQ(parent.handed, std::vector<INT32>{ESCEN_EXIT});
  });
}

// ---- The scroll scenes ----

void PressScroll(PoisonParent& parent, const rsEvent& event) {
  rsEvent e = event;
  MGrafixProc::ObtainUILock();
  if (parent.scroll != nullptr) parent.scroll->Handle_tutorial(parent.mWindow, &e, 0);
  MGrafixProc::ReleaseUILock();
}

TEST_F(TutorialTest, ScrollScenesJudgeStripAndDirection) {
  // 'A' the answer (the scrolled list, the next scene 1000 ticks later), 'T' the try-again
  // page, '.' ignored.
  struct Case {
    rsEvent event;
    char index, item, list;
  };
  const Case cases[] = {
      {KeyEvent(tkeySweep, ESWEEPONLEFT, 1, ESWEEPUP2DOWN), 'A', 'T', 'T'},
      {KeyEvent(tkeySweep, ESWEEPONRIGHT, 1, ESWEEPUP2DOWN), 'T', 'A', 'T'},
      {KeyEvent(tkeySweep, ESWEEPONLEFT, 1, ESWEEPDOWN2UP), 'T', 'T', 'T'},
      {KeyEvent(tkeySweep, ESWEEPONRIGHT, 1, ESWEEPDOWN2UP), 'T', 'T', 'T'},
      {KeyEvent(tkeySweep, ESWEEPONUP, 1, ESWEEPLEFT2RIGHT), 'T', 'T', 'T'},
      {KeyEvent(tkeySweep, ESWEEPONDOWN, 1, ESWEEPUP2DOWN), 'T', 'T', 'T'},
      {KeyEvent(tkeySweep, 5, 1, ESWEEPUP2DOWN), '.', '.', '.'},
      {KeyEvent(tkeySweep, 10, 1, ESWEEPUP2DOWN), '.', '.', '.'},
      {KeyEvent(tkeyClick, EKEYDOWN), 'T', 'T', 'T'},
      {KeyEvent(tkeyClick, EKEYLEFTDOWN), 'T', 'T', 'A'},
      {KeyEvent(tkeyClick, EKEYRIGHTDOWN), 'T', 'T', 'A'},
      {KeyEvent(tkeyClick, -3), 'T', 'T', 'T'},
      {KeyEvent(tkeyLongPressNHold, EKEYDOWN), '.', '.', '.'},
  };
  RunTutorial([&] {
    for (int scene : {ESCEN_Sweep_ScrollIndex, ESCEN_Sweep_ScrollItem, ESCEN_Sweep_ScrollList}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(scene) + ": type " + std::to_string(c.event.eventType) + " strip " +
                     std::to_string(c.event.eventButtons) + " direction " + std::to_string(c.event.eventUser[1]));
        const char want = scene == ESCEN_Sweep_ScrollIndex ? c.index : scene == ESCEN_Sweep_ScrollItem ? c.item : c.list;
        PoisonParent parent;
        MGrafixProc::ObtainUILock();
        if (scene == ESCEN_Sweep_ScrollIndex) {
          parent.scroll = parent.Make<CTutorial_SweepScrollIndex>();
        } else if (scene == ESCEN_Sweep_ScrollItem) {
          parent.scroll = parent.Make<CTutorial_SweepScrollItem>();
        } else {
          parent.scroll = parent.Make<CTutorial_SweepScrollList>();
        }
        parent.scroll->CreateTutorial();
        MGrafixProc::ReleaseUILock();
        PressScroll(parent, c.event);
        EXPECT_EQ(parent.scroll->State(), CTutorialScrollStep::EGestureMain);
        PressScroll(parent, KeyEvent(tkeyClick, EKEYLEFT));
        PressScroll(parent, c.event);
        EXPECT_EQ(parent.scroll->State(), CTutorialScrollStep::EGesturePlayAni01);
        NU_Sleep(1200);  // the container delivers a slot's expiry up to 5 ticks per slot late
        ASSERT_EQ(static_cast<int>(parent.scroll->State()), CTutorialScrollStep::EGesturePlayAni02);
        PressScroll(parent, c.event);
        ASSERT_TRUE(parent.handed.empty());
        if (want == 'T') {
          EXPECT_EQ(parent.scroll->State(), CTutorialScrollStep::EGestureTryagain);
          PressScroll(parent, KeyEvent(tkeyClick, EKEYLEFT));
          EXPECT_EQ(parent.scroll->State(), CTutorialScrollStep::EGestureMain);
          EXPECT_EQ(parent.scroll->Frame(), 0);
          EXPECT_EQ(parent.scroll->AnipageCount(), 2);
          continue;
        }
        EXPECT_EQ(parent.scroll->State(), CTutorialScrollStep::EGesturePlayAni02);
        EXPECT_EQ(parent.scroll->Locked(), want == 'A');
        if (want == '.') continue;
        EXPECT_NE(parent.scroll->AnimationSet().ctrl[2], nullptr);
        PressScroll(parent, KeyEvent(tkeyClick, EKEYUP));  // ignored after the answer
        EXPECT_EQ(parent.scroll->State(), CTutorialScrollStep::EGesturePlayAni02);
        NU_Sleep(1200);
        EXPECT_EQ(parent.handed, std::vector<INT32>{ESCEN_NEXT});
        EXPECT_EQ(TutoialSCENNum, scene + 1);
      }
    }
  }, LANGUAGE_ENGLISH, 600 * sim::kSecond);
}

// Seven keypad frames, frame 0 for 300 ticks, then a cycle of 1050; the control takes each
// frame's size. The title's font follows the language.
TEST_F(TutorialTest, ScrollBasePageFramesAndTitleFont) {
  const UINT16 index[][2] = {{95, 85}, {105, 110}, {105, 115}, {105, 118}, {105, 122}, {105, 129}, {105, 133}};
  RunTutorial([&] {
    PoisonParent parent;
    MGrafixProc::ObtainUILock();
    parent.scroll = parent.Make<CTutorial_SweepScrollIndex>();
    parent.scroll->CreateTutorial();
    MGrafixProc::ReleaseUILock();
    const UNSIGNED start = NU_Retrieve_Clock();
    for (int phase = 0; phase < 10; ++phase) {
      NU_Sleep(start + 150 * phase + 75 - NU_Retrieve_Clock());
      const int shown = phase < 2 ? 0 : (phase - 1) % 7;
      CTRL* keypad = parent.scroll->BaseSet().ctrl[12];
      ASSERT_NE(keypad, nullptr);
      EXPECT_EQ(keypad->cRect.Xmax - keypad->cRect.Xmin, index[shown][0]) << phase;
      EXPECT_EQ(keypad->cRect.Ymax - keypad->cRect.Ymin, index[shown][1]) << phase;
    }
    parent.DeleteStep();
    struct Font {
      UINT16 language;
      bool indexSmall, itemSmall;
    };
    for (const Font& f : {Font{LANGUAGE_ENGLISH, false, false}, Font{LANGUAGE_SPANISH, false, true},
                          Font{LANGUAGE_GREEK, true, true}, Font{LANGUAGE_THAI, false, false}}) {
      TheSetting.SetData(DATA_LANGUAGE, f.language);
      for (bool item : {false, true}) {
        MGrafixProc::ObtainUILock();
        parent.scroll = item ? static_cast<CTutorialScrollStep*>(parent.Make<CTutorial_SweepScrollItem>())
                             : parent.Make<CTutorial_SweepScrollIndex>();
        parent.scroll->CreateTutorial();
        MGrafixProc::ReleaseUILock();
        EXPECT_EQ(parent.scroll->BaseSet().ctrl[13]->font, (item ? f.itemSmall : f.indexSmall) ? SS_20b : SS_24d)
            << f.language << " " << item;
        parent.DeleteStep();
      }
    }
  });
}

// The list step's keypad blinks between two pictures of their own sizes: phase 0 for 300 ticks,
// then one phase per 150.
TEST_F(TutorialTest, ListScrollKeypadBlinks) {
  RunTutorial([&] {
    PoisonParent parent;
    MGrafixProc::ObtainUILock();
    parent.scroll = parent.Make<CTutorial_SweepScrollList>();
    parent.scroll->CreateTutorial();
    MGrafixProc::ReleaseUILock();
    const UNSIGNED start = NU_Retrieve_Clock();
    for (int phase = 0; phase < 6; ++phase) {
      NU_Sleep(start + 150 * phase + 75 - NU_Retrieve_Clock());
      const bool lit = phase >= 2 && phase % 2 == 0;
      CTRL* keypad = parent.scroll->BaseSet().ctrl[12];
      ASSERT_NE(keypad, nullptr);
      EXPECT_EQ(keypad->cRect.Xmax - keypad->cRect.Xmin, lit ? 111 : 95) << phase;
      EXPECT_EQ(keypad->cRect.Ymax - keypad->cRect.Ymin, lit ? 134 : 85) << phase;
      EXPECT_TRUE(ShowsPicture(keypad, lit ? BMP_IMG_TUTORIAL_ANI_SCROLL_LIST : BMP_IMG_TUTORIAL_ANI_CT_BG)) << phase;
    }
  });
}

// The screen switch: the lit switch over the picture in every other 150-tick phase (phase 0 for
// 300 ticks first); only the two soft keys act, and both delete the blink's timer.
TEST_F(TutorialTest, SwitchStepBlinksAndLeavesOnItsSoftKeys) {
  RunTutorial([&] {
    for (INT16 leave : {EKEYLEFT, EKEYRIGHT}) {
      SCOPED_TRACE(leave);
      PoisonParent parent;
      MGrafixProc::ObtainUILock();
      auto* step = new CTutorial_Switchkey(&parent);
      step->CreateTutorial_Switchkey();
      MGrafixProc::ReleaseUILock();
      const UNSIGNED start = NU_Retrieve_Clock();
      for (int phase = 0; phase < 5; ++phase) {
        NU_Sleep(start + 150 * phase + 75 - NU_Retrieve_Clock());
        const bool lit = phase >= 2 && phase % 2 == 0;
        EXPECT_EQ(Present(step->BaseSet()), lit ? 20 : 19) << phase;
        EXPECT_EQ(TitleOfSlot(step->BaseSet(), 13), lit ? u"Navikey image1" : u"Screen switch") << phase;
      }
      for (const rsEvent& e : {KeyEvent(tkeyClick, EKEYUP), KeyEvent(tkeyClick, EKEYCENTER),
                               KeyEvent(tkeySweep, ESWEEPONUP, 1, ESWEEPLEFT2RIGHT),
                               KeyEvent(tkeyLongPressNHold, EKEYLEFT)}) {
        rsEvent copy = e;
        MGrafixProc::ObtainUILock();
        step->Handle_tutorial_Switchkey(parent.mWindow, &copy, 0);
        MGrafixProc::ReleaseUILock();
      }
      EXPECT_TRUE(parent.handed.empty());
      EXPECT_TRUE(step->IsActive());
      rsEvent key = KeyEvent(tkeyClick, leave);
      MGrafixProc::ObtainUILock();
      step->Handle_tutorial_Switchkey(parent.mWindow, &key, 0);
      MGrafixProc::ReleaseUILock();
      EXPECT_EQ(parent.handed, std::vector<INT32>{leave == EKEYLEFT ? ESCEN_NEXT : ESCEN_EXIT});
      EXPECT_EQ(TutoialSCENNum, leave == EKEYLEFT ? ESCEN_IconsAndComplete : ESCEN_NONE);
      // The parent here keeps the step: its timer is gone, no expiry reaches it any more.
      EXPECT_FALSE(step->IsActive());
      EXPECT_EQ(step->mAsyncTID, -1);
      const int painted = Present(step->BaseSet());
      NU_Sleep(400);
      EXPECT_EQ(Present(step->BaseSet()), painted);
      MGrafixProc::ObtainUILock();
      delete step;
      MGrafixProc::ReleaseUILock();
    }
  });
}

// The icons: "Next", "Continue", then "OK" ends the tutorial; "Exit" on either icon page ends
// it at once; the completed page takes "OK" only. Never a hand-over to another scene.
TEST_F(TutorialTest, IconsPagesAndTheEnd) {
  struct Case {
    std::vector<INT16> keys;
    int pressesBeforeExit;  // -1: no exit
  };
  const Case cases[] = {
      {{EKEYLEFT, EKEYLEFT, EKEYRIGHT, EKEYUP, EKEYDOWN, EKEYCENTER, EKEYLEFT}, 7},
      {{EKEYRIGHT}, 1},
      {{EKEYUP, EKEYLEFT, EKEYRIGHT}, 3},
      {{EKEYLEFT, EKEYLEFT, EKEYRIGHT}, -1},
  };
  RunTutorial([&] {
    for (const Case& c : cases) {
      PoisonParent parent;
      MGrafixProc::ObtainUILock();
      auto* step = new CTutorial_IconsAndComplete(&parent);
      step->CreateTutorial_IconsAndComplete();
      MGrafixProc::ReleaseUILock();
      EXPECT_EQ(Present(step->IconSet()), 29);
      int pressed = 0;
      for (INT16 key : c.keys) {
        rsEvent sweep = KeyEvent(tkeySweep, ESWEEPONUP, 1, ESWEEPLEFT2RIGHT);
        rsEvent e = KeyEvent(tkeyClick, key);
        MGrafixProc::ObtainUILock();
        step->Handle_tutorial_IconsAndComplete(parent.mWindow, &sweep, 0);
        step->Handle_tutorial_IconsAndComplete(parent.mWindow, &e, 0);
        MGrafixProc::ReleaseUILock();
        ++pressed;
        if (!parent.handed.empty()) break;
        if (step->State() == CTutorial_IconsAndComplete::EIconsMain02) {
          EXPECT_EQ(Present(step->IconSet()), 23);
          EXPECT_EQ(TitleOfSlot(step->IconSet(), 13), u"Zoom");
          EXPECT_EQ(TitleOfSlot(step->IconSet(), 21), u"Continue");
        }
      }
      if (c.pressesBeforeExit < 0) {
        EXPECT_TRUE(parent.handed.empty());
        EXPECT_EQ(step->State(), CTutorial_IconsAndComplete::EIconsCompleted);
        EXPECT_NE(step->CompletedSet().ctrl[4], nullptr);
      } else {
        EXPECT_EQ(parent.handed, std::vector<INT32>{ESCEN_EXIT});
        EXPECT_EQ(pressed, c.pressesBeforeExit);
        EXPECT_EQ(TutoialSCENNum, ESCEN_NONE);
      }
      MGrafixProc::ObtainUILock();
      delete step;
      MGrafixProc::ReleaseUILock();
    }
  });
}

// Every caption in every language of the text table fits its buffer of 20 units; the English
// ones read as the icons' names.
TEST_F(TutorialTest, IconCaptionsInEveryLanguage) {
  const UINT16 languages[] = {LANGUAGE_ENGLISH, LANGUAGE_CHINESE_CHINA, LANGUAGE_INDONESIA,
                              LANGUAGE_MALAYSIA, LANGUAGE_VIETNAMESE, LANGUAGE_THAI};
  RunTutorial([&] {
    for (UINT16 language : languages) {
      SCOPED_TRACE(language);
      TheSetting.SetData(DATA_LANGUAGE, language);
      PoisonParent parent;
      MGrafixProc::ObtainUILock();
      auto* step = new CTutorial_IconsAndComplete(&parent);
      step->CreateTutorial_IconsAndComplete();
      std::vector<std::u16string> captions;
      for (int k = 0; k < 5; ++k) captions.push_back(step->IconSet().text[k]);
      rsEvent next = KeyEvent(tkeyClick, EKEYLEFT);
      step->Handle_tutorial_IconsAndComplete(parent.mWindow, &next, 0);
      for (int k = 0; k < 2; ++k) captions.push_back(step->IconSet().text[k]);
      delete step;
      MGrafixProc::ReleaseUILock();
      for (const std::u16string& c : captions) {
        EXPECT_FALSE(c.empty());
        EXPECT_LE(c.size(), 19u);
      }
      if (language == LANGUAGE_ENGLISH) {
        EXPECT_EQ(captions, (std::vector<std::u16string>{u"Delete", u"Rotate", u"Full screen", u"Yes", u"No",
                                                         u"Zoom", u"Send"}));
      }
    }
  });
}

// The later scenes' pages as they look: the content sweep's base page at frame 5, the item
// scroll's second picture over its first, the second icon page and the completed page.
TEST_F(TutorialTest, LaterPagesLookAsBefore) {
  RunTutorial([&] {
    {
      PoisonParent parent;
      parent.StartContentSweep();
      // Frame 0 twice, then one frame per expiry: frame 5 is drawn by the sixth expiry.
      for (int i = 0; i < 400 && parent.sweep->Frame() != 6; ++i) NU_Sleep(5);
      ASSERT_EQ(parent.sweep->Frame(), 6);
      MGrafixProc::ObtainUILock();
      parent.sweep->StopTimer();
      MGrafixProc::ReleaseUILock();
      ExpectScreenGolden("tutorial_sweep_frame5");
    }
    {
      PoisonParent parent;
      MGrafixProc::ObtainUILock();
      parent.scroll = parent.Make<CTutorial_SweepScrollItem>();
      parent.scroll->CreateTutorial();
      MGrafixProc::ReleaseUILock();
      PressScroll(parent, KeyEvent(tkeyClick, EKEYLEFT));
      NU_Sleep(1200);
      ASSERT_EQ(static_cast<int>(parent.scroll->State()), CTutorialScrollStep::EGesturePlayAni02);
      ExpectScreenGolden("tutorial_item_scroll");
    }
    {
      PoisonParent parent;
      MGrafixProc::ObtainUILock();
      auto* step = new CTutorial_IconsAndComplete(&parent);
      step->CreateTutorial_IconsAndComplete();
      rsEvent next = KeyEvent(tkeyClick, EKEYLEFT);
      step->Handle_tutorial_IconsAndComplete(parent.mWindow, &next, 0);
      MGrafixProc::ReleaseUILock();
      ExpectScreenGolden("tutorial_icons2");
      MGrafixProc::ObtainUILock();
      step->Handle_tutorial_IconsAndComplete(parent.mWindow, &next, 0);
      MGrafixProc::ReleaseUILock();
      ExpectScreenGolden("tutorial_completed");
      MGrafixProc::ObtainUILock();
      delete step;
      MGrafixProc::ReleaseUILock();
    }
  });
}

// ---- Key pictures in the instruction texts ----

TEST_F(TutorialTest, KeyPicturesSitInTheirSpacesAndTouchNoGlyph) {
  struct Case {
    StepKind step;
    UINT16 language;
    INT32 y0, y1;  // expected rows of the pictures, -1: not checked
  };
  const Case cases[] = {
      {kOption, LANGUAGE_ENGLISH, 93, -1}, {kJump, LANGUAGE_ENGLISH, 96, 117},
      {kBack, LANGUAGE_ENGLISH, 93, -1},   {kOption, LANGUAGE_THAI, -1, -1},
      {kJump, LANGUAGE_THAI, -1, -1},      {kBack, LANGUAGE_THAI, -1, -1},
      {kOption, LANGUAGE_VIETNAMESE, -1, -1}, {kJump, LANGUAGE_VIETNAMESE, -1, -1},
      {kBack, LANGUAGE_VIETNAMESE, -1, -1},
  };
  RunTutorial([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.step) + " in " + std::to_string(c.language));
      TheSetting.SetData(DATA_LANGUAGE, c.language);
      PoisonParent parent;
      MGrafixProc::ObtainUILock();
      parent.step = MakeStep(c.step, &parent);
      CTutorialStep* step = parent.step;
      step->CreateTutorial();
      step->StopTimer();
      const int pictures = c.step == kJump ? 2 : 1;
      const INT32 w = c.step == kJump ? 11 : 17, h = c.step == kJump ? 10 : 17;
      rect where[2];
      for (int k = 0; k < pictures; ++k) {
        const UINT32 p = step->KeyPosition(k);
        where[k] = {static_cast<INT32>(p >> 16), static_cast<INT32>(p & 0xFFFF),
                    static_cast<INT32>(p >> 16) + w, static_cast<INT32>(p & 0xFFFF) + h};
        EXPECT_GE(where[k].Xmin, 136);
        EXPECT_LE(where[k].Xmax, 320);
        // The picture is there, and nothing but the picture: without it the text alone
        // leaves the place free of glyph pixels.
        EXPECT_NE(step->BaseSet().ctrl[16 + k], nullptr);
        tutorial_ui::DeleteSlot(step, step->BaseSet(), 16 + k);
      }
      if (c.y0 >= 0) {
        EXPECT_EQ(where[0].Ymin, c.y0);
      }
      if (c.y1 >= 0) {
        EXPECT_EQ(where[1].Ymin, c.y1);
      }
      step->SaveScrPort();
      WIND_Paint_Standard_Window(step->mWindow);
      CTRL_Paint_Controls(step->mWindow);
      step->ShowWindow(nullptr, FALSE);
      step->RestoreScrPort();
      for (int k = 0; k < pictures; ++k) {
        int glyph = 0;
        for (INT32 y = where[k].Ymin; y < where[k].Ymax; ++y) {
          for (INT32 x = where[k].Xmin; x < where[k].Xmax; ++x) glyph += ScreenPixel(x, y) == 0xFFFF;
        }
        EXPECT_EQ(glyph, 0) << "picture " << k << " at " << where[k].Xmin << "," << where[k].Ymin;
      }
      MGrafixProc::ReleaseUILock();
    }
  });
}

// The English instructions are broken by hand into lines for their controls: in SS_20d every
// line fits its control's width (the blanks before a break aside), so none wraps again.
TEST_F(TutorialTest, EnglishInstructionLinesFitTheirControls) {
  struct Case {
    ENUM_LCommon text;
    INT32 width;
  };
  const Case cases[] = {
      {LTUTORIAL_WELCOME_MAINTEXT, 320},          {LTUTORIAL_OPTIONS_MAINTEXT, 184},
      {LTUTORIAL_JUMPMENU_MAINTEXT, 183},         {LTUTORIAL_BACK_MAINTEXT, 183},
      {LTUTORIAL_OPENCONTENTS_MAINTEXT, 183},     {LTUTORIAL_OPENSETTINGS_MAINTEXT, 183},
      {LTUTORIAL_SCROLL_INDEXLIST_MAINTEXT, 200}, {LTUTORIAL_SCROLL_ITEMLIST_MAINTEXT, 200},
      {LTUTORIAL_SCROLL_LIST_MAINTEXT, 184},      {LTUTORIAL_SWITCHKEY_MAINTEXT, 189},
      {LTUTORIAL_COMPLETE_MAINTEXT, 320},
  };
  RunTutorial([&] {
    MGrafixProc::ObtainUILock();
    SetFont(SS_20d);
    const TextSetUp proportional{cProportional, alignLeft, alignTop};
    RS_Text_Setup(&proportional);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      UNICHAR* text = tutorial_ui::LoadText(c.text, "test", __LINE__);
      const std::u16string all(text);
      delete[] text;
      size_t start = 0;
      int lines = 0;
      while (start <= all.size()) {
        size_t end = all.find(u'\n', start);
        if (end == std::u16string::npos) end = all.size();
        size_t shown = end;
        while (shown > start && all[shown - 1] == u' ') --shown;
        std::u16string line = all.substr(start, shown - start);
        EXPECT_LE(TextWidth16(line.data(), 0, static_cast<int32_t>(line.size())), c.width)
            << std::string(line.begin(), line.end());
        ++lines;
        start = end + 1;
      }
      EXPECT_GE(lines, 2);
    }
    MGrafixProc::ReleaseUILock();
  });
}

TEST_F(TutorialTest, JumpPageInThaiLooksAsBefore) {
  RunTutorial([&] {
    PoisonParent parent;
    MGrafixProc::ObtainUILock();
    parent.step = MakeStep(kJump, &parent);
    parent.step->CreateTutorial();
    parent.step->StopTimer();
    MGrafixProc::ReleaseUILock();
    ExpectScreenGolden("tutorial_jump_thai");
  }, LANGUAGE_THAI);
}

// ---- The modem side's reports ----

TEST_F(TutorialTest, ShortAndUnknownReportsAreDropped) {
  RunTutorial([&] {
    Start();
    std::mt19937 random(85);
    std::uniform_int_distribution<int> byte(0, 255), size(0, 8), pick(0, 5);
    const UNSIGNED mains[] = {IPC_CMD_SETTING, IPC_CMD_SYS_CONTROL, ECMD_MAIN_TIMER_EVENT,
                              IPC_CMD_UI_EVENT, 0x1234, 0};
    // The modem side has the screen: a cable report only stops TV output (the board here has no
    // backlight manager for starting it).
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
    for (int i = 0; i < 100000; ++i) {
      UINT8 data[8];
      for (UINT8& d : data) d = static_cast<UINT8>(byte(random));
      const UINT n = static_cast<UINT>(size(random));
      tutorial->CommandProc(mains[pick(random)], static_cast<UNSIGNED>(byte(random) % 20),
                            n == 0 ? nullptr : data, n);
    }
    // Random keys and sweeps of every type, in random gaps: the tutorial stays whole.
    std::uniform_int_distribution<int> type(0x80, 0x98), code(-3, 12), dir(-3, 3), gap(0, 20);
    int runs = 1;  // the walk may reach its end and start again
    for (int i = 0; i < 100000; ++i) {
      if (tutorial == nullptr || !tutorial->TaskIsOn()) {
        // The walk reached an end ("OK" or the last scene): a new run takes the rest.
        WaitGone();
        Start();
        ++runs;
      }
      rsEvent e = KeyEvent(static_cast<UINT8>(type(random)), static_cast<INT16>(code(random)), 1,
                           static_cast<INT16>(dir(random)));
      // "Exit" would end most runs at once: the stream keeps to the other keys.
      if (e.eventButtons == EKEYRIGHT) continue;
      Send(e);
      ASSERT_LE(tutorial->StepObjects(), 1);
      NU_Sleep(static_cast<UNSIGNED>(gap(random)));
    }
    // The run may have reached its end through the last scene's "Continue".
    CTutorialMainWnd::AppInit_Tutorial(0);
    WaitGone();
    EXPECT_EQ(Bits() & (EV_TUTORIAL_RUNNING | EV_TUTORIAL_WINDOW_UP | EV_TUTORIAL_CLOSING |
                        EV_TUTORIAL_LAUNCHING), 0u);
  }, LANGUAGE_ENGLISH, 3000 * sim::kSecond);
}

}  // namespace
