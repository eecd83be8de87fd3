// The video engine interface's calls as the control task receives them: each call queues its
// one command byte (start 5, stop 6, pause 7, resume 8, rewind 9, fast forward 10, first frame
// 11 and 12, the fast moves' resumes 14 and 15), and what the calls refuse after the play has
// ended queues nothing and answers 5.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "movie_board.h"

namespace {

using namespace movie_test;

class VeiCommandsTest : public MovieBoard {
 protected:
  // The command word queued since the last read, or -1 for none.
  static int Queued() {
    UNSIGNED word = 0, size = 0;
    if (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, &word, 1, &size, NU_NO_SUSPEND) != NU_SUCCESS) {
      return -1;
    }
    return static_cast<int>(word & 0xFFFFFF);
  }
};

const UNICHAR* Path() { return reinterpret_cast<const UNICHAR*>(u"/b/a.mp4"); }

TEST_F(VeiCommandsTest, EachCallQueuesItsCommandByte) {
  RunInterface([this] {
    UINT8 frame[64];
    struct Case {
      const char* call;
      std::function<e_VEI_ErrCode()> run;
      int command;
    } const kCases[] = {
        {"playStart", [&] { return VEI_playStart(Path(), 0, TRUE, GENERAL, 0, &recorder); }, 5},
        {"playStop", [] { return VEI_playStop(1); }, 6},
        {"playPause", [] { return VEI_playPause(); }, 7},
        {"playResume", [] { return VEI_playResume(); }, 8},
        {"playREW 1", [] { return VEI_playREW(1); }, 9},
        {"playFF 1", [] { return VEI_playFF(1); }, 10},
        {"getFirstFrame", [&] { return VEI_getFirstFrame(Path(), 0, TRUE, GENERAL, 4, 4, frame); }, 11},
        {"dispFirstFrame", [] { return VEI_dispFirstFrame(Path(), 0, TRUE, GENERAL, 4, 4); }, 12},
        {"playREW 0", [] { return VEI_playREW(0); }, 14},
        {"playFF 0", [] { return VEI_playFF(0); }, 15},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.call);
      MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
      EXPECT_EQ(c.run(), VEI_ERR_OK);
      EXPECT_EQ(Queued(), c.command);
      EXPECT_EQ(Queued(), -1) << "one command a call";
    }
    EXPECT_EQ(MovCtrl.displayFirstFrame, 1) << "the stop's flag is kept for the engine";
  });
}

TEST_F(VeiCommandsTest, AfterThePlayEndedTheControlCallsAnswerFiveAndQueueNothing) {
  RunInterface([] {
    struct Case {
      const char* call;
      e_VEI_ErrCode (*run)();
    } const kCases[] = {
        {"playPause", [] { return VEI_playPause(); }},   {"playResume", [] { return VEI_playResume(); }},
        {"playFF 1", [] { return VEI_playFF(1); }},      {"playFF 0", [] { return VEI_playFF(0); }},
        {"playREW 1", [] { return VEI_playREW(1); }},    {"playREW 0", [] { return VEI_playREW(0); }},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.call);
      MovPlayerStatus(MOV_STATUS_DEC_STOPC, nullptr);
      EXPECT_EQ(c.run(), VEI_ERR_UNKNOWNERR);
      EXPECT_EQ(Queued(), -1);
    }
  });
}

}  // namespace
