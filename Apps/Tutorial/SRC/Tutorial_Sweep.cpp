// The sweep scenes' twin steps; see Tutorial_Sweep.h.

#include "Apps/Tutorial/inc/Tutorial_Sweep.h"

#include "base/key_events.h"

using namespace tutorial_ui;

namespace {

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
    {"Apps\\Tutorial\\SRC\\Tutorial_SweepContent",
     "TutorialSweepContentTimer",
     u"Tutorial_SweepContentWnd",
     u"Tutorial_SweepContent",
     ESCEN_Sweep_Setting,
     5,
     LTUTORIAL_OPENCONTENTS_TITLE,
     LTUTORIAL_OPENCONTENTS_MAINTEXT},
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
    {"Apps\\Tutorial\\SRC\\Tutorial_SweepSetting",
     "TutorialSweepSettingTimer",
     u"Tutorial_SweepSettingWnd",
     u"Tutorial_SweepSetting",
     ESCEN_Sweep_ScrollIndex,
     6,
     LTUTORIAL_OPENSETTINGS_TITLE,
     LTUTORIAL_OPENSETTINGS_MAINTEXT},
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
    : CTutorialGestureStep(aParentWnd, aValues, 3, kFrames - 1), mValues(aValues) {}

CTutorialSweepStep::~CTutorialSweepStep() {
  Close({mBase.Set(), mAnimation.Set(), mUnused.Set(), mTryAgain.Set()});
}

UINT32 CTutorialSweepStep::GetSweepKeyImageNum_Size(UINT8 aSweepImageNum, BOOL aIsSize) const {
  const bool glow = aSweepImageNum >= 1 && aSweepImageNum <= 9;
  if (aIsSize) return glow ? (111u << 16) | 105u : (95u << 16) | 85u;
  return glow ? mValues.frames[aSweepImageNum - 1] : BMP_IMG_TUTORIAL_ANI_CT_BG;
}

void CTutorialSweepStep::DrawTutorialBaseBGPage() {
  constexpr TutorialBox kInstruction{136, 60, 183, 139};
  DrawBasePage(mBase.Set(), SS_24d, kInstruction);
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

// The sweep along the upper or lower strip in the step's way is the answer, the other way is
// wrong; on the side strips an up or down sweep is wrong; any other key is wrong.
void CTutorialSweepStep::Judge(const rsEvent& aEvent) {
  if (aEvent.eventType == tkeySweep) {
    const INT16 strip = aEvent.eventButtons;
    const INT16 direction = aEvent.eventUser[1];
    if (strip == ESWEEPONUP || strip == ESWEEPONDOWN) {
      if (direction == mValues.rightDirection) {
        LockKey = TRUE;
        mAnipageCount = 1;
        DrawSequence(this, &CTutorialSweepStep::DrawTutorialPlayAni02);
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
  } else if (aEvent.eventType == tkeyClick) {
    TryAgain();
  }
}

// After the answer the animation's second picture, then the next scene.
void CTutorialSweepStep::PagesTimer() {
  if (mAnipageCount >= 2) return;
  if (mAnipageCount >= 0) {
    DrawSequence(this, &CTutorialSweepStep::DrawTutorialPlayAni02);
    --mAnipageCount;
    CAsyncTimer::ResetTimer(kPageTicks, 0, NU_ENABLE_TIMER);
    return;
  }
  HandOver(nullptr, nullptr, mValues.nextScene, ESCEN_NEXT);
}
