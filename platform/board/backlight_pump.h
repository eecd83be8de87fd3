// The backlight's charge pump (an AAT3215), programmed by counted low pulses on GPIO 33.
//
// A group of pulses ends when the line has stayed high for the latch time (500 us); groups
// alternate between an address and the data for it. A group that follows 5 ms or more of a
// quiet line is always an address, so a stray pulse cannot shift the pairs for good. Holding
// the line low for 500 us shuts the pump down. Pulses shorter than 1 us are glitches of the
// line's set-up, not pulses.
//
// Registers: 17 the step of the normal modes, 21 the step of the low-current mode, 20 the
// mode (1: 20 mA, 2: 30 mA, 4: low-current, 2 mA). Steps 1..16 take the current from full
// scale down in sixteenths; step 16 is off in the normal modes and the faintest level in the
// low-current mode. The pump starts switched off (step 16 of the 30 mA mode).

#pragma once

#include <cstdint>
#include <vector>

#include "platform/dm340/gpio.h"
#include "platform/port/simtime.h"

namespace board {

class BacklightPump {
 public:
  static constexpr unsigned kLine = 33;
  static constexpr sim::Nanos kLatch = 500 * sim::kMicro;
  static constexpr sim::Nanos kShutdown = 500 * sim::kMicro;
  static constexpr sim::Nanos kQuiet = 5 * sim::kMilli;
  static constexpr sim::Nanos kMinPulse = 1 * sim::kMicro;

  struct Write {
    unsigned address;
    unsigned data;
    sim::Nanos at;
    bool operator==(const Write& o) const { return address == o.address && data == o.data; }
  };

  BacklightPump(sim::EventQueue& events, dm340::Gpio& gpio);
  ~BacklightPump();
  BacklightPump(const BacklightPump&) = delete;
  BacklightPump& operator=(const BacklightPump&) = delete;

  unsigned current_ua() const;  // LED current in microamperes, 0 when off
  double brightness() const;    // as the eye sees it: 0 (dark) .. 1 (30 mA)
  unsigned mode() const { return mode_; }

  static constexpr std::size_t kTraceKept = 4096;  // the last writes, at least
  const std::vector<Write>& trace() const { return trace_; }
  void clear_trace() { trace_.clear(); }

 private:
  void line(bool level);
  void latch();
  void shut_down();
  void cancel(sim::EventId& id);

  sim::EventQueue& events_;
  unsigned mode_ = 2;
  unsigned step_ = 16;
  unsigned low_step_ = 16;
  bool on_ = true;
  bool expect_data_ = false;
  unsigned address_ = 0;
  unsigned count_ = 0;
  bool level_ = true;
  sim::Nanos fell_at_ = 0;
  sim::Nanos quiet_since_ = 0;
  sim::EventId latch_event_ = 0;
  sim::EventId shutdown_event_ = 0;
  std::vector<Write> trace_;
};

}  // namespace board
