// The kernel stand-in's costs: a task-to-task switch (a semaphore ping-pong), a register read
// from inside a task (the preemption point's no-work path), and how much faster than real time
// an idle system on the 1 ms tick runs in `fast` mode.
//
// Each benchmark boots a machine, runs a batch inside it and reports its own counters:
//   switch_us     wall microseconds per task-to-task switch            (goal: < 0.3)
//   handoff_us    the anchor, from the same run: wall microseconds per handoff between two
//                 host threads through a host semaphore pair
//   x_handoff     handoff_us / switch_us                               (goal: >= 10)
//   switch_cpu_us CPU microseconds of the machine thread per switch: the switch's own cost,
//                 which a busy host does not inflate as it does the wall time
//   read_ns       wall nanoseconds per 16-bit register read in a task  (goal: well under 10)
//   speedup       simulated time / wall time while idle on the tick    (goal: >= 200)

#include <time.h>

#include <chrono>
#include <cstdint>
#include <semaphore>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/kernel_tick.h"

#include "platform/arm926/cpu.h"
#include "platform/dm340/bus.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/simtime.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

CHAR* name(const char* n) { return const_cast<CHAR*>(n); }

// A 1 ms tick into the kernel, as the board's timer gives it.
void boot_with_tick(std::function<void()> init) {
  benchmachine::InstallTickVector();
  machine::start({}, std::move(init));
  benchmachine::StartTick();
}

struct Task {
  NU_TASK cb{};
  std::vector<uint8_t> stack = std::vector<uint8_t>(4096);
};

constexpr int kRoundTrips = 20000;
NU_SEMAPHORE g_ping, g_pong;
Task g_a, g_b;
double g_cpu_us;

double thread_cpu_us() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The anchor: the same ping-pong between two host threads, each handing over to the other
// through a host semaphore, as the kernel's contexts once did.
double host_handoff_us() {
  std::binary_semaphore ping{0}, pong{0};
  std::thread b([&] {
    for (int i = 0; i < kRoundTrips; ++i) {
      ping.acquire();
      pong.release();
    }
  });
  const auto t0 = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i) {
    ping.release();
    pong.acquire();
  }
  const auto t1 = Clock::now();
  b.join();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / (2.0 * kRoundTrips);
}

void BM_TaskSwitchThroughSemaphores(benchmark::State& state) {
  double total_us = 0;
  double handoff_us = 0;
  int64_t switches = 0;
  g_cpu_us = 0;
  for (auto _ : state) {
    boot_with_tick([] {
      g_ping = NU_SEMAPHORE{};
      g_pong = NU_SEMAPHORE{};
      NU_Create_Semaphore(&g_ping, name("PING"), 0, NU_FIFO);
      NU_Create_Semaphore(&g_pong, name("PONG"), 0, NU_FIFO);
      g_a = Task{};
      g_b = Task{};
      NU_Create_Task(&g_a.cb, name("A"), [](UNSIGNED, VOID*) {
        const double cpu0 = thread_cpu_us();
        for (int i = 0; i < kRoundTrips; ++i) {
          NU_Release_Semaphore(&g_ping);
          NU_Obtain_Semaphore(&g_pong, NU_SUSPEND);
        }
        g_cpu_us += thread_cpu_us() - cpu0;
        machine::request_stop();
      }, 0, nullptr, g_a.stack.data(), 4096, 20, 0, NU_PREEMPT, NU_START);
      NU_Create_Task(&g_b.cb, name("B"), [](UNSIGNED, VOID*) {
        for (;;) {
          NU_Obtain_Semaphore(&g_ping, NU_SUSPEND);
          NU_Release_Semaphore(&g_pong);
        }
      }, 0, nullptr, g_b.stack.data(), 4096, 10, 0, NU_PREEMPT, NU_START);
    });
    const auto t0 = Clock::now();
    machine::run_until(~sim::Nanos{0} / 2);
    const auto t1 = Clock::now();
    machine::shutdown();
    total_us += std::chrono::duration<double, std::micro>(t1 - t0).count();
    switches += 2 * kRoundTrips;
    handoff_us += host_handoff_us();
  }
  const double switch_us = total_us / static_cast<double>(switches);
  handoff_us /= static_cast<double>(state.iterations());
  state.counters["switch_us"] = switch_us;
  state.counters["handoff_us"] = handoff_us;
  state.counters["x_handoff"] = handoff_us / switch_us;
  state.counters["switch_cpu_us"] = g_cpu_us / static_cast<double>(switches);
}
BENCHMARK(BM_TaskSwitchThroughSemaphores)->Iterations(3)->Unit(benchmark::kMillisecond);

class Register : public dm340::BusDevice {
 public:
  const char* name() const override { return "register"; }
  uint16_t read16(uint32_t a) override { return static_cast<uint16_t>(a); }
  void write16(uint32_t, uint16_t) override {}
};

constexpr int kReads = 10'000'000;
Task g_reader;
double g_read_ns;

void BM_RegisterReadInATask(benchmark::State& state) {
  Register reg;
  dm340::bus_attach(0x30480, 0x80, &reg);
  for (auto _ : state) {
    boot_with_tick([] {
      g_reader = Task{};
      NU_Create_Task(&g_reader.cb, name("READER"), [](UNSIGNED, VOID*) {
        uint32_t sum = 0;
        const auto t0 = Clock::now();
        for (int i = 0; i < kReads; ++i) sum += REG16(0x30484);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(sum);
        g_read_ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / kReads;
        machine::request_stop();
      }, 0, nullptr, g_reader.stack.data(), 4096, 20, 0, NU_PREEMPT, NU_START);
    });
    machine::run_until(~sim::Nanos{0} / 2);
    machine::shutdown();
  }
  dm340::bus_detach_all();
  // The reads include the ticks they cause (one per 10,000 reads at 100 ns a read).
  state.counters["read_ns"] = g_read_ns;
}
BENCHMARK(BM_RegisterReadInATask)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_IdleOnTheTick(benchmark::State& state) {
  double speedup = 0;
  for (auto _ : state) {
    static Task sleeper;
    boot_with_tick([] {
      sleeper = Task{};
      NU_Create_Task(&sleeper.cb, name("SLEEPER"), [](UNSIGNED, VOID*) {
        for (;;) NU_Sleep(1000);  // a system at rest: one wake-up a second
      }, 0, nullptr, sleeper.stack.data(), 4096, 20, 0, NU_PREEMPT, NU_START);
    });
    const sim::Nanos span = 20 * sim::kSecond;
    const auto t0 = Clock::now();
    machine::run_until(span);
    const auto t1 = Clock::now();
    machine::shutdown();
    speedup = static_cast<double>(span) /
              static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
  }
  state.counters["speedup"] = speedup;
}
BENCHMARK(BM_IdleOnTheTick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
