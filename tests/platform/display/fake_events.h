// A manual simulated clock for the display models' tests: time moves only when the test says,
// running the events that fall due in time order (same time: in the order scheduled).

#pragma once

#include <functional>
#include <map>
#include <utility>

#include "platform/port/simtime.h"

namespace display_test {

class ManualClock : public sim::EventQueue {
 public:
  sim::Nanos now() const override { return now_; }

  sim::EventId schedule_at(sim::Nanos when, std::function<void()> fn) override {
    const sim::EventId id = ++last_;
    queue_.emplace(std::make_pair(when < now_ ? now_ : when, id), std::move(fn));
    return id;
  }

  bool cancel(sim::EventId id) override {
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if (it->first.second == id) {
        queue_.erase(it);
        return true;
      }
    }
    return false;
  }

  void post(std::function<void()> fn) override { schedule_at(now_, std::move(fn)); }

  void advance_to(sim::Nanos t) {
    while (!queue_.empty() && queue_.begin()->first.first <= t) {
      auto it = queue_.begin();
      now_ = it->first.first;
      auto fn = std::move(it->second);
      queue_.erase(it);
      fn();
    }
    now_ = t;
  }
  void advance(sim::Nanos d) { advance_to(now_ + d); }
  size_t pending() const { return queue_.size(); }

 private:
  sim::Nanos now_ = 0;
  sim::EventId last_ = 0;
  std::map<std::pair<sim::Nanos, sim::EventId>, std::function<void()>> queue_;
};

}  // namespace display_test
