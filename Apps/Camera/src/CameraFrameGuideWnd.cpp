// The frame picker and the frame guide on the viewfinder: the picker's window with its grid and
// title line, its keys, the chosen frame laid over the viewfinder, and the guide's arrows and
// text.

#include "Apps/Camera/inc/CameraFrameGuideWnd.h"

#include "Apps/Camera/inc/CameraCommonImpl.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/src/CameraPostShared.h"
#include "base/key_events.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"

namespace {

using camera_post::DeleteControl;
using camera_post::Text;

constexpr UINT32 kWhite = 0xFFFF, kSeeThrough = 0xF81F;
// Frame positions past this are no frame at all.
constexpr UINT32 kLastFramePosition = 30;
INT kPickerBackground[] = {EID_FrameBG, EID_NULL};
INT kGuideArrows[] = {EID_FSweepL, EID_FSweepR, EID_NULL};

std::u16string TwoDigits(UINT32 aValue) {
  std::u16string digits;
  for (const char c : std::to_string(aValue)) digits.push_back(static_cast<char16_t>(c));
  return aValue < 10 ? u"0" + digits : digits;
}

CTRL* WhiteLabel(TK_WINDOW aWnd, INT32 aId, INT32 aX, INT32 aY, INT32 aW, INT32 aH) {
  CTRL* c = TK_Create_Control(aWnd, CTEXT, nullptr, aX, aY, aW, aH, nullptr, inContent, aId);
  if (c == nullptr) return nullptr;
  c->font = SS_18b;
  c->cFore = static_cast<INT32>(kWhite);
  c->cBack = static_cast<INT32>(kSeeThrough);
  c->cAttrib &= ~HIDEATTR;
  return c;
}

}  // namespace

std::u16string CFrameGuideWnd::TitleFor(UINT8 aMode, UINT32 aPosition) {
  return (aMode == 1 ? Text(LCAMERA_SHOOTING_MODE_MOSAIC_SHOT) : Text(LCAMERA_FRAME)) + u" " + TwoDigits(aPosition);
}

std::u16string CFrameGuideWnd::GuideFor(UINT32 aFrame) { return Text(LCAMERA_FRAME) + TwoDigits(aFrame); }

CFrameGuideWnd::CFrameGuideWnd(CCameraWnd* aPreviewWnd, CAsyncTimerContainer* aTContainer,
                               CCameraCommonImpl* aCommonImpl)
    : CControlGrafixWnd(FALSE), mPreviewWnd(aPreviewWnd), mCommonImpl(aCommonImpl) {
  mTContainer = aTContainer;
}

CFrameGuideWnd::~CFrameGuideWnd() {
  if (mWindow != nullptr) mCommonImpl->UpdateIndicator(kPickerBackground, EDELETE, this);
  delete mFrameShotBG[0];
  mFrameShotBG[0] = nullptr;
  DeleteGuide();
  DeleteControl(mWindow, mSelectedFileName);
  // The frame overlay lies on the viewfinder; the grid and its bar on this window.
  DeleteGridPic();
  DeleteGrid();
}

// ---- The picker ----

void CFrameGuideWnd::FramePrepareWindow(CCameraWnd* aPreviewWnd, UINT8 aMode) {
  mPreviewWnd = aPreviewWnd;
  mMode = aMode;
  mGridWnd = CreateWindow(nullptr, APPLICATION, u"ChildFramePanel", 0, 0, 320, 240, HIDEATTR, 0);
  theWndSetUp.cBack = 0;
  theWndSetUp.cBackChangeFlag = 1;
  WindowSetup();
  mCommonImpl->UpdateIndicator(kPickerBackground, EDELETE, mPreviewWnd);
  delete mFrameShotBG[0];
  mFrameShotBG[0] = nullptr;
  mCommonImpl->DrawIndicator(mCommonImpl->GetCameraModel()->GetCameraSettings(), mFrameShotBG, this,
                             kPickerBackground);
  InitGridWnd(this, mTContainer, FALSE, ENoDeleteMode, 4);
  DisableSoundOnVerticalSweep();
}

void CFrameGuideWnd::GridDraw(UINT8 aMode, UINT8 aCount) {
  PrepareGridWnd(aMode, nullptr, aCount);
  DrawCamGrid();
  SetFrameIndex(0);
  SelectedFileName();
  UnHideWindow(false);
  PaintWindow();
  ShowWindow(nullptr);
  MoveToFront();
  DBG_LINE(KGRAFIX, "[CFrameGuideWnd] %s picker of %d", aMode == 1 ? "mosaic" : "frame", aCount);
}

void CFrameGuideWnd::GridWndReOpen(UINT8 aMode) {
  mMode = aMode;
  MoveToFront();
  UnHideWindow(false);
  SetFocus(mGridItemIndex);
  RefreshGrid();
  PaintWindow();
  ShowWindow(nullptr);
  if (mPreviewWnd != nullptr) mPreviewWnd->OSDON(FALSE);
  SetGridStatus(EUNHIDEGRID);
  SelectedFileName();
}

void CFrameGuideWnd::SetFrameIndex(UINT32 aIndex) {
  mGridItemIndex = aIndex;
  SetFocus(aIndex);
}

void CFrameGuideWnd::SelectedFileName() {
  const INT32 position = GetSelectedITem();
  mTitleText = TitleFor(mMode, position < 0 ? 0 : static_cast<UINT32>(position));
  if (mSelectedFileName == nullptr) {
    mSelectedFileName = WhiteLabel(mWindow, static_cast<INT32>(GetCTLID(TRUE)), 0, 25, 320, 20);
    if (mSelectedFileName == nullptr) return;
  }
  mSelectedFileName->data = const_cast<char16_t*>(mTitleText.c_str());
  TK_Draw_Control(mWindow, mSelectedFileName);
  UpdateWindowRect(&mSelectedFileName->cRect);
}

void CFrameGuideWnd::ItemChanged(UNICHAR*, UINT8) { SelectedFileName(); }

INT32 CFrameGuideWnd::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  SoundProc(pEvent, aCommand);
  if (pEvent->eventType == tkeySweep) {
    CallControlProc(pEvent, aCommand);
    return 0;
  }
  if (pEvent->eventType != tkeyClick) return 0;
  switch (pEvent->eventButtons) {
    case EKEYLEFT:
    case EKEYCENTER: ShowSelectedImage(); break;
    case EKEYDOWN:
    case EKEYRIGHT: BackToCameraWnd(); break;
    default: break;
  }
  return 0;
}

void CFrameGuideWnd::BackToCameraWnd() {
  if (mPreviewWnd == nullptr) {
    DBG_LINE(KGRAFIX, "[CFrameGuideWnd]:not exist PREVIEW Window.");
    return;
  }
  mPreviewWnd->SetCommand(ECMD_MAIN_CAMERA_MUI, ECMD_FRAMEWND_TO_PREVIEW, nullptr, 0, CMODE_SUSPEND);
}

void CFrameGuideWnd::ShowSelectedImage() {
  SetGridStatus(EGRIDCENTER);
  const INT32 position = GetSelectedITem();
  mGridItemIndex = position < 0 ? 0 : static_cast<UINT32>(position);
  if (mMode == 1) {
    // The pattern lies over the viewfinder with its first area to fill.
    if (mPreviewWnd == nullptr || !mPreviewWnd->WakeOrRestartPreview()) return;
    mPreviewWnd->UnHideWindow(false);
    mPreviewWnd->PaintWindow();
    mPreviewWnd->ShowMosaicFrame();
    HideWindow();
    mPreviewWnd->OSDON(TRUE);
    mPreviewWnd->Timer120Sec(TRUE);
    mPreviewWnd->ShowWindow(nullptr);
    mPreviewWnd->HideWaitWnd();
    DBG_LINE(KGRAFIX, "[CFrameGuideWnd] mosaic pattern %u", static_cast<unsigned>(mGridItemIndex));
    return;
  }
  if (mGridItemIndex == 0 || mGridItemIndex > kLastFramePosition) {
    SetFrameIndex(0);
    BackToCameraWnd();
    return;
  }
  mSelectItemIndex = mGridItemIndex;
  if (mPreviewWnd == nullptr || !mPreviewWnd->WakeOrRestartPreview()) return;
  HideWindow();
  mPreviewWnd->UnHideWindow(false);
  mPreviewWnd->MoveToFront();
  DrawSelectedFrame(mPreviewWnd, mGridItemIndex, TRUE);
  TextUpdate();
  mPreviewWnd->OSDON(TRUE);
  mPreviewWnd->PaintWindow();
  mPreviewWnd->ShowWindow(nullptr);
  mPreviewWnd->HideWaitWnd();
  DBG_LINE(KGRAFIX, "[CFrameGuideWnd] frame %u", static_cast<unsigned>(mSelectItemIndex));
}

// ---- The guide on the viewfinder ----

void CFrameGuideWnd::TextUpdate() {
  if (mPreviewWnd == nullptr) return;
  const INT32 position = GetSelectedITem();
  if (position == 0 || position == 1) DeleteGuide();
  if (mTextLabel == nullptr) {
    mCommonImpl->DrawIndicator(mCommonImpl->GetCameraModel()->GetCameraSettings(), mArrowPic, mPreviewWnd,
                               kGuideArrows);
    mCtrlID = static_cast<INT32>(mPreviewWnd->GetCTLID(TRUE));
    mTextLabel = WhiteLabel(mPreviewWnd->GetWindowHandle(), mCtrlID, 78, 184, 164, 25);
  }
  GuideTextDraw();
}

void CFrameGuideWnd::GuideTextDraw() {
  mGuideText = GuideFor(mGridItemIndex);
  if (mTextLabel == nullptr || mPreviewWnd == nullptr) return;
  mTextLabel->data = const_cast<char16_t*>(mGuideText.c_str());
  TK_Draw_Control(mPreviewWnd->GetWindowHandle(), mTextLabel);
}

void CFrameGuideWnd::DeleteGuide() {
  if (mPreviewWnd == nullptr) return;
  mCommonImpl->UpdateIndicator(kGuideArrows, EDELETE, mPreviewWnd);
  for (CPictureBoxBase*& p : mArrowPic) {
    delete p;
    p = nullptr;
  }
  DeleteControl(mPreviewWnd->GetWindowHandle(), mTextLabel);
}
