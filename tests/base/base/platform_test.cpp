// The platform tables: names as the tables and the kernel keep them, task slots going in and
// out of use, the slots without a task, queues from the system pool, and caller-owned HISRs.

#include "base/platform.h"
#include "base/memory_pool.h"
#include "base/virtual_memory.h"
#include "base/system_label.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/base/board_fixture.h"

namespace {

using boot_test::BoardTest;

// The table's own start-up: the system pool and the lock "PLAT".
void PlatformUp() {
  boot_test::OpenHistory();
  SystemMemory_Init();
  testsupport::PagedMemoryUp();  // task stacks and control blocks
  ThePlatform.Create();
  TheSystemLabel.Init();
}

class PlatformTest : public BoardTest {};

TEST(PlatformTables, LongNamesAreKeptCutToNineCharacters) {
  InstallTaskTable();  // the start-up's table, handed over as the start-up does
  struct TaskCase {
    Tasks id;
    const char* name;
  };
  const TaskCase tasks[] = {
      {T_SRL_KEY_SRV, "T_SRL_KEY"}, {T_MOVEVHandler, "T_MOVEVHa"}, {T_MSG_ROUTER, "T_MSG_ROU"},
      {T_WATCH_CARD, "T_WATCH_C"},  {T_MUSICENGINE, "T_MUSICEN"},  {T_PCM_PLAYER, "T_PCM_PLA"},
      {T_UMS_MTP, "T_UMS_MTP"},     {T_TXT, "T_TXT"},     {T_WRG, ""},
  };
  for (const TaskCase& c : tasks) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(GetSysInfoPtr(c.id)->name, c.name);
  }
  struct QueueCase {
    Queues id;
    const char* name;
  };
  const QueueCase queues[] = {
      {Q_EVHANDLER, "Q_EVHANDL"}, {Q_FSDB_QUERY, "Q_FSDB_QU"}, {Q_FSDB_RESULT, "Q_FSDB_RE"},
      {Q_SYNCQUEUE, "Q_SYNCQUE"}, {Q_VCLIPTASK, "Q_VCLIPTA"},  {Q_TAT, "Q_TAT"},
  };
  for (const QueueCase& c : queues) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(GetQueueInfoPtr(c.id)->qname, c.name);
  }
}

TEST_F(PlatformTest, ATaskSlotIsCreatedOnceAndOwnsAnEventGroupOfItsName) {
  RunBoardTask(&PlatformUp, [] {
    SYSINFO* slot = ThePlatform.CreateTask(T_SRL_KEY_SRV, 0);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->pTask, nullptr);
    NU_TASK* task = slot->pTask;
    EXPECT_EQ(std::string(task->tc_name, 8), "T_SRL_KE");  // the kernel keeps eight
    EXPECT_EQ(task->tc_status, NU_PURE_SUSPEND) << "start flag 0 leaves it suspended";
    EXPECT_EQ(task->tc_priority, 100);
    EXPECT_EQ(task->tc_time_slice, 10u);
    EXPECT_EQ(std::string(slot->evGrp.ev_name, 8), "T_SRL_KE");
    EXPECT_EQ(NU_Set_Events(&slot->evGrp, 0x4, NU_OR), NU_SUCCESS);

    EXPECT_EQ(ThePlatform.CreateTask(T_SRL_KEY_SRV, 1), nullptr);
    EXPECT_EQ(slot->pTask, task) << "the running task is left as it was";
    EXPECT_EQ(task->tc_status, NU_PURE_SUSPEND);

    ThePlatform.DeleteTask(T_SRL_KEY_SRV);
    EXPECT_EQ(slot->stack_address, nullptr);
    EXPECT_EQ(slot->pTask, nullptr);
    EXPECT_NE(ThePlatform.CreateTask(T_SRL_KEY_SRV, 1), nullptr) << "the slot is free again";
  });
}

// A test machine installs the table again, as the start-up's base hooks do, after tasks of its
// own may already run: their slots stay theirs.
TEST_F(PlatformTest, InstallingTheTableAgainLeavesARunningTaskItsSlot) {
  RunBoardTask(&PlatformUp, [] {
    SYSINFO* slot = ThePlatform.CreateTask(T_SRL_KEY_SRV, 0);
    ASSERT_NE(slot, nullptr);
    NU_TASK* task = slot->pTask;
    VOID* stack = slot->stack_address;
    ASSERT_EQ(NU_Set_Events(&slot->evGrp, 0x4, NU_OR), NU_SUCCESS);

    InstallTaskTable();
    EXPECT_EQ(slot->pTask, task);
    EXPECT_EQ(slot->stack_address, stack);
    EXPECT_EQ(slot->evGrp.ev_current_events, 0x4u);
    EXPECT_STREQ(slot->name, "T_SRL_KEY");
    EXPECT_EQ(ThePlatform.CreateTask(T_SRL_KEY_SRV, 1), nullptr) << "still in use";
    ThePlatform.DeleteTask(T_SRL_KEY_SRV);
    EXPECT_EQ(slot->stack_address, nullptr);
  });
}

TEST_F(PlatformTest, SlotsWithoutATaskAreTurnedDownWithoutStoppingTheSystem) {
  RunBoardTask(&PlatformUp, [] {
    ThePanic.Create();  // armed: a kernel refusal here would stop the system
    for (Tasks id : {T_PM_TEST, T_WRG, T_WRG_DISPATCHER, T_WRG_CASTER}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(ThePlatform.CreateTask(id, 1), nullptr);
      EXPECT_EQ(GetSysInfoPtr(id)->stack_address, nullptr);
    }
    EXPECT_NE(ThePlatform.CreateTask(T_SLEEP, 1), nullptr) << "the system goes on";
  });
}

TEST_F(PlatformTest, DeletingAFreeSlotIsReportedAndKeepsTheCallersTimeSlice) {
  RunBoardTask(&PlatformUp, [] {
    NU_TASK* self = NU_Current_Task_Pointer();
    NU_Change_Time_Slice(self, 7);
    ThePlatform.DeleteTask(T_CAMERA);
    EXPECT_EQ(boot_test::Reports().size(), 1u);
    EXPECT_EQ(self->tc_time_slice, 7u);
  });
}

bool g_self_delete_returned = false;

VOID DeletesItsOwnSlot(UNSIGNED, VOID*) {
  ThePlatform.DeleteTask(T_CAMERA);
  g_self_delete_returned = true;
}

TEST_F(PlatformTest, ATaskCannotDeleteItsOwnSlot) {
  g_self_delete_returned = false;
  RunBoardTask(&PlatformUp, [] {
    gDebugMask |= KCOMMON;
    GetSysInfoPtr(T_CAMERA)->task_entry = DeletesItsOwnSlot;
    SYSINFO* slot = ThePlatform.CreateTask(T_CAMERA, 1);
    ASSERT_NE(slot, nullptr);
    NU_Sleep(1);  // the camera slot's task runs, and is refused
    EXPECT_TRUE(g_self_delete_returned);
    EXPECT_NE(slot->stack_address, nullptr) << "the slot is still in use";
  });
  bool said = false;
  for (const std::string& t : boot_test::HistoryTexts()) {
    said = said || t == "[DeleteTask]  Can't suicide\r\n";
  }
  EXPECT_TRUE(said);
}

// Stack and control block lie in the paged window, locked in RAM; the control block is the
// kernel's to write, and a write from the task's own code is a memory fault.
TEST_F(PlatformTest, ATasksControlBlockIsLockedInAndReadOnlyToUserCode) {
  RunBoardTask(&PlatformUp, [] {
    SYSINFO* slot = ThePlatform.CreateTask(T_CAMERA, 0);
    ASSERT_NE(slot, nullptr);
    const UINT32 block = PTR_TO_U32(slot->pTask);
    EXPECT_GE(block, 0x50000000u);
    EXPECT_LT(block, 0x52C00000u);
    EXPECT_EQ(VirtualMemoryPool.GetAccessType(block), A_READ);
    const std::list<UINT32>& locked = TheVirtualMemoryManager.First()->m_lLockAddr;
    EXPECT_NE(std::find(locked.begin(), locked.end(), block), locked.end());
    EXPECT_NE(std::find(locked.begin(), locked.end(), PTR_TO_U32(slot->stack_address)),
              locked.end());
    NU_Resume_Task(slot->pTask);  // the kernel writes it; nothing faults
    ThePanic.m_PanicMode = FALSE;
    *U32_TO_PTR(volatile UNSIGNED*, PTR_TO_U32(&slot->pTask->tc_app_reserved_1)) = 1;
    ADD_FAILURE() << "user code wrote the control block";
  });
  EXPECT_TRUE(boot_test::Halted());
  bool named = false;
  for (const std::string& t : boot_test::HistoryTexts()) {
    named = named || t == "[MMU] Exception :: Sources: Permission (Page)\r\n";
  }
  EXPECT_TRUE(named);
}

TEST_F(PlatformTest, QueuesComeFromTheSystemPoolAndGoBackToIt) {
  RunBoardTask(&PlatformUp, [] {
    const UNSIGNED available = gSYS_MemoryPool.dm_available;
    QUEINFO* q = CreateQueue(Q_FSDB_QUERY);
    ASSERT_NE(q->stack_address, nullptr);
    EXPECT_EQ(std::string(q->queue.qu_name, 8), "Q_FSDB_Q");
    EXPECT_EQ(q->queue.qu_queue_size, 1024u);
    EXPECT_EQ(q->queue.qu_message_size, 8u);
    EXPECT_EQ(q->queue.qu_fixed_size, NU_FALSE);
    EXPECT_LT(gSYS_MemoryPool.dm_available, available - 4096);

    UNSIGNED message[3] = {1, 2, 3};
    EXPECT_EQ(NU_Send_To_Queue(&q->queue, message, 3, NU_NO_SUSPEND), NU_SUCCESS);
    DeleteQueue(Q_FSDB_QUERY);
    EXPECT_EQ(gSYS_MemoryPool.dm_available, available);
  });
}

VOID HisrEntry() {}

TEST_F(PlatformTest, AHisrRecordIsFilledOnceCreatedAndResetWhenDeleted) {
  RunBoardTask(&PlatformUp, [] {
    tHISRInfo info{};
    SetHisrInfo(&info, HisrEntry, "UART0_RECEIVE", 1, 1024);
    EXPECT_STREQ(info.szName, "UART0_R");
    EXPECT_EQ(info.pStack, nullptr);
    ASSERT_TRUE(CreateHisr(&info));
    EXPECT_TRUE(info.bCreated);
    EXPECT_NE(info.pStack, nullptr);

    SetHisrInfo(&info, nullptr, "OTHER", 0, 2048);  // refused: the record is live
    EXPECT_STREQ(info.szName, "UART0_R");
    EXPECT_EQ(info.u32StackSize, 1024u);
    EXPECT_EQ(NU_Activate_HISR(&info.hHandle), NU_SUCCESS);

    EXPECT_EQ(ThePlatform.DeleteHisr(&info), 1);
    EXPECT_FALSE(info.bCreated);
    EXPECT_EQ(info.priority, 2);
    EXPECT_EQ(info.szName[0], '\0');
    EXPECT_EQ(ThePlatform.DeleteHisr(&info), 0) << "a record that is not created";
    EXPECT_EQ(boot_test::Reports().size(), 1u);
  });
}

}  // namespace
