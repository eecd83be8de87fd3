// The working-buffer stack: the file system takes no heap memory on its file paths, so every
// temporary file-table entry, name buffer and sector buffer of an operation comes from here and
// goes back, newest first, before the operation returns.
//
// A guard word sits on each side of the data. A block written past its end breaks the upper
// guard when it is the top block; giving a block back checks both guards, so an overrun is
// caught at the operation that made it instead of as damage found much later.

#include "QNV5/BASE/qnv5_base.h"

#include <cstdint>
#include <cstring>

t_ess_pstack stEPS;

namespace {

t_uint32 words_for(t_uint32 dwSize) { return (dwSize + 3) / 4; }

bool guards_intact() {
  return stEPS.pHeapBase != nullptr && *stEPS.pHeapBase == QNV5_PSTACK_GUARD_LOW &&
         *stEPS.pHeapTop == QNV5_PSTACK_GUARD_HIGH;
}

}  // namespace

t_int32 ess_pstack_init(void) {
  stEPS.udwMaximumDepth = 0;
  stEPS.udwStackDepth = 0;
  std::memset(stEPS.udwHeapDataArray, 0, sizeof stEPS.udwHeapDataArray);
  stEPS.pHeapBase = &stEPS.udwHeapDataArray[0];
  stEPS.pHeapData = &stEPS.udwHeapDataArray[1];
  stEPS.pHeapTop = &stEPS.udwHeapDataArray[QNV5_PSTACK_WORDS + 1];
  *stEPS.pHeapBase = QNV5_PSTACK_GUARD_LOW;
  *stEPS.pHeapTop = QNV5_PSTACK_GUARD_HIGH;
  return QNV5_OK;
}

void* _ess_pstack_get(t_uint32 dwSize, t_boolean bClear) {
  if (stEPS.pHeapData == nullptr) return nullptr;  // never initialised
  const t_uint32 words = words_for(dwSize);
  if (words > QNV5_PSTACK_WORDS - stEPS.udwStackDepth) return nullptr;
  t_uint32* block = stEPS.pHeapData + stEPS.udwStackDepth;
  stEPS.udwStackDepth += words;
  if (stEPS.udwStackDepth > stEPS.udwMaximumDepth) stEPS.udwMaximumDepth = stEPS.udwStackDepth;
  if (bClear) std::memset(block, 0, words * 4);
  return block;
}

t_int32 _ess_pstack_put(void* pBuff, t_uint32 dwSize) {
  const t_uint32 words = words_for(dwSize);
  if (pBuff == nullptr || words > stEPS.udwStackDepth) return -1;
  // Only the newest block of exactly this size may go back.
  if (static_cast<t_uint32*>(pBuff) != stEPS.pHeapData + stEPS.udwStackDepth - words) return -1;
  if (!guards_intact()) return -1;
  stEPS.udwStackDepth -= words;
  return QNV5_OK;
}

namespace {

constexpr std::uintptr_t kRecordAlign = alignof(void*);

void* aligned(void* pBlock) {
  const auto at = reinterpret_cast<std::uintptr_t>(pBlock);
  return reinterpret_cast<void*>((at + kRecordAlign - 1) & ~(kRecordAlign - 1));
}

}  // namespace

void* _ess_pstack_get_record(t_uint32 dwSize, t_boolean bClear) {
  void* block = _ess_pstack_get(dwSize + 4, QNV5_FALSE);
  if (block == nullptr) return nullptr;
  void* record = aligned(block);
  if (bClear) std::memset(record, 0, dwSize);
  return record;
}

// The record's block is the newest one, so where it starts follows from the stack's depth.
t_int32 _ess_pstack_put_record(void* pRecord, t_uint32 dwSize) {
  const t_uint32 words = words_for(dwSize + 4);
  if (pRecord == nullptr || words > stEPS.udwStackDepth) return -1;
  t_uint32* block = stEPS.pHeapData + stEPS.udwStackDepth - words;
  if (aligned(block) != pRecord) return -1;
  return _ess_pstack_put(block, dwSize + 4);
}

t_uint32 ess_pstack_free(void) { return (QNV5_PSTACK_WORDS - stEPS.udwStackDepth) * 4; }

t_uint32 ess_pstack_usage(void) { return stEPS.udwStackDepth * 4; }

t_uint32 ess_pstack_maximum_usage(void) { return stEPS.udwMaximumDepth * 4; }
