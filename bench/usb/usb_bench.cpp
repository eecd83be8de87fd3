// Bulk throughput through the USB controller driver: 64 MB sent by the PC to a loopback class
// (bulk OUT 1 into a 64 KB buffer, the same bytes back on bulk IN 2), 64 KB per transfer, with
// the whole interrupt path (controller model, interrupt controller, LISR, "UMSHISR",
// T_UMSINT, the driver's programmed I/O) and the PC model's wire timing at high speed.
//
// Counters:
//   sim_MBps    megabytes each way per simulated second (the modelled bus and the firmware)
//   host_MBps   megabytes each way per host second
//   (BM_MemcpyAnchor: the same 64 MB copied twice with memcpy, host_MBps, for comparison)

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "DBGUTL/debug.h"
#include "usb_bench_board.h"

namespace {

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

std::unique_ptr<Loopback> g_owned;

const usbbench::UsbClass kLoopbackClass = {
    [](NU_USBF_STACK* stack) {
      g_owned = std::make_unique<Loopback>();
      g_loop = g_owned.get();
      g_loop->drvr.dispatch = &kLoopbackDispatch;
      NU_USB_STACK_Register_Drvr(stack, &g_loop->drvr);
    },
    nullptr,
};

void Round(pchost::Pc& pc, usbbench::Result& result) {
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
  const usbbench::Stopwatch watch;
  round();
  usbbench::Wait(done, 3600 * 1000);
  watch.Stop(result);
  result.ok = ok && moved == kTotal;
}

void BM_UsbLoopback64MB(benchmark::State& state) {
  dm340::sdram_map();
  usbbench::Measure(state, kTotal, NU_USB_DEVICE{kDevice, kConfigHigh, kConfigFull, nullptr, 0},
                    kLoopbackClass, Round, "the loopback did not carry every byte back");
}

// The same 64 MB copied twice with memcpy.
void BM_MemcpyAnchor(benchmark::State& state) { usbbench::MemcpyOutAndBack(state, kTotal); }

}  // namespace

BENCHMARK(BM_MemcpyAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UsbLoopback64MB)->Unit(benchmark::kMillisecond)->Iterations(1);
