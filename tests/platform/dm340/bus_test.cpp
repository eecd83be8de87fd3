// The register bus: accesses reach the model that owns the address, register objects behave
// like lvalues, and unowned addresses are reported once and read zero.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/types.h"
#include "platform/dm340/bus.h"
#include "platform/dm340/bus_run.h"

namespace {

using dm340::BusDevice;

// A model with 16-bit registers that records every access.
class RecordingModel : public BusDevice {
 public:
  explicit RecordingModel(const char* n) : name_(n) {}
  const char* name() const override { return name_; }
  uint16_t read16(uint32_t a) override {
    log.push_back("r" + std::to_string(a));
    return regs[a];
  }
  void write16(uint32_t a, uint16_t v) override {
    log.push_back("w" + std::to_string(a) + "=" + std::to_string(v));
    regs[a] = v;
  }
  std::map<uint32_t, uint16_t> regs;
  std::vector<std::string> log;

 private:
  const char* name_;
};

struct Unowned { uint32_t addr; unsigned width; bool write; };
std::vector<Unowned> g_unowned;
void record_unowned(uint32_t a, unsigned w, bool wr) { g_unowned.push_back({a, w, wr}); }

int g_hook_calls = 0;
void count_hook() { ++g_hook_calls; }

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm340::bus_attach(0x30000, 0x80, &timer);
    dm340::bus_attach(0x30080, 0x80, &uart);
    dm340::bus_set_unowned_reporter(&record_unowned);
    dm340::bus_forget_unowned();
    g_unowned.clear();
  }
  void TearDown() override {
    dm340::bus_detach_all();
    dm340::bus_set_unowned_reporter(nullptr);
    dm340::bus_set_access_hook(nullptr);
  }
  RecordingModel timer{"timer"};
  RecordingModel uart{"uart"};
};

TEST_F(BusTest, AccessesReachTheOwningModel) {
  REG16(0x30004) = 0x1234;
  REG16(0x30084) = 0x5678;
  EXPECT_EQ(timer.regs[0x30004], 0x1234);
  EXPECT_EQ(uart.regs[0x30084], 0x5678);
  EXPECT_EQ(static_cast<UINT16>(REG16(0x30004)), 0x1234);
  EXPECT_EQ(dm340::bus_owner(0x3007E), &timer);
  EXPECT_EQ(dm340::bus_owner(0x30080), &uart);
  EXPECT_TRUE(g_unowned.empty());
}

TEST_F(BusTest, CompoundAssignmentIsOneReadThenOneWrite) {
  timer.regs[0x30010] = 0x00F0;
  REG16(0x30010) |= 1 << 3;
  REG16(0x30010) &= static_cast<UINT16>(~0x0010);
  EXPECT_EQ(timer.regs[0x30010], 0x00E8);
  EXPECT_EQ(timer.log, (std::vector<std::string>{"r196624", "w196624=248", "r196624",
                                                 "w196624=232"}));
}

TEST_F(BusTest, AssigningARegisterCopiesItsValueNotItsAddress) {
  timer.regs[0x30000] = 77;
  REG16(0x30084) = REG16(0x30000);
  EXPECT_EQ(uart.regs[0x30084], 77);
}

TEST_F(BusTest, NarrowAndWideAccessesUseTheSixteenBitRegisters) {
  REG32(0x30020) = 0xAABBCCDD;
  EXPECT_EQ(timer.regs[0x30020], 0xCCDD);
  EXPECT_EQ(timer.regs[0x30022], 0xAABB);
  EXPECT_EQ(static_cast<UINT32>(REG32(0x30020)), 0xAABBCCDDu);
  REG8(0x30021) = 0x11;
  EXPECT_EQ(timer.regs[0x30020], 0x11DD);
  EXPECT_EQ(static_cast<UINT8>(REG8(0x30020)), 0xDD);
}

// Register structs read as they would on the device.
struct DemoRegs {
  dm340::Reg16 ctrl{0x30000};
  dm340::Reg16 status{0x30002};
};
const DemoRegs DEMO_REGS;

TEST_F(BusTest, RegisterStructsWriteThroughTheBus) {
  DEMO_REGS.ctrl = 5;
  DEMO_REGS.status |= 2;
  EXPECT_EQ(timer.regs[0x30000], 5);
  EXPECT_EQ(timer.regs[0x30002], 2);
}

TEST_F(BusTest, UnownedAddressesReadZeroAndAreReportedOncePerAddress) {
  const uint64_t before = dm340::bus_unowned_count();
  EXPECT_EQ(static_cast<UINT16>(REG16(0x40000)), 0);
  EXPECT_EQ(static_cast<UINT16>(REG16(0x40000)), 0);
  REG32(0x30100) = 1;
  EXPECT_EQ(dm340::bus_unowned_count() - before, 3u);
  ASSERT_EQ(g_unowned.size(), 2u);
  EXPECT_EQ(g_unowned[0].addr, 0x40000u);
  EXPECT_FALSE(g_unowned[0].write);
  EXPECT_EQ(g_unowned[1].addr, 0x30100u);
  EXPECT_EQ(g_unowned[1].width, 32u);
  EXPECT_TRUE(g_unowned[1].write);
}

TEST_F(BusTest, EveryAccessPassesTheSchedulerHook) {
  dm340::bus_set_access_hook(&count_hook);
  g_hook_calls = 0;
  REG16(0x30000) = 1;
  (void)static_cast<UINT16>(REG16(0x30000));
  REG16(0x30000) |= 2;       // a read and a write
  (void)static_cast<UINT16>(REG16(0x50000));  // unowned accesses are preemption points too
  EXPECT_EQ(g_hook_calls, 5);
}

// A FIFO port that serves runs while it holds enough halfwords.
class FifoModel : public RecordingModel, public dm340::BusFifo {
 public:
  FifoModel() : RecordingModel("fifo") {}
  bool can_run16(uint32_t, uint32_t count, bool) const override { return count <= held; }
  void read16_run(uint32_t, uint16_t* out, uint32_t count) override {
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(next++);
    held -= count;
    ++runs;
  }
  void write16_run(uint32_t, const uint16_t* in, uint32_t count) override {
    for (uint32_t i = 0; i < count; ++i) written.push_back(in[i]);
    held -= count;
    ++runs;
  }
  uint16_t read16(uint32_t a) override {
    RecordingModel::read16(a);
    if (held > 0) --held;
    return static_cast<uint16_t>(next++);
  }
  uint32_t held = 0;
  int next = 1;
  int runs = 0;
  std::vector<uint16_t> written;
};

// The scheduler's side: g_quiet accesses end before the next preemption point; a run goes at
// once only when all of its accesses do, and the single access that reaches the point is served
// there (the next point is then far away).
constexpr uint32_t kFar = 1000;
uint32_t g_run_taken = 0;
uint32_t g_quiet = kFar;
bool run_hook(uint32_t count) {
  if (count > g_quiet) return false;
  g_quiet -= count;
  g_run_taken += count;
  return true;
}
void quiet_hook() {
  ++g_hook_calls;
  g_quiet = g_quiet == 0 ? kFar : g_quiet - 1;
}

TEST_F(BusTest, RunsOfFifoAccessesGoAtOnceOnlyWhenTheModelAndTheTimeAllow) {
  FifoModel fifo;
  dm340::bus_attach(0x31000, 0x10, &fifo);
  dm340::bus_attach_fifo(0x31000, &fifo, &fifo);
  dm340::bus_set_run_hook(&run_hook);
  dm340::bus_set_access_hook(&quiet_hook);
  struct Case {
    const char* name;
    uint32_t held;
    uint32_t quiet;
    int runs;
    uint32_t singles;  // accesses made alone
  };
  const Case kCases[] = {
      {"held and in time: one transaction", 8, kFar, 1, 0},
      {"the model holds too few: what it holds in parts, the last access alone", 7, kFar, 3, 1},
      {"a preemption point three accesses away: 2 and 1 at once, the fourth alone, the rest "
       "at once", 8, 3, 3, 1},
      {"the point at the next access: it alone, the rest at once", 8, 0, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fifo.held = c.held;
    fifo.next = 1;
    fifo.runs = 0;
    fifo.log.clear();
    g_quiet = c.quiet;
    g_run_taken = 0;
    g_hook_calls = 0;
    uint16_t got[8] = {};
    dm340::bus_read16_run(0x31000, got, 8);
    EXPECT_EQ(std::vector<uint16_t>(got, got + 8), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(fifo.runs, c.runs);
    // The time of eight accesses either way: the runs' at once, one step each of the others.
    EXPECT_EQ(g_run_taken, 8 - c.singles);
    EXPECT_EQ(g_hook_calls, static_cast<int>(c.singles));
    EXPECT_EQ(fifo.log.size(), c.singles);
  }
  // No part may go at once across the point: every access single.
  g_quiet = 0;
  fifo.held = 8;
  fifo.runs = 0;
  dm340::bus_set_run_hook([](uint32_t) { return false; });
  uint16_t got[8] = {};
  dm340::bus_read16_run(0x31000, got, 8);
  EXPECT_EQ(fifo.runs, 0);
  dm340::bus_set_run_hook(&run_hook);
  fifo.held = 4;
  g_quiet = kFar;
  const uint16_t out[4] = {9, 8, 7, 6};
  dm340::bus_write16_run(0x31000, out, 4);
  EXPECT_EQ(fifo.written, (std::vector<uint16_t>{9, 8, 7, 6}));
  // A model the bus no longer knows is never reached: the run reads the unowned address.
  dm340::bus_detach(&fifo);
  fifo.held = 8;
  fifo.runs = 0;
  uint16_t none[2] = {5, 5};
  dm340::bus_read16_run(0x31000, none, 2);
  EXPECT_EQ(fifo.runs, 0);
  EXPECT_EQ(none[0], 0);
  dm340::bus_detach_fifo(&fifo);
  dm340::bus_set_run_hook(nullptr);
}

TEST(BusDeathTest, OverlappingModelsAreAWiringFault) {
  RecordingModel a{"a"}, b{"b"};
  dm340::bus_attach(0x31000, 0x40, &a);
  EXPECT_DEATH(dm340::bus_attach(0x31030, 0x40, &b), "b overlaps a");
  dm340::bus_detach_all();
}

}  // namespace
