// The OS adaptation layer on the kernel: the lock's two modes, the per-task error number, the
// task identity and the pool. Time stamps are in time_test.cpp.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/OAL/qnv5_oal.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/testing/kernel_test.h"
#include "panic_arming.h"

namespace {

using nucleus::testing::KernelTest;

// Arms the panic service for the test (assertions act, the lock waits without limit) or
// leaves it disarmed as before start-up armed it.
class Oal : public KernelTest {
 protected:
  void TearDown() override {
    qnv5_sm_reset();
    qnv5_memory_reset();
    qnv5test::arm_panic(false);
    KernelTest::TearDown();
  }
  static void arm(bool armed) { qnv5test::arm_panic(armed); }
};

TEST_F(Oal, ArmedTheLockWaitsForItsHolderHoweverLong) {
  arm(true);
  RunInTask([&] {
    ASSERT_EQ(qnv5_sm_init(), 0);
    EXPECT_EQ(qnv5_sm_init(), QNV5_EPROG);
    ASSERT_EQ(qnv5_sm_lock(), 0);
    UNSIGNED got_it = 0;
    Spawn("WAITER", 5, [&] {
      qnv5_sm_lock();
      got_it = Ticks();
      qnv5_sm_unlock();
    });
    NU_Sleep(5000);
    EXPECT_EQ(got_it, 0u);
    const UNSIGNED released = Ticks();
    ASSERT_EQ(qnv5_sm_unlock(), 0);
    NU_Sleep(1);
    EXPECT_EQ(got_it, released);
  });
}

// Before the panic service is armed a wait gives up after 2000 ticks and goes on. The waiter
// then holds no semaphore, and the releases that follow must not leave the lock open to two
// tasks at once.
TEST_F(Oal, DisarmedAWaitGivesUpAfter2000TicksAndTheLockStaysExclusive) {
  arm(false);
  RunInTask([&] {
    ASSERT_EQ(qnv5_sm_init(), 0);
    ASSERT_EQ(qnv5_sm_lock(), 0);
    const UNSIGNED start = Ticks();
    UNSIGNED went_on = 0;
    Spawn("LATE", 5, [&] {
      EXPECT_EQ(qnv5_sm_lock(), 0);
      went_on = Ticks();
      EXPECT_EQ(qnv5_sm_unlock(), 0);
    });
    NU_Sleep(3000);
    EXPECT_EQ(went_on, start + 2000);
    EXPECT_EQ(qnv5_sm_unlock(), 0);

    // One holder at a time still: a second task waits for the first.
    std::vector<std::string> order;
    ASSERT_EQ(qnv5_sm_lock(), 0);
    Spawn("SECOND", 5, [&] {
      qnv5_sm_lock();
      order.push_back("second in");
      qnv5_sm_unlock();
    });
    NU_Sleep(100);
    order.push_back("first out");
    qnv5_sm_unlock();
    NU_Sleep(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first out", "second in"}));
    EXPECT_EQ(smFILE.stSemaphore.sm_semaphore_count, 1u);
  });
}

// The paged window asks whether the faulting task holds "TFIL" itself: only the holder that
// the kernel granted the lock to does, and only until it gives it back.
TEST_F(Oal, OnlyTheHolderOfTheLockIsToldItHoldsIt) {
  arm(false);
  RunInTask([&] {
    ASSERT_EQ(qnv5_sm_init(), 0);
    EXPECT_FALSE(qnv5_sm_lock_held());
    ASSERT_EQ(qnv5_sm_lock(), 0);
    EXPECT_TRUE(qnv5_sm_lock_held());
    bool other_held = true, late_held = true;
    Spawn("OTHER", 5, [&] { other_held = qnv5_sm_lock_held(); });
    // A wait that gives up after 2000 ticks goes on without the lock: it does not hold it.
    Spawn("LATE", 5, [&] {
      qnv5_sm_lock();
      late_held = qnv5_sm_lock_held();
      qnv5_sm_unlock();
    });
    NU_Sleep(3000);
    EXPECT_FALSE(other_held);
    EXPECT_FALSE(late_held);
    EXPECT_TRUE(qnv5_sm_lock_held());
    ASSERT_EQ(qnv5_sm_unlock(), 0);
    EXPECT_FALSE(qnv5_sm_lock_held());
  });
}

// The flash's block calls lock before the file system starts: the first lock makes "TFIL",
// and the file system's start-up then keeps it.
TEST_F(Oal, TheFirstLockBeforeStartUpCreatesTheFileLock) {
  arm(true);
  RunInTask([&] {
    ASSERT_EQ(qnv5_sm_lock(), 0);
    EXPECT_EQ(smFILE.stSemaphore.sm_id, SM_SEMAPHORE_ID);
    EXPECT_STREQ(smFILE.stSemaphore.sm_name, "TFIL");
    bool waited = true;
    Spawn("OTHER", 5, [&] {
      qnv5_sm_lock();
      waited = false;
      qnv5_sm_unlock();
    });
    NU_Sleep(10);
    EXPECT_TRUE(waited);  // it already excludes
    EXPECT_EQ(qnv5_sm_unlock(), 0);
    NU_Sleep(1);
    EXPECT_FALSE(waited);
    EXPECT_EQ(qnv5_sm_lock_dir(), 0);  // no directory handles yet: nothing to guard
    EXPECT_EQ(qnv5_sm_unlock_dir(), 0);
    EXPECT_EQ(qnv5_sm_init(), 0);
    EXPECT_EQ(smFILE.stSemaphore.sm_semaphore_count, 1u);
  });
}

TEST_F(Oal, ResetDeletesBothAndInitCreatesThemAgain) {
  RunInTask([&] {
    ASSERT_EQ(qnv5_sm_init(), 0);
    EXPECT_EQ(smFILE.stSemaphore.sm_id, SM_SEMAPHORE_ID);
    EXPECT_STREQ(smDIR.stSemaphore.sm_name, "TDIR");
    ASSERT_EQ(qnv5_sm_reset(), 0);
    EXPECT_NE(smFILE.stSemaphore.sm_id, SM_SEMAPHORE_ID);
    EXPECT_EQ(qnv5_sm_init(), 0);
  });
}

TEST_F(Oal, EachTaskKeepsItsOwnErrorNumber) {
  RunInTask([&] {
    t_int32 other_saw = 1;
    qnv5_err_set_errno(QNV5_EIO);
    Spawn("OTHER", 5, [&] {
      qnv5_err_set_errno(QNV5_EBUSY);
      other_saw = qnv5_err_get_errno();
    });
    NU_Sleep(1);
    EXPECT_EQ(other_saw, QNV5_EBUSY);
    EXPECT_EQ(qnv5_err_get_errno(), QNV5_EIO);
    EXPECT_FALSE(NU_IS_SUPERVISOR_MODE());  // back in user mode after the store
  });
}

TEST_F(Oal, OutsideATaskThereIsNoErrorNumberAndNoTask) {
  t_int32 read_back = 1, id_result = 0;
  void* id = nullptr;
  Boot([&] {
    qnv5_err_set_errno(QNV5_EIO);
    read_back = qnv5_err_get_errno();
    id_result = qnv5_get_task_id(&id);
  });
  nucleus::machine::run_for(sim::kMilli);
  EXPECT_EQ(read_back, 0);
  EXPECT_EQ(id_result, QNV5_ENOENT);
}

TEST_F(Oal, TaskIdentity) {
  RunInTask([&] {
    void* id = nullptr;
    EXPECT_EQ(qnv5_get_task_id(&id), 0);
    EXPECT_EQ(id, NU_Current_Task_Pointer());
    EXPECT_EQ(qnv5_get_task_id(nullptr), QNV5_EINVALID);
  });
}

TEST_F(Oal, ThePoolAndItsAddressRange) {
  RunInTask([&] {
    EXPECT_EQ(qnv5_memory_alloc(64), nullptr);  // no pool yet
    ASSERT_EQ(qnv5_memory_init(), 0);
    EXPECT_EQ(qnv5_memory_init(), QNV5_EINIT_ALREADY);
    void* block = qnv5_memory_alloc(1000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(qnv5_is_valid_addr(block, 1000), 1);
    qnv5_memory_free(block);
    EXPECT_EQ(qnv5_memory_alloc(QNV5_MEM_SIZE), nullptr);  // never waits

    const auto* last_word = U32_TO_PTR(const void*, QNV5_MEM_ADDRESS + QNV5_MEM_SIZE - 4);
    EXPECT_EQ(qnv5_is_valid_addr(last_word, 4), 1);
    EXPECT_EQ(qnv5_is_valid_addr(last_word, 5), 0);  // one byte past the pool
    EXPECT_EQ(qnv5_is_valid_addr(U32_TO_PTR(const void*, QNV5_MEM_ADDRESS + 1), 4), 0);
    EXPECT_EQ(qnv5_is_valid_addr(U32_TO_PTR(const void*, QNV5_MEM_ADDRESS - 4), 4), 0);
    EXPECT_EQ(qnv5_is_valid_addr(nullptr, 4), 0);
  });
}

TEST(OalConsole, DiscardsAndAnswersNo) {
  char line[] = "yes\n";
  EXPECT_EQ(qnv5_gets(line), 3);
  EXPECT_STREQ(line, "yes");
  EXPECT_EQ(qnv5_get_char(), 0);
  _qnv5_printf("%s", std::string(5000, 'x').c_str());  // longer than its buffer: cut, no harm
}

}  // namespace
