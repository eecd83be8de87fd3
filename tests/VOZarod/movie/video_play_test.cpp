// Video plays through the whole engine with the DSP decoding: a clip played to its end shows
// its pictures and ends by itself; a fast forward steps by key frames, each shown picture being
// ffmpeg's picture of that key frame (an H.264 clip of three slices a picture, so that every
// key frame read from the file is several NAL units), and the play goes on after it. (x264's
// SEI is left out: the receive buffers know a key frame by its first NAL unit.) An AVI clip
// steps forward and back by the key frames of its index. An MP4 rewind steps back to the
// clip's first key frame (entry 1 of the key-frame table, never entry 0), reports position 0
// there and ends its stepping; a rewind from play that reaches it takes the resume that
// follows and plays on. An ASF file steps by the key frames of its simple index, each
// assembled from its packets, forward to the last and back to the first. (Debian's ffmpeg has
// no WMV3 encoder, so the ASF clip is hand-built and its pictures are not real WMV3: the
// stepping is checked by the key frames read and the times reported.)

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/ig_video.h"
#include "VOZarod/src/localplay.h"
#include "base/superpage.h"
#include "VOZarod/AsfParser/asfparser.h"
#include "movie_board.h"
#include "tests/VOZarod/movie/container_builders.h"
#include "platform/port/sdram.h"

namespace {

using namespace movie_test;

constexpr int kW = 176, kH = 144;
constexpr UINT32 kFrameBytes = kW * kH * 2;
constexpr UINT32 kDspOffset = 0x900000;

double Psnr(const UINT8* a, const std::vector<UINT8>& b) {
  double se = 0;
  for (size_t i = 0; i < b.size(); ++i) se += (a[i] - b[i]) * double(a[i] - b[i]);
  const double mse = se / b.size();
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

class VideoPlayTest : public MovieBoard {
 protected:
  // ffmpeg's picture at `ms` of the clip, Cb Y0 Cr Y1.
  std::vector<UINT8> Frame(const std::string& clip, UINT32 ms) {
    const std::string out = tmp_ / "frame.yuv";
    qnv5test::run("ffmpeg -nostdin -v error -y -i '" + clip + "' -vf select='gte(t\\," + std::to_string(ms / 1000.0) +
                  ")' -frames:v 1 -pix_fmt uyvy422 -f rawvideo '" + out + "'");
    return ReadExactly(out, kFrameBytes);
  }
};

TEST_F(VideoPlayTest, AClipPlaysToItsEndOnTheScreen) {
  const std::string clip = Clip("v.mp4", "-f lavfi -i testsrc=size=176x144:rate=10 -t 3 -c:v mpeg4 -g 10");
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::v.mp4"});
  RunEngine([&] {
    recorder.log.clear();
    Play(u"/b/v.mp4");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, 8000));
    EXPECT_EQ(recorder.Acks().front(), "start");
    EXPECT_TRUE(Logged("<<VID_DEC>> end of video bitstream"));
    // The first picture is kept, and shown again once the play is over.
    const std::vector<UINT8> first = Frame(clip, 0);
    ASSERT_FALSE(first.empty());
    EXPECT_GE(Psnr(MovPtr.decodedFirstFrame, first), 40);
    EXPECT_EQ(dispTVFramePtr + kDspOffset, PTR_TO_U32(MovPtr.decodedFirstFrame));
  });
}

TEST_F(VideoPlayTest, FastForwardShowsKeyFramesThenPlaysOn) {
  const std::string clip = Clip("h.mp4", "-f lavfi -i testsrc=size=176x144:rate=10 -t 6 -c:v libx264 -profile:v baseline "
                                         "-pix_fmt yuv420p -g 10 -x264-params slices=3 -bsf:v filter_units=remove_types=6");
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::h.mp4"});
  RunEngine([&] {
    recorder.log.clear();
    Play(u"/b/h.mp4");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 3000));
    ASSERT_EQ(recorder.Acks().front(), "start");
    ASSERT_GE(Mov.Iframe_TotalCount, 5u);
    ASSERT_EQ(VEI_playFF(1), VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([] { return Mov.Iframe_count >= 3 && MovCtrl.vidDecoder == VDEC_FF; }, 5000));
    // A step in progress finishes before the picture is judged.
    const UINT32 at = Mov.Iframe_count;
    ASSERT_TRUE(WaitFor([at] { return Mov.Iframe_count != at; }, 3000));
    NU_Sleep(10);
    const UINT32 key = Mov.Iframe_count;
    const std::vector<UINT8> want = Frame(clip, Iframe_Info[key].DTStime);
    ASSERT_FALSE(want.empty());
    EXPECT_GE(Psnr(dm340::sdram_ptr(dispTVFramePtr + kDspOffset, kFrameBytes), want), 40) << "key frame " << key;
    EXPECT_EQ(Iframe_Info[key].DTStime % 1000, 0u) << "a key frame every second";
    ASSERT_EQ(VEI_playFF(0), VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, 10000));
    const std::vector<std::string> acks = recorder.Acks();
    EXPECT_NE(std::find(acks.begin(), acks.end(), "ff"), acks.end());
    EXPECT_NE(std::find(acks.begin(), acks.end(), "ffresume"), acks.end());
    EXPECT_FALSE(Logged("Decoding fail"));
  });
}

TEST_F(VideoPlayTest, Mp4RewindStopsAtTheFirstKeyFrameAndReportsPositionZero) {
  const std::string clip = Clip("r.mp4", "-f lavfi -i testsrc=size=176x144:rate=10 -t 6 -c:v mpeg4 -g 10");
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::r.mp4"});
  RunEngine([&] {
    recorder.log.clear();
    Play(u"/b/r.mp4");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 3000));
    ASSERT_EQ(recorder.Acks().front(), "start");
    ASSERT_GE(Mov.Iframe_TotalCount, 5u);
    ASSERT_EQ(VEI_playFF(1), VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([] { return MovCtrl.vidDecoder == VDEC_FF && Mov.Iframe_count >= 4; }, 5000));
    ASSERT_EQ(VEI_playFF(0), VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "ffresume"; }, 3000))
        << ::testing::PrintToString(recorder.log);
    recorder.log.clear();
    ASSERT_EQ(VEI_playREW(1), VEI_ERR_OK);
    UINT32 lowest = Mov.Iframe_TotalCount;
    ASSERT_TRUE(WaitFor(
        [&lowest] {
          if (MovCtrl.vidDecoder == VDEC_FR) lowest = std::min(lowest, Mov.Iframe_count);
          return MovSts.IframePlay_sts == IFRAMEPLAY_FIRST;
        },
        8000));
    NU_Sleep(10);
    lowest = std::min(lowest, Mov.Iframe_count);
    EXPECT_EQ(lowest, 1u) << "the rewind went to the table's entry 0";
    EXPECT_EQ(Mov.Iframe_count, 1u);
    EXPECT_NE(std::find(recorder.log.begin(), recorder.log.end(), "time 0"), recorder.log.end())
        << ::testing::PrintToString(recorder.log);
    // The first key frame's picture is the one shown.
    const std::vector<UINT8> want = Frame(clip, Iframe_Info[1].DTStime);
    ASSERT_FALSE(want.empty());
    EXPECT_GE(Psnr(dm340::sdram_ptr(dispTVFramePtr + kDspOffset, kFrameBytes), want), 40);
    // The stepping is over: held longer, the rewind stays there.
    NU_Sleep(500);
    EXPECT_EQ(Mov.Iframe_count, 1u);
    ASSERT_EQ(VEI_playREW(0), VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 15000))
        << ::testing::PrintToString(recorder.Acks());
    EXPECT_FALSE(Logged("Decoding fail"));
  });
}

// A rewind started from play that reaches the first key frame ends its stepping there; the
// resume sent as soon as it is there (the engine may not yet have acknowledged the rewind's
// start) is carried out, not discarded: the play goes on to the clip's end. Once early, while
// the first step is the last, and once two seconds in.
TEST_F(VideoPlayTest, AResumeAfterARewindFromPlayReachedTheFirstKeyFramePlaysOn) {
  // Six key frames: a clip of fewer has no key-frame table and does not move.
  const std::string clip = Clip("p.mp4", "-f lavfi -i testsrc=size=176x144:rate=10 -t 6 -c:v mpeg4 -g 10");
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::p.mp4"});
  RunEngine([&] {
    for (UNSIGNED played : {300u, 2000u}) {
      SCOPED_TRACE(played);
      recorder.log.clear();
      Play(u"/b/p.mp4");
      ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 3000));
      ASSERT_EQ(recorder.Acks().front(), "start");
      NU_Sleep(played);
      recorder.log.clear();
      ASSERT_EQ(VEI_playREW(1), VEI_ERR_OK);
      ASSERT_TRUE(WaitFor([] { return MovSts.IframePlay_sts == IFRAMEPLAY_FIRST; }, 8000))
          << "status " << int(Status()) << " key frame " << Mov.Iframe_count << " stepping "
          << int(MovSts.IframePlay_sts) << " direction " << int(MovSts.fastMoveDirection) << " decoder "
          << int(MovCtrl.vidDecoder) << " command " << int(Mov.lastCommand[0]) << " acks "
          << ::testing::PrintToString(recorder.Acks());
      EXPECT_EQ(Mov.Iframe_count, 1u);
      ASSERT_EQ(VEI_playREW(0), VEI_ERR_OK);
      ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, 15000))
          << ::testing::PrintToString(recorder.Acks());
      EXPECT_EQ(recorder.Acks(), (std::vector<std::string>{"ff", "ffresume", "done"}));
    }
  });
}

TEST_F(VideoPlayTest, AviFastMovesStepByTheKeyFramesOfItsIndex) {
  const std::string clip = Clip("d.avi", "-f lavfi -i testsrc=size=176x144:rate=10 -t 8 -c:v mpeg4 -vtag DX50 -g 10");
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::d.avi"});
  RunEngine([&] {
    recorder.log.clear();
    Play(u"/b/d.avi");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 3000));
    ASSERT_EQ(recorder.Acks().front(), "start");
    // The picture of the key frame a finished step showed, against ffmpeg's.
    const auto expect_key_frame_shown = [&](const char* move) {
      SCOPED_TRACE(move);
      const UINT32 at = Iframe_Info[0].DTStime;
      ASSERT_TRUE(WaitFor([at] { return Iframe_Info[0].DTStime != at; }, 3000));
      NU_Sleep(10);
      const UINT32 key = Iframe_Info[0].DTStime;
      EXPECT_EQ(key % 1000, 0u) << "a key frame every second: " << key;
      const std::vector<UINT8> want = Frame(clip, key);
      ASSERT_FALSE(want.empty());
      EXPECT_GE(Psnr(dm340::sdram_ptr(dispTVFramePtr + kDspOffset, kFrameBytes), want), 40) << "at " << key;
    };
    ASSERT_EQ(VEI_playFF(1), VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([] { return MovCtrl.vidDecoder == VDEC_FF && Iframe_Info != nullptr && Iframe_Info[0].DTStime >= 4000; },
                        8000));
    expect_key_frame_shown("forward");
    const UINT32 forward_at = Iframe_Info[0].DTStime;
    ASSERT_EQ(VEI_playFF(0), VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "ffresume"; }, 3000))
        << ::testing::PrintToString(recorder.log);
    ASSERT_EQ(VEI_playREW(1), VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([forward_at] { return MovCtrl.vidDecoder == VDEC_FR && Iframe_Info[0].DTStime + 1000 < forward_at; },
                        8000));
    expect_key_frame_shown("back");
    ASSERT_EQ(VEI_playREW(0), VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 15000))
        << ::testing::PrintToString(recorder.Acks());
    EXPECT_FALSE(Logged("Decoding fail"));
    EXPECT_FALSE(Logged("File size over"));
  });
}

std::string DebugLines() {
  std::string out;
  for (const std::string& line : testsupport::HistoryTexts()) {
    if (line.find("ERR") != std::string::npos || line.find("FAST") != std::string::npos ||
        line.find("fail") != std::string::npos || line.find("error") != std::string::npos) {
      out += "\n" + line;
    }
  }
  return out;
}

TEST_F(VideoPlayTest, AsfFastMovesStepByTheKeyFramesOfItsSimpleIndex) {
  using namespace container_test;
  // Twelve seconds, a key picture each second, each in a packet of its own; the index names
  // packet i for second i.
  constexpr int kKeys = 12;
  std::vector<std::string> packets;
  for (int i = 0; i < kKeys; ++i) {
    const std::string pic = "key-picture-" + std::to_string(i);
    packets.push_back(AsfPacket({Payload(1, true, i + 1, 0, static_cast<UINT32>(pic.size()), 1000 * i, pic)}, 256));
  }
  AsfLayout layout;
  layout.audio = false;
  // A main-profile sequence header (no B pictures, the last flag set as every encoder sets it).
  layout.codec_data = std::string("\x40\x01\x00\x01", 4);
  layout.duration_ms = 1000 * kKeys;
  layout.index_entries = kKeys;
  Card(16384, "-F 16 -s 2", {"mcopy '" + HostFile("k.asf", Asf(layout, packets)) + "' ::k.asf"});
  RunEngine([&] {
    const auto key_read = [](size_t n) { return std::string(reinterpret_cast<const char*>(MovPtr.VRxBuff), n); };
    const auto reported = [this](UINT32 ms) {
      return std::find(recorder.log.begin(), recorder.log.end(), "time " + std::to_string(ms)) != recorder.log.end();
    };
    recorder.log.clear();
    Play(u"/b/k.asf");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 3000));
    ASSERT_EQ(recorder.Acks().front(), "start") << ::testing::PrintToString(recorder.Acks());
    ASSERT_EQ(g_cp.vidCodec, WMV9_CODEC);
    ASSERT_EQ(Mov.Iframe_TotalCount, static_cast<UINT32>(kKeys));
    ASSERT_EQ(VEI_playFF(1), VEI_ERR_OK);
    std::vector<UINT32> visited;
    ASSERT_TRUE(WaitFor(
        [&visited] {
          if (MovCtrl.vidDecoder == VDEC_FF && (visited.empty() || visited.back() != Mov.Iframe_count)) {
            visited.push_back(Mov.Iframe_count);
          }
          return MovSts.IframePlay_sts == IFRAMEPLAY_LAST;
        },
        15000))
        << ::testing::PrintToString(visited) << " " << ::testing::PrintToString(recorder.log) << " decoder "
        << int{MovCtrl.vidDecoder} << " status " << int{MovSts.IframePlay_sts} << DebugLines();
    NU_Sleep(10);
    EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end())) << ::testing::PrintToString(visited);
    EXPECT_GE(visited.size(), 5u) << ::testing::PrintToString(visited);
    EXPECT_EQ(Mov.Iframe_count, static_cast<UINT32>(kKeys));
    // The last key frame, assembled from its packet, went to the decoder.
    EXPECT_EQ(key_read(14), "key-picture-11");
    EXPECT_TRUE(reported(Mov.play_totaltime)) << ::testing::PrintToString(recorder.log);
    // From the third step on each step reports its own key frame's time.
    bool stepped_time = false;
    for (UINT32 ms = 3000; ms < Mov.play_totaltime; ms += 1000) stepped_time = stepped_time || reported(ms);
    EXPECT_TRUE(stepped_time) << ::testing::PrintToString(recorder.log);
    ASSERT_EQ(VEI_playFF(0), VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "ffresume" || recorder.Acks().back() == "done"; }, 3000))
        << ::testing::PrintToString(recorder.log);
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 15000));

    recorder.log.clear();
    Play(u"/b/k.asf");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 3000));
    ASSERT_TRUE(WaitFor([] { return Mov.ASF.displayPacketNo >= 6; }, 10000));
    ASSERT_EQ(VEI_playREW(1), VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([] { return MovSts.IframePlay_sts == IFRAMEPLAY_FIRST; }, 15000));
    NU_Sleep(10);
    EXPECT_EQ(Mov.Iframe_count, 1u);
    EXPECT_EQ(key_read(13), "key-picture-0");
    EXPECT_TRUE(reported(0)) << ::testing::PrintToString(recorder.log);
    EXPECT_FALSE(Logged("Decoding fail"));
    EXPECT_FALSE(Logged("File size over"));
  });
}

}  // namespace
