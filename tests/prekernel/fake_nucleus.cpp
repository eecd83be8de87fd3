// The kernel calls the platform-base tests make, for one task that never waits.

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "prekernel.h"

namespace {

NU_TASK g_main = [] {
  NU_TASK t{};
  t.tc_id = TC_TASK_ID;
  std::memcpy(t.tc_name, "tests", 5);
  t.tc_preemption = NU_PREEMPT;
  return t;
}();
NU_TASK* g_current = &g_main;
INT g_level = NU_ENABLE_INTERRUPTS;
NU_SYSTEM_ERROR_HOOK g_error_hook = nullptr;
std::map<INT, VOID (*)(INT)> g_lisrs;

struct Queue {
  std::deque<std::vector<UNSIGNED>> messages;
};

void name_copy(CHAR* dst, const CHAR* src) {
  std::memset(dst, 0, NU_MAX_NAME);
  if (src) std::memcpy(dst, src, std::min<size_t>(std::strlen(src), NU_MAX_NAME));
}

[[noreturn]] void would_wait(const char* what) {
  std::fprintf(stderr, "prekernel: %s would wait forever\n", what);
  std::abort();
}

}  // namespace

namespace prekernel {
NU_TASK* main_task() { return &g_main; }
void set_current_task(NU_TASK* task) { g_current = task; }
void advance_clock(UNSIGNED ticks) { TMD_System_Clock = TMD_System_Clock + ticks; }
INT interrupt_level() { return g_level; }
}  // namespace prekernel

extern "C" {

volatile UNSIGNED TMD_System_Clock = 0;
INT ERD_Error_Code = 0;

NU_TASK* NU_Current_Task_Pointer(VOID) { return g_current; }
NU_TASK* TCC_Current_Task_Pointer(VOID) { return g_current; }
OPTION NU_Change_Preemption(OPTION preempt) {
  if (!g_current) return NU_PREEMPT;
  const OPTION old = g_current->tc_preemption;
  g_current->tc_preemption = preempt;
  return old;
}
STATUS NU_Suspend_Task(NU_TASK* task) {
  if (task == g_current) would_wait(task ? task->tc_name : "no task");
  return NU_SUCCESS;
}
UNSIGNED NU_Task_Pointers(NU_TASK** list, UNSIGNED maximum) {
  if (maximum == 0) return 0;
  list[0] = &g_main;
  return 1;
}
VOID NU_Sleep(UNSIGNED ticks) { TMD_System_Clock = TMD_System_Clock + ticks; }
VOID NU_Relinquish(VOID) {}
UNSIGNED NU_Retrieve_Clock(VOID) { return TMD_System_Clock; }
UNSIGNED TMT_Retrieve_Clock(VOID) { return TMD_System_Clock; }

INT NU_Control_Interrupts(INT level) {
  const INT old = g_level;
  g_level = level;
  return old;
}
INT NU_Local_Control_Interrupts(INT level) { return NU_Control_Interrupts(level); }
VOID NU_Restore_Interrupts(VOID) {}

STATUS NU_Register_LISR(INT vector, VOID (*new_lisr)(INT), VOID (**old_lisr)(INT)) {
  if (vector < 0 || vector >= NU_MAX_VECTORS) return NU_INVALID_VECTOR;
  auto it = g_lisrs.find(vector);
  if (old_lisr) *old_lisr = it == g_lisrs.end() ? nullptr : it->second;
  if (new_lisr) g_lisrs[vector] = new_lisr;
  else if (it != g_lisrs.end()) g_lisrs.erase(it);
  else return NU_NOT_REGISTERED;
  return NU_SUCCESS;
}

STATUS NU_Create_Semaphore(NU_SEMAPHORE* s, CHAR* name, UNSIGNED count, OPTION suspend) {
  if (!s || s->sm_id == SM_SEMAPHORE_ID) return NU_INVALID_SEMAPHORE;
  if (suspend != NU_FIFO && suspend != NU_PRIORITY) return NU_INVALID_SUSPEND;
  s->sm_id = SM_SEMAPHORE_ID;
  name_copy(s->sm_name, name);
  s->sm_semaphore_count = count;
  s->sm_fifo_suspend = suspend == NU_FIFO;
  return NU_SUCCESS;
}
STATUS NU_Delete_Semaphore(NU_SEMAPHORE* s) {
  if (!s || s->sm_id != SM_SEMAPHORE_ID) return NU_INVALID_SEMAPHORE;
  s->sm_id = 0;
  return NU_SUCCESS;
}
STATUS NU_Obtain_Semaphore(NU_SEMAPHORE* s, UNSIGNED suspend) {
  if (!s || s->sm_id != SM_SEMAPHORE_ID) return NU_INVALID_SEMAPHORE;
  if (suspend != NU_NO_SUSPEND && !g_current) return NU_INVALID_SUSPEND;
  if (s->sm_semaphore_count > 0) {
    --s->sm_semaphore_count;
    return NU_SUCCESS;
  }
  if (suspend == NU_NO_SUSPEND) return NU_UNAVAILABLE;
  if (!g_current) return NU_INVALID_SUSPEND;
  if (suspend == NU_SUSPEND) would_wait(s->sm_name);
  TMD_System_Clock = TMD_System_Clock + suspend;
  return NU_TIMEOUT;
}
STATUS NU_Release_Semaphore(NU_SEMAPHORE* s) {
  if (!s || s->sm_id != SM_SEMAPHORE_ID) return NU_INVALID_SEMAPHORE;
  ++s->sm_semaphore_count;
  return NU_SUCCESS;
}

STATUS NU_Create_Event_Group(NU_EVENT_GROUP* g, CHAR* name) {
  if (!g || g->ev_id == EV_EVENT_ID) return NU_INVALID_GROUP;
  g->ev_id = EV_EVENT_ID;
  name_copy(g->ev_name, name);
  g->ev_current_events = 0;
  return NU_SUCCESS;
}
STATUS NU_Delete_Event_Group(NU_EVENT_GROUP* g) {
  if (!g || g->ev_id != EV_EVENT_ID) return NU_INVALID_GROUP;
  g->ev_id = 0;
  return NU_SUCCESS;
}
STATUS NU_Set_Events(NU_EVENT_GROUP* g, UNSIGNED events, OPTION op) {
  if (!g || g->ev_id != EV_EVENT_ID) return NU_INVALID_GROUP;
  if (op == NU_OR) g->ev_current_events |= events;
  else if (op == NU_AND) g->ev_current_events &= events;
  else return NU_INVALID_OPERATION;
  return NU_SUCCESS;
}
STATUS NU_Retrieve_Events(NU_EVENT_GROUP* g, UNSIGNED requested, OPTION op, UNSIGNED* got,
                          UNSIGNED suspend) {
  if (!g || g->ev_id != EV_EVENT_ID) return NU_INVALID_GROUP;
  const UNSIGNED have = g->ev_current_events & requested;
  const bool all = op == NU_AND || op == NU_AND_CONSUME;
  if (all ? have == requested : have != 0) {
    *got = g->ev_current_events;
    if (op == NU_OR_CONSUME || op == NU_AND_CONSUME) g->ev_current_events &= ~requested;
    return NU_SUCCESS;
  }
  if (suspend == NU_NO_SUSPEND) return NU_NOT_PRESENT;
  if (suspend == NU_SUSPEND) would_wait(g->ev_name);
  TMD_System_Clock = TMD_System_Clock + suspend;
  return NU_TIMEOUT;
}

STATUS NU_Create_Queue(NU_QUEUE* q, CHAR* name, VOID* start, UNSIGNED size, OPTION type,
                       UNSIGNED message_size, OPTION suspend) {
  if (!q || q->qu_id == QU_QUEUE_ID || !start || size == 0) return NU_INVALID_QUEUE;
  q->qu_id = QU_QUEUE_ID;
  name_copy(q->qu_name, name);
  q->qu_queue_size = size;
  q->qu_available = size;
  q->qu_message_size = message_size;
  q->qu_fixed_size = type == NU_FIXED_SIZE;
  q->qu_fifo_suspend = suspend == NU_FIFO;
  q->qu_kernel = new Queue;
  return NU_SUCCESS;
}
STATUS NU_Delete_Queue(NU_QUEUE* q) {
  if (!q || q->qu_id != QU_QUEUE_ID) return NU_INVALID_QUEUE;
  delete static_cast<Queue*>(q->qu_kernel);
  q->qu_id = 0;
  return NU_SUCCESS;
}
STATUS NU_Send_To_Queue(NU_QUEUE* q, VOID* message, UNSIGNED size, UNSIGNED suspend) {
  if (!q || q->qu_id != QU_QUEUE_ID) return NU_INVALID_QUEUE;
  if (size == 0 || size > q->qu_message_size) return NU_INVALID_SIZE;
  const UNSIGNED cost = size + (q->qu_fixed_size ? 0 : 1);
  if (cost > q->qu_available) {
    if (suspend == NU_NO_SUSPEND) return NU_QUEUE_FULL;
    if (suspend == NU_SUSPEND) would_wait(q->qu_name);
    TMD_System_Clock = TMD_System_Clock + suspend;
    return NU_TIMEOUT;
  }
  auto* words = static_cast<UNSIGNED*>(message);
  static_cast<Queue*>(q->qu_kernel)->messages.emplace_back(words, words + size);
  q->qu_available -= cost;
  ++q->qu_messages;
  return NU_SUCCESS;
}
STATUS NU_Receive_From_Queue(NU_QUEUE* q, VOID* message, UNSIGNED size, UNSIGNED* actual,
                             UNSIGNED suspend) {
  if (!q || q->qu_id != QU_QUEUE_ID) return NU_INVALID_QUEUE;
  auto& messages = static_cast<Queue*>(q->qu_kernel)->messages;
  if (messages.empty()) {
    if (suspend == NU_NO_SUSPEND) return NU_QUEUE_EMPTY;
    if (suspend == NU_SUSPEND) would_wait(q->qu_name);
    TMD_System_Clock = TMD_System_Clock + suspend;
    return NU_TIMEOUT;
  }
  const std::vector<UNSIGNED>& m = messages.front();
  if (m.size() > size) return NU_INVALID_SIZE;
  std::memcpy(message, m.data(), m.size() * sizeof(UNSIGNED));
  *actual = static_cast<UNSIGNED>(m.size());
  q->qu_available += *actual + (q->qu_fixed_size ? 0 : 1);
  --q->qu_messages;
  messages.pop_front();
  return NU_SUCCESS;
}

VOID SUC_Supervisor_Mode(VOID) {
  if (g_current) ++g_current->tc_su_mode;
}
VOID SUC_User_Mode(VOID) {
  if (g_current && g_current->tc_su_mode > 0) --g_current->tc_su_mode;
}
BOOLEAN SUC_Is_Supervisor_Mode(VOID) { return !g_current || g_current->tc_su_mode > 0; }

NU_SYSTEM_ERROR_HOOK NU_Set_System_Error_Hook(NU_SYSTEM_ERROR_HOOK hook) {
  NU_SYSTEM_ERROR_HOOK old = g_error_hook;
  g_error_hook = hook;
  return old;
}
VOID ERC_System_Error(INT code) {
  SUC_Supervisor_Mode();
  ERD_Error_Code = code;
  if (g_error_hook) return g_error_hook(code);
  std::fprintf(stderr, "prekernel: system error %d\n", code);
  std::exit(3);
}

}  // extern "C"
