// The scroll scenes' twin steps; see Tutorial_Scroll.h.

#include "Apps/Tutorial/inc/Tutorial_Scroll.h"

#include "base/key_events.h"
#include "base/Settings/setting_manager.h"

using namespace tutorial_ui;

namespace {

const IMAGE_INDEX kIndexFrames[] = {
    BMP_IMG_TUTORIAL_ANI_S_IND_02, BMP_IMG_TUTORIAL_ANI_S_IND_03, BMP_IMG_TUTORIAL_ANI_S_IND_04,
    BMP_IMG_TUTORIAL_ANI_S_IND_05, BMP_IMG_TUTORIAL_ANI_S_IND_06, BMP_IMG_TUTORIAL_ANI_S_IND_07};
const UINT16 kIndexSizes[] = {105, 110, 105, 115, 105, 118, 105, 122, 105, 129, 105, 133};
const IMAGE_INDEX kItemFrames[] = {
    BMP_IMG_TUTORIAL_ANI_SCROLL_ITEM_02, BMP_IMG_TUTORIAL_ANI_SCROLL_ITEM_03,
    BMP_IMG_TUTORIAL_ANI_SCROLL_ITEM_04, BMP_IMG_TUTORIAL_ANI_SCROLL_ITEM_05,
    BMP_IMG_TUTORIAL_ANI_SCROLL_ITEM_06, BMP_IMG_TUTORIAL_ANI_SCROLL_ITEM_07};
const UINT16 kItemSizes[] = {111, 95, 111, 111, 111, 114, 111, 120, 111, 129, 111, 134};

const TutorialScrollValues kIndex = {
    {"Apps\\Tutorial\\SRC\\Tutorial_SweepScrollIndex",
     "TutorialSweepScrollIndexTimer",
     u"Tutorial_SweepScrollIndexWnd",
     u"Tutorial_SweepScrollIndex",
     ESCEN_Sweep_ScrollItem,
     7,
     LTUTORIAL_SCROLL_INDEXLIST_TITLE,
     LTUTORIAL_SCROLL_INDEXLIST_MAINTEXT},
    true,
    false,
    {136, 50, 200, 163},
    6,
    kIndexFrames,
    kIndexSizes,
    {BMP_IMG_TUTORIAL_STEP7_ANI_01, BMP_IMG_TUTORIAL_STEP7_ANI_02, BMP_IMG_TUTORIAL_STEP7_ANI_03},
    {320, 200, 200},
    ESWEEPONLEFT,
};

const TutorialScrollValues kItem = {
    {"Apps\\Tutorial\\SRC\\Tutorial_SweepScrollItem",
     "TutorialSweepScrollItemTimer",
     u"Tutorial_SweepScrollItemWnd",
     u"Tutorial_SweepScrollItem",
     ESCEN_Sweep_ScrollList,
     8,
     LTUTORIAL_SCROLL_ITEMLIST_TITLE,
     LTUTORIAL_SCROLL_ITEMLIST_MAINTEXT},
    true,
    true,
    {136, 50, 200, 163},
    6,
    kItemFrames,
    kItemSizes,
    {BMP_IMG_TUTORIAL_STEP8_ANI_01, BMP_IMG_TUTORIAL_STEP8_ANI_02, BMP_IMG_TUTORIAL_STEP8_ANI_03},
    {320, 250, 320},
    ESWEEPONRIGHT,
};

const IMAGE_INDEX kListFrames[] = {BMP_IMG_TUTORIAL_ANI_SCROLL_LIST};
const UINT16 kListSizes[] = {111, 134};

// A touch on either lower corner key moves the list down; the keypad blinks with them lit.
const TutorialScrollValues kList = {
    {"Apps\\Tutorial\\SRC\\Tutorial_SweepScrollList",
     "TutorialSweepScrollListTimer",
     u"Tutorial_SweepScrollListWnd",
     u"Tutorial_SweepScrollList",
     ESCEN_SwitchKey,
     9,
     LTUTORIAL_SCROLL_LIST_TITLE,
     LTUTORIAL_SCROLL_LIST_MAINTEXT},
    false,
    false,
    {136, 60, 184, 139},
    1,
    kListFrames,
    kListSizes,
    {BMP_IMG_TUTORIAL_STEP9_ANI_01, BMP_IMG_TUTORIAL_STEP9_ANI_02, BMP_IMG_TUTORIAL_STEP9_ANI_03},
    {320, 250, 320},
    0,
};

const char* const kAniNames[] = {"Ani01 image", "Ani02 image", "Ani03 imagee"};

}  // namespace

CTutorial_SweepScrollIndex::CTutorial_SweepScrollIndex(CControlGrafixWnd* aParentWnd)
    : CTutorialScrollStep(aParentWnd, kIndex) {}
CTutorial_SweepScrollItem::CTutorial_SweepScrollItem(CControlGrafixWnd* aParentWnd)
    : CTutorialScrollStep(aParentWnd, kItem) {}
CTutorial_SweepScrollList::CTutorial_SweepScrollList(CControlGrafixWnd* aParentWnd)
    : CTutorialScrollStep(aParentWnd, kList) {}

CTutorialScrollStep::CTutorialScrollStep(CControlGrafixWnd* aParentWnd, const TutorialScrollValues& aValues)
    : CTutorialGestureStep(aParentWnd, aValues, 2, aValues.frameCount), mValues(aValues) {}

CTutorialScrollStep::~CTutorialScrollStep() { Close({mBase.Set(), mAnimation.Set(), mTryAgain.Set()}); }

UINT32 CTutorialScrollStep::GetSweepKeyImageNum_Size(UINT8 aSweepImageNum, BOOL aIsSize) const {
  if (aSweepImageNum < 1 || aSweepImageNum > mValues.frameCount) {
    return aIsSize ? (95u << 16) | 85u : static_cast<UINT32>(BMP_IMG_TUTORIAL_ANI_CT_BG);
  }
  const int i = aSweepImageNum - 1;
  if (!aIsSize) return mValues.frames[i];
  return (static_cast<UINT32>(mValues.frameSize[2 * i]) << 16) | mValues.frameSize[2 * i + 1];
}

fontRcd* CTutorialScrollStep::TitleFont() const {
  const UINT16 language = CurrentLanguage();
  const bool small = (mValues.smallTitleGreek && language == LANGUAGE_GREEK) ||
                     (mValues.smallTitleSpanish && language == LANGUAGE_SPANISH);
  return small ? SS_20b : SS_24d;
}

void CTutorialScrollStep::DrawTutorialBaseBGPage() {
  DrawBasePage(mBase.Set(), TitleFont(), mValues.instructionBox);
}

void CTutorialScrollStep::DrawTutorialTryAgainPage() {
  SweepTryAgainPage(this, mTryAgain.Set(), mValues.steps, mValues.title, TitleFont(), mValues.source,
                    mOkText, mExitText);
}

// One picture joins those already up (the earlier stay under it); the soft keys are made
// again so that they stay on top.
void CTutorialScrollStep::AnimationPicture(int aSlot) {
  const ControlSet set = mAnimation.Set();
  const int slot = 2 - mAnipageCount;
  if (slot >= 0 && slot < 3) RenewSlot(this, set, slot);
  if (aSlot >= 0 && set.ctrl[aSlot] == nullptr) {
    PictureSlot(this, set, aSlot, kAniNames[aSlot], 0, 0, mValues.aniWidth[aSlot], 240, mValues.ani[aSlot]);
  }
  for (int i = 3; i < 7; ++i) RenewSlot(this, set, i);
  SoftKeyRow(this, set, 3, kArrowLeft, kArrowRight, mContinueText, mExitText);
}

void CTutorialScrollStep::DrawTutorialPlayAni() {
  AnimationPicture(mAnipageCount == 2 ? 0 : mAnipageCount == 1 ? 1 : -1);
}

void CTutorialScrollStep::DrawTutorialPlayAni02() { AnimationPicture(mAnipageCount == 0 ? 2 : -1); }

void CTutorialScrollStep::Answer() {
  LockKey = TRUE;
  mAnipageCount = 0;
  CAsyncTimer::ResetTimer(kPageTicks, 0, NU_ENABLE_TIMER);
  DrawSequence(this, &CTutorialScrollStep::DrawTutorialPlayAni02);
}

// Any sweep on the four strips or any other key is wrong.
void CTutorialScrollStep::Judge(const rsEvent& aEvent) {
  const bool click = aEvent.eventType == tkeyClick;
  if (click && mValues.strip == 0 &&
      (aEvent.eventButtons == EKEYLEFTDOWN || aEvent.eventButtons == EKEYRIGHTDOWN)) {
    Answer();
  } else if (click) {
    TryAgain();
  } else if (aEvent.eventType == tkeySweep) {
    const INT16 strip = aEvent.eventButtons;
    if (mValues.strip != 0 && strip == mValues.strip && aEvent.eventUser[1] == ESWEEPUP2DOWN) {
      Answer();
    } else if (strip >= ESWEEPONUP && strip <= ESWEEPONRIGHT) {
      TryAgain();
    }
  }
}

void CTutorialScrollStep::PagesTimer() {
  if (mAnipageCount < 1) HandOver(nullptr, nullptr, mValues.nextScene, ESCEN_NEXT);
}
