// The tutorial's shared page building and the step family of the key scenes; see
// Tutorial_Common.h.

#include "Apps/Tutorial/inc/Tutorial_Common.h"

#include <cstdio>
#include <new>

#include "base/key_events.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "base/base/panic.h"

UINT8 TutoialSCENNum = ESCEN_NONE;

namespace tutorial_ui {

namespace {
constexpr INT32 kMarkX = 84;
constexpr INT32 kMarkPitch = 15;
constexpr INT32 kMarkY = 9;
constexpr INT32 kMarkSize = 4;
constexpr int kMarks = 11;
constexpr const char* kSource = "Apps\\Tutorial\\SRC\\Tutorial_Common";
}  // namespace

UINT16 CurrentLanguage() { return TheSetting.GetData(DATA_LANGUAGE); }

UNICHAR* LoadText(ENUM_LCommon id, const char* source, int line) {
  UNICHAR* wide = UTF8toUCS2_String(get_text(id, CurrentLanguage()));
  const INT32 length = wide != nullptr ? str_len(wide) : 0;
  auto* text = new (std::nothrow) UNICHAR[static_cast<size_t>(length) + 1];
  if (text == nullptr) {
    if (IsPanicMode()) AssertCStub(source, line);
    delete[] wide;
    return nullptr;
  }
  text[0] = 0;
  if (wide != nullptr) str_cpy(text, wide);
  delete[] wide;
  return text;
}

void DeleteSlot(CControlGrafixWnd* wnd, const ControlSet& set, int slot) {
  if (set.ctrl[slot] != nullptr) CTRL_Delete_Control(set.ctrl[slot], wnd->mWindow);
  set.ctrl[slot] = nullptr;
  set.id[slot] = 0;
}

void ClearSet(CControlGrafixWnd* wnd, const ControlSet& set) {
  for (int i = 0; i < set.ctrlCount; ++i) DeleteSlot(wnd, set, i);
  for (int i = 0; i < set.textCount; ++i) {
    delete[] set.text[i];
    set.text[i] = nullptr;
  }
}

void EmptySet(CControlGrafixWnd* wnd, const ControlSet& set) {
  ClearSet(wnd, set);
  for (int i = 0; i < set.ctrlCount; ++i) set.id[i] = wnd->GetCTLID(TRUE);
}

void RenewSlot(CControlGrafixWnd* wnd, const ControlSet& set, int slot) {
  DeleteSlot(wnd, set, slot);
  set.id[slot] = wnd->GetCTLID(TRUE);
}

void PictureSlot(CControlGrafixWnd* wnd, const ControlSet& set, int slot, const char* name,
                 INT32 x, INT32 y, INT32 w, INT32 h, IMAGE_INDEX picture) {
  image* record = nullptr;
  palData* palette = nullptr;
  if (!GetBmpImage(picture, &record, &palette)) {
    DBG_LINE(KERROR, "[Tutorial] picture %u refused: %s left out", static_cast<unsigned>(picture),
             name);
    return;
  }
  UNICHAR title[64] = {};
  for (int i = 0; name[i] != 0 && i < 63; ++i) title[i] = static_cast<UNICHAR>(name[i]);
  const INT32 id = static_cast<INT32>(set.id[slot]);
  set.ctrl[slot] = TK_Create_Control(wnd->mWindow, PICTURE_BOX, title, x, y, w, h, nullptr, 0, id);
  TK_Prep_Control(wnd->mWindow, nullptr, 0, record, palette, id);
}

void TextSlot(CControlGrafixWnd* wnd, const ControlSet& set, int slot, INT16 kind,
              const UNICHAR* text, INT32 x, INT32 y, INT32 w, INT32 h, fontRcd* font,
              bool centred, bool prepare) {
  const INT32 id = static_cast<INT32>(set.id[slot]);
  set.ctrl[slot] = TK_Create_Control(wnd->mWindow, kind, text, x, y, w, h, nullptr, 0, id);
  theCtrlSetUp.font = font;
  theCtrlSetUp.cFore = kWhite;
  theCtrlSetUp.cBack = kTransparent;
  theCtrlSetUp.cForeChangeFlag = 1;
  theCtrlSetUp.cBackChangeFlag = 1;
  theCtrlSetUp.addAttrib = centred ? kCentredVertically : 0;
  TK_Control_Setup(wnd->mWindow, id);
  if (prepare) TK_Prep_Control(wnd->mWindow, text, kTextLength, nullptr, nullptr, id);
  // The phone's text controls draw only their glyphs (no background) from the owner's text;
  // the set owns the text for as long as the control lives.
  if (set.ctrl[slot] != nullptr) set.ctrl[slot]->data = const_cast<UNICHAR*>(text);
}

void BackgroundAndMarks(CControlGrafixWnd* wnd, const ControlSet& set, BOOL bgImageOn, UINT8 lit) {
  if (bgImageOn) {
    PictureSlot(wnd, set, 0, "Background image", 0, 0, 320, 240, BMP_IMG_TUTORIAL_BG_320X240);
  }
  for (int i = 1; i <= kMarks; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "Steps image %02d", i);
    PictureSlot(wnd, set, i, name, kMarkX + kMarkPitch * (i - 1), kMarkY, kMarkSize, kMarkSize,
                i == lit ? BMP_IMG_TUTORIAL_STEP_ON : BMP_IMG_TUTORIAL_STEP_OFF);
  }
}

void CompletedPage(CControlGrafixWnd* wnd, const ControlSet& set, BOOL bgImageOn, const UNICHAR* okText) {
  EmptySet(wnd, set);
  if (bgImageOn) {
    PictureSlot(wnd, set, 0, "Background image", 0, 0, 320, 240, BMP_IMG_TUTORIAL_BG_320X240);
  }
  set.text[0] = LoadText(LTUTORIAL_COMPLETE_TITLE, kSource, __LINE__);
  set.text[1] = LoadText(LTUTORIAL_COMPLETE_MAINTEXT, kSource, __LINE__);
  TextSlot(wnd, set, 1, CTEXT, set.text[0], 0, 19, 320, 40, SS_24d, true, true);
  TextSlot(wnd, set, 2, CTEXT, set.text[1], 0, 78, 320, 100, SS_20d, true, true);
  PictureSlot(wnd, set, 3, "Welcome Left Arrow image", 17, 218, 19, 16, BMP_IMG_TUTORIAL_SOFTKEY_LEFT_1);
  TextSlot(wnd, set, 4, LTEXT, okText, 38, 215, 90, 20, SS_20d, true, true);
}

namespace {

// One search for a run of spaces, from `i` on. Counts carry across the two searches of the
// jump step: y and the line feeds passed, the start of the current line, and S, the width of
// the line up to the run.
struct Scan {
  const UNICHAR* text;
  INT32 i = 0;
  INT32 lineStart = 0;
  INT32 feeds = 0;
  INT32 y = 0;
  INT32 s = 0;
  const PlacementRule* rule;
};

void LineFeed(Scan& scan) {
  scan.y += scan.feeds == 0 ? scan.rule->firstAdvance : scan.rule->nextAdvance;
  ++scan.feeds;
  scan.s = 0;
  scan.lineStart = scan.i + 1;
}

// The width of the line from its start to `end`, as the kit draws it: the kit's advance inside
// a string is not always the sum of its characters measured one by one.
INT32 LineWidth(const Scan& scan, INT32 end) {
  UNICHAR piece[kTextLength] = {};
  INT32 n = 0;
  for (INT32 k = scan.lineStart; k < end && n < kTextLength - 1; ++k) piece[n++] = scan.text[k];
  return StringWidth16(piece);
}

// Thai and Vietnamese: the run is the first place in a line where four spaces follow each
// other; the search stops just after the fourth.
INT32 FindFour(Scan& scan) {
  INT32 spaces = 0;
  for (; scan.text[scan.i] != 0; ++scan.i) {
    const UNICHAR c = scan.text[scan.i];
    if (c == u'\n') {
      LineFeed(scan);
      spaces = 0;
      continue;
    }
    spaces = c == u' ' ? spaces + 1 : 0;
    if (spaces == 4) {
      ++scan.i;
      scan.s = LineWidth(scan, scan.i);
      return scan.s - LineWidth(scan, scan.i - 4);
    }
  }
  return 0;
}

// Every other language: a run of three or more spaces ended by another character or a line
// feed; the search stops at the character that ends it.
INT32 FindRun(Scan& scan) {
  INT32 spaces = 0;
  for (; scan.text[scan.i] != 0; ++scan.i) {
    const UNICHAR c = scan.text[scan.i];
    if (c != u' ' && spaces >= 3) {
      scan.s = LineWidth(scan, scan.i);
      return scan.s - LineWidth(scan, scan.i - spaces);
    }
    if (c == u'\n') {
      LineFeed(scan);
      spaces = 0;
      continue;
    }
    spaces = c == u' ' ? spaces + 1 : 0;
  }
  // The text ended before a run was closed: no run, S the width of the last line.
  scan.s = LineWidth(scan, scan.i);
  return 0;
}

UINT32 Result(const Scan& scan, INT32 w, UINT16 startX, bool thai) {
  // Without a run the picture lands half its width before the point the scan reached (the
  // rule's own arithmetic with a run of width 0), computed in 16 bits as the kit does.
  const INT32 s = thai && w == 0 ? 0 : scan.s;
  const INT16 x = static_cast<INT16>(startX + s - w + (w - scan.rule->pictureWidth) / 2);
  return (static_cast<UINT32>(static_cast<UINT16>(x)) << 16) | static_cast<UINT16>(scan.y);
}

}  // namespace

void PlaceKeyPictures(const UNICHAR* text, UINT16 language, const PlacementRule& rule,
                      UINT16 textStartX, UINT16 textStartY, UINT32* positionA, UINT32* positionB) {
  // Measured as the instruction control draws: its font, proportional, whatever the port's
  // last text set-up was.
  SetFont(SS_20d);
  const TextSetUp proportional{cProportional, alignLeft, alignTop};
  RS_Text_Setup(&proportional);
  if (text == nullptr) return;
  const bool thai = language == LANGUAGE_THAI || language == LANGUAGE_VIETNAMESE;
  Scan scan{text};
  scan.y = textStartY;
  scan.rule = &rule;
  if (positionA == nullptr || *positionA == 0) return;
  INT32 w = thai ? FindFour(scan) : FindRun(scan);
  *positionA = Result(scan, w, textStartX, thai);
  if (positionB == nullptr || *positionB == 0) return;
  w = thai ? FindFour(scan) : FindRun(scan);
  *positionB = Result(scan, w, textStartX, thai);
}

void OpenStepWindow(CControlGrafixWnd* wnd, CControlGrafixWnd* parent, const UNICHAR* name,
                    const UNICHAR* title) {
  wnd->CControlGrafixWnd::CreateWindow(parent, APPLICATION, name, 0, 0, 320, 240, 0, 0);
  TK_Init_Window_Setup();
  theWndSetUp.cBack = 32;
  theWndSetUp.cBackChangeFlag = 1;
  theWndSetUp.wTitle = title;
  theWndSetUp.removeAttrib = HIDEATTR;
  wnd->WindowSetup();
  WIND_Order_Windows(wnd->mWindow);
  TK_Set_Focus(wnd->mWindow);
  TK_Init_Control_Setup();
}

void PaintAndShow(CControlGrafixWnd* wnd) {
  WIND_Paint_Standard_Window(wnd->mWindow);
  CTRL_Paint_Controls(wnd->mWindow);
  wnd->ShowWindow(nullptr, TRUE);
}

void SoftKeyRow(CControlGrafixWnd* wnd, const ControlSet& set, int first, const TutorialBox& left,
                const TutorialBox& right, const UNICHAR* leftText, const UNICHAR* exitText) {
  PictureSlot(wnd, set, first, "Welcome Left Arrow image", left.x, left.y, left.w, left.h,
              BMP_IMG_TUTORIAL_SOFTKEY_LEFT_1);
  PictureSlot(wnd, set, first + 1, "Welcome Right Arrow image", right.x, right.y, right.w,
              right.h, BMP_IMG_TUTORIAL_SOFTKEY_RIGHT_1);
  TextSlot(wnd, set, first + 2, LTEXT, leftText, 38, 215, 90, 20, SS_20d, true, true);
  TextSlot(wnd, set, first + 3, RTEXT, exitText, 180, 215, 90, 20, SS_20d, true, true);
}

void SweepTryAgainPage(CControlGrafixWnd* wnd, const ControlSet& set, UINT8 steps,
                       ENUM_LCommon title, fontRcd* titleFont, const char* source,
                       const UNICHAR* okText, const UNICHAR* exitText) {
  EmptySet(wnd, set);
  BackgroundAndMarks(wnd, set, TRUE, steps);
  set.text[0] = LoadText(title, source, __LINE__);
  set.text[1] = LoadText(LTUTORIAL_COMTEXT_TRYAGAIN, source, __LINE__);
  TextSlot(wnd, set, 12, CTEXT, set.text[0], 0, 19, 320, 40, titleFont, true, true);
  TextSlot(wnd, set, 13, CTEXT, set.text[1], 0, 105, 320, 26, SS_20d, true, true);
  SoftKeyRow(wnd, set, 14, kArrowLeft, kArrowRight, okText, exitText);
}

}  // namespace tutorial_ui

// ---- The step family ----

using namespace tutorial_ui;

namespace {
constexpr UNSIGNED kBlinkTicks = 150;
constexpr UNSIGNED kPageTicks = 1000;
constexpr UNSIGNED kPauseTicks = 200;
constexpr INT32 kInstructionX = 136;
constexpr INT32 kInstructionY = 70;
constexpr INT32 kSwedishInstructionY = 62;
}  // namespace

CTutorialStep::CTutorialStep(CControlGrafixWnd* aParentWnd, const TutorialStepValues& aValues)
    : CControlGrafixWnd(FALSE), CAsyncTimer(mMainTContainer), mValues(aValues), mParentWnd(aParentWnd) {
  CAsyncTimer::CreateTimer(mValues.timerName, kBlinkTicks, 0, NU_DISABLE_TIMER);
  mContinueText = LoadText(LTUTORIAL_SK_CONTINUE, mValues.source, __LINE__);
  mExitText = LoadText(LTUTORIAL_SK_EXIT, mValues.source, __LINE__);
  mOkText = LoadText(LTUTORIAL_SK_OK, mValues.source, __LINE__);
}

CTutorialStep::~CTutorialStep() {
  CAsyncTimer::DeleteTimer();
  mState = EStepNone;
  if (mWindow != nullptr) {
    ClearSet(this, BaseSet());
    ClearSet(this, mTryAgain.Set());
    ClearSet(this, mAnimation.Set());
    ClearSet(this, mInputKey.Set());
  }
  delete[] mContinueText;
  delete[] mExitText;
  delete[] mOkText;
  mContinueText = mExitText = mOkText = nullptr;
  CloseWindow(FALSE);
}

void CTutorialStep::InitWindow() {
  OpenStepWindow(this, mParentWnd, mValues.windowName, mValues.setupTitle);
}

void CTutorialStep::CreateTutorial() {
  InitWindow();
  DrawSequence(&CTutorialStep::DrawTutorialBaseBGPage);
  CAsyncTimer::ResetTimer(kBlinkTicks, 0, NU_ENABLE_TIMER);
}

void CTutorialStep::DrawSequence(void (CTutorialStep::*aBuilder)()) {
  tutorial_ui::DrawSequence(this, aBuilder);
}

void CTutorialStep::SoftKeys(const ControlSet& set, int first, const TutorialBox& left,
                             const TutorialBox& right, const UNICHAR* leftText) {
  SoftKeyRow(this, set, first, left, right, leftText, mExitText);
}

void CTutorialStep::DrawTutorialBaseBGPage() {
  const ControlSet set = BaseSet();
  EmptySet(this, set);
  BackgroundAndMarks(this, set, TRUE, mValues.steps);
  PictureSlot(this, set, 12, mValues.keypadName, 20, 72, 95, 85, BMP_IMG_TUTORIAL_ANI_CT_BG);
  if (mLoopingState) {
    PictureSlot(this, set, 13, mValues.highlightName, 20, 72, 111, mValues.highlightHeight,
                mValues.highlight);
  }
  set.text[0] = LoadText(mValues.title, mValues.source, __LINE__);
  set.text[1] = LoadText(mValues.instruction, mValues.source, __LINE__);
  TextSlot(this, set, 14, CTEXT, set.text[0], 0, 19, 320, 40, SS_24d, true, false);
  const bool swedish = mValues.instructionHigherInSwedish && CurrentLanguage() == LANGUAGE_SWEDISH;
  TextSlot(this, set, 15, LTEXT, set.text[1], kInstructionX, swedish ? kSwedishInstructionY : kInstructionY,
           mValues.instructionWidth, mValues.instructionHeight, SS_20d, false, false);
  if (mValues.paintBeforePlacement) {
    WIND_Paint_Standard_Window(mWindow);
    CTRL_Paint_Controls(mWindow);
  }
  // The pictures sit in the spaces of the text as the kit measures it now, in the language
  // shown; the reference stays at the usual top also where the text starts higher.
  UNICHAR* again = LoadText(mValues.instruction, mValues.source, __LINE__);
  mKeyPosition[0] = 1;
  mKeyPosition[1] = mValues.keyPictures > 1 ? 1 : 0;
  PlaceKeyPictures(again, CurrentLanguage(), mValues.placement, kInstructionX, kInstructionY,
                   &mKeyPosition[0], mValues.keyPictures > 1 ? &mKeyPosition[1] : nullptr);
  delete[] again;
  int slot = 16;
  for (int k = 0; k < mValues.keyPictures; ++k, ++slot) {
    PictureSlot(this, set, slot, mValues.keyPictureName[k], static_cast<INT32>(mKeyPosition[k] >> 16),
                static_cast<INT32>(mKeyPosition[k] & 0xFFFF), mValues.placement.pictureWidth,
                mValues.keyPictures > 1 ? 10 : 17, mValues.keyPicture[k]);
  }
  const TutorialBox left{17, 218, mValues.baseArrowW, mValues.baseArrowH};
  const TutorialBox right{269, 218, mValues.baseArrowW, mValues.baseArrowH};
  SoftKeys(set, slot, left, right, mContinueText);
}

void CTutorialStep::DrawTutorialTryAgainPage() {
  const ControlSet set = mTryAgain.Set();
  EmptySet(this, set);
  BackgroundAndMarks(this, set, TRUE, mValues.steps);
  set.text[0] = LoadText(mValues.title, mValues.source, __LINE__);
  set.text[1] = LoadText(LTUTORIAL_COMTEXT_TRYAGAIN, mValues.source, __LINE__);
  TextSlot(this, set, 12, CTEXT, set.text[0], 0, 19, 320, 40, SS_24d, true, true);
  TextSlot(this, set, 13, CTEXT, set.text[1], 0, 105, 320, 26, SS_20d, true, true);
  const TutorialBox left{17, 218, mValues.tryAgainLeftArrowW, mValues.tryAgainLeftArrowH};
  SoftKeys(set, 14, left, kArrowRight, mValues.tryAgainSaysOk ? mOkText : mContinueText);
}

void CTutorialStep::DrawInputKey() {
  const ControlSet set = mInputKey.Set();
  const int slot = 3 - mAnipageCount;
  if (slot >= 0 && slot < 2) {
    RenewSlot(this, set, slot);
    if (slot == 0) {
      PictureSlot(this, set, 0, "Ani01 image", 0, 0, 320, 240, mValues.input[0]);
    } else {
      PictureSlot(this, set, 1, "Ani02 image", 0, 0, 320, mValues.inputSecondHeight, mValues.input[1]);
    }
  }
  if (mAnipageCount >= 0 && mValues.softKeysOnAnimation) {
    for (int i = 2; i < 6; ++i) RenewSlot(this, set, i);
    SoftKeys(set, 2, kArrowLeft, kArrowRight, mContinueText);
  }
}

void CTutorialStep::DrawTutorialPlayAni() {
  if (mAnipageCount == -1) return;
  const ControlSet set = mAnimation.Set();
  const int slot = 1 - mAnipageCount;
  if (slot >= 0 && slot < 2) {
    RenewSlot(this, set, slot);
    const TutorialBox& r = mValues.animRect[slot];
    PictureSlot(this, set, slot, mValues.animName[slot], r.x, r.y, r.w, r.h, mValues.anim[slot]);
  }
  if (mValues.softKeysOnAnimation) {
    for (int i = 2; i < 6; ++i) RenewSlot(this, set, i);
    SoftKeys(set, 2, kArrowLeft, kArrowRight, mContinueText);
  }
}

INT32 CTutorialStep::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (mParentWnd == nullptr) return 0;
  return mParentWnd->GrafixWndProc(aWnd, pEvent, aCommand);
}

void CTutorialStep::HandOver(TK_WINDOW aWnd, rsEvent* pEvent, Tutorial_SCEN aScene, INT32 aCommand) {
  TutoialSCENNum = aScene;
  mState = EStepNone;
  CControlGrafixWnd* parent = mParentWnd;
  // This object is gone when the call returns.
  parent->GrafixWndProc(aWnd, pEvent, aCommand);
}

INT32 CTutorialStep::Handle_tutorial(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  switch (mState) {
    case EStepTryagain: return Handle_tutorial_Tryagain(aWnd, pEvent, aCommand);
    case EStepPlayAni01: return Handle_tutorial_Ani(aWnd, pEvent, aCommand);
    case EStepInputKey:  // the first input-key page takes no key at all
    case EStepNone:
    case EStepNext: return 0;
    case EStepMain: break;
  }
  if (pEvent == nullptr || pEvent->eventType != tkeyClick) return 0;
  if (pEvent->eventButtons == EKEYLEFT) {
    CAsyncTimer::StopTimer();
    NU_Sleep(kPauseTicks);
    mState = EStepInputKey;
    mAnipageCount = 3;
    CAsyncTimer::ResetTimer(kPageTicks, 0, NU_ENABLE_TIMER);
    DrawSequence(&CTutorialStep::DrawInputKey);
    mAnipageCount = 2;
  } else if (pEvent->eventButtons == EKEYRIGHT) {
    CAsyncTimer::StopTimer();
    HandOver(aWnd, pEvent, ESCEN_NONE, ESCEN_EXIT);
  }
  return 0;
}

INT32 CTutorialStep::Handle_tutorial_Tryagain(TK_WINDOW aWnd, rsEvent* pEvent, INT32) {
  if (pEvent == nullptr || pEvent->eventType != tkeyClick) return 0;
  if (pEvent->eventButtons == EKEYLEFT) {
    mState = EStepMain;
    CAsyncTimer::ResetTimer(kBlinkTicks, 0, NU_ENABLE_TIMER);
    DrawSequence(&CTutorialStep::DrawTutorialBaseBGPage);
    if (mValues.blinkClearedOnReturn) mLoopingState = FALSE;
  } else if (pEvent->eventButtons == EKEYRIGHT) {
    HandOver(aWnd, pEvent, ESCEN_NONE, ESCEN_EXIT);
  }
  return 0;
}

INT32 CTutorialStep::Handle_tutorial_Ani(TK_WINDOW aWnd, rsEvent* pEvent, INT32) {
  if (pEvent == nullptr || pEvent->eventType != tkeyClick) return 0;
  switch (Classify(pEvent->eventButtons)) {
    case EIgnore: break;
    case ESkip: HandOver(aWnd, pEvent, mValues.nextScene, ESCEN_NEXT); break;
    case EExit: HandOver(aWnd, pEvent, ESCEN_NONE, ESCEN_EXIT); break;
    case EExpected:
      LockKey = TRUE;
      if (mValues.pauseOnAnswer) {
        CAsyncTimer::StopTimer();
        NU_Sleep(kPauseTicks);
      }
      mAnipageCount = 1;
      CAsyncTimer::ResetTimer(kPageTicks, 0, NU_ENABLE_TIMER);
      DrawSequence(&CTutorialStep::DrawTutorialPlayAni);
      mAnipageCount = 0;
      break;
    case ETryAgain:
      mState = EStepTryagain;
      DrawSequence(&CTutorialStep::DrawTutorialTryAgainPage);
      break;
  }
  return 0;
}

void CTutorialStep::TimerExpirationRoutineA(UNSIGNED) {
  switch (mState) {
    case EStepMain:
      DrawSequence(&CTutorialStep::DrawTutorialBaseBGPage);
      mLoopingState = !mLoopingState;
      CAsyncTimer::ResetTimer(kBlinkTicks, 0, NU_ENABLE_TIMER);
      break;
    case EStepInputKey:
      if (mAnipageCount == 2) {
        DrawSequence(&CTutorialStep::DrawInputKey);
        mState = EStepPlayAni01;
      }
      break;
    case EStepPlayAni01:
      if (mAnipageCount == 0) {
        DrawSequence(&CTutorialStep::DrawTutorialPlayAni);
        CAsyncTimer::ResetTimer(kPageTicks, 0, NU_ENABLE_TIMER);
        mAnipageCount = -1;
      } else if (mAnipageCount == -1) {
        HandOver(nullptr, nullptr, mValues.nextScene, ESCEN_NEXT);
      }
      break;
    default: break;
  }
}
