// STAND-IN for the pieces the small controls stand on while their own work is not merged:
// - the application window base with its control registry and key-sound hooks, the control
//   interface and the picture boxes: replaced by the window base work ([Window base],
//   [Picture boxes]); with it goes pending/appwnd.h;
// - the main menu's overlay calls: replaced by the same work;
// - the text label and the command bar: replaced by the labels work ([Labels]);
// - the brightness control and the application dialogs: replaced by [Dialogs] and the
//   progress bar work;
// - the list box: replaced by the list box work ([List box]).
// Each keeps only what the controls call; delete each part when its real class merges.

#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Apps/Common/inc/async_timer.h"
#include "Apps/Common/inc/command_proc.h"
#include "Apps/Common/inc/grafix_wnd.h"
#include "Apps/Common/inc/key_events.h"
#include "Apps/Common/inc/mse_agent.h"
#include "GLib/bmp_holder.h"
#include "base/types.h"

// ---- Key codes not yet in key_events.h ----
enum : UINT8 { tkeyLongPressNHold = 0x94, tkeyLongPressRelease = 0x98 };
enum : INT16 {
  EKEYLEFTUP = 0,
  EKEYLEFT = 1,
  EKEYLEFTDOWN = 2,
  EKEYUP = 3,
  EKEYCENTER = 4,
  EKEYDOWN = 5,
  EKEYCAMERA = 9,
};
enum : INT16 { ESWEEPONUP = 6, ESWEEPONDOWN = 7, ESWEEPONLEFT = 8, ESWEEPONRIGHT = 9 };
enum : INT16 { ESWEEPIGNORE = 3 };
enum : INT16 { ESWEEPLEFT2RIGHT = 1, ESWEEPRIGHT2LEFT = -1, ESWEEPUP2DOWN = 2, ESWEEPDOWN2UP = -2 };

// ---- Controls and the window base ----
enum KeyEventConsumed { EKeyConsumed = 0, EKeyNotConsumed = 1 };

class MControlProc {
 public:
  virtual KeyEventConsumed ControlProc(rsEvent* aEvent, INT32 aCommand, INT32* aResponse) = 0;
  virtual ~MControlProc() = default;
};

class CControlBase {
 public:
  virtual ~CControlBase() = default;
};

class MSoundProc {
 public:
  virtual ~MSoundProc() = default;
  void SoundProc(rsEvent* aEvent, INT32 aCommand);
  void EnableSoundOnVerticalSweep() { m_bVerticalSweepSound = true; }
  void DisableSoundOnVerticalSweep() { m_bVerticalSweepSound = false; }
  void PlayWindowSound(IMAGE_INDEX aSound);

  virtual void SoundOnMoveFocus();
  virtual void SoundOnSweepUpToDown();
  virtual void SoundOnSweepDownToUp();
  virtual void SoundOn2PointSweepUpToDown() {}
  virtual void SoundOn2PointSweepDownToUp() {}
  virtual void SoundOnKeyUp();
  virtual void SoundOnKeyDown();
  virtual void SoundOnKeyLeft();
  virtual void SoundOnKeyRight();
  virtual void SoundOnKeyCenter();
  virtual void SoundOnKey1() {}
  virtual void SoundOnKey0() {}
  virtual void SoundOnKeyStar() {}
  virtual void SoundOnKeyPound() {}
  virtual void SoundOnErrorKey();

  bool m_bVerticalSweepSound = true;
};

namespace pending {
// Every window sound played, oldest first (the stand-in plays nothing).
std::vector<IMAGE_INDEX>& played_window_sounds();
}  // namespace pending

class CControlGrafixWnd : public CGrafixWnd, public MCommandProcA, public MSoundProc {
 public:
  explicit CControlGrafixWnd(BOOL aSysIndicatorAutoAttach)
      : mSysIndicatorAutoAttach(aSysIndicatorAutoAttach) {}
  ~CControlGrafixWnd() override;

  TK_WINDOW CreateWindow(CGrafixWnd* aParent, INT32 aWClass, const UNICHAR* pTtl, INT32 aX,
                         INT32 aY, INT32 aW, INT32 aH, UNSIGNED aAttrib, INT32 aCbflag);
  void CloseWindow(BOOL bUpdateBg) override;
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  virtual KeyEventConsumed CallControlProc(rsEvent* pEvent, INT32 aCommand);
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;

  UINT32 GetCTLID(BOOL bNew);
  void RegisterControl(INT32 aID, MControlProc* aControl);
  void DeRegisterControl(INT32 aID);
  void DeRegisterAllControls() { mControls.clear(); }
  MControlProc* GetControl(INT32 aID);

  // The indicator bar's part of the window (Indicator.cpp).
  void AttachSysIndicator(MSEAgent* aSea, INT32 aIndicator, BOOL aSubscriptionOnly);
  void DetachSysIndicator(MSEAgent* aSea);
  void UpdateSysIndicator();
  void OpenWindow();
  void ShowWindow(const rect* aRect, BOOL aUpdateIndicators);
  void UnHideWindow(bool aUpdateFlag);
  void PaintWindow();
  void HideWindow();

  std::vector<std::pair<INT32, MControlProc*>> mControls;
  UINT32 mUserControlID = 280;
  BOOL mSysIndicatorAutoAttach;
  MSEAgent* mSea = nullptr;
};

// ---- Picture boxes ----
struct CPictureStruct {
  IMAGE_INDEX mImageIndex;
  INT32 mXPos, mYPos, mWidth, mHeight;
};
struct CToggleStruct {
  IMAGE_INDEX mImageIndex[3];
  INT32 mXPos, mYPos, mWidth, mHeight, mID;
  UINT8 mState;
};
struct CMultiToggleStruct {
  IMAGE_INDEX mImageIndex[10];
  INT32 mXPos, mYPos, mWidth, mHeight, mID;
  UINT8 mCurrentIndexCount;
};
struct CAnimationStruct {
  IMAGE_INDEX mImageIndex[20];
  INT32 mXPos, mYPos, mWidth, mHeight, mID;
};

class CPictureBoxBase : public CControlBase {
 public:
  explicit CPictureBoxBase(CControlGrafixWnd* aWnd);
  ~CPictureBoxBase() override;
  void SetData(IMAGE_INDEX aPic, INT32 aX, INT32 aY, INT32 aW, INT32 aH);
  void SetData(const CPictureStruct* aPic);
  CTRL* PrepareControl(INT32 aID);
  void SetAndPrepare(const CPictureStruct* aPic, INT32 aID) {
    SetData(aPic);
    PrepareControl(aID);
  }
  void DrawControl();
  bool RedrawControl(IMAGE_INDEX aPic, BOOL aDraw);
  bool RedrawControl(IMAGE_INDEX aPic, INT32 aX, INT32 aY, INT32 aW, INT32 aH, BOOL aDraw);
  void HideControl();
  void ShowControl();
  BOOL isControlDraw() const { return isShowControl; }
  void UpdateControl();
  void HideAndUpdateControl() {
    HideControl();
    UpdateControl();
  }
  INT32 GetID() const { return mID; }
  CTRL* GetPictureBoxHandle() const { return mPictureBox; }
  void DeletePictureBox();

  CTRL* mPictureBox = nullptr;
  BOOL isShowControl = FALSE;
  CControlGrafixWnd* mParentWnd;
  CPictureStruct* mPicStruct = nullptr;
  INT32 mID = 0;
};

class CPictureBoxToggle : public CPictureBoxBase {
 public:
  using CPictureBoxBase::CPictureBoxBase;
  ~CPictureBoxToggle() override { delete mToggleStruct; }
  void SetData(const CToggleStruct* aToggle);
  void PrepareControl();
  void ToggleTo(UINT8 aState);
  CToggleStruct* mToggleStruct = nullptr;
};

class CPictureBoxMultiToggle : public CPictureBoxBase {
 public:
  explicit CPictureBoxMultiToggle(CControlGrafixWnd* aWnd)
      : CPictureBoxBase(aWnd), mMultToggleStruct(new CMultiToggleStruct{}) {}
  ~CPictureBoxMultiToggle() override { delete mMultToggleStruct; }
  void SetData(const CMultiToggleStruct* aToggle);
  void PrepareControl();
  void ToggleTo(UINT8 aIndex);
  CMultiToggleStruct* mMultToggleStruct;
  UINT32 mToggleTotalCnt = 0;
};

class MAniObserver {
 public:
  virtual void AnimationEnded() = 0;
  virtual ~MAniObserver() = default;
};

// The stand-in keeps the frames and whether it runs; it draws the first frame only.
class CPictureBoxAnimation : public CPictureBoxBase {
 public:
  CPictureBoxAnimation(CControlGrafixWnd* aWnd, UNSIGNED aInterval, CAsyncTimerContainer*,
                       MAniObserver* aObserver)
      : CPictureBoxBase(aWnd), mAniInterval(aInterval), mAniObserver(aObserver) {}
  ~CPictureBoxAnimation() override { delete mAnimationStruct; }
  void SetData(const CAnimationStruct* aAni);
  void StartAnimation();
  void StopAnimation(BOOL aStop, BOOL aInner);
  void PrepareControl();

  CAnimationStruct* mAnimationStruct = nullptr;
  INT16 mAnimationCnt = 0;
  INT16 mAnimationTotalCnt = 0;
  BOOL mAnimationStop = TRUE;
  UNSIGNED mAniInterval;
  MAniObserver* mAniObserver;
};

// ---- Main-menu overlay ----
extern UINT8 gTatStarted;
extern INT32 gAppDlgOpencnt;
extern INT32 gSysDlgOpened;
void _TatMenuOverayStart();
void _TatMenuOverayRefresh();
void _TatMenuOverayStop();
void MenuOverayStopOrMenuOverayRefresh();
namespace pending {
// Each overlay call in order: "start", "refresh", "stop".
std::vector<std::string>& overlay_calls();
}  // namespace pending

// ---- Text label ----
class CLabel {
 public:
  explicit CLabel(CControlGrafixWnd* aWnd) : mParentWnd(aWnd) {}
  ~CLabel();
  void CreateLabel(const UNICHAR* aText, CRect aRect, INT32 aFocusedFore, INT32 aFocusedBack,
                   INT32 aFore, INT32 aBack, bool aAlwaysUpdate);
  void SetAttrib(fontRcd* aFont, INT32 aHAlign, INT32 aVAlign);
  void SetTextOffset(INT32 aLeft, INT32 aRight);
  void ShowControl();
  void DrawControl();
  CControlGrafixWnd* mParentWnd;
  CTRL* mTextLabel = nullptr;
  std::u16string mText;
};

// ---- Command bar ----
enum CmdBarType : UINT32 {
  ECmdNone = 0,
  ECmdSaveCancel = 6,
  ECmdSelectBack = 10,
  ECmdRotateSelectBack = 24,
};
class CCommandBar : public MControlProc {
 public:
  explicit CCommandBar(CControlGrafixWnd* aWnd) : mWnd(aWnd) {}
  ~CCommandBar() override;
  void SetData(UINT32 aType, CRect aRect, UINT aTextColor, bool aDrawBG);
  void PrepareControl();
  void DrawControl();
  KeyEventConsumed ControlProc(rsEvent*, INT32, INT32*) override { return EKeyNotConsumed; }
  CControlGrafixWnd* mWnd;
  UINT32 mType = 0;
  CRect mRect;
  CPictureBoxBase* mIcon = nullptr;
};

// ---- Brightness control ----
class CBrightnessControl {
 public:
  explicit CBrightnessControl(CControlGrafixWnd* aWnd) : mParentWnd(aWnd) {}
  virtual ~CBrightnessControl() = default;
  void SetData(CRect aRect) { mControlRect = aRect; }
  void SetLevel(INT16 aLevel, BOOL) { mLevel = aLevel < 1 ? 1 : aLevel > 5 ? 5 : aLevel; }
  void Up() { SetLevel(static_cast<INT16>(mLevel + 1), TRUE); }
  void Down() { SetLevel(static_cast<INT16>(mLevel - 1), TRUE); }
  INT16 GetCurrentValue() const { return static_cast<INT16>(mLevel); }
  void DrawControl() {}
  CRect mControlRect;
  CControlGrafixWnd* mParentWnd;
  INT32 mLevel = 1;
};

// ---- Application dialogs ----
enum DialogType : UINT8 { EDlgWarning = 2 };
namespace pending {
struct AppDialog {
  DialogType type;
  UINT32 cmdBar;
  std::u16string text;
  INT32 displayTime;
};
// Application dialogs registered, oldest first.
std::vector<AppDialog>& app_dialogs();
}  // namespace pending
INT32 StandIn_RegisterAppDlg(DialogType aType, UINT32 aCmdType, const UNICHAR* aText,
                             INT32 aDisplayTime);

// ---- List box ----
enum ListBoxEvent {
  EListBoxFocusChanged = 0,
  EListBoxItemSelected = 1,
  EListBoxItemSaved = 2,
  EListBoxHasNoSubItem = 3,
  EListBoxItemChecked = 4,
};
class MListBoxObserver {
 public:
  virtual void ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                                 UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd,
                                 UINT32 aItemId) = 0;
  virtual ~MListBoxObserver() = default;
};
struct CListBoxInfo {
  CRect mRect;
  UINT32 mItemsPerPage;
};
// Rows of text with a front check each; the centre key selects the focused row, vertical
// sweeps move the focus.
class CListBox : public MControlProc {
 public:
  CListBox(CControlGrafixWnd* aWnd, MListBoxObserver* aObserver, CAsyncTimerContainer*)
      : mWnd(aWnd), mObserver(aObserver) {}
  void InitListBox(const CListBoxInfo& aInfo, INT32) { mInfo = aInfo; }
  UINT32 AddItem(const UNICHAR* aText, INT32 aCmd = 0, UINT32 aId = 0);
  KeyEventConsumed ControlProc(rsEvent* aEvent, INT32, INT32*) override;
  CRect GetListBoxRect() const { return mInfo.mRect; }
  UINT32 GetNumberOfItemsPerPage() const { return mInfo.mItemsPerPage; }
  UINT32 GetListBoxItemCount() const { return static_cast<UINT32>(mRows.size()); }
  INT32 GetCurrentItemIndex() const { return mCurrent; }
  UNICHAR* GetCurrentItemText();
  bool IsItemChecked(UINT32 aIndex) const;
  void SelectItemFront(UINT32 aIndex, bool aSelect);
  BOOL ToggleCurrentItemSelectionFront();
  void SetFocus(UINT32 aIndex) { mCurrent = static_cast<INT32>(aIndex); }
  void DrawListBox(bool) { ++mDraws; }
  void RefreshListBox() {}
  void HideListBox() {}

  struct Row {
    std::u16string text;
    INT32 cmd;
    UINT32 id;
    bool checked;
  };
  CControlGrafixWnd* mWnd;
  MListBoxObserver* mObserver;
  CListBoxInfo mInfo{};
  std::vector<Row> mRows;
  INT32 mCurrent = 0;
  int mDraws = 0;
};

// ---- Sweeper ----
class MSweepObserver {
 public:
  virtual void SweepProc(INT16 aDirection) = 0;
  virtual ~MSweepObserver() = default;
};

// ---- Application interface additions ----
namespace pending {
// The application commands posted to the manager: {sub, payload}.
struct AppCommand {
  UINT8 sub;
  std::vector<UINT8> data;
};
std::vector<AppCommand>& app_commands();
}  // namespace pending
// The battery is too low for an application to start.
BOOL StandIn_IsLowBattery();
void StandIn_SendAppCommand(UINT8 aSub, const UINT8* aData, UINT32 aSize);
