// Assertion and fault entry points of the panic service, and the macros call sites use.
// Before the panic service is armed (CPanic::Create in start-up) and while a panic runs, every
// one of them does nothing, so early start-up and the panic path itself cannot panic.

#pragma once

#include "base/types.h"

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

BOOL IsPanicMode();  // TRUE when armed and no panic is under way: an assertion must act
void AssertCStub(const char* file, int line);
void AssertCStubState(const char* file, int line, PANIC_STATE state);
void CPFaultStub(const char* file, int line);
void ReportCStub(const char* file, int line, int code);
void SysCheckStub(const char* file, int line, const void* pointer);

#define ASSERT(expr)                                                   \
  do {                                                                 \
    if (!(expr) && IsPanicMode()) AssertCStub(__FILE__, __LINE__);     \
  } while (0)
#define hold() AssertCStub(__FILE__, __LINE__)
#define ASSERT_S(expr, state)                                                   \
  do {                                                                          \
    if (!(expr) && IsPanicMode()) AssertCStubState(__FILE__, __LINE__, state);  \
  } while (0)
#define CP_FAULT() CPFaultStub(__FILE__, __LINE__)
#define ReportPanic(value) ReportCStub(__FILE__, __LINE__, (int)(value))
#define SYS_CHECK(pointer) SysCheckStub(__FILE__, __LINE__, (pointer))
