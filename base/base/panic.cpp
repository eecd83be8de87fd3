// The panic service: assertion and fault entry points, the panic run and the naming of memory
// faults. The record's own operations are in panic_record.cpp.

#include "base/panic.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "DBGUTL/dbg_port.h"
#include "DBGUTL/dbg_task.h"
#include "DBGUTL/debug.h"
#include "Policy/robot.h"
#include "base/memory_map.h"
#include "base/memory_pool.h"
#include "base/register_save.h"
#include "base/superpage.h"
#include "base/system_label.h"
#include "platform/port/addr.h"

extern "C" char __executable_start;  // the linker's start of this image

namespace {

// The kernel's error-check source, named in the assertion a kernel error turns into.
constexpr const char* kKernelErrorSource = "erc.c";
constexpr int kKernelErrorLine = 154;

// The panic's reset request, the same the serial shell's reboot command sends: IPC_CMD_INFO (1)
// as a 32-bit little-endian word, sub category 11, data byte 1.
constexpr UINT8 kResetRequest[6] = {1, 0, 0, 0, 11, 1};

ReportObserver g_report_observer = nullptr;
PanicHaltRoutine g_halt_routine = nullptr;
PanicHooks g_hooks{};

const char* const kFaultNames[16] = {
    "Verctor Execption",
    "Alignment",
    "Terminal Exception",
    "Alignment",
    "External Abort on Linefetch (Section)",
    "Translation (Section)",
    "External Abort on Linefetch (Page)",
    "Translation (Page)",
    "External Abort on Non-linefetch (Section)",
    "Domain (Section)",
    "External Abort on Non-linefetch (Page)",
    "Domain (Page)",
    "External Abort on Translation (First level)",
    "Permission (Section)",
    "External Abort on Translation (Second level)",
    "Permission (Page)",
};

// The kernel's fatal errors (stack overflow, an interrupt without a routine...) end in the same
// panic as a failed assertion. The kernel has already switched to supervisor mode and stored
// the code in ERD_Error_Code.
void KernelSystemError(INT) {
  if (IsPanicMode()) AssertCStub(kKernelErrorSource, kKernelErrorLine);
}

// The lines already handed to the debug UART leave it before interrupts are masked for good:
// the assertion line is the one a developer at the serial port sees. Only a task can wait,
// and never longer than a full transmit ring takes at 115200 baud.
void LetTheDebugPortFinish() {
  constexpr int kMostTicks = 200;
  if (!bUartInitialized || NU_Current_Task_Pointer() == nullptr) return;
  for (int i = 0; i < kMostTicks && NuSerialPort.tx_buffer_status != NU_BUFFER_EMPTY; ++i) {
    NU_Sleep(1);
  }
  NU_Sleep(1);  // the last character is still on the wire
}

// Stops the phone for good. On the device the panicking task, unpreemptible, loops with
// interrupts masked until the modem side resets the phone, so nothing else ever runs again.
// Here a loop would only stall simulated time: every other task is suspended, the debug port
// finishes its last lines, interrupts are masked, the board is told, and the task suspends
// itself.
[[noreturn]] void Halt() {
  NU_TASK* self = NU_Current_Task_Pointer();
  NU_TASK* tasks[128];
  const UNSIGNED n = NU_Task_Pointers(tasks, 128);
  for (UNSIGNED i = 0; i < n; ++i) {
    if (tasks[i] != self) NU_Suspend_Task(tasks[i]);
  }
  LetTheDebugPortFinish();
  NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  if (g_halt_routine) g_halt_routine();
  for (;;) NU_Suspend_Task(self);
}

bool InRange(uintptr_t p, uintptr_t first, uintptr_t last) { return p >= first && p <= last; }

// Where a stack copy may read: the mode stacks of the board port and, on this host, the
// running context's own stack (a task's locals live there).
struct Region {
  uintptr_t low;
  uintptr_t high;  // one past the end
};

bool RunningStack(Region* out) { return port::running_stack(&out->low, &out->high); }

bool OnRunningStack(uintptr_t p) {
  Region r;
  return RunningStack(&r) && p >= r.low && p < r.high;
}

// Copies the stack from sp upward as far as it lies in a known stack; the rest stays zero. A
// stack pointer the panic cannot trust must not fault the panic itself.
void CopyStack(UINT8* dst, size_t size, UINT32 sp) {
  std::memset(dst, 0, size);
  Region regions[7] = {
      {PTR_TO_U32(INT_System_Stack), PTR_TO_U32(INT_System_Stack) + INT_SYSTEM_STACK_SIZE},
      {PTR_TO_U32(INT_IRQ_Stack), PTR_TO_U32(INT_IRQ_Stack) + INT_IRQ_STACK_SIZE},
      {PTR_TO_U32(INT_FIQ_Stack), PTR_TO_U32(INT_FIQ_Stack) + INT_FIQ_STACK_SIZE},
      {PTR_TO_U32(INT_HISR_Stack), PTR_TO_U32(INT_HISR_Stack) + INT_HISR_STACK_SIZE},
      {PTR_TO_U32(INT_Abort_Stack), PTR_TO_U32(INT_Abort_Stack) + INT_ABORT_STACK_SIZE},
      {PTR_TO_U32(INT_Undef_Stack), PTR_TO_U32(INT_Undef_Stack) + INT_UNDEF_STACK_SIZE},
      {0, 0},
  };
  RunningStack(&regions[6]);
  for (const Region& r : regions) {
    if (sp < r.low || sp >= r.high) continue;
    const size_t n = std::min<size_t>(size, r.high - sp);
    std::memcpy(dst, U32_TO_PTR(const void*, sp), n);
    return;
  }
}

}  // namespace

constinit CPanic ThePanic;
char CPanic::m_AbortName[128] = {};
BOOL gForcePrint = FALSE;

namespace {
// The phone never ends its program; a host process does, and the services torn down at its
// end must not start a panic on a kernel that is already gone. Built after the firmware's
// ordered singletons, so it is torn down before them.
struct DisarmAtExit {
  ~DisarmAtExit() { ThePanic.m_PanicMode = true; }
} gDisarmAtExit;
}  // namespace

// ---- Life cycle ----

void CPanic::Create() {
  m_PanicMode = false;
  m_pPanicMessage = new CMessageHistory(m_PanicBlock.Message, sizeof(m_PanicBlock.Message),
                                        CMessageHistory::A_WRITE);
  m_pPanicMessage->Init();
  NU_Set_System_Error_Hook(&KernelSystemError);
}

// ---- Entering a panic ----

void CPanic::SaveReg(PANIC_REASON) {
  NU_SUPERVISOR_MODE();
  const INT level = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  // From here on assertions, the history's and the libraries' locks stand aside: the panic
  // must get through even when the task that died held one of them.
  m_PanicMode = true;
  gForcePrint = TRUE;
  SaveAllReg();
  SaveStack();
  NU_Control_Interrupts(level);
  NU_Change_Preemption(NU_NO_PREEMPT);
}

void CPanic::SaveStack() {
  const INT_REGISTER_SAVE& s = INT_Register_Save;
  const UINT32 words[37] = {
      s.Reg0, s.Reg1, s.Reg2, s.Reg3, s.Reg4, s.Reg5, s.Reg6, s.Reg7, s.Reg8, s.Reg9,
      s.Reg10, s.Reg11, s.Reg12, s.Reg13, s.Reg14, s.Reg15, s.RegCPSR,
      s.Reg8_Fiq, s.Reg9_Fiq, s.Reg10_Fiq, s.Reg11_Fiq, s.Reg12_Fiq, s.Reg13_Fiq, s.Reg14_Fiq,
      s.RegSPSR_Fiq,
      s.Reg13_Irq, s.Reg14_Irq, s.RegSPSR_Irq,
      s.Reg13_Svc, s.Reg14_Svc, s.RegSPSR_Svc,
      s.Reg13_Und, s.Reg14_Und, s.RegSPSR_Und,
      s.Reg13_Abt, s.Reg14_Abt, s.RegSPSR_Abt,
  };
  std::memcpy(m_PanicBlock.Reg, words, sizeof(words));
  CopyStack(m_PanicBlock.Stack_Usr, sizeof(m_PanicBlock.Stack_Usr), s.Reg13);
  CopyStack(m_PanicBlock.Stack_Fiq, sizeof(m_PanicBlock.Stack_Fiq), s.Reg13_Fiq);
  CopyStack(m_PanicBlock.Stack_Irq, sizeof(m_PanicBlock.Stack_Irq), s.Reg13_Irq);
  CopyStack(m_PanicBlock.Stack_Svc, sizeof(m_PanicBlock.Stack_Svc), s.Reg13_Svc);
  CopyStack(m_PanicBlock.Stack_Und, sizeof(m_PanicBlock.Stack_Und), s.Reg13_Und);
  CopyStack(m_PanicBlock.Stack_Abt, sizeof(m_PanicBlock.Stack_Abt), s.Reg13_Abt);
}

namespace {

// A source file's name as the report gives it: from the top of the source tree, without the
// folder the tree was built in (every file's name carries the same prefix as this one's).
const char* SourceName(const char* file) {
  if (file == nullptr) return "";
  static constexpr char kSelf[] = "base/base/panic.cpp";
  const size_t self = std::strlen(__FILE__);
  const size_t prefix = self >= sizeof(kSelf) - 1 ? self - (sizeof(kSelf) - 1) : 0;
  if (std::strncmp(file, __FILE__, prefix) == 0) return file + prefix;
  return file;
}

}  // namespace

void CPanic::SetAssertInfo(const char* file, UINT32 line) {
  std::strncpy(m_PanicBlock.FName, SourceName(file), sizeof(m_PanicBlock.FName) - 1);
  m_PanicBlock.FName[sizeof(m_PanicBlock.FName) - 1] = 0;
  m_PanicBlock.Line = line;
}

// ---- The panic itself ----

void CPanic::Run(PANIC_REASON reason, PANIC_STATE state, UINT8 code1, UINT8 code2) {
  panic_printf("[PANIC] reason %d state %d\r\n", reason, state);

  dprint("\r\n=========== [Heap Information] ===========\r\n");
  DBG_PrintMemoryInfo(panic_fprintf, FALSE);

  dprint("\r\n=========== [Nucleus Information] ===========\r\n");
  DBG_SaveOsInformation();

  dprint("\r\n=========== [Power Management Information] ===========\r\n");
  if (g_hooks.printPowerInformation != nullptr) g_hooks.printPowerInformation();

  dprint("\r\n=========== [Virtual Memory Information] ===========\r\n");
  PrintVirtualMemoryForPanicMode();

  dprint("\r\n=========== [Label Stack] ===========\r\n");
  __PrintLabel();

  SaveCurrentTime();

  // A panic the modem side reported is its own: it keeps its record and resets the phone
  // itself, so neither a record nor a reset request goes out for it.
  if (state != S_CP) {
    SavePanicCode(reason, state, code1, code2);
    if (g_hooks.sendToModem != nullptr) g_hooks.sendToModem(kResetRequest, sizeof(kResetRequest));
  }
  Halt();
}

// The panic's own progress lines are kept out of the history, whose room is for the lines that
// led up to the panic.
void CPanic::panic_print(const char*) {}

void CPanic::panic_printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(m_LBuffer, sizeof(m_LBuffer), fmt, args);
  va_end(args);
  panic_print(m_LBuffer);
}

void panic_fprintf(void*, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(ThePanic.m_LBuffer, sizeof(ThePanic.m_LBuffer), fmt, args);
  va_end(args);
  if (ThePanic.m_pPanicMessage) ThePanic.m_pPanicMessage->SaveString(ThePanic.m_LBuffer);
}

// ---- Memory faults ----

const char* CPanic::GetAbortName() { return m_AbortName; }

void CPanic::MMUExceptionEntry(NU_MODULE*, UNSIGNED exception) {
  // The kernel adds 16 to the fault status of an instruction fetch.
  const bool fetch = exception >= 16;
  const UNSIGNED status = fetch ? exception - 16 : exception;
  ThePanic.m_MmuFaultNum = status;
  ThePanic.IsPrefetch = fetch;
  const char* name = status < 16 ? kFaultNames[status] : "";
  std::snprintf(m_AbortName, sizeof(m_AbortName), "%s%s", name, fetch ? " EXE" : "");
}

// ---- Entry points ----

BOOL IsPanicMode() { return ThePanic.m_PanicMode ? FALSE : TRUE; }

void AssertCStubState(const char* file, int line, PANIC_STATE state) {
  if (!IsPanicMode()) return;
  ThePanic.SaveReg(R_ASSERT);
  DBG_LINE(KERROR, "ASSERT Error( File:%s, Line:%d)", SourceName(file), line);
  ThePanic.SetAssertInfo(file, static_cast<UINT32>(line));
  ThePanic.Run(R_ASSERT, state, 0, 0);
}

void AssertCStub(const char* file, int line) { AssertCStubState(file, line, S_UNKNOWN); }

void CPPanicStub(const char* file, int line) {
  if (!IsPanicMode()) return;
  ThePanic.SaveReg(R_ASSERT);
  DBG_LINE(KERROR, "CP Panic ( File:%s, Line:%d)", SourceName(file), line);
  ThePanic.SetAssertInfo(file, static_cast<UINT32>(line));
  ThePanic.Run(R_ASSERT, S_CP, 0, 0);
}

void CPFaultStub(const char* file, int line) {
  if (!IsPanicMode()) return;
  ThePanic.SaveReg(R_CP_FAULT);
  if (DBG_ON(KERROR)) {
    sprintln("FATAL ERROR :: CP FAULT !!!!!!!!!!!!!!!!!!!");
    sprintln("AP Source :: File:%s, Line:%d", SourceName(file), line);
  }
  ThePanic.SetAssertInfo(file, static_cast<UINT32>(line));
  ThePanic.Run(R_CP_FAULT, S_UNKNOWN, 0, 0);
}

void ReportCStub(const char* file, int line, int code) {
  if (TheRobotPtr != nullptr) TheRobotPtr->SetErrorPos(file, line, code);
  if (g_report_observer) g_report_observer(file, line, code);
}

ReportObserver SetReportObserver(ReportObserver observer) {
  ReportObserver old = g_report_observer;
  g_report_observer = observer;
  return old;
}

void SysCheckStub(const char* file, int line, const void* pointer) {
  if (!IsPanicMode()) return;
  const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
  // The device's check, both ends inclusive: the SDRAM up to kSdramEnd (one past its last
  // byte, accepted as the phone accepts it) and the paged window.
  if (InRange(p, kSdramBase, kSdramEnd) || InRange(p, kPagedWindow, kPagedWindowLast)) return;
  // On the board port the image, the C heap and the task stacks lie outside the SDRAM map;
  // they are RAM as much as SDRAM is on the device.
  const uintptr_t image = reinterpret_cast<uintptr_t>(&__executable_start);
  if (InRange(p, image, reinterpret_cast<uintptr_t>(sbrk(0)) - 1)) return;
  if (OnRunningStack(p)) return;
  DBG_LINE(KERROR, "[SysCheck] Error :: Invalid pointer: 0x%x File:%s, Line:%d",
           static_cast<unsigned>(p), SourceName(file), line);
  AssertCStub(file, line);
}

void PanicHalt() { Halt(); }

void Panic_InstallHooks(const PanicHooks& hooks) { g_hooks = hooks; }

const PanicHooks& Panic_Hooks() { return g_hooks; }

PanicHaltRoutine SetPanicHaltRoutine(PanicHaltRoutine routine) {
  PanicHaltRoutine old = g_halt_routine;
  g_halt_routine = routine;
  return old;
}

// ---- Processor exceptions ----

// The exception entries go to the run without SaveReg, as the device does: the registers were
// saved by the board port's vector, and the flag still reads armed during their run.
namespace {
[[noreturn]] void ExceptionPanic(PANIC_REASON reason) {
  SaveAllReg();
  // The word the save keeps as the program counter is its caller's return address; the
  // faulting instruction's own is on the exception mode's stack, which the record holds.
  INT_Register_Save.Reg15 -= 8;
  ThePanic.SaveStack();
  SystemMode();
  ThePanic.Run(reason, S_UNKNOWN, 0, 0);
}
}  // namespace

void UndefinedException() { ExceptionPanic(R_UNDEFINED_EXCEPTION); }
void PrefetchException() { ExceptionPanic(R_PREFETCH_EXCEPTION); }
void DataAbortException() { ExceptionPanic(R_DATA_ABORT_EXCEPTION); }
