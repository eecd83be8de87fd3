#include "MsgRouter/src/IPCL/screen_socket.h"

#include "DBGUTL/debug.h"
#include "base/panic.h"

namespace {
void Trace(const char* operation, const char* what) {
  DBG_LINE(KAPCPIF, "[CScreenSocket] %s%s", operation, what);
}
void Invalid() {
  DBG_LINE(KAPCPIF, "[CScreenSocket] Invalide socket");
}
}  // namespace

bool CScreenSocket::Connect(UINT32 address, UINT32 frameBursts, UINT32 frames) {
  Trace("Connect", "++");
  m_Attr = A_WRITE;
  m_Size = frameBursts;
  if (!m_Pipe.Connect(A_WRITE, address, frameBursts * frames + 2)) {
    Trace("Connect", " Fail:Timeout");
    return false;
  }
  m_Sema = CreateSema();
  m_bConnected = true;
  Trace("Connect", "--");
  return true;
}

bool CScreenSocket::Listen(UINT32 address, UINT32 frameBursts, UINT32 frames) {
  Trace("Listen", "++");
  m_Attr = A_READ;
  m_Size = frameBursts;
  m_Pipe.Open(A_READ, address, frameBursts * frames + 2);
  if (!m_Pipe.WaitForConnect()) {
    Trace("Listen", " Fail:Timeout");
    return false;
  }
  m_Sema = CreateSema();
  m_bListen = true;
  Trace("Listen", "--");
  return true;
}

bool CScreenSocket::Send(const void* frame) {
  Trace("Send", "++");
  if (!m_bConnected) {
    Invalid();
    return false;
  }
  Lock();
  if (!m_bConnected) {  // closed while this send waited for the lock
    Invalid();
    Unlock();
    return false;
  }
  ASSERT(m_Attr == A_WRITE);
  if (!m_Pipe.Write(frame, m_Size)) {
    Unlock();
    Trace("Send", " Fail:Timeout");
    return false;
  }
  SetInterrupt();
  Unlock();
  Trace("Send", "--");
  return true;
}

bool CScreenSocket::Recv(void* frame) {
  Trace("Recv", "++");
  if (!m_bListen) {
    Invalid();
    return false;
  }
  WaitForInterrupt();
  Lock();
  if (!m_bListen) {
    Invalid();
    Unlock();
    return false;
  }
  ASSERT(m_Attr == A_READ);
  if (!m_Pipe.Read(frame, m_Size)) {
    Unlock();
    Trace("Recv", " Fail:Timeout");
    return false;
  }
  Unlock();
  CheckEmpty();
  Trace("Recv", "--");
  return true;
}

bool CScreenSocket::IsEmpty() {
  if (!m_bConnected && !m_bListen) return false;
  Lock();
  const bool empty = (m_bConnected || m_bListen) && m_Pipe.IsEmpty();
  Unlock();
  return empty;
}

bool CScreenSocket::Close() {
  Trace("Close", "++");
  Lock();
  m_bConnected = false;
  m_bListen = false;
  m_Pipe.Close();
  Unlock();
  DeleteSema(m_Sema);
  m_Sema = 0;
  Trace("Close", "--");
  return true;
}
