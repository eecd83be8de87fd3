// Runs of accesses to one FIFO register: a copy loop's reads (writes) of a data port, served
// in one bus transaction instead of one access at a time.
//
//   dm340::bus_read16_run(SDIF_SD_BUF0_ADDR, halfwords, 256);
//
// A run is the same as as many single accesses in order: the same values, the same simulated
// time, the same model state after it. It goes at once only when the port's model takes it
// (every access of the run would just move data) and no preemption point would fall among its
// accesses. A run that would cross a preemption point goes in parts: those that end before
// it at once, the access that reaches it alone, the rest again after it.

#pragma once

#include <cstdint>

namespace dm340 {

class BusDevice;

// A model's FIFO register, as the bus offers it runs.
class BusFifo {
 public:
  // True when each of `count` accesses from now would only move a halfword (the last one may
  // end a block as a single access would); the run then cannot fail.
  virtual bool can_run16(uint32_t addr, uint32_t count, bool write) const = 0;
  virtual void read16_run(uint32_t addr, uint16_t* out, uint32_t count) = 0;
  virtual void write16_run(uint32_t addr, const uint16_t* in, uint32_t count) = 0;
  // The same for a port read and written a word at a time (none by default).
  virtual bool can_run32(uint32_t, uint32_t, bool) const { return false; }
  virtual void read32_run(uint32_t, uint32_t*, uint32_t) {}
  virtual void write32_run(uint32_t, const uint32_t*, uint32_t) {}

 protected:
  ~BusFifo() = default;
};

// The FIFO register at addr of the model `dev` that owns it on the bus. A run goes to it only
// while `dev` still owns the address, so a model the bus has forgotten is never reached.
void bus_attach_fifo(uint32_t addr, BusDevice* dev, BusFifo* fifo);
void bus_detach_fifo(BusFifo* fifo);

// Asked before a run: takes the time of `count` accesses at once and answers true when no
// preemption point would fall among them; answers false (and takes nothing) otherwise. The
// scheduler installs it; without one every run goes at once.
using BusRunHook = bool (*)(uint32_t count);
void bus_set_run_hook(BusRunHook hook);  // nullptr restores the default

void bus_read16_run(uint32_t addr, uint16_t* out, uint32_t count);
void bus_write16_run(uint32_t addr, const uint16_t* in, uint32_t count);
void bus_read32_run(uint32_t addr, uint32_t* out, uint32_t count);
void bus_write32_run(uint32_t addr, const uint32_t* in, uint32_t count);

// Idle turns of a polling loop. A driver's wait that has just made a turn of `accesses` reads
// of status registers (reads that change nothing) and found nothing to act on would read the
// same in every turn until the next preemption point, where an event or an interrupt may
// change them. The turns that fall wholly before it may go at once: the hook takes their time
// and answers how many (at most `most`); the loop goes on polling from there, exactly as if it
// had made them. The scheduler installs the hook; without one no turn goes at once, and a
// loop polls every turn as it would on a board.
//
//   turns += dm340::bus_idle_turns(3, turns_before_the_next_clock_reading);
using BusIdleHook = uint32_t (*)(uint32_t accesses, uint32_t most);
void bus_set_idle_hook(BusIdleHook hook);  // nullptr restores the default
uint32_t bus_idle_turns(uint32_t accesses, uint32_t most);

}  // namespace dm340
