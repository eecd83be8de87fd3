// Kernel object dumps. Each object is read through the kernel's own information call, one at a
// time and without stopping the other tasks: an object that went away between the pointer list
// and its query is left out, a waiting task that cannot be read shows as "???". The panic calls
// the dumps once everything else is stopped, so there the lists are exact.

#include "base/DBGUTL/dbg_task.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/panic.h"

namespace {

// Assertions of this file report the path and line the fault reports have always named.
constexpr const char* kSource = "DBGUTL\\src\\Dbg_Task";
constexpr int kLineBadStatus = 80;

constexpr UNSIGNED kMaxObjects = 128;  // per kind; a system with more shows the first ones
constexpr int kNameColumn = 10;        // a task's name and its padding

DbgDatabaseHeap g_database_heap{};

const char* const kStatusNames[] = {
    "NU_READY",           "NU_PURE_SUSPEND",      "NU_SLEEP_SUSPEND",  "NU_MAILBOX_SUSPEND",
    "NU_QUEUE_SUSPEND",   "NU_PIPE_SUSPEND",      "NU_SEMAPHORE_SUSPEND", "NU_EVENT_SUSPEND",
    "NU_PARTITION_SUSPEND", "NU_MEMORY_SUSPEND",  "NU_DRIVER_SUSPEND", "NU_FINISHED",
    "NU_TERMINATED",      "NU_RUNNING",
};
constexpr UINT32 kStatusCount = sizeof kStatusNames / sizeof kStatusNames[0];

constexpr const char* kTaskTableHead =
    "------------------------------------------------------------------------\r\n"
    "| Task Name |  Task Status          | Priority | Scheduled ticks | STPS (Scheduled ticks "
    "per second)\r\n"
    "------------------------------------------------------------------------\r\n";
constexpr const char* kShortRule = "---------------------------------------------------\r\n";
constexpr const char* kLongRule =
    "----------------------------------------------------------------------------------------"
    "--------------\r\n";
constexpr const char* kInfoFailed = "NU_Task_Information() doesn't return NU_SUCCESS. 0x%x\r\n";

// One line of a dump, to the UART or into the message history.
void Put(BOOL to_uart, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Put(BOOL to_uart, const char* fmt, ...) {
  char line[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  if (to_uart) uprint("%s", line);
  else dprint("%s", line);
}

// The name of a task waiting on an object: "NONE" when nobody waits.
void FirstTaskName(NU_TASK* first, CHAR (&name)[NU_MAX_NAME + 1]) {
  std::memset(name, 0, sizeof name);
  if (first == nullptr) {
    std::strcpy(name, "NONE");
    return;
  }
  if (NU_Task_Information(first, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr) != NU_SUCCESS) {
    std::strcpy(name, "???");
  }
}

// A section of the saved dumps: its title, then its column heads between two rules.
void SectionHead(const char* title, const char* rule, const char* columns) {
  dprint("%s", title);
  dprint("%s", rule);
  dprint("%s", columns);
  dprint("%s", rule);
}

void TaskList(BOOL to_uart) {
  NU_TASK* tasks[kMaxObjects];
  const UNSIGNED n = NU_Task_Pointers(tasks, kMaxObjects);
  for (UNSIGNED i = 0; i < n; ++i) print_task_info(tasks[i], to_uart);
}

}  // namespace

const char* getTaskStatusString(UINT32 status) {
  if (status >= kStatusCount) {
    if (IsPanicMode()) AssertCStub(kSource, kLineBadStatus);
    return "???";  // inside a panic the assertion stands aside; the table has no such entry
  }
  return kStatusNames[status];
}

void print_task_info(NU_TASK* task, BOOL to_uart) {
  CHAR name[NU_MAX_NAME + 1] = {};
  DATA_ELEMENT status = 0;
  UNSIGNED scheduled = 0, time_slice = 0, stack_size = 0, minimum_stack = 0;
  OPTION priority = 0, preempt = 0;
  VOID* stack_base = nullptr;
  const STATUS result = NU_Task_Information(task, name, &status, &scheduled, &priority, &preempt,
                                            &time_slice, &stack_base, &stack_size, &minimum_stack);
  if (result != NU_SUCCESS) {
    if (to_uart) {
      if (DBG_ON(KSERIAL)) uprint(kInfoFailed, static_cast<unsigned>(result));
    } else if (DBG_ON(KERROR)) {
      dprint(kInfoFailed, static_cast<unsigned>(result));
    }
    return;
  }
  if (to_uart && !DBG_ON(KSERIAL)) return;
  // The kernel reports the task that runs as ready; the dump names it for what it is.
  const UINT32 shown = task == NU_Current_Task_Pointer() ? NU_RUNNING : status;
  const int pad = kNameColumn - static_cast<int>(std::strlen(name));
  Put(to_uart, "[%s%*s] [%22s][%8d][%10d][%10d]\r\n", name, pad, "", getTaskStatusString(shown),
      static_cast<int>(priority), static_cast<int>(scheduled),
      static_cast<int>(task->tc_system_reserved_3));
}

void SaveTaskInfo() {
  dprint("[Task Information]\r\n");
  if (DBG_ON(KTASKINFO)) dprint("%s", kTaskTableHead);
  TaskList(FALSE);
}

void PrintTaskInfo() {
  if (!DBG_ON(KSERIAL)) return;
  uprint("[Task Information]\r\n");
  uprint("%s", kTaskTableHead);
  TaskList(TRUE);
}

void SaveSemaInfo() {
  SectionHead("\r\n[Semaphore Information]\r\n", kShortRule,
              " Name\t\tCurCnt\tSuspendType\tWaiting\tFirst\r\n");
  NU_SEMAPHORE* list[kMaxObjects];
  const UNSIGNED n = NU_Semaphore_Pointers(list, kMaxObjects);
  for (UNSIGNED i = 0; i < n; ++i) {
    CHAR name[NU_MAX_NAME + 1] = {};
    UNSIGNED count = 0, waiting = 0;
    OPTION suspend = 0;
    NU_TASK* first = nullptr;
    if (NU_Semaphore_Information(list[i], name, &count, &suspend, &waiting, &first) !=
        NU_SUCCESS) {
      continue;
    }
    CHAR first_name[NU_MAX_NAME + 1];
    FirstTaskName(first, first_name);
    if (suspend == NU_FIFO) {
      dprint("%-8s\t%d\tFIFO    \t%d\t%s\r\n", name, static_cast<int>(count),
             static_cast<int>(waiting), first_name);
    } else {
      dprint("%-8s\t%d\tPRIORITY\t%d\t%s\r\n", name, static_cast<int>(count),
             static_cast<int>(waiting), first_name);
    }
  }
}

void SaveEventInfo() {
  SectionHead("\r\n[Event Group Information]\r\n", kShortRule,
              " Name\t\tFlag\t\tWaiting\tFirst\r\n");
  NU_EVENT_GROUP* list[kMaxObjects];
  const UNSIGNED n = NU_Event_Group_Pointers(list, kMaxObjects);
  for (UNSIGNED i = 0; i < n; ++i) {
    CHAR name[NU_MAX_NAME + 1] = {};
    UNSIGNED flags = 0, waiting = 0;
    NU_TASK* first = nullptr;
    if (NU_Event_Group_Information(list[i], name, &flags, &waiting, &first) != NU_SUCCESS) {
      continue;
    }
    CHAR first_name[NU_MAX_NAME + 1];
    FirstTaskName(first, first_name);
    dprint("%-8s\t0x%.8X\t%d\t%s\r\n", name, static_cast<unsigned>(flags),
           static_cast<int>(waiting), first_name);
  }
}

void SaveQueueInfo() {
  SectionHead("\r\n[Queue Information]\r\n", kLongRule,
              " Name\t\tStart\t\tQSize\tAvail\tMsgs\tType\tMSize\tSType\tWait\tFirst\r\n");
  NU_QUEUE* list[kMaxObjects];
  const UNSIGNED n = NU_Queue_Pointers(list, kMaxObjects);
  for (UNSIGNED i = 0; i < n; ++i) {
    CHAR name[NU_MAX_NAME + 1] = {};
    VOID* start = nullptr;
    UNSIGNED size = 0, available = 0, messages = 0, message_size = 0, waiting = 0;
    OPTION type = 0, suspend = 0;
    NU_TASK* first = nullptr;
    if (NU_Queue_Information(list[i], name, &start, &size, &available, &messages, &type,
                             &message_size, &suspend, &waiting, &first) != NU_SUCCESS) {
      continue;
    }
    CHAR first_name[NU_MAX_NAME + 1];
    FirstTaskName(first, first_name);
    dprint("%-8s\t0x%.8X\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\r\n", name,
           static_cast<unsigned>(PTR_TO_U32(start)), static_cast<int>(size),
           static_cast<int>(available), static_cast<int>(messages), static_cast<int>(type),
           static_cast<int>(message_size), static_cast<int>(suspend), static_cast<int>(waiting),
           first_name);
  }
}

void DBG_SaveOsInformation() {
  SaveTaskInfo();
  SaveSemaInfo();
  SaveEventInfo();
  SaveQueueInfo();
}

void DBG_PrintMemoryInfo(void (*out)(void* file, const char* fmt, ...), BOOL verbose) {
  NU_MEMORY_POOL* list[kMaxObjects];
  const UNSIGNED n = NU_Memory_Pool_Pointers(list, kMaxObjects);
  for (UNSIGNED i = 0; i < n; ++i) {
    CHAR name[NU_MAX_NAME + 1] = {};
    VOID* start = nullptr;
    UNSIGNED size = 0, min_allocation = 0, available = 0, waiting = 0;
    OPTION suspend = 0;
    NU_TASK* first = nullptr;
    if (NU_Memory_Pool_Information(list[i], name, &start, &size, &min_allocation, &available,
                                   &suspend, &waiting, &first) != NU_SUCCESS) {
      continue;
    }
    out(nullptr, "[Pool] %-8s at 0x%.8X: %u bytes, %u free\r\n", name,
        static_cast<unsigned>(PTR_TO_U32(start)), static_cast<unsigned>(size),
        static_cast<unsigned>(available));
    if (verbose) {
      out(nullptr, "[Pool] %-8s smallest block %u, %u tasks waiting\r\n", name,
          static_cast<unsigned>(min_allocation), static_cast<unsigned>(waiting));
    }
  }
  const DbgDatabaseHeap& db = g_database_heap;
  if (db.size == nullptr || db.inUse == nullptr || db.mostUsed == nullptr) return;
  out(nullptr, "[DB Heap] %u bytes, %u in use, %u at most\r\n",
      static_cast<unsigned>(db.size()), static_cast<unsigned>(db.inUse()),
      static_cast<unsigned>(db.mostUsed()));
  if (!verbose || db.firstBadHead == nullptr) return;
  const uintptr_t bad = db.firstBadHead();
  if (bad == 0) {
    out(nullptr, "[DB Heap] every block head is sound\r\n");
  } else {
    out(nullptr, "[DB Heap] bad block head at 0x%.8X\r\n",
        static_cast<unsigned>(PTR_TO_U32(reinterpret_cast<void*>(bad))));
  }
}

void DBG_TaskInfo_ON() {
  DBG_LINE(KTASKINFO, "ON TaskInfo start");
  DBG_LINE(KERROR, "Not create TaskInfo task. but call DBG_TaskInfo_ON()");
}

void DBG_TaskInfo_OFF() {
  DBG_LINE(KTASKINFO, "OFF TaskInfo start");
  DBG_LINE(KERROR, "Not create TaskInfo task. but call DBG_TaskInfo_OFF()");
}

void DBG_InstallDatabaseHeap(const DbgDatabaseHeap& heap) { g_database_heap = heap; }
