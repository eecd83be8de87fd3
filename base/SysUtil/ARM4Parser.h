// The ARMv4 disassembler of the serial shell's debugger and of the memory-fault report: one
// 32-bit ARM-state instruction word becomes one line of classic upper-case assembler text.
//
// The decoder never reads memory: callers fetch the word and pass it with the value PC reads
// while it executes (its address plus 8), which only branch targets use. Thumb code and the
// instructions added after ARMv4 are not decoded; such words print as whatever row of the
// decoding table takes them, or as "???".

#pragma once

#include <string>

#include "base/types.h"

class CARM4Parser {
 public:
  // The text of `inst`; never empty.
  std::string Parse(UINT32 inst, UINT32 pc);

  // Field operations on the word being decoded.
  bool IsField(UINT32 mask, UINT32 value) const { return (m_Inst & mask) == value; }
  bool IsIFieldSet() const { return (m_Inst & 0x02000000) != 0; }
  std::string GetCondiField() const;
  std::string GetSField() const;
  std::string GetLField() const;
  static std::string GetRegName(UINT32 n);

  // Operands.
  std::string GetAddrMode() const;
  std::string GetLSAddrMode() const;
  std::string GetLSMOp() const;
  std::string GetRegList() const;
  std::string GetAddrMode5() const;

  // One member per row of the decoding table; each gives the whole line or an empty text.
  std::string ParseADC();
  std::string ParseADD();
  std::string ParseAND();
  std::string ParseB();
  std::string ParseBIC();
  std::string ParseBX();
  std::string ParseCDP();
  std::string ParseCMN();
  std::string ParseCMP();
  std::string ParseEOR();
  std::string ParseLDC();
  std::string ParseLDM1();
  std::string ParseLDM2();
  std::string ParseLDM3();
  std::string ParseLDR();
  std::string ParseLDRB();
  std::string ParseLDRBT();
  std::string ParseLDRH();
  std::string ParseLDRSB();
  std::string ParseLDRSH();
  std::string ParseLDRT();
  std::string ParseMCR();
  std::string ParseMLA();
  std::string ParseMOV();
  std::string ParseMRC();
  std::string ParseMRS();
  std::string ParseMSR();
  std::string ParseMUL();
  std::string ParseMVN();
  std::string ParseORR();
  std::string ParseRSB();
  std::string ParseRSC();
  std::string ParseSBC();
  std::string ParseSMLAL();
  std::string ParseSMULL();
  std::string ParseSTC();
  std::string ParseSTM1();
  std::string ParseSTM2();
  std::string ParseSTR();
  std::string ParseSTRB();
  std::string ParseSTRBT();
  std::string ParseSTRH();
  std::string ParseSTRT();
  std::string ParseSUB();
  std::string ParseSWI();
  std::string ParseSWP();
  std::string ParseSWPB();
  std::string ParseTEQ();
  std::string ParseTST();
  std::string ParseUMLAL();
  std::string ParseUMULL();

 private:
  std::string ThreeOperand(const char* op);
  std::string Move(const char* op);
  std::string Compare(const char* op);
  std::string LongMultiply(const char* op);
  std::string SingleTransfer(const char* op, const char* suffix);
  std::string Multiple(const char* op, bool user_bank, bool restore);
  std::string CoprocessorTransfer(const char* op);
  std::string RegisterTransfer(const char* op);
  UINT32 RotatedImmediate() const;
  std::string ShiftOfScaledOffset(const char* tail) const;

  UINT32 m_Inst = 0;
  UINT32 m_Pc = 0;
};
