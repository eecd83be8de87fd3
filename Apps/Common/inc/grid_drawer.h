// The thumbnail grid's drawing, focus and selection: one cell drawer per cell of a page placed
// by the layout, each item's thumbnail (or a sand-timer placeholder while it is being made), the
// focused item enlarged in a coloured frame with its status icons, the list frame and the hint
// icons of the rotated embedded album; and the moves of the focus (paged scrolling a row at a
// time, the strips around their fixed middle focus), the keys and the marks.
//
// Drawing goes into the owner window's off-screen port; the grid area reaches the screen only
// where RefreshGrid is called.

#pragma once

#include <vector>

#include "Apps/Common/inc/grid_model.h"
#include "Apps/Common/inc/command_bar.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/key_events.h"
#include "Apps/Common/inc/label.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/row_widgets.h"
#include "Apps/Common/inc/scroll_bar.h"
#include "UIFramework/inc/sound_proc.h"

struct _CGridItemDrawerInfo {
  INT32 mItemWidth, mItemHeight;  // the cell size in force
  UINT32 mNonFocusedBgColor;      // 0x0020
  UINT32 mFocusedBgColor;         // 0xEFEB
  GridDrawingType mDrawingType;
  UINT32 mFocusLine;
};
typedef _CGridItemDrawerInfo CGridItemDrawerInfo;

// Placeholders and status icons come from the resource image; null when it has none.
image* GridBmpImage(UINT32 aIndex);

// The "All" text over the select-all item, as its cell and the focus show it: white, on
// nothing, in the large font the language allows.
CLabel* MakeAllLabel(CControlGrafixWnd* aWnd, const CRect& aRect);

// One cell of a page.
class CGridItemDrawer {
 public:
  explicit CGridItemDrawer(CControlGrafixWnd* aParentWnd);
  virtual ~CGridItemDrawer();
  CGridItemDrawer(const CGridItemDrawer&) = delete;
  CGridItemDrawer& operator=(const CGridItemDrawer&) = delete;

  void InitItemDrawer(UINT32 aX, UINT32 aY, const CGridItemDrawerInfo& aInfo);
  // Takes the item now on the cell and prepares its controls.
  void SetData(CGridItem* aItem);
  void ShowItem(bool aUpdate);
  void HideItem();
  // A non-zero width replaces the cell width.
  void SetPosition(UINT32 aX, UINT32 aY, UINT32 aWidth);
  void SelectFront(bool aSelect);
  void DeleteThumbnailControl();
  // Deletes the thumbnail control and drops the item, whose pictures are about to go.
  void ForgetItem();

  // The picture the cell shows: the item's own of the size in force, or a placeholder.
  image* CellPicture() const;
  bool HasPicture() const { return CellPicture() != nullptr; }
  CGridItem* Item() const { return mGridItem; }
  UINT32 ThumbnailControlID() const { return mThumbnailControlID; }
  UINT32 CheckMarkID() const { return mCheckMarkID; }
  UINT32 VideoIndicatorID() const { return mVideoIndicatorID; }
  bool IsShown() const { return mItemShown; }

  CControlGrafixWnd* mParentWnd;
  CGridItemDrawerInfo mItemDrawerInfo{};
  CGridItem* mGridItem = nullptr;
  UINT32 mXPos = 0, mYPos = 0;
  CTRL* mThumbnailControl = nullptr;
  UINT32 mThumbnailControlID;
  CCheckMark* mCheckMark = nullptr;
  UINT32 mCheckMarkID;
  CVideoIndicator* mVideoIndicator = nullptr;
  UINT32 mVideoIndicatorID;
  CLabel* mAllLabel = nullptr;

 private:
  void PrepareControl();
  bool mItemShown = false;
};

class CGrid;

class CGridDrawer : public MSoundProc {
 public:
  CGridDrawer(CControlGrafixWnd* aParentWnd, CGrid* aGrid, MGridItemChangeObserver* aObserver);
  ~CGridDrawer() override;
  CGridDrawer(const CGridDrawer&) = delete;
  CGridDrawer& operator=(const CGridDrawer&) = delete;

  // ---- Drawing ----
  void InitGridDrawer(CGridInfo* aInfo, CGridModel* aModel);
  // With aCreate the cell drawers are made anew; otherwise only placed for the size in force.
  void InitGridItemDrawer(bool aCreate);
  void DrawGrid();
  // Focus on item 0, the top of the first page (the strips show the last item above it).
  void RestartDrawer();
  // Pushes the grid area to the screen while drawing is live and the window is in front.
  void RefreshGrid();
  void ItemAdded(UINT32 aIndex, bool aUpdate) { DrawGridItem(aIndex, aUpdate); }
  void DrawGridItem(UINT32 aIndex, bool aUpdate);
  void ThumbnailAdded(UINT32 aIndex);
  void HideGridItems();
  void DrawFocus(INT32 aIndex, bool aFocus);
  void DrawIcon();
  void HideIcon();
  void DeleteThumbnails(UINT32 aFirst, UINT32 aLast);
  // Deletes the focus picture and the thumbnail controls of the three strip slots, before an
  // item is removed without redraw.
  void DeleteThumbnailControl(UINT32 aIndex);
  // Deletes the focus picture and every cell's thumbnail control, and the cells forget their
  // items, before a paged grid removes an item without redraw: the removed item's pictures are
  // freed with it, and the window may be painted again before the grid is redrawn.
  void DeleteItemControls();

  // ---- Navigation and selection ----
  void ScrollDown();
  void ScrollUp();
  bool ScrollEnd() { return true; }
  bool ScrollFirst() { return true; }
  void SetFocus(INT32 aIndex);
  KeyEventConsumed HandleKeyEvent(rsEvent* aEvent, INT32 aCommand);
  void SelectItemFront(UINT32 aIndex, bool aSelect);
  void SelectCurrentItemFront(bool aSelect);
  bool ToggleCurrentItemSelectionFront();
  bool ToggleAllItemSelectionFront(BOOL aSkip);
  void ToggleMMCFileBTSelectionFront(bool aCheck);
  void SelectItemBTFront(UINT32 aIndex, bool aSelect);
  void SelectCurrentItemBTFront(bool aSelect, INT32 aIndex);
  bool ToggleCurrentItemBTSelectionFront(bool aUpdate, INT32 aIndex);
  void SelectItemLockFront(UINT32 aIndex, bool aSelect);
  void SelectCurrentItemLockFront(bool aSelect, INT32 aIndex);
  bool ToggleCurrentItemLockSelectionFront(bool aUpdate, INT32 aIndex);
  void GetParentChildIndex(INT32* aIndex) const { *aIndex = mFocusedIndex; }

  // ---- Geometry of the layout in force ----
  // The cell origin of column aColumn and row aRow of the page (strip: slot aRow).
  point CellPosition(UINT32 aColumn, UINT32 aRow) const;
  // The top-left corner of the enlarged focus picture when aIndex is focused.
  point FocusPosition(INT32 aIndex) const;
  // Where the Bluetooth-visibility icon of the focused item goes; the lock icon is 20 to its right.
  point StatusIconPosition(INT32 aIndex) const;
  // Where the focused item's check mark goes.
  point CheckMarkPosition(INT32 aIndex) const;
  // The cell that shows a visible item.
  UINT32 CellOf(INT32 aIndex) const;
  bool IsVisible(INT32 aIndex);
  UINT32 CellWidth() const;
  UINT32 CellHeight() const;
  UINT32 FocusWidth() const;
  UINT32 FocusHeight() const;
  bool IsRotatedEmbedded() const;

  void SetCommandType(CmdBarType aCmdBarType) { mCmdBarType = aCmdBarType; }
  INT32 TopIndex() const { return mTopIndex; }
  INT32 FocusedIndex() const { return mFocusedIndex; }
  void SetTopIndex(INT32 aTop) { mTopIndex = aTop; }
  void SetFocusedIndex(INT32 aFocus) { mFocusedIndex = aFocus; }
  bool IsUpdating() const { return mUpdateGrid; }
  // The focus picture's control id, and the four bars' (top, bottom, left, right).
  UINT32 FocusImageControlID() const { return mFocusImageControlID; }
  const UINT32* FocusBarIDs() const { return mFocusBarID; }
  UINT32 BTImageID() const { return mBTImageID; }
  UINT32 CheckMarkID() const { return mCheckMarkID; }
  UINT32 VideoIndicatorID() const { return mVideoIndicatorID; }
  CLabel* FocusAllLabel() const { return mFocusAllLabel; }
  CCommandBar* CommandBar() const { return mCmdBar; }
  CScrollBarBio* ScrollBar() const { return mScrollBar; }
  CScrollBarBio* ListScrollBar() const { return mListScrollBar; }
  UINT32 LockImageID() const { return mLockImageID; }
  CGridItemDrawer* ItemDrawer(UINT32 aCell) const {
    return aCell < mGridItemDrawerVector.size() ? mGridItemDrawerVector[aCell] : nullptr;
  }

  CControlGrafixWnd* mParentWnd;
  CGrid* mGrid;
  MGridItemChangeObserver* mGridItemChaneObserver;
  CGridModel* mGridModel = nullptr;
  std::vector<CGridItemDrawer*> mGridItemDrawerVector;
  CGridInfo* mGridInfo = nullptr;
  UINT32 mDisplayBoundaryIndex = 0;
  INT32 mTopIndex = 0;
  INT32 mFocusedIndex = 0;
  bool mFilmStripRefresh = false;
  bool mUpdateGrid = true;
  CScrollBarBio* mScrollBar = nullptr;
  CScrollBarBio* mListScrollBar = nullptr;
  CPictureBoxBase* mNonExpandedBG = nullptr;
  CPictureBoxBase* mExpandedBG = nullptr;
  CCheckMark* mCheckMark = nullptr;
  CVideoIndicator* mVideoIndicator = nullptr;
  CPictureBoxBase* mBTImage = nullptr;
  CPictureBoxBase* mLockImage = nullptr;
  CPictureBoxBase* mHintIcon[4] = {nullptr, nullptr, nullptr, nullptr};
  CLabel* mFocusAllLabel = nullptr;
  CCommandBar* mCmdBar = nullptr;

 private:
  GridDrawingType Type() const { return mGridInfo->mDrawingType; }
  UINT32 Columns() const { return mGridInfo->mNumberOfWidthItems; }
  UINT32 PerPage() const { return mGridInfo->mNumberOfItemsPerPage; }
  INT32 Count() const { return static_cast<INT32>(mGridModel->GetNumberOfItems()); }
  bool Asynch() const;
  image* FocusPicture(const CGridItem* aItem) const;
  void HideFocus();
  void ShowControl(UINT32 aId, bool aShow);
  void DeleteControl(UINT32 aId);
  CTRL* MakePicture(UINT32 aId, image* aPicture, INT32 aX, INT32 aY, INT32 aW, INT32 aH);
  void DrawScrollBar();
  void DrawCommandBar();
  void DrawFocusMarks(INT32 aIndex, const CGridItem* aItem, point aCorner);
  void DrawFocusBars(INT32 aX, INT32 aY);
  void DrawStatusIcons(INT32 aIndex, const CGridItem* aItem);
  void DrawGridItems();
  void DrawGridFrame();
  void DrawPagedItems();
  void DrawStripItems();
  void ScrollDownInCenterFocus();
  void ScrollUpInCenterFocus();
  void ScrollInCenterFocus(bool aDown);
  void AskOwner(INT32 aIndex, bool aChecked);
  void FinishScroll();
  void TellItemChanged();
  void Select();
  void AskFor(UINT32 aStart, UINT32 aEnd, UINT32 aCount);
  bool ToggleMark(INT32 aIndex, UINT32 aBit, bool CGridItem::*aMark, bool aUpdate);

  UINT32 mFocusImageControlID;
  UINT32 mFocusBarID[4];
  UINT32 mBTImageID;
  UINT32 mLockImageID;
  UINT32 mNonExpandedBGID;
  UINT32 mExpandedBGID;
  UINT32 mCheckMarkID;
  UINT32 mVideoIndicatorID;
  UINT32 mHintIconID[4] = {0, 0, 0, 0};
  CmdBarType mCmdBarType = ECmdNone;
};

// Set by the camera while its own dialog covers the grid: the page is drawn but not pushed to
// the screen.
extern bool gCheckDrawGrid;
