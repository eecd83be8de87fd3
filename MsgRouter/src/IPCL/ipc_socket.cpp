#include "MsgRouter/src/IPCL/ipc_socket.h"

#include <cstdlib>
#include <cstring>

#include "DBGUTL/debug.h"
#include "base/panic.h"

namespace {
constexpr INT32 kListenRetryTicks = 10;

void Trace(const char* operation, const char* what) {
  DBG_LINE(KAPCPIF, "[CIPCSocket] %s%s", operation, what);
}

void NotConnected() {
  DBG_LINE(KAPCPIF, "[CIPCSocket] Error: m_bConnect==false");
}

// A cell the modem side wrote that cannot be part of any message: said once per cell.
void BadCell(const char* why, UINT32 a, UINT32 b) {
  DBG_LINE(KERROR, "[CIPCSocket] Recv: %s (%u, %u): message dropped", why, a, b);
}
}  // namespace

bool CIPCSocket::IsEmpty() { return m_ReadPipe.IsEmpty(); }

INT32 CIPCSocket::Connect(UINT32 address, UINT32 readBursts, UINT32 writeBursts) {
  Trace("Connect", "++");
  if (!m_WritePipe.Connect(A_WRITE, address, writeBursts) ||
      !m_ReadPipe.Connect(A_READ, address + IPC_BURST * writeBursts, readBursts)) {
    Trace("Connect", " Fail:Timeout");
    return 0;
  }
  m_Sema = CreateSema();
  m_SizeRead = readBursts;
  m_SizeWrite = writeBursts;
  m_bConnect = true;
  Trace("Connect", "--");
  return 1;
}

INT32 CIPCSocket::Listen(UINT32 address, UINT32 readBursts, UINT32 writeBursts) {
  Trace("Listen", "++");
  m_ReadPipe.Open(A_READ, address, readBursts);
  m_WritePipe.Open(A_WRITE, address + IPC_BURST * readBursts, writeBursts);
  while (!m_ReadPipe.WaitForConnect()) Sleep(kListenRetryTicks);
  while (!m_WritePipe.WaitForConnect()) Sleep(kListenRetryTicks);
  m_Sema = CreateSema();
  m_SizeRead = readBursts;
  m_SizeWrite = writeBursts;
  m_bConnect = true;
  Trace("Listen", "--");
  return 1;
}

INT32 CIPCSocket::Close() {
  Trace("Close", "++");
  Lock();
  m_ReadPipe.Close();
  if (!m_WritePipe.WaitForClose()) {
    Unlock();
    Trace("Close", " Fail:Timeout");
    return 0;
  }
  m_WritePipe.Close();
  m_bConnect = false;
  Unlock();
  DeleteSema(m_Sema);
  m_Sema = 0;
  Trace("Close", "--");
  return 1;
}

void CIPCSocket::SetSleepTime(INT32 ticks) {
  m_ReadPipe.SetSleepTime(ticks);
  m_WritePipe.SetSleepTime(ticks);
}

INT32 CIPCSocket::Send(const void* buffer, UINT32 size) {
  Trace("Send", "++");
  if (!m_bConnect) {
    NotConnected();
    return 0;
  }
  Lock();
  const UINT8* bytes = static_cast<const UINT8*>(buffer);
  UINT8* cells = static_cast<UINT8*>(std::malloc(size + 2 * (size / IPC_CELL_PAYLOAD) + IPC_BURST));
  ASSERT(cells != nullptr);
  UINT32 count = 0;
  UINT32 left = size;
  for (; left > IPC_CELL_PAYLOAD; left -= IPC_CELL_PAYLOAD, bytes += IPC_CELL_PAYLOAD) {
    UINT8* cell = cells + IPC_BURST * count++;
    cell[0] = IPC_CELL_MORE;
    cell[1] = IPC_CELL_PAYLOAD;
    std::memcpy(cell + 2, bytes, IPC_CELL_PAYLOAD);
  }
  UINT8* last = cells + IPC_BURST * count++;
  std::memset(last, 0, IPC_BURST);
  last[0] = IPC_CELL_LAST;
  last[1] = static_cast<UINT8>(left);
  if (left != 0) std::memcpy(last + 2, bytes, left);

  const UINT32 most = m_SizeWrite - 3;  // the most one pipe holds
  for (UINT32 done = 0; done < count;) {
    const UINT32 now = count - done < most ? count - done : most;
    if (!m_WritePipe.Write(cells + IPC_BURST * done, now)) {
      Unlock();
      Trace("Send", " Fail:Timeout");
      std::free(cells);
      return 0;
    }
    done += now;
  }
  std::free(cells);
  SetInterrupt();
  Unlock();
  Trace("Send", "--");
  return 1;
}

// The cells come from the other processor, so nothing in them is trusted: a cell that is
// neither kind, or one that claims more than a cell holds, loses the message it belongs to and
// the next cell starts afresh; a message longer than the buffer is read to its last cell and
// dropped. The link stays up either way.
INT32 CIPCSocket::Recv(void* buffer, UINT32 capacity, UINT32* size) {
  Trace("Recv", "++");
  ASSERT(capacity >= IPC_BURST);
  WaitForInterrupt();
  if (!m_bConnect) {
    NotConnected();
    return 0;
  }
  Lock();
  UINT8* bytes = static_cast<UINT8*>(buffer);
  UINT32 position = 0;
  bool overflow = false;
  UINT8 cell[IPC_BURST];
  for (;;) {
    if (!m_ReadPipe.Read(cell, 1)) {
      Unlock();
      Trace("Recv", " Fail:Timeout");
      return 0;
    }
    const UINT32 count = cell[1];
    if (cell[0] == IPC_CELL_MORE && count == IPC_CELL_PAYLOAD) {
      if (!overflow && position + IPC_CELL_PAYLOAD > capacity) {
        BadCell("message longer than the buffer", position + IPC_CELL_PAYLOAD, capacity);
        overflow = true;
      }
      if (!overflow) std::memcpy(bytes + position, cell + 2, IPC_CELL_PAYLOAD);
      position += IPC_CELL_PAYLOAD;
      continue;
    }
    if (cell[0] == IPC_CELL_LAST && count <= IPC_CELL_PAYLOAD) {
      if (!overflow && position + count > capacity) {
        BadCell("message longer than the buffer", position + count, capacity);
        overflow = true;
      }
      if (overflow) {
        // Dropped whole; what follows starts a new message.
        overflow = false;
        position = 0;
        if (m_ReadPipe.IsEmpty()) break;
        continue;
      }
      std::memcpy(bytes + position, cell + 2, count);
      Unlock();
      *size = position + count;
      CheckEmpty();
      Trace("Recv", "--");
      return 1;
    }
    BadCell("bad cell", cell[0], count);
    overflow = false;
    position = 0;
    if (m_ReadPipe.IsEmpty()) break;
  }
  Unlock();
  Trace("Recv", " Fail:Timeout");
  return 0;
}
