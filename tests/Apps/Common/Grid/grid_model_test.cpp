// The grid's data: every layout forces its geometry whatever the caller filled in; the item
// container frees what it owns and only what it owns; the selection queries skip the select-all
// item when asked; memory-card paths are told by their first 'b'.

#include "Apps/Common/inc/grid_model.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/Apps/Common/Grid/grid_items.h"

namespace {

using grid_test::Item;
using grid_test::LivePictures;
using grid_test::Path;

TEST(GridLayout, EveryDrawingTypeForcesItsGeometryAndKeepsDrawingAndFlushTypes) {
  struct Case {
    GridDrawingType type;
    UINT32 columns, rows, per_page, height, cell_w, cell_h, focus_w, focus_h;
    UINT32 margin_w, margin_h, gap_w, gap_h;
  };
  const Case cases[] = {
      {EAlbum4X3, 4, 3, 12, 180, 70, 50, 86, 68, 12, 12, 5, 3},
      {EAlbum3X2, 3, 2, 6, 180, 96, 76, 112, 88, 12, 12, 4, 3},
      {EAlbumFilmStrip1X3, 1, 3, 3, 180, 48, 36, 80, 58, 240, 24, 0, 12},
      {EAlbumList1X3, 1, 3, 3, 180, 108, 80, 144, 100, 160, 20, 0, 12},
      {EDeleteAdd, 4, 3, 12, 180, 70, 42, 80, 60, 12, 12, 5, 3},
      {EDeleteAdd1X3, 1, 3, 3, 154, 90, 56, 128, 90, 160, 20, 0, 12},
      {ECamera, 4, 3, 12, 180, 71, 42, 75, 59, 12, 12, 4, 3},
      {EEmbeddedAlbum4X3, 4, 3, 12, 180, 70, 42, 80, 60, 12, 12, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    CGridInfo info;
    std::memset(static_cast<void*>(&info), 0x5A, sizeof info);  // whatever the caller left in it
    info.mDrawingType = c.type;
    info.mFlushType = EGridDelayedFlush;
    ForceGridLayout(&info, 0);
    EXPECT_EQ(info.mNumberOfWidthItems, c.columns);
    EXPECT_EQ(info.mNumberOfHeightItems, c.rows);
    EXPECT_EQ(info.mNumberOfItemsPerPage, c.per_page);
    EXPECT_EQ(info.mGridRect.mXPos, 0);
    EXPECT_EQ(info.mGridRect.mYPos, 60);
    EXPECT_EQ(info.mGridRect.mWidth, 320u);
    EXPECT_EQ(info.mGridRect.mHeight, c.height);
    EXPECT_EQ(info.mItemWidth, c.cell_w);
    EXPECT_EQ(info.mItemHeight, c.cell_h);
    EXPECT_EQ(info.mItemFocusedWidth, c.focus_w);
    EXPECT_EQ(info.mItemFocusedHeight, c.focus_h);
    EXPECT_EQ(info.mWidthMargin, c.margin_w);
    EXPECT_EQ(info.mHeightMargin, c.margin_h);
    EXPECT_EQ(info.mWidthGap, c.gap_w);
    EXPECT_EQ(info.mHeightGap, c.gap_h);
    EXPECT_EQ(info.mFocusLine, 2u);
    EXPECT_EQ(info.mScrollBarType, EGridScrollBarRight);
    EXPECT_EQ(info.mDrawingType, c.type);
    EXPECT_EQ(info.mFlushType, EGridDelayedFlush);
  }

  // The camera's focus is a pixel narrower in shot mode 2; the album-art strip keeps the
  // caller's record.
  CGridInfo camera{};
  camera.mDrawingType = ECamera;
  ForceGridLayout(&camera, 2);
  EXPECT_EQ(camera.mItemFocusedWidth, 74u);
  CGridInfo art{};
  art.mDrawingType = EAlbumArt1X3;
  art.mItemWidth = 33;
  art.mNumberOfItemsPerPage = 3;
  ForceGridLayout(&art, 0);
  EXPECT_EQ(art.mItemWidth, 33u);
  EXPECT_EQ(art.mFocusLine, 0u);
  EXPECT_EQ(art.mScrollBarType, EGridScrollBarNone);
}

TEST(GridModel, ItemsAreFoundOnlyInRangeAndReplacedWithoutBeingFreed) {
  LivePictures() = 0;
  CGridModel model;
  for (int i = 0; i < 3; ++i) model.AddItem(Item(Path(u"/a/p.jpg"), EThumbnail, true, true));
  EXPECT_EQ(model.GetGridItem(-1), nullptr);
  EXPECT_EQ(model.GetGridItem(3), nullptr);
  ASSERT_NE(model.GetGridItem(2), nullptr);

  CGridItem* kept = model.GetGridItem(1);
  CGridItem* other = Item(Path(u"/a/q.jpg"), EThumbnail, false, false);
  model.SetGridItem(3, other);  // out of range: nothing
  model.SetGridItem(-1, other);
  EXPECT_EQ(model.GetGridItem(1), kept);
  model.SetGridItem(1, other);
  EXPECT_EQ(model.GetGridItem(1), other);
  model.SetGridItem(1, kept);
  delete[] other->mImagePath;
  delete other;

  model.RemoveItem(0);  // later items move down
  EXPECT_EQ(model.GetNumberOfItems(), 2u);
  EXPECT_EQ(model.GetGridItem(0), kept);
}

TEST(GridModel, PicturesAreFreedByTheirHeapFlagsAndNonExpandedOnesAlways) {
  struct Case {
    const char* name;
    bool heap, heap_focus;
    int freed_by_delete_thumbnail;  // of the four pictures
  };
  const Case cases[] = {
      {"both on the heap", true, true, 4},
      {"ordinary one borrowed", false, true, 3},
      {"both borrowed", false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LivePictures() = 0;
    {
      CGridModel model;
      CGridItem* item = Item(Path(u"/a/p.jpg"), EThumbnail, true, true);
      item->mIsHeapImage = c.heap;
      item->mIsHeapFocusImage = c.heap_focus;
      item->mNonExpandedThumbnail = grid_test::Picture(48, 36, 1);
      item->mNonExpandedFocusThumbnail = grid_test::Picture(80, 58, 1);
      image* borrowed[2] = {item->mThumbnail, item->mFocusThumbnail};
      model.AddItem(item);
      model.DeleteThumbnail(0, 0);
      EXPECT_EQ(LivePictures(), 4 - c.freed_by_delete_thumbnail);
      // Pointers are cleared in every case: a borrowed picture is only forgotten.
      EXPECT_EQ(item->mThumbnail, nullptr);
      EXPECT_EQ(item->mFocusThumbnail, nullptr);
      EXPECT_EQ(item->mNonExpandedThumbnail, nullptr);
      if (!c.heap) grid_test::FreePicture(borrowed[0]);
      if (!c.heap_focus) grid_test::FreePicture(borrowed[1]);
    }
    EXPECT_EQ(LivePictures(), 0);
  }

  // A range past the end frees what lies in the model and ignores the rest.
  LivePictures() = 0;
  CGridModel model;
  for (int i = 0; i < 8; ++i) model.AddItem(Item(Path(u"/a/p.jpg"), EThumbnail, true, true));
  model.DeleteThumbnail(5, 20);
  EXPECT_EQ(LivePictures(), 10);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(model.GetGridItem(i)->mThumbnail == nullptr, i >= 5) << i;
  }
}

TEST(GridModel, SelectionQueriesSkipTheSelectAllItemWhenAsked) {
  CGridModel model;
  for (int i = 0; i < 5; ++i) model.AddItem(Item(Path(u"/a/p.jpg"), EThumbnail | ECheckBox));
  model.SelectItemFront(0, true);
  model.SelectItemFront(2, true);
  model.SelectItemFront(4, true);
  model.SelectItemBTFront(4, true);  // unchanged in a visibility selection
  model.SelectItemBTFront(3, true);  // changed: the user cleared it
  EXPECT_EQ(model.GetFrontSelectedItemVector(true).size(), 2u);
  EXPECT_EQ(model.GetFrontSelectedItemVector(false).size(), 3u);
  EXPECT_EQ(model.GetFrontSelectedItemVector(false)[0], model.GetGridItem(0));
  EXPECT_EQ(model.GetFrontSelectedItemCount(), 2u);
  EXPECT_EQ(model.GetFrontSelectedItemIndexVector(), (CItemIndexVector{2, 4}));
  const CGridItemVector changed = model.GetFrontAndBTSelectChangedItemVector(true);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0], model.GetGridItem(2));
  EXPECT_EQ(changed[1], model.GetGridItem(3));

  model.GetGridItem(1)->mFileType = 1;
  model.GetGridItem(2)->mFileType = 3;
  model.GetGridItem(3)->mFileType = 2;
  EXPECT_EQ(model.GetNumberOfImageItems(), 2u);
}

TEST(GridModel, AMemoryCardPathHasItsFirstBAsSecondCharacter) {
  struct Case {
    const char16_t* path;
    bool card;
  };
  const Case cases[] = {
      {u"/b/My photos/a.jpg", true}, {u"/b/", true},         {u"/a/My photos/b.jpg", false},
      {u"/a/abc.jpg", false},        {u"b/x.jpg", false},     {u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::u16string(c.path).size());
    EXPECT_EQ(IsMMCPath(c.path), c.card);
    CGridModel model;
    model.AddItem(Item(Path(c.path), EThumbnail));
    model.AddItem(Item(Path(u"/a/x.jpg"), EThumbnail));
    EXPECT_EQ(model.SearchMMCFileFromGridItemVector(), c.card ? TRUE : FALSE);
  }
}

}  // namespace

// Every array the program frees passes here: the tests' pictures are counted out.
void operator delete[](void* p) noexcept {
  auto& tracked = grid_test::Tracked();
  if (tracked.erase(p) != 0) --grid_test::LivePictures();
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept { operator delete[](p); }
