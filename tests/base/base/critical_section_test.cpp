// The system services' locks and the shared-object collector: a lock that times out is a
// deadlock that panics, the recursive lock nests for its holder only, and counted pointers
// delete their object with the last holder.

#include <cstring>

#include <gtest/gtest.h>

#include "base/critical_section.h"
#include "base/gc_engine.h"
#include "base/panic.h"
#include "base/smart_ptr.h"
#include "prekernel.h"
#include "support/firmware_fixture.h"

namespace {

using testsupport::Panics;

class LockTest : public testsupport::FirmwareTest {
 protected:
  void TearDown() override {
    prekernel::set_current_task(prekernel::main_task());
    FirmwareTest::TearDown();
  }
  NU_TASK* OtherTask() {
    static NU_TASK other = [] {
      NU_TASK t{};
      t.tc_id = TC_TASK_ID;
      std::memcpy(t.tc_name, "T_OTHER", 7);
      return t;
    }();
    return &other;
  }
};

TEST_F(LockTest, ATimedOutLockIsADeadlockThatPanics) {
  CCriticalSection lock("WDT", 100);
  lock.Lock();
  // A second lock by anyone can only wait the time-out out.
  EXPECT_TRUE(Panics([&] { lock.Lock(); }));
  EXPECT_TRUE(HistoryHas("[CCriticalSection] Error :: Deadlock"));
  EXPECT_TRUE(HistoryHas("ASSERT Error( File:"));
}

TEST_F(LockTest, TheUiLockHeldTooLongByAnotherTaskIsADeadlock) {
  CCriticalSectionEx ui("UILOCK", 60000);
  prekernel::set_current_task(OtherTask());
  ui.Lock();
  prekernel::set_current_task(prekernel::main_task());
  const UNSIGNED start = TMT_Retrieve_Clock();
  EXPECT_TRUE(Panics([&] { ui.Lock(); }));
  EXPECT_EQ(TMT_Retrieve_Clock() - start, 60000u);
  EXPECT_TRUE(HistoryHas("[CCriticalSectionEx] Error :: Deadlock"));
  EXPECT_TRUE(HistoryHas("[CCriticalSectionEx] Level: 1 pTask:0x"));
  EXPECT_TRUE(HistoryHas("[CCriticalSectionEx] Task name: T_OTHER"));
}

TEST_F(LockTest, TheRecursiveLockReleasesOnlyAtTheLastUnlock) {
  CCriticalSectionEx lock("REC", 0);
  lock.Lock();
  lock.Lock();
  lock.Lock();
  EXPECT_EQ(lock.m_level, 3u);
  EXPECT_EQ(lock.m_FlowCtrl.sm_semaphore_count, 0u);
  lock.Unlock();
  lock.Unlock();
  EXPECT_EQ(lock.m_pCurTask, prekernel::main_task());
  EXPECT_EQ(lock.m_FlowCtrl.sm_semaphore_count, 0u);
  lock.Unlock();
  EXPECT_EQ(lock.m_pCurTask, nullptr);
  EXPECT_EQ(lock.m_level, 0u);
  EXPECT_EQ(lock.m_FlowCtrl.sm_semaphore_count, 1u);
  // Preemption is back as it was before the unlock.
  EXPECT_EQ(prekernel::main_task()->tc_preemption, NU_PREEMPT);
}

TEST_F(LockTest, OnlyTheHolderMayUnlockTheRecursiveLock) {
  CCriticalSectionEx lock("REC", 0);
  EXPECT_TRUE(Panics([&] { lock.Unlock(); }));  // free

  SetUp();
  lock.Lock();
  prekernel::set_current_task(OtherTask());
  EXPECT_TRUE(Panics([&] { lock.Unlock(); }));
  EXPECT_EQ(lock.m_pCurTask, prekernel::main_task());
  EXPECT_EQ(lock.m_level, 1u);
}

TEST_F(LockTest, BeforeArmingAFailedLockIsNotHeld) {
  CCriticalSectionEx ex("REC", 10);
  prekernel::set_current_task(OtherTask());
  ex.Lock();
  prekernel::set_current_task(prekernel::main_task());
  ThePanic.m_PanicMode = true;
  EXPECT_FALSE(Panics([&] { ex.Lock(); }));
  EXPECT_EQ(ex.m_pCurTask, OtherTask());
  EXPECT_EQ(ex.m_level, 1u);
}

TEST_F(LockTest, AnInterruptRoutineGetsAReportAndNoLock) {
  CCriticalSection lock("ISR", 0);
  lock.Lock();
  prekernel::set_current_task(nullptr);  // interrupt context: may not wait
  EXPECT_FALSE(Panics([&] { lock.Lock(); }));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].code, NU_INVALID_SUSPEND);
}

TEST_F(LockTest, SmartLockHoldsForItsScopeOrUntilUnlock) {
  CCriticalSection lock("SCOPE", 0);
  {
    SmartLock<CCriticalSection> held(&lock);
    EXPECT_EQ(lock.m_FlowCtrl.sm_semaphore_count, 0u);
  }
  EXPECT_EQ(lock.m_FlowCtrl.sm_semaphore_count, 1u);
  SmartLock<CCriticalSection> early(lock);
  early.Unlock();
  EXPECT_EQ(lock.m_FlowCtrl.sm_semaphore_count, 1u);
}

// ---- The collector and counted pointers ----

struct Tracked {
  explicit Tracked(int* deletions) : deletions_(deletions) {}
  ~Tracked() { ++*deletions_; }
  int* deletions_;
};

TEST_F(LockTest, TheLastHolderDeletesTheObject) {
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
}

TEST_F(LockTest, AssigningANewObjectReleasesTheOldOneFirst) {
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
}

TEST_F(LockTest, AnEmptyPointerCannotBeDereferenced) {
  SmartPtr<CCriticalSection> empty;
  EXPECT_TRUE(Panics([&] { empty->Lock(); }));
}

TEST_F(LockTest, ACountBelowOneIsASoftError) {
  int x = 0;
  TheGCEngine.m_rcnt[&x] = 0;
  EXPECT_FALSE(Panics([&] { EXPECT_FALSE(TheGCEngine.RemovePtr(&x)); }));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].code, 900);
  TheGCEngine.m_rcnt.erase(&x);
}

}  // namespace
