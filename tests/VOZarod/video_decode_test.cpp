// Video decoding on the DSP through the mailbox: clips made by ffmpeg, split into access units
// by libavformat, decoded one unit at a time as the video task does, and every picture handed
// to the display compared with ffmpeg's own decode (and its turned copy with ffmpeg's
// transpose); the ring's rules for B pictures, not-coded and damaged units, a silent DSP; the
// code image per codec pair; the geometry of the screen modes.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "VOZarod/DspAlgs/ig_video.h"
#include "VOZarod/src/codec_if.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/rx_buffers.h"
#include "VOZarod/src/vid_task.h"
#include "VOZarod/src/video_geometry.h"
#include "base/key.h"
#include "VOZarod/src/media_buffers.h"
#include "base/superpage.h"
#include "drivers/video/osd.h"
#include "VOZarod/src/movie_display.h"
#include "tests/VOZarod/picture_board.h"
#include "tests/support/mutate.h"

namespace dsp_test {
namespace {

constexpr int kW = 176, kH = 144;
constexpr UINT32 kFrameBytes = kW * kH * 2;

std::vector<std::vector<UINT8>> Units(const std::string& path) {
  std::vector<std::vector<UINT8>> units;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) != 0) return units;
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(fmt, pkt) == 0) {
    units.emplace_back(pkt->data, pkt->data + pkt->size);
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  avformat_close_input(&fmt);
  return units;
}

std::vector<std::vector<UINT8>> RawFrames(const std::string& path, size_t bytes) {
  const std::vector<UINT8> all = ReadFile(path);
  std::vector<std::vector<UINT8>> frames;
  for (size_t at = 0; at + bytes <= all.size(); at += bytes) frames.emplace_back(all.begin() + at, all.begin() + at + bytes);
  return frames;
}

std::vector<UINT8> At(UINT32 dsp, UINT32 bytes) {
  const UINT8* p = Sdram(dsp + kDspOffset, bytes);
  return {p, p + bytes};
}

std::vector<UINT8> Luma(const std::vector<UINT8>& uyvy) {
  std::vector<UINT8> y;
  for (size_t i = 1; i < uyvy.size(); i += 2) y.push_back(uyvy[i]);
  return y;
}

// The rotated picture is 144 pixels a line; the coded size equals the shown one here.
std::vector<UINT8> Rotated(UINT32 dsp) { return At(dsp, kFrameBytes); }

class VideoDecodeTest : public PictureBoard {
 protected:
  // Runs `body` on the board with the engine's event groups and buffer plan.
  void Run(std::function<void()> body) {
    RunPictures([body] {
      for (UINT32 task : {T_VID, T_MOVDISP, T_MOVEVHandler}) {
        NU_EVENT_GROUP* g = &GetSysInfoPtr(task)->evGrp;
        *g = NU_EVENT_GROUP{};
        NU_Create_Event_Group(g, const_cast<CHAR*>("EV_TEST"));
      }
      Allocate_memory_pool();
      TheKey.Create();  // the display reads the screen mode from the key store
      TheKey.Clear();
      body();
    });
  }

  // The engine's records as a play of a 176 x 144 clip finds them after its set-up.
  static void Begin(UINT8 vidCodec) {
    Mov = s_MOV_Info{};
    MovCtrl = s_MOV_Controls{};
    MovSts = s_MOV_Status{};
    MovSts.CodecStatus = 1;
    g_cp = CodecParams{};
    g_cp.vidCodec = vidCodec;
    g_cp.audioCodec = NO_AUDIO;
    // DIVX_CODEC stands for DivX 3.11 here, as an AVI of "DIV3" pictures gives it.
    Mov.AVI.Divx_version_3xx = vidCodec == DIVX_CODEC ? 1 : 0;
    Mov.par_info.streamWidth = Mov.par_info.recordedWidth = kW;
    Mov.par_info.streamHeight = Mov.par_info.recordedHeight = kH;
    Current_Layer = 0;
    readIndex = 0;
    IG_VideoDecodeInit();
    MovCtrl.vidDecoder = VDEC_PLAY;
  }

  // One unit through the decoder; whether it handed a picture to the display.
  static bool Decode(const std::vector<UINT8>& unit, int* result = nullptr) {
    std::memcpy(MovPtr.VRxBuff, unit.data(), unit.size());
    ++readIndex;
    const int r = IG_VideoDecode(PTR_TO_U32(MovPtr.VRxBuff), static_cast<UINT32>(unit.size()), 2);
    if (result) *result = r;
    UNSIGNED got = 0;
    return NU_Retrieve_Events(MovTaskEvents(T_MOVDISP), EV_MOVDISP_SHOW, NU_OR_CONSUME, &got, NU_NO_SUSPEND) ==
           NU_SUCCESS;
  }
};

struct ClipCase {
  const char* name;
  const char* encode;  // ffmpeg output options
  const char* format;
  UINT8 vidCodec;
};

TEST_F(VideoDecodeTest, EveryShownPictureMatchesFfmpegInOrderAndTurned) {
  const ClipCase kCases[] = {
      {"H.263", "-c:v h263", "h263", MPEG4_CODEC},
      {"MPEG-4 simple", "-c:v mpeg4", "m4v", MPEG4_CODEC},
      {"MPEG-4 with B pictures", "-c:v mpeg4 -bf 2", "m4v", MPEG4_CODEC},
      {"H.264 baseline", "-c:v libx264 -profile:v baseline -pix_fmt yuv420p -g 12", "h264", H264_CODEC},
      {"DivX 3.11", "-c:v msmpeg4 -vtag DIV3", "avi", DIVX_CODEC},
  };
  Run([&] {
    for (const ClipCase& c : kCases) {
      SCOPED_TRACE(c.name);
      const std::string clip = tmp / (std::string("clip.") + c.format);
      const std::string plain = tmp / "plain.yuv", turned = tmp / "turned.yuv";
      ASSERT_EQ(Tool(std::string("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=176x144:rate=10 -t 2 ") +
                     c.encode + " -f " + c.format + " " + clip),
                0);
      ASSERT_EQ(Tool("ffmpeg -nostdin -v error -y -i " + clip + " -pix_fmt uyvy422 -f rawvideo " + plain), 0);
      ASSERT_EQ(Tool("ffmpeg -nostdin -v error -y -i " + clip + " -vf transpose=1 -pix_fmt uyvy422 -f rawvideo " +
                     turned),
                0);
      const auto units = Units(clip);
      const auto wantPlain = RawFrames(plain, kFrameBytes), wantTurned = RawFrames(turned, kFrameBytes);
      ASSERT_EQ(units.size(), wantPlain.size());
      std::vector<std::vector<UINT8>> shown, shownTurned;
      bool bLeftRingAlone = true;
      Begin(c.vidCodec);
      for (const auto& unit : units) {
        const bool b = unit.size() > 4 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1 && unit[3] == 0xB6 &&
                       (unit[4] & 0xC0) == 0x80;
        const std::vector<UINT32> ring = {curFrame, ref1Frame, ref2Frame, ref3Frame, ref4Frame};
        if (Decode(unit)) {
          shown.push_back(At(dispTVFramePtr, kFrameBytes));
          shownTurned.push_back(Rotated(dispFramePtr));
        }
        if (b && ring != std::vector<UINT32>{curFrame, ref1Frame, ref2Frame, ref3Frame, ref4Frame}) {
          bLeftRingAlone = false;
        }
      }
      // The last picture stays the newest reference until the end of the stream shows it.
      shown.push_back(At(ref1Frame, kFrameBytes));
      shownTurned.push_back(Rotated(rot1Frame));
      EXPECT_TRUE(bLeftRingAlone);
      ASSERT_EQ(shown.size(), wantPlain.size());
      for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_GE(Psnr(shown[i], wantPlain[i]), 40) << "picture " << i;
        EXPECT_GE(Psnr(shownTurned[i], wantTurned[i]), 40) << "turned picture " << i;
      }
      // The ARM's own turn of a decoded picture: its brightness exactly ffmpeg's, its colour
      // taken from one line of each pair (ffmpeg interpolates), so judged more loosely.
      std::vector<UINT8> armTurned(kFrameBytes);
      RotateYUV90(reinterpret_cast<const UINT32*>(shown[3].data()), reinterpret_cast<UINT32*>(armTurned.data()),
                  kW, kH);
      EXPECT_GE(Psnr(Luma(armTurned), Luma(wantTurned[3])), 40);
      EXPECT_GE(Psnr(armTurned, wantTurned[3]), 30);
    }
  });
}

TEST_F(VideoDecodeTest, NotCodedDamagedAndSilentUnitsAreNeverShown) {
  const std::string clip = tmp / "clip.m4v";
  ASSERT_EQ(Tool("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=176x144:rate=10 -t 1 -c:v mpeg4 -f m4v " + clip),
            0);
  const auto units = Units(clip);
  ASSERT_GE(units.size(), 3u);
  Run([&] {
    Begin(MPEG4_CODEC);
    // A first unit that codes nothing: the screen goes black, the play counts as started.
    std::vector<UINT8> notCoded(units[0].begin(), units[0].end());
    for (size_t i = 0; i + 4 < notCoded.size(); ++i) {
      if (notCoded[i] == 0 && notCoded[i + 1] == 0 && notCoded[i + 2] == 1 && notCoded[i + 3] == 0xB6) {
        notCoded.resize(i);
        break;
      }
    }
    // P, time 1 of 10, vop_coded 0, stuffing.
    for (UINT8 b : {0x00, 0x00, 0x01, 0xB6, 0x51, 0x9F}) notCoded.push_back(b);
    EXPECT_FALSE(Decode(notCoded));
    EXPECT_EQ(MPEG4Decode_rsp.pictureType, VOP_NOT_CODED);
    EXPECT_FALSE(MovCtrl.displayScreen);
    UNSIGNED got = 0;
    EXPECT_EQ(NU_Retrieve_Events(MovTaskEvents(T_MOVEVHandler), EV_MOVCTRL_DEC_STARTC, NU_OR_CONSUME, &got,
                                 NU_NO_SUSPEND),
              NU_SUCCESS);

    Decode(units[0]);
    Decode(units[1]);
    const UINT32 newest = ref1Frame;
    const std::vector<UINT8> before = At(newest, kFrameBytes);
    // A P unit of garbage: a damaged-frame code, no picture kept, a resynchronisation asked.
    std::vector<UINT8> garbage = {0x00, 0x00, 0x01, 0xB6, 0x40};
    for (int i = 0; i < 400; ++i) garbage.push_back(static_cast<UINT8>(i * 37 + 11));
    MovCtrl.avResync = 0;
    Decode(garbage);
    EXPECT_EQ(MPEG4Decode_rsp.returnCode, 1);
    EXPECT_EQ(MovCtrl.avResync, 1);
    EXPECT_EQ(ref1Frame, newest);
    EXPECT_EQ(At(newest, kFrameBytes), before);

    // A DSP that stops answering: -1 after 1000 ticks, the play ends for a codec that does
    // not answer.
    dsp->hang(true);
    int result = 0;
    const UINT32 start = NU_Retrieve_Clock();
    Decode(units[2], &result);
    EXPECT_EQ(result, -1);
    EXPECT_GE(NU_Retrieve_Clock() - start, 1000u);
    EXPECT_EQ(MovSts.endReason, MOV_CODEC_ERR_NOTRESPONSE);
  });
}

// Mutated units of each codec (testsupport::Mutate: bits flipped, bytes set, units cut short
// or with a run repeated), decoded in the stream's order from a fresh decoder at each pass over
// the clip: every one is answered in time and nothing faults.
TEST_F(VideoDecodeTest, MutatedUnitsAreAnsweredAndNeverFault) {
  const ClipCase kCases[] = {
      {"H.263", "-c:v h263", "h263", MPEG4_CODEC},
      {"MPEG-4 with B pictures", "-c:v mpeg4 -bf 2", "m4v", MPEG4_CODEC},
      {"H.264 baseline", "-c:v libx264 -profile:v baseline -pix_fmt yuv420p -g 5", "h264", H264_CODEC},
      {"DivX 3.11", "-c:v msmpeg4 -vtag DIV3", "avi", DIVX_CODEC},
  };
  // Mutated units per codec.
  const int units_per_codec = testsupport::FuzzRounds(400, 100);
  Run([&] {
    testsupport::Rng rng{testsupport::FuzzSeed(0x51DE0)};
    for (const ClipCase& c : kCases) {
      SCOPED_TRACE(c.name);
      const std::string clip = tmp / (std::string("fuzz.") + c.format);
      ASSERT_EQ(Tool(std::string("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=176x144:rate=10 -t 2 ") +
                     c.encode + " -f " + c.format + " " + clip),
                0);
      const auto units = Units(clip);
      ASSERT_FALSE(units.empty());
      for (int n = 0; n < units_per_codec; ++n) {
        if (n % units.size() == 0) Begin(c.vidCodec);
        std::vector<UINT8> unit = testsupport::Mutate(units[n % units.size()], rng);
        if (unit.empty() || unit.size() > 0x10000) continue;
        int result = 1;
        Decode(unit, &result);
        ASSERT_EQ(result, 0) << "unit " << n;
      }
    }
  });
}

TEST_F(VideoDecodeTest, CodeImagePerCodecPair) {
  struct Row {
    UINT8 video, audio;
    DSP_CODEC_TYPE image;
    UINT8 audioAfter;
  };
  const Row kRows[] = {
      {MPEG4_CODEC, MP3_CODEC, MPEG4_MP3_DEC, MP3_CODEC},
      {MPEG4_CODEC, AAC_CODEC, MPEG4_AAC_DEC, AAC_CODEC},
      {MPEG4_CODEC, ARM_WMA_CODEC, MPEG4_ASP_DEC, ARM_WMA_CODEC},
      {MPEG4_CODEC, GSMAMR_CODEC, MPEG4_GSMAMR_DEC, GSMAMR_CODEC},
      {MPEG4ASP_CODEC, MP3_CODEC, MPEG4_ASP_DEC, ARM_MP3_CODEC},
      {MPEG4ASP_CODEC, AAC_CODEC, MPEG4_ASP_DEC, ARM_AAC_CODEC},
      {H264_CODEC, AAC_CODEC, H264_AAC_SBR_DEC, AAC_CODEC},
      {WMV9_CODEC, ARM_WMA_CODEC, ARM_WMA_DEC, ARM_WMA_CODEC},
      {NO_VIDEO, AAC_CODEC, NOVIDEO_AAC_DEC, AAC_CODEC},
      // Sound the ARM decodes plays through the PCM-playing image, whatever its codec.
      {NO_VIDEO, ARM_AC3_CODEC, DIVX_ASP_DEC, ARM_AC3_CODEC},
      {NO_VIDEO, ARM_OGG_CODEC, DIVX_ASP_DEC, ARM_OGG_CODEC},
      {NO_VIDEO, ARM_PCM_CODEC, DIVX_ASP_DEC, ARM_PCM_CODEC},
      {NO_VIDEO, NO_AUDIO, CODECTYPE_NONE, NO_AUDIO},
      {9, AAC_CODEC, CODECTYPE_NONE, AAC_CODEC},
  };
  for (const Row& r : kRows) {
    g_cp.vidCodec = r.video;
    g_cp.audioCodec = r.audio;
    EXPECT_EQ(getDspCodecType(), r.image) << int(r.video) << "/" << int(r.audio);
    EXPECT_EQ(g_cp.audioCodec, r.audioAfter);
  }
  Mov.AVI.Divx_version_3xx = 1;
  g_cp.vidCodec = DIVX_CODEC;
  EXPECT_EQ(getDspCodecType(), DIVX_V311_DEC);
  Mov.AVI.Divx_version_3xx = 0;
  EXPECT_EQ(getDspCodecType(), DIVX_ASP_DEC);
}

// The display task's layouts on the TV by the clip's size, and the output ring: the picture the
// window shows, the base position, the window's place and size.
TEST_F(VideoDecodeTest, TvLayoutsBySize) {
  struct Case {
    UINT16 w, h;
    bool direct;  // the window shows the decoder's picture itself
    UINT16 basex, y, xl, yl;
  };
  const Case kCases[] = {
      {720, 480, true, 131, 0, 720, 240},
      {640, 360, true, 175, 30, 640, 180},
      {176, 144, false, 175, 0, 640, 240},
      {160, 120, false, 175, 0, 640, 240},
  };
  Run([&] {
    TheSuperPage.TVout = 1;
    TheSuperPage.TVoutMode = 1;
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
      Mov = s_MOV_Info{};
      Mov.par_info.streamWidth = Mov.par_info.recordedWidth = c.w;
      Mov.par_info.streamHeight = Mov.par_info.recordedHeight = c.h;
      setImageResizeInfo(c.w, c.h);
      IG_VideoFrameRingInit(true);
      dispTVFramePtr = curFrame;
      dispFramePtr = rotFrame;
      readIndex = 5;
      const UINT32 out = outFrame, out1 = out1Frame;
      MOVDisplay();
      EXPECT_EQ(H_OSD_GetWinBuffAddr(OSD_VID_WIN0), c.direct ? curFrame + kDspOffset : out);
      EXPECT_EQ(outFrame, out1) << "the ring advances after every picture";
      EXPECT_EQ(UINT16(g_osd_regs->basex), c.basex);
      EXPECT_EQ(UINT16(g_osd_regs->vidwin0yp), c.y);
      EXPECT_EQ(UINT16(g_osd_regs->vidwin0xl), c.xl);
      EXPECT_EQ(UINT16(g_osd_regs->vidwin0yl), c.yl);
      // The first picture of a play raises the play start once.
      UNSIGNED got = 0;
      EXPECT_EQ(NU_Retrieve_Events(MovTaskEvents(T_MOVEVHandler), EV_MOVCTRL_DEC_STARTC, NU_OR_CONSUME, &got,
                                   NU_NO_SUSPEND),
                NU_SUCCESS);
      MOVDisplay();
      EXPECT_NE(NU_Retrieve_Events(MovTaskEvents(T_MOVEVHandler), EV_MOVCTRL_DEC_STARTC, NU_OR_CONSUME, &got,
                                   NU_NO_SUSPEND),
                NU_SUCCESS);
    }
    TheSuperPage.TVout = 0;
  });
}

// On the LCD a screen mode outside 0..3 is mode 0; after a stop the window shows the kept first
// picture, or is switched off while no picture has been laid out yet.
TEST_F(VideoDecodeTest, LcdModesAndTheLayoutAfterAStop) {
  Run([&] {
    TheSuperPage.TVout = 0;
    TheSuperPage.streamMode = STREAM_VIDEO;
    Mov = s_MOV_Info{};
    Mov.par_info.streamWidth = Mov.par_info.recordedWidth = kW;
    Mov.par_info.streamHeight = Mov.par_info.recordedHeight = kH;
    setImageResizeInfo(kW, kH);
    IG_VideoFrameRingInit(true);
    dispTVFramePtr = curFrame;
    dispFramePtr = rotFrame;
    readIndex = 5;
    for (UINT32 mode : {5u, 0xFFFFFFFFu}) {
      TheKey.SetDWORDValue("MovScreenMode", mode);
      MOVDisplay();
      EXPECT_EQ((std::vector<int>{g_osd_regs->vidwin0xp, g_osd_regs->vidwin0yp, g_osd_regs->vidwin0xl,
                                  g_osd_regs->vidwin0yl}),
                (std::vector<int>{4 * 48, 72, 4 * 144, 176}))
          << mode;
    }
    TVoutVideoStop(1);
    EXPECT_EQ(H_OSD_GetWinActiveDeactive(OSD_VID_WIN0), 1);
    EXPECT_EQ(dispTVFramePtr + kDspOffset, PTR_TO_U32(MovPtr.decodedFirstFrame));
    Mov.par_info.dispWidth = Mov.par_info.dispHeight = 0;
    std::memset(MovPtr.decodedFirstFrame, 0x55, 480);
    TVoutVideoStop(0);
    EXPECT_EQ(H_OSD_GetWinActiveDeactive(OSD_VID_WIN0), 0);
    EXPECT_EQ((std::vector<UINT8>(MovPtr.decodedFirstFrame, MovPtr.decodedFirstFrame + 4)),
              (std::vector<UINT8>{0x80, 0x00, 0x80, 0x00}))
        << "blanked";
    TheSuperPage.streamMode = 0;
  });
}

TEST(VideoGeometry, ScreenModeRectanglesAndDisplayGeometry) {
  struct Case {
    int w, h;
    Rect_t modes[4];
  };
  const Rect_t full = {0, 0, 320, 240};
  const Case kCases[] = {
      {320, 240, {full, full, full, full}},
      {176, 144, {{48, 72, 176, 144}, {0, 0, 320, 272}, {0, 13, 293, 240}, full}},
      {640, 360, {{24, 0, 320, 192}, {24, 0, 320, 192}, {0, 0, 426, 240}, full}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Mov = s_MOV_Info{};
    setImageResizeInfo(c.w, c.h);
    for (int m = 0; m < 4; ++m) {
      const Rect_t& r = Mov.AddrImgRec[m];
      EXPECT_EQ((std::vector<int>{r.sx, r.sy, r.width, r.height}),
                (std::vector<int>{c.modes[m].sx, c.modes[m].sy, c.modes[m].width, c.modes[m].height}))
          << "mode " << m;
    }
  }
  // Odd sizes leave the rectangles alone.
  setImageResizeInfo(175, 144);
  EXPECT_EQ(Mov.AddrImgRec[0].width, 320);

  Mov = s_MOV_Info{};
  Mov.par_info.streamWidth = Mov.par_info.recordedWidth = 176;
  Mov.par_info.streamHeight = Mov.par_info.recordedHeight = 144;
  setImageResizeInfo(176, 144);
  getImageResizeInfo(7);  // an unknown mode is mode 0
  EXPECT_EQ(Mov.par_info.dispWidth, 144);
  EXPECT_EQ(Mov.par_info.dispHeight, 176);
  EXPECT_EQ(Mov.par_info.dispX, 48);
  EXPECT_EQ(Mov.par_info.dispY, 72);
  getImageResizeInfo(1);  // 272 across the 240 axis: the window starts 32 in
  EXPECT_EQ(Mov.par_info.dispX, 0);
  EXPECT_EQ(Mov.par_info.addrOffset, 32u);
}

TEST(KeyFrameToByteStream, EveryNalLengthBecomesAStartCode) {
  struct Case {
    UINT32 lengthSize;
    std::vector<UINT8> in, out;
  };
  const Case kCases[] = {
      {4, {0, 0, 0, 2, 0x67, 1, 0, 0, 0, 1, 0x68, 0, 0, 0, 3, 0x65, 2, 3},
       {0, 0, 0, 1, 0x67, 1, 0, 0, 0, 1, 0x68, 0, 0, 0, 1, 0x65, 2, 3}},
      {2, {0, 2, 0x67, 1, 0, 1, 0x68, 0, 3, 0x65, 2, 3},
       {0, 0, 0, 1, 0x67, 1, 0, 0, 0, 1, 0x68, 0, 0, 0, 1, 0x65, 2, 3}},
      {1, {2, 0x67, 1, 1, 0x68}, {0, 0, 0, 1, 0x67, 1, 0, 0, 0, 1, 0x68}},
      {4, {0, 0, 0, 9, 0x65, 1}, {}},  // a length past the end
  };
  for (const Case& c : kCases) {
    std::vector<UINT8> buf = c.in;
    buf.resize(64);
    const UINT32 n = KeyFrameToByteStream(buf.data(), static_cast<UINT32>(c.in.size()), c.lengthSize, 64);
    EXPECT_EQ(std::vector<UINT8>(buf.begin(), buf.begin() + n), c.out) << c.lengthSize;
  }
}

}  // namespace
}  // namespace dsp_test
