#include "MsgRouter/src/IPCL/packet_pipe.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "platform/nucleus/nucleus.h"

namespace {
constexpr UNSIGNED kLockTimeout = 5000;

void Trace(const char* operation, const char* what) {
  DBG_LINE(KAPCPIF, "[CPacketPipe] %s%s", operation, what);
}
}  // namespace

// ---- AL ----

void AL::BurstRead(void* destination, UINT32 address, INT32 count) {
  if (count <= 0) return;
  std::memcpy(destination, U32_TO_PTR(const void*, address), IPC_BURST * count);
}

// The window is closed to the tasks' normal mode: the copy runs privileged.
void AL::BurstWrite(const void* source, UINT32 address, INT32 count) {
  if (count <= 0) return;
  SUC_Supervisor_Mode();
  std::memcpy(U32_TO_PTR(void*, address), source, IPC_BURST * count);
  SUC_User_Mode();
}

UINT32 AL::CreateSema() {
  static UINT8 created = 0;
  CHAR name[8] = {'A', 'L', static_cast<CHAR>(created++), 0};
  NU_SEMAPHORE* sema = new NU_SEMAPHORE{};
  const STATUS status = NU_Create_Semaphore(sema, name, 1, NU_FIFO);
  ASSERT(status == NU_SUCCESS);
  return PTR_TO_U32(sema);
}

void AL::ObtainSema(UINT32 handle) {
  ASSERT(handle != 0);
  const STATUS status = NU_Obtain_Semaphore(U32_TO_PTR(NU_SEMAPHORE*, handle), kLockTimeout);
  ASSERT(status == NU_SUCCESS);
}

void AL::ReleaseSema(UINT32 handle) {
  ASSERT(handle != 0);
  const STATUS status = NU_Release_Semaphore(U32_TO_PTR(NU_SEMAPHORE*, handle));
  ASSERT(status == NU_SUCCESS);
}

void AL::DeleteSema(UINT32 handle) {
  ASSERT(handle != 0);
  NU_SEMAPHORE* sema = U32_TO_PTR(NU_SEMAPHORE*, handle);
  const STATUS status = NU_Delete_Semaphore(sema);
  ASSERT(status == NU_SUCCESS);
  delete sema;
}

void AL::Sleep(INT32 ticks) { NU_Sleep(ticks > 0 ? static_cast<UNSIGNED>(ticks) : 0); }
UINT32 AL::GetTickCount() { return NU_Retrieve_Clock(); }
void AL::Memcpy(void* destination, const void* source, UINT32 size) {
  std::memcpy(destination, source, size);
}
UINT32 AL::Strlen(const char* text) { return static_cast<UINT32>(std::strlen(text)); }

// ---- CPacketPipe ----

UINT32 CPacketPipe::GetEmptySize(UINT32 in, UINT32 out) const {
  const UINT32 n = DataBursts();
  if (out < in) return n + out - in;
  if (in < out) return out - in;
  return n;
}

UINT32 CPacketPipe::GetFullSize(UINT32 in, UINT32 out) const {
  return DataBursts() - GetEmptySize(in, out);
}

void CPacketPipe::ReadHeaders(CPipeHeader* writer, CPipeHeader* reader) const {
  BurstRead(writer, m_BaseAddr, 1);
  BurstRead(reader, m_BaseAddr + IPC_BURST, 1);
}

// The other processor writes one of the two headers: a position beyond the ring would send
// the copy outside the pipe, so such a pipe is left alone.
bool CPacketPipe::HeadersSound(const CPipeHeader& writer, const CPipeHeader& reader) const {
  if (writer.In <= DataBursts() && reader.Out <= DataBursts()) return true;
  DBG_LINE(KERROR, "[CPacketPipe] Bad header at 0x%X: In:%d Out:%d of %u bursts", m_BaseAddr,
           writer.In, reader.Out, DataBursts());
  return false;
}

void CPacketPipe::Open(Attribute attribute, UINT32 address, UINT32 bursts) {
  Trace("Open", "++");
  m_BaseAddr = address;
  m_CntBurst = bursts;
  m_Attr = attribute;
  CPipeHeader header{};
  header.Magic = S_READY;
  BurstWrite(&header, m_BaseAddr, 1);
  BurstWrite(&header, m_BaseAddr + IPC_BURST, 1);
  m_Sema = CreateSema();
  Trace("Open", "--");
}

INT32 CPacketPipe::Connect(Attribute attribute, UINT32 address, UINT32 bursts) {
  Trace("Connect", "++");
  m_BaseAddr = address;
  m_CntBurst = bursts;
  m_Attr = attribute;
  CPipeHeader writer, reader;
  ReadHeaders(&writer, &reader);
  if (writer.Magic != S_READY || reader.Magic != S_READY) {
    Sleep(m_SleepTime);
    Trace("Connect", " Fail:Timeout");
    return 0;
  }
  writer.Magic = S_CONNECT;
  reader.Magic = S_CONNECT;
  BurstWrite(&writer, m_BaseAddr, 1);
  BurstWrite(&reader, m_BaseAddr + IPC_BURST, 1);
  m_Sema = CreateSema();
  Trace("Connect", "--");
  return 1;
}

INT32 CPacketPipe::WaitForMagic(UINT16 magic, const char* name) {
  Trace(name, "++");
  Lock();
  CPipeHeader writer, reader;
  for (INT32 attempt = 0;; ++attempt) {
    ReadHeaders(&writer, &reader);
    if (writer.Magic == magic && reader.Magic == magic) {
      Unlock();
      Trace(name, "--");
      return 1;
    }
    if (attempt > TIME_OUT) break;
    Sleep(m_SleepTime);
  }
  Unlock();
  Trace(name, " Fail:Timeout");
  return 0;
}

INT32 CPacketPipe::WaitForConnect() { return WaitForMagic(S_CONNECT, "WaitForConnect"); }
INT32 CPacketPipe::WaitForClose() { return WaitForMagic(S_CLOSE, "WaitForClose"); }

void CPacketPipe::Close() {
  Trace("Close", "++");
  ASSERT(Opened());
  Lock();
  CPipeHeader writer, reader;
  ReadHeaders(&writer, &reader);
  writer.Magic = S_CLOSE;
  reader.Magic = S_CLOSE;
  BurstWrite(&writer, m_BaseAddr, 1);
  BurstWrite(&reader, m_BaseAddr + IPC_BURST, 1);
  Unlock();
  DeleteSema(m_Sema);
  m_Sema = 0;
  Trace("Close", "--");
}

// Bursts [from, from + count) of the ring, wrapping after the last data burst.
void CPacketPipe::CopyOut(void* data, UINT32 from, UINT32 count) const {
  UINT8* bytes = static_cast<UINT8*>(data);
  const UINT32 n = DataBursts();
  const UINT32 first = n - from < count ? n - from : count;
  BurstRead(bytes, GetBurstAddr(from), first);
  BurstRead(bytes + IPC_BURST * first, GetBurstAddr(0), count - first);
}

void CPacketPipe::CopyIn(const void* data, UINT32 from, UINT32 count) const {
  const UINT8* bytes = static_cast<const UINT8*>(data);
  const UINT32 n = DataBursts();
  const UINT32 first = n - from < count ? n - from : count;
  BurstWrite(bytes, GetBurstAddr(from), first);
  BurstWrite(bytes + IPC_BURST * first, GetBurstAddr(0), count - first);
}

// The headers as they stand once `count` bursts can be written (or read), checking again after
// one sleep; false when they still cannot.
bool CPacketPipe::WaitForBursts(UINT32 count, CPipeHeader* writer, CPipeHeader* reader) {
  auto ready = [&] {
    ReadHeaders(writer, reader);
    if (!HeadersSound(*writer, *reader)) return false;
    return m_Attr == A_WRITE ? GetEmptySize(writer->In, reader->Out) >= count + 1
                             : GetFullSize(writer->In, reader->Out) >= count;
  };
  if (ready()) return true;
  Sleep(m_SleepTime);
  return ready();
}

// A position moved on by `count` bursts: N is the end of the ring, where the next move starts
// over at 0.
UINT16 CPacketPipe::Advance(UINT32 position, UINT32 count) const {
  const UINT32 n = DataBursts();
  return static_cast<UINT16>(n - position < count ? count - (n - position) : position + count);
}

INT32 CPacketPipe::Write(const void* data, UINT32 count) {
  Trace("Write", "++");
  ASSERT(Opened() && m_Attr == A_WRITE);
  Lock();
  CPipeHeader writer, reader;
  if (!WaitForBursts(count, &writer, &reader)) {
    Unlock();
    Trace("Write", " Fail:Timeout");
    return 0;
  }
  CopyIn(data, writer.In, count);
  writer.In = Advance(writer.In, count);
  writer.IntIn = static_cast<UINT16>(writer.IntIn + count);
  BurstWrite(&writer, m_BaseAddr, 1);
  Unlock();
  Trace("Write", "--");
  return 1;
}

INT32 CPacketPipe::Read(void* data, UINT32 count) {
  Trace("Read", "++");
  ASSERT(count != 0);
  if (IsEmpty()) {
    Sleep(m_SleepTime);
    Trace("Read", " Fail:Timeout 1");
    return 0;
  }
  ASSERT(Opened() && m_Attr == A_READ);
  Lock();
  CPipeHeader writer, reader;
  if (!WaitForBursts(count, &writer, &reader)) {
    Unlock();
    Trace("Read", " Fail:Timeout 2");
    return 0;
  }
  CopyOut(data, reader.Out, count);
  reader.Out = Advance(reader.Out, count);
  reader.IntOut = static_cast<UINT16>(reader.IntOut + count);
  BurstWrite(&reader, m_BaseAddr + IPC_BURST, 1);
  Unlock();
  Trace("Read", "--");
  return 1;
}

bool CPacketPipe::IsEmpty() {
  Lock();
  CPipeHeader writer, reader;
  ReadHeaders(&writer, &reader);
  Unlock();
  return writer.IntIn == reader.IntOut;
}

void CPacketPipe::DumpHeader() {
  ASSERT(Opened());
  Lock();
  CPipeHeader writer, reader;
  ReadHeaders(&writer, &reader);
  Unlock();
  DBG_LINE(KAPCPIF, "[CPacketPipe:DumpHeader] Magic:0x%X In:%d Out:%d IntIn:%d IntOut:%d", writer.Magic,
           writer.In, reader.Out, writer.IntIn, reader.IntOut);
}
