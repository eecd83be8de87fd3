// Memory and partition pools: allocations come from the creator's memory, run out, wait, and
// come back whole; bad releases are refused.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/port/sdram.h"
#include "platform/nucleus/nucleus.h"
#include "platform/nucleus/testing/kernel_test.h"
#include "platform/port/addr.h"

namespace {

using nucleus::testing::KernelTest;

CHAR* name(const char* n) { return const_cast<CHAR*>(n); }

constexpr UNSIGNED kSysMem = 0x00C80000;  // where the system pool lives on the phone
constexpr UNSIGNED kSysMemSize = 0x200000;

class MemoryPoolTest : public KernelTest {
 protected:
  NU_MEMORY_POOL pool{};
  void CreateSysMem(UNSIGNED size = kSysMemSize, UNSIGNED min = 50) {
    ASSERT_EQ(NU_Create_Memory_Pool(&pool, name("SYS_MEM"), U32_TO_PTR(VOID*, kSysMem), size, min,
                                    NU_FIFO), NU_SUCCESS);
  }
  UNSIGNED Available() {
    UNSIGNED a = 0;
    NU_Memory_Pool_Information(&pool, nullptr, nullptr, nullptr, nullptr, &a, nullptr, nullptr,
                               nullptr);
    return a;
  }
};

TEST_F(MemoryPoolTest, AllocationsComeFromThePoolsMemory) {
  RunInTask([&] {
    CreateSysMem();
    std::vector<VOID*> blocks;
    for (UNSIGNED size : {1u, 50u, 4096u, 100000u}) {
      VOID* p = nullptr;
      ASSERT_EQ(NU_Allocate_Memory(&pool, &p, size, NU_NO_SUSPEND), NU_SUCCESS);
      const UNSIGNED at = PTR_TO_U32(p);
      EXPECT_GE(at, kSysMem);
      EXPECT_LE(at + size, kSysMem + kSysMemSize);
      EXPECT_EQ(at % 8, 0u);
      std::memset(p, 0xA5, size);  // the whole block is usable
      blocks.push_back(p);
    }
    // Distinct, non-overlapping blocks (the smallest takes the minimum allocation).
    for (size_t i = 1; i < blocks.size(); ++i)
      EXPECT_GE(PTR_TO_U32(blocks[i]) - PTR_TO_U32(blocks[i - 1]), 50u);
    for (VOID* p : blocks) EXPECT_EQ(NU_Deallocate_Memory(p), NU_SUCCESS);
  });
}

TEST_F(MemoryPoolTest, FreedBlocksMergeBackIntoOne) {
  RunInTask([&] {
    CreateSysMem(64 * 1024, 16);
    const UNSIGNED whole = Available();
    std::vector<VOID*> blocks(20);
    for (VOID*& p : blocks) ASSERT_EQ(NU_Allocate_Memory(&pool, &p, 1000, NU_NO_SUSPEND), NU_SUCCESS);
    // Release in an order that exercises both neighbours.
    for (size_t i = 0; i < blocks.size(); i += 2) NU_Deallocate_Memory(blocks[i]);
    for (size_t i = 1; i < blocks.size(); i += 2) NU_Deallocate_Memory(blocks[i]);
    EXPECT_EQ(Available(), whole);
    VOID* big = nullptr;
    EXPECT_EQ(NU_Allocate_Memory(&pool, &big, whole, NU_NO_SUSPEND), NU_SUCCESS);
  });
}

TEST_F(MemoryPoolTest, BadReleasesAreRefused) {
  RunInTask([&] {
    CreateSysMem(4096, 16);
    VOID* p = nullptr;
    NU_Allocate_Memory(&pool, &p, 100, NU_NO_SUSPEND);
    EXPECT_EQ(NU_Deallocate_Memory(p), NU_SUCCESS);
    EXPECT_EQ(NU_Deallocate_Memory(p), NU_INVALID_POINTER) << "a second release";
    int on_stack;
    EXPECT_EQ(NU_Deallocate_Memory(&on_stack), NU_INVALID_POINTER);
    EXPECT_EQ(NU_Deallocate_Memory(U32_TO_PTR(VOID*, kSysMem + 100)), NU_INVALID_POINTER);
    EXPECT_EQ(NU_Deallocate_Memory(nullptr), NU_INVALID_POINTER);
  });
}

TEST_F(MemoryPoolTest, ExhaustionWaitsAndTimesOut) {
  RunInTask([&] {
    CreateSysMem(4096, 16);
    VOID* most = nullptr;
    ASSERT_EQ(NU_Allocate_Memory(&pool, &most, 3000, NU_NO_SUSPEND), NU_SUCCESS);
    VOID* p = nullptr;
    EXPECT_EQ(NU_Allocate_Memory(&pool, &p, 2000, NU_NO_SUSPEND), NU_NO_MEMORY);
    const UNSIGNED start = NU_Retrieve_Clock();
    EXPECT_EQ(NU_Allocate_Memory(&pool, &p, 2000, 8), NU_TIMEOUT);
    EXPECT_EQ(NU_Retrieve_Clock() - start, 8u);

    VOID* got = nullptr;
    Spawn("WAITER", 5, [&] { EXPECT_EQ(NU_Allocate_Memory(&pool, &got, 2000, NU_SUSPEND), NU_SUCCESS); });
    EXPECT_EQ(pool.dm_tasks_waiting, 1u);
    EXPECT_EQ(NU_Deallocate_Memory(most), NU_SUCCESS);
    EXPECT_NE(got, nullptr) << "the waiter was served by the release";
    EXPECT_EQ(NU_Delete_Memory_Pool(&pool), NU_SUCCESS);
  }, 10);
}

TEST_F(MemoryPoolTest, AlignedAllocations) {
  RunInTask([&] {
    CreateSysMem(64 * 1024, 16);
    for (UNSIGNED align : {8u, 32u, 256u, 4096u}) {
      SCOPED_TRACE(align);
      VOID* p = nullptr;
      ASSERT_EQ(NU_Allocate_Aligned_Memory(&pool, &p, 100, align, NU_NO_SUSPEND), NU_SUCCESS);
      EXPECT_EQ(PTR_TO_U32(p) % align, 0u);
    }
    VOID* p;
    EXPECT_EQ(NU_Allocate_Aligned_Memory(&pool, &p, 100, 24, NU_NO_SUSPEND), NU_INVALID_SIZE);
  });
}

class PartitionPoolTest : public KernelTest {};

TEST_F(PartitionPoolTest, FixedPartitionsRunOutWaitAndReturn) {
  RunInTask([&] {
    static NU_PARTITION_POOL pp;
    pp = NU_PARTITION_POOL{};
    VOID* base = U32_TO_PTR(VOID*, kSysMem);
    // 3 partitions of 100 bytes, each behind a 16-byte header (100 rounds up to 104).
    ASSERT_EQ(NU_Create_Partition_Pool(&pp, name("PARTS"), base, 3 * 120, 100, NU_FIFO), NU_SUCCESS);
    EXPECT_EQ(pp.pm_available, 3u);
    VOID* p[3];
    for (VOID*& x : p) ASSERT_EQ(NU_Allocate_Partition(&pp, &x, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_LT(PTR_TO_U32(p[0]), PTR_TO_U32(p[1]));
    VOID* extra = nullptr;
    EXPECT_EQ(NU_Allocate_Partition(&pp, &extra, NU_NO_SUSPEND), NU_NO_PARTITION);
    Spawn("WAITER", 5, [&] { NU_Allocate_Partition(&pp, &extra, NU_SUSPEND); });
    EXPECT_EQ(NU_Deallocate_Partition(p[1]), NU_SUCCESS);
    EXPECT_EQ(extra, p[1]) << "handed straight to the waiter";
    EXPECT_EQ(NU_Deallocate_Partition(p[1]), NU_SUCCESS);
    EXPECT_EQ(NU_Deallocate_Partition(p[1]), NU_INVALID_POINTER) << "a second release";
    EXPECT_EQ(NU_Deallocate_Partition(static_cast<char*>(p[0]) + 4), NU_INVALID_POINTER);
    UNSIGNED available, allocated;
    NU_Partition_Pool_Information(&pp, nullptr, nullptr, nullptr, nullptr, &available, &allocated,
                                  nullptr, nullptr, nullptr);
    EXPECT_EQ(available, 1u);
    EXPECT_EQ(allocated, 2u);
  }, 10);
}

}  // namespace
