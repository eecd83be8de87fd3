// The thumbnail grid's moves and marks: paged scrolling a row at a time with wrap, the strips
// round their fixed middle focus, jumps, keys, checks and the Bluetooth-visibility and lock
// marks. Every move tells the owner, frees the thumbnails of what left the screen and asks the
// grid for what came in, so an asynchronous grid keeps thumbnails only for what is shown.

#include <algorithm>

#include "Apps/Common/inc/grid.h"
#include "Apps/Common/inc/grid_drawer.h"
#include "base/DBGUTL/debug.h"

namespace {

// Owner commands that stand for keys.
constexpr INT32 kCommandScrollDown = 1000;
constexpr INT32 kCommandScrollUp = 1001;
constexpr INT32 kCommandSelect = 1002;

}  // namespace

void CGridDrawer::AskFor(UINT32 aStart, UINT32 aEnd, UINT32 aCount) {
  if (mGrid != nullptr) mGrid->ScreenUpdate(aStart, aEnd, aCount);
}

void CGridDrawer::TellItemChanged() {
  if (mGridItemChaneObserver == nullptr) return;
  CGridItem* item = mGridModel->GetGridItem(mGridModel->GetCurrentItemIndex());
  if (item != nullptr) mGridItemChaneObserver->ItemChanged(item->mImagePath, item->mFileType);
}

void CGridDrawer::FinishScroll() {
  DrawGrid();
  mGridModel->SetCurrentItemIndex(mFocusedIndex);
  if (mFilmStripRefresh) TellItemChanged();
}

// ---- Paged layouts ----

void CGridDrawer::ScrollDown() {
  if (Count() == 0) return;
  if (IsStripLayout(Type())) {
    ScrollDownInCenterFocus();
    return;
  }
  mParentWnd->SaveScrPort();
  const INT32 columns = static_cast<INT32>(Columns());
  const INT32 per_page = static_cast<INT32>(PerPage());
  const INT32 row = mFocusedIndex / columns;
  const INT32 last_row = mTopIndex / columns + static_cast<INT32>(mGridInfo->mNumberOfHeightItems) - 1;
  if (mFocusedIndex != Count() - 1) {
    DrawFocus(mFocusedIndex, false);
    ++mFocusedIndex;
    if (row == last_row && mFocusedIndex / columns > row) {
      mTopIndex += columns;
      mFocusedIndex = std::min(mFocusedIndex, Count() - 1);
      if (Asynch()) {
        DeleteThumbnails(static_cast<UINT32>(mTopIndex - columns), static_cast<UINT32>(mTopIndex - 1));
        AskFor(static_cast<UINT32>(mTopIndex + per_page - columns),
               static_cast<UINT32>(mTopIndex + per_page - 1), 0);
      }
    }
    mFilmStripRefresh = true;
  } else if (Type() != EDeleteAdd) {
    // The last item wraps to the first page.
    mFocusedIndex = 0;
    if (mTopIndex > 0) {
      mTopIndex = 0;
      if (Type() != ECamera) {
        DeleteThumbnails(0, static_cast<UINT32>(Count() - 1));
        AskFor(0, static_cast<UINT32>(per_page - 1), 0);
      }
    }
    mFilmStripRefresh = true;
  } else {
    mFilmStripRefresh = false;
  }
  FinishScroll();
  mParentWnd->RestoreScrPort();
}

void CGridDrawer::ScrollUp() {
  if (Count() == 0) return;
  if (IsStripLayout(Type())) {
    ScrollUpInCenterFocus();
    return;
  }
  mParentWnd->SaveScrPort();
  const INT32 columns = static_cast<INT32>(Columns());
  const INT32 per_page = static_cast<INT32>(PerPage());
  const INT32 row = mFocusedIndex / columns;
  if (mFocusedIndex != 0) {
    DrawFocus(mFocusedIndex, false);
    --mFocusedIndex;
    if (row == mTopIndex / columns && mFocusedIndex / columns < row) {
      mTopIndex -= columns;
      if (Asynch()) {
        DeleteThumbnails(static_cast<UINT32>(mTopIndex + per_page),
                         static_cast<UINT32>(mTopIndex + per_page + columns - 1));
        AskFor(static_cast<UINT32>(mTopIndex), static_cast<UINT32>(mTopIndex + columns - 1), 0);
      }
    }
    mFilmStripRefresh = true;
  } else if (Type() != EDeleteAdd) {
    // Item 0 wraps to the last page, which ends with the last row.
    mFocusedIndex = Count() - 1;
    if (Count() > per_page) {
      mTopIndex = columns * ((Count() - 1) / columns) + columns - per_page;
      if (Type() != ECamera) {
        DeleteThumbnails(0, static_cast<UINT32>(Count() - 1));
        AskFor(static_cast<UINT32>(mTopIndex), static_cast<UINT32>(mTopIndex + per_page - 1), 0);
      }
    }
    mFilmStripRefresh = true;
  } else {
    mFilmStripRefresh = false;
  }
  FinishScroll();
  mParentWnd->RestoreScrPort();
}

// ---- Strip layouts ----

void CGridDrawer::ScrollDownInCenterFocus() { ScrollInCenterFocus(true); }
void CGridDrawer::ScrollUpInCenterFocus() { ScrollInCenterFocus(false); }

// One item round the strip. The item that leaves is the former top going down and the one
// below the focus going up; the one that enters is below the new focus or the new top.
void CGridDrawer::ScrollInCenterFocus(bool aDown) {
  const INT32 n = Count();
  if (n < 2) return;
  auto next = [n](INT32 i) { return i + 1 == n ? 0 : i + 1; };
  mParentWnd->SaveScrPort();
  DrawFocus(mFocusedIndex, false);
  const INT32 left = aDown ? mTopIndex : next(mFocusedIndex);
  if (n == 2) {
    mTopIndex = 1 - mTopIndex;
  } else if (aDown) {
    mTopIndex = next(mTopIndex);
  } else {
    mTopIndex = mTopIndex == 0 ? n - 1 : mTopIndex - 1;
  }
  mFocusedIndex = n == 2 ? 1 - mTopIndex : next(mTopIndex);
  mGridModel->SetCurrentItemIndex(mFocusedIndex);
  DrawGrid();
  if (Asynch() && n > 3) {
    const INT32 entered = aDown ? next(mFocusedIndex) : mTopIndex;
    DeleteThumbnails(static_cast<UINT32>(left), static_cast<UINT32>(left));
    AskFor(static_cast<UINT32>(entered), static_cast<UINT32>(entered), 0);
  }
  TellItemChanged();
  mParentWnd->RestoreScrPort();
}

// ---- Jumps ----

void CGridDrawer::SetFocus(INT32 aIndex) {
  if (aIndex == mFocusedIndex || aIndex < 0 || aIndex >= Count()) {
    DBG_LINE(KGRAFIX, "[GRID-ERROR] Invalid Index : %d", aIndex);
    return;
  }
  const INT32 previous_top = mTopIndex;
  const UINT32 per_page = PerPage();
  if (IsStripLayout(Type())) {
    mTopIndex = aIndex == 0 && Count() - 1 != 0 ? Count() - 1 : aIndex - 1;
    mFocusedIndex = aIndex;
    // A synchronous grid leaves the redraw to its owner.
    if (Asynch()) {
      DeleteThumbnails(static_cast<UINT32>(previous_top),
                       static_cast<UINT32>(previous_top) + per_page - 1);
      DrawGrid();
      AskFor(static_cast<UINT32>(mTopIndex), 0, per_page);
    }
  } else if (IsVisible(aIndex)) {
    DrawFocus(mFocusedIndex, false);
    mFocusedIndex = aIndex;
    DrawFocus(aIndex, true);
  } else {
    // The focused row becomes the page's last row.
    const INT32 columns = static_cast<INT32>(Columns());
    mTopIndex = std::max(0, aIndex - aIndex % columns - static_cast<INT32>(per_page) + columns);
    mFocusedIndex = aIndex;
    if (Asynch()) {
      DeleteThumbnails(static_cast<UINT32>(previous_top),
                       static_cast<UINT32>(previous_top) + per_page - 1);
      DrawGrid();
      AskFor(static_cast<UINT32>(mTopIndex), static_cast<UINT32>(mTopIndex) + per_page - 1, 0);
    }
  }
  TellItemChanged();
}

// ---- Keys ----

KeyEventConsumed CGridDrawer::HandleKeyEvent(rsEvent* aEvent, INT32 aCommand) {
  if (aEvent != nullptr) {
    const UINT8 type = aEvent->eventType;
    const INT16 button = aEvent->eventButtons;
    if (IsRotatedEmbedded()) {
      // The phone is turned: the camera key selects, # and 0 scroll.
      if (type == tkeyClick && button == EKEYCAMERA) {
        Select();
        return EKeyConsumed;
      }
      if (type == tkeyClick && (button == EKEYCPPOUND || button == EKEYCP0)) {
        SoundOnMoveFocus();
        if (button == EKEYCPPOUND) {
          ScrollUp();
        } else {
          ScrollDown();
        }
        return EKeyConsumed;
      }
    } else {
      if (type == tkeyClick && button == EKEYCENTER) {
        Select();
        return EKeyConsumed;
      }
      if (type == tkeyClick && button == EKEYCPSIDEUP) {
        ScrollUp();
        return EKeyConsumed;
      }
      if (type == tkeyClick && button == EKEYCPSIDEDOWN) {
        ScrollDown();
        return EKeyConsumed;
      }
      const INT16 direction = aEvent->eventUser[1];
      if (type == tkeySweep && (button == ESWEEPONLEFT || button == ESWEEPONRIGHT) &&
          (direction == ESWEEPDOWN2UP || direction == ESWEEPUP2DOWN)) {
        SoundOnMoveFocus();
        if (direction == ESWEEPDOWN2UP) {
          ScrollUp();
        } else {
          ScrollDown();
        }
        return EKeyConsumed;
      }
    }
  }
  switch (aCommand) {
    case kCommandScrollDown: ScrollDown(); return EKeyConsumed;
    case kCommandScrollUp: ScrollUp(); return EKeyConsumed;
    case kCommandSelect:
      if (mFocusedIndex == 0) {
        ToggleAllItemSelectionFront(FALSE);
      } else {
        ToggleCurrentItemSelectionFront();
      }
      if (mGrid != nullptr) mGrid->GridKeyClicked(mFocusedIndex);
      return EKeyConsumed;
    default: return EKeyNotConsumed;
  }
}

// A list row's grid toggles the focused item while expanded and the whole row while not; the
// other grids toggle the focused item, and item 0, the select-all item, toggles all.
void CGridDrawer::Select() {
  if (Type() == EDeleteAdd1X3) {
    if (gExpandedListGrid) {
      ToggleCurrentItemSelectionFront();
    } else {
      ToggleAllItemSelectionFront(FALSE);
    }
  } else if (mFocusedIndex == 0) {
    ToggleAllItemSelectionFront(FALSE);
  } else {
    ToggleCurrentItemSelectionFront();
  }
  if (mGrid != nullptr) mGrid->GridKeyClicked(mFocusedIndex);
}

// ---- Checks ----

void CGridDrawer::SelectItemFront(UINT32 aIndex, bool aSelect) {
  const INT32 index = static_cast<INT32>(aIndex);
  CGridItem* item = mGridModel->GetGridItem(index);
  if (item == nullptr || (item->mGridItemType & ECheckBox) == 0) return;
  if (IsVisible(index)) {
    CGridItemDrawer* cell = ItemDrawer(CellOf(index));
    const image* own = gExpandedListGrid ? item->mThumbnail : item->mNonExpandedThumbnail;
    if (own != nullptr) {
      if (index == mFocusedIndex && mCheckMark != nullptr) {
        if (aSelect) {
          mCheckMark->Check();
        } else {
          mCheckMark->UnCheck();
        }
      }
      if (cell != nullptr) cell->SelectFront(aSelect);
    }
  }
  mGridModel->SelectItemFront(aIndex, aSelect);
}

void CGridDrawer::SelectCurrentItemFront(bool aSelect) {
  SelectItemFront(static_cast<UINT32>(mFocusedIndex), aSelect);
}

// A memory-card file of a visibility selection changes only after the owner has asked the user;
// the owner then calls ToggleMMCFileBTSelectionFront.
void CGridDrawer::AskOwner(INT32 aIndex, bool aChecked) {
  if (mGridItemChaneObserver == nullptr) return;
  if (Type() == EDeleteAdd1X3) {
    mGridItemChaneObserver->SelectCheckBoxForViewByList(aIndex, aChecked, this);
  } else {
    mGridItemChaneObserver->SelectCheckBoxForViewByDefault(aIndex, aChecked);
  }
}

bool CGridDrawer::ToggleCurrentItemSelectionFront() {
  CGridItem* item = mGridModel->GetGridItem(mFocusedIndex);
  if (item == nullptr || (item->mGridItemType & ECheckBox) == 0) return false;
  DBG_LINE(KGRAFIX, "[CGridDrawer] ToggleCurrentItemSelectionFront  >> mFocusedIndex = %d",
           mFocusedIndex);
  if (IsMMCPath(item->mImagePath) && (item->mGridItemType & EMultipleBTVisibility) != 0) {
    DBG_LINE(KGRAFIX,
             "[CGridDrawer] ToggleCurrentItemSelectionFront >> EMultipleBTVisibility  >> "
             "mFocusedIndex = %d",
             mFocusedIndex);
    AskOwner(mFocusedIndex, item->mFrontChecked);
    return false;
  }
  const bool check = !item->mFrontChecked;
  SelectItemFront(static_cast<UINT32>(mFocusedIndex), check);
  if (Type() != EDeleteAdd1X3 && mFocusedIndex != 0) {
    if (!check) {
      SelectItemFront(0, false);
    } else {
      bool all = true;
      for (INT32 i = 1; i < Count(); ++i) all = all && mGridModel->GetGridItem(i)->mFrontChecked;
      if (all) SelectItemFront(0, true);
    }
  }
  RefreshGrid();
  return check;
}

bool CGridDrawer::ToggleAllItemSelectionFront(BOOL aSkip) {
  CGridItem* first = mGridModel->GetGridItem(0);
  if (first == nullptr || (first->mGridItemType & ECheckBox) == 0) return false;
  DBG_LINE(KGRAFIX, "[CGridDrawer] ToggleAllItemSelectionFront ");
  if (!aSkip && (first->mGridItemType & EMultipleBTVisibility) != 0 &&
      mGridModel->SearchMMCFileFromGridItemVector()) {
    AskOwner(0, first->mFrontChecked);
    return false;
  }
  const bool check = !first->mFrontChecked;
  DBG_LINE(KGRAFIX, check ? "[CGridDrawer] ToggleAllItemSelectionFront  >> to all check"
                          : "[CGridDrawer] ToggleAllItemSelectionFront  >> to all uncheck");
  for (INT32 i = 0; i < Count(); ++i) SelectItemFront(static_cast<UINT32>(i), check);
  RefreshGrid();
  return check;
}

void CGridDrawer::ToggleMMCFileBTSelectionFront(bool aCheck) {
  bool all_others = true;
  for (INT32 i = 0; i < Count(); ++i) {
    CGridItem* item = mGridModel->GetGridItem(i);
    if (IsMMCPath(item->mImagePath)) SelectItemFront(static_cast<UINT32>(i), aCheck);
    if (i > 0) all_others = all_others && item->mFrontChecked;
  }
  if (Type() != EDeleteAdd1X3 && Count() > 0) SelectItemFront(0, aCheck && all_others);
  RefreshGrid();
}

// ---- Bluetooth-visibility and lock marks ----

void CGridDrawer::SelectItemBTFront(UINT32 aIndex, bool aSelect) {
  mGridModel->SelectItemBTFront(aIndex, aSelect);
}
void CGridDrawer::SelectCurrentItemBTFront(bool aSelect, INT32 aIndex) {
  SelectItemBTFront(static_cast<UINT32>(aIndex < 0 ? mFocusedIndex : aIndex), aSelect);
}
void CGridDrawer::SelectItemLockFront(UINT32 aIndex, bool aSelect) {
  mGridModel->SelectItemLockFront(aIndex, aSelect);
}
void CGridDrawer::SelectCurrentItemLockFront(bool aSelect, INT32 aIndex) {
  SelectItemLockFront(static_cast<UINT32>(aIndex < 0 ? mFocusedIndex : aIndex), aSelect);
}

bool CGridDrawer::ToggleCurrentItemBTSelectionFront(bool aUpdate, INT32 aIndex) {
  return ToggleMark(aIndex, EBTImage, &CGridItem::mFrontBTChecked, aUpdate);
}

bool CGridDrawer::ToggleCurrentItemLockSelectionFront(bool aUpdate, INT32 aIndex) {
  return ToggleMark(aIndex, ELockImage, &CGridItem::mFrontLockChecked, aUpdate);
}

// The drawing has one icon of each kind, at the focused item's status point.
bool CGridDrawer::ToggleMark(INT32 aIndex, UINT32 aBit, bool CGridItem::*aMark, bool aUpdate) {
  const INT32 index = aIndex < 0 ? mFocusedIndex : aIndex;
  CGridItem* item = mGridModel->GetGridItem(index);
  if (item == nullptr || (item->mGridItemType & aBit) == 0) return false;
  item->*aMark = !(item->*aMark);
  if (IsVisible(index)) {
    CPictureBoxBase* icon = aBit == EBTImage ? mBTImage : mLockImage;
    if (item->*aMark) {
      mParentWnd->SaveScrPort();
      DrawStatusIcons(index, item);
      mParentWnd->RestoreScrPort();
    } else if (icon != nullptr) {
      icon->HideControl();
    }
  }
  if (aUpdate) RefreshGrid();
  return item->*aMark;
}
