// The scheduler: contexts and switching, the ready lists, suspension, the preemption point,
// simulated time and its events, the idle loop, and the controller of the machine.

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "platform/arm926/cpu.h"
#include "platform/arm926/mmu.h"
#include "platform/dm340/bus.h"
#include "platform/dm340/bus_run.h"
#include "platform/nucleus/kernel.h"
#include "platform/nucleus/machine.h"

namespace nucleus::detail {

Nanos g_now = 0;
Nanos g_step = 100;
std::atomic<Nanos> g_deadline{kNever};

namespace {
// When the running context last came back from the kernel's service: whatever an event, an
// input, an interrupt or another context changed, it changed by then.
Nanos g_serviced = 0;
}  // namespace

void fatal(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  std::fputs("nucleus: ", stderr);
  std::vfprintf(stderr, fmt, ap);
  std::fputc('\n', stderr);
  va_end(ap);
  std::abort();
}

std::string Task::trace_name() const { return std::string(cb->tc_name, strnlen(cb->tc_name, 8)); }
std::string Hisr::trace_name() const { return std::string(cb->tc_name, strnlen(cb->tc_name, 8)); }

// ---- Wait lists ----

void WaitQueue::add(Task* t) {
  auto at = items_.end();
  if (!fifo_) {
    // Behind every waiter of the same or a higher priority (a lower number).
    at = items_.begin();
    while (at != items_.end() && (*at)->cb->tc_priority <= t->cb->tc_priority) ++at;
  }
  items_.insert(at, t);
  t->waiting_on = this;
  if (shown_) *shown_ = static_cast<UNSIGNED>(items_.size());
}

void WaitQueue::remove(Task* t) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (*it == t) {
      items_.erase(it);
      break;
    }
  }
  t->waiting_on = nullptr;
  if (shown_) *shown_ = static_cast<UNSIGNED>(items_.size());
}

// ---- Ready lists ----

void ready_append(Task* t) {
  Kernel& k = kernel();
  const unsigned p = t->cb->tc_priority;
  Task*& head = k.ready_head[p];
  if (!head) {
    head = t;
    t->ready_next = t->ready_prev = t;
    k.ready_bits[p / 64] |= uint64_t{1} << (p % 64);
  } else {
    t->ready_prev = head->ready_prev;
    t->ready_next = head;
    head->ready_prev->ready_next = t;
    head->ready_prev = t;
  }
  t->ready = true;
}

void ready_remove(Task* t) {
  if (!t->ready) return;
  Kernel& k = kernel();
  const unsigned p = t->cb->tc_priority;
  Task*& head = k.ready_head[p];
  if (t->ready_next == t) {
    head = nullptr;
    k.ready_bits[p / 64] &= ~(uint64_t{1} << (p % 64));
  } else {
    t->ready_prev->ready_next = t->ready_next;
    t->ready_next->ready_prev = t->ready_prev;
    if (head == t) head = t->ready_next;
  }
  t->ready_next = t->ready_prev = nullptr;
  t->ready = false;
}

void ready_to_tail(Task* t) {
  if (!t->ready) return;
  ready_remove(t);
  ready_append(t);
}

Task* ready_highest() {
  Kernel& k = kernel();
  for (unsigned w = 0; w < 4; ++w) {
    if (k.ready_bits[w]) return k.ready_head[w * 64 + __builtin_ctzll(k.ready_bits[w])];
  }
  return nullptr;
}

void make_ready(Task* t) {
  NU_TASK* cb = writable(t->cb);
  cb->tc_status = NU_READY;
  cb->tc_cur_time_slice = cb->tc_time_slice;
  ready_append(t);
}

// ---- Choosing and switching ----

Context* choose() {
  Kernel& k = kernel();
  for (auto& list : k.hisr_ready) {
    if (!list.empty()) return list.front();
  }
  Task* cur = k.current_task;
  if (cur && cur->ready && cur->cb->tc_preemption == NU_NO_PREEMPT) return cur;
  if (Task* t = ready_highest()) return t;
  return k.idle;
}

// ---- Contexts ----

namespace {

// A context's fiber runs on the context's own low stack, which outlives the fiber (a reset task
// starts a new one on it): the fiber never gives it back.
struct ContextStack {
  Context* c;
  boost::context::stack_context allocate() {
    boost::context::stack_context s;
    s.size = c->stack_bytes;
    s.sp = static_cast<char*>(c->stack) + c->stack_bytes;
    return s;
  }
  void deallocate(boost::context::stack_context&) noexcept {}
};

// Lets go of a fiber without unwinding its stack: its destructor would resume it to run the
// destructors of every frame on it, and an abandoned stack's code must never run again.
void drop(boost::context::fiber& f) {
  if (!f) return;
  alignas(boost::context::fiber) static unsigned char sink[sizeof(boost::context::fiber)];
  new (sink) boost::context::fiber(std::move(f));
}

// The processor state a context carries while it is switched out.
void save_state(Context* c) {
  c->cpsr = arm926::cpsr();
  c->abort_return = arm926::mmu_abort_return_address();
}
void restore_state(const Context* c) {
  arm926::set_cpsr(c->cpsr);
  arm926::mmu_set_abort_return_address(c->abort_return);
}

// Every switch lands in the context switched to, which keeps the one it came from where that
// one asked.
void landed(boost::context::fiber&& from) { *kernel().leaving = std::move(from); }

// Goes on in `target`; returns when something switches back to the caller, whose continuation
// is kept in `keep`.
void jump(boost::context::fiber* keep, boost::context::fiber& target) {
  kernel().leaving = keep;
  landed(std::move(target).resume());
}

[[noreturn]] void context_body(Context* c) {
  switch (c->kind) {
    case Context::Kind::kTask: task_body(static_cast<Task*>(c));
    case Context::Kind::kHisr: hisr_body(static_cast<Hisr*>(c));
    case Context::Kind::kIdle: idle_body(static_cast<Idle*>(c));
  }
  std::abort();
}

size_t round_to_page(size_t n) { return (n + 4095) & ~size_t{4095}; }

}  // namespace

Context::~Context() { release_stack(this); }

void launch(Context* c) {
  if (!c->stack) {
    const size_t bytes = kernel().config.thread_stack_bytes;
    c->stack_bytes = round_to_page(bytes < 65536 ? 65536 : bytes);
    c->stack = port::map_low_stack(c->stack_bytes);
  }
  drop(c->fiber);
  c->fiber = boost::context::fiber(std::allocator_arg, ContextStack{c},
                                   [c](boost::context::fiber&& from) -> boost::context::fiber {
                                     landed(std::move(from));
                                     restore_state(c);
                                     context_body(c);
                                   });
}

void release_stack(Context* c) {
  drop(c->fiber);
  if (!c->stack) return;
  port::unmap_low_stack(c->stack, c->stack_bytes);
  c->stack = nullptr;
  c->stack_bytes = 0;
}

void switch_to(Context* next) {
  Kernel& k = kernel();
  Context* self = k.running;
  if (next == self) return;
  save_state(self);
  if (k.tracing) k.trace.push_back({g_now, self->trace_name(), next->trace_name()});
  // Code other than the idle loop may change what the tick's interrupt does: the next tick is
  // taken before any is counted by arithmetic again.
  if (next != k.idle) k.ticks_follow_source = false;
  if (next->kind == Context::Kind::kTask) {
    Task* t = static_cast<Task*>(next);
    ++writable(t->cb)->tc_scheduled;
    k.current_task = t;
  }
  k.running = next;
  jump(&self->fiber, next->fiber);
  restore_state(self);
}

void dispatch_if_needed() {
  Kernel& k = kernel();
  Context* self = running_context();
  if (!k.scheduler_started || self == nullptr || self->kind != Context::Kind::kTask ||
      arm926::in_interrupt())
    return;
  Context* next = choose();
  if (next != self) switch_to(next);
}

// ---- Suspension ----

STATUS suspend_calling(Task* t, DATA_ELEMENT status, WaitQueue* q, UNSIGNED suspend) {
  Kernel& k = kernel();
  writable(t->cb)->tc_status = status;
  ready_remove(t);
  if (q) q->add(t);
  if (suspend != NU_SUSPEND) arm_entry(&t->wake, suspend);
  t->wait_status = NU_SUCCESS;
  if (k.current_task == t) k.current_task = nullptr;
  switch_to(choose());
  return t->wait_status;
}

void resume_waiter(Task* t, STATUS status) {
  if (t->waiting_on) t->waiting_on->remove(t);
  disarm_entry(&t->wake);
  t->wait_status = status;
  if (t->cb->tc_delayed_suspend) {
    writable(t->cb)->tc_delayed_suspend = NU_FALSE;
    writable(t->cb)->tc_status = NU_PURE_SUSPEND;
    return;
  }
  make_ready(t);
}

void resume_all(WaitQueue& q, STATUS status) {
  while (Task* t = q.front()) resume_waiter(t, status);
}

void activate(Hisr* h) {
  Kernel& k = kernel();
  ++h->cb->tc_activation_count;
  if (!h->queued) {
    k.hisr_ready[h->cb->tc_priority].push_back(h);
    h->queued = true;
  }
}

// ---- Time, events and the preemption point ----

namespace {

int64_t wall_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The simulated time the wall clock has reached (real-time speed).
Nanos sim_from_wall() {
  Kernel& k = kernel();
  const int64_t elapsed = wall_ns() - k.wall_anchor_ns;
  return k.sim_anchor + static_cast<Nanos>(elapsed > 0 ? elapsed : 0);
}

void anchor_wall_clock() {
  Kernel& k = kernel();
  k.wall_anchor_ns = wall_ns();
  k.sim_anchor = g_now;
}

bool realtime() { return kernel().config.speed == machine::Speed::kRealtime; }


void wait_outside(int64_t until_wall_ns);

// At real-time speed, busy code must not carry simulated time ahead of the wall clock. The
// wait ends early for an outside input or a pause, which are served first.
void hold_back_to_wall_clock() {
  Kernel& k = kernel();
  const Nanos wall = sim_from_wall();
  if (g_now > wall + sim::kMilli)
    wait_outside(k.wall_anchor_ns + static_cast<int64_t>(g_now - k.sim_anchor));
}

// The heap's order: the later event sinks, and of two at the same time the one scheduled later.
bool later(const Event& a, const Event& b) { return a.when != b.when ? a.when > b.when : a.id > b.id; }

void run_due_events() {
  Kernel& k = kernel();
  while (!k.events.empty() && k.events.front().when <= g_now) {
    std::pop_heap(k.events.begin(), k.events.end(), later);
    std::function<void()> fn = std::move(k.events.back().fn);
    if (k.events.back().kind == EventKind::kPrompt) --k.prompt_events;
    k.events.pop_back();
    fn();
  }
}

void run_inbox() {
  Kernel& k = kernel();
  std::vector<std::function<void()>> posted;
  {
    std::lock_guard<std::mutex> lock(k.inbox_mutex);
    posted.swap(k.inbox);
    k.inbox_pending.store(false);
  }
  for (auto& fn : posted) fn();
}

Nanos next_event_time() {
  Kernel& k = kernel();
  return k.events.empty() ? kNever : k.events.front().when;
}

void recompute_deadline() {
  Kernel& k = kernel();
  Nanos d = next_event_time();
  if (k.pause_at != kNever && k.pause_at + 1 < d) d = k.pause_at + 1;
  g_deadline.store(arm926::interrupt_pending() ? 0 : d);
  // A post or a pause may have come in between: they lower the deadline after raising their
  // flag, and we look at the flags after raising the deadline, so one of us sees the other.
  if (k.inbox_pending.load() || k.pause_requested.load()) g_deadline.store(0);
}

// The machine stops in `self`, the running context: the machine thread's own context tells
// the controller, and comes back here when the machine runs again.
void pause_here(Context* self) {
  Kernel& k = kernel();
  save_state(self);
  k.paused = self;
  jump(&self->fiber, k.home);
  restore_state(self);
}

void attention() { g_deadline.store(0, std::memory_order_relaxed); }

void bus_access() {
  g_now += g_step;
  if (g_now >= g_deadline.load(std::memory_order_relaxed)) [[unlikely]] {
    if (Context* self = running_context()) service(self);
  }
}

// How many accesses from now end before the deadline: single accesses through them would reach
// no preemption point, so nothing could happen between them.
Nanos quiet_accesses() {
  const Nanos deadline = g_deadline.load(std::memory_order_relaxed);
  if (deadline <= g_now) return 0;
  return g_step == 0 ? kNever : (deadline - g_now - 1) / g_step;
}

// A run of accesses goes at once only when none of its single accesses would have reached
// the deadline.
bool bus_run(uint32_t count) {
  if (count > quiet_accesses()) return false;
  g_now += g_step * count;
  return true;
}

// Whole turns of `accesses` accesses each that all end before the deadline. The turn just made
// must have read what the next ones would: the kernel must not have served anything since
// before its first access, or what the turn found may have changed after the loop read it.
uint32_t bus_idle(uint32_t accesses, uint32_t most) {
  if (g_step == 0 || g_serviced + Nanos{accesses} * g_step > g_now) return 0;
  const auto turns = static_cast<uint32_t>(std::min<Nanos>(most, quiet_accesses() / accesses));
  g_now += Nanos{turns} * accesses * g_step;
  return turns;
}

// What comes before the running context each time it would go on: due device events, then the
// inbox, then a pause the outside asked for. True when the inbox ran or the machine paused, so
// the caller looks at everything again.
bool serve_outside(Kernel& k, Context* self) {
  run_due_events();
  if (k.inbox_pending.load()) {
    run_inbox();
    return true;
  }
  // The flag is looked at before it is taken: the exchange is a locked bus operation on every
  // service, and one missed here is seen when the deadline is set again.
  if ((k.pause_requested.load(std::memory_order_relaxed) && k.pause_requested.exchange(false)) ||
      g_now > k.pause_at) {
    k.pause_at = kNever;
    pause_here(self);
    return true;
  }
  return false;
}

}  // namespace

void lower_deadline(Nanos when) {
  Nanos cur = g_deadline.load(std::memory_order_relaxed);
  while (when < cur && !g_deadline.compare_exchange_weak(cur, when)) {
  }
}

void service(Context* self) {
  Kernel& k = kernel();
  for (;;) {
    if (serve_outside(k, self)) continue;
    if (realtime()) hold_back_to_wall_clock();
    if (arm926::take_pending_interrupt()) continue;
    break;
  }
  recompute_deadline();
  if (self->kind == Context::Kind::kTask) dispatch_if_needed();
  g_serviced = g_now;
}

void enter_kernel() {
  Context* self = running_context();
  if (self == nullptr) return;  // the controller, with the machine paused or stopped
  if (!pthread_equal(pthread_self(), kernel().host_id)) [[unlikely]]
    fatal("a kernel call from a host thread that is not the machine's, while the machine runs");
  g_now += g_step;
  if (g_now >= g_deadline.load(std::memory_order_relaxed)) service(self);
}

KernelCall::KernelCall() {
  enter_kernel();
  if (calling_task() != nullptr && !arm926::privileged()) {
    arm926::set_mode(arm926::kSupervisor);
    raised_ = true;
  }
}

KernelCall::~KernelCall() {
  if (raised_ && arm926::mode() == arm926::kSupervisor) arm926::set_mode(arm926::kUser);
}

// ---- The idle loop ----

namespace {

// A host program's next request follows the last answer within tens of microseconds: the
// idle machine watches for it that long before it sleeps, which would cost a wake-up on both
// sides of every request.
constexpr int64_t kOutsideWatchNs = 100'000;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// True when the request (or a pause) came before the watch or `until_wall_ns` ended.
bool watch_outside(int64_t until_wall_ns) {
  Kernel& k = kernel();
  const int64_t end = std::min(until_wall_ns, wall_ns() + kOutsideWatchNs);
  do {
    for (int i = 0; i < 64; ++i) {
      if (k.inbox_pending.load(std::memory_order_relaxed) ||
          k.pause_requested.load(std::memory_order_relaxed)) {
        return true;
      }
      relax();
    }
  } while (wall_ns() < end);
  return false;
}

// The machine thread waits for the outside world: an input, a pause, or the wall-clock time
// given (a negative time: no end).
void wait_outside(int64_t until_wall_ns) {
  Kernel& k = kernel();
  std::unique_lock<std::mutex> lock(k.inbox_mutex);
  auto ready = [&] { return k.inbox_pending.load() || k.pause_requested.load(); };
  if (until_wall_ns < 0) {
    k.outside_cv.wait(lock, ready);
  } else {
    const auto deadline = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(until_wall_ns));
    k.outside_cv.wait_until(lock, deadline, ready);
  }
}

// ---- Ticks that only count ----

// The longest the idle machine sleeps through quiet events at real-time speed: what it runs
// through when it wakes stays a few milliseconds of host time, which an outside input waits.
constexpr Nanos kLongestSleep = sim::kSecond;

// The board's tick, when the idle loop may count its ticks by arithmetic: the ticks follow the
// source period for period, and the coming period's interrupt would reach the idle loop, whose
// interrupts are open, with nothing else asserted.
sim::TickSource* quiet_tick_source() {
  Kernel& k = kernel();
  sim::TickSource* source = k.tick_source;
  if (source == nullptr || !k.ticks_follow_source || k.running != k.idle) return nullptr;
  if (source->periods() != k.tick_source_periods || !source->interrupts_freely()) return nullptr;
  if ((arm926::cpsr() & arm926::kPsrI) || arm926::interrupt_pending()) return nullptr;
  return source;
}

// The first event that is not the tick's own (nor, for a host wake-up, a quiet one).
Nanos next_work_time(const sim::TickSource* source, bool waking) {
  Kernel& k = kernel();
  const sim::EventId tick = source->pending_event();
  Nanos first = kNever;
  for (const Event& event : k.events) {
    if (event.id == tick || (waking && event.kind == EventKind::kQuiet)) continue;
    first = std::min(first, event.when);
  }
  return first;
}

// When the idle machine next has more to do than count a tick: another event (one that wakes
// the host, for `waking`), the tick at which the first kernel timer falls due, or the end of
// the run.
Nanos quiet_until(const sim::TickSource* source, bool waking = false) {
  Kernel& k = kernel();
  Nanos until = std::min(next_work_time(source, waking), k.pause_at);
  if (!k.timer_list.empty()) {
    const uint64_t due = k.timer_list.begin()->first;
    until = std::min(until, due > k.ticks ? source->period_end_after(due - k.ticks) : g_now);
  }
  return until;
}

// Counts, by arithmetic, the ticks the idle machine would take up to `until` (and up to where it
// has more to do) that would only be counted, so that whatever comes next, an outside input
// above all, finds them counted before it. The tick at which a timer falls due still comes as an
// interrupt, for the timer's work.
void count_quiet_ticks(Nanos until) {
  Kernel& k = kernel();
  sim::TickSource* source = quiet_tick_source();
  if (source == nullptr) return;
  until = std::min(until, quiet_until(source));
  uint64_t n = source->periods_ending_by(until);
  if (!k.timer_list.empty()) {
    const uint64_t due = k.timer_list.begin()->first;
    n = std::min(n, due > k.ticks + 1 ? due - k.ticks - 1 : 0);
  }
  if (n == 0) return;
  const Nanos last = source->period_end_after(n);
  source->complete(n);
  k.ticks += n;
  TMD_System_Clock = TMD_System_Clock + static_cast<UNSIGNED>(n);
  k.tick_source_periods += n;
  if (last > g_now) g_now = last;
}

// The board's tick while its interrupt is held at the controller (the sleeping phone masks it):
// the ends of its periods change nothing but their count.
sim::TickSource* held_tick_source() {
  sim::TickSource* source = kernel().tick_source;
  return source != nullptr && source->interrupt_held() ? source : nullptr;
}

// Completes, by arithmetic, the held tick's periods that end by `until` and before any other
// event.
void pass_held_periods(Nanos until) {
  sim::TickSource* source = held_tick_source();
  if (source == nullptr) return;
  until = std::min({until, next_work_time(source, false), kernel().pause_at});
  const uint64_t n = source->periods_ending_by(until);
  if (n == 0) return;
  const Nanos last = source->period_end_after(n);
  source->complete(n);
  if (last > g_now) g_now = last;
}

// At `realtime` speed: simulated time catches up with the wall clock, every tick up to it that
// would only be counted counted (the idle loop's `counting`), every held period passed, up to
// the next event that is due.
void catch_up(bool counting) {
  const Nanos wall = sim_from_wall();
  if (counting) count_quiet_ticks(wall);
  pass_held_periods(wall);
  const Nanos next = next_event_time();
  const Nanos reached = next == kNever ? wall : std::min(next, wall);
  if (reached > g_now) g_now = reached;
}

// Nothing is ready: let time pass to the next event. A run that ends before that event pauses
// here, at its end time, with everything due by then done. At `realtime` speed the idle loop's
// own call (`counting`) counts the ticks that would only be counted as it goes, so the host
// neither runs nor wakes for each; at `fast` speed every tick is taken, as the tests' exactly
// repeatable runs have always seen them.
void idle_time(Context* self, bool counting) {
  Kernel& k = kernel();
  const Nanos next = next_event_time();
  if (k.pause_at != kNever && (next == kNever || next > k.pause_at)) {
    if (realtime() && g_now < k.pause_at) {
      wait_outside(k.wall_anchor_ns + static_cast<int64_t>(k.pause_at - k.sim_anchor));
      if (k.inbox_pending.load() || k.pause_requested.load()) return;  // served first
    }
    if (g_now < k.pause_at) g_now = k.pause_at;
    k.pause_at = kNever;
    pause_here(self);
    return;
  }
  if (!realtime()) {
    if (next == kNever) {
      wait_outside(-1);
    } else if (next > g_now) {
      if (k.outside_pace != 0 && k.outside_idle) {
        const int64_t until = wall_ns() + static_cast<int64_t>((next - g_now) / k.outside_pace);
        if (!watch_outside(until)) wait_outside(until);
        if (k.inbox_pending.load() || k.pause_requested.load()) return;  // served first
      }
      g_now = next;
    }
    return;
  }
  if (next != kNever && next <= g_now) return;
  // Far behind the wall clock (a long busy stretch): forget the debt rather than race. The
  // quiet events a wake-up runs through are no debt.
  if (sim_from_wall() > std::max(g_now, k.woke_at) + 50 * sim::kMilli) anchor_wall_clock();
  // The wall clock has passed the next event already: catch up without waiting.
  if (next != kNever && next <= sim_from_wall()) {
    catch_up(counting);
    return;
  }
  // Wait until the wall clock is a batch past the next event with work in it, so that a run of
  // close events costs the host one wake-up per batch rather than one each; the end of the run
  // ends the wait without a batch. Ticks that would only be counted are counted when the wait
  // ends, up to the wall clock, and quiet events run there at their own times, at most the
  // longest sleep late. Simulated time trails the wall clock by at most the batch where there
  // is work; outside inputs end the wait at once, and find every tick before them counted.
  const sim::TickSource* source = counting ? quiet_tick_source() : nullptr;
  const sim::TickSource* held = held_tick_source();
  Nanos work = next;
  if (source != nullptr) {
    work = std::max(next, quiet_until(source, true));
  } else if (held != nullptr) {
    work = std::max(next, std::min(next_work_time(held, true), k.pause_at));
  }
  Nanos wake = work == kNever ? kNever : work + k.config.realtime_batch;
  if (work != next) {
    wake = std::min({wake, std::max(k.pause_at, next), std::max(next, g_now + kLongestSleep)});
  }
  // A prompt event is waited for outside: the host wakes at its time, with no batch; so does
  // all work while someone outside waits on the machine.
  if (k.prompt_events != 0) {
    for (const Event& event : k.events) {
      if (event.kind == EventKind::kPrompt) wake = std::min(wake, event.when);
    }
  }
  if (k.outside_waiting) wake = std::min(wake, work);
  wait_outside(wake == kNever ? -1
                              : k.wall_anchor_ns + static_cast<int64_t>(wake - k.sim_anchor));
  k.woke_at = sim_from_wall();
  catch_up(counting);
}

}  // namespace

void start_scheduler() {
  Kernel& k = kernel();
  Context* self = k.idle;
  if (!k.timer_hisr) create_timer_hisr();
  k.scheduler_started = true;
  arm926::set_cpsr(arm926::kSupervisor);  // the idle loop runs privileged with interrupts open
  for (;;) {
    service(self);
    Context* next = choose();
    if (next != self) {
      switch_to(next);
      continue;
    }
    idle_time(self, true);
  }
}

// The processor stopped until `woken` answers true (for a wait for interrupt: an input is
// asserted, masked or not): time passes as in the idle loop, but in the stopped context, which
// keeps the processor.
void wait_until(arm926::WakeCondition woken, void* context) {
  Context* self = running_context();
  if (self == nullptr) return;
  Kernel& k = kernel();
  for (;;) {
    if (serve_outside(k, self)) continue;
    if (woken(context)) break;
    idle_time(self, false);
  }
  recompute_deadline();
}

void idle_body(Idle* idle) {
  idle->boot();
  start_scheduler();
}

}  // namespace nucleus::detail

// ---- The event queue of the device models ----

namespace {

using namespace nucleus::detail;

class KernelEvents final : public sim::EventQueue {
 public:
  sim::Nanos now() const override { return g_now; }
  sim::EventId schedule_at(sim::Nanos when, std::function<void()> fn) override {
    return add(when, std::move(fn), EventKind::kPlain);
  }
  sim::EventId schedule_quiet_at(sim::Nanos when, std::function<void()> fn) override {
    return add(when, std::move(fn), EventKind::kQuiet);
  }
  sim::EventId schedule_prompt_at(sim::Nanos when, std::function<void()> fn) override {
    return add(when, std::move(fn), EventKind::kPrompt);
  }
  void set_outside_waiting(bool waiting) override { kernel().outside_waiting = waiting; }
  void set_outside_idle(bool idle) override { kernel().outside_idle = idle; }
  bool cancel(sim::EventId id) override {
    Kernel& k = kernel();
    auto it = std::find_if(k.events.begin(), k.events.end(),
                           [id](const Event& event) { return event.id == id; });
    if (it == k.events.end()) return false;
    if (it->kind == EventKind::kPrompt) --k.prompt_events;
    *it = std::move(k.events.back());
    k.events.pop_back();
    std::make_heap(k.events.begin(), k.events.end(), later);
    return true;
  }
  void post(std::function<void()> fn) override {
    Kernel& k = kernel();
    {
      std::lock_guard<std::mutex> lock(k.inbox_mutex);
      k.inbox.push_back(std::move(fn));
      k.inbox_pending.store(true);
    }
    g_deadline.store(0);
    k.outside_cv.notify_all();
  }
  void offer_tick_source(sim::TickSource* source) override {
    Kernel& k = kernel();
    k.tick_source = source;
    k.ticks_follow_source = false;
  }
  void withdraw_tick_source(sim::TickSource* source) override {
    Kernel& k = kernel();
    if (k.tick_source != source) return;
    k.tick_source = nullptr;
    k.ticks_follow_source = false;
  }

 private:
  static sim::EventId add(sim::Nanos when, std::function<void()> fn, EventKind kind) {
    Kernel& k = kernel();
    const sim::EventId id = k.next_event_id++;
    k.events.push_back(Event{when, id, kind, std::move(fn)});
    std::push_heap(k.events.begin(), k.events.end(), later);
    if (kind == EventKind::kPrompt) ++k.prompt_events;
    lower_deadline(when);
    return id;
  }
};

}  // namespace

sim::EventQueue& sim::events() {
  static KernelEvents queue;
  return queue;
}

// ---- The controller ----

namespace nucleus::machine {

using namespace nucleus::detail;

namespace {

// The stack of the running context, for code that asks the port where it runs (the panic's
// stack copy). The caller's own frame must lie on it: a host thread that is not the machine's
// gets its own stack from the port instead.
bool context_stack(uintptr_t* low, uintptr_t* high) {
  const Context* c = running_context();
  if (c == nullptr || c->stack == nullptr) return false;
  const uintptr_t base = reinterpret_cast<uintptr_t>(c->stack);
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (here < base || here >= base + c->stack_bytes) return false;
  *low = base;
  *high = base + c->stack_bytes;
  return true;
}

// Only the machine thread's own context runs on its stack; firmware runs on the contexts'.
constexpr size_t kMachineThreadStack = 256 * 1024;

// The machine thread: between runs it waits for the controller; a run goes on in the context
// that paused, until a context pauses again.
void machine_thread() {
  Kernel& k = kernel();
  for (;;) {
    k.host_go.acquire();
    if (k.host_exit) return;
    jump(&k.home, k.running->fiber);
    k.controller.release();
  }
}

void resume_paused() {
  Kernel& k = kernel();
  k.paused = nullptr;
  anchor_wall_clock();
  k.host_go.release();
}

void request_pause_from_outside() {
  Kernel& k = kernel();
  {
    std::lock_guard<std::mutex> lock(k.inbox_mutex);
    k.pause_requested.store(true);
  }
  g_deadline.store(0);
  k.outside_cv.notify_all();
}

}  // namespace

void start(const Config& config, std::function<void()> boot) {
  Kernel& k = kernel();
  if (k.started) fatal("machine::start while a machine runs");
  k.config = config;
  g_step = config.access_step;
  g_now = 0;
  g_serviced = 0;
  g_deadline.store(0);  // models may have scheduled events already
  arm926::cpu_reset();
  arm926::set_attention_hook(&attention);
  arm926::set_wait_hook(&wait_until);
  dm340::bus_set_access_hook(&bus_access);
  dm340::bus_set_run_hook(&bus_run);
  dm340::bus_set_idle_hook(&bus_idle);
  k.idle = new Idle();
  k.idle->boot = std::move(boot);
  k.idle->cpsr = arm926::cpsr();
  launch(k.idle);
  k.running = k.idle;
  k.paused = k.idle;
  k.host_exit = false;
  k.host = std::make_unique<port::LowThread>(kMachineThreadStack, &machine_thread, "machine");
  k.host_id = k.host->handle();
  port::set_stack_query(&context_stack);
  k.started = true;
}

Stop run_until(sim::Nanos when) {
  Kernel& k = kernel();
  if (!k.started) fatal("machine::run_until without a machine");
  if (!k.paused) pause();
  k.stop_requested = false;
  if (when <= g_now) return Stop::kReachedTime;
  k.pause_at = when;
  lower_deadline(when + 1);
  resume_paused();
  k.controller.acquire();
  k.pause_at = kNever;
  return k.stop_requested ? Stop::kStopRequested : Stop::kReachedTime;
}

Stop run_for(sim::Nanos duration) { return run_until(g_now + duration); }

void resume() {
  Kernel& k = kernel();
  if (!k.started || !k.paused) return;
  resume_paused();
}

void pause() {
  Kernel& k = kernel();
  if (!k.started || k.paused) return;
  request_pause_from_outside();
  k.controller.acquire();
}

void request_stop() {
  Kernel& k = kernel();
  k.stop_requested = true;
  k.pause_requested.store(true);
  g_deadline.store(0);
}

void shutdown() {
  Kernel& k = kernel();
  if (!k.started) return;
  pause();
  // Every context is switched out: each leaves its stack, and the machine thread ends.
  for (NU_TASK* cb : k.tasks) release_stack(static_cast<Task*>(cb->tc_kernel));
  for (NU_HISR* cb : k.hisrs) release_stack(static_cast<Hisr*>(cb->tc_kernel));
  release_stack(k.idle);
  k.host_exit = true;
  k.host_go.release();
  k.host->join();
  k.host.reset();
  k.host_exit = false;
  k.host_id = pthread_t{};
  port::set_stack_query(nullptr);
  forget_all_objects();
  delete k.idle;
  k.idle = nullptr;
  k.running = nullptr;
  k.paused = nullptr;
  k.current_task = nullptr;
  k.started = false;
  k.scheduler_started = false;
  k.stop_requested = false;
  k.pause_at = kNever;
  k.pause_requested.store(false);
  k.inbox_pending.store(false);
  k.inbox.clear();
  k.events.clear();
  k.prompt_events = 0;
  k.outside_waiting = false;
  k.outside_pace = 0;
  k.outside_idle = false;
  k.woke_at = 0;
  for (auto& list : k.hisr_ready) list.clear();
  for (auto& head : k.ready_head) head = nullptr;
  for (auto& bits : k.ready_bits) bits = 0;
  reset_timers();
  reset_module();
  for (auto& lisr : k.lisrs) lisr = nullptr;
  k.vector_hook = nullptr;
  k.error_hook = nullptr;
  k.interrupt_level = NU_ENABLE_INTERRUPTS;
  k.trace.clear();
  k.tracing = false;
  dm340::bus_set_access_hook(nullptr);
  dm340::bus_set_run_hook(nullptr);
  dm340::bus_set_idle_hook(nullptr);
  arm926::set_attention_hook(nullptr);
  arm926::set_wait_hook(nullptr);
  arm926::cpu_reset();
  g_now = 0;
  g_deadline.store(kNever);
  while (k.controller.try_acquire()) {
  }
  while (k.host_go.try_acquire()) {
  }
}

bool started() { return kernel().started; }
bool paused() { return kernel().paused != nullptr; }

bool wait_for_input(std::chrono::nanoseconds wall) {
  Kernel& k = kernel();
  std::unique_lock<std::mutex> lock(k.inbox_mutex);
  return k.outside_cv.wait_for(lock, wall, [&] { return k.inbox_pending.load(); });
}

void set_speed(Speed s) {
  kernel().config.speed = s;
  anchor_wall_clock();
}

Speed speed() { return kernel().config.speed; }

void set_outside_pace(unsigned speed_up) { kernel().outside_pace = speed_up; }

void trace_switches(bool on) {
  Kernel& k = kernel();
  k.tracing = on;
  k.trace.clear();
}

std::vector<Switch> switch_trace() { return kernel().trace; }

namespace {

const char* task_state(DATA_ELEMENT status) {
  static const char* const kNames[] = {
      "ready",      "suspended",     "sleeping",           "on a mailbox",  "on a queue",
      "on a pipe",  "on a semaphore", "on an event group", "on a partition", "on memory",
      "on a driver", "finished",      "terminated",
  };
  return status < sizeof kNames / sizeof kNames[0] ? kNames[status] : "?";
}

// Where a switched-out context's registers are saved: the fiber prints it.
std::string saved_at(const Context* c) {
  if (!c->fiber) return "-";
  std::ostringstream text;
  text << c->fiber;
  return text.str();
}

void describe(std::FILE* out, const Context* c, const char* kind, std::string state, int priority) {
  Kernel& k = kernel();
  if (c == k.running) state += k.paused == c ? " (running, paused here)" : " (running)";
  const auto low = reinterpret_cast<uintptr_t>(c->stack);
  std::fprintf(out, "%-4s %-8s %-34s %4d  stack 0x%08lx-0x%08lx  saved sp %s\n", kind,
               c->trace_name().c_str(), state.c_str(), priority, static_cast<unsigned long>(low),
               static_cast<unsigned long>(low + c->stack_bytes), saved_at(c).c_str());
}

}  // namespace

void describe_contexts(std::FILE* out) {
  Kernel& k = kernel();
  if (!k.started) {
    std::fprintf(out, "no machine\n");
    return;
  }
  describe(out, k.idle, "idle", k.scheduler_started ? "idle loop" : "booting", -1);
  for (NU_HISR* cb : k.hisrs) {
    const auto* h = static_cast<const Hisr*>(cb->tc_kernel);
    describe(out, h, "hisr",
             h->queued ? "activated x" + std::to_string(cb->tc_activation_count) : "waiting",
             cb->tc_priority);
  }
  for (NU_TASK* cb : k.tasks) {
    describe(out, static_cast<const Task*>(cb->tc_kernel), "task", task_state(cb->tc_status),
             cb->tc_priority);
  }
}

}  // namespace nucleus::machine

// For gdb: `call nucleus_contexts()`.
extern "C" __attribute__((used, noinline)) void nucleus_contexts() {
  nucleus::machine::describe_contexts(stderr);
}
