// One blink of the options step's base page, in host time: the timer routine as its expiry
// runs it (the whole page's 21 controls deleted and made again with their pictures and texts,
// every control painted, the window copied to the screen). Anchor, measured in the same run:
// one full-screen CopyBlit of the window's port to the screen, the copy every blink ends with.
//
// Counters:
//   us_per_blink     host microseconds of one blink
//   us_per_copyblit  the anchor: host microseconds of one full-screen copy
//                    (a blink comes every 150 ms; it should cost a small part of that)

#include <chrono>

#include <benchmark/benchmark.h>

#include "Apps/Tutorial/inc/Tutorial_Option.h"
#include "GLib/bmp_holder.h"
#include "drivers/video/screen_manager.h"
#include "base/gc_engine.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "support/bench_window_system.h"
#include "support/paged_memory.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr int kBlinks = 400;
constexpr int kCopies = 400;

class ParentWnd : public CControlGrafixWnd {
 public:
  ParentWnd() : CControlGrafixWnd(FALSE) {}
};

struct Result {
  double blinks_s = 0;
  double copies_s = 0;
  int blinks = 0;
  int copies = 0;
};
Result g_result;
NU_TASK g_task;
UINT8 g_stack[65536];

void body(UNSIGNED, VOID*) {
  testsupport::StartBenchWindowSystem();
  mMainTContainer = CAsyncTimerContainer::CreateContainer("MainTContainer");

  auto* parent = new ParentWnd();
  parent->CreateWindow(nullptr, APPLICATION, nullptr, 0, 0, 320, 240, 0, 0);
  MGrafixProc::ObtainUILock();
  auto* step = new CTutorial_Option(parent);
  step->CreateTutorial_Option();

  auto t0 = Clock::now();
  for (int i = 0; i < kBlinks; ++i) step->TimerExpirationRoutineA(0);
  g_result.blinks_s += std::chrono::duration<double>(Clock::now() - t0).count();
  g_result.blinks += kBlinks;

  const rect all{0, 0, 320, 240};
  grafPort* port = parent->mWindow->wPort;
  t0 = Clock::now();
  for (int i = 0; i < kCopies; ++i) {
    CopyBlit(port, &screenPort, &all, &all);
    benchmark::ClobberMemory();
  }
  g_result.copies_s += std::chrono::duration<double>(Clock::now() - t0).count();
  g_result.copies += kCopies;

  delete step;
  MGrafixProc::ReleaseUILock();
  machine::request_stop();
}

void BM_TutorialBlink(benchmark::State& state) {
  for (auto _ : state) {
    testsupport::RunPagedTask(&g_task, &body, g_stack, sizeof g_stack, 3600);
    GRAFIX_Reset();
  }
  state.counters["us_per_blink"] = g_result.blinks_s / g_result.blinks * 1e6;
  state.counters["us_per_copyblit"] = g_result.copies_s / g_result.copies * 1e6;
}
BENCHMARK(BM_TutorialBlink)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
