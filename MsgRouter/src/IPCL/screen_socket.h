// The screen socket: fixed-size frames one way through a single pipe in a second shared window,
// without cells or interrupts (the modem side polls). The camera hands the modem side its
// self-portrait preview this way; a frame the pipe has no room for is dropped.

#pragma once

#include "MsgRouter/src/IPCL/packet_pipe.h"

// The self-portrait preview's window and frames: 220 x 176 pixels of 16 bits, three frames.
inline constexpr UINT32 IPC_SELF_CAM_BASE = 0xa2c000;
inline constexpr UINT32 IPC_SELF_CAM_SIZE = 400 * 1024;
inline constexpr UINT32 IPC_SELF_CAM_FRAME_BURSTS = 2420;
inline constexpr UINT32 IPC_SELF_CAM_FRAMES = 3;

class CScreenSocket : public CSocketBase {
 public:
  CScreenSocket() = default;

  virtual bool IsEmpty();
  virtual bool Connect(UINT32 address, UINT32 frameBursts, UINT32 frames);
  virtual bool Listen(UINT32 address, UINT32 frameBursts, UINT32 frames);
  virtual bool Close();

  bool Send(const void* frame);
  bool Recv(void* frame);
  void SetSleepTime(INT32 ticks) { m_Pipe.SetSleepTime(ticks); }

  CPacketPipe m_Pipe;
  Attribute m_Attr = A_READ;
  UINT32 m_Size = 0;
  bool m_bConnected = false;
  bool m_bListen = false;
};
