// The file system's console. Check disk asks questions and prints reports through it; this
// firmware has no console for it, so output is discarded and every question is answered no.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "QNV5/OAL/qnv5_oal.h"

void UARTSendString(t_int32, const char*) {}

t_int32 UARTGetString(t_int32, char*) { return 0; }

t_int32 qnv5_get_char(void) { return 0; }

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
