// Cluster allocation and release.
//
// Allocation extends a chain, preferring the clusters right behind its end so files grow
// contiguously (directories search from seven-eighths of the volume, away from file data). It
// writes its undo record before the first FAT change, and a failure half-way gives the new
// clusters back and restores the old end of chain. Release describes the chain in a record
// first and then frees it: on FAT16/32 in one pass from the end backwards, on FAT12 in logged
// batches of 190 clusters. Zero-filling, FAT mirroring and erasing freed sectors on flash that
// can erase live here too.

#include <cstring>

#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

namespace {

constexpr t_uint32 kHw = QNV5_HW_SECTOR_SIZE;
constexpr t_uint32 kCleanBuffer = 4096;
constexpr t_uint32 kCleanRequestSectors = 8;


bool can_erase(const t_vol* pVol) {
  const t_logical_device_table_entry* l = qnv5_ddm_get_entry(dev_of(pVol));
  if (l == nullptr) return false;
  const t_physical_device_table_entry* p = qnv5_pdm_get_entry(l->wPDevId);
  return p != nullptr && (p->stPDI.dwFlag & QNV5_PDEV_ERASE) && p->stOp.pfEraseSector != nullptr;
}

// A 512-byte log record among the working buffers, cleared.
class WorkRecord {
 public:
  bool ok() const { return work_.ok(); }
  t_kfat_log* get() const { return work_.as<t_kfat_log>(); }

 private:
  KfatWork work_{sizeof(t_kfat_log), true};
};

// Stores one entry of FAT copy 0 during an allocation. A FAT12 entry that straddles two FAT
// sectors is announced in the log first, with the FAT cache written out, so that power lost
// between its two halves can be repaired.
t_int32 store_entry(t_vol* pVol, t_uint32 dwCluster, t_uint32 dwValue, t_kfat_log* pStraddle,
                    t_uint32 dwPrevEOF, t_uint32 dwFirstNew) {
  t_fat_update_log u = {dwCluster, dwValue, 0, 0};
  qnv5_fs_kfat_cache_set_up(pVol, &u);
  if (kbr_of(pVol).enuFAT_Type == enuKFAT12 && u.dwHW_SectorOffset == kHw - 1) {
    t_int32 r = qnv5_fcm_sync_dev(dev_of(pVol), enuFCACHE_SYNC);
    if (r < 0) return r;
    std::memset(pStraddle, 0, sizeof *pStraddle);
    pStraddle->dwLogType = enuLOG_Allocate;
    t_allocate_log& a = pStraddle->u.stAllocate;
    a.dwPrevEOF = dwPrevEOF;
    a.dwFSL_Count = 2;
    a.fsl16[0] = static_cast<t_uint16>(dwCluster & 0xFFF);
    a.fsl16[1] = static_cast<t_uint16>(u.dwFAT_Value & 0xFFF);
    a.dwNextToFree = dwFirstNew;
    r = qnv5_fs_kfat_log_write(pVol, pStraddle);
    if (r < 0) return r;
  }
  return _qnv5_fs_kfat_cache_put(pVol, &u);
}

// Gives back a chain that continues past `dwEnd`, or the clusters of a failed allocation,
// making `dwEnd` the end of chain again when it is a cluster.
t_int32 release_behind(t_vol* pVol, t_uint32 dwEnd, t_uint32 dwFirst) {
  if (kbr_of(pVol).enuFAT_Type == enuKFAT12) {
    return qnv5_fs_kfat_unlink_chain_forward_ex(pVol, dwEnd, dwFirst, 0, QNV5_TRUE, nullptr);
  }
  return qnv5_fs_kfat_unlink_chain_ex(pVol, dwEnd, dwFirst, 0, 0);
}

}  // namespace

t_int32 qnv5_fs_kfat_allocate(t_vol* pVol, t_uint32 dwChainEnd, t_uint32 dwCount, t_uint32* pdwFirst,
                              t_boolean bInit, t_boolean bInitTail, t_boolean bIsDir) {
  t_kfat_boot_record& k = kbr_of(pVol);
  *pdwFirst = k.dwEOC;
  WorkRecord undo_work;  // taken first, given back last
  WorkRecord straddle_work;
  if (!undo_work.ok() || !straddle_work.ok()) return QNV5_ENOMEM;
  t_kfat_log* undo = undo_work.get();
  t_kfat_log* straddle = straddle_work.get();
  t_int32 r = QNV5_OK;
  const bool extend = qnv5_fs_kfat_is_cluster(&k, dwChainEnd);
  t_uint32 search = k.dwFSI_NxtFree;
  if (extend) {
    t_uint32 v = 0;
    r = qnv5_fs_kfat_cache_get(pVol, dwChainEnd, &v);
    // A chain that goes on past the end given loses that remainder first.
    if (r == QNV5_OK && qnv5_fs_kfat_is_cluster(&k, v)) {
      r = release_behind(pVol, dwChainEnd, v);
      if (r > 0) r = QNV5_OK;
    }
    search = dwChainEnd + 1;
  }
  const t_uint32 dir_zone = k.dwDataClusterCount - 2 * (k.dwDataClusterCount / 16);
  if (bIsDir && (!extend || dwChainEnd < dir_zone)) search = k.dwNxtFreeClusForDir;
  if (r < 0 || dwCount == 0) return r;
  // What is free in the hidden area is not this allocation's to take.
  t_uint32 reserved = 0;
  if (k.dwFSI_FreeCount != KFAT_FREE_COUNT_INVALID) r = qnv5_fs_kfat_hdir_reserved(pVol, &reserved);
  if (r < 0 || (k.dwFSI_FreeCount != KFAT_FREE_COUNT_INVALID && t_uint64{k.dwFSI_FreeCount} < t_uint64{reserved} + dwCount)) {
    return r < 0 ? r : QNV5_ENOSPC;
  }

  undo->dwLogType = enuLOG_Deallocate;
  t_deallocate_log& d = undo->u.stDeallocate;
  d.dwPrevEOF = dwChainEnd;
  d.dwPrevEOF_Value = k.dwEOC;
  d.dwClusterCount = d.dwClusterLeft = dwCount;
  const t_int32 state = qnv5_fcm_set_state(enuFCACHE_STATE_SYNC);
  if (state < 0) return state;

  bool logged = false;
  t_uint32 prev = extend ? dwChainEnd : 0;
  t_uint32 first = 0, last = 0;
  for (t_uint32 i = 0; i < dwCount && r == QNV5_OK; ++i) {
    if (search < 2 || search > k.dwDataClusterCount + 1) search = 2;
    t_uint32 c = 0;
    r = qnv5_fs_kfat_cache_get_free(pVol, &c, search, 0);
    if (r < 0) break;
    if (c == prev) {  // the search came round to where it started
      r = QNV5_ENOSPC;
      break;
    }
    if (bInit) {
      r = qnv5_fs_kfat_clean_cluster(pVol, c, nullptr, 0);
      if (r < 0) break;
    }
    if (i == 0) {
      first = c;
      d.dwStartToFree = c;
      r = qnv5_fs_kfat_log_write(pVol, undo);
      if (r < 0) break;
      logged = true;
    }
    if (prev != 0) {
      r = store_entry(pVol, prev, c, straddle, dwChainEnd, first);
      if (r < 0) break;
    }
    prev = last = c;
    search = c + 1;
  }
  if (r == QNV5_OK && bInitTail && !bInit) r = qnv5_fs_kfat_clean_cluster(pVol, last, nullptr, 0);
  if (r == QNV5_OK) r = store_entry(pVol, last, k.dwEOC, straddle, dwChainEnd, first);
  if (r == QNV5_OK) r = qnv5_fcm_sync_dev(dev_of(pVol), enuFCACHE_SYNC);
  if (r == QNV5_OK && (pVol->dwFlag & enuVOLUME_FAT_MIRROR)) {
    r = extend ? qnv5_fs_kfat_sync_fat(pVol, dwChainEnd, dwCount + 1) : qnv5_fs_kfat_sync_fat(pVol, first, dwCount);
  }

  if (r < 0) {
    qnv5_fcm_sync_dev(dev_of(pVol), enuFCACHE_SYNC);
    qnv5_fcm_set_state(static_cast<t_uint32>(state));
    if (logged) {
      k.dwFSI_FreeCount = KFAT_FREE_COUNT_INVALID;
      release_behind(pVol, extend ? dwChainEnd : 0, first);
    }
    return r;
  }
  *pdwFirst = first;
  qnv5_fcm_set_state(static_cast<t_uint32>(state));
  qnv5_fs_kfat_free_count_down(&k, dwCount);
  if (bIsDir) {
    k.dwNxtFreeClusForDir = last + 1;
  } else {
    k.dwFSI_NxtFree = last + 1;
  }
  return QNV5_OK;
}

// ---- Release ----

t_int32 qnv5_fs_kfat_release_added(t_vol* pVol, t_uint32 dwOldEnd, t_uint32 dwFirstAdded) {
  const t_int32 r = release_behind(pVol, dwOldEnd, dwFirstAdded);
  return r < 0 ? r : QNV5_OK;
}

t_int32 qnv5_fs_kfat_unlink_chain(t_vol* pVol, t_uint32 dwFirst, t_uint32 dwCount, t_uint32 dwFlag) {
  if (kbr_of(pVol).enuFAT_Type == enuKFAT12) {
    return qnv5_fs_kfat_unlink_chain_forward_ex(pVol, 0, dwFirst, dwCount, QNV5_TRUE, nullptr);
  }
  return qnv5_fs_kfat_unlink_chain_ex(pVol, 0, dwFirst, dwCount, dwFlag);
}

namespace {

bool releasable(t_vol* pVol, t_uint32 dwFirst) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (!qnv5_fs_kfat_is_cluster(&k, dwFirst)) return false;
  return !(k.enuFAT_Type == enuKFAT32 && dwFirst == k.dwRootCluster);
}

void set_up_release(t_vol* pVol, t_kfat_log* pRec, t_uint32 dwNewEnd, t_uint32 dwFirst) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  pRec->dwLogType = enuLOG_Deallocate;
  if (qnv5_fs_kfat_hdir_is_cluster_for_hdir(pVol, dwFirst) == 1) pRec->dwLogType |= enuLOG_HDIR;
  t_deallocate_log& d = pRec->u.stDeallocate;
  d.dwStartToFree = dwFirst;
  if (qnv5_fs_kfat_is_cluster(&k, dwNewEnd)) {
    d.dwPrevEOF = dwNewEnd;
    d.dwPrevEOF_Value = k.dwEOC;
  }
  d.dwFAT_Index = 0;
}

}  // namespace

t_int32 qnv5_fs_kfat_unlink_chain_ex(t_vol* pVol, t_uint32 dwNewEnd, t_uint32 dwFirst, t_uint32, t_uint32) {
  if (!releasable(pVol, dwFirst)) return QNV5_EPROG;
  t_kfat_boot_record& k = kbr_of(pVol);
  WorkRecord work;
  if (!work.ok()) return QNV5_ENOMEM;
  t_kfat_log* rec = work.get();
  set_up_release(pVol, rec, dwNewEnd, dwFirst);
  t_deallocate_log& d = rec->u.stDeallocate;
  t_int32 r;
  if (can_erase(pVol)) {
    r = qnv5_fs_kfat_erase_clusters(pVol, &d, 0);
  } else {
    r = qnv5_fs_kfat_cache_get_count(pVol, dwFirst, &d);
    if (r < 0 && d.dwClusterCount > 0) r = QNV5_OK;  // what could be read is still given back
  }
  if (r == QNV5_OK && d.dwClusterCount == 0) r = QNV5_EFAT;
  if (r == QNV5_OK) {
    d.dwClusterLeft = d.dwClusterCount;
    r = qnv5_fs_kfat_log_write(pVol, rec);
  }
  if (r == QNV5_OK) r = qnv5_fs_kfat_log_do_recover_deallocate(pVol, &d);
  const t_uint32 count = d.dwClusterCount;
  const bool hidden = (rec->dwLogType & enuLOG_HDIR) != 0;
  if (r < 0) {
    k.dwFSI_FreeCount = KFAT_FREE_COUNT_INVALID;
    qnv5_fs_kfat_hdir_forget_counts(pVol);
    return r;
  }
  qnv5_fs_kfat_free_count_up(&k, count);
  if (hidden) qnv5_fs_kfat_hdir_used_count_down(pVol, count);
  return static_cast<t_int32>(count);
}

t_int32 qnv5_fs_kfat_deallocate_forward(t_vol* pVol, t_deallocate_log* pRec) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_int32 state = qnv5_fcm_set_state(enuFCACHE_STATE_SYNC);
  if (state < 0) return state;
  t_int32 r = QNV5_OK;
  for (t_uint32 n = pRec->dwFAT_Index; n < k.dwNumFATs && r == QNV5_OK; ++n) {
    for (t_uint32 i = 0; i <= pRec->dwIndexMax && r == QNV5_OK; ++i) {
      t_fat_update_log u = {qnv5_fs_kfat_index_chain_get(pVol, pRec, i), KFAT_FREE, 0, 0};
      r = qnv5_fs_kfat_cache_update(pVol, &u, n);
    }
  }
  const t_int32 s = qnv5_fcm_sync_dev(dev_of(pVol), enuFCACHE_SYNC);
  if (r == QNV5_OK) r = s;
  qnv5_fcm_set_state(static_cast<t_uint32>(state));
  return r;
}

t_int32 qnv5_fs_kfat_unlink_chain_forward_ex(t_vol* pVol, t_uint32 dwNewEnd, t_uint32 dwFirst, t_uint32,
                                             t_boolean, t_deallocate_log* pReplay) {
  if (!releasable(pVol, dwFirst)) return QNV5_EPROG;
  t_kfat_boot_record& k = kbr_of(pVol);
  WorkRecord work;
  if (!work.ok()) return QNV5_ENOMEM;
  t_kfat_log* rec = work.get();
  t_deallocate_log& d = rec->u.stDeallocate;
  t_int32 r = QNV5_OK;
  if (pReplay != nullptr) {
    rec->dwLogType = enuLOG_Deallocate;
    d = *pReplay;
  } else {
    set_up_release(pVol, rec, dwNewEnd, dwFirst);
  }
  if (can_erase(pVol)) {
    t_deallocate_log walk = d;
    r = qnv5_fs_kfat_erase_clusters(pVol, &walk, 0);
  }
  // A replayed release record lists its batch; the undo record of an allocation lists nothing
  // and its chain is counted afresh.
  const bool listed = pReplay != nullptr && pReplay->dwClusterCount != 0 &&
                      qnv5_fs_kfat_index_chain_get(pVol, pReplay, 0) == dwFirst;
  if (r == QNV5_OK && !listed) {
    r = qnv5_fs_kfat_cache_get_count_forward(pVol, dwFirst, &d);
    d.dwClusterLeft = d.dwClusterCount;
    if (r == QNV5_OK) r = qnv5_fs_kfat_log_write(pVol, rec);
  }
  const t_uint32 total = d.dwClusterCount;
  if (r == QNV5_OK && qnv5_fs_kfat_is_cluster(&k, dwNewEnd)) {
    t_fat_update_log u = {dwNewEnd, k.dwEOC, 0, 0};
    qnv5_fs_kfat_cache_set_up(pVol, &u);
    r = qnv5_fs_kfat_cache_put(pVol, &u);
    if (r == QNV5_OK) r = qnv5_fcm_sync_dev(dev_of(pVol), enuFCACHE_SYNC);
  }
  while (r == QNV5_OK) {
    // The batch's last cluster stays allocated until the next batch is logged, so the part of
    // the chain not yet freed is always reachable from a cluster the last record names.
    t_uint32 kept = 0;
    if (!d.bMeetEOC) {
      kept = qnv5_fs_kfat_index_chain_get(pVol, &d, d.dwIndexMax);
      --d.dwIndexMax;
    }
    r = qnv5_fs_kfat_deallocate_forward(pVol, &d);
    if (r < 0 || d.bMeetEOC) break;
    r = qnv5_fs_kfat_cache_fill_cluster_chain(pVol, kept, &d);
    if (r < 0) break;
    d.dwStartToFree = kept;
    d.dwPrevEOF = 0;
    d.dwPrevEOF_Value = 0;
    r = qnv5_fs_kfat_log_write(pVol, rec);
  }
  if (r < 0) {
    k.dwFSI_FreeCount = KFAT_FREE_COUNT_INVALID;
    return r;
  }
  qnv5_fs_kfat_free_count_up(&k, total);
  return QNV5_OK;
}

// ---- Erasing, zero-filling, mirroring ----

t_int32 qnv5_fs_kfat_erase_clusters(t_vol* pVol, t_deallocate_log* pRec, t_uint32) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 interval = KFAT_INDEX_CHAIN_SLOTS * (k.enuFAT_Type == enuKFAT32 ? KFAT_CIRCULAR_MAX32 : KFAT_CIRCULAR_MAX16);
  const t_uint32 hw_per_cluster = k.dwClusterSize << k.dwHW_SectorCountBits;
  pRec->dwClusterCount = 0;
  pRec->bMeetEOC = 0;
  pRec->dwIndexMax = 1;
  pRec->dwIndexChain[0] = pRec->dwStartToFree;
  t_uint32 c = pRec->dwStartToFree;
  t_uint32 run_first = c, run_length = 0;
  auto erase_run = [&]() -> t_int32 {
    if (run_length == 0) return QNV5_OK;
    const t_uint32 n = run_length * hw_per_cluster;
    const t_int32 e = qnv5_bcm_erase_sector(dev_of(pVol), qnv5_fs_kfat_cluster_to_hw_sector(&k, run_first), n);
    if (e != static_cast<t_int32>(n)) return e < 0 ? e : QNV5_EIO;
    return QNV5_OK;
  };
  while (qnv5_fs_kfat_is_cluster(&k, c)) {
    if (pRec->dwClusterCount > 0 && pRec->dwClusterCount % interval == 0 && pRec->dwIndexMax < KFAT_INDEX_CHAIN_SLOTS) {
      pRec->dwIndexChain[pRec->dwIndexMax++] = c;
    }
    if (run_length > 0 && c == run_first + run_length) {
      ++run_length;
    } else {
      const t_int32 e = erase_run();
      if (e < 0) return e;
      run_first = c;
      run_length = 1;
    }
    ++pRec->dwClusterCount;
    if (pRec->dwClusterCount > k.dwDataClusterCount) {
      pRec->dwClusterCount = 0;
      return QNV5_EFAT;
    }
    t_uint32 v;
    if (qnv5_fs_kfat_cache_get(pVol, c, &v) < 0) return QNV5_EFAT;
    if (v >= qnv5_fs_kfat_reserved_value(&k)) pRec->bMeetEOC = 1;
    c = v;
  }
  return erase_run();
}

t_int32 qnv5_fs_kfat_clean_cluster(t_vol* pVol, t_uint32 dwCluster, const t_uint8* pInit, t_uint32 dwInitLength) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (dwCluster < 2 || dwCluster > k.dwDataClusterCount + 1) return QNV5_EFAT;
  const t_uint32 size = k.dwClusterSizeByte < kCleanBuffer ? k.dwClusterSizeByte : kCleanBuffer;
  KfatWork work(size, true);
  if (!work.ok()) return QNV5_ENOMEM;
  t_uint8* buf = work.as<t_uint8>();
  if (pInit != nullptr && dwInitLength > 0) std::memcpy(buf, pInit, dwInitLength < size ? dwInitLength : size);
  const t_uint32 per_request = size / kHw < kCleanRequestSectors ? size / kHw : kCleanRequestSectors;
  t_uint32 sector = qnv5_fs_kfat_cluster_to_hw_sector(&k, dwCluster);
  t_uint32 left = k.dwClusterSizeByte / kHw;
  t_int32 r = QNV5_OK;
  while (left > 0) {
    const t_uint32 n = left < per_request ? left : per_request;
    const t_int32 w = qnv5_bcm_write_sector(dev_of(pVol), sector, n, buf, 0, nullptr);
    if (w != static_cast<t_int32>(n)) {
      r = w < 0 ? w : QNV5_EIO;
      break;
    }
    if (sector == qnv5_fs_kfat_cluster_to_hw_sector(&k, dwCluster)) std::memset(buf, 0, size);
    sector += n;
    left -= n;
  }
  return r;
}

t_int32 qnv5_fs_kfat_clean_clusters(t_vol* pVol, t_uint32 dwFirst, t_uint32 dwCount) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_uint32 c = dwFirst;
  for (t_uint32 i = 0; i < dwCount; ++i) {
    if (i > 0) {
      t_uint32 v;
      const t_int32 r = qnv5_fs_kfat_cache_get(pVol, c, &v);
      if (r < 0) return r;
      if (!qnv5_fs_kfat_is_cluster(&k, v) || (k.enuFAT_Type == enuKFAT32 && v == k.dwRootCluster)) return QNV5_EPROG;
      c = v;
    }
    const t_int32 r = qnv5_fs_kfat_clean_cluster(pVol, c, nullptr, 0);
    if (r < 0) return r;
  }
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_sync_fat(t_vol* pVol, t_uint32 dwFirst, t_uint32 dwCount) {
  if (!(pVol->dwFlag & enuVOLUME_FAT_MIRROR)) return QNV5_OK;
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_uint32 c = dwFirst;
  for (t_uint32 i = 0; i < dwCount; ++i) {
    t_uint32 v;
    t_int32 r = qnv5_fs_kfat_cache_get(pVol, c, &v);
    if (r < 0) return r;
    for (t_uint32 n = 1; n < k.dwNumFATs; ++n) {
      t_fat_update_log u = {c, v, 0, 0};
      r = qnv5_fs_kfat_cache_update(pVol, &u, n);
      if (r < 0) return r;
    }
    if (!qnv5_fs_kfat_is_cluster(&k, v)) break;
    c = v;
  }
  return qnv5_fcm_sync_dev(dev_of(pVol), enuFCACHE_SYNC);
}

t_int32 qnv5_fs_kfat_misc_clean_nand(t_vol* pVol, const t_ioctl_fat_clean_nand* pRange) {
  if (!can_erase(pVol)) return QNV5_ENOSUPPORT;
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 last = k.dwDataClusterCount + 1;
  if (pRange->dwStartCluster > last || pRange->dwClusterCount == 0) return QNV5_OK;
  t_uint32 c = pRange->dwStartCluster < 2 ? 2 : pRange->dwStartCluster;
  const t_uint64 end64 = t_uint64{pRange->dwStartCluster} + pRange->dwClusterCount - 1;
  const t_uint32 end = end64 > last ? last : static_cast<t_uint32>(end64);
  const t_uint32 hw_per_cluster = k.dwClusterSize << k.dwHW_SectorCountBits;
  while (c <= end) {
    t_uint32 v;
    t_int32 r = qnv5_fs_kfat_cache_get(pVol, c, &v);
    if (r < 0) return r;
    if (v != KFAT_FREE) {
      ++c;
      continue;
    }
    const t_uint32 run_first = c;
    while (c + 1 <= end) {
      r = qnv5_fs_kfat_cache_get(pVol, c + 1, &v);
      if (r < 0) return r;
      if (v != KFAT_FREE) break;
      ++c;
    }
    t_logical_device_ioctl io = {qnv5_fs_kfat_cluster_to_hw_sector(&k, run_first), nullptr,
                                 (c - run_first + 1) * hw_per_cluster};
    r = qnv5_ddm_ioctl(dev_of(pVol), QNV5_IOCTL_LDEV_ERASE_SECTOR, &io);
    if (r < 0) return r;
    ++c;
  }
  return QNV5_OK;
}
