// The page of a list box on screen: one row drawer per page row, the top and focused rows, the
// scroll arrows, the background of an open sub list and the check marks (drawing), and the
// moves: the left and right steps, the album wheel, the move-track reordering, the key table
// and the sweeper's steps (scrolling).

#pragma once

#include <vector>

#include "Apps/Common/Controls/inc/ListBoxItemDrawer.h"
#include "Apps/Common/Controls/inc/ListBoxModel.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/key_events.h"
#include "Apps/Common/inc/scroll_bar.h"
#include "Apps/Common/inc/sweeper.h"

class MListBoxObserver;
enum ListBoxEvent : int;

class CListBoxDrawer : public MSweepObserver, public MSoundProc {
 public:
  CListBoxDrawer(CControlGrafixWnd* aParentWnd, MListBoxObserver* aObserver,
                 CAsyncTimerContainer* aTContainer);
  ~CListBoxDrawer() override;
  CListBoxDrawer(const CListBoxDrawer&) = delete;
  CListBoxDrawer& operator=(const CListBoxDrawer&) = delete;

  // ---- Set-up and drawing ----
  void InitListBoxDrawer(CListBoxInfo* aListBoxInfo, CListBoxModel* aListBoxModel,
                         UINT32 aParentIndex);
  void ResetItemDrawers();
  void ChangeListBoxInfo(CListBoxInfo* aListBoxInfo) { mListBoxInfo = aListBoxInfo; }
  void DrawListBox(bool aUpdateFlag, bool bListUpdated, bool isExpanded, UINT32 prevTopIndex,
                   UINT32 prevFocusedIndex, UINT32 prevSubTopIndex, UINT32 prevSubFocusedIndex);
  void DrawListBoxItems();
  void DrawListBoxFrame();
  void ReDrawScroll(bool bChanged);
  void RefreshListBox();
  void HideListBoxItems();
  void ItemAdded(UINT32 aItemIndex);

  void SetFocus(UINT32 aIndex);
  void ScrollFirst();
  void ScrollEnd();

  UINT32 GetTopIndex() const { return mTopIndex; }
  UINT32 GetFocusedIndex() const { return mFocusedIndex; }
  UINT32 GetCurrentItemIndex() const { return mFocusedIndex; }
  bool IsUpScrollable() const { return mFocusedIndex != 0; }
  bool IsDownScrollable() const { return mFocusedIndex + 1 < Count(); }
  bool IsItemExpanded() const { return mItemExpanded; }
  bool IsSubGridShown() const;
  bool GetSelectMode() const { return mSelectMode; }
  bool GetSublistState() const { return mSublistChanged; }
  INT32 GetListOption() const { return mListOption; }
  bool IsMoveTrackMode() const { return mMoveTrackMode; }

  void SetSelectMode(bool b, INT32 aListOption) {
    mSelectMode = b;
    mListOption = aListOption;
  }
  void SetMoveTrackMode(bool b) { mMoveTrackMode = b; }
  void SetSublistState(bool b) { mSublistChanged = b; }
  void SetListBoxDrawerItemExpaned(bool isExpand) { mItemExpanded = isExpand; }

  void SelectItemFront(UINT32 aIndex, bool aSelect);
  void SelectCurrentItemFront(bool aSelect) { SelectItemFront(mFocusedIndex, aSelect); }
  void SelectAllItemsFront(bool aSelect);
  bool ToggleCurrentItemSelectionFront();
  void SelectItemFrontMMC(bool aSelect);
  void SelectItemRear(UINT32 aIndex, bool aSelect);
  void SelectCurrentItemRear(bool aSelect) { SelectItemRear(mFocusedIndex, aSelect); }

  void SetGrayList(INT32 aLine);
  void SetYPosition(UINT32 aYPos) { mListBoxOriginalRect.mYPos = static_cast<INT32>(aYPos); }
  void RestartDrawer();
  void StopSweeper() {
    if (mSweeper != nullptr) mSweeper->StopSweepping();
  }

  // ---- Moving ----
  void LeftScrollDown(bool aUpdateFlag);
  void LeftScrollUp(bool aUpdateFlag);
  void RightScrollDown(bool aUpdateFlag);
  void RightScrollUp(bool aUpdateFlag);
  void ScrollForListByAlbum(bool upScroll, bool aUpdateFlag);
  void SwapListBoxItems(UINT32 aFirst, UINT32 aSecond) {
    mListBoxModel->SwapListBoxItems(aFirst, aSecond);
  }
  void SwapListBoxItemsForLooping(UINT32 aOld, UINT32 aNew, BOOL isDownScroll) {
    mListBoxModel->SwapListBoxItemsForLooping(aOld, aNew, isDownScroll);
  }
  void MoveTrackForUpScroll();
  void MoveTrackForDownScroll();
  void SweepProc(INT16 aDirection) override;
  KeyEventConsumed HandleKeyEvent(rsEvent* aEvent);

  // The row drawers, in screen order (for the tests and the list box).
  const std::vector<CListBoxItemDrawer*>& ItemDrawers() const { return mListBoxItemDrawerVector; }
  CScrollBarBio* ScrollBar() const { return mScrollBar; }
  CPictureBoxBase* SubListBackground() const { return mpSubListBgImage; }

  CControlGrafixWnd* mParentWnd;
  MListBoxObserver* mObserver;
  CListBoxInfo* mListBoxInfo = nullptr;
  CListBoxModel* mListBoxModel = nullptr;
  std::vector<CListBoxItemDrawer*> mListBoxItemDrawerVector;
  UINT32 mTopIndex = 0;
  UINT32 mFocusedIndex = 0;
  UINT32 mDisplayBoundaryIndex = 0;
  CScrollBarBio* mScrollBar = nullptr;
  UINT32 mPrevScrollItemCount = 0;
  bool mItemExpanded = false;
  INT32 mParentIndex = -1;
  UINT32 mPrevTopIndex = 0;
  UINT32 mPrevFocusedIndex = 0;
  CRect mListBoxOriginalRect;
  UINT32 mPrevItemCount = 0;
  CPictureBoxBase* mpSubListBgImage = nullptr;
  CSweeper* mSweeper = nullptr;
  CAsyncTimerContainer* mTContainer;
  bool mContinueSweepping = true;
  bool mSublistChanged = false;
  bool mMoveTrackMode = false;
  bool mSelectMode = false;
  INT32 mListOption = 0;
  bool modListbyAlbumMainScroll = true;

 private:
  UINT32 Count() const { return mListBoxModel->GetNumberOfItems(); }
  UINT32 PerPage() const { return mListBoxInfo->mNumberOfItemsPerPage; }
  UINT32 RowHeight() const;
  ListBoxDrawingType Type() const { return mListBoxInfo->mDrawingType; }
  CListBoxItem* Row(UINT32 aIndex) const { return mListBoxModel->GetListBoxItem(aIndex); }
  CListBoxItemDrawer* Drawer(UINT32 aSlot) const;
  CListBoxItemDrawer* FocusedDrawer() const;
  CListBoxItemDrawer* OpenDrawer() const;
  CListBox* SubListOf(UINT32 aIndex) const;
  void CloseOpenRow();
  bool BeginLeftStep(bool aUpdateFlag, bool aDown);
  void MoveFocusWithinPage(CListBoxItemDrawer* aFrom, CListBoxItemDrawer* aTo, bool aDown);
  void EndLeftStep(bool aUpdateFlag, bool aSubGrid);
  bool StepInOpenSubList(CListBoxItemDrawer* aOpen, CListBox* aSub, bool aDown);
  bool StepInOpenSubGrid(CListBoxItemDrawer* aOpen, bool aDown);
  void DrawAlbumWheel();
  void FillAlbumWheel();
  void FillPageFrom(UINT32 aTop);
  void ScrollPage(bool aDown);
  void WrapAround(bool aToFirst);
  void NotifyStep(bool aWithData);
  void Notify(ListBoxEvent aEvent);
  struct FocusedRowData {
    INT32 child = -1;
    UNICHAR* text = nullptr;
    UNICHAR* additional = nullptr;
    INT32 cmd = -1;
    UINT32 id = 0;
  };
  FocusedRowData ReadFocusedRow(CListBoxItemDrawer* aDrawer);
  void CenterClick(rsEvent* aEvent);
  void Refresh(bool aUpdateFlag) {
    if (aUpdateFlag) RefreshListBox();
  }
};
