// STAND-IN, replaced by the list box work (CListBox and ListBoxItemType of the window system's
// controls). Delete this file when the list box lands, and include its header
// (Apps/Common/Controls/inc/ListBox.h) where this one is included.
//
// Only what the data manager's list fills call: the row type bits, the two Bluetooth list
// options, and a list that counts the rows it is given and shows nothing.

#pragma once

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

class CListBox {
 public:
  UINT32 AddItem(const UNICHAR*, UINT32, const UNICHAR*, INT32, UINT32, bool = false, UINT32 = 0, UINT32 = 0,
                 UINT32 = 0) {
    return rows_++;
  }
  void AddSubListBoxItem(UINT32, const UNICHAR*, UINT32, const UNICHAR*, INT32, UINT32) {}
  void SelectItemFront(UINT32, bool) {}
  UINT32 GetListBoxItemCount() const { return rows_; }

 private:
  UINT32 rows_ = 0;
};
