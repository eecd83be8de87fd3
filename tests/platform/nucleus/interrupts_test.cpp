// Interrupts: LISRs run in interrupt context where the interrupt is taken, masked interrupts
// wait until unmasked, and nothing in interrupt or HISR context may suspend.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/arm926/cpu.h"
#include "platform/nucleus/nucleus.h"
#include "platform/nucleus/testing/kernel_test.h"

namespace {

using nucleus::testing::KernelTest;
using nucleus::testing::raise_interrupt;

CHAR* name(const char* n) { return const_cast<CHAR*>(n); }

class InterruptTest : public KernelTest {
 protected:
  // For each suspending call: the kernel objects made and `raise` run in a task, with
  // g_current naming the call and g_statuses empty; `check` after each, then a fresh machine.
  template <typename Raise, typename Check>
  void EachSuspendCall(Raise raise, Check check);
};

int g_lisr_runs;
bool g_lisr_in_interrupt;
VOID counting_lisr(INT) {
  ++g_lisr_runs;
  g_lisr_in_interrupt = arm926::in_interrupt() && (arm926::cpsr() & arm926::kPsrI);
}

TEST_F(InterruptTest, MaskedInterruptsWaitUntilUnmasked) {
  struct Case {
    const char* name;
    INT (*mask)(INT);
  };
  const Case cases[] = {
      {"NU_Control_Interrupts", &NU_Control_Interrupts},
      {"NU_Local_Control_Interrupts", &NU_Local_Control_Interrupts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_lisr_runs = 0;
    RunInTask([&] {
      VOID (*old)(INT);
      ASSERT_EQ(NU_Register_LISR(5, &counting_lisr, &old), NU_SUCCESS);
      EXPECT_EQ(c.mask(NU_DISABLE_INTERRUPTS), NU_ENABLE_INTERRUPTS);
      raise_interrupt(5);
      for (int i = 0; i < 1000; ++i) NU_Retrieve_Clock();  // preemption points galore
      NU_Sleep(0);
      EXPECT_EQ(g_lisr_runs, 0);
      EXPECT_EQ(c.mask(NU_ENABLE_INTERRUPTS), NU_DISABLE_INTERRUPTS);
      EXPECT_EQ(g_lisr_runs, 1) << "taken as soon as unmasked";
      EXPECT_TRUE(g_lisr_in_interrupt);
    });
    TearDown();
  }
}

TEST_F(InterruptTest, TheTickWaitsWhileInterruptsAreMasked) {
  RunInTask([&] {
    const UNSIGNED start = NU_Retrieve_Clock();
    NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
    // Five simulated milliseconds of work, in kernel calls that each take a little time.
    const sim::Nanos until = sim::events().now() + 5 * sim::kMilli;
    while (sim::events().now() < until) NU_Retrieve_Clock();
    EXPECT_EQ(NU_Retrieve_Clock(), start);
    NU_Control_Interrupts(NU_ENABLE_INTERRUPTS);
    // The tick source is level-held: one pending tick, counted once.
    EXPECT_EQ(NU_Retrieve_Clock(), start + 1);
  });
}

TEST_F(InterruptTest, RegisteringReturnsThePreviousRoutineAndTellsThePort) {
  static std::vector<std::pair<INT, BOOLEAN>> hook_calls;
  hook_calls.clear();
  RunInTask([&] {
    NU_Set_Vector_Hook([](INT v, BOOLEAN routed) { hook_calls.push_back({v, routed}); });
    VOID (*old)(INT) = &counting_lisr;
    EXPECT_EQ(NU_Register_LISR(9, &counting_lisr, &old), NU_SUCCESS);
    EXPECT_EQ(old, nullptr);
    VOID (*other)(INT) = [](INT) {};
    EXPECT_EQ(NU_Register_LISR(9, other, &old), NU_SUCCESS);
    EXPECT_EQ(old, &counting_lisr);
    EXPECT_EQ(NU_Register_LISR(9, nullptr, &old), NU_SUCCESS);
    EXPECT_EQ(old, other);
    EXPECT_EQ(NU_Register_LISR(9, nullptr, &old), NU_NOT_REGISTERED);
    EXPECT_EQ(NU_Register_LISR(NU_MAX_VECTORS, &counting_lisr, &old), NU_INVALID_VECTOR);
  });
  // Only the first routine and the removal of the last one concern the port.
  EXPECT_EQ(hook_calls, (std::vector<std::pair<INT, BOOLEAN>>{{9, NU_TRUE}, {9, NU_FALSE}}));
}

TEST_F(InterruptTest, AnInterruptWithoutLisrIsASystemError) {
  static INT reported;
  reported = 0;
  RunInTask([&] {
    NU_Set_System_Error_Hook([](INT code) { reported = code; });
    raise_interrupt(12);
    NU_Relinquish();
  });
  EXPECT_EQ(reported, NU_UNHANDLED_INTERRUPT);
  EXPECT_EQ(ERD_Error_Code, NU_UNHANDLED_INTERRUPT);
}

// Every service that may wait, asked to wait where waiting is impossible.
struct Objects {
  NU_SEMAPHORE sem;
  NU_EVENT_GROUP group;
  NU_QUEUE queue;
  UNSIGNED queue_words[8];
  NU_MEMORY_POOL pool;
  uint8_t pool_memory[512];
  NU_PARTITION_POOL partitions;
  uint8_t partition_memory[64];
};
Objects g_obj;

struct SuspendCase {
  const char* name;
  STATUS (*call)(UNSIGNED suspend);
};
const SuspendCase kSuspendCases[] = {
    {"obtain semaphore", [](UNSIGNED s) { return NU_Obtain_Semaphore(&g_obj.sem, s); }},
    {"retrieve events",
     [](UNSIGNED s) {
       UNSIGNED got;
       return NU_Retrieve_Events(&g_obj.group, 1, NU_AND, &got, s);
     }},
    {"receive from queue",
     [](UNSIGNED s) {
       UNSIGNED buf[2], actual;
       return NU_Receive_From_Queue(&g_obj.queue, buf, 2, &actual, s);
     }},
    {"allocate memory",
     [](UNSIGNED s) {
       VOID* p;
       return NU_Allocate_Memory(&g_obj.pool, &p, 500, s);  // more than is free
     }},
    {"allocate partition",
     [](UNSIGNED s) {
       VOID* p;
       NU_Allocate_Partition(&g_obj.partitions, &p, NU_NO_SUSPEND);  // empty the pool
       return NU_Allocate_Partition(&g_obj.partitions, &p, s);
     }},
};

void create_objects() {
  g_obj = Objects{};
  ASSERT_EQ(NU_Create_Semaphore(&g_obj.sem, name("S"), 0, NU_FIFO), NU_SUCCESS);
  ASSERT_EQ(NU_Create_Event_Group(&g_obj.group, name("E")), NU_SUCCESS);
  ASSERT_EQ(NU_Create_Queue(&g_obj.queue, name("Q"), g_obj.queue_words, 8, NU_VARIABLE_SIZE, 2,
                            NU_FIFO), NU_SUCCESS);
  ASSERT_EQ(NU_Create_Memory_Pool(&g_obj.pool, name("M"), g_obj.pool_memory, 512, 16, NU_FIFO),
            NU_SUCCESS);
  ASSERT_EQ(NU_Create_Partition_Pool(&g_obj.partitions, name("P"), g_obj.partition_memory, 64,
                                     40, NU_FIFO), NU_SUCCESS);
}

std::vector<STATUS> g_statuses;
const SuspendCase* g_current;  // the call the interrupt routines make

template <typename Raise, typename Check>
void InterruptTest::EachSuspendCall(Raise raise, Check check) {
  for (const SuspendCase& c : kSuspendCases) {
    SCOPED_TRACE(c.name);
    g_current = &c;
    g_statuses.clear();
    RunInTask([&] {
      create_objects();
      raise();
    });
    check();
    TearDown();
  }
}

TEST_F(InterruptTest, SuspendingFromALisrIsRefused) {
  EachSuspendCall(
      [] {
        VOID (*old)(INT);
        NU_Register_LISR(4, [](INT) {
          g_statuses.push_back(g_current->call(NU_SUSPEND));
          g_statuses.push_back(g_current->call(5));
          g_statuses.push_back(g_current->call(NU_NO_SUSPEND));  // not waiting is fine
        }, &old);
        raise_interrupt(4);
        NU_Relinquish();
      },
      [] {
        ASSERT_EQ(g_statuses.size(), 3u);
        EXPECT_EQ(g_statuses[0], NU_INVALID_SUSPEND);
        EXPECT_EQ(g_statuses[1], NU_INVALID_SUSPEND);
        EXPECT_NE(g_statuses[2], NU_INVALID_SUSPEND);
      });
}

TEST_F(InterruptTest, SuspendingFromAHisrIsRefused) {
  static NU_HISR hisr;
  static uint8_t stack[1024];
  EachSuspendCall(
      [] {
        hisr = NU_HISR{};
        NU_Create_HISR(&hisr, name("H"), [] {
          g_statuses.push_back(g_current->call(NU_SUSPEND));
          EXPECT_EQ(NU_Current_Task_Pointer(), nullptr);
          EXPECT_EQ(NU_Current_HISR_Pointer(), &hisr);
        }, 2, stack, sizeof stack);
        NU_Activate_HISR(&hisr);
      },
      [] { EXPECT_EQ(g_statuses, (std::vector<STATUS>{NU_INVALID_SUSPEND})); });
}

TEST_F(InterruptTest, TheCurrentTaskIsUnknownInInterruptContext) {
  static NU_TASK* seen;
  seen = reinterpret_cast<NU_TASK*>(1);
  NU_TASK* me = nullptr;
  RunInTask([&] {
    me = NU_Current_Task_Pointer();
    VOID (*old)(INT);
    NU_Register_LISR(6, [](INT) { seen = TCC_Current_Task_Pointer(); }, &old);
    raise_interrupt(6);
    NU_Relinquish();
  });
  EXPECT_NE(me, nullptr);
  EXPECT_EQ(seen, nullptr);
}

}  // namespace
