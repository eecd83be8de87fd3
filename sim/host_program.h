// A program on the host that talks to the phone while it runs: the `host` script command.

#pragma once

#include <cstdint>
#include <string>

#include "sim/script_runner.h"

namespace phonesim {

// Runs `command` with sh in phonesim's working folder while the board runs, until the program
// exits; the environment gives it PHONE_UART0 (where the debug console is: a pseudo-terminal's
// path or 127.0.0.1:PORT) and PHONE_SCRIPT_DIR (the script's folder). Simulated time runs at
// most a fixed multiple of the wall clock meanwhile, so that the phone does not age minutes
// while the program starts. Fails when the program exits with another status than 0, or is
// still running after `limit` of simulated time.
Step run_host_program(ScriptRunner& runner, const std::string& command,
                      const std::string& script_dir, sim::Nanos limit);

}  // namespace phonesim
