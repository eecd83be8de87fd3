// The simulated board phonesim drives: kernel, CPU and chip models, board devices, the
// storage images and the consoles, wired as on the phone.

#pragma once

#include <memory>

#include "sim/data_folder.h"
#include "sim/machine.h"
#include "sim/options.h"

namespace phonesim {

// Builds the board from the command line and the data folder; it powers on at the first run.
std::unique_ptr<Machine> make_board(const Options& options, const DataFolder& data);

}  // namespace phonesim
