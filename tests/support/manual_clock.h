// The tests' one manual clock: simulated time moves only when the test advances it, running
// the events that fall due in time order (same time: in the order scheduled). Device models
// are built on it in place of the kernel's scheduler.

#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/port/simtime.h"

namespace testsupport {

class ManualClock : public sim::EventQueue {
 public:
  sim::Nanos now() const override { return now_; }

  sim::EventId schedule_at(sim::Nanos when, std::function<void()> fn) override {
    if (when < now_) when = now_;
    const sim::EventId id = ++last_id_;
    queue_.emplace(std::make_pair(when, id), std::move(fn));
    when_[id] = when;
    return id;
  }

  bool cancel(sim::EventId id) override {
    auto it = when_.find(id);
    if (it == when_.end()) return false;
    queue_.erase({it->second, id});
    when_.erase(it);
    return true;
  }

  void post(std::function<void()> fn) override { schedule_at(now_, std::move(fn)); }

  bool has_events() const { return !queue_.empty(); }
  size_t pending() const { return queue_.size(); }
  sim::Nanos next_time() const { return queue_.begin()->first.first; }

  // Runs the earliest event, moving the clock to its time.
  void run_next() {
    auto it = queue_.begin();
    now_ = it->first.first;
    when_.erase(it->first.second);
    std::function<void()> fn = std::move(it->second);
    queue_.erase(it);
    fn();
  }

  void advance_to(sim::Nanos t) {
    while (has_events() && next_time() <= t) run_next();
    now_ = t;
  }
  void advance(sim::Nanos d) { advance_to(now_ + d); }

 private:
  sim::Nanos now_ = 0;
  sim::EventId last_id_ = 0;
  std::map<std::pair<sim::Nanos, sim::EventId>, std::function<void()>> queue_;
  std::unordered_map<sim::EventId, sim::Nanos> when_;
};

}  // namespace testsupport
