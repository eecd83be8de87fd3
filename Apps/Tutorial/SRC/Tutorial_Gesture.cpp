// The gesture step; see Tutorial_Gesture.h.

#include "Apps/Tutorial/inc/Tutorial_Gesture.h"

#include "base/key_events.h"

using namespace tutorial_ui;

CTutorialGestureStep::CTutorialGestureStep(CControlGrafixWnd* aParentWnd, const TutorialGestureValues& aValues,
                                           INT32 aPages, INT32 aLastFrame)
    : CControlGrafixWnd(FALSE),
      CAsyncTimer(mMainTContainer),
      mParentWnd(aParentWnd),
      mAnipageCount(aPages),
      mStep(aValues),
      mPages(aPages),
      mLastFrame(aLastFrame) {
  CAsyncTimer::CreateTimer(mStep.timerName, kCreatedTicks, 0, NU_DISABLE_TIMER);
  mContinueText = LoadText(LTUTORIAL_SK_CONTINUE, mStep.source, __LINE__);
  mExitText = LoadText(LTUTORIAL_SK_EXIT, mStep.source, __LINE__);
  mOkText = LoadText(LTUTORIAL_SK_OK, mStep.source, __LINE__);
}

void CTutorialGestureStep::Close(std::initializer_list<ControlSet> aSets) {
  CAsyncTimer::DeleteTimer();
  mState = EGestureNone;
  if (mWindow != nullptr) {
    for (const ControlSet& set : aSets) ClearSet(this, set);
  }
  delete[] mContinueText;
  delete[] mExitText;
  delete[] mOkText;
  CloseWindow(FALSE);
}

void CTutorialGestureStep::InitWindow() {
  OpenStepWindow(this, mParentWnd, mStep.windowName, mStep.setupTitle);
}

void CTutorialGestureStep::CreateTutorial() {
  InitWindow();
  DrawSequence(this, &CTutorialGestureStep::DrawTutorialBaseBGPage);
  CAsyncTimer::ResetTimer(kFrameTicks, 0, NU_ENABLE_TIMER);
}

INT32 CTutorialGestureStep::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  return mParentWnd != nullptr ? mParentWnd->GrafixWndProc(aWnd, pEvent, aCommand) : 0;
}

void CTutorialGestureStep::HandOver(TK_WINDOW aWnd, rsEvent* pEvent, Tutorial_SCEN aScene, INT32 aCommand) {
  TutoialSCENNum = aScene;
  if (aCommand == ESCEN_EXIT) mState = EGestureNone;
  CControlGrafixWnd* parent = mParentWnd;
  // This object is gone when the call returns.
  parent->GrafixWndProc(aWnd, pEvent, aCommand);
}

void CTutorialGestureStep::DrawBasePage(const ControlSet& aSet, fontRcd* aTitleFont, const TutorialBox& aBox) {
  EmptySet(this, aSet);
  BackgroundAndMarks(this, aSet, TRUE, mStep.steps);
  const UINT8 frame = static_cast<UINT8>(mFrame);
  const UINT32 size = GetSweepKeyImageNum_Size(frame, TRUE);
  PictureSlot(this, aSet, 12, "Navikey image", 20, 72, static_cast<INT32>(size >> 16),
              static_cast<INT32>(size & 0xFFFF),
              static_cast<IMAGE_INDEX>(GetSweepKeyImageNum_Size(frame, FALSE)));
  aSet.text[0] = LoadText(mStep.title, mStep.source, __LINE__);
  aSet.text[1] = LoadText(mStep.instruction, mStep.source, __LINE__);
  TextSlot(this, aSet, 13, CTEXT, aSet.text[0], 0, 19, 320, 40, aTitleFont, true, true);
  TextSlot(this, aSet, 14, LTEXT, aSet.text[1], aBox.x, aBox.y, aBox.w, aBox.h, SS_20d, false, true);
  SoftKeyRow(this, aSet, 15, kArrowLeft, kArrowRight, mContinueText, mExitText);
}

void CTutorialGestureStep::TryAgain() {
  mState = EGestureTryagain;
  DrawSequence(this, &CTutorialGestureStep::DrawTutorialTryAgainPage);
  mFrame = 0;
}

INT32 CTutorialGestureStep::Handle_tutorial(TK_WINDOW aWnd, rsEvent* pEvent, INT32) {
  if (pEvent == nullptr) return 0;
  switch (mState) {
    case EGestureMain: BaseKeys(aWnd, pEvent); break;
    case EGesturePlayAni02: GestureKeys(aWnd, pEvent); break;
    case EGestureTryagain: TryAgainKeys(aWnd, pEvent); break;
    default: break;  // the first pictures take no input; None and Next none at all
  }
  return 0;
}

void CTutorialGestureStep::BaseKeys(TK_WINDOW aWnd, rsEvent* pEvent) {
  if (pEvent->eventType != tkeyClick) return;
  if (pEvent->eventButtons == EKEYLEFT) {
    CAsyncTimer::StopTimer();
    NU_Sleep(kPauseTicks);
    mState = EGesturePlayAni01;
    CAsyncTimer::ResetTimer(kPageTicks, 0, NU_ENABLE_TIMER);
    mAnipageCount = mPages;
    DrawSequence(this, &CTutorialGestureStep::DrawTutorialPlayAni);
    mAnipageCount = mPages - 1;
    mFrame = 0;
  } else if (pEvent->eventButtons == EKEYRIGHT) {
    CAsyncTimer::StopTimer();
    HandOver(aWnd, pEvent, ESCEN_NONE, ESCEN_EXIT);
  }
}

void CTutorialGestureStep::GestureKeys(TK_WINDOW aWnd, rsEvent* pEvent) {
  const bool click = pEvent->eventType == tkeyClick;
  if (click && pEvent->eventButtons == EKEYLEFT) {
    HandOver(nullptr, nullptr, mStep.nextScene, ESCEN_NEXT);
  } else if (click && pEvent->eventButtons == EKEYRIGHT) {
    HandOver(aWnd, pEvent, ESCEN_NONE, ESCEN_EXIT);
  } else if (!LockKey) {
    Judge(*pEvent);
  }
}

void CTutorialGestureStep::TryAgainKeys(TK_WINDOW aWnd, rsEvent* pEvent) {
  if (pEvent->eventType != tkeyClick) return;
  if (pEvent->eventButtons == EKEYLEFT) {
    mState = EGestureMain;
    CAsyncTimer::ResetTimer(kFrameTicks, 0, NU_ENABLE_TIMER);
    mFrame = 0;
    mAnipageCount = mPages;
    DrawSequence(this, &CTutorialGestureStep::DrawTutorialBaseBGPage);
  } else if (pEvent->eventButtons == EKEYRIGHT) {
    HandOver(aWnd, pEvent, ESCEN_NONE, ESCEN_EXIT);
  }
}

void CTutorialGestureStep::TimerExpirationRoutineA(UNSIGNED) {
  switch (mState) {
    case EGestureMain:
      DrawSequence(this, &CTutorialGestureStep::DrawTutorialBaseBGPage);
      mFrame = mFrame >= mLastFrame ? 0 : mFrame + 1;
      CAsyncTimer::ResetTimer(kFrameTicks, 0, NU_ENABLE_TIMER);
      break;
    case EGesturePlayAni01:
      DrawSequence(this, &CTutorialGestureStep::DrawTutorialPlayAni);
      mState = EGesturePlayAni02;
      break;
    case EGesturePlayAni02: PagesTimer(); break;
    default: break;
  }
}
