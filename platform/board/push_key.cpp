#include "platform/board/push_key.h"

namespace board {

PushKey::PushKey(sim::EventQueue& events, dm340::Gpio& gpio, unsigned line)
    : events_(events), gpio_(gpio), line_(line) {}

PushKey::~PushKey() {
  if (pending_) events_.cancel(pending_);
}

void PushKey::contact(bool closed) { gpio_.drive_input(line_, !closed, 0); }

void PushKey::press(unsigned bounces) { settle(true, bounces); }
void PushKey::release(unsigned bounces) { settle(false, bounces); }

// Each bounce is a pair of edges: the contact reaches its new state, then springs back, and
// the last edge leaves it where the person put it.
void PushKey::settle(bool down, unsigned bounces) {
  if (pending_) events_.cancel(pending_);
  pending_ = 0;
  pressed_ = down;
  contact(down);
  if (bounces == 0) return;
  pending_ = events_.schedule_in(kBounceGap, [this, down, bounces] {
    pending_ = 0;
    contact(!down);
    pending_ = events_.schedule_in(kBounceGap, [this, down, bounces] {
      pending_ = 0;
      settle(down, bounces - 1);
    });
  });
}

}  // namespace board
