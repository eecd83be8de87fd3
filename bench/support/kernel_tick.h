// The 1 ms tick the board's timer gives the kernel, for the benchmarks that boot the kernel
// without the chip's timer model: an event every millisecond raises the IRQ line, and the IRQ
// vector lowers it and calls the kernel's timer interrupt.

#pragma once

#include "platform/arm926/cpu.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/simtime.h"

namespace benchmachine {

inline void TickHandler() {
  arm926::cpu_lines().set_irq(false);
  TMT_Timer_Interrupt(0);
}

inline void Tick(sim::Nanos at) {
  arm926::cpu_lines().set_irq(true);
  sim::events().schedule_at(at + sim::kMilli, [at] { Tick(at + sim::kMilli); });
}

// Before the machine starts: the vector table whose IRQ is the tick.
inline void InstallTickVector() {
  const arm926::VectorHandler vectors[8] = {nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, &TickHandler, nullptr};
  arm926::install_vector_table(vectors);
}

// After the machine has started: the first tick, a millisecond in.
inline void StartTick() {
  sim::events().schedule_at(sim::kMilli, [] { Tick(sim::kMilli); });
}

}  // namespace benchmachine
