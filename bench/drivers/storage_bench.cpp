// Sequential throughput of the flash block calls in host time: 16 MB written with
// Flash_Write_Data and read back with Flash_Read_Data, through the SD host model and the
// embedded flash model over a sparse image, in calls of 64 KB and of 16 MB.
//
// Counters:
//   host_MBps   megabytes per wall second                 (goal: well above the card's own rate)
//   sim_MBps    megabytes per simulated second (the modelled card and bus, for comparison)

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/kernel_tick.h"

#include "drivers/NAND/MMC/mmc.h"
#include "QNV5/PIL/nand.h"
#include "platform/arm926/cpu.h"
#include "platform/board/card_image.h"
#include "platform/board/embedded_flash.h"
#include "platform/dm340/clkc.h"
#include "platform/dm340/sdhost.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kTotal = 16u << 20;
constexpr uint32_t kStart = 0x3C00000;  // the file-system area


struct Bench {
  uint32_t chunk = 0;
  bool write = false;
  std::vector<uint8_t>* data = nullptr;
  double wall_s = 0;
  double sim_s = 0;
  INT32 status = 0;
};
Bench g_bench;
NU_TASK g_task;
std::vector<uint8_t> g_stack(16384);

void body(UNSIGNED, VOID*) {
  if (mmc_init_driver("/dev/mmc") != 0) {
    g_bench.status = -1;
    machine::request_stop();
    return;
  }
  const auto t0 = Clock::now();
  const sim::Nanos s0 = sim::events().now();
  for (uint32_t done = 0; done < kTotal && g_bench.status == 0; done += g_bench.chunk) {
    uint8_t* p = g_bench.data->data() + done;
    g_bench.status = g_bench.write ? Flash_Write_Data(p, kStart + done, g_bench.chunk)
                                   : Flash_Read_Data(p, kStart + done, g_bench.chunk);
  }
  g_bench.wall_s = std::chrono::duration<double>(Clock::now() - t0).count();
  g_bench.sim_s = static_cast<double>(sim::events().now() - s0) / sim::kSecond;
  machine::request_stop();
}

void BM_FlashSequential(benchmark::State& state) {
  const bool write = state.range(0) != 0;
  const uint32_t chunk = static_cast<uint32_t>(state.range(1));
  char dir[] = "/tmp/storage-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string image = std::string(dir) + "/flash.img";
  std::string error;
  board::CardImage::create_blank(image, 512u << 20, &error);
  std::vector<uint8_t> data(kTotal);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + (i >> 9));

  double wall = 0, sim_time = 0;
  for (auto _ : state) {
    board::EmbeddedFlash flash(sim::events(), board::CardImage::open(image, &error));
    dm340::SdHost host(sim::events(), nullptr);
    dm340::Clkc clkc(sim::events());
    host.connect(&flash);
    host.attach();
    clkc.attach();

    benchmachine::InstallTickVector();
    g_bench = Bench{chunk, write, &data};
    machine::start({}, [] {
      g_task = NU_TASK{};
      NU_Create_Task(&g_task, const_cast<CHAR*>("BENCH"), &body, 0, nullptr, g_stack.data(),
                     static_cast<UNSIGNED>(g_stack.size()), 10, 0, NU_PREEMPT, NU_START);
    });
    benchmachine::StartTick();
    machine::run_until(600 * sim::kSecond);
    machine::shutdown();
    clkc.detach();
    host.detach();
    if (g_bench.status != 0) {
      state.SkipWithError("a transfer failed");
      break;
    }
    wall += g_bench.wall_s;
    sim_time += g_bench.sim_s;
  }
  std::filesystem::remove_all(dir);
  const double mb = static_cast<double>(kTotal) / (1 << 20) * static_cast<double>(state.iterations());
  state.counters["host_MBps"] = wall > 0 ? mb / wall : 0;
  state.counters["sim_MBps"] = sim_time > 0 ? mb / sim_time : 0;
}
BENCHMARK(BM_FlashSequential)
    ->ArgNames({"write", "chunk"})
    ->Args({1, 64 << 10})
    ->Args({0, 64 << 10})
    ->Args({1, 16 << 20})
    ->Args({0, 16 << 20})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
