// The interrupt controller as the firmware's dispatcher uses it: IRQENTRY0 names the first
// pending and enabled source in the priority list, pending bits clear by writing 1, EINT masks
// nIRQ, FISEL moves a source to nFIQ, and level sources stay pending while they are held.

#include <vector>

#include <gtest/gtest.h>

#include "base/types.h"
#include "tests/platform/dm340/chip_fixture.h"

namespace {

using dm340_test::ChipTest;

constexpr UINT32 INTC_FIQ0 = 0x00030500;
constexpr UINT32 INTC_FIQ2 = 0x00030504;
constexpr UINT32 INTC_IRQ0 = 0x00030508;
constexpr UINT32 INTC_IRQ1 = 0x0003050A;
constexpr UINT32 INTC_IRQ2 = 0x0003050C;
constexpr UINT32 INTC_IRQ3 = 0x0003050E;
constexpr UINT32 INTC_IRQENTRY0 = 0x00030518;
constexpr UINT32 INTC_FISEL0 = 0x00030520;
constexpr UINT32 INTC_FISEL2 = 0x00030524;
constexpr UINT32 INTC_EINT0 = 0x00030528;
constexpr UINT32 INTC_INTPRI00 = 0x00030540;

class IntcTest : public ChipTest {
 protected:
  // What the firmware's start-up does: clear everything, route nothing to FIQ, and write the
  // priority list two places per register.
  void program(const std::vector<unsigned>& order) {
    for (UINT32 k = 0; k < 4; ++k) {
      REG16(INTC_IRQ0 + 2 * k) = 0xFFFF;
      REG16(INTC_FIQ0 + 2 * k) = 0xFFFF;
      REG16(INTC_FISEL0 + 2 * k) = 0;
    }
    for (UINT32 k = 0; k < 26; ++k) {
      const unsigned a = 2 * k < order.size() ? order[2 * k] : 0xFF;
      const unsigned b = 2 * k + 1 < order.size() ? order[2 * k + 1] : 0xFF;
      REG16(INTC_INTPRI00 + 2 * k) = static_cast<UINT16>(a | (b << 8));
    }
  }
  void enable(unsigned s) { REG16(INTC_EINT0 + 2 * (s / 16)) |= static_cast<UINT16>(1 << (s % 16)); }
  UINT16 entry() { return REG16(INTC_IRQENTRY0); }
};

std::vector<unsigned> identity() {
  std::vector<unsigned> v;
  for (unsigned s = 0; s < 52; ++s) v.push_back(s);
  return v;
}

std::vector<unsigned> reversed() {
  std::vector<unsigned> v;
  for (unsigned s = 52; s-- > 0;) v.push_back(s);
  return v;
}

TEST_F(IntcTest, IrqEntryIsFourTimesThePlaceOfTheFirstPendingEnabledSource) {
  struct Case {
    const char* name;
    std::vector<unsigned> order;
    std::vector<unsigned> pending;
    std::vector<unsigned> enabled;
    std::vector<unsigned> fiq;
    UINT16 entry;
    bool irq;
  };
  const Case kCases[] = {
      {"nothing pending", identity(), {}, {0, 5}, {}, 0, false},
      {"pending but not enabled", identity(), {5}, {0}, {}, 0, false},
      {"identity order: lowest number first", identity(), {5, 3, 40}, {3, 5, 40}, {}, 16, true},
      {"a masked higher source is passed over", identity(), {5, 3}, {5}, {}, 24, true},
      {"reversed order: highest number first", reversed(), {5, 3, 40}, {3, 5, 40}, {}, 4 * 12, true},
      {"last place", identity(), {51}, {51}, {}, 4 * 52, true},
      {"a FIQ-routed source is not an IRQ", identity(), {3, 5}, {3, 5}, {3}, 24, true},
      // The hardware still raises nIRQ; the dispatcher reads 0 and counts a spurious entry.
      {"an enabled source with no place", identity(), {60}, {60}, {}, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    program(c.order);
    for (UINT32 k = 0; k < 4; ++k) REG16(INTC_EINT0 + 2 * k) = 0;
    for (unsigned s : c.fiq) REG16(INTC_FISEL0 + 2 * (s / 16)) |= static_cast<UINT16>(1 << (s % 16));
    for (unsigned s : c.enabled) enable(s);
    for (unsigned s : c.pending) chip.intc.pulse(s);
    EXPECT_EQ(entry(), c.entry);
    EXPECT_EQ(lines.irq, c.irq);
  }
}

TEST_F(IntcTest, PriorityRegistersHoldTwoPlacesLowByteFirst) {
  program({7, 2, 9});
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_INTPRI00)), 0x0207);
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_INTPRI00 + 2)), 0xFF09);
  enable(2);
  enable(9);
  chip.intc.pulse(9);
  chip.intc.pulse(2);
  EXPECT_EQ(entry(), 8);  // source 2 holds the second place
}

TEST_F(IntcTest, WritingOneClearsOnlyThatPendingBit) {
  program(identity());
  chip.intc.pulse(0);
  chip.intc.pulse(3);
  chip.intc.pulse(17);
  chip.intc.pulse(40);
  chip.intc.pulse(50);
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_IRQ0)), 0x0009);
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_IRQ1)), 0x0002);
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_IRQ2)), 0x0100);
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_IRQ3)), 0x0004);

  REG16(INTC_IRQ0) = 0x0001;  // the dispatcher clearing the source it serves
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_IRQ0)), 0x0008);
  REG16(INTC_IRQ0) = 0;
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_IRQ0)), 0x0008);
  REG16(INTC_FIQ2) = 0xFFFF;  // a FIQ clear leaves IRQ-routed sources alone
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_IRQ2)), 0x0100);
  REG16(INTC_IRQ1) = 0xFFFF;
  EXPECT_FALSE(chip.intc.pending(17));
  EXPECT_TRUE(chip.intc.pending(40));

  // An edge stays latched after the device lowers its line, until cleared.
  chip.intc.raise(5);
  chip.intc.lower(5);
  EXPECT_TRUE(chip.intc.pending(5));
}

TEST_F(IntcTest, LevelSourcesArePendingExactlyWhileHeld) {
  program(identity());
  enable(12);
  chip.intc.raise(12);
  EXPECT_TRUE(lines.irq);
  REG16(INTC_IRQ0) = 0x1000;  // cannot clear a request the UART still holds
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_IRQ0)), 0x1000);
  EXPECT_EQ(entry(), 4 * 13);
  chip.intc.lower(12);  // the driver removed the cause
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_IRQ0)), 0);
  EXPECT_FALSE(lines.irq);
}

TEST_F(IntcTest, EnablesGateNirqAndTheLineIsDrivenOnlyOnChange) {
  program(identity());
  const int writes = lines.irq_writes;
  chip.intc.pulse(10);
  EXPECT_FALSE(lines.irq);  // pending, not enabled

  // The dispatcher serving source 10 narrows EINT to the sources above it; a pending source
  // below it waits, one above it interrupts.
  REG16(INTC_EINT0) = 0x03FF;  // 0..9
  EXPECT_FALSE(lines.irq);
  chip.intc.pulse(11);
  EXPECT_FALSE(lines.irq);
  chip.intc.pulse(4);
  EXPECT_TRUE(lines.irq);
  EXPECT_EQ(entry(), 4 * 5);
  REG16(INTC_IRQ0) = 1 << 4;
  EXPECT_FALSE(lines.irq);

  REG16(INTC_EINT0) = 0xFFFF;  // the masks restored: 10 and 11 are still pending
  EXPECT_TRUE(lines.irq);
  EXPECT_EQ(entry(), 4 * 11);
  REG16(INTC_EINT0) = 0xFFFF;  // no change, no drive
  chip.intc.pulse(13);         // nIRQ already asserted
  EXPECT_EQ(lines.irq_writes - writes, 3);  // up and down for source 4, up for 10 and 11
  EXPECT_FALSE(lines.fiq);
}

TEST_F(IntcTest, FiselRoutesASourceToNfiqWhateverEint) {
  program(identity());
  REG16(INTC_FISEL2) = 1 << 11;  // the short-sound player's port, source 43
  chip.intc.pulse(43);
  EXPECT_TRUE(lines.fiq);
  EXPECT_FALSE(lines.irq);
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_FIQ2)), 0x0800);
  EXPECT_EQ(static_cast<UINT16>(REG16(INTC_IRQ2)), 0);
  EXPECT_EQ(entry(), 0);

  REG16(INTC_IRQ2) = 0xFFFF;  // an IRQ clear does not touch it
  EXPECT_TRUE(lines.fiq);
  REG16(INTC_FIQ2) = 0xFFFF;  // the FIQ handler's clear
  EXPECT_FALSE(lines.fiq);

  // At the end of a sound the select is dropped: the next request is a normal interrupt.
  REG16(INTC_FISEL2) = 0;
  enable(43);
  chip.intc.pulse(43);
  EXPECT_FALSE(lines.fiq);
  EXPECT_TRUE(lines.irq);
  EXPECT_EQ(entry(), 4 * 44);
}

}  // namespace
