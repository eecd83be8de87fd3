// The sweeper: gestures classified into sweep states, reported once or repeated on its timer
// while the finger stays down (faster and faster during a hold), until the release or the
// owner's stop.

#include "Apps/Common/inc/sweeper.h"

#include <vector>

#include "base/key_events.h"
#include "tests/Apps/Common/Window/window_board.h"

namespace {

using window_test::KeyEvent;
using window_test::WindowBoard;

struct Report {
  INT16 state;
  UNSIGNED tick;
};

class Observer : public MSweepObserver {
 public:
  void SweepProc(INT16 state) override { reports.push_back({state, NU_Retrieve_Clock()}); }
  std::vector<INT16> States() const {
    std::vector<INT16> s;
    for (const Report& r : reports) s.push_back(r.state);
    return s;
  }
  std::vector<Report> reports;
};

class SweeperTest : public WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    container_ = CAsyncTimerContainer::CreateContainer("TCont");
    gHold = gKeyLongPress = false;
    gHoldCount = gTimerCount = gDoubleSweepCount = 0;
  }
  void Send(CSweeper& s, rsEvent e) { s.SweepProcess(&e, false); }
  CAsyncTimerContainer* container_ = nullptr;
};

TEST_F(SweeperTest, EachGestureReportsItsStateOnceOrNotAtAll) {
  struct Case {
    const char* name;
    rsEvent event;
    std::vector<INT16> reported;
  } const cases[] = {
      {"upper strip, left to right",
       KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPNORMAL, ESWEEPLEFT2RIGHT),
       {1}},
      {"lower strip, left to right",
       KeyEvent(tkeySweep, ESWEEPONDOWN, ESWEEPSLOW, ESWEEPLEFT2RIGHT),
       {2}},
      {"upper strip, right to left",
       KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPFAST, ESWEEPRIGHT2LEFT),
       {3}},
      {"lower strip, right to left",
       KeyEvent(tkeySweep, ESWEEPONDOWN, ESWEEPNORMAL, ESWEEPRIGHT2LEFT),
       {4}},
      {"left strip down", KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPNORMAL, ESWEEPUP2DOWN), {5}},
      {"right strip down", KeyEvent(tkeySweep, ESWEEPONRIGHT, ESWEEPNORMAL, ESWEEPUP2DOWN), {6}},
      {"left strip up", KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPNORMAL, ESWEEPDOWN2UP), {7}},
      {"right strip up", KeyEvent(tkeySweep, ESWEEPONRIGHT, ESWEEPNORMAL, ESWEEPDOWN2UP), {8}},
      {"two fingers along the upper strip belong to the window",
       KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPIGNORE, ESWEEPLEFT2RIGHT),
       {}},
      {"two fingers down the left strip still move the list",
       KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPIGNORE, ESWEEPUP2DOWN),
       {5}},
      {"a speed out of range counts as two fingers",
       KeyEvent(tkeySweep, ESWEEPONDOWN, 7, ESWEEPLEFT2RIGHT),
       {}},
      {"the upper strip cannot go down",
       KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPNORMAL, ESWEEPUP2DOWN),
       {}},
      {"upper-left corner", KeyEvent(tkeyClick, EKEYLEFTUP), {7}},
      {"lower-left corner", KeyEvent(tkeyClick, EKEYLEFTDOWN), {5}},
      {"upper-right corner", KeyEvent(tkeyClick, EKEYRIGHTUP), {8}},
      {"lower-right corner", KeyEvent(tkeyClick, EKEYRIGHTDOWN), {6}},
      {"the centre is no corner", KeyEvent(tkeyClick, EKEYCENTER), {}},
  };
  Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Observer observer;
      CSweeper sweeper(&observer, container_);
      Send(sweeper, c.event);
      NU_Sleep(300);
      EXPECT_EQ(observer.States(), c.reported);
    }
    // A sweep that matches no strip keeps the state of the one before.
    Observer observer;
    CSweeper sweeper(&observer, container_);
    Send(sweeper, KeyEvent(tkeySweep, ESWEEPONRIGHT, ESWEEPNORMAL, ESWEEPDOWN2UP));
    Send(sweeper, KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPNORMAL, 0));
    EXPECT_EQ(observer.States(), (std::vector<INT16>{8, 8}));
    EXPECT_EQ(sweeper.msInfo.direction, ESWEEPDOWN2UP);
    EXPECT_EQ(sweeper.GetDirectionInfo(), 0);
  });
}

// 20 reports 100 ticks apart, 20 more 80 apart, then every 70 ticks until the release.
TEST_F(SweeperTest, AHoldRepeatsEvery100ThenEvery80ThenEvery70TicksUntilRelease) {
  Run([&] {
    Observer observer;
    CSweeper sweeper(&observer, container_);
    Send(sweeper, KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPNORMAL, ESWEEPDOWN2UP));
    const UNSIGNED start = NU_Retrieve_Clock();
    Send(sweeper, KeyEvent(tkeySweepNHold, ESWEEPONLEFT));
    Send(sweeper, KeyEvent(tkeySweepNHold, ESWEEPONLEFT));  // a second hold changes nothing
    NU_Sleep(20 * 100 + 20 * 80 + 10 * 70 + 35);
    Send(sweeper, KeyEvent(tkeySweepRelease, 0));
    EXPECT_FALSE(gHold);
    const size_t held = observer.reports.size();
    NU_Sleep(500);
    EXPECT_EQ(observer.reports.size(), held) << "the release ends the repeat";

    // The first report is the sweep itself; the repeats follow.
    ASSERT_EQ(held, 1u + 50u);
    UNSIGNED before = start;
    for (size_t i = 1; i < held; ++i) {
      SCOPED_TRACE(i);
      const UNSIGNED want = i <= 20 ? 100 : i <= 40 ? 80 : 70;
      const UNSIGNED gap = observer.reports[i].tick - before;
      EXPECT_GE(gap, want - 5);
      EXPECT_LE(gap, want + 5);
      EXPECT_EQ(observer.reports[i].state, 7);
      before = observer.reports[i].tick;
    }
  });
}

TEST_F(SweeperTest, ALongPressOnACornerRepeatsItsStateEvery80TicksUntilRelease) {
  Run([&] {
    Observer observer;
    CSweeper sweeper(&observer, container_);
    const UNSIGNED start = NU_Retrieve_Clock();
    Send(sweeper, KeyEvent(tkeyLongPressNHold, EKEYLEFTUP));
    NU_Sleep(4 * 80 + 40);
    Send(sweeper, KeyEvent(tkeyLongPressRelease, EKEYLEFTUP));
    NU_Sleep(400);
    ASSERT_EQ(observer.reports.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(observer.reports[i].state, 7);
      const UNSIGNED since = observer.reports[i].tick - start;
      EXPECT_GE(since, 80 * (i + 1));
      EXPECT_LE(since, 80 * (i + 1) + 5 * (i + 1) + 5) << i;
    }
  });
}

TEST_F(SweeperTest, ADoubleSweepReportsOnceMoreAndAStoppedHoldOnlyStopsItsTimer) {
  Run([&] {
    Observer observer;
    CSweeper sweeper(&observer, container_);
    Send(sweeper, KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPNORMAL, ESWEEPRIGHT2LEFT));
    Send(sweeper, KeyEvent(tkeyDoubleSweep, ESWEEPONUP));
    NU_Sleep(400);
    EXPECT_EQ(observer.States(), (std::vector<INT16>{3, 3}));
    EXPECT_EQ(gDoubleSweepCount, 1u);

    // A release without a hold only resets the timer count.
    gTimerCount = 9;
    Send(sweeper, KeyEvent(tkeySweepRelease, 0));
    EXPECT_EQ(gTimerCount, 0u);

    // The list cannot move further: the hold reports no more.
    observer.reports.clear();
    Send(sweeper, KeyEvent(tkeySweepNHold, ESWEEPONUP));
    NU_Sleep(250);
    EXPECT_EQ(observer.reports.size(), 2u);
    sweeper.StopSweepping();
    NU_Sleep(500);
    EXPECT_EQ(observer.reports.size(), 2u);
    Send(sweeper, KeyEvent(tkeySweepRelease, 0));
  });
}

}  // namespace
