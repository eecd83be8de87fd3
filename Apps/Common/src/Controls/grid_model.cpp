// The thumbnail grid's data: the layouts and the item container.

#include "Apps/Common/inc/grid_model.h"

#include "base/DBGUTL/debug.h"

namespace {

// The geometry each layout forces; every forced layout has the area (0, 60, 320, h), focus
// line 2 and the scroll bar on the right.
struct ForcedLayout {
  GridDrawingType type;
  UINT32 columns, rows, per_page, area_height;
  UINT32 cell_w, cell_h, focus_w, focus_h;
  UINT32 margin_w, margin_h, gap_w, gap_h;
};

constexpr ForcedLayout kForcedLayouts[] = {
    {EAlbum4X3, 4, 3, 12, 180, 70, 50, 86, 68, 12, 12, 5, 3},
    {EAlbum3X2, 3, 2, 6, 180, 96, 76, 112, 88, 12, 12, 4, 3},
    {EAlbumFilmStrip1X3, 1, 3, 3, 180, 48, 36, 80, 58, 240, 24, 0, 12},
    {EAlbumList1X3, 1, 3, 3, 180, 108, 80, 144, 100, 160, 20, 0, 12},
    {EDeleteAdd, 4, 3, 12, 180, 70, 42, 80, 60, 12, 12, 5, 3},
    {EDeleteAdd1X3, 1, 3, 3, 154, 90, 56, 128, 90, 160, 20, 0, 12},
    {ECamera, 4, 3, 12, 180, 71, 42, 75, 59, 12, 12, 4, 3},
    {EEmbeddedAlbum4X3, 4, 3, 12, 180, 70, 42, 80, 60, 12, 12, 5, 3},
};

constexpr UINT8 kCameraNarrowFocusShotMode = 2;

}  // namespace

bool gExpandedListGrid = false;

bool IsStripLayout(GridDrawingType aType) {
  return aType == EAlbumFilmStrip1X3 || aType == EAlbumList1X3 || aType == EDeleteAdd1X3 ||
         aType == EAlbumArt1X3;
}

bool IsListLayout(GridDrawingType aType) {
  return aType == EAlbumList1X3 || aType == EDeleteAdd1X3;
}

void ForceGridLayout(CGridInfo* aInfo, UINT8 aShotMode) {
  for (const ForcedLayout& f : kForcedLayouts) {
    if (f.type != aInfo->mDrawingType) continue;
    aInfo->mNumberOfWidthItems = f.columns;
    aInfo->mNumberOfHeightItems = f.rows;
    aInfo->mNumberOfItemsPerPage = f.per_page;
    aInfo->mGridRect = CRect(0, 60, 320, f.area_height);
    aInfo->mItemWidth = f.cell_w;
    aInfo->mItemHeight = f.cell_h;
    aInfo->mItemFocusedWidth = f.focus_w;
    aInfo->mItemFocusedHeight = f.focus_h;
    aInfo->mWidthMargin = f.margin_w;
    aInfo->mHeightMargin = f.margin_h;
    aInfo->mWidthGap = f.gap_w;
    aInfo->mHeightGap = f.gap_h;
    aInfo->mFocusLine = 2;
    aInfo->mScrollBarType = EGridScrollBarRight;
    if (f.type == ECamera && aShotMode == kCameraNarrowFocusShotMode) aInfo->mItemFocusedWidth = 74;
    return;
  }
}

void FreeGridPicture(image* aPicture) { delete[] reinterpret_cast<UINT8*>(aPicture); }

bool IsMMCPath(const UNICHAR* aPath) {
  if (aPath == nullptr) return false;
  for (INT32 i = 0; aPath[i] != 0; ++i) {
    if (aPath[i] == u'b') return i == 1;
  }
  return false;
}

CGridModel::~CGridModel() {
  for (UINT32 i = 0; i < GetNumberOfItems(); ++i) DeleteGridItem(i);
  mGridItemVector.clear();
}

void CGridModel::InitGridModel() { mGridItemVector.clear(); }

UINT32 CGridModel::AddItem(CGridItem* aItem) {
  mGridItemVector.push_back(aItem);
  return GetNumberOfItems() - 1;
}

void CGridModel::RemoveItem(UINT32 aIndex) {
  if (aIndex >= GetNumberOfItems()) return;
  DeleteGridItem(aIndex);
  mGridItemVector.erase(mGridItemVector.begin() + aIndex);
}

// A picture the item does not own is only forgotten; the non-expanded ones are always its own.
void CGridModel::FreePictures(CGridItem* aItem) {
  if (aItem->mIsHeapImage) FreeGridPicture(aItem->mThumbnail);
  if (aItem->mIsHeapFocusImage) FreeGridPicture(aItem->mFocusThumbnail);
  FreeGridPicture(aItem->mNonExpandedThumbnail);
  FreeGridPicture(aItem->mNonExpandedFocusThumbnail);
  aItem->mThumbnail = aItem->mFocusThumbnail = nullptr;
  aItem->mNonExpandedThumbnail = aItem->mNonExpandedFocusThumbnail = nullptr;
}

void CGridModel::DeleteGridItem(UINT32 aIndex) {
  CGridItem* item = GetGridItem(static_cast<INT32>(aIndex));
  if (item == nullptr) return;
  FreePictures(item);
  delete[] item->mImagePath;
  delete item;
}

CGridItem* CGridModel::GetGridItem(INT32 aIndex) const {
  if (aIndex < 0 || static_cast<UINT32>(aIndex) >= GetNumberOfItems()) return nullptr;
  return mGridItemVector[static_cast<UINT32>(aIndex)];
}

void CGridModel::SetGridItem(INT32 aIndex, CGridItem* aItem) {
  if (aIndex < 0 || static_cast<UINT32>(aIndex) >= GetNumberOfItems()) return;
  mGridItemVector[static_cast<UINT32>(aIndex)] = aItem;
}

UINT32 CGridModel::GetNumberOfImageItems() const {
  UINT32 n = 0;
  for (const CGridItem* item : mGridItemVector) {
    if (item->mFileType == 1 || item->mFileType == 3) ++n;
  }
  return n;
}

void CGridModel::DeleteThumbnail(UINT32 aFirst, UINT32 aLast) {
  DBG_LINE(KGRAFIX, "[GRID] DeleteThumbnail : %d ~ %d", aFirst, aLast);
  for (UINT32 i = aFirst; i <= aLast && i < GetNumberOfItems(); ++i) {
    FreePictures(mGridItemVector[i]);
  }
}

void CGridModel::SelectCurrentItemFront(bool aSelect) {
  if (CGridItem* item = GetGridItem(mCurrentItemIndex)) item->mFrontChecked = aSelect;
}

void CGridModel::SelectItemFront(UINT32 aIndex, bool aSelect) {
  if (CGridItem* item = GetGridItem(static_cast<INT32>(aIndex))) item->mFrontChecked = aSelect;
}

void CGridModel::SelectItemBTFront(UINT32 aIndex, bool aSelect) {
  if (CGridItem* item = GetGridItem(static_cast<INT32>(aIndex))) item->mFrontBTChecked = aSelect;
}

void CGridModel::SelectItemLockFront(UINT32 aIndex, bool aSelect) {
  if (CGridItem* item = GetGridItem(static_cast<INT32>(aIndex))) {
    item->mFrontLockChecked = aSelect;
  }
}

CGridItemVector CGridModel::GetFrontSelectedItemVector(bool aAllItem) const {
  CGridItemVector out;
  for (UINT32 i = aAllItem ? 1 : 0; i < GetNumberOfItems(); ++i) {
    if (mGridItemVector[i]->mFrontChecked) out.push_back(mGridItemVector[i]);
  }
  return out;
}

CGridItemVector CGridModel::GetFrontAndBTSelectChangedItemVector(bool aAllItem) const {
  CGridItemVector out;
  for (UINT32 i = aAllItem ? 1 : 0; i < GetNumberOfItems(); ++i) {
    const CGridItem* item = mGridItemVector[i];
    if (item->mFrontChecked != item->mFrontBTChecked) out.push_back(mGridItemVector[i]);
  }
  return out;
}

UINT32 CGridModel::GetFrontSelectedItemCount() const {
  return static_cast<UINT32>(GetFrontSelectedItemIndexVector().size());
}

CItemIndexVector CGridModel::GetFrontSelectedItemIndexVector() const {
  CItemIndexVector out;
  for (UINT32 i = 1; i < GetNumberOfItems(); ++i) {
    if (mGridItemVector[i]->mFrontChecked) out.push_back(i);
  }
  return out;
}

BOOL CGridModel::SearchMMCFileFromGridItemVector() const {
  for (const CGridItem* item : mGridItemVector) {
    if (IsMMCPath(item->mImagePath)) return TRUE;
  }
  return FALSE;
}
