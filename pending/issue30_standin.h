// STAND-IN, replaced by the picture boxes of the window base work. Delete this file when they
// merge: only what the labels, command bar, progress bar, loading window and dialogs call.

#pragma once

#include "Apps/Common/inc/async_timer.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "pending/appwnd.h"

struct CPictureStruct {
  IMAGE_INDEX mImageIndex;
  INT32 mXPos, mYPos, mWidth, mHeight;
};

struct CToggleStruct {
  IMAGE_INDEX mImageIndex[3];
  INT32 mXPos, mYPos, mWidth, mHeight, mID;
  UINT8 mState;
};

struct CAnimationStruct {
  IMAGE_INDEX mImageIndex[20];
  INT32 mXPos, mYPos, mWidth, mHeight, mID;
};

class MAniObserver {
 public:
  virtual void AnimationEnded() = 0;
  virtual ~MAniObserver() = default;
};

class CPictureBoxBase : public CControlBase {
 public:
  explicit CPictureBoxBase(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {}
  ~CPictureBoxBase() override;

  void SetData(IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aW, INT32 aH);
  void SetData(const CPictureStruct* aData);
  CTRL* PrepareControl(INT32 aId);
  void SetAndPrepare(const CPictureStruct* aData, INT32 aId) {
    SetData(aData);
    PrepareControl(aId);
  }
  void DrawControl();
  BOOL RedrawControl(IMAGE_INDEX aImage, BOOL aDraw);
  BOOL RedrawControl(IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aW, INT32 aH, BOOL aDraw);
  void HideControl();
  void ShowControl();
  BOOL isControlDraw() const { return isShowControl; }
  void UpdateControl();
  INT32 GetID() const { return mID; }
  CTRL* GetPictureBoxHandle() const { return mPictureBox; }
  void DeletePictureBox();

  CTRL* mPictureBox = nullptr;
  BOOL isShowControl = FALSE;
  CControlGrafixWnd* mParentWnd;
  CPictureStruct* mPicStruct = nullptr;
  INT32 mID = 0;
  image* mImage = nullptr;
  palData* mPallette = nullptr;
};

class CPictureBoxToggle : public CPictureBoxBase {
 public:
  using CPictureBoxBase::CPictureBoxBase;
  ~CPictureBoxToggle() override { delete mToggleStruct; }
  void SetData(const CToggleStruct* aData);
  CTRL* PrepareControl();
  void Toggle();

  CToggleStruct* mToggleStruct = nullptr;
};

class CPictureBoxAnimation : public CPictureBoxBase, public CAsyncTimer {
 public:
  CPictureBoxAnimation(CControlGrafixWnd* aParentWnd, UNSIGNED aInterval,
                       CAsyncTimerContainer* aContainer, MAniObserver* aObserver)
      : CPictureBoxBase(aParentWnd),
        CAsyncTimer(aContainer),
        mAniInterval(aInterval),
        mAniObserver(aObserver) {}
  ~CPictureBoxAnimation() override;
  void SetData(const CAnimationStruct* aData);
  void StartAnimation(INT32 aLoopCount);
  void StopAnimation(BOOL aStop, BOOL aInner);
  CTRL* PrepareControl();
  void TimerExpirationRoutineA(UNSIGNED) override;

  CAnimationStruct* mAnimationStruct = nullptr;
  INT16 mAnimationCnt = 0;
  INT16 mAnimationTotalCnt = 0;
  INT32 mAnimationLoopCount = -1;
  UINT32 mExpirationTimes = 0;
  BOOL mAnimationStop = FALSE;
  BOOL mAniInProgress = FALSE;
  UNSIGNED mAniInterval;
  MAniObserver* mAniObserver;
  BOOL mIsTimerCreaed = FALSE;
};

// STAND-IN for CAppMsgTask::DisplayWattingDlg of the database update coordination work: the
// manager's memory-card update dialog shown again when it was recorded but is no longer open.
// The stand-in only counts the calls (pending::waiting_dialog_shows).
void DisplayWattingDlg();
namespace pending {
int& waiting_dialog_shows();
}  // namespace pending

// STAND-IN for the album's start command (the thumbnail source's stand-in or the album define
// it; this weak definition gives way to theirs).
extern AppCmd gAppCommand;
