// STAND-IN, replaced by the serial test shell work. Delete this file when it merges.
//
// Until the shell exists its task answers the common node's panic-record commands typed on the
// debug console, so that the stored records can be listed, shown and erased and a panic
// forced, as developers and the factory do on the phone: "panic" (or "panic_info") with or
// without a record number, "rst_panic" (or "reset_panic_info") and "reset". Everything else
// typed there is ignored.

#include "pending/serial_shell.h"

#include <cstdlib>
#include <cstring>

#include "DBGUTL/dbg_port.h"
#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "base/task_entries.h"
#include "pending/pending.h"

NU_HISR* gpUART0_R = nullptr;
BOOL gEnableDebug = FALSE;
NU_QUEUE* gpSER_QUE = nullptr;
BOOL gSerialDownloadOwnsPort = FALSE;

namespace {

constexpr UNSIGNED kPollTicks = 10;

void RunCommand(char* line) {
  char* words[3] = {};
  int n = 0;
  for (char* w = std::strtok(line, " \t"); w != nullptr && n < 3; w = std::strtok(nullptr, " \t")) {
    words[n++] = w;
  }
  if (n == 0) return;
  const bool panic = std::strcmp(words[0], "panic") == 0 || std::strcmp(words[0], "panic_info") == 0;
  if (panic && n == 1) {
    ThePanic.DisplayPanicList();
  } else if (panic && n == 2) {
    // The record prints under the shell's own bit whatever the mask is.
    const UINT32 saved = gDebugMask;
    gDebugMask = KSERIAL;
    ThePanic.DisplayPanicInfo(static_cast<UINT32>(std::strtoul(words[1], nullptr, 10)));
    gDebugMask = saved;
  } else if (n == 1 && (std::strcmp(words[0], "rst_panic") == 0 ||
                        std::strcmp(words[0], "reset_panic_info") == 0)) {
    ThePanic.ResetPanicCode();
    if (DBG_ON(KSERIAL)) uprint("Reset Panic Info: OK\r\n");
  } else if (n == 1 && std::strcmp(words[0], "reset") == 0) {
    if (IsPanicMode()) AssertCStub("SerialKeyServer\\src\\PNCommon", 138);
  }
}

}  // namespace

VOID SerialKeyServer_Task(UNSIGNED, VOID*) {
  PendingLog("SerialKeyServer_Task");
  char line[64];
  size_t length = 0;
  for (;;) {
    NU_Sleep(kPollTicks);
    while (bUartInitialized && SDC_Data_Ready(&NuSerialPort)) {
      const char c = SDC_Get_Char(&NuSerialPort);
      if (c == '\r' || c == '\n') {
        line[length] = '\0';
        RunCommand(line);
        length = 0;
      } else if (length < sizeof line - 1) {
        line[length++] = c;
      }
    }
  }
}

const char* CARM4Parser::Parse(UINT32, UINT32) { return "[PENDING] CARM4Parser::Parse"; }
