// Test stand-in for the debug output until the firmware's own is in the tree: the same sinks
// (the panic message history once the panic service is armed, and a UART that keeps its lines
// for the test), without the UART driver. The test programs compile it only while
// base/DBGUTL has no sources of its own.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "support/fake_uart.h"

UINT32 gDebugMask = DEFAULT_DEBUG_MASK;

namespace {

std::string Format(const char* fmt, va_list args) {
  char line[256];
  std::vsnprintf(line, sizeof(line), fmt, args);
  return line;
}

void ToHistory(const std::string& text) {
  if (ThePanic.m_pPanicMessage) ThePanic.m_pPanicMessage->SaveString(text.c_str());
}

}  // namespace

namespace testsupport {
std::vector<std::string>& uart_output() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace testsupport

void sprintln(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string line = Format(fmt, args);
  va_end(args);
  line.resize(std::min<size_t>(line.size(), 253));
  line += "\r\n";
  ToHistory(line);
  testsupport::uart_output().push_back(line);
}

void sprint(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = Format(fmt, args);
  va_end(args);
  ToHistory(text);
  testsupport::uart_output().push_back(text);
}

void dprint(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = Format(fmt, args);
  va_end(args);
  ToHistory(text);
}

void uprint(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  testsupport::uart_output().push_back(Format(fmt, args));
  va_end(args);
}

void fprint(void*, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  testsupport::uart_output().push_back(Format(fmt, args));
  va_end(args);
}

void print(const char* text) { testsupport::uart_output().push_back(text); }

int snscanf(const char*, UINT32, const char*, ...) { return 0; }

void DBG_Init() {}
