// The card layer against the two card models: identification of each card and the step it
// fails at when the card goes silent there, what the file system's devices learn of each card,
// switching the bus between them, and sector requests cut to fit the bounce buffer.

#include <cstring>

#include "DBGUTL/debug.h"
#include "tests/drivers/NAND/storage_fixture.h"

namespace {

using namespace storage_test;
using State = board::MemoryCard::State;

class CardLayerTest : public StorageTest {};

TEST_F(CardLayerTest, EmbeddedFlashIdentifiesAndOffersTheFileSystemArea) {
  Run([&] {
    BringUpFlash();
    EXPECT_EQ(printed().back(), "MMC card is initialized ... ");
    EXPECT_EQ(current_card, 0u) << "identification leaves the card deselected";
    EXPECT_EQ(flash->state(), State::kStby);
    EXPECT_EQ(sdif_rca.mmc_rca, HOST_RCA);
    EXPECT_EQ(gstCSDData.bSpecVer, 4u);
    EXPECT_EQ(gstCSDData.bReadBlockLength, 9u);
    EXPECT_EQ(gstCIDData.bManufactID, 0x45);
    EXPECT_EQ(flash->bus_width(), 4u);
    EXPECT_EQ(flash->ext_csd(185), 1) << "high-speed timing";

    t_mmc_info info;
    ASSERT_EQ(mmc_get_stat(&info), 0);
    EXPECT_EQ(info.uiDevSize, 0x19A00000u);
    EXPECT_EQ(info.uiNumSectors, 839680u) << "0x19A00000 bytes are 839,680 sectors";
    EXPECT_EQ(info.uiSectorSize, 512u);
    EXPECT_EQ(info.bSectorsPerTrack, 14);
    EXPECT_EQ(info.bTracks, 59);
    EXPECT_EQ(info.wCylinders, 1016);
    EXPECT_EQ(info.bManID, 0x45);
    EXPECT_EQ(mmc_is_ready(), 1);
  });
}

TEST_F(CardLayerTest, MicroSdIdentifiesWithItsOwnAddressAndSize) {
  InsertCard(64ull << 20);
  card.set_published_addresses({0, HOST_RCA, 0x4D21});  // the first two must be refused
  Run([&] {
    BringUpFlash();
    EXPECT_EQ(sd_is_ready(), 0);
    ASSERT_EQ(BringUpCard(), 0);
    EXPECT_EQ(sdif_rca.sd_rca, 0x4D21);
    EXPECT_EQ(card.state(), State::kStby);
    EXPECT_EQ(card.bus_width(), 4u);
    EXPECT_EQ(sdCSDData.bSpecVer, 0u);
    EXPECT_EQ(sdDevSize, 64u << 20);
    t_mmc_info info;
    ASSERT_EQ(sd_get_stat(&info), 0);
    EXPECT_EQ(info.uiNumSectors, 131072u);
    EXPECT_EQ(sd_is_ready(), 1);
    EXPECT_EQ(flash->state(), State::kStby) << "the flash kept out of the card's identification";
  });
}

// The card goes silent at one command: identification ends with that step's code.
TEST_F(CardLayerTest, IdentificationReportsTheStepWhereTheCardFellSilent) {
  struct Case {
    const char* name;
    int card;            // 1 embedded flash, 2 micro-SD
    int index;           // the command it vanishes at; -1 no card at all
    unsigned occurrence;
    INT32 code;
  };
  const Case kCases[] = {
      {"flash: no answer to power-up", 1, 1, 1, 1},
      {"flash: all send CID", 1, 2, 1, 6},
      {"flash: set address", 1, 3, 1, 7},
      {"flash: send CSD", 1, 9, 1, 9},
      {"flash: send CID", 1, 10, 1, 10},
      {"flash: select", 1, 7, 1, 11},
      {"flash: block length", 1, 16, 1, 12},
      {"flash: high-speed switch", 1, 6, 1, 13},
      {"flash: bus-width switch", 1, 6, 2, 14},
      {"flash: deselect never confirmed", 1, 13, 1, 16},
      {"card: empty slot", 2, -1, 0, 3},
      {"card: all send CID", 2, 2, 1, 6},
      {"card: publish address", 2, 3, 1, 8},
      {"card: send CSD", 2, 9, 1, 9},
      {"card: select", 2, 7, 1, 11},
      {"card: block length", 2, 16, 1, 12},
      {"card: bus width", 2, 6, 1, 15},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.card == 2 && c.index >= 0) InsertCard();
    board::MemoryCard& target = c.card == 1 ? static_cast<board::MemoryCard&>(*flash) : card;
    auto fault = [&] {
      if (c.index >= 0) target.pull_on_command(static_cast<uint8_t>(c.index), c.occurrence);
    };
    Run([&] {
      if (c.card == 1) {
        fault();
        EXPECT_EQ(MMCIF_Init(), c.code);
        EXPECT_EQ(printed().back(), c.code ? "MMC card detect fail !\r\n"
                                           : "MMC card is initialized ... ");
      } else {
        BringUpFlash();
        fault();
        EXPECT_EQ(BringUpCard(), c.code);
      }
    });
  }
}

TEST_F(CardLayerTest, HighCapacityCardIsRefusedAtPowerUp) {
  InsertCard(4ull << 30);  // sparse
  Run([&] {
    BringUpFlash();
    const UNSIGNED start = NU_Retrieve_Clock();
    EXPECT_EQ(BringUpCard(), 3);
    EXPECT_GE(NU_Retrieve_Clock() - start, 1010u) << "101 tries ten ticks apart";
    EXPECT_EQ(card.state(), State::kIdle);
  });
}

TEST_F(CardLayerTest, BusMovesBetweenTheCardsOneSelectedAtATime) {
  InsertCard();
  const std::vector<uint8_t> on_flash = pattern(1024, 1), on_card = pattern(1024, 2);
  PutFileBytes("flash.img", 0x3C00000, on_flash);
  PutFileBytes("card.img", 0x800, on_card);
  Run([&] {
    BringUpFlash();
    ASSERT_EQ(BringUpCard(), 0);
    alignas(4) uint8_t buf[1024];
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(_select_mmc_card(), 0);
      EXPECT_EQ(current_card, 1u);
      EXPECT_EQ(card.state(), State::kStby);
      ASSERT_EQ(mmc_read(buf, 0x1E000, 2), MMC_ERROR_SUCCESS);
      EXPECT_EQ(std::memcmp(buf, on_flash.data(), sizeof buf), 0);

      EXPECT_EQ(card_select(2, 0), -1) << "never two cards selected";
      ASSERT_EQ(_select_sd_card(), 0);
      EXPECT_EQ(current_card, 2u);
      EXPECT_EQ(flash->state(), State::kStby);
      ASSERT_EQ(mmc_read(buf, 4, 2), MMC_ERROR_SUCCESS);
      EXPECT_EQ(std::memcmp(buf, on_card.data(), sizeof buf), 0);
    }
    EXPECT_EQ(card_select(3, 0), 100);
  });
}

TEST_F(CardLayerTest, UnalignedBufferGoesThroughTheBounceBufferInPiecesOf128) {
  const std::vector<uint8_t> data = pattern(200 * 512, 3);
  PutFileBytes("flash.img", 1000 * 512, data);
  Run([&] {
    BringUpFlash();
    ASSERT_EQ(_select_mmc_card(), 0);
    std::vector<uint8_t> space(200 * 512 + 4);
    uint8_t* odd = space.data() + 1;
    const size_t mark = host.trace().size();
    ASSERT_EQ(mmc_read(odd, 1000, 200), MMC_ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(odd, data.data(), data.size()), 0);
    const auto reads = Commands(18, mark);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].arg, 1000u * 512);
    EXPECT_EQ(reads[1].arg, 1128u * 512);
    EXPECT_EQ(flash->sectors_read(), 200u) << "128 and 72";

    // And back: the same cut on the way out.
    std::vector<uint8_t> back = pattern(200 * 512, 4);
    std::memcpy(odd, back.data(), back.size());
    const size_t mark2 = host.trace().size();
    ASSERT_EQ(mmc_write(odd, 5000, 200), MMC_ERROR_SUCCESS);
    const auto writes = Commands(25, mark2);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].arg, 5128u * 512);
    EXPECT_EQ(FileBytes("flash.img", 5000 * 512, back.size()), back);
  });
}

TEST_F(CardLayerTest, SectorCountsOutsideOneTransferAreRefused) {
  Run([&] {
    BringUpFlash();
    ASSERT_EQ(_select_mmc_card(), 0);
    alignas(4) static uint8_t buf[512];
    const size_t mark = host.trace().size();
    EXPECT_EQ(mmc_read(buf, 0, 0), MMC_ERROR_PARAM);
    EXPECT_EQ(mmc_read(buf, 0, 65536), MMC_ERROR_PARAM);
    EXPECT_EQ(mmc_write(buf + 1, 0, 65536), MMC_ERROR_PARAM) << "before it is cut in pieces";
    EXPECT_EQ(host.trace().size(), mark) << "nothing reached the bus";
    EXPECT_EQ(mmc_erase(), MMC_ERROR_NOT_SUPPORTED);
  });
}

TEST_F(CardLayerTest, FailedTransferIsRetriedAndAPersistentFailureReported) {
  PutFileBytes("flash.img", 40 * 512, pattern(512, 5));
  Run([&] {
    BringUpFlash();
    ASSERT_EQ(_select_mmc_card(), 0);
    alignas(4) static uint8_t buf[512];
    gDebugMask |= KCOMMON;
    flash->fail_reads_of(40, 2);
    EXPECT_EQ(mmc_read(buf, 40, 1), MMC_ERROR_SUCCESS) << "third of five tries";
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 512), pattern(512, 5));
    flash->fail_reads_of(40, 5);
    EXPECT_EQ(mmc_read(buf, 40, 1), MMC_ERROR_DATA) << "the data went wrong: worth a later try";
    EXPECT_EQ(printed().back().rfind("Error ====> 9 : _read_sectors", 0), 0u) << printed().back();
    flash->clear_faults();
    gDebugMask = DEFAULT_DEBUG_MASK;
    EXPECT_EQ(mmc_read(buf, 40, 1), MMC_ERROR_SUCCESS) << "the card is usable again";
  });
}

}  // namespace
