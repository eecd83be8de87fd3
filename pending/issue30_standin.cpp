// STAND-IN, replaced by the picture boxes of the window base work. Delete this file when they
// merge.

#include "pending/issue30_standin.h"

#include "base/GLib/bmp_holder.h"

CPictureBoxBase::~CPictureBoxBase() {
  DeletePictureBox();
  delete mPicStruct;
}

void CPictureBoxBase::SetData(IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aW, INT32 aH) {
  if (mPicStruct == nullptr) mPicStruct = new CPictureStruct{};
  *mPicStruct = CPictureStruct{aImage, aX, aY, aW, aH};
}

void CPictureBoxBase::SetData(const CPictureStruct* aData) {
  SetData(aData->mImageIndex, aData->mXPos, aData->mYPos, aData->mWidth, aData->mHeight);
}

CTRL* CPictureBoxBase::PrepareControl(INT32 aId) {
  mID = aId;
  TK_WINDOW w = mParentWnd->GetWindowHandle();
  if (w == nullptr || mPicStruct == nullptr) return nullptr;
  mParentWnd->SaveScrPort();
  if (mPictureBox == nullptr) {
    mPictureBox =
        TK_Create_Control(w, PICTURE_BOX, nullptr, mPicStruct->mXPos, mPicStruct->mYPos,
                          mPicStruct->mWidth, mPicStruct->mHeight, nullptr, inContent, aId);
  }
  mImage = nullptr;
  mPallette = nullptr;
  if (mPicStruct->mImageIndex != 0) GetBmpImage(mPicStruct->mImageIndex, &mImage, &mPallette);
  if (mPictureBox != nullptr) mPictureBox->picture = mImage;
  mParentWnd->RestoreScrPort();
  return mPictureBox;
}

void CPictureBoxBase::DrawControl() {
  if (mPictureBox == nullptr || mPictureBox->picture == nullptr) return;
  mParentWnd->SaveScrPort();
  TK_Draw_Control(mParentWnd->GetWindowHandle(), mPictureBox);
  mParentWnd->RestoreScrPort();
}

BOOL CPictureBoxBase::RedrawControl(IMAGE_INDEX aImage, BOOL aDraw) {
  if (mPictureBox == nullptr) return FALSE;
  mPicStruct->mImageIndex = aImage;
  PrepareControl(mID);
  if (aDraw) DrawControl();
  return TRUE;
}

BOOL CPictureBoxBase::RedrawControl(IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aW, INT32 aH,
                                    BOOL aDraw) {
  const UINT32 hidden = mPictureBox != nullptr ? mPictureBox->cAttrib & HIDEATTR : 0;
  DeletePictureBox();
  SetData(aImage, aX, aY, aW, aH);
  PrepareControl(mID);
  if (mPictureBox != nullptr) mPictureBox->cAttrib |= hidden;
  if (aDraw) DrawControl();
  return TRUE;
}

void CPictureBoxBase::HideControl() {
  if (mPictureBox != nullptr) mPictureBox->cAttrib |= HIDEATTR;
  isShowControl = FALSE;
}

void CPictureBoxBase::ShowControl() {
  if (mPictureBox != nullptr) mPictureBox->cAttrib &= ~HIDEATTR;
  isShowControl = TRUE;
}

void CPictureBoxBase::UpdateControl() {
  if (mPictureBox != nullptr) mParentWnd->UpdateWindowRect(&mPictureBox->cRect);
}

void CPictureBoxBase::DeletePictureBox() {
  if (mPictureBox == nullptr) return;
  if (mParentWnd->GetWindowHandle() != nullptr) {
    CTRL_Delete_Control(mPictureBox, mParentWnd->GetWindowHandle());
  }
  mPictureBox = nullptr;
}

void CPictureBoxToggle::SetData(const CToggleStruct* aData) {
  if (mToggleStruct == nullptr) mToggleStruct = new CToggleStruct{};
  *mToggleStruct = *aData;
}

CTRL* CPictureBoxToggle::PrepareControl() {
  const CToggleStruct& t = *mToggleStruct;
  CPictureBoxBase::SetData(t.mImageIndex[t.mState], t.mXPos, t.mYPos, t.mWidth, t.mHeight);
  return CPictureBoxBase::PrepareControl(t.mID);
}

void CPictureBoxToggle::Toggle() {
  mToggleStruct->mState = mToggleStruct->mState == 1 ? 0 : 1;
  PrepareControl();
  DrawControl();
}

CPictureBoxAnimation::~CPictureBoxAnimation() {
  CAsyncTimer::DeleteTimer();
  delete mAnimationStruct;
}

void CPictureBoxAnimation::SetData(const CAnimationStruct* aData) {
  if (mAnimationStruct == nullptr) mAnimationStruct = new CAnimationStruct{};
  *mAnimationStruct = *aData;
  mAnimationTotalCnt = 0;
  while (mAnimationTotalCnt < 20 && aData->mImageIndex[mAnimationTotalCnt] != 0) {
    ++mAnimationTotalCnt;
  }
}

void CPictureBoxAnimation::StartAnimation(INT32 aLoopCount) {
  mExpirationTimes = 0;
  mAnimationCnt = 0;
  mAnimationLoopCount = aLoopCount;
  if (!mIsTimerCreaed) {
    CAsyncTimer::CreateTimer("AniPBTimer", mAniInterval, 0, NU_DISABLE_TIMER);
    mIsTimerCreaed = TRUE;
  }
  CAsyncTimer::StartTimer();
}

void CPictureBoxAnimation::StopAnimation(BOOL aStop, BOOL aInner) {
  mAnimationStop = aStop;
  if (mIsTimerCreaed) CAsyncTimer::ResetTimer(mAniInterval, 0, NU_DISABLE_TIMER);
  if (!aInner && !mAniInProgress && mAniObserver != nullptr) mAniObserver->AnimationEnded();
}

CTRL* CPictureBoxAnimation::PrepareControl() {
  const CAnimationStruct& a = *mAnimationStruct;
  CPictureBoxBase::SetData(a.mImageIndex[mAnimationCnt], a.mXPos, a.mYPos, a.mWidth, a.mHeight);
  if (mAnimationTotalCnt > 0)
    mAnimationCnt = static_cast<INT16>((mAnimationCnt + 1) % mAnimationTotalCnt);
  return CPictureBoxBase::PrepareControl(a.mID);
}

void CPictureBoxAnimation::TimerExpirationRoutineA(UNSIGNED) {
  mAniInProgress = TRUE;
  StopAnimation(mAnimationStop, TRUE);
  if (mAnimationStop) {
    if (mAniObserver != nullptr) mAniObserver->AnimationEnded();
  } else {
    PrepareControl();
    if (mParentWnd->IsActiveWnd() && isShowControl) {
      DrawControl();
      UpdateControl();
    }
    if (mAnimationLoopCount < 0) {
      CAsyncTimer::StartTimer();
    } else {
      ++mExpirationTimes;
      if (mAnimationTotalCnt > 0 &&
          static_cast<INT32>(mExpirationTimes / mAnimationTotalCnt) >= mAnimationLoopCount) {
        mAnimationStop = TRUE;
      }
      if (!mAnimationStop) {
        CAsyncTimer::StartTimer();
      } else if (mAniObserver != nullptr) {
        mAniObserver->AnimationEnded();
      }
    }
  }
  mAniInProgress = FALSE;
}

int& pending::waiting_dialog_shows() {
  static int shows = 0;
  return shows;
}

void DisplayWattingDlg() { ++pending::waiting_dialog_shows(); }

__attribute__((weak)) AppCmd gAppCommand = EAppNoCmd;
