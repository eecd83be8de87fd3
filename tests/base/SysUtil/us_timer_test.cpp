// Microsecond waits on the chip's timer model, in simulated time: how long each wait takes,
// and what it leaves running.

#include "SysUtil/us_timer.h"

#include <gtest/gtest.h>

#include "SysUtil/dm340_timer.h"
#include "tests/base/board_fixture.h"

namespace {

using boot_test::BoardTest;

class UsTimerTest : public BoardTest {
 protected:
  static sim::Nanos Now() { return sim::events().now(); }
};

TEST_F(UsTimerTest, DelayWaitsItsMicrosecondsAndSwitchesTheTimerOff) {
  struct Case {
    T_US_TMR timer;
    UINT32 us;
  };
  const Case kCases[] = {{US_TMR_1, 60}, {US_TMR_1, 20}, {US_TMR_3, 1000}, {US_TMR_2, 65535}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.us);
    StartFresh();
    RunBoardTask(nullptr, [&] {
      // Masked, so that the tick's interrupt does not lengthen the wait.
      const INT old = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
      const sim::Nanos before = Now();
      usDelay(c.timer, c.us);
      const sim::Nanos took = Now() - before;
      NU_Control_Interrupts(old);
      // The count reaches us - 1 after us - 1 microseconds; the polling adds its own accesses.
      EXPECT_GE(took, (c.us - 1) * sim::kMicro);
      EXPECT_LE(took, c.us * sim::kMicro);
      EXPECT_FALSE(Chip().timers.running(c.timer + 1));
      EXPECT_FALSE(Chip().clkc.module_enabled(c.timer + 34));
    });
  }
}

TEST_F(UsTimerTest, ADelayOfNothingReturnsAtOnce) {
  RunBoardTask(nullptr, [&] {
    const sim::Nanos before = Now();
    usDelay(US_TMR_1, 0);
    EXPECT_LT(Now() - before, 2 * sim::kMicro);
  });
}

TEST_F(UsTimerTest, FreeRunningWaitsCountFromTheirOwnStart) {
  RunBoardTask(nullptr, [&] {
    EXPECT_EQ(usEnableTimer(US_TMR_1), 0u);
    EXPECT_TRUE(Chip().clkc.module_enabled(34));
    EXPECT_TRUE(Chip().timers.running(1));
    NU_Sleep(3);  // somewhere inside a period
    const INT old = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
    const sim::Nanos before = Now();
    const UINT32 waited = usDelay2(US_TMR_1, 500);
    const sim::Nanos took = Now() - before;
    NU_Control_Interrupts(old);
    EXPECT_GE(waited, 500u);
    EXPECT_LE(waited, 501u);
    // Counted from the microsecond the first read fell into: up to one short of 500.
    EXPECT_GT(took, 499 * sim::kMicro);
    EXPECT_LT(took, 501 * sim::kMicro);

    usDisableTimer(US_TMR_1);
    EXPECT_FALSE(Chip().clkc.module_enabled(34));
    EXPECT_TRUE(Chip().timers.running(1)) << "only the clock goes off";
  });
}

// Near the end of a period the count wraps from 9999 to 0; the wait starts again from there and
// so lasts longer than asked, never shorter.
TEST_F(UsTimerTest, AWrapRestartsTheMeasurement) {
  RunBoardTask(nullptr, [&] {
    usEnableTimer(US_TMR_1);
    while (TMR_getCount(1) < 9900) {
    }
    const UINT16 at = TMR_getCount(1);
    const sim::Nanos before = Now();
    const UINT32 waited = usDelay2(US_TMR_1, 300);
    EXPECT_GE(waited, 300u);
    const sim::Nanos to_wrap = (10000 - at) * sim::kMicro;
    EXPECT_GE(Now() - before, to_wrap + 300 * sim::kMicro - sim::kMicro);
  });
}

TEST_F(UsTimerTest, TheCameraBusTimerGivesUpOnAStoppedCounterAndRestartsIt) {
  RunBoardTask(nullptr, [&] {
    ASSERT_FALSE(Chip().timers.running(2));
    EXPECT_EQ(usDelay2(US_TMR_2, 100), 0u);
    EXPECT_TRUE(Chip().timers.running(2)) << "left running free for the next wait";
    EXPECT_TRUE(Chip().clkc.module_enabled(35));
  });
}

TEST_F(UsTimerTest, AnUnknownTimerWaitsForNothingWhileAssertionsAreDisarmed) {
  RunBoardTask(nullptr, [&] { EXPECT_EQ(usDelay2(static_cast<T_US_TMR>(7), 100), 0u); });
}

}  // namespace
