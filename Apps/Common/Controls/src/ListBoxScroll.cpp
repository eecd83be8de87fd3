// The list's moves: left steps through the main list, right steps into what the focused row
// opens (second line, sub list, sub grid), the album wheel, move-track reordering, the key
// table and the sweeper's steps. Each step tells the observer where the focus now is.

#include <algorithm>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/Controls/inc/ListBoxDrawer.h"
#include "Apps/Common/inc/grid.h"
#include "Apps/Common/inc/sweeper.h"
#include "base/panic.h"

namespace {

bool CarriesOpenable(const CListBoxItem* item) {
  return item != nullptr && (item->mListBoxItemType & (ESubListBox | ESubGrid | E2ndLineText |
                                                       E2ndLineSpecialListVal)) != 0;
}

}  // namespace

// ---- Left steps ----

// The start of every left step: an open row closes first and the step goes on from the focus
// it had when it opened. An open sub list in select mode takes the step as a right step
// instead (true: nothing more to do).
bool CListBoxDrawer::BeginLeftStep(bool aUpdateFlag, bool aDown) {
  if (Type() != EListByAlbumSubLibrary) modListbyAlbumMainScroll = true;
  if (!mItemExpanded) {
    if (Type() != EListByAlbumLibrary) {
      if (CListBoxItemDrawer* d = FocusedDrawer()) d->HideSubGrid();
    }
    return false;
  }
  CListBox* sub = SubListOf(mFocusedIndex);
  if (sub != nullptr && sub->isSelectMode()) {
    if (aDown) RightScrollDown(aUpdateFlag);
    else RightScrollUp(aUpdateFlag);
    return true;
  }
  if (aUpdateFlag && mpSubListBgImage != nullptr) mpSubListBgImage->HideControl();
  CListBoxItemDrawer* open = OpenDrawer();
  CloseOpenRow();
  if (open != nullptr) open->HideExtraItem();
  if (aDown) {
    DrawListBoxItems();
    ReDrawScroll(false);
  } else {
    ReDrawScroll(false);
    DrawListBoxItems();
  }
  return false;
}

// The focus moves to the neighbouring row drawer of the page.
void CListBoxDrawer::MoveFocusWithinPage(CListBoxItemDrawer* aFrom, CListBoxItemDrawer* aTo,
                                         bool aDown) {
  mParentWnd->SaveScrPort();
  if (aFrom != nullptr) {
    aFrom->SetFocus(false);
    aFrom->ShowItem();
  }
  if (aDown) ++mFocusedIndex;
  else --mFocusedIndex;
  mListBoxModel->SetFocus(mFocusedIndex);
  aTo->SetFocus(true);
  aTo->ShowItem();
  mParentWnd->RestoreScrPort();
}

// The end of every left step: the focused row's sub grid in the form the list is in (not on
// the album wheel), the sub-list background and the arrows.
void CListBoxDrawer::EndLeftStep(bool aUpdateFlag, bool aSubGrid) {
  if (aSubGrid && mFocusedIndex >= mTopIndex) {
    if (CListBoxItemDrawer* d = FocusedDrawer()) {
      if (mItemExpanded) d->ExpandSubGrid();
      else d->NonExpandSubGrid();
    }
  }
  DrawListBoxFrame();
  ReDrawScroll(false);
  Refresh(aUpdateFlag);
}

void CListBoxDrawer::LeftScrollDown(bool aUpdateFlag) {
  if (Count() == 0 || BeginLeftStep(aUpdateFlag, true)) return;
  if (Type() == EListByAlbumLibrary) {
    ScrollForListByAlbum(false, false);
    EndLeftStep(aUpdateFlag, false);
    return;
  }
  INT32 lastPos = static_cast<INT32>(std::min(Count(), PerPage())) - 1;
  // After the players' library deleted a row, a focused row below the top scrolls the page.
  if (mDelete == 1) {
    lastPos = static_cast<INT32>(mFocusedIndex - mTopIndex) - 1;
    mDelete = 0;
  }
  ASSERT(mFocusedIndex >= mTopIndex);
  const INT32 pos = static_cast<INT32>(mFocusedIndex - mTopIndex);
  if (pos < lastPos) {
    CListBoxItemDrawer* next = Drawer(static_cast<UINT32>(pos + 1));
    if (next != nullptr && next->IsScrollable()) {
      if (mListBoxInfo->mSettingStyle == ESettingDynamic2ndLine &&
          pos >= static_cast<INT32>(PerPage()) - 2) {
        ++mTopIndex;
        ++mFocusedIndex;
        DrawListBoxItems();
        mListBoxModel->SetFocus(mFocusedIndex);
      } else {
        MoveFocusWithinPage(Drawer(static_cast<UINT32>(pos)), next, true);
      }
    }
  } else if (mFocusedIndex + 1 < Count()) {
    ScrollPage(true);
  } else if (Count() >= 3) {
    WrapAround(true);
  }
  EndLeftStep(aUpdateFlag, true);
}

void CListBoxDrawer::LeftScrollUp(bool aUpdateFlag) {
  if (Count() == 0 || BeginLeftStep(aUpdateFlag, false)) return;
  if (Type() == EListByAlbumLibrary) {
    ScrollForListByAlbum(true, false);
    EndLeftStep(aUpdateFlag, false);
    return;
  }
  ASSERT(mFocusedIndex >= mTopIndex);
  if (mFocusedIndex > mTopIndex) {
    ASSERT(mFocusedIndex - mTopIndex < mListBoxItemDrawerVector.size());
    MoveFocusWithinPage(FocusedDrawer(), Drawer(mFocusedIndex - mTopIndex - 1), false);
  } else if (mFocusedIndex != 0) {
    ScrollPage(false);
  } else if (Count() >= 3) {
    WrapAround(false);
  }
  EndLeftStep(aUpdateFlag, true);
}

// The page moves by one row with the focus on the same page row.
void CListBoxDrawer::ScrollPage(bool aDown) {
  FillPageFrom(aDown ? mTopIndex + 1 : mTopIndex - 1);
  if (aDown) {
    ++mTopIndex;
    ++mFocusedIndex;
  } else {
    --mTopIndex;
    --mFocusedIndex;
  }
  mListBoxModel->SetFocus(mFocusedIndex);
}

// Past either end of a list of three rows or more the focus goes round to the other end.
void CListBoxDrawer::WrapAround(bool aToFirst) {
  if (aToFirst) ScrollFirst();
  else ScrollEnd();
  DrawListBox(false, false, false, 0, 0, 0, 0);
}

// The page from row aTop, with check marks, the focus on the row that becomes focused (the
// caller moves top and focus by the same step).
void CListBoxDrawer::FillPageFrom(UINT32 aTop) {
  const UINT32 focus = aTop + (mFocusedIndex - mTopIndex);
  mParentWnd->SaveScrPort();
  for (UINT32 i = 0; i < PerPage() && i < mListBoxItemDrawerVector.size(); ++i) {
    CListBoxItemDrawer* d = mListBoxItemDrawerVector[i];
    CListBoxItem* row = Row(aTop + i);
    d->SetData(row);
    d->SetFocus(row != nullptr && aTop + i == focus);
    if (row != nullptr && (row->mListBoxItemType & (EListCheckBox | EListRadioBtn)) != 0) {
      d->SelectFront(row->mFrontChecked);
    }
    d->ShowItem();
  }
  mParentWnd->RestoreScrPort();
}

// ---- Right steps ----

void CListBoxDrawer::RightScrollDown(bool aUpdateFlag) {
  CListBoxItem* row = Row(mFocusedIndex);
  if (row == nullptr || Type() == EFileViewerLibrary || !CarriesOpenable(row) ||
      mListBoxInfo->mSettingStyle == ESettingFixed2ndLine) {
    LeftScrollDown(true);
    return;
  }
  const UINT32 bits = row->mListBoxItemType;
  CListBox* sub = SubListOf(mFocusedIndex);

  if (!mItemExpanded) {
    if ((bits & ESubListBox) != 0 && sub != nullptr && sub->GetListBoxItemCount() == 0) {
      if (mSweeper != nullptr) {
        mSweeper->StopSweepping();
        mContinueSweepping = false;
      }
      if (mObserver != nullptr) {
        mObserver->ListBoxKeyClicked(EListBoxHasNoSubItem, -1, -1, nullptr, nullptr, -1, 0);
      }
      if (mpSubListBgImage != nullptr) mpSubListBgImage->HideControl();
      LeftScrollDown(aUpdateFlag);
      return;
    }
    mItemExpanded = true;
    mPrevTopIndex = mTopIndex;
    mPrevFocusedIndex = mFocusedIndex;
    DrawListBoxFrame();
    ReDrawScroll(false);
    DrawListBoxItems();
    if (Type() == EListByAlbumLibrary) {
      if (CListBoxItemDrawer* middle = Drawer(1)) {
        middle->ShowExtraItem(TRUE);
        middle->ShowSubListBox(false, false);
      }
    } else if (CListBoxItemDrawer* d = FocusedDrawer()) {
      d->Show2ndListItem(false);
    }
    Refresh(aUpdateFlag);
    return;
  }

  CListBoxItemDrawer* open = OpenDrawer();
  if ((bits & ESubListBox) != 0) {
    if (open == nullptr || StepInOpenSubList(open, sub, true)) return;
    // At its end: the down strip runs on through every sub list in turn.
    LeftScrollDown(false);
    if (CListBoxItemDrawer* d = Type() == EListByAlbumLibrary ? Drawer(1) : FocusedDrawer()) {
      d->SubListBoxScrollFirst();
    }
    RightScrollDown(aUpdateFlag);
  } else if ((bits & ESubGrid) != 0) {
    if (open == nullptr || StepInOpenSubGrid(open, true)) return;
    if (Count() <= 1) {
      open->SubGridScrollFirst();
    } else {
      LeftScrollDown(false);
      RightScrollDown(true);
    }
  } else if (mFocusedIndex + 1 < Count()) {
    CloseOpenRow();
    DrawListBoxItems();
    LeftScrollDown(true);
  }
}

// An open sub list takes the step itself in the quick menu, in select mode, or while it can
// move that way; true when it did.
bool CListBoxDrawer::StepInOpenSubList(CListBoxItemDrawer* aOpen, CListBox* aSub, bool aDown) {
  const bool own = Type() == EQuickmenuList || (aSub != nullptr && aSub->isSelectMode());
  if (!own && !(aDown ? aOpen->IsSubListBoxDownScrollable() : aOpen->IsSubListBoxUpScrollable())) {
    return false;
  }
  if (aDown) aOpen->SubListBoxScrollDown();
  else aOpen->SubListBoxScrollUp();
  return true;
}

// An open sub grid takes the step while it can move that way.
bool CListBoxDrawer::StepInOpenSubGrid(CListBoxItemDrawer* aOpen, bool aDown) {
  if (!(aDown ? aOpen->IsSubGridDownScrollable() : aOpen->IsSubGridUpScrollable())) return false;
  if (aDown) aOpen->SubGridScrollDown();
  else aOpen->SubGridScrollUp();
  return true;
}

// Every way up ends in a step with refresh, whatever the caller asked.
void CListBoxDrawer::RightScrollUp(bool /*aUpdateFlag*/) {
  CListBoxItem* row = Row(mFocusedIndex);
  if (!CarriesOpenable(row)) {
    LeftScrollUp(true);
    return;
  }
  const UINT32 bits = row->mListBoxItemType;
  if (!mItemExpanded) {
    if ((bits & ESubGrid) != 0) RightScrollDown(true);
    else LeftScrollUp(true);
    return;
  }
  CListBox* sub = SubListOf(mFocusedIndex);
  CListBoxItemDrawer* open = OpenDrawer();
  if ((bits & ESubListBox) != 0) {
    if (open == nullptr || StepInOpenSubList(open, sub, false)) return;
    LeftScrollUp(false);
    if (Type() != EListByAlbumLibrary) ASSERT(mFocusedIndex >= mTopIndex);
    CListBoxItemDrawer* d = mFocusedIndex < mTopIndex || Type() == EListByAlbumLibrary
                                ? Drawer(1)
                                : FocusedDrawer();
    if (d != nullptr) d->SubListBoxScrollEnd();
    RightScrollDown(true);
  } else if ((bits & ESubGrid) != 0) {
    if (open == nullptr || StepInOpenSubGrid(open, false)) return;
    if (Count() > 1) {
      LeftScrollUp(false);
      if (CListBoxItemDrawer* d = FocusedDrawer()) d->SubGridScrollEnd();
      RightScrollDown(true);
    }
  } else {
    CloseOpenRow();
    DrawListBoxItems();
    LeftScrollUp(true);
  }
}

// ---- The album wheel ----

void CListBoxDrawer::ScrollForListByAlbum(bool upScroll, bool aUpdateFlag) {
  const UINT32 c = Count();
  if (c == 0) return;
  if (CListBoxItemDrawer* middle = Drawer(1)) middle->HideSubListBox();
  if (upScroll) mTopIndex = mTopIndex == 0 ? c - 1 : mTopIndex - 1;
  else mTopIndex = mTopIndex >= c - 1 ? 0 : mTopIndex + 1;
  mParentWnd->SaveScrPort();
  FillAlbumWheel();
  mParentWnd->RestoreScrPort();
  Refresh(aUpdateFlag);
}

// ---- Move track ----

void CListBoxDrawer::MoveTrackForDownScroll() {
  const UINT32 c = Count();
  if (c == 0) return;
  UINT32 next;
  if (mFocusedIndex + 1 < c) {
    SwapListBoxItems(mFocusedIndex, mFocusedIndex + 1);
    mListBoxModel->ScrollDown();
    next = mFocusedIndex + 1;
  } else {
    SwapListBoxItemsForLooping(c - 1, 0, TRUE);
    next = 0;
  }
  SetFocus(next);
  mListBoxModel->SetFocus(next);
  DrawListBoxItems();
  RefreshListBox();
}

void CListBoxDrawer::MoveTrackForUpScroll() {
  const UINT32 c = Count();
  if (c == 0) return;
  UINT32 next;
  if (mFocusedIndex > 0) {
    SwapListBoxItems(mFocusedIndex, mFocusedIndex - 1);
    mListBoxModel->ScrollUp();
    next = mFocusedIndex - 1;
  } else {
    SwapListBoxItemsForLooping(0, c - 1, FALSE);
    next = c - 1;
  }
  SetFocus(next);
  mListBoxModel->SetFocus(next);
  DrawListBoxItems();
  RefreshListBox();
}

// ---- Observer reports ----

// aWithData: the focused row's (or its open sub list's) texts, command and id go along.
void CListBoxDrawer::NotifyStep(bool aWithData) {
  if (mObserver == nullptr) return;
  const INT32 parent = static_cast<INT32>(mFocusedIndex);
  CListBoxItemDrawer* asked =
      mFocusedIndex < mTopIndex || (Type() == EListByAlbumLibrary && Count() == 1)
          ? Drawer(PerPage() / 2)
          : FocusedDrawer();
  FocusedRowData r = ReadFocusedRow(asked);
  if (!aWithData) {
    r.text = r.additional = nullptr;
    r.cmd = -1;
    r.id = 0;
  }
  mObserver->ListBoxKeyClicked(EListBoxFocusChanged, parent, r.child, r.text, r.additional, r.cmd, r.id);
}

// The focused row's data, or while it is open its sub list's, with the sub list's row as read
// from aDrawer.
CListBoxDrawer::FocusedRowData CListBoxDrawer::ReadFocusedRow(CListBoxItemDrawer* aDrawer) {
  FocusedRowData r;
  CListBox* sub = SubListOf(mFocusedIndex);
  if (!mItemExpanded) {
    mListBoxModel->GetCurrentItemData(r.text, r.additional, r.cmd, r.id);
  } else if (sub != nullptr) {
    r.child = aDrawer != nullptr ? aDrawer->GetSubListBoxCurrentItemIndex() : -1;
    sub->GetCurrentItemData(r.text, r.additional, r.cmd, r.id);
  }
  return r;
}

// ---- Keys ----

void CListBoxDrawer::SweepProc(INT16 aDirection) {
  if (!mParentWnd->IsActiveWnd()) {
    StopSweeper();
    return;
  }
  if (aDirection < 5 || aDirection > 8) return;
  const bool down = aDirection == 5 || aDirection == 6;
  if (mMoveTrackMode) {
    SoundOnMoveFocus();
    CListBoxItemDrawer* open = OpenDrawer();
    const bool subOpen = mItemExpanded && SubListOf(mFocusedIndex) != nullptr && open != nullptr;
    if (down) {
      if (subOpen) open->SubListBoxScrollDownForMoveTrack();
      else MoveTrackForDownScroll();
    } else {
      if (subOpen) open->SubListBoxScrollUpForMoveTrack();
      else MoveTrackForUpScroll();
    }
  } else {
    SoundOnMoveFocus();
    if (Type() == EDetailWndStyle) {
      if (down) LeftScrollDown(false);
      else LeftScrollUp(false);
    } else {
      switch (aDirection) {
        case 5: LeftScrollDown(true); break;
        case 6: RightScrollDown(true); break;
        case 7: LeftScrollUp(true); break;
        default: RightScrollUp(true); break;
      }
    }
  }
  if (mContinueSweepping) NotifyStep(true);
}

void CListBoxDrawer::CenterClick(rsEvent* aEvent) {
  ASSERT(mListBoxModel != nullptr);
  CListBoxItem* row = Row(mFocusedIndex);
  const UINT32 bits = row != nullptr ? row->mListBoxItemType : 0;
  if (Type() == EQuickmenuList && (bits & ESubListBox) != 0 && !mItemExpanded) {
    RightScrollDown(true);
    return;
  }
  if ((bits & EListCheckBox) != 0 &&
      (mListOption == ECMD_PMP_BT_VISIBILITY_MULTIPLE ||
       mListOption == ECMD_FILEVIEWER_BT_VISIBILITY_MULTIPE) &&
      mObserver != nullptr) {
    Notify(EListBoxItemChecked);
    return;
  }
  if (ToggleCurrentItemSelectionFront()) return;
  CListBox* sub = SubListOf(mFocusedIndex);
  if (sub != nullptr && mItemExpanded) {
    CListBoxItem* first = sub->GetListBoxItem(0);
    if (first != nullptr && (first->mListBoxItemType & EListCheckBox) != 0) {
      sub->GetDrawer()->HandleKeyEvent(aEvent);
      return;
    }
  }
  if ((bits & ESubGrid) != 0 && row->mListBoxSubItem.mSubGrid != nullptr) {
    CGrid* grid = row->mListBoxSubItem.mSubGrid;
    if (mItemExpanded || grid->GetGridInfo().mDrawingType == EDeleteAdd1X3) {
      grid->ControlProc(aEvent, 0, 0);
    }
  }
  if (mObserver != nullptr) Notify(EListBoxItemSelected);
}

// A click's report: the focused row's data, or its open sub list's.
void CListBoxDrawer::Notify(ListBoxEvent aEvent) {
  const INT32 parent = static_cast<INT32>(mFocusedIndex);
  const FocusedRowData r = ReadFocusedRow(FocusedDrawer());
  mObserver->ListBoxKeyClicked(aEvent, parent, r.child, r.text, r.additional, r.cmd, r.id);
}

KeyEventConsumed CListBoxDrawer::HandleKeyEvent(rsEvent* aEvent) {
  mContinueSweepping = true;
  const INT16 button = aEvent->eventButtons;
  if (aEvent->eventType == tkeyClick) {
    switch (button) {
      case EKEYCENTER:
        CenterClick(aEvent);
        return EKeyConsumed;
      case EKEYDOWN:
        if (Type() == EQuickmenuList && mItemExpanded && SubListOf(mFocusedIndex) != nullptr) {
          CListBoxItemDrawer* open = OpenDrawer();
          CloseOpenRow();
          if (open != nullptr) open->HideExtraItem();
          ReDrawScroll(false);
          DrawListBoxItems();
          RefreshListBox();
          return EKeyConsumed;
        }
        return EKeyNotConsumed;
      case EKEYLEFTUP:
      case EKEYLEFTDOWN:
      case EKEYRIGHTUP:
      case EKEYRIGHTDOWN:
        if (mSweeper == nullptr) return EKeyNotConsumed;
        mSweeper->SweepProcess(aEvent, true);
        return EKeyConsumed;
      default: return EKeyNotConsumed;
    }
  }
  if (!IsSweepFamily(aEvent->eventType)) return EKeyNotConsumed;
  const ListBoxDrawingType type = Type();
  if (type == ENormalLibrary || type == EDetailWndStyle || type == EListByAlbumLibrary ||
      type == EFileViewerLibrary) {
    if (mSweeper == nullptr) return EKeyNotConsumed;
    mSweeper->SweepProcess(aEvent, false);
    return EKeyConsumed;
  }
  const INT16 direction = aEvent->eventUser[1];
  if (direction != ESWEEPUP2DOWN && direction != ESWEEPDOWN2UP) return EKeyNotConsumed;
  const bool down = direction == ESWEEPUP2DOWN;
  if (button == ESWEEPONLEFT) {
    SoundOnMoveFocus();
    if (down) LeftScrollDown(true);
    else LeftScrollUp(true);
  } else if (button == ESWEEPONRIGHT) {
    SoundOnMoveFocus();
    if (down) RightScrollDown(true);
    else RightScrollUp(true);
  } else {
    return EKeyNotConsumed;
  }
  NotifyStep(false);
  return EKeyConsumed;
}
