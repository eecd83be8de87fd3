// The paged window's flash store on the real storage path (SD host driver, card layer, block
// calls) against the SD host and flash models: pages come from and go to their flash bytes,
// another task's use of the bus is waited for, and a task that holds the file system's lock
// itself is never made to wait for it.

#include <cstring>

#include "base/flash_page_store.h"
#include "base/panic.h"
#include "tests/drivers/NAND/storage_fixture.h"

namespace {

using namespace storage_test;

constexpr UINT32 kPageAt = 0x00F00000;  // the window's first page on the flash
constexpr UINT32 kPage = 4096;

class FlashPageStoreTest : public StorageTest {
 protected:
  void TearDown() override {
    ThePanic.m_PanicMode = TRUE;
    qnv5_sm_reset();  // the lock was made in this machine; the next one makes its own
    StorageTest::TearDown();
  }
  // Armed: the lock waits for its holder without limit, as in normal running.
  static void Arm() { ThePanic.m_PanicMode = FALSE; }
};

TEST_F(FlashPageStoreTest, PagesComeFromAndGoToTheirFlashBytes) {
  const std::vector<uint8_t> image = pattern(2 * kPage, 3);
  PutFileBytes("flash.img", kPageAt, image);
  const std::vector<uint8_t> page = pattern(kPage, 4);
  Run([&] {
    Arm();
    BringUpFlash();
    alignas(4) uint8_t buf[kPage];
    ASSERT_EQ(TheFlashPageStore.ReadPage(kPageAt + kPage, buf, kPage), 0);
    EXPECT_EQ(std::memcmp(buf, image.data() + kPage, kPage), 0);
    ASSERT_EQ(TheFlashPageStore.WritePage(kPageAt + 5 * kPage, page.data(), kPage), 0);
  });
  EXPECT_EQ(FileBytes("flash.img", kPageAt + 5 * kPage, kPage), page);
}

// The page fault of a task inside a file-system call: it holds "TFIL" and must get its page
// without waiting for the lock it holds itself.
TEST_F(FlashPageStoreTest, ATaskHoldingTheFlashLockIsNotMadeToWaitForIt) {
  const std::vector<uint8_t> image = pattern(kPage, 5);
  PutFileBytes("flash.img", kPageAt, image);
  const std::vector<uint8_t> page = pattern(kPage, 6);
  Run([&] {
    Arm();
    BringUpFlash();
    ASSERT_EQ(qnv5_sm_lock(), 0);
    alignas(4) uint8_t buf[kPage];
    EXPECT_EQ(TheFlashPageStore.ReadPage(kPageAt, buf, kPage), 0);
    EXPECT_EQ(std::memcmp(buf, image.data(), kPage), 0);
    EXPECT_EQ(TheFlashPageStore.WritePage(kPageAt + kPage, page.data(), kPage), 0);
    // The lock is still this task's: another task waits for it until it is given back.
    UNSIGNED got_it = 0;
    Spawn("OTHER", 5, [&] {
      qnv5_sm_lock();
      got_it = Ticks();
      qnv5_sm_unlock();
    });
    NU_Sleep(50);
    EXPECT_EQ(got_it, 0u);
    ASSERT_EQ(qnv5_sm_unlock(), 0);
    NU_Sleep(1);
    EXPECT_NE(got_it, 0u);
  });
  EXPECT_EQ(FileBytes("flash.img", kPageAt + kPage, kPage), page);
}

// A task that does not hold the lock goes through the block calls and waits for the holder.
TEST_F(FlashPageStoreTest, AnotherTasksUseOfTheBusIsWaitedFor) {
  Run([&] {
    Arm();
    BringUpFlash();
    volatile bool holding = false;
    Spawn("HOLDER", 5, [&] {
      qnv5_sm_lock();
      holding = true;
      NU_Sleep(100);
      qnv5_sm_unlock();
    });
    ASSERT_TRUE(holding);
    const UNSIGNED start = Ticks();
    alignas(4) uint8_t buf[kPage];
    EXPECT_EQ(TheFlashPageStore.ReadPage(kPageAt, buf, kPage), 0);
    EXPECT_GE(Ticks() - start, 99u);
  });
}

}  // namespace
