// The list box control: set-up, filling, row changes, reading, selection, saved positions.

#include "Apps/Common/Controls/inc/ListBox.h"

#include <algorithm>
#include <cstdio>

#include "Apps/Common/inc/grid.h"
#include "base/panic.h"

namespace {

// Where a new row's sub list stands, by the owning list's style.
struct SubListPlace {
  ListBoxDrawingType type;
  INT32 x, y;
  UINT32 perPage, width, height;
};

SubListPlace SubListPlaceFor(const CListBoxInfo& info) {
  const CRect& r = info.mListBoxRect;
  switch (info.mDrawingType) {
    case EQuickmenuList: return {EQuickmenuSubLibrary, r.mXPos, 54, 3, r.mWidth, 78};
    case EListByAlbumLibrary: return {EListByAlbumSubLibrary, 125, 98, 5, 195, r.mHeight};
    default: return {ESubLibrary, 120, 72, 6, 200, r.mHeight};
  }
}

}  // namespace

void ListBoxNumberedText(UNICHAR* aBuffer, INT32 aNIndex, const UNICHAR* aText, BOOL aIsDot) {
  // File and track names can be longer than the buffer: the text is cut and ended with "...".
  char number[16];
  const int digits = std::snprintf(number, sizeof number, "%d", static_cast<int>(aNIndex));
  INT32 n = 0;
  for (int i = 0; i < digits; ++i) aBuffer[n++] = static_cast<UNICHAR>(number[i]);
  if (aIsDot) aBuffer[n++] = u'.';
  aBuffer[n++] = u' ';
  const INT32 room = kNumberedTextSize - 1;  // the terminator's place
  INT32 length = 0;
  while (aText != nullptr && aText[length] != 0) ++length;
  if (n + length <= room) {
    for (INT32 i = 0; i < length; ++i) aBuffer[n++] = aText[i];
  } else {
    for (INT32 i = 0; n < room - 3; ++i) aBuffer[n++] = aText[i];
    for (int i = 0; i < 3; ++i) aBuffer[n++] = u'.';
  }
  aBuffer[n] = 0;
}

// ---- Lifetime ----

CListBox::CListBox(CControlGrafixWnd* aParentWnd, MListBoxObserver* aObserver,
                   CAsyncTimerContainer* aTContainer)
    : mParentWnd(aParentWnd), mObserver(aObserver), mTContainer(aTContainer) {}

CListBox::~CListBox() {
  if (mListBoxDrawer != nullptr) mListBoxDrawer->StopSweeper();
  delete mListBoxDrawer;
  delete mListBoxModel;
}

CListBoxModel* CListBox::Model() const {
  ASSERT(mListBoxModel != nullptr);
  return mListBoxModel;
}

CListBoxDrawer* CListBox::Drawer() const {
  ASSERT(mListBoxDrawer != nullptr);
  return mListBoxDrawer;
}

KeyEventConsumed CListBox::ControlProc(rsEvent* aEvent, INT32, INT32) {
  return Drawer()->HandleKeyEvent(aEvent);
}

void CListBox::InitListBox(const CListBoxInfo& aListBoxInfo, INT32 aParentIndex) {
  ASSERT(mListBoxModel == nullptr && mListBoxDrawer == nullptr);
  if (aParentIndex == -1) {
    mListBoxOriginalInfo = aListBoxInfo;
    mListBoxOriginalRect = aListBoxInfo.mListBoxRect;
  }
  mListBoxInfo = aListBoxInfo;
  mParentIndex = aParentIndex;
  mListBoxModel = new CListBoxModel();
  mListBoxModel->InitListBoxModel();
  mListBoxDrawer = new CListBoxDrawer(mParentWnd, mObserver, mTContainer);
  mListBoxDrawer->InitListBoxDrawer(&mListBoxInfo, mListBoxModel,
                                    static_cast<UINT32>(mParentIndex));
}

void CListBox::ResetListBox(CListBoxInfo* aListBoxInfo) {
  const UINT32 current = Model()->GetCurrentItemIndex();
  Drawer()->StopSweeper();
  delete mListBoxDrawer;
  delete mListBoxModel;
  mListBoxDrawer = nullptr;
  mListBoxModel = nullptr;
  if (aListBoxInfo != nullptr) {
    const CListBoxInfo copy = *aListBoxInfo;
    InitListBox(copy, static_cast<INT32>(current));
  } else {
    CListBoxInfo first = mListBoxOriginalInfo;
    first.mListBoxRect = mListBoxOriginalRect;
    InitListBox(first, mParentIndex);
  }
}

void CListBox::ChangeListBoxInfo(CListBoxInfo* aListBoxInfo) {
  mListBoxInfo = *aListBoxInfo;
  Drawer()->ChangeListBoxInfo(&mListBoxInfo);
}

void CListBox::SetYPosition(UINT32 aYPos) {
  mListBoxInfo.mListBoxRect.mYPos = static_cast<INT32>(aYPos);
  mListBoxOriginalRect.mYPos = static_cast<INT32>(aYPos);
  Drawer()->SetYPosition(aYPos);
}

// ---- Filling ----

UINT32 CListBox::TextOffsetFor(UINT32 aItemType, const UNICHAR* aText) const {
  const bool mark = (aItemType & (EListCheckBox | EListRadioBtn)) != 0;
  switch (mListBoxInfo.mDrawingType) {
    case ENormalLibrary:
    case ESubLibrary:
    case EAlbumLibrary:
    case EDetailWndStyle:
    case EListByAlbumSubLibrary: return mark ? 30 : 9;
    case ESettingList: return (aItemType & kFolderImageBits) != 0 ? 44 : 10;
    case EPopupList: return mark ? 54 : 0;
    case EQuickmenuList: return 5;
    case EQuickmenuSubLibrary: return 42;
    case EFileViewerLibrary: return ListBoxIsEmptyPrefix(aText) ? 9 : 62;
    default: return 0;
  }
}

UINT32 CListBox::AddItem(const UNICHAR* aItemText, UINT32 aItemType,
                         const UNICHAR* aAdditionalText, INT32 aCmd, UINT32 aItemId,
                         bool aExistFrontImage, UINT32 aFrontImageId, UINT32 /*aExpandRatio*/,
                         UINT32 aTextOffSet) {
  CListBoxModel* model = Model();
  CListBoxDrawer* drawer = Drawer();
  auto* item = new CListBoxItem{};
  item->mListBoxItemCmd = aCmd;
  item->mExistFrontImage = aExistFrontImage;
  item->mFrontImageId = aFrontImageId;
  item->mListBoxItemText = ListBoxCopyText(aItemText);
  item->mListBoxAdditionalText = ListBoxCopyText(aAdditionalText);
  item->mListBoxItemID = aItemId;
  item->mListBoxItemType = aItemType;
  item->mTextXOffset = aTextOffSet != 0 ? aTextOffSet : TextOffsetFor(aItemType, aItemText);

  const UINT32 index = model->AddItem(item);
  item->mFrontNumber = index + 1;
  drawer->ItemAdded(index);

  if ((aItemType & ESubListBox) != 0 && item->mListBoxSubItem.mSubListBox == nullptr) {
    const SubListPlace place = SubListPlaceFor(mListBoxInfo);
    CListBoxInfo info;
    info.mWnd = mParentWnd->mWindow;
    info.mNumberOfItemsPerPage = place.perPage;
    info.mListBoxRect = CRect(place.x, place.y, place.width, place.height);
    info.mDrawingType = place.type;
    info.mScrollBarType = EScrollBarRight;
    info.mFlushType = EDelayedFlush;
    info.mSettingStyle = ESettingStyleNone;
    auto* sub = new CListBox(mParentWnd, nullptr, mTContainer);
    sub->InitListBox(info, static_cast<INT32>(index));
    item->mListBoxSubItem.mSubListBox = sub;
  }
  return index;
}

UINT32 CListBox::AddItem(INT32 aNIndex, const UNICHAR* aItemText, UINT32 aItemType,
                         const UNICHAR* aAdditionalText, INT32 aCmd, UINT32 aItemId,
                         bool aExistFrontImage, UINT32 aFrontImageId, BOOL aIsDot,
                         UINT32 aExpandRatio) {
  UNICHAR text[kNumberedTextSize];
  ListBoxNumberedText(text, aNIndex, aItemText, aIsDot);
  return AddItem(text, aItemType, aAdditionalText, aCmd, aItemId, aExistFrontImage,
                 aFrontImageId, aExpandRatio, 0);
}

CListBoxItem* CListBox::RowWith(UINT32 aIndex, UINT32 aBit) {
  CListBoxItem* item = Model()->GetListBoxItem(aIndex);
  return item != nullptr && (item->mListBoxItemType & aBit) != 0 ? item : nullptr;
}

void CListBox::AddSubListBoxItem(UINT32 aIndex, const UNICHAR* aItemText, UINT32 aItemType,
                                 const UNICHAR* aAdditionalText, INT32 aCmd, UINT32 aItemId) {
  CListBoxItem* item = RowWith(aIndex, ESubListBox);
  if (item == nullptr) return;
  CListBox* sub = item->mListBoxSubItem.mSubListBox;
  ASSERT(sub != nullptr);
  if (sub != nullptr) sub->AddItem(aItemText, aItemType, aAdditionalText, aCmd, aItemId);
}

void CListBox::AddSubListBoxItem(UINT32 aIndex, UINT32 aNSubIndex, const UNICHAR* aItemText,
                                 UINT32 aItemType, const UNICHAR* aAdditionalText, INT32 aCmd,
                                 UINT32 aItemId, BOOL aIsDot) {
  UNICHAR text[kNumberedTextSize];
  ListBoxNumberedText(text, static_cast<INT32>(aNSubIndex), aItemText, aIsDot);
  AddSubListBoxItem(aIndex, text, aItemType, aAdditionalText, aCmd, aItemId);
}

void CListBox::AddSubListBox(UINT32 aIndex, CListBox* aSubListBox) {
  if (CListBoxItem* item = RowWith(aIndex, ESubListBox)) {
    item->mListBoxSubItem.mSubListBox = aSubListBox;
  }
}

void CListBox::AddSubGrid(UINT32 aIndex, CGrid* aSubGrid) {
  if (CListBoxItem* item = RowWith(aIndex, ESubGrid)) item->mListBoxSubItem.mSubGrid = aSubGrid;
}

void CListBox::Add2ndLineText(UINT32 aIndex, const UNICHAR* aText) {
  ASSERT(aIndex < Model()->GetNumberOfItems());
  if (CListBoxItem* item = RowWith(aIndex, E2ndLineText)) {
    delete[] item->mListBoxSubItem.mSubItemText;
    item->mListBoxSubItem.mSubItemText = ListBoxCopyText(aText);
  }
}

void CListBox::AddSoundSettingListBox(UINT32 aListIndex, IMAGE_INDEX aSoundIndex) {
  if (CListBoxItem* item = Model()->GetListBoxItem(aListIndex)) {
    item->mListBoxItemType |= EListSoundSetting;
    item->mSoundIndex = aSoundIndex;
  }
}

// A text value stays the caller's: the row frees the text of second-line values only.
void CListBox::AddSpecialListVal(UINT32 aIndex, CListBoxSpecialListVal aValue) {
  ASSERT(aIndex < Model()->GetNumberOfItems());
  if (CListBoxItem* item = RowWith(aIndex, ESpecialListVal)) item->mSpecialListVal = aValue;
}

void CListBox::AddSubSpecialListVal(UINT32 aIndex, CListBoxSpecialListVal aValue) {
  ASSERT(aIndex < Model()->GetNumberOfItems());
  CListBoxItem* item = RowWith(aIndex, E2ndLineSpecialListVal);
  if (item == nullptr) return;
  if (item->mSpecialListVal.mSpecialListValType == ESpecialListValSimpleText) {
    delete[] item->mSpecialListVal.mSpecialListVal.mTextVal;
  }
  item->mSpecialListVal = aValue;
  if (aValue.mSpecialListValType == ESpecialListValSimpleText) {
    item->mSpecialListVal.mSpecialListVal.mTextVal =
        ListBoxCopyText(aValue.mSpecialListVal.mTextVal);
  }
}

// ---- Changing rows ----

void CListBox::Redraw() {
  Drawer()->DrawListBoxItems();
  Drawer()->RefreshListBox();
}

void CListBox::ChangeItemData(UINT32 aIndex, const UNICHAR* aText, INT32 aCmd) {
  Model()->SetCurrentItemText(aIndex, aText);
  if (aCmd != -1) {
    if (CListBoxItem* item = Model()->GetListBoxItem(aIndex)) item->mListBoxItemCmd = aCmd;
  }
  Redraw();
}

void CListBox::ChangeItemSubData(const UNICHAR* aSubText) {
  Model()->SetCurrentItemSubText(aSubText);
  Redraw();
}

void CListBox::ChangeCurrentListBoxItemType(UINT32 aType) {
  CListBoxItem* item = Model()->GetCurrentListBoxItem();
  if (item == nullptr) return;
  if ((item->mListBoxItemType & ESubListBox) != 0 && item->mListBoxSubItem.mSubListBox != nullptr) {
    CListBoxItem* subItem = item->mListBoxSubItem.mSubListBox->GetModel()->GetCurrentListBoxItem();
    if (subItem != nullptr) {
      subItem->mListBoxItemType = EListMarkImage;
      subItem->mRearChecked = true;
    }
  } else {
    item->mListBoxItemType = aType;
    if (aType == EListMarkImage) item->mRearChecked = true;
  }
  Redraw();
}

// ---- Reading ----

CListBox* CListBox::CurrentSubList() const {
  CListBoxItem* item = Model()->GetListBoxItem(Model()->GetCurrentItemIndex());
  if (item == nullptr || (item->mListBoxItemType & ESubListBox) == 0) return nullptr;
  return item->mListBoxSubItem.mSubListBox;
}

UINT32 CListBox::GetSubListBoxItemCount() {
  CListBox* sub = CurrentSubList();
  return sub != nullptr ? sub->GetListBoxItemCount() : 0;
}

INT32 CListBox::GetSubListBoxCurrentItemIndex() {
  CListBox* sub = CurrentSubList();
  return sub != nullptr ? static_cast<INT32>(sub->GetCurrentItemIndex()) : -1;
}

UNICHAR* CListBox::GetSubListBoxCurrentItemText() {
  CListBox* sub = CurrentSubList();
  return sub != nullptr && sub->GetListBoxItemCount() > 0 ? sub->GetCurrentItemText() : nullptr;
}

CGrid* CListBox::GetCurrentSubGrid() {
  CListBoxItem* item = Model()->GetListBoxItem(Model()->GetCurrentItemIndex());
  if (item == nullptr || (item->mListBoxItemType & ESubGrid) == 0) return nullptr;
  return item->mListBoxSubItem.mSubGrid;
}

CGridModel* CListBox::GetSubGridModel() {
  CGrid* grid = GetCurrentSubGrid();
  return grid != nullptr ? grid->GetModel() : nullptr;
}

UINT32 CListBox::GetSubGridCurrentIndex() {
  CGrid* grid = GetCurrentSubGrid();
  return grid != nullptr ? static_cast<UINT32>(grid->GetCurrentItemIndex()) : 0;
}

UINT32 CListBox::GetSubGridItemCount() {
  CGrid* grid = GetCurrentSubGrid();
  return grid != nullptr ? grid->GetNumberOfItems() : 0;
}

void CListBox::SetSubGridFocus(UINT32 aIndex) {
  if (CGrid* grid = GetCurrentSubGrid()) grid->SetFocus(aIndex);
}

bool CListBox::IsItemChecked(UINT32 aIndex) {
  CListBoxItem* item = Model()->GetListBoxItem(aIndex);
  return item != nullptr && item->mFrontChecked;
}

// ---- Selection ----

void CListBox::SelectItemFront(UINT32 aIndex, bool aSelect) {
  Drawer()->SelectItemFront(aIndex, aSelect);
  Model()->SelectItemFront(aIndex, aSelect);
}

void CListBox::SelectCurrentItemFront(bool aSelect) {
  Drawer()->SelectCurrentItemFront(aSelect);
  Model()->SelectCurrentItemFront(aSelect);
}

void CListBox::SelectItemRear(UINT32 aIndex, bool aSelect) {
  Drawer()->SelectItemRear(aIndex, aSelect);
  Model()->SelectItemRear(aIndex, aSelect);
}

void CListBox::SelectCurrentItemRear(bool aSelect) {
  Drawer()->SelectCurrentItemRear(aSelect);
  Model()->SelectCurrentItemRear(aSelect);
}

void CListBox::ChangeSubGridItemMMCBTCheckBox(bool aSelect) {
  for (CListBoxItem* item : *Model()->GetListBoxItems()) {
    if ((item->mListBoxItemType & ESubGrid) != 0 && item->mListBoxSubItem.mSubGrid != nullptr) {
      item->mListBoxSubItem.mSubGrid->ToggleMMCFileBTSelectionFront(aSelect);
    }
  }
}

// ---- Drawing, moving, saved positions ----

void CListBox::DrawListBox(bool aUpdateFlag) {
  Drawer()->DrawListBox(aUpdateFlag, mProtectPrevStatus, mProtectedSubItemExpanded,
                        mProtectedParentTopIndex, mProtectedParentFocusedIndex,
                        mProtectedSubTopIndex, mProtectedSubFocusedIndex);
  mProtectPrevStatus = false;
}

// The model takes the focus the drawer settled on: an index past the end would leave the
// model's current row outside its rows.
void CListBox::SetFocus(UINT32 aIndex) {
  Drawer()->SetFocus(aIndex);
  Model()->SetFocus(Drawer()->GetFocusedIndex());
}

void CListBox::SetProtectPrevStatus() {
  CListBoxDrawer* drawer = Drawer();
  mProtectPrevStatus = true;
  mProtectedParentTopIndex = drawer->GetTopIndex();
  mProtectedParentFocusedIndex = drawer->GetFocusedIndex();
  CListBoxItem* item = Model()->GetListBoxItem(mProtectedParentFocusedIndex);
  CListBox* sub = item != nullptr && (item->mListBoxItemType & ESubListBox) != 0
                      ? item->mListBoxSubItem.mSubListBox
                      : nullptr;
  mProtectedSubItemExpanded = sub != nullptr && drawer->IsItemExpanded();
  if (mProtectedSubItemExpanded) {
    mProtectedSubTopIndex = sub->GetTopIndex();
    mProtectedSubFocusedIndex = sub->GetFocusedIndex();
  }
}

void CListBox::SetSubProtectPrevStatus(UINT32 aTopIndex, UINT32 aFocusedIndex) {
  mProtectPrevStatus = true;
  mProtectedParentTopIndex = aTopIndex;
  mProtectedParentFocusedIndex = aFocusedIndex;
  mProtectedSubItemExpanded = false;
}
