#include "platform/board/backlight_pump.h"

#include "platform/board/bounded_trace.h"

#include <cmath>

namespace board {
namespace {
constexpr unsigned kAddrStep = 17, kAddrMode = 20, kAddrLowStep = 21;
constexpr unsigned kMode20mA = 1, kMode30mA = 2, kModeLow = 4;
}  // namespace

BacklightPump::BacklightPump(sim::EventQueue& events, dm340::Gpio& gpio) : events_(events) {
  level_ = gpio.level(kLine);
  gpio.on_change(kLine, [this](bool level) { line(level); });
}

BacklightPump::~BacklightPump() {
  cancel(latch_event_);
  cancel(shutdown_event_);
}

void BacklightPump::cancel(sim::EventId& id) {
  if (id) events_.cancel(id);
  id = 0;
}

unsigned BacklightPump::current_ua() const {
  if (!on_) return 0;
  switch (mode_) {
    case kMode20mA: return step_ >= 16 ? 0 : 20000 * (17 - step_) / 16;
    case kMode30mA: return step_ >= 16 ? 0 : 30000 * (17 - step_) / 16;
    case kModeLow: return 2000 * (17 - low_step_) / 16;
    default: return 0;
  }
}

double BacklightPump::brightness() const {
  return std::pow(current_ua() / 30000.0, 1 / 2.2);
}

void BacklightPump::line(bool level) {
  if (level == level_) return;
  level_ = level;
  const sim::Nanos now = events_.now();
  if (!level) {
    fell_at_ = now;
    cancel(latch_event_);
    shutdown_event_ = events_.schedule_in(kShutdown, [this] {
      shutdown_event_ = 0;
      shut_down();
    });
    return;
  }
  cancel(shutdown_event_);
  if (!on_) {  // rising out of shutdown: enabled again, registers at their defaults
    on_ = true;
    quiet_since_ = now;
    return;
  }
  const bool glitch = now - fell_at_ < kMinPulse;
  if (!glitch) {
    if (count_ == 0 && fell_at_ - quiet_since_ >= kQuiet) expect_data_ = false;
    ++count_;
    quiet_since_ = now;
  }
  if (count_) {
    latch_event_ = events_.schedule_in(kLatch, [this] {
      latch_event_ = 0;
      latch();
    });
  }
}

void BacklightPump::latch() {
  const unsigned n = count_;
  count_ = 0;
  if (!expect_data_) {
    address_ = n;
    expect_data_ = true;
    return;
  }
  expect_data_ = false;
  append_bounded(trace_, Write{address_, n, events_.now()}, kTraceKept);
  if (n < 1 || n > 16) return;
  switch (address_) {
    case kAddrStep: step_ = n; break;
    case kAddrLowStep: low_step_ = n; break;
    case kAddrMode:
      if (n == kMode20mA || n == kMode30mA || n == kModeLow) mode_ = n;
      break;
    default: break;
  }
}

void BacklightPump::shut_down() {
  on_ = false;
  mode_ = kMode30mA;
  step_ = low_step_ = 16;
  count_ = 0;
  expect_data_ = false;
  cancel(latch_event_);
}

}  // namespace board
