// The shared-memory pipe: a one-way ring of 32-byte bursts in the window this processor shares
// with the modem side. Burst 0 is the writer's header, burst 1 the reader's, the rest data;
// each processor rewrites only its own header, so the two never need a common lock. One data
// burst always stays free, which tells a full ring from an empty one.
//
// AL is the small layer every link class stands on: burst copies into the window, locks,
// sleeping and the tick count.

#pragma once

#include "base/types.h"

enum IPCState : UINT16 {
  S_READY = 791,    // opened by the listening side
  S_CONNECT = 792,  // both sides there
  S_CLOSE = 793,
  S_AP_PANIC = 37398,  // for the peer and diagnostics; this side never writes them
  S_CP_PANIC = 37399,
};

enum PipeConst : INT32 { TIME_OUT = 0, DEFAULT_SLEEP_TIME = 1 };

inline constexpr UINT32 IPC_BURST = 32;

// One header burst, exactly as it lies in the window (little-endian, like this processor).
struct CPipeHeader {
  UINT16 Magic;
  UINT16 In;
  UINT16 Out;
  UINT16 IntIn;
  UINT16 IntOut;
  UINT16 Reserved[11];
};
static_assert(sizeof(CPipeHeader) == IPC_BURST);

class AL {
 public:
  // Whether this side reads or writes a pipe (scoped here: the memory map has its own A_READ).
  enum Attribute : UINT8 { A_READ = 0, A_WRITE = 1 };

  virtual ~AL() = default;
  virtual void WaitForInterrupt() {}
  virtual void CheckEmpty() {}
  virtual void SetInterrupt() {}

  static void BurstRead(void* destination, UINT32 address, INT32 count);
  static void BurstWrite(const void* source, UINT32 address, INT32 count);
  static UINT32 CreateSema();
  static void ObtainSema(UINT32 handle);
  static void ReleaseSema(UINT32 handle);
  static void DeleteSema(UINT32 handle);
  static void Sleep(INT32 ticks);
  static UINT32 GetTickCount();
  static void Memcpy(void* destination, const void* source, UINT32 size);
  static UINT32 Strlen(const char* text);
  static void Init() {}
};

// What both sockets keep besides their pipes: their lock and a stopwatch for transfer rates.
class CSocketBase : public AL {
 public:
  void Lock() { ObtainSema(m_Sema); }
  void Unlock() { ReleaseSema(m_Sema); }
  void StartTime() { m_StartTickTime = GetTickCount(); }
  UINT32 EndTime() { return GetTickCount() - m_StartTickTime; }

  UINT32 m_Sema = 0;
  UINT32 m_StartTickTime = 0;
};

class CPacketPipe : public AL {
 public:
  CPacketPipe() = default;

  void Open(Attribute attribute, UINT32 address, UINT32 bursts);
  INT32 Connect(Attribute attribute, UINT32 address, UINT32 bursts);
  INT32 WaitForConnect();
  INT32 WaitForClose();
  void Close();
  INT32 Write(const void* data, UINT32 count);
  INT32 Read(void* data, UINT32 count);
  bool IsEmpty();
  UINT32 GetEmptySize(UINT32 in, UINT32 out) const;
  UINT32 GetFullSize(UINT32 in, UINT32 out) const;
  UINT32 GetBurstAddr(UINT32 k) const { return m_BaseAddr + 2 * IPC_BURST + IPC_BURST * k; }
  void SetSleepTime(INT32 ticks) { m_SleepTime = ticks; }
  void Lock() { ObtainSema(m_Sema); }
  void Unlock() { ReleaseSema(m_Sema); }
  void DumpHeader();

  UINT32 DataBursts() const { return m_CntBurst - 2; }
  bool Opened() const { return m_BaseAddr != 0; }

  UINT32 m_BaseAddr = 0;
  UINT32 m_CntBurst = 0;
  Attribute m_Attr = A_READ;
  UINT32 m_Sema = 0;
  INT32 m_SleepTime = DEFAULT_SLEEP_TIME;

 private:
  void ReadHeaders(CPipeHeader* writer, CPipeHeader* reader) const;
  bool HeadersSound(const CPipeHeader& writer, const CPipeHeader& reader) const;
  void CopyOut(void* data, UINT32 from, UINT32 count) const;
  void CopyIn(const void* data, UINT32 from, UINT32 count) const;
  INT32 WaitForMagic(UINT16 magic, const char* name);
  bool WaitForBursts(UINT32 count, CPipeHeader* writer, CPipeHeader* reader);
  UINT16 Advance(UINT32 position, UINT32 count) const;
};
