// The DM340's general-purpose I/O block as the board's drivers use it: one call to set a line's
// mode, one each to drive it high, drive it low and read it, and the board's line set-up.
// Lines 0 to 15 use the registers ending in 0, 16 to 31 those ending in 1, 32 to 40 those
// ending in 2. None of these calls takes a lock: users of lines that share a register
// serialise their own mode changes (the two-wire buses by their semaphore, the LCD line by the
// LCD lock, the backlight pump by masking interrupts).

#pragma once

#include "base/types.h"
#include "base/dm340_regs.h"

// Registers (16-bit, one bit per line).
inline constexpr UINT32 DM320_GIO_DIR0 = GIO_DIR0;
inline constexpr UINT32 DM320_GIO_DIR1 = GIO_DIR1;
inline constexpr UINT32 DM320_GIO_DIR2 = GIO_DIR2;
inline constexpr UINT32 DM320_GIO_INV0 = GIO_INV0;
inline constexpr UINT32 DM320_GIO_INV1 = GIO_INV1;
inline constexpr UINT32 DM320_GIO_INV2 = GIO_INV2;
inline constexpr UINT32 DM320_GIO_BITSET0 = GIO_BITSET0;
inline constexpr UINT32 DM320_GIO_BITSET1 = GIO_BITSET1;
inline constexpr UINT32 DM320_GIO_BITSET2 = GIO_BITSET2;
inline constexpr UINT32 DM320_GIO_BITCLR0 = GIO_BITCLR0;
inline constexpr UINT32 DM320_GIO_BITCLR1 = GIO_BITCLR1;
inline constexpr UINT32 DM320_GIO_BITCLR2 = GIO_BITCLR2;
inline constexpr UINT32 DM320_GIO_IRQPORT = GIO_IRQPORT;
inline constexpr UINT32 DM320_GIO_IRQEDGE = GIO_IRQEDGE;
inline constexpr UINT32 DM320_GIO_CHAT0 = GIO_CHAT0;
inline constexpr UINT32 DM320_GIO_CHAT1 = GIO_CHAT1;
inline constexpr UINT32 DM320_GIO_CHAT2 = GIO_CHAT2;
inline constexpr UINT32 DM320_GIO_NCHAT = GIO_NCHAT;
inline constexpr UINT32 DM320_GIO_FSEL0 = GIO_FSEL0;
inline constexpr UINT32 DM320_GIO_FSEL1 = GIO_FSEL1;
inline constexpr UINT32 DM320_GIO_FSEL2 = GIO_FSEL2;
inline constexpr UINT32 DM320_GIO_FSEL3 = GIO_FSEL3;
inline constexpr UINT32 DM320_GIO_FSEL4 = GIO_FSEL4;
inline constexpr UINT32 DM320_GIO_CARD_SET = GIO_CARD_SET;
inline constexpr UINT32 DM320_GIO_CARD_ST = GIO_CARD_ST;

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
