// The options step; see Tutorial_Option.h.

#include "Apps/Tutorial/inc/Tutorial_Option.h"

#include "base/key_events.h"

namespace {
const TutorialStepValues kOption = {
    "Apps\\Tutorial\\SRC\\Tutorial_Option",
    "TutorialOptionTimer",
    u"Tutorial_OptionWnd",
    u"Tutorial_Option",
    ESCEN_Option,
    ESCEN_Jump_Menu,
    2,
    21,
    LTUTORIAL_OPEN_OPTIONS_TITLE,
    LTUTORIAL_OPTIONS_MAINTEXT,
    "Navi image",
    "Navikey upkey image",
    BMP_IMG_TUTORIAL_ANI_OPEN_OPT,
    105,
    184, 100,
    false,
    true,
    1,
    {"Option Continue image", nullptr},
    {BMP_IMG_TUTORIAL_ICON_O, BMP_IMG_TUTORIAL_ICON_O},
    {17, 23, 20},
    19, 16,
    19, 16,
    false,
    {BMP_IMG_TUTORIAL_STEP2_ANI_01, BMP_IMG_TUTORIAL_STEP2_ANI_02},
    141,
    {"Ani03 imagee", "Ani04 image"},
    {BMP_IMG_TUTORIAL_STEP2_ANI_03, BMP_IMG_TUTORIAL_STEP2_ANI_04},
    {{0, 0, 320, 240}, {5, 0, 310, 196}},
    true,
    true,
    true,
};
}  // namespace

CTutorial_Option::CTutorial_Option(CControlGrafixWnd* aParentWnd) : CTutorialStep(aParentWnd, kOption) {}

CTutorialStep::Answer CTutorial_Option::Classify(INT16 aKey) const {
  if (aKey == EKEYLEFT) return ESkip;
  if (aKey == EKEYRIGHT) return EExit;
  if (LockKey) return EIgnore;
  return aKey == EKEYUP ? EExpected : ETryAgain;
}
