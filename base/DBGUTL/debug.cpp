// Debug output: the print functions, the debug mask and the debug port.
//
// Each print formats into its own 256-byte buffer on the caller's stack and hands the text to
// one or both sinks: the debug UART (through the UART driver, which serialises writers) and
// the panic message history (which has its own lock). Nothing here takes a lock of its own,
// so any task may print.

#include "base/DBGUTL/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/DBGUTL/dbg_port.h"
#include "base/panic.h"

namespace {

constexpr size_t kLineBuffer = 256;
constexpr const char* kTooLong = "Err Too long category name";
constexpr const char* kLineEnd = "\r\n";

// A format string that does not fit the buffer is a programming error at the call site; the
// line that names it is more useful than a cut format.
const char* UsableFormat(const char* fmt) {
  return std::strlen(fmt) >= kLineBuffer ? kTooLong : fmt;
}

// Formats into buf, leaving `reserve` bytes of the buffer unused before the terminator.
void Format(char (&buf)[kLineBuffer], size_t reserve, const char* fmt, va_list args) {
  std::memset(buf, 0, sizeof buf);
  std::vsnprintf(buf, sizeof buf - reserve, UsableFormat(fmt), args);
}

// The UART sink; before DBG_Init there is no port to write to, and the text is dropped.
void ToUart(const char* text) {
  if (bUartInitialized) SDC_Put_String(text, &NuSerialPort);
}

void ToHistory(const char* text) { SaveHistoryString(text); }

constexpr unsigned kToHistory = 1, kToUart = 2;

// One print: the text formatted, with the line end when `line`, then handed to the sinks named,
// the history first.
void Emit(unsigned sinks, bool line, const char* fmt, va_list args) {
  char buf[kLineBuffer];
  // The line end and the terminator always fit: a long line is cut, never its "\r\n".
  Format(buf, line ? std::strlen(kLineEnd) : 0, fmt, args);
  if (line) std::strcat(buf, kLineEnd);
  if (sinks & kToHistory) ToHistory(buf);
  if (sinks & kToUart) ToUart(buf);
}

}  // namespace

UINT32 gDebugMask = DEFAULT_DEBUG_MASK;
int gDebugLevel = 0;
SD_PORT NuSerialPort;
BOOL bUartInitialized = FALSE;

void sprintln(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  Emit(kToHistory | kToUart, true, fmt, args);
  va_end(args);
}

void sprint(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  Emit(kToHistory | kToUart, false, fmt, args);
  va_end(args);
}

void dprint(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  Emit(kToHistory, false, fmt, args);
  va_end(args);
}

void uprint(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  Emit(kToUart, false, fmt, args);
  va_end(args);
}

void fprint(void*, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  Emit(kToUart, false, fmt, args);
  va_end(args);
}

void print(const char* text) { ToUart(text); }

int snscanf(const char* text, UINT32 size, const char* fmt, ...) {
  ASSERT(size != 0);
  if (size == 0) return 0;
  // The text need not be terminated within `size`: scan a terminated copy of its first
  // size - 1 characters.
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy == nullptr) return 0;
  const size_t n = strnlen(text, size - 1);
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  va_list args;
  va_start(args, fmt);
  const int result = std::vsscanf(copy, fmt, args);
  va_end(args);
  std::free(copy);
  return result;
}

// The debug port: the first UART, 115200 baud, 8 data bits, 1 stop bit, no parity.
void DBG_Init() {
  if (bUartInitialized) return;
  std::memset(&NuSerialPort, 0, sizeof NuSerialPort);
  NuSerialPort.com_port = SD_UART_0;
  NuSerialPort.baud_rate = 115200;
  NuSerialPort.data_bits = SD_CHAR_LEN8;
  NuSerialPort.stop_bits = SD_STOP_BIT1;
  NuSerialPort.parity = SD_PARITY_NONE;
  NuSerialPort.data_mode = LCR_MODE_NORMAL;
  NuSerialPort.communication_mode = SERIAL_MODE;
  NuSerialPort.sd_buffer_size = 2048;
  const STATUS status = SDC_Init_Port(&NuSerialPort);
  ASSERT(status == NU_SUCCESS);
  if (status == NU_SUCCESS) bUartInitialized = TRUE;
}
