// The SD host controller: responses land in RSP0..7 as the driver decodes them, blocks cross
// the data port intact and in order, the sector count ends a transfer (0 meaning 65536), every
// failure shows in INFO2 and the error registers, and the interrupt line follows the unmasked
// events.

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/dm340/bus_run.h"
#include "platform/dm340/chip.h"
#include "tests/platform/board/sd_bus_fixture.h"

namespace {

using namespace sd_test;

using SdHostTest = SdBus;

// The driver's CSD capture: register n bit k is CSD bit 8 + 16n + k.
struct CsdView {
  unsigned spec_vers, read_bl_len, c_size, c_size_mult;
  uint64_t bytes() const {
    return (1ull << read_bl_len) * (c_size + 1) * (1ull << (c_size_mult + 2));
  }
};
CsdView capture_csd() {
  CsdView v{};
  v.spec_vers = (rsp(7) >> 2) & 0xF;
  v.read_bl_len = (rsp(4) >> 8) & 0xF;
  v.c_size = ((rsp(4) & 3u) << 10) | (rsp(3) >> 6);
  v.c_size_mult = (rsp(2) >> 7) & 7;
  return v;
}

TEST_F(SdHostTest, LongResponsesMapRegisterBitsAsTheDriverReadsThem) {
  identify_flash();
  insert_card();
  identify_card();

  ASSERT_TRUE(cmd(9, MMC_RCA << 16));
  const CsdView mmc = capture_csd();
  EXPECT_EQ(mmc.spec_vers, 4u);
  EXPECT_EQ(mmc.read_bl_len, 9u);
  EXPECT_EQ(mmc.bytes(), kFlashBytes);
  ASSERT_TRUE(cmd(10, MMC_RCA << 16));
  EXPECT_EQ(rsp(7) & 0xFF, 0x45) << "manufacturer, CID bits 127..120";
  EXPECT_EQ(rsp(0) & 0xFF, 0x7B) << "manufacturing date, CID bits 15..8";
  EXPECT_EQ(rsp(7) >> 8, 0) << "nothing above register bit 127";

  ASSERT_TRUE(cmd(9, static_cast<uint32_t>(sd.rca()) << 16));
  const CsdView card = capture_csd();
  EXPECT_EQ(card.spec_vers, 0u);
  EXPECT_EQ(card.bytes(), kCardBytes);
}

TEST_F(SdHostTest, ShortResponseHoldsTheCardStatusInRsp0AndRsp1) {
  identify_flash();
  cmd(55, 0);  // not a command of the flash: no answer, reported with the next status
  ASSERT_TRUE(cmd(13, MMC_RCA << 16));
  EXPECT_EQ(rsp(0), STBY);
  EXPECT_EQ(rsp(1), 0x0040) << "ILLEGAL_COMMAND, status bit 22";
  ASSERT_TRUE(cmd(13, MMC_RCA << 16));
  EXPECT_EQ(rsp32(), STBY) << "reported once";
}

TEST_F(SdHostTest, UnansweredCommandEndsWithAResponseTimeout) {
  identify_flash();
  const sim::Nanos start = events.now();
  EXPECT_FALSE(cmd(13, 0x1234u << 16));
  EXPECT_TRUE(REG16(INFO2) & 0x0040);
  EXPECT_EQ(REG16(ERR_STS2) & 0x0001, 0x0001);
  // 48 command bits and a 64-clock window at 54 MHz / 256.
  EXPECT_LE(events.now() - start, 112 * 256 * 1000 / 54 + 2);
  EXPECT_TRUE(cmd(13, MMC_RCA << 16)) << "the next command starts with clean error registers";
}

TEST_F(SdHostTest, BlocksCrossTheDataPortIntactAndLandInTheImage) {
  identify_flash();
  select(MMC_RCA, DIV2);
  const std::vector<uint8_t> data = pattern(3 * 512, 7);
  ASSERT_EQ(write_blocks(0x800, data), 3u);
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  EXPECT_EQ(host.blocks_written(), 3u);
  ASSERT_TRUE(cmd(12));

  std::ifstream file(path("flash.img"), std::ios::binary);
  file.seekg(0x800);
  std::vector<uint8_t> on_disk(data.size());
  file.read(reinterpret_cast<char*>(on_disk.data()), static_cast<std::streamsize>(on_disk.size()));
  EXPECT_EQ(on_disk, data);

  std::vector<uint8_t> back;
  ASSERT_EQ(read_blocks(0x800, 3, &back), 3u);
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  ASSERT_TRUE(cmd(12));
  EXPECT_EQ(back, data);
  ASSERT_TRUE(cmd(13, MMC_RCA << 16));
  EXPECT_EQ(rsp(0), TRAN);
}

// A copy loop's run through BUF0 is what its single accesses are: whole blocks or pieces of
// one move the same halfwords, a block's last halfword ends it, and a run with no block
// ready reads zeros and flags the illegal read.
TEST_F(SdHostTest, RunsThroughTheDataPortMoveWhatSingleAccessesWould) {
  identify_flash();
  select(MMC_RCA, DIV2);
  const std::vector<uint8_t> data = pattern(2 * 512, 11);
  const uint32_t kPieces[][2] = {{256, 0}, {100, 156}};  // per block: one run, or two
  REG16(STOP) = 0x0100;
  REG16(SECCNT) = 2;
  ASSERT_TRUE(cmd(MULTI_WRITE, 0x800));
  for (int block = 0; block < 2; ++block) {
    ASSERT_TRUE(run_until([] { return (REG16(INFO2) & BWE) != 0; }));
    REG16(INFO2) = static_cast<uint16_t>(~BWE);
    const auto* words = reinterpret_cast<const uint16_t*>(&data[block * 512]);
    dm340::bus_write16_run(BUF0, words, kPieces[block][0]);
    dm340::bus_write16_run(BUF0, words + kPieces[block][0], kPieces[block][1]);
  }
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  EXPECT_EQ(host.blocks_written(), 2u);
  ASSERT_TRUE(cmd(12));

  std::vector<uint16_t> back(512);
  REG16(STOP) = 0x0100;
  REG16(SECCNT) = 2;
  ASSERT_TRUE(cmd(MULTI_READ, 0x800));
  for (int block = 0; block < 2; ++block) {
    ASSERT_TRUE(run_until([] { return (REG16(INFO2) & BRE) != 0; }));
    REG16(INFO2) = static_cast<uint16_t>(~BRE);
    dm340::bus_read16_run(BUF0, &back[block * 256], kPieces[block][0]);
    dm340::bus_read16_run(BUF0, &back[block * 256 + kPieces[block][0]], kPieces[block][1]);
  }
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  EXPECT_EQ(std::memcmp(back.data(), data.data(), data.size()), 0);
  uint16_t none[4] = {1, 1, 1, 1};
  dm340::bus_read16_run(BUF0, none, 4);
  EXPECT_EQ(none[0] | none[3], 0);
  EXPECT_TRUE(REG16(INFO2) & 0x0020) << "the illegal read";
  ASSERT_TRUE(cmd(12));
}

// A run of written blocks reaches the image file in one host write, there by the time the
// phase ends, before any further command. A host write that fails fails the phase as a write
// the card could not program, never as a success.
TEST_F(SdHostTest, WrittenRunReachesTheImageInOneHostWriteByTheEndOfItsPhase) {
  identify_flash();
  select(MMC_RCA, DIV2);
  auto on_disk = [this](uint64_t at, size_t bytes) {
    std::ifstream file(path("flash.img"), std::ios::binary);
    file.seekg(static_cast<std::streamoff>(at));
    std::vector<uint8_t> v(bytes);
    file.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size()));
    return v;
  };
  const std::vector<uint8_t> data = pattern(16 * 512, 5);
  const uint64_t before = flash->image()->host_writes();
  ASSERT_EQ(write_blocks(0x800, data), 16u);
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  EXPECT_EQ(flash->image()->host_writes() - before, 1u);
  EXPECT_EQ(on_disk(0x800, data.size()), data);
  ASSERT_TRUE(cmd(12));
  EXPECT_EQ(flash->image()->host_writes() - before, 1u);

  // A single block, and a run stopped early by the stop bit: each on the file at its end.
  const std::vector<uint8_t> one = pattern(512, 6);
  REG16(STOP) = 0;
  ASSERT_TRUE(cmd(0x4C18, 0x10000));
  ASSERT_TRUE(run_until([] { return (REG16(INFO2) & BWE) != 0; }));
  REG16(INFO2) = static_cast<uint16_t>(~BWE);
  dm340::bus_write16_run(BUF0, reinterpret_cast<const uint16_t*>(one.data()), 256);
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  EXPECT_EQ(on_disk(0x10000, 512), one);
  REG16(STOP) = 0x0100;
  REG16(SECCNT) = 0;
  ASSERT_TRUE(cmd(MULTI_WRITE, 0x20000));
  for (int block = 0; block < 2; ++block) {
    ASSERT_TRUE(run_until([] { return (REG16(INFO2) & BWE) != 0; }));
    REG16(INFO2) = static_cast<uint16_t>(~BWE);
    dm340::bus_write16_run(BUF0, reinterpret_cast<const uint16_t*>(&data[block * 512]), 256);
  }
  ASSERT_TRUE(run_until([this] { return host.blocks_written() == 16u + 1u + 2u; }));
  REG16(STOP) = 0x0101;
  ASSERT_TRUE(REG16(INFO1) & ACCS_END);
  EXPECT_EQ(on_disk(0x20000, 1024), std::vector<uint8_t>(data.begin(), data.begin() + 1024));
  ASSERT_TRUE(cmd(12));

  // The host refuses the file's growth past 64 KB (as a full disk would refuse it).
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 0x10000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const unsigned moved = write_blocks(0x40000, pattern(4 * 512, 8));
  run_until([] { return (REG16(INFO2) & CMD_ERRS) != 0; });
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(moved, 4u);
  EXPECT_EQ(REG16(INFO2) & CMD_ERRS, 0x0002);
  EXPECT_EQ(REG16(ERR_STS1), 0x6800) << "the card could not program the blocks";
  EXPECT_FALSE(REG16(INFO1) & ACCS_END);
  EXPECT_EQ(on_disk(0x40000, 4 * 512), std::vector<uint8_t>(4 * 512, 0));
}

// A multiple-block read takes the image ahead of the blocks asked for; a block written after
// it is what the next read finds.
TEST_F(SdHostTest, ReadAfterAWriteFindsTheWrittenBlockNotWhatAnEarlierReadTookAhead) {
  identify_flash();
  select(MMC_RCA, DIV2);
  const std::vector<uint8_t> old = pattern(4 * 512, 21), fresh = pattern(512, 22);
  ASSERT_EQ(write_blocks(0x800, old), 4u);
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  ASSERT_TRUE(cmd(12));
  std::vector<uint8_t> first;
  ASSERT_EQ(read_blocks(0x800, 2, &first), 2u);
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  ASSERT_TRUE(cmd(12));
  EXPECT_EQ(first, std::vector<uint8_t>(old.begin(), old.begin() + 1024));
  ASSERT_EQ(write_blocks(0xC00, fresh), 1u);
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  ASSERT_TRUE(cmd(12));
  std::vector<uint8_t> second;
  ASSERT_EQ(read_blocks(0x800, 4, &second), 4u);
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  ASSERT_TRUE(cmd(12));
  std::vector<uint8_t> expected = old;
  std::copy(fresh.begin(), fresh.end(), expected.begin() + 1024);
  EXPECT_EQ(second, expected);
}

// The card takes the image ahead in pieces sized by the reads before: a long read after short
// ones runs over several pieces, and a short one after it ends inside its first.
TEST_F(SdHostTest, ReadsOfAnyLengthAfterOthersFindTheImagesBytes) {
  identify_flash();
  select(MMC_RCA, DIV2);
  const std::vector<uint8_t> data = pattern(200 * 512, 31);
  ASSERT_EQ(write_blocks(0x10000, data), 200u);
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  ASSERT_TRUE(cmd(12));
  const struct {
    uint32_t first;
    uint16_t count;
  } kReads[] = {{0, 2}, {2, 1}, {3, 190}, {10, 3}, {150, 50}};
  for (const auto& r : kReads) {
    SCOPED_TRACE(testing::Message() << r.count << " blocks from block " << r.first);
    std::vector<uint8_t> back;
    ASSERT_EQ(read_blocks(0x10000 + r.first * 512, r.count, &back), r.count);
    ASSERT_TRUE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
    ASSERT_TRUE(cmd(12));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin() + r.first * 512));
  }
}

TEST_F(SdHostTest, SectorCountZeroRunsOnUntilStopped) {
  identify_flash();
  select(MMC_RCA, DIV2);
  std::vector<uint8_t> out;
  REG16(STOP) = 0x0100;
  REG16(SECCNT) = 0;
  ASSERT_TRUE(cmd(MULTI_READ, 0));
  for (int block = 0; block < 3; ++block) {
    ASSERT_TRUE(run_until([] { return (REG16(INFO2) & BRE) != 0; }));
    REG16(INFO2) = static_cast<uint16_t>(~BRE);
    for (int i = 0; i < 256; ++i) (void)REG16(BUF0).read();
  }
  EXPECT_FALSE(REG16(INFO1) & ACCS_END) << "0 is not zero blocks";
  REG16(STOP) = 0x0101;
  EXPECT_TRUE(REG16(INFO1) & ACCS_END);
  EXPECT_TRUE(cmd(12));
}

TEST_F(SdHostTest, DataFailuresShowOnlyAsErrorBits) {
  struct Case {
    const char* name;
    std::function<void(uint16_t rca)> fault;
    bool write;
    uint16_t info2;
    uint16_t err1;
  };
  const Case kCases[] = {
      {"a sector that fails its read", [this](uint16_t) { sd.fail_reads_of(1); }, false,
       0x0002, 0x2400},
      {"a card that refuses further writes", [this](uint16_t) { sd.refuse_writes_after(1); },
       true, 0x0002, 0x6800},
      {"a card clock above what the card follows",
       [](uint16_t) { REG16(CLK_CTRL) = DIV2 | SCKEN; }, false, 0x0002, 0x2100},
      {"a one-bit card on a four-bit bus", [this](uint16_t rca) { ASSERT_TRUE(acmd(rca, 6, 0)); },
       false, 0x0002, 0x2400},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    insert_card();
    const uint16_t rca = identify_card();
    select(rca, DIV4);
    c.fault(rca);
    std::vector<uint8_t> out;
    if (c.write) {
      write_blocks(0, pattern(1024, 1));
    } else {
      read_blocks(0, 2, &out);
    }
    run_until([] { return (REG16(INFO2) & CMD_ERRS) != 0; });
    EXPECT_EQ(REG16(INFO2) & CMD_ERRS, c.info2);
    EXPECT_EQ(REG16(ERR_STS1), c.err1);
    EXPECT_FALSE(REG16(INFO1) & ACCS_END);
    sd.clear_faults();
  }
}

TEST_F(SdHostTest, CardPulledMidTransferLeavesOnlyADataTimeout) {
  insert_card();
  const uint16_t rca = identify_card();
  select(rca, DIV4);
  sd.pull_after_blocks(1);
  std::vector<uint8_t> out;
  const sim::Nanos start = events.now();
  EXPECT_EQ(read_blocks(0, 4, &out), 1u);
  EXPECT_EQ(REG16(INFO2) & CMD_ERRS, 0x0008);
  EXPECT_EQ(REG16(ERR_STS2), 0x0010);
  // 2^27 clocks of 13.5 MHz: about ten seconds, far longer than any transfer.
  EXPECT_GT(events.now() - start, 9 * sim::kSecond);

  // A write loses its card after the last block has left the buffer: the controller reports
  // the missing CRC status, and access-end never comes.
  insert_card();
  const uint16_t rca2 = identify_card();
  select(rca2, DIV4);
  sd.pull_after_blocks(1);
  EXPECT_EQ(write_blocks(0, pattern(1024, 2)), 2u);
  EXPECT_FALSE(run_until([] { return (REG16(INFO1) & ACCS_END) != 0; }));
  EXPECT_EQ(REG16(ERR_STS2), 0x0020);
  EXPECT_FALSE(cmd(13, static_cast<uint32_t>(rca2) << 16)) << "the card is gone";
}

TEST_F(SdHostTest, CommandWaitsForTheCardClock) {
  identify_flash();
  REG16(CLK_CTRL) = DIV256;  // clock off
  REG16(INFO1) = 0;
  REG16(ARG1) = MMC_RCA;
  REG16(CMD) = 13;
  events.advance(sim::kSecond);
  EXPECT_FALSE(REG16(INFO1) & RSP_END);
  EXPECT_TRUE(REG16(INFO2) & 0x4000) << "command busy";
  REG16(CLK_CTRL) = DIV256 | SCKEN;
  ASSERT_TRUE(run_until([] { return (REG16(INFO1) & RSP_END) != 0; }));
  EXPECT_EQ(rsp(0), STBY);
}

TEST_F(SdHostTest, SoftResetAbandonsTheTransferAndRestoresRegisters) {
  identify_flash();
  select(MMC_RCA, DIV2);
  REG16(STOP) = 0x0100;
  REG16(SECCNT) = 4;
  ASSERT_TRUE(cmd(MULTI_READ, 0));
  REG16(SOFT_RST) = 0;
  REG16(SOFT_RST) = 3;
  events.advance(sim::kSecond);
  EXPECT_EQ(REG16(INFO2) & (BRE | CMD_ERRS), 0);
  EXPECT_EQ(REG16(CLK_CTRL), 0x0020);
  EXPECT_EQ(REG16(SIZE), 512);
  EXPECT_EQ(REG16(INFO1_MASK), 0x031D);
  EXPECT_EQ(REG16(ERR_STS1), 0x2000);
  (void)REG16(BUF0).read();
  EXPECT_TRUE(REG16(INFO2) & 0x0020) << "reading the port with no data is an illegal access";
}

TEST_F(SdHostTest, InterruptLineFollowsUnmaskedEvents) {
  identify_flash();
  EXPECT_FALSE(irq) << "every event is masked after reset";
  EXPECT_EQ(irq_changes, 0);
  REG16(INFO1_MASK) = static_cast<uint16_t>(~RSP_END);
  cmd(13, MMC_RCA << 16);
  EXPECT_TRUE(irq);
  REG16(INFO1) = static_cast<uint16_t>(~RSP_END);
  EXPECT_FALSE(irq);
  REG16(INFO1_MASK) = 0x031D;
  REG16(INFO2_MASK) = static_cast<uint16_t>(~0x0040);
  cmd(13, MMC_RCA << 16);
  EXPECT_FALSE(irq) << "an answered command with only response-end masked";
  cmd(13, 0x4444u << 16);
  EXPECT_TRUE(irq) << "response time-out unmasked";
}

}  // namespace

namespace {

class Lines : public arm926::InterruptLines {
 public:
  void set_irq(bool a) override { irq = a; }
  void set_fiq(bool) override {}
  bool irq = false;
};

TEST(SdHostOnChip, RequestsSource18OfTheInterruptController) {
  testsupport::ManualClock events;
  Lines lines;
  dm340::Chip chip(events, lines);
  chip.attach();
  REG16(0x00030528 + 2) = 1u << (dm340::irq::kSdif - 16);  // EINT1
  REG16(sd_test::CLK_CTRL) = sd_test::DIV256 | sd_test::SCKEN;
  REG16(sd_test::INFO1_MASK) = static_cast<uint16_t>(~sd_test::RSP_END);
  REG16(sd_test::CMD) = 0;
  events.advance(sim::kMilli);  // the command and its response at the slow clock
  EXPECT_TRUE(chip.intc.pending(dm340::irq::kSdif));
  EXPECT_TRUE(lines.irq);
  chip.detach();
}

}  // namespace
