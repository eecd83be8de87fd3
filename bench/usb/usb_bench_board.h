// The phone the USB benchmarks measure: the chip on the simulated clock, the interrupt layer,
// the USB task "T_UMSINT" and the controller stack with the benchmark's class on it, plugged
// into the PC model at high speed. The benchmark gives the class and the transfer; this runs
// them once per iteration and turns the times into megabytes per second each way.

#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "NUCLEUS/plus_specific/board_port.h"
#include "base/gc_engine.h"
#include "base/panic.h"
#include "base/platform.h"
#include "Startup/startup.h"
#include "platform/arm926/cpu.h"
#include "platform/dm340/chip.h"
#include "platform/nucleus/machine.h"
#include "platform/pchost/pc_host.h"
#include "platform/port/addr.h"
#include "platform/port/sdram.h"
#include "usb/ums_mtp.h"
#include "usb/usb_int.h"

namespace usbbench {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

// What a transfer leaves behind: whether every byte came back whole, and how long it took.
struct Result {
  bool ok = false;
  double sim_s = 0, host_s = 0;
};

// The class the benchmark puts on the stack: `add` runs before the controller's hardware is
// added, `after_hardware` after it and before the stack is turned on.
struct UsbClass {
  std::function<void(NU_USBF_STACK*)> add;
  std::function<void()> after_hardware;
};

// The transfer, run by the body once the PC has configured the phone. It starts a Stopwatch
// where its measurement begins and stops it into the result.
struct Stopwatch {
  Clock::time_point t0 = Clock::now();
  sim::Nanos s0 = sim::events().now();
  void Stop(Result& r) const {
    r.sim_s = static_cast<double>(sim::events().now() - s0) / sim::kSecond;
    r.host_s = std::chrono::duration<double>(Clock::now() - t0).count();
  }
};
using Transfer = std::function<void(pchost::Pc&, Result&)>;

inline Result g_result;
inline NU_TASK g_task, g_int_task;
inline std::vector<uint8_t> g_stack(65536), g_int_stack(32768);
inline NU_USBF g_usbf;
inline NU_USBF_STACK g_stack_cb;
inline NU_USB_DEVICE g_device;
inline dm340::Chip* g_chip = nullptr;
inline const UsbClass* g_class = nullptr;
inline const Transfer* g_transfer = nullptr;

// Sleeps a tick at a time until the flag is set or the ticks run out.
inline bool Wait(const bool& flag, UNSIGNED ticks) {
  for (UNSIGNED i = 0; i < ticks && !flag; ++i) NU_Sleep(1);
  return flag;
}

inline VOID Body(UNSIGNED, VOID*) {
  NU_USBF_Create(&g_usbf, "USBF", &UMS_MemPool);
  NU_USBF_STACK_Create(&g_stack_cb, &g_usbf, "STACK");
  if (g_class->add) g_class->add(&g_stack_cb);
  UMS_Create_Hisr(UMS_HISR_PRIORITY_UMS);
  function_demo_add_hw(&g_stack_cb, &g_device, &UMS_MemPool);
  if (g_class->after_hardware) g_class->after_hardware();
  NU_USB_Turn_On();

  pchost::Pc pc(sim::events(), g_chip->usb);
  bool configured = false;
  pc.on_enumerated([&](bool ok) { configured = ok; });
  g_chip->gpio.drive_input(7, false, 5);
  pc.plug();
  if (Wait(configured, 5000)) (*g_transfer)(pc, g_result);
  machine::request_stop();
}

// Boots the phone once per iteration with `device` and `usb_class` on the stack, runs
// `transfer`, and reports sim_MBps and host_MBps for `total` bytes each way; `failure` is
// the error the run stops with when a transfer does not come back whole.
inline void Measure(benchmark::State& state, uint32_t total, const NU_USB_DEVICE& device,
                    const UsbClass& usb_class, const Transfer& transfer, const char* failure) {
  double sim_s = 0, host_s = 0;
  g_class = &usb_class;
  g_transfer = &transfer;
  for (auto _ : state) {
    dm340::sdram_clear();
    g_result = Result{};
    g_device = device;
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
      state.SkipWithError(failure);
      return;
    }
    sim_s += g_result.sim_s;
    host_s += g_result.host_s;
  }
  const double mb = static_cast<double>(total) / (1 << 20) * static_cast<double>(state.iterations());
  state.counters["sim_MBps"] = sim_s > 0 ? mb / sim_s : 0;
  state.counters["host_MBps"] = host_s > 0 ? mb / host_s : 0;
}

// The reference figure: the same bytes copied out to the phone and back with memcpy.
inline void MemcpyOutAndBack(benchmark::State& state, uint32_t total) {
  std::vector<uint8_t> a(total, 0x5A), b(total), c(total);
  double host_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::memcpy(b.data(), a.data(), total);  // out to the phone
    std::memcpy(c.data(), b.data(), total);  // and back
    benchmark::DoNotOptimize(c.data());
    host_s += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double mb = static_cast<double>(total) / (1 << 20) * static_cast<double>(state.iterations());
  state.counters["host_MBps"] = host_s > 0 ? mb / host_s : 0;
}

}  // namespace usbbench
