// The debugger node. The listing reads the words where it is told: the range must be
// readable, word-aligned memory, as for any debugging tool on the port.

#include "SerialKeyServer/inc/PNMiniDebugger.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "base/SysUtil/ARM4Parser.h"

void CPNMiniDebugger::Parser(wstrvector words) {
  if (IsCommand(words, 3, u"list")) OnList(ReadNumber0x(words[1]), ReadNumber0x(words[2]));
}

void CPNMiniDebugger::PrintCmd() {
  if (!DBG_ON(KSERIAL)) return;
  uprint("\t[==========MiniDebugger Node ==========]\r\n");
  uprint("\tlist [addr] [size]\r\n");
}

void CPNMiniDebugger::OnList(UINT32 address, UINT32 size) {
  // With the shell's bit clear the command neither prints nor reads.
  if (!DBG_ON(KSERIAL)) return;
  static const char kRule[] = "============================================\r\n";
  uprint("%s", kRule);
  uprint("ADDR     :      ML         ASM\r\n");
  uprint("%s", kRule);
  CARM4Parser parser;
  for (UINT32 i = 0; i < size / 4 && DBG_ON(KSERIAL); ++i) {
    const UINT32 at = address + 4 * i;
    UINT32 word;
    std::memcpy(&word, U32_TO_PTR(const void*, at), sizeof word);
    uprint("%.8X : %.8X   %s\r\n", at, word, parser.Parse(word, at + 8).c_str());
  }
}
