// The jump-menu step; see Tutorial_JumpMenu.h.

#include "Apps/Tutorial/inc/Tutorial_JumpMenu.h"

#include "base/key_events.h"

namespace {
const TutorialStepValues kJumpMenu = {
    "Apps\\Tutorial\\SRC\\Tutorial_JumpMenu",
    "TutorialJumpMenuTimer",
    u"Tutorial_JumpMenuWnd",
    u"Tutorial_JumpMenu",
    ESCEN_Jump_Menu,
    ESCEN_Back_touch,
    3,
    22,
    LTUTORIAL_JUMPMENU_TITLE,
    LTUTORIAL_JUMPMENU_MAINTEXT,
    "Navikey image",
    "Navikey image",
    BMP_IMG_TUTORIAL_ANI_JUMP_MENU,
    115,
    183, 125,
    true,
    false,
    2,
    {"Left Arrow image in Main Text", "Right Arrow image in Main Text"},
    {BMP_IMG_TUTORIAL_ICON_ARROW_LEFT, BMP_IMG_TUTORIAL_ICON_ARROW_RIGHT},
    {11, 26, 21},
    17, 15,
    17, 15,
    true,
    {BMP_IMG_TUTORIAL_STEP3_ANI_01, BMP_IMG_TUTORIAL_STEP3_ANI_02},
    240,
    {"Ani03 imagee", "Ani04 image"},
    {BMP_IMG_TUTORIAL_STEP3_ANI_03, BMP_IMG_TUTORIAL_STEP3_ANI_04},
    {{5, 0, 310, 196}, {5, 0, 310, 196}},
    false,
    false,
    true,
};
}  // namespace

CTutorial_JumpMenu::CTutorial_JumpMenu(CControlGrafixWnd* aParentWnd)
    : CTutorialStep(aParentWnd, kJumpMenu) {}

CTutorialStep::Answer CTutorial_JumpMenu::Classify(INT16 aKey) const {
  if (LockKey) return EIgnore;
  if (aKey == EKEYLEFT || aKey == EKEYRIGHT) return EExpected;
  if (aKey == EKEYUP || aKey == EKEYCENTER || aKey == EKEYDOWN) return ETryAgain;
  return EIgnore;
}
