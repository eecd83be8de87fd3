// STAND-IN tutorial steps; see tutorial_steps.h.

#include "pending/tutorial_steps.h"

#include "Apps/Common/inc/key_events.h"

using namespace tutorial_ui;

namespace {
constexpr const char* kSource = "pending\\tutorial_steps";
// The titles of scenes 5 to 11 are every second text from 187 on.
ENUM_LCommon TitleOf(Tutorial_SCEN scene) {
  return static_cast<ENUM_LCommon>(LTUTORIAL_OPENCONTENTS_TITLE + 2 * (scene - ESCEN_Sweep_Content));
}
}  // namespace

pending::TutorialStandInStep::TutorialStandInStep(CControlGrafixWnd* aParentWnd, Tutorial_SCEN aScene)
    : CControlGrafixWnd(FALSE), mParentWnd(aParentWnd), mScene(aScene) {}

pending::TutorialStandInStep::~TutorialStandInStep() {
  if (mWindow != nullptr) ClearSet(this, mPage.Set());
  CloseWindow(FALSE);
}

void pending::TutorialStandInStep::Create() {
  CControlGrafixWnd::CreateWindow(mParentWnd, APPLICATION, u"Tutorial_StandInWnd", 0, 0, 320, 240, 0, 0);
  WIND_Order_Windows(mWindow);
  TK_Set_Focus(mWindow);
  SaveScrPort();
  const ControlSet set = mPage.Set();
  EmptySet(this, set);
  BackgroundAndMarks(this, set, TRUE, mScene);
  set.text[0] = LoadText(TitleOf(mScene), kSource, __LINE__);
  set.text[1] = LoadText(LTUTORIAL_SK_CONTINUE, kSource, __LINE__);
  set.text[2] = LoadText(LTUTORIAL_SK_EXIT, kSource, __LINE__);
  TextSlot(this, set, 12, CTEXT, set.text[0], 0, 19, 320, 40, SS_24d, true, true);
  PictureSlot(this, set, 13, "Welcome Left Arrow image", 17, 218, 19, 16, BMP_IMG_TUTORIAL_SOFTKEY_LEFT_1);
  PictureSlot(this, set, 14, "Welcome Right Arrow image", 269, 218, 19, 16, BMP_IMG_TUTORIAL_SOFTKEY_RIGHT_1);
  TextSlot(this, set, 15, LTEXT, set.text[1], 38, 215, 90, 20, SS_20d, true, true);
  TextSlot(this, set, 16, RTEXT, set.text[2], 180, 215, 90, 20, SS_20d, true, true);
  WIND_Paint_Standard_Window(mWindow);
  CTRL_Paint_Controls(mWindow);
  ShowWindow(nullptr, TRUE);
  RestoreScrPort();
}

INT32 pending::TutorialStandInStep::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  return mParentWnd != nullptr ? mParentWnd->GrafixWndProc(aWnd, pEvent, aCommand) : 0;
}

INT32 pending::TutorialStandInStep::Handle(TK_WINDOW aWnd, rsEvent* pEvent, INT32) {
  if (mHandedOver || pEvent == nullptr || pEvent->eventType != tkeyClick) return 0;
  INT32 command = 0;
  if (pEvent->eventButtons == EKEYLEFT && mScene < ESCEN_IconsAndComplete) {
    TutoialSCENNum = static_cast<UINT8>(mScene + 1);
    command = ESCEN_NEXT;
  } else if (pEvent->eventButtons == EKEYLEFT || pEvent->eventButtons == EKEYRIGHT) {
    TutoialSCENNum = ESCEN_NONE;
    command = ESCEN_EXIT;
  } else {
    return 0;
  }
  mHandedOver = TRUE;
  CControlGrafixWnd* parent = mParentWnd;
  // This object is gone when the call returns.
  parent->GrafixWndProc(aWnd, pEvent, command);
  return 0;
}
