// Debug output: every diagnostic line of the firmware goes through these prints, filtered at
// the call site by one bit of gDebugMask. Lines go to the debug UART, to the panic message
// history, or both (see each function).

#pragma once

#include "base/types.h"

enum FILTER_MASK : UINT32 {
  KCOMMON = 0x00000001,
  KRESERVED3 = 0x00000002,
  KAPCPIF = 0x00000004,
  KCAM = 0x00000008,
  KMTP = 0x00000010,
  KMPEG = 0x00000020,
  KFLASH = 0x00000040,
  KPTE = 0x00000080,
  KTSD = 0x00000100,
  KEVENT = 0x00000200,
  KUMS = 0x00000400,
  KSERIAL = 0x00000800,
  KMUSIC = 0x00001000,
  KWDT = 0x00002000,
  KRESERVED1 = 0x00004000,
  KTESTMODE = 0x00008000,
  KBLUETOOTH = 0x00010000,
  KFILEMGR = 0x00020000,
  KVIRTUAL_MEMORY = 0x00040000,
  KAUDIO = 0x00080000,
  KAUDIO_DRV = 0x00100000,
  KGRAFIX = 0x00200000,
  KIMG_DECODE = 0x00400000,
  KTASKINFO = 0x00800000,
  KRESERVED4 = 0x01000000,
  KMSGROUTER = 0x02000000,
  KERROR = 0x04000000,
  KTOUCHKEY = 0x08000000,
  KDVBH = 0x10000000,
  KHEAP = 0x20000000,
  KTOUCHKEY_DIFF = 0x40000000,
};

inline constexpr UINT32 DEFAULT_DEBUG_MASK = 0x04000800;
inline constexpr UINT32 RESET_DEBUG_MASK = 0x1FABFFFB;

extern UINT32 gDebugMask;
// 0 until the modem side's debug-level message turns debugging on; the serial shell stays
// deaf while it is 0.
extern int gDebugLevel;

// True when a line of this category is wanted: `if (DBG_ON(KAUDIO)) sprint(...)`.
#define DBG_ON(bit) ((gDebugMask & (bit)) != 0)

// A line of category `bit`, printed (sprintln) only when the debug mask wants it:
// `DBG_LINE(KAUDIO, "[AUDIO] Earjack ON")`.
#define DBG_LINE(bit, ...)                  \
  do {                                      \
    if (DBG_ON(bit)) sprintln(__VA_ARGS__); \
  } while (0)

void sprintln(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // history + UART, "\r\n"
void sprint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));    // history + UART
void dprint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));    // history only
void uprint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));    // UART only
void fprint(void* file, const char* fmt, ...) __attribute__((format(printf, 2, 3)));  // UART only
void print(const char* text);                                              // UART, unformatted
int snscanf(const char* text, UINT32 size, const char* fmt, ...);

void DBG_Init();  // opens the debug UART once
