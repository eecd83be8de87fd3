// Pictures and sound stay together: an MP4 clip (MPEG-4 video, AAC sound) whose picture turns
// white for a moment each second exactly when a beep starts, played through the whole engine.
// What the DSP sends to the codec is timed as it leaves (its serial port is tapped), and the
// video window is watched every millisecond; each white picture must reach the screen within
// 80 ms of its beep. (The clip's sound is made sample by sample, so the beeps start exactly on
// the second; AAC's encoder delay moves them at most one frame, 23 ms.)

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/video/osd.h"
#include "movie_board.h"
#include "platform/port/sdram.h"
#include "platform/port/simtime.h"

namespace {

using namespace movie_test;

constexpr sim::Nanos kTolerance = 80 * sim::kMilli;
constexpr sim::Nanos kQuietBeforeOnset = 300 * sim::kMilli;

class AvSyncTest : public MovieBoard {
 protected:
  // The moments sound starts after a quiet stretch, as the DSP transmits it.
  void TapSound() {
    dsp_->audio_port().set_tap([this](const int16_t* s, size_t frames, unsigned rate) {
      const sim::Nanos now = sim::events().now();
      for (size_t i = 0; i < frames; ++i) {
        const sim::Nanos t = now + static_cast<sim::Nanos>(i) * sim::kSecond / rate;
        if (std::abs(s[2 * i]) < 4000) continue;
        if (t - last_loud_ > kQuietBeforeOnset) beeps_.push_back(t);
        last_loud_ = t;
      }
    });
  }
  std::vector<sim::Nanos> beeps_;
  sim::Nanos last_loud_ = 0;
};

TEST_F(AvSyncTest, WhitePicturesMeetTheirBeeps) {
  const std::string clip =
      Clip("sync.mp4",
           "-f lavfi -i color=black:s=176x144:r=25:d=6 -f lavfi "
           "-i \"aevalsrc='if(gte(t,1)*lt(mod(t,1),0.2),0.5*sin(2*PI*1000*t),0)':s=44100:d=6\" "
           "-vf \"drawbox=c=white:t=fill:enable='gte(t,1)*lt(mod(t,1),0.2)'\" "
           "-c:v mpeg4 -g 25 -q:v 4 -c:a aac -ac 1 -b:a 64k");
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::sync.mp4"});
  TapSound();
  RunEngine([&] {
    recorder.log.clear();
    Play(u"/b/sync.mp4");
    // The window's picture, looked at every millisecond until the play is over.
    std::vector<sim::Nanos> whites;
    bool white = false;
    for (int ms = 0; ms < 10000; ++ms) {
      if (!recorder.Acks().empty() && recorder.Acks().back() == "done") break;
      const UINT8* shown = dm340::sdram_ptr(H_OSD_GetWinBuffAddr(OSD_VID_WIN0), 4);
      if (shown != nullptr) {
        const int luma = (shown[1] + shown[3]) / 2;
        if (!white && luma > 180) whites.push_back(sim::events().now());
        if (luma > 180) white = true;
        if (luma < 80) white = false;
      }
      NU_Sleep(1);
    }
    ASSERT_EQ(recorder.Acks().back(), "done");
    EXPECT_FALSE(Logged("Drop video frames"));
    ASSERT_EQ(whites.size(), 5u);
    ASSERT_EQ(beeps_.size(), 5u);
    for (size_t i = 0; i < whites.size(); ++i) {
      const sim::Nanos d = whites[i] - beeps_[i];
      EXPECT_LE(std::llabs(d), kTolerance) << "second " << i + 1 << ": picture " << d / sim::kMilli
                                           << " ms after the beep";
      if (i > 0) {
        EXPECT_NEAR(double(whites[i] - whites[i - 1]) / sim::kMilli, 1000, 80);
      }
    }
  });
}

}  // namespace
