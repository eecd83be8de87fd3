// STAND-IN for the list box's neighbours that are not on main yet. Each block names what
// replaces it; delete the block when that lands, and this file when it is empty.
//   - control registry types, control ids, key codes, key sounds: the application window base
//     (CControlGrafixWnd::GetCTLID, MControlProc, MSoundProc, key_events.h);
//   - CSweeper / MSweepObserver, CScrollBarBio, CPictureBoxBase / CPictureStruct, the row
//     widgets (CCheckMark, CRadioMark, CImage kinds): the window base's controls;
//   - CLabel: the text labels;
//   - CGrid / CGridModel: the thumbnail grid.
// Everything here is drawn as plain toolkit controls with no timers, marquee or repeats.

#pragma once

#include <cstring>

#include "Apps/Common/inc/async_timer.h"
#include "Apps/Common/inc/grafix_system.h"
#include "Apps/Common/inc/key_events.h"
#include "GLib/bmp_holder.h"
#include "pending/appwnd.h"

// ---- STAND-IN: window base (key codes, control registry, ids, key sounds) ----

enum : UINT8 { tkeyLongPressNHold = 0x94, tkeyLongPressRelease = 0x98 };
enum : INT16 {
  EKEYLEFTUP = 0,
  EKEYLEFTDOWN = 2,
  EKEYCENTER = 4,
  EKEYDOWN = 5,
  EKEYRIGHTUP = 6,
  EKEYRIGHTDOWN = 8,
};
enum : INT16 { ESWEEPONLEFT = 8, ESWEEPONRIGHT = 9 };
enum : INT16 { ESWEEPUP2DOWN = 2, ESWEEPDOWN2UP = -2 };

enum KeyEventConsumed { EKeyConsumed = 0, EKeyNotConsumed = 1 };

class MControlProc {
 public:
  virtual KeyEventConsumed ControlProc(rsEvent* pEvent, INT32 aCommand, INT32 aResult) = 0;
  virtual ~MControlProc() = default;
};

class MSoundProc {
 public:
  virtual ~MSoundProc() = default;
  virtual void SoundOnMoveFocus() {}
};

// A new control id of the window (CControlGrafixWnd::GetCTLID(TRUE)).
inline INT32 StandInGetCTLID(CControlGrafixWnd* aWnd) {
  static INT32 seed = 280;
  do {
    ++seed;
  } while (aWnd != nullptr && aWnd->mWindow != nullptr &&
           TK_Find_Control(aWnd->mWindow, seed) != nullptr);
  return seed;
}

// ---- STAND-IN: picture boxes ----

struct CPictureStruct {
  IMAGE_INDEX mImageIndex;
  INT32 mXPos, mYPos, mWidth, mHeight;
};

class CPictureBoxBase {
 public:
  explicit CPictureBoxBase(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {}
  virtual ~CPictureBoxBase() { DeletePictureBox(); }
  void SetData(const CPictureStruct* aStruct) { mPicStruct = *aStruct; }
  void SetData(IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aW, INT32 aH) {
    mPicStruct = {aImage, aX, aY, aW, aH};
  }
  CTRL* PrepareControl(INT32 aId) {
    mID = aId;
    TK_WINDOW wnd = mParentWnd->mWindow;
    if (mPictureBox == nullptr) {
      mPictureBox = TK_Create_Control(wnd, PICTURE_BOX, nullptr, mPicStruct.mXPos,
                                      mPicStruct.mYPos, mPicStruct.mWidth, mPicStruct.mHeight,
                                      nullptr, inContent, aId);
    }
    image* picture = nullptr;
    palData* palette = nullptr;
    if (mPicStruct.mImageIndex != 0) GetBmpImage(mPicStruct.mImageIndex, &picture, &palette);
    TK_Prep_Control(wnd, nullptr, 0, picture, palette, aId);
    return mPictureBox;
  }
  CTRL* SetAndPrepare(const CPictureStruct* aStruct, INT32 aId) {
    SetData(aStruct);
    return PrepareControl(aId);
  }
  void DrawControl() {
    if (mPictureBox == nullptr) return;
    mParentWnd->SaveScrPort();
    TK_Draw_Control(mParentWnd->mWindow, mPictureBox);
    mParentWnd->RestoreScrPort();
  }
  void ShowControl() {
    if (mPictureBox != nullptr) mPictureBox->cAttrib &= ~HIDEATTR;
  }
  void HideControl() {
    if (mPictureBox != nullptr) mPictureBox->cAttrib |= HIDEATTR;
  }
  void DeletePictureBox() {
    if (mPictureBox == nullptr) return;
    CTRL_Delete_Control(mPictureBox, mParentWnd->mWindow);
    mPictureBox = nullptr;
  }
  CTRL* GetPictureBoxHandle() const { return mPictureBox; }

  CTRL* mPictureBox = nullptr;
  CControlGrafixWnd* mParentWnd;
  CPictureStruct mPicStruct{};
  INT32 mID = 0;
};

// ---- STAND-IN: row widgets ----

class CImage {
 public:
  explicit CImage(CControlGrafixWnd* aWnd) : mWindow(aWnd) {}
  virtual ~CImage() { delete mPictureBox; }
  void SetData(INT32 aX, INT32 aY, INT32 aId, IMAGE_INDEX aImage, INT32 aW, INT32 aH) {
    mXPos = aX;
    mYPos = aY;
    mID = aId;
    mImageIndex = aImage;
    mWidth = aW;
    mHeight = aH;
    if (mPictureBox == nullptr) mPictureBox = new CPictureBoxBase(mWindow);
    mPictureBox->SetData(aImage, aX, aY, aW, aH);
    mImageControl = mPictureBox->PrepareControl(aId);
  }
  void Show() { mPictureBox->ShowControl(); }
  void Hide() { mPictureBox->HideControl(); }
  void Draw() { mPictureBox->DrawControl(); }
  INT32 GetWidth() const { return mWidth; }

  CPictureBoxBase* mPictureBox = nullptr;
  CTRL* mImageControl = nullptr;
  CControlGrafixWnd* mWindow;
  INT32 mXPos = 0, mYPos = 0, mWidth = 0, mHeight = 0, mID = 0;
  IMAGE_INDEX mImageIndex{};
};

#define ISSUE33_STANDIN_IMAGE(Name, Picture, W, H)                                  \
  class Name : public CImage {                                                        \
   public:                                                                            \
    using CImage::CImage;                                                             \
    void SetData(INT32 aX, INT32 aY, INT32 aId) {                                     \
      CImage::SetData(aX, aY, aId, Picture, W, H);                                    \
    }                                                                                 \
  };
ISSUE33_STANDIN_IMAGE(CSubArrow, BMP_IMG_QUICK_MENU_JUMPPOPUP_SUB_ARROW, 6, 11)
ISSUE33_STANDIN_IMAGE(C2ndLineBgImage, BMP_IMG_01_WIDGET_SETTING_WHEEL_BOX_01, 300, 22)
ISSUE33_STANDIN_IMAGE(CLockImage, BMP_IMG_ALBUM_ALBUM_LOCK, 17, 17)
ISSUE33_STANDIN_IMAGE(CRearMarkImage, BMP_IMG_CAMERA_OPTION_POPUP_CHECK, 20, 24)
ISSUE33_STANDIN_IMAGE(CBTVisibilityImage, BMP_IMG_01_WIDGET_ICON_BLUETOOTH_VISIBILITY, 15, 15)
ISSUE33_STANDIN_IMAGE(CDoNotPlayImage, BMP_IMG_01_WIDGET_ICON_DO_NOT_PLAY, 27, 23)
ISSUE33_STANDIN_IMAGE(CImageFolderImage, BMP_IMG_SETTING_MEMORY_ICON_IMAGE_S, 28, 24)
ISSUE33_STANDIN_IMAGE(CSoundFolderImage, BMP_IMG_SETTING_MEMORY_ICON_MUSIC_S, 28, 24)
ISSUE33_STANDIN_IMAGE(CVideoFolderImage, BMP_IMG_SETTING_MEMORY_ICON_VIDEO_S, 28, 24)
ISSUE33_STANDIN_IMAGE(COtherFolderImage, BMP_IMG_SETTING_MEMORY_ICON_OTHERFILES_S, 28, 24)
#undef ISSUE33_STANDIN_IMAGE

// A two-picture mark (check box or radio button) of 15 x 15.
class CStandInMark {
 public:
  CStandInMark(CControlGrafixWnd* aWnd, IMAGE_INDEX aOff, IMAGE_INDEX aOn)
      : mBox(aWnd), mOff(aOff), mOn(aOn) {}
  void SetData(INT32 aX, INT32 aY, INT32 aId) {
    mBox.SetData(mOff, aX, aY, 15, 15);
    mBox.PrepareControl(aId);
  }
  void Check() { Switch(mOn); }
  void UnCheck() { Switch(mOff); }
  void Show() {
    mBox.ShowControl();
    mBox.DrawControl();
  }
  void Hide() { mBox.HideControl(); }
  void Draw() { mBox.DrawControl(); }
  bool IsChecked() const { return mBox.mPicStruct.mImageIndex == mOn; }

 private:
  void Switch(IMAGE_INDEX aPicture) {
    mBox.ShowControl();
    mBox.mPicStruct.mImageIndex = aPicture;
    mBox.PrepareControl(mBox.mID);
    mBox.DrawControl();
  }
  CPictureBoxBase mBox;
  IMAGE_INDEX mOff, mOn;
};

class CCheckMark : public CStandInMark {
 public:
  explicit CCheckMark(CControlGrafixWnd* aWnd)
      : CStandInMark(aWnd, BMP_IMG_ALBUM_ICON_CHECKBOX_OFF, BMP_IMG_ALBUM_ICON_CHECKBOX_ON) {}
};

class CRadioMark : public CStandInMark {
 public:
  explicit CRadioMark(CControlGrafixWnd* aWnd)
      : CStandInMark(aWnd, BMP_IMG_SETTING_RADIO_OFF, BMP_IMG_SETTING_RADIO_ON) {}
};

// ---- STAND-IN: scroll indicator ----

struct CScrollStructBio {
  INT32 mUpArrowXPox, mUpArrowYPox, mDownArrowXPox, mDownArrowYPox;
};
enum ScrollState { ForeGround = 0, BackGround = 1 };

class CScrollBarBio {
 public:
  explicit CScrollBarBio(CControlGrafixWnd* aWnd) : mUp(aWnd), mDown(aWnd), mParentWnd(aWnd) {}
  void SetData(const CScrollStructBio& aStruct) {
    mScrollStruct = aStruct;
    mUp.DeletePictureBox();
    mDown.DeletePictureBox();
  }
  void PrepareControl() { Prepare(); }
  void ChangeState(ScrollState aState) {
    mState = aState;
    Prepare();
  }
  void ShowScrollBar() {
    mUp.ShowControl();
    mDown.ShowControl();
  }
  void HideScrollBar() {
    mUp.HideControl();
    mDown.HideControl();
  }
  void DrawControl() {
    mUp.DrawControl();
    mDown.DrawControl();
  }

  CScrollStructBio mScrollStruct{};
  ScrollState mState = ForeGround;

 private:
  void Prepare() {
    const bool back = mState == BackGround;
    mUp.SetData(back ? BMP_IMG_01_WIDGET_WIDGET_ARROW_UP_02 : BMP_IMG_01_WIDGET_WIDGET_ARROW_UP_01,
                mScrollStruct.mUpArrowXPox, mScrollStruct.mUpArrowYPox, 13, 7);
    mDown.SetData(
        back ? BMP_IMG_01_WIDGET_WIDGET_ARROW_DOWN_02 : BMP_IMG_01_WIDGET_WIDGET_ARROW_DOWN_01,
        mScrollStruct.mDownArrowXPox, mScrollStruct.mDownArrowYPox, 13, 7);
    mUp.PrepareControl(mUp.mID != 0 ? mUp.mID : StandInGetCTLID(mParentWnd));
    mDown.PrepareControl(mDown.mID != 0 ? mDown.mID : StandInGetCTLID(mParentWnd));
  }
  CPictureBoxBase mUp, mDown;
  CControlGrafixWnd* mParentWnd;
};

// ---- STAND-IN: sweeper (one step per gesture, no held repeats) ----

class MSweepObserver {
 public:
  virtual void SweepProc(INT16 aDirection) = 0;
  virtual ~MSweepObserver() = default;
};

class CSweeper {
 public:
  CSweeper(MSweepObserver* aObserver, CAsyncTimerContainer* aTContainer)
      : mObserver(aObserver), mTContainer(aTContainer) {}
  virtual ~CSweeper() = default;
  // Corner keys and vertical strip sweeps become the states 5 to 8.
  void SweepProcess(rsEvent* pEvent, bool /*bUseSweepSpeed*/) {
    INT16 state = 0;
    if (pEvent->eventType == tkeyClick) {
      switch (pEvent->eventButtons) {
        case EKEYLEFTUP: state = 7; break;
        case EKEYLEFTDOWN: state = 5; break;
        case EKEYRIGHTUP: state = 8; break;
        case EKEYRIGHTDOWN: state = 6; break;
        default: break;
      }
    } else if (pEvent->eventType == tkeySweep) {
      const bool down = pEvent->eventUser[1] == ESWEEPUP2DOWN;
      const bool up = pEvent->eventUser[1] == ESWEEPDOWN2UP;
      if (pEvent->eventButtons == ESWEEPONLEFT) state = down ? 5 : up ? 7 : 0;
      if (pEvent->eventButtons == ESWEEPONRIGHT) state = down ? 6 : up ? 8 : 0;
    }
    mCurrentSweepState = state;
    if (state != 0) mObserver->SweepProc(state);
  }
  STATUS StopTimer() { return NU_SUCCESS; }

  INT16 mCurrentSweepState = 0;
  MSweepObserver* mObserver;
  CAsyncTimerContainer* mTContainer;
};

// ---- STAND-IN: text labels (no cutting, no marquee) ----

class CLabel {
 public:
  explicit CLabel(CControlGrafixWnd* aWnd) : mParentWnd(aWnd) {}
  virtual ~CLabel() {
    if (mTextLabel != nullptr) CTRL_Delete_Control(mTextLabel, mParentWnd->mWindow);
  }
  void CreateLabel(const UNICHAR* aText, CRect aRect, INT32 aFocusedFore, INT32 aFocusedBack,
                   INT32 aNonFocusedFore, INT32 aNonFocusedBack, bool /*aAlwaysUpdate*/) {
    mRect = aRect;
    mFocusedForeColor = aFocusedFore;
    mFocusedBackColor = aFocusedBack;
    mNonFocusedForeColor = aNonFocusedFore;
    mNonFocusedBackColor = aNonFocusedBack;
    SetContext(aText != nullptr ? aText : u"");
    if (mTextLabel != nullptr) CTRL_Delete_Control(mTextLabel, mParentWnd->mWindow);
    mTextLabel = TK_Create_Control(mParentWnd->mWindow, LTEXT, nullptr, aRect.mXPos,
                                   aRect.mYPos, static_cast<INT32>(aRect.mWidth),
                                   static_cast<INT32>(aRect.mHeight), nullptr, inContent,
                                   StandInGetCTLID(mParentWnd));
    mTextLabel->data = mDisplayableText;
    mTextLabel->cAttrib |= CENTERED;
    SetFocus(false);
  }
  void SetContext(const UNICHAR* aText) {
    if (aText == nullptr) return;
    INT32 n = 0;
    for (; aText[n] != 0 && n < 255; ++n) mDisplayableText[n] = aText[n];
    mDisplayableText[n] = 0;
  }
  const UNICHAR* GetText() const { return mDisplayableText; }
  void SetColor(INT32 aFore, INT32 aBack) {
    if (mTextLabel == nullptr) return;
    mTextLabel->cFore = aFore;
    mTextLabel->cBack = aBack;
  }
  void SetFocus(bool aFocus) {
    mFocused = aFocus;
    if (aFocus) SetColor(mFocusedForeColor, mFocusedBackColor);
    else SetColor(mNonFocusedForeColor, mNonFocusedBackColor);
  }
  bool HasFocus() const { return mFocused; }
  void SetWidth(UINT32 aWidth) {
    mRect.mWidth = aWidth;
    if (mTextLabel == nullptr) return;
    mTextLabel->cRect.Xmax = mTextLabel->cRect.Xmin + static_cast<INT32>(aWidth);
    mTextLabel->hRect = mTextLabel->cRect;
  }
  void SetTextOffset(INT32 aLeft, INT32 aRight) {
    if (mTextLabel == nullptr) return;
    mTextLabel->textXOffset = static_cast<INT16>(aLeft);
    mTextLabel->textRXOffset = static_cast<INT16>(aRight);
  }
  void SetAttrib(fontRcd* aFont, INT32 aHAlign, INT32 aVAlign) {
    if (mTextLabel == nullptr) return;
    if (aFont != nullptr) mTextLabel->font = aFont;
    if (aHAlign >= 0) mTextLabel->hJustify = static_cast<INT16>(aHAlign);
    if (aVAlign >= 0) mTextLabel->vJustify = static_cast<INT16>(aVAlign);
  }
  void ShowControl() {
    if (mTextLabel != nullptr) mTextLabel->cAttrib &= ~HIDEATTR;
  }
  void HideControl() {
    if (mTextLabel != nullptr) mTextLabel->cAttrib |= HIDEATTR;
  }
  void DrawControl() {
    if (mTextLabel == nullptr) return;
    mParentWnd->SaveScrPort();
    TK_Draw_Control(mParentWnd->mWindow, mTextLabel);
    mParentWnd->RestoreScrPort();
  }
  void StopSlide() { mFocused = false; }

  CControlGrafixWnd* mParentWnd;
  CRect mRect;
  INT32 mFocusedForeColor = -1, mFocusedBackColor = -1;
  INT32 mNonFocusedForeColor = -1, mNonFocusedBackColor = -1;
  bool mFocused = false;
  CTRL* mTextLabel = nullptr;
  UNICHAR mDisplayableText[256] = {};
};

// ---- STAND-IN: thumbnail grid (the calls a list row makes on its sub grid) ----

enum GridDrawingType : UINT8 { EDeleteAdd1X3 = 5 };
class CGridModel;

class CGrid : public MControlProc {
 public:
  ~CGrid() override = default;
  KeyEventConsumed ControlProc(rsEvent*, INT32, INT32) override { return EKeyNotConsumed; }
  GridDrawingType GetDrawingType() const { return mDrawingType; }
  CGridModel* GetGridModel() { return nullptr; }
  UINT32 GetCurrentItemIndex() const { return 0; }
  UINT32 GetGridItemCount() const { return 0; }
  void SetFocus(UINT32) {}
  void InitGridItemDrawer(UINT32) {}
  void DrawGrid(bool) {}
  void RefreshGrid() {}
  void HideGrid() {}
  bool ScrollDown() { return false; }
  bool ScrollUp() { return false; }
  void ScrollFirst() {}
  void ScrollEnd() {}
  bool IsDownScrollable() const { return false; }
  bool IsUpScrollable() const { return false; }
  void ToggleMMCFileBTSelectionFront(bool) {}

  GridDrawingType mDrawingType = static_cast<GridDrawingType>(0);
};

// The grids' shared flag of the large list form.
inline bool gExpandedListGrid = false;

// ---- STAND-IN: the players' library window's deletion flag ----

// Set to 1 by the players' library window after it deleted a row; the next left step down
// reads and clears it.
inline UINT8 mDelete = 0;

// ---- STAND-IN: the short-sound player's entry (the multimedia engine) ----

inline void PcmPlayer_Play(IMAGE_INDEX /*aSound*/) {}
