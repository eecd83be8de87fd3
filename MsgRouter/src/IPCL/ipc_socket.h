// The framed message socket: two pipes, one each way, carrying messages of any length cut into
// 32-byte cells. A full cell (marker 127) carries 30 bytes and says more follow; the last cell
// (126) carries the remaining 0 to 30. EventHolder adds the wake-up callbacks: a receive blocks
// until the peer's interrupt, a send interrupts the peer.

#pragma once

#include "MsgRouter/src/IPCL/packet_pipe.h"

inline constexpr UINT8 IPC_CELL_MORE = 127;
inline constexpr UINT8 IPC_CELL_LAST = 126;
inline constexpr UINT32 IPC_CELL_PAYLOAD = 30;

class CIPCSocket : public CSocketBase {
 public:
  CIPCSocket() = default;

  virtual bool IsEmpty();
  virtual INT32 Connect(UINT32 address, UINT32 readBursts, UINT32 writeBursts);
  virtual INT32 Listen(UINT32 address, UINT32 readBursts, UINT32 writeBursts);
  virtual INT32 Close();

  INT32 Send(const void* buffer, UINT32 size);
  INT32 Recv(void* buffer, UINT32 capacity, UINT32* size);
  void SetSleepTime(INT32 ticks);

  CPacketPipe m_ReadPipe;
  CPacketPipe m_WritePipe;
  UINT32 m_SizeRead = 0;
  UINT32 m_SizeWrite = 0;
  bool m_bConnect = false;
};

typedef int (*CBWaitForEvent)(int index);
typedef int (*CBSetEvent)(int index);

template <typename Socket>
class EventHolder : public Socket {
 public:
  void WaitForInterrupt() override {
    if (m_CBWait != nullptr) m_CBWait(m_CBWaitInx);
  }
  void CheckEmpty() override {
    if (!this->m_ReadPipe.IsEmpty() && m_CBSet != nullptr) m_CBSet(m_CBWaitInx);
  }
  void SetInterrupt() override {
    if (m_CBSet != nullptr) m_CBSet(m_CBSetInx);
  }

  CBWaitForEvent m_CBWait = nullptr;
  int m_CBWaitInx = 0;
  CBSetEvent m_CBSet = nullptr;
  int m_CBSetInx = 0;
};
