// The records of a list box and its row store: the set-up record of a list (CListBoxInfo), the
// enumerations that choose its look and behaviour, one row (CListBoxItem) and the model that
// keeps the rows in display order with a current row, the selection queries and the two
// reorder steps of the move-track mode.
//
// The model owns its rows and everything a row owns (texts, second line, sub list, sub grid).

#pragma once

#include <vector>

#include "UIFramework/inc/grafix_wnd.h"
#include "base/types.h"
#include "image_index.h"

class CListBox;
class CGrid;
class CGridModel;

// The list's style; decides text offsets, scroll bar, sub lists and drawing.
enum ListBoxDrawingType : UINT8 {
  ENormalLibrary = 0,
  ESettingList = 1,
  EPopupList = 2,
  ESubLibrary = 3,
  EQuickmenuList = 4,
  EQuickmenuSubLibrary = 5,
  EFileViewerLibrary = 6,
  EAlbumLibrary = 7,
  EDrawingTypeLast = 8,
  EDetailWndStyle = 9,
  EListByAlbumLibrary = 10,
  EListByAlbumSubLibrary = 11,
};

enum ListScrollBarType : UINT8 {
  EScrollBarNone = 0,
  EScrollBarLeft = 1,
  EScrollBarRight = 2,
  EScrollBarSelectMode = 3,
};

enum ListBoxFlushType : UINT8 {
  EFlushImmediately = 0,
  EDelayedFlush = 1,
};

enum SettingStyle : UINT8 {
  ESettingStyleNone = 0,
  ESettingSingleLineOnly = 1,
  ESettingNormalTwoLine = 2,
  ESettingFixed2ndLine = 3,
  ESettingDynamic2ndLine = 4,
};

// Bits of CListBoxItem::mListBoxItemType.
enum ListBoxItemType : UINT32 {
  EListText = 0x1,
  EListCheckBox = 0x2,
  EListRadioBtn = 0x4,
  EListMarkImage = 0x8,
  ESpecialListVal = 0x20,
  E2ndLineText = 0x40,
  E2ndLineSpecialListVal = 0x80,
  ESubListBox = 0x100,
  EFrontNumber = 0x200,
  EListLockImage = 0x400,
  ESubGrid = 0x800,
  EListDoNotPlayImage = 0x1000,
  EListAlbumArt = 0x2000,
  EListBTVisibility = 0x4000,
  EListFloderImgImage = 0x8000,
  EListFloderImgVideo = 0x10000,
  EListFloderImgSound = 0x20000,
  EListFloderImgOther = 0x40000,
  EListRemovedFile = 0x1000000,
  EListSoundSetting = 0x10000000,
  EListNoneFocused = 0x80000000,
};

inline constexpr UINT32 kFolderImageBits =
    EListFloderImgImage | EListFloderImgVideo | EListFloderImgSound | EListFloderImgOther;

// The set-up record of a list, copied by value.
class CListBoxInfo {
 public:
  CListBoxInfo& operator=(const CListBoxInfo&) = default;

  TK_WINDOW mWnd = nullptr;
  UINT32 mNumberOfListBoxItems = 0;  // what the caller expects; never read by the list
  UINT32 mNumberOfItemsPerPage = 0;  // also the number of row drawers
  CRect mListBoxRect;
  ListBoxDrawingType mDrawingType = ENormalLibrary;
  ListScrollBarType mScrollBarType = EScrollBarNone;
  ListBoxFlushType mFlushType = EFlushImmediately;
  SettingStyle mSettingStyle = ESettingStyleNone;
};

enum SpecialListValType : UINT8 {
  ESpecialListValColor = 0,       // an RGB565 colour in mIntVal
  ESpecialListValSimpleText = 1,  // a wide text in mTextVal
};

union CSpecialListVal {
  UINT32 mIntVal;
  UNICHAR* mTextVal;
};

struct CListBoxSpecialListVal {
  SpecialListValType mSpecialListValType;
  CSpecialListVal mSpecialListVal;
};

// Which member is live follows from the row's bits; null means nothing attached yet.
union CListBoxSubItem {
  UNICHAR* mSubItemText;
  CListBox* mSubListBox;
  CListBoxSpecialListVal mSubItemSpecialListVal;
  CGrid* mSubGrid;
};

// One row. A new row is all zero.
struct CListBoxItem {
  UINT32 mListBoxItemType;
  UNICHAR* mListBoxItemText;        // owned copy
  UNICHAR* mListBoxAdditionalText;  // owned copy or null; library lists keep the file path here
  INT32 mListBoxItemCmd;
  UINT32 mListBoxItemID;
  CListBoxSpecialListVal mSpecialListVal;
  CListBoxSubItem mListBoxSubItem;
  UINT32 mNarrowHeight;
  UINT32 mExpandedHeight;
  UINT32 mExpandRatio;
  UINT32 mFrontNumber;  // position when added, from 1
  UINT32 mTextXOffset;  // pixels from the row's left edge to its text
  bool mFrontChecked;
  bool mRearChecked;
  bool mExistFrontImage;
  UINT32 mFrontImageId;
  IMAGE_INDEX mSoundIndex;
};

using CListBoxItemVector = std::vector<CListBoxItem*>;

// ---- Text helpers the list shares ----

// A heap copy (new[]) of a wide text; null for null.
UNICHAR* ListBoxCopyText(const UNICHAR* text);
// Whether `text` begins with the text-table text of LPMP_ALL ("All") or LPMP_EMPTY ("Empty") in
// the phone's current language.
bool ListBoxIsAllText(const UNICHAR* text);
bool ListBoxIsEmptyText(const UNICHAR* text);
// Whether `text` equals the start of the LPMP_EMPTY text over the length of `text`.
bool ListBoxIsEmptyPrefix(const UNICHAR* text);

class CListBoxModel {
 public:
  CListBoxModel() = default;
  virtual ~CListBoxModel();
  CListBoxModel(const CListBoxModel&) = delete;
  CListBoxModel& operator=(const CListBoxModel&) = delete;

  void InitListBoxModel();
  UINT32 GetNumberOfItems() const { return static_cast<UINT32>(mListBoxItemVector.size()); }
  UINT32 AddItem(CListBoxItem* aItem);
  void InsertItem(UINT32 aIndex, CListBoxItem* aItem);
  CListBoxItem* GetListBoxItem(UINT32 aIndex);
  CListBoxItemVector* GetListBoxItems() { return &mListBoxItemVector; }
  CListBoxItem* GetCurrentListBoxItem();
  void SetListBoxItem(UINT32 aIndex, CListBoxItem* aItem);

  UINT32 GetCurrentItemIndex() const { return mCurrentItemIndex; }
  void SetFocus(UINT32 aIndex) { mCurrentItemIndex = aIndex; }
  void ScrollUp() { --mCurrentItemIndex; }
  void ScrollDown() { ++mCurrentItemIndex; }

  UNICHAR* GetItemText(UINT32 aIndex);
  UNICHAR* GetCurrentItemText() { return GetItemText(mCurrentItemIndex); }
  UNICHAR* GetItemSubText(UINT32 aIndex);
  UNICHAR* GetCurrentItemSubText() { return GetItemSubText(mCurrentItemIndex); }
  CListBoxSpecialListVal* GetItemSLV(UINT32 aIndex);
  CListBoxSpecialListVal* GetCurrentItemSLV() { return GetItemSLV(mCurrentItemIndex); }
  CListBoxSpecialListVal* GetItemSubSLV(UINT32 aIndex);
  CListBoxSpecialListVal* GetCurrentItemSubSLV() { return GetItemSubSLV(mCurrentItemIndex); }
  void SetCurrentItemSubText(const UNICHAR* aText);
  void SetCurrentItemText(UINT32 aIndex, const UNICHAR* aText);

  void GetCurrentItemData(UNICHAR*& aText, UNICHAR*& aAdditionalText, INT32& aCmd,
                          UINT32& aItemId);
  void GetSubListboxCurrentItemData(UNICHAR*& aText, UNICHAR*& aAdditionalText, INT32& aCmd,
                                    UINT32& aItemId);

  void SelectItemFront(UINT32 aIndex, bool aSelect);
  void SelectCurrentItemFront(bool aSelect);
  void SelectItemRear(UINT32 aIndex, bool aSelect);
  void SelectCurrentItemRear(bool aSelect);
  UINT32 GetFrontSelectedItemCount() const;
  std::vector<UINT32> GetFrontSelectedItemIndexVector() const;
  CListBoxItemVector GetFrontSelectedItemVector() const;

  void SwapListBoxItems(UINT32 aFirst, UINT32 aSecond);
  void SwapListBoxItemsForLooping(UINT32 aOldIndex, UINT32 aNewIndex, BOOL isDownScroll);

  CListBoxItemVector mListBoxItemVector;
  UINT32 mCurrentItemIndex = 0;

 private:
  CListBoxItem* ItemAt(UINT32 aIndex);  // asserts that the row exists
};
