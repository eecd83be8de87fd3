// The serial shell's task: the receive side of the debug UART, the command line typed there,
// and the raw window whose bytes fetch screen captures.
//
// The shell is deaf until the modem side's debug-level message sets gDebugLevel; from then on
// every byte is echoed into a line of at most 90 characters (a longer one is refused whole at
// its carriage return), a carriage return hands the line to the command parser, and 0x06 opens a twelve-byte raw window in which 0xD0 starts a
// screen capture and 0xD1 fetches its next block.

#pragma once

#include "base/platform.h"
#include "base/serial_shell.h"  // what the shell sets up for the driver
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The shell's line editing, apart from the port so that it can be driven byte by byte.
class CSerialLineInput {
 public:
  static constexpr int kLineBuf = 100;
  static constexpr int kMaxLine = 90;  // characters before the line is dropped
  static constexpr int kRawBytes = 12;

  struct Actions {
    void (*line)(const char* text);  // a finished line, for the parser
    void (*capture_start)();         // 0xD0 in the raw window
    void (*capture_next)();          // 0xD1 in the raw window
  };
  explicit CSerialLineInput(const Actions& actions) : m_Actions(actions) {}

  // One byte from the port; false while the shell is deaf (the caller stops draining).
  bool OnByte(UINT8 c);

  int Position() const { return m_Pos; }
  bool RawWindowOpen() const { return m_RawOpen; }

 private:
  void Ordinary(UINT8 c);

  Actions m_Actions;
  char LineBuf[kLineBuf] = {};
  int m_Pos = 0;
  bool m_TooLong = false;  // the line outgrew the buffer: refused at its carriage return
  bool m_RawOpen = false;
  int m_RawLeft = 0;
};

VOID SerialKeyServer_Task(UNSIGNED argc, VOID* argv);
void InitSerialUart();
VOID UART0_Receive_HISR(VOID);

// The screen capture (raw bytes 0xD0 and 0xD1). OnScrcapStart is the shell's handling of 0xD0:
// the debug mask saved and cleared, then OnScrcap.
void OnScrcapStart();
void OnScrcap();
void OnScrcapNext();
// True from a capture's start until its last block has gone.
bool ScrcapUnderWay();
