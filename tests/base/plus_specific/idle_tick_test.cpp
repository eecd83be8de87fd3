// The idle board's ticks at real-time speed: while nothing but the tick is due, the kernel counts
// the ticks that would only be counted instead of taking each one's interrupt, and the firmware
// sees nothing change: the same wake-ups at the same simulated times and clock values as a
// `fast` run, which takes every tick; no tick counted while the controller holds it back; an
// outside input that finds every tick before it counted; quiet events run at their own
// simulated times.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NUCLEUS/plus_specific/board_port.h"
#include "platform/dm340/bus.h"
#include "platform/nucleus/machine.h"
#include "tests/base/board_fixture.h"

namespace {

using boot_test::BoardTest;
namespace machine = nucleus::machine;

// The tick's interrupts as the processor takes them: the board's own shell behind a counter.
int g_taken = 0;
VOID CountingTickShell(INT vector, const UINT32* kept_masks) {
  ++g_taken;
  INT_Timer_Interrupt(vector, kept_masks);
}

struct Wake {
  std::string who;
  sim::Nanos at;
  UNSIGNED clock;
  bool operator==(const Wake&) const = default;
};
std::vector<Wake> g_wakes;
void Note(const char* who) { g_wakes.push_back({who, sim::events().now(), TMD_System_Clock}); }

void NoteTimer(UNSIGNED) { Note("timer"); }

class IdleTickTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    g_taken = 0;
    g_wakes.clear();
  }

  // Boots the board, then runs it at `speed` until the task "TEST" ends.
  void RunAt(machine::Speed speed, std::function<void()> init, std::function<void()> body) {
    BootBoard([this, init = std::move(init), body = std::move(body)] {
      INT_Setup_Vector(0, CountingTickShell);
      if (init) init();
      Spawn("TEST", 10, [body] {
        body();
        machine::request_stop();
      });
    });
    machine::set_speed(speed);
    EXPECT_EQ(machine::run_until(10 * sim::kSecond), machine::Stop::kStopRequested);
  }

  // Tasks that sleep 7 and 333 ticks by turns and an application timer every 50 ticks, for
  // two seconds, each noting when it woke.
  std::vector<Wake> SleepersAndATimer(machine::Speed speed) {
    StartFresh();
    g_taken = 0;
    g_wakes.clear();
    static NU_TIMER timer;
    RunAt(
        speed,
        [this] {
          Spawn("FAST", 20, [] {
            for (;;) {
              NU_Sleep(7);
              Note("FAST");
            }
          });
          Spawn("SLOW", 30, [] {
            for (;;) {
              NU_Sleep(333);
              Note("SLOW");
            }
          });
          NU_Create_Timer(&timer, const_cast<CHAR*>("T50"), &NoteTimer, 0, 50, 50,
                          NU_ENABLE_TIMER);
        },
        [] { NU_Sleep(2000); });
    return g_wakes;
  }
};

TEST_F(IdleTickTest, ASleepCountsItsTicksWithoutTakingEachInterrupt) {
  RunAt(machine::Speed::kRealtime, nullptr, [] {
    NU_Sleep(5);
    const sim::Nanos start = sim::events().now();
    const UNSIGNED clock = NU_Retrieve_Clock();
    g_taken = 0;
    NU_Sleep(500);
    EXPECT_EQ(NU_Retrieve_Clock() - clock, 500u);
    const sim::Nanos elapsed = sim::events().now() - start;
    EXPECT_GE(elapsed, 499 * sim::kMilli);
    EXPECT_LE(elapsed, 501 * sim::kMilli);
    EXPECT_LT(g_taken, 10) << "the sleep's ticks were taken one by one";
  });
}

// At `fast` speed every tick comes as an interrupt; at `realtime` speed the ones that only
// count are counted, and the firmware sees the same.
TEST_F(IdleTickTest, WakeUpsAndClockValuesAreThoseOfABoardTakingEveryTick) {
  const std::vector<Wake> taken = SleepersAndATimer(machine::Speed::kFast);
  const int every_taken = g_taken;
  const std::vector<Wake> counted = SleepersAndATimer(machine::Speed::kRealtime);
  const int counted_taken = g_taken;
  ASSERT_GT(taken.size(), 200u);
  EXPECT_EQ(counted, taken);
  EXPECT_GE(every_taken, 2000);
  EXPECT_LT(counted_taken * 2, every_taken) << "few ticks were counted by arithmetic";
}

// The controller masks the tick at the interrupt controller while the board idles: no tick
// is counted until it is enabled again.
TEST_F(IdleTickTest, ATickMaskedAtTheControllerIsNotCounted) {
  BootBoard([this] {
    Spawn("IDLER", 20, [] {
      for (;;) NU_Sleep(1000);
    });
  });
  machine::run_for(100 * sim::kMilli);
  machine::set_speed(machine::Speed::kRealtime);
  const UNSIGNED before = NU_Retrieve_Clock();
  dm340::Intc& intc = Chip().intc;
  const uint16_t enabled = intc.read16(INTC_EINT0);
  intc.write16(INTC_EINT0, static_cast<uint16_t>(enabled & ~1u));
  machine::run_for(300 * sim::kMilli);
  EXPECT_EQ(NU_Retrieve_Clock(), before);
  intc.write16(INTC_EINT0, enabled);
  machine::run_for(100 * sim::kMilli);
  EXPECT_GE(NU_Retrieve_Clock(), before + 100);
}

// At real-time speed the idle board sleeps through the ticks; an input that ends the sleep
// lands at the wall clock's time, every tick before it counted.
TEST_F(IdleTickTest, RealtimeInputsFindEveryTickBeforeThemCounted) {
  BootBoard([this] {
    INT_Setup_Vector(0, CountingTickShell);
    Spawn("SLOW", 20, [] {
      for (;;) NU_Sleep(1000);
    });
  });
  machine::run_for(20 * sim::kMilli);
  machine::set_speed(machine::Speed::kRealtime);
  dm340::Timers& timers = Chip().timers;
  const UNSIGNED clock_before = NU_Retrieve_Clock();
  const uint64_t periods_before = timers.periods();
  g_taken = 0;
  sim::Nanos started = 0, landed = 0, next_tick = 0;
  UNSIGNED clock_then = 0;
  uint64_t periods_then = 0;
  std::atomic<bool> running = false;
  std::thread outside([&] {
    // The wall clock the run follows starts with the run, not with this thread: a first input
    // tells when the run has begun.
    sim::events().post([&] {
      started = sim::events().now();
      running = true;
    });
    while (!running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sim::events().post([&] {
      landed = sim::events().now();
      clock_then = TMD_System_Clock;
      periods_then = timers.periods();
      next_tick = timers.period_end_after(1);
    });
  });
  machine::run_until(1500 * sim::kMilli);
  outside.join();
  // 100 ms of the wall clock after the first input; less only by what a host that held the
  // machine back for longer than 50 ms made it forget (idle_time's debt).
  EXPECT_GE(landed - started, 40 * sim::kMilli);
  EXPECT_EQ(clock_then - clock_before, periods_then - periods_before);
  EXPECT_GT(next_tick, landed) << "a tick before the input was still to come";
  EXPECT_EQ(NU_Retrieve_Clock() - clock_before, timers.periods() - periods_before);
  EXPECT_GE(NU_Retrieve_Clock(), 1499u);
  // How often the idle board woke depends on how busy the host was: scripts/bench measures it.
}

// A quiet poll every 10 ms at real-time speed: the idle board need not wake for it, yet each
// runs at its own simulated time, every tick before it counted and none after it.
struct QuietRun {
  sim::Nanos due;
  sim::Nanos at;
  UNSIGNED clock;
  uint64_t periods;
  sim::Nanos next_tick;
};
std::vector<QuietRun> g_quiet_runs;
dm340::Timers* g_timers = nullptr;
void QuietPoll(sim::Nanos due) {
  g_quiet_runs.push_back({due, sim::events().now(), TMD_System_Clock, g_timers->periods(),
                          g_timers->period_end_after(1)});
  sim::events().schedule_quiet_at(due + 10 * sim::kMilli, [due] { QuietPoll(due + 10 * sim::kMilli); });
}

TEST_F(IdleTickTest, RealtimeQuietEventsRunAtTheirOwnTimesWithTheTicksBeforeThemCounted) {
  BootBoard([this] {
    Spawn("SLOW", 20, [] {
      for (;;) NU_Sleep(1000);
    });
  });
  machine::run_for(20 * sim::kMilli);
  g_timers = &Chip().timers;
  g_quiet_runs.clear();
  const UNSIGNED clock_before = NU_Retrieve_Clock();
  const uint64_t periods_before = g_timers->periods();
  const sim::Nanos first = sim::events().now() + 10 * sim::kMilli;
  sim::events().schedule_quiet_at(first, [first] { QuietPoll(first); });
  machine::set_speed(machine::Speed::kRealtime);
  machine::run_for(300 * sim::kMilli);
  ASSERT_GE(g_quiet_runs.size(), 29u);
  for (const QuietRun& run : g_quiet_runs) {
    SCOPED_TRACE(run.due);
    EXPECT_EQ(run.at, run.due);
    EXPECT_EQ(run.clock - clock_before, run.periods - periods_before);
    EXPECT_GT(run.next_tick, run.at);
  }
}

// A board nobody watches may take close work a few periods at a time at real-time speed (a scan
// every 25 ticks then costs the host one wake-up per batch rather than one each; how many the
// host takes depends on its speed, so scripts/bench's idle figures measure that). Every scan
// still comes at its own simulated time and clock value, as with the short batch.
TEST_F(IdleTickTest, RealtimeALongBatchKeepsEveryScanAtItsOwnTime) {
  struct Scan {
    sim::Nanos at;
    UNSIGNED clock;
  };
  static std::vector<Scan> scans;
  auto scan_with = [this](sim::Nanos batch) {
    StartFresh();
    scans.clear();
    machine::Config config;
    config.realtime_batch = batch;
    BootBoard(
        [this] {
          Spawn("SCAN", 20, [] {
            for (;;) {
              NU_Sleep(25);
              scans.push_back({sim::events().now(), NU_Retrieve_Clock()});
            }
          });
        },
        config);
    machine::run_for(5 * sim::kMilli);
    machine::set_speed(machine::Speed::kRealtime);
    machine::run_for(600 * sim::kMilli);
    return scans;
  };
  const std::vector<Scan> short_batch = scan_with(10 * sim::kMilli);
  const std::vector<Scan> long_batch = scan_with(60 * sim::kMilli);
  ASSERT_GE(short_batch.size(), 20u);
  ASSERT_GE(long_batch.size(), 20u);
  for (size_t i = 0; i < std::min(long_batch.size(), short_batch.size()); ++i) {
    EXPECT_EQ(long_batch[i].at, short_batch[i].at) << "scan " << i;
    EXPECT_EQ(long_batch[i].clock, short_batch[i].clock) << "scan " << i;
  }
}

}  // namespace
