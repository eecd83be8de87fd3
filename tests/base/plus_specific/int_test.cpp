// The board port's interrupt layer against the interrupt controller model: priority nesting,
// the enable masks around a served source, spurious entries, the masked-entry case, the state
// after start-up and the tick.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NUCLEUS/plus_specific/board_port.h"
#include "platform/arm926/iram.h"
#include "platform/dm340/bus.h"
#include "tests/base/board_fixture.h"

namespace {

using boot_test::BoardTest;

std::vector<std::string> g_trace;
dm340::Intc* g_intc = nullptr;

std::string EnableMasks() {
  char text[40];
  std::snprintf(text, sizeof text, "%04X %04X %04X %04X", REG16(INTC_EINT0).read(),
                REG16(INTC_EINT1).read(), REG16(INTC_EINT2).read(), REG16(INTC_EINT3).read());
  return text;
}

void EnableAll() {
  for (UINT32 reg : {INTC_EINT0, INTC_EINT1, INTC_EINT2, INTC_EINT3}) REG16(reg) = 0xFFFF;
}

// Source 10 records the masks it runs under and, while it runs, raises a higher (5) and a
// lower (20) source; its closing register reads are where the higher one can get in.
VOID Lisr10(INT) {
  g_trace.push_back("10 in " + EnableMasks());
  g_intc->pulse(5);
  g_intc->pulse(20);
  g_trace.push_back("10 out " + EnableMasks());  // the register reads let 5 in first
}
VOID Lisr5(INT) { g_trace.push_back("5 " + EnableMasks()); }
VOID Lisr20(INT) { g_trace.push_back("20 " + EnableMasks()); }
VOID Lisr7(INT) { g_trace.push_back("7"); }

class InterruptLayerTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    g_trace.clear();
    g_intc = &Chip().intc;
  }
};

TEST_F(InterruptLayerTest, OnlyHigherSourcesInterruptAServedOne) {
  RunBoardTask(nullptr, [&] {
    VOID (*old)(INT) = nullptr;
    NU_Register_LISR(5, Lisr5, &old);
    NU_Register_LISR(10, Lisr10, &old);
    NU_Register_LISR(20, Lisr20, &old);
    EnableAll();
    const std::string before = EnableMasks();
    g_intc->pulse(10);
    NU_Sleep(1);
    EXPECT_EQ(EnableMasks(), before);
  });
  const std::vector<std::string> expected = {
      "10 in 03FF 0000 0000 0000",  // sources 0-9 stay enabled, 10-63 are off
      "5 001F 0000 0000 0000",      // nested inside 10
      "10 out 03FF 0000 0000 0000",
      "20 FFFF 000F 0000 0000",     // only after 10 has ended
  };
  EXPECT_EQ(g_trace, expected);
}

TEST_F(InterruptLayerTest, ASpuriousEntryIsCountedAndChangesNothing) {
  RunBoardTask(nullptr, [&] {
    EnableAll();
    const std::string before = EnableMasks();
    arm926::enter_exception(arm926::kIrqException);  // the line rose and fell again
    EXPECT_EQ(INT_Spurious_Count, 1u);
    EXPECT_EQ(EnableMasks(), before);
  });
}

TEST_F(InterruptLayerTest, AnEntryWithIrqMaskedLeavesTheControllerAlone) {
  RunBoardTask(nullptr, [&] {
    VOID (*old)(INT) = nullptr;
    NU_Register_LISR(7, Lisr7, &old);
    REG16(INTC_EINT0) |= 1u << 7;
    const INT level = NU_Local_Control_Interrupts(NU_DISABLE_INTERRUPTS);
    g_intc->pulse(7);
    arm926::enter_exception(arm926::kIrqException);
    EXPECT_TRUE(g_intc->pending(7));
    EXPECT_TRUE(g_trace.empty());
    NU_Local_Control_Interrupts(level);  // now it is taken, once
    EXPECT_FALSE(g_intc->pending(7));
  });
  EXPECT_EQ(g_trace, std::vector<std::string>{"7"});
  EXPECT_EQ(INT_Spurious_Count, 0u);
}

// The FIQ's routine, set as the short-sound player sets its own: it acknowledges its source.
VOID FastRoutine() {
  g_trace.push_back("fiq");
  REG16(INTC_FIQ2) = 0xFFFF;
}

TEST_F(InterruptLayerTest, AFastInterruptGoesStraightToTheRoutineSetForIt) {
  RunBoardTask(nullptr, [&] {
    EXPECT_EQ(INT_Setup_FIQ(FastRoutine), nullptr) << "no routine until a driver sets one";
    // The short-sound player's source, routed to FIQ.
    REG16(INTC_FISEL0 + 4) = 0x0800;
    g_intc->pulse(43);
    EXPECT_EQ(REG16(INTC_FIQ2).read(), 0);
    EXPECT_FALSE(g_intc->pending(43));
    EXPECT_EQ(EnableMasks(), "0001 0000 0000 0000") << "the IRQ masks are not the FIQ's business";
  });
  EXPECT_EQ(g_trace, std::vector<std::string>{"fiq"});
  EXPECT_EQ(INT_Spurious_Count, 0u);
}

TEST_F(InterruptLayerTest, AFastInterruptWithNoRoutineIsClearedAndCounted) {
  RunBoardTask(nullptr, [&] {
    REG16(INTC_FISEL0 + 4) = 0x0800;
    g_intc->pulse(43);  // would come straight back if nobody cleared it
    EXPECT_EQ(REG16(INTC_FIQ2).read(), 0);
    EXPECT_FALSE(g_intc->pending(43));
    EXPECT_EQ(INT_Spurious_Count, 1u);
  });
}

TEST_F(InterruptLayerTest, AfterStartUpOnlyTheTickIsEnabled) {
  RunBoardTask(nullptr, [&] {
    EXPECT_EQ(EnableMasks(), "0001 0000 0000 0000");
    for (UINT32 k = 0; k < INT_SOURCES / 2; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(REG16(INTC_INTPRI00 + 2 * k).read(), (2 * k) | (2 * k + 1) << 8);
    }
    // The vector table at address 0: eight loads of the pc, then the routines.
    const UINT32* vectors = static_cast<const UINT32*>(IRAM_PTR(0));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(vectors[i], 0xE59FF018u);
    EXPECT_EQ(vectors[8 + 6], PTR_TO_U32(reinterpret_cast<const void*>(&INT_IRQ)));
    EXPECT_EQ(vectors[8 + 7], PTR_TO_U32(reinterpret_cast<const void*>(&INT_FIQ)));
    EXPECT_EQ(INT_Vectors_Loaded(), 1u);
  });
}

TEST_F(InterruptLayerTest, TheTickIsOneMillisecond) {
  RunBoardTask(nullptr, [&] {
    const sim::Nanos start = sim::events().now();
    const UNSIGNED ticks = NU_Retrieve_Clock();
    NU_Sleep(200);
    EXPECT_EQ(NU_Retrieve_Clock() - ticks, 200u);
    const sim::Nanos elapsed = sim::events().now() - start;
    EXPECT_GE(elapsed, 199 * sim::kMilli);
    EXPECT_LE(elapsed, 201 * sim::kMilli);
  });
}

}  // namespace
