// The chip with the DSP behind its host port, in SDRAM's address range: what the picture
// benchmarks drive the DSP stand-in's picture programs through.

#pragma once

#include "platform/arm926/lines.h"
#include "platform/dm340/chip.h"
#include "platform/dm340/hpi.h"
#include "platform/dsp/dsp.h"
#include "platform/port/sdram.h"
#include "platform/port/simtime.h"

namespace benchmachine {

struct DspBoard {
  DspBoard() {
    dm340::sdram_map();
    chip.attach();
    hpi.attach();
  }
  ~DspBoard() {
    hpi.detach();
    chip.detach();
  }
  dm340::Chip chip{sim::events(), arm926::cpu_lines()};
  dm340::Hpi hpi{chip.intc};
  dsp::Dsp dsp{sim::events(), hpi};
};

}  // namespace benchmachine
