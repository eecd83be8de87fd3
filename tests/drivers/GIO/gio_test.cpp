// The GPIO driver against the chip's GPIO model: the board's line set-up, mode changes and
// their function fields, and the per-line calls at the edge of the line range.

#include <gtest/gtest.h>

#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "platform/dm340/bus.h"
#include "tests/platform/dm340/chip_fixture.h"

namespace {

class GioTest : public dm340_test::ChipTest {
 protected:
  dm340::Gpio& gpio() { return chip.gpio; }
};

TEST_F(GioTest, BoardLinesReadAsTheBoardNeedsThemAfterSetUp) {
  // Latches the set-up leaves alone start high here, so "keep" is told from "low".
  REG16(DM320_GIO_BITSET0) = 0xFFFF;
  REG16(DM320_GIO_BITSET1) = 0xFFFF;
  REG16(DM320_GIO_BITSET2) = 0xFFFF;
  REG16(DM320_GIO_FSEL2) = 0xFFFF;
  DM320_GIO_Init();

  for (USHORT line : {GIO_05, GIO_06, GIO_26, GIO_37}) {
    EXPECT_EQ(DM320_GIO_BitRead(line), 1) << line;
    EXPECT_TRUE(gpio().is_output(line)) << line;
  }
  for (USHORT line : {GIO_03, GIO_10, GIO_11, GIO_12, GIO_13, GIO_16, GIO_17, GIO_18, GIO_19,
                      GIO_22, GIO_27, GIO_28, GIO_35}) {
    EXPECT_EQ(DM320_GIO_BitRead(line), 0) << line;
    EXPECT_TRUE(gpio().is_output(line)) << line;
  }
  // Outputs whose owners set them later keep their latch.
  for (USHORT line : {GIO_01, GIO_20, GIO_21, GIO_23, GIO_25, GIO_29, GIO_33, GIO_40}) {
    EXPECT_TRUE(gpio().is_output(line)) << line;
    EXPECT_TRUE(gpio().latch(line)) << line;
  }
  // Inputs and interrupt lines; only lines 0, 2, 7 and 8 interrupt.
  for (USHORT line : {GIO_00, GIO_02, GIO_04, GIO_07, GIO_08, GIO_09, GIO_14, GIO_15}) {
    EXPECT_FALSE(gpio().is_output(line)) << line;
  }
  EXPECT_EQ(REG16(DM320_GIO_IRQPORT), (1u << 0) | (1u << 2) | (1u << 7) | (1u << 8));
  EXPECT_TRUE(gpio().latch(GIO_04));  // the emergency input's latch is written high
  for (USHORT line = 0; line <= DM320_GIO_MAX_PORT; ++line) {
    EXPECT_EQ(gpio().function(line), 0u) << line;
  }
}

TEST_F(GioTest, ModesSetTheFunctionFieldAndTheDirection) {
  struct Case {
    const char* name;
    USHORT line;
    DM320_GIO_Mode mode;
    UINT32 fsel;
    UINT16 fsel_value;  // from a cleared register
    bool output;
  };
  const Case kCases[] = {
      {"line 3 uses the field lines 0-9 share", GIO_03, eDM320_GIO_MODE_FUNCTION2,
       DM320_GIO_FSEL0, 0x0002, true},
      {"line 10", GIO_10, eDM320_GIO_MODE_FUNCTION1, DM320_GIO_FSEL0, 0x0004, true},
      {"line 16", GIO_16, eDM320_GIO_MODE_FUNCTION3, DM320_GIO_FSEL0, 0xC000, true},
      {"line 17", GIO_17, eDM320_GIO_MODE_FUNCTION1, DM320_GIO_FSEL1, 0x0001, true},
      {"line 32", GIO_32, eDM320_GIO_MODE_FUNCTION2, DM320_GIO_FSEL2, 0x8000, true},
      {"line 40", GIO_40, eDM320_GIO_MODE_FUNCTION3, DM320_GIO_FSEL3, 0xC000, true},
      {"output writes function 0", GIO_36, eDM320_GIO_MODE_GENERAL_OUTPUT, DM320_GIO_FSEL3,
       0x0000, true},
      {"input", GIO_30, eDM320_GIO_MODE_GENERAL_INPUT, DM320_GIO_FSEL2, 0x0000, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (UINT32 r : {DM320_GIO_FSEL0, DM320_GIO_FSEL1, DM320_GIO_FSEL2, DM320_GIO_FSEL3}) {
      REG16(r) = 0;
    }
    DM320_GIO_SetMode(c.line, eDM320_GIO_MODE_GENERAL_OUTPUT);
    DM320_GIO_SetMode(c.line, c.mode);
    EXPECT_EQ(REG16(c.fsel), c.fsel_value);
    EXPECT_EQ(gpio().is_output(c.line), c.output);
  }

  // Back to general I/O clears just that field.
  REG16(DM320_GIO_FSEL1) = 0xFFFF;
  DM320_GIO_SetMode(GIO_20, eDM320_GIO_MODE_GENERAL_OUTPUT);
  EXPECT_EQ(REG16(DM320_GIO_FSEL1), 0xFFFF & ~(3u << 6));
}

TEST_F(GioTest, OnlyLinesBelowSixteenBecomeInterruptSources) {
  DM320_GIO_SetMode(GIO_09, eDM320_GIO_MODE_GENERAL_OUTPUT);
  DM320_GIO_SetMode(GIO_09, eDM320_GIO_MODE_INTERRUPT);
  EXPECT_FALSE(gpio().is_output(GIO_09));
  EXPECT_EQ(REG16(DM320_GIO_IRQPORT) & (1u << 9), 1u << 9);
  DM320_GIO_SetMode(GIO_09, eDM320_GIO_MODE_GENERAL_INPUT);
  EXPECT_EQ(REG16(DM320_GIO_IRQPORT) & (1u << 9), 0u);

  // Above 15 the interrupt mode changes the function field and nothing else.
  DM320_GIO_SetMode(GIO_20, eDM320_GIO_MODE_GENERAL_OUTPUT);
  REG16(DM320_GIO_FSEL1) = 0xFFFF;
  const UINT16 irqport = REG16(DM320_GIO_IRQPORT);
  DM320_GIO_SetMode(GIO_20, eDM320_GIO_MODE_INTERRUPT);
  EXPECT_TRUE(gpio().is_output(GIO_20));
  EXPECT_EQ(REG16(DM320_GIO_IRQPORT), irqport);
  EXPECT_EQ(REG16(DM320_GIO_FSEL1), 0xFFFF & ~(3u << 6));

  // An alternate function leaves the direction as it was.
  DM320_GIO_SetMode(GIO_11, eDM320_GIO_MODE_GENERAL_INPUT);
  DM320_GIO_SetMode(GIO_11, eDM320_GIO_MODE_FUNCTION1);
  EXPECT_FALSE(gpio().is_output(GIO_11));
}

TEST_F(GioTest, LineCallsTouchOneLineAndIgnoreLinesAboveForty) {
  DM320_GIO_SetMode(GIO_33, eDM320_GIO_MODE_GENERAL_OUTPUT);
  DM320_GIO_SetMode(GIO_34, eDM320_GIO_MODE_GENERAL_OUTPUT);
  DM320_GIO_BitSet(GIO_33);
  DM320_GIO_BitSet(GIO_34);
  DM320_GIO_BitClear(GIO_33);
  EXPECT_EQ(DM320_GIO_BitRead(GIO_33), 0);
  EXPECT_EQ(DM320_GIO_BitRead(GIO_34), 1);

  const UINT16 before[3] = {REG16(DM320_GIO_BITSET0), REG16(DM320_GIO_BITSET1),
                            REG16(DM320_GIO_BITSET2)};
  DM320_GIO_BitSet(41);
  DM320_GIO_BitClear(41);
  DM320_GIO_SetMode(41, eDM320_GIO_MODE_GENERAL_OUTPUT);
  EXPECT_EQ(DM320_GIO_BitRead(41), 0);
  EXPECT_EQ(REG16(DM320_GIO_BITSET0), before[0]);
  EXPECT_EQ(REG16(DM320_GIO_BITSET1), before[1]);
  EXPECT_EQ(REG16(DM320_GIO_BITSET2), before[2]);

  // The older pair does the same.
  EXPECT_EQ(gio_dir(GIO_35, 0), 0);
  EXPECT_EQ(gio_set(GIO_35, 1), 0);
  EXPECT_EQ(DM320_GIO_BitRead(GIO_35), 1);
  gio_set(GIO_35, 7);
  EXPECT_EQ(DM320_GIO_BitRead(GIO_35), 0);
  gio_dir(GIO_35, 1);
  EXPECT_FALSE(gpio().is_output(GIO_35));
}

TEST_F(GioTest, AnInputReadsWhatTheBoardDrives) {
  DM320_GIO_SetMode(GIO_02, eDM320_GIO_MODE_INTERRUPT);
  EXPECT_EQ(DM320_GIO_BitRead(GIO_02), 1);  // pulled up
  gpio().drive_input(GIO_02, false);
  EXPECT_EQ(DM320_GIO_BitRead(GIO_02), 0);
}

}  // namespace
