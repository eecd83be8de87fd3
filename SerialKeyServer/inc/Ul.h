// The serial download: a host puts one file on the internal drive over the debug UART, in
// blocks each followed by its CRC-32, and the phone stores it as "/a/down/uldown.bin".
//
// Every message of the phone is 0x06 and an id:
//   100 hello received          101 request received, file created
//   103 send the next block     104 batch complete, writing it     105 batch written
//   102 transfer finished       106 block refused (bad CRC or short): send it again
//   107 request refused (a block size the batch buffer cannot take)
// The file is written under a temporary name and takes its place only when the transfer is
// complete, so a transfer that is cut off leaves the old file (or none), never a part.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// CRC-32 of ISO-HDLC (zlib's and Ethernet's): reflected 0x04C11DB7, start and final XOR
// 0xFFFFFFFF.
class CCrc {
 public:
  static UINT32 Reflect(UINT32 value, int bits);
  void Init();
  UINT32 Get_CRC(const UINT8* buffer, UINT32 size) const;

  UINT32 crc32_table[256] = {};
};

// The port and file access of the download; the port side is virtual so that a test can play
// the host.
class CSerialDownloaderIo {
 public:
  virtual ~CSerialDownloaderIo() = default;

  // The next byte from the debug UART, or -1 when none came within `patience` ticks (0: no
  // limit).
  virtual int HWSerialGetch(UNSIGNED patience);
  virtual void HWSerialPuts(const char* text);
  // Reads `size` bytes: the first within `first_patience` ticks, each next one within
  // `gap_patience`. Answers how many came.
  UINT32 HWSerialDown(UINT8* buffer, UINT32 size, UNSIGNED first_patience,
                      UNSIGNED gap_patience);

  void HWFlashOpen();
  void HWFlashNand(const UINT8* data, UINT32 offset, UINT32 size);
  void HWFlashClose();    // the finished file replaces "/a/down/uldown.bin"
  void HWFlashAbandon();  // a cut-off transfer: the temporary file goes

  int m_HFile = -1;
};

class CSerialDownloader : public CSerialDownloaderIo {
 public:
  void Create();
  void Run();

  void SendMessage(UINT8 id);
  UINT32 GetIntFromSerial();
  void OnMsgHello();
  // False when the request was refused (the phone waits for another); true when the
  // transfer ended, complete or cut off (m_CutOff).
  bool OnMsgReqDown();
  void Parse();
  void DrawTitle();

  int m_Mode = 0;
  int m_ModeDown = 0;
  int m_ModeStart = 0;
  int m_Debug = 0;
  int m_DownSpeed = 0;
  int m_UseCRC = 0;
  int m_Hold = 0;
  CCrc m_Crc;
  bool m_CutOff = false;
};
