// The four general-purpose timers. Timer 0 gives the kernel its 1 ms tick; timers 1 to 3 are
// the microsecond counters of the bit-banged buses and the touch-key controller.
//
// Register map, timer n at 0x00030000 + 0x80 x n (16-bit):
//   +0x0  TMMD     mode: 0 stopped, 1 one-shot, 2 (or 3) free-running; writing 1..3 starts
//                  the count from 0, writing 0 stops it where it is
//   +0x4  TMPRSCL  prescaler: one count is TMPRSCL + 1 cycles of the 27 MHz input
//   +0x6  TMDIV    divisor: a period is TMDIV counts (0 counts as 1), so TMPRSCL 4 and
//                  TMDIV 5400 give exactly 1 ms
//   +0xA  TMCNT    the count, read-only: 0 up to TMDIV - 1, then 0 again (free-running); a
//                  one-shot stops at TMDIV
// Other addresses of a timer's block read 0 and ignore writes.
//
// At the end of each period the timer pulses its interrupt source (timer n is source n); a
// one-shot then stops. A write to TMPRSCL or TMDIV of a running timer restarts its count with
// the new values, so a timer programmed mode-first starts its first period from the last write.
// Every timer counts the 27 MHz reference: the firmware's reference-clock choice (PLL input)
// and the module clock gates in the clock controller do not change it.
//
// Timer 0 is offered to the scheduler as the board's tick (sim::TickSource): while the machine
// idles, periods that would only be counted may be completed by arithmetic.

#pragma once

#include <array>
#include <cstdint>

#include "platform/dm340/bus.h"
#include "platform/dm340/intc.h"
#include "platform/port/simtime.h"

namespace dm340 {

class Timers : public BusDevice, public sim::TickSource {
 public:
  static constexpr uint32_t kBase = 0x00030000;
  static constexpr uint32_t kStride = 0x80;
  static constexpr uint32_t kBlock = 0x10;   // the part of each stride the registers use
  static constexpr unsigned kCount = 4;
  static constexpr uint64_t kInputHz = 27'000'000;

  Timers(sim::EventQueue& events, Intc& intc);
  ~Timers() override;
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  void attach();
  void detach();

  const char* name() const override { return "timers"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;

  uint16_t count(unsigned timer) const;
  bool running(unsigned timer) const;

  // Timer 0 as the board's tick.
  uint64_t periods() const override;
  bool interrupts_freely() const override;
  bool interrupt_held() const override;
  uint64_t periods_ending_by(sim::Nanos t) const override;
  sim::Nanos period_end_after(uint64_t n) const override;
  sim::EventId pending_event() const override;
  void complete(uint64_t n) override;

 private:
  struct Timer {
    uint16_t mode = 0;
    uint16_t prescale = 0;
    uint16_t divisor = 0;
    bool running = false;
    bool one_shot = false;
    sim::Nanos start = 0;     // when the count last started from 0
    uint64_t periods = 0;     // periods completed since then
    uint16_t held = 0;        // the count while stopped
    sim::EventId event = 0;
  };

  static uint64_t period_counts(const Timer& t);
  uint64_t counts_since_start(const Timer& t) const;
  sim::Nanos period_end(const Timer& t, uint64_t k) const;
  void start(unsigned n);
  void stop(unsigned n);
  void schedule_next(unsigned n);
  void period_elapsed(unsigned n);

  sim::EventQueue& events_;
  Intc& intc_;
  std::array<Timer, kCount> timers_{};
};

}  // namespace dm340
