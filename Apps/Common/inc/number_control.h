// The digit-wheel entry of the phone password: a titled panel over the owner's window with up
// to eight digit places and a wheel of three digits. Vertical sweeps turn the current digit,
// the right key moves on (the finished place shows a star), the left key goes back, the centre
// key confirms and the down key abandons. The control has no window of its own: its pictures
// live in the owner's window, which passes it every key while it is open.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"

enum NumCtrlEvent { LeftKeyClosed = 0, RightKeyClosed = 1, DownKeyClosed = 2, CenterKeyClosed = 3 };

class MNumberCtrlObserver {
 public:
  virtual void NumberControlEvent(char* aNumber, NumCtrlEvent aEvent) = 0;
  virtual ~MNumberCtrlObserver() = default;
};

class CNumberControl : public CControlGrafixWnd {
 public:
  static constexpr INT32 kPlaces = 8;

  CNumberControl(CControlGrafixWnd* aParentWnd, MNumberCtrlObserver* aObserver);
  ~CNumberControl() override;

  void SetData();
  void InitControl();
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void HideControl();
  void DrawControl();
  void Up();
  void Down();
  void MoveLeft();
  void MoveRight();
  char* SaveNumber();
  void DrawNumControl();
  void CreateArrow();
  void CreateUpDownArrow();
  void CreateBackground();

  // The left and right key sounds depend on whether the move was possible: the moves play
  // them, so the key itself stays silent.
  void SoundOnKeyLeft() override {}
  void SoundOnKeyRight() override {}
  // A two-finger vertical sweep sounds like a one-finger one.
  void SoundOn2PointSweepUpToDown() override { PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP); }
  void SoundOn2PointSweepDownToUp() override { PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP); }

  CPictureBoxBase* mNumberPictureBox[kPlaces] = {};
  INT32 mNumberPictureBoxID[kPlaces] = {};
  CPictureBoxBase* mFixedNumberPictureBox = nullptr;
  INT32 mFixedNumberPictureBoxID = 0;
  CPictureBoxBase* mFixedTNumberPictureBox = nullptr;
  INT32 mFixedTNumberPictureBoxID = 0;
  CPictureBoxBase* mFixedBNumberPictureBox = nullptr;
  INT32 mFixedBNumberPictureBoxID = 0;
  CControlGrafixWnd* mParentWnd;
  IMAGE_INDEX mWNumberPic[11] = {};
  INT32 mNumXPos[kPlaces] = {};
  INT32 mNumYPos = 0;
  IMAGE_INDEX mFixedWNumberPic[10] = {};
  IMAGE_INDEX mFixedGNumberPic[10] = {};
  INT32 mFixedNumXPos = 0, mFixedNumCenterXPos = 0;
  INT32 mFixedNumYPos = 0, mFixedTNumYPos = 0, mFixedBNumYPos = 0;
  CPictureBoxBase* mLeftArrowPictureBox = nullptr;
  INT32 mLeftArrowPictureBoxID = 0;
  CPictureBoxBase* mRightArrowPictureBox = nullptr;
  INT32 mRightArrowPictureBoxID = 0;
  CPictureBoxBase* mUpArrowPictureBox = nullptr;
  INT32 mUpArrowPictureBoxID = 0;
  CPictureBoxBase* mDownArrowPictureBox = nullptr;
  INT32 mDownArrowPictureBoxID = 0;
  INT32 mArrowYPos = 0, mArrowLeftXPos = 0, mArrowRightXPos = 0;
  INT32 mUpDownArrowXPos = 0, mArrowUpYPos = 0, mArrowDownYPos = 0;
  INT32 mCurrNumIndex = 0;
  INT32 mCurrentNum = 0;
  INT32 mSaveNum[kPlaces] = {};
  char mSaveCharNum[kPlaces + 1] = {};
  CTRL* mBackground = nullptr;
  INT32 mBackgroundID = 0;
  MNumberCtrlObserver* mObserver;
  UNICHAR mainTitleText[128] = {};
  CTRL* mMainTitle = nullptr;
  CPictureStruct mNumberCtrlbackgroundStruct{};
  CPictureBoxBase* mNumberCtrlBackgrond = nullptr;
  CPictureStruct mNumberCtrlInputBoxStruct{};
  CPictureBoxBase* mNumberCtrlInputBox = nullptr;
  CPictureStruct mNumberCtrlLeftKeyStruct{};
  CPictureBoxBase* mNumberCtrlLeftKey = nullptr;

 private:
  // A box made anew on the owner under a fresh control id and prepared.
  CPictureBoxBase* NewBox(CPictureBoxBase*& aBox, INT32& aID, IMAGE_INDEX aPic, INT32 aX,
                          INT32 aY, INT32 aW, INT32 aH);
  void DeleteControl(CTRL*& aControl);
};
