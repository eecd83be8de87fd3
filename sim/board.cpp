// The simulated board.
//
// The kernel and the boot path are not part of this build yet, so the board cannot power on:
// it answers every run with kUnavailable and its reason, and a script or a session that needs
// it ends with exit status 3 instead of pretending to have run.

#include "sim/board.h"

namespace phonesim {
namespace {

class UnbuiltBoard : public Machine {
 public:
  sim::Nanos now() const override { return 0; }
  RunResult run_until(sim::Nanos, const LineFilter&) override {
    return {RunResult::Stop::kUnavailable,
            "the simulated board is not available yet: this build has no kernel or boot path"};
  }
  const DebugLog& log() const override { return log_; }

 private:
  DebugLog log_;
};

}  // namespace

std::unique_ptr<Machine> make_board(const Options&, const DataFolder&) {
  return std::make_unique<UnbuiltBoard>();
}

}  // namespace phonesim
