// STAND-IN, replaced by the serial test shell work. Delete serial_shell.h and serial_shell.cpp
// when it merges.
//
// What the UART driver needs of the shell: the shell's receive routine "UART0_R" that every
// character received on the first UART wakes, the shell's switch and queue for its own HISR,
// and whether the download protocol owns the port. Until the shell exists there is no routine
// and no queue, and the driver does without them.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

extern NU_HISR* gpUART0_R;        // "UART0_R", null until the shell creates it
extern BOOL gEnableDebug;         // the shell's debug switch
extern NU_QUEUE* gpSER_QUE;       // the shell's queue "SER_QUE", null until created
extern BOOL gSerialDownloadOwnsPort;

// The shell's ARM disassembler, which the memory-fault report prints the code around a fault
// with. Until the shell exists it names no instruction.
class CARM4Parser {
 public:
  CARM4Parser() = default;
  const char* Parse(UINT32 word, UINT32 address);
};
