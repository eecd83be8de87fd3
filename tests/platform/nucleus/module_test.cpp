// The module extension: memory regions build flat small-page translation entries with the
// access and cache bits of their options; aborts reach the module's exception handler and then
// the fault-return hook in the faulting task; supervisor mode nests; fatal errors reach the
// installed hook.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/arm926/cpu.h"
#include "platform/arm926/mmu.h"
#include "platform/nucleus/nucleus.h"
#include "platform/nucleus/testing/kernel_test.h"
#include "platform/port/addr.h"

namespace {

using nucleus::testing::KernelTest;

CHAR* name(const char* n) { return const_cast<CHAR*>(n); }

uint32_t l1_entry(uint32_t addr) { return U32_TO_PTR(uint32_t*, KTT_LEVEL_1)[addr >> 20]; }
uint32_t l2_entry(uint32_t addr) {
  const uint32_t l1 = l1_entry(addr);
  return U32_TO_PTR(uint32_t*, l1 & ~0x3FFu)[(addr >> 12) & 0xFF];
}

class ModuleTest : public KernelTest {};

TEST_F(ModuleTest, RegionsBuildSmallPageEntriesFromTheirOptions) {
  struct Case {
    const char* name;
    uint32_t start, size;
    UNSIGNED options;
    uint32_t bits;  // access and cache bits of every page's entry
  };
  const Case cases[] = {
      {"modem window, uncached", 0x03C00000, 0x100000, 0xC3, 0xFF0 | 0x2},
      {"frame buffer, cached", 0x00A90000, 0x33000, 3, 0xFF0 | 0xC | 0x2},
      {"read and execute only", 0x02400000, 0x2000, NU_MEM_READ | NU_MEM_EXEC, 0xAA0 | 0xC | 0x2},
      {"write-through", 0x02500000, 0x1000, 3 | NU_MEM_WRITETHROUGH, 0xFF0 | 0x8 | 0x2},
      {"internal RAM at address 0", 0x00000000, 0x10000, 0xC7, 0xFF0 | 0x2},
  };
  RunInTask([&] {
    NU_MODULE* module = NU_Current_Module();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      NU_MEMORY_REGION r{};
      ASSERT_EQ(NU_Create_Memory_Region(&r, name("MEM"), U32_TO_PTR(VOID*, c.start), c.size,
                                        c.options), NU_SUCCESS);
      EXPECT_EQ(r.mr_start_address, c.start);
      EXPECT_EQ(r.mr_size, c.size);
      ASSERT_EQ(NU_Attach_Memory_Region(module, &r), NU_SUCCESS);
      EXPECT_EQ(l1_entry(c.start) & 3, 1u) << "a coarse table";
      for (uint32_t a : {c.start, c.start + c.size - 4096}) {
        EXPECT_EQ(l2_entry(a), a | c.bits) << std::hex << a;
      }
      EXPECT_EQ(NU_Delete_Memory_Region(&r), NU_INVALID_DELETE) << "still attached";
      ASSERT_EQ(NU_Detach_Memory_Region(module, &r), NU_SUCCESS);
      EXPECT_EQ(l2_entry(c.start), 0u);
      EXPECT_EQ(NU_Delete_Memory_Region(&r), NU_SUCCESS);
    }
    EXPECT_EQ(arm926::cp15_read(arm926::Cp15Reg::kTranslationTableBase), KTT_LEVEL_1);
  });
}

TEST_F(ModuleTest, UnalignedRegionsAreRefused) {
  RunInTask([&] {
    NU_MEMORY_REGION r{};
    EXPECT_EQ(NU_Create_Memory_Region(&r, name("MEM"), U32_TO_PTR(VOID*, 0x1000800), 0x1000, 3),
              NU_INVALID_REGION);
    EXPECT_EQ(NU_Create_Memory_Region(&r, name("MEM"), U32_TO_PTR(VOID*, 0x1000000), 0x1800, 3),
              NU_INVALID_REGION);
    EXPECT_EQ(NU_Create_Memory_Region(&r, name("MEM"), U32_TO_PTR(VOID*, 0x1000000), 0, 3),
              NU_INVALID_REGION);
    // 84-byte region records carry their name like the other objects.
    CHAR label[] = {'M', 'E', 'M', 2, 0};
    ASSERT_EQ(NU_Create_Memory_Region(&r, label, U32_TO_PTR(VOID*, 0x1000000), 0x1000, 3),
              NU_SUCCESS);
    EXPECT_EQ(std::memcmp(r.mr_name, label, 5), 0);
  });
}

// An abort: the module's handler names it, then the fault-return hook resolves it in the
// faulting task's own mode and may use the kernel, even wait.
std::vector<UNSIGNED> g_named;
std::vector<UNSIGNED> g_resolved;
uint32_t g_hook_mode;
NU_TASK* g_hook_task;

TEST_F(ModuleTest, AbortsAreNamedThenResolvedInTheFaultingTask) {
  g_named.clear();
  g_resolved.clear();
  NU_TASK* me = nullptr;
  uint32_t mode_after = 0;
  RunInTask([&] {
    me = NU_Current_Task_Pointer();
    NU_EXCEPTION_HANDLER old = reinterpret_cast<NU_EXCEPTION_HANDLER>(1);
    ASSERT_EQ(NU_Register_Exception_Handler(NU_Current_Module(), [](NU_MODULE*, UNSIGNED e) {
      g_named.push_back(e);
      EXPECT_EQ(arm926::mode(), arm926::kAbort);
    }, &old), NU_SUCCESS);
    EXPECT_EQ(old, nullptr);
    NU_Set_Fault_Return_Hook([](UNSIGNED address) {
      g_hook_mode = arm926::mode();
      g_hook_task = NU_Current_Task_Pointer();
      NU_Sleep(2);  // a page-in waits for the flash
      g_resolved.push_back(address);
    });
    const UNSIGNED before = NU_Retrieve_Clock();
    arm926::raise_data_abort(0x50001234, 0x07);  // translation fault of a page
    arm926::raise_prefetch_abort(0x50002000, 0x05);
    mode_after = arm926::mode();
    EXPECT_EQ(NU_Retrieve_Clock() - before, 4u);
  });
  EXPECT_EQ(g_named, (std::vector<UNSIGNED>{7, 5 + 16}));
  EXPECT_EQ(g_resolved, (std::vector<UNSIGNED>{0x50001234, 0x50002000}));
  EXPECT_EQ(g_hook_mode, arm926::kUser);
  EXPECT_EQ(g_hook_task, me);
  EXPECT_EQ(mode_after, arm926::kUser);
}

// An abort handler may sleep while another task takes an abort of its own: each finds the
// address of its own faulting access when it goes on.
TEST_F(ModuleTest, TheAbortReturnAddressBelongsToTheFaultingTask) {
  std::vector<uint32_t> after_sleep;
  RunInTask([&] {
    for (uint32_t pc : {0x10001000u, 0x10002000u}) {
      Spawn("FAULTER", 20, [&after_sleep, pc] {
        arm926::mmu_set_abort_return_address(pc);
        NU_Sleep(2);
        after_sleep.push_back(arm926::mmu_abort_return_address());
        arm926::mmu_set_abort_return_address(0);
      });
    }
    NU_Sleep(5);
  });
  EXPECT_EQ(after_sleep, (std::vector<uint32_t>{0x10001000u, 0x10002000u}));
}

std::vector<NU_TASK*> g_user_mode_hook;
}  // namespace

// The application's hook, replacing the kernel's empty one.
VOID SM_HOOK_UserMode(NU_TASK* thread) { g_user_mode_hook.push_back(thread); }

namespace {

TEST_F(ModuleTest, SupervisorModeNests) {
  g_user_mode_hook.clear();
  std::vector<uint32_t> modes;
  NU_TASK* me = nullptr;
  RunInTask([&] {
    me = NU_Current_Task_Pointer();
    modes.push_back(arm926::mode());
    NU_SUPERVISOR_MODE();
    NU_SUPERVISOR_MODE();
    modes.push_back(arm926::mode());
    NU_USER_MODE();
    modes.push_back(arm926::mode());
    EXPECT_TRUE(NU_IS_SUPERVISOR_MODE());
    NU_Sleep(1);  // the mode belongs to the task across a switch
    modes.push_back(arm926::mode());
    NU_USER_MODE();
    modes.push_back(arm926::mode());
    NU_USER_MODE();  // unbalanced: nothing happens
    EXPECT_EQ(me->tc_su_mode, 0u);
  });
  EXPECT_EQ(modes, (std::vector<uint32_t>{arm926::kUser, arm926::kSupervisor, arm926::kSupervisor,
                                          arm926::kSupervisor, arm926::kUser}));
  EXPECT_EQ(g_user_mode_hook, (std::vector<NU_TASK*>{me}));
}

TEST_F(ModuleTest, SystemErrorsReachTheHookInSupervisorMode) {
  static std::vector<INT> codes;
  static uint32_t mode;
  codes.clear();
  RunInTask([&] {
    NU_Set_System_Error_Hook([](INT code) {
      codes.push_back(code);
      mode = arm926::mode();
    });
    ERC_System_Error(-46);
  });
  EXPECT_EQ(codes, (std::vector<INT>{-46}));
  EXPECT_EQ(ERD_Error_Code, -46);
  EXPECT_EQ(mode, arm926::kSupervisor);
}

// A task in user mode enters the kernel privileged and leaves it in user mode again, as the
// software-interrupt entry does: the kernel writes control blocks that user code may only read.
std::vector<unsigned> g_privilege_changes;
void record_privilege(const arm926::CpuEvent& e, void*) {
  if (e.kind == arm926::CpuEvent::kPrivilegeChange) g_privilege_changes.push_back(e.what);
}

TEST_F(ModuleTest, ServicesRunPrivilegedForAUserModeTask) {
  RunInTask([&] {
    ASSERT_FALSE(arm926::privileged()) << "tasks start in user mode";
    g_privilege_changes.clear();
    const int handle = arm926::cpu_subscribe(&record_privilege, nullptr);
    NU_Relinquish();
    EXPECT_EQ(g_privilege_changes, (std::vector<unsigned>{1, 0}));
    EXPECT_FALSE(arm926::privileged());
    // A task in supervisor mode stays there.
    NU_SUPERVISOR_MODE();
    g_privilege_changes.clear();
    NU_Relinquish();
    EXPECT_TRUE(g_privilege_changes.empty());
    EXPECT_TRUE(arm926::privileged());
    NU_USER_MODE();
    EXPECT_FALSE(arm926::privileged());
    EXPECT_EQ(NU_IS_SUPERVISOR_MODE(), NU_FALSE) << "asking does not change the answer";
    arm926::cpu_unsubscribe(handle);
  });
}

}  // namespace
