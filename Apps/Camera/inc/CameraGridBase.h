// The thumbnail grid the camera's windows share: the post-capture window saves a series into
// it (each picture written, entered in the album and shown as a thumbnail), and the frame
// picker shows the frame or mosaic patterns of the resource image in it. It owns the grid
// control, the soft-key bar under it and the full-screen frame overlays of a frame shot.

#pragma once

#include "Apps/Common/inc/command_bar.h"
#include "Apps/Common/inc/grid.h"
#include "Apps/Common/inc/grid_model.h"
#include "Apps/Common/inc/picture_box.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "base/types.h"

class CCameraPostExpWnd;
class CControlGrafixWnd;
class CAsyncTimerContainer;
class CImageHandler;

enum GridStatus : UINT8 {
  EGRIDNONE = 0,
  EGRIDBACK = 1,
  EGRIDCENTER = 2,
  EHIDEGRID = 3,
  EUNHIDEGRID = 4,
  EOPTIONGRID = 5,
};

enum MultiGridDeleteMode : UINT8 { ENoDeleteMode = 0, ESelected = 1, EMultiple = 2, EAll = 3 };


// 1 when the last series stopped saving at a picture that could not be written.
extern UINT8 gCameraReadError;

class CGridBase : public MGridItemChangeObserver {
 public:
  CGridBase() = default;
  virtual ~CGridBase();
  CGridBase(const CGridBase&) = delete;
  CGridBase& operator=(const CGridBase&) = delete;

  void ItemChanged(UNICHAR*, UINT8) override {}
  void SelectCheckBoxForViewByDefault(INT32, bool) override {}
  void SelectCheckBoxForViewByList(INT32, bool, CGridDrawer*) override {}

  void InitGridWnd(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer, BOOL aRedraw,
                   MultiGridDeleteMode aDeleteMode, UINT8 aShotMode);
  // Shot modes 0 and 1 add aCount frame or mosaic patterns; shot mode 2 saves a series of
  // aCount pictures (stopping at the first that cannot be written) and adds each saved one.
  // Shot mode 2 with the delete mode EMultiple shows the pictures of aSource again, decoded
  // from their files, with check boxes (SetGridModel).
  void PrepareGridWnd(UINT8 aShotMode, CGridModel* aSource, UINT8 aCount);
  // The multiple-delete grid: the select-all item, then every picture of aSource, all checked.
  void SetGridModel(CGridModel* aSource, UINT8 aMode);
  void DrawCamGrid();
  void DrawSelectedFrame(CControlGrafixWnd* aWnd, UINT32 aFrameNumber, UINT8 aFirst);
  void DeleteGridPic();
  void DeleteGrid();
  UINT32 GetNumberOfItems() const;
  UINT8 IsHidden() const { return mGridHide; }
  void SetGridStatus(GridStatus aStatus) { mGridHide = aStatus; }
  void GetPostWnd(CCameraPostExpWnd* aPostWnd) { mPostWnd = aPostWnd; }
  CGrid* Grid() const { return mGrid; }
  CGridModel* GetGridModel() const { return mGrid != nullptr ? mGrid->GetModel() : nullptr; }
  INT32 GetSelectedITem() const { return mGrid != nullptr ? mGrid->GetCurrentItemIndex() : -1; }
  UINT32 GetFrontSelectedItemCount() const { return mGrid != nullptr ? mGrid->GetFrontSelectedItemCount() : 0; }
  void RefreshGrid() {
    if (mGrid != nullptr) mGrid->RefreshGrid();
  }
  // The place in the series of the grid position aPosition (positions 0 to 14).
  INT32 GetSelectedIndexOrg(UINT32 aPosition) const;
  void SetFocus(UINT32 aIndex) {
    if (mGrid != nullptr && aIndex < mGrid->GetNumberOfItems()) mGrid->SetFocus(aIndex);
  }
  CCommandBar* CmdBar() const { return mCmdBar; }
  CPictureBoxBase* FramePicture() const { return mFramePic; }

 protected:
  // While the keypad is open the grid's soft keys give way to the keypad's bar, aKeypadBar,
  // made on first use on aWnd in aLayout; once it closes the grid's own come back.
  void ShowKeypadSoftKeys(CControlGrafixWnd* aWnd, CCommandBar*& aKeypadBar, CmdBarType aLayout, BOOL aKeypad);

  CGrid* mGrid = nullptr;
  CCommandBar* mCmdBar = nullptr;
  CPictureBoxBase* mFramePic = nullptr;
  CPictureBoxBase* mFramePic1 = nullptr;
  CGridModel* mGridModel = nullptr;
  UINT8 mGridHide = EHIDEGRID;
  UINT32 mGridID = 0;
  UINT32 ControlID = 0, ControlID1 = 0;
  UINT8 mGridDeleteMode = ENoDeleteMode;
  CCameraPostExpWnd* mPostWnd = nullptr;
  INT32 mIndexOrg[15] = {};
  CControlGrafixWnd* mParentWnd = nullptr;
  CAsyncTimerContainer* mTContainer = nullptr;
  CImageHandler* mImageHandler = nullptr;
};
