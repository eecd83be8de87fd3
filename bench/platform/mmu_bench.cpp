// The paged window's fault round trip: a host fault turned into a data abort, a frame mapped by
// the abort routine, the TLB followed, the access made again, and the page thrown out again.
// Every page-in of the firmware that evicts a page pays this on top of its flash transfers.

#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/arm926/cpu.h"
#include "platform/arm926/mmu.h"
#include "platform/port/sdram.h"
#include "platform/port/addr.h"

namespace {

constexpr uint32_t kWindow = 0x50000000;
constexpr uint32_t kL1 = 0x04800000, kL2 = 0x04804000, kFrame = 0x03D00000;

uint32_t* l2_entry(uint32_t va) {
  return U32_TO_PTR(uint32_t*, kL2 + ((va - kWindow) >> 20) * 1024) + ((va >> 12) & 0xFF);
}

void map_faulting_page() {
  const uint32_t va = arm926::cp15_read(arm926::Cp15Reg::kFaultAddress) & ~0xFFFu;
  *l2_entry(va) = kFrame | 0xFF0 | 2;
  arm926::cp15_maintain(arm926::CacheOp::kInvalidateTlbs);
}

void BM_PageFaultRoundTrip(benchmark::State& state) {
  dm340::sdram_map();
  arm926::cpu_reset();
  arm926::VectorHandler handlers[8] = {};
  handlers[arm926::kDataAbort] = &map_faulting_page;
  arm926::install_vector_table(handlers);
  std::memset(U32_TO_PTR(void*, kL1), 0, 0x4000);
  std::memset(U32_TO_PTR(void*, kL2), 0, 44 * 1024);
  for (uint32_t s = 0; s < 44; ++s)
    U32_TO_PTR(uint32_t*, kL1)[(kWindow >> 20) + s] = (kL2 + s * 1024) | 0x11;
  arm926::cp15_write(arm926::Cp15Reg::kDomainAccess, 0x55555555);
  arm926::cp15_write(arm926::Cp15Reg::kControl,
                     arm926::cp15_read(arm926::Cp15Reg::kControl) | arm926::kControlMmu);
  arm926::mmu_attach();
  const uint32_t va = kWindow + 0x123000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(*U32_TO_PTR(volatile uint8_t*, va));  // faults, is mapped
    *l2_entry(va) = 0;                                              // thrown out again
    arm926::cp15_maintain(arm926::CacheOp::kInvalidateTlbs);
  }
  arm926::mmu_detach();
}
BENCHMARK(BM_PageFaultRoundTrip);

// A kernel call's write into a page user code may only read (a control block, a font's row
// pointers): the way into a privileged mode, the write, and the way back to user mode.
void BM_PrivilegedWriteRoundTrip(benchmark::State& state) {
  dm340::sdram_map();
  arm926::cpu_reset();
  std::memset(U32_TO_PTR(void*, kL1), 0, 0x4000);
  std::memset(U32_TO_PTR(void*, kL2), 0, 44 * 1024);
  for (uint32_t s = 0; s < 44; ++s)
    U32_TO_PTR(uint32_t*, kL1)[(kWindow >> 20) + s] = (kL2 + s * 1024) | 0x11;
  const uint32_t va = kWindow + 0x123000;
  *l2_entry(va) = kFrame | 0xAA0 | 2;  // AP 2: user code reads, privileged code writes
  arm926::cp15_write(arm926::Cp15Reg::kDomainAccess, 0x55555555);
  arm926::cp15_write(arm926::Cp15Reg::kControl,
                     arm926::cp15_read(arm926::Cp15Reg::kControl) | arm926::kControlMmu);
  arm926::mmu_attach();
  arm926::set_mode(arm926::kUser);
  uint8_t n = 0;
  for (auto _ : state) {
    arm926::set_mode(arm926::kSupervisor);
    *U32_TO_PTR(volatile uint8_t*, va) = ++n;
    arm926::set_mode(arm926::kUser);
  }
  state.counters["refills_per_trip"] = benchmark::Counter(
      static_cast<double>(arm926::mmu_counters().refills) / static_cast<double>(state.iterations()));
  arm926::mmu_detach();
  arm926::cpu_reset();
}
BENCHMARK(BM_PrivilegedWriteRoundTrip);

}  // namespace
