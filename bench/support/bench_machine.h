// The boot the benchmarks on the board port share: the interrupt layer, the system memory and
// the platform object (and, for those that play media, the engines beneath the applications),
// then the benchmark's own devices, and its body as a task until the body returns.

#pragma once

#include <cstddef>
#include <functional>

#include "platform/arm926/lines.h"
#include "platform/board/ak2443.h"
#include "platform/board/two_wire.h"
#include "platform/dm340/chip.h"
#include "platform/dm340/hpi.h"
#include "platform/dsp/dsp.h"
#include "platform/port/simtime.h"

namespace benchmachine {

struct Boot {
  // Also the graphics engine, paged memory, the phone's state, the power modes, the media
  // pools and the DSP lock, as the music and movie engines need them.
  bool engines = false;
  // The benchmark's own set-up, after the platform object and before its task starts.
  std::function<void()> more;
  sim::Nanos limit = 3600 * sim::kSecond;
  size_t stack = 65536;
};

// Boots as `boot` says and runs `body` as the task "BENCH"; the machine stops when the body
// returns, or when the limit of simulated time is reached.
void Run(std::function<void()> body, const Boot& boot = {});

// The chip with the DSP behind its host port and the audio codec on the two-wire bus, the
// codec taking the DSP's sound: what the music and movie benchmarks play through.
struct MediaBoard {
  MediaBoard();
  ~MediaBoard();
  dm340::Chip chip{sim::events(), arm926::cpu_lines()};
  dm340::Hpi hpi{chip.intc};
  dsp::Dsp dsp{sim::events(), hpi};
  board::TwoWireBus bus{chip.gpio, board::Ak2443::kScl, board::Ak2443::kSda, 1};
  board::Ak2443 codec{chip.gpio};
};

}  // namespace benchmachine
