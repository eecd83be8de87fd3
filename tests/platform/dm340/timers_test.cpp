// The timers: the kernel tick programmed as the firmware programs it comes exactly every
// millisecond, the microsecond counters read back the elapsed time, one-shots stop, and
// periods that are not whole nanoseconds do not drift.

#include <gtest/gtest.h>

#include "base/types.h"
#include "tests/platform/dm340/chip_fixture.h"

namespace {

using dm340_test::ChipTest;

constexpr UINT32 TMMD0 = 0x00030000;
constexpr UINT32 TMPRSCL0 = 0x00030004;
constexpr UINT32 TMDIV0 = 0x00030006;
constexpr UINT32 TMR_STRIDE = 0x80;
constexpr UINT32 TMR_TMCNT1 = 0x0003008A;
constexpr UINT32 INTC_IRQ0 = 0x00030508;
constexpr UINT32 INTC_EINT0 = 0x00030528;
constexpr UINT32 CLKC_SEL0 = 0x00030884;
constexpr UINT32 CLKC_MOD2 = 0x0003089C;

class TimersTest : public ChipTest {
 protected:
  // The chip support library's configuration: prescale - 1 and div - 1 into the registers, the
  // mode last (it starts the count).
  void configure(unsigned timer, UINT16 mode, UINT16 prescale, UINT16 div) {
    const UINT32 base = TMMD0 + timer * TMR_STRIDE;
    REG16(base) = 0;
    REG16(base + 4) = static_cast<UINT16>(prescale - 1);
    REG16(base + 6) = static_cast<UINT16>(div - 1);
    REG16(base) = mode;
  }
  bool take_pending(unsigned source) {
    const bool p = chip.intc.pending(source);
    REG16(INTC_IRQ0) = static_cast<UINT16>(1 << source);
    return p;
  }
};

TEST_F(TimersTest, TheFirmwaresTickComesEveryMillisecondExactly) {
  // The board port's timer set-up, in its order.
  REG16(CLKC_MOD2) |= 1 << 1;
  REG16(CLKC_SEL0) |= 1 << 5;
  REG16(TMMD0) = 2;
  REG16(TMPRSCL0) = 4;
  REG16(TMDIV0) = 5400;
  REG16(INTC_EINT0) = 1;
  REG16(INTC_IRQ0) = 1;
  const sim::Nanos t0 = events.now();

  for (sim::Nanos k = 1; k <= 1000; ++k) {
    events.advance_to(t0 + k * sim::kMilli - 1);
    ASSERT_FALSE(take_pending(0)) << "early tick " << k;
    events.advance_to(t0 + k * sim::kMilli);
    ASSERT_TRUE(lines.irq) << "tick " << k;
    ASSERT_TRUE(take_pending(0)) << "tick " << k;
    ASSERT_FALSE(lines.irq);
  }
}

TEST_F(TimersTest, TheMicrosecondCounterReadsTheElapsedTime) {
  struct Case { const char* name; UINT16 mode; UINT16 div; sim::Nanos at; UINT16 count; bool running; };
  const Case kCases[] = {
      {"free-running, at start", 2, 10000, 0, 0, true},
      {"free-running, one count", 2, 10000, 1000, 1, true},
      {"free-running, within a count", 2, 10000, 1999, 1, true},
      {"free-running, last count", 2, 10000, 9998 * sim::kMicro + 999, 9998, true},
      {"free-running, wrapped", 2, 10000, 9999 * sim::kMicro, 0, true},
      {"free-running, second period", 2, 10000, 10050 * sim::kMicro, 51, true},
      {"one-shot, counting", 1, 100, 50 * sim::kMicro, 50, true},
      {"one-shot, at its end", 1, 100, 99 * sim::kMicro, 99, false},
      {"one-shot, held after it", 1, 100, 5000 * sim::kMicro, 99, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    configure(1, c.mode, 27, c.div);
    const sim::Nanos t0 = events.now();
    events.advance_to(t0 + c.at);
    EXPECT_EQ(static_cast<UINT16>(REG16(TMR_TMCNT1)), c.count);
    EXPECT_EQ(chip.timers.running(1), c.running);
  }
}

TEST_F(TimersTest, OneShotInterruptsOnceAndPeriodicKeepsGoing) {
  configure(2, 1, 27, 100);  // timer 2, source 2
  events.advance(sim::kMilli);
  EXPECT_TRUE(take_pending(2));
  events.advance(sim::kMilli);
  EXPECT_FALSE(take_pending(2));

  configure(3, 2, 27, 100);  // 99 us periods on source 3
  for (int k = 0; k < 5; ++k) {
    events.advance(99 * sim::kMicro);
    EXPECT_TRUE(take_pending(3)) << k;
  }
  EXPECT_FALSE(chip.intc.pending(2));
}

TEST_F(TimersTest, StoppingFreezesTheCountAndStartingAgainBeginsAtZero) {
  configure(1, 2, 27, 10000);
  events.advance(1234 * sim::kMicro);
  REG16(TMMD0 + TMR_STRIDE) = 0;
  events.advance(20 * sim::kMilli);
  EXPECT_EQ(static_cast<UINT16>(REG16(TMR_TMCNT1)), 1234);
  EXPECT_FALSE(take_pending(1));
  REG16(TMMD0 + TMR_STRIDE) = 2;
  EXPECT_EQ(static_cast<UINT16>(REG16(TMR_TMCNT1)), 0);
  events.advance(7 * sim::kMicro);
  EXPECT_EQ(static_cast<UINT16>(REG16(TMR_TMCNT1)), 7);
}

TEST_F(TimersTest, PeriodsOfFractionalNanosecondsDoNotDrift) {
  // 10 input cycles: 370.37... ns. 27000 periods are exactly 10 ms.
  REG16(TMPRSCL0) = 0;
  REG16(TMDIV0) = 10;
  REG16(TMMD0) = 2;
  const sim::Nanos t0 = events.now();
  int periods = 0;
  sim::Nanos last = 0;
  while (events.next_time() <= t0 + 10 * sim::kMilli) {
    events.run_next();
    last = events.now();
    ASSERT_TRUE(take_pending(0));
    ++periods;
  }
  EXPECT_EQ(periods, 27000);
  EXPECT_EQ(last, t0 + 10 * sim::kMilli);
}

}  // namespace
