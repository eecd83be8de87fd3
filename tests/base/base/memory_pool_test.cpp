// The page pool over the paged window: whole pages handed out first fit, freed blocks merged
// with free neighbours, each block's rights recorded and written into its mapped pages, the
// block list as a panic prints it, and the calls that name no block.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/memory_pool.h"
#include "base/panic.h"
#include "base/virtual_memory.h"
#include "support/firmware_fixture.h"
#include "support/paged_memory.h"

namespace {

using testsupport::Panics;

constexpr UINT32 kWindow = 0x50000000;
constexpr UINT32 kPage = 4096;
constexpr UINT32 kWindowPages = 11264;

UINT32 At(void* p) { return PTR_TO_U32(p); }
UINT32 Rights(UINT32 address) { return *CSmartMemory::GetPagePtr(address) & 0xFF0u; }

class PagePoolTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override { testsupport::PagedMemoryUp(); }
};

TEST_F(PagePoolTest, BlocksAreWholePagesOneAfterTheOther) {
  struct Case {
    UINT32 bytes;
    INT32 size;
  };
  // A request of no bytes gets a page of its own, so that it can be freed like any block.
  const Case kCases[] = {{1, 4096}, {4096, 4096}, {4097, 8192}, {0, 4096}};
  Run([&] {
    UINT32 next = kWindow;
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.bytes);
      void* block = VirtualAlloc(c.bytes);
      EXPECT_EQ(At(block), next);
      EXPECT_EQ(VirtualMemoryPool.GetBlockSize(block), c.size);
      next += static_cast<UINT32>(c.size);
    }
  });
}

TEST_F(PagePoolTest, AFreedBlockIsTheFirstFitForWhatFitsInIt) {
  Run([&] {
    VirtualAlloc(2 * kPage);
    void* b = VirtualAlloc(3 * kPage);
    void* c = VirtualAlloc(kPage);
    VirtualFree(b);
    void* d = VirtualAlloc(2 * kPage + 1);
    EXPECT_EQ(d, b) << "three pages fit the hole exactly";
    VirtualFree(d);
    void* e = VirtualAlloc(4 * kPage);
    EXPECT_EQ(At(e), At(c) + kPage) << "too big for the hole: after the last block";
    EXPECT_EQ(VirtualAlloc(kPage), b) << "the hole is still the first fit";
  });
}

TEST_F(PagePoolTest, FreedBlocksMergeWithFreeNeighbours) {
  Run([&] {
    void* a = VirtualAlloc(2 * kPage);
    void* b = VirtualAlloc(2 * kPage);
    void* c = VirtualAlloc(2 * kPage);
    VirtualFree(a);
    VirtualFree(b);
    const std::list<MemStruct>& blocks = VirtualMemoryPool.m_lMp;
    ASSERT_EQ(blocks.size(), 3u) << "one free block for both, the third, the free rest";
    EXPECT_FALSE(blocks.front().Used);
    EXPECT_EQ(blocks.front().StartPage, 0u);
    EXPECT_EQ(blocks.front().CntPage, 4u);
    VirtualFree(c);
    ASSERT_EQ(blocks.size(), 1u) << "and with the free rest";
    EXPECT_EQ(blocks.front().CntPage, kWindowPages);
  });
}

TEST_F(PagePoolTest, ABlocksRightsGoToItsMappedPagesAndToItsPageIns) {
  Run([&] {
    void* block = VirtualAlloc(2 * kPage);
    const UINT32 first = At(block);
    (void)*U32_TO_PTR(volatile UINT8*, first);
    EXPECT_EQ(Rights(first), A_READ_WRITE);
    VirtualProtect(block, A_READ);
    EXPECT_EQ(Rights(first), A_READ) << "the mapped page at once";
    EXPECT_EQ(VirtualMemoryPool.GetAccessType(first + kPage + 5), A_READ);
    (void)*U32_TO_PTR(volatile UINT8*, first + kPage);
    EXPECT_EQ(Rights(first + kPage), A_READ) << "the other when it comes in";
    VirtualProtect(U32_TO_PTR(void*, first + kPage), A_READ_WRITE);  // starts no block
    EXPECT_EQ(Rights(first + kPage), A_READ);
    VirtualFree(block);
    EXPECT_EQ(Rights(first), A_NO_ACCESS);
    EXPECT_EQ(VirtualMemoryPool.GetAccessType(first), A_NO_ACCESS);
    EXPECT_EQ(VirtualMemoryPool.GetAccessType(kWindow - 1), A_NO_ACCESS) << "outside the pool";
  });
}

TEST_F(PagePoolTest, CallsThatNameNoBlockAreAssertions) {
  struct Case {
    const char* name;
    void (*call)(UINT32 block);
  };
  const Case kCases[] = {
      {"freeing inside a block", [](UINT32 b) { VirtualFree(U32_TO_PTR(void*, b + kPage)); }},
      {"locking inside a block", [](UINT32 b) { VirtualLock(U32_TO_PTR(void*, b + kPage)); }},
      {"unlocking inside a block", [](UINT32 b) { VirtualUnlock(U32_TO_PTR(void*, b + 4)); }},
      {"freeing a free block", [](UINT32 b) { VirtualFree(U32_TO_PTR(void*, b + 2 * kPage)); }},
      {"more than the window", [](UINT32) { VirtualAlloc(0x02C00000 + 1); }},
  };
  Run([&] {
    const UINT32 block = At(VirtualAlloc(2 * kPage));
    VirtualFree(VirtualAlloc(kPage));
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Rearm();
      EXPECT_TRUE(Panics([&] { c.call(block); }));
    }
    EXPECT_EQ(VirtualMemoryPool.GetBlockSize(U32_TO_PTR(void*, block)), 2 * 4096)
        << "the block is as it was";
  });
}

TEST_F(PagePoolTest, ThePanicsListShowsEveryBlockAndTheFreeMemory) {
  Run([&] {
    void* image = VirtualAlloc(2 * kPage);
    VirtualProtect(image, A_READ);
    VirtualAlloc(kPage);
    PrintVirtualMemoryForPanicMode();
    const std::vector<std::string> want = {
        "PageSize:4096  CntPage:11264 StartAddr:0x50000000  ",
        "0] StartPage Num: 0",
        "      CntPage Num: 2",
        "      Used: true",
        "      Access type: READ",
        "1] StartPage Num: 2",
        "      CntPage Num: 1",
        "      Used: true",
        "      Access type: READ_WRITE",
        "2] StartPage Num: 3",
        "      CntPage Num: 11261",
        "      Used: false",
        "      Access type: NO_ACCESS",
        "Free Memory:  46125056 byte",
    };
    const std::vector<std::string> lines = HistoryLines();
    ASSERT_GE(lines.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(want.size()), lines.end()),
              want);
  });
}

}  // namespace
