// The file system's console. Check disk asks its questions through it when it is run
// interactively (the serial shell's file-system node does): the answer is the next character
// typed on the debug console. Without the debug port there is nobody to ask and every question
// is answered no. Reports are discarded.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "QNV5/OAL/qnv5_oal.h"
#include "base/DBGUTL/dbg_port.h"
#include "platform/nucleus/nucleus.h"

void UARTSendString(t_int32, const char*) {}

t_int32 UARTGetString(t_int32, char*) { return 0; }

t_int32 qnv5_get_char(void) {
  if (!bUartInitialized) return 0;
  // Whoever asked waits for the person at the console.
  while (!SDC_Data_Ready(&NuSerialPort)) NU_Sleep(1);
  return static_cast<t_uint8>(SDC_Get_Char(&NuSerialPort));
}

t_int32 qnv5_get_int(void) { return 0; }

t_int32 qnv5_gets(char* psText) {
  size_t n = std::strlen(psText);
  if (n > 0 && psText[n - 1] == '\n') psText[--n] = '\0';
  return static_cast<t_int32>(n);
}

void _qnv5_printf(const char* psFormat, ...) {
  char text[2048];
  va_list args;
  va_start(args, psFormat);
  std::vsnprintf(text, sizeof text, psFormat, args);
  va_end(args);
  UARTSendString(0, text);
}
