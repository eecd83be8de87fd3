// What every scene of the tutorial shares: the scene numbers and the two hand-over commands,
// the control sets a page is built in, the white text style, text loading, and the step family
// of the key scenes (options, jump menu, back key): one window and one timer per step, the
// blinking base page, two input-key pages, two animation pages, the try-again page, one page
// machine and one way of handing control back to the tutorial's main window.
//
// A step never receives window events itself: the main window takes every event and passes
// it to the step's handler while the step's scene is current. A step ends its scene by
// setting TutoialSCENNum and calling the main window's GrafixWndProc with ESCEN_NEXT or
// ESCEN_EXIT; the main window deletes the step inside that call, so the hand-over is always a
// step's last act.

#pragma once

#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/text_table.h"
#include "base/GLib/bmp_holder.h"
#include "base/types.h"

enum Tutorial_SCEN : UINT8 {
  ESCEN_NONE = 0,
  ESCEN_Main = 1,
  ESCEN_Option = 2,
  ESCEN_Jump_Menu = 3,
  ESCEN_Back_touch = 4,
  ESCEN_Sweep_Content = 5,
  ESCEN_Sweep_Setting = 6,
  ESCEN_Sweep_ScrollIndex = 7,
  ESCEN_Sweep_ScrollItem = 8,
  ESCEN_Sweep_ScrollList = 9,
  ESCEN_SwitchKey = 10,
  ESCEN_IconsAndComplete = 11,
  ESCEN_EXIT = 40,
  ESCEN_NEXT = 50,
};

// The scene now shown; the main window and the steps move it, always under the UI lock.
extern UINT8 TutoialSCENNum;

// ---- Page building, shared by every page of the tutorial ----

namespace tutorial_ui {

inline constexpr INT32 kTextLength = 256;
inline constexpr UINT16 kWhite = 0xFFFF;
inline constexpr UINT16 kTransparent = 0xF81F;
inline constexpr UINT32 kCentredVertically = 0x4000;

// The language the phone shows now (the settings mirror's language item).
UINT16 CurrentLanguage();

// A text of the common group in the current language, as a new[] UCS-2 buffer of its length
// plus one. A buffer the heap refuses is an assertion naming `source` and `line`; the result
// is then null and callers draw nothing for it.
UNICHAR* LoadText(ENUM_LCommon id, const char* source, int line);

// The slots of one page: controls (null when absent), their ids (0 when none) and the texts
// the page owns (null when none).
struct ControlSet {
  CTRL** ctrl;
  UINT32* id;
  UNICHAR** text;
  UINT8 ctrlCount;
  UINT8 textCount;
};

template <int N, int T>
struct ControlArrays {
  CTRL* mpCtrl[N] = {};
  UINT32 mCtrlID[N] = {};
  UNICHAR* mpText[T > 0 ? T : 1] = {};
  ControlSet Set() {
    return {mpCtrl, mCtrlID, mpText, static_cast<UINT8>(N), static_cast<UINT8>(T)};
  }
};

// Deletes one slot's control and zeroes its id.
void DeleteSlot(CControlGrafixWnd* wnd, const ControlSet& set, int slot);
// Every control of the set deleted, every text freed (ids zeroed).
void ClearSet(CControlGrafixWnd* wnd, const ControlSet& set);
// As ClearSet, then every slot gets a fresh control id, as each page builder starts.
void EmptySet(CControlGrafixWnd* wnd, const ControlSet& set);
// A fresh id for one slot, its old control deleted first.
void RenewSlot(CControlGrafixWnd* wnd, const ControlSet& set, int slot);

// A picture control in the slot. A picture the resource image refuses leaves the slot empty:
// a control without a picture would paint whatever its memory held.
void PictureSlot(CControlGrafixWnd* wnd, const ControlSet& set, int slot, const char* name,
                 INT32 x, INT32 y, INT32 w, INT32 h, IMAGE_INDEX picture);
// A text control in the white text style (white on the transparent colour, so nothing is
// filled behind the glyphs); `centred` adds the vertical centring. `prepare` also gives the
// control its text through the kit's preparation call.
void TextSlot(CControlGrafixWnd* wnd, const ControlSet& set, int slot, INT16 kind,
              const UNICHAR* text, INT32 x, INT32 y, INT32 w, INT32 h, fontRcd* font,
              bool centred, bool prepare);

// The full-screen background, the eleven step marks with `lit` lit (slots 0 to 11).
void BackgroundAndMarks(CControlGrafixWnd* wnd, const ControlSet& set, BOOL bgImageOn, UINT8 lit);

// The tutorial's last page: its title and text, and the left soft key's arrow with `okText`
// (slots 1 to 4; slot 0 the background when bgImageOn). The set is emptied first.
void CompletedPage(CControlGrafixWnd* wnd, const ControlSet& set, BOOL bgImageOn, const UNICHAR* okText);

// Where the key pictures of an instruction text go: the runs of spaces the texts leave for
// them. Each result is (x << 16) | y; a result passed in as 0 is left 0 and not computed.
struct PlacementRule {
  INT16 pictureWidth;   // centred in the run
  INT16 firstAdvance;   // y added at the text's first line feed
  INT16 nextAdvance;    // and at each later one
};
void PlaceKeyPictures(const UNICHAR* text, UINT16 language, const PlacementRule& rule,
                      UINT16 textStartX, UINT16 textStartY, UINT32* positionA, UINT32* positionB);

}  // namespace tutorial_ui

struct TutorialBox {
  INT16 x, y, w, h;
};

namespace tutorial_ui {

// The window every step draws in: full screen, hidden until first shown, with the focus.
void OpenStepWindow(CControlGrafixWnd* wnd, CControlGrafixWnd* parent, const UNICHAR* name,
                    const UNICHAR* title);
// Paints the window's frame and controls and copies it to the screen.
void PaintAndShow(CControlGrafixWnd* wnd);

// Builds a page with one of the window's builders and shows it, inside one port bracket.
template <class W>
void DrawSequence(W* wnd, void (W::*builder)()) {
  wnd->SaveScrPort();
  TK_Set_Focus(wnd->mWindow);
  (wnd->*builder)();
  PaintAndShow(wnd);
  wnd->RestoreScrPort();
}

inline constexpr TutorialBox kArrowLeft{17, 218, 19, 16};
inline constexpr TutorialBox kArrowRight{269, 218, 19, 16};

// The two arrows (their control sizes) and the soft keys: `leftText` and `exitText`, in the
// four slots from `first`.
void SoftKeyRow(CControlGrafixWnd* wnd, const ControlSet& set, int first, const TutorialBox& left,
                const TutorialBox& right, const UNICHAR* leftText, const UNICHAR* exitText);

// The try-again page of the sweep and scroll steps: background and marks, the step's title,
// the try-again line and the soft keys "OK" and "Exit" (slots 12 to 17, two texts).
void SweepTryAgainPage(CControlGrafixWnd* wnd, const ControlSet& set, UINT8 steps,
                       ENUM_LCommon title, fontRcd* titleFont, const char* source,
                       const UNICHAR* okText, const UNICHAR* exitText);

}  // namespace tutorial_ui

// ---- The step family of the key scenes ----

// The values in which the key steps differ.
struct TutorialStepValues {
  const char* source;            // names the step in assertions
  const char* timerName;
  const UNICHAR* windowName;
  const UNICHAR* setupTitle;
  Tutorial_SCEN scene;
  Tutorial_SCEN nextScene;
  UINT8 steps;                   // the step mark lit on the base and try-again pages
  UINT8 baseCount;               // slots of the base page (one more per extra key picture)
  ENUM_LCommon title;
  ENUM_LCommon instruction;
  const char* keypadName;
  const char* highlightName;
  IMAGE_INDEX highlight;
  INT16 highlightHeight;
  INT16 instructionWidth, instructionHeight;
  bool instructionHigherInSwedish;
  bool paintBeforePlacement;
  UINT8 keyPictures;             // 1 or 2
  const char* keyPictureName[2];
  IMAGE_INDEX keyPicture[2];
  tutorial_ui::PlacementRule placement;
  INT16 baseArrowW, baseArrowH;  // the soft-key arrows of the base page
  INT16 tryAgainLeftArrowW, tryAgainLeftArrowH;  // the try-again page's right one is 19x16
  bool tryAgainSaysOk;           // the try-again page's left key reads "OK", not "Continue"
  IMAGE_INDEX input[2];
  INT16 inputSecondHeight;
  const char* animName[2];
  IMAGE_INDEX anim[2];
  TutorialBox animRect[2];
  bool softKeysOnAnimation;      // input-key and animation pages carry arrows and soft keys
  bool pauseOnAnswer;            // the timer stops and the step sleeps before the animation
  bool blinkClearedOnReturn;     // the try-again page's way back starts the blink hidden
};

class CTutorialStep : public CControlGrafixWnd, public CAsyncTimer {
 public:
  // The states of every step's page machine (each step names them after itself).
  enum StepState : UINT8 {
    EStepNone = 0,
    EStepMain = 1,
    EStepTryagain = 2,
    EStepInputKey = 3,
    EStepPlayAni01 = 4,
    EStepNext = 40,
  };
  // What a click on the waiting page means to the step.
  enum Answer { EIgnore, ESkip, EExit, EExpected, ETryAgain };

  CTutorialStep(CControlGrafixWnd* aParentWnd, const TutorialStepValues& aValues);
  ~CTutorialStep() override;

  // Opens the step window, draws the base page and starts the blink.
  void CreateTutorial();
  INT32 Handle_tutorial(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void TimerExpirationRoutineA(UNSIGNED aID) override;
  // A key that reaches the step's own window (it has the focus) belongs to the main window.
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;

  StepState State() const { return mState; }
  BOOL LoopingState() const { return mLoopingState; }
  INT32 AnipageCount() const { return mAnipageCount; }
  BOOL Locked() const { return LockKey; }
  // The base page's key pictures as placed: (x << 16) | y.
  UINT32 KeyPosition(int i) const { return mKeyPosition[i]; }
  // The page sets, for the tests that look at what a page holds.
  tutorial_ui::ControlSet BaseSet() { return {mpBaseCtrl, mBaseCtrlID, mpBaseText, mValues.baseCount, 2}; }
  tutorial_ui::ControlSet TryAgainSet() { return mTryAgain.Set(); }
  tutorial_ui::ControlSet AnimationSet() { return mAnimation.Set(); }
  tutorial_ui::ControlSet InputKeySet() { return mInputKey.Set(); }

 protected:
  // What a click on the second input-key page does, with LockKey as it is.
  virtual Answer Classify(INT16 aKey) const = 0;

  void InitWindow();
  void DrawSequence(void (CTutorialStep::*aBuilder)());
  void DrawTutorialBaseBGPage();
  void DrawTutorialTryAgainPage();
  void DrawInputKey();
  void DrawTutorialPlayAni();
  // The two arrows (their control sizes) and the soft keys "Continue" or "OK" and "Exit".
  void SoftKeys(const tutorial_ui::ControlSet& set, int first, const TutorialBox& left,
                const TutorialBox& right, const UNICHAR* leftText);
  INT32 Handle_tutorial_Tryagain(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  INT32 Handle_tutorial_Ani(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  // Ends the scene: the main window deletes this object inside the call.
  void HandOver(TK_WINDOW aWnd, rsEvent* pEvent, Tutorial_SCEN aScene, INT32 aCommand);

  const TutorialStepValues& mValues;
  CControlGrafixWnd* mParentWnd;
  static constexpr int kMaxBase = 22;
  CTRL* mpBaseCtrl[kMaxBase] = {};
  UINT32 mBaseCtrlID[kMaxBase] = {};
  UNICHAR* mpBaseText[2] = {};
  tutorial_ui::ControlArrays<18, 2> mTryAgain;
  tutorial_ui::ControlArrays<6, 0> mAnimation;
  tutorial_ui::ControlArrays<6, 0> mInputKey;
  StepState mState = EStepMain;
  BOOL mLoopingState = FALSE;
  INT32 mAnipageCount = 3;
  BOOL LockKey = FALSE;
  UNICHAR* mContinueText = nullptr;
  UNICHAR* mExitText = nullptr;
  UNICHAR* mOkText = nullptr;
  UINT32 mKeyPosition[2] = {};
};
