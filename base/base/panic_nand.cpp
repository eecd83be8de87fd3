// The panic slots' flash access and the choice of the slot a new record goes to.

#include "base/panic_nand.h"

#include "base/panic.h"

namespace {
constexpr UINT32 kSector = 512;
constexpr INT32 kNoFlash = -1;  // no flash calls installed yet
}  // namespace

BOOL CPanicNand::NAND_MRead(UINT32 sector, UINT32 count, UINT8* buffer) {
  const PanicFlashCalls& flash = Panic_Hooks().flash;
  const INT32 status =
      flash.read != nullptr ? flash.read(buffer, sector * kSector, count * kSector) : kNoFlash;
  if (status != 0) m_NandStatus = status;
  return status == 0 ? TRUE : FALSE;
}

BOOL CPanicNand::NAND_MWrite(UINT32 sector, UINT32 count, const UINT8* buffer) {
  const PanicFlashCalls& flash = Panic_Hooks().flash;
  const INT32 status =
      flash.write != nullptr ? flash.write(buffer, sector * kSector, count * kSector) : kNoFlash;
  if (status != 0) m_NandStatus = status;
  return status == 0 ? TRUE : FALSE;
}

// The newest record has the highest revision; the one a full set of slots gives up is the
// lowest, and of equal lowest revisions the later block.
PanicSlotChoice PanicChooseSlot(const PanicSlotHeader (&slots)[PANIC_LOG_BLOCKS]) {
  UINT32 highest = 0;
  UINT32 lowest = 0xFFFFFFFFu;
  UINT32 oldest = 0;
  UINT32 first_empty = 0;
  BOOL any_used = FALSE;
  BOOL any_readable = FALSE;
  for (UINT32 i = 0; i < PANIC_LOG_BLOCKS; ++i) {
    const PanicSlotHeader& s = slots[i];
    if (!s.readable) continue;
    any_readable = TRUE;
    const UINT32 block = PANIC_LOG_BLOCK_START + i;
    if (s.magic == PANIC_MAGIC_WORD) {
      any_used = TRUE;
      if (s.rev >= highest) highest = s.rev;
      if (s.rev <= lowest) {
        lowest = s.rev;
        oldest = block;
      }
    } else if (first_empty == 0) {
      first_empty = block;
    }
  }
  PanicSlotChoice choice{any_readable, first_empty != 0 ? first_empty : oldest,
                         any_used ? highest + 1 : 1};
  if (choice.block < PANIC_LOG_BLOCK_START || choice.block > PANIC_LOG_BLOCK_END) {
    choice.block = PANIC_LOG_BLOCK_START;
  }
  return choice;
}
