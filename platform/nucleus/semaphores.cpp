// Counting semaphores with waiters in arrival or priority order.

#include <cstring>

#include "platform/nucleus/kernel.h"

namespace nucleus::detail {

namespace {

struct Semaphore {
  Semaphore(NU_SEMAPHORE* c, bool fifo) : cb(c), waiters(fifo, &c->sm_tasks_waiting) {}
  NU_SEMAPHORE* cb;
  WaitQueue waiters;
};

Semaphore* semaphore_of(NU_SEMAPHORE* cb) {
  if (!is_live(cb) || cb->sm_id != SM_SEMAPHORE_ID) return nullptr;
  return static_cast<Semaphore*>(cb->sm_kernel);
}

}  // namespace

void forget_semaphore(NU_SEMAPHORE* cb) { delete static_cast<Semaphore*>(cb->sm_kernel); }

}  // namespace nucleus::detail

using namespace nucleus::detail;

STATUS NU_Create_Semaphore(NU_SEMAPHORE* semaphore, CHAR* name, UNSIGNED initial_count,
                           OPTION suspend_type) {
  const KernelCall call;
  if (!semaphore || is_live(semaphore)) return NU_INVALID_SEMAPHORE;
  if (suspend_type != NU_FIFO && suspend_type != NU_PRIORITY) return NU_INVALID_SUSPEND;
  CHAR copied[NU_MAX_NAME];
  copy_name(copied, name);
  Kernel& k = kernel();
  std::memset(semaphore, 0, sizeof *semaphore);
  std::memcpy(semaphore->sm_name, copied, sizeof copied);
  semaphore->sm_fifo_suspend = suspend_type == NU_FIFO ? NU_TRUE : NU_FALSE;
  semaphore->sm_semaphore_count = initial_count;
  semaphore->sm_kernel = new Semaphore(semaphore, suspend_type == NU_FIFO);
  semaphore->sm_id = SM_SEMAPHORE_ID;
  k.live.insert(semaphore);
  k.semaphores.push_back(semaphore);
  return NU_SUCCESS;
}

STATUS NU_Delete_Semaphore(NU_SEMAPHORE* semaphore) {
  const KernelCall call;
  Semaphore* s = semaphore_of(semaphore);
  if (!s) return NU_INVALID_SEMAPHORE;
  resume_all(s->waiters, NU_SEMAPHORE_DELETED);
  forget(kernel().semaphores, semaphore);
  semaphore->sm_id = 0;
  semaphore->sm_kernel = nullptr;
  delete s;
  dispatch_if_needed();
  return NU_SUCCESS;
}

STATUS NU_Reset_Semaphore(NU_SEMAPHORE* semaphore, UNSIGNED initial_count) {
  const KernelCall call;
  Semaphore* s = semaphore_of(semaphore);
  if (!s) return NU_INVALID_SEMAPHORE;
  resume_all(s->waiters, NU_SEMAPHORE_RESET);
  semaphore->sm_semaphore_count = initial_count;
  dispatch_if_needed();
  return NU_SUCCESS;
}

STATUS NU_Obtain_Semaphore(NU_SEMAPHORE* semaphore, UNSIGNED suspend) {
  const KernelCall call;
  Semaphore* s = semaphore_of(semaphore);
  if (!s) return NU_INVALID_SEMAPHORE;
  if (suspend != NU_NO_SUSPEND && !may_suspend()) return NU_INVALID_SUSPEND;
  if (semaphore->sm_semaphore_count > 0) {
    --semaphore->sm_semaphore_count;
    return NU_SUCCESS;
  }
  if (suspend == NU_NO_SUSPEND) return NU_UNAVAILABLE;
  return suspend_calling(calling_task(), NU_SEMAPHORE_SUSPEND, &s->waiters, suspend);
}

STATUS NU_Release_Semaphore(NU_SEMAPHORE* semaphore) {
  const KernelCall call;
  Semaphore* s = semaphore_of(semaphore);
  if (!s) return NU_INVALID_SEMAPHORE;
  if (Task* t = s->waiters.front()) {
    // The count goes straight to the first waiter.
    resume_waiter(t, NU_SUCCESS);
    dispatch_if_needed();
  } else {
    ++semaphore->sm_semaphore_count;
  }
  return NU_SUCCESS;
}

UNSIGNED NU_Established_Semaphores(VOID) {
  const KernelCall call;
  return static_cast<UNSIGNED>(kernel().semaphores.size());
}

STATUS NU_Semaphore_Information(NU_SEMAPHORE* semaphore, CHAR* name, UNSIGNED* current_count,
                                OPTION* suspend_type, UNSIGNED* tasks_waiting,
                                NU_TASK** first_task) {
  const KernelCall call;
  Semaphore* s = semaphore_of(semaphore);
  if (!s) return NU_INVALID_SEMAPHORE;
  if (name) std::memcpy(name, semaphore->sm_name, NU_MAX_NAME);
  if (current_count) *current_count = semaphore->sm_semaphore_count;
  if (suspend_type) *suspend_type = semaphore->sm_fifo_suspend ? NU_FIFO : NU_PRIORITY;
  if (tasks_waiting) *tasks_waiting = static_cast<UNSIGNED>(s->waiters.size());
  if (first_task) *first_task = s->waiters.empty() ? nullptr : s->waiters.front()->cb;
  return NU_SUCCESS;
}

UNSIGNED NU_Semaphore_Pointers(NU_SEMAPHORE** pointer_list, UNSIGNED maximum_pointers) {
  const KernelCall call;
  return list_pointers(kernel().semaphores, pointer_list, maximum_pointers);
}
