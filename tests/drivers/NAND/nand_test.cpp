// The block calls other subsystems use: byte ranges of the flash read exactly as the image
// holds them wherever they start and whatever the buffer's alignment, writes land where they
// are meant to, bad requests are refused before the bus or the lock is touched, and a card
// pulled mid-transfer gives an error within a bounded time and leaves the bus to others.

#include <cstring>

#include "DBGUTL/debug.h"
#include "QNV5/PIL/nand.h"
#include "tests/drivers/NAND/storage_fixture.h"

namespace {

using namespace storage_test;

class BlockAccessTest : public StorageTest {};

constexpr UINT32 kFsArea = 0x3C00000;
// One wait at its limit, and the rest of the call around it.
constexpr sim::Nanos kWaitBound = (SDIF_WAIT_TICKS + 50) * sim::kMilli;

TEST_F(BlockAccessTest, FlashReadsAnyRangeAsTheImageHoldsIt) {
  const std::vector<uint8_t> image = pattern(8192, 7);
  PutFileBytes("flash.img", kFsArea, image);
  Run([&] {
    BringUpFlash();
    struct Case {
      const char* name;
      UINT32 offset;  // from kFsArea
      UINT32 length;
      unsigned misalign;  // of the caller's buffer
    };
    const Case kCases[] = {
        {"100 bytes 16 into a sector", 16, 100, 0},
        {"odd start and length", 1, 1023, 0},
        {"last byte of a sector", 511, 1, 0},
        {"across three sectors into an odd buffer", 300, 1000, 3},
        {"whole sectors into an odd buffer", 1024, 2048, 1},
        {"whole sectors into a word-aligned buffer", 512, 4096, 0},
        {"whole sectors into a half-word buffer", 0, 512, 2},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      std::vector<uint8_t> space(c.length + 8, 0xEE);
      uint8_t* buf = space.data() + c.misalign;
      ASSERT_EQ(Flash_Read_Data(buf, kFsArea + c.offset, c.length), 0);
      EXPECT_EQ(std::memcmp(buf, image.data() + c.offset, c.length), 0);
      EXPECT_EQ(buf[c.length], 0xEE) << "nothing written past the range";
      if (c.misalign) {
        EXPECT_EQ(space[0], 0xEE) << "nothing written before it";
      }
    }
  });
}

TEST_F(BlockAccessTest, UnalignedReadTakesTwoMoreSectorsFromTheRoundedDownAddress) {
  Run([&] {
    BringUpFlash();
    uint8_t buf[100];
    const size_t mark = host.trace().size();
    const uint64_t before = flash->sectors_read();
    ASSERT_EQ(Flash_Read_Data(buf, kFsArea + 16, 100), 0);
    const auto reads = Commands(18, mark);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].arg, kFsArea);
    EXPECT_EQ(flash->sectors_read() - before, 2u);
  });
}

TEST_F(BlockAccessTest, FlashWritesLandByteForByteFromAnyBuffer) {
  Run([&] {
    BringUpFlash();
    for (unsigned misalign : {0u, 1u, 2u, 3u}) {
      SCOPED_TRACE(misalign);
      const std::vector<uint8_t> data = pattern(1536, 10 + misalign);
      std::vector<uint8_t> space(data.size() + 4);
      std::memcpy(space.data() + misalign, data.data(), data.size());
      const UINT32 address = 0x200 + misalign * 0x10000;
      ASSERT_EQ(Flash_Write_Data(space.data() + misalign, address, 1536), 0);
      EXPECT_EQ(FileBytes("flash.img", address, data.size()), data);
      EXPECT_EQ(FileBytes("flash.img", address + data.size(), 512),
                std::vector<uint8_t>(512, 0))
          << "the next sector untouched";
    }
  });
}

TEST_F(BlockAccessTest, BadRequestsAreRefusedBeforeTheBusOrTheLock) {
  InsertCard();
  Run([&] {
    BringUpFlash();
    alignas(4) static uint8_t buf[1024];
    gDebugMask |= KCOMMON;
    const size_t mark = host.trace().size();
    struct Case {
      const char* name;
      std::function<INT32()> call;
      INT32 status;
      const char* line;
    };
    const Case kCases[] = {
        {"flash read of nothing", [] { return Flash_Read_Data(buf, 0, 0); }, -51, nullptr},
        {"flash write off a sector boundary", [] { return Flash_Write_Data(buf, 0x201, 512); },
         -22, "[Error] : It is not aligned by 512 bytes.\r\n"},
        {"flash write of part of a sector", [] { return Flash_Write_Data(buf, 0x200, 100); },
         -22, nullptr},
        {"flash write of nothing", [] { return Flash_Write_Data(buf, 0x200, 0); }, -22, nullptr},
        {"card read with no card, length 0 too", [] { return MicroSD_Read_Data(buf, 0, 0); },
         -5, "Micro SD is not initialized\r\n"},
        {"card write with no card", [] { return MicroSD_Write_Data(buf, 0, 512); }, -5,
         nullptr},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(c.call(), c.status);
      if (c.line) {
        EXPECT_EQ(printed().back(), c.line);
      }
    }
    EXPECT_EQ(host.trace().size(), mark) << "no command reached the bus";

    // With a card: presence first, then alignment.
    ASSERT_EQ(BringUpCard(), 0);
    EXPECT_EQ(Is_SD_Inserted(), 1u);
    EXPECT_EQ(MicroSD_Read_Data(buf, 0, 0), -22);
    EXPECT_EQ(MicroSD_Write_Data(buf, 100, 512), -22);
    gDebugMask = DEFAULT_DEBUG_MASK;
  });
}

// A flash that failed identification is not tried: the panic path, among others, must not sit
// through the waits of commands nobody answers.
TEST_F(BlockAccessTest, FlashThatNeverIdentifiedIsRefusedAtOnce) {
  flash->pull();
  Run([&] {
    EXPECT_EQ(MMCIF_Init(), 1);
    alignas(4) static uint8_t buf[512];
    const size_t mark = host.trace().size();
    const sim::Nanos start = sim::events().now();
    EXPECT_EQ(Flash_Read_Data(buf, 0, 512), -51);
    EXPECT_EQ(Flash_Write_Data(buf, 0, 512), -51);
    EXPECT_EQ(host.trace().size(), mark);
    EXPECT_LT(sim::events().now() - start, sim::kMilli);
  });
}

TEST_F(BlockAccessTest, MicroSdCallsMoveTheBusToTheCardAndBack) {
  InsertCard();
  const std::vector<uint8_t> data = pattern(2048, 20);
  Run([&] {
    BringUpFlash();
    ASSERT_EQ(BringUpCard(), 0);
    alignas(4) static uint8_t buf[2048];
    std::memcpy(buf, data.data(), data.size());
    ASSERT_EQ(MicroSD_Write_Data(buf, 0x1000, 2048), 0);
    EXPECT_EQ(current_card, 2u);
    EXPECT_EQ(FileBytes("card.img", 0x1000, 2048), data);
    ASSERT_EQ(Flash_Read_Data(buf, 0, 512), 0);
    EXPECT_EQ(current_card, 1u);
    std::memset(buf, 0, sizeof buf);
    ASSERT_EQ(MicroSD_Read_Data(buf, 0x1000, 2048), 0);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 2048), data);
  });
}

// The card is pulled between blocks of a transfer: the call comes back with the step it failed
// at, within the driver's wait limit (the controller alone would wait seconds, and without any
// limit a write whose last block was lost would wait for ever), and the lock is free again.
TEST_F(BlockAccessTest, CardPulledMidTransferFailsWithinABoundedTime) {
  InsertCard();
  Run([&] {
    BringUpFlash();
    ASSERT_EQ(BringUpCard(), 0);
    alignas(4) static uint8_t buf[16 * 512];
    struct Case {
      const char* name;
      bool write;
      uint64_t blocks_before_pull;
      INT32 status;
    };
    const Case kCases[] = {
        {"read, after 4 of 16 blocks", false, 4, 9},
        {"write, after 4 of 16 blocks", true, 4, 8},
        {"write, losing the last block", true, 15, 9},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      InsertCard();
      card.set_published_addresses({0xB368});
      SD_Inserted = 0;
      ASSERT_EQ(BringUpCard(), 0);
      card.pull_after_blocks(c.blocks_before_pull);
      const sim::Nanos start = sim::events().now();
      const INT32 status = c.write ? MicroSD_Write_Data(buf, 0, sizeof buf)
                                   : MicroSD_Read_Data(buf, 0, sizeof buf);
      EXPECT_EQ(status, c.status);
      EXPECT_LT(sim::events().now() - start, kWaitBound);
      EXPECT_FALSE(card.present());

      // The card-watch task hears of the removal; the flash is reachable again.
      SD_Inserted = 0;
      EXPECT_EQ(Flash_Read_Data(buf, 0, 512), 0);
      EXPECT_EQ(current_card, 1u);
    }
  });
}

}  // namespace
