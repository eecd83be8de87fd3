// The row widgets: the small fixed pictures that list rows and grid items place beside their
// text. Each is a thin object over one picture box, which owns exactly one toolkit
// PICTURE_BOX control on the window; the widget fixes the picture, its size and its place.
// Visibility is the control's HIDEATTR; a mark's on/off state is its toggle's state.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/grid_model.h"
#include "Apps/Common/inc/picture_box.h"
#include "base/types.h"

class CCheckMark {
 public:
  explicit CCheckMark(CControlGrafixWnd* aWindow) : mWindow(aWindow) {}
  virtual ~CCheckMark() { delete mToggleBox; }
  CCheckMark(const CCheckMark&) = delete;
  CCheckMark& operator=(const CCheckMark&) = delete;

  // A mark of 15 x 15 at (aX, aY), off.
  void SetData(INT32 aX, INT32 aY, INT32 aID);
  // Both make the mark visible, then switch it and draw it.
  void Check();
  void UnCheck();
  void Show();
  // Leaves the screen as it is until the window is drawn again.
  void Hide();
  void Draw();

  CPictureBoxToggle* mToggleBox = nullptr;
  CTRL* mCheckMarkControl = nullptr;
  CControlGrafixWnd* mWindow;
  INT32 mXPos = 0;
  INT32 mYPos = 0;
  INT32 mID = 0;

 private:
  void CreateCheckMark();
};

class CRadioMark {
 public:
  explicit CRadioMark(CControlGrafixWnd* aWindow) : mWindow(aWindow) {}
  virtual ~CRadioMark() { delete mRadioToggleBox; }
  CRadioMark(const CRadioMark&) = delete;
  CRadioMark& operator=(const CRadioMark&) = delete;

  void SetData(INT32 aX, INT32 aY, INT32 aID);
  void Check();
  void UnCheck();
  void Show();
  // Draws the control at once, hidden or not.
  void Hide();
  void Draw();

  CPictureBoxToggle* mRadioToggleBox = nullptr;
  CTRL* mRadioMarkControl = nullptr;
  CControlGrafixWnd* mWindow;
  INT32 mXPos = 0;
  INT32 mYPos = 0;
  INT32 mID = 0;

 private:
  void CreateRadioMark();
};

// A single fixed picture; each icon kind below fixes which one and its size.
class CImage {
 public:
  explicit CImage(CControlGrafixWnd* aWindow) : mWindow(aWindow) {}
  virtual ~CImage() { delete mPictureBox; }
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // A later call prepares the same picture box (the same control) with the new values.
  void SetData(INT32 aX, INT32 aY, INT32 aID, IMAGE_INDEX aImage, INT32 aWidth, INT32 aHeight);
  void Show();
  void Hide();
  void Draw();
  INT32 GetWidth() const { return mWidth; }

  CPictureBoxBase* mPictureBox = nullptr;
  CTRL* mImageControl = nullptr;
  CControlGrafixWnd* mWindow;
  INT32 mXPos = 0;
  INT32 mYPos = 0;
  INT32 mWidth = 0;
  INT32 mHeight = 0;
  INT32 mID = 0;
  IMAGE_INDEX mImageIndex = kNoPicture;

 private:
  void CreateImage();
};

// The arrow of a row that opens a sub list.
class CSubArrow : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32 aX, INT32 aY, INT32 aID) {
    CImage::SetData(aX, aY, aID, BMP_IMG_QUICK_MENU_JUMPPOPUP_SUB_ARROW, 6, 11);
  }
};

// The box behind a row's second line.
class C2ndLineBgImage : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32 aX, INT32 aY, INT32 aID) {
    CImage::SetData(aX, aY, aID, BMP_IMG_01_WIDGET_SETTING_WHEEL_BOX_01, 300, 22);
  }
};

class CLockImage : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32 aX, INT32 aY, INT32 aID) {
    CImage::SetData(aX, aY, aID, BMP_IMG_ALBUM_ALBUM_LOCK, 17, 17);
  }
};

class CRearMarkImage : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32 aX, INT32 aY, INT32 aID) {
    CImage::SetData(aX, aY, aID, BMP_IMG_CAMERA_OPTION_POPUP_CHECK, 20, 24);
  }
};

class CBTVisibilityImage : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32 aX, INT32 aY, INT32 aID) {
    CImage::SetData(aX, aY, aID, BMP_IMG_01_WIDGET_ICON_BLUETOOTH_VISIBILITY, 15, 15);
  }
};

class CDoNotPlayImage : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32 aX, INT32 aY, INT32 aID) {
    CImage::SetData(aX, aY, aID, BMP_IMG_01_WIDGET_ICON_DO_NOT_PLAY, 27, 23);
  }
};

class CImageFolderImage : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32 aX, INT32 aY, INT32 aID) {
    CImage::SetData(aX, aY, aID, BMP_IMG_SETTING_MEMORY_ICON_IMAGE_S, 28, 24);
  }
};

class CSoundFolderImage : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32 aX, INT32 aY, INT32 aID) {
    CImage::SetData(aX, aY, aID, BMP_IMG_SETTING_MEMORY_ICON_MUSIC_S, 28, 24);
  }
};

class CVideoFolderImage : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32 aX, INT32 aY, INT32 aID) {
    CImage::SetData(aX, aY, aID, BMP_IMG_SETTING_MEMORY_ICON_VIDEO_S, 28, 24);
  }
};

class COtherFolderImage : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32 aX, INT32 aY, INT32 aID) {
    CImage::SetData(aX, aY, aID, BMP_IMG_SETTING_MEMORY_ICON_OTHERFILES_S, 28, 24);
  }
};

// A plain folder shows no picture: no control is made.
class CFolderImage : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32, INT32, INT32) {}
};

// The film-frame overlay over a video thumbnail, sized to the grid's cell in force.
class CVideoIndicator : public CImage {
 public:
  using CImage::CImage;
  void SetData(INT32 aX, INT32 aY, INT32 aID, GridDrawingType aType, bool aFocused);
};
