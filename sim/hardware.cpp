#include "sim/hardware.h"

#include <memory>

#include "platform/arm926/cpu.h"
#include "platform/port/simtime.h"

namespace phonesim {
namespace {
std::unique_ptr<Hardware> g_hardware;
}  // namespace

Hardware::Hardware()
    : chip(sim::events(), arm926::cpu_lines()),
      hpi(chip.intc),
      dsp(sim::events(), hpi),
      mcbsp(sim::events(), chip.intc),
      camera_in([this] { chip.intc.pulse(dm340::CameraInput::kIrqVd0); }),
      resizer(sim::events()),
      lcd(sim::events(), chip.gpio),
      pump(sim::events(), chip.gpio),
      screen(chip.venc, lcd, pump, chip.gpio) {
  chip.attach();
  hpi.attach();
  mcbsp.set_clock([this] { return chip.clkc.module_enabled(dm340::ArmMcBsp::kClockModule); });
  mcbsp.attach();
  camera_in.attach();
  resizer.attach();
  chip.venc.on_frame([this] {
    if (on_frame) on_frame();
  });
}

Hardware::~Hardware() {
  resizer.detach();
  camera_in.detach();
  mcbsp.detach();
  hpi.detach();
  chip.detach();
}

Hardware& power_on() {
  if (!g_hardware) g_hardware = std::make_unique<Hardware>();
  return *g_hardware;
}

void power_off() { g_hardware.reset(); }

}  // namespace phonesim
