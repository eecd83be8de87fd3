// Playback end to end: files made by ffmpeg, described and played by the engine through the
// codec manager into the DSP stand-in's music program, whose serial port is tapped. What the
// port played must be what mpg123 decodes from the same file (aligned, SNR 40 dB or better),
// on the DSP path and on the ARM path; the play-time reports and the fast moves follow the
// file; a start that fails leaves nothing running.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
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
#include "tests/VOZarod/MusicEngine/Engine/music_board.h"
#include "tests/VOZarod/dsp_board.h"

namespace {

using namespace music_test;

class MusicPlayTest : public music_test::PlayBoard {
 protected:
  MusicPlayTest() : PlayBoard(kPath) {}

  // An MP3 made by ffmpeg from a chord that changes every half second.
  std::string Mp3(const std::string& name, const std::string& codec_args, int seconds, int rate, int channels) {
    const std::string p = tmp_ / name;
    Shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc=0.3*sin(2*PI*(331+113*floor(2*t))*t)+0.2*sin(2*PI*"
        "1249*t)|0.3*sin(2*PI*(557-53*floor(2*t))*t):s=" +
        std::to_string(rate) + ":d=" + std::to_string(seconds) + "\" -ac " + std::to_string(channels) + " " +
        codec_args + " '" + p + "'");
    return p;
  }

  // Plays `file` as RunPlay plays bytes.
  void RunPlay(const std::string& file, std::function<void()> body) { PlayBoard::RunPlay(ReadAll(file), std::move(body)); }

  void Start() {
    ASSERT_EQ(info_.PRes, 1);
    EXPECT_TRUE(MEI_StartPlay(kPath, &ui_, 0));
  }

  static constexpr const t_char* kPath = u"/a/song.mp3";
};

struct PlayCase {
  const char* name;
  const char* args;
  int rate, channels;
  bool arm;
};

class MusicPlayCaseTest : public MusicPlayTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(MusicPlayCaseTest, ThePortPlaysWhatMpg123DecodesAndTheTimeFollows) {
  const PlayCase& c = GetParam();
  const std::string file = Mp3(c.name, c.args, 4, c.rate, c.channels);
  const std::string ref_path = tmp_ / (std::string(c.name) + ".raw");
  Shell("mpg123 -q --stereo -s '" + file + "' > '" + ref_path + "'");
  const std::vector<uint8_t> raw = ReadAll(ref_path);
  std::vector<int16_t> ref(raw.size() / 2);
  std::memcpy(ref.data(), raw.data(), ref.size() * 2);
  gUseARMCodec = c.arm ? 1 : 0;
  RunPlay(file, [&] {
    Start();
    EXPECT_TRUE(WaitFor([&] { return ui_.Saw("done") || ui_.Saw("error 16"); }, 20000));
    EXPECT_EQ(MEI_GetEngineState(), MPE_STATE_IDLE);
    EXPECT_EQ(CMMCodecMgr::CurrentDSPState, CODEC_STATE_NONE);
    EXPECT_FALSE(NEW_DSP_MANAGER);
    MEI_StopPlay();
  });
  gUseARMCodec = 0;
  EXPECT_EQ(rate_, static_cast<unsigned>(c.rate));
  ASSERT_FALSE(ui_.log.empty());
  EXPECT_EQ(ui_.log.front(), "start");
  EXPECT_TRUE(ui_.Saw("done"));
  EXPECT_EQ(ui_.log.back(), "error 20");  // the stop after the end: already idle
  // The port played the whole file, but for a frame at its edges that the decoders treat
  // differently.
  const std::vector<int16_t> out = Played();
  size_t heard = out.size();
  while (heard > 0 && out[heard - 1] == 0) --heard;
  EXPECT_GE(heard / 2 + 1152, ref.size() / 2);
  EXPECT_GE(AlignedSnr(ref, out, 4 * 1152, c.rate), 40.0);
  // Whole seconds, rising, each once, up to the file's length.
  ASSERT_GE(ui_.times.size(), 3u);
  for (size_t i = 0; i < ui_.times.size(); ++i) EXPECT_EQ(ui_.times[i], 1000 * (i + 1));
  EXPECT_LE(ui_.times.back(), info_.TotalPlayTime);
}

INSTANTIATE_TEST_SUITE_P(Files, MusicPlayCaseTest,
                         testing::Values(PlayCase{"cbr.mp3", "-c:a libmp3lame -b:a 128k", 44100, 2, false},
                                         PlayCase{"mono2.mp3", "-c:a libmp3lame -b:a 32k", 22050, 1, false},
                                         PlayCase{"xing.mp3", "-c:a libmp3lame -q:a 5", 44100, 2, false},
                                         // The largest frames: four to a request still fit.
                                         PlayCase{"loud.mp3", "-c:a libmp3lame -b:a 320k", 32000, 2, false},
                                         PlayCase{"arm.mp3", "-c:a libmp3lame -b:a 128k", 44100, 2, true}),
                         [](const testing::TestParamInfo<PlayCase>& i) {
                           std::string n = i.param.name;
                           return n.substr(0, n.find('.'));
                         });

TEST_F(MusicPlayTest, FastMovesStepFiveSecondsAndResumeThere) {
  const std::string file = Mp3("long.mp3", "-c:a libmp3lame -b:a 32k", 40, 22050, 1);
  RunPlay(file, [&] {
    Start();
    ASSERT_TRUE(WaitFor([&] { return !ui_.times.empty() && ui_.times.back() >= 2000; }, 5000));
    // Forward: 5000 ms of play time per 300 ticks.
    ui_.times.clear();
    ASSERT_TRUE(MEI_FFPlay());
    EXPECT_EQ(MEI_GetEngineState(), MPE_STATE_FASTFORWARDING);
    NU_Sleep(1000);
    ASSERT_GE(ui_.times.size(), 3u);
    for (size_t i = 1; i < ui_.times.size(); ++i) EXPECT_EQ(ui_.times[i], ui_.times[i - 1] + 5000);
    const UINT32 reached = ui_.times.back();
    ASSERT_TRUE(MEI_ResumeFFPlay());
    EXPECT_EQ(MEI_GetEngineState(), MPE_STATE_PLAYING);
    ui_.times.clear();
    NU_Sleep(1500);
    ASSERT_FALSE(ui_.times.empty());
    EXPECT_GE(ui_.times.front(), reached);
    EXPECT_LE(ui_.times.back(), reached + 2000);
    // Back again, in steps of 5000 ms.
    ui_.times.clear();
    ASSERT_TRUE(MEI_REWPlay());
    NU_Sleep(700);
    ASSERT_GE(ui_.times.size(), 2u);
    for (size_t i = 1; i < ui_.times.size(); ++i) EXPECT_EQ(ui_.times[i] + 5000, ui_.times[i - 1]);
    ASSERT_TRUE(MEI_ResumeREWPlay());
    EXPECT_EQ(MEI_GetEngineState(), MPE_STATE_PLAYING);
    // A fast move begun in pause ends in pause; one begun later while playing ends playing.
    ASSERT_TRUE(MEI_PausePlay());
    ASSERT_TRUE(MEI_FFPlay());
    NU_Sleep(400);
    ASSERT_TRUE(MEI_ResumeFFPlay());
    EXPECT_EQ(MEI_GetEngineState(), MPE_STATE_PAUSE);
    ASSERT_TRUE(MEI_ResumePlay());
    EXPECT_EQ(MEI_GetEngineState(), MPE_STATE_PLAYING);
    NU_Sleep(500);
    ASSERT_TRUE(MEI_FFPlay());
    NU_Sleep(400);
    ASSERT_TRUE(MEI_ResumeFFPlay());
    EXPECT_EQ(MEI_GetEngineState(), MPE_STATE_PLAYING);
    ui_.times.clear();
    NU_Sleep(1500);
    EXPECT_FALSE(ui_.times.empty());  // it plays: the time moves on
    ASSERT_TRUE(MEI_StopPlay());
    EXPECT_EQ(MEI_GetEngineState(), MPE_STATE_IDLE);
    EXPECT_FALSE(ui_.Saw("error 16"));
    EXPECT_FALSE(ui_.Saw("error 18"));
    EXPECT_EQ(ui_.log.back(), "done");
  });
}

TEST_F(MusicPlayTest, AStartThatFailsLeavesNothingRunning) {
  const std::string file = Mp3("short.mp3", "-c:a libmp3lame -b:a 64k", 2, 44100, 2);
  RunPlay(file, [&] {
    // Described, then gone: the buffering cannot open it.
    CMPEBFileTool::SetMemoryFile(nullptr, 0);
    ASSERT_EQ(info_.PRes, 1);
    EXPECT_FALSE(MEI_StartPlay(kPath, &ui_, 0)) << "the caller hears of the failed start";
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"error 16"}));
    EXPECT_EQ(MEI_GetEngineState(), MPE_STATE_IDLE);
    EXPECT_EQ(CMMCodecMgr::CurrentDSPState, CODEC_STATE_NONE);
    EXPECT_FALSE(NEW_DSP_MANAGER);
    EXPECT_EQ(CMPEFrameBufferingMgr::BufferingStatus, static_cast<UINT32>(BM_BUFFER_STATE_STOP));
    EXPECT_EQ(CMusicPlayerEngine::PowerModevalue, 0);
    // A file that was not the last one described does not start either.
    ui_.log.clear();
    EXPECT_FALSE(MEI_StartPlay(u"/a/other.mp3", &ui_, 0));
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"error 16"}));
    MEI_StopPlay();
  });
}

// The starts of a file's audio frames after the first (ffprobe leaves out the Info frame).
std::vector<UINT32> PacketStarts(const std::string& file, const std::string& dir) {
  const std::string list = dir + "/packets.txt";
  Shell("ffprobe -v error -select_streams a -show_entries packet=pos -of csv=p=0 '" + file + "' > '" + list + "'");
  std::ifstream f(list);
  std::vector<UINT32> out;
  for (std::string line; std::getline(f, line);) {
    if (!line.empty()) out.push_back(static_cast<UINT32>(std::stoul(line)));
  }
  return out;
}

TEST_F(MusicPlayTest, TheLastDecodingUnitIsPaddedToFour) {
  // Lengths whose stored frame counts leave each remainder by four.
  for (const char* seconds : {"1.00", "1.03", "1.06", "1.09"}) {
    SCOPED_TRACE(seconds);
    const std::string file = tmp_ / (std::string("pad") + seconds + ".mp3");
    Shell(std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=f=440:d=") + seconds +
          " -ac 2 -c:a libmp3lame -b:a 128k '" + file + "'");
    const std::vector<UINT32> starts = PacketStarts(file, tmp_.path().string());
    UINT32 stored = 0, end = 0;
    ui_ = Recorder();
    TearDown();
    SetUp();
    RunPlay(file, [&] {
      end = CMPEFileInfoMgr::GettingFile.BfileEndOffset;
      Start();
      EXPECT_TRUE(WaitFor([&] { return ui_.Saw("done"); }, 10000));
      stored = CMPEFrameBufferingMgr::BufferedIndex;
      MEI_StopPlay();
    });
    // Every frame that starts before the reading's end, the Info frame among them.
    UINT32 frames = 1;
    for (UINT32 p : starts) frames += p < end ? 1 : 0;
    EXPECT_EQ(stored, (frames + 3) / 4 * 4) << frames << " frames";
    EXPECT_EQ(CMPEFrameBufferingMgr::EmptyFrameCnt, (4 - frames % 4) % 4);
  }
}

TEST_F(MusicPlayTest, ADecoderThatTakesNothingEndsThePlayWithAnError) {
  const std::string file = Mp3("stall.mp3", "-c:a libmp3lame -b:a 64k", 3, 44100, 2);
  RunPlay(file, [&] {
    dsp->hang(true);
    Start();
    EXPECT_TRUE(WaitFor([&] { return ui_.Saw("error 16"); }, 30000));
    EXPECT_FALSE(ui_.Saw("start") && ui_.Saw("done"));
    EXPECT_EQ(MEI_GetEngineState(), MPE_STATE_IDLE);
    EXPECT_EQ(CMMCodecMgr::CurrentDSPState, CODEC_STATE_NONE);
    EXPECT_FALSE(NEW_DSP_MANAGER);
    EXPECT_EQ(CMusicPlayerEngine::PowerModevalue, 0);
  });
}

TEST_F(MusicPlayTest, DamageIsPlayedAsSilenceUpToFortyPercent) {
  struct Case {
    UINT32 damaged;  // bytes zeroed from the fifth frame on
    bool plays;
  } const kCases[] = {{3000, true}, {75000, false}};
  const std::string file = Mp3("damage.mp3", "-c:a libmp3lame -b:a 128k", 8, 44100, 2);
  const std::vector<UINT32> starts = PacketStarts(file, tmp_.path().string());
  ASSERT_GT(starts.size(), 10u);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.damaged);
    std::vector<uint8_t> bytes = ReadAll(file);
    std::fill(bytes.begin() + starts[4], bytes.begin() + starts[4] + c.damaged, 0);
    const std::string damaged = tmp_ / "damaged.mp3";
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ui_ = Recorder();
    played_.clear();
    TearDown();
    SetUp();
    RunPlay(damaged, [&] {
      Start();
      EXPECT_TRUE(WaitFor([&] { return ui_.Saw("done") || ui_.Saw("error 16"); }, 20000));
      MEI_StopPlay();
    });
    EXPECT_EQ(ui_.Saw("done"), c.plays);
    EXPECT_EQ(ui_.Saw("error 16"), !c.plays);
    if (c.plays) {
      // The stretch keeps its time: the play lasts as long as the file.
      const std::vector<int16_t> out = Played();
      EXPECT_NEAR(double(out.size()) / 2 / 44100, 8.0, 0.3);
      EXPECT_EQ(ui_.times.back(), 8000u);
    }
  }
}

}  // namespace
