// The self-test robot: a run-time integrity checker for what must never change while the phone
// runs. It keeps copies of the exception vectors, the first-level MMU table and the sleep code
// in internal RAM, and a canary block on the heap, and compares them at every run; it also
// checks that every task's stack pointer lies in its stack, and turns the first non-fatal error
// report since its last run into a panic of its own, so that a soft error leaves a record.
//
// It runs in the policy task "T_POLICY", which start-up does not create; until it runs there is
// no robot and soft error reports are dropped.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

class CRobot {
 public:
  static constexpr UINT32 HEAP_MAGIC = 22426;
  static constexpr UINT32 kArmVectorBytes = 40;    // the eight vectors and two of their literals
  static constexpr UINT32 kHeapWords = 10;
  static constexpr UINT32 kMMUEntries = 4096;      // one per 1 MB section
  static constexpr UINT32 kSleepCodeAddress = 0x40;
  static constexpr UINT32 kSleepCodeBytes = 1024;

  CRobot();
  ~CRobot();
  CRobot(const CRobot&) = delete;
  CRobot& operator=(const CRobot&) = delete;

  void Init();  // takes the copies and the canary, and receives soft error reports from now on
  void SetErrorPos(const char* file, UINT32 line, INT32 code);
  void Run();

  void TestArmVectorTable();
  void TestStack();
  void TestSystemHeap();
  void TestMMUTable();
  void TestIRAM();
  void TestPanicReport();

  UINT8 m_ArmVector[kArmVectorBytes];
  UINT32* m_Heap = nullptr;
  UINT32 m_MMU[kMMUEntries];
  UINT8 m_SleepCode[kSleepCodeBytes];
  bool m_bError;
  char m_FName[1024];
  UINT32 m_Line = 0;
  INT32 m_ecode = 0;
};

extern CRobot* TheRobotPtr;
