// The icons and completion step; see Tutorial_IconsAndComplete.h.

#include "Apps/Tutorial/inc/Tutorial_IconsAndComplete.h"

#include <cstdio>

#include "base/key_events.h"

using namespace tutorial_ui;

namespace {

constexpr const char* kSource = "Apps\\Tutorial\\SRC\\Tutorial_IconsAndComplete";
constexpr int kIcons = 7;
constexpr int kSecondPage = 5;    // the selector from which the second page is drawn
constexpr int kAfterCreate = 6;   // the selector once the first page is up

const IMAGE_INDEX kIconPictures[kIcons] = {
    BMP_IMG_TUTORIAL_ICON_DELETE, BMP_IMG_TUTORIAL_ICON_ROTATE, BMP_IMG_TUTORIAL_ICON_FULLSCREEN,
    BMP_IMG_TUTORIAL_ICON_YES,    BMP_IMG_TUTORIAL_ICON_NO,     BMP_IMG_TUTORIAL_ICON_ZOOM,
    BMP_IMG_TUTORIAL_ICON_SEND};

// The captions come from the groups of the applications that show the icons.
const char* CaptionText(int icon, UINT16 language) {
  switch (icon) {
    case 0: return get_text(LOPT_DELETE, language);
    case 1: return get_text(LCAMERA_POPUP_ROTATE, language);
    case 2: return get_text(LPMP_SETTINGS_FULL_SCREEN, language);
    case 3: return get_text(LCMDBAR_YES, language);
    case 4: return get_text(LCMDBAR_NO, language);
    case 5: return get_text(LCAMERA_ZOOM, language);
    default: return get_text(LTUTORIAL_ICONS_SEND, language);
  }
}

// A fresh caption buffer of 20 units: a longer caption is cut to 19 characters, never written
// past its buffer.
UNICHAR* Caption(int icon) {
  UNICHAR* wide = UTF8toUCS2_String(CaptionText(icon, CurrentLanguage()));
  auto* caption = new UNICHAR[CTutorial_IconsAndComplete::kCaptionUnits]();
  for (int i = 0; wide != nullptr && wide[i] != 0 && i < CTutorial_IconsAndComplete::kCaptionUnits - 1; ++i) {
    caption[i] = wide[i];
  }
  delete[] wide;
  return caption;
}

}  // namespace

CTutorial_IconsAndComplete::CTutorial_IconsAndComplete(CControlGrafixWnd* aParentWnd)
    : CControlGrafixWnd(FALSE), mParentWnd(aParentWnd) {
  mContinueText = LoadText(LTUTORIAL_SK_CONTINUE, kSource, __LINE__);
  mExitText = LoadText(LTUTORIAL_SK_EXIT, kSource, __LINE__);
  mNextText = LoadText(LTUTORIAL_SK_NEXT, kSource, __LINE__);
  mOkText = LoadText(LTUTORIAL_SK_OK, kSource, __LINE__);
}

CTutorial_IconsAndComplete::~CTutorial_IconsAndComplete() {
  mState = EIconsNone;
  if (mWindow != nullptr) {
    ClearSet(this, mIcons.Set());
    ClearSet(this, mCompleted.Set());
  }
  delete[] mContinueText;
  delete[] mExitText;
  delete[] mNextText;
  delete[] mOkText;
  CloseWindow(FALSE);
}

UINT32 CTutorial_IconsAndComplete::GetIconImageNum_Size(UINT8 aIcon, UINT8 aIsSize) const {
  if (aIsSize) return (30u << 16) | 18u;
  return aIcon < kIcons ? kIconPictures[aIcon] : BMP_IMG_TUTORIAL_ICON_DELETE;
}

void CTutorial_IconsAndComplete::InitWindow() {
  OpenStepWindow(this, mParentWnd, u"Tutorial_IconsAndCompleteWnd", u"Tutorial_IconsAndComplete");
}

void CTutorial_IconsAndComplete::CreateTutorial_IconsAndComplete() {
  InitWindow();
  SaveScrPort();
  TK_Set_Focus(mWindow);
  DrawTutorialBaseBGPage();
  // The next drawing of the icon page is the second page.
  mAinIconsAndCompleteCount = kAfterCreate;
  PaintAndShow(this);
  RestoreScrPort();
}

void CTutorial_IconsAndComplete::DrawSequence(void (CTutorial_IconsAndComplete::*aBuilder)()) {
  tutorial_ui::DrawSequence(this, aBuilder);
}

void CTutorial_IconsAndComplete::DrawTutorialBaseBGPage() {
  const ControlSet set = mIcons.Set();
  EmptySet(this, set);
  BackgroundAndMarks(this, set, TRUE, 11);
  const bool first = mAinIconsAndCompleteCount < kSecondPage;
  const int from = first ? 0 : kSecondPage, to = first ? kSecondPage : kIcons;
  int slot = 12;
  for (int icon = from, k = 0; icon < to; ++icon, ++k) {
    char name[24];
    std::snprintf(name, sizeof name, "Icon image %02d", slot);
    const INT32 y = 69 + 27 * k;
    PictureSlot(this, set, slot++, name, 20, y, 30, 18,
                static_cast<IMAGE_INDEX>(GetIconImageNum_Size(static_cast<UINT8>(icon), 0)));
    set.text[k] = Caption(icon);
    TextSlot(this, set, slot++, LTEXT, set.text[k], 58, y, 200, 26, SS_20d, false, false);
  }
  set.text[5] = LoadText(LTUTORIAL_ICONS_TITLE, kSource, __LINE__);
  TextSlot(this, set, slot++, CTEXT, set.text[5], 0, 19, 320, 40, SS_24d, true, false);
  PictureSlot(this, set, slot++, "Top image", 153, 56, 13, 7, BMP_IMG_TUTORIAL_TOP_03);
  PictureSlot(this, set, slot++, "Bottom image", 153, 201, 13, 7, BMP_IMG_TUTORIAL_BOTTOM_03);
  PictureSlot(this, set, slot++, "IconsAndComplete Left Arrow image", 17, 218, 19, 16,
              BMP_IMG_TUTORIAL_SOFTKEY_LEFT_1);
  PictureSlot(this, set, slot++, "IconsAndComplete Right Arrow image", 269, 218, 19, 16,
              BMP_IMG_TUTORIAL_SOFTKEY_RIGHT_1);
  TextSlot(this, set, slot++, LTEXT, first ? mNextText : mContinueText, 38, 215, 90, 20, SS_20d, true, true);
  TextSlot(this, set, slot, RTEXT, mExitText, 180, 215, 90, 20, SS_20d, true, true);
}

void CTutorial_IconsAndComplete::Draw_tutorial_IconsAndComplete_Completed() {
  CompletedPage(this, mCompleted.Set(), TRUE, mOkText);
}

INT32 CTutorial_IconsAndComplete::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  return mParentWnd != nullptr ? mParentWnd->GrafixWndProc(aWnd, pEvent, aCommand) : 0;
}

void CTutorial_IconsAndComplete::Exit(TK_WINDOW aWnd, rsEvent* pEvent) {
  TutoialSCENNum = ESCEN_NONE;
  mState = EIconsNone;
  CControlGrafixWnd* parent = mParentWnd;
  // This object is gone when the call returns.
  parent->GrafixWndProc(aWnd, pEvent, ESCEN_EXIT);
}

INT32 CTutorial_IconsAndComplete::Handle_tutorial_IconsAndComplete(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (mState == EIconsCompleted) return Handle_tutorial_IconsAndComplete_Completed(aWnd, pEvent, aCommand);
  if (pEvent == nullptr || pEvent->eventType != tkeyClick) return 0;
  if (mState == EIconsMain && pEvent->eventButtons == EKEYLEFT) {
    DrawSequence(&CTutorial_IconsAndComplete::DrawTutorialBaseBGPage);
    mState = EIconsMain02;
  } else if (mState == EIconsMain02 && pEvent->eventButtons == EKEYLEFT) {
    mState = EIconsCompleted;
    DrawSequence(&CTutorial_IconsAndComplete::Draw_tutorial_IconsAndComplete_Completed);
  } else if ((mState == EIconsMain || mState == EIconsMain02) && pEvent->eventButtons == EKEYRIGHT) {
    Exit(aWnd, pEvent);
  }
  return 0;
}

INT32 CTutorial_IconsAndComplete::Handle_tutorial_IconsAndComplete_Completed(TK_WINDOW aWnd, rsEvent* pEvent, INT32) {
  if (pEvent != nullptr && pEvent->eventType == tkeyClick && pEvent->eventButtons == EKEYLEFT) Exit(aWnd, pEvent);
  return 0;
}
