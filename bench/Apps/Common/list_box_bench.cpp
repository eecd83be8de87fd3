// Scrolling a 2,000-row library list from its first row to its last, one left step at a time,
// in host time, drawing and the screen copy included (each step ends with the list's refresh:
// every control of the window painted into its port, then the window copied to the screen).
// Anchor, measured in the same run: one plain window repaint, the refresh alone without a step.
//
// Counters:
//   ms_per_step      host milliseconds one scroll step takes
//   ms_per_repaint   the anchor: host milliseconds of one refresh of the same window
//                    (goal: a step costs little more than the repaint it ends with, and far
//                    less than the sweeper's 60 ms repeat)

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "GLib/bmp_holder.h"
#include "base/gc_engine.h"
#include "base/panic.h"
#include "drivers/video/screen_manager.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "support/bench_window_system.h"
#include "support/paged_memory.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr UINT32 kRows = 2000;

class BenchWnd : public CControlGrafixWnd {
 public:
  BenchWnd() : CControlGrafixWnd(FALSE) {}
};

struct Result {
  double steps_s = 0;
  double repaints_s = 0;
  UINT32 steps = 0;
  UINT32 repaints = 0;
};
Result g_result;
NU_TASK g_task;
UINT8 g_stack[65536];

void body(UNSIGNED, VOID*) {
  testsupport::StartBenchWindowSystem();

  auto* wnd = new BenchWnd();
  wnd->CreateWindow(nullptr, APPLICATION, nullptr, 0, 0, 320, 240, 0, 0);
  CListBox list(wnd, nullptr, CAsyncTimerContainer::CreateContainer("ListCont"));
  CListBoxInfo info;
  info.mWnd = wnd->mWindow;
  info.mNumberOfItemsPerPage = 6;
  info.mListBoxRect = CRect(0, 72, 320, 168);
  info.mDrawingType = ESettingList;
  info.mScrollBarType = EScrollBarRight;
  info.mFlushType = EDelayedFlush;
  list.InitListBox(info, -1);
  for (UINT32 i = 0; i < kRows; ++i) {
    const std::string name = "Track " + std::to_string(i + 1);
    const std::u16string text(name.begin(), name.end());
    list.AddItem(text.c_str(), EListText | (i % 3 == 0 ? static_cast<UINT32>(EListLockImage) : 0u), nullptr, 0, i);
  }
  list.DrawListBox(true);

  auto t0 = Clock::now();
  for (UINT32 i = 1; i < kRows; ++i) list.LeftScrollDown();
  g_result.steps_s += std::chrono::duration<double>(Clock::now() - t0).count();
  g_result.steps += kRows - 1;

  t0 = Clock::now();
  for (UINT32 i = 0; i < 200; ++i) list.RefreshListBox();
  g_result.repaints_s += std::chrono::duration<double>(Clock::now() - t0).count();
  g_result.repaints += 200;
  machine::request_stop();
}

void BM_ListScroll(benchmark::State& state) {
  for (auto _ : state) {
    testsupport::RunPagedTask(&g_task, &body, g_stack, sizeof g_stack, 3600);
    GRAFIX_Reset();
  }
  state.counters["ms_per_step"] = g_result.steps_s / g_result.steps * 1e3;
  state.counters["ms_per_repaint"] = g_result.repaints_s / g_result.repaints * 1e3;
}
BENCHMARK(BM_ListScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
