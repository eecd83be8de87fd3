// The ARMv4 disassembler: a decoding table walked in the alphabetical order of its mnemonics,
// each row a (mask, value) test with the member that writes the line.
//
// The rows overlap on purpose: the data-processing rows also take multiplies, swaps and
// halfword transfers, and hand them on by returning an empty text when their shifter operand
// has no form (bit 25 clear with bits 7 and 4 both set). Every other member always gives a
// line, so for those the first row that takes a word decides it.

#include "base/SysUtil/ARM4Parser.h"

#include <cstdarg>
#include <cstdio>

namespace {

// One formatted fragment of a line; none comes near the scratch size.
std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* fmt, ...) {
  char scratch[100];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(scratch, sizeof scratch, fmt, args);
  va_end(args);
  return scratch;
}

UINT32 Bits(UINT32 word, unsigned high, unsigned low) {
  return (word >> low) & ((1u << (high - low + 1)) - 1);
}

constexpr const char* kCondition[16] = {"EQ", "NE", "CS", "CC", "MI", "PL", "VS", "VC",
                                        "HI", "LS", "GE", "LT", "GT", "LE", "",   "NV"};

constexpr const char* kRegister[16] = {"R0", "R1", "R2",  "R3",  "R4",  "R5", "R6", "R7",
                                       "R8", "R9", "R10", "R11", "R12", "SP", "LR", "PC"};

constexpr UINT32 kNop = 0xE1A00000;  // MOV R0, R0 with the condition "always"

constexpr UINT32 kBitI = 1u << 25;
constexpr UINT32 kBitP = 1u << 24;
constexpr UINT32 kBitU = 1u << 23;
constexpr UINT32 kBit22 = 1u << 22;
constexpr UINT32 kBitW = 1u << 21;

enum class Extra { kNone, kBxTail, kNotUserTransfer, kStatusTailClear, kMsrOperand, kMulTail };

struct Row {
  UINT32 mask;
  UINT32 value;
  Extra extra;
  std::string (CARM4Parser::*member)();
};

const Row kRows[] = {
    {0x0DE00000, 0x00A00000, Extra::kNone, &CARM4Parser::ParseADC},
    {0x0DE00000, 0x00800000, Extra::kNone, &CARM4Parser::ParseADD},
    {0x0DE00000, 0x00000000, Extra::kNone, &CARM4Parser::ParseAND},
    {0x0E000000, 0x0A000000, Extra::kNone, &CARM4Parser::ParseB},
    {0x0DE00000, 0x01C00000, Extra::kNone, &CARM4Parser::ParseBIC},
    {0x0FF00000, 0x01200000, Extra::kBxTail, &CARM4Parser::ParseBX},
    {0x0F000010, 0x0E000000, Extra::kNone, &CARM4Parser::ParseCDP},
    {0x0DF00000, 0x01700000, Extra::kNone, &CARM4Parser::ParseCMN},
    {0x0DF00000, 0x01500000, Extra::kNone, &CARM4Parser::ParseCMP},
    {0x0DE00000, 0x00200000, Extra::kNone, &CARM4Parser::ParseEOR},
    {0x0E100000, 0x0C100000, Extra::kNone, &CARM4Parser::ParseLDC},
    {0x0E500000, 0x08100000, Extra::kNone, &CARM4Parser::ParseLDM1},
    {0x0E708000, 0x08500000, Extra::kNone, &CARM4Parser::ParseLDM2},
    {0x0E508000, 0x08508000, Extra::kNone, &CARM4Parser::ParseLDM3},
    {0x0C500000, 0x04100000, Extra::kNotUserTransfer, &CARM4Parser::ParseLDR},
    {0x0C500000, 0x04500000, Extra::kNotUserTransfer, &CARM4Parser::ParseLDRB},
    {0x0D700000, 0x04700000, Extra::kNone, &CARM4Parser::ParseLDRBT},
    {0x0E1000F0, 0x001000B0, Extra::kNone, &CARM4Parser::ParseLDRH},
    {0x0E1000F0, 0x001000D0, Extra::kNone, &CARM4Parser::ParseLDRSB},
    {0x0E1000F0, 0x001000F0, Extra::kNone, &CARM4Parser::ParseLDRSH},
    {0x0D700000, 0x04300000, Extra::kNone, &CARM4Parser::ParseLDRT},
    {0x0F100010, 0x0E000010, Extra::kNone, &CARM4Parser::ParseMCR},
    {0x0FE000F0, 0x00200090, Extra::kNone, &CARM4Parser::ParseMLA},
    {0x0DE00000, 0x01A00000, Extra::kNone, &CARM4Parser::ParseMOV},
    {0x0F100010, 0x0E100010, Extra::kNone, &CARM4Parser::ParseMRC},
    {0x0FB00000, 0x01000000, Extra::kStatusTailClear, &CARM4Parser::ParseMRS},
    {0x0DB00000, 0x01200000, Extra::kMsrOperand, &CARM4Parser::ParseMSR},
    {0x0FE00090, 0x00000090, Extra::kMulTail, &CARM4Parser::ParseMUL},
    {0x0DE00000, 0x01E00000, Extra::kNone, &CARM4Parser::ParseMVN},
    {0x0DE00000, 0x01800000, Extra::kNone, &CARM4Parser::ParseORR},
    {0x0DE00000, 0x00600000, Extra::kNone, &CARM4Parser::ParseRSB},
    {0x0DE00000, 0x00E00000, Extra::kNone, &CARM4Parser::ParseRSC},
    {0x0DE00000, 0x00C00000, Extra::kNone, &CARM4Parser::ParseSBC},
    {0x0FE000F0, 0x00E00090, Extra::kNone, &CARM4Parser::ParseSMLAL},
    {0x0FE000F0, 0x00C00090, Extra::kNone, &CARM4Parser::ParseSMULL},
    {0x0E100000, 0x0C000000, Extra::kNone, &CARM4Parser::ParseSTC},
    {0x0E500000, 0x08000000, Extra::kNone, &CARM4Parser::ParseSTM1},
    {0x0E700000, 0x08400000, Extra::kNone, &CARM4Parser::ParseSTM2},
    {0x0C500000, 0x04000000, Extra::kNotUserTransfer, &CARM4Parser::ParseSTR},
    {0x0C500000, 0x04400000, Extra::kNotUserTransfer, &CARM4Parser::ParseSTRB},
    {0x0D700000, 0x04600000, Extra::kNone, &CARM4Parser::ParseSTRBT},
    {0x0E1000F0, 0x000000B0, Extra::kNone, &CARM4Parser::ParseSTRH},
    {0x0D700000, 0x04200000, Extra::kNone, &CARM4Parser::ParseSTRT},
    {0x0DE00000, 0x00400000, Extra::kNone, &CARM4Parser::ParseSUB},
    {0x0F000000, 0x0F000000, Extra::kNone, &CARM4Parser::ParseSWI},
    {0x0FF000F0, 0x01000090, Extra::kNone, &CARM4Parser::ParseSWP},
    {0x0FF000F0, 0x01400090, Extra::kNone, &CARM4Parser::ParseSWPB},
    {0x0DF00000, 0x01300000, Extra::kNone, &CARM4Parser::ParseTEQ},
    {0x0DF00000, 0x01100000, Extra::kNone, &CARM4Parser::ParseTST},
    {0x0FE000F0, 0x00A00090, Extra::kNone, &CARM4Parser::ParseUMLAL},
    {0x0FE000F0, 0x00800090, Extra::kNone, &CARM4Parser::ParseUMULL},
};

bool ExtraHolds(Extra extra, UINT32 inst) {
  const UINT32 tail = Bits(inst, 7, 4);
  switch (extra) {
    case Extra::kNone: return true;
    case Extra::kBxTail: return tail == 0x1;
    // P clear with W set is the user-mode ("T") transfer of the rows further down.
    case Extra::kNotUserTransfer: return !((inst & kBitP) == 0 && (inst & kBitW) != 0);
    case Extra::kStatusTailClear: return tail == 0;
    case Extra::kMsrOperand: return (inst & kBitI) != 0 || tail == 0;
    case Extra::kMulTail: return Bits(inst, 6, 5) == 0;
  }
  return false;
}

}  // namespace

std::string CARM4Parser::Parse(UINT32 inst, UINT32 pc) {
  m_Inst = inst;
  m_Pc = pc;
  if (inst == kNop) return "NOP";
  for (const Row& row : kRows) {
    if (!IsField(row.mask, row.value) || !ExtraHolds(row.extra, inst)) continue;
    std::string text = (this->*row.member)();
    if (!text.empty()) return text;
  }
  return "???";
}

// ---- Fields ----

std::string CARM4Parser::GetCondiField() const { return kCondition[Bits(m_Inst, 31, 28)]; }
std::string CARM4Parser::GetSField() const { return (m_Inst & (1u << 20)) ? "S" : ""; }
std::string CARM4Parser::GetLField() const { return (m_Inst & kBitP) ? "L" : ""; }
std::string CARM4Parser::GetRegName(UINT32 n) { return n < 16 ? kRegister[n] : "??"; }

UINT32 CARM4Parser::RotatedImmediate() const {
  const UINT32 value = Bits(m_Inst, 7, 0);
  const UINT32 rotate = 2 * Bits(m_Inst, 11, 8);
  return rotate == 0 ? value : (value >> rotate) | (value << (32 - rotate));
}

// ---- Operands ----

std::string CARM4Parser::GetAddrMode() const {
  if (IsIFieldSet()) return Fmt("#0x%X", RotatedImmediate());
  const std::string rm = GetRegName(Bits(m_Inst, 3, 0));
  const std::string rs = GetRegName(Bits(m_Inst, 11, 8));
  const UINT32 amount = Bits(m_Inst, 11, 7);
  if (IsField(0x0E000FF0, 0x00000000)) return rm;
  if (IsField(0x0E000070, 0x00000000)) return rm + Fmt(", LSL #0x%X", amount);
  if (IsField(0x0E0000F0, 0x00000010)) return rm + ", LSL " + rs;
  if (IsField(0x0E000070, 0x00000020)) return rm + Fmt(", LSR #0x%X", amount);
  if (IsField(0x0E0000F0, 0x00000030)) return rm + ", LSR " + rs;
  if (IsField(0x0E000070, 0x00000040)) return rm + Fmt(", ASR #0x%X", amount);
  if (IsField(0x0E0000F0, 0x00000050)) return rm + ", ASR " + rs;
  if (IsField(0x0E000FF0, 0x00000060)) return rm + ", RRX";
  if (IsField(0x0E000070, 0x00000060)) return rm + Fmt(", ROR #0x%X", amount);
  if (IsField(0x0E0000F0, 0x00000070)) return rm + ", ROR " + rs;
  return "";
}

std::string CARM4Parser::ShiftOfScaledOffset(const char* tail) const {
  static constexpr const char* kShift[4] = {"LSL", "LSR", "ASR", "ROR"};
  const UINT32 type = Bits(m_Inst, 6, 5);
  const UINT32 amount = Bits(m_Inst, 11, 7);
  if (type == 3 && amount == 0) return std::string("RRX") + tail;
  return Fmt("%s #0x%X%s", kShift[type], amount, tail);
}

std::string CARM4Parser::GetLSAddrMode() const {
  const bool up = (m_Inst & kBitU) != 0;
  const char* rn = kRegister[Bits(m_Inst, 19, 16)];
  const char* rm = kRegister[Bits(m_Inst, 3, 0)];
  const UINT32 offset12 = Bits(m_Inst, 11, 0);
  const UINT32 offset8 = (Bits(m_Inst, 11, 8) << 4) | Bits(m_Inst, 3, 0);
  auto pick = [up](const char* plus, const char* minus) { return up ? plus : minus; };

  // Word and byte transfers.
  if (IsField(0x0F200000, 0x05000000)) return Fmt(pick("[%s,#0x%X]", "[%s,#-0x%X]"), rn, offset12);
  if (IsField(0x0F200FF0, 0x07000000)) return Fmt(pick("[%s, %s]", "[%s, -%s]"), rn, rm);
  if (IsField(0x0F200010, 0x07000000)) {
    return Fmt(pick("[%s, %s, ", "[%s, -%s, "), rn, rm) + ShiftOfScaledOffset("]");
  }
  if (IsField(0x0F200000, 0x05200000)) {
    return Fmt(pick("[%s,#0x%X]!", "[%s,#-0x%X]!"), rn, offset12);
  }
  if (IsField(0x0F200FF0, 0x07200000)) return Fmt(pick("[%s, %s]!", "[%s, -%s]!"), rn, rm);
  if (IsField(0x0F200010, 0x07200000)) {
    return Fmt(pick("[%s, %s, ", "[%s, -%s, "), rn, rm) + ShiftOfScaledOffset("]!");
  }
  if (IsField(0x0F000000, 0x04000000)) {
    return Fmt(pick("[%s], #0x%X", "[%s], #-0x%X"), rn, offset12);
  }
  if (IsField(0x0F000FF0, 0x06000000)) return Fmt(pick("[%s], %s", "[%s], -%s"), rn, rm);
  if (IsField(0x0F000010, 0x06000000)) {
    return Fmt(pick("[%s], %s, ", "[%s], -%s, "), rn, rm) + ShiftOfScaledOffset("");
  }
  // Halfword and signed transfers.
  if (IsField(0x0F600090, 0x01400090)) return Fmt(pick("[%s,#0x%X]", "[%s,#-0x%X]"), rn, offset8);
  if (IsField(0x0F600090, 0x01000090)) return Fmt(pick("[%s, %s]", "[%s, -%s]"), rn, rm);
  if (IsField(0x0F600090, 0x01600090)) {
    return Fmt(pick("[%s,#0x%X]!", "[%s,#-0x%X]!"), rn, offset8);
  }
  if (IsField(0x0F600090, 0x01200090)) return Fmt(pick("[%s,  %s]!", "[%s,  -%s]!"), rn, rm);
  if (IsField(0x0F600090, 0x00400090)) {
    return Fmt(pick("[%s], #0x%X", "[%s], #-0x%X"), rn, offset8);
  }
  if (IsField(0x0F600090, 0x00000090)) return Fmt(pick("[%s],  %s", "[%s],  -%s"), rn, rm);
  return "OTL";
}

std::string CARM4Parser::GetLSMOp() const {
  if (IsField(0x0F800000, 0x08800000)) return "IA";
  if (IsField(0x0F800000, 0x09800000)) return "IB";
  if (IsField(0x0F800000, 0x08000000)) return "DA";
  if (IsField(0x0F800000, 0x09000000)) return "DB";
  return "";
}

std::string CARM4Parser::GetRegList() const {
  std::string text = "{";
  bool emitted = false;
  int first = -1;
  int last = -1;
  auto emit_run = [&] {
    if (first < 0) return;
    if (emitted) text += ", ";
    text += kRegister[first];
    if (last > first) text += std::string("-") + kRegister[last];
    emitted = true;
    first = last = -1;
  };
  for (int r = 0; r < 16; ++r) {
    if (m_Inst & (1u << r)) {
      if (first < 0) first = r;
      last = r;
    } else {
      emit_run();
    }
  }
  emit_run();
  return text + "}";
}

std::string CARM4Parser::GetAddrMode5() const {
  const bool up = (m_Inst & kBitU) != 0;
  const char* rn = kRegister[Bits(m_Inst, 19, 16)];
  const UINT32 offset = Bits(m_Inst, 7, 0) * 4;
  if (IsField(0x0F200000, 0x0D000000)) {
    return Fmt(up ? "[%s, #0x%X]" : "[%s, #-0x%X]", rn, offset);
  }
  if (IsField(0x0F200000, 0x0D200000)) {
    return Fmt(up ? "[%s, #0x%X]!" : "[%s, #-0x%X]!", rn, offset);
  }
  if (IsField(0x0F200000, 0x0C200000)) {
    return Fmt(up ? "[%s], #0x%X" : "[%s], #-0x%X", rn, offset);
  }
  if (IsField(0x0F200000, 0x0C000000)) return Fmt("[%s], {0x%X}", rn, Bits(m_Inst, 7, 0));
  return "";
}

// ---- Shared shapes of the members ----

std::string CARM4Parser::ThreeOperand(const char* op) {
  const std::string shifter = GetAddrMode();
  if (shifter.empty()) return "";
  return op + GetCondiField() + GetSField() + " " + GetRegName(Bits(m_Inst, 15, 12)) + ", " +
         GetRegName(Bits(m_Inst, 19, 16)) + ", " + shifter;
}

std::string CARM4Parser::Move(const char* op) {
  const std::string shifter = GetAddrMode();
  if (shifter.empty()) return "";
  return op + GetCondiField() + GetSField() + " " + GetRegName(Bits(m_Inst, 15, 12)) + ", " +
         shifter;
}

std::string CARM4Parser::Compare(const char* op) {
  const std::string shifter = GetAddrMode();
  if (shifter.empty()) return "";
  return op + GetCondiField() + " " + GetRegName(Bits(m_Inst, 19, 16)) + ", " + shifter;
}

std::string CARM4Parser::LongMultiply(const char* op) {
  return op + GetCondiField() + GetSField() + " " + GetRegName(Bits(m_Inst, 15, 12)) + ", " +
         GetRegName(Bits(m_Inst, 19, 16)) + ", " + GetRegName(Bits(m_Inst, 3, 0)) + ", " +
         GetRegName(Bits(m_Inst, 11, 8));
}

std::string CARM4Parser::SingleTransfer(const char* op, const char* suffix) {
  return op + GetCondiField() + suffix + GetRegName(Bits(m_Inst, 15, 12)) + ", " +
         GetLSAddrMode();
}

std::string CARM4Parser::Multiple(const char* op, bool user_bank, bool restore) {
  std::string text = op + GetCondiField() + GetLSMOp() + " " + GetRegName(Bits(m_Inst, 19, 16));
  if (!user_bank && (m_Inst & kBitW)) text += "!";
  text += ", " + GetRegList();
  if (user_bank || restore) text += "^";
  return text;
}

std::string CARM4Parser::CoprocessorTransfer(const char* op) {
  return op + GetCondiField() + ((m_Inst & kBit22) ? "L" : "") +
         Fmt(" P%u, C%u, ", Bits(m_Inst, 11, 8), Bits(m_Inst, 15, 12)) + GetAddrMode5();
}

std::string CARM4Parser::RegisterTransfer(const char* op) {
  return op + GetCondiField() + " " +
         Fmt("P%u, 0x%X, %s, C%u, C%u, 0x%X", Bits(m_Inst, 11, 8), Bits(m_Inst, 23, 21),
             kRegister[Bits(m_Inst, 15, 12)], Bits(m_Inst, 19, 16), Bits(m_Inst, 3, 0),
             Bits(m_Inst, 7, 5));
}

// ---- The rows ----

std::string CARM4Parser::ParseADC() { return ThreeOperand("ADC"); }
std::string CARM4Parser::ParseADD() { return ThreeOperand("ADD"); }
std::string CARM4Parser::ParseAND() { return ThreeOperand("AND"); }
std::string CARM4Parser::ParseBIC() { return ThreeOperand("BIC"); }
std::string CARM4Parser::ParseEOR() { return ThreeOperand("EOR"); }
std::string CARM4Parser::ParseORR() { return ThreeOperand("ORR"); }
std::string CARM4Parser::ParseRSB() { return ThreeOperand("RSB"); }
std::string CARM4Parser::ParseRSC() { return ThreeOperand("RSC"); }
std::string CARM4Parser::ParseSBC() { return ThreeOperand("SBC"); }
std::string CARM4Parser::ParseSUB() { return ThreeOperand("SUB"); }
std::string CARM4Parser::ParseMOV() { return Move("MOV"); }
std::string CARM4Parser::ParseMVN() { return Move("MVN"); }
std::string CARM4Parser::ParseCMN() { return Compare("CMN"); }
std::string CARM4Parser::ParseCMP() { return Compare("CMP"); }
std::string CARM4Parser::ParseTEQ() { return Compare("TEQ"); }
std::string CARM4Parser::ParseTST() { return Compare("TST"); }

std::string CARM4Parser::ParseMUL() {
  return "MUL" + GetCondiField() + GetSField() + " " + GetRegName(Bits(m_Inst, 19, 16)) + ", " +
         GetRegName(Bits(m_Inst, 3, 0)) + ", " + GetRegName(Bits(m_Inst, 11, 8));
}

std::string CARM4Parser::ParseMLA() {
  return "MLA" + GetCondiField() + GetSField() + " " + GetRegName(Bits(m_Inst, 19, 16)) + ", " +
         GetRegName(Bits(m_Inst, 3, 0)) + ", " + GetRegName(Bits(m_Inst, 11, 8)) + ", " +
         GetRegName(Bits(m_Inst, 15, 12));
}

std::string CARM4Parser::ParseUMULL() { return LongMultiply("UMULL"); }
std::string CARM4Parser::ParseUMLAL() { return LongMultiply("UMLAL"); }
std::string CARM4Parser::ParseSMULL() { return LongMultiply("SMULL"); }
std::string CARM4Parser::ParseSMLAL() { return LongMultiply("SMLAL"); }

std::string CARM4Parser::ParseSWP() {
  return "SWP" + GetCondiField() + " " + GetRegName(Bits(m_Inst, 15, 12)) + ", " +
         GetRegName(Bits(m_Inst, 3, 0)) + ", " + GetRegName(Bits(m_Inst, 19, 16));
}

std::string CARM4Parser::ParseSWPB() {
  return "SWP" + GetCondiField() + "B " + GetRegName(Bits(m_Inst, 15, 12)) + ", " +
         GetRegName(Bits(m_Inst, 3, 0)) + ", " + GetRegName(Bits(m_Inst, 19, 16));
}

std::string CARM4Parser::ParseMRS() {
  return "MRS" + GetCondiField() + " " + GetRegName(Bits(m_Inst, 15, 12)) + ", " +
         ((m_Inst & kBit22) ? "SPSR" : "CPSR");
}

std::string CARM4Parser::ParseMSR() {
  std::string text = "MSR" + GetCondiField() + " " + ((m_Inst & kBit22) ? "SPSR_" : "CPSR_");
  static constexpr char kFields[4] = {'c', 'x', 's', 'f'};
  for (unsigned i = 0; i < 4; ++i) {
    if (m_Inst & (1u << (16 + i))) text += kFields[i];
  }
  text += ", ";
  text += IsIFieldSet() ? Fmt("#0x%X", RotatedImmediate()) : GetRegName(Bits(m_Inst, 3, 0));
  return text;
}

std::string CARM4Parser::ParseB() {
  // The 24-bit word offset, sign-extended; the sum wraps at 32 bits as the processor's does.
  UINT32 offset = Bits(m_Inst, 23, 0);
  if (offset & 0x00800000) offset |= 0xFF000000;
  const UINT32 target = m_Pc + offset * 4;
  return std::string("B") + ((m_Inst & kBitP) ? "L" : "") + GetCondiField() +
         Fmt(" 0x%X", target);
}

std::string CARM4Parser::ParseBX() {
  return "BX" + GetCondiField() + " " + GetRegName(Bits(m_Inst, 3, 0));
}

std::string CARM4Parser::ParseSWI() {
  return "SWI" + GetCondiField() + Fmt(" 0x%X", Bits(m_Inst, 23, 0));
}

std::string CARM4Parser::ParseLDR() { return SingleTransfer("LDR", " "); }
std::string CARM4Parser::ParseLDRB() { return SingleTransfer("LDR", "B "); }
std::string CARM4Parser::ParseLDRT() { return SingleTransfer("LDR", "T "); }
std::string CARM4Parser::ParseLDRBT() { return SingleTransfer("LDR", "BT "); }
std::string CARM4Parser::ParseLDRH() { return SingleTransfer("LDR", "H "); }
std::string CARM4Parser::ParseLDRSB() { return SingleTransfer("LDR", "SB "); }
std::string CARM4Parser::ParseLDRSH() { return SingleTransfer("LDR", "SH "); }
std::string CARM4Parser::ParseSTR() { return SingleTransfer("STR", " "); }
std::string CARM4Parser::ParseSTRB() { return SingleTransfer("STR", "B "); }
std::string CARM4Parser::ParseSTRT() { return SingleTransfer("STR", "T "); }
std::string CARM4Parser::ParseSTRBT() { return SingleTransfer("STR", "BT "); }
std::string CARM4Parser::ParseSTRH() { return SingleTransfer("STR", "H "); }

std::string CARM4Parser::ParseLDM1() { return Multiple("LDM", false, false); }
std::string CARM4Parser::ParseLDM2() { return Multiple("LDM", true, false); }
std::string CARM4Parser::ParseLDM3() { return Multiple("LDM", false, true); }
std::string CARM4Parser::ParseSTM1() { return Multiple("STM", false, false); }
std::string CARM4Parser::ParseSTM2() { return Multiple("STM", true, false); }

std::string CARM4Parser::ParseLDC() { return CoprocessorTransfer("LDC"); }
std::string CARM4Parser::ParseSTC() { return CoprocessorTransfer("STC"); }

std::string CARM4Parser::ParseCDP() {
  return "CDP" + GetCondiField() + " " +
         Fmt("P%u, 0x%X, C%u, C%u, C%u, 0x%X", Bits(m_Inst, 11, 8), Bits(m_Inst, 23, 20),
             Bits(m_Inst, 15, 12), Bits(m_Inst, 19, 16), Bits(m_Inst, 3, 0), Bits(m_Inst, 7, 5));
}

std::string CARM4Parser::ParseMCR() { return RegisterTransfer("MCR"); }
std::string CARM4Parser::ParseMRC() { return RegisterTransfer("MRC"); }
