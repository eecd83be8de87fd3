// Task services. A task's code runs in a context of our own on a low stack; the stack the
// caller passes is recorded in the control block as given (the firmware sizes and inspects it)
// but not run on, because host library code needs far more than the device's few kilobytes.

#include <cstring>

#include "platform/arm926/cpu.h"
#include "platform/nucleus/kernel.h"

namespace nucleus::detail {

namespace {

Task* task_of(NU_TASK* cb) {
  if (!is_live(cb) || cb->tc_id != TC_TASK_ID) return nullptr;
  return static_cast<Task*>(cb->tc_kernel);
}

bool ended(const NU_TASK* cb) {
  return cb->tc_status == NU_FINISHED || cb->tc_status == NU_TERMINATED;
}

// Task code never runs on the stack the caller gave (see the top of this file), so the stack
// pointer the control block shows stays where a task starts: at the top of its stack, aligned
// to 8 bytes as the procedure call standard wants it. Only code that inspects control blocks
// reads it.
VOID* initial_stack_pointer(const NU_TASK* cb) {
  const uintptr_t top = reinterpret_cast<uintptr_t>(cb->tc_stack_start) + cb->tc_stack_size;
  return reinterpret_cast<VOID*>(top & ~uintptr_t{7});
}

// Leaves the processor for good: a finished or terminated task's context stays switched out
// here until the task is reset (a fresh context starts at the base of its stack) or deleted.
[[noreturn]] void leave_processor(Task* t) {
  Kernel& k = kernel();
  if (k.current_task == t) k.current_task = nullptr;
  for (;;) switch_to(choose());
}

[[noreturn]] void task_finished(Task* t) {
  writable(t->cb)->tc_status = NU_FINISHED;
  ready_remove(t);
  leave_processor(t);
}


// Removes a task from every list it is on, whatever its state.
void detach(Task* t) {
  if (t->waiting_on) t->waiting_on->remove(t);
  disarm_entry(&t->wake);
  ready_remove(t);
  Kernel& k = kernel();
  if (k.slice_expired == t) k.slice_expired = nullptr;
}

}  // namespace

void task_body(Task* t) {
  t->cb->tc_entry(t->cb->tc_argc, t->cb->tc_argv);
  task_finished(t);
}

void forget_task(NU_TASK* cb) { delete static_cast<Task*>(cb->tc_kernel); }

}  // namespace nucleus::detail

using namespace nucleus::detail;

STATUS NU_Create_Task(NU_TASK* task, CHAR* name, VOID (*task_entry)(UNSIGNED, VOID*),
                      UNSIGNED argc, VOID* argv, VOID* stack_address, UNSIGNED stack_size,
                      OPTION priority, UNSIGNED time_slice, OPTION preempt, OPTION auto_start) {
  const KernelCall call;
  if (!task || is_live(task)) return NU_INVALID_TASK;
  if (!task_entry) return NU_INVALID_ENTRY;
  if (!stack_address) return NU_INVALID_MEMORY;
  if (stack_size < NU_MIN_STACK_SIZE) return NU_INVALID_SIZE;
  if (preempt != NU_PREEMPT && preempt != NU_NO_PREEMPT) return NU_INVALID_PREEMPT;
  if (auto_start != NU_START && auto_start != NU_NO_START) return NU_INVALID_START;
  CHAR copied[NU_MAX_NAME];
  copy_name(copied, name);

  Kernel& k = kernel();
  std::memset(writable(task), 0, sizeof *task);
  std::memcpy(writable(task)->tc_name, copied, sizeof copied);
  writable(task)->tc_status = NU_PURE_SUSPEND;
  writable(task)->tc_priority = priority;
  writable(task)->tc_preemption = preempt;
  writable(task)->tc_time_slice = time_slice;
  writable(task)->tc_cur_time_slice = time_slice;
  writable(task)->tc_stack_size = stack_size;
  writable(task)->tc_stack_start = stack_address;
  writable(task)->tc_stack_end = static_cast<char*>(stack_address) + stack_size - 1;
  writable(task)->tc_stack_pointer = initial_stack_pointer(task);
  writable(task)->tc_entry = task_entry;
  writable(task)->tc_argc = argc;
  writable(task)->tc_argv = argv;
  auto* t = new Task(task);
  t->cpsr = arm926::kUser;  // tasks start in user mode with interrupts open
  writable(task)->tc_kernel = t;
  writable(task)->tc_id = TC_TASK_ID;
  k.live.insert(task);
  k.tasks.push_back(task);
  launch(t);
  if (auto_start == NU_START) {
    make_ready(t);
    dispatch_if_needed();
  }
  return NU_SUCCESS;
}

STATUS NU_Delete_Task(NU_TASK* task) {
  const KernelCall call;
  Task* t = task_of(task);
  if (!t) return NU_INVALID_TASK;
  if (!ended(task)) return NU_INVALID_DELETE;
  detach(t);
  release_stack(t);
  forget(kernel().tasks, task);
  writable(task)->tc_id = 0;
  writable(task)->tc_kernel = nullptr;
  delete t;
  return NU_SUCCESS;
}

STATUS NU_Reset_Task(NU_TASK* task, UNSIGNED argc, VOID* argv) {
  const KernelCall call;
  Task* t = task_of(task);
  if (!t) return NU_INVALID_TASK;
  if (!ended(task)) return NU_NOT_TERMINATED;
  launch(t);  // the old frames are left as they are, never to run again
  writable(task)->tc_argc = argc;
  writable(task)->tc_argv = argv;
  writable(task)->tc_status = NU_PURE_SUSPEND;
  writable(task)->tc_delayed_suspend = NU_FALSE;
  writable(task)->tc_cur_time_slice = task->tc_time_slice;
  writable(task)->tc_su_mode = 0;
  writable(task)->tc_stack_pointer = initial_stack_pointer(task);
  t->cpsr = arm926::kUser;
  return NU_SUCCESS;
}

STATUS NU_Terminate_Task(NU_TASK* task) {
  const KernelCall call;
  Task* t = task_of(task);
  if (!t) return NU_INVALID_TASK;
  detach(t);
  writable(task)->tc_status = NU_TERMINATED;
  writable(task)->tc_delayed_suspend = NU_FALSE;
  if (t == calling_task()) leave_processor(t);
  if (kernel().current_task == t) kernel().current_task = nullptr;
  dispatch_if_needed();
  return NU_SUCCESS;
}

STATUS NU_Resume_Task(NU_TASK* task) {
  const KernelCall call;
  Task* t = task_of(task);
  if (!t) return NU_INVALID_TASK;
  if (task->tc_status == NU_PURE_SUSPEND) {
    make_ready(t);
    dispatch_if_needed();
    return NU_SUCCESS;
  }
  if (task->tc_delayed_suspend) {  // suspended on an object: cancel the pending pure suspension
    writable(task)->tc_delayed_suspend = NU_FALSE;
    return NU_SUCCESS;
  }
  return NU_INVALID_RESUME;
}

STATUS NU_Suspend_Task(NU_TASK* task) {
  const KernelCall call;
  Task* t = task_of(task);
  if (!t) return NU_INVALID_TASK;
  switch (task->tc_status) {
    case NU_READY:
      if (t == calling_task()) {
        suspend_calling(t, NU_PURE_SUSPEND, nullptr, NU_SUSPEND);
        return NU_SUCCESS;
      }
      ready_remove(t);
      writable(task)->tc_status = NU_PURE_SUSPEND;
      if (kernel().current_task == t) kernel().current_task = nullptr;
      dispatch_if_needed();
      return NU_SUCCESS;
    case NU_PURE_SUSPEND:
    case NU_FINISHED:
    case NU_TERMINATED:
      return NU_SUCCESS;
    default:  // waiting on an object or sleeping: suspended once that ends
      writable(task)->tc_delayed_suspend = NU_TRUE;
      return NU_SUCCESS;
  }
}

VOID NU_Relinquish(VOID) {
  const KernelCall call;
  Task* t = calling_task();
  if (!t || !kernel().scheduler_started) return;
  ready_to_tail(t);
  writable(t->cb)->tc_cur_time_slice = t->cb->tc_time_slice;
  // A non-preemptible task gives way to the other tasks of its priority too.
  Context* next = choose();
  if (next == t) next = ready_highest();
  if (next != t) switch_to(next);
}

OPTION NU_Change_Priority(NU_TASK* task, OPTION new_priority) {
  const KernelCall call;
  Task* t = task_of(task);
  if (!t) return 0;
  const OPTION old = task->tc_priority;
  if (old == new_priority) return old;
  const bool was_ready = t->ready;
  ready_remove(t);
  writable(task)->tc_priority = new_priority;
  if (was_ready) ready_append(t);
  dispatch_if_needed();
  return old;
}

OPTION NU_Change_Preemption(OPTION preempt) {
  const KernelCall call;
  Task* t = calling_task();
  if (!t) return NU_PREEMPT;
  const OPTION old = t->cb->tc_preemption;
  if (preempt != NU_PREEMPT && preempt != NU_NO_PREEMPT) return old;
  writable(t->cb)->tc_preemption = preempt;
  dispatch_if_needed();
  return old;
}

UNSIGNED NU_Change_Time_Slice(NU_TASK* task, UNSIGNED time_slice) {
  const KernelCall call;
  Task* t = task_of(task);
  if (!t) return 0;
  const UNSIGNED old = task->tc_time_slice;
  writable(task)->tc_time_slice = time_slice;
  writable(task)->tc_cur_time_slice = time_slice;
  return old;
}

UNSIGNED NU_Check_Stack(VOID) {
  const KernelCall call;
  // The room left on the host stack the calling context really runs on.
  char here;
  Context* self = running_context();
  if (self == nullptr || self->stack == nullptr) return 0;
  const uintptr_t left = reinterpret_cast<uintptr_t>(&here) - reinterpret_cast<uintptr_t>(self->stack);
  return left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UNSIGNED>(left);
}

NU_TASK* TCC_Current_Task_Pointer(VOID) {
  Task* t = calling_task();
  return t ? t->cb : nullptr;
}

NU_TASK* NU_Current_Task_Pointer(VOID) { return TCC_Current_Task_Pointer(); }

UNSIGNED TCF_Established_Tasks(VOID) {
  const KernelCall call;
  return static_cast<UNSIGNED>(kernel().tasks.size());
}

UNSIGNED NU_Established_Tasks(VOID) { return TCF_Established_Tasks(); }

STATUS NU_Task_Information(NU_TASK* task, CHAR* name, DATA_ELEMENT* status,
                           UNSIGNED* scheduled_count, OPTION* priority, OPTION* preempt,
                           UNSIGNED* time_slice, VOID** stack_base, UNSIGNED* stack_size,
                           UNSIGNED* minimum_stack) {
  const KernelCall call;
  if (!task_of(task)) return NU_INVALID_TASK;
  if (name) std::memcpy(name, task->tc_name, NU_MAX_NAME);
  if (status) *status = task->tc_status;
  if (scheduled_count) *scheduled_count = task->tc_scheduled;
  if (priority) *priority = task->tc_priority;
  if (preempt) *preempt = task->tc_preemption;
  if (time_slice) *time_slice = task->tc_time_slice;
  if (stack_base) *stack_base = task->tc_stack_start;
  if (stack_size) *stack_size = task->tc_stack_size;
  if (minimum_stack) *minimum_stack = task->tc_stack_size;
  return NU_SUCCESS;
}

UNSIGNED TCF_Task_Pointers(NU_TASK** pointer_list, UNSIGNED maximum_pointers) {
  const KernelCall call;
  return list_pointers(kernel().tasks, pointer_list, maximum_pointers);
}

UNSIGNED NU_Task_Pointers(NU_TASK** pointer_list, UNSIGNED maximum_pointers) {
  return TCF_Task_Pointers(pointer_list, maximum_pointers);
}
