// Picture boxes.

#include "Apps/Common/inc/picture_box.h"

#include <iterator>

#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/panic.h"

namespace {

// A record of impossible size (larger than the screen) shows this picture instead, so that a
// wrong record is seen as such rather than drawn over the whole window.
constexpr IMAGE_INDEX kSubstitutePicture = BMP_IMG_ALBUM_ALBUM_BROKEN01_65X64;
// "EV_GRAFIX" bit set while an application decodes a picture: frames are then not drawn, so
// the decoder keeps the screen and the bus to itself.
constexpr UNSIGNED kImageDecoding = 0x8000;

bool ImageDecoding() {
  UNSIGNED bits = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, kImageDecoding, NU_OR, &bits,
                            NU_NO_SUSPEND) == NU_SUCCESS;
}

// The picture an index selects, 0 past the end of a list.
template <size_t N>
IMAGE_INDEX At(const IMAGE_INDEX (&pictures)[N], size_t index) {
  return index < N ? pictures[index] : kNoPicture;
}

// Copies a picture list up to its first 0 (entries after it stay as they were), the rectangle
// and the id; returns the number of pictures copied.
template <typename Record>
UINT32 CopyList(const Record& aFrom, Record& aTo) {
  UINT32 copied = 0;
  while (copied < std::size(aFrom.mImageIndex) && aFrom.mImageIndex[copied] != kNoPicture) {
    aTo.mImageIndex[copied] = aFrom.mImageIndex[copied];
    ++copied;
  }
  aTo.mXPos = aFrom.mXPos;
  aTo.mYPos = aFrom.mYPos;
  aTo.mWidth = aFrom.mWidth;
  aTo.mHeight = aFrom.mHeight;
  aTo.mID = aFrom.mID;
  return copied;
}

}  // namespace

// ---- CPictureBoxBase ----

CPictureBoxBase::CPictureBoxBase(CControlGrafixWnd* aWnd) : mParentWnd(aWnd) {
  ASSERT(aWnd != nullptr);
}

CPictureBoxBase::~CPictureBoxBase() {
  DeletePictureBox();
  delete mPicStruct;
  mImage = nullptr;
}

void CPictureBoxBase::SetData(IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aWidth,
                              INT32 aHeight) {
  const CPictureStruct record{aImage, aX, aY, aWidth, aHeight};
  SetData(&record);
}

void CPictureBoxBase::SetData(const CPictureStruct* aPicStruct) {
  if (mPicStruct == nullptr) mPicStruct = new CPictureStruct{};
  *mPicStruct = *aPicStruct;
}

void CPictureBoxBase::ReadPicture() {
  mImage = nullptr;
  mPallette = nullptr;
  IMAGE_INDEX picture = mPicStruct->mImageIndex;
  if (picture == kNoPicture) return;
  const INT32 w = mPicStruct->mWidth, h = mPicStruct->mHeight;
  if (w < 0 || w > kScreenWidth || h < 0 || h > kScreenHeight) {
    DBG_LINE(KGRAFIX, "[PictureBox] Invalid picture size (index: %d, width: %d, height: %d)",
             picture, w, h);
    picture = kSubstitutePicture;
  }
  image* record = nullptr;
  palData* palette = nullptr;
  if (GetBmpImage(picture, &record, &palette)) {
    mImage = record;
    mPallette = palette;
  }
}

CTRL* CPictureBoxBase::PrepareControl(INT32 aID) {
  ASSERT(mParentWnd != nullptr);
  ASSERT(aID >= 1);
  if (mParentWnd == nullptr || aID < 1) return nullptr;
  if (mPicStruct == nullptr) mPicStruct = new CPictureStruct{};
  mID = aID;
  mParentWnd->SaveScrPort();
  if (mPictureBox == nullptr) {
    mPictureBox = TK_Create_Control(Handle(), PICTURE_BOX, nullptr, mPicStruct->mXPos,
                                    mPicStruct->mYPos, mPicStruct->mWidth, mPicStruct->mHeight,
                                    nullptr, 0, aID);
  }
  ReadPicture();
  TK_Prep_Control(Handle(), nullptr, 0, mImage, mPallette, aID);
  theCtrlSetUp.removeAttrib = HASBORDER;
  TK_Control_Setup(Handle(), aID);
  mParentWnd->RestoreScrPort();
  return mPictureBox;
}

CTRL* CPictureBoxBase::SetAndPrepare(const CPictureStruct* aPicStruct, INT32 aID) {
  SetData(aPicStruct);
  return PrepareControl(aID);
}

CTRL* CPictureBoxBase::SetAndPrepare(IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aWidth,
                                     INT32 aHeight, INT32 aID) {
  SetData(aImage, aX, aY, aWidth, aHeight);
  return PrepareControl(aID);
}

void CPictureBoxBase::DrawControl() {
  ASSERT(mParentWnd != nullptr);
  ASSERT(mPictureBox != nullptr);
  if (mParentWnd == nullptr || mPictureBox == nullptr) return;
  mParentWnd->SaveScrPort();
  TK_Draw_Control(Handle(), mPictureBox);
  mParentWnd->RestoreScrPort();
}

bool CPictureBoxBase::RedrawControl(IMAGE_INDEX aImage, BOOL aDraw) {
  if (mPictureBox == nullptr) return false;
  mPicStruct->mImageIndex = aImage;
  PrepareControl(mID);
  if (aDraw) DrawControl();
  return true;
}

bool CPictureBoxBase::RedrawControl(IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aWidth,
                                    INT32 aHeight, BOOL aDraw) {
  DeletePictureBox();
  SetData(aImage, aX, aY, aWidth, aHeight);
  PrepareControl(mID);
  if (aDraw) DrawControl();
  return true;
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
  if (mPictureBox == nullptr) return;
  const rect area = mPictureBox->cRect;
  mParentWnd->UpdateWindowRect(&area);
}

void CPictureBoxBase::HideAndUpdateControl() {
  HideControl();
  UpdateControl();
}

void CPictureBoxBase::DeletePictureBox() {
  if (mPictureBox == nullptr) return;
  if (Handle() != nullptr) {
    mParentWnd->SaveScrPort();
    CTRL_Delete_Control(mPictureBox, Handle());
    mParentWnd->RestoreScrPort();
  }
  mPictureBox = nullptr;
}

// ---- CPictureBoxToggle ----

CPictureBoxToggle::~CPictureBoxToggle() { delete mToggleStruct; }

void CPictureBoxToggle::SetData(const CToggleStruct* aToggleStruct) {
  if (mToggleStruct == nullptr) mToggleStruct = new CToggleStruct{};
  *mToggleStruct = *aToggleStruct;
}

// A state past the third picture shows nothing rather than a picture read from beyond the
// record.
CTRL* CPictureBoxToggle::PrepareControl() {
  const CToggleStruct& t = *mToggleStruct;
  CPictureBoxBase::SetData(At(t.mImageIndex, t.mState), t.mXPos, t.mYPos, t.mWidth, t.mHeight);
  return CPictureBoxBase::PrepareControl(t.mID);
}

void CPictureBoxToggle::Toggle() { ToggleTo(mToggleStruct->mState == 1 ? 0 : 1); }

void CPictureBoxToggle::ToggleTo(UINT8 aState) {
  mToggleStruct->mState = aState;
  PrepareControl();
  DrawControl();
}

// ---- CPictureBoxMultiToggle ----

CPictureBoxMultiToggle::CPictureBoxMultiToggle(CControlGrafixWnd* aWnd)
    : CPictureBoxBase(aWnd), mMultToggleStruct(new CMultiToggleStruct{}) {}

CPictureBoxMultiToggle::~CPictureBoxMultiToggle() { delete mMultToggleStruct; }

void CPictureBoxMultiToggle::SetData(const CMultiToggleStruct* aStruct) {
  mToggleTotalCnt = CopyList(*aStruct, *mMultToggleStruct);
  mMultToggleStruct->mCurrentIndexCount = aStruct->mCurrentIndexCount;
}

CTRL* CPictureBoxMultiToggle::PrepareControl() {
  const CMultiToggleStruct& t = *mMultToggleStruct;
  CPictureBoxBase::SetData(At(t.mImageIndex, t.mCurrentIndexCount), t.mXPos, t.mYPos, t.mWidth,
                           t.mHeight);
  return CPictureBoxBase::PrepareControl(t.mID);
}

void CPictureBoxMultiToggle::ToggleTo(UINT8 aIndex) {
  if (aIndex > mToggleTotalCnt) return;
  mMultToggleStruct->mCurrentIndexCount = aIndex;
  PrepareControl();
  DrawControl();
}

// ---- CPictureBoxAnimation ----

CPictureBoxAnimation::CPictureBoxAnimation(CControlGrafixWnd* aWnd, UNSIGNED aInterval,
                                           CAsyncTimerContainer* aContainer,
                                           MAniObserver* aObserver)
    : CPictureBoxBase(aWnd),
      CAsyncTimer(aContainer),
      mAniInterval(aInterval),
      mAniObserver(aObserver) {}

CPictureBoxAnimation::~CPictureBoxAnimation() {
  DBG_LINE(KGRAFIX,
           "[PictureBox] Finished a PictureBoxAnimation instance(TimerID : %d, AsynchTimerID : "
           "%d)",
           mTID, mAsyncTID);
  CAsyncTimerContainer::mEnableTimerEvent = FALSE;
  CAsyncTimer::DeleteTimer();
  delete mAnimationStruct;
  mAnimationStruct = nullptr;
  CAsyncTimerContainer::mEnableTimerEvent = TRUE;
}

void CPictureBoxAnimation::SetData(const CAnimationStruct* aStruct) {
  if (mAnimationStruct == nullptr) mAnimationStruct = new CAnimationStruct{};
  mAnimationTotalCnt = static_cast<INT16>(CopyList(*aStruct, *mAnimationStruct));
}

void CPictureBoxAnimation::CreateAnimationTimer(bool aLog) {
  if (mIsTimerCreaed) return;
  CAsyncTimer::CreateTimer("AniPBTimer", mAniInterval, 0, NU_DISABLE_TIMER);
  mIsTimerCreaed = TRUE;
  if (aLog) {
    DBG_LINE(KGRAFIX,
             "[PictureBox] Started a PictureBoxAnimation timer (TimerID : %d, AsynchTimerID : "
             "%d)",
             mTID, mAsyncTID);
  }
}

void CPictureBoxAnimation::TellEnded() {
  if (mAniObserver != nullptr) mAniObserver->AnimationEnded();
}

// An animation without frames has nothing to cycle through: it shows nothing and ends at
// once, rather than step through frames modulo zero.
bool CPictureBoxAnimation::EndEmptyAnimation() {
  if (mAnimationTotalCnt > 0) return false;
  mAnimationStop = TRUE;
  TellEnded();
  return true;
}

void CPictureBoxAnimation::StartAnimation() {
  if (EndEmptyAnimation()) return;
  CreateAnimationTimer(false);
  mAnimationStop = FALSE;
  CAsyncTimer::StartTimer();
}

void CPictureBoxAnimation::StartAnimation(INT32 aLoopCount) {
  mExpirationTimes = 0;
  mAnimationCnt = 0;
  mAnimationLoopCount = aLoopCount;
  if (EndEmptyAnimation()) return;
  CreateAnimationTimer(true);
  CAsyncTimer::StartTimer();
}

void CPictureBoxAnimation::ReStartAnimation() {
  if (EndEmptyAnimation()) return;
  mAnimationStop = FALSE;
  CAsyncTimer::StartTimer();
}

void CPictureBoxAnimation::StopAnimation(BOOL aStop, BOOL aInner) {
  mAnimationStop = aStop;
  if (mIsTimerCreaed) CAsyncTimer::ResetTimer(mAniInterval, 0, NU_DISABLE_TIMER);
  if (!aInner && !mAniInProgress) TellEnded();
}

CTRL* CPictureBoxAnimation::PrepareControl() {
  ASSERT(mAnimationCnt >= 0);
  const CAnimationStruct& a = *mAnimationStruct;
  const INT16 frame = mAnimationCnt >= 0 ? mAnimationCnt : 0;
  CPictureBoxBase::SetData(At(a.mImageIndex, static_cast<size_t>(frame)), a.mXPos, a.mYPos,
                           a.mWidth, a.mHeight);
  if (mAnimationTotalCnt > 0) mAnimationCnt = static_cast<INT16>((frame + 1) % mAnimationTotalCnt);
  return CPictureBoxBase::PrepareControl(a.mID);
}

rect CPictureBoxAnimation::GetRect() const {
  const CAnimationStruct& a = *mAnimationStruct;
  return rect{a.mXPos, a.mYPos, a.mXPos + a.mWidth, a.mYPos + a.mHeight};
}

void CPictureBoxAnimation::DrawAnimation() {
  if (EndEmptyAnimation()) return;
  PrepareControl();
  const bool hidden = mPictureBox == nullptr || (mPictureBox->cAttrib & HIDEATTR) != 0;
  if (mParentWnd->IsActiveWnd() && !hidden && !ImageDecoding()) {
    const rect area = mPictureBox->cRect;
    const image* frame = mPictureBox->picture;
    if (frame != nullptr && (frame->imFlags & kImageKeyed) != 0) {
      // A see-through frame would lie over what the last one left: the area is painted again
      // from the windows behind it, this frame included.
      mParentWnd->ScreenLock();
      CGrafixWnd::RepaintScreenRect(area);
      mParentWnd->ScreenUnlock();
    } else {
      DrawControl();
      mParentWnd->CGrafixWnd::ShowWindow(&area);
    }
  }
  if (!mAnimationStop && mAnimationLoopCount < 0) {
    CAsyncTimer::StartTimer();
    return;
  }
  ++mExpirationTimes;
  if (mExpirationTimes / static_cast<UINT32>(mAnimationTotalCnt) >=
      static_cast<UINT32>(mAnimationLoopCount)) {
    mAnimationStop = TRUE;
  }
  if (mAnimationStop) {
    TellEnded();
  } else {
    CAsyncTimer::StartTimer();
  }
}

void CPictureBoxAnimation::TimerExpirationRoutineA(UNSIGNED) {
  mAniInProgress = TRUE;
  StopAnimation(mAnimationStop, TRUE);
  if (mAnimationStop) {
    TellEnded();
  } else {
    DrawAnimation();
  }
  mAniInProgress = FALSE;
}
