// The SD bus on a test bench: the host controller on the register bus with a manual clock and
// a recorded interrupt line, the embedded flash and the micro-SD slot on it, and a few
// register-level steps (issue a command, move a block) written the way a driver does them.

#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board/card_image.h"
#include "platform/board/embedded_flash.h"
#include "platform/board/micro_sd_card.h"
#include "platform/dm340/bus.h"
#include "platform/dm340/sdhost.h"
#include "platform/port/simtime.h"
#include "tests/support/manual_clock.h"
#include "tests/support/card_files.h"
#include "tests/support/temp_dir.h"

namespace sd_test {

// Register addresses and bits as the driver names them.
constexpr uint32_t CMD = 0x00030E00, ARG0 = 0x00030E04, ARG1 = 0x00030E06,
                   STOP = 0x00030E08, SECCNT = 0x00030E0A, RSP0 = 0x00030E0C,
                   INFO1 = 0x00030E1C, INFO2 = 0x00030E1E, INFO1_MASK = 0x00030E20,
                   INFO2_MASK = 0x00030E22, CLK_CTRL = 0x00030E24, SIZE = 0x00030E26,
                   OPTION = 0x00030E28, ERR_STS1 = 0x00030E2C, ERR_STS2 = 0x00030E2E,
                   BUF0 = 0x00030E30, SOFT_RST = 0x00030EE0;
constexpr uint16_t RSP_END = 0x0001, ACCS_END = 0x0004;
constexpr uint16_t CMD_ERRS = 0x007F, BRE = 0x0100, BWE = 0x0200;
constexpr uint16_t DIV256 = 0x40, DIV2 = 0x00, DIV4 = 0x01, SCKEN = 0x0100;
constexpr uint16_t MULTI_READ = 0x7C12, MULTI_WRITE = 0x6C19;
constexpr uint16_t TRAN = 0x0900, STBY = 0x0700;
constexpr uint16_t MMC_RCA = 2;

inline uint16_t rsp(unsigned n) { return REG16(RSP0 + 2 * n); }
inline uint32_t rsp32() { return rsp(0) | static_cast<uint32_t>(rsp(1)) << 16; }

class SdBus : public ::testing::Test {
 protected:
  static constexpr uint64_t kFlashBytes = 4u << 20;
  static constexpr uint64_t kCardBytes = 2u << 20;

  void SetUp() override {
    flash = std::make_unique<board::EmbeddedFlash>(events, make_image("flash.img", kFlashBytes));
    host.connect(flash.get());
    host.connect(&sd);
    host.attach();
    REG16(OPTION) = 0x00E0;  // 4-bit bus, data time-out 2^27 clocks
    REG16(CLK_CTRL) = DIV256 | SCKEN;
  }
  void TearDown() override {
    host.detach();
  }

  std::string path(const std::string& name) const { return dir_ / name; }

  std::unique_ptr<board::CardImage> make_image(const std::string& name, uint64_t bytes) {
    return testsupport::BlankCardImage(path(name), bytes);
  }

  void insert_card(uint64_t bytes = kCardBytes) { sd.insert(make_image("card.img", bytes)); }

  // Runs events until cond holds; false when the bench runs out of events or of time first.
  bool run_until(const std::function<bool()>& cond, sim::Nanos limit = 10 * sim::kSecond) {
    const sim::Nanos end = events.now() + limit;
    while (!cond()) {
      if (!events.has_events() || events.now() > end) return false;
      events.run_next();
    }
    return true;
  }

  // One command: status clear, argument, command word, then the response phase. True when it
  // ended without an error bit.
  bool cmd(uint16_t word, uint32_t arg = 0) {
    REG16(INFO1) = 0;
    REG16(INFO2) = 0;
    REG16(ARG0) = static_cast<uint16_t>(arg);
    REG16(ARG1) = static_cast<uint16_t>(arg >> 16);
    REG16(CMD) = word;
    EXPECT_TRUE(run_until([] { return (REG16(INFO1) & RSP_END) != 0; })) << "command " << word;
    return (REG16(INFO2) & CMD_ERRS) == 0 && REG16(ERR_STS1) == 0x2000 && REG16(ERR_STS2) == 0;
  }
  bool acmd(uint16_t rca, uint16_t index, uint32_t arg) {
    return cmd(55, static_cast<uint32_t>(rca) << 16) && cmd(0x40 | index, arg);
  }

  // Identification as the firmware does it, leaving the card deselected at the slow clock.
  void identify_flash() {
    REG16(CLK_CTRL) = DIV256 | SCKEN;
    cmd(0);
    int tries = 0;
    while (!(cmd(1, 0x00FF8000) && (rsp(1) & 0x8000))) {
      ASSERT_LT(++tries, 100);
      events.advance(sim::kMilli);
    }
    ASSERT_TRUE(cmd(2));
    ASSERT_TRUE(cmd(3, MMC_RCA << 16));
    ASSERT_TRUE(cmd(7, MMC_RCA << 16));
    ASSERT_TRUE(cmd(16, 512));
    ASSERT_TRUE(cmd(6, 0x03B90100));
    ASSERT_TRUE(cmd(6, 0x03B70100));
    cmd(7, 0);
  }
  uint16_t identify_card() {
    REG16(CLK_CTRL) = DIV256 | SCKEN;
    int tries = 0;
    while (!(acmd(0, 41, 0x00FF8000) && (rsp(1) & 0x8000))) {
      EXPECT_LT(++tries, 100);
      if (tries >= 100) return 0;
      events.advance(10 * sim::kMilli);
    }
    EXPECT_TRUE(cmd(2));
    EXPECT_TRUE(cmd(3));
    const uint16_t rca = rsp(1);
    EXPECT_TRUE(cmd(7, static_cast<uint32_t>(rca) << 16));
    EXPECT_TRUE(cmd(16, 512));
    EXPECT_TRUE(acmd(rca, 6, 2));
    cmd(7, 0);
    return rca;
  }
  // Selects a card and moves to its fast clock.
  void select(uint16_t rca, uint16_t divider) {
    REG16(CLK_CTRL) = DIV256 | SCKEN;
    ASSERT_TRUE(cmd(7, static_cast<uint32_t>(rca) << 16));
    ASSERT_TRUE(cmd(13, static_cast<uint32_t>(rca) << 16));
    ASSERT_EQ(rsp(0), TRAN);
    REG16(CLK_CTRL) = divider | SCKEN;
  }

  // A multi-block transfer through the data port, stopping at the first error. Returns the
  // blocks moved.
  unsigned read_blocks(uint32_t address, uint16_t count, std::vector<uint8_t>* out) {
    REG16(STOP) = 0x0100;
    REG16(SECCNT) = count;
    if (!cmd(MULTI_READ, address)) return 0;
    unsigned done = 0;
    for (; done < (count ? count : 65536u); ++done) {
      if (!run_until([] { return (REG16(INFO2) & (BRE | CMD_ERRS)) != 0; })) break;
      if (!(REG16(INFO2) & BRE)) break;
      REG16(INFO2) = static_cast<uint16_t>(~BRE);
      for (int i = 0; i < 256; ++i) {
        const uint16_t w = REG16(BUF0);
        out->push_back(static_cast<uint8_t>(w));
        out->push_back(static_cast<uint8_t>(w >> 8));
      }
    }
    return done;
  }
  unsigned write_blocks(uint32_t address, const std::vector<uint8_t>& data) {
    const uint16_t count = static_cast<uint16_t>(data.size() / 512);
    REG16(STOP) = 0x0100;
    REG16(SECCNT) = count;
    if (!cmd(MULTI_WRITE, address)) return 0;
    unsigned done = 0;
    for (; done < count; ++done) {
      if (!run_until([] { return (REG16(INFO2) & (BWE | CMD_ERRS)) != 0; })) break;
      if (!(REG16(INFO2) & BWE)) break;
      REG16(INFO2) = static_cast<uint16_t>(~BWE);
      for (int i = 0; i < 256; ++i) {
        const uint8_t* p = &data[done * 512 + 2 * i];
        REG16(BUF0) = static_cast<uint16_t>(p[0] | p[1] << 8);
      }
    }
    return done;
  }

  testsupport::ManualClock events;
  bool irq = false;
  int irq_changes = 0;
  dm340::SdHost host{events, [this](bool level) {
                       irq = level;
                       ++irq_changes;
                     }};
  std::unique_ptr<board::EmbeddedFlash> flash;
  board::MicroSdCard sd{events};

 private:
  testsupport::TempDir dir_;
};

// A pattern no two sectors share, so a block read from the wrong place shows.
inline std::vector<uint8_t> pattern(size_t bytes, uint32_t seed) { return testsupport::SectorPattern(bytes, seed); }

}  // namespace sd_test
