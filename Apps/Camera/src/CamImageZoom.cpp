// The photo zoom window over the post view: the steps of a photo, the zoomed size of each, the
// pan steps, and the keys that zoom, pan and close.

#include "Apps/Camera/inc/CamImageZoom.h"

#include <algorithm>
#include <cstring>

#include "VOZarod/ImageService/ImageHandler.h"
#include "Apps/Album/AppUI/inc/AlbumIndicator.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/src/CameraPostShared.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/sweeper.h"
#include "base/key_events.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"

namespace {

constexpr INT32 kScreenW = 320, kScreenH = 240;
constexpr UNSIGNED kArrowMs = 500, kIdleMs = 3000;
constexpr UINT8 kMaxSteps = 8;
constexpr INT32 kSliderPixels = 168;

// Steps along one side: a = side x 10 / screen side - 10, half the fitted side a step.
UINT8 StepsAlong(UINT32 aSide, UINT32 aScreen) {
  const INT16 a = static_cast<INT16>(aSide * 10 / aScreen - 10);
  if (a <= 0) return 0;
  return static_cast<UINT8>(std::min<INT32>((a + 4) / 5, kMaxSteps));
}

}  // namespace

UINT8 CCamImageZoom::CalulateZoomStep(UINT16 aWidth, UINT16 aHeight) {
  return std::min(StepsAlong(aWidth, kScreenW), StepsAlong(aHeight, kScreenH));
}

void CCamImageZoom::GetZoomSize(INT32 aStep, UINT8 aSteps, UINT16 aDW, UINT16 aDH, UINT16 aW0, UINT16 aH0,
                                UINT32* aW, UINT32* aH) {
  UINT32 w = aW0, h = aH0;
  if (aStep < aSteps || aSteps == kMaxSteps) {
    const UINT8 f = static_cast<UINT8>(10 + 5 * aStep);
    w = (UINT32{f} * aDW / 10) & ~1u;
    h = UINT32{f} * aDH / 10;
  }
  *aW = w & ~3u;
  *aH = h;
}

bool CCamImageZoom::PanOffsets(PanMode aMode, UINT32 aW, UINT32 aH, UINT16 aDW, UINT16 aDH, INT16* aX, INT16* aY) {
  const UINT8 across = static_cast<UINT8>(aDW / 2), down = static_cast<UINT8>(aDH / 2);
  switch (aMode) {
    case EPanLeft:
      if (*aX <= 0) return false;
      *aX = static_cast<INT16>(*aX - across);
      return true;
    case EPanRight:
      if (*aX + kScreenW >= static_cast<INT32>(aW)) return false;
      *aX = static_cast<INT16>(*aX + across);
      return true;
    case EPanUp:
      if (*aY <= 0) return false;
      *aY = static_cast<INT16>(*aY - down);
      return true;
    case EPanDown:
      if (*aY + kScreenH >= static_cast<INT32>(aH)) return false;
      *aY = static_cast<INT16>(*aY + down);
      return true;
    default: return false;
  }
}

CCamImageZoom::CCamImageZoom(CCameraPostExpWnd* aPostWnd, CControlGrafixWnd* aParentWnd)
    : CControlGrafixWnd(FALSE), CAsyncTimer(mMainTContainer), mParentWnd(aParentWnd), mPostWnd(aPostWnd) {
  CreateTimer("CamImageTimer", kIdleMs, 0, NU_DISABLE_TIMER);
}

CCamImageZoom::~CCamImageZoom() {
  DeleteTimer();
  TK_WINDOW wnd = mParentWnd->GetWindowHandle();
  camera_post::DeleteControl(wnd, mImageControl);
  delete mSpinControl;
  delete mImageHandler;
  delete mFileManager;
  delete mIndicator;
  camera_post::DeleteControl(wnd, mBGLTEXT);
}

void CCamImageZoom::InitWindow(const UNICHAR* aPath, image* aBigImage) {
  TK_WINDOW wnd = mParentWnd->GetWindowHandle();
  if (camera_post::MakeBackdrop(mParentWnd, mBGLTEXT, mBGLTEXTID)) TK_Draw_Control(wnd, mBGLTEXT);
  mIsHidden = false;
  if (mImageHandler == nullptr) mImageHandler = new CImageHandler;
  if (mFileManager == nullptr) mFileManager = new CFileManager;
  if (mIndicator == nullptr) mIndicator = new CAlbumIndicator(mParentWnd);
  mCurrentZoomStep = 0;
  mOriginalImage = aBigImage;
  if (!Open(aPath)) DBG_LINE(KGRAFIX, "[CCamImageZoom] Decoding Failed");
}

bool CCamImageZoom::Open(const UNICHAR* aPath) {
  camera_post::Copy(mImagePath, std::size(mImagePath), aPath);
  mParentWnd->PaintWindow();
  ReallocateMemory(kScreenW, kScreenH);
  if (!mImageHandler->Decode(mImagePath, mImage, kScreenW, kScreenH, 1, false)) return false;
  mImageHandler->GetOrignImageSize(mW0, mH0);
  mImageHandler->GetDecodedSize(mDW, mDH);
  mZoomStep = CalulateZoomStep(mW0, mH0);
  mXOffset = 0;
  mYOffset = 0;
  PrepareImage();
  ShowIndicator();
  Refresh();
  DBG_LINE(KGRAFIX, "[CCamImageZoom] %ux%u fitted %ux%u: %u steps", mW0, mH0, mDW, mDH, mZoomStep);
  return true;
}

void CCamImageZoom::Refresh() {
  mParentWnd->SaveScrPort();
  mParentWnd->PaintWindow();
  mParentWnd->ShowWindow(nullptr);
  mParentWnd->RestoreScrPort();
}

void CCamImageZoom::ReallocateMemory(UINT32 aWidth, UINT32 aHeight) {
  if (mImage != nullptr && static_cast<UINT32>(mImage->imWidth) == aWidth &&
      static_cast<UINT32>(mImage->imHeight) == aHeight) {
    return;
  }
  mImage = reinterpret_cast<image*>(gImageData);
  std::memset(gImageData, 0, std::min<size_t>(size_t{aWidth} * aHeight * 2 + sizeof(image), kImageDataSize));
}

void CCamImageZoom::Zoom(ZoomMode aMode) {
  if (mZoomStep == 0) return;
  if (aMode == EZoomIn) {
    if (mCurrentZoomStep >= mZoomStep) return;
    ++mCurrentZoomStep;
  } else {
    if (mCurrentZoomStep <= 0) return;
    --mCurrentZoomStep;
  }
  UINT32 w = 0, h = 0;
  GetZoomSize(mCurrentZoomStep, mZoomStep, mDW, mDH, mW0, mH0, &w, &h);
  mXOffset = static_cast<INT16>((static_cast<INT32>(w / 2) - mDW / 2) & ~3);
  mYOffset = static_cast<INT16>(static_cast<INT32>(h / 2) - mDH / 2);
  ReallocateMemory(w, h);
  mImageHandler->ResizeForZoom(mImage, w, h, mXOffset, mYOffset, kScreenW, kScreenH);
  PrepareImage();
  if (mSpinControl != nullptr) {
    if (aMode == EZoomIn) {
      mSpinControl->Up();
    } else {
      mSpinControl->Down();
    }
  }
  mZoomSound = aMode == EZoomIn ? BIN_SOUND_CAMERA_0_5S_ZOOM_IN : BIN_SOUND_CAMERA_0_5S_ZOOM_OUT;
  PlayWindowSound(mZoomSound);
  Refresh();
  DBG_LINE(KGRAFIX, "[CCamImageZoom] step %d: %ux%u at (%d, %d)", static_cast<int>(mCurrentZoomStep),
           static_cast<unsigned>(w), static_cast<unsigned>(h), mXOffset, mYOffset);
}

void CCamImageZoom::Pan(PanMode aMode) {
  if (mCurrentZoomStep == 0) return;
  UINT32 w = 0, h = 0;
  GetZoomSize(mCurrentZoomStep, mZoomStep, mDW, mDH, mW0, mH0, &w, &h);
  if (!PanOffsets(aMode, w, h, mDW, mDH, &mXOffset, &mYOffset)) return;
  ReallocateMemory(w, h);
  mImageHandler->ResizeForZoom(mImage, w, h, mXOffset, mYOffset, kScreenW, kScreenH);
  PrepareImage();
  DrawArrow(aMode);
  Refresh();
}

void CCamImageZoom::ProcessPanning(const rsEvent& aEvent) {
  if (aEvent.eventUser[0] == ESWEEPIGNORE) return;
  switch (aEvent.eventUser[1]) {
    case ESWEEPDOWN2UP: Pan(EPanUp); break;
    case ESWEEPRIGHT2LEFT: Pan(EPanLeft); break;
    case ESWEEPLEFT2RIGHT: Pan(EPanRight); break;
    case ESWEEPUP2DOWN: Pan(EPanDown); break;
    default: break;
  }
}

void CCamImageZoom::PrepareImage() {
  TK_WINDOW wnd = mParentWnd->GetWindowHandle();
  camera_post::DeleteControl(wnd, mImageControl);
  const INT32 w = mImage->imWidth, h = mImage->imHeight;
  if (w <= 0 || h <= 0) return;
  const INT32 x = mCurrentZoomStep == 0 ? mXOffset - (w - kScreenW) / 2 : 0;
  const INT32 y = mCurrentZoomStep == 0 ? mYOffset - (h - kScreenH) / 2 : 0;
  if (mImageControlID == 0) mImageControlID = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
  mImageControl = TK_Create_Control(wnd, PICTURE_BOX, nullptr, x, y, w, h, nullptr, inContent, mImageControlID);
  TK_Prep_Control(wnd, nullptr, 0, mImage, nullptr, mImageControlID);
  theCtrlSetUp.removeAttrib = HASBORDER;
  TK_Control_Setup(wnd, mImageControlID);
  if (mImageControl != nullptr) TK_Draw_Control(wnd, mImageControl);
}

// The slider shows the step; a photo without steps gets none (its pixels a step would divide
// by zero).
void CCamImageZoom::ShowIndicator() {
  if (mIndicator != nullptr) mIndicator->ShowIndicator(kNormalIndicator | kZoomInOutIndicator);
  if (mZoomStep == 0) return;
  if (mSpinControl == nullptr) {
    mSpinControl = new CSpinControl(mParentWnd, nullptr);
    mSpinControl->SetData(CRect(57, 12, 206, 14), EAlbumZoomSpinStyle);
    mSpinControl->SetHideInterval(kIdleMs);
  }
  mSpinControl->SetEtcData(0, mZoomStep, kSliderPixels / mZoomStep);
  mSpinControl->SetInitValue(mCurrentZoomStep);
  mSpinControl->InitControl();
}

void CCamImageZoom::ArrowMasks(PanMode aMode, UINT32* aHidden, UINT32* aShown) {
  // Hidden and shown arrows by mode (none, left, right, up, down).
  static const UINT32 kHidden[] = {0, kPanLeft | kPanUp | kPanDown, kPanRight | kPanUp | kPanDown,
                                   kPanLeft | kPanRight | kPanUp, kPanLeft | kPanRight | kPanDown};
  static const UINT32 kShown[] = {0, kPanRight, kPanLeft, kPanDown, kPanUp};
  const size_t m = aMode <= EPanDown ? aMode : EPanHide;
  *aHidden = kHidden[m];
  *aShown = kShown[m];
}

// The arrows of the pan just made: the way back stays lit for a moment, the other directions'
// arrows are hidden; then every direction shows again.
void CCamImageZoom::DrawArrow(PanMode aMode) {
  ResetTimer(kArrowMs, 0, NU_DISABLE_TIMER);
  if (mIndicator != nullptr) mIndicator->ShowIndicator(kNormalIndicator | kPanAllIndicator | kCenterIndicator);
  if (aMode == EPanHide) return;
  UINT32 hidden = 0, shown = 0;
  ArrowMasks(aMode, &hidden, &shown);
  if (mIndicator != nullptr) {
    mIndicator->HideIndicator(hidden);
    mIndicator->ShowIndicator(shown);
  }
  StartTimer();
}

void CCamImageZoom::TimerExpirationRoutineA(UNSIGNED) {
  ResetTimer(kIdleMs, 0, NU_DISABLE_TIMER);
  DrawArrow(EPanHide);
  Refresh();
}

void CCamImageZoom::HideWindow() {
  if (mIsHidden) return;
  mIsHidden = true;
  // The post view deletes this object: nothing here is touched afterwards.
  mPostWnd->DeleteZoomWnd();
}

INT32 CCamImageZoom::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  SoundProc(pEvent, aCommand);
  if (IsSweepFamily(pEvent->eventType)) {
    if (pEvent->eventButtons >= ESWEEPONUP && pEvent->eventButtons <= ESWEEPONRIGHT) ProcessPanning(*pEvent);
  } else if (pEvent->eventType == tkeyClick) {
    switch (pEvent->eventButtons) {
      case EKEYLEFT: Zoom(EZoomIn); break;
      case EKEYRIGHT: Zoom(EZoomOut); break;
      case EKEYCENTER:
      case EKEYDOWN: HideWindow(); break;
      default: break;
    }
  }
  return 0;
}
