// The sweep scenes' twin steps; see Tutorial_Sweep.h.

#include "Apps/Tutorial/inc/Tutorial_Sweep.h"

#include "base/key_events.h"

using namespace tutorial_ui;

namespace {

constexpr UNSIGNED kFrameTicks = 150;
constexpr UNSIGNED kPageTicks = 1000;
constexpr UNSIGNED kPauseTicks = 200;
constexpr UNSIGNED kCreatedTicks = 2000;
constexpr int kFrames = 10;

const IMAGE_INDEX kContentFrames[] = {
    BMP_IMG_TUTORIAL_ANI_OPEN_CONTENTS_02, BMP_IMG_TUTORIAL_ANI_OPEN_CONTENTS_03,
    BMP_IMG_TUTORIAL_ANI_OPEN_CONTENTS_04, BMP_IMG_TUTORIAL_ANI_OPEN_CONTENTS_05,
    BMP_IMG_TUTORIAL_ANI_OPEN_CONTENTS_06, BMP_IMG_TUTORIAL_ANI_OPEN_CONTENTS_07,
    BMP_IMG_TUTORIAL_ANI_OPEN_CONTENTS_08, BMP_IMG_TUTORIAL_ANI_OPEN_CONTENTS_09,
    BMP_IMG_TUTORIAL_ANI_OPEN_CONTENTS_10};
const IMAGE_INDEX kSettingFrames[] = {
    BMP_IMG_TUTORIAL_ANI_OPEN_SETTING_02, BMP_IMG_TUTORIAL_ANI_OPEN_SETTING_03,
    BMP_IMG_TUTORIAL_ANI_OPEN_SETTING_04, BMP_IMG_TUTORIAL_ANI_OPEN_SETTING_05,
    BMP_IMG_TUTORIAL_ANI_OPEN_SETTING_06, BMP_IMG_TUTORIAL_ANI_OPEN_SETTING_07,
    BMP_IMG_TUTORIAL_ANI_OPEN_SETTING_08, BMP_IMG_TUTORIAL_ANI_OPEN_SETTING_09,
    BMP_IMG_TUTORIAL_ANI_OPEN_SETTING_10};

const TutorialSweepValues kContent = {
    "Apps\\Tutorial\\SRC\\Tutorial_SweepContent",
    "TutorialSweepContentTimer",
    u"Tutorial_SweepContentWnd",
    u"Tutorial_SweepContent",
    ESCEN_Sweep_Setting,
    5,
    LTUTORIAL_OPENCONTENTS_TITLE,
    LTUTORIAL_OPENCONTENTS_MAINTEXT,
    kContentFrames,
    BMP_IMG_TUTORIAL_STEP5_ANI_01,
    {0, 0, 37, 144},
    {BMP_IMG_TUTORIAL_STEP5_ANI_02, BMP_IMG_TUTORIAL_STEP5_ANI_03},
    {{0, 0, 97, 240}, {0, 0, 320, 240}},
    ESWEEPLEFT2RIGHT,
    true,
};

// The vertical strips: only an up or down sweep there is judged wrong; the step leaves a
// sweep there with any other direction alone.
const TutorialSweepValues kSetting = {
    "Apps\\Tutorial\\SRC\\Tutorial_SweepSetting",
    "TutorialSweepSettingTimer",
    u"Tutorial_SweepSettingWnd",
    u"Tutorial_SweepSetting",
    ESCEN_Sweep_ScrollIndex,
    6,
    LTUTORIAL_OPENSETTINGS_TITLE,
    LTUTORIAL_OPENSETTINGS_MAINTEXT,
    kSettingFrames,
    BMP_IMG_TUTORIAL_STEP6_ANI_01,
    {0, 0, 320, 145},
    {BMP_IMG_TUTORIAL_STEP6_ANI_02, BMP_IMG_TUTORIAL_STEP6_ANI_03},
    {{0, 0, 320, 240}, {0, 0, 320, 240}},
    ESWEEPRIGHT2LEFT,
    false,
};

}  // namespace

CTutorial_SweepContent::CTutorial_SweepContent(CControlGrafixWnd* aParentWnd)
    : CTutorialSweepStep(aParentWnd, kContent) {}
CTutorial_SweepSetting::CTutorial_SweepSetting(CControlGrafixWnd* aParentWnd)
    : CTutorialSweepStep(aParentWnd, kSetting) {}

CTutorialSweepStep::CTutorialSweepStep(CControlGrafixWnd* aParentWnd, const TutorialSweepValues& aValues)
    : CControlGrafixWnd(FALSE), CAsyncTimer(mMainTContainer), mValues(aValues), mParentWnd(aParentWnd) {
  CAsyncTimer::CreateTimer(mValues.timerName, kCreatedTicks, 0, NU_DISABLE_TIMER);
  mContinueText = LoadText(LTUTORIAL_SK_CONTINUE, mValues.source, __LINE__);
  mExitText = LoadText(LTUTORIAL_SK_EXIT, mValues.source, __LINE__);
  mOkText = LoadText(LTUTORIAL_SK_OK, mValues.source, __LINE__);
}

CTutorialSweepStep::~CTutorialSweepStep() {
  CAsyncTimer::DeleteTimer();
  mState = ESweepNone;
  if (mWindow != nullptr) {
    ClearSet(this, mBase.Set());
    ClearSet(this, mAnimation.Set());
    ClearSet(this, mUnused.Set());
    ClearSet(this, mTryAgain.Set());
  }
  delete[] mContinueText;
  delete[] mExitText;
  delete[] mOkText;
  CloseWindow(FALSE);
}

UINT32 CTutorialSweepStep::GetSweepKeyImageNum_Size(UINT8 aSweepImageNum, BOOL aIsSize) const {
  const bool glow = aSweepImageNum >= 1 && aSweepImageNum <= 9;
  if (aIsSize) return glow ? (111u << 16) | 105u : (95u << 16) | 85u;
  return glow ? mValues.frames[aSweepImageNum - 1] : BMP_IMG_TUTORIAL_ANI_CT_BG;
}

void CTutorialSweepStep::InitWindow() {
  OpenStepWindow(this, mParentWnd, mValues.windowName, mValues.setupTitle);
}

void CTutorialSweepStep::CreateTutorial() {
  InitWindow();
  DrawSequence(&CTutorialSweepStep::DrawTutorialBaseBGPage);
  CAsyncTimer::ResetTimer(kFrameTicks, 0, NU_ENABLE_TIMER);
}

void CTutorialSweepStep::DrawSequence(void (CTutorialSweepStep::*aBuilder)()) {
  tutorial_ui::DrawSequence(this, aBuilder);
}

void CTutorialSweepStep::DrawTutorialBaseBGPage() {
  const ControlSet set = mBase.Set();
  EmptySet(this, set);
  BackgroundAndMarks(this, set, TRUE, mValues.steps);
  const UINT8 frame = static_cast<UINT8>(mAinSweepCount);
  const UINT32 size = GetSweepKeyImageNum_Size(frame, TRUE);
  PictureSlot(this, set, 12, "Navikey image", 20, 72, static_cast<INT32>(size >> 16),
              static_cast<INT32>(size & 0xFFFF),
              static_cast<IMAGE_INDEX>(GetSweepKeyImageNum_Size(frame, FALSE)));
  set.text[0] = LoadText(mValues.title, mValues.source, __LINE__);
  set.text[1] = LoadText(mValues.instruction, mValues.source, __LINE__);
  TextSlot(this, set, 13, CTEXT, set.text[0], 0, 19, 320, 40, SS_24d, true, true);
  TextSlot(this, set, 14, LTEXT, set.text[1], 136, 60, 183, 139, SS_20d, false, true);
  tutorial_ui::SoftKeyRow(this, set, 15, kArrowLeft, kArrowRight, mContinueText, mExitText);
}

void CTutorialSweepStep::DrawTutorialTryAgainPage() {
  SweepTryAgainPage(this, mTryAgain.Set(), mValues.steps, mValues.title, SS_24d, mValues.source,
                    mOkText, mExitText);
}

void CTutorialSweepStep::SoftKeyRow() {
  const ControlSet set = mAnimation.Set();
  for (int i = 4; i < 8; ++i) RenewSlot(this, set, i);
  tutorial_ui::SoftKeyRow(this, set, 4, kArrowLeft, kArrowRight, mContinueText, mExitText);
}

void CTutorialSweepStep::DrawTutorialPlayAni() {
  const ControlSet set = mAnimation.Set();
  const int slot = 3 - mAnipageCount;
  if (slot >= 0 && slot < 4) RenewSlot(this, set, slot);
  if (mAnipageCount == 3) {
    PictureSlot(this, set, 0, "Ani01 image", 0, 0, 320, 240, BMP_IMG_TUTORIAL_STEP2_ANI_01);
  } else if (mAnipageCount == 2) {
    const TutorialBox& b = mValues.ani01Box;
    PictureSlot(this, set, 1, "Ani02 image", b.x, b.y, b.w, b.h, mValues.ani01);
  }
  SoftKeyRow();
}

void CTutorialSweepStep::DrawTutorialPlayAni02() {
  const ControlSet set = mAnimation.Set();
  const int slot = 3 - mAnipageCount;
  if (slot >= 0 && slot < 4) RenewSlot(this, set, slot);
  if (mAnipageCount == 1 || mAnipageCount == 0) {
    const int k = 1 - mAnipageCount;
    const TutorialBox& b = mValues.ani02Box[k];
    PictureSlot(this, set, 2 + k, k == 0 ? "Ani03 imagee" : "Ani04 imagee", b.x, b.y, b.w, b.h,
                mValues.ani02[k]);
  }
  SoftKeyRow();
}

INT32 CTutorialSweepStep::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  return mParentWnd != nullptr ? mParentWnd->GrafixWndProc(aWnd, pEvent, aCommand) : 0;
}

void CTutorialSweepStep::HandOver(TK_WINDOW aWnd, rsEvent* pEvent, Tutorial_SCEN aScene, INT32 aCommand) {
  TutoialSCENNum = aScene;
  if (aCommand == ESCEN_EXIT) mState = ESweepNone;
  CControlGrafixWnd* parent = mParentWnd;
  // This object is gone when the call returns.
  parent->GrafixWndProc(aWnd, pEvent, aCommand);
}

void CTutorialSweepStep::TryAgain() {
  mState = ESweepTryagain;
  DrawSequence(&CTutorialSweepStep::DrawTutorialTryAgainPage);
  mAinSweepCount = 0;
}

INT32 CTutorialSweepStep::Handle_tutorial(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  switch (mState) {
    case ESweepTryagain: return Handle_tutorial_Tryagain(aWnd, pEvent, aCommand);
    case ESweepPlayAni02: return Handle_tutorial_Ani02(aWnd, pEvent, aCommand);
    case ESweepPlayAni01:  // the first animation takes no event at all
    case ESweepNone:
    case ESweepNext: return 0;
    case ESweepMain: break;
  }
  if (pEvent == nullptr || pEvent->eventType != tkeyClick) return 0;
  if (pEvent->eventButtons == EKEYLEFT) {
    CAsyncTimer::StopTimer();
    NU_Sleep(kPauseTicks);
    mState = ESweepPlayAni01;
    CAsyncTimer::ResetTimer(kPageTicks, 0, NU_ENABLE_TIMER);
    mAnipageCount = 3;
    DrawSequence(&CTutorialSweepStep::DrawTutorialPlayAni);
    mAnipageCount = 2;
    mAinSweepCount = 0;
  } else if (pEvent->eventButtons == EKEYRIGHT) {
    CAsyncTimer::StopTimer();
    HandOver(aWnd, pEvent, ESCEN_NONE, ESCEN_EXIT);
  }
  return 0;
}

INT32 CTutorialSweepStep::Handle_tutorial_Ani02(TK_WINDOW aWnd, rsEvent* pEvent, INT32) {
  if (pEvent == nullptr) return 0;
  if (pEvent->eventType == tkeySweep) {
    if (LockKey) return 0;
    const INT16 strip = pEvent->eventButtons;
    const INT16 direction = pEvent->eventUser[1];
    if (strip == ESWEEPONUP || strip == ESWEEPONDOWN) {
      if (direction == mValues.rightDirection) {
        LockKey = TRUE;
        mAnipageCount = 1;
        DrawSequence(&CTutorialSweepStep::DrawTutorialPlayAni02);
        mAnipageCount = 0;
        CAsyncTimer::ResetTimer(kPageTicks, 0, NU_ENABLE_TIMER);
      } else if (direction == -mValues.rightDirection) {
        TryAgain();
      }
    } else if (strip == ESWEEPONLEFT || strip == ESWEEPONRIGHT) {
      if (mValues.verticalAnyDirection || direction == ESWEEPUP2DOWN || direction == ESWEEPDOWN2UP) {
        TryAgain();
      }
    }
    return 0;
  }
  if (pEvent->eventType != tkeyClick) return 0;
  if (pEvent->eventButtons == EKEYLEFT) {
    HandOver(nullptr, nullptr, mValues.nextScene, ESCEN_NEXT);
  } else if (pEvent->eventButtons == EKEYRIGHT) {
    HandOver(aWnd, pEvent, ESCEN_NONE, ESCEN_EXIT);
  } else if (!LockKey) {
    TryAgain();
  }
  return 0;
}

INT32 CTutorialSweepStep::Handle_tutorial_Tryagain(TK_WINDOW aWnd, rsEvent* pEvent, INT32) {
  if (pEvent == nullptr || pEvent->eventType != tkeyClick) return 0;
  if (pEvent->eventButtons == EKEYLEFT) {
    mState = ESweepMain;
    CAsyncTimer::ResetTimer(kFrameTicks, 0, NU_ENABLE_TIMER);
    mAinSweepCount = 0;
    mAnipageCount = 3;
    DrawSequence(&CTutorialSweepStep::DrawTutorialBaseBGPage);
  } else if (pEvent->eventButtons == EKEYRIGHT) {
    HandOver(aWnd, pEvent, ESCEN_NONE, ESCEN_EXIT);
  }
  return 0;
}

void CTutorialSweepStep::TimerExpirationRoutineA(UNSIGNED) {
  switch (mState) {
    case ESweepMain:
      DrawSequence(&CTutorialSweepStep::DrawTutorialBaseBGPage);
      mAinSweepCount = mAinSweepCount >= kFrames - 1 ? 0 : mAinSweepCount + 1;
      CAsyncTimer::ResetTimer(kFrameTicks, 0, NU_ENABLE_TIMER);
      break;
    case ESweepPlayAni01:
      DrawSequence(&CTutorialSweepStep::DrawTutorialPlayAni);
      mState = ESweepPlayAni02;
      break;
    case ESweepPlayAni02:
      if (mAnipageCount >= 2) break;
      if (mAnipageCount >= 0) {
        DrawSequence(&CTutorialSweepStep::DrawTutorialPlayAni02);
        --mAnipageCount;
        CAsyncTimer::ResetTimer(kPageTicks, 0, NU_ENABLE_TIMER);
        break;
      }
      HandOver(nullptr, nullptr, mValues.nextScene, ESCEN_NEXT);
      break;
    default: break;
  }
}
