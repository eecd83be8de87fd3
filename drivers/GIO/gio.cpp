// The GPIO driver: the board's line set-up and the per-line calls. Every register change is a
// plain read-modify-write of a 16-bit register; BITSET and BITCLR writes touch one line only
// and are safe from anywhere.

#include "drivers/GIO/gio.h"

#include "drivers/GIO/board_lines.h"
#include "platform/dm340/bus.h"

namespace {

enum Level : UINT8 { kKeep, kLow, kHigh };

struct LineSetup {
  DM320_GIO_Mode mode;
  Level level;
};

constexpr DM320_GIO_Mode IRQ = eDM320_GIO_MODE_INTERRUPT;
constexpr DM320_GIO_Mode IN = eDM320_GIO_MODE_GENERAL_INPUT;
constexpr DM320_GIO_Mode OUT = eDM320_GIO_MODE_GENERAL_OUTPUT;

// The state of every board line after start-up, by line number. Lines marked kKeep keep their
// latch: their owners (modem doorbell, camera, touch keys, LCD, codec reset) set them when
// they start.
constexpr LineSetup kBoardLines[DM320_GIO_MAX_PORT + 1] = {
    {IRQ, kKeep},  {OUT, kKeep},  {IRQ, kKeep},  {OUT, kLow},   {IN, kHigh},   // 0-4
    {OUT, kHigh},  {OUT, kHigh},  {IRQ, kKeep},  {IRQ, kKeep},  {IN, kKeep},   // 5-9
    {OUT, kLow},   {OUT, kLow},   {OUT, kLow},   {OUT, kLow},   {IN, kKeep},   // 10-14
    {IN, kKeep},   {OUT, kLow},   {OUT, kLow},   {OUT, kLow},   {OUT, kLow},   // 15-19
    {OUT, kKeep},  {OUT, kKeep},  {OUT, kLow},   {OUT, kKeep},  {OUT, kKeep},  // 20-24
    {OUT, kKeep},  {OUT, kHigh},  {OUT, kLow},   {OUT, kLow},   {OUT, kKeep},  // 25-29
    {OUT, kKeep},  {OUT, kKeep},  {OUT, kKeep},  {OUT, kKeep},  {OUT, kKeep},  // 30-34
    {OUT, kLow},   {OUT, kKeep},  {OUT, kHigh},  {OUT, kKeep},  {OUT, kKeep},  // 35-39
    {OUT, kKeep},                                                              // 40
};

// The register of a line's group (lines 0-15, 16-31, 32-40) and its bit there.
UINT32 GroupRegister(UINT32 reg0, USHORT line) { return reg0 + 2u * (line / 16); }
UINT16 LineBit(USHORT line) { return static_cast<UINT16>(1u << (line % 16)); }

// Where a line's 2-bit function field lives. Lines 0 to 9 share one field.
void FunctionField(USHORT line, UINT32* reg, unsigned* shift) {
  if (line <= 9) {
    *reg = DM320_GIO_FSEL0;
    *shift = 0;
  } else if (line <= 16) {
    *reg = DM320_GIO_FSEL0;
    *shift = 2u * (line - 9);
  } else if (line <= 24) {
    *reg = DM320_GIO_FSEL1;
    *shift = 2u * (line - 17);
  } else if (line <= 32) {
    *reg = DM320_GIO_FSEL2;
    *shift = 2u * (line - 25);
  } else {
    *reg = DM320_GIO_FSEL3;
    *shift = 2u * (line - 33);
  }
}

}  // namespace

void DM320_GIO_Init() {
  for (USHORT line = 0; line <= DM320_GIO_MAX_PORT; ++line) {
    DM320_GIO_SetMode(line, kBoardLines[line].mode);
    if (kBoardLines[line].level == kLow) DM320_GIO_BitClear(line);
    if (kBoardLines[line].level == kHigh) DM320_GIO_BitSet(line);
  }
}

void DM320_GIO_SetMode(USHORT aPortNumber, DM320_GIO_Mode aMode) {
  if (aPortNumber > DM320_GIO_MAX_PORT) return;
  UINT16 function = 0;
  if (aMode >= eDM320_GIO_MODE_FUNCTION1 && aMode <= eDM320_GIO_MODE_FUNCTION3) {
    function = static_cast<UINT16>(aMode - eDM320_GIO_MODE_FUNCTION1 + 1);
  }
  UINT32 fsel;
  unsigned shift;
  FunctionField(aPortNumber, &fsel, &shift);
  REG16(fsel) &= static_cast<UINT16>(~(3u << shift));
  REG16(fsel) |= static_cast<UINT16>(function << shift);

  const UINT16 bit = LineBit(aPortNumber);
  const UINT32 dir = GroupRegister(DM320_GIO_DIR0, aPortNumber);
  switch (aMode) {
    case eDM320_GIO_MODE_INTERRUPT:
      // Only lines 0 to 15 can interrupt; above them the mode is just the function field.
      if (aPortNumber < 16) {
        REG16(dir) |= bit;
        REG16(DM320_GIO_IRQPORT) |= bit;
      }
      break;
    case eDM320_GIO_MODE_GENERAL_INPUT:
      REG16(dir) |= bit;
      if (aPortNumber < 16) REG16(DM320_GIO_IRQPORT) &= static_cast<UINT16>(~bit);
      break;
    case eDM320_GIO_MODE_GENERAL_OUTPUT:
      REG16(dir) &= static_cast<UINT16>(~bit);
      break;
    default:  // an alternate function drives the pin itself
      break;
  }
}

void DM320_GIO_BitSet(USHORT aPortNumber) {
  if (aPortNumber > DM320_GIO_MAX_PORT) return;
  REG16(GroupRegister(DM320_GIO_BITSET0, aPortNumber)) = LineBit(aPortNumber);
}

void DM320_GIO_BitClear(USHORT aPortNumber) {
  if (aPortNumber > DM320_GIO_MAX_PORT) return;
  REG16(GroupRegister(DM320_GIO_BITCLR0, aPortNumber)) = LineBit(aPortNumber);
}

INT DM320_GIO_BitRead(USHORT aPortNumber) {
  if (aPortNumber > DM320_GIO_MAX_PORT) return 0;
  return (REG16(GroupRegister(DM320_GIO_BITSET0, aPortNumber)) & LineBit(aPortNumber)) ? 1 : 0;
}

int gio_dir(int gio_no, int dir) {
  if (gio_no < 0 || gio_no > DM320_GIO_MAX_PORT) return 0;
  const USHORT line = static_cast<USHORT>(gio_no);
  const UINT32 reg = GroupRegister(DM320_GIO_DIR0, line);
  if (dir == 1) REG16(reg) |= LineBit(line);
  else REG16(reg) &= static_cast<UINT16>(~LineBit(line));
  return 0;
}

int gio_set(int gio_no, int out_value) {
  if (gio_no < 0 || gio_no > DM320_GIO_MAX_PORT) return 0;
  if (out_value == 1) DM320_GIO_BitSet(static_cast<USHORT>(gio_no));
  else DM320_GIO_BitClear(static_cast<USHORT>(gio_no));
  return 0;
}

void InitIPCInterrupt() {}
void SetIPCInterrupt() {}
void SetIPCInterruptForPanic() {}
void DM320_GIO_AUDIO_AMP_ON() {}
void DM320_GIO_TVOUT_ON(int) {}
