// The thumbnail generator on the DSP's board with a card made by mkfs.fat and filled by mcopy:
// which items a range makes and in what order, a photo decoded beside ImageMagick's resize, a
// file that is no picture turning broken, and a clip that waits for its first frame (and one
// whose frame never comes).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/rgb565.h"
#include "VOZarod/ImageService/ImageHandler.h"
#include "Apps/Common/inc/ThumbnailGenerator.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "api_fixture.h"
#include "base/semaphore.h"
#include "platform/dm340/resizer.h"
#include "tests/VOZarod/picture_board.h"

namespace dsp_test {
namespace {

struct Reports : MThumbnailGeneratorObserver {
  void CreateComplete(UINT32 aIndex) override { done.push_back(aIndex); }
  std::vector<UINT32> done;
};

CGridItem* NewItem(const std::u16string& path, UINT8 type) {
  auto* item = new CGridItem{};
  item->mImagePath = new UNICHAR[path.size() + 1];
  std::copy(path.c_str(), path.c_str() + path.size() + 1, item->mImagePath);
  item->mGridItemType = EThumbnail;
  item->mFileType = type;
  return item;
}

std::vector<UINT8> Rgb(const image* r) {
  return testsupport::Rgb565ToRgb(r + 1, static_cast<size_t>(r->imWidth) * static_cast<size_t>(r->imHeight));
}

UNSIGNED DecodingBit() {
  UNSIGNED got = 0;
  NU_Retrieve_Events(&evGrafixDefaultEvent, EV_ALBUM_IMGDECODING_LAUNCH, NU_OR, &got, NU_NO_SUSPEND);
  return got;
}

class ThumbnailGeneratorTest : public ResizerBoard {
 protected:
  void Card(const std::vector<std::string>& script) {
    card_path_ = tmp / "card.img";
    qnv5test::make_image(card_path_, uint64_t{16384} * 512);
    qnv5test::run("mkfs.fat -F 16 -s 2 '" + card_path_ + "' >/dev/null");
    for (const std::string& line : script) {
      const size_t space = line.find(' ');
      qnv5test::run("MTOOLS_SKIP_CHECK=1 " + line.substr(0, space) + " -i '" + card_path_ + "'" + line.substr(space));
    }
    card_ = std::make_unique<qnv5test::ImageDevice>(card_path_, u"/dev/sd", 16384);
  }
  // The body runs with the image service's lock made, the decoding bit's group and the movie
  // engine's queue there (nobody takes from it: a clip's frame comes when the test says), and
  // the card on /b/ when one was made.
  void RunGenerator(std::function<void()> body) {
    RunPictures([&, body] {
      bSemaInited = FALSE;
      Semaphore_Init();
      evGrafixDefaultEvent = NU_EVENT_GROUP{};
      NU_Create_Event_Group(&evGrafixDefaultEvent, const_cast<CHAR*>("EVGRAFIX"));
      ASSERT_NE(CreateQueue(Q_MOVCTRL), nullptr);
      gAlbumEmergencyExit = 0;
      if (card_ != nullptr) {
        ASSERT_EQ(qnv5_init(), 0);
        ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
        ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
        ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
        ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      }
      body();
      if (card_ != nullptr) {
        qnv5_umount(u"/b/");
        qnv5_terminate();
      }
    });
  }
  // Ticks the generator (as its timer would) until it stops; the indices it reported.
  static void RunOut(CThumbnailGenerator& tg, int bound = 100) {
    for (int i = 0; i < bound && tg.State() != ETGNotActive; ++i) tg.TimerEventHandler(0);
  }

  std::string card_path_;
  std::unique_ptr<qnv5test::ImageDevice> card_;
  qnv5test::ImageDevice flash_{qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
};

TEST_F(ThumbnailGeneratorTest, ARangeMakesItsItemsInOrderWrappingOnlyInTheStrips) {
  struct Case {
    const char* name;
    GridDrawingType type;
    UINT32 total, start, count;
    std::vector<UINT32> made;
  } const kCases[] = {
      {"page past the total", EAlbum4X3, 20, 12, 12, {12, 13, 14, 15, 16, 17, 18, 19}},
      {"strip from its last item", EAlbumFilmStrip1X3, 5, 4, 3, {4, 0, 1}},
      {"list strip", EAlbumList1X3, 4, 3, 3, {3, 0, 1}},
      {"middle of a page", EAlbum3X2, 9, 2, 3, {2, 3, 4}},
      {"empty range", EAlbum4X3, 3, 0, 0, {}},
  };
  RunGenerator([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      CGridModel model;
      // Items of a kind no decoder takes: each turns broken without a file.
      for (UINT32 i = 0; i < c.total; ++i) model.AddItem(NewItem(u"/b/x.dat", 5));
      CGridInfo info{};
      info.mDrawingType = c.type;
      ForceGridLayout(&info, 0);
      Reports reports;
      CThumbnailGenerator tg(&reports, nullptr, nullptr);
      tg.SetModel(&model);
      tg.SetGridInfo(&info);
      tg.SetIndex(c.start, c.count, c.total);
      tg.StartCreateThumbnail();
      RunOut(tg);
      EXPECT_EQ(reports.done, c.made);
      EXPECT_TRUE(tg.FinishMakeThumbnail());
      EXPECT_EQ(DecodingBit(), 0u);
      for (UINT32 i : c.made) {
        const CGridItem* item = model.GetGridItem(static_cast<INT32>(i));
        EXPECT_EQ(item->mFileType, kTGBrokenItem);
        ASSERT_NE(item->mThumbnail, nullptr);
        EXPECT_EQ(static_cast<UINT32>(item->mThumbnail->imWidth), info.mItemWidth & ~1u);
        EXPECT_EQ(static_cast<UINT32>(item->mFocusThumbnail->imHeight), info.mItemFocusedHeight);
        EXPECT_EQ(item->mNonExpandedThumbnail != nullptr, c.type == EAlbumList1X3);
      }
    }
    // Leaving the album at once: nothing starts.
    CGridModel model;
    model.AddItem(NewItem(u"/b/x.dat", 5));
    CGridInfo info{};
    ForceGridLayout(&info, 0);
    CThumbnailGenerator tg(nullptr, nullptr, nullptr);
    tg.SetModel(&model);
    tg.SetGridInfo(&info);
    tg.SetIndex(0, 1, 1);
    gAlbumEmergencyExit = 1;
    tg.StartCreateThumbnail();
    EXPECT_EQ(tg.State(), ETGNotActive);
    gAlbumEmergencyExit = 0;
  });
}

TEST_F(ThumbnailGeneratorTest, PhotosDecodeBesideImageMagickClipsWaitForTheirFrameOthersBreak) {
  Magick("-size 200x100 gradient:red-blue '" + (tmp / "wide.jpg") + "'");
  // Fitted in the cell with its proportions kept, centred on black.
  Magick("'" + (tmp / "wide.jpg") + "' -resize 86x68 -background black -gravity center -extent 86x68 -depth 8 rgb:'" +
         (tmp / "focus.rgb") + "'");
  ASSERT_EQ(Tool("echo 'not a picture' > '" + (tmp / "notes.jpg") + "'"), 0);
  Card({"mcopy '" + (tmp / "wide.jpg") + "' ::wide.jpg", "mcopy '" + (tmp / "notes.jpg") + "' ::notes.jpg"});
  const std::vector<UINT8> focus_ref = ReadFile(tmp / "focus.rgb");
  RunGenerator([&] {
    CGridModel model;
    model.AddItem(NewItem(u"/b/wide.jpg", kTGPictureItem));
    model.AddItem(NewItem(u"/b/notes.jpg", kTGPictureItem));
    model.AddItem(NewItem(u"/b/clip.mp4", kTGClipItem));
    model.AddItem(NewItem(u"/b/late.mp4", kTGClipItem));
    model.AddItem(NewItem(u"/b/wide.jpg", kTGPictureItem));
    CGridInfo info{};
    info.mDrawingType = EAlbum4X3;
    ForceGridLayout(&info, 0);
    Reports reports;
    CImageHandler handler;
    CThumbnailGenerator tg(&reports, &handler, nullptr);
    tg.SetModel(&model);
    tg.SetGridInfo(&info);
    tg.SetIndex(0, 12, 5);
    tg.StartCreateThumbnail();
    RunOut(tg, 3);
    EXPECT_EQ(reports.done, (std::vector<UINT32>{0, 1})) << "the clip's item waits for its frame";
    EXPECT_EQ(tg.State(), ETGDecoding);
    EXPECT_EQ(DecodingBit(), EV_ALBUM_IMGDECODING_LAUNCH);
    EXPECT_EQ(handler.CurrentState(), EDecode);

    const CGridItem* photo = model.GetGridItem(0);
    EXPECT_EQ(photo->mFileType, kTGPictureItem);
    ASSERT_EQ(photo->mFocusThumbnail->imWidth, 86);
    ASSERT_EQ(photo->mFocusThumbnail->imHeight, 68);
    // The picture's rows against ImageMagick's (the decoder may round its height down by one
    // line), and black above and below it.
    const std::vector<UINT8> focus = Rgb(photo->mFocusThumbnail);
    auto rows = [](const std::vector<UINT8>& rgb, size_t from, size_t to) {
      return std::vector<UINT8>(rgb.begin() + from * 86 * 3, rgb.begin() + to * 86 * 3);
    };
    EXPECT_GE(Psnr(rows(focus, 14, 54), rows(focus_ref, 14, 54)), 30.0);
    for (const auto& bar : {rows(focus, 0, 12), rows(focus, 56, 68)}) {
      EXPECT_TRUE(std::all_of(bar.begin(), bar.end(), [](UINT8 v) { return v == 0; }));
    }
    EXPECT_EQ(photo->mThumbnail->imWidth, 70);
    EXPECT_EQ(photo->mThumbnail->imHeight, 50);
    EXPECT_TRUE(photo->mIsHeapImage && photo->mIsHeapFocusImage);
    EXPECT_EQ(model.GetGridItem(1)->mFileType, kTGBrokenItem);
    EXPECT_EQ(model.GetGridItem(1)->mFocusThumbnail->imWidth, 86);

    // The engine's frame: a flat colour in the resized-RGB area, then its completion.
    std::fill_n(reinterpret_cast<UINT16*>(gDecodeRisizedRGBData), 86 * 68, UINT16{0x07E0});
    tg.FrameLoadComplete();
    EXPECT_EQ(reports.done, (std::vector<UINT32>{0, 1, 2}));
    const CGridItem* clip = model.GetGridItem(2);
    EXPECT_EQ(clip->mFileType, kTGClipItem);
    EXPECT_EQ(reinterpret_cast<const UINT16*>(clip->mFocusThumbnail + 1)[86 * 68 - 1], 0x07E0);
    EXPECT_EQ(handler.CurrentState(), EIdle);
    EXPECT_EQ(tg.State(), ETGActive);

    // The next clip's frame never comes: after a bounded wait it is broken and the rest goes on.
    RunOut(tg, 1);
    EXPECT_EQ(tg.State(), ETGDecoding);
    RunOut(tg, static_cast<int>(kTGFrameWaitTicks / 10) + 5);
    EXPECT_EQ(reports.done, (std::vector<UINT32>{0, 1, 2, 3, 4}));
    EXPECT_EQ(model.GetGridItem(3)->mFileType, kTGBrokenItem);
    EXPECT_EQ(tg.State(), ETGNotActive);
    EXPECT_EQ(handler.CurrentState(), EIdle);
    EXPECT_EQ(DecodingBit(), 0u);
    tg.FrameLoadComplete();  // a frame nobody waits for any more changes nothing
    EXPECT_EQ(reports.done.size(), 5u);

    // A new range while a frame is awaited frees the service; the clip is made again later.
    CGridItem* again = model.GetGridItem(2);
    FreeGridPicture(again->mThumbnail);
    FreeGridPicture(again->mFocusThumbnail);
    again->mThumbnail = again->mFocusThumbnail = nullptr;
    tg.SetIndex(2, 1, 5);
    tg.StartCreateThumbnail();
    RunOut(tg, 1);
    EXPECT_EQ(handler.CurrentState(), EDecode);
    tg.SetIndex(0, 1, 5);
    EXPECT_EQ(handler.CurrentState(), EIdle);
    EXPECT_EQ(again->mThumbnail, nullptr);
    EXPECT_EQ(again->mFocusThumbnail, nullptr);
    EXPECT_EQ(DecodingBit(), 0u);
  });
}

}  // namespace
}  // namespace dsp_test
