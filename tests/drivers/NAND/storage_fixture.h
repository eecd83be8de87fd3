// The storage path on a test bench: the real SD host driver, card layer and block calls in a
// kernel task, against the SD host model with the embedded flash (a sparse image the size
// phonesim uses) and the micro-SD slot, in simulated time.

#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/OAL/qnv5_oal.h"
#include "QNV5/PIL/qnv5_pdev_heronp.h"
#include "drivers/NAND/MMC/DM340_MMC/dm340_sdif.h"
#include "drivers/NAND/MMC/mmc.h"
#include "platform/board/card_image.h"
#include "platform/board/embedded_flash.h"
#include "platform/board/micro_sd_card.h"
#include "platform/dm340/clkc.h"
#include "platform/dm340/sdhost.h"
#include "platform/nucleus/testing/after_each_machine.h"
#include "platform/nucleus/testing/kernel_test.h"
#include "tests/drivers/NAND/printed.h"
#include "tests/support/file_system_stop.h"
#include "tests/support/card_files.h"
#include "tests/support/temp_dir.h"

namespace storage_test {

inline constexpr uint64_t kFlashBytes = 512ull << 20;
inline constexpr uint64_t kCardBytes = 4ull << 20;

// A pattern no two sectors share, so a block from the wrong place shows.
inline std::vector<uint8_t> pattern(size_t bytes, uint32_t seed) { return testsupport::SectorPattern(bytes, seed); }

// The driver's state as after a reset: no card selected or inserted, nothing identified.
inline void ResetStorageDriver() {
  current_card = 0;
  SD_Inserted = 0;
  sdif_rca = {0, 0};
  gstCSDData = sdCSDData = {};
  gstCIDData = sdCIDData = {};
  guiDevSize = sdDevSize = 0;
  g_flash_identified = FALSE;
}

// A flash identified on one machine's chip is not there for the next machine of the program:
// its block calls (the panic record's among them) would wait on commands nobody answers.
inline const bool kStorageDriverResetsAfterEachMachine = [] {
  nucleus::testing::AfterEachMachine(&ResetStorageDriver);
  return true;
}();

class StorageTest : public nucleus::testing::KernelTest {
 protected:
  void SetUp() override {
    host.attach();
    clkc.attach();
    Fresh();
  }
  void TearDown() override {
    testsupport::StopFileSystem();
    KernelTest::TearDown();
    clkc.detach();
    host.detach();
  }

  // A board as at power-on: no machine running, a blank flash, an empty slot, the controller
  // reset. Tests that go through a table of boards call it between rounds.
  void Fresh() {
    KernelTest::TearDown();
    if (flash) host.disconnect(flash.get());
    host.disconnect(&card);
    card.remove();
    card.clear_faults();
    card.set_published_addresses({0xB368});
    flash = std::make_unique<board::EmbeddedFlash>(sim::events(), image("flash.img", kFlashBytes));
    host.connect(flash.get());
    host.connect(&card);
    REG16(SDIF_BASE + 0xE0) = 0;
    REG16(SDIF_BASE + 0xE0) = 3;
    forget_printed();
  }

  std::string path(const std::string& name) const { return dir_ / name; }

  std::unique_ptr<board::CardImage> image(const std::string& name, uint64_t bytes) {
    return testsupport::BlankCardImage(path(name), bytes);
  }
  void InsertCard(uint64_t bytes = kCardBytes) { card.insert(image("card.img", bytes)); }

  // The body runs as a kernel task, with the driver's state as after a reset.
  void Run(std::function<void()> body, sim::Nanos limit = 120 * sim::kSecond) {
    RunInTask(
        [&] {
          ResetStorageDriver();
          body();
        },
        10, limit);
  }

  // Start-up's flash initialisation, and the card-watch task's bring-up of a new card.
  void BringUpFlash() { ASSERT_EQ(mmc_init_driver("/dev/mmc"), 0); }
  INT32 BringUpCard() {
    SD_Inserted = 1;
    EXPECT_EQ(qnv5_sm_lock(), 0);
    INT32 r = card_select(1, 1);
    if (r == 0) r = sdif_bus_share(2);
    EXPECT_EQ(qnv5_sm_unlock(), 0);
    if (r != 0) SD_Inserted = 0;
    return r;
  }

  // The image file as the host sees it, read past the card models.
  std::vector<uint8_t> FileBytes(const std::string& name, uint64_t offset, size_t len) {
    std::vector<uint8_t> v(len);
    const int fd = ::open(path(name).c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(pread(fd, v.data(), len, static_cast<off_t>(offset)), static_cast<ssize_t>(len));
    ::close(fd);
    return v;
  }
  void PutFileBytes(const std::string& name, uint64_t offset, const std::vector<uint8_t>& v) {
    const int fd = ::open(path(name).c_str(), O_WRONLY);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(pwrite(fd, v.data(), v.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(v.size()));
    ::close(fd);
  }

  // Commands the host carried with a given index since `from` (an index into the trace).
  std::vector<dm340::SdHost::Command> Commands(unsigned index, size_t from = 0) const {
    std::vector<dm340::SdHost::Command> out;
    const auto& trace = host.trace();
    for (size_t i = from; i < trace.size(); ++i) {
      if ((trace[i].word & 0x3F) == index) out.push_back(trace[i]);
    }
    return out;
  }

  dm340::SdHost host{sim::events(), nullptr};
  dm340::Clkc clkc{sim::events()};  // the card layer sets its delay select
  std::unique_ptr<board::EmbeddedFlash> flash;
  board::MicroSdCard card{sim::events()};

 private:
  testsupport::TempDir dir_;
};

}  // namespace storage_test
