// A mechanical key that shorts its GPIO line to ground while pressed: the OK key under the
// centre of the touch pad (GPIO 2) and the camera key on the side (GPIO 8). The line is an
// input with the board's pull-up, so it reads 1 while the key is up.
//
// A real contact bounces: press() and release() can add a burst of short opposite edges before
// the line settles, 100 us apart, so the firmware's debounce has something to do.

#pragma once

#include "platform/dm340/gpio.h"
#include "platform/port/simtime.h"

namespace board {

class PushKey {
 public:
  static constexpr unsigned kOkLine = 2;
  static constexpr unsigned kCameraLine = 8;
  static constexpr sim::Nanos kBounceGap = 100 * sim::kMicro;

  PushKey(sim::EventQueue& events, dm340::Gpio& gpio, unsigned line);
  PushKey(const PushKey&) = delete;
  PushKey& operator=(const PushKey&) = delete;
  ~PushKey();

  // `bounces` extra opens and closes of the contact come before it settles.
  void press(unsigned bounces = 0);
  void release(unsigned bounces = 0);
  bool pressed() const { return pressed_; }
  unsigned line() const { return line_; }

 private:
  void settle(bool down, unsigned bounces);
  void contact(bool closed);

  sim::EventQueue& events_;
  dm340::Gpio& gpio_;
  unsigned line_;
  bool pressed_ = false;
  sim::EventId pending_ = 0;
};

}  // namespace board
