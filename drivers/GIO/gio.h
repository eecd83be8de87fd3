// The DM340's general-purpose I/O block as the board's drivers use it: one call to set a line's
// mode, one each to drive it high, drive it low and read it, and the board's line set-up.
// Lines 0 to 15 use the registers ending in 0, 16 to 31 those ending in 1, 32 to 40 those
// ending in 2. None of these calls takes a lock: users of lines that share a register
// serialise their own mode changes (the two-wire buses by their semaphore, the LCD line by the
// LCD lock, the backlight pump by masking interrupts).

#pragma once

#include "base/types.h"

// Registers (16-bit, one bit per line).
inline constexpr UINT32 DM320_GIO_DIR0 = 0x30580;  // 1 = input, 0 = output
inline constexpr UINT32 DM320_GIO_DIR1 = 0x30582;
inline constexpr UINT32 DM320_GIO_DIR2 = 0x30584;
inline constexpr UINT32 DM320_GIO_INV0 = 0x30586;
inline constexpr UINT32 DM320_GIO_INV1 = 0x30588;
inline constexpr UINT32 DM320_GIO_INV2 = 0x3058A;
inline constexpr UINT32 DM320_GIO_BITSET0 = 0x3058C;  // write 1: drive high; read: levels
inline constexpr UINT32 DM320_GIO_BITSET1 = 0x3058E;
inline constexpr UINT32 DM320_GIO_BITSET2 = 0x30590;
inline constexpr UINT32 DM320_GIO_BITCLR0 = 0x30592;  // write 1: drive low
inline constexpr UINT32 DM320_GIO_BITCLR1 = 0x30594;
inline constexpr UINT32 DM320_GIO_BITCLR2 = 0x30596;
inline constexpr UINT32 DM320_GIO_IRQPORT = 0x30598;  // lines 0-15: 1 = interrupt source
inline constexpr UINT32 DM320_GIO_IRQEDGE = 0x3059A;
inline constexpr UINT32 DM320_GIO_CHAT0 = 0x3059C;
inline constexpr UINT32 DM320_GIO_CHAT1 = 0x3059E;
inline constexpr UINT32 DM320_GIO_CHAT2 = 0x305A0;
inline constexpr UINT32 DM320_GIO_NCHAT = 0x305A2;
inline constexpr UINT32 DM320_GIO_FSEL0 = 0x305A4;  // 2-bit function select per line
inline constexpr UINT32 DM320_GIO_FSEL1 = 0x305A6;
inline constexpr UINT32 DM320_GIO_FSEL2 = 0x305A8;
inline constexpr UINT32 DM320_GIO_FSEL3 = 0x305AA;
inline constexpr UINT32 DM320_GIO_FSEL4 = 0x305AC;
inline constexpr UINT32 DM320_GIO_CARD_SET = 0x305AE;
inline constexpr UINT32 DM320_GIO_CARD_ST = 0x305B0;

inline constexpr USHORT DM320_GIO_MAX_PORT = 40;

enum DM320_GIO_Mode : UINT8 {
  eDM320_GIO_MODE_INTERRUPT = 0,
  eDM320_GIO_MODE_GENERAL_INPUT = 1,
  eDM320_GIO_MODE_GENERAL_OUTPUT = 2,
  eDM320_GIO_MODE_FUNCTION1 = 3,
  eDM320_GIO_MODE_FUNCTION2 = 4,
  eDM320_GIO_MODE_FUNCTION3 = 5,
};

void DM320_GIO_Init();  // the board's line set-up, once, early in start-up
void DM320_GIO_SetMode(USHORT aPortNumber, DM320_GIO_Mode aMode);
void DM320_GIO_BitSet(USHORT aPortNumber);    // lines above 40 are ignored
void DM320_GIO_BitClear(USHORT aPortNumber);
INT DM320_GIO_BitRead(USHORT aPortNumber);    // 0 or 1; 0 for lines above 40

// The older pair of the same operations; nothing calls them any more.
int gio_dir(int gio_no, int dir);        // dir 1: input, otherwise output
int gio_set(int gio_no, int out_value);  // 1: high, otherwise low

// Hooks other boards use; on this board they do nothing.
void InitIPCInterrupt();
void SetIPCInterrupt();
void SetIPCInterruptForPanic();
void DM320_GIO_AUDIO_AMP_ON();
void DM320_GIO_TVOUT_ON(int enable);
