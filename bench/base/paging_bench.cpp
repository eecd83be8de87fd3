// The paged window's page-in in host time, through the firmware's whole fault path: the MMU
// model's data abort, the kernel's abort return, CheckPageFault, the window's page-in with its
// table changes and TLB invalidations, the page pool's rights. The pages come from a store in
// RAM, so the flash transfer every real page-in adds (several simulated milliseconds on the SD
// bus) is left out.
//
// Counters:
//   us_per_page_in    host microseconds a page-in takes while frames are free
//   us_per_eviction   the same when every frame is in use and a writable page goes first
//                     (goal for both: far below the flash transfer they precede)

#include <chrono>

#include <benchmark/benchmark.h>

#include "base/memory_pool.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "support/paged_memory.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr UINT32 kPage = 4096;
constexpr UINT32 kFrames = 1536;

struct Result {
  double page_in_s = 0;
  double eviction_s = 0;
};
Result g_result;
NU_TASK g_task;
UINT8 g_stack[16384];

void touch(volatile UINT8* block, UINT32 first, UINT32 count) {
  for (UINT32 p = first; p < first + count; ++p) block[p * kPage] = 1;
}

void body(UNSIGNED, VOID*) {
  auto* block = static_cast<volatile UINT8*>(VirtualAlloc(2 * kFrames * kPage));
  auto t0 = Clock::now();
  touch(block, 0, kFrames);
  g_result.page_in_s = std::chrono::duration<double>(Clock::now() - t0).count();
  t0 = Clock::now();
  touch(block, kFrames, kFrames);
  g_result.eviction_s = std::chrono::duration<double>(Clock::now() - t0).count();
  machine::request_stop();
}

void BM_PageIn(benchmark::State& state) {
  double page_in = 0, eviction = 0;
  for (auto _ : state) {
    testsupport::RunPagedTask(&g_task, &body, g_stack, sizeof g_stack, 600);
    page_in += g_result.page_in_s;
    eviction += g_result.eviction_s;
  }
  const double n = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
  state.counters["us_per_page_in"] = page_in / n * 1e6;
  state.counters["us_per_eviction"] = eviction / n * 1e6;
}
BENCHMARK(BM_PageIn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
