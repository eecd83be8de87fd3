// The system services' locks and the shared-object collector: a lock that times out is a
// deadlock that panics, the recursive lock nests for its holder only and hands over to waiters
// in order, and counted pointers delete their object with the last holder.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/critical_section.h"
#include "base/gc_engine.h"
#include "base/panic.h"
#include "base/smart_ptr.h"
#include "support/firmware_fixture.h"

namespace {

using testsupport::Panics;

class LockTest : public testsupport::FirmwareTest {};

TEST_F(LockTest, ATimedOutLockIsADeadlockThatPanics) {
  Run([&] {
    CCriticalSection lock("WDT", 100);
    lock.Lock();
    const UNSIGNED start = Ticks();
    // The plain lock is not recursive: its holder waits the time-out out like anyone else.
    EXPECT_TRUE(Panics([&] { lock.Lock(); }));
    EXPECT_GE(Ticks() - start, 100u);
    EXPECT_TRUE(HistoryHas("[CCriticalSection] Error :: Deadlock"));
    EXPECT_TRUE(HistoryHas("ASSERT Error( File:"));
  });
}

TEST_F(LockTest, TheUiLockHeldTooLongByAnotherTaskIsADeadlock) {
  Run(
      [&] {
        CCriticalSectionEx ui("UILOCK", 60000);
        Spawn("T_OTHER", 5, [&] {
          ui.Lock();
          NU_Sleep(100000);
        });
        const UNSIGNED start = Ticks();
        EXPECT_TRUE(Panics([&] { ui.Lock(); }));
        EXPECT_GE(Ticks() - start, 60000u);
        EXPECT_LT(Ticks() - start, 60010u);
        EXPECT_TRUE(HistoryHas("[CCriticalSectionEx] Error :: Deadlock"));
        EXPECT_TRUE(HistoryHas("[CCriticalSectionEx] Level: 1 pTask:0x"));
        EXPECT_TRUE(HistoryHas("[CCriticalSectionEx] Task name: T_OTHER"));
      },
      120 * sim::kSecond);
}

TEST_F(LockTest, TheRecursiveLockReleasesOnlyAtTheLastUnlock) {
  Run([&] {
    CCriticalSectionEx lock("REC", 0);
    std::vector<std::string> order;
    lock.Lock();
    lock.Lock();
    lock.Lock();
    Spawn("WAITER", 5, [&] {
      lock.Lock();
      order.push_back("waiter has it");
      lock.Unlock();
    });
    EXPECT_EQ(lock.m_level, 3u);
    lock.Unlock();
    lock.Unlock();
    EXPECT_EQ(lock.m_pCurTask, NU_Current_Task_Pointer());
    NU_Sleep(1);
    EXPECT_TRUE(order.empty());  // still held
    order.push_back("holder lets go");
    lock.Unlock();
    NU_Sleep(1);
    EXPECT_EQ(order, (std::vector<std::string>{"holder lets go", "waiter has it"}));
    EXPECT_EQ(lock.m_pCurTask, nullptr);
    EXPECT_EQ(lock.m_level, 0u);
    EXPECT_EQ(lock.m_FlowCtrl.sm_semaphore_count, 1u);
  });
}

TEST_F(LockTest, OnlyTheHolderMayUnlockTheRecursiveLock) {
  Run([&] {
    CCriticalSectionEx lock("REC", 0);
    EXPECT_TRUE(Panics([&] { lock.Unlock(); }));  // free

    ThePanic.m_PanicMode = false;
    NU_TASK* holder = Spawn("T_OTHER", 5, [&] {
      lock.Lock();
      NU_Sleep(1000);
    });
    EXPECT_TRUE(Panics([&] { lock.Unlock(); }));
    EXPECT_EQ(lock.m_pCurTask, holder);
    EXPECT_EQ(lock.m_level, 1u);
  });
}

TEST_F(LockTest, BeforeArmingAFailedLockIsNotHeld) {
  Run([&] {
    CCriticalSectionEx ex("REC", 10);
    NU_TASK* other = Spawn("T_OTHER", 5, [&] {
      ex.Lock();
      NU_Sleep(1000);
    });
    ThePanic.m_PanicMode = true;
    EXPECT_FALSE(Panics([&] { ex.Lock(); }));
    EXPECT_EQ(ex.m_pCurTask, other);
    EXPECT_EQ(ex.m_level, 1u);
  });
}

CCriticalSection* g_isr_lock = nullptr;
void LockingLisr(INT) { g_isr_lock->Lock(); }

TEST_F(LockTest, AnInterruptRoutineGetsAReportAndNoLock) {
  Run([&] {
    CCriticalSection lock("ISR", 0);
    g_isr_lock = &lock;
    VOID (*old)(INT) = nullptr;
    ASSERT_EQ(NU_Register_LISR(5, &LockingLisr, &old), NU_SUCCESS);
    nucleus::testing::raise_interrupt(5);
    NU_Sleep(1);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].code, NU_INVALID_SUSPEND);
    EXPECT_EQ(lock.m_FlowCtrl.sm_semaphore_count, 1u);
  });
}

TEST_F(LockTest, SmartLockHoldsForItsScopeOrUntilUnlock) {
  Run([&] {
    CCriticalSection lock("SCOPE", 0);
    {
      SmartLock<CCriticalSection> held(&lock);
      EXPECT_EQ(lock.m_FlowCtrl.sm_semaphore_count, 0u);
    }
    EXPECT_EQ(lock.m_FlowCtrl.sm_semaphore_count, 1u);
    SmartLock<CCriticalSection> early(lock);
    early.Unlock();
    EXPECT_EQ(lock.m_FlowCtrl.sm_semaphore_count, 1u);
  });
}

// ---- The collector and counted pointers ----

struct Tracked {
  explicit Tracked(int* deletions) : deletions_(deletions) {}
  ~Tracked() { ++*deletions_; }
  int* deletions_;
};

TEST_F(LockTest, TheLastHolderDeletesTheObject) {
  Run([&] {
    int x = 0;
    EXPECT_FALSE(TheGCEngine.RemovePtr(&x));  // never registered
    EXPECT_TRUE(TheGCEngine.AddPtr(&x));
    EXPECT_TRUE(TheGCEngine.AddPtr(&x));
    EXPECT_FALSE(TheGCEngine.RemovePtr(&x));
    EXPECT_TRUE(TheGCEngine.RemovePtr(&x));
    EXPECT_EQ(TheGCEngine.m_rcnt.count(&x), 0u);

    int deletions = 0;
    {
      SmartPtr<Tracked> a = new Tracked(&deletions);
      SmartPtr<Tracked> b = a;  // a copy is one more holder
      a.Release();
      EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
  });
}

TEST_F(LockTest, AssigningANewObjectReleasesTheOldOneFirst) {
  Run([&] {
    int first = 0, second = 0;
    SmartPtr<Tracked> p = new Tracked(&first);
    Tracked* next = new Tracked(&second);
    p = next;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(p.GetPtr(), next);
    EXPECT_EQ(TheGCEngine.m_rcnt[next], 1);
    p = nullptr;
    EXPECT_EQ(second, 1);
    EXPECT_EQ(p.GetPtr(), nullptr);
  });
}

TEST_F(LockTest, AnEmptyPointerCannotBeDereferenced) {
  Run([&] {
    SmartPtr<CCriticalSection> empty;
    EXPECT_TRUE(Panics([&] { empty->Lock(); }));
  });
}

TEST_F(LockTest, ACountBelowOneIsASoftError) {
  Run([&] {
    int x = 0;
    TheGCEngine.m_rcnt[&x] = 0;
    EXPECT_FALSE(Panics([&] { EXPECT_FALSE(TheGCEngine.RemovePtr(&x)); }));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].code, 900);
    TheGCEngine.m_rcnt.erase(&x);
  });
}

}  // namespace
