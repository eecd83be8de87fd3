// The thumbnail grid as a control: the owner window registers it among its controls, so keys
// and sweeps reach it through ControlProc, and drives it by plain calls (fill, draw, focus,
// select, remove). The grid owns its item model and its drawing. CGridSynch takes finished
// thumbnails with every item (the camera's screens); CGridAsynch has a thumbnail generator make
// them in the background for the page on screen, and draws each as it arrives (the album).
//
// The grid has no lock of its own: every entry runs under the UI lock.

#pragma once

#include "Apps/Common/inc/grid_drawer.h"
#include "Apps/Common/inc/grid_model.h"
#include "Apps/Common/inc/ThumbnailGenerator.h"

class CGrid : public MControlProc, public MGridDrawerObserver {
 public:
  CGrid(CControlGrafixWnd* aParentWnd, MGridItemChangeObserver* aObserver);
  ~CGrid() override;
  CGrid(const CGrid&) = delete;
  CGrid& operator=(const CGrid&) = delete;

  // While the asynchronous grid's generator decodes, every event is refused, so that nothing
  // moves between the start and the end of one item's decode.
  KeyEventConsumed ControlProc(rsEvent* aEvent, INT32 aCommand, INT32 aResult) override;

  // Copies the record, forces its layout, and makes an empty model and a new drawing (an
  // existing model is deleted with its items).
  void InitGrid(const CGridInfo& aInfo, UINT8 aShotMode);
  // A list row switches its sub grid's size: with aDeleteThumbnails the pictures made for the
  // other size are freed first; the cells are placed anew.
  void InitGridItemDrawer(bool aDeleteThumbnails);

  // The grid's own copy of the caller's record; the path and heap pictures now belong to it.
  virtual UINT32 AddItem(const CGridItem& aItem);
  virtual void DrawGrid() = 0;
  virtual void RemoveItem(UINT32 aIndex, bool aRefresh, bool aKeepFocus) = 0;
  virtual TGState GetTGState() = 0;
  virtual void DeleteTG() = 0;
  virtual void FrameLoadComplete() = 0;
  virtual bool IsAsynch() = 0;
  virtual void StopThumnailCreating() = 0;
  void ScreenUpdate(UINT32, UINT32, UINT32) override {}
  void GridKeyClicked(INT32) override {}

  void SetFocus(UINT32 aIndex);
  void RefreshGrid();
  void HideGrid();
  void HideIcon();
  void SetCommandType(CmdBarType aCmdBarType);

  INT32 GetCurrentItemIndex() const;
  UINT32 GetNumberOfItems() const;
  UINT32 GetNumberOfImageItems() const;
  CGridModel* GetModel() const { return mGridModel; }
  CGridDrawer* GetDrawer() const { return mGridDrawer; }
  const CGridInfo& GetGridInfo() const { return mGridInfo; }
  CGridItemVector GetFrontSelectedItemVector() const;
  CGridItemVector GetFrontAndBTSelectChangedItemVector() const;
  CGridItemVector GetAllItemsVector() const;
  UINT32 GetFrontSelectedItemCount() const;
  CItemIndexVector GetFrontSelectedItemIndexVector() const;
  virtual BOOL FinishMakeThumbnail() { return TRUE; }
  bool IsDownScrollable() const { return true; }  // the grid wraps
  bool IsUpScrollable() const { return true; }

  bool ToggleBT(bool aUpdate, INT32 aIndex);
  bool ToggleLock(bool aUpdate, INT32 aIndex);
  void ToggleToBT(UINT32 aIndex, bool aEnable);
  bool ToggleAllItemSelectionFront(bool aSkip);
  void ToggleMMCFileBTSelectionFront(bool aCheck);

  void ScrollDown();
  void ScrollUp();
  bool ScrollEnd() { return true; }
  bool ScrollFirst() { return true; }

  CControlGrafixWnd* mParentWnd;
  CGridModel* mGridModel = nullptr;
  CGridDrawer* mGridDrawer = nullptr;
  CGridInfo mGridInfo{};
  bool mIsGridHidden = false;
  bool mDisibleUpdate = false;
  CThumbnailGenerator* mThumbnailGenerator = nullptr;
  MGridItemChangeObserver* mGridItemChaneObserver;

 protected:
  // The drawing starts over on item 0 and shows the first page.
  void RestartAndDraw();
  // Paged layouts: both kinds remove alike.
  void RemovePagedItem(UINT32 aIndex, bool aRefresh, bool aKeepFocus);
  bool HasSelectAllItem() const { return mGridInfo.mDrawingType != EDeleteAdd1X3; }
};

class CGridSynch : public CGrid {
 public:
  CGridSynch(CControlGrafixWnd* aParentWnd, MGridItemChangeObserver* aObserver);
  ~CGridSynch() override;

  void DrawGrid() override { RestartAndDraw(); }
  void RemoveItem(UINT32 aIndex, bool aRefresh, bool aKeepFocus) override {
    RemovePagedItem(aIndex, aRefresh, aKeepFocus);
  }
  TGState GetTGState() override { return ETGNotActive; }
  void DeleteTG() override {}
  void FrameLoadComplete() override {}
  bool IsAsynch() override { return false; }
  void StopThumnailCreating() override {}
};

class CGridAsynch : public CGrid, public MThumbnailGeneratorObserver {
 public:
  CGridAsynch(CControlGrafixWnd* aParentWnd, MGridItemChangeObserver* aObserver,
              CImageHandler* aImageHandler, MCommandProcA* aCmdProc);
  ~CGridAsynch() override;

  void DrawGrid() override;
  void RemoveItem(UINT32 aIndex, bool aRefresh, bool aKeepFocus) override;
  TGState GetTGState() override;
  void DeleteTG() override;
  void FrameLoadComplete() override;
  bool IsAsynch() override { return true; }
  void StopThumnailCreating() override;
  void ScreenUpdate(UINT32 aStart, UINT32 aEnd, UINT32 aCount) override;
  void CreateComplete(UINT32 aIndex) override;
  BOOL FinishMakeThumbnail() override;

  CImageHandler* mImageHandler;
  MCommandProcA* mCmdProc;

 private:
  void StartFirstPage();
  void RemoveStripItem(UINT32 aIndex, bool aRefresh);
};
