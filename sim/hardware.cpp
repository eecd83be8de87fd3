#include "sim/hardware.h"

#include "platform/arm926/cpu.h"
#include "platform/nucleus/simtime.h"

namespace phonesim {
namespace {

// Inside the board port's range of init_order.h, after the port's own memory layout (101).
constexpr int kPowerOnPriority = 150;

}  // namespace

Hardware::Hardware()
    : chip(sim::events(), arm926::cpu_lines()),
      lcd(sim::events(), chip.gpio),
      pump(sim::events(), chip.gpio),
      screen(chip.venc, lcd, pump) {
  chip.attach();
  chip.venc.on_frame([this] {
    if (on_frame) on_frame();
  });
}

namespace {
Hardware g_hardware __attribute__((init_priority(kPowerOnPriority)));
}  // namespace

Hardware& hardware() { return g_hardware; }

}  // namespace phonesim
