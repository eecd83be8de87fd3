// The frame picker "ChildFramePanel": a full-screen grid of the decorative frames (15 items,
// item 0 meaning no frame) or of the mosaic patterns (19 items), with its title line; and the
// guide it leaves on the viewfinder while a frame is in use (the word for frame and its number
// between two sweep arrows, over the frame's full-screen overlay).

#pragma once

#include <string>

#include "Apps/Camera/inc/CameraGridBase.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/types.h"

class CCameraWnd;
class CCameraCommonImpl;

class CFrameGuideWnd : public CControlGrafixWnd, public CGridBase {
 public:
  CFrameGuideWnd(CCameraWnd* aPreviewWnd, CAsyncTimerContainer* aTContainer, CCameraCommonImpl* aCommonImpl);
  ~CFrameGuideWnd() override;

  void FramePrepareWindow(CCameraWnd* aPreviewWnd, UINT8 aMode);
  void GridDraw(UINT8 aMode, UINT8 aCount);
  void GridWndReOpen(UINT8 aMode);
  // The focused item: a frame is laid over the viewfinder with its guide; item 0 (no frame)
  // goes back to the viewfinder.
  void ShowSelectedImage();
  void BackToCameraWnd();
  void TextUpdate();
  void GuideTextDraw();
  void DeleteGuide();
  void SelectedFileName();

  void SetFrameIndex(UINT32 aIndex);
  UINT32 GetFrameIndex() const { return mGridItemIndex; }
  UINT32 GetSelectItemIndex() const { return mSelectItemIndex; }
  UINT8 GetMode() const { return mMode; }
  void SetMode(UINT8 aMode) { mMode = aMode; }

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void ItemChanged(UNICHAR* aPath, UINT8 aType) override;

  // What the picker shows, for whoever looks.
  std::u16string TitleText() const { return mTitleText; }
  std::u16string GuideText() const { return mGuideText; }
  CTRL* GuideLabel() const { return mTextLabel; }

  // The title of position aPosition: "Frame 05", "Mosaic shot 12" (in the phone's language).
  static std::u16string TitleFor(UINT8 aMode, UINT32 aPosition);
  // The guide of frame aFrame: "Frame05".
  static std::u16string GuideFor(UINT32 aFrame);

 private:
  UINT8 mMode = 0;
  TK_WINDOW mGridWnd = nullptr;
  CPictureBoxBase* mFrameShotBG[1] = {};
  UINT32 mGridItemIndex = 0;
  UINT32 mSelectItemIndex = 0;
  CPictureBoxBase* mArrowPic[3] = {};
  CTRL* mTextLabel = nullptr;
  INT32 mCtrlID = 0;
  CTRL* mSelectedFileName = nullptr;
  CCameraWnd* mPreviewWnd = nullptr;
  CCameraCommonImpl* mCommonImpl = nullptr;
  // The texts the two labels point at while they are shown.
  std::u16string mTitleText, mGuideText;
};
