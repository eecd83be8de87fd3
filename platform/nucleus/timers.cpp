// Ticks and everything counted in them: the clock, time slices, sleeps, suspension time-outs
// and application timers.
//
// The tick entry runs in interrupt context and only counts; when a timer is due or the running
// task's slice is used up it activates the timer HISR, which does the work at HISR level (so
// expiration routines may use every non-suspending service).

#include <cstring>

#include "platform/nucleus/kernel.h"

VOID* TMD_HISR_Stack_Ptr = nullptr;
UNSIGNED TMD_HISR_Stack_Size = 0;
INT TMD_HISR_Priority = 0;
volatile UNSIGNED TMD_System_Clock = 0;

namespace nucleus::detail {

struct AppTimer {
  explicit AppTimer(NU_TIMER* c) : cb(c) {
    entry.kind = TimerEntry::Kind::kAppTimer;
    entry.timer = this;
  }
  NU_TIMER* cb;
  TimerEntry entry;
  bool expired_once = false;  // since creation or reset
};

void arm_entry(TimerEntry* e, uint64_t ticks_from_now) {
  Kernel& k = kernel();
  disarm_entry(e);
  e->at = k.ticks + ticks_from_now;
  e->pos = k.timer_list.emplace(e->at, e);
  e->armed = true;
}

void disarm_entry(TimerEntry* e) {
  if (!e->armed) return;
  kernel().timer_list.erase(e->pos);
  e->armed = false;
}

namespace {

constexpr UNSIGNED kTimerHisrStack = 4096;

void app_timer_expired(AppTimer* t) {
  NU_TIMER* cb = t->cb;
  ++cb->tm_expirations;
  t->expired_once = true;
  // Re-armed (or disabled) before the routine runs, so that the routine may stop or reset it.
  if (cb->tm_reschedule_time != 0) {
    arm_entry(&t->entry, cb->tm_reschedule_time);
  } else {
    cb->tm_enabled = NU_FALSE;
  }
  cb->tm_expiration_routine(cb->tm_expiration_id);
}

void timer_hisr_entry() {
  Kernel& k = kernel();
  if (Task* t = k.slice_expired) {
    k.slice_expired = nullptr;
    if (t->ready) {
      writable(t->cb)->tc_cur_time_slice = t->cb->tc_time_slice;
      ready_to_tail(t);
    }
  }
  // Entries may be added or removed by the routines we call; take one due entry at a time.
  while (!k.timer_list.empty() && k.timer_list.begin()->first <= k.ticks) {
    TimerEntry* e = k.timer_list.begin()->second;
    disarm_entry(e);
    if (e->kind == TimerEntry::Kind::kTaskWake) {
      Task* t = e->task;
      resume_waiter(t, t->cb->tc_status == NU_SLEEP_SUSPEND ? NU_SUCCESS : NU_TIMEOUT);
    } else {
      app_timer_expired(e->timer);
    }
  }
}

AppTimer* timer_of(NU_TIMER* cb) {
  if (!is_live(cb) || cb->tm_id != TM_TIMER_ID) return nullptr;
  return static_cast<AppTimer*>(cb->tm_kernel);
}

void start(AppTimer* t, UNSIGNED ticks) {
  t->cb->tm_enabled = NU_TRUE;
  arm_entry(&t->entry, ticks);
}

}  // namespace

void create_timer_hisr() {
  Kernel& k = kernel();
  std::memset(&k.timer_hisr_cb, 0, sizeof k.timer_hisr_cb);
  // The board port gives the stack and the priority; without a board port the timer HISR
  // gets a stack of ours and the lowest HISR priority.
  VOID* stack = TMD_HISR_Stack_Ptr;
  UNSIGNED size = TMD_HISR_Stack_Size;
  OPTION priority = TMD_HISR_Priority >= 0 && TMD_HISR_Priority <= 2
                        ? static_cast<OPTION>(TMD_HISR_Priority)
                        : 2;
  if (!stack || size < NU_MIN_STACK_SIZE) {
    k.timer_hisr_stack.assign(kTimerHisrStack, 0);
    stack = k.timer_hisr_stack.data();
    size = kTimerHisrStack;
    priority = 2;
  }
  CHAR name[] = "SYSTEM";
  if (NU_Create_HISR(&k.timer_hisr_cb, name, &timer_hisr_entry, priority, stack, size) !=
      NU_SUCCESS) {
    ERC_System_Error(NU_ERROR_CREATING_TIMER_HISR);
    return;
  }
  k.timer_hisr = static_cast<Hisr*>(k.timer_hisr_cb.tc_kernel);
}

void reset_timers() {
  Kernel& k = kernel();
  k.timer_list.clear();
  k.ticks = 0;
  k.slice_expired = nullptr;
  k.timer_hisr = nullptr;
  k.tick_source_periods = 0;
  k.ticks_follow_source = false;
  TMD_System_Clock = 0;
}

void forget_timer(NU_TIMER* cb) { delete static_cast<AppTimer*>(cb->tm_kernel); }

}  // namespace nucleus::detail

using namespace nucleus::detail;

// ---- The tick ----

VOID TMT_Timer_Interrupt(INT) {
  Kernel& k = kernel();
  ++k.ticks;
  TMD_System_Clock = TMD_System_Clock + 1;
  if (sim::TickSource* source = k.tick_source) {
    const uint64_t periods = source->periods();
    k.ticks_follow_source = periods == k.tick_source_periods + 1;
    k.tick_source_periods = periods;
  }
  bool due = !k.timer_list.empty() && k.timer_list.begin()->first <= k.ticks;
  // The slice belongs to the task the tick interrupted, not to a HISR or the idle loop.
  Task* t = k.current_task;
  if (t && k.running == t && t->cb->tc_time_slice != 0 && t->cb->tc_preemption == NU_PREEMPT) {
    if (t->cb->tc_cur_time_slice > 0) --writable(t->cb)->tc_cur_time_slice;
    if (t->cb->tc_cur_time_slice == 0) {
      k.slice_expired = t;
      due = true;
    }
  }
  if (due && k.timer_hisr) activate(k.timer_hisr);
}

UNSIGNED TMT_Retrieve_Clock(VOID) {
  const KernelCall call;
  return TMD_System_Clock;
}

UNSIGNED NU_Retrieve_Clock(VOID) { return TMT_Retrieve_Clock(); }

VOID NU_Set_Clock(UNSIGNED new_value) {
  const KernelCall call;
  TMD_System_Clock = new_value;
}

// ---- Sleep ----

VOID NU_Sleep(UNSIGNED ticks) {
  const KernelCall call;
  Task* t = calling_task();
  if (!t || !kernel().scheduler_started) return;
  if (ticks == 0) {
    NU_Relinquish();
    return;
  }
  suspend_calling(t, NU_SLEEP_SUSPEND, nullptr, ticks);
}

// ---- Application timers ----

STATUS NU_Create_Timer(NU_TIMER* timer, CHAR* name, VOID (*expiration_routine)(UNSIGNED),
                       UNSIGNED id, UNSIGNED initial_time, UNSIGNED reschedule_time,
                       OPTION enable) {
  const KernelCall call;
  if (!timer || is_live(timer)) return NU_INVALID_TIMER;
  if (!expiration_routine) return NU_INVALID_FUNCTION;
  if (initial_time == 0) return NU_INVALID_OPERATION;
  if (enable != NU_ENABLE_TIMER && enable != NU_DISABLE_TIMER) return NU_INVALID_ENABLE;
  CHAR copied[NU_MAX_NAME];
  copy_name(copied, name);
  Kernel& k = kernel();
  std::memset(timer, 0, sizeof *timer);
  std::memcpy(timer->tm_name, copied, sizeof copied);
  timer->tm_expiration_routine = expiration_routine;
  timer->tm_expiration_id = id;
  timer->tm_initial_time = initial_time;
  timer->tm_reschedule_time = reschedule_time;
  auto* t = new AppTimer(timer);
  timer->tm_kernel = t;
  timer->tm_id = TM_TIMER_ID;
  k.live.insert(timer);
  k.timers.push_back(timer);
  if (enable == NU_ENABLE_TIMER) start(t, initial_time);
  return NU_SUCCESS;
}

STATUS NU_Delete_Timer(NU_TIMER* timer) {
  const KernelCall call;
  AppTimer* t = timer_of(timer);
  if (!t) return NU_INVALID_TIMER;
  if (timer->tm_enabled) return NU_NOT_DISABLED;
  disarm_entry(&t->entry);
  forget(kernel().timers, timer);
  timer->tm_id = 0;
  timer->tm_kernel = nullptr;
  delete t;
  return NU_SUCCESS;
}

STATUS NU_Reset_Timer(NU_TIMER* timer, VOID (*expiration_routine)(UNSIGNED),
                      UNSIGNED initial_time, UNSIGNED reschedule_time, OPTION enable) {
  const KernelCall call;
  AppTimer* t = timer_of(timer);
  if (!t) return NU_INVALID_TIMER;
  if (!expiration_routine) return NU_INVALID_FUNCTION;
  if (initial_time == 0) return NU_INVALID_OPERATION;
  if (enable != NU_ENABLE_TIMER && enable != NU_DISABLE_TIMER) return NU_INVALID_ENABLE;
  if (timer->tm_enabled) return NU_NOT_DISABLED;
  timer->tm_expiration_routine = expiration_routine;
  timer->tm_initial_time = initial_time;
  timer->tm_reschedule_time = reschedule_time;
  timer->tm_expirations = 0;
  t->expired_once = false;
  if (enable == NU_ENABLE_TIMER) start(t, initial_time);
  return NU_SUCCESS;
}

STATUS NU_Control_Timer(NU_TIMER* timer, OPTION enable) {
  const KernelCall call;
  AppTimer* t = timer_of(timer);
  if (!t) return NU_INVALID_TIMER;
  if (enable == NU_ENABLE_TIMER) {
    if (!timer->tm_enabled) {
      // A periodic timer that has run carries on with its period; otherwise it starts over.
      const UNSIGNED ticks = t->expired_once && timer->tm_reschedule_time != 0
                                 ? timer->tm_reschedule_time
                                 : timer->tm_initial_time;
      start(t, ticks);
    }
  } else if (enable == NU_DISABLE_TIMER) {
    disarm_entry(&t->entry);
    timer->tm_enabled = NU_FALSE;
  } else {
    return NU_INVALID_ENABLE;
  }
  return NU_SUCCESS;
}

STATUS NU_Get_Remaining_Time(NU_TIMER* timer, UNSIGNED* remaining_time) {
  const KernelCall call;
  AppTimer* t = timer_of(timer);
  if (!t) return NU_INVALID_TIMER;
  if (!remaining_time) return NU_INVALID_POINTER;
  const uint64_t ticks = kernel().ticks;
  *remaining_time = t->entry.armed ? static_cast<UNSIGNED>(t->entry.at - ticks) : 0;
  return NU_SUCCESS;
}

UNSIGNED NU_Established_Timers(VOID) {
  const KernelCall call;
  return static_cast<UNSIGNED>(kernel().timers.size());
}

STATUS NU_Timer_Information(NU_TIMER* timer, CHAR* name, OPTION* enable, UNSIGNED* expirations,
                            UNSIGNED* id, UNSIGNED* initial_time, UNSIGNED* reschedule_time) {
  const KernelCall call;
  if (!timer_of(timer)) return NU_INVALID_TIMER;
  if (name) std::memcpy(name, timer->tm_name, NU_MAX_NAME);
  if (enable) *enable = timer->tm_enabled ? NU_ENABLE_TIMER : NU_DISABLE_TIMER;
  if (expirations) *expirations = timer->tm_expirations;
  if (id) *id = timer->tm_expiration_id;
  if (initial_time) *initial_time = timer->tm_initial_time;
  if (reschedule_time) *reschedule_time = timer->tm_reschedule_time;
  return NU_SUCCESS;
}

UNSIGNED NU_Timer_Pointers(NU_TIMER** pointer_list, UNSIGNED maximum_pointers) {
  const KernelCall call;
  return list_pointers(kernel().timers, pointer_list, maximum_pointers);
}
