// The video task's clock rules on units set up by hand: late pictures are dropped up to the
// next key frame within the look-ahead (and never in a loop without end), and the position
// reports keep to their pace and to the rule for time 0.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/src/rx_buffers.h"
#include "VOZarod/src/vid_task.h"
#include "movie_board.h"

namespace {

using namespace movie_test;

// Lines of the message history holding `text`.
int Count(const std::string& text) {
  int n = 0;
  for (const std::string& line : testsupport::HistoryTexts()) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

class VideoClockTest : public MovieBoard {
 protected:
  // `written` units 100 ms apart, key frames at `keys`, the next to decode at `read`; the play
  // clock at `play` ms.
  static void Units(UINT32 written, UINT32 read, const std::vector<UINT32>& keys, UINT32 play) {
    for (UINT32 i = 0; i < written; ++i) {
      VideoAu(i) = V_BUFMGRTBL{};
      VideoAu(i).DTS = i * 100;
    }
    for (UINT32 k : keys) VideoAu(k).randomAccessFlag = 1;
    writeIndex = written;
    readIndex = read;
    vereadIndex = vewriteIndex = 0;
    g_cp.audioCodec = NO_AUDIO;
    Mov.video_dts_offset = 0;
    Mov.bluetooth_diff_dts = 0;
    Mov.OCRbase = NU_Retrieve_Clock() - play;
  }
};

TEST_F(VideoClockTest, LatePicturesAreDroppedUpToTheNextKeyFrame) {
  const struct Case {
    const char* name;
    UINT32 written, read;
    std::vector<UINT32> keys;
    UINT32 play;
    UINT32 want_read;
    const char* log;  // the drop logged, or nullptr
  } kCases[] = {
      {"250 ms late, a key frame 4 ahead", 20, 2, {0, 6}, 450, 6, "Drop video frames!!(4 frames)"},
      {"a second late: the key frame comes next, once", 20, 2, {0, 6}, 1200, 6, "Drop video frames!!(4 frames)"},
      {"199 ms late: nothing dropped", 20, 2, {0, 6}, 399, 2, nullptr},
      {"10 written, 8 read: too few to look ahead", 10, 8, {0, 9}, 1050, 8, nullptr},
      {"no key frame within 15 units", 30, 2, {0, 18}, 800, 2, nullptr},
      {"late on a key frame: it is decoded", 20, 6, {0, 6}, 1000, 6, nullptr},
  };
  RunInterface([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const int drops = Count("Drop video frames"), logged = c.log != nullptr ? Count(c.log) : 0;
      Units(c.written, c.read, c.keys, c.play);
      INT32 current = 0, next = 0;
      getNextVideoEventTime(&current, &next);
      EXPECT_EQ(readIndex, c.want_read);
      if (c.log != nullptr) {
        EXPECT_EQ(Count(c.log), logged + 1);
        EXPECT_EQ(MovCtrl.avResync, 1);
      }
      EXPECT_EQ(Count("Drop video frames"), drops + (c.log != nullptr ? 1 : 0));
      MovCtrl.avResync = 0;
    }
  });
}

TEST_F(VideoClockTest, PositionReportsKeepTheirPaceAndTheRuleForTimeZero) {
  RunInterface([&] {
    // The clock during play: at most one report every 500 ms of play.
    Units(20, 2, {0}, 0);
    MovCtrl.vidDecoder = VDEC_PLAY;
    Mov.prevDTS = 0;
    const struct {
      UINT32 play;
      bool reported;
    } kClock[] = {{300, false}, {600, true}, {1000, false}, {1101, true}, {1500, false}, {1700, true}};
    for (const auto& c : kClock) {
      SCOPED_TRACE(c.play);
      recorder.log.clear();
      Mov.OCRbase = NU_Retrieve_Clock() - c.play;
      vTimeUpdateToCP(0, TRUE);
      EXPECT_EQ(recorder.log, c.reported ? std::vector<std::string>{"time " + std::to_string(c.play)}
                                         : std::vector<std::string>{});
    }
    // Not while paused.
    MovCtrl.vidDecoder = VDEC_PAUSE;
    recorder.log.clear();
    Mov.OCRbase = NU_Retrieve_Clock() - 5000;
    vTimeUpdateToCP(0, TRUE);
    EXPECT_TRUE(recorder.log.empty());

    // Given times: time 0 is reported only when the last report lies within four minutes of it.
    Mov.play_totaltime = 9000;
    Mov.fastmvTimeVar = 100;
    const struct {
      UINT32 prev, time;
      bool reported;
    } kGiven[] = {{1000, 0, true}, {300000, 0, false}, {4000, 0, true}, {9000, 9000, true}};
    for (const auto& c : kGiven) {
      SCOPED_TRACE(c.prev);
      recorder.log.clear();
      Mov.prevDTS = c.prev;
      vTimeUpdateToCP(c.time, FALSE);
      EXPECT_EQ(recorder.log, c.reported ? std::vector<std::string>{"time " + std::to_string(c.time)}
                                         : std::vector<std::string>{});
    }
  });
}

}  // namespace
