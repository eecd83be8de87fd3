// The camcorder's encoding on the DSP: intra frames by the second and after a resume, ten
// seconds of ffmpeg's test picture encoded and judged by ffmpeg (quality and bit rate), AMR of
// the board's 1 kHz tone, the audio buffers' layout, and a recording without sound.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/ig_encode.h"
#include "VOZarod/src/movie_engine.h"
#include "platform/dm340/mcbsp.h"
#include "tests/VOZarod/picture_board.h"

namespace dsp_test {
namespace {

constexpr UINT16 kQcif = 2;  // any size code without its own entry is 176 x 144
constexpr int kW = 176, kH = 144;
constexpr UINT32 kStream = 0x03600000;  // where the test gathers the encoded stream

class CamcorderTest : public PictureBoard {
 protected:
  void SetUp() override {
    PictureBoard::SetUp();
    port = std::make_unique<dm340::ArmMcBsp>(sim::events(), Chip().intc);
    port->attach();
  }
  void TearDown() override {
    PictureBoard::TearDown();
    if (port) port->detach();
    port.reset();
  }

  void Record(std::function<void()> body) {
    RunPictures([body] {
      flag_pause = 0;
      vclip_pause = 0;
      VIDEO_ENC_ACTIVE = 1;
      Mov = MOV_Global{};
      g_cp = CodecParams{};
      body();
      VIDEO_ENC_ACTIVE = 0;
    });
  }

  std::unique_ptr<dm340::ArmMcBsp> port;
};

TEST_F(CamcorderTest, IntraFramesComeOnceASecondAndTwiceAfterAResume) {
  Record([&] {
    IG_EncodeInit(kQcif, 64 * 1024, 15, 2);
    std::memset(Sdram(gEncInfo.resizeBuf, kW * kH * 2), 0x80, kW * kH * 2);
    std::vector<int> intra;
    for (UINT32 n = 0; n < 36; ++n) {
      if (n == 20) vclip_pause = 2;  // a resume
      gEncInfo.frameCnt = n;
      gEncInfo.captureTime = gEncInfo.timeStarted + n * 66;
      IG_Encode(IG_ENC_OUTPUT);
      UINT32 size = 0;
      EXPECT_TRUE(IG_EncodePostProcess(&size));
      if (dsp->word(0x80 + 17) == 1) intra.push_back(static_cast<int>(n));
    }
    EXPECT_EQ(intra, (std::vector<int>{0, 15, 20, 21, 30}));
  });
}

struct ClipCase {
  const char* name;
  UINT8 save_format;
  const char* ffmpeg_format;
};

TEST_F(CamcorderTest, TenSecondsOfTestPictureDecodeAsMpeg4OrH263AtTheirRate) {
  const std::string raw = tmp / "src.uyvy";
  ASSERT_EQ(Tool("ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=15:duration=10 "
                 "-vf scale=out_range=full -pix_fmt uyvy422 -f rawvideo -y " + raw), 0);
  const std::vector<UINT8> src = ReadFile(raw);
  const size_t frame = kW * kH * 2, frames = src.size() / frame;
  ASSERT_EQ(frames, 150u);
  // testsrc at this size takes about 150 to 170 kbit/s whatever the quantiser: the target
  // is one it can meet.
  constexpr UINT32 kRate = 160 * 1024;
  const ClipCase kCases[] = {{"MPEG-4 simple profile", 2, "m4v"}, {"H.263", 1, "h263"}};
  std::vector<std::vector<UINT8>> streams;
  Record([&] {
    for (const ClipCase& c : kCases) {
      IG_EncodeInit(kQcif, kRate, 15, c.save_format == 2 ? 2 : 4);
      std::vector<UINT8> stream;
      for (UINT32 n = 0; n < frames; ++n) {
        std::memcpy(Sdram(gEncInfo.resizeBuf, frame), &src[n * frame], frame);
        gEncInfo.frameCnt = n;
        gEncInfo.captureTime = NU_Retrieve_Clock();
        IG_Encode(kStream);
        UINT32 size = 0;
        ASSERT_TRUE(IG_EncodePostProcess(&size));
        const UINT8* p = Sdram(kStream, size ? size : 1);
        stream.insert(stream.end(), p, p + size);
        NU_Sleep(n % 3 == 2 ? 66 : 67);  // 15 frames a second
      }
      streams.push_back(std::move(stream));
    }
  });
  ASSERT_EQ(streams.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    const ClipCase& c = kCases[k];
    SCOPED_TRACE(c.name);
    const std::vector<UINT8>& stream = streams[k];
    const std::string clip = tmp / (std::string("clip.") + c.ffmpeg_format);
    std::FILE* f = std::fopen(clip.c_str(), "wb");
    std::fwrite(stream.data(), 1, stream.size(), f);
    std::fclose(f);
    const std::string out = tmp / "dec.uyvy";
    ASSERT_EQ(Tool("ffmpeg -v error -f " + std::string(c.ffmpeg_format) + " -i " + clip +
                   " -vf scale=out_range=full -pix_fmt uyvy422 -f rawvideo -y " + out),
              0);
    const std::vector<UINT8> dec = ReadFile(out);
    ASSERT_EQ(dec.size(), src.size());
    EXPECT_GE(Psnr(dec, src), 28.0);
    const double bits_per_second = stream.size() * 8.0 / 10.0;
    EXPECT_GT(bits_per_second, 0.8 * kRate);
    EXPECT_LT(bits_per_second, 1.2 * kRate);
  }
}

TEST_F(CamcorderTest, AmrOfTheBoardsToneDecodesToOneKilohertz) {
  std::vector<UINT8> amr = {'#', '!', 'A', 'M', 'R', '\n'};
  Record([&] {
    IG_EncodeAudioInit(GSMAMR_CODEC);
    EXPECT_EQ(gAudEncInfo.bufSizeE, 192u);
    std::vector<UINT8> block(192);
    for (int n = 0; n < 20; ++n) {  // 20 blocks of 6 frames: 2.4 s
      UNSIGNED got = 0;
      ASSERT_EQ(NU_Retrieve_Events(&GetSysInfoPtr(T_AUDENC)->evGrp, 0x4, NU_OR_CONSUME, &got, 1000),
                NU_SUCCESS);
      ASSERT_EQ(IG_EncodeAudio(PTR_TO_U32(Sdram(kStream, 192))), ID_SUCCESS);
      const UINT8* p = Sdram(kStream, 192);
      amr.insert(amr.end(), p, p + 192);
    }
    IG_EncodeAudioStop();
    EXPECT_EQ(REG32(AHB_MCBSPCTRL_REG).read(), 1u);
  });
  const std::string file = tmp / "tone.amr";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(amr.data(), 1, amr.size(), f);
  std::fclose(f);
  const std::string pcm = tmp / "tone.raw";
  ASSERT_EQ(Tool("ffmpeg -v error -c:a amrnb -i " + file + " -f s16le -ac 1 -ar 8000 -y " + pcm), 0);
  const std::vector<UINT8> bytes = ReadFile(pcm);
  // Rising zero crossings over the second second: about 1000 of them.
  int crossings = 0;
  const size_t first = 8000 * 2, last = 16000 * 2;
  ASSERT_GE(bytes.size(), last);
  for (size_t i = first + 2; i < last; i += 2) {
    const int16_t a = static_cast<int16_t>(bytes[i - 2] | bytes[i - 1] << 8);
    const int16_t b = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
    if (a < 0 && b >= 0) ++crossings;
  }
  EXPECT_NEAR(crossings, 1000, 20);
}

TEST_F(CamcorderTest, AudioBuffersByCodecAndARecordingWithoutSound) {
  struct Case {
    const char* name;
    AUDIO_CODEC codec;
    UINT32 words;
  } const kCases[] = {{"AAC", AAC_CODEC, 4608}, {"PCM", PCM_CODEC, 2304}, {"AMR", GSMAMR_CODEC, 192}};
  Record([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      IG_EncodeAudioInit(c.codec);
      EXPECT_EQ(gAudEncInfo.bufSizeE, c.words);
      EXPECT_EQ(gAudEncInfo.buf2E, gAudEncInfo.buf1E + 2 * c.words);
      // The scratch area lies outside both buffers (PCM's first buffer starts at its old place).
      const UINT32 end = gAudEncInfo.buf2E + 2 * c.words;
      EXPECT_TRUE(gAudEncInfo.scratchE >= end || gAudEncInfo.scratchE < gAudEncInfo.buf1E);
      IG_EncodeAudioStop();
    }
    REG32(AHB_MCBSPCTRL_REG) = 5;
    IG_EncodeAudioInit(NO_AUDIO);
    EXPECT_EQ(Mov.fileFormat, RAW_FILE);
    IG_EncodeAudioStop();
    EXPECT_EQ(REG32(AHB_MCBSPCTRL_REG).read(), 5u);
  });
}

}  // namespace
}  // namespace dsp_test
