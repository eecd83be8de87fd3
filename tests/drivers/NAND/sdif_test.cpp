// The host interface layer: the sector count register, the step codes of the transfers, and
// that no wait outlives a card: a card pulled or stalled mid-transfer costs a bounded stretch
// of simulated time, frees the bus, and a card that comes back is usable again.

#include <cstring>

#include "platform/dm340/bus.h"
#include "platform/dm340/bus_run.h"
#include "tests/drivers/NAND/storage_fixture.h"

namespace {

using namespace storage_test;

class HostInterfaceTest : public StorageTest {};

constexpr UINT32 SECCNT = SDIF_BASE + 0x0A;

// One wait at its limit (ticks, or turns at the bus's access step), and the rest of the call.
constexpr sim::Nanos kWaitBound = (SDIF_WAIT_TICKS + 50) * sim::kMilli;

TEST_F(HostInterfaceTest, SectorCountOf65536IsWrittenAsZeroAndMoreIsRefused) {
  Run([&] {
    EXPECT_EQ(sdif_sd_seccnt(65536), 0);
    EXPECT_EQ(REG16(SECCNT), 0);
    EXPECT_EQ(sdif_sd_seccnt(200), 0);
    EXPECT_EQ(REG16(SECCNT), 200);
    EXPECT_EQ(sdif_sd_seccnt(65537), -1);
    EXPECT_EQ(REG16(SECCNT), 200) << "left as it was";

    BringUpFlash();
    ASSERT_EQ(_select_mmc_card(), 0);
    static uint8_t* const kNowhere = nullptr;
    const size_t mark = host.trace().size();
    EXPECT_EQ(sdif_sd_multiple_read(0, kNowhere, 65537), 4);
    EXPECT_EQ(sdif_sd_multiple_write(kNowhere, 0, 65537), 3);
    EXPECT_EQ(host.trace().size(), mark) << "refused before any command";
  });
}

TEST_F(HostInterfaceTest, TransfersNeedASelectedCard) {
  Run([&] {
    BringUpFlash();
    alignas(4) static uint8_t buf[512];
    const size_t mark = host.trace().size();
    EXPECT_EQ(sdif_sd_multiple_read(0, buf, 1), 3);
    EXPECT_EQ(sdif_sd_multiple_write(buf, 0, 1), -1);
    EXPECT_EQ(host.trace().size(), mark);
  });
}

// The card's data lines stop mid-transfer while it still answers commands. The controller's
// own data time-out (2^27 card clocks, seconds) would come far too late; the driver's wait
// gives up first, and the next transfer stops the card and selects it again.
TEST_F(HostInterfaceTest, StalledCardCostsABoundedWaitAndIsRecoveredAfterwards) {
  const std::vector<uint8_t> data = pattern(8 * 512, 6);
  PutFileBytes("flash.img", 0x100000, data);
  Run([&] {
    BringUpFlash();
    ASSERT_EQ(_select_mmc_card(), 0);
    alignas(4) static uint8_t buf[8 * 512];
    struct Case {
      const char* name;
      bool write;
      INT32 code;
    };
    const Case kCases[] = {{"read", false, 9}, {"write", true, 8}};
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      flash->stall_data(true);
      const sim::Nanos start = sim::events().now();
      const INT32 code = c.write ? sdif_sd_multiple_write(buf, 0x200000, 8)
                                 : sdif_sd_multiple_read(0x100000, buf, 8);
      EXPECT_EQ(code, c.code);
      EXPECT_LT(sim::events().now() - start, kWaitBound);
      EXPECT_EQ(flash->state(), c.write ? board::MemoryCard::State::kRcv
                                        : board::MemoryCard::State::kData)
          << "the card still thinks it is mid-transfer";

      flash->stall_data(false);
      if (c.write) {
        std::memcpy(buf, data.data(), data.size());
        EXPECT_EQ(sdif_sd_multiple_write(buf, 0x200000, 8), 0);
        EXPECT_EQ(FileBytes("flash.img", 0x200000, data.size()), data);
      } else {
        std::memset(buf, 0, sizeof buf);
        EXPECT_EQ(sdif_sd_multiple_read(0x100000, buf, 8), 0);
        EXPECT_EQ(std::vector<uint8_t>(buf, buf + sizeof buf), data);
      }
      EXPECT_EQ(current_card, 1u);
    }
  });
}

// Counts the accesses that pass the scheduler's hook on their way to it.
dm340::BusHook g_scheduler_hook = nullptr;
uint64_t g_accesses = 0;
void CountingHook() {
  ++g_accesses;
  g_scheduler_hook();
}

// The turns of a wait that go at once are the turns it would have polled: transfers take the
// same simulated time and move the same data as when every turn polls, in far fewer accesses,
// and a wait on a stalled card gives up at the same moment (its clock readings included). The
// transfers start at each phase of a turn, so that the controller's events fall on each of its
// accesses: a turn whose status changed after it read it must not count as one that found
// nothing.
TEST_F(HostInterfaceTest, IdleTurnsAtOnceTakeTheTimeOfPollingEveryTurn) {
  const std::vector<uint8_t> data = pattern(16 * 512, 9);
  struct Outcome {
    std::vector<sim::Nanos> times;
    uint64_t accesses = 0;
    std::vector<uint8_t> back;
  };
  auto transfer = [&](bool at_once) {
    Fresh();
    Outcome o;
    Run([&] {
      if (!at_once) dm340::bus_set_idle_hook(nullptr);
      BringUpFlash();
      ASSERT_EQ(_select_mmc_card(), 0);
      alignas(4) static uint8_t buf[16 * 512];
      g_scheduler_hook = dm340::detail::g_hook;
      dm340::detail::g_hook = &CountingHook;
      g_accesses = 0;
      for (int phase = 0; phase < 3; ++phase) {
        for (int i = 0; i < phase; ++i) (void)static_cast<UINT16>(SDIF_SD_INFO1);
        std::memcpy(buf, data.data(), data.size());
        sim::Nanos start = sim::events().now();
        EXPECT_EQ(sdif_sd_multiple_write(buf, 0x200000, 16), 0);
        o.times.push_back(sim::events().now() - start);
        std::memset(buf, 0, sizeof buf);
        start = sim::events().now();
        EXPECT_EQ(sdif_sd_multiple_read(0x200000, buf, 16), 0);
        o.times.push_back(sim::events().now() - start);
      }
      dm340::detail::g_hook = g_scheduler_hook;
      o.accesses = g_accesses;
      o.back.assign(buf, buf + sizeof buf);
      flash->stall_data(true);
      const sim::Nanos start = sim::events().now();
      EXPECT_EQ(sdif_sd_multiple_write(buf, 0x200000, 4), 8);
      o.times.push_back(sim::events().now() - start);
      flash->stall_data(false);
    });
    return o;
  };
  const Outcome fast = transfer(true), polled = transfer(false);
  EXPECT_EQ(fast.back, data);
  EXPECT_EQ(polled.back, data);
  EXPECT_EQ(fast.times, polled.times);
  EXPECT_LT(fast.accesses * 10, polled.accesses) << fast.accesses << " against " << polled.accesses;
}

}  // namespace
