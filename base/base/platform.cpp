// The platform tables: the task slots, which the start-up fills with its task table, the fixed
// queue table of the system, and the creation and deletion of their kernel objects under the
// table lock "PLAT".

#include "base/platform.h"

#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/init_order.h"
#include "base/memory_pool.h"
#include "base/panic.h"
#include "base/system_memory.h"
#include "base/system_label.h"
#include "base/task_table.h"

namespace {

constexpr UINT32 kTimeSlice = 10;
constexpr UINT32 kTaskControlBlockSize = 176;
constexpr UINT32 kNameCut = 9;  // table names keep 9 characters; the kernel keeps 8
constexpr UINT32 kHisrNameCut = 7;

// Copies at most `cut` characters and always terminates.
void CopyName(CHAR* dest, const char* src, UINT32 cut) {
  UINT32 i = 0;
  for (; src != nullptr && src[i] != '\0' && i < cut; ++i) dest[i] = src[i];
  dest[i] = '\0';
}

// The system's queues: variable-size messages, in arrival order.
struct QueueRow {
  UINT32 id;
  const char* name;
  UINT32 size;          // in words
  UINT32 message_size;  // the longest message, in words
};
constexpr QueueRow kQueues[] = {
    {Q_OS2SYS, "Q_OS2SYS", 4, 4},
    {Q_SYS2AUD, "Q_SYS2AUD", 128, 4},
    {Q_SYS2VID, "Q_SYS2VID", 128, 4},
    {Q_SYS2TXT, "Q_SYS2TXT", 64, 4},
    {Q_TAT, "Q_TAT", 15, 1},
    {Q_CAMERA, "Q_CAMERA", 1024, 75},
    {Q_MOVCTRL, "Q_MOVCTRL", 1024, 75},
    {Q_SEA, "Q_SEA", 2048, 75},
    {Q_EVHANDLER, "Q_EVHANDLER", 1024, 75},
    {Q_FILEMGR, "Q_FILEMGR", 1024, 150},
    {Q_FSDB_QUERY, "Q_FSDB_QUERY", 1024, 8},
    {Q_FSDB_RESULT, "Q_FSDB_RESULT", 1024, 8},
    {Q_SYNCQUEUE, "Q_SYNCQUEUE", 1024, 150},
    {Q_VCLIPTASK, "Q_VCLIPTASK", 1024, 8},
};

// The task's stack and control block given back; the slot is free again.
void FreeTaskMemory(SYSINFO* info) {
  VirtualUnlock(info->stack_address);
  VirtualFree(info->stack_address);
  VirtualUnlock(info->pTask);
  VirtualFree(info->pTask);
  info->stack_address = nullptr;
  info->pTask = nullptr;
}

// A task slot's table fields; the kernel objects of a task already made stay as they are.
void WriteTaskRow(SYSINFO* info, const char* name, TASK_ENTRY entry, UINT32 stack_size, UINT8 priority,
                  UINT32 time_slice, OPTION preempt) {
  std::memset(info->name, 0, sizeof info->name);
  CopyName(info->name, name, kNameCut);
  info->task_entry = entry;
  info->stack_size = stack_size;
  info->priority = priority;
  info->time_slice = time_slice;
  info->preempt = preempt;
}

}  // namespace

CPlat ThePlatform INIT_ORDER(INIT_PRIO_PLATFORM);

// Built by static construction, before the kernel exists: the queue table only, no kernel
// object. The task slots stay empty until the start-up installs its task table.
CPlat::CPlat() {
  m_pCS = nullptr;
  std::memset(m_SystemInfo, 0, sizeof m_SystemInfo);
  std::memset(m_QueueInfo, 0, sizeof m_QueueInfo);

  for (const QueueRow& q : kQueues) {
    SetQueueInfo(q.id, q.name, q.size, NU_VARIABLE_SIZE, q.message_size, NU_FIFO);
  }
}

CPlat::~CPlat() { m_pCS.Release(); }

void CPlat::SetSysInfo(UINT32 id, const char* name, TASK_ENTRY entry, UINT32 stack_size,
                       UINT8 priority, UINT32 time_slice, OPTION preempt) {
  SYSINFO* info = &m_SystemInfo[id];
  std::memset(info, 0, sizeof *info);
  WriteTaskRow(info, name, entry, stack_size, priority, time_slice, preempt);
}

void CPlat::SetQueueInfo(UINT32 id, const char* name, UINT32 queue_size, OPTION message_type,
                         UINT32 message_size, OPTION suspend_type) {
  QUEINFO* info = &m_QueueInfo[id];
  std::memset(info, 0, sizeof *info);
  CopyName(info->qname, name, kNameCut);
  info->queue_size = queue_size;
  info->message_type = message_type;
  info->message_size = message_size;
  info->suspend_type = suspend_type;
}

void CPlat::Create() {
  m_pCS = new CCriticalSection("PLAT", 0);
}

// ---- Tasks ----

SYSINFO* CPlat::CreateTask(UINT32 id, UINT32 start) {
  SmartLock<CCriticalSection> lock(m_pCS.GetPtr());
  SYSINFO* info = &m_SystemInfo[id];
  if (info->stack_address != nullptr) return nullptr;
  // A slot the table leaves unfilled has nothing to run; the kernel would refuse it and the
  // refusal would stop the system, so the request is turned down here instead.
  if (info->task_entry == nullptr || info->stack_size == 0) {
    DBG_LINE(KERROR, "[TASK] CreateTask : no entry for task slot %u '%s', not created", id,
             info->name);
    return nullptr;
  }
  CreateTaskWithSysInfo(info, start);
  if (info->stack_address != nullptr && DBG_ON(KCOMMON)) {
    sprintln("[TASK] CreateTaskWithSysInfo create success '%s' task", info->name);
  }
  return info;
}

void CPlat::CreateTaskWithSysInfo(SYSINFO* info, UINT32 start) {
  std::memset(&info->evGrp, 0, sizeof info->evGrp);
  if (NU_Create_Event_Group(&info->evGrp, info->name) != NU_SUCCESS) {
    info->stack_address = nullptr;
    ASSERT(FALSE);
    return;
  }

  // Stack and control block come from the page pool, and are locked so that neither is ever
  // paged out; the control block is read-only to unprivileged code.
  info->stack_address = VirtualAlloc(info->stack_size);
  info->pTask = static_cast<NU_TASK*>(VirtualAlloc(kTaskControlBlockSize));
  std::memset(info->pTask, 0, kTaskControlBlockSize);
  VirtualProtect(info->pTask, A_READ);
  VirtualLock(info->pTask);
  VirtualLock(info->stack_address);

  const STATUS status =
      NU_Create_Task(info->pTask, info->name, info->task_entry, 0, nullptr, info->stack_address,
                     info->stack_size, info->priority, info->time_slice, info->preempt,
                     start == 1 ? NU_START : NU_NO_START);
  if (status != NU_SUCCESS) {
    // Before the panic service is armed the assertion does nothing: leave the slot free.
    NU_Delete_Event_Group(&info->evGrp);
    FreeTaskMemory(info);
    ASSERT(FALSE);
  }
}

void CPlat::DeleteTask(UINT32 id) {
  SmartLock<CCriticalSection> lock(m_pCS.GetPtr());
  DeleteTaskWithSysInfo(&m_SystemInfo[id]);
}

void CPlat::DeleteTaskWithSysInfo(SYSINFO* info) {
  NU_TASK* self = NU_Current_Task_Pointer();
  if (info->pTask != nullptr && info->pTask == self) {
    DBG_LINE(KCOMMON, "[DeleteTask]  Can't suicide");
    ASSERT(FALSE);
    return;
  }

  // No time slicing while the slot is torn down: the caller keeps the processor among equals.
  const UNSIGNED old_slice = self != nullptr ? NU_Change_Time_Slice(self, 0) : 0;
  if (info->stack_address == nullptr) {
    DBG_LINE(KCOMMON, "[DeleteTask] task is not created before. (name = %s)", info->name);
    ReportPanic(NU_INVALID_TASK);
    if (self != nullptr) NU_Change_Time_Slice(self, old_slice);
    return;
  }

  __CheckTask(info->pTask);
  ASSERT(NU_Terminate_Task(info->pTask) == NU_SUCCESS);
  ASSERT(NU_Delete_Event_Group(&info->evGrp) == NU_SUCCESS);
  ASSERT(NU_Delete_Task(info->pTask) == NU_SUCCESS);

  FreeTaskMemory(info);
  if (self != nullptr) NU_Change_Time_Slice(self, old_slice);
}

// ---- Queues ----

QUEINFO* CPlat::CreateQueue(UINT32 id) {
  SmartLock<CCriticalSection> lock(m_pCS.GetPtr());
  return CreateQueueWithQueInfo(&m_QueueInfo[id]);
}

QUEINFO* CPlat::CreateQueueWithQueInfo(QUEINFO* info) {
  VOID* buffer = nullptr;
  STATUS status = NU_Allocate_Memory(&gSYS_MemoryPool, &buffer, info->queue_size * 4,
                                     NU_NO_SUSPEND);
  if (status != NU_SUCCESS) {
    ReportPanic(status);
    return info;
  }
  info->stack_address = buffer;
  std::memset(&info->queue, 0, sizeof info->queue);
  status = NU_Create_Queue(&info->queue, info->qname, buffer, info->queue_size,
                           info->message_type, info->message_size, info->suspend_type);
  if (status != NU_SUCCESS) {
    ReportPanic(status);
    // The buffer would otherwise be lost: nothing refers to it but this slot.
    NU_Deallocate_Memory(buffer);
    info->stack_address = nullptr;
  }
  return info;
}

void CPlat::DeleteQueue(UINT32 id) {
  SmartLock<CCriticalSection> lock(m_pCS.GetPtr());
  QUEINFO* info = &m_QueueInfo[id];
  STATUS status = NU_Delete_Queue(&info->queue);
  if (status != NU_SUCCESS) {
    ReportPanic(status);
    return;
  }
  status = NU_Deallocate_Memory(info->stack_address);
  if (status != NU_SUCCESS) ReportPanic(status);
  info->stack_address = nullptr;
}

// ---- HISRs ----

void CPlat::SetHisrInfo(tHISRInfo* info, VOID (*handler)(VOID), const char* name,
                        UINT8 priority, UINT32 stack_size) {
  SmartLock<CCriticalSection> lock(m_pCS.GetPtr());
  if (info->bCreated) {
    // Refilling a live record would lose the kernel's HISR and its stack.
    DBG_LINE(KCOMMON, "[SetHisrInfo] HISR was created before.");
    ASSERT(FALSE);
    return;
  }
  info->pHandlerFunc = handler;
  CopyName(info->szName, name, kHisrNameCut);
  info->priority = priority;
  info->u32StackSize = stack_size;
  info->pStack = nullptr;
}

bool CPlat::CreateHisr(tHISRInfo* info) {
  SmartLock<CCriticalSection> lock(m_pCS.GetPtr());
  VOID* stack = nullptr;
  STATUS status = NU_Allocate_Memory(&gSYS_MemoryPool, &stack, info->u32StackSize,
                                     NU_NO_SUSPEND);
  if (status != NU_SUCCESS) {
    ReportPanic(status);
    return false;
  }
  std::memset(&info->hHandle, 0, sizeof info->hHandle);
  status = NU_Create_HISR(&info->hHandle, info->szName, info->pHandlerFunc, info->priority,
                          stack, info->u32StackSize);
  if (status != NU_SUCCESS) {
    ReportPanic(status);
    NU_Deallocate_Memory(stack);
    return false;
  }
  info->pStack = stack;
  info->bCreated = true;
  return true;
}

int CPlat::DeleteHisr(tHISRInfo* info) {
  SmartLock<CCriticalSection> lock(m_pCS.GetPtr());
  if (!info->bCreated) {
    DBG_LINE(KCOMMON, "[DeleteHisr] you have try to delete the HISR is not created.");
    ReportPanic(NU_INVALID_HISR);
    return 0;
  }
  STATUS status = NU_Delete_HISR(&info->hHandle);
  if (status != NU_SUCCESS) {
    DBG_LINE(KCOMMON, "[DeleteHisr] NU_Delete_HISR Fail. %s %d (%s)", __FILE__, __LINE__,
             info->szName);
    ReportPanic(status);
    return 0;
  }
  status = NU_Deallocate_Memory(info->pStack);
  if (status != NU_SUCCESS) {
    DBG_LINE(KCOMMON, "[DeleteHisr] NU_Deallocate_Memory Fail. %s %d (%s)", __FILE__, __LINE__,
             info->szName);
    ReportPanic(status);
    return 0;
  }
  info->pStack = nullptr;
  info->bCreated = false;
  info->u32StackSize = 0;
  info->szName[0] = '\0';
  info->priority = 2;
  info->pHandlerFunc = nullptr;
  return 1;
}

// ---- C entry points ----

SYSINFO* GetSysInfoPtr(UINT32 id) { return ThePlatform.GetSysInfoPtr(id); }
QUEINFO* GetQueueInfoPtr(UINT32 id) { return ThePlatform.GetQueueInfoPtr(id); }
QUEINFO* CreateQueue(UINT32 id) { return ThePlatform.CreateQueue(id); }
void DeleteQueue(UINT32 id) { ThePlatform.DeleteQueue(id); }
SYSINFO* CreateTask(UINT32 id, UINT32 start) { return ThePlatform.CreateTask(id, start); }
void DeleteTask(UINT32 id) { ThePlatform.DeleteTask(id); }
void SetHisrInfo(tHISRInfo* info, VOID (*handler)(VOID), const char* name, UINT8 priority,
                 UINT32 stack_size) {
  ThePlatform.SetHisrInfo(info, handler, name, priority, stack_size);
}
bool CreateHisr(tHISRInfo* info) { return ThePlatform.CreateHisr(info); }

// ---- The start-up's task table ----

void Platform_InstallTasks(const TaskRow* rows, UINT32 count) {
  for (UINT32 i = 0; i < count; ++i) {
    const TaskRow& t = rows[i];
    WriteTaskRow(ThePlatform.GetSysInfoPtr(t.id), t.name, t.entry, t.stack_size, t.priority, kTimeSlice,
                 NU_PREEMPT);
  }
}
