// The panic service: the one way the phone stops on an unrecoverable error, with the assertion
// and fault entry points and the macros call sites use.
//
// Before the service is armed (CPanic::Create in start-up) and while a panic runs, every entry
// point does nothing, so static construction, early start-up and the panic path itself cannot
// panic. Once armed, a failed assertion saves the registers, prints where it happened, records
// the file and line, writes the diagnostic dumps into the message history, keeps the record,
// asks the modem side for a reset and stops every task with interrupts masked.

#pragma once

#include "base/panic_nand.h"
#include "base/panic_record.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

enum PANIC_REASON : UINT8 {
  R_IPC = 1,
  R_CP_FAULT = 2,
  R_TASK = 3,
  R_PREFETCH_EXCEPTION = 4,
  R_DATA_ABORT_EXCEPTION = 5,
  R_UNDEFINED_EXCEPTION = 6,
  R_OS_EXCEPTION = 7,
  R_ASSERT = 8,
  R_MMU_FAULT = 9,
  R_MEMORY_FAULT = 10,
};

enum PANIC_STATE : UINT8 {
  S_CAMERA = 1, S_DMB = 2, S_MP3 = 3, S_IDLE = 4, S_UNKNOWN = 5, S_CP = 6, S_MPEG4 = 7,
  S_MUSIC = 8, S_PANIC = 9, S_UI_COMMON = 10, S_UI_CAMERA = 11, S_UI_MUSIC = 12,
  S_UI_VIDEO = 13, S_UI_EBOOK = 14, S_UI_PHOTO = 15, S_UI_MAIN_MENU = 16,
};

class CPanic : public CPanicNand {
 public:
  static constexpr UINT16 M_CP_PANIC = 37399;
  static constexpr UINT16 M_AP_PANIC = 37400;
  static constexpr UINT32 PANIC_MAGIC = 37398;
  static constexpr UINT32 PANIC_DUMP_VER = 310;

  // Constant-initialised, so the service reads "disarmed" even to code that runs in static
  // construction before this object's turn.
  constexpr CPanic() = default;

  void Create();

  void SaveReg(PANIC_REASON reason);
  void SaveStack();
  void SetAssertInfo(const char* file, UINT32 line);
  [[noreturn]] void Run(PANIC_REASON reason, PANIC_STATE state, UINT8 code1, UINT8 code2);

  static const char* GetAbortName();
  static void MMUExceptionEntry(NU_MODULE* module, UNSIGNED exception);

  void panic_print(const char* text);
  void panic_printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // The record (panic_record.cpp): filled and stored in its flash slot; FALSE when the flash
  // did not take it (the panic goes on, and says so on the console).
  BOOL SavePanicCode(PANIC_REASON reason, PANIC_STATE state, UINT8 code1, UINT8 code2);
  void SaveCurrentTime();

  // The flash slots (panic_flash.cpp). Blocks are numbered as the slots are, 3761 to 3770.
  BOOL GetBlkPos();  // m_CurBlk and the record's Rev; FALSE when no slot could be read
  // Reads a stored record over the live one; FALSE (and codes of 255) when it cannot be read.
  BOOL LoadPanicCode(UINT32 block, UINT8* reason, UINT8* state, UINT8* code1, UINT8* code2);
  BOOL ResetPanicCode();  // erases every slot; FALSE when one of them would not take it
  void DisplayPanicList();
  // Prints a stored record in full and halts (the live record is gone by then); a block
  // outside the slots or an empty slot only says so.
  void DisplayPanicInfo(UINT32 block);
  void OnRamDump(const UINT8* start, UINT32 size, UINT32 label_base);
  void SavePanicCodeForCP(PANIC_REASON reason, PANIC_STATE state, UINT8 code1, UINT8 code2);

  UINT32 m_MmuFaultNum = 0;
  bool IsPrefetch = false;
  CPanicBlock m_PanicBlock{};
  CMessageHistory* m_pPanicMessage = nullptr;
  char m_LBuffer[256]{};
  bool m_PanicMode = true;  // true: disarmed, or a panic is under way
  UINT32 m_CurBlk = 0;
  UINT8 m_Header[2048]{};
  static char m_AbortName[128];
};

extern CPanic ThePanic;

// Output routine the panic hands the runtime library's heap statistics to: into the history.
void panic_fprintf(void* file, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

BOOL IsPanicMode();  // TRUE when armed and no panic is under way: an assertion must act
void AssertCStub(const char* file, int line);
void AssertCStubState(const char* file, int line, PANIC_STATE state);
void CPPanicStub(const char* file, int line);
void CPFaultStub(const char* file, int line);
void ReportCStub(const char* file, int line, int code);
void SysCheckStub(const char* file, int line, const void* pointer);

// Exception entries the board port's vectors call.
extern "C" void UndefinedException();
extern "C" void PrefetchException();
extern "C" void DataAbortException();

// Set while a panic prints: the debug UART's writers skip their output lock, which the task
// that died may hold.
extern BOOL gForcePrint;

// Non-fatal reports go to the self-test robot when one runs, and to an observer that tests
// attach here to see every report.
using ReportObserver = void (*)(const char* file, int line, int code);
ReportObserver SetReportObserver(ReportObserver observer);  // returns the previous one

// The last act of every panic: every other task suspended, interrupts masked, this routine
// (the board's: it learns that the firmware halted), and the panicking task suspended for
// good. A test's routine may end the panicking test code instead of returning.
using PanicHaltRoutine = void (*)();
PanicHaltRoutine SetPanicHaltRoutine(PanicHaltRoutine routine);  // returns the previous one
[[noreturn]] void PanicHalt();  // that last act, for the record display that ends the same way

// What the panic asks of the layers above the base, installed by the start-up before the
// service is armed: the power manager's report for the history, the reset request to the modem
// side, and the embedded flash the record goes to. A call not installed is left out (the flash
// calls then fail, and the panic says the record was not stored).
struct PanicHooks {
  void (*printPowerInformation)();
  int (*sendToModem)(const void* message, UINT32 size);
  PanicFlashCalls flash;
};
void Panic_InstallHooks(const PanicHooks& hooks);
const PanicHooks& Panic_Hooks();

#define ASSERT(expr)                                                   \
  do {                                                                 \
    if (!(expr) && IsPanicMode()) AssertCStub(__FILE__, __LINE__);     \
  } while (0)
#define hold() AssertCStub(__FILE__, __LINE__)
#define ASSERT_S(expr, state)                                                   \
  do {                                                                          \
    if (!(expr) && IsPanicMode()) AssertCStubState(__FILE__, __LINE__, state);  \
  } while (0)
#define cphold() CPPanicStub(__FILE__, __LINE__)
#define CP_FAULT() CPFaultStub(__FILE__, __LINE__)
#define ReportPanic(value) ReportCStub(__FILE__, __LINE__, (int)(value))
#define SYS_CHECK(pointer) SysCheckStub(__FILE__, __LINE__, (pointer))
