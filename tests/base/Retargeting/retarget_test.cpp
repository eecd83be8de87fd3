// The runtime library's hooks: no files of its own, output to the debug UART, the clock and
// time sources, where its heap is, and its locks.

#include "base/Retargeting/retarget.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/base/board_fixture.h"

namespace {

using boot_test::BoardTest;

TEST(RuntimeHooks, TheLibraryHasNoFilesOfItsOwn) {
  unsigned char buf[4] = {};
  EXPECT_EQ(_sys_open("/a/file.txt", 0), -1);
  EXPECT_EQ(_sys_close(3), -1);
  EXPECT_EQ(_sys_read(3, buf, sizeof buf, 0), -1);
  EXPECT_EQ(_sys_write(3, buf, sizeof buf, 0), -1);
  EXPECT_EQ(_sys_flen(3), -1);
  EXPECT_EQ(_sys_seek(3, 0), -1);
  EXPECT_EQ(_sys_istty(3), -1);
  EXPECT_EQ(_sys_ensure(3), 0);
}

TEST(RuntimeHooks, TheHeapIsTheFiveMegabyteRegion) {
  const __initial_stackheap r = __user_initial_stackheap();
  EXPECT_EQ(r.heap_base, 0x04300000u);
  EXPECT_EQ(r.heap_limit, 0x04800000u);
  EXPECT_EQ(r.stack_base - r.stack_limit, static_cast<UINT32>(INT_SYSTEM_STACK_SIZE));
}

class RuntimeHooksTest : public BoardTest {};

TEST_F(RuntimeHooksTest, StreamOutputGoesToTheUartOnly) {
  RunBoardTask(&BoardTest::OpenDebugPort, [] {
    EXPECT_EQ(Retargeting::fputc('o', stdout), 'o');
    EXPECT_EQ(Retargeting::fputc(0x14B, stdout), 0x14B);  // the low eight bits: 'K'
    NU_Sleep(5);
  });
  EXPECT_EQ(Uart0Text(), "oK");
  EXPECT_TRUE(boot_test::HistoryTexts().empty());
}

TEST_F(RuntimeHooksTest, ClockAndTimeCountFromTheKernelTicks) {
  RunBoardTask(nullptr, [] {
    _clock_init();
    NU_Sleep(3000);
    EXPECT_EQ(Retargeting::clock(), 3);
    time_t stored = 0;
    const time_t now = Retargeting::time(&stored);
    EXPECT_EQ(stored, now);
    EXPECT_EQ(Retargeting::time(nullptr), now);
  });
}

// One case on purpose: the lock table is the runtime's, handed out once per program.
TEST_F(RuntimeHooksTest, LibraryLocks) {
  std::string order;
  RunBoardTask(nullptr, [&] {
    mutex a = nullptr, b = nullptr;
    ASSERT_EQ(_mutex_initialize(&a), 1);
    ASSERT_EQ(_mutex_initialize(&b), 1);
    EXPECT_EQ(*a, 1u);
    // Before the locks are started the words are simply marked.
    _mutex_acquire(&a);
    EXPECT_EQ(*a, 0u);
    _mutex_release(&a);
    EXPECT_EQ(*a, 1u);
    // The table has ten words; past them there is nothing to hand out.
    mutex rest = nullptr;
    for (int i = 2; i < 10; ++i) EXPECT_EQ(_mutex_initialize(&rest), 1) << i;
    EXPECT_EQ(_mutex_initialize(&rest), 0);

    ThePanic.Create();
    InitMutex();
    _mutex_acquire(&b);
    Spawn("WAITER", 5, [&] {
      _mutex_acquire(&b);  // taken: polls once a tick
      order += "waiter got it at " + std::to_string(NU_Retrieve_Clock()) + ";";
      _mutex_release(&b);
    });
    NU_Sleep(3);
    const UNSIGNED released_at = NU_Retrieve_Clock();
    order += "released at " + std::to_string(released_at) + ";";
    _mutex_release(&b);
    NU_Sleep(3);
    EXPECT_EQ(order, "released at " + std::to_string(released_at) + ";waiter got it at " +
                         std::to_string(released_at + 1) + ";");
  });
}

}  // namespace
