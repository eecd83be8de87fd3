// Whole recordings through the recording interface, the movie control task and the four
// recording tasks onto a card on /b/: frames of a moving picture handed over at 15 a second
// as the camera's frame service hands them, sound from the DSP encoder's 1 kHz tone. The clip
// is copied off the card with mtools and read by ffprobe and by the tests' own box reader.
// The modem side hears the microphone requests over the real link.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CamVClip.h"
#include "BRISVEL/camera/Cam_Interface.h"
#include "base/ipc_categories.h"
#include "VOZarod/DspAlgs/ig_encode.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "platform/dm340/mcbsp.h"
#include "tests/BRISVEL/camera/clip_box_reader.h"
#include "tests/VOZarod/movie/movie_board.h"
#include "tests/support/modem_link.h"


namespace movie_test {
namespace {

class Observer : public QuietCameraObserver {
 public:
  void RecordingComplete(UINT8 code) override { results.push_back(code); }
  void RecordingTime(UINT32 s) override { seconds = s; }
  std::vector<int> results;
  UINT32 seconds = 0;
};

class ClipRecordTest : public MovieBoard {
 protected:
  void SetUp() override {
    MovieBoard::SetUp();
    port_ = std::make_unique<dm340::ArmMcBsp>(sim::events(), Chip().intc);
    port_->attach();
  }
  void TearDown() override {
    MovieBoard::TearDown();
    if (port_) port_->detach();
    port_.reset();
  }

  struct Take {
    UINT16 sensor_size;   // the sensor's size code
    UINT32 video_type;    // 0 MPEG-4, 1 H.263
    int frames;           // frames the camera hands over
    bool noise;           // a picture of noise (large frames) instead of moving bars
    INT32 stop_result;    // what the test's own Cam_Stop gets
    int card_fails = -1;  // the frame from which the card answers nothing (pulled out)
    int pause_at = -1;    // the frame before which the recording pauses for 500 ticks
    bool* dsp_held = nullptr;  // whether the codec lock was held at the pause
    std::vector<std::string>* history = nullptr;  // the message history once the tasks are gone
    std::vector<modem::Message>* sent = nullptr;   // what reached the modem side, over the link
    UNSIGNED* stop_ticks = nullptr;                // from Cam_Stop to the observer's result
  };

  // Records one take into /b/clip.3gp; returns what the observer heard.
  std::vector<int> Record(const Take& t, UINT32* stored = nullptr) {
    Observer ui;
    RunEngine([&] {
      Cam_ResetState();
      if (t.history) gDebugMask |= KCAM | KCOMMON;  // the sequences' own lines
      if (t.sent) testsupport::TheModemLink().Start();
      g_status.cam_settings.Size = t.sensor_size;
      g_status.cam_settings.Quality = 5;
      voice_rec = 0;  // this board has no audio manager; the encoder's tone is the sound
      ASSERT_EQ(Cam_Start(u"/b/clip.3gp", t.video_type, 1, &ui), 0);
      NU_Sleep(700);  // the start's own waits, and the encoder's set-up
      const UINT32 w = VIDEO_get_Hsize(save_size), h = VIDEO_get_Vsize(save_size);
      UINT32 seed = 12345;
      for (int n = 0; n < t.frames; ++n) {
        UINT8* f = U32_TO_PTR(UINT8*, IG_ENC_RESIZE);  // the encoder's input frame
        for (UINT32 y = 0; y < h; ++y) {
          for (UINT32 x = 0; x < w * 2; ++x) {
            seed = seed * 1103515245 + 12345;
            f[y * w * 2 + x] = t.noise ? static_cast<UINT8>(seed >> 16)
                                       : static_cast<UINT8>((x % 2) ? ((x / 2 + n * 4) / 16 % 2 ? 200 : 40) : 128);
          }
        }
        if (n == t.card_fails) card_->fail_from(0);
        if (n == t.pause_at) {
          if (t.dsp_held) *t.dsp_held = LOCK_MetaSemaphore == 1;
          Cam_Pause();
          NU_Sleep(500);
          Cam_Resume();
          NU_Sleep(100);
        }
        gEncInfo.captureTime = NU_Retrieve_Clock();
        prvEncodeVideoInHISR();
        NU_Sleep(n % 3 == 2 ? 66 : 67);
      }
      if (stored) *stored = FrameCount;
      const UNSIGNED stop = NU_Retrieve_Clock();
      EXPECT_EQ(Cam_Stop(), t.stop_result);
      EXPECT_TRUE(WaitFor([&] { return !ui.results.empty(); }, 10000));
      if (t.stop_ticks) *t.stop_ticks = NU_Retrieve_Clock() - stop;
      EXPECT_TRUE(WaitFor([] { return GetSysInfoPtr(T_VCLIPSAVE)->stack_address == nullptr; }, 5000))
          << "the save task asks for the kill";
      if (t.history) *t.history = testsupport::HistoryTexts();
      if (t.sent) *t.sent = testsupport::TheModemLink().Sent();
      voice_rec = 1;
    });
    return ui.results;
  }

  std::string CopyOut(const std::string& name) {
    const std::string out = tmp_ / "out.3gp";
    std::remove(out.c_str());
    qnv5test::run("MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + card_path_ + "' ::" + name + " '" + out + "' 2>/dev/null || true");
    return out;
  }
  std::string Dir() {
    const std::string out = tmp_ / "dir.txt";
    qnv5test::run("MTOOLS_SKIP_CHECK=1 mdir -b -i '" + card_path_ + "' ::/ > '" + out + "' 2>&1 || true");
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::unique_ptr<dm340::ArmMcBsp> port_;
};

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Sizes nest; every chunk offset lies in the media data; the samples of each chunk, by the
// sample-to-chunk and size tables, fill the media data from end to end without a gap.
void CheckBoxes(const std::vector<uint8_t>& f) {
  using cliptest::Be32;
  std::vector<cliptest::Box> top;
  std::string why;
  ASSERT_TRUE(cliptest::ReadBoxes(f.data(), 0, f.size(), top, why)) << why;
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].type, "ftyp");
  EXPECT_EQ(top[1].type, "mdat");
  EXPECT_EQ(top[2].type, "moov");
  EXPECT_EQ(top[1].size, f.size() - 36 - top[2].size) << "media data = file - 36 - index";
  const size_t media_from = top[1].at + 8, media_to = top[1].at + top[1].size;
  std::vector<std::pair<uint32_t, uint32_t>> chunks;  // offset, bytes
  for (const cliptest::Box& trak : top[2].kids) {
    if (trak.type != "trak") continue;
    const cliptest::Box* stbl = trak.find("mdia/minf/stbl");
    ASSERT_NE(stbl, nullptr);
    const auto stsc = cliptest::Table(f.data(), *stbl->find("stsc"), 3);
    const auto stco = cliptest::Table(f.data(), *stbl->find("stco"), 1);
    const cliptest::Box* stsz = stbl->find("stsz");
    const uint32_t samples = Be32(&f[stsz->at + 16]);
    uint32_t s = 0;
    for (size_t c = 0; c < stco.size(); ++c) {
      uint32_t per = 0;
      for (const auto& e : stsc) {
        if (e[0] <= c + 1) per = e[1];
      }
      uint32_t bytes = 0;
      for (uint32_t k = 0; k < per && s < samples; ++k, ++s) bytes += Be32(&f[stsz->at + 20 + 4 * s]);
      EXPECT_GE(stco[c][0], media_from);
      EXPECT_LE(stco[c][0] + bytes, media_to);
      chunks.push_back({stco[c][0], bytes});
    }
    EXPECT_EQ(s, samples) << "the chunks hold every sample";
  }
  std::sort(chunks.begin(), chunks.end());
  size_t at = media_from;
  for (const auto& c : chunks) {
    EXPECT_EQ(c.first, at) << "chunks follow each other";
    at = c.first + c.second;
  }
  EXPECT_EQ(at, media_to);
}

TEST_F(ClipRecordTest, AClipOnTheCardReadsAsThreeGppWithItsFramesAndTone) {
  Card(65536, "-F 16");
  UINT32 stored = 0;
  const int kFrames = 60;
  EXPECT_EQ(Record({SAVE_QVGA, 0, kFrames, false, 0}, &stored), (std::vector<int>{0}));
  EXPECT_EQ(stored, static_cast<UINT32>(kFrames - kFrames / 12)) << "11 of every 12 frames on the card";
  const std::string clip = CopyOut("clip.3gp");
  const std::vector<uint8_t> f = Bytes(clip);
  ASSERT_GT(f.size(), 1000u);
  const uint8_t ftyp[12] = {0, 0, 0, 36, 'f', 't', 'y', 'p', '3', 'g', 'p', '5'};
  EXPECT_EQ(std::memcmp(f.data(), ftyp, 12), 0);
  EXPECT_EQ(cliptest::Be32(&f[12]), 0x014000F0u);
  EXPECT_EQ(cliptest::Be32(&f[20]), 1u) << "every record saved, on the card";
  EXPECT_EQ(cliptest::Be16(&f[28]), stored);
  EXPECT_EQ(cliptest::Be32(&f[32]), 0x69736F6Du);
  CheckBoxes(f);
  // ffprobe: the brand, the video stream and its frames, each of which decodes, and the sound.
  EXPECT_EQ(qnv5test::run("ffprobe -v error -show_entries format_tags=major_brand -of csv=p=0 '" + clip + "'"),
            "3gp5\n");
  EXPECT_EQ(qnv5test::run("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                          "stream=codec_name,profile,width,height,nb_frames,nb_read_frames -of csv=p=0 '" + clip + "'"),
            "mpeg4,Simple Profile,320,240," + std::to_string(stored) + "," + std::to_string(stored) + "\n");
  EXPECT_EQ(qnv5test::run("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate "
                          "-of csv=p=0 '" + clip + "'"),
            "amr_nb,8000\n");
  EXPECT_EQ(qnv5test::run("ffmpeg -nostdin -v error -xerror -i '" + clip + "' -f null - 2>&1"), "");
  // The tone: rising zero crossings over one second of the sound. FFmpeg's 3GP reader hands its
  // AMR decoder a sample of six frames at once and hears only the first, so the sound is taken
  // out as an AMR stream, which its reader splits frame by frame.
  const std::string amr = tmp_ / "sound.amr";
  qnv5test::run("ffmpeg -nostdin -v error -y -i '" + clip + "' -map a:0 -c copy -f amr '" + amr + "'");
  const std::string crossings = qnv5test::run(
      "ffmpeg -nostdin -v error -i '" + amr + "' -ss 1 -t 1 -f s16le -ac 1 -ar 8000 - | od -An -v -td2 -w2 | "
      "awk 'NR > 1 && p < 0 && $1 >= 0 { n++ } { p = $1 } END { print n + 0 }'");
  EXPECT_NEAR(std::stoi(crossings), 1000, 20);
  EXPECT_EQ(Dir().find("incomplete"), std::string::npos);
}

// The movie control task's sequences, in the order the debug port shows them: the start asks
// the modem side to let go of the microphone, takes the codec lock, raises the encoding power
// mode and creates the four recording tasks; pause and resume come between; the stop lowers the
// power mode and hands the microphone back, and the kill after it deletes the tasks and the
// lock is free again.
TEST_F(ClipRecordTest, StartPauseResumeStopAndKillRunInTheirOrder) {
  Card(65536, "-F 16");
  bool held = false;
  std::vector<std::string> texts;
  Take t{SAVE_QVGA, 0, 45, false, 0};
  t.pause_at = 20;
  t.dsp_held = &held;
  t.history = &texts;
  std::vector<modem::Message> sent;
  t.sent = &sent;
  EXPECT_EQ(Record(t), (std::vector<int>{0}));
  // The microphone is asked for before anything else reaches the modem side and handed back
  // last (the power mode's status reports come between).
  std::vector<std::string> mic;
  for (const modem::Message& m : sent) {
    if (m.main == IPC_SEND_CMD_SYS_CONTROL && m.sub == IPC_SEND_SUB_CMD_MIC_REQUEST) mic.push_back(modem::describe(m));
  }
  ASSERT_EQ(mic.size(), 2u);
  EXPECT_EQ(modem::describe(sent.front()), mic[0]);
  EXPECT_EQ(modem::describe(sent.back()), mic[1]);
  const modem::Message on{IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_CMD_MIC_REQUEST, {0x00}};
  const modem::Message off{IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_CMD_MIC_REQUEST, {0x01}};
  EXPECT_EQ(mic, (std::vector<std::string>{modem::describe(on), modem::describe(off)}));
  EXPECT_TRUE(held) << "the recording holds the codec lock";
  EXPECT_EQ(LOCK_MetaSemaphore, 0) << "and gives it back";
  const char* const kOrder[] = {
      "[CAM] :: Video Start",  "MPEG4 Encoding ON",      "'T_VCLIPSA'",         "'T_VCLIPTA'",
      "'T_VIDENC'",            "'T_AUDENC'",             "[CAM] :: Video Pause", "[CAM] :: Video Resume",
      "[CAM] :: Video Stop",   "MPEG4 Encoding OFF",     "[CAM] :: Video Kill",
  };
  size_t at = 0;
  for (const char* step : kOrder) {
    while (at < texts.size() && texts[at].find(step) == std::string::npos) ++at;
    EXPECT_LT(at, texts.size()) << "\"" << step << "\" missing or out of order";
  }
}

// A stop or a pause acts once 17 frames are encoded: a stop after fewer waits 2000 ticks for
// them, then up to 3000 for the index to be written; after enough frames it goes on at once.
class StopWaitTest : public ClipRecordTest {
 protected:
  // Ticks from Cam_Stop to the result, for a take of `frames`.
  UNSIGNED StopAfter(int frames) {
    Card(65536, "-F 16");
    UNSIGNED ticks = 0;
    Take t{SAVE_QVGA, 0, frames, false, 0};
    t.stop_ticks = &ticks;
    EXPECT_EQ(Record(t), (std::vector<int>{0}));
    return ticks;
  }
};

TEST_F(StopWaitTest, AStopAfterFewerThanSeventeenFramesWaitsTwoThousandTicks) {
  const UNSIGNED ticks = StopAfter(5);
  EXPECT_GE(ticks, 2000u);
  EXPECT_LT(ticks, 2000u + 3000u);
}

TEST_F(StopWaitTest, AStopAfterSeventeenFramesGoesOnAtOnce) { EXPECT_LT(StopAfter(20), 2000u); }

// One recording that ends early or fails: what the observer hears and whether a clip is left.
struct Limit {
  UINT16 sensor_size;
  UINT32 video_type;
  int frames;
  bool noise;
  INT32 stop_result;
  std::vector<int> results;
  bool file;
  int card_fails;
};

class ClipLimitTest : public ClipRecordTest {
 protected:
  void Check(const Limit& c) {
    Card(65536, "-F 16");
    EXPECT_EQ(Record({c.sensor_size, c.video_type, c.frames, c.noise, c.stop_result, c.card_fails}), c.results);
    if (c.card_fails >= 0) card_->fail_from(UINT32_MAX);
    const std::vector<uint8_t> f = Bytes(CopyOut("clip.3gp"));
    EXPECT_EQ(!f.empty(), c.file);
    if (c.video_type == 1 && c.file) {
      EXPECT_LE(f.size(), 0x46000u + 40000u);
      EXPECT_GT(f.size(), 0x46000u - 40000u);
      CheckBoxes(f);
    }
    if (c.card_fails < 0) {
      EXPECT_EQ(Dir().find("incomplete"), std::string::npos);
    }
  }
};

TEST_F(ClipLimitTest, H263StopsByItselfPast286720Bytes) { Check({SAVE_QCIF, 1, 150, true, -1, {0}, true, -1}); }
TEST_F(ClipLimitTest, TooLittleVideoLeavesNoFile) { Check({SAVE_QVGA, 0, 0, false, 0, {11}, false, -1}); }
TEST_F(ClipLimitTest, H263LargerThanQcifEndsWithAFileError) { Check({SAVE_QVGA, 1, 5, false, -1, {6}, false, -1}); }
TEST_F(ClipLimitTest, ASizeWithoutARowEndsWithAFileError) { Check({0, 0, 5, false, -1, {6}, false, -1}); }
TEST_F(ClipLimitTest, TheCardPulledOutWhileRecordingEndsWithAFileError) {
  Check({SAVE_QVGA, 0, 60, false, -1, {6}, false, 30});
}

}  // namespace
}  // namespace movie_test
