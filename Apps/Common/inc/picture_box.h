// Picture boxes: a picture of the resource image placed in a window as one toolkit
// PICTURE_BOX control. The base box shows one picture; the toggle switches between up to three
// (check and radio marks, on/off indicators), the multi-toggle between up to ten (tabs, the
// jump menu, camera indicators), and the animation cycles up to twenty on an asynchronous
// timer, for busy and transition animations.
//
// The boxes draw into the window's off-screen port; the caller decides when the window reaches
// the screen, except that an animation frame updates its own rectangle on the screen.

#pragma once

#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/types.h"
#include "image_index.h"
#include "platform/grafix/grafix.h"

// A record's picture 0: no picture, the control shows nothing.
inline constexpr IMAGE_INDEX kNoPicture = static_cast<IMAGE_INDEX>(0);

typedef struct _PictureStruct {
  IMAGE_INDEX mImageIndex;
  INT32 mXPos;  // window coordinates
  INT32 mYPos;
  INT32 mWidth;
  INT32 mHeight;
} CPictureStruct;

inline constexpr int kTogglePictures = 3;
typedef struct _ToggleStruct {
  IMAGE_INDEX mImageIndex[kTogglePictures];
  INT32 mXPos;
  INT32 mYPos;
  INT32 mWidth;
  INT32 mHeight;
  INT32 mID;
  UINT8 mState;  // the index of the picture shown
} CToggleStruct;

inline constexpr int kMultiTogglePictures = 10;
typedef struct _MultiToggleStruct {
  IMAGE_INDEX mImageIndex[kMultiTogglePictures];  // the list ends at the first 0
  INT32 mXPos;
  INT32 mYPos;
  INT32 mWidth;
  INT32 mHeight;
  INT32 mID;
  UINT8 mCurrentIndexCount;  // the index of the picture shown
} CMultiToggleStruct;

inline constexpr int kAnimationFrames = 20;
typedef struct _AnimationStruct {
  IMAGE_INDEX mImageIndex[kAnimationFrames];  // the list ends at the first 0
  INT32 mXPos;
  INT32 mYPos;
  INT32 mWidth;
  INT32 mHeight;
  INT32 mID;
} CAnimationStruct;

class CPictureBoxBase : public CControlBase {
 public:
  explicit CPictureBoxBase(CControlGrafixWnd* aWnd);
  ~CPictureBoxBase() override;
  CPictureBoxBase(const CPictureBoxBase&) = delete;
  CPictureBoxBase& operator=(const CPictureBoxBase&) = delete;

  // Only the record changes; nothing is drawn.
  void SetData(IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aWidth, INT32 aHeight);
  void SetData(const CPictureStruct* aPicStruct);
  // Creates the control on the record's rectangle the first time (a later call keeps the
  // control and its rectangle) and hands it the record's picture. Visibility is not changed.
  CTRL* PrepareControl(INT32 aID);
  CTRL* SetAndPrepare(const CPictureStruct* aPicStruct, INT32 aID);
  CTRL* SetAndPrepare(IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aWidth, INT32 aHeight,
                      INT32 aID);
  void DrawControl();
  // False when the box has no control yet.
  bool RedrawControl(IMAGE_INDEX aImage, BOOL aDraw);
  // A new control on the new rectangle, under the same id.
  bool RedrawControl(IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aWidth, INT32 aHeight,
                     BOOL aDraw);
  // Neither draws: the next drawing of the window or the box shows the change.
  void HideControl();
  void ShowControl();
  BOOL isControlDraw() const { return isShowControl; }
  // The window repaints the box's rectangle and copies it to the screen.
  void UpdateControl();
  void HideAndUpdateControl();

  INT32 GetID() const { return mID; }
  CTRL* GetPictureBoxHandle() const { return mPictureBox; }
  CControlGrafixWnd* GetWindow() const { return mParentWnd; }
  void DeletePictureBox();
  // For a window that has already deleted its controls.
  void DeletePictureBoxV2() { mPictureBox = nullptr; }
  void DeleteImage() { mImage = nullptr; }

  CTRL* mPictureBox = nullptr;
  BOOL isShowControl = FALSE;
  CControlGrafixWnd* mParentWnd;
  CPictureStruct* mPicStruct = nullptr;
  INT32 mID = 0;
  image* mImage = nullptr;  // inside the resource image; not owned
  palData* mPallette = nullptr;

 protected:
  TK_WINDOW Handle() const { return mParentWnd->GetWindowHandle(); }
  void ReadPicture();
};

class CPictureBoxToggle : public CPictureBoxBase {
 public:
  explicit CPictureBoxToggle(CControlGrafixWnd* aWnd) : CPictureBoxBase(aWnd) {}
  ~CPictureBoxToggle() override;

  void SetData(const CToggleStruct* aToggleStruct);
  CTRL* PrepareControl();
  // State 1 becomes 0, any other state 1; prepared and drawn. The third picture is reached
  // only through ToggleTo(2).
  void Toggle();
  void ToggleAndDraw() { Toggle(); }
  void ToggleTo(UINT8 aState);

  CToggleStruct* mToggleStruct = nullptr;
};

class CPictureBoxMultiToggle : public CPictureBoxBase {
 public:
  explicit CPictureBoxMultiToggle(CControlGrafixWnd* aWnd);
  ~CPictureBoxMultiToggle() override;

  void SetData(const CMultiToggleStruct* aStruct);
  CTRL* PrepareControl();
  // An index past the entry after the last picture is ignored; that entry itself shows
  // nothing.
  void ToggleTo(UINT8 aIndex);

  CMultiToggleStruct* mMultToggleStruct;
  UINT32 mToggleTotalCnt = 0;
};

class MAniObserver {
 public:
  virtual void AnimationEnded() = 0;
  virtual ~MAniObserver() = default;
};

class CPictureBoxAnimation : public CPictureBoxBase, public CAsyncTimer {
 public:
  // aInterval: ticks per frame; the timer joins aContainer (null: the default container).
  CPictureBoxAnimation(CControlGrafixWnd* aWnd, UNSIGNED aInterval,
                       CAsyncTimerContainer* aContainer, MAniObserver* aObserver);
  // No expiry reaches a half-destroyed box: delivery is off while the timer goes.
  ~CPictureBoxAnimation() override;

  void SetData(const CAnimationStruct* aStruct);
  void StartAnimation();
  // Plays aLoopCount full cycles (negative: without end) from the first frame.
  void StartAnimation(INT32 aLoopCount);
  void ReStartAnimation();
  // The timer is reset and delivers nothing until the next start; outside an expiry and with
  // aInner FALSE the observer hears that the animation ended.
  void StopAnimation(BOOL aStop, BOOL aInner);
  // Selects the next frame.
  CTRL* PrepareControl();
  rect GetRect() const;
  void DrawAnimation();
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;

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

 private:
  void CreateAnimationTimer(bool aLog);
  bool EndEmptyAnimation();
  void TellEnded();
};
