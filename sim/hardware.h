// The phone's hardware as phonesim builds it: the chip's models on the register bus (with the
// host port and the DSP behind it, and the ARM's serial audio port) and the display's board
// devices wired to its lines.
//
// phonesim powers it on before the firmware's static construction (sim/power_on.cpp). On the
// phone the registers are there from power-on, and the runtime's start-up runs the firmware's
// static constructors before `main`; some of them program registers (the screen manager sets
// up bitmap window 1). On this host those constructors run before phonesim's own `main`, so a
// board built there would find those writes lost on an empty bus. A program without that early
// step (the tests) gets the hardware powered when it first builds a board.

#pragma once

#include <functional>

#include "platform/board/backlight_pump.h"
#include "platform/board/lcd_controller.h"
#include "platform/board/screen.h"
#include "platform/dm340/camera_input.h"
#include "platform/dm340/chip.h"
#include "platform/dm340/hpi.h"
#include "platform/dm340/mcbsp.h"
#include "platform/dm340/resizer.h"
#include "platform/dsp/dsp.h"

namespace phonesim {

struct Hardware {
  Hardware();
  ~Hardware();
  Hardware(const Hardware&) = delete;
  Hardware& operator=(const Hardware&) = delete;

  dm340::Chip chip;
  // The DSP behind its host port, and the ARM's short-sound port.
  dm340::Hpi hpi;
  dsp::Dsp dsp;
  dm340::ArmMcBsp mcbsp;
  // The camera module's way in (its VD0 on the interrupt controller) and the ISP's resizer.
  dm340::CameraInput camera_in;
  dm340::Resizer resizer;
  board::LcdController lcd;
  board::BacklightPump pump;
  board::Screen screen;

  // Called at every frame of the video encoder, on the simulated clock; the board that drives
  // the hardware sets it (the display).
  std::function<void()> on_frame;
};

// Builds the hardware and puts the chip on the bus, unless that is done already.
Hardware& power_on();
// Takes the chip off the bus and forgets the hardware; the next power_on builds it anew.
void power_off();

}  // namespace phonesim
