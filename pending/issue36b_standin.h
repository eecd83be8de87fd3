// STAND-IN, replaced by the list box work (CListBox, CListBoxItem and ListBoxItemType of the
// window system's controls). Delete this file when the list box lands, and include its header
// where this one is included.
//
// Only what the data manager's list fills use: rows appended with their texts, type bits, id
// and check mark, and the sub list of a folding row; read back by index.

#pragma once

#include <memory>
#include <vector>

#include "base/types.h"

// The list options whose centre click on a check-box row only reports.
inline constexpr INT32 ECMD_PMP_BT_VISIBILITY_MULTIPLE = 32;
inline constexpr INT32 ECMD_FILEVIEWER_BT_VISIBILITY_MULTIPE = 58;

enum ListBoxItemType : UINT32 {
  EListText = 0x1,
  EListCheckBox = 0x2,
  ESubListBox = 0x100,
  EListLockImage = 0x400,
  EListDoNotPlayImage = 0x1000,
  EListAlbumArt = 0x2000,
  EListBTVisibility = 0x4000,
  EListRemovedFile = 0x1000000,
};

class CListBox;

struct CListBoxItem {
  UINT32 mListBoxItemType = 0;
  std::vector<UNICHAR> mText, mAdditional;  // owned copies, terminated; mAdditional empty: none
  UNICHAR* mListBoxItemText = nullptr;
  UNICHAR* mListBoxAdditionalText = nullptr;
  INT32 mListBoxItemCmd = 0;
  UINT32 mListBoxItemID = 0;
  UINT32 mExpandRatio = 0;
  bool mFrontChecked = false;
  struct {
    CListBox* mSubListBox = nullptr;
  } mListBoxSubItem;
};

class CListBox {
 public:
  UINT32 AddItem(const UNICHAR* aItemText, UINT32 aItemType, const UNICHAR* aAdditionalText, INT32 aCmd,
                 UINT32 aItemId, bool, UINT32, UINT32 aExpandRatio, UINT32) {
    auto item = std::make_unique<CListBoxItem>();
    item->mText = Copy(aItemText);
    item->mListBoxItemText = item->mText.data();
    if (aAdditionalText != nullptr) {
      item->mAdditional = Copy(aAdditionalText);
      item->mListBoxAdditionalText = item->mAdditional.data();
    }
    item->mListBoxItemType = aItemType;
    item->mListBoxItemCmd = aCmd;
    item->mListBoxItemID = aItemId;
    item->mExpandRatio = aExpandRatio;
    if (aItemType & ESubListBox) {
      subs_.push_back(std::make_unique<CListBox>());
      item->mListBoxSubItem.mSubListBox = subs_.back().get();
    }
    items_.push_back(std::move(item));
    return static_cast<UINT32>(items_.size() - 1);
  }
  void AddSubListBoxItem(UINT32 aIndex, const UNICHAR* aItemText, UINT32 aItemType, const UNICHAR* aAdditionalText,
                         INT32 aCmd, UINT32 aItemId) {
    if (aIndex >= items_.size() || !(items_[aIndex]->mListBoxItemType & ESubListBox)) return;
    items_[aIndex]->mListBoxSubItem.mSubListBox->AddItem(aItemText, aItemType, aAdditionalText, aCmd, aItemId, false,
                                                         0, 1, 0);
  }
  void SelectItemFront(UINT32 aIndex, bool aSelect) {
    if (aIndex < items_.size()) items_[aIndex]->mFrontChecked = aSelect;
  }
  UINT32 GetListBoxItemCount() const { return static_cast<UINT32>(items_.size()); }
  CListBoxItem* GetListBoxItem(UINT32 aIndex) const { return aIndex < items_.size() ? items_[aIndex].get() : nullptr; }
  bool IsItemChecked(UINT32 aIndex) const { return aIndex < items_.size() && items_[aIndex]->mFrontChecked; }

 private:
  static std::vector<UNICHAR> Copy(const UNICHAR* text) {
    std::vector<UNICHAR> v;
    for (; text != nullptr && *text != 0; ++text) v.push_back(*text);
    v.push_back(0);
    return v;
  }
  std::vector<std::unique_ptr<CListBoxItem>> items_;
  std::vector<std::unique_ptr<CListBox>> subs_;
};
