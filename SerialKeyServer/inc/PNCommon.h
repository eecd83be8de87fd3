// The shell's node for the system as a whole: memory and register dumps, the version, the
// stored panic records, the UI state, the debug mask, heap, task, paged-memory, key-store and
// label listings, the shell's own on/off switch, policy checking, a reboot request to the
// modem side and the serial download.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"

class CPNCommon : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;

  // "dbg" (set) and "dbg-" (clear) with their second word.
  void OnDBG(const std::u16string& word, bool set);
  void OnRamDump(UINT32 start, UINT32 size);
};

// The mask "shell" saved, which "exit" gives back.
extern UINT32 OldMask;
