// The animated GIF player on the DSP's board with a card made by mkfs.fat and filled by mcopy:
// the frames of a GIF made by ImageMagick play in order and loop, paced by the player's timer in
// simulated time; a broken frame ends the playing on black; pause and resume; and the files it
// refuses. The frames are judged by their colours in the viewer's picture area.

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/ImageService/ImageHandler.h"
#include "Apps/Album/AppUI/inc/AlbumAGIFDecode.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "api_fixture.h"
#include "Startup/startup.h"
#include "base/semaphore.h"
#include "support/paged_memory.h"
#include "platform/dm340/resizer.h"
#include "tests/VOZarod/picture_board.h"

namespace dsp_test {
namespace {

// The colour at the middle of the frame in the picture area: 'r', 'g', 'b', 'k' (black) or '?'.
char FrameColour() {
  const auto* rec = reinterpret_cast<const image*>(gImageData);
  if (rec->imWidth <= 0 || rec->imHeight <= 0) return '?';
  const auto* px = reinterpret_cast<const UINT16*>(rec + 1);
  const UINT16 v = px[(rec->imHeight / 2) * rec->imWidth + rec->imWidth / 2];
  const int r = (v >> 11) << 3, g = ((v >> 5) & 63) << 2, b = (v & 31) << 3;
  if (r < 40 && g < 40 && b < 40) return 'k';
  if (r > 150 && g < 80 && b < 80) return 'r';
  if (g > 150 && r < 80 && b < 80) return 'g';
  if (b > 150 && r < 80 && g < 80) return 'b';
  return '?';
}

// The offset of the n-th (from 1) image descriptor of a GIF.
size_t ImageDescriptor(const std::vector<UINT8>& gif, int n) {
  size_t at = 13;
  if (gif[10] & 0x80) at += 3u << ((gif[10] & 7) + 1);
  auto skipSubBlocks = [&] {
    while (at < gif.size() && gif[at] != 0) at += gif[at] + 1u;
    ++at;
  };
  while (at < gif.size()) {
    if (gif[at] == 0x21) {
      at += 2;
      skipSubBlocks();
    } else if (gif[at] == 0x2C) {
      if (--n == 0) return at;
      const UINT8 packed = gif[at + 9];
      at += 10;
      if (packed & 0x80) at += 3u << ((packed & 7) + 1);
      ++at;  // LZW minimum code size
      skipSubBlocks();
    } else {
      break;
    }
  }
  return 0;
}

class AlbumAGIFTest : public ResizerBoard {
 protected:
  void TearDown() override {
    ResizerBoard::TearDown();
    mMainTContainer = nullptr;
    testsupport::PagedMemoryDown();
  }
  void Card(const std::vector<std::string>& files) {
    card_path_ = tmp / "card.img";
    qnv5test::make_image(card_path_, uint64_t{16384} * 512);
    qnv5test::run("mkfs.fat -F 16 -s 2 '" + card_path_ + "' >/dev/null");
    for (const std::string& f : files) {
      qnv5test::run("MTOOLS_SKIP_CHECK=1 mcopy -i '" + card_path_ + "' '" + (tmp / f) + "' ::" + f);
    }
    card_ = std::make_unique<qnv5test::ImageDevice>(card_path_, u"/dev/sd", 16384);
  }
  // The body runs with the card on /b/, the window system's event group and the main timer
  // container the player's timer runs in.
  void RunPlayer(std::function<void()> body) {
    RunPictures([&, body] {
      bSemaInited = FALSE;
      Semaphore_Init();
      evGrafixDefaultEvent = NU_EVENT_GROUP{};
      NU_Create_Event_Group(&evGrafixDefaultEvent, const_cast<CHAR*>("EVGRAFIX"));
      // The timer container's task: its stack and control block come from the paged memory.
      testsupport::PagedMemoryUp();
      SystemMemory_Init();
      InitUILock();
      mMainTContainer = CAsyncTimerContainer::CreateContainer("MainTContainer");
      ASSERT_EQ(qnv5_init(), 0);
      ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
      ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      body();
      qnv5_umount(u"/b/");
      qnv5_terminate();
    });
  }
  // The colour changes seen over `ticks`, sampled every tick: colour and the tick it appeared.
  static std::vector<std::pair<char, UNSIGNED>> Watch(UNSIGNED ticks) {
    std::vector<std::pair<char, UNSIGNED>> seen;
    char last = FrameColour();
    const UNSIGNED start = NU_Retrieve_Clock();
    while (NU_Retrieve_Clock() - start < ticks) {
      NU_Sleep(1);
      const char now = FrameColour();
      if (now != last) seen.emplace_back(now, NU_Retrieve_Clock() - start);
      last = now;
    }
    return seen;
  }
  static std::string Colours(const std::vector<std::pair<char, UNSIGNED>>& seen) {
    std::string out;
    for (const auto& s : seen) out += s.first;
    return out;
  }

  std::string card_path_;
  std::unique_ptr<qnv5test::ImageDevice> card_;
  qnv5test::ImageDevice flash_{qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
};

TEST_F(AlbumAGIFTest, ThreeFramesPlayInALoopTenTicksApartAndPauseWaitsForResume) {
  Magick("-size 100x60 xc:red xc:lime xc:blue -set delay 10 -loop 0 '" + (tmp / "anim.gif") + "'");
  Card({"anim.gif"});
  RunPlayer([&] {
    CAlbumAGIFDecode player(nullptr);
    image* viewer = reinterpret_cast<image*>(gImageData);
    ASSERT_EQ(player.OpenAGIFDecode(u"/b/anim.gif", 224, 176, viewer, 0), 3);
    EXPECT_TRUE(player.IsPlaying());
    UINT16 w = 0, h = 0;
    player.GetAGIF_Height_Width(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 60);
    // A frame that fits keeps its size.
    EXPECT_EQ(viewer->imWidth, 100);
    EXPECT_EQ(viewer->imHeight, 60);
    EXPECT_EQ(FrameColour(), 'r');

    const auto seen = Watch(140);
    ASSERT_GE(seen.size(), 6u) << Colours(seen);
    EXPECT_EQ(Colours(seen).substr(0, 6), "gbrgbr");
    for (size_t i = 1; i < seen.size(); ++i) {
      const UNSIGNED gap = seen[i].second - seen[i - 1].second;
      EXPECT_GE(gap, CAlbumAGIFDecode::kFrameTicks) << i;
      EXPECT_LE(gap, CAlbumAGIFDecode::kFrameTicks + 12) << i;
    }

    // Paused on a frame other than the first: nothing changes, and no frame is in progress.
    while (FrameColour() != 'g') NU_Sleep(1);
    player.PauseAGIFDecodeByOpenOptionWnd();
    EXPECT_FALSE(player.IsPlaying());
    UNSIGNED bits = 0;
    EXPECT_NE(NU_Retrieve_Events(&evGrafixDefaultEvent, EV_TMP_AP_LAUNCH, NU_OR, &bits, NU_NO_SUSPEND), NU_SUCCESS);
    const char paused = FrameColour();
    EXPECT_TRUE(Watch(100).empty());
    // Resumed: frame 1 after the last frame's own delay (100 ms), then on in order.
    player.ResumeAGIFDecodeByCloseOptionWnd();
    const auto resumed = Watch(160);
    ASSERT_FALSE(resumed.empty()) << paused;
    EXPECT_EQ(Colours(resumed).substr(0, 3), "rgb");
    EXPECT_GE(resumed[0].second, 95u);
    EXPECT_LE(resumed[0].second, 125u);

    player.CloseAGIFDecode();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(Watch(50).empty());
  });
}

TEST_F(AlbumAGIFTest, ABrokenFrameEndsThePlayingOnBlack) {
  Magick("-size 100x60 xc:red xc:lime xc:blue xc:yellow -set delay 10 '" + (tmp / "four.gif") + "'");
  std::vector<UINT8> gif = ReadFile(tmp / "four.gif");
  const size_t fourth = ImageDescriptor(gif, 4);
  ASSERT_NE(fourth, 0u);
  gif[fourth + 5] = gif[fourth + 6] = 0;  // a frame of no width
  {
    std::ofstream out(tmp / "four.gif", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
  }
  Card({"four.gif"});
  RunPlayer([&] {
    CAlbumAGIFDecode player(nullptr);
    ASSERT_EQ(player.OpenAGIFDecode(u"/b/four.gif", 224, 176, reinterpret_cast<image*>(gImageData), 0), 4);
    const auto seen = Watch(150);
    EXPECT_EQ(Colours(seen), "gbk");
    EXPECT_FALSE(player.IsPlaying());
  });
}

TEST_F(AlbumAGIFTest, StillOrRefusedFilesStartNothing) {
  Magick("-size 100x60 xc:red '" + (tmp / "one.gif") + "'");
  {
    std::string big(0x200001, '\0');
    big.replace(0, 6, "GIF89a");
    std::ofstream(tmp / "big.gif", std::ios::binary) << big;
  }
  Card({"one.gif", "big.gif"});
  RunPlayer([&] {
    const struct {
      const char* name;
      std::u16string path;
      UINT32 modemSize;
      UINT16 frames;
    } kCases[] = {
        {"one frame", u"/b/one.gif", 0, 1},
        {"one byte above 2 MB on the card", u"/b/big.gif", 0, 0},
        {"one byte above 2 MB on the modem side", u"/b/big.gif", 0x200001, 0},
        {"no such file", u"/b/none.gif", 0, 0},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      // The raw-file area keeps its bytes: nothing was read into it.
      std::memset(gRawImageData, 0x5A, 16);
      CAlbumAGIFDecode player(nullptr);
      EXPECT_EQ(player.OpenAGIFDecode(c.path, 224, 176, reinterpret_cast<image*>(gImageData), c.modemSize), c.frames);
      EXPECT_FALSE(player.IsPlaying());
      if (c.frames == 0) {
        EXPECT_EQ(gRawImageData[0], 0x5A);
      }
    }
  });
}

}  // namespace
}  // namespace dsp_test
