// Full-screen (320 x 240 RGB565, 153,600 bytes) copies of the toolkit: the plain copy and the
// phone's colour-keyed blit, each from a window's off-screen port to the screen port as
// TK_Show_Window does, beside memcpy of the same bytes in the same run. Goals: the plain copy
// at least 0.5x memcpy, the keyed blit at least 0.2x.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "UIFramework/inc/grafix_system.h"
#include "drivers/video/screen_manager.h"

namespace {

constexpr size_t kBytes = 320 * 240 * 2;

// memcpy's bytes per second now: the best of a few warm trials, taken next to each
// measurement so that both see the same load on the machine.
double MemcpyRate() {
  static std::vector<uint8_t> a(kBytes, 1), b(kBytes, 2);
  double best = 0;
  for (int trial = 0; trial < 5; ++trial) {
    const int rounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
      std::memcpy(b.data(), a.data(), kBytes);
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::max(best, rounds * kBytes / took.count());
  }
  return best;
}

// MB/s, and the share of memcpy's speed ("x_memcpy"; the library labels every rate "/s").
void Report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
  state.counters["x_memcpy"] = benchmark::Counter(
      static_cast<double>(kBytes) / MemcpyRate(),
      benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> a(kBytes, 1), b(kBytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kBytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  Report(state);
}

// keyEvery: one pixel in that many is the transparent colour (0: none).
void Blit(benchmark::State& state, bool keyed, int keyEvery) {
  GRAFIX_Reset();
  TheScreenManager.SetOwner(SCREEN_TAT);
  if (keyed) TK_Config();
  SCREENI_InitGraphics(260);
  grafPort* window = OpenOffscreenPort(320, 240);
  auto* px = reinterpret_cast<uint16_t*>(window->portMap->pixBase);
  for (int i = 0; i < 320 * 240; ++i) {
    px[i] = keyEvery != 0 && i % keyEvery == 0 ? kTransparent565 : static_cast<uint16_t>(i);
  }
  const rect all{0, 0, 320, 240};
  SetPort(&screenPort);
  for (auto _ : state) {
    CopyBlit(window, &screenPort, &all, &all);
    benchmark::ClobberMemory();
  }
  Report(state);
  ClosePort(window);
  GRAFIX_Reset();
}

void BM_PlainCopy(benchmark::State& state) { Blit(state, false, 0); }
void BM_KeyedBlitOpaque(benchmark::State& state) { Blit(state, true, 0); }
void BM_KeyedBlitKeyEvery16(benchmark::State& state) { Blit(state, true, 16); }

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_PlainCopy);
BENCHMARK(BM_KeyedBlitOpaque);
BENCHMARK(BM_KeyedBlitKeyEvery16);

}  // namespace
