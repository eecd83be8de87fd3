// The paged window on the MMU model, its pages in a store in RAM: a first touch brings in the
// page's own flash bytes, the oldest unlocked page goes first once the 1536 frames are in use
// (and is written back only when writable), locked pages stay, and what cannot be served (a
// write to a read-only page, a failed flash read or write-back, an address outside the window)
// ends in the memory-fault panic with its report.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "DBGUTL/debug.h"
#include "base/memory_pool.h"
#include "base/panic.h"
#include "base/virtual_memory.h"
#include "platform/nucleus/machine.h"
#include "support/firmware_fixture.h"
#include "support/paged_memory.h"
#include "tests/drivers/NAND/storage_fixture.h"

namespace {

using testsupport::Panics;
using testsupport::RamPageStore;
using testsupport::TestPageStore;

constexpr UINT32 kWindow = 0x50000000;
constexpr UINT32 kFlash = 0x00F00000;  // the window's first byte on the flash
constexpr UINT32 kPage = 4096;
constexpr UINT32 kFrames = 1536;

CVirtualMemory& Window() { return *TheVirtualMemoryManager.First(); }
UINT32 Entry(UINT32 va) { return Window().GetPage(va); }

// A block of the page pool, read and written as the firmware does, through the window.
volatile UINT8* Block(UINT32 pages) {
  return static_cast<volatile UINT8*>(VirtualAlloc(pages * kPage));
}
UINT32 Address(volatile UINT8* p) { return PTR_TO_U32(const_cast<UINT8*>(p)); }

class PagedWindowTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override { testsupport::PagedMemoryUp(); }

  // A panic taken inside a page fault ends as on the board: the machine stops there.
  static void StopAtHalt() {
    SetPanicHaltRoutine([] { nucleus::machine::request_stop(); });
  }
  static UINT8 Reason() { return ThePanic.m_PanicBlock.Code[0]; }
};

TEST_F(PagedWindowTest, AFirstTouchBringsInThePagesOwnFlashBytes) {
  const std::vector<uint8_t> flash = storage_test::pattern(8 * kPage, 1);
  Run([&] {
    TestPageStore().Put(kFlash, flash.data(), flash.size());
    volatile UINT8* block = Block(8);
    ASSERT_EQ(Address(block), kWindow) << "the pool's first block starts the window";
    EXPECT_EQ(Entry(kWindow + 5 * kPage), 0u) << "absent until touched";
    for (UINT32 page : {5u, 0u, 7u}) {
      const UINT32 at = page * kPage + 123;
      EXPECT_EQ(block[at], flash[at]) << "page " << page;
    }
    EXPECT_EQ(TestPageStore().reads,
              (std::vector<UINT32>{kFlash + 5 * kPage, kFlash, kFlash + 7 * kPage}));
    std::vector<uint8_t> page(kPage);
    for (UINT32 i = 0; i < kPage; ++i) page[i] = block[5 * kPage + i];
    EXPECT_EQ(std::memcmp(page.data(), flash.data() + 5 * kPage, kPage), 0) << "the whole page";
    EXPECT_EQ(Entry(kWindow + 5 * kPage) & 0xFFFFF000u, 0x03D00000u) << "the first free frame";
    EXPECT_EQ(Entry(kWindow + 5 * kPage) & 0xFF0u, A_READ_WRITE) << "the block's rights";
  });
}

TEST_F(PagedWindowTest, WithEveryFrameInUseTheOldestUnlockedPageGoesFirst) {
  Run([&] {
    volatile UINT8* block = Block(kFrames + 2);
    const UINT32 base = Address(block);
    Window().Lock(base, kPage);  // page 0 stays in RAM whatever comes
    for (UINT32 p = 1; p < kFrames; ++p) block[p * kPage] = static_cast<UINT8>(p);
    EXPECT_TRUE(Window().m_qRes.empty()) << "every frame is in use";
    TestPageStore().writes.clear();

    block[kFrames * kPage] = 0xA5;  // one page more: page 1 makes room
    EXPECT_EQ(Entry(base + kPage), 0u);
    EXPECT_NE(Entry(base), 0u) << "the locked page is passed over";
    EXPECT_EQ(TestPageStore().writes, std::vector<UINT32>{kFlash + kPage})
        << "a writable page is written back";
    EXPECT_EQ(TestPageStore().Get(kFlash + kPage, 1)[0], 1);

    (void)block[(kFrames + 1) * kPage];  // and the next: page 2
    EXPECT_EQ(Entry(base + 2 * kPage), 0u);
    EXPECT_NE(Entry(base + 3 * kPage), 0u);
    EXPECT_EQ(block[kPage], 1) << "page 1 comes back with what was written to it";
  });
}

TEST_F(PagedWindowTest, LockedPagesAreNeverThrownOutEvenWhenNothingElseCouldGo) {
  UINT32 locked = 0;
  Run([&] {
    StopAtHalt();
    void* all = VirtualAlloc(kFrames * kPage);
    locked = PTR_TO_U32(all);
    VirtualLock(all);
    volatile UINT8* more = Block(1);
    (void)*more;
    ADD_FAILURE() << "a page came in with every frame locked";
  });
  EXPECT_TRUE(HistoryHas("ASSERT Error( File:")) << "no frame to take is an assertion";
  EXPECT_TRUE(HistoryHas("virtual_memory.cpp"));
  for (UINT32 p = 0; p < kFrames; ++p) ASSERT_NE(Entry(locked + p * kPage), 0u) << p;
}

TEST_F(PagedWindowTest, ReadOnlyPagesAreNeverWrittenBack) {
  const UINT32 mask = gDebugMask;
  Run([&] {
    gDebugMask |= KVIRTUAL_MEMORY;
    volatile UINT8* image = Block(kFrames + 1);
    VirtualProtect(const_cast<UINT8*>(image), A_READ);
    for (UINT32 p = 0; p <= kFrames; ++p) (void)image[p * kPage];
    EXPECT_EQ(Entry(Address(image)), 0u) << "the first page made room";
    EXPECT_TRUE(TestPageStore().writes.empty());
    EXPECT_TRUE(HistoryHas("[VM] access!=A_READ_WRITE"));
    EXPECT_TRUE(HistoryHas("[VM] Page in : 0x50600000"));
  });
  gDebugMask = mask;
}

TEST_F(PagedWindowTest, AWriteToAReadOnlyPageIsAMemoryFaultPanic) {
  Run([&] {
    StopAtHalt();
    volatile UINT8* image = Block(1);
    VirtualProtect(const_cast<UINT8*>(image), A_READ);
    EXPECT_EQ(image[10], 0) << "reading it is fine";
    image[10] = 1;
    ADD_FAILURE() << "the write went through";
  });
  EXPECT_EQ(Reason(), R_MMU_FAULT);
  EXPECT_TRUE(HistoryHas("[MMU] Exception :: Address:0X5000000A"));
  EXPECT_TRUE(HistoryHas("[MMU] Exception :: Sources: Permission (Page)"));
  EXPECT_TRUE(HistoryHas("[MMU] Exception :: Task: TEST"));
  // The code around the faulting instruction, the faulting one marked.
  EXPECT_TRUE(HistoryHas("ADDR     :      ML         ASM"));
  EXPECT_TRUE(HistoryHas(" <== Exception"));
  EXPECT_TRUE(TestPageStore().writes.empty());
}

TEST_F(PagedWindowTest, AFlashReadThatFailsIsAFaultAndMapsNothing) {
  size_t free_frames = 0;
  Run([&] {
    StopAtHalt();
    volatile UINT8* block = Block(4);
    (void)block[0];
    free_frames = Window().m_qRes.size();
    TestPageStore().failing_reads[kFlash + 3 * kPage] = RamPageStore::kAlways;
    (void)block[3 * kPage + 4];
    ADD_FAILURE() << "the page came in";
  });
  EXPECT_EQ(Reason(), R_MMU_FAULT);
  EXPECT_TRUE(HistoryHas("[VM] Page in fail : 0x50003000 (-9)"));
  EXPECT_TRUE(HistoryHas("[MMU] Exception :: Address:0X50003004"));
  EXPECT_TRUE(HistoryHas("[MMU] Exception :: Sources: Translation (Page)"));
  EXPECT_EQ(Entry(kWindow + 3 * kPage), 0u) << "what the failed read left is never shown";
  EXPECT_EQ(Window().m_qRes.size(), free_frames) << "its frame is free again";
}

TEST_F(PagedWindowTest, AFlashReadThatFailsOnceIsReadAgainAtOnce) {
  Run([&] {
    volatile UINT8* block = Block(1);
    const UINT8 value = 0x5A;
    TestPageStore().Put(kFlash + 8, &value, 1);
    TestPageStore().failing_reads[kFlash] = 1;
    const UNSIGNED start = Ticks();
    EXPECT_EQ(block[8], 0x5A);
    EXPECT_LT(Ticks() - start, 100u);
    EXPECT_EQ(TestPageStore().reads.size(), 2u);
  });
}

TEST_F(PagedWindowTest, WithNoPanicToBeHadAFailedPageInIsTriedAgainASecondLater) {
  Run([&] {
    volatile UINT8* block = Block(1);
    const UINT8 value = 0x5A;
    TestPageStore().Put(kFlash + 8, &value, 1);
    // Twice: the page-in reads a failed page once more at once (a transfer of the card's may
    // have been under way on the shared bus), then the fault waits.
    TestPageStore().failing_reads[kFlash] = 2;
    ThePanic.m_PanicMode = true;  // as while a panic is under way
    const UNSIGNED start = Ticks();
    EXPECT_EQ(block[8], 0x5A);
    EXPECT_GE(Ticks() - start, 1000u);
    EXPECT_EQ(TestPageStore().reads.size(), 3u);
  });
}

TEST_F(PagedWindowTest, AWriteBackThatFailsKeepsThePageAndIsAFault) {
  Run([&] {
    StopAtHalt();
    volatile UINT8* block = Block(kFrames + 1);
    for (UINT32 p = 0; p < kFrames; ++p) block[p * kPage] = 7;
    TestPageStore().failing_writes[kFlash] = RamPageStore::kAlways;
    (void)block[kFrames * kPage];
    ADD_FAILURE() << "the page came in";
  });
  EXPECT_EQ(Reason(), R_MMU_FAULT);
  EXPECT_TRUE(HistoryHas("[VM] Page out fail : 0x50000000 (-9)"));
  ASSERT_NE(Entry(kWindow), 0u) << "the page keeps its frame";
  EXPECT_EQ(*U32_TO_PTR(const UINT8*, Entry(kWindow) & 0xFFFFF000u), 7)
      << "and what was written to it";
  EXPECT_EQ(Entry(kWindow + kFrames * kPage), 0u);
}

// A page locked after it came in is dropped from the queue when its turn passes; once unlocked
// it must go in its turn again, or its frame would be lost to the window for good.
TEST_F(PagedWindowTest, APagePassedOverWhileLockedGoesInItsTurnOnceUnlocked) {
  Run([&] {
    volatile UINT8* block = Block(2 * kFrames + 1);
    const UINT32 base = Address(block);
    (void)block[0];
    Window().Lock(base, kPage);
    for (UINT32 p = 1; p <= kFrames; ++p) (void)block[p * kPage];
    ASSERT_EQ(Entry(base + kPage), 0u) << "page 0 was passed over, page 1 went";
    Window().Unlock(base, kPage);
    for (UINT32 p = kFrames + 1; p < 2 * kFrames; ++p) (void)block[p * kPage];
    EXPECT_NE(Entry(base), 0u) << "the pages queued before it go first";
    (void)block[2 * kFrames * kPage];
    EXPECT_EQ(Entry(base), 0u) << "then page 0";
  });
}

TEST_F(PagedWindowTest, LockingTakesWholePages) {
  Run([&] {
    void* block = VirtualAlloc(2 * kPage);
    EXPECT_TRUE(Panics([&] { Window().Lock(PTR_TO_U32(block) + 1, kPage); }));
    Rearm();
    EXPECT_TRUE(Panics([&] { Window().Unlock(PTR_TO_U32(block), 100); }));
  });
}

TEST_F(PagedWindowTest, AFaultOutsideTheWindowIsReportedAndStopsThePhone) {
  Run([&] {
    for (UINT32 address : {0x4FFFFFFFu, 0x52C00000u}) {
      SCOPED_TRACE(address);
      Rearm();
      ThePanic.m_MmuFaultNum = 7;  // a translation fault, as the kernel names it
      EXPECT_TRUE(Panics([&] { CheckPageFault(address); }));
      EXPECT_EQ(Reason(), R_MMU_FAULT);
      char line[64];
      std::snprintf(line, sizeof line, "[MMU] Exception :: Address:0X%X", address);
      EXPECT_TRUE(HistoryHas(line));
    }
  });
}

}  // namespace
