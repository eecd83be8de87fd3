// The row store of a list box.

#include "Apps/Common/Controls/inc/ListBoxModel.h"

#include <algorithm>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/grid.h"
#include "Apps/Common/inc/text_table.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "base/panic.h"

namespace {

// The text-table text in the phone's language, as wide characters.
bool BeginsWithTableText(const UNICHAR* text, ENUM_LPMP id) {
  if (text == nullptr) return false;
  UNICHAR* wide = UTF8toUCS2_String(get_text(id, TheSetting.GetData(DATA_LANGUAGE)));
  bool same = true;
  for (INT32 i = 0; wide[i] != 0; ++i) {
    if (text[i] != wide[i]) {
      same = false;
      break;
    }
  }
  delete[] wide;
  return same;
}

}  // namespace

UNICHAR* ListBoxCopyText(const UNICHAR* text) {
  if (text == nullptr) return nullptr;
  size_t n = 0;
  while (text[n] != 0) ++n;
  auto* copy = new UNICHAR[n + 1];
  std::copy(text, text + n + 1, copy);
  return copy;
}

bool ListBoxIsAllText(const UNICHAR* text) { return BeginsWithTableText(text, LPMP_ALL); }
bool ListBoxIsEmptyText(const UNICHAR* text) { return BeginsWithTableText(text, LPMP_EMPTY); }

bool ListBoxIsEmptyPrefix(const UNICHAR* text) {
  if (text == nullptr) return false;
  UNICHAR* wide = UTF8toUCS2_String(get_text(LPMP_EMPTY, TheSetting.GetData(DATA_LANGUAGE)));
  bool same = true;
  for (INT32 i = 0; text[i] != 0; ++i) {
    if (text[i] != wide[i]) {  // the table text's end stops a longer row text here
      same = false;
      break;
    }
  }
  delete[] wide;
  return same;
}

// ---- Lifetime ----

CListBoxModel::~CListBoxModel() {
  for (CListBoxItem* item : mListBoxItemVector) {
    if (item == nullptr) continue;
    const UINT32 type = item->mListBoxItemType;
    CListBoxSubItem& sub = item->mListBoxSubItem;
    if ((type & E2ndLineText) != 0 && sub.mSubItemText != nullptr) delete[] sub.mSubItemText;
    if ((type & ESubListBox) != 0 && sub.mSubListBox != nullptr) delete sub.mSubListBox;
    if ((type & ESubGrid) != 0 && sub.mSubGrid != nullptr) delete sub.mSubGrid;
    delete[] item->mListBoxItemText;
    delete[] item->mListBoxAdditionalText;
    if ((type & E2ndLineSpecialListVal) != 0 &&
        item->mSpecialListVal.mSpecialListValType == ESpecialListValSimpleText) {
      delete[] item->mSpecialListVal.mSpecialListVal.mTextVal;
    }
    delete item;
  }
  CListBoxItemVector().swap(mListBoxItemVector);
}

void CListBoxModel::InitListBoxModel() { mListBoxItemVector.clear(); }

// ---- Rows ----

CListBoxItem* CListBoxModel::ItemAt(UINT32 aIndex) {
  ASSERT(aIndex < GetNumberOfItems());
  return aIndex < GetNumberOfItems() ? mListBoxItemVector[aIndex] : nullptr;
}

UINT32 CListBoxModel::AddItem(CListBoxItem* aItem) {
  mListBoxItemVector.push_back(aItem);
  return GetNumberOfItems() - 1;
}

void CListBoxModel::InsertItem(UINT32 aIndex, CListBoxItem* aItem) {
  ASSERT(aIndex < GetNumberOfItems());
  if (aIndex >= GetNumberOfItems()) return;
  mListBoxItemVector.insert(mListBoxItemVector.begin() + aIndex, aItem);
}

CListBoxItem* CListBoxModel::GetListBoxItem(UINT32 aIndex) {
  return aIndex < GetNumberOfItems() ? mListBoxItemVector[aIndex] : nullptr;
}

CListBoxItem* CListBoxModel::GetCurrentListBoxItem() { return ItemAt(mCurrentItemIndex); }

void CListBoxModel::SetListBoxItem(UINT32 aIndex, CListBoxItem* aItem) {
  if (aIndex < GetNumberOfItems()) mListBoxItemVector[aIndex] = aItem;
}

// ---- Texts and values ----

UNICHAR* CListBoxModel::GetItemText(UINT32 aIndex) {
  if (aIndex >= GetNumberOfItems() && DBG_ON(KGRAFIX)) {
    sprintln("CListBoxModel::GetItemText - aItemIndex = %d", static_cast<int>(aIndex));
    sprintln("CListBoxModel::mListBoxItemVector.size - mListBoxItemVector.size() = %d",
             static_cast<int>(GetNumberOfItems()));
  }
  CListBoxItem* item = ItemAt(aIndex);
  return item != nullptr ? item->mListBoxItemText : nullptr;
}

UNICHAR* CListBoxModel::GetItemSubText(UINT32 aIndex) {
  CListBoxItem* item = ItemAt(aIndex);
  if (item == nullptr || (item->mListBoxItemType & E2ndLineText) == 0) return nullptr;
  return item->mListBoxSubItem.mSubItemText;
}

CListBoxSpecialListVal* CListBoxModel::GetItemSLV(UINT32 aIndex) {
  CListBoxItem* item = ItemAt(aIndex);
  if (item == nullptr || (item->mListBoxItemType & ESpecialListVal) == 0) return nullptr;
  return &item->mSpecialListVal;
}

CListBoxSpecialListVal* CListBoxModel::GetItemSubSLV(UINT32 aIndex) {
  CListBoxItem* item = ItemAt(aIndex);
  if (item == nullptr || (item->mListBoxItemType & E2ndLineSpecialListVal) == 0) return nullptr;
  return &item->mSpecialListVal;
}

void CListBoxModel::SetCurrentItemSubText(const UNICHAR* aText) {
  CListBoxItem* item = ItemAt(mCurrentItemIndex);
  if (item == nullptr) return;
  delete[] item->mListBoxSubItem.mSubItemText;
  item->mListBoxSubItem.mSubItemText = ListBoxCopyText(aText);
}

void CListBoxModel::SetCurrentItemText(UINT32 aIndex, const UNICHAR* aText) {
  CListBoxItem* item = ItemAt(aIndex);
  if (item == nullptr) return;
  delete[] item->mListBoxItemText;
  item->mListBoxItemText = ListBoxCopyText(aText);
}

void CListBoxModel::GetCurrentItemData(UNICHAR*& aText, UNICHAR*& aAdditionalText, INT32& aCmd,
                                       UINT32& aItemId) {
  if (mListBoxItemVector.empty()) {
    aText = aAdditionalText = nullptr;
    aCmd = -1;
    aItemId = 0;
    return;
  }
  if (mCurrentItemIndex >= GetNumberOfItems()) mCurrentItemIndex = GetNumberOfItems() - 1;
  const CListBoxItem* item = mListBoxItemVector[mCurrentItemIndex];
  aText = item->mListBoxItemText;
  aAdditionalText = item->mListBoxAdditionalText;
  aCmd = item->mListBoxItemCmd;
  aItemId = item->mListBoxItemID;
}

void CListBoxModel::GetSubListboxCurrentItemData(UNICHAR*& aText, UNICHAR*& aAdditionalText,
                                                 INT32& aCmd, UINT32& aItemId) {
  CListBoxItem* item = ItemAt(mCurrentItemIndex);
  if (item != nullptr && (item->mListBoxItemType & ESubListBox) != 0 &&
      item->mListBoxSubItem.mSubListBox != nullptr) {
    item->mListBoxSubItem.mSubListBox->GetCurrentItemData(aText, aAdditionalText, aCmd,
                                                          aItemId);
    return;
  }
  aText = aAdditionalText = nullptr;
  aCmd = -1;
}

// ---- Selection ----

void CListBoxModel::SelectItemFront(UINT32 aIndex, bool aSelect) {
  if (CListBoxItem* item = ItemAt(aIndex)) item->mFrontChecked = aSelect;
}

void CListBoxModel::SelectCurrentItemFront(bool aSelect) {
  SelectItemFront(mCurrentItemIndex, aSelect);
}

void CListBoxModel::SelectItemRear(UINT32 aIndex, bool aSelect) {
  if (CListBoxItem* item = ItemAt(aIndex)) item->mRearChecked = aSelect;
}

void CListBoxModel::SelectCurrentItemRear(bool aSelect) {
  SelectItemRear(mCurrentItemIndex, aSelect);
}

UINT32 CListBoxModel::GetFrontSelectedItemCount() const {
  return static_cast<UINT32>(std::count_if(mListBoxItemVector.begin(), mListBoxItemVector.end(),
                                           [](const CListBoxItem* i) { return i->mFrontChecked; }));
}

std::vector<UINT32> CListBoxModel::GetFrontSelectedItemIndexVector() const {
  std::vector<UINT32> indices;
  for (UINT32 i = 0; i < mListBoxItemVector.size(); ++i) {
    if (mListBoxItemVector[i]->mFrontChecked) indices.push_back(i);
  }
  return indices;
}

CListBoxItemVector CListBoxModel::GetFrontSelectedItemVector() const {
  CListBoxItemVector rows;
  for (UINT32 i = 0; i < mListBoxItemVector.size(); ++i) {
    CListBoxItem* item = mListBoxItemVector[i];
    if (!item->mFrontChecked) continue;
    if (i == 0 && ListBoxIsAllText(item->mListBoxItemText)) continue;
    rows.push_back(item);
  }
  return rows;
}

// ---- Reordering ----

void CListBoxModel::SwapListBoxItems(UINT32 aFirst, UINT32 aSecond) {
  ASSERT(aFirst < GetNumberOfItems() && aSecond < GetNumberOfItems());
  if (aFirst >= GetNumberOfItems() || aSecond >= GetNumberOfItems()) return;
  std::swap(mListBoxItemVector[aFirst], mListBoxItemVector[aSecond]);
}

// The move-track mode's step past either end: the last row goes in front of `aNewIndex`
// going down, the row at `aOldIndex` goes to the end going up.
void CListBoxModel::SwapListBoxItemsForLooping(UINT32 aOldIndex, UINT32 aNewIndex,
                                               BOOL isDownScroll) {
  if (mListBoxItemVector.empty()) return;
  if (isDownScroll) {
    CListBoxItem* last = mListBoxItemVector.back();
    mListBoxItemVector.pop_back();
    const UINT32 at = std::min<UINT32>(aNewIndex, GetNumberOfItems());
    mListBoxItemVector.insert(mListBoxItemVector.begin() + at, last);
  } else {
    if (aOldIndex >= GetNumberOfItems()) return;
    CListBoxItem* moved = mListBoxItemVector[aOldIndex];
    mListBoxItemVector.erase(mListBoxItemVector.begin() + aOldIndex);
    mListBoxItemVector.push_back(moved);
  }
}
