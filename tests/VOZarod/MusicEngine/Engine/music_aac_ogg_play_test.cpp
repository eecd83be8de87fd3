// AAC (ADTS and ADIF) and Ogg Vorbis played end to end: files made by ffmpeg and oggenc,
// described and played by the engine through the codec manager into the DSP stand-in's AAC,
// ADIF and Vorbis images, whose serial port is tapped. What the port played must be what faad
// or oggdec decodes from the same file (aligned, SNR 40 dB or better). An Ogg play jumped
// forward goes on from a page at or after the target.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MPEFrameBufferingMgr.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/MMCodecMgr/MMCodecManager.h"
#include "base/base/gc_engine.h"
#include "VOZarod/src/media_buffers.h"
#include "base/base/platform.h"
#include "base/base/state.h"
#include "drivers/power/power_manager.h"
#include "support/paged_memory.h"
#include "support/temp_dir.h"
#include "tests/support/adif_header.h"
#include "tests/VOZarod/MusicEngine/Engine/music_board.h"
#include "tests/VOZarod/dsp_board.h"

namespace {

using namespace music_test;

std::vector<int16_t> Samples(const std::string& path) {
  const std::vector<uint8_t> raw = ReadAll(path);
  std::vector<int16_t> s(raw.size() / 2);
  std::memcpy(s.data(), raw.data(), s.size() * 2);
  return s;
}

// ADTS frames without CRC to an ADIF stream: the header, then each frame's raw block.
std::vector<uint8_t> AdtsToAdif(const std::vector<uint8_t>& adts, uint32_t bitrate) {
  const unsigned sf = (adts[2] >> 2) & 0xF, ch = ((adts[2] & 1) << 2) | (adts[3] >> 6);
  std::vector<uint8_t> out = testsupport::AdifHeader(bitrate, sf, ch == 2);
  for (size_t p = 0; p + 7 <= adts.size();) {
    const size_t len = ((adts[p + 3] & 3u) << 11) | (adts[p + 4] << 3) | (adts[p + 5] >> 5);
    if (len < 7 || p + len > adts.size()) break;
    out.insert(out.end(), adts.begin() + static_cast<std::ptrdiff_t>(p + 7), adts.begin() + static_cast<std::ptrdiff_t>(p + len));
    p += len;
  }
  return out;
}

class MusicAacOggPlayTest : public music_test::PlayBoard {
 protected:
  MusicAacOggPlayTest() : PlayBoard(kPath) {}

  // A chord that changes every half second, with a little noise so that the encoders use
  // about the rate they are asked for; without the noise (a `tone`) an Ogg stream uses far
  // less than its nominal rate.
  std::string Wav(int seconds, int rate, int channels, bool tone = false) {
    const std::string p = tmp_ / "in.wav";
    const std::string noise[2] = {tone ? "" : "+0.05*(random(0)*2-1)", tone ? "" : "+0.05*(random(1)*2-1)"};
    Shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc=0.3*sin(2*PI*(331+113*floor(2*t))*t)+0.2*sin(2*PI*"
          "1249*t)" + noise[0] + "|0.3*sin(2*PI*(557-53*floor(2*t))*t)" + noise[1] + ":s=" +
          std::to_string(rate) + ":d=" + std::to_string(seconds) + "\" -ac " + std::to_string(channels) + " '" + p + "'");
    return p;
  }

  // Stereo frames from the first sound to the last.
  size_t HeardFrames() const {
    size_t i = 0, j = played_.size();
    while (i < j && played_[i] == 0) ++i;
    while (j > i && played_[j - 1] == 0) --j;
    return (j - i) / 2;
  }

  void PlayToTheEnd() {
    ASSERT_EQ(info_.PRes, 1);
    MEI_StartPlay(kPath, &ui_, 0);
    EXPECT_TRUE(WaitFor([&] { return ui_.Saw("done") || ui_.Saw("error 16"); }, 30000));
    EXPECT_EQ(MEI_GetEngineState(), MPE_STATE_IDLE);
    EXPECT_EQ(CMMCodecMgr::CurrentDSPState, CODEC_STATE_NONE);
    MEI_StopPlay();
  }

  static constexpr const t_char* kPath = u"/a/song";
};

struct PlayCase {
  const char* name;
  MFFORMAT format;
  int rate, channels;
  const char* ogg_rate = "-b 128";
  int seconds = 5;
  const char* aac_rate = "128k";
  bool tone = false;
};

class MusicAacOggPlayCaseTest : public MusicAacOggPlayTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(MusicAacOggPlayCaseTest, ThePortPlaysWhatTheReferenceDecoderDecodes) {
  const PlayCase& c = GetParam();
  const std::string wav = Wav(c.seconds, c.rate, c.channels, c.tone);
  const std::string adts = tmp_ / "song.aac", file = tmp_ / "song.bin", ref = tmp_ / "ref.raw";
  std::vector<uint8_t> bytes;
  if (c.format == MF_OGG) {
    Shell(std::string("oggenc -Q ") + c.ogg_rate + " -o '" + file + "' '" + wav + "'");
    Shell("oggdec -Q -b 16 -o '" + ref + ".wav' '" + file + "'");
    bytes = ReadAll(file);
  } else {
    Shell("ffmpeg -nostdin -loglevel error -y -i '" + wav + "' -c:a aac -b:a " + c.aac_rate + " -f adts '" + adts + "'");
    bytes = ReadAll(adts);
    if (c.format == MF_AAC_ADIF) bytes = AdtsToAdif(bytes, 128000);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Shell("faad -q -b 1 -o '" + ref + ".wav' '" + file + "' 2>/dev/null");
  }
  // The references in stereo, as the port plays.
  Shell("sox -q '" + ref + ".wav' -t raw -e signed -b 16 -c 2 '" + ref + "'");
  const std::vector<int16_t> reference = Samples(ref);
  RunPlay(bytes, [&] {
    EXPECT_EQ(info_.FileFormat, c.format);
    PlayToTheEnd();
  });
  EXPECT_EQ(rate_, static_cast<unsigned>(c.rate));
  EXPECT_TRUE(ui_.Saw("done"));
  EXPECT_FALSE(ui_.Saw("error 16"));
  const std::vector<int16_t> out = Played();
  // The whole song, but for a frame or two at its edges that the decoders treat differently.
  EXPECT_GE(HeardFrames() + 2048, reference.size() / 2);
  EXPECT_GE(AlignedSnr(reference, out, 4096, c.rate), 40.0);
}

INSTANTIATE_TEST_SUITE_P(Files, MusicAacOggPlayCaseTest,
                         testing::Values(PlayCase{"adts", MF_AAC_ADTS, 44100, 2}, PlayCase{"adts_mono", MF_AAC_ADTS, 32000, 1},
                                         PlayCase{"adts_256k", MF_AAC_ADTS, 48000, 2, "", 5, "256k"},
                                         PlayCase{"adif", MF_AAC_ADIF, 44100, 2}, PlayCase{"ogg", MF_OGG, 44100, 2},
                                         PlayCase{"ogg_mono", MF_OGG, 22050, 1, "-b 80"},
                                         // Fewer units than are pre-buffered: the decoder starts at the end.
                                         PlayCase{"ogg_short", MF_OGG, 44100, 2, "-b 128", 1},
                                         // Far below its nominal rate: two units hold the whole song.
                                         PlayCase{"ogg_tone", MF_OGG, 44100, 2, "-b 128", 2, "128k", true}),
                         [](const testing::TestParamInfo<PlayCase>& i) { return std::string(i.param.name); });

TEST_F(MusicAacOggPlayTest, AnOggPlayJumpedForwardGoesOnFromAPage) {
  const std::string wav = Wav(30, 44100, 2);
  const std::string file = tmp_ / "long.ogg", ref = tmp_ / "ref.raw";
  Shell("oggenc -Q -b 128 -o '" + file + "' '" + wav + "'");
  Shell("oggdec -Q -R -b 16 -e 0 -s 1 -o '" + ref + "' '" + file + "'");
  const std::vector<int16_t> reference = Samples(ref);
  size_t jumped_at = 0;
  UINT32 landed = 0;
  RunPlay(ReadAll(file), [&] {
    ASSERT_EQ(info_.PRes, 1);
    MEI_StartPlay(kPath, &ui_, 0);
    ASSERT_TRUE(WaitFor([&] { return !ui_.times.empty() && ui_.times.back() >= 2000; }, 5000));
    ASSERT_TRUE(MEI_FFPlay());
    NU_Sleep(1000);
    ASSERT_TRUE(MEI_ResumeFFPlay());
    jumped_at = played_.size();
    landed = ui_.times.empty() ? 0 : ui_.times.back();
    NU_Sleep(3000);
    ASSERT_TRUE(MEI_StopPlay());
  });
  EXPECT_FALSE(ui_.Saw("error 16"));
  ASSERT_GE(landed, 10000u);
  // After the jump the port plays the file from a page at or a little after the target.
  const std::vector<int16_t> after(played_.begin() + static_cast<std::ptrdiff_t>(jumped_at), played_.end());
  ASSERT_GT(after.size() / 2, 44100u);
  EXPECT_GE(AlignedSnr(reference, after, 3 * 44100, 44100, long{landed} * 44100 / 1000), 40.0);
}

}  // namespace
