// The wall clock follows the modem side's time plus the ticks counted here since it came, in
// whole seconds, and counts from 0 until the modem side has sent one.

#include "base/Settings/sys_time.h"

#include <gtest/gtest.h>

#include "base/Retargeting/retarget.h"
#include "tests/base/board_fixture.h"
#include "tests/base/modem_router.h"

namespace {

using boot_test::BoardTest;

class SysTimeTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    TheSystemTime = CSysTime();
  }
};

constexpr time_t k20070304_050607 = 1172984767;  // seconds since 1970, UTC

TEST_F(SysTimeTest, TheClockIsTheModemSidesTimePlusLocalTicks) {
  RunBoardTask(nullptr, [] {
    NU_Sleep(1500);
    EXPECT_EQ(TheSystemTime.getCurrentTime(), 1) << "before the modem side's time: from 0";

    modem_test::Deliver(modem_test::Time(2007, 3, 4, 5, 6, 7));
    EXPECT_EQ(TheSystemTime.getCurrentTime(), k20070304_050607);
    NU_Sleep(999);
    EXPECT_EQ(TheSystemTime.getCurrentTime(), k20070304_050607) << "whole seconds only";
    NU_Sleep(2000);  // 2999 ticks after the time came
    EXPECT_EQ(TheSystemTime.getCurrentTime(), k20070304_050607 + 2);
    EXPECT_EQ(Retargeting::time(nullptr), k20070304_050607 + 2) << "the runtime's time()";

    const struct tm* now = TheSystemTime.getCurrentTM();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->tm_year, 107);
    EXPECT_EQ(now->tm_mon, 2);
    EXPECT_EQ(now->tm_mday, 4);
    EXPECT_EQ(now->tm_hour, 5);
    EXPECT_EQ(now->tm_min, 6);
    EXPECT_EQ(now->tm_sec, 9);
    EXPECT_EQ(TheSystemTime.ap_timer, k20070304_050607 + 2);
    EXPECT_EQ(TheSystemTime.pCurrent_tm, now);

    // A new time from the modem side replaces the old one; the interval says how far it moved.
    const time_t before = TheSystemTime.getCurrentTime();
    modem_test::Deliver(modem_test::Time(2007, 3, 4, 6, 0, 0));
    EXPECT_EQ(TheSystemTime.getChangedTimeInterval(before), 6 * 3600 - (5 * 3600 + 6 * 60 + 9));
    EXPECT_EQ(TheSystemTime.getCurrentTime(), k20070304_050607 + 53 * 60 + 53);
  });
}

TEST_F(SysTimeTest, TheClockCarriesOnAcrossTheTickCounterWrapping) {
  RunBoardTask(nullptr, [] {
    NU_Set_Clock(0xFFFFFFFFu - 499);
    modem_test::Deliver(modem_test::Time(2007, 3, 4, 5, 6, 7));
    NU_Sleep(1500);  // the tick counter wraps 500 ticks in
    EXPECT_EQ(TheSystemTime.getCurrentTime(), k20070304_050607 + 1);
  });
}

// Time the chip slept counts as time passed, summed with the ticks, until the modem side's next
// time replaces both.
TEST_F(SysTimeTest, SleepsCountAsTimePassed) {
  RunBoardTask(nullptr, [] {
    modem_test::Deliver(modem_test::Time(2007, 3, 4, 5, 6, 7));
    NU_Sleep(600);
    TheSystemTime.addSleep(90500);  // 600 + 90500 ms
    EXPECT_EQ(TheSystemTime.getCurrentTime(), k20070304_050607 + 91);
    TheSystemTime.addSleep(3 * 86400 * 1000u);
    EXPECT_EQ(TheSystemTime.getCurrentTime(), k20070304_050607 + 3 * 86400 + 91);
    modem_test::Deliver(modem_test::Time(2007, 3, 4, 5, 6, 7));
    EXPECT_EQ(TheSystemTime.getCurrentTime(), k20070304_050607);
  });
}

}  // namespace
