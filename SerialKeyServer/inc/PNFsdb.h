// The shell's database node: the database's AT commands for a PC tool (liveness, versions,
// SQL text in numbered frames), a hexadecimal dump of numbered database files and a copy of a
// file or folder for backing them up. Built with the factory commands only.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"

struct CTFSDBContext {
  UINT32 fileType;
  const char* path;
  UINT32 startNum;
  UINT32 endNum;
  UINT8 len;
  INT32 dwOff;
  UINT32 fileSize;
};

class CPNFsdb : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;
};

// Copies one file (8-bit paths); an existing target is written over from its start.
void FSDB_FileCopy(const char* from, const char* to);
