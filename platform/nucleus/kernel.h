// The kernel stand-in's internals, shared by its source files. Firmware never includes this.
//
// One simulated processor: every task, every HISR and the idle loop is a context of its own (a
// Boost.Context fiber on a stack below 4 GB), and all of them run on one host thread, the
// machine's. Only the running context runs; it gives the processor away at a preemption point
// (a kernel call or a register access) or when it suspends, by switching to the next context
// in user space. Kernel state is touched only by the running context, or by the controller
// while the machine is paused, so it needs no lock.
//
// The machine thread's own context (`home`) runs nothing of the firmware: it waits for the
// controller and switches into the paused context when the machine runs, and the context that
// pauses switches back to it.
//
// A context can also be made to leave its stack (a task reset, a deletion, shutdown): its
// fiber is dropped without unwinding the frames on it, as the processor abandons a terminated
// task's stack, and a reset task starts afresh at the base of the same stack.

#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <unordered_set>
#include <vector>

#include <boost/context/fiber.hpp>

#include "platform/arm926/cpu.h"
#include "platform/arm926/mmu.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/simtime.h"
#include "platform/port/lowmem.h"

namespace nucleus::detail {

using sim::Nanos;
inline constexpr Nanos kNever = ~Nanos{0};

struct Task;

// ---- Contexts ----

struct Context {
  enum class Kind : uint8_t { kTask, kHisr, kIdle };

  explicit Context(Kind k) : kind(k) {}
  virtual ~Context();  // leaves its stack without unwinding it
  virtual std::string trace_name() const = 0;

  const Kind kind;
  // Where the context goes on when it is switched to; empty while it runs.
  boost::context::fiber fiber;
  void* stack = nullptr;  // the low stack its fiber runs on (lowest usable address)
  size_t stack_bytes = 0;
  // Processor state that belongs to the context while it is switched out.
  uint32_t cpsr = 0;
  uint32_t abort_return = 0;
};

// Tasks waiting on one object, in arrival order or by priority (ties in arrival order). The
// count the control block shows is kept with the list.
class WaitQueue {
 public:
  WaitQueue(bool fifo, UNSIGNED* shown_count) : fifo_(fifo), shown_(shown_count) {}
  void add(Task* t);
  void remove(Task* t);
  bool empty() const { return items_.empty(); }
  Task* front() const { return items_.empty() ? nullptr : items_.front(); }
  size_t size() const { return items_.size(); }
  const std::deque<Task*>& items() const { return items_; }
  bool fifo() const { return fifo_; }

 private:
  bool fifo_;
  UNSIGNED* shown_;
  std::deque<Task*> items_;
};

struct AppTimer;

// An entry of the tick-driven timer list: a task's time-out or sleep, or an application timer.
struct TimerEntry {
  enum class Kind : uint8_t { kTaskWake, kAppTimer };
  Kind kind = Kind::kTaskWake;
  Task* task = nullptr;
  AppTimer* timer = nullptr;
  bool armed = false;
  uint64_t at = 0;  // absolute tick
  std::multimap<uint64_t, TimerEntry*>::iterator pos;
};

struct Task final : Context {
  explicit Task(NU_TASK* c) : Context(Kind::kTask), cb(c) {
    wake.kind = TimerEntry::Kind::kTaskWake;
    wake.task = this;
  }
  std::string trace_name() const override;

  NU_TASK* cb;
  // Ready list: the running task stays at the head of its priority's list.
  Task* ready_prev = nullptr;
  Task* ready_next = nullptr;
  bool ready = false;
  // Suspension
  WaitQueue* waiting_on = nullptr;
  TimerEntry wake;
  STATUS wait_status = NU_SUCCESS;
  // What the task waits with, or what the waker hands it
  std::vector<UNSIGNED> message;
  bool sending = false;
  bool to_front = false;
  UNSIGNED events_requested = 0;
  OPTION events_operation = 0;
  UNSIGNED events_retrieved = 0;
  UNSIGNED alloc_size = 0;
  UNSIGNED alloc_alignment = 0;
  VOID* alloc_result = nullptr;
};

struct Hisr final : Context {
  explicit Hisr(NU_HISR* c) : Context(Kind::kHisr), cb(c) {}
  std::string trace_name() const override;
  NU_HISR* cb;
  bool queued = false;  // on its priority's ready list
};

struct Idle final : Context {
  Idle() : Context(Kind::kIdle) {}
  std::string trace_name() const override { return "(idle)"; }
  std::function<void()> boot;
};

// ---- The kernel ----

// A device model's event. At `realtime` speed a quiet one gives the host no wake-up of its own
// and a prompt one wakes the host at its own time, with no batch.
enum class EventKind : uint8_t { kPlain, kQuiet, kPrompt };
struct Event {
  Nanos when = 0;
  sim::EventId id = 0;
  EventKind kind = EventKind::kPlain;
  std::function<void()> fn;
};

struct Kernel {
  // Machine
  machine::Config config;
  bool started = false;           // a machine thread exists
  bool scheduler_started = false;
  Context* running = nullptr;     // the running context (frozen in place while paused)
  Context* paused = nullptr;      // the context the controller stopped, or null
  Idle* idle = nullptr;
  Task* current_task = nullptr;   // owns the processor among tasks (ready, last dispatched)
  std::binary_semaphore controller{0};  // the machine stopped: the controller goes on
  std::atomic<bool> pause_requested{false};
  bool stop_requested = false;
  Nanos pause_at = kNever;        // run_until's end: pause once time would pass it

  // The machine thread and its own context
  std::unique_ptr<port::LowThread> host;
  pthread_t host_id{};
  std::binary_semaphore host_go{0};  // the controller lets the machine run (or end)
  bool host_exit = false;
  boost::context::fiber home;       // the machine thread's context while a firmware one runs
  boost::context::fiber* leaving = nullptr;  // where the context switched away from is kept

  // Outside inputs
  std::mutex inbox_mutex;
  std::condition_variable outside_cv;
  std::vector<std::function<void()>> inbox;
  std::atomic<bool> inbox_pending{false};

  // Events of the device models: a heap with the earliest (time, id) at the front. A few dozen
  // are pending at most, so a cancel looks for its event among them.
  std::vector<Event> events;
  sim::EventId next_event_id = 1;
  size_t prompt_events = 0;  // how many of them are prompt
  bool outside_waiting = false;  // so it does for every event with work (realtime)
  unsigned outside_pace = 0;  // idle time at `fast` speed, at most this many times the wall clock
  bool outside_idle = false;  // ... while the outside has nothing under way with the machine

  // Real-time pacing
  int64_t wall_anchor_ns = 0;
  Nanos sim_anchor = 0;
  Nanos woke_at = 0;  // the simulated time the wall clock showed when the idle loop last woke

  // Ready lists
  Task* ready_head[256] = {};
  uint64_t ready_bits[4] = {};
  std::deque<Hisr*> hisr_ready[3];

  // Ticks and timers
  uint64_t ticks = 0;
  std::multimap<uint64_t, TimerEntry*> timer_list;
  Task* slice_expired = nullptr;
  // The board's tick and what shows that its periods are the ticks: the last tick came with
  // the source's latest period, one period after the tick before it, and only the idle loop has
  // run since. Then the idle loop may count ticks that would only be counted.
  sim::TickSource* tick_source = nullptr;
  uint64_t tick_source_periods = 0;  // the source's count of periods at the last tick
  bool ticks_follow_source = false;
  NU_HISR timer_hisr_cb{};
  Hisr* timer_hisr = nullptr;
  std::vector<uint8_t> timer_hisr_stack;

  // Objects
  std::unordered_set<const void*> live;
  std::vector<NU_TASK*> tasks;
  std::vector<NU_HISR*> hisrs;
  std::vector<NU_QUEUE*> queues;
  std::vector<NU_SEMAPHORE*> semaphores;
  std::vector<NU_EVENT_GROUP*> event_groups;
  std::vector<NU_TIMER*> timers;
  std::vector<NU_MEMORY_POOL*> memory_pools;
  std::vector<NU_PARTITION_POOL*> partition_pools;
  std::vector<NU_MEMORY_REGION*> regions;

  // Interrupts
  VOID (*lisrs[NU_MAX_VECTORS])(INT) = {};
  NU_VECTOR_HOOK vector_hook = nullptr;
  INT interrupt_level = NU_ENABLE_INTERRUPTS;  // the level NU_Restore_Interrupts returns to

  // Module extension
  NU_MODULE module{};
  NU_FAULT_RETURN_HOOK fault_hook = nullptr;
  uint32_t next_l2_table = 0;  // address of the next free level-2 table; 0 = tables not set up

  // Errors
  NU_SYSTEM_ERROR_HOOK error_hook = nullptr;

  // Trace
  bool tracing = false;
  std::vector<machine::Switch> trace;
};

// Inline: nearly every kernel call and service asks for it, and a call each time cost more
// than the check that the kernel record is built.
inline Kernel& kernel() {
  static Kernel k;
  return k;
}

// Hot state of the preemption point, kept apart from the rest so the register-access hook is
// two loads and a branch.
extern Nanos g_now;
extern Nanos g_step;
extern std::atomic<Nanos> g_deadline;

// ---- Scheduler (scheduler.cpp) ----

void service(Context* self);           // a preemption point that found work
void lower_deadline(Nanos when);
void switch_to(Context* next);
Context* choose();
void dispatch_if_needed();
void start_scheduler [[noreturn]] ();
void wait_until(arm926::WakeCondition woken, void* context);
// A fresh fiber that starts at the base of the context's stack; a fiber the context had is
// dropped with its frames.
void launch(Context* c);
void release_stack(Context* c);         // the fiber dropped, and the stack unmapped
// The body of a context's fiber, below the switch that first enters it.
[[noreturn]] void task_body(Task* t);
[[noreturn]] void hisr_body(Hisr* h);
[[noreturn]] void idle_body(Idle* idle);

// The caller's context: while the machine runs, code runs only in its running context. Null
// while the machine is paused or stopped, when only the controller calls.
inline Context* running_context() {
  Kernel& k = kernel();
  return k.paused == nullptr ? k.running : nullptr;
}
// A kernel call's entry: a preemption point for the running context. A call from another host
// thread while the machine runs is a fault of the caller, reported as such.
void enter_kernel();

// A kernel service from entry to return. Besides the preemption point of its entry, it runs
// privileged for a calling task in user mode, as the processor's software-interrupt entry into
// the kernel makes it on the device: the kernel keeps the control blocks up to date, and the
// firmware puts them in memory that user code may read but not write.
class KernelCall {
 public:
  KernelCall();
  ~KernelCall();
  KernelCall(const KernelCall&) = delete;
  KernelCall& operator=(const KernelCall&) = delete;

 private:
  bool raised_ = false;
};
// A task's control block as kernel code writes it. The firmware keeps control blocks in the
// paged window, locked in RAM and read-only to user code; the kernel writes them as the
// privileged code it is, through the frame that holds the page, so that its bookkeeping (a
// switch at a preemption point, the tick's time slice) never changes what the window grants
// the running code.
inline NU_TASK* writable(NU_TASK* cb) {
  return static_cast<NU_TASK*>(arm926::mmu_kernel_view(cb, sizeof *cb));
}

inline Task* calling_task() {  // the calling task, or null (HISR, LISR, idle, outside)
  Context* self = running_context();
  if (self == nullptr || self->kind != Context::Kind::kTask) return nullptr;
  return arm926::in_interrupt() ? nullptr : static_cast<Task*>(self);
}
inline bool interrupt_context() { return arm926::in_interrupt(); }
inline bool may_suspend() { return kernel().scheduler_started && calling_task() != nullptr; }

// Ready lists
void ready_append(Task* t);
void ready_remove(Task* t);
void ready_to_tail(Task* t);           // behind the other ready tasks of its priority
Task* ready_highest();
void make_ready(Task* t);              // status NU_READY, fresh time slice, at the tail

// Suspension of the calling task; returns the status its waker gave it.
STATUS suspend_calling(Task* t, DATA_ELEMENT status, WaitQueue* q, UNSIGNED suspend);
// Ends a task's suspension on an object or a sleep with the given status.
void resume_waiter(Task* t, STATUS status);
// Wakes every task of a list with the status (an object deleted or reset).
void resume_all(WaitQueue& q, STATUS status);

// Counts an activation and queues the HISR behind the others of its priority.
void activate(Hisr* h);

// ---- Timers (timers.cpp) ----

void arm_entry(TimerEntry* e, uint64_t ticks_from_now);
void disarm_entry(TimerEntry* e);
void create_timer_hisr();

// ---- Pools (memory_pools.cpp, partition_pools.cpp) ----

// Both kinds of pool keep a header before each block in the pool's own memory, marked in use or
// free, and hand out 8-byte aligned blocks.
inline constexpr UNSIGNED kPoolAlign = 8;
inline constexpr UNSIGNED kBlockUsed = 0x55534544;  // "USED"
inline constexpr UNSIGNED kBlockFree = 0x46524545;  // "FREE"
inline UNSIGNED round_up(UNSIGNED v, UNSIGNED a) { return (v + a - 1) & ~(a - 1); }

// ---- Objects ----

// Names are cut to 8 characters and padded with zeros, as the kernel keeps them.
void copy_name(CHAR (&dst)[NU_MAX_NAME], const CHAR* src);
inline bool is_live(const void* cb) { return cb != nullptr && kernel().live.count(cb) != 0; }
template <typename CB>
UNSIGNED list_pointers(const std::vector<CB*>& created, CB** out, UNSIGNED max) {
  UNSIGNED n = 0;
  for (CB* cb : created) {
    if (n >= max) break;
    out[n++] = cb;
  }
  return n;
}
template <typename CB>
void forget(std::vector<CB*>& created, CB* cb) {
  for (auto it = created.begin(); it != created.end(); ++it) {
    if (*it == cb) {
      created.erase(it);
      break;
    }
  }
  kernel().live.erase(cb);
}

// Releases the records of every object (shutdown); control blocks are not touched, since
// their memory may be gone.
void forget_all_objects();
void forget_task(NU_TASK* cb);
void forget_hisr(NU_HISR* cb);
void forget_queue(NU_QUEUE* cb);
void forget_semaphore(NU_SEMAPHORE* cb);
void forget_event_group(NU_EVENT_GROUP* cb);
void forget_timer(NU_TIMER* cb);
void forget_memory_pool(NU_MEMORY_POOL* cb);
void forget_partition_pool(NU_PARTITION_POOL* cb);
void reset_timers();
void reset_module();

// A kernel fatal error detected by the stand-in itself (not the firmware's ERC hook path).
[[noreturn]] void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace nucleus::detail
