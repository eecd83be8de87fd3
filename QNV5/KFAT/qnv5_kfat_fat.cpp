// FAT table access: every read and write of a FAT entry of a mounted volume goes through here
// and through the FAT cache beneath. Also the search for a free cluster from a hint, the count
// of free clusters, the conversions between clusters and FAT sectors, and the listings of a
// chain that the release of clusters works from.

#include <cstring>

#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

namespace {

constexpr t_uint32 kHw = QNV5_HW_SECTOR_SIZE;


// Byte offset of a cluster's entry from the start of a FAT copy.
t_uint32 entry_offset(const t_kfat_boot_record& k, t_uint32 c) {
  switch (k.enuFAT_Type) {
    case enuKFAT32: return c * 4;
    case enuKFAT16: return c * 2;
    default: return c + c / 2;
  }
}

// A FAT12 entry from its two bytes: an odd cluster's 12 bits start in the first byte's high
// nibble, an even one's fill the first byte and the second byte's low nibble.
t_uint32 fat12_value(t_uint32 c, t_uint8 b0, t_uint8 b1) {
  return (c & 1) ? (b0 >> 4) | (static_cast<t_uint32>(b1) << 4) : b0 | (static_cast<t_uint32>(b1 & 0x0F) << 8);
}

t_uint32 copy_stride(const t_kfat_boot_record& k) { return k.dwFATSz << k.dwHW_SectorCountBits; }

// Lists kept in the slots of a release record: 32-bit on FAT32, 16-bit on FAT12/16.
void slot_set(const t_kfat_boot_record& k, t_deallocate_log* d, t_uint32 i, t_uint32 c) {
  if (k.enuFAT_Type == enuKFAT32) {
    d->dwIndexChain[i] = c;
  } else {
    d->wIndexChain[i] = static_cast<t_uint16>(c);
  }
}

t_uint32 slots(const t_kfat_boot_record& k) {
  return k.enuFAT_Type == enuKFAT32 ? KFAT_INDEX_CHAIN_SLOTS : KFAT_INDEX_CHAIN_SLOTS16;
}

// The next cluster of a chain: 1 and a next cluster, 0 at a value that ends the chain (end of
// chain, bad mark, or a value that is no cluster), or an error.
t_int32 next_of(t_vol* pVol, t_uint32 c, t_uint32 copy, t_uint32* pdwNext, t_boolean* pbEOC) {
  t_uint32 v = 0;
  const t_int32 r = qnv5_fs_kfat_cache_get_nth(pVol, c, &v, copy);
  if (r < 0) return r;
  *pdwNext = v;
  if (qnv5_fs_kfat_is_cluster(&kbr_of(pVol), v)) return 1;
  if (pbEOC != nullptr) *pbEOC = v >= qnv5_fs_kfat_reserved_value(&kbr_of(pVol));
  return 0;
}

}  // namespace

// ---- Entry location and access ----

void _fs_kfat_cache_get_hw_sector_offset(const t_kfat_boot_record* pKbr, t_uint32 dwCluster,
                                         t_uint32* pdwSector, t_uint32* pdwOffset) {
  const t_uint32 o = entry_offset(*pKbr, dwCluster);
  const t_uint32 in_logical = o & pKbr->dwSectorSizeMask;
  *pdwSector = ((pKbr->dwReservedSectors + (o >> pKbr->dwSectorSizeBits)) << pKbr->dwHW_SectorCountBits) +
               in_logical / kHw;
  *pdwOffset = o % kHw;
}

t_int32 qnv5_fs_kfat_cache_get_nth(t_vol* pVol, t_uint32 dwCluster, t_uint32* pdwValue, t_uint32 n) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (dwCluster >= qnv5_fs_kfat_reserved_value(&k)) return QNV5_EPROG;
  if (dwCluster > k.dwDataClusterCount + 1) return QNV5_EINVALID;
  t_uint32 sector, offset;
  _fs_kfat_cache_get_hw_sector_offset(&k, dwCluster, &sector, &offset);
  sector += n * copy_stride(k);
  const t_fcache_entry* e = qnv5_fcm_get_sector(dev_of(pVol), sector);
  if (e == nullptr) return QNV5_EIO;
  switch (k.enuFAT_Type) {
    case enuKFAT32: std::memcpy(pdwValue, e->pBuff + offset, 4); return QNV5_OK;
    case enuKFAT16: {
      t_uint16 v;
      std::memcpy(&v, e->pBuff + offset, 2);
      *pdwValue = v;
      return QNV5_OK;
    }
    default: break;
  }
  // FAT12: two bytes, the second one in the next sector when the entry starts at the last byte.
  const t_uint8 b0 = e->pBuff[offset];
  t_uint8 b1;
  if (offset == kHw - 1) {
    const t_fcache_entry* next = qnv5_fcm_get_sector(dev_of(pVol), sector + 1);
    if (next == nullptr) return QNV5_EIO;
    b1 = next->pBuff[0];
  } else {
    b1 = e->pBuff[offset + 1];
  }
  *pdwValue = fat12_value(dwCluster, b0, b1);
  return QNV5_OK;
}

t_uint32 qnv5_fs_kfat_fat_copies(const t_vol* pVol) {
  return (pVol->dwFlag & enuVOLUME_FAT_MIRROR) ? pVol->stBootRecord.u.kbr.dwNumFATs : 1;
}

t_int32 qnv5_fs_kfat_cache_get(t_vol* pVol, t_uint32 dwCluster, t_uint32* pdwValue) {
  return qnv5_fs_kfat_cache_get_nth(pVol, dwCluster, pdwValue, 0);
}

void qnv5_fs_kfat_cache_set_up_nth(t_vol* pVol, t_fat_update_log* pUpdate, t_uint32 n) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  _fs_kfat_cache_get_hw_sector_offset(&k, pUpdate->dwClusterNumber, &pUpdate->dwHW_SectorNumber,
                                      &pUpdate->dwHW_SectorOffset);
  pUpdate->dwHW_SectorNumber += n * copy_stride(k);
  if (k.enuFAT_Type == enuKFAT12) pUpdate->dwFAT_Value &= 0xFFF;
  if (k.enuFAT_Type == enuKFAT16) pUpdate->dwFAT_Value &= 0xFFFF;
}

void qnv5_fs_kfat_cache_set_up(t_vol* pVol, t_fat_update_log* pUpdate) {
  qnv5_fs_kfat_cache_set_up_nth(pVol, pUpdate, 0);
}

t_int32 _qnv5_fs_kfat_cache_put(t_vol* pVol, const t_fat_update_log* pUpdate) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  // Other systems must not go on trusting a free count the change makes untrue.
  const t_int32 fsi = qnv5_fs_kfat_fsinfo_invalidate(pVol);
  if (fsi < 0) return fsi;
  const t_uint16 dev = dev_of(pVol);
  const t_uint32 sector = pUpdate->dwHW_SectorNumber;
  const t_uint32 offset = pUpdate->dwHW_SectorOffset;
  const t_uint32 v = pUpdate->dwFAT_Value;
  t_fcache_entry* e = qnv5_fcm_get_sector(dev, sector);
  if (e == nullptr) return QNV5_EIO;
  if (k.enuFAT_Type == enuKFAT32) {
    std::memcpy(e->pBuff + offset, &v, 4);
    return qnv5_fcm_set_dirty(e) < 0 ? QNV5_EIO : QNV5_OK;
  }
  if (k.enuFAT_Type == enuKFAT16) {
    const t_uint16 v16 = static_cast<t_uint16>(v);
    std::memcpy(e->pBuff + offset, &v16, 2);
    return qnv5_fcm_set_dirty(e) < 0 ? QNV5_EIO : QNV5_OK;
  }
  // FAT12 (qnv5_fs_kfat_cache_set12): the neighbouring entry's nibble is kept.
  const bool odd = (pUpdate->dwClusterNumber & 1) != 0;
  t_uint8& b0 = e->pBuff[offset];
  b0 = odd ? static_cast<t_uint8>((b0 & 0x0F) | (v & 0x0F) << 4) : static_cast<t_uint8>(v);
  if (offset != kHw - 1) {
    t_uint8& b1 = e->pBuff[offset + 1];
    b1 = odd ? static_cast<t_uint8>(v >> 4) : static_cast<t_uint8>((b1 & 0xF0) | ((v >> 8) & 0x0F));
    return qnv5_fcm_set_dirty(e) < 0 ? QNV5_EIO : QNV5_OK;
  }
  if (qnv5_fcm_set_dirty(e) < 0) return QNV5_EIO;
  t_fcache_entry* next = qnv5_fcm_get_sector(dev, sector + 1);
  if (next == nullptr) return QNV5_EIO;
  t_uint8& b1 = next->pBuff[0];
  b1 = odd ? static_cast<t_uint8>(v >> 4) : static_cast<t_uint8>((b1 & 0xF0) | ((v >> 8) & 0x0F));
  return qnv5_fcm_set_dirty(next) < 0 ? QNV5_EIO : QNV5_OK;
}

t_int32 qnv5_fs_kfat_cache_put(t_vol* pVol, t_fat_update_log* pUpdate) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_fat_update_log u = *pUpdate;
  t_int32 r = _qnv5_fs_kfat_cache_put(pVol, &u);
  if (r < 0 || !(pVol->dwFlag & enuVOLUME_FAT_MIRROR)) return r;
  for (t_uint32 n = 1; n < k.dwNumFATs; ++n) {
    u.dwHW_SectorNumber += copy_stride(k);
    r = _qnv5_fs_kfat_cache_put(pVol, &u);
    if (r < 0) return r;
  }
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_cache_update(t_vol* pVol, t_fat_update_log* pUpdate, t_uint32 n) {
  qnv5_fs_kfat_cache_set_up_nth(pVol, pUpdate, n);
  return _qnv5_fs_kfat_cache_put(pVol, pUpdate);
}

t_int32 qnv5_fs_kfat_cache_link_cluster(t_vol* pVol, t_uint32 dwCluster1, t_uint32 dwCluster2) {
  t_fat_update_log u = {dwCluster1, dwCluster2, 0, 0};
  qnv5_fs_kfat_cache_set_up(pVol, &u);
  const t_int32 r = qnv5_fs_kfat_cache_put(pVol, &u);
  if (r < 0) return r;
  return qnv5_fcm_sync_dev(dev_of(pVol), enuFCACHE_SYNC);
}

t_int32 qnv5_fs_kfat_cache_erase(t_vol* pVol, t_uint32 dwFirstSector, t_uint32 dwCount, t_boolean bMirror) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 copies = bMirror ? k.dwNumFATs : 1;
  const t_uint32 first = dwFirstSector << k.dwHW_SectorCountBits;
  const t_uint32 count = dwCount << k.dwHW_SectorCountBits;
  for (t_uint32 n = 0; n < copies; ++n) {
    for (t_uint32 i = 0; i < count; ++i) {
      t_fcache_entry* e = qnv5_fcm_get_sector(dev_of(pVol), first + i + n * copy_stride(k));
      if (e == nullptr) return QNV5_EIO;
      std::memset(e->pBuff, 0, kHw);
      if (qnv5_fcm_set_dirty(e) < 0) return QNV5_EIO;
    }
  }
  return qnv5_fcm_sync_dev(dev_of(pVol), enuFCACHE_SYNC);
}

void qnv5_fs_kfat_cache_release(t_vol* pVol) {
  if (pVol != nullptr) {
    qnv5_fcm_sync_dev(dev_of(pVol), enuFCACHE_DISCARD);
    return;
  }
  for (t_uint16 d = 0; d < QNV5_LDEV_MAX; ++d) qnv5_fcm_sync_dev(d, enuFCACHE_DISCARD);
}

// ---- Free space ----

t_int32 qnv5_fs_kfat_cache_get_free(t_vol* pVol, t_uint32* pdwCluster, t_uint32 dwHint, t_uint32 dwAvoid) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 last = k.dwDataClusterCount + 1;
  if (dwHint == 0) dwHint = k.dwFSI_NxtFree;
  if (dwHint < 2 || dwHint > last) dwHint = 2;
  // From the hint to the end, then from the start up to the hint.
  for (int pass = 0; pass < 2; ++pass) {
    const t_uint32 from = pass == 0 ? dwHint : 2;
    const t_uint32 to = pass == 0 ? last : dwHint - 1;
    for (t_uint32 c = from; c <= to && c >= 2; ++c) {
      if (pVol->pstHDir != nullptr && qnv5_fs_kfat_hdir_is_cluster_for_hdir(pVol, c) == 1) {
        // The whole FAT sector belongs to the hidden area: on behind it.
        const t_int32 end = qnv5_fs_kfat_get_last_cluster(&k, static_cast<t_uint32>(qnv5_fs_kfat_get_fat_sector_number(&k, c)));
        if (end < 0) return QNV5_EPROG;
        c = static_cast<t_uint32>(end);
        continue;
      }
      t_uint32 v;
      const t_int32 r = qnv5_fs_kfat_cache_get(pVol, c, &v);
      if (r < 0) return r;
      if (v == KFAT_FREE && c != dwAvoid) {
        *pdwCluster = c;
        return QNV5_OK;
      }
    }
  }
  return QNV5_ENOSPC;
}

namespace {

// Counts the free entries of FAT copy 0, read straight from the device in runs as large as
// the working buffers allow. Runs start at the sector that holds the next entry's first byte,
// so an entry that spans two sectors is always whole in one run.
t_int32 count_free(t_vol* pVol, t_uint32* pdwFree) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint16 dev = dev_of(pVol);
  // The FAT cache's dirty sector is the newest state of its part of the FAT.
  t_int32 r = qnv5_fcm_sync_dev(dev, enuFCACHE_SYNC);
  if (r < 0) return r;
  t_uint32 run = ess_pstack_free() / kHw;
  if (run > 128) run = 128;
  if (run < 2) return QNV5_ENOMEM;
  KfatWork work(run * kHw, false);
  if (!work.ok()) return QNV5_ENOMEM;
  t_uint8* buf = work.as<t_uint8>();

  const t_uint32 fat_start = k.dwReservedSectors << k.dwHW_SectorCountBits;
  const t_uint32 width = k.enuFAT_Type == enuKFAT32 ? 4 : 2;
  t_uint32 buf_first = 0, buf_bytes = 0;  // FAT bytes the buffer holds
  t_uint32 free = 0;
  r = QNV5_OK;
  for (t_uint32 c = 2; c <= k.dwDataClusterCount + 1; ++c) {
    const t_uint32 o = entry_offset(k, c);
    if (buf_bytes == 0 || o + width > buf_first + buf_bytes) {
      const t_uint32 first_sector = o / kHw;
      const t_uint32 last_sector = (entry_offset(k, k.dwDataClusterCount + 1) + width - 1) / kHw;
      t_uint32 n = last_sector - first_sector + 1;
      if (n > run) n = run;
      const t_int32 got = qnv5_ddm_read_sector(dev, fat_start + first_sector, buf, n);
      if (got != static_cast<t_int32>(n)) {
        r = got < 0 ? got : QNV5_EIO;
        break;
      }
      buf_first = first_sector * kHw;
      buf_bytes = n * kHw;
    }
    const t_uint8* p = buf + (o - buf_first);
    t_uint32 v;
    switch (k.enuFAT_Type) {
      case enuKFAT32: std::memcpy(&v, p, 4); break;
      case enuKFAT16: v = p[0] | static_cast<t_uint32>(p[1]) << 8; break;
      default: v = fat12_value(c, p[0], p[1]); break;
    }
    if (v == KFAT_FREE) ++free;
  }
  if (r < 0) return r;
  *pdwFree = free;
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_fs_kfat_get_free_clusters(t_vol* pVol, t_kfat_boot_record* pKbr, t_uint32* pdwCount) {
  if (pKbr->dwFSI_FreeCount == KFAT_FREE_COUNT_INVALID) {
    t_uint32 free = 0;
    const t_int32 r = count_free(pVol, &free);
    if (r < 0) return r;
    pKbr->dwFSI_FreeCount = free;
  }
  *pdwCount = pKbr->dwFSI_FreeCount;
  return QNV5_OK;
}

void qnv5_fs_kfat_free_count_down(t_kfat_boot_record* pKbr, t_uint32 n) {
  if (pKbr->dwFSI_FreeCount != KFAT_FREE_COUNT_INVALID) pKbr->dwFSI_FreeCount -= n;
}

void qnv5_fs_kfat_free_count_up(t_kfat_boot_record* pKbr, t_uint32 n) {
  if (pKbr->dwFSI_FreeCount != KFAT_FREE_COUNT_INVALID) pKbr->dwFSI_FreeCount += n;
}

// ---- Clusters and FAT sectors ----

t_int32 qnv5_fs_kfat_get_fat_sector_number(const t_kfat_boot_record* pKbr, t_uint32 dwCluster) {
  if (dwCluster > pKbr->dwDataClusterCount + 2) return QNV5_EINVALID;
  return static_cast<t_int32>(pKbr->dwReservedSectors + (entry_offset(*pKbr, dwCluster) >> pKbr->dwSectorSizeBits));
}

namespace {
t_uint32 entries_per_sector(const t_kfat_boot_record& k) {
  return k.dwSectorSize / (k.enuFAT_Type == enuKFAT32 ? 4 : 2);
}
}  // namespace

t_int32 qnv5_fs_kfat_get_first_cluster(const t_kfat_boot_record* pKbr, t_uint32 dwFATSector) {
  if (pKbr->enuFAT_Type == enuKFAT12) return QNV5_EINVALID;
  return static_cast<t_int32>((dwFATSector - pKbr->dwReservedSectors) * entries_per_sector(*pKbr));
}

t_int32 qnv5_fs_kfat_get_last_cluster(const t_kfat_boot_record* pKbr, t_uint32 dwFATSector) {
  if (pKbr->enuFAT_Type == enuKFAT12) return QNV5_EINVALID;
  const t_uint32 last = pKbr->dwDataClusterCount + 1;
  if (dwFATSector == pKbr->dwReservedSectors + pKbr->dwFATSz - 1) return static_cast<t_int32>(last);
  const t_uint32 c = (dwFATSector - pKbr->dwReservedSectors + 1) * entries_per_sector(*pKbr) - 1;
  return static_cast<t_int32>(c < last ? c : last);
}

t_uint32 qnv5_fs_kfat_misc_get_cluster_number(t_vol* pVol, t_uint32 dwDataSector) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  return ((dwDataSector - k.dwFirstDataSector) >> k.dwClusterSizeBits) + 2;
}

// ---- Chain listings ----

t_uint32 qnv5_fs_kfat_index_chain_slots(const t_vol* pVol) {
  return slots(const_cast<t_vol*>(pVol)->stBootRecord.u.kbr);
}

t_uint32 qnv5_fs_kfat_index_chain_get(const t_vol* pVol, const t_deallocate_log* pRec, t_uint32 i) {
  return pVol->stBootRecord.u.kbr.enuFAT_Type == enuKFAT32 ? pRec->dwIndexChain[i] : pRec->wIndexChain[i];
}

t_int32 qnv5_fs_kfat_cache_get_count(t_vol* pVol, t_uint32 dwStart, t_deallocate_log* pRec) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (!qnv5_fs_kfat_is_cluster(&k, dwStart)) return QNV5_EFAT;
  const t_uint32 interval = KFAT_INDEX_CHAIN_SLOTS * (k.enuFAT_Type == enuKFAT32 ? KFAT_CIRCULAR_MAX32 : KFAT_CIRCULAR_MAX16);
  pRec->dwClusterCount = 0;
  pRec->bMeetEOC = 0;
  pRec->dwIndexChain[0] = dwStart;
  pRec->dwIndexMax = 1;
  t_uint32 c = dwStart;
  for (;;) {
    if (pRec->dwClusterCount > 0 && pRec->dwClusterCount % interval == 0 &&
        pRec->dwIndexMax < KFAT_INDEX_CHAIN_SLOTS) {
      pRec->dwIndexChain[pRec->dwIndexMax++] = c;
    }
    ++pRec->dwClusterCount;
    // A chain longer than the volume has clusters runs in a circle.
    if (pRec->dwClusterCount > k.dwDataClusterCount) return QNV5_EFAT;
    t_uint32 next;
    t_boolean eoc = QNV5_FALSE;
    const t_int32 r = next_of(pVol, c, pRec->dwFAT_Index, &next, &eoc);
    if (r < 0) return QNV5_EFAT;
    if (r == 0) {
      pRec->bMeetEOC = eoc;
      return QNV5_OK;
    }
    c = next;
  }
}

t_int32 qnv5_fs_kfat_cache_get_count_forward(t_vol* pVol, t_uint32 dwStart, t_deallocate_log* pRec) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (!qnv5_fs_kfat_is_cluster(&k, dwStart)) return QNV5_EFAT;
  std::memset(pRec->dwIndexChain, 0, sizeof pRec->dwIndexChain);
  const t_uint32 n = slots(k);
  pRec->dwClusterCount = 0;
  pRec->bMeetEOC = 0;
  t_uint32 c = dwStart;
  for (;;) {
    if (pRec->dwClusterCount < n) {
      slot_set(k, pRec, pRec->dwClusterCount, c);
      pRec->dwIndexMax = pRec->dwClusterCount;
    }
    ++pRec->dwClusterCount;
    if (pRec->dwClusterCount > k.dwDataClusterCount) return QNV5_EFAT;
    t_uint32 next;
    const t_int32 r = next_of(pVol, c, pRec->dwFAT_Index, &next, nullptr);
    if (r < 0) return QNV5_EFAT;
    if (r == 0) break;
    c = next;
  }
  pRec->bMeetEOC = pRec->dwClusterCount <= n ? 1 : 0;
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_cache_fill_cluster_chain(t_vol* pVol, t_uint32 dwStart, t_deallocate_log* pRec) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (!qnv5_fs_kfat_is_cluster(&k, dwStart)) return QNV5_EFAT;
  std::memset(pRec->dwIndexChain, 0, sizeof pRec->dwIndexChain);
  const t_uint32 n = slots(k);
  pRec->bMeetEOC = 0;
  t_uint32 c = dwStart;
  for (t_uint32 i = 0; i < n; ++i) {
    slot_set(k, pRec, i, c);
    pRec->dwIndexMax = i;
    t_uint32 next;
    const t_int32 r = next_of(pVol, c, pRec->dwFAT_Index, &next, nullptr);
    if (r < 0) return QNV5_EFAT;
    if (r == 0) {
      pRec->bMeetEOC = 1;
      pRec->dwClusterCount = i + 1;
      return QNV5_OK;
    }
    c = next;
  }
  return QNV5_OK;
}
