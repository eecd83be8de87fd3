// The back-key step; see Tutorial_BackTouch.h.

#include "Apps/Tutorial/inc/Tutorial_BackTouch.h"

#include "base/key_events.h"

namespace {
const TutorialStepValues kBackTouch = {
    "Apps\\Tutorial\\SRC\\Tutorial_BackTouch",
    "TutorialBackTouchTimer",
    u"Tutorial_BackTouchWnd",
    u"Tutorial_BackTouch",
    ESCEN_Back_touch,
    ESCEN_Sweep_Content,
    4,
    21,
    LTUTORIAL_BACK_TITLE,
    LTUTORIAL_BACK_MAINTEXT,
    "Navikey image",
    "Navikey upkey image",
    BMP_IMG_TUTORIAL_ANI_BACK,
    134,
    183, 100,
    false,
    false,
    1,
    {"Left Arrow image in Main Text", nullptr},
    {BMP_IMG_TUTORIAL_ICON_BACK, BMP_IMG_TUTORIAL_ICON_BACK},
    {17, 23, 20},
    19, 16,
    19, 16,
    true,
    {BMP_IMG_TUTORIAL_STEP4_ANI_01, BMP_IMG_TUTORIAL_STEP4_ANI_02},
    141,
    {"Ani02 image", "Ani03 imagee"},
    {BMP_IMG_TUTORIAL_STEP4_ANI_01, BMP_IMG_TUTORIAL_STEP4_ANI_03},
    {{0, 0, 320, 240}, {0, 0, 320, 240}},
    true,
    true,
    false,
};
}  // namespace

CTutorial_BackTouch::CTutorial_BackTouch(CControlGrafixWnd* aParentWnd)
    : CTutorialStep(aParentWnd, kBackTouch) {}

CTutorialStep::Answer CTutorial_BackTouch::Classify(INT16 aKey) const {
  if (aKey == EKEYLEFT) return ESkip;
  if (aKey == EKEYRIGHT) return EExit;
  if (LockKey) return EIgnore;
  return aKey == EKEYDOWN ? EExpected : ETryAgain;
}
