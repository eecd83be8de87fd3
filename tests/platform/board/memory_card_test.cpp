// The two cards on the bus: each comes up through its own protocol while the other keeps
// quiet, moves between standby and transfer on CMD7, refuses what its state or its range does
// not allow, and keeps its image sparse and on the host's disk.

#include <sys/stat.h>

#include "tests/platform/board/sd_bus_fixture.h"

namespace {

using namespace sd_test;
using State = board::MemoryCard::State;

using MemoryCardTest = SdBus;

TEST_F(MemoryCardTest, EmbeddedFlashComesUpThroughTheMmcSteps) {
  cmd(0);
  ASSERT_TRUE(cmd(1, 0x00FF8000));
  EXPECT_EQ(rsp(1) & 0x8000, 0) << "busy right after power-up";
  EXPECT_EQ(rsp32() & 0x00FF8000, 0x00FF8000u);
  events.advance(6 * sim::kMilli);
  ASSERT_TRUE(cmd(1, 0x00FF8000));
  EXPECT_EQ(rsp(1) & 0x8000, 0x8000);
  EXPECT_EQ(rsp(1) & 0x6000, 0) << "byte addressing";

  ASSERT_TRUE(cmd(2));
  EXPECT_EQ(flash->state(), State::kIdent);
  ASSERT_TRUE(cmd(3, MMC_RCA << 16));
  EXPECT_EQ(flash->rca(), MMC_RCA);
  ASSERT_TRUE(cmd(7, MMC_RCA << 16));
  ASSERT_TRUE(cmd(13, MMC_RCA << 16));
  EXPECT_EQ(rsp(0), TRAN);
  EXPECT_EQ(flash->max_clock_hz(), 26'000'000u);
  ASSERT_TRUE(cmd(6, 0x03B90100));
  ASSERT_TRUE(cmd(6, 0x03B70100));
  EXPECT_EQ(flash->ext_csd(185), 1);
  EXPECT_EQ(flash->bus_width(), 4u);
  EXPECT_EQ(flash->max_clock_hz(), 52'000'000u);
  ASSERT_TRUE(cmd(6, 0x03C00100));  // a byte the card does not let the host write
  ASSERT_TRUE(cmd(13, MMC_RCA << 16));
  EXPECT_EQ(rsp(0), TRAN | 0x0080) << "SWITCH_ERROR";

  cmd(7, 0);
  ASSERT_TRUE(cmd(13, MMC_RCA << 16));
  EXPECT_EQ(rsp(0), STBY);
}

TEST_F(MemoryCardTest, MicroSdComesUpThroughTheSdStepsWhileTheFlashStaysQuiet) {
  identify_flash();
  insert_card();
  ASSERT_TRUE(acmd(0, 41, 0x00FF8000));
  EXPECT_EQ(rsp(1) & 0x8000, 0) << "busy right after insertion";
  events.advance(60 * sim::kMilli);
  ASSERT_TRUE(acmd(0, 41, 0x00FF8000));
  EXPECT_EQ(rsp(1) & 0xC000, 0x8000) << "ready, standard capacity";
  ASSERT_TRUE(cmd(2));
  ASSERT_TRUE(cmd(3));
  EXPECT_EQ(rsp(1), 0xB368) << "the card's own address";
  EXPECT_EQ(rsp(0) & 0x1E00, 0x0400) << "R6 carries the state the command met: ident";
  const uint32_t rca = static_cast<uint32_t>(rsp(1)) << 16;
  ASSERT_TRUE(cmd(9, rca));
  EXPECT_EQ((rsp(7) >> 2) & 0xF, 0) << "CSD version 0";
  ASSERT_TRUE(cmd(7, rca));
  EXPECT_EQ(sd.bus_width(), 1u);
  ASSERT_TRUE(acmd(0xB368, 6, 2));
  EXPECT_EQ(rsp(0) & 0x0020, 0x0020) << "APP_CMD in the answer to an application command";
  EXPECT_EQ(sd.bus_width(), 4u);
  ASSERT_TRUE(cmd(13, rca));
  EXPECT_EQ(rsp(0), TRAN);

  // Every command above had exactly one answer (two would garble the response).
  EXPECT_EQ(flash->state(), State::kStby);
}

TEST_F(MemoryCardTest, HighCapacityCardStaysBusyForAStandardCapacityHost) {
  insert_card(4ull << 30);  // sparse: nothing of it is written
  ASSERT_TRUE(sd.high_capacity());
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(acmd(0, 41, 0x00FF8000));
    EXPECT_EQ(rsp(1) & 0x8000, 0);
    events.advance(sim::kSecond);
  }
  ASSERT_TRUE(acmd(0, 41, 0x40FF8000));
  EXPECT_EQ(rsp(1) & 0xC000, 0xC000) << "ready with CCS once the host offers high capacity";
}

TEST_F(MemoryCardTest, TransfersOutsideTheRulesAreRefusedInTheResponse) {
  identify_flash();
  select(MMC_RCA, DIV2);
  struct Case {
    const char* name;
    uint32_t address;
    uint16_t rsp1;
  };
  const Case kCases[] = {
      {"not on a sector boundary", 0x201, 0x4000},        // ADDRESS_ERROR
      {"past the end of the card", kFlashBytes, 0x8000},  // OUT_OF_RANGE
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    REG16(STOP) = 0x0100;
    REG16(SECCNT) = 1;
    ASSERT_TRUE(cmd(MULTI_READ, c.address));
    EXPECT_EQ(rsp(1), c.rsp1);
    EXPECT_EQ(flash->state(), State::kTran) << "no data phase on the card";
    ASSERT_TRUE(run_until([] { return (REG16(INFO2) & CMD_ERRS) != 0; }));
    EXPECT_EQ(REG16(INFO2) & CMD_ERRS, 0x0008) << "the host waits out its data time-out";
  }

  // A multi-block read that runs off the end stops at the last sector.
  std::vector<uint8_t> out;
  EXPECT_EQ(read_blocks(kFlashBytes - 1024, 4, &out), 2u);
  ASSERT_TRUE(cmd(13, MMC_RCA << 16));
  EXPECT_EQ(rsp(0), TRAN) << "the controller's time-out ended the card's data phase";
  EXPECT_EQ(rsp(1), 0x8000) << "OUT_OF_RANGE";
}

TEST_F(MemoryCardTest, ReinsertedCardStartsFromPowerUp) {
  insert_card();
  const uint16_t rca = identify_card();
  ASSERT_NE(rca, 0);
  EXPECT_EQ(sd.state(), State::kStby);
  auto image = sd.remove();
  EXPECT_FALSE(sd.present());
  EXPECT_FALSE(cmd(13, static_cast<uint32_t>(rca) << 16));
  sd.insert(std::move(image));
  EXPECT_EQ(sd.state(), State::kIdle);
  EXPECT_EQ(sd.rca(), 0);
  EXPECT_FALSE(cmd(13, static_cast<uint32_t>(rca) << 16)) << "no address until identified";
  EXPECT_EQ(identify_card(), rca);
}

TEST_F(MemoryCardTest, ImagesStaySparseAndAreNeverReadWhole) {
  insert_card(64u << 20);
  const uint16_t rca = identify_card();
  select(rca, DIV4);
  ASSERT_EQ(write_blocks(32u << 20, pattern(512, 3)), 1u);
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  ASSERT_TRUE(cmd(12));
  struct stat st {};
  ASSERT_EQ(stat(path("card.img").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 64 << 20);
  EXPECT_LT(st.st_blocks * 512, 1 << 20) << "only the written sector takes disk space";
  EXPECT_EQ(sd.capacity(), 64u << 20);
}

}  // namespace
