// The thumbnail source and its generator on a memory card made by mkfs.fat and filled by
// mcopy: photos in a folder become the cell and focus pictures of their grid items, one item a
// step, each reported when stored; files that are no pictures keep their placeholder.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api_fixture.h"
#include "pending/thumbnail_source.h"

namespace {

using qnv5test::run;

struct Reports : MThumbnailGeneratorObserver {
  void CreateComplete(UINT32 aIndex) override { done.push_back(aIndex); }
  std::vector<UINT32> done;
};

CGridItem* ItemAt(const char16_t* path) {
  auto* item = new CGridItem{};
  const std::u16string p(path);
  item->mImagePath = new UNICHAR[p.size() + 1];
  std::copy(p.c_str(), p.c_str() + p.size() + 1, item->mImagePath);
  item->mGridItemType = EThumbnail;
  return item;
}

class ThumbnailDrive : public qnv5test::ApiTest {
 protected:
  void Photos() {
    const std::string dir = tmp_.str();
    run("convert -size 200x100 gradient:red-blue '" + dir + "/wide.jpg'");
    run("convert -size 30x20 xc:lime '" + dir + "/small.png'");
    run("echo 'not a picture' > '" + dir + "/notes.jpg'");
    MakeCard(16384, "-F 16 -s 2",
             {"mmd ::photos", "mcopy '" + dir + "/wide.jpg' ::photos/wide.jpg",
              "mcopy '" + dir + "/small.png' ::photos/small.png",
              "mcopy '" + dir + "/notes.jpg' ::photos/notes.jpg"});
  }
};

TEST_F(ThumbnailDrive, PhotosInAFolderFillTheirItemsOneStepAtATime) {
  Photos();
  Run([&] {
    Mount();
    image* direct = TS_MakeThumbnail(u"/b/photos/wide.jpg", 70, 50);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->imWidth, 70);
    EXPECT_EQ(direct->imHeight, 35);
    TS_FreeThumbnail(direct);
    EXPECT_EQ(TS_MakeThumbnail(u"/b/photos/missing.jpg", 70, 50), nullptr);

    CGridModel model;
    model.AddItem(ItemAt(u"/b/photos/wide.jpg"));
    model.AddItem(ItemAt(u"/b/photos/notes.jpg"));
    model.AddItem(ItemAt(u"/b/photos/small.png"));
    CGridInfo info{};
    info.mDrawingType = EAlbum4X3;
    ForceGridLayout(&info, 0);
    Reports reports;
    {
      CThumbnailGenerator tg(&reports, nullptr, nullptr);
      tg.SetModel(&model);
      tg.SetGridInfo(&info);
      tg.SetIndex(0, 12, 3);  // a whole page asked for, three items there
      tg.StartCreateThumbnail();
      EXPECT_EQ(tg.State(), ETGActive);
      for (int step = 0; step < 4; ++step) tg.MakeNextThumbnail();
      EXPECT_TRUE(tg.FinishMakeThumbnail());
      EXPECT_EQ(tg.State(), ETGNotActive) << "it stops once the range is made";
    }
    EXPECT_EQ(reports.done, (std::vector<UINT32>{0, 1, 2}));
    const CGridItem* wide = model.GetGridItem(0);
    ASSERT_NE(wide->mThumbnail, nullptr);
    EXPECT_EQ(wide->mThumbnail->imWidth, 70);
    EXPECT_EQ(wide->mFocusThumbnail->imWidth, 86);
    EXPECT_EQ(wide->mFocusThumbnail->imHeight, 43);
    EXPECT_TRUE(wide->mIsHeapImage && wide->mIsHeapFocusImage);
    EXPECT_EQ(model.GetGridItem(1)->mThumbnail, nullptr) << "the placeholder stays";
    EXPECT_FALSE(model.GetGridItem(1)->mIsHeapImage);
    EXPECT_EQ(model.GetGridItem(2)->mThumbnail->imWidth, 30);
    EXPECT_EQ(model.GetGridItem(2)->mNonExpandedThumbnail, nullptr) << "not a list layout";
  });
}

TEST_F(ThumbnailDrive, AStripGeneratorWrapsPastTheLastItemAndMakesListSizesToo) {
  Photos();
  Run([&] {
    Mount();
    CGridModel model;
    model.AddItem(ItemAt(u"/b/photos/wide.jpg"));
    model.AddItem(ItemAt(u"/b/photos/small.png"));
    model.AddItem(ItemAt(u"/b/photos/wide.jpg"));
    model.AddItem(ItemAt(u"/b/photos/small.png"));
    CGridInfo info{};
    info.mDrawingType = EAlbumList1X3;
    ForceGridLayout(&info, 0);
    Reports reports;
    CThumbnailGenerator tg(&reports, nullptr, nullptr);
    tg.SetModel(&model);
    tg.SetGridInfo(&info);
    tg.SetIndex(3, 3, 4);  // the strip after a restart: the last item, then 0 and 1
    tg.StartCreateThumbnail();
    for (int step = 0; step < 3; ++step) tg.MakeNextThumbnail();
    EXPECT_EQ(reports.done, (std::vector<UINT32>{3, 0, 1}));
    EXPECT_EQ(model.GetGridItem(2)->mThumbnail, nullptr);
    EXPECT_EQ(model.GetGridItem(0)->mThumbnail->imWidth, 108);
    EXPECT_EQ(model.GetGridItem(0)->mNonExpandedThumbnail->imWidth, 48);
    EXPECT_EQ(model.GetGridItem(0)->mNonExpandedFocusThumbnail->imWidth, 80);
  });
}

}  // namespace
