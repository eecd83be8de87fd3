// The panic record and the message history inside it.
//
// A panic leaves one record: what went wrong and where, the registers and mode stacks, a copy
// of the internal RAM, the last debug lines, the firmware version and the recent UI states. The
// live record belongs to ThePanic; the print functions write their lines into its message area
// while the system runs, so whatever record a panic leaves carries the lines that led up to it.
//
// Storing records in the flash slots, listing and printing them come with the flash record
// work; here is the record's layout and the writing side of the history.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// Little-endian, 131,188 bytes; a flash slot keeps the first 131,072 (256 sectors).
struct CPanicHeader {
  UINT32 Magic;     // PANIC_MAGIC in a used slot
  UINT32 Rev;       // one more than the highest revision in the slots
  INT32 m_Time[9];  // sec, min, hour, mday, mon, year, wday, yday, isdst
};

// Begins with the fields of CPanicHeader, so a slot's first bytes read as one.
struct CPanicBlock {
  UINT32 Magic;
  UINT32 Rev;
  INT32 m_Time[9];
  UINT8 Code[4];  // reason, state, code1, code2; all 255 after an erase
  UINT32 Ver;
  char FName[128];
  UINT32 Line;
  INT32 Flip;
  UINT8 IRAM[16384];
  UINT8 Stack_Usr[6144];
  UINT8 Stack_Fiq[2048];
  UINT8 Stack_Irq[2048];
  UINT8 Stack_Svc[2048];
  UINT8 Stack_Und[2048];
  UINT8 Stack_Abt[2048];
  UINT8 Message[92160];  // the message history: PosIn, PosOut, then the ring
  char APVer[128];
  UINT32 Reg[37];  // r0-r15, cpsr, FIQ r8-r14 and spsr, then r13, r14, spsr of IRQ, SVC, UND, ABT
  UINT16 StateQueue[300];      // [0] 0x2400, [1] count, then the UI states, oldest first
  UINT32 StateQueueTime[300];  // the tick of each state, from [2]
  UINT8 Reserved[3996];
};

static_assert(sizeof(CPanicBlock) == 131188);
static_assert(offsetof(CPanicBlock, Code) == 44 && offsetof(CPanicBlock, FName) == 52);
static_assert(offsetof(CPanicBlock, IRAM) == 188 && offsetof(CPanicBlock, Message) == 32956);
static_assert(offsetof(CPanicBlock, Reg) == 125244 && offsetof(CPanicBlock, StateQueue) == 125392);
static_assert(offsetof(CPanicBlock, StateQueueTime) == 125992);

inline constexpr UINT16 kStateQueueMarker = 0x2400;

// The print functions' history sink: appends one text (a whole line or a fragment) to
// ThePanic's history once the panic service has opened it; before that it is dropped.
void SaveHistoryString(const char* text);

// A ring of NUL-terminated lines over an area whose first 8 bytes keep the write position and
// the wrap flag, so that a record read back from flash can be shown oldest line first.
class CMessageHistory {
 public:
  enum Mode { A_READ = 0, A_WRITE = 1 };

  CMessageHistory(UINT8* area, UINT32 area_size, Mode mode);
  ~CMessageHistory();

  void Init();                      // creates the semaphore "PANIC"
  void SaveString(const char* text);
  void SaveChar(char c);
  void Reset();
  void SyncPtr();
  // Prints "PosIn:%d PosOut:%d" and every line of the ring, oldest first, through the debug
  // UART whatever the debug mask says.
  void DisplayString();
  // Lock answers whether the caller may write: with "PANIC" taken (*taken set), or without it
  // while disarmed or during a panic. An interrupt routine cannot wait; when a task holds the
  // history its line is dropped rather than stopping the phone.
  bool Lock(bool* taken);
  void Unlock(bool taken);

  UINT32 PosIn = 0;
  INT32 PosOut = 0;  // 0 until the ring first wraps, then -1
  UINT8* Buf;
  UINT32 BufSize;
  NU_SEMAPHORE MsgQue{};
  Mode Attr;

 private:
  void Put(const UINT8* bytes, UINT32 n);
  UINT8* area_;
};
