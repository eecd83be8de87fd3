// Event groups, queues and semaphores: what a caller gets back, when waiters wake and in
// which order, and time-outs counted in ticks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/nucleus/nucleus.h"
#include "platform/nucleus/testing/kernel_test.h"

namespace {

using nucleus::testing::KernelTest;
using Log = std::vector<std::string>;

CHAR* name(const char* n) { return const_cast<CHAR*>(n); }

// ---- Event groups ----

class EventTest : public KernelTest {};

TEST_F(EventTest, RetrieveWithoutWaitingByOperation) {
  struct Case {
    const char* name;
    UNSIGNED flags, requested;
    OPTION op;
    STATUS status;
    UNSIGNED retrieved, flags_after;
  };
  const Case cases[] = {
      {"AND, all present", 0x0F, 0x05, NU_AND, NU_SUCCESS, 0x0F, 0x0F},
      {"AND, one missing", 0x01, 0x05, NU_AND, NU_NOT_PRESENT, 0, 0x01},
      {"AND_CONSUME clears only the requested", 0x0F, 0x05, NU_AND_CONSUME, NU_SUCCESS, 0x0F, 0x0A},
      {"OR, one present", 0x04, 0x05, NU_OR, NU_SUCCESS, 0x04, 0x04},
      {"OR, none present", 0x10, 0x05, NU_OR, NU_NOT_PRESENT, 0, 0x10},
      {"OR_CONSUME clears the requested", 0x14, 0x05, NU_OR_CONSUME, NU_SUCCESS, 0x14, 0x10},
      {"bad operation", 0x01, 0x01, 9, NU_INVALID_OPERATION, 0, 0x01},
  };
  RunInTask([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      NU_EVENT_GROUP g{};
      ASSERT_EQ(NU_Create_Event_Group(&g, name("EV")), NU_SUCCESS);
      NU_Set_Events(&g, c.flags, NU_OR);
      UNSIGNED got = 0;
      EXPECT_EQ(NU_Retrieve_Events(&g, c.requested, c.op, &got, NU_NO_SUSPEND), c.status);
      EXPECT_EQ(got, c.retrieved);
      EXPECT_EQ(g.ev_current_events, c.flags_after);
      EXPECT_EQ(NU_Delete_Event_Group(&g), NU_SUCCESS);
    }
  });
}

TEST_F(EventTest, SetWithAndClearsFlags) {
  RunInTask([&] {
    NU_EVENT_GROUP g{};
    NU_Create_Event_Group(&g, name("EV"));
    NU_Set_Events(&g, 0xFF, NU_OR);
    NU_Set_Events(&g, 0x0F, NU_AND);
    EXPECT_EQ(g.ev_current_events, 0x0Fu);
    NU_Delete_Event_Group(&g);
  });
}

// A waiter suspends, then another task sets flags at a known tick (or never).
TEST_F(EventTest, WaitersWakeWhenSatisfiedOrTimeOut) {
  struct Case {
    const char* name;
    UNSIGNED requested;
    OPTION op;
    UNSIGNED suspend;
    std::vector<UNSIGNED> sets;  // one set per tick, from tick 2 on
    STATUS status;
    UNSIGNED woke_after;          // ticks after the wait began
    UNSIGNED flags_after;
  };
  const Case cases[] = {
      {"AND waits for the last bit", 0x3, NU_AND, NU_SUSPEND, {0x1, 0x2}, NU_SUCCESS, 3, 0x3},
      {"OR wakes on the first bit", 0x3, NU_OR_CONSUME, NU_SUSPEND, {0x2, 0x1}, NU_SUCCESS, 2, 0x1},
      {"AND_CONSUME consumes on wake", 0x3, NU_AND_CONSUME, 10, {0x1, 0x6}, NU_SUCCESS, 3, 0x4},
      {"time-out when never satisfied", 0x8, NU_AND, 5, {0x1, 0x2}, NU_TIMEOUT, 5, 0x3},
      {"time-out when only partly satisfied", 0x3, NU_AND, 4, {0x1}, NU_TIMEOUT, 4, 0x1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    STATUS status = -1;
    UNSIGNED waited = 0, tasks_waiting_during = 0;
    static NU_EVENT_GROUP g;
    RunInTask([&] {
      g = NU_EVENT_GROUP{};
      ASSERT_EQ(NU_Create_Event_Group(&g, name("EV")), NU_SUCCESS);
      Spawn("SETTER", 20, [&] {
        NU_Sleep(1);
        tasks_waiting_during = g.ev_tasks_waiting;
        for (UNSIGNED flags : c.sets) {
          NU_Sleep(1);
          NU_Set_Events(&g, flags, NU_OR);
        }
      });
      const UNSIGNED start = NU_Retrieve_Clock();
      UNSIGNED got = 0;
      status = NU_Retrieve_Events(&g, c.requested, c.op, &got, c.suspend);
      waited = NU_Retrieve_Clock() - start;
      NU_Sleep(10);  // let the setter finish
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(waited, c.woke_after);
    EXPECT_EQ(g.ev_current_events, c.flags_after);
    EXPECT_EQ(tasks_waiting_during, 1u);
    EXPECT_EQ(g.ev_tasks_waiting, 0u);
    TearDown();
  }
}

TEST_F(EventTest, OneSetWakesEveryWaiterItSatisfiesInArrivalOrder) {
  Log log;
  static NU_EVENT_GROUP g;
  RunInTask([&] {
    g = NU_EVENT_GROUP{};
    NU_Create_Event_Group(&g, name("EV"));
    for (const char* n : {"W1", "W2", "W3"}) {
      const std::string s = n;
      // W2 consumes bit 0x1, so W3 (which also wants it) stays asleep.
      const OPTION op = s == "W2" ? NU_OR_CONSUME : NU_OR;
      const UNSIGNED want = s == "W1" ? 0x2 : 0x1;
      Spawn(n, 20, [&log, s, op, want] {
        UNSIGNED got;
        if (NU_Retrieve_Events(&g, want, op, &got, 20) == NU_SUCCESS) log.push_back(s);
        else log.push_back(s + " timeout");
      });
    }
    NU_Sleep(1);
    NU_Set_Events(&g, 0x3, NU_OR);
    NU_Sleep(30);
  }, 10);
  EXPECT_EQ(log, (Log{"W1", "W2", "W3 timeout"}));
}

TEST_F(EventTest, DeletingAGroupWakesItsWaiters) {
  STATUS got = -1;
  static NU_EVENT_GROUP g;
  RunInTask([&] {
    g = NU_EVENT_GROUP{};
    NU_Create_Event_Group(&g, name("EV"));
    Spawn("W", 20, [&] {
      UNSIGNED flags;
      got = NU_Retrieve_Events(&g, 1, NU_AND, &flags, NU_SUSPEND);
    });
    NU_Sleep(1);
    EXPECT_EQ(NU_Delete_Event_Group(&g), NU_SUCCESS);
    NU_Sleep(1);
    EXPECT_EQ(NU_Set_Events(&g, 1, NU_OR), NU_INVALID_GROUP);
  }, 10);
  EXPECT_EQ(got, NU_GROUP_DELETED);
}

// ---- Queues ----

class QueueTest : public KernelTest {
 protected:
  static constexpr UNSIGNED kWords = 10;
  NU_QUEUE q{};
  UNSIGNED storage[kWords]{};

  void CreateVariable(UNSIGNED largest = 4, OPTION suspend = NU_FIFO) {
    ASSERT_EQ(NU_Create_Queue(&q, name("QTEST"), storage, kWords, NU_VARIABLE_SIZE, largest,
                              suspend), NU_SUCCESS);
  }
  std::vector<UNSIGNED> Receive(STATUS* status = nullptr, UNSIGNED suspend = NU_NO_SUSPEND) {
    UNSIGNED buf[16];
    UNSIGNED actual = 99;
    const STATUS s = NU_Receive_From_Queue(&q, buf, 16, &actual, suspend);
    if (status) *status = s;
    if (s != NU_SUCCESS) return {};
    return std::vector<UNSIGNED>(buf, buf + actual);
  }
};

TEST_F(QueueTest, VariableMessagesKeepTheirSizesAndFillTheRing) {
  RunInTask([&] {
    CreateVariable();
    UNSIGNED a[] = {1}, b[] = {2, 3, 4}, c[] = {5, 6, 7, 8};
    // Each message takes its words plus one for its size: 2 + 4 + 5 = 11 > 10.
    EXPECT_EQ(NU_Send_To_Queue(&q, a, 1, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(NU_Send_To_Queue(&q, b, 3, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(q.qu_available, 4u);
    EXPECT_EQ(NU_Send_To_Queue(&q, c, 4, NU_NO_SUSPEND), NU_QUEUE_FULL);
    EXPECT_EQ(NU_Send_To_Queue(&q, c, 3, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(q.qu_messages, 3u);
    EXPECT_EQ(Receive(), (std::vector<UNSIGNED>{1}));
    EXPECT_EQ(Receive(), (std::vector<UNSIGNED>{2, 3, 4}));
    // The write position has wrapped to the start of the ring.
    EXPECT_EQ(NU_Send_To_Queue(&q, c, 4, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(Receive(), (std::vector<UNSIGNED>{5, 6, 7}));
    EXPECT_EQ(Receive(), (std::vector<UNSIGNED>{5, 6, 7, 8}));
    STATUS s;
    EXPECT_TRUE(Receive(&s).empty());
    EXPECT_EQ(s, NU_QUEUE_EMPTY);
    EXPECT_EQ(q.qu_available, kWords);
  });
}

TEST_F(QueueTest, SendToFrontOvertakesAndTwoUrgentArriveReversed) {
  RunInTask([&] {
    CreateVariable();
    UNSIGNED m1[] = {1}, u1[] = {10, 11}, u2[] = {20};
    NU_Send_To_Queue(&q, m1, 1, NU_NO_SUSPEND);
    NU_Send_To_Front_Of_Queue(&q, u1, 2, NU_NO_SUSPEND);
    NU_Send_To_Front_Of_Queue(&q, u2, 1, NU_NO_SUSPEND);
    EXPECT_EQ(Receive(), (std::vector<UNSIGNED>{20}));
    EXPECT_EQ(Receive(), (std::vector<UNSIGNED>{10, 11}));
    EXPECT_EQ(Receive(), (std::vector<UNSIGNED>{1}));
  });
}

TEST_F(QueueTest, SizesAreChecked) {
  RunInTask([&] {
    CreateVariable();
    UNSIGNED big[5] = {};
    EXPECT_EQ(NU_Send_To_Queue(&q, big, 5, NU_NO_SUSPEND), NU_INVALID_SIZE);
    EXPECT_EQ(NU_Send_To_Queue(&q, big, 0, NU_NO_SUSPEND), NU_INVALID_SIZE);
    NU_QUEUE fixed{};
    UNSIGNED store[8];
    ASSERT_EQ(NU_Create_Queue(&fixed, name("FIXED"), store, 8, NU_FIXED_SIZE, 2, NU_FIFO),
              NU_SUCCESS);
    EXPECT_EQ(NU_Send_To_Queue(&fixed, big, 1, NU_NO_SUSPEND), NU_INVALID_SIZE);
    EXPECT_EQ(NU_Send_To_Queue(&fixed, big, 2, NU_NO_SUSPEND), NU_SUCCESS);
    UNSIGNED out[2], actual;
    EXPECT_EQ(NU_Receive_From_Queue(&fixed, out, 3, &actual, NU_NO_SUSPEND), NU_INVALID_SIZE);
    EXPECT_EQ(NU_Receive_From_Queue(&fixed, out, 2, &actual, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(actual, 2u);
    // Creating over a live queue is refused, whatever the caller's record says.
    EXPECT_EQ(NU_Create_Queue(&fixed, name("AGAIN"), store, 8, NU_FIXED_SIZE, 2, NU_FIFO),
              NU_INVALID_QUEUE);
    EXPECT_EQ(fixed.qu_id, QU_QUEUE_ID);
    NU_Delete_Queue(&fixed);
    EXPECT_EQ(fixed.qu_id, 0u);
  });
}

TEST_F(QueueTest, ALongMessageIsCutToTheReceiversBuffer) {
  RunInTask([&] {
    CreateVariable();
    UNSIGNED m[] = {1, 2, 3, 4};
    NU_Send_To_Queue(&q, m, 4, NU_NO_SUSPEND);
    UNSIGNED buf[3] = {};
    UNSIGNED guard = 0xDEADBEEF;
    UNSIGNED actual = 0;
    EXPECT_EQ(NU_Receive_From_Queue(&q, buf, 2, &actual, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(actual, 2u);
    EXPECT_EQ(buf[2], 0u) << "the receiver's buffer was overrun";
    EXPECT_EQ(guard, 0xDEADBEEF);
  });
}

TEST_F(QueueTest, ReceiverWaitsAndGetsTheActualSize) {
  std::vector<UNSIGNED> got;
  UNSIGNED waited = 0;
  RunInTask([&] {
    CreateVariable();
    Spawn("SENDER", 20, [&] {
      NU_Sleep(3);
      UNSIGNED m[] = {7, 8, 9};
      EXPECT_EQ(NU_Send_To_Queue(&q, m, 3, NU_NO_SUSPEND), NU_SUCCESS);
    });
    const UNSIGNED start = NU_Retrieve_Clock();
    STATUS s;
    got = Receive(&s, NU_SUSPEND);
    waited = NU_Retrieve_Clock() - start;
    EXPECT_EQ(s, NU_SUCCESS);
    EXPECT_EQ(q.qu_messages, 0u) << "the message went straight to the waiting receiver";
  }, 10);
  EXPECT_EQ(got, (std::vector<UNSIGNED>{7, 8, 9}));
  EXPECT_EQ(waited, 3u);
}

TEST_F(QueueTest, TimeOutsOnEmptyAndFullQueues) {
  RunInTask([&] {
    CreateVariable();
    UNSIGNED start = NU_Retrieve_Clock();
    STATUS s;
    Receive(&s, 6);
    EXPECT_EQ(s, NU_TIMEOUT);
    EXPECT_EQ(NU_Retrieve_Clock() - start, 6u);

    UNSIGNED m[] = {1, 2, 3, 4};
    NU_Send_To_Queue(&q, m, 4, NU_NO_SUSPEND);
    NU_Send_To_Queue(&q, m, 4, NU_NO_SUSPEND);  // 2 x 5 words: full
    start = NU_Retrieve_Clock();
    EXPECT_EQ(NU_Send_To_Queue(&q, m, 4, 9), NU_TIMEOUT);
    EXPECT_EQ(NU_Retrieve_Clock() - start, 9u);
    EXPECT_EQ(q.qu_messages, 2u);
    EXPECT_EQ(q.qu_tasks_waiting, 0u);
  });
}

TEST_F(QueueTest, AWaitingSenderGetsInWhenRoomIsMade) {
  Log log;
  RunInTask([&] {
    CreateVariable();
    UNSIGNED m[] = {1, 2, 3, 4};
    NU_Send_To_Queue(&q, m, 4, NU_NO_SUSPEND);
    NU_Send_To_Queue(&q, m, 4, NU_NO_SUSPEND);  // full
    Spawn("SENDER", 20, [&] {
      UNSIGNED n[] = {5, 6, 7, 8};
      EXPECT_EQ(NU_Send_To_Queue(&q, n, 4, NU_SUSPEND), NU_SUCCESS);
      log.push_back("sent");
    });
    NU_Sleep(2);
    EXPECT_EQ(q.qu_tasks_waiting, 1u);
    log.push_back("receive");
    EXPECT_EQ(Receive(), (std::vector<UNSIGNED>{1, 2, 3, 4}));
    log.push_back("received");
    NU_Sleep(1);
    EXPECT_EQ(Receive(), (std::vector<UNSIGNED>{1, 2, 3, 4}));
    EXPECT_EQ(Receive(), (std::vector<UNSIGNED>{5, 6, 7, 8}));
  }, 10);
  EXPECT_EQ(log, (Log{"receive", "received", "sent"}));
}

TEST_F(QueueTest, BroadcastReachesEveryWaitingReceiver) {
  std::vector<std::vector<UNSIGNED>> got(3);
  RunInTask([&] {
    CreateVariable();
    for (int i = 0; i < 3; ++i) {
      const char n[3] = {'R', static_cast<char>('0' + i), 0};
      Spawn(n, 20, [&, i] { got[i] = Receive(nullptr, NU_SUSPEND); });
    }
    NU_Sleep(1);
    EXPECT_EQ(q.qu_tasks_waiting, 3u);
    UNSIGNED m[] = {42, 43};
    EXPECT_EQ(NU_Broadcast_To_Queue(&q, m, 2, NU_NO_SUSPEND), NU_SUCCESS);
    NU_Sleep(1);
    EXPECT_EQ(q.qu_messages, 0u);
    // Without receivers waiting a broadcast is an ordinary send.
    EXPECT_EQ(NU_Broadcast_To_Queue(&q, m, 2, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(q.qu_messages, 1u);
  }, 30);
  for (const auto& g : got) EXPECT_EQ(g, (std::vector<UNSIGNED>{42, 43}));
}

TEST_F(QueueTest, ResetAndDeleteWakeTheWaiters) {
  STATUS first = -1, second = -1;
  RunInTask([&] {
    CreateVariable();
    Spawn("R1", 20, [&] { Receive(&first, NU_SUSPEND); });
    NU_Sleep(1);
    EXPECT_EQ(NU_Reset_Queue(&q), NU_SUCCESS);
    Spawn("R2", 20, [&] { Receive(&second, NU_SUSPEND); });
    NU_Sleep(1);
    EXPECT_EQ(NU_Delete_Queue(&q), NU_SUCCESS);
    NU_Sleep(1);
  }, 30);
  EXPECT_EQ(first, NU_QUEUE_RESET);
  EXPECT_EQ(second, NU_QUEUE_DELETED);
}

TEST_F(QueueTest, InformationAndPointerList) {
  RunInTask([&] {
    CreateVariable(4, NU_PRIORITY);
    UNSIGNED m[] = {1, 2};
    NU_Send_To_Queue(&q, m, 2, NU_NO_SUSPEND);
    CHAR qname[NU_MAX_NAME];
    VOID* start;
    UNSIGNED size, available, messages, msize, waiting;
    OPTION type, suspend;
    NU_TASK* first;
    ASSERT_EQ(NU_Queue_Information(&q, qname, &start, &size, &available, &messages, &type, &msize,
                                   &suspend, &waiting, &first), NU_SUCCESS);
    EXPECT_EQ(std::string(qname, 5), "QTEST");
    EXPECT_EQ(start, static_cast<VOID*>(storage));
    EXPECT_EQ(size, kWords);
    EXPECT_EQ(available, kWords - 3);
    EXPECT_EQ(messages, 1u);
    EXPECT_EQ(type, NU_VARIABLE_SIZE);
    EXPECT_EQ(msize, 4u);
    EXPECT_EQ(suspend, NU_PRIORITY);
    EXPECT_EQ(waiting, 0u);
    EXPECT_EQ(first, nullptr);
    NU_QUEUE* list[4] = {};
    EXPECT_EQ(NU_Established_Queues(), 1u);
    EXPECT_EQ(NU_Queue_Pointers(list, 4), 1u);
    EXPECT_EQ(list[0], &q);
  });
}

// ---- Semaphores ----

class SemaphoreTest : public KernelTest {};

TEST_F(SemaphoreTest, WaitersAreServedInArrivalOrPriorityOrder) {
  struct Case {
    const char* name;
    OPTION suspend;
    Log order;
  };
  const Case cases[] = {
      {"FIFO", NU_FIFO, {"P30", "P10", "P20"}},
      {"PRIORITY", NU_PRIORITY, {"P10", "P20", "P30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    static NU_SEMAPHORE s;
    RunInTask([&] {
      s = NU_SEMAPHORE{};
      ASSERT_EQ(NU_Create_Semaphore(&s, name("SEM"), 0, c.suspend), NU_SUCCESS);
      // They queue up in the order P30, P10, P20.
      for (auto [n, p] : {std::pair{"P30", 30}, std::pair{"P10", 10}, std::pair{"P20", 20}}) {
        const std::string label = n;
        Spawn(n, static_cast<OPTION>(p), [&log, label] {
          if (NU_Obtain_Semaphore(&s, NU_SUSPEND) == NU_SUCCESS) log.push_back(label);
        });
        NU_Sleep(1);
      }
      EXPECT_EQ(s.sm_tasks_waiting, 3u);
      for (int i = 0; i < 3; ++i) {
        NU_Release_Semaphore(&s);
        NU_Sleep(1);
      }
      EXPECT_EQ(s.sm_semaphore_count, 0u);
    }, 5);
    EXPECT_EQ(log, c.order);
    TearDown();
  }
}

TEST_F(SemaphoreTest, CountsTimeOutsAndReset) {
  RunInTask([&] {
    NU_SEMAPHORE s{};
    ASSERT_EQ(NU_Create_Semaphore(&s, name("SEM"), 2, NU_FIFO), NU_SUCCESS);
    EXPECT_EQ(NU_Obtain_Semaphore(&s, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(NU_Obtain_Semaphore(&s, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(NU_Obtain_Semaphore(&s, NU_NO_SUSPEND), NU_UNAVAILABLE);
    const UNSIGNED start = NU_Retrieve_Clock();
    EXPECT_EQ(NU_Obtain_Semaphore(&s, 12), NU_TIMEOUT);
    EXPECT_EQ(NU_Retrieve_Clock() - start, 12u);
    EXPECT_EQ(s.sm_tasks_waiting, 0u);

    STATUS waiter = -1;
    Spawn("W", 5, [&] { waiter = NU_Obtain_Semaphore(&s, NU_SUSPEND); });
    EXPECT_EQ(NU_Reset_Semaphore(&s, 1), NU_SUCCESS);
    EXPECT_EQ(waiter, NU_SEMAPHORE_RESET);
    EXPECT_EQ(s.sm_semaphore_count, 1u);
    EXPECT_EQ(NU_Delete_Semaphore(&s), NU_SUCCESS);
    EXPECT_EQ(NU_Obtain_Semaphore(&s, NU_NO_SUSPEND), NU_INVALID_SEMAPHORE);
  }, 10);
}

TEST_F(SemaphoreTest, AReleaseGoesToTheWaiterNotTheCount) {
  RunInTask([&] {
    NU_SEMAPHORE s{};
    NU_Create_Semaphore(&s, name("SEM"), 0, NU_FIFO);
    bool got = false;
    Spawn("W", 20, [&] { got = NU_Obtain_Semaphore(&s, NU_SUSPEND) == NU_SUCCESS; });
    NU_Sleep(1);
    NU_Release_Semaphore(&s);
    EXPECT_EQ(s.sm_semaphore_count, 0u);
    EXPECT_EQ(NU_Obtain_Semaphore(&s, NU_NO_SUSPEND), NU_UNAVAILABLE);
    NU_Sleep(1);
    EXPECT_TRUE(got);
    NU_Delete_Semaphore(&s);
  }, 10);
}

}  // namespace
