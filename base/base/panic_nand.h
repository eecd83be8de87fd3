// The panic record's place in the embedded flash: ten slots of one 128 KB block each, blocks
// 3761 to 3770 (from byte 0x1D620000), 256 sectors a slot. A new record goes to the first
// empty slot, or else over the record with the lowest revision, so the slots always hold the
// ten most recent panics.
//
// The slots are read and written through the flash block calls, which take the file system's
// lock and move the bus to the flash like every other user of it. Each transfer says whether
// the flash took it: a panic whose record could not be stored must say so, not pretend.

#pragma once

#include "base/types.h"

inline constexpr UINT32 PANIC_LOG_BLOCK_START = 3761;
inline constexpr UINT32 PANIC_LOG_BLOCK_END = 3770;
inline constexpr UINT32 PANIC_LOG_BLOCKS = PANIC_LOG_BLOCK_END - PANIC_LOG_BLOCK_START + 1;
inline constexpr UINT32 PANIC_SECTORS_PER_BLOCK = 256;  // 128 KB of 512-byte sectors
inline constexpr UINT32 PANIC_MAGIC_WORD = 37398;       // 0x9216: the first word of a used slot

class CPanicNand {
 public:
  BOOL NAND_Open() { return TRUE; }
  BOOL NAND_Close() { return TRUE; }
  // Whole sectors of the flash: TRUE when the flash took the transfer. On failure
  // m_NandStatus keeps the flash call's status.
  BOOL NAND_MRead(UINT32 sector, UINT32 count, UINT8* buffer);
  BOOL NAND_MWrite(UINT32 sector, UINT32 count, const UINT8* buffer);

  INT32 m_NandStatus = 0;
};

// What a slot's first bytes say.
struct PanicSlotHeader {
  BOOL readable;  // FALSE: the flash refused the read; the slot is neither used nor empty
  UINT32 magic;
  UINT32 rev;
};

// Where a new record goes and with which revision. An unreadable slot is never chosen: its
// record may still be there. `found` is FALSE when no slot could be read at all.
struct PanicSlotChoice {
  BOOL found;
  UINT32 block;
  UINT32 rev;
};
PanicSlotChoice PanicChooseSlot(const PanicSlotHeader (&slots)[PANIC_LOG_BLOCKS]);

// The flash block calls the slots go through, by byte address and length, 0 when the flash took
// the transfer. The start-up installs the flash driver's (Panic_InstallHooks); until then every
// transfer fails.
struct PanicFlashCalls {
  INT32 (*read)(UINT8* buffer, UINT32 address, UINT32 length);
  INT32 (*write)(const UINT8* buffer, UINT32 address, UINT32 length);
};
