// The panic record in flash: each panic's record lands in the slot and with the revision the
// slot rules give, reads back field by field as the record's layout says, an erase empties
// every slot, and a store the flash refuses is reported and leaves no half record behind.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Startup/startup.h"
#include "base/panic.h"
#include "tests/drivers/NAND/storage_fixture.h"
#include "tests/support/panic_record_decoder.h"

namespace {

using namespace storage_test;
using testsupport::decode_panic_record;

constexpr uint64_t kSlotBytes = 131072;
uint64_t SlotOffset(UINT32 block) { return uint64_t{block} * kSlotBytes; }

class PanicRecordFlashTest : public StorageTest {
 protected:
  // The slots reach the flash through the calls the start-up installs.
  void SetUp() override {
    StorageTest::SetUp();
    InstallBaseHooks();
  }
  // A stored record as another run of the phone would have left it.
  void PutRecord(UINT32 block, UINT32 rev) {
    std::vector<uint8_t> header(512, 0);
    const UINT32 words[2] = {PANIC_MAGIC_WORD, rev};
    std::memcpy(header.data(), words, sizeof words);
    PutFileBytes("flash.img", SlotOffset(block), header);
  }
  testsupport::DecodedPanicRecord Slot(UINT32 block) {
    return decode_panic_record(FileBytes("flash.img", SlotOffset(block), kSlotBytes));
  }
  bool SlotEmpty(UINT32 block) { return Slot(block).magic != PANIC_MAGIC_WORD; }
};

TEST_F(PanicRecordFlashTest, RecordsFillTheSlotsInOrderAndReadBackFieldByField) {
  Run([&] {
    BringUpFlash();
    ThePanic.ResetPanicCode();
    ThePanic.SetAssertInfo("drivers/NAND/nand.cpp", 77);
    ASSERT_TRUE(ThePanic.SavePanicCode(R_ASSERT, S_MP3, 1, 2));
    EXPECT_EQ(ThePanic.m_CurBlk, 3761u);
    const auto first = Slot(3761);
    EXPECT_EQ(first.magic, 0x9216u);
    EXPECT_EQ(first.rev, 1u);
    EXPECT_EQ(std::vector<uint8_t>(first.code, first.code + 4),
              (std::vector<uint8_t>{8, 3, 1, 2}));
    EXPECT_EQ(first.ver, 310u);
    EXPECT_EQ(first.file, "drivers/NAND/nand.cpp");
    EXPECT_TRUE(first.file_terminated);
    EXPECT_EQ(first.line, 77u);
    EXPECT_EQ(first.state_marker, 0x2400);
    EXPECT_LE(first.state_count, 290);
    EXPECT_TRUE(SlotEmpty(3762));

    ASSERT_TRUE(ThePanic.SavePanicCode(R_DATA_ABORT_EXCEPTION, S_IDLE, 0, 0));
    EXPECT_EQ(ThePanic.m_CurBlk, 3762u);
    EXPECT_EQ(Slot(3762).rev, 2u);
    EXPECT_EQ(Slot(3762).code[0], R_DATA_ABORT_EXCEPTION);
    EXPECT_EQ(Slot(3761).rev, 1u) << "the earlier record stays";

    UINT8 reason, state, code1, code2;
    ASSERT_TRUE(ThePanic.LoadPanicCode(3761, &reason, &state, &code1, &code2));
    EXPECT_EQ(reason, R_ASSERT);
    EXPECT_EQ(state, S_MP3);
    EXPECT_EQ(code2, 2);
    EXPECT_FALSE(ThePanic.LoadPanicCode(3771, &reason, &state, &code1, &code2));
    EXPECT_EQ(reason, 255) << "a block outside the slots reads as nothing";
  });
}

TEST_F(PanicRecordFlashTest, WithEverySlotUsedTheLowestRevisionIsReplaced) {
  const UINT32 revs[10] = {40, 41, 42, 43, 37, 45, 46, 37, 48, 49};
  for (UINT32 i = 0; i < 10; ++i) PutRecord(3761 + i, revs[i]);
  Run([&] {
    BringUpFlash();
    ASSERT_TRUE(ThePanic.SavePanicCode(R_TASK, S_IDLE, 0, 0));
    EXPECT_EQ(ThePanic.m_CurBlk, 3768u) << "of two equal lowest, the later block";
    EXPECT_EQ(Slot(3768).rev, 50u);
    EXPECT_EQ(Slot(3765).rev, 37u);
  });
}

TEST_F(PanicRecordFlashTest, EraseEmptiesEverySlot) {
  for (UINT32 block = 3761; block <= 3770; ++block) PutRecord(block, block);
  Run([&] {
    BringUpFlash();
    ASSERT_TRUE(ThePanic.ResetPanicCode());
    EXPECT_EQ(ThePanic.m_PanicBlock.Code[0], 255);
    EXPECT_EQ(ThePanic.m_PanicBlock.Ver, 310u);
    for (UINT32 block = 3761; block <= 3770; ++block) {
      SCOPED_TRACE(block);
      EXPECT_EQ(FileBytes("flash.img", SlotOffset(block), kSlotBytes),
                std::vector<uint8_t>(kSlotBytes, 0xFF));
    }
    UINT8 reason, state, code1, code2;
    EXPECT_TRUE(ThePanic.LoadPanicCode(3770, &reason, &state, &code1, &code2));
    EXPECT_EQ(reason, 255);
  });
}

// The flash stops taking writes part-way through the record: the panic says so, and the slot
// does not pose as a record (the magic sector goes last).
TEST_F(PanicRecordFlashTest, StoreTheFlashRefusesIsReportedAndLeavesNoHalfRecord) {
  Run([&] {
    BringUpFlash();
    ThePanic.ResetPanicCode();
    struct Case {
      const char* name;
      uint64_t sectors_taken;
    };
    const Case kCases[] = {{"nothing taken", 0}, {"cut after 100 sectors", 100}};
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      flash->refuse_writes_after(c.sectors_taken);
      EXPECT_FALSE(ThePanic.SavePanicCode(R_ASSERT, S_IDLE, 0, 0));
      EXPECT_NE(ThePanic.m_NandStatus, 0);
      flash->clear_faults();
      EXPECT_TRUE(SlotEmpty(3761));
    }
    ASSERT_TRUE(ThePanic.SavePanicCode(R_ASSERT, S_IDLE, 0, 0));
    EXPECT_EQ(ThePanic.m_CurBlk, 3761u) << "the torn slot is taken again";
    EXPECT_EQ(Slot(3761).rev, 1u);
  });
}

// A slot the flash cannot read is neither taken nor written over: its record may be there.
TEST_F(PanicRecordFlashTest, UnreadableSlotIsLeftAlone) {
  Run([&] {
    BringUpFlash();
    ThePanic.ResetPanicCode();
    flash->fail_reads_of(3761 * 256, 1000);
    ASSERT_TRUE(ThePanic.SavePanicCode(R_ASSERT, S_IDLE, 0, 0));
    EXPECT_EQ(ThePanic.m_CurBlk, 3762u);
    flash->clear_faults();
    EXPECT_TRUE(SlotEmpty(3761));
  });
}

}  // namespace
