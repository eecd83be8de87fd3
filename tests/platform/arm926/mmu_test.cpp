// The MMU model over the paged window: a touch of an absent page is a data abort with the
// ARM926's fault status and address, taken in the faulting thread, after which the access is
// made again; the tables' access permissions become host protections by processor mode and
// domain; and the interrupted code finds every register as it left it.
//
// The abort routine here is a small pager of its own (no kernel): it maps a frame holding a
// pattern of the page's address and invalidates the TLB, as the firmware's page-in does.

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/arm926/cpu.h"
#include "platform/arm926/mmu.h"
#include "platform/port/sdram.h"
#include "platform/port/addr.h"

namespace {

using namespace arm926;

constexpr uint32_t kWindow = 0x50000000;
constexpr uint32_t kL1 = 0x04800000;
constexpr uint32_t kL2 = 0x04804000;
constexpr uint32_t kFrames = 0x03D00000;
constexpr uint32_t kApReadWrite = 0xFF0;
constexpr uint32_t kApUserRead = 0xAA0;  // AP 2: privileged read/write, user read
constexpr uint32_t kApNone = 0x000;

uint32_t* word(uint32_t a) { return U32_TO_PTR(uint32_t*, a); }
uint32_t* l1_entry(uint32_t va) { return word(kL1) + (va >> 20); }
uint32_t* l2_entry(uint32_t va) { return word(*l1_entry(va) & ~0x3FFu) + ((va >> 12) & 0xFF); }

// The byte every frame holds for the page it was loaded for.
uint8_t pattern(uint32_t page) { return static_cast<uint8_t>((page >> 12) * 7 + 1); }

struct Abort {
  uint32_t address;
  uint32_t status;
  uint32_t mode;
  uint32_t return_address;
};

std::vector<Abort> g_aborts;
uint8_t g_inner_value;
bool g_nest_once;
std::function<void(const Abort&)> g_on_abort;
uint32_t g_next_frame;
uint32_t g_ap_for_new_pages;

// Maps a fresh frame, filled with the page's pattern, at the faulting page.
void page_in(uint32_t address) {
  const uint32_t page = address & ~0xFFFu;
  const uint32_t frame = g_next_frame;
  g_next_frame += 4096;
  std::memset(dm340::sdram_ptr(frame, 4096), pattern(page), 4096);
  *l2_entry(page) = frame | g_ap_for_new_pages | 0xC | 2;
  cp15_maintain(CacheOp::kInvalidateTlbs);
}

void data_abort_vector() {
  const Abort a{cp15_read(Cp15Reg::kFaultAddress), cp15_read(Cp15Reg::kDataFaultStatus),
                cpsr() & kModeMask, mmu_abort_return_address()};
  g_aborts.push_back(a);
  if (g_on_abort) g_on_abort(a);
  else page_in(a.address);
}

class MmuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cpu_reset();
    VectorHandler handlers[8] = {};
    handlers[kDataAbort] = &data_abort_vector;
    install_vector_table(handlers);
    // Coarse tables over the 44 sections of the window, every page absent.
    std::memset(word(kL1), 0, 0x4000);
    for (uint32_t s = 0; s < 44; ++s) {
      std::memset(word(kL2 + s * 1024), 0, 1024);
      *l1_entry(kWindow + (s << 20)) = (kL2 + s * 1024) | 0x11;
    }
    cp15_write(Cp15Reg::kTranslationTableBase, kL1);
    cp15_write(Cp15Reg::kDomainAccess, 0x55555555);  // every domain a client
    cp15_write(Cp15Reg::kControl, cp15_read(Cp15Reg::kControl) | kControlMmu);
    g_aborts.clear();
    g_on_abort = nullptr;
    g_next_frame = kFrames;
    g_ap_for_new_pages = kApReadWrite;
    mmu_attach();
  }
  void TearDown() override {
    mmu_detach();
    cpu_reset();
  }

  static volatile uint8_t* at(uint32_t va) { return U32_TO_PTR(volatile uint8_t*, va); }
};

TEST_F(MmuTest, FirstTouchIsATranslationAbortAndTheAccessIsMadeAgain) {
  const uint32_t va = kWindow + 0x3004;
  EXPECT_EQ(*at(va), pattern(kWindow + 0x3000));
  ASSERT_EQ(g_aborts.size(), 1u);
  EXPECT_EQ(g_aborts[0].address, va);
  EXPECT_EQ(g_aborts[0].status, 7u) << "translation fault of a page, domain 0";
  EXPECT_EQ(g_aborts[0].mode, uint32_t{kAbort}) << "taken in abort mode";
  EXPECT_NE(g_aborts[0].return_address, 0u) << "the access was made by code below 4 GB";

  // Mapped now: the rest of the page, read or written, costs nothing.
  *at(va + 100) = 42;
  EXPECT_EQ(*at(va + 100), 42);
  EXPECT_EQ(g_aborts.size(), 1u);
  // Its neighbour is still absent.
  EXPECT_EQ(*at(va + 4096), pattern(kWindow + 0x4000));
  EXPECT_EQ(g_aborts.size(), 2u);
}

TEST_F(MmuTest, TheWindowShowsTheFrameTheTablesName) {
  const uint32_t page = kWindow + 0x10000;
  EXPECT_EQ(*at(page), pattern(page));
  const uint32_t first = *l2_entry(page) & ~0xFFFu;
  // Written through the window, seen in the frame: the page is the frame, not a copy.
  *at(page + 8) = 0x5A;
  EXPECT_EQ(*dm340::sdram_ptr(first + 8, 1), 0x5A);

  // Another frame under the same page, as an eviction does: visible after the invalidation.
  std::memset(dm340::sdram_ptr(kFrames + 0x100000, 4096), 0xC3, 4096);
  *l2_entry(page) = (kFrames + 0x100000) | kApReadWrite | 2;
  cp15_maintain(CacheOp::kInvalidateTlbs);
  EXPECT_EQ(*at(page), 0xC3);

  // An entry cleared (the page thrown out) faults again on the next touch.
  *l2_entry(page) = 0;
  cp15_maintain(CacheOp::kInvalidateTlbEntry, page);
  EXPECT_EQ(*at(page), pattern(page));
  EXPECT_EQ(g_aborts.size(), 2u);
}

// Bits of FSR: status in 3..0, domain in 7..4.
TEST_F(MmuTest, FaultStatusFollowsWhatTheTablesSay) {
  struct Case {
    const char* name;
    std::function<void(uint32_t va)> arrange;
    bool write;
    uint32_t status;
  };
  const Case cases[] = {
      {"absent page", [](uint32_t) {}, false, 7},
      {"absent section", [](uint32_t va) { *l1_entry(va) = 0; }, false, 5},
      {"page with no access", [](uint32_t va) { *l2_entry(va) = kFrames | kApNone | 2; }, false,
       15},
      {"user write to a read-only page",
       [](uint32_t va) { *l2_entry(va) = kFrames | kApUserRead | 2; }, true, 15},
      {"domain with no access",
       [](uint32_t va) {
         *l1_entry(va) = (*l1_entry(va) & ~0x1E0u) | (3u << 5);  // domain 3
         *l2_entry(va) = kFrames | kApReadWrite | 2;
         cp15_write(Cp15Reg::kDomainAccess, 0x55555515);          // domain 3: no access
       },
       false, 0x30 | 11},
      {"entry naming no RAM", [](uint32_t va) { *l2_entry(va) = 0x60000000 | kApReadWrite | 2; },
       false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const uint32_t va = kWindow + 0x205000 + 0x10;
    c.arrange(va);
    cp15_maintain(CacheOp::kInvalidateTlbs);
    set_mode(kUser);
    // The routine makes the page plainly accessible, so that the retry goes through.
    g_on_abort = [](const Abort& a) {
      *l1_entry(a.address) = (kL2 + ((a.address - kWindow) >> 20) * 1024) | 0x11;
      cp15_write(Cp15Reg::kDomainAccess, 0x55555555);
      *l2_entry(a.address) = kFrames | kApReadWrite | 2;
      cp15_maintain(CacheOp::kInvalidateTlbs);
    };
    if (c.write) *at(va) = 1;
    else (void)*at(va);
    ASSERT_EQ(g_aborts.size(), 1u);
    EXPECT_EQ(g_aborts[0].status, c.status);
    EXPECT_EQ(g_aborts[0].address, va);
  }
}

TEST_F(MmuTest, ReadOnlyPagesAreWritableOnlyWhilePrivileged) {
  const uint32_t page = kWindow + 0x7000;
  g_ap_for_new_pages = kApUserRead;
  set_mode(kUser);
  EXPECT_EQ(*at(page), pattern(page));  // user code may read it
  ASSERT_EQ(g_aborts.size(), 1u);

  // Privileged code may write it: no abort; the right is granted on demand, at one fault at
  // most (none where the host's protection keys give it with the mode).
  set_mode(kSupervisor);
  const uint64_t refills = mmu_counters().refills;
  *at(page) = 9;
  EXPECT_EQ(g_aborts.size(), 1u);
  EXPECT_LE(mmu_counters().refills, refills + 1);
  EXPECT_EQ(*at(page), 9);

  // Back in user mode the right is gone again.
  set_mode(kUser);
  g_on_abort = [](const Abort& a) {
    // The firmware would panic; here the page is made writable for everyone.
    *l2_entry(a.address) = (*l2_entry(a.address) & ~0xFF0u) | kApReadWrite;
    cp15_maintain(CacheOp::kInvalidateTlbs);
  };
  *at(page + 1) = 10;
  ASSERT_EQ(g_aborts.size(), 2u);
  EXPECT_EQ(g_aborts[1].status, 15u);
  EXPECT_EQ(*at(page + 1), 10);
}

// Many round trips between user and privileged code, and interrupt code's manager domains in
// between: each access gets exactly what the mode and the domains give at that moment, on a
// read-only page and a privileged-only one side by side.
TEST_F(MmuTest, RightsFollowEveryRoundTrip) {
  const uint32_t shared = kWindow + 0x11000, kernel_only = kWindow + 0x12000;
  g_ap_for_new_pages = kApUserRead;
  (void)*at(shared);
  g_ap_for_new_pages = 0x550;  // AP 1: privileged read/write, nothing for user code
  (void)*at(kernel_only);
  ASSERT_EQ(g_aborts.size(), 2u);
  // Each refusal gives user code the page for that one access, then takes it back.
  g_on_abort = [](const Abort& a) {
    const uint32_t entry = *l2_entry(a.address);
    *l2_entry(a.address) = (entry & ~0xFF0u) | kApReadWrite;
    cp15_maintain(CacheOp::kInvalidateTlbs);
  };
  for (int round = 0; round < 20; ++round) {
    set_mode(kSupervisor);
    *at(shared + 4) = static_cast<uint8_t>(round);
    *at(kernel_only + 4) = static_cast<uint8_t>(round + 1);
    set_mode(kUser);
    cp15_write(Cp15Reg::kDomainAccess, 0xFFFFFFFF);  // an interrupt in user code
    *at(kernel_only + 8) = static_cast<uint8_t>(round);
    cp15_write(Cp15Reg::kDomainAccess, 0x55555555);
    const size_t before = g_aborts.size();
    EXPECT_EQ(*at(shared + 4), round) << "user code still reads it";
    EXPECT_EQ(g_aborts.size(), before);
    *at(shared + 5) = 1;
    ASSERT_EQ(g_aborts.size(), before + 1) << round;
    EXPECT_EQ(g_aborts.back().status, 15u);
    EXPECT_EQ(*at(kernel_only + 4), round + 1);  // reads through the abort that opens it
    ASSERT_EQ(g_aborts.size(), before + 2) << round;
    EXPECT_EQ(g_aborts.back().status, 15u);
    *l2_entry(shared) = (*l2_entry(shared) & ~0xFF0u) | kApUserRead;
    *l2_entry(kernel_only) = (*l2_entry(kernel_only) & ~0xFF0u) | 0x550;
    cp15_maintain(CacheOp::kInvalidateTlbs);
  }
}

TEST_F(MmuTest, ManagerDomainsAreNotChecked) {
  const uint32_t page = kWindow + 0x9000;
  g_ap_for_new_pages = kApUserRead;
  set_mode(kUser);
  (void)*at(page);
  // Interrupt code runs with every domain a manager.
  cp15_write(Cp15Reg::kDomainAccess, 0xFFFFFFFF);
  *at(page) = 1;
  EXPECT_EQ(g_aborts.size(), 1u);
  // Client again: the write faults.
  cp15_write(Cp15Reg::kDomainAccess, 0x55555555);
  g_on_abort = [](const Abort&) { cp15_write(Cp15Reg::kDomainAccess, 0xFFFFFFFF); };
  *at(page) = 2;
  ASSERT_EQ(g_aborts.size(), 2u);
  EXPECT_EQ(g_aborts[1].status, 15u);
}

// The kernel's bookkeeping in control blocks that user code may only read: written through
// the frame, it never faults and never widens what the window grants.
TEST_F(MmuTest, TheKernelViewOfAMappedPageIsItsFrame) {
  const uint32_t page = kWindow + 0xA000;
  g_ap_for_new_pages = kApUserRead;
  set_mode(kUser);
  (void)*at(page);
  ASSERT_EQ(g_aborts.size(), 1u);
  auto* view = static_cast<volatile uint8_t*>(mmu_kernel_view(U32_TO_PTR(void*, page + 8), 4));
  EXPECT_EQ(PTR_TO_U32(const_cast<uint8_t*>(view)), (*l2_entry(page) & ~0xFFFu) + 8);
  view[0] = 0x42;
  EXPECT_EQ(*at(page + 8), 0x42) << "the same bytes the window shows";
  EXPECT_EQ(g_aborts.size(), 1u);
  const uint64_t refills = mmu_counters().refills;
  (void)*at(page + 8);
  EXPECT_EQ(mmu_counters().refills, refills) << "nothing was granted on the way";

  // No frame to write through: an absent page, a range across two pages, outside the window.
  void* absent = U32_TO_PTR(void*, kWindow + 0xB000);
  void* across = U32_TO_PTR(void*, page + 4094);
  void* outside = U32_TO_PTR(void*, 0x03000000);
  EXPECT_EQ(mmu_kernel_view(absent, 4), absent);
  EXPECT_EQ(mmu_kernel_view(across, 4), across);
  EXPECT_EQ(mmu_kernel_view(outside, 4), outside);
}

TEST_F(MmuTest, SectionEntriesMapAMegabyteAtOnce) {
  const uint32_t va = kWindow + 0x00300000;
  *l1_entry(va) = 0x03E00000 | (3u << 10) | 2;  // AP 3, domain 0, 1 MB of SDRAM
  cp15_maintain(CacheOp::kInvalidateTlbs);
  *dm340::sdram_ptr(0x03E00000 + 0x12345, 1) = 0x77;
  EXPECT_EQ(*at(va + 0x12345), 0x77);
  *at(va + 0xFFFFF) = 0x66;
  EXPECT_EQ(*dm340::sdram_ptr(0x03E00000 + 0xFFFFF, 1), 0x66);
  EXPECT_TRUE(g_aborts.empty());
}

// Library code (memcpy, memmove) takes the aborts in the middle of its own loops: they resume
// where they stopped, with their vector registers intact.
TEST_F(MmuTest, CopiesThroughTheWindowFaultPageByPage) {
  std::vector<uint8_t> out(5 * 4096 + 100);
  const uint32_t from = kWindow + 0x40000 - 50;
  std::memcpy(out.data(), U32_TO_PTR(const void*, from), out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t page = (from + static_cast<uint32_t>(i)) & ~0xFFFu;
    ASSERT_EQ(out[i], pattern(page)) << i;
  }
  EXPECT_EQ(g_aborts.size(), 7u);

  // An overlapping copy backwards inside the window, over pages not yet present.
  void* dst = U32_TO_PTR(void*, kWindow + 0x80000 + 3000);
  std::memmove(dst, U32_TO_PTR(void*, kWindow + 0x80000), 3 * 4096);
  EXPECT_EQ(*at(kWindow + 0x80000 + 3000 + 3 * 4096 - 1), pattern(kWindow + 0x82000));
  EXPECT_EQ(*at(kWindow + 0x80000 + 3000), pattern(kWindow + 0x80000));
}

// The abort routine may itself touch absent pages: aborts nest on the same thread.
TEST_F(MmuTest, AbortsNest) {
  const uint32_t outer = kWindow + 0x50000, inner = kWindow + 0x60000;
  g_nest_once = true;
  g_on_abort = [&](const Abort& a) {
    if (a.address == outer && g_nest_once) {
      g_nest_once = false;
      g_inner_value = *at(inner);  // aborts again, inside this abort
    }
    page_in(a.address);
  };
  EXPECT_EQ(*at(outer), pattern(outer));
  EXPECT_EQ(g_inner_value, pattern(inner));
  ASSERT_EQ(g_aborts.size(), 2u);
  EXPECT_EQ(g_aborts[1].address, inner);
}

// The interrupted code may hold anything in any register: the trampoline saves and restores
// the general registers, the flags (direction flag included) and the vector state, while the
// abort routine clobbers them freely.
TEST_F(MmuTest, TheInterruptedCodeKeepsEveryRegister) {
  if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "no AVX on this host";
  g_on_abort = [](const Abort& a) {
    static uint8_t scratch[3][16384];
    std::memcpy(scratch[0], scratch[1], sizeof scratch[0]);  // vector registers
    std::memmove(scratch[2] + 1, scratch[2], sizeof scratch[2] - 1);
    volatile double x = 1.25;
    x = x * 3.5 + 2;
    asm volatile("vpcmpeqd %%ymm3, %%ymm3, %%ymm3\n vpxor %%ymm12, %%ymm12, %%ymm12\n vzeroupper"
                 ::: "xmm3", "xmm12");
    page_in(a.address);
  };
  struct Frame {
    uint64_t in[14];    // rax rbx rcx rdx rsi rdi r8 r9 r10 r11 r12 r13 r14 rbp
    uint64_t out[14];
    uint64_t flags;
    uint64_t address;
    alignas(32) uint64_t ymm_in[8];
    alignas(32) uint64_t ymm_out[8];
  } f{};
  for (int i = 0; i < 14; ++i) f.in[i] = 0x0101010101010101ull * static_cast<uint64_t>(i + 1);
  for (int i = 0; i < 8; ++i) f.ymm_in[i] = 0xABCDEF0012345600ull + static_cast<uint64_t>(i);
  f.address = kWindow + 0x90000;
  Frame* fp = &f;
  static_assert(offsetof(Frame, out) == 112 && offsetof(Frame, flags) == 224 &&
                offsetof(Frame, address) == 232 && offsetof(Frame, ymm_in) == 256 &&
                offsetof(Frame, ymm_out) == 320);
  asm volatile(
      "pushq %%rbp\n"
      "pushq %%rbx\n"
      "pushq %[f]\n"
      "movq %[f], %%rbp\n"
      "vmovdqu 256(%%rbp), %%ymm3\n"
      "vmovdqu 288(%%rbp), %%ymm12\n"
      "movq 232(%%rbp), %%r15\n"
      "movq 0(%%rbp), %%rax\n  movq 8(%%rbp), %%rbx\n  movq 16(%%rbp), %%rcx\n"
      "movq 24(%%rbp), %%rdx\n movq 32(%%rbp), %%rsi\n movq 40(%%rbp), %%rdi\n"
      "movq 48(%%rbp), %%r8\n  movq 56(%%rbp), %%r9\n  movq 64(%%rbp), %%r10\n"
      "movq 72(%%rbp), %%r11\n movq 80(%%rbp), %%r12\n movq 88(%%rbp), %%r13\n"
      "movq 96(%%rbp), %%r14\n movq 104(%%rbp), %%rbp\n"
      "std\n"
      "stc\n"
      "movb (%%r15), %%r15b\n"  // the faulting access; it changes no flag
      "pushfq\n"
      "cld\n"
      "pushq %%rbp\n"
      "movq 16(%%rsp), %%rbp\n"
      "movq %%rax, 112(%%rbp)\n movq %%rbx, 120(%%rbp)\n movq %%rcx, 128(%%rbp)\n"
      "movq %%rdx, 136(%%rbp)\n movq %%rsi, 144(%%rbp)\n movq %%rdi, 152(%%rbp)\n"
      "movq %%r8, 160(%%rbp)\n  movq %%r9, 168(%%rbp)\n  movq %%r10, 176(%%rbp)\n"
      "movq %%r11, 184(%%rbp)\n movq %%r12, 192(%%rbp)\n movq %%r13, 200(%%rbp)\n"
      "movq %%r14, 208(%%rbp)\n"
      "popq %%rax\n movq %%rax, 216(%%rbp)\n"
      "popq %%rax\n movq %%rax, 224(%%rbp)\n"
      "vmovdqu %%ymm3, 320(%%rbp)\n"
      "vmovdqu %%ymm12, 352(%%rbp)\n"
      "vzeroupper\n"
      "addq $8, %%rsp\n"
      "popq %%rbx\n"
      "popq %%rbp\n"
      :
      : [f] "r"(fp)
      : "rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15",
        "memory", "cc", "xmm3", "xmm12");
  ASSERT_EQ(g_aborts.size(), 1u) << "the access did fault";
  const char* names[14] = {"rax", "rbx", "rcx", "rdx", "rsi", "rdi", "r8",
                           "r9",  "r10", "r11", "r12", "r13", "r14", "rbp"};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(f.out[i], f.in[i]) << names[i];
  EXPECT_EQ(f.flags & 1, 1u) << "carry flag";
  EXPECT_EQ((f.flags >> 10) & 1, 1u) << "direction flag";
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.ymm_out[i], f.ymm_in[i]) << "ymm word " << i;
}

// Memory the system keeps from user code outside the window: its host protection follows the
// tables by processor mode, and the other bus masters' view is never guarded.
TEST_F(MmuTest, GuardedMemoryIsRefusedToUserCodeAsTheTablesSay) {
  constexpr uint32_t kShared = 0x03C00000;
  std::memset(word(kL2 + 44 * 1024), 0, 1024);
  *l1_entry(kShared) = (kL2 + 44 * 1024) | 0x11;
  *l2_entry(kShared) = kShared | kApUserRead | 2;
  *l2_entry(kShared + 0x1000) = (kShared + 0x1000) | kApReadWrite | 2;
  cp15_maintain(CacheOp::kInvalidateTlbs);
  mmu_guard(kShared, 0x3000);  // the third page has no entry: not the guard's to refuse
  auto half = [](uint32_t a) { return U32_TO_PTR(volatile uint16_t*, a); };

  set_mode(kUser);
  *half(kShared + 0x1000) = 1;
  *half(kShared + 0x2000) = 2;
  *reinterpret_cast<uint16_t*>(dm340::sdram_bus_ptr(kShared, 2)) = 0x1234;
  EXPECT_EQ(*half(kShared), 0x1234) << "read by user code, written through the bus view";
  EXPECT_TRUE(g_aborts.empty());

  // Privileged code writes without an abort; back in user mode the right is gone.
  set_mode(kSupervisor);
  *half(kShared + 2) = 7;
  set_mode(kUser);
  g_on_abort = [](const Abort& a) {
    // The firmware would panic; here the page is opened to everyone and the store goes through.
    *l2_entry(a.address) = (a.address & ~0xFFFu) | kApReadWrite | 2;
    cp15_maintain(CacheOp::kInvalidateTlbs);
  };
  *half(kShared + 0x10) = 0x9216;
  ASSERT_EQ(g_aborts.size(), 1u);
  EXPECT_EQ(g_aborts[0].address, kShared + 0x10);
  EXPECT_EQ(g_aborts[0].status, 15u) << "permission fault of a page, domain 0";
  EXPECT_EQ(g_aborts[0].mode, uint32_t{kAbort});
  EXPECT_NE(g_aborts[0].return_address, 0u);
  EXPECT_EQ(*half(kShared + 0x10), 0x9216);
  EXPECT_EQ(*half(kShared + 2), 7);
}

// The vector page and code addresses hold nothing the host can reach: a refused access there
// is the core's abort all the same, and the firmware's routine does not return from it.
sigjmp_buf g_escape;
std::vector<Abort> g_prefetches;

void prefetch_abort_vector() {
  g_prefetches.push_back({cp15_read(Cp15Reg::kFaultAddress),
                          cp15_read(Cp15Reg::kInstructionFaultStatus), cpsr() & kModeMask,
                          mmu_abort_return_address()});
  siglongjmp(g_escape, 1);
}

// A 16-bit store to any address, 0 included: the undefined-behaviour checker must not take the
// store to the vector page for a bug.
__attribute__((no_sanitize("null"))) void StoreHalf(uint32_t address, uint16_t value) {
  *U32_TO_PTR(volatile uint16_t*, address) = value;
}

TEST_F(MmuTest, RefusedAccessesTheHostCannotMakeAreAbortsToo) {
  VectorHandler handlers[8] = {};
  handlers[kDataAbort] = &data_abort_vector;
  handlers[kPrefetchAbort] = &prefetch_abort_vector;
  install_vector_table(handlers);
  std::memset(word(kL2 + 45 * 1024), 0, 1024);
  *l1_entry(0) = (kL2 + 45 * 1024) | 0x11;
  *l2_entry(0) = kApUserRead | 2;  // the vector page: read-only to user code
  cp15_maintain(CacheOp::kInvalidateTlbs);
  g_prefetches.clear();
  g_on_abort = [](const Abort&) { siglongjmp(g_escape, 1); };
  uint32_t address = 0;
  asm volatile("" : "+r"(address));  // a plain null would let the compiler drop the store

  set_mode(kUser);
  if (sigsetjmp(g_escape, 1) == 0) StoreHalf(address, 0x9216);
  ASSERT_EQ(g_aborts.size(), 1u);
  EXPECT_EQ(g_aborts[0].address, 0u);
  EXPECT_EQ(g_aborts[0].status, 15u);

  // A call into a section the tables leave unmapped.
  set_mode(kUser);
  address = 0x70000000;
  asm volatile("" : "+r"(address));
  if (sigsetjmp(g_escape, 1) == 0) U32_TO_PTR(void (*)(), address)();
  ASSERT_EQ(g_prefetches.size(), 1u);
  EXPECT_EQ(g_prefetches[0].address, 0x70000000u);
  EXPECT_EQ(g_prefetches[0].status, 5u) << "translation fault of a section";
  EXPECT_EQ(g_prefetches[0].mode, uint32_t{kAbort});
  EXPECT_EQ(g_prefetches[0].return_address, 0u) << "no instruction to show";
  EXPECT_EQ(g_aborts.size(), 1u);
  mmu_set_abort_return_address(0);
  set_mode(kSupervisor);
}

// A fault anywhere else is none of the model's business: the process dies of it as before.
TEST_F(MmuTest, FaultsOutsideTheWindowAreNotAborts) {
  EXPECT_EXIT((void)*at(kWindow + 0x02C00000), ::testing::KilledBySignal(SIGSEGV), "");
  EXPECT_EXIT((void)*at(kWindow - 1), ::testing::KilledBySignal(SIGSEGV), "");
}

}  // namespace
