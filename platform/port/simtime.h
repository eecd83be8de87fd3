// Simulated time as the device models see it.
//
// The scheduler owns a 64-bit nanosecond clock that does not pass while firmware runs. It
// advances by a small step on each register access and, when every thread is suspended, jumps
// to the next scheduled event (or, at `realtime` speed, waits for the wall clock to reach it).
//
// Device models receive an EventQueue& when they are built and schedule their own events on it
// (timer periods, UART characters, card transfers, frame interrupts). An event's function runs
// holding the baton, between firmware instructions; it may change model state and raise or
// lower interrupt lines but must not call the kernel. Outside inputs (keys, consoles, cards,
// USB) arrive from other host threads through post(), which applies them at a definite
// simulated time so that a `fast` run is repeatable.
//
// The kernel's tick is the one event the scheduler knows by name (TickSource): when the idle
// machine has nothing due but ticks that would only be counted, at `realtime` speed, it counts
// them by arithmetic instead of waking the host for each.

#pragma once

#include <cstdint>
#include <functional>

namespace sim {

using Nanos = uint64_t;
using EventId = uint64_t;  // 0 is never a valid id

inline constexpr Nanos kMicro = 1000;
inline constexpr Nanos kMilli = 1000 * 1000;
inline constexpr Nanos kSecond = 1000 * kMilli;

// The board's tick: a free-running period whose every end raises the interrupt in which the
// kernel counts its tick. While nothing else is due, the scheduler may complete such periods by
// arithmetic, counting their ticks, instead of running each one's event and interrupt.
class TickSource {
 public:
  virtual ~TickSource() = default;
  // Periods completed since the source last started.
  virtual uint64_t periods() const = 0;
  // The coming period's end reaches the processor's interrupt input and nothing else does:
  // the source runs free, its interrupt is enabled and routed to IRQ, none of it is pending.
  virtual bool interrupts_freely() const = 0;
  // Its interrupt is held at the controller (masked, a request already pending): the end of a
  // period then changes nothing but the count of periods.
  virtual bool interrupt_held() const = 0;
  // How many of the coming periods end at or before `t`; the end of the n-th of them.
  virtual uint64_t periods_ending_by(Nanos t) const = 0;
  virtual Nanos period_end_after(uint64_t n) const = 0;
  // The event that ends the coming period.
  virtual EventId pending_event() const = 0;
  // The coming `n` periods are over, without their events or interrupts.
  virtual void complete(uint64_t n) = 0;
};

class EventQueue {
 public:
  virtual ~EventQueue() = default;
  virtual Nanos now() const = 0;
  // Events due at the same time run in the order they were scheduled.
  virtual EventId schedule_at(Nanos when, std::function<void()> fn) = 0;
  EventId schedule_in(Nanos delay, std::function<void()> fn) {
    return schedule_at(now() + delay, std::move(fn));
  }
  // A quiet event has nothing to do that anyone waits for (a poll that finds nothing, a
  // render nobody hears): at `realtime` speed the idle machine does not wake the host for it,
  // and runs it at its own simulated time when it next wakes. Elsewhere it is any event.
  virtual EventId schedule_quiet_at(Nanos when, std::function<void()> fn) {
    return schedule_at(when, std::move(fn));
  }
  EventId schedule_quiet_in(Nanos delay, std::function<void()> fn) {
    return schedule_quiet_at(now() + delay, std::move(fn));
  }
  // A prompt event is a step of an exchange someone outside waits on (the PC's next
  // transaction of a transfer under way): at `realtime` speed the idle machine wakes the host
  // at its own time for it, not a batch later. Elsewhere it is any event.
  virtual EventId schedule_prompt_at(Nanos when, std::function<void()> fn) {
    return schedule_at(when, std::move(fn));
  }
  EventId schedule_prompt_in(Nanos delay, std::function<void()> fn) {
    return schedule_prompt_at(now() + delay, std::move(fn));
  }
  // Someone outside waits on the machine's own work for as long as this is on (the PC's
  // transfer the device holds off with NAK, its next step not yet due): at `realtime` speed the
  // idle machine then takes every event with work at its own time, as it takes prompt events.
  // Elsewhere it changes nothing.
  virtual void set_outside_waiting(bool waiting) { (void)waiting; }
  // Someone outside has nothing under way with the machine while this is on (the PC's bus has
  // no transfer): what comes next from it is its own program's next request. At `fast` speed,
  // while an outside pace is set, the idle machine waits for that request rather than run its
  // timers on through the host's delay. Elsewhere it changes nothing.
  virtual void set_outside_idle(bool idle) { (void)idle; }
  virtual bool cancel(EventId id) = 0;  // false when it already ran or never existed
  // Thread-safe: fn runs as an event at the earliest definite simulated time.
  virtual void post(std::function<void()> fn) = 0;
  // The board's tick offers itself, and withdraws before it goes; a queue that never skips
  // ticks ignores both.
  virtual void offer_tick_source(TickSource*) {}
  virtual void withdraw_tick_source(TickSource*) {}
};

// The queue of the running scheduler (platform/nucleus). Models built by phonesim are given it.
EventQueue& events();

}  // namespace sim
