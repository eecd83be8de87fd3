// The panic slots: which slot a new record takes and with which revision, and the slot I/O
// landing at blocks 3761 to 3770 of the flash, with failures reported rather than ignored.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Startup/startup.h"
#include "base/panic_nand.h"
#include "tests/drivers/NAND/storage_fixture.h"

namespace {

using namespace storage_test;

PanicSlotHeader Used(UINT32 rev) { return {TRUE, PANIC_MAGIC_WORD, rev}; }
constexpr PanicSlotHeader kEmpty = {TRUE, 0xFFFFFFFF, 0xFFFFFFFF};
constexpr PanicSlotHeader kUnreadable = {FALSE, 0, 0};

TEST(PanicSlots, NewRecordTakesTheFirstEmptySlotOrTheOldest) {
  struct Case {
    const char* name;
    std::vector<PanicSlotHeader> slots;  // 3761 first; missing ones are empty
    BOOL found;
    UINT32 block;
    UINT32 rev;
  };
  const Case kCases[] = {
      {"all empty", {}, TRUE, 3761, 1},
      {"two used, then empty", {Used(5), Used(7)}, TRUE, 3763, 8},
      {"a hole before used ones", {Used(3), kEmpty, Used(9)}, TRUE, 3762, 10},
      {"all used: the lowest revision goes",
       {Used(11), Used(12), Used(13), Used(4), Used(15), Used(16), Used(17), Used(18),
        Used(19), Used(20)},
       TRUE, 3764, 21},
      {"equal lowest revisions: the later block",
       {Used(2), Used(6), Used(2), Used(6), Used(6), Used(6), Used(6), Used(6), Used(6),
        Used(6)},
       TRUE, 3763, 7},
      {"an unreadable slot is never taken", {kUnreadable, Used(1)}, TRUE, 3763, 2},
      {"all used but one unreadable: its record is spared",
       {kUnreadable, Used(8), Used(9), Used(10), Used(11), Used(12), Used(13), Used(14),
        Used(15), Used(16)},
       TRUE, 3762, 17},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PanicSlotHeader slots[PANIC_LOG_BLOCKS];
    for (UINT32 i = 0; i < PANIC_LOG_BLOCKS; ++i) slots[i] = i < c.slots.size() ? c.slots[i] : kEmpty;
    const PanicSlotChoice choice = PanicChooseSlot(slots);
    EXPECT_EQ(choice.found, c.found);
    EXPECT_EQ(choice.block, c.block);
    EXPECT_EQ(choice.rev, c.rev);
  }
  PanicSlotHeader none[PANIC_LOG_BLOCKS];
  for (auto& s : none) s = kUnreadable;
  EXPECT_FALSE(PanicChooseSlot(none).found);
}

// The slots reach the flash through the calls the start-up installs.
class PanicNandTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    InstallBaseHooks();
  }
};

TEST_F(PanicNandTest, SlotsLandAtTheirBlocksAndFailuresAreReported) {
  Run([&] {
    BringUpFlash();
    CPanicNand nand;
    const std::vector<uint8_t> record = pattern(PANIC_SECTORS_PER_BLOCK * 512, 9);
    const UINT32 last = PANIC_LOG_BLOCK_END * PANIC_SECTORS_PER_BLOCK;
    ASSERT_TRUE(nand.NAND_MWrite(last, PANIC_SECTORS_PER_BLOCK, record.data()));
    EXPECT_EQ(FileBytes("flash.img", 0x1D740000, record.size()), record);
    EXPECT_EQ(0x1D740000u + record.size(), 0x1D760000u) << "slot 3770 ends at 0x1D75FFFF";

    std::vector<uint8_t> back(record.size());
    ASSERT_TRUE(nand.NAND_MRead(last, PANIC_SECTORS_PER_BLOCK, back.data()));
    EXPECT_EQ(back, record);

    flash->refuse_writes_after(10);
    EXPECT_FALSE(nand.NAND_MWrite(PANIC_LOG_BLOCK_START * PANIC_SECTORS_PER_BLOCK,
                                  PANIC_SECTORS_PER_BLOCK, record.data()));
    EXPECT_NE(nand.m_NandStatus, 0);
    flash->clear_faults();
    flash->fail_reads_of(last, 5);
    EXPECT_FALSE(nand.NAND_MRead(last, 4, back.data()));
  });
}

}  // namespace
