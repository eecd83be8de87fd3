// The photo zoom window: a single shot larger than the screen, decoded once to fit 320 x 240,
// shown at up to eight larger steps (each a resize of the decoded photo with a screen-sized
// window cut at the pan offsets), with a slider for the step. It draws as controls on the
// post-capture window, which hands it the keys while it is open.

#pragma once

#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "VOZarod/ImageService/ImageHandler.h"  // gImageData
#include "Apps/Common/inc/spin_control.h"
#include "base/types.h"

class CCameraPostExpWnd;
class CFileManager;
class CImageHandler;
class CAlbumIndicator;


class CCamImageZoom : public CControlGrafixWnd, public CAsyncTimer {
 public:
  enum PanMode : UINT8 { EPanHide = 0, EPanLeft, EPanRight, EPanUp, EPanDown };
  enum ZoomMode : UINT8 { EZoomIn = 0, EZoomOut = 1 };

  // The steps above the fitted picture for a photo of aWidth x aHeight: half the fitted size a
  // step, at most 8; none for a photo up to 351 x 263.
  static UINT8 CalulateZoomStep(UINT16 aWidth, UINT16 aHeight);
  // The zoomed size at aStep of aSteps, from the fitted size dW x dH and the full size W0 x H0;
  // the width a multiple of 4.
  static void GetZoomSize(INT32 aStep, UINT8 aSteps, UINT16 aDW, UINT16 aDH, UINT16 aW0, UINT16 aH0, UINT32* aW,
                          UINT32* aH);
  // One pan step over a W x H picture from the offsets: false (nothing moves) at an edge.
  static bool PanOffsets(PanMode aMode, UINT32 aW, UINT32 aH, UINT16 aDW, UINT16 aDH, INT16* aX, INT16* aY);
  // The album indicator's arrows a pan hides and shows while it is fresh.
  static void ArrowMasks(PanMode aMode, UINT32* aHidden, UINT32* aShown);

  CCamImageZoom(CCameraPostExpWnd* aPostWnd, CControlGrafixWnd* aParentWnd);
  ~CCamImageZoom() override;

  void InitWindow(const UNICHAR* aPath, image* aBigImage);
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void HideWindow();
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  void SoundOnKeyLeft() override {}
  void SoundOnKeyRight() override {}

  INT32 ZoomStepNow() const { return mCurrentZoomStep; }
  UINT8 ZoomSteps() const { return mZoomStep; }
  INT16 XOffset() const { return mXOffset; }
  INT16 YOffset() const { return mYOffset; }
  CSpinControl* Slider() const { return mSpinControl; }
  CAlbumIndicator* Indicator() const { return mIndicator; }

  // The album indicator's bits this window shows: the frame, the zoom marks, the pan arrows
  // (all four, and each one) and the centre mark.
  static constexpr UINT32 kNormalIndicator = 0x2, kZoomInOutIndicator = 0x8, kPanLeft = 0x100, kPanRight = 0x200,
                          kPanUp = 0x400, kPanDown = 0x800, kPanAllIndicator = 0x1000, kCenterIndicator = 0x2000;

 private:
  bool Open(const UNICHAR* aPath);
  void Zoom(ZoomMode aMode);
  void Pan(PanMode aMode);
  void ProcessPanning(const rsEvent& aEvent);
  void PrepareImage();
  void ReallocateMemory(UINT32 aWidth, UINT32 aHeight);
  void ShowIndicator();
  void DrawArrow(PanMode aMode);
  void Refresh();

  CControlGrafixWnd* mParentWnd;
  CImageHandler* mImageHandler = nullptr;
  CFileManager* mFileManager = nullptr;
  CTRL* mImageControl = nullptr;
  INT32 mImageControlID = 0;
  bool mIsHidden = true;
  image* mOriginalImage = nullptr;
  image* mImage = nullptr;
  UNICHAR mImagePath[255] = {};
  CSpinControl* mSpinControl = nullptr;
  CAlbumIndicator* mIndicator = nullptr;
  INT32 mCurrentZoomStep = 0;
  CCameraPostExpWnd* mPostWnd;
  IMAGE_INDEX mZoomSound{};
  CTRL* mBGLTEXT = nullptr;
  INT32 mBGLTEXTID = 0;
  INT16 mXOffset = 0, mYOffset = 0;
  UINT8 mZoomStep = 0;
  UINT16 mDW = 0, mDH = 0, mW0 = 0, mH0 = 0;
};
