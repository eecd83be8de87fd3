// HISRs, LISR registration and dispatch, and interrupt masking.
//
// A LISR runs in interrupt context in whatever context the interrupt was taken (the CPU model
// enters the vector there); it may activate HISRs and make tasks ready, which run once the
// exception has returned. A HISR runs in a context of its own, above every task, to completion:
// HISRs do not preempt each other, and each activation runs the entry once.

#include <cstring>

#include "platform/arm926/cpu.h"
#include "platform/nucleus/kernel.h"

namespace nucleus::detail {

namespace {

Hisr* hisr_of(NU_HISR* cb) {
  if (!is_live(cb) || cb->tc_id != TC_HISR_ID) return nullptr;
  return static_cast<Hisr*>(cb->tc_kernel);
}

// The activation that just ran is done; the HISR stays queued while activations remain.
void hisr_completed(Hisr* h) {
  Kernel& k = kernel();
  auto& list = k.hisr_ready[h->cb->tc_priority];
  --h->cb->tc_activation_count;
  if (!list.empty() && list.front() == h) list.pop_front();
  h->queued = false;
  if (h->cb->tc_activation_count > 0) {
    list.push_back(h);
    h->queued = true;
  }
  Context* next = choose();
  if (next != h) switch_to(next);
}

}  // namespace

void hisr_body(Hisr* h) {
  for (;;) {
    // Each activation starts privileged with interrupts open, whatever the last one left.
    arm926::set_cpsr(arm926::kSupervisor);
    ++h->cb->tc_scheduled;
    h->cb->tc_entry();
    hisr_completed(h);
  }
}

void forget_hisr(NU_HISR* cb) { delete static_cast<Hisr*>(cb->tc_kernel); }

}  // namespace nucleus::detail

using namespace nucleus::detail;

// ---- HISRs ----

STATUS NU_Create_HISR(NU_HISR* hisr, CHAR* name, VOID (*hisr_entry)(VOID), OPTION priority,
                      VOID* stack_address, UNSIGNED stack_size) {
  const KernelCall call;
  if (!hisr || is_live(hisr)) return NU_INVALID_HISR;
  if (!hisr_entry) return NU_INVALID_ENTRY;
  if (priority > 2) return NU_INVALID_PRIORITY;
  if (!stack_address) return NU_INVALID_MEMORY;
  if (stack_size < NU_MIN_STACK_SIZE) return NU_INVALID_SIZE;
  CHAR copied[NU_MAX_NAME];
  copy_name(copied, name);
  Kernel& k = kernel();
  std::memset(hisr, 0, sizeof *hisr);
  std::memcpy(hisr->tc_name, copied, sizeof copied);
  hisr->tc_priority = priority;
  hisr->tc_stack_size = stack_size;
  hisr->tc_stack_start = stack_address;
  hisr->tc_stack_end = static_cast<char*>(stack_address) + stack_size - 1;
  hisr->tc_entry = hisr_entry;
  auto* h = new Hisr(hisr);
  h->cpsr = arm926::kSupervisor;
  hisr->tc_kernel = h;
  hisr->tc_id = TC_HISR_ID;
  k.live.insert(hisr);
  k.hisrs.push_back(hisr);
  launch(h);
  return NU_SUCCESS;
}

STATUS NU_Delete_HISR(NU_HISR* hisr) {
  const KernelCall call;
  Hisr* h = hisr_of(hisr);
  Kernel& k = kernel();
  if (!h || h == k.timer_hisr) return NU_INVALID_HISR;
  if (k.running == h) return NU_INVALID_DELETE;  // a HISR cannot delete itself
  if (h->queued) {
    auto& list = k.hisr_ready[hisr->tc_priority];
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (*it == h) {
        list.erase(it);
        break;
      }
    }
  }
  release_stack(h);
  forget(k.hisrs, hisr);
  hisr->tc_id = 0;
  hisr->tc_kernel = nullptr;
  hisr->tc_activation_count = 0;
  delete h;
  return NU_SUCCESS;
}

STATUS NU_Activate_HISR(NU_HISR* hisr) {
  const KernelCall call;
  Hisr* h = hisr_of(hisr);
  if (!h) return NU_INVALID_HISR;
  activate(h);
  dispatch_if_needed();
  return NU_SUCCESS;
}

NU_HISR* NU_Current_HISR_Pointer(VOID) {
  Context* self = running_context();
  if (self == nullptr || self->kind != Context::Kind::kHisr || interrupt_context())
    return nullptr;
  return static_cast<Hisr*>(self)->cb;
}

UNSIGNED NU_Established_HISRs(VOID) {
  const KernelCall call;
  return static_cast<UNSIGNED>(kernel().hisrs.size());
}

STATUS NU_HISR_Information(NU_HISR* hisr, CHAR* name, UNSIGNED* scheduled_count,
                           DATA_ELEMENT* priority, VOID** stack_base, UNSIGNED* stack_size,
                           UNSIGNED* minimum_stack) {
  const KernelCall call;
  if (!hisr_of(hisr)) return NU_INVALID_HISR;
  if (name) std::memcpy(name, hisr->tc_name, NU_MAX_NAME);
  if (scheduled_count) *scheduled_count = hisr->tc_scheduled;
  if (priority) *priority = hisr->tc_priority;
  if (stack_base) *stack_base = hisr->tc_stack_start;
  if (stack_size) *stack_size = hisr->tc_stack_size;
  if (minimum_stack) *minimum_stack = hisr->tc_stack_size;
  return NU_SUCCESS;
}

UNSIGNED NU_HISR_Pointers(NU_HISR** pointer_list, UNSIGNED maximum_pointers) {
  const KernelCall call;
  return list_pointers(kernel().hisrs, pointer_list, maximum_pointers);
}

// ---- LISRs ----

STATUS NU_Register_LISR(INT vector, VOID (*new_lisr)(INT), VOID (**old_lisr)(INT)) {
  const KernelCall call;
  if (vector < 0 || vector >= NU_MAX_VECTORS) return NU_INVALID_VECTOR;
  Kernel& k = kernel();
  VOID (*old)(INT) = k.lisrs[vector];
  if (!new_lisr && !old) return NU_NOT_REGISTERED;
  if (old_lisr) *old_lisr = old;
  k.lisrs[vector] = new_lisr;
  if (k.vector_hook && (old == nullptr) != (new_lisr == nullptr))
    k.vector_hook(vector, new_lisr != nullptr ? NU_TRUE : NU_FALSE);
  return NU_SUCCESS;
}

NU_VECTOR_HOOK NU_Set_Vector_Hook(NU_VECTOR_HOOK hook) {
  Kernel& k = kernel();
  NU_VECTOR_HOOK old = k.vector_hook;
  k.vector_hook = hook;
  return old;
}

VOID TCT_Interrupt_Context_Save(INT) {
  // The CPU model has already put the context in interrupt mode when it entered the vector;
  // the register save of the device's shell has nothing left to do here.
}

VOID TCT_Interrupt_Context_Restore(VOID) {
  // Whatever the LISR made ready is dispatched when the exception returns to the interrupted
  // preemption point.
}

VOID TCC_Dispatch_LISR(INT vector) {
  Kernel& k = kernel();
  VOID (*lisr)(INT) = vector >= 0 && vector < NU_MAX_VECTORS ? k.lisrs[vector] : nullptr;
  if (!lisr) {
    ERC_System_Error(NU_UNHANDLED_INTERRUPT);
    return;
  }
  lisr(vector);
}

// ---- Interrupt masks ----

namespace {
void take_if_unmasked() {
  // "A pending interrupt is taken as soon as it is unmasked": the caller is at a preemption
  // point, so look now rather than at its next one.
  Context* self = running_context();
  if (self != nullptr && arm926::interrupt_pending()) service(self);
}
}  // namespace

INT NU_Control_Interrupts(INT new_level) {
  const KernelCall call;
  Kernel& k = kernel();
  const INT old = static_cast<INT>(arm926::set_interrupt_masks(static_cast<uint32_t>(new_level)));
  k.interrupt_level = new_level & NU_DISABLE_INTERRUPTS;
  take_if_unmasked();
  return old;
}

INT NU_Local_Control_Interrupts(INT new_level) {
  const KernelCall call;
  const INT old = static_cast<INT>(arm926::set_interrupt_masks(static_cast<uint32_t>(new_level)));
  take_if_unmasked();
  return old;
}

VOID NU_Restore_Interrupts(VOID) {
  const KernelCall call;
  arm926::set_interrupt_masks(static_cast<uint32_t>(kernel().interrupt_level));
  take_if_unmasked();
}
