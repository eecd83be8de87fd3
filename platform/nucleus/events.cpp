// Event groups: 32 flags, set by OR or AND, retrieved when all (AND) or any (OR) of the
// requested flags are set, optionally consuming the requested flags.

#include <cstring>

#include "platform/nucleus/kernel.h"

namespace nucleus::detail {

namespace {

struct EventGroup {
  explicit EventGroup(NU_EVENT_GROUP* c) : cb(c), waiters(true, &c->ev_tasks_waiting) {}
  NU_EVENT_GROUP* cb;
  WaitQueue waiters;  // every waiter is checked on each set, in the order they came
};

EventGroup* group_of(NU_EVENT_GROUP* cb) {
  if (!is_live(cb) || cb->ev_id != EV_EVENT_ID) return nullptr;
  return static_cast<EventGroup*>(cb->ev_kernel);
}

bool valid_operation(OPTION op) {
  return op == NU_AND || op == NU_AND_CONSUME || op == NU_OR || op == NU_OR_CONSUME;
}

// Whether the flags satisfy a request; when they do, hands back the flags as they were and
// consumes the requested ones if asked.
bool satisfy(NU_EVENT_GROUP* cb, UNSIGNED requested, OPTION op, UNSIGNED* retrieved) {
  const UNSIGNED flags = cb->ev_current_events;
  const bool all = op == NU_AND || op == NU_AND_CONSUME;
  const bool met = all ? (flags & requested) == requested : (flags & requested) != 0;
  if (!met) return false;
  *retrieved = flags;
  if (op == NU_AND_CONSUME || op == NU_OR_CONSUME) cb->ev_current_events = flags & ~requested;
  return true;
}

}  // namespace

void forget_event_group(NU_EVENT_GROUP* cb) { delete static_cast<EventGroup*>(cb->ev_kernel); }

}  // namespace nucleus::detail

using namespace nucleus::detail;

STATUS NU_Create_Event_Group(NU_EVENT_GROUP* group, CHAR* name) {
  const KernelCall call;
  if (!group || is_live(group)) return NU_INVALID_GROUP;
  CHAR copied[NU_MAX_NAME];
  copy_name(copied, name);
  Kernel& k = kernel();
  std::memset(group, 0, sizeof *group);
  std::memcpy(group->ev_name, copied, sizeof copied);
  group->ev_kernel = new EventGroup(group);
  group->ev_id = EV_EVENT_ID;
  k.live.insert(group);
  k.event_groups.push_back(group);
  return NU_SUCCESS;
}

STATUS NU_Delete_Event_Group(NU_EVENT_GROUP* group) {
  const KernelCall call;
  EventGroup* g = group_of(group);
  if (!g) return NU_INVALID_GROUP;
  resume_all(g->waiters, NU_GROUP_DELETED);
  forget(kernel().event_groups, group);
  group->ev_id = 0;
  group->ev_kernel = nullptr;
  delete g;
  dispatch_if_needed();
  return NU_SUCCESS;
}

STATUS NU_Set_Events(NU_EVENT_GROUP* group, UNSIGNED events, OPTION operation) {
  const KernelCall call;
  EventGroup* g = group_of(group);
  if (!g) return NU_INVALID_GROUP;
  if (operation != NU_OR && operation != NU_AND) return NU_INVALID_OPERATION;
  if (operation == NU_OR)
    group->ev_current_events |= events;
  else
    group->ev_current_events &= events;
  // Waiters in arrival order; one that consumes may leave nothing for those behind it.
  const std::deque<Task*> waiting = g->waiters.items();
  bool woke = false;
  for (Task* t : waiting) {
    UNSIGNED retrieved;
    if (satisfy(group, t->events_requested, t->events_operation, &retrieved)) {
      t->events_retrieved = retrieved;
      resume_waiter(t, NU_SUCCESS);
      woke = true;
    }
  }
  if (woke) dispatch_if_needed();
  return NU_SUCCESS;
}

STATUS NU_Retrieve_Events(NU_EVENT_GROUP* group, UNSIGNED requested_events, OPTION operation,
                          UNSIGNED* retrieved_events, UNSIGNED suspend) {
  const KernelCall call;
  EventGroup* g = group_of(group);
  if (!g) return NU_INVALID_GROUP;
  if (!valid_operation(operation)) return NU_INVALID_OPERATION;
  if (!retrieved_events) return NU_INVALID_POINTER;
  if (suspend != NU_NO_SUSPEND && !may_suspend()) return NU_INVALID_SUSPEND;
  UNSIGNED retrieved;
  if (satisfy(group, requested_events, operation, &retrieved)) {
    *retrieved_events = retrieved;
    return NU_SUCCESS;
  }
  if (suspend == NU_NO_SUSPEND) return NU_NOT_PRESENT;
  Task* t = calling_task();
  t->events_requested = requested_events;
  t->events_operation = operation;
  const STATUS s = suspend_calling(t, NU_EVENT_SUSPEND, &g->waiters, suspend);
  if (s == NU_SUCCESS) *retrieved_events = t->events_retrieved;
  return s;
}

UNSIGNED NU_Established_Event_Groups(VOID) {
  const KernelCall call;
  return static_cast<UNSIGNED>(kernel().event_groups.size());
}

STATUS NU_Event_Group_Information(NU_EVENT_GROUP* group, CHAR* name, UNSIGNED* event_flags,
                                  UNSIGNED* tasks_waiting, NU_TASK** first_task) {
  const KernelCall call;
  EventGroup* g = group_of(group);
  if (!g) return NU_INVALID_GROUP;
  if (name) std::memcpy(name, group->ev_name, NU_MAX_NAME);
  if (event_flags) *event_flags = group->ev_current_events;
  if (tasks_waiting) *tasks_waiting = static_cast<UNSIGNED>(g->waiters.size());
  if (first_task) *first_task = g->waiters.empty() ? nullptr : g->waiters.front()->cb;
  return NU_SUCCESS;
}

UNSIGNED NU_Event_Group_Pointers(NU_EVENT_GROUP** pointer_list, UNSIGNED maximum_pointers) {
  const KernelCall call;
  return list_pointers(kernel().event_groups, pointer_list, maximum_pointers);
}
