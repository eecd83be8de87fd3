// The CPU model: the vector table in internal RAM, exception entry and return, interrupt
// inputs against the masks, CP15 and its listeners, aborts and the register save.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/arm926/cpu.h"
#include "platform/arm926/iram.h"
#include "platform/port/addr.h"

namespace {

using namespace arm926;

struct Seen {
  uint32_t cpsr;
  uint32_t spsr;
  unsigned depth;
};
std::vector<Seen> g_seen;

void record() { g_seen.push_back({cpsr(), spsr(mode()), exception_depth()}); }
void h_reset() { record(); }
void h_undef() { record(); }
void h_swi() { record(); }
void h_pabt() { record(); }
void h_dabt() { record(); }
void h_reserved() { record(); }
void h_irq() { record(); }
void h_fiq() { record(); }

const VectorHandler kHandlers[8] = {&h_reset, &h_undef, &h_swi,  &h_pabt,
                                    &h_dabt,  &h_reserved, &h_irq, &h_fiq};

int g_attention_calls;

class CpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cpu_reset();
    install_vector_table(kHandlers);
    g_seen.clear();
    g_attention_calls = 0;
  }
  void TearDown() override {
    set_attention_hook(nullptr);
    cpu_lines().set_irq(false);
    cpu_lines().set_fiq(false);
    cpu_reset();
  }
};

TEST_F(CpuTest, VectorTableIsEightLoadsAndEightLiterals) {
  uint32_t table[16];
  build_vector_table(table, kHandlers);
  for (unsigned k = 0; k < 8; ++k) {
    EXPECT_EQ(table[k], 0xE59FF018u) << k;
    EXPECT_EQ(table[8 + k], PTR_TO_U32(reinterpret_cast<void*>(kHandlers[k]))) << k;
  }
  // Installed at address 0 of internal RAM, where the core fetches its vectors.
  EXPECT_EQ(std::memcmp(IRAM_PTR(0), table, sizeof table), 0);
  // The core takes the literal 0x20 bytes on from each vector.
  uint32_t literal;
  std::memcpy(&literal, IRAM_PTR(0x20 + 4 * kIrqException), 4);
  EXPECT_EQ(U32_TO_PTR(VectorHandler, literal), &h_irq);
  EXPECT_EQ(vector_handler(kDataAbort), &h_dabt);
}

TEST_F(CpuTest, EnteringAnExceptionSetsModeMasksAndSavedStatus) {
  struct Case {
    Exception k;
    Mode mode;
    uint32_t masks;
    unsigned depth;
  };
  const Case cases[] = {
      {kReset, kSupervisor, kPsrI | kPsrF, 0},
      {kUndefinedInstruction, kUndefined, kPsrI, 0},
      {kSoftwareInterrupt, kSupervisor, kPsrI, 0},
      {kPrefetchAbort, kAbort, kPsrI, 0},
      {kDataAbort, kAbort, kPsrI, 0},
      {kIrqException, kIrq, kPsrI, 1},
      {kFiqException, kFiq, kPsrI | kPsrF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    g_seen.clear();
    set_cpsr(kUser);  // user mode, interrupts open
    enter_exception(c.k);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].cpsr & kModeMask, c.mode);
    EXPECT_EQ(g_seen[0].cpsr & kInterruptMasks, c.masks);
    EXPECT_EQ(g_seen[0].spsr, static_cast<uint32_t>(kUser)) << "the interrupted status word";
    EXPECT_EQ(g_seen[0].depth, c.depth);
    EXPECT_EQ(cpsr(), static_cast<uint32_t>(kUser)) << "restored on return";
    EXPECT_EQ(exception_depth(), 0u);
  }
}

TEST_F(CpuTest, InputsAreTakenOnlyWhenUnmaskedAndFiqFirst) {
  set_attention_hook([] { ++g_attention_calls; });
  set_cpsr(kSystem | kPsrI | kPsrF);
  g_attention_calls = 0;
  cpu_lines().set_irq(true);
  cpu_lines().set_irq(true);  // no change, no attention
  EXPECT_EQ(g_attention_calls, 1);
  EXPECT_FALSE(interrupt_pending());
  EXPECT_FALSE(take_pending_interrupt());
  set_interrupt_masks(kPsrF);  // IRQ open
  EXPECT_EQ(g_attention_calls, 2);
  EXPECT_TRUE(interrupt_pending());
  cpu_lines().set_fiq(true);
  EXPECT_FALSE(fiq_asserted() && !(cpsr() & kPsrF)) << "FIQ still masked";
  set_interrupt_masks(0);
  ASSERT_TRUE(take_pending_interrupt());
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].cpsr & kModeMask, kFiq);
  cpu_lines().set_fiq(false);
  ASSERT_TRUE(take_pending_interrupt());
  EXPECT_EQ(g_seen[1].cpsr & kModeMask, kIrq);
  EXPECT_EQ(set_interrupt_masks(kPsrI), 0u);
  EXPECT_FALSE(take_pending_interrupt());
}

// An IRQ routine that opens IRQ again while the input is still asserted is interrupted by it,
// as the board port's shell allows nesting.
int g_nesting;
void nesting_irq() {
  record();
  if (++g_nesting == 1) {
    set_interrupt_masks(0);
    take_pending_interrupt();
  }
}

TEST_F(CpuTest, IrqEntriesNest) {
  VectorHandler handlers[8];
  std::memcpy(handlers, kHandlers, sizeof handlers);
  handlers[kIrqException] = &nesting_irq;
  install_vector_table(handlers);
  g_nesting = 0;
  set_cpsr(kSupervisor);
  cpu_lines().set_irq(true);
  ASSERT_TRUE(take_pending_interrupt());
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].depth, 1u);
  EXPECT_EQ(g_seen[1].depth, 2u);
  EXPECT_EQ(g_seen[1].spsr & kModeMask, kIrq) << "interrupted in IRQ mode";
  EXPECT_EQ(cpsr(), static_cast<uint32_t>(kSupervisor));
}

struct Event {
  CpuEvent::Kind kind;
  unsigned what;
  uint32_t value;
  bool operator==(const Event&) const = default;
};
std::vector<Event> g_events;
void listen(const CpuEvent& e, void*) { g_events.push_back({e.kind, e.what, e.value}); }

TEST_F(CpuTest, Cp15WritesAndMaintenanceReachListeners) {
  g_events.clear();
  const int handle = cpu_subscribe(&listen, nullptr);
  EXPECT_EQ(cp15_read(Cp15Reg::kMainId) >> 24, 0x41u) << "an ARM part";
  cp15_write(Cp15Reg::kTranslationTableBase, 0x04800000);
  cp15_write(Cp15Reg::kMainId, 5);  // read-only
  cp15_maintain(CacheOp::kInvalidateTlbs);
  cp15_maintain(CacheOp::kCleanDCacheLine, 0x00A90020);
  set_cpsr(kSystem);     // privileged to privileged: nothing
  set_cpsr(kUser);       // to user
  set_mode(kSupervisor);  // back
  cpu_unsubscribe(handle);
  cp15_maintain(CacheOp::kInvalidateICache);
  const std::vector<Event> expected = {
      {CpuEvent::kRegisterWrite, static_cast<unsigned>(Cp15Reg::kTranslationTableBase), 0x04800000},
      {CpuEvent::kMaintenance, static_cast<unsigned>(CacheOp::kInvalidateTlbs), 0},
      {CpuEvent::kMaintenance, static_cast<unsigned>(CacheOp::kCleanDCacheLine), 0x00A90020},
      {CpuEvent::kPrivilegeChange, 0, kUser},
      {CpuEvent::kPrivilegeChange, 1, kSupervisor},
  };
  EXPECT_EQ(g_events, expected);
  EXPECT_EQ(cp15_read(Cp15Reg::kTranslationTableBase), 0x04800000u);
}

TEST_F(CpuTest, DataAbortRecordsTheFaultAndEntersAbortMode) {
  set_cpsr(kUser);
  raise_data_abort(0x50001000, 0x17);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].cpsr & kModeMask, kAbort);
  EXPECT_EQ(g_seen[0].spsr, static_cast<uint32_t>(kUser));
  EXPECT_EQ(cp15_read(Cp15Reg::kFaultAddress), 0x50001000u);
  EXPECT_EQ(cp15_read(Cp15Reg::kDataFaultStatus), 0x17u);
  EXPECT_EQ(mode(), kUser);
}

TEST_F(CpuTest, RegisterSaveReportsWhatTheModelKnows) {
  set_banked_sp(kIrq, 0x1000);
  set_banked_sp(kFiq, 0x2000);
  set_banked_sp(kSupervisor, 0x3000);
  set_banked_sp(kUndefined, 0x4000);
  set_banked_sp(kAbort, 0x5000);
  set_cpsr(kSystem | kPsrI);
  enter_exception(kIrqException);  // leaves the IRQ saved status behind
  SavedRegisters r;
  save_registers(&r);
  int here;
  EXPECT_EQ(r.cpsr, static_cast<uint32_t>(kSystem | kPsrI));
  EXPECT_EQ(r.irq_r13, 0x1000u);
  EXPECT_EQ(r.fiq_r8_r14[5], 0x2000u);
  EXPECT_EQ(r.svc_r13, 0x3000u);
  EXPECT_EQ(r.und_r13, 0x4000u);
  EXPECT_EQ(r.abt_r13, 0x5000u);
  EXPECT_EQ(r.spsr_irq, static_cast<uint32_t>(kSystem | kPsrI));
  // The test body runs on a low stack, so its stack pointer fits in r13.
  EXPECT_NE(r.r[13], 0u);
  EXPECT_LT(r.r[13] - PTR_TO_U32(&here) + 4096, 8192u) << "r13 is near this frame";
  EXPECT_NE(r.r[15], 0u);
}

TEST(CpuDeathTest, AnExceptionWithoutARoutineIsFatal) {
  const VectorHandler none[8] = {};
  install_vector_table(none);
  EXPECT_DEATH(enter_exception(kUndefinedInstruction), "no routine in the vector table");
}

}  // namespace
