// phonesim's power switch: the hardware comes up before the firmware's static constructors
// run (sim/hardware.h says why). Linked into the phonesim program only; test programs build
// their own chips and power a board's hardware when they make one.

#include "sim/hardware.h"

namespace phonesim {
namespace {

struct PowerSwitch {
  PowerSwitch() { power_on(); }
};

// In the board port's part of init_order.h (101 to 199): after the port lays out low memory
// (101), before every firmware global.
PowerSwitch g_power_switch __attribute__((init_priority(150)));

}  // namespace
}  // namespace phonesim
