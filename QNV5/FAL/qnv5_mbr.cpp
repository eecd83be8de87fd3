// Decoding, checking and encoding of the master boot record and the extended boot records,
// and building the partition list from them.
//
// A card's table is outside input: anything in it may be wrong or hostile. Every entry is
// checked before it is used, an EBR chain is followed for at most 20 records and never back to
// a record it has read, and the list never takes more than its 20 entries whatever the table
// describes (three primaries and a chain can name 23); partitions beyond are left out.

#include <cstring>

#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/FAL/qnv5_partition.h"

namespace {

constexpr t_uint32 kSectorSize = 512;

bool has_signature(const t_uint8* pSector) { return pSector[510] == 0x55 && pSector[511] == 0xAA; }

t_partition_entry_host decode(const t_partition_entry& raw) {
  t_partition_entry_host e = {};
  e.bBootDescriptor = raw.bBootDescriptor;
  e.bStartHead = raw.bStartHead;
  e.bStartSector = raw.bStartSecCyl & 0x3F;
  e.wStartCylinder = static_cast<t_uint16>(raw.bStartCylinder | (raw.bStartSecCyl & 0xC0) << 2);
  e.bPartitionType = raw.bPartitionType;
  e.bEndHead = raw.bEndHead;
  e.bEndSector = raw.bEndSecCyl & 0x3F;
  e.wEndCylinder = static_cast<t_uint16>(raw.bEndCylinder | (raw.bEndSecCyl & 0xC0) << 2);
  e.dwStartSector = raw.dwStartSector;
  e.dwNumSectors = raw.dwNumSectors;
  e.dwEndSector = raw.dwStartSector + raw.dwNumSectors - 1;
  return e;
}

t_partition_entry encode(const t_partition_entry_host& e) {
  t_partition_entry raw = {};
  raw.bBootDescriptor = e.bBootDescriptor;
  raw.bStartHead = e.bStartHead;
  raw.bStartSecCyl = static_cast<t_uint8>((e.bStartSector & 0x3F) | (e.wStartCylinder >> 2 & 0xC0));
  raw.bStartCylinder = static_cast<t_uint8>(e.wStartCylinder & 0xFF);
  raw.bPartitionType = e.bPartitionType;
  raw.bEndHead = e.bEndHead;
  raw.bEndSecCyl = static_cast<t_uint8>((e.bEndSector & 0x3F) | (e.wEndCylinder >> 2 & 0xC0));
  raw.bEndCylinder = static_cast<t_uint8>(e.wEndCylinder & 0xFF);
  raw.dwStartSector = e.dwStartSector;
  raw.dwNumSectors = e.dwNumSectors;
  return raw;
}

t_partition_entry raw_slot(const t_uint8* pSector, t_int32 dwSlot) {
  t_partition_entry raw;
  std::memcpy(&raw, pSector + QNV5_MBR_TABLE_OFFSET + 16 * dwSlot, sizeof raw);
  return raw;
}

bool append(t_partition_list* pList, const t_partition_entry_host& e, t_int8 bSlot) {
  if (pList->dwLength >= QNV5_MAX_PARTITION) return false;
  pList->stEntry[pList->dwLength] = e;
  pList->bSlot[pList->dwLength] = bSlot;
  ++pList->dwLength;
  return true;
}

// Follows one extended partition's chain and appends its logical partitions. An EBR that
// cannot be read takes back what the chain gave: a half-read chain would number the
// partitions behind it differently from one run to the next.
t_int32 walk_chain(t_physical_device_table_entry* pPDev, const t_partition_entry_host& ext,
                   t_partition_list* pList) {
  t_uint8* ebr = static_cast<t_uint8*>(_ess_pstack_get(kSectorSize, QNV5_FALSE));
  if (ebr == nullptr) return QNV5_ENOMEM;
  const t_uint32 first_length = pList->dwLength;
  const t_uint32 first_count = pList->dwCount;
  const t_uint32 first_left_out = pList->dwLeftOut;
  t_uint32 sector = ext.dwStartSector;
  t_uint32 visited[QNV5_MAX_EBR];
  for (t_uint32 n = 0; n < QNV5_MAX_EBR; ++n) {
    // A link back to a record already read would repeat the same partitions: the chain ends.
    bool seen = false;
    for (t_uint32 i = 0; i < n; ++i) seen = seen || visited[i] == sector;
    if (seen) break;
    visited[n] = sector;
    if (pPDev->stOp.pfReadSector == nullptr ||
        pPDev->stOp.pfReadSector(sector, ebr, 1, pPDev->stOp.pUser) != 1) {
      pList->dwLength = first_length;
      pList->dwCount = first_count;
      pList->dwLeftOut = first_left_out;
      break;
    }
    if (!has_signature(ebr)) break;
    t_partition_entry_host logical = decode(raw_slot(ebr, 0));
    logical.bIsExtendedPartition = 1;
    const t_uint64 absolute = static_cast<t_uint64>(logical.dwStartSector) + sector;
    if (absolute > 0xFFFFFFFFu) break;
    logical.dwStartSector = static_cast<t_uint32>(absolute);
    logical.dwEndSector = logical.dwStartSector + logical.dwNumSectors - 1;
    if (qnv5_mbr_check_entry(&logical, pPDev) != 1) break;
    if (append(pList, logical, -1)) {
      ++pList->dwCount;
    } else {
      ++pList->dwLeftOut;
    }

    const t_partition_entry_host link = decode(raw_slot(ebr, 1));
    if (qnv5_mbr_check_entry(&link, nullptr) != 1) break;
    const t_uint64 next = static_cast<t_uint64>(ext.dwStartSector) + link.dwStartSector;
    if (next > 0xFFFFFFFFu) break;
    sector = static_cast<t_uint32>(next);
  }
  _ess_pstack_put(ebr, kSectorSize);
  return QNV5_OK;
}

bool overlap(const t_partition_entry_host& a, const t_partition_entry_host& b) {
  return a.dwStartSector <= b.dwEndSector && b.dwStartSector <= a.dwEndSector;
}

}  // namespace

t_int32 qnv5_mbr_check_entry(const t_partition_entry_host* pEntry,
                             const t_physical_device_table_entry* pPDev) {
  if (pEntry->bBootDescriptor != 0x00 && pEntry->bBootDescriptor != 0x80) return -1;
  if (pEntry->dwNumSectors == 0 || pEntry->dwEndSector == 0 || pEntry->bPartitionType == 0) return 0;
  // The end is start + count - 1; a range that runs past the 32-bit sector numbers wrapped.
  if (static_cast<t_uint64>(pEntry->dwStartSector) + pEntry->dwNumSectors - 1 != pEntry->dwEndSector) {
    return -1;
  }
  if (pPDev != nullptr && (pEntry->dwStartSector >= pPDev->stPDI.dwEndSector ||
                           pEntry->dwEndSector > pPDev->stPDI.dwEndSector)) {
    return -1;
  }
  return 1;
}

t_int32 qnv5_mbr_get_partition_entry(const t_uint8* pSector, t_int32 dwSlot,
                                     t_partition_entry_host* pEntry,
                                     const t_physical_device_table_entry* pPDev) {
  *pEntry = decode(raw_slot(pSector, dwSlot));
  return qnv5_mbr_check_entry(pEntry, pPDev);
}

void qnv5_mbr_set_partition_entry(t_uint8* pSector, t_int32 dwSlot,
                                  const t_partition_entry_host* pEntry) {
  const t_partition_entry raw = encode(*pEntry);
  std::memcpy(pSector + QNV5_MBR_TABLE_OFFSET + 16 * dwSlot, &raw, sizeof raw);
}

t_boolean qnv5_mbr_check_mbr(const t_physical_device_table_entry* pPDev, const t_uint8* pSector) {
  if (!has_signature(pSector)) return QNV5_FALSE;
  for (t_int32 slot = 0; slot < QNV5_MBR_SLOTS; ++slot) {
    t_partition_entry_host e;
    if (qnv5_mbr_get_partition_entry(pSector, slot, &e, pPDev) == 1) return QNV5_TRUE;
  }
  return QNV5_FALSE;
}

t_int32 qnv5_mbr_build_list(t_physical_device_table_entry* pPDev, const t_uint8* pSector,
                            t_partition_list* pList) {
  std::memset(pList, 0, sizeof *pList);
  for (t_int32 slot = 0; slot < QNV5_MBR_SLOTS; ++slot) {
    t_partition_entry_host e;
    const t_int32 state = qnv5_mbr_get_partition_entry(pSector, slot, &e, nullptr);
    if (state == 1 && qnv5_is_extended_type(e.bPartitionType)) {
      const t_int32 r = walk_chain(pPDev, e, pList);
      if (r < 0) return r;
      continue;
    }
    // An empty or broken slot keeps its place so that the numbers behind it stay put.
    const t_partition_entry_host kept = state == 1 ? e : t_partition_entry_host{};
    if (!append(pList, kept, static_cast<t_int8>(slot))) {
      if (state == 1) ++pList->dwLeftOut;
      continue;
    }
    if (state == 1) ++pList->dwCount;
  }

  for (t_uint32 i = 0; i < pList->dwLength; ++i) {
    const t_partition_entry_host& a = pList->stEntry[i];
    if (a.bIsExtendedPartition || a.bPartitionType == 0) continue;
    for (t_uint32 j = i + 1; j < pList->dwLength; ++j) {
      const t_partition_entry_host& b = pList->stEntry[j];
      if (b.bIsExtendedPartition || b.bPartitionType == 0) continue;
      if (overlap(a, b)) return QNV5_EMEDIAFAIL;
    }
  }
  return QNV5_OK;
}
