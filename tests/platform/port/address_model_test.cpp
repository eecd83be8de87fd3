// The 32-bit address model: everything the firmware can point at lies below 4 GB, SDRAM is
// real memory at its physical addresses, and a high pointer never silently becomes a UINT32.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/types.h"
#include "platform/arm926/iram.h"
#include "platform/port/sdram.h"
#include "platform/port/lowmem.h"

namespace {

int g_global = 42;
thread_local int t_local = 7;

bool low(const void* p) { return reinterpret_cast<uintptr_t>(p) < 0x100000000ull; }

TEST(AddressModel, EverythingTheFirmwareSeesIsBelow4G) {
  int on_stack = 0;
  std::unique_ptr<char[]> small(new char[16]);
  void* large = std::malloc(64u << 20);  // above every mmap threshold
  std::vector<UINT32> vec(100000);
  struct Case { const char* what; const void* p; };
  const Case cases[] = {
      {"global", &g_global},
      {"string literal", "literal"},
      {"code", reinterpret_cast<const void*>(&low)},
      {"test thread stack", &on_stack},
      {"thread_local", &t_local},
      {"small new", small.get()},
      {"large malloc", large},
      {"vector storage", vec.data()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.p, nullptr);
    EXPECT_TRUE(low(c.p)) << c.p;
  }
  std::free(large);
}

TEST(AddressModel, LowThreadsRunOnLowStacksAndAllocateLow) {
  const void* stack_addr = nullptr;
  const void* heap_addr = nullptr;
  const void* tls_addr = nullptr;
  port::LowThread t(256 * 1024, [&] {
    int x = 0;
    stack_addr = &x;
    heap_addr = std::malloc(1u << 20);
    tls_addr = &t_local;
  });
  t.join();
  EXPECT_TRUE(low(stack_addr));
  EXPECT_TRUE(low(heap_addr));
  EXPECT_TRUE(low(tls_addr));
  std::free(const_cast<void*>(heap_addr));
}

TEST(AddressModel, SdramIsRealMemoryAtItsPhysicalAddresses) {
  ASSERT_TRUE(dm340::sdram_mapped());
  for (UINT32 phys : {0x00C80000u, 0x03C00000u, dm340::kSdramBase, dm340::kSdramEnd - 4}) {
    SCOPED_TRACE(phys);
    volatile UINT32* p = U32_TO_PTR(volatile UINT32*, phys);
    *p = phys ^ 0xA5A5A5A5u;
    UINT32 via_fd = 0;
    ASSERT_EQ(pread(dm340::sdram_fd(), &via_fd, 4, dm340::sdram_offset(phys)), 4);
    EXPECT_EQ(via_fd, phys ^ 0xA5A5A5A5u);
    EXPECT_EQ(dm340::sdram_ptr(phys), reinterpret_cast<UINT8*>(const_cast<UINT32*>(p)));
  }
  EXPECT_EQ(dm340::sdram_ptr(dm340::kSdramBase - 1), nullptr);
  EXPECT_EQ(dm340::sdram_ptr(dm340::kSdramEnd - 2, 4), nullptr);  // straddles the end
}

TEST(AddressModel, SdramPagesCanBeAliasedThroughTheMemfd) {
  // The MMU model maps page frames elsewhere this way; both views share the bytes.
  const UINT32 frame = 0x03D00000;
  void* alias = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, dm340::sdram_fd(),
                     dm340::sdram_offset(frame));
  ASSERT_NE(alias, MAP_FAILED);
  std::memcpy(dm340::sdram_ptr(frame), "page", 5);
  EXPECT_STREQ(static_cast<const char*>(alias), "page");
  munmap(alias, 4096);
}

TEST(AddressModel, PointersRoundTripThroughUint32) {
  UINT32 addr = PTR_TO_U32(&g_global);
  EXPECT_EQ(U32_TO_PTR(int*, addr), &g_global);
  EXPECT_EQ(*U32_TO_PTR(int*, addr), 42);
}

TEST(AddressModelDeathTest, HighPointerAbortsWithAClearMessage) {
  const void* main_stack = port::main_stack_address();
  ASSERT_NE(main_stack, nullptr);
  ASSERT_FALSE(low(main_stack)) << "the process's own stack is expected to be mapped high";
  EXPECT_DEATH((void)PTR_TO_U32(main_stack), "PTR_TO_U32: pointer .* does not fit in 32 bits");
}

TEST(AddressModelDeathTest, InternalRamIsBoundsChecked) {
  *static_cast<UINT32*>(IRAM_PTR(0x100)) = 0x12345678;
  EXPECT_EQ(arm926::g_iram[0x100], 0x78);
  EXPECT_DEATH((void)IRAM_PTR(16 * 1024), "outside the 16 KB internal RAM");
}

}  // namespace

namespace {

TEST(AddressModel, HeapHasTheRoomBelowTheLowStacksAndThePagedWindowIsReserved) {
  // The program break starts right after the image, far below the MAP_32BIT stacks at 1 GB.
  EXPECT_LT(reinterpret_cast<uintptr_t>(sbrk(0)), 0x20000000u);
  void* want = reinterpret_cast<void*>(static_cast<uintptr_t>(port::kPagedWindowBase));
  void* got = mmap(want, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  EXPECT_EQ(got, MAP_FAILED) << "the paged window's range must already be taken";
  if (got != MAP_FAILED) munmap(got, 4096);
}

}  // namespace
