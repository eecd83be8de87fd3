// The thumbnail grid's data: the set-up record with its nine layouts and the geometry each one
// forces, the item record, the item container and the observers through which the grid, its
// drawing and the thumbnail generator talk.

#pragma once

#include <vector>

#include "UIFramework/inc/grafix_wnd.h"
#include "base/types.h"
#include "platform/grafix/grafix.h"

enum GridDrawingType : UINT8 {
  EAlbum4X3 = 0,
  EAlbum3X2 = 1,
  EAlbumFilmStrip1X3 = 2,
  EAlbumList1X3 = 3,
  EDeleteAdd = 4,
  EDeleteAdd1X3 = 5,
  ECamera = 6,
  EEmbeddedAlbum4X3 = 7,
  EAlbumArt1X3 = 8,
};

enum GridFlushType : UINT8 {
  EGridFlushImmediately = 0,  // an added item is drawn at once
  EGridDelayedFlush = 1,      // added items wait for the next full draw
};

enum GridScrollBarType : UINT8 {
  EGridScrollBarNone = 0,
  EGridScrollBarLeft = 1,
  EGridScrollBarRight = 2,
};

enum GridItemType : UINT32 {
  EThumbnail = 0x1,
  ECheckBox = 0x2,
  ERadioBtn = 0x4,  // no layout draws it
  EBTImage = 0x8,
  ELockImage = 0x20,
  EVideoIndicator = 0x40,
  // The item belongs to a Bluetooth-visibility selection in which memory-card files need the
  // owner's confirmation.
  EMultipleBTVisibility = 0x800000,
};

struct _CGridInfo {
  UINT32 mNumberOfWidthItems;   // columns
  UINT32 mNumberOfHeightItems;  // rows
  UINT32 mNumberOfItemsPerPage;
  CRect mGridRect;
  GridDrawingType mDrawingType;
  GridFlushType mFlushType;
  UINT32 mItemWidth, mItemHeight;                // an ordinary cell
  UINT32 mItemFocusedWidth, mItemFocusedHeight;  // the enlarged focus picture
  UINT32 mWidthMargin, mHeightMargin;            // first cell from the grid's origin
  UINT32 mWidthGap, mHeightGap;
  UINT32 mFocusLine;  // thickness of the focus frame
  GridScrollBarType mScrollBarType;
};
typedef _CGridInfo CGridInfo;

// The strip layouts show one column of three slots around a fixed middle focus and wrap; the
// others are paged and scroll by whole rows.
bool IsStripLayout(GridDrawingType aType);
// The list layouts sit inside list rows and come in an expanded and a non-expanded size.
bool IsListLayout(GridDrawingType aType);

// Fills the record for its drawing type, whatever the caller put in it, except the drawing and
// flush types; `EAlbumArt1X3` keeps the caller's record. The shot mode only matters for
// `ECamera`, whose focus is one pixel narrower in shot mode 2.
void ForceGridLayout(CGridInfo* aInfo, UINT8 aShotMode);

// The non-expanded size of the list layouts (the film strip's own values).
inline constexpr UINT32 KNonExpandedItemWidth = 48;
inline constexpr UINT32 KNonExpandedItemHeight = 36;
inline constexpr UINT32 KNonExpandedItemFocusedWidth = 80;
inline constexpr UINT32 KNonExpandedItemFocusedHeight = 58;
inline constexpr UINT32 KNonExpandedWidthMargin = 240;
inline constexpr UINT32 KNonExpandedHeightMargin = 24;

// Which size the list layouts draw at; shared by every grid and the list rows.
extern bool gExpandedListGrid;

// Pictures an item owns are one heap block each: the `image` header and its rows, as the
// thumbnail generator makes them. Freed with this.
void FreeGridPicture(image* aPicture);

struct _CGridItem {
  image* mThumbnail;       // the cell picture at the ordinary size; null until made
  image* mFocusThumbnail;  // the enlarged focus picture; null until made
  UNICHAR* mImagePath;     // owned, new[]
  UINT32 mGridItemType;    // GridItemType bits
  bool mIsHeapImage;       // the matching picture is freed with the item; otherwise only
  bool mIsHeapFocusImage;  // forgotten
  bool mFrontChecked;      // selected
  bool mFrontBTChecked;    // Bluetooth-visibility mark
  bool mFrontLockChecked;  // lock mark
  UINT8 mFileType;         // the owner's file kind; kinds 1 and 3 are pictures
  UINT16 mOriginalItemIndex;
  bool mIsAllImage;  // the select-all item
  image* mNonExpandedThumbnail;  // always heap, owned
  image* mNonExpandedFocusThumbnail;
};
typedef _CGridItem CGridItem;

typedef std::vector<CGridItem*> CGridItemVector;
typedef std::vector<UINT32> CItemIndexVector;

// A path on the memory card: its first 'b' is the path's second character ("/b/...").
bool IsMMCPath(const UNICHAR* aPath);

class CGridModel {
 public:
  CGridModel() = default;
  virtual ~CGridModel();
  CGridModel(const CGridModel&) = delete;
  CGridModel& operator=(const CGridModel&) = delete;

  // Empties the array without freeing the items.
  void InitGridModel();
  // The model owns the item from here; its index.
  UINT32 AddItem(CGridItem* aItem);
  // Frees the item and closes the gap.
  void RemoveItem(UINT32 aIndex);
  // Frees the item's heap pictures, its path and the item; the slot keeps its pointer.
  void DeleteGridItem(UINT32 aIndex);

  UINT32 GetNumberOfItems() const { return static_cast<UINT32>(mGridItemVector.size()); }
  CGridItem* GetGridItem(INT32 aIndex) const;
  // Replaces the pointer without freeing the old item; nothing out of range.
  void SetGridItem(INT32 aIndex, CGridItem* aItem);
  UINT32 GetNumberOfImageItems() const;
  INT32 GetCurrentItemIndex() const { return mCurrentItemIndex; }
  void SetCurrentItemIndex(INT32 aIndex) { mCurrentItemIndex = aIndex; }

  // Frees the four pictures of items aFirst to aLast, skipping indexes past the end.
  void DeleteThumbnail(UINT32 aFirst, UINT32 aLast);

  void SelectCurrentItemFront(bool aSelect);
  void SelectItemFront(UINT32 aIndex, bool aSelect);
  void SelectItemBTFront(UINT32 aIndex, bool aSelect);
  void SelectItemLockFront(UINT32 aIndex, bool aSelect);

  // With aAllItem the grid has a select-all item 0, which the selection queries skip.
  CGridItemVector GetFrontSelectedItemVector(bool aAllItem) const;
  CGridItemVector GetAllItemsVector() const { return mGridItemVector; }
  // The items whose check differs from their Bluetooth-visibility mark: the ones the user
  // changed in a visibility selection that started with the two equal.
  CGridItemVector GetFrontAndBTSelectChangedItemVector(bool aAllItem) const;
  UINT32 GetFrontSelectedItemCount() const;
  CItemIndexVector GetFrontSelectedItemIndexVector() const;
  BOOL SearchMMCFileFromGridItemVector() const;

  CGridItemVector mGridItemVector;
  INT32 mCurrentItemIndex = 0;

 private:
  static void FreePictures(CGridItem* aItem);
};

class CGridDrawer;

// The grid's owner.
class MGridItemChangeObserver {
 public:
  // The focus moved to another item.
  virtual void ItemChanged(UNICHAR* aPath, UINT8 aFileType) = 0;
  // The user toggled the check of a memory-card item of a Bluetooth-visibility selection: the
  // owner confirms and then calls ToggleMMCFileBTSelectionFront.
  virtual void SelectCheckBoxForViewByDefault(INT32 aIndex, bool aChecked) = 0;
  virtual void SelectCheckBoxForViewByList(INT32 aIndex, bool aChecked, CGridDrawer* aDrawer) = 0;
};

// The grid, for its drawing.
class MGridDrawerObserver {
 public:
  // Thumbnails are wanted for items aStart to aEnd, or aCount items from aStart when aCount is
  // not 0 (wrapping in the strips).
  virtual void ScreenUpdate(UINT32 aStart, UINT32 aEnd, UINT32 aCount) = 0;
  // The select key on an item.
  virtual void GridKeyClicked(INT32 aIndex) = 0;
  virtual ~MGridDrawerObserver() = default;
};

// The asynchronous grid, for its thumbnail generator.
class MThumbnailGeneratorObserver {
 public:
  virtual void CreateComplete(UINT32 aIndex) = 0;
  virtual ~MThumbnailGeneratorObserver() = default;
};
