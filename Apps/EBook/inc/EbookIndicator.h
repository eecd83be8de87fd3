// The viewer's indicators over the page: the sweep hints and the mode icon at the bottom, the
// pan arrows, the zoom bar, the capture icon, the document's name at the top and its page
// number at the top right. They are controls of the documents window; this object makes,
// shows and hides them in the three views (normal, zoom, screen capture) and shows a pressed
// picture while a key or sweep acts. The documents window decides when.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/label.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/spin_control.h"
#include "base/types.h"

enum EBookIndicator : UINT16 {
  ENormalModeIndicator = 1,
  ESweepIndicator = 2,
  EZoomInIndicator = 4,
  EZoomOutIndicator = 8,
  EArrowIndicator = 16,
  EZoomLevelIndicator = 32,
  EZoomModeIndicator = 64,
  ETitleAndSoftBarIndicator = 256,
  EFileNameIndicator = 512,
  EPageNumIndicator = 1024,
  ECaptureIndicator = 2048,
  ESavedIndicator = 4096,
};

enum EBookKeyEvent : UINT8 {
  ELeftClickKeyEvent = 0,
  ERightClickKeyEvent = 1,
  ELeftSweepKeyEvent = 2,
  ERightSweepKeyEvent = 3,
  EUpSweepKeyEvent = 4,
  EDownSweepKeyEvent = 5,
};

enum EbookIndicatorHideType : UINT8 {
  INDICATOR_ALL = 0,
  INDICATOR_ZOOMARROW = 1,
  INDICATOR_ZOOM = 2,
  INDICATOR_ARROW = 3,
  INDICATOR_EXCEPTZOOM = 4,
  INDICATOR_EXCEPTPAGENUM = 5,
  INDICATOR_RENAMEFILE = 6,
  INDICATOR_SCREENCAPTURE_SAVED = 7,
  INDICATOR_NAME_AND_PAGE = 8,
  INDICATOR_EXCEPT_NAME_AND_PAGE = 9,
};

enum EbookZoomState : UINT8 { ZOOMIN = 0, ZOOMOUT = 1, ZOOMCURRENTVALUE = 2, ZOOMINIT = 3 };

class CEbookIndicator : public CControlGrafixWnd {
 public:
  explicit CEbookIndicator(CControlGrafixWnd* aParentWnd);
  ~CEbookIndicator() override;

  void ShowIndicator_NormalMode(UINT8 aShowType);
  void HideIndicator_NormalMode(UINT8 aHideType);
  void ShowIndicator_ZoomMode(UINT8 aShowType);
  void HideIndicator_ZoomMode(UINT8 aHideType);
  void ShowIndicator_ScreenCaptureMode(UINT8 aShowType);
  void HideIndicator_ScreenCaptureMode(UINT8 aHideType);
  void Indicator_MoveZoomBar(UINT8 aZoomInOut, UINT8 aCurrentZoomLevel);
  void ShowIndicator_KeyEvent(UINT8 aKeyType);
  void HideIndicator_KeyEvent(UINT8 aKeyType);
  void Parser_FileName(const UNICHAR* aFilePath);
  void UpdatePageNumber(UINT32 aCurrentPage, UINT32 aTotalPage);
  void ShowPageNumber();
  void ShutdownIndicator();

  UINT16 GetIndicatorType() const { return mIndicatorType; }
  const UNICHAR* GetFileName() const { return mNameBuf; }
  const UNICHAR* GetCurrentPageText() const { return mCurrentPageBuf; }
  const UNICHAR* GetTotalPageText() const { return mTotalPageBuf; }
  UINT8 GetCurrentPageWidth() const { return mPixelSizeofCurrentPage; }
  UINT8 GetTotalPageWidth() const { return mPixelSizeofTotalPage; }
  // The page labels' rectangles as they are drawn (for the window's tests and updates).
  CRect CurrentPageRect() const;
  CRect TotalPageRect() const;
  CSpinControl* GetZoomLevelIndicator() const { return mZoomLevelIndicator; }

 private:
  void Show(CPictureBoxBase*& aBox, IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aW, INT32 aH);
  static void Hide(CPictureBoxBase* aBox);
  void ShowArrows();
  void HideArrows();
  void NewZoomBar(INT32 aValue);
  void HideZoomBar();
  void DeleteControls();

  CControlGrafixWnd* mParentWnd;
  CPictureBoxBase* mSweepLeftIndicator = nullptr;
  CPictureBoxBase* mSweepRightIndicator = nullptr;
  CPictureBoxBase* mZoomModeIndicator = nullptr;
  CPictureBoxBase* mNormalModeIndicator = nullptr;
  CPictureBoxBase* mLeftArrowIndicator = nullptr;
  CPictureBoxBase* mRightArrowIndicator = nullptr;
  CPictureBoxBase* mUpArrowIndicator = nullptr;
  CPictureBoxBase* mDownArrowIndicator = nullptr;
  CPictureBoxBase* mScreenCaptureIndicator = nullptr;
  CPictureBoxBase* mModeSwitchIndicator = nullptr;
  CPictureBoxBase* mSweepLeftClickIndicator = nullptr;
  CPictureBoxBase* mSweepRightClickIndicator = nullptr;
  CPictureBoxBase* mLeftArrowClickIndicator = nullptr;
  CPictureBoxBase* mRightArrowClickIndicator = nullptr;
  CPictureBoxBase* mUpArrowClickIndicator = nullptr;
  CPictureBoxBase* mDownArrowClickIndicator = nullptr;
  COutLineLabel* mFileName = nullptr;
  COutLineLabel* mCurrentPage = nullptr;
  COutLineLabel* mTotalPage = nullptr;
  UINT16 mIndicatorType = 0;
  UNICHAR* mNameBuf;
  UNICHAR* mCurrentPageBuf;
  UNICHAR* mTotalPageBuf;
  UINT8 mPixelSizeofCurrentPage = 0;
  UINT8 mPixelSizeofTotalPage = 0;
  CSpinControl* mZoomLevelIndicator = nullptr;
};
