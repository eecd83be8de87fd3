// The screen-switch step; see Tutorial_Switchkey.h.

#include "Apps/Tutorial/inc/Tutorial_Switchkey.h"

#include "base/key_events.h"

using namespace tutorial_ui;

namespace {
constexpr const char* kSource = "Apps\\Tutorial\\SRC\\Tutorial_Switchkey";
constexpr UNSIGNED kBlinkTicks = 150;
constexpr UNSIGNED kCreatedTicks = 2000;
}  // namespace

CTutorial_Switchkey::CTutorial_Switchkey(CControlGrafixWnd* aParentWnd)
    : CControlGrafixWnd(FALSE), CAsyncTimer(mMainTContainer), mParentWnd(aParentWnd) {
  CAsyncTimer::CreateTimer("TutorialSwitchkeyTimer", kCreatedTicks, 0, NU_DISABLE_TIMER);
  mContinueText = LoadText(LTUTORIAL_SK_CONTINUE, kSource, __LINE__);
  mExitText = LoadText(LTUTORIAL_SK_EXIT, kSource, __LINE__);
}

CTutorial_Switchkey::~CTutorial_Switchkey() {
  CAsyncTimer::DeleteTimer();
  mState = ESwitchNone;
  if (mWindow != nullptr) ClearSet(this, mBase.Set());
  delete[] mContinueText;
  delete[] mExitText;
  CloseWindow(FALSE);
}

UINT32 CTutorial_Switchkey::GetSweepKeyImageNum_Size(UINT8 aPhase, UINT8 aIsSize) const {
  if (aPhase == 1) return aIsSize ? (121u << 16) | 168u : static_cast<UINT32>(BMP_IMG_TUTORIAL_ANI_SWITCH_KEY);
  return aIsSize ? (164u << 16) | 168u : static_cast<UINT32>(BMP_IMG_TUTORIAL_SWITCH_KEY_BG);
}

void CTutorial_Switchkey::CreateTutorial_Switchkey() {
  OpenStepWindow(this, mParentWnd, u"Tutorial_SwitchkeyWnd", u"Tutorial_Switchkey");
  DrawSequence();
  CAsyncTimer::ResetTimer(kBlinkTicks, 0, NU_ENABLE_TIMER);
}

void CTutorial_Switchkey::DrawSequence() {
  SaveScrPort();
  TK_Set_Focus(mWindow);
  DrawTutorialBaseBGPage();
  PaintAndShow(this);
  RestoreScrPort();
}

void CTutorial_Switchkey::DrawTutorialBaseBGPage() {
  const ControlSet set = mBase.Set();
  EmptySet(this, set);
  BackgroundAndMarks(this, set, TRUE, 10);
  PictureSlot(this, set, 12, "Navikey image", 0, 26, 164, 168, BMP_IMG_TUTORIAL_SWITCH_KEY_BG);
  // In phase 1 the lit switch lies over the picture and every later slot moves one place on.
  int slot = 13;
  if (mAinSwitchkeyCount == 1) {
    PictureSlot(this, set, slot++, "Navikey image1", 0, 26, 121, 168, BMP_IMG_TUTORIAL_ANI_SWITCH_KEY);
  }
  set.text[0] = LoadText(LTUTORIAL_SWITCHKEY_TITLE, kSource, __LINE__);
  set.text[1] = LoadText(LTUTORIAL_SWITCHKEY_MAINTEXT, kSource, __LINE__);
  TextSlot(this, set, slot++, CTEXT, set.text[0], 0, 19, 320, 40, SS_24d, true, true);
  TextSlot(this, set, slot++, LTEXT, set.text[1], 130, 79, 189, 100, SS_20d, false, true);
  PictureSlot(this, set, slot++, "Welcome Left Arrow image", 17, 218, 19, 16, BMP_IMG_TUTORIAL_SOFTKEY_LEFT_1);
  PictureSlot(this, set, slot++, "Welcome Right Arrow image", 269, 218, 19, 16, BMP_IMG_TUTORIAL_SOFTKEY_RIGHT_1);
  TextSlot(this, set, slot++, LTEXT, mContinueText, 38, 215, 90, 20, SS_20d, true, true);
  TextSlot(this, set, slot, RTEXT, mExitText, 180, 215, 90, 20, SS_20d, true, true);
}

INT32 CTutorial_Switchkey::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  return mParentWnd != nullptr ? mParentWnd->GrafixWndProc(aWnd, pEvent, aCommand) : 0;
}

void CTutorial_Switchkey::HandOver(TK_WINDOW aWnd, rsEvent* pEvent, Tutorial_SCEN aScene, INT32 aCommand) {
  TutoialSCENNum = aScene;
  if (aCommand == ESCEN_EXIT) mState = ESwitchNone;
  CControlGrafixWnd* parent = mParentWnd;
  // This object is gone when the call returns.
  parent->GrafixWndProc(aWnd, pEvent, aCommand);
}

INT32 CTutorial_Switchkey::Handle_tutorial_Switchkey(TK_WINDOW aWnd, rsEvent* pEvent, INT32) {
  if (pEvent == nullptr || pEvent->eventType != tkeyClick) return 0;
  if (pEvent->eventButtons == EKEYLEFT) {
    CAsyncTimer::DeleteTimer();
    HandOver(nullptr, nullptr, ESCEN_IconsAndComplete, ESCEN_NEXT);
  } else if (pEvent->eventButtons == EKEYRIGHT) {
    CAsyncTimer::DeleteTimer();
    HandOver(aWnd, pEvent, ESCEN_NONE, ESCEN_EXIT);
  }
  return 0;
}

void CTutorial_Switchkey::TimerExpirationRoutineA(UNSIGNED) {
  if (mState != ESwitchMain) return;
  DrawSequence();
  mAinSwitchkeyCount = mAinSwitchkeyCount == 0 ? 1 : 0;
  CAsyncTimer::ResetTimer(kBlinkTicks, 0, NU_ENABLE_TIMER);
}
