// A 16 MB object through the MTP kit both ways: GetObject sends it in 512 KiB chunks from a
// test handler, SendObject receives it whole into the handler's buffer, with the PC's MTP
// initiator on the controller model at high speed and the whole interrupt path in between.
//
// Counters:
//   sim_MBps    megabytes each way per simulated second
//   host_MBps   megabytes each way per host second
//   (BM_MemcpyAnchor16MB: the same bytes copied out and back with memcpy, host_MBps)

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "NUCLEUS/plus_specific/board_port.h"
#include "base/gc_engine.h"
#include "base/panic.h"
#include "base/platform.h"
#include "Startup/startup.h"
#include "platform/arm926/cpu.h"
#include "platform/dm340/chip.h"
#include "platform/mtpkit/nu_mtpf.h"
#include "platform/nucleus/machine.h"
#include "platform/pchost/mtp_client.h"
#include "platform/pchost/pc_host.h"
#include "platform/port/addr.h"
#include "platform/port/sdram.h"
#include "usb/ums_mtp.h"
#include "usb/usb_int.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kTotal = 16u << 20;
constexpr UINT32 kMtpMemory = 0x2280000;

const UINT8 kDevice[18] = {18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x34, 0x12, 0x79, 0x56, 0, 1, 0, 0, 0, 1};
const UINT8 kConfigHigh[39] = {9, 2, 39, 0, 1, 1, 0, 0xC0, 0, 9, 4, 0, 0, 3, 6, 1, 1, 0,
                               7, 5, 0x01, 2, 0x00, 0x02, 0, 7, 5, 0x82, 2, 0x00, 0x02, 0,
                               7, 5, 0x83, 3, 64, 0, 4};
const UINT8 kConfigFull[39] = {9, 2, 39, 0, 1, 1, 0, 0xC0, 0, 9, 4, 0, 0, 3, 6, 1, 1, 0,
                               7, 5, 0x01, 2, 64, 0, 0, 7, 5, 0x82, 2, 64, 0, 0,
                               7, 5, 0x83, 3, 64, 0, 64};

std::vector<uint8_t> g_object, g_received;

STATUS GetObject(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  for (UINT32 sent = 0; sent < kTotal; sent += 0x80000) {
    const STATUS st = d->tsp->Send_Data(d->tsp->port, g_object.data() + sent, 0x80000, kTotal,
                                        sent + 0x80000 == kTotal ? 2 : 1);
    if (st != NU_SUCCESS) return st;
  }
  return NU_MTPF_Send_Response(d, MTP_RESP_OK, nullptr, 0);
}

STATUS SendObject(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  UINT32 got = 0;
  const STATUS st = NU_MTPF_Get_Dataset(d, g_received.data(), kTotal, &got);
  if (st != NU_SUCCESS) return st;
  return NU_MTPF_Send_Response(d, MTP_RESP_OK, &got, 1);
}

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
NU_USBF_MTP g_tsp;
NU_MTPF_DRVR g_mtp;
NU_MTPF_TRANSPORT g_table;
dm340::Chip* g_chip = nullptr;

bool Wait(const bool& flag, UNSIGNED ticks) {
  for (UNSIGNED i = 0; i < ticks && !flag; ++i) NU_Sleep(1);
  return flag;
}

VOID Body(UNSIGNED, VOID*) {
  g_device = NU_USB_DEVICE{kDevice, kConfigHigh, kConfigFull, nullptr, 0};
  NU_USBF_Create(&g_usbf, "USBF", &UMS_MemPool);
  NU_USBF_STACK_Create(&g_stack_cb, &g_usbf, "STACK");
  NU_USBF_MTP_Create(&g_tsp, "USBFMTP_DRVR", &g_stack_cb, &UMS_MemPool);
  g_table = {&g_tsp, NU_USBF_MTP_Init, NU_USBF_MTP_Deinit, NU_USBF_MTP_Send_Data,
             NU_USBF_MTP_Get_Data, NU_USBF_MTP_Send_Response, NU_USBF_MTP_Send_Event,
             NU_USBF_MTP_Cancel_Xfer};
  UMS_Create_Hisr(UMS_HISR_PRIORITY_UMS);
  function_demo_add_hw(&g_stack_cb, &g_device, &UMS_MemPool);
  NU_MTPF_Create(&g_mtp, "NU_MTP", U32_TO_PTR(VOID*, kMtpMemory), nullptr, &g_table);
  g_mtp.ptp_ops[0x1009 - NU_MTPF_PTP_FIRST] = GetObject;
  g_mtp.ptp_ops[0x100D - NU_MTPF_PTP_FIRST] = SendObject;
  NU_USB_Turn_On();

  pchost::Pc pc(sim::events(), g_chip->usb);
  bool configured = false;
  pc.on_enumerated([&](bool ok) { configured = ok; });
  g_chip->gpio.drive_input(7, false, 5);
  pc.plug();
  if (Wait(configured, 5000)) {
    pchost::MtpClient client(pc);
    bool ok = false, done = false;
    const auto t0 = Clock::now();
    const sim::Nanos s0 = sim::events().now();
    client.open_session(1, [&](pchost::MtpReply r) {
      if (r.code != MTP_RESP_OK) {
        done = true;
        return;
      }
      client.transaction(0x1009, {1}, {}, false, [&](pchost::MtpReply down) {
        if (down.code != MTP_RESP_OK || down.data != g_object) {
          done = true;
          return;
        }
        client.transaction(0x100D, {}, g_object, true, [&](pchost::MtpReply up) {
          ok = up.code == MTP_RESP_OK && up.params == std::vector<uint32_t>{kTotal} &&
               g_received == g_object;
          done = true;
        });
      });
    });
    Wait(done, 3600 * 1000);
    g_result.sim_s = static_cast<double>(sim::events().now() - s0) / sim::kSecond;
    g_result.host_s = std::chrono::duration<double>(Clock::now() - t0).count();
    g_result.ok = ok;
  }
  machine::request_stop();
}

void BM_MtpObject16MB(benchmark::State& state) {
  dm340::sdram_map();
  g_object.resize(kTotal);
  for (uint32_t i = 0; i < kTotal; ++i) g_object[i] = static_cast<uint8_t>(i * 13 + (i >> 16));
  g_received.assign(kTotal, 0);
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
      state.SkipWithError("the object did not make the round trip whole");
      return;
    }
    sim_s += g_result.sim_s;
    host_s += g_result.host_s;
  }
  const double mb = static_cast<double>(kTotal) / (1 << 20) * static_cast<double>(state.iterations());
  state.counters["sim_MBps"] = sim_s > 0 ? mb / sim_s : 0;
  state.counters["host_MBps"] = host_s > 0 ? mb / host_s : 0;
}

void BM_MemcpyAnchor16MB(benchmark::State& state) {
  std::vector<uint8_t> a(kTotal, 0x5A), b(kTotal), c(kTotal);
  double host_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::memcpy(b.data(), a.data(), kTotal);
    std::memcpy(c.data(), b.data(), kTotal);
    benchmark::DoNotOptimize(c.data());
    host_s += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double mb = static_cast<double>(kTotal) / (1 << 20) * static_cast<double>(state.iterations());
  state.counters["host_MBps"] = host_s > 0 ? mb / host_s : 0;
}

}  // namespace

BENCHMARK(BM_MemcpyAnchor16MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MtpObject16MB)->Unit(benchmark::kMillisecond)->Iterations(1);
