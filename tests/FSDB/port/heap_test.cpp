// The database heap's buddy blocks, its fallback to the system heap, and the engine's memory
// back at its baseline once the database is closed.

#include <gtest/gtest.h>

#include "FSDB/core/fsdb_mempool.h"
#include "FSDB/port/fsdb_alloc.h"
#include "fsdb_fixture.h"
#include "platform/port/addr.h"

namespace {

using namespace fsdbtest;

const FSDB_HEAP_LINK* Head(void* p) {
  return reinterpret_cast<const FSDB_HEAP_LINK*>(static_cast<uint8_t*>(p) - fsdbActiveHeadSize);
}
uint32_t BlockBytes(void* p) { return fsdbHeapLinkSize << Head(p)->LogSize; }

TEST(FsdbHeap, BlocksArePowersOfTwoThatMergeWithTheirBuddies) {
  FSDBInitHeap();
  struct Case {
    uint32_t size;
    uint32_t block;
  };
  for (const Case& c : {Case{12, 16}, Case{13, 32}, Case{100, 128}, Case{8188, 8192}}) {
    SCOPED_TRACE(c.size);
    void* p = FSDBMalloc(c.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BlockBytes(p), c.block);
    EXPECT_EQ(FSDBGetCurrAllocMem(), c.block);
    FSDBFree(p);
    EXPECT_EQ(FSDBGetCurrAllocMem(), 0u);
  }

  // Two buddies of 16 bytes, freed in either order, leave room for the whole heap again.
  for (bool lower_first : {true, false}) {
    void* a = FSDBMalloc(12);
    void* b = FSDBMalloc(12);
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 16);
    FSDBFree(lower_first ? a : b);
    FSDBFree(lower_first ? b : a);
    void* whole = FSDBMalloc(FSDB_HEAP_OVERALL_SIZE - fsdbActiveHeadSize);
    ASSERT_NE(whole, nullptr) << "the buddies did not merge up to the whole heap";
    EXPECT_EQ(PTR_TO_U32(whole), FSDB_HeapArea + fsdbActiveHeadSize);
    EXPECT_EQ(FSDBMalloc(16), nullptr) << "the heap is full";
    FSDBFree(whole);
  }

  // A second release finds the head no longer in use and changes nothing.
  void* p = FSDBMalloc(40);
  void* q = FSDBMalloc(40);
  FSDBFree(p);
  const uint32_t used = FSDBGetCurrAllocMem();
  FSDBFree(p);
  EXPECT_EQ(FSDBGetCurrAllocMem(), used);
  EXPECT_EQ(FSDBTestHeap(), 0u);
  FSDBFree(q);
  EXPECT_EQ(FSDBGetCurrAllocMem(), 0u);
  EXPECT_EQ(FSDBMalloc(0x40000000), nullptr);
}

TEST(FsdbHeap, TheEnginesBlocksFallBackToTheSystemHeapWhenTheHeapIsFull) {
  FSDBInitHeap();
  void* whole = FSDBMalloc(FSDB_HEAP_OVERALL_SIZE - fsdbActiveHeadSize);
  ASSERT_NE(whole, nullptr);
  void* fallback = fsdbMallocMemPool(100);
  ASSERT_NE(fallback, nullptr);
  EXPECT_FALSE(FSDBInHeap(fallback));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(fallback) % 8, 0u) << "the engine needs 8-byte alignment";
  EXPECT_EQ(fsdbSizeMemPool(fallback), 100u);
  fsdbFreeMemPool(fallback);
  FSDBFree(whole);
  void* inHeap = fsdbMallocMemPool(100);
  EXPECT_TRUE(FSDBInHeap(inHeap));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(inHeap) % 8, 0u);
  void* grown = fsdbReallocMemPool(inHeap, 5000);
  EXPECT_EQ(fsdbSizeMemPool(grown), 5000u);
  fsdbFreeMemPool(grown);
  EXPECT_EQ(FSDBGetCurrAllocMem(), 0u);
}

TEST_F(FsdbTest, TheHeapIsBackAtItsBaselineAfterTheDatabaseCloses) {
  uint32_t peak = 0;
  RunDb([&] {
    Sql("CREATE TABLE t(a, b);");
    for (int i = 0; i < 50; ++i) Sql("INSERT INTO t VALUES(randomblob(100), 'row');");
    EXPECT_EQ(Sql("SELECT count(*) FROM t;"), (Rows{{"50"}}));
    peak = FSDBGetMaxMemoryUsed();
    ASSERT_EQ(FSDB_Shutdown("fsdb.db"), 0);
    EXPECT_EQ(FSDBGetCurrAllocMem(), fsdbHeapBaseline);
    EXPECT_EQ(FSDBTestHeap(), 0u);
  });
  EXPECT_GT(peak, fsdbHeapBaseline) << "the engine's memory came from the heap";
}

}  // namespace
