// Bulk throughput through the USB controller driver: 64 MB sent by the PC to a loopback class
// (bulk OUT 1 into a 64 KB buffer, the same bytes back on bulk IN 2), 64 KB per transfer, with
// the whole interrupt path (controller model, interrupt controller, LISR, "UMSHISR",
// T_UMSINT, the driver's programmed I/O) and the PC model's wire timing at high speed.
//
// Counters:
//   sim_MBps    megabytes each way per simulated second (the modelled bus and the firmware)
//   host_MBps   megabytes each way per host second
//   (BM_MemcpyAnchor: the same 64 MB copied twice with memcpy, host_MBps, for comparison)

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "DBGUTL/debug.h"
#include "NUCLEUS/plus_specific/board_port.h"
#include "base/gc_engine.h"
#include "base/panic.h"
#include "base/platform.h"
#include "Startup/startup.h"
#include "usb/ums_mtp.h"
#include "platform/arm926/cpu.h"
#include "platform/dm340/chip.h"
#include "platform/nucleus/machine.h"
#include "platform/pchost/pc_host.h"
#include "platform/port/addr.h"
#include "platform/port/sdram.h"
#include "usb/usb_int.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kTotal = 64u << 20;
constexpr uint32_t kChunk = 64u << 10;

const UINT8 kDevice[18] = {18, 1, 0x00, 0x02, 0xFF, 0, 0, 64, 0x34, 0x12, 0x78, 0x56, 0, 1, 0, 0, 0, 1};
const UINT8 kConfigHigh[32] = {9, 2, 32, 0, 1, 1, 0, 0xC0, 50, 9, 4, 0, 0, 2, 0xFF, 0, 0, 0,
                               7, 5, 0x01, 2, 0x00, 0x02, 0, 7, 5, 0x82, 2, 0x00, 0x02, 0};
const UINT8 kConfigFull[32] = {9, 2, 32, 0, 1, 1, 0, 0xC0, 50, 9, 4, 0, 0, 2, 0xFF, 0, 0, 0,
                               7, 5, 0x01, 2, 0x40, 0x00, 0, 7, 5, 0x82, 2, 0x40, 0x00, 0};

// The loopback class: what comes in on OUT 1 goes back on IN 2, one 64 KB buffer at a time.
struct Loopback {
  NU_USB_DRVR drvr{};
  NU_USBF_STACK* stack = nullptr;
  NU_USB_IRP out{}, in{};
  alignas(4) UINT8 buffer[kChunk];
};
Loopback* g_loop = nullptr;

VOID SubmitOut();
VOID InDone(NU_USB_PIPE*, NU_USB_IRP*) { SubmitOut(); }
VOID OutDone(NU_USB_PIPE*, NU_USB_IRP* irp) {
  if (irp->status != NU_SUCCESS) return;
  NU_USB_IRP_Create(&g_loop->in, irp->actual_length, g_loop->buffer, 0, InDone, nullptr);
  NU_USB_PIPE_Submit_IRP(NU_USBF_STACK_Get_Pipe(g_loop->stack, 0x82), &g_loop->in);
}
VOID SubmitOut() {
  NU_USB_IRP_Create(&g_loop->out, kChunk, g_loop->buffer, 0, OutDone, nullptr);
  NU_USB_PIPE_Submit_IRP(NU_USBF_STACK_Get_Pipe(g_loop->stack, 0x01), &g_loop->out);
}

const NU_USB_DRVR_DISPATCH kLoopbackDispatch = {
    [](NU_USB_DRVR*, NU_USBF_STACK* stack, NU_USB_DEVICE*, UINT8) -> STATUS {
      g_loop->stack = stack;
      SubmitOut();
      return NU_SUCCESS;
    },
    nullptr, nullptr, nullptr, nullptr,
};

struct Result {
  bool ok = false;
  double sim_s = 0, host_s = 0;
};
Result g_result;
NU_TASK g_task, g_int_task;
std::vector<uint8_t> g_stack(65536), g_int_stack(32768);
NU_USBF g_usbf;
NU_USBF_STACK g_stack_cb;
NU_USB_DEVICE g_device;
dm340::Chip* g_chip = nullptr;

bool Wait(const bool& flag, UNSIGNED ticks) {
  for (UNSIGNED i = 0; i < ticks && !flag; ++i) NU_Sleep(1);
  return flag;
}

VOID Body(UNSIGNED, VOID*) {
  auto loop = std::make_unique<Loopback>();
  g_loop = loop.get();
  g_loop->drvr.dispatch = &kLoopbackDispatch;
  g_device = NU_USB_DEVICE{kDevice, kConfigHigh, kConfigFull, nullptr, 0};
  NU_USBF_Create(&g_usbf, "USBF", &UMS_MemPool);
  NU_USBF_STACK_Create(&g_stack_cb, &g_usbf, "STACK");
  NU_USB_STACK_Register_Drvr(&g_stack_cb, &g_loop->drvr);
  UMS_Create_Hisr(UMS_HISR_PRIORITY_UMS);
  function_demo_add_hw(&g_stack_cb, &g_device, &UMS_MemPool);
  NU_USB_Turn_On();

  pchost::Pc pc(sim::events(), g_chip->usb);
  bool configured = false;
  pc.on_enumerated([&](bool ok) { configured = ok; });
  g_chip->gpio.drive_input(7, false, 5);
  pc.plug();
  if (Wait(configured, 5000)) {
    std::vector<uint8_t> chunk(kChunk);
    for (uint32_t i = 0; i < kChunk; ++i) chunk[i] = static_cast<uint8_t>(i * 7);
    bool ok = true, done = false;
    uint32_t moved = 0;
    std::function<void()> round = [&] {
      pc.bulk_out(1, chunk, [&](int st, std::vector<uint8_t>) {
        if (st != 0) {
          ok = false;
          done = true;
          return;
        }
        pc.bulk_in(2, kChunk, [&](int st2, std::vector<uint8_t> back) {
          ok = ok && st2 == 0 && back == chunk;
          moved += kChunk;
          if (!ok || moved >= kTotal) done = true;
          else round();
        });
      });
    };
    const auto t0 = Clock::now();
    const sim::Nanos s0 = sim::events().now();
    round();
    Wait(done, 3600 * 1000);
    g_result.sim_s = static_cast<double>(sim::events().now() - s0) / sim::kSecond;
    g_result.host_s = std::chrono::duration<double>(Clock::now() - t0).count();
    g_result.ok = ok && moved == kTotal;
  }
  machine::request_stop();
}

void BM_UsbLoopback64MB(benchmark::State& state) {
  dm340::sdram_map();
  double sim_s = 0, host_s = 0;
  for (auto _ : state) {
    dm340::sdram_clear();
    g_result = Result{};
    dm340::Chip chip(sim::events(), arm926::cpu_lines());
    chip.attach();
    g_chip = &chip;
    machine::start({}, [] {
      INT_System_Initialize();
      INT_Interrupts_Initialize();
      INT_Timer_Initialize();
      ThePanic.Create();
      SystemMemory_Init();
      TheGCEngine.Create();
      ThePlatform.Create();
      Init_UMS();
      CreateUmsMtpQueues();
      NU_Create_Event_Group(&GetSysInfoPtr(T_UMSINT)->evGrp, const_cast<CHAR*>("T_UMSINT"));
      g_int_task = NU_TASK{};
      NU_Create_Task(&g_int_task, const_cast<CHAR*>("T_UMSINT"), &UMSINT_task, 0, nullptr,
                     g_int_stack.data(), static_cast<UNSIGNED>(g_int_stack.size()), 5, 0,
                     NU_PREEMPT, NU_START);
      g_task = NU_TASK{};
      NU_Create_Task(&g_task, const_cast<CHAR*>("BENCH"), &Body, 0, nullptr, g_stack.data(),
                     static_cast<UNSIGNED>(g_stack.size()), 10, 0, NU_PREEMPT, NU_START);
    });
    machine::run_until(3600 * sim::kSecond);
    machine::shutdown();
    chip.detach();
    if (!g_result.ok) {
      state.SkipWithError("the loopback did not carry every byte back");
      return;
    }
    sim_s += g_result.sim_s;
    host_s += g_result.host_s;
  }
  const double mb = static_cast<double>(kTotal) / (1 << 20) * static_cast<double>(state.iterations());
  state.counters["sim_MBps"] = sim_s > 0 ? mb / sim_s : 0;
  state.counters["host_MBps"] = host_s > 0 ? mb / host_s : 0;
}

void BM_MemcpyAnchor(benchmark::State& state) {
  std::vector<uint8_t> a(kTotal, 0x5A), b(kTotal), c(kTotal);
  double host_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::memcpy(b.data(), a.data(), kTotal);  // out to the phone
    std::memcpy(c.data(), b.data(), kTotal);  // and back
    benchmark::DoNotOptimize(c.data());
    host_s += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double mb = static_cast<double>(kTotal) / (1 << 20) * static_cast<double>(state.iterations());
  state.counters["host_MBps"] = host_s > 0 ? mb / host_s : 0;
}

}  // namespace

BENCHMARK(BM_MemcpyAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UsbLoopback64MB)->Unit(benchmark::kMillisecond)->Iterations(1);
