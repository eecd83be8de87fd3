// First-frame pictures through the video engine interface with the DSP decoding: the thumbnail
// of clips ffmpeg made (MP4 with H.264 and MPEG-4, 3GP with H.263, AVI with XVID, DX50 and
// DIV3) against ffmpeg's first frame scaled to the same size, the DSP and the power mode given
// back after each; and the first picture a play kept, as a thumbnail and in the video window
// again.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/src/vei.h"
#include "VOZarod/DspAlgs/ig_video.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/video/osd.h"
#include "movie_board.h"
#include "platform/dm340/resizer.h"

namespace {

using namespace movie_test;

constexpr UINT16 kThumbW = 64, kThumbH = 52;
constexpr UINT32 kDspOffset = 0x900000;

// PSNR of two RGB565 pictures over their 8-bit channels.
double Psnr565(const std::vector<UINT8>& a, const std::vector<UINT8>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  size_t n = 0;
  for (size_t i = 0; i + 1 < a.size(); i += 2) {
    const unsigned pa = a[i] | a[i + 1] << 8, pb = b[i] | b[i + 1] << 8;
    const int ca[3] = {int(pa >> 11) << 3, int(pa >> 5 & 0x3F) << 2, int(pa & 0x1F) << 3};
    const int cb[3] = {int(pb >> 11) << 3, int(pb >> 5 & 0x3F) << 2, int(pb & 0x1F) << 3};
    for (int c = 0; c < 3; ++c, ++n) se += double(ca[c] - cb[c]) * (ca[c] - cb[c]);
  }
  const double mse = se / n;
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

class FirstFrameTest : public ThumbnailBoard {
 protected:
  // ffmpeg's first frame of `clip` scaled to the thumbnail's size, RGB565 little-endian. The board
  // turns the decoder's samples into RGB as full-range YUV, so the reference is made so too.
  std::vector<UINT8> Reference(const std::string& clip) {
    const std::string out = tmp_ / "ref.rgb";
    qnv5test::run("ffmpeg -nostdin -v error -y -i '" + clip + "' -frames:v 1 -vf scale=" + std::to_string(kThumbW) +
                  ":" + std::to_string(kThumbH) + ":in_range=pc:out_range=pc -pix_fmt rgb565le -f rawvideo '" + out + "'");
    return ReadExactly(out, size_t{kThumbW} * kThumbH * 2);
  }
  // Neither the DSP, its command lock nor the decoding power mode is still held.
  static void ExpectGivenBack() {
    EXPECT_EQ(MovPowerMode, POWER_Idle) << "the power mode is given back";
    EXPECT_EQ(LOCK_Semaphore, 0) << "the DSP command lock is given back";
    EXPECT_EQ(LOCK_MetaSemaphore, 0);
    EXPECT_EQ(DSPLockType, NOCODE) << "the DSP is free";
    EXPECT_FALSE(gMovDspLocked);
  }

};

// A smooth moving picture: the scalers of the board and of ffmpeg then agree closely.
constexpr const char* kSource = "-f lavfi -i testsrc2=size=176x144:rate=10 -t 1 ";

TEST_F(FirstFrameTest, ThumbnailsMatchFfmpegsFirstFrame) {
  struct Case {
    const char* name;
    std::string args;
    double psnr;  // the least PSNR, dB
  } const kCases[] = {
      {"h264.mp4", std::string(kSource) + "-c:v libx264 -preset ultrafast -pix_fmt yuv420p", 30},
      {"mpeg4.mp4", std::string(kSource) + "-c:v mpeg4 -q:v 2", 30},
      {"h263.3gp", std::string(kSource) + "-c:v h263 -q:v 2", 30},
      // The key frame's header is followed by a picture of several kilobytes.
      {"xvid.avi", std::string(kSource) + "-c:v libxvid -vtag XVID -q:v 2", 30},
      {"dx50.avi", std::string(kSource) + "-c:v mpeg4 -vtag DX50 -q:v 2", 30},
      {"div3.avi", std::string(kSource) + "-c:v msmpeg4 -vtag DIV3 -q:v 2", 30},
  };
  std::vector<std::string> script, clips;
  for (const Case& c : kCases) {
    clips.push_back(Clip(c.name, c.args));
    script.push_back("mcopy '" + clips.back() + "' ::" + c.name);
  }
  Card(16384, "-F 16 -s 2", script);
  RunEngine([&] {
    for (size_t i = 0; i < std::size(kCases); ++i) {
      SCOPED_TRACE(kCases[i].name);
      const std::vector<UINT8> want = Reference(clips[i]);
      ASSERT_FALSE(want.empty());
      std::vector<UINT8> got(want.size(), 0);
      recorder.log.clear();
      const std::u16string path = u"/b/" + std::u16string(kCases[i].name, kCases[i].name + std::strlen(kCases[i].name));
      ASSERT_EQ(VEI_getFirstFrame(reinterpret_cast<const UNICHAR*>(path.c_str()), 0, TRUE, GENERAL, kThumbW, kThumbH,
                                  got.data()),
                VEI_ERR_OK);
      ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 3000));
      EXPECT_EQ(recorder.Acks(), std::vector<std::string>{"first"});
      EXPECT_GE(Psnr565(got, want), kCases[i].psnr);
      ExpectGivenBack();
    }
  });
}

TEST_F(FirstFrameTest, APlaysKeptFirstPictureComesBackAsThumbnailAndOnScreen) {
  const std::string clip = Clip("v.mp4", std::string(kSource) + "-c:v mpeg4 -q:v 2 -g 10");
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::v.mp4"});
  RunEngine([&] {
    const std::vector<UINT8> want = Reference(clip);
    ASSERT_FALSE(want.empty());
    recorder.log.clear();
    Play(u"/b/v.mp4");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, 8000));
    ExpectGivenBack();
    std::vector<UINT8> got(want.size(), 0);
    EXPECT_EQ(VEI_getDecodedFirstFrame(kThumbW, kThumbH, got.data()), VEI_ERR_OK);
    EXPECT_GE(Psnr565(got, want), 30);
    // No target: nothing is written and the answer is still OK.
    EXPECT_EQ(VEI_getDecodedFirstFrame(kThumbW, kThumbH, nullptr), VEI_ERR_OK);

    // Shown again over whatever the screen had last.
    dispTVFramePtr = 0;
    H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
    EXPECT_EQ(VEI_dispDecodedFirstFrame(), VEI_ERR_OK);
    EXPECT_EQ(dispTVFramePtr + kDspOffset, PTR_TO_U32(MovPtr.decodedFirstFrame));
    EXPECT_EQ(H_OSD_GetWinActiveDeactive(OSD_VID_WIN0), 1);
    ExpectGivenBack();
  });
}

}  // namespace
