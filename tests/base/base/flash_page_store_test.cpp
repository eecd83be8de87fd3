// The paged window's flash store on the real storage path (SD host driver, card layer, block
// calls) against the SD host and flash models: pages come from and go to their flash bytes,
// another task's use of the bus is waited for, and a task that holds the file system's lock
// itself is never made to wait for it. Then the whole paging path over it: page faults taken
// inside file-system calls, and transfers to and from buffers in the window.

#include <cstring>

#include "QNV5/PIL/flash_page_store.h"
#include "base/memory_pool.h"
#include "base/panic.h"
#include "QNV5/PIL/nand.h"
#include "tests/drivers/NAND/storage_fixture.h"
#include "tests/support/paged_memory.h"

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
    testsupport::PagedMemoryDown();
  }
  // Armed: the lock waits for its holder without limit, as in normal running.
  static void Arm() { ThePanic.m_PanicMode = FALSE; }
  // The flash up and the paged window over it, as start-up leaves them.
  void WindowOverTheFlash() {
    BringUpFlash();
    testsupport::PagedMemoryUp(&TheFlashPageStore);
    Arm();
  }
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

// A file-system call (the file system's lock held) that touches an absent window page: the
// page comes in over the bus the task owns, and the lock stays the task's.
TEST_F(FlashPageStoreTest, APageFaultInsideAFileSystemCallIsServedWithoutWaitingForItsLock) {
  const std::vector<uint8_t> image = pattern(2 * kPage, 7);
  PutFileBytes("flash.img", kPageAt, image);
  Run([&] {
    WindowOverTheFlash();
    auto* block = static_cast<volatile UINT8*>(VirtualAlloc(2 * kPage));
    ASSERT_EQ(qnv5_sm_lock(), 0);
    EXPECT_EQ(block[kPage + 9], image[kPage + 9]);
    EXPECT_TRUE(qnv5_sm_lock_held());
    ASSERT_EQ(qnv5_sm_unlock(), 0);
  });
}

// One task faults while another holds the file system's lock, and that one then faults too:
// the first waits for the flash holding nothing the second needs.
TEST_F(FlashPageStoreTest, ATaskWaitingForTheFlashHoldsNoWindowLock) {
  const std::vector<uint8_t> image = pattern(2 * kPage, 8);
  PutFileBytes("flash.img", kPageAt, image);
  Run([&] {
    WindowOverTheFlash();
    auto* block = static_cast<volatile UINT8*>(VirtualAlloc(2 * kPage));
    UINT8 seen_by_holder = 0;
    Spawn("HOLDER", 5, [&] {
      qnv5_sm_lock();
      NU_Sleep(50);  // meanwhile this test's task faults and waits for the flash
      seen_by_holder = block[kPage + 1];
      qnv5_sm_unlock();
    });
    EXPECT_EQ(block[3], image[3]);
    EXPECT_EQ(seen_by_holder, image[kPage + 1]);
  });
}

// Transfers between a card and a window buffer whose pages are absent: they come in over the
// flash before the transfer starts, never in its middle, and the bus goes back to the card the
// transfer is for.
TEST_F(FlashPageStoreTest, TransfersWithWindowBuffersBringThePagesInFirst) {
  constexpr UINT32 kData = 0x04000000;  // in the file system's part of the flash
  const std::vector<uint8_t> data = pattern(2 * kPage, 9);
  const std::vector<uint8_t> page = pattern(kPage, 10);
  const std::vector<uint8_t> on_card = pattern(kPage, 11);
  InsertCard();
  PutFileBytes("flash.img", kData, data);
  PutFileBytes("flash.img", kPageAt + 2 * kPage, page);
  PutFileBytes("card.img", 0x10000, on_card);
  Run([&] {
    WindowOverTheFlash();
    ASSERT_EQ(BringUpCard(), 0);
    auto* in = static_cast<UINT8*>(VirtualAlloc(2 * kPage));
    auto* out = static_cast<UINT8*>(VirtualAlloc(kPage));
    auto* from_card = static_cast<UINT8*>(VirtualAlloc(kPage));
    EXPECT_EQ(Flash_Read_Data(in, kData, 2 * kPage), 0);
    EXPECT_EQ(std::memcmp(in, data.data(), 2 * kPage), 0);
    EXPECT_EQ(Flash_Write_Data(out, kData + 4 * kPage, kPage), 0);
    EXPECT_EQ(MicroSD_Read_Data(from_card, 0x10000, kPage), 0);
    EXPECT_EQ(std::memcmp(from_card, on_card.data(), kPage), 0);
  });
  EXPECT_EQ(FileBytes("flash.img", kData + 4 * kPage, kPage), page);
}

}  // namespace
