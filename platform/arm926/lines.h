// The processor's two interrupt inputs, as the interrupt controller model drives them.
//
// The controller model keeps nIRQ and nFIQ at the level its status and enables imply; the CPU
// model samples them at each preemption point and, when the matching mask bit (I or F) is
// clear, enters the firmware's IRQ or FIQ vector on the current thread.

#pragma once

namespace arm926 {

class InterruptLines {
 public:
  virtual ~InterruptLines() = default;
  virtual void set_irq(bool asserted) = 0;
  virtual void set_fiq(bool asserted) = 0;
};

// The CPU model's inputs (platform/arm926/cpu.cpp).
InterruptLines& cpu_lines();

}  // namespace arm926
