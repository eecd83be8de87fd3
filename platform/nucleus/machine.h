// The controller of the simulated machine: how phonesim and the tests start the kernel, let
// simulated time run, stop it, and tear everything down.
//
// The controller is an ordinary host thread (not a task). Every context of the machine (tasks,
// HISRs, the idle loop) runs on one host thread of the kernel's own, the machine thread. After
// start() the machine is paused: nothing runs until run_until(), run_for() or resume(). While
// paused, every context is held still at a definite simulated time, and the controller may
// inspect and change the models, post inputs, and make kernel calls that do not suspend (they
// take effect when the machine runs again). shutdown() ends the machine thread, leaves every
// context's stack and leaves the process as before start(), so tests can start a fresh machine
// for each case.
//
//   nucleus::machine::start({}, [] { Application_Initialize(nullptr); });
//   nucleus::machine::run_for(200 * sim::kMilli);   // returns with the machine paused
//   ...inspect...
//   nucleus::machine::shutdown();
//
// The boot function runs in the idle context when the machine first runs: it is the
// reset path of the board (which ends in INC_Initialize and never returns), or, for tests, an
// application-initialise function; when it returns, the scheduler starts.

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/port/simtime.h"

namespace nucleus::machine {

enum class Speed : uint8_t {
  kFast,      // idle time jumps to the next event: for tests and scripts, exactly repeatable
  kRealtime,  // simulated time never runs ahead of the wall clock: for a person
};

struct Config {
  Speed speed = Speed::kFast;
  sim::Nanos access_step = 100;          // simulated time per register access or kernel call
  size_t thread_stack_bytes = 1u << 20;  // host stack of each context (mapped lazily)
  // How far simulated time may trail the wall clock at `realtime` speed while the machine idles
  // with work ahead: close events cost the host one wake-up per batch. Under a display frame
  // where a person watches the screen or hears the sound; a board nobody watches or hears may
  // take its periodic work (the touch-key scan every 25 ticks) a few periods at a time.
  sim::Nanos realtime_batch = 10 * sim::kMilli;
};

enum class Stop : uint8_t {
  kReachedTime,    // the requested simulated time came
  kStopRequested,  // code inside the machine called request_stop()
};

void start(const Config& config, std::function<void()> boot);

// Lets the machine run until simulated time `when` (or a request_stop), then pauses it.
Stop run_until(sim::Nanos when);
Stop run_for(sim::Nanos duration);

// Lets the machine run with no end in view (phonesim's normal state); pause() stops it again
// at the next preemption point or idle moment.
void resume();
void pause();

// From code running inside the machine (a task, an event): makes the current run_until/run_for
// return at the next preemption point, with the machine paused there.
void request_stop();

// Stops the machine if it runs, ends and joins the machine thread and forgets every kernel
// object (control blocks are left as they are), the events, the interrupt inputs and the CPU
// state. Contexts leave their stacks without unwinding them, as a reset would.
//
// The machine can only be stopped at a preemption point (a kernel call, a register access) or
// while idle: a loop that does neither holds the processor for ever, as on the device.
void shutdown();

bool started();
bool paused();
// From the controller: waits up to `wall` (host time) for an input posted from outside to reach
// the machine's inbox; true when one waits there.
bool wait_for_input(std::chrono::nanoseconds wall);
void set_speed(Speed speed);
Speed speed();
// From the controller, while a program outside exchanges with the machine (a PC copying through
// the USB cable) at `fast` speed: idle time runs at most `speed_up` times the wall clock. The
// idle machine waits for the program's next request instead of running its timers on through
// the host's own delay between requests, which is no time the device would spend. 0: idle time
// jumps to the next event again.
void set_outside_pace(unsigned speed_up);

// The switch trace: every hand-over of the processor, with the simulated time and the names
// of the contexts ("(idle)" for the idle loop). Identical inputs give identical traces.
struct Switch {
  sim::Nanos at;
  std::string from;
  std::string to;
  bool operator==(const Switch&) const = default;
};
void trace_switches(bool on);  // also clears the trace
std::vector<Switch> switch_trace();

// Every context of the machine, one a line, for a person at a debugger: its kind and name, its
// state, its priority, the low stack it runs on and, when it is switched out, the stack pointer
// its registers are saved at (scripts/nucleus.gdb turns that into a backtrace). Also callable
// from gdb as `call nucleus_contexts()`, which prints to stderr.
void describe_contexts(std::FILE* out);

}  // namespace nucleus::machine
