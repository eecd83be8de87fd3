// The `host` and `host beside` script commands: a program on the host, with the board stopped or
// running beside it.

#include "sim/host_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace phonesim {
namespace {

// Simulated time per step of the board, and how far simulated time may run ahead of the
// wall clock: a program that needs a while to start finds the phone as it left it. A program
// copying through the phone's USB waits on the phone's work there, not the other way round:
// its requests end the wait, and steps in which the cable carried transactions do not count.
constexpr sim::Nanos kStep = 2 * sim::kMilli;
constexpr int kMaxSpeedUp = 10;
// While the cable is busy the board runs in longer steps: each step costs a hand-over between
// this thread and the machine's. A program that ends within one is seen at the step's end, a
// tenth of the rest of it later in wall time at most (the idle phone keeps the outside pace).
constexpr sim::Nanos kBusyStep = 200 * sim::kMilli;

}  // namespace

Step run_host_program(ScriptRunner& runner, const std::string& command,
                      const std::string& script_dir, sim::Nanos limit, bool beside) {
  std::vector<std::string> env_text = {"PHONE_SCRIPT_DIR=" + script_dir};
  // A program beside the phone that talks to its console finds it here; without --uart0 pty
  // or tcp:PORT there is none, and such a program fails by itself.
  const std::string where = beside ? runner.machine().console_where() : std::string();
  if (!where.empty()) env_text.push_back("PHONE_UART0=" + where);
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::string sh = "sh", dash_c = "-c", text = command;
  char* argv[] = {sh.data(), dash_c.data(), text.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv, env.data()) != 0) {
    return {Step::Kind::kFailed, "cannot start sh for: " + command};
  }

  // The program's end, once it has exited: nothing for a clean exit, else the failure.
  auto ended = [&](int status) -> Step {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    return {Step::Kind::kFailed, "the host program failed: " + command};
  };
  auto stop = [&]() {
    int status = 0;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  };
  auto overran = [&]() -> Step {
    stop();
    return {Step::Kind::kFailed, "the host program was still running after " +
                                     std::to_string(limit / sim::kMilli) + " ms: " + command};
  };

  const auto wall_start = std::chrono::steady_clock::now();
  Machine& machine = runner.machine();
  const sim::Nanos sim_start = machine.now();
  sim::Nanos serving = 0;  // simulated time of the steps in which the cable was busy
  bool busy = false;       // the last step was one of them
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return ended(status);
    const auto wall = std::chrono::steady_clock::now() - wall_start;
    if (!beside) {
      if (wall >= std::chrono::nanoseconds(limit)) return overran();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    const sim::Nanos ran = machine.now() - sim_start;
    if (ran >= limit) return overran();
    const sim::Nanos paced = ran - serving;
    const sim::Nanos allowed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count() * kMaxSpeedUp;
    // A request from outside ends the wait at once: the program is waiting on the phone.
    if (paced > allowed &&
        !machine.wait_for_input(std::chrono::nanoseconds((paced - allowed) / kMaxSpeedUp))) {
      continue;
    }
    const uint64_t transactions = machine.usb_transactions();
    const sim::Nanos before = machine.now();
    // While the cable is busy the program asks again as soon as its last request is answered:
    // the idle phone waits for it rather than run its timers on through the host's delay.
    machine.set_outside_pace(busy ? kMaxSpeedUp : 0);
    Step step = runner.advance(busy ? kBusyStep : kStep);
    machine.set_outside_pace(0);
    busy = machine.usb_transactions() != transactions;
    if (busy) serving += machine.now() - before;
    if (step.kind != Step::Kind::kNext) {
      stop();
      return step;
    }
  }
}

}  // namespace phonesim
