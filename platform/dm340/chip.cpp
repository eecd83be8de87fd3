#include "platform/dm340/chip.h"

namespace dm340 {

Chip::Chip(sim::EventQueue& events, arm926::InterruptLines& lines)
    : intc(lines),
      timers(events, intc),
      clkc(events),
      uart0("uart0", Uart::kUart0Base, irq::kUart0, events, intc),
      uart1("uart1", Uart::kUart1Base, irq::kUart1, events, intc),
      gpio(intc) {}

void Chip::attach() {
  intc.attach();
  timers.attach();
  clkc.attach();
  uart0.attach();
  uart1.attach();
  gpio.attach();
}

void Chip::detach() {
  gpio.detach();
  uart1.detach();
  uart0.detach();
  clkc.detach();
  timers.detach();
  intc.detach();
}

}  // namespace dm340
