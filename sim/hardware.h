// The phone's hardware as phonesim builds it: the chip's models on the register bus and the
// board devices wired to its lines. It is powered on once per process, before the firmware's
// static construction.
//
// Why so early: on the phone the registers are there from power-on, and the runtime's start-up
// runs the firmware's static constructors before `main`; some of them program registers (the
// screen manager sets up bitmap window 1). On this host those constructors run before
// phonesim's own `main`, so the hardware takes a slot of static construction that belongs to
// the board port (init_order.h: 101 to 199), ahead of every firmware global. A board built
// later in `main` would find the constructors' register writes lost on an empty bus.

#pragma once

#include <functional>

#include "platform/board/backlight_pump.h"
#include "platform/board/lcd_controller.h"
#include "platform/board/screen.h"
#include "platform/dm340/chip.h"

namespace phonesim {

struct Hardware {
  Hardware();
  Hardware(const Hardware&) = delete;
  Hardware& operator=(const Hardware&) = delete;

  dm340::Chip chip;
  board::LcdController lcd;
  board::BacklightPump pump;
  board::Screen screen;

  // Called at every frame of the video encoder, on the simulated clock; the board that drives
  // the hardware sets it (the display) and clears it when it goes.
  std::function<void()> on_frame;
};

// The one powered board of this process.
Hardware& hardware();

}  // namespace phonesim
