// The software watchdog as a watched task lives with it: logged in, a task that reports at
// least once a minute runs on; one silent for longer stops the phone with the position it last
// reported, within one check period. The watchdog task also leaves every task's schedules of
// the last second in its control block for the task dumps.

#include "base/WDTTask/wdt_task.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/memory_pool.h"
#include "tests/base/board_fixture.h"

namespace {

using boot_test::BoardTest;

constexpr UNSIGNED kTimeout = 60000;
constexpr UNSIGNED kCheckPeriod = 500;
constexpr const char* kTimeoutAssert = "ASSERT Error( File:WDTTask\\src\\WDTTask, Line:233)\r\n";

UNSIGNED& HaltTick() {
  static UNSIGNED tick = 0;
  return tick;
}
void RecordHalt() {
  HaltTick() = NU_Retrieve_Clock();
  boot_test::BoardHalt();
}

bool HistoryHas(const std::string& want) {
  for (const std::string& t : boot_test::HistoryTexts()) {
    if (t == want) return true;
  }
  return false;
}

std::string TimeoutLine(const std::string& task, const std::string& file, int line) {
  return "[WDT] Timeout error:: Task<" + task + ">  Last updated position<" + file + " : " +
         std::to_string(line) + ">\r\n";
}

class WatchdogTest : public BoardTest {
 protected:
  // The platform base as start-up leaves it, with the panic service armed, and "T_WDT" running
  // when asked for; then `body` as the task "TEST" below the watchdog's priority.
  void RunWatched(std::function<void()> body, bool start_watchdog = true) {
    HaltTick() = 0;
    RunBoardTask(
        [start_watchdog] {
          boot_test::OpenHistory();
          SystemMemory_Init();
          TheGCEngine.Create();
          testsupport::PagedMemoryUp();  // the task's stack and control block
          ThePlatform.Create();
          TheSystemLabel.Init();
          if (start_watchdog) ThePlatform.CreateTask(T_WDT, 1);
        },
        [body] {
          ThePanic.m_PanicMode = FALSE;
          SetPanicHaltRoutine(&RecordHalt);
          body();
        },
        20, 400 * sim::kSecond);
  }

  // The phone stopped on the watchdog's time-out within one check period of the entry's
  // deadline, a minute after `stamp` (read on the 32-bit clock).
  void ExpectTimeoutAfter(UNSIGNED stamp, const std::string& line) {
    EXPECT_TRUE(boot_test::Halted());
    const UNSIGNED age = HaltTick() - stamp;
    EXPECT_GT(age, kTimeout);
    EXPECT_LE(age, kTimeout + 1 + kCheckPeriod);
    EXPECT_TRUE(HistoryHas(line)) << line;
    EXPECT_TRUE(HistoryHas(kTimeoutAssert));
  }
};

TEST_F(WatchdogTest, ATaskSilentForOverAMinuteStopsThePhoneWithItsLastPosition) {
  UNSIGNED updated = 0;
  RunWatched([&] {
    Spawn("WATCHED", 30, [&] {
      __WDT_Login("login.cpp", 1);
      NU_Sleep(1000);
      __WDT_Update("work.cpp", 77);
      updated = NU_Retrieve_Clock();
      NU_Sleep(1000000);
    });
    NU_Sleep(200000);
    ADD_FAILURE() << "the silent task went unnoticed";
  });
  ExpectTimeoutAfter(updated, TimeoutLine("WATCHED", "work.cpp", 77));
}

TEST_F(WatchdogTest, TasksThatKeepReportingOrAreNotWatchedRunOn) {
  struct Case {
    const char* name;
    void (*watched)();
  };
  const Case cases[] = {
      {"an update every 59 seconds", [] {
         __WDT_Login("login.cpp", 1);
         for (int i = 0; i < 4; ++i) {
           __WDT_Update("work.cpp", i);
           NU_Sleep(59000);
         }
         __WDT_Logout();
       }},
      {"logged out", [] {
         __WDT_Login("login.cpp", 1);
         __WDT_Logout();
       }},
      {"updates without a login", [] { __WDT_Update("work.cpp", 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    RunWatched([&] {
      Spawn("WATCHED", 30, c.watched);
      NU_Sleep(250000);
    });
    EXPECT_FALSE(boot_test::Halted());
  }
}

TEST_F(WatchdogTest, ATaskThatEndedWithoutLoggingOutIsNamedDeleted) {
  UNSIGNED login = 0;
  RunWatched([&] {
    NU_TASK* watched = Spawn("WATCHED", 15, [&] {  // runs to its end at once
      __WDT_Login("login.cpp", 9);
      login = NU_Retrieve_Clock();
    });
    EXPECT_EQ(NU_Delete_Task(watched), NU_SUCCESS);
    NU_Sleep(200000);
  });
  ExpectTimeoutAfter(login, TimeoutLine("DELETED", "login.cpp", 9));
}

// Time spent disabled never counts: enabling stamps every entry afresh, and checks go on.
TEST_F(WatchdogTest, EnablingAfterTwoDisabledMinutesStartsTheMinuteAgain) {
  UNSIGNED enabled = 0;
  RunWatched([&] {
    Spawn("WATCHED", 30, [&] {
      __WDT_Login("login.cpp", 3);
      __WDT_Disable();
      NU_Sleep(120000);
      __WDT_Enable();
      enabled = NU_Retrieve_Clock();
      NU_Sleep(1000000);
    });
    NU_Sleep(300000);
  });
  ExpectTimeoutAfter(enabled, TimeoutLine("WATCHED", "login.cpp", 3));
}

TEST_F(WatchdogTest, ASecondLoginOfTheSameTaskChangesNothing) {
  UNSIGNED first = 0;
  RunWatched([&] {
    Spawn("WATCHED", 30, [&] {
      __WDT_Login("first.cpp", 1);
      first = NU_Retrieve_Clock();
      NU_Sleep(30000);
      __WDT_Login("second.cpp", 2);
      NU_Sleep(1000000);
    });
    NU_Sleep(200000);
  });
  ExpectTimeoutAfter(first, TimeoutLine("WATCHED", "first.cpp", 1));
}

// The 32-bit tick clock wraps after 49 days; a task stamped just before the wrap and silent
// since is still overdue a minute later.
TEST_F(WatchdogTest, ATaskStampedJustBeforeTheClockWrapsIsStillWatched) {
  UNSIGNED login = 0;
  RunWatched([&] {
    NU_Set_Clock(0xFFFFFFFFu - 1000);
    Spawn("WATCHED", 30, [&] {
      __WDT_Login("login.cpp", 4);
      login = NU_Retrieve_Clock();
      NU_Sleep(1000000);
    });
    NU_Sleep(200000);
  });
  EXPECT_GT(login, 0xFFFF0000u);
  EXPECT_LT(HaltTick(), 0x10000u) << "the panic came after the wrap";
  ExpectTimeoutAfter(login, TimeoutLine("WATCHED", "login.cpp", 4));
}

TEST_F(WatchdogTest, BeforeTheWatchdogTaskRunsEveryEntryPointDoesNothing) {
  RunWatched(
      [this] {
        Spawn("WATCHED", 30, [] {
          __WDT_Login("login.cpp", 1);
          __WDT_Update("work.cpp", 2);
          __WDT_Disable();
          __WDT_Enable();
          NU_Sleep(1000000);
        });
        NU_Sleep(130000);
        EXPECT_EQ(TheWatchDogPtr, nullptr);
      },
      false);
  EXPECT_FALSE(boot_test::Halted());
}

// Every second the watchdog task leaves each task's schedules of the last second in its
// control block; the task dumps print them.
TEST_F(WatchdogTest, EachTasksSchedulesOfTheLastSecondAreSampled) {
  RunWatched([&] {
    NU_TASK* busy = Spawn("BUSY", 30, [] {
      for (;;) NU_Sleep(10);
    });
    NU_Sleep(3100);
    EXPECT_EQ(busy->tc_system_reserved_3, 100u);
    EXPECT_EQ(GetSysInfoPtr(T_WDT)->pTask->tc_system_reserved_3, 2u) << "woken twice a second";
    NU_Sleep(1000);
    EXPECT_EQ(busy->tc_system_reserved_3, 100u);
  });
  EXPECT_FALSE(boot_test::Halted());
}

// The timer's expiry routine cannot wake a watchdog task that is not there: a soft report.
TEST_F(WatchdogTest, AWakeUpTheKernelRefusesIsReportedNotFatal) {
  RunWatched([] { WDT_TimerCB(0); }, false);
  EXPECT_FALSE(boot_test::Halted());
  int reports = 0;
  for (const boot_test::Report& r : boot_test::Reports()) {
    if (r.file != "WDTTask\\src\\WDTTask") continue;  // the set-up's own reports aside
    ++reports;
    EXPECT_EQ(r.line, 150);
    EXPECT_EQ(r.code, 0);
  }
  EXPECT_EQ(reports, 1);
}

}  // namespace
