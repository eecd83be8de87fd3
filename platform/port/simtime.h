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

#pragma once

#include <cstdint>
#include <functional>

namespace sim {

using Nanos = uint64_t;
using EventId = uint64_t;  // 0 is never a valid id

inline constexpr Nanos kMicro = 1000;
inline constexpr Nanos kMilli = 1000 * 1000;
inline constexpr Nanos kSecond = 1000 * kMilli;

class EventQueue {
 public:
  virtual ~EventQueue() = default;
  virtual Nanos now() const = 0;
  // Events due at the same time run in the order they were scheduled.
  virtual EventId schedule_at(Nanos when, std::function<void()> fn) = 0;
  EventId schedule_in(Nanos delay, std::function<void()> fn) {
    return schedule_at(now() + delay, std::move(fn));
  }
  virtual bool cancel(EventId id) = 0;  // false when it already ran or never existed
  // Thread-safe: fn runs as an event at the earliest definite simulated time.
  virtual void post(std::function<void()> fn) = 0;
};

// The queue of the running scheduler (platform/nucleus). Models built by phonesim are given it.
EventQueue& events();

}  // namespace sim
