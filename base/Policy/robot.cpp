// The self-test robot and the policy task that runs it every 100 ticks at the lowest priority
// of the task table, so that it costs nothing while anything else has work.

#include "Policy/robot.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "base/smart_memory.h"
#include "base/smart_ptr.h"
#include "base/task_entries.h"
#include "platform/arm926/iram.h"

namespace {

// Assertions of this file report the path and lines the fault reports have always named.
constexpr const char* kSource = "Policy\\src\\robot";
constexpr int kLineArmVector = 92;
constexpr int kLineHeap = 133;
constexpr int kLineMMU = 160;
constexpr int kLineSleepCode = 176;
constexpr int kLineStack = 210;
constexpr int kLineDelayedPanic = 229;

constexpr UNSIGNED kMaxTasks = 256;
constexpr UNSIGNED kPeriod = 100;  // ticks between runs, and the canary's time away

// Tasks whose stacks lie in this SDRAM range are not checked against their own stack.
constexpr UINT32 kFreeStackStart = 0x2200000;
constexpr UINT32 kFreeStackEnd = 0x3900000;

UINT32* NewCanary() {
  UINT32* block = new UINT32[CRobot::kHeapWords];
  for (UINT32 i = 0; i < CRobot::kHeapWords; ++i) block[i] = CRobot::HEAP_MAGIC;
  return block;
}

const UINT32* Level1Table() { return U32_TO_PTR(const UINT32*, KTT_Level_1); }

}  // namespace

CRobot* TheRobotPtr = nullptr;

CRobot::CRobot() : m_bError(false) { std::memset(m_FName, 0, sizeof m_FName); }

CRobot::~CRobot() {
  if (TheRobotPtr == this) TheRobotPtr = nullptr;
  delete[] m_Heap;
}

void CRobot::Init() {
  std::memcpy(m_ArmVector, IRAM_PTR(0), sizeof m_ArmVector);
  m_Heap = NewCanary();
  std::memcpy(m_MMU, Level1Table(), sizeof m_MMU);
  std::memcpy(m_SleepCode, IRAM_PTR(kSleepCodeAddress), sizeof m_SleepCode);
  TheRobotPtr = this;
}

// Called from any task without a lock: the first report since the last run is the one the
// delayed panic names, later ones are dropped until it has been reported.
void CRobot::SetErrorPos(const char* file, UINT32 line, INT32 code) {
  if (m_bError) return;
  std::strncpy(m_FName, file != nullptr ? file : "", sizeof m_FName - 1);
  m_FName[sizeof m_FName - 1] = '\0';
  m_Line = line;
  m_ecode = code;
  m_bError = true;
}

void CRobot::Run() {
  TestArmVectorTable();
  TestStack();
  TestSystemHeap();
  TestMMUTable();
  TestIRAM();
  TestPanicReport();
}

void CRobot::TestArmVectorTable() {
  const UINT8* vectors = static_cast<const UINT8*>(IRAM_PTR(0));
  for (UINT32 i = 0; i < kArmVectorBytes; ++i) {
    if (vectors[i] == m_ArmVector[i]) continue;
    DBG_LINE(KERROR, "[ROBOT] ERROR :: Arm vertor table collapsed(0x%X)", i);
    AssertCStub(kSource, kLineArmVector);
    return;
  }
}

// A task's stack pointer must lie in its stack, above its lowest byte (a full descending stack
// that reached its start has already overrun it). Tasks whose stacks the media buffer area
// holds are only known to be in that area.
void CRobot::TestStack() {
  const OPTION old = NU_Change_Preemption(NU_NO_PREEMPT);
  NU_TASK* tasks[kMaxTasks];
  const UNSIGNED n = NU_Task_Pointers(tasks, kMaxTasks);
  for (UNSIGNED i = 0; i < n; ++i) {
    const NU_TASK* task = tasks[i];
    const UINT32 start = PTR_TO_U32(task->tc_stack_start);
    const UINT32 end = start + task->tc_stack_size;
    const UINT32 sp = PTR_TO_U32(task->tc_stack_pointer);
    if ((start < sp && sp <= end) || (kFreeStackStart <= sp && sp < kFreeStackEnd)) continue;
    char name[33] = {};
    std::strncpy(name, task->tc_name, NU_MAX_NAME);
    NU_Change_Preemption(old);
    if (DBG_ON(KERROR)) {
      sprintln("[ROBOT] ERROR :: Invalid Stack Pointer [Start:%X End:%X Ptr:%X] ", start, end, sp);
      sprintln("[ROBOT] Task : %s", name);
    }
    AssertCStub(kSource, kLineStack);
    return;
  }
  NU_Change_Preemption(old);
}

// The canary is given back and a new one taken after a pause, so that over time it sits in
// blocks other tasks used before: a write through a stale pointer shows up here.
void CRobot::TestSystemHeap() {
  for (UINT32 i = 0; i < kHeapWords; ++i) {
    if (m_Heap[i] == HEAP_MAGIC) continue;
    DBG_LINE(KERROR, "[ROBOT] ERROR :: Heap collapsed ");
    AssertCStub(kSource, kLineHeap);
    break;
  }
  delete[] m_Heap;
  m_Heap = nullptr;
  NU_Sleep(kPeriod);
  m_Heap = NewCanary();
}

void CRobot::TestMMUTable() {
  const UINT32* table = Level1Table();
  for (UINT32 i = 0; i < kMMUEntries; ++i) {
    if (table[i] == m_MMU[i]) continue;
    DBG_LINE(KERROR, "[ROBOT] ERROR :: MMU L1 table collapsed(offset:0x%X)", i * 4);
    AssertCStub(kSource, kLineMMU);
    return;
  }
}

void CRobot::TestIRAM() {
  const UINT8* code = static_cast<const UINT8*>(IRAM_PTR(kSleepCodeAddress));
  for (UINT32 i = 0; i < kSleepCodeBytes; ++i) {
    if (code[i] == m_SleepCode[i]) continue;
    DBG_LINE(KERROR, "[ROBOT] ERROR :: Sleep-code collapsed(0x%X)", kSleepCodeAddress + i);
    AssertCStub(kSource, kLineSleepCode);
    return;
  }
}

void CRobot::TestPanicReport() {
  if (!m_bError) return;
  DBG_LINE(KERROR, "[ROBOT] ERROR :: Delayed panic  [FName:%s Line:%d ecode:%d] ", m_FName,
           static_cast<int>(m_Line), static_cast<int>(m_ecode));
  m_bError = false;
  AssertCStub(kSource, kLineDelayedPanic);
}

VOID Policy_Task(UNSIGNED, VOID*) {
  SmartPtr<CRobot> robot = new CRobot;
  robot->Init();
  for (;;) {
    robot->Run();
    NU_Sleep(kPeriod);
  }
}
