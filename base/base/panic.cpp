// The panic service: assertion and fault entry points, the panic run and the naming of memory
// faults. The record's own operations are in panic_record.cpp.

#include "base/panic.h"

#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "DBGUTL/debug.h"
#include "base/system_label.h"
#include "pending/kernel_dumps.h"
#include "pending/msgrouter.h"
#include "pending/page_pool.h"
#include "pending/power.h"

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

// Stops the phone for good. On the device the panicking task, unpreemptible, loops with
// interrupts masked until the modem side resets the phone, so nothing else ever runs again.
// Here a loop would only stall simulated time: every other task is suspended, interrupts are
// masked, the board is told, and the task suspends itself.
[[noreturn]] void Halt() {
  NU_TASK* self = NU_Current_Task_Pointer();
  NU_TASK* tasks[128];
  const UNSIGNED n = NU_Task_Pointers(tasks, 128);
  for (UNSIGNED i = 0; i < n; ++i) {
    if (tasks[i] != self) NU_Suspend_Task(tasks[i]);
  }
  NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  if (g_halt_routine) g_halt_routine();
  for (;;) NU_Suspend_Task(self);
}

// The stack of the running host thread, where a task's locals live on the board port.
bool OnThisThreadsStack(uintptr_t p) {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
  void* base = nullptr;
  size_t size = 0;
  pthread_attr_getstack(&attr, &base, &size);
  pthread_attr_destroy(&attr);
  const uintptr_t low = reinterpret_cast<uintptr_t>(base);
  return p >= low && p < low + size;
}

bool InRange(uintptr_t p, uintptr_t first, uintptr_t last) { return p >= first && p <= last; }

}  // namespace

constinit CPanic ThePanic;
char CPanic::m_AbortName[128] = {};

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
  SaveStack();
  NU_Control_Interrupts(level);
  NU_Change_Preemption(NU_NO_PREEMPT);
}

void CPanic::SaveStack() {
  // The board port's register save and mode stacks come with the interrupt layer; until then
  // the record keeps registers and stacks cleared.
}

void CPanic::SetAssertInfo(const char* file, UINT32 line) {
  std::strncpy(m_PanicBlock.FName, file ? file : "", sizeof(m_PanicBlock.FName) - 1);
  m_PanicBlock.FName[sizeof(m_PanicBlock.FName) - 1] = 0;
  m_PanicBlock.Line = line;
}

// ---- The panic itself ----

void CPanic::Run(PANIC_REASON reason, PANIC_STATE state, UINT8 code1, UINT8 code2) {
  panic_printf("[PANIC] reason %d state %d\r\n", reason, state);

  dprint("\r\n=========== [Heap Information] ===========\r\n");
  const struct mallinfo2 heap = mallinfo2();
  panic_fprintf(nullptr, "%zu bytes in use, %zu bytes free in %zu blocks\r\n", heap.uordblks,
                heap.fordblks, heap.ordblks);

  dprint("\r\n=========== [Nucleus Information] ===========\r\n");
  DBG_SaveOsInformation();

  dprint("\r\n=========== [Power Management Information] ===========\r\n");
  DBG_SavePMInformation();

  dprint("\r\n=========== [Virtual Memory Information] ===========\r\n");
  PrintVirtualMemoryForPanicMode();

  dprint("\r\n=========== [Label Stack] ===========\r\n");
  __PrintLabel();

  SaveCurrentTime();

  // A panic the modem side reported is its own: it keeps its record and resets the phone
  // itself, so neither a record nor a reset request goes out for it.
  if (state != S_CP) {
    SavePanicCode(reason, state, code1, code2);
    SendMessage(kResetRequest, sizeof(kResetRequest));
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
  if (DBG_ON(KERROR)) sprintln("ASSERT Error( File:%s, Line:%d)", file, line);
  ThePanic.SetAssertInfo(file, static_cast<UINT32>(line));
  ThePanic.Run(R_ASSERT, state, 0, 0);
}

void AssertCStub(const char* file, int line) { AssertCStubState(file, line, S_UNKNOWN); }

void CPPanicStub(const char* file, int line) {
  if (!IsPanicMode()) return;
  ThePanic.SaveReg(R_ASSERT);
  if (DBG_ON(KERROR)) sprintln("CP Panic ( File:%s, Line:%d)", file, line);
  ThePanic.SetAssertInfo(file, static_cast<UINT32>(line));
  ThePanic.Run(R_ASSERT, S_CP, 0, 0);
}

void CPFaultStub(const char* file, int line) {
  if (!IsPanicMode()) return;
  ThePanic.SaveReg(R_CP_FAULT);
  if (DBG_ON(KERROR)) {
    sprintln("FATAL ERROR :: CP FAULT !!!!!!!!!!!!!!!!!!!");
    sprintln("AP Source :: File:%s, Line:%d", file, line);
  }
  ThePanic.SetAssertInfo(file, static_cast<UINT32>(line));
  ThePanic.Run(R_CP_FAULT, S_UNKNOWN, 0, 0);
}

void ReportCStub(const char* file, int line, int code) {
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
  if (InRange(p, 0x00900000, 0x04900000) || InRange(p, 0x50000000, 0x52BFFFFF)) return;
  // On the board port the image, the C heap and the task stacks lie outside the SDRAM map;
  // they are RAM as much as SDRAM is on the device.
  const uintptr_t image = reinterpret_cast<uintptr_t>(&__executable_start);
  if (InRange(p, image, reinterpret_cast<uintptr_t>(sbrk(0)) - 1)) return;
  if (OnThisThreadsStack(p)) return;
  if (DBG_ON(KERROR)) {
    sprintln("[SysCheck] Error :: Invalid pointer: 0x%x File:%s, Line:%d",
             static_cast<unsigned>(p), file, line);
  }
  AssertCStub(file, line);
}

PanicHaltRoutine SetPanicHaltRoutine(PanicHaltRoutine routine) {
  PanicHaltRoutine old = g_halt_routine;
  g_halt_routine = routine;
  return old;
}

// ---- Processor exceptions ----

// The exception entries go to the run without SaveReg, as the device does: the registers were
// saved by the board port's vector, and the flag still reads armed during their run.
void UndefinedException() {
  ThePanic.SaveStack();
  ThePanic.Run(R_UNDEFINED_EXCEPTION, S_UNKNOWN, 0, 0);
}

void PrefetchException() {
  ThePanic.SaveStack();
  ThePanic.Run(R_PREFETCH_EXCEPTION, S_UNKNOWN, 0, 0);
}

void DataAbortException() {
  ThePanic.SaveStack();
  ThePanic.Run(R_DATA_ABORT_EXCEPTION, S_UNKNOWN, 0, 0);
}
