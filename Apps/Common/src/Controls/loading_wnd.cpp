// The loading window.

#include "Apps/Common/inc/loading_wnd.h"

#include "UIFramework/inc/grafix_system.h"
#include "base/DBGUTL/debug.h"

BOOL gLoadingIsDeleted = FALSE;

namespace {

constexpr INT32 kBackground = 32;
constexpr INT32 kAreaWidth = 320;

struct Frames {
  IMAGE_INDEX first, second;  // frame n lies n - 1 records after the first
  INT32 count;
  INT32 height;
};

// The frames of each style lie in one run of equal pictures, 01 first.
Frames FramesOf(LoadingWndStyle style) {
  switch (style) {
    case ELoadingWndPMPPlayerStyle:
      return {BMP_IMG_VIDEO_LOADING_ANI_VIDEO_LOADING_ANI_01,
              BMP_IMG_VIDEO_LOADING_ANI_VIDEO_LOADING_ANI_02, 4, 208};
    case ELoadingWndEndingStyle:
      return {BMP_IMG_ENDING_ANIMATION_ENDING_WAIT_BLACK_01,
              BMP_IMG_ENDING_ANIMATION_ENDING_WAIT_BLACK_02, 12, 240};
    case ELoadingWndEndingPMPPlayerStyle:
      return {BMP_IMG_VIDEO_LOADING_ANI_VIDEO_ENDING_ANI_01,
              BMP_IMG_VIDEO_LOADING_ANI_VIDEO_ENDING_ANI_02, 12, 240};
    case ELoadingWndEndingCamcorderStyle:
      return {BMP_IMG_LOADING_CAMCORDER_ANI_01, BMP_IMG_LOADING_CAMCORDER_ANI_02, 12, 240};
    default:  // a style above 4 plays the normal frames
      return {BMP_IMG_LOADING_WAIT_LOADING_WAIT_BLACK_01,
              BMP_IMG_LOADING_WAIT_LOADING_WAIT_BLACK_02, 12, 240};
  }
}

}  // namespace

CLoadingWnd::CLoadingWnd() : CControlGrafixWnd(FALSE) { gLoadingIsDeleted = FALSE; }

void CLoadingWnd::SetWindow(INT32 aX, INT32 aY, INT32 aW, INT32 aH, LoadingWndStyle aStyle) {
  mLoadingWndStyle = aStyle;
  CreateWindow(nullptr, APPLICATION, u"LoadingWnd", aX, aY, aW, aH, 0, 0);
  theWndSetUp.cBack = kBackground;
  theWndSetUp.cBackChangeFlag = TRUE;
  TK_Window_Setup(mWindow);
  MoveToFront();
  TK_Set_Focus(mWindow);
  PaintWindow();

  const Frames f = FramesOf(aStyle);
  const UINT32 stride = static_cast<UINT32>(f.second - f.first);
  mAnimationStruct = CAnimationStruct{};
  for (INT32 i = 0; i < f.count; ++i) {
    mAnimationStruct.mImageIndex[i] = static_cast<IMAGE_INDEX>(f.first + i * stride);
  }
  mAnimationStruct.mXPos = 0;
  mAnimationStruct.mYPos = 0;
  mAnimationStruct.mWidth = kAreaWidth;
  mAnimationStruct.mHeight = f.height;
  mAnimationStruct.mID = static_cast<INT32>(GetCTLID(TRUE));
  mLoadingAnimation = new CPictureBoxAnimation(this, kLoadingFrameTicks, nullptr, nullptr);
  mLoadingAnimation->SetData(&mAnimationStruct);
}

void CLoadingWnd::LoadingStart(INT32 aMaxLoopCount) {
  bActive = TRUE;
  mLoadingAnimation->StartAnimation(aMaxLoopCount);
}

void CLoadingWnd::LoadingStop() {
  bActive = FALSE;
  mLoadingAnimation->StopAnimation(TRUE, FALSE);
}

bool CLoadingWnd::AnimationRuns() const {
  return mLoadingAnimation != nullptr &&
         (!mLoadingAnimation->mAnimationStop || mLoadingAnimation->mAniInProgress);
}

void CLoadingWnd::AnimationEnded() {
  HideWindow();
  while (AnimationRuns()) {
    DBG_LINE(KGRAFIX, "[Loading Wnd] Waiting animation end...");
    NU_Sleep(kLoadingWaitStepTicks);
  }
  delete this;
}

void CLoadingWnd::AnimationEndedV2() {
  HideWindow();
  for (INT32 step = 0; step < kLoadingWaitSteps && AnimationRuns(); ++step) {
    DBG_LINE(KGRAFIX, "[Loading Wnd] Waiting animation end...");
    NU_Sleep(kLoadingWaitStepTicks);
  }
  if (!AnimationRuns()) {
    gLoadingIsDeleted = FALSE;
    delete this;
    return;
  }
  mLoadingAnimation->StopAnimation(TRUE, TRUE);
  NU_Sleep(kLoadingWaitStepTicks);
  HideWindow();
  gLoadingIsDeleted = TRUE;
  DBG_LINE(KGRAFIX, "[Loading Wnd] Loading Wnd-Retrun...");
}

CLoadingWnd::~CLoadingWnd() {
  DBG_LINE(KGRAFIX, "[Loading Wnd] Delete+");
  delete mLoadingAnimation;
  mLoadingAnimation = nullptr;
  bActive = FALSE;
  CloseWindow(FALSE);
  DBG_LINE(KGRAFIX, "[Loading Wnd] Delete-");
}
