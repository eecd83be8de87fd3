// The panic record's operations that a panic needs, and the writing side of the message
// history. Slots in flash come with the flash record work: until the flash-slot writer exists
// the record is filled and kept in RAM only.

#include "base/panic_record.h"

#include <cstring>
#include <ctime>

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "base/superpage.h"
#include "base/state.h"
#include "Settings/sys_time.h"
#include "platform/arm926/iram.h"

// ---- Message history ----

CMessageHistory::CMessageHistory(UINT8* area, UINT32 area_size, Mode mode)
    : Buf(area + 8), BufSize(area_size - 8), Attr(mode), area_(area) {
  if (mode == A_WRITE) {
    Reset();
  } else {
    std::memcpy(&PosIn, area, 4);
    std::memcpy(&PosOut, area + 4, 4);
  }
}

CMessageHistory::~CMessageHistory() {
  if (MsgQue.sm_id == SM_SEMAPHORE_ID) NU_Delete_Semaphore(&MsgQue);
}

void CMessageHistory::Init() {
  const STATUS s = NU_Create_Semaphore(&MsgQue, const_cast<CHAR*>("PANIC"), 1, NU_FIFO);
  ASSERT(s == NU_SUCCESS);
}

bool CMessageHistory::Lock(bool* taken) {
  *taken = false;
  if (!IsPanicMode() || MsgQue.sm_id != SM_SEMAPHORE_ID) return true;
  STATUS s = NU_Obtain_Semaphore(&MsgQue, NU_SUSPEND);
  if (s == NU_INVALID_SUSPEND) s = NU_Obtain_Semaphore(&MsgQue, NU_NO_SUSPEND);
  if (s == NU_UNAVAILABLE) return false;
  ASSERT(s == NU_SUCCESS);
  *taken = s == NU_SUCCESS;
  return true;
}

void CMessageHistory::Unlock(bool taken) {
  if (!taken) return;
  const STATUS s = NU_Release_Semaphore(&MsgQue);
  ASSERT(s == NU_SUCCESS);
}

void CMessageHistory::Put(const UINT8* bytes, UINT32 n) {
  if (n > BufSize) {  // only the tail of a line longer than the ring can survive anyway
    bytes += n - BufSize;
    n = BufSize;
  }
  if (PosIn + n <= BufSize) {
    std::memcpy(Buf + PosIn, bytes, n);
    PosIn += n;
  } else {
    const UINT32 head = BufSize - PosIn;
    std::memcpy(Buf + PosIn, bytes, head);
    std::memcpy(Buf, bytes + head, n - head);
    PosIn = n - head;
    PosOut = -1;
  }
}

void CMessageHistory::SaveString(const char* text) {
  bool taken;
  if (!Lock(&taken)) return;
  Put(reinterpret_cast<const UINT8*>(text), static_cast<UINT32>(std::strlen(text)) + 1);
  SyncPtr();
  Unlock(taken);
}

void CMessageHistory::SaveChar(char c) {
  bool taken;
  if (!Lock(&taken)) return;
  if (PosIn >= BufSize) {
    PosIn = 0;
    PosOut = -1;
  }
  Buf[PosIn++] = static_cast<UINT8>(c);
  SyncPtr();
  Unlock(taken);
}

void CMessageHistory::Reset() {
  PosIn = 0;
  PosOut = 0;
  SyncPtr();
}

void CMessageHistory::SyncPtr() {
  std::memcpy(area_, &PosIn, 4);
  std::memcpy(area_ + 4, &PosOut, 4);
}

// Oldest line first: before the ring wraps that is position 0; after, the oldest byte is where
// the next one would go. Each NUL ends a line; a line longer than the print buffer is cut into
// pieces of it. Positions read from a stored record are not trusted beyond the ring.
void CMessageHistory::DisplayString() {
  uprint("PosIn:%d PosOut:%d\r\n", static_cast<int>(PosIn), static_cast<int>(PosOut));
  if (BufSize == 0) return;
  const UINT32 start = PosOut == 0 ? 0 : PosIn % BufSize;
  const UINT32 length = PosOut == 0 ? (PosIn < BufSize ? PosIn : BufSize) : BufSize;
  char line[256];
  UINT32 n = 0;
  for (UINT32 k = 0; k < length; ++k) {
    const char c = static_cast<char>(Buf[(start + k) % BufSize]);
    if (c != '\0' && n < sizeof line - 1) {
      line[n++] = c;
      continue;
    }
    line[n] = '\0';
    if (n != 0) uprint("%s", line);
    n = 0;
    if (c != '\0') line[n++] = c;
  }
  if (n != 0) {
    line[n] = '\0';
    uprint("%s", line);
  }
}

void SaveHistoryString(const char* text) {
  if (ThePanic.m_pPanicMessage) ThePanic.m_pPanicMessage->SaveString(text);
}

// ---- The record ----

BOOL CPanic::SavePanicCode(PANIC_REASON reason, PANIC_STATE state, UINT8 code1, UINT8 code2) {
  CPanicBlock& r = m_PanicBlock;
  r.Code[0] = reason;
  r.Code[1] = state;
  r.Code[2] = code1;
  r.Code[3] = code2;
  r.Flip = TheSuperPage.Flip;
  r.Ver = PANIC_DUMP_VER;
  r.Magic = PANIC_MAGIC;
  std::memcpy(r.IRAM, IRAM_PTR(0), sizeof(r.IRAM));

  // The UI states that led here, oldest first; the record always has room for the 290 the
  // state history keeps.
  auto& history = TheState.GetHistory();
  auto& ticks = TheState.GetTick();
  r.StateQueue[0] = kStateQueueMarker;
  UINT16 n = 0;
  while (!history.empty() && n + 2 < 300) {
    r.StateQueue[n + 2] = history.front();
    r.StateQueueTime[n + 2] = ticks.empty() ? 0 : ticks.front();
    history.pop_front();
    if (!ticks.empty()) ticks.pop_front();
    ++n;
  }
  r.StateQueue[1] = n;

  // The slot takes the record's first 256 sectors; the tail of Reserved stays behind. The
  // sector with the magic word goes last, over a first sector erased beforehand, so a store
  // that fails half-way leaves a slot that reads as empty, never as a record.
  if (GetBlkPos()) {
    const UINT32 first = m_CurBlk * PANIC_SECTORS_PER_BLOCK;
    const UINT8* bytes = reinterpret_cast<const UINT8*>(&r);
    alignas(4) static UINT8 erased[512];
    std::memset(erased, 0xFF, sizeof erased);
    if (NAND_MWrite(first, 1, erased) &&
        NAND_MWrite(first + 1, PANIC_SECTORS_PER_BLOCK - 1, bytes + 512) &&
        NAND_MWrite(first, 1, bytes)) {
      return TRUE;
    }
  }
  // The panic goes on (the modem side must still hear of it), but the record is not there.
  uprint("[PANIC] record not stored in flash (%d)\r\n", static_cast<int>(m_NandStatus));
  return FALSE;
}

void CPanic::SaveCurrentTime() {
  const struct tm t = *TheSystemTime.getCurrentTM();
  dprint("[Current time] %d/%d/%d  %d:%d:%d\r\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
         t.tm_hour, t.tm_min, t.tm_sec);
  const INT32 fields[9] = {t.tm_sec,  t.tm_min,  t.tm_hour, t.tm_mday, t.tm_mon,
                           t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
  std::memcpy(m_PanicBlock.m_Time, fields, sizeof(fields));
}
