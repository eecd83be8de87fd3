// Writing FAT files: the write that allocates clusters as a file grows, zero-fills the holes a
// write leaves behind the old end, and keeps the file's short entry in step; the truncation to
// a larger or smaller size; and the reset that empties a file without giving its clusters back.
//
// Each change of the FAT is announced in the metadata log before it is made: a write that adds
// clusters logs the entry it will write after the allocation's own undo record, a truncation
// logs before anything changes. A failed write or truncation puts the entry and the chain back
// as they were and closes its record with an OK record, so the next mount has nothing to redo.

#include <cstring>

#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

namespace {

constexpr t_uint32 kHw = QNV5_HW_SECTOR_SIZE;
constexpr t_uint32 kWriteBackBytes = 8 * kHw;  // the block cache's write-back count in bytes


t_uint32 clusters_for(const t_kfat_boot_record& k, t_uint32 dwSize) {
  return static_cast<t_uint32>((t_uint64{dwSize} + k.dwClusterSizeByte - 1) >> k.dwClusterSizeByteBits);
}

// Clusters a file holds: by its size, and at least the one its entry names.
t_uint32 clusters_held(const t_kfat_boot_record& k, const FTE* pFTE) {
  const t_uint32 n = clusters_for(k, pFTE->dwSize);
  return n == 0 && pFTE->dwMe != 0 ? 1 : n;
}

// The location of a file's short entry, for a record.
void locate(t_uint32* pdwFirst, t_uint32* pdwCluster, t_uint32* pdwOffset, const FTE* pFTE) {
  *pdwFirst = pFTE->u.kfat.dwParentFirstCluster;
  *pdwCluster = pFTE->u.kfat.dwParentClusterEnd;
  *pdwOffset = pFTE->u.kfat.dwParentClusterEndOffset;
}

// The cluster that holds a file's last byte, 0 for a file without clusters.
t_int32 last_cluster(t_vol* pVol, FTE* pFTE, t_uint32* pdwLast) {
  *pdwLast = 0;
  if (pFTE->dwMe == 0) return QNV5_OK;
  const t_int32 r = qnv5_fs_kfat_get_cluster(pVol, pFTE, pFTE->dwSize == 0 ? 0 : pFTE->dwSize - 1, pdwLast);
  return r == QNV5_EEOC ? QNV5_EFAT : r;
}

// The entry as the file-table entry last knew it, on the volume and in memory.
void restore_entry(t_vol* pVol, FTE* pParent, FTE* pFTE, const t_dir_entry& old, t_uint32 dwSize, t_uint32 dwMe) {
  pFTE->dwSize = dwSize;
  pFTE->dwMe = dwMe;
  pFTE->u.kfat.stDir = old;
  qnv5_fs_kfat_write_entry(pVol, pParent, pFTE);
}

t_int32 short_is_eio(t_int32 r, t_uint32 dwWanted) {
  if (r == static_cast<t_int32>(dwWanted)) return QNV5_OK;
  return r < 0 ? r : QNV5_EIO;
}

void take_times(FTE* pFTE) {
  const t_dir_entry& e = pFTE->u.kfat.stDir;
  pFTE->dwAtime = e.wDir_LstAccDate;
  pFTE->dwMtime = static_cast<t_uint32>(e.wDir_WrtDate) << 16 | e.wDir_WrtTime;
}

}  // namespace

t_int32 qnv5_fs_kfat_set_zero(t_vol* pVol, FTE* pFTE, t_uint32 dwFrom, t_uint32 dwTo, t_uint32 dwCluster) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 flags = (pFTE->dwFlags & enuFILE_DIRECTIO) ? enuBCACHE_DIRECTIO : enuBCACHE_NOWRITE;
  const t_uint32 cluster_start = dwFrom & ~k.dwClusterSizeMask;
  const t_uint32 cluster_end = cluster_start + k.dwClusterSizeByte;
  const t_uint32 first = qnv5_fs_kfat_cluster_to_hw_sector(&k, dwCluster);
  for (t_uint32 at = dwFrom & ~(kHw - 1); at < dwTo && at < cluster_end; at += kHw) {
    // The sector the hole starts in keeps what lies in front of the hole.
    const bool partial = at < dwFrom;
    t_bcache_entry* e = qnv5_bcm_get_sector(pVol->stBootRecord.wDevId, first + (at - cluster_start) / kHw,
                                            partial ? enuBCACHE_READ : 0);
    if (e == nullptr) return QNV5_EIO;
    const t_uint32 from = partial ? dwFrom - at : 0;
    std::memset(e->pBuff + from, 0, kHw - from);
    qnv5_bcm_set_dirty(e, pFTE);
    const t_int32 r = qnv5_bcm_put_sector(e, flags, pFTE);
    if (r < 0) return r;
  }
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_write(FTE* pFTE, t_uint32 dwOffset, const t_uint8* pBuff, t_uint32 dwCount) {
  t_vol* v = qnv5_fs_kfat_mounted_volume(pFTE->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  t_kfat_boot_record& k = kbr_of(v);
  if (t_uint64{dwOffset} + dwCount > 0xFFFFFFFFu) return QNV5_ENOSPC;
  const t_uint32 size = dwOffset + dwCount;
  if ((pFTE->dwAttribute & enuFAT_ATTR_DIR) || (pFTE->dwFlags & enuFILE_DIR)) {
    const t_int32 r = short_is_eio(qnv5_fs_kfat_file_write(v, pFTE, dwOffset, pBuff, dwCount, 0), dwCount);
    return r < 0 ? r : static_cast<t_int32>(dwCount);
  }
  if (size > v->stBootRecord.dwMaxFileSize) return QNV5_ENOSPC;
  if (dwCount == 0) return 0;

  const t_uint32 old_size = pFTE->dwSize;
  const t_uint32 old_me = pFTE->dwMe;
  const t_dir_entry old_entry = pFTE->u.kfat.stDir;
  const bool grows = size > old_size;
  t_uint32 last = 0;
  t_int32 r = grows ? last_cluster(v, pFTE, &last) : QNV5_OK;
  if (r < 0) return r;
  const t_uint32 held = clusters_held(k, pFTE);
  const t_uint32 needed = grows ? clusters_for(k, size) : held;
  const t_uint32 flags = (pFTE->dwFlags & enuFILE_DIRECTIO) ? static_cast<t_uint32>(enuBCACHE_DIRECTIO)
                         : dwCount < kWriteBackBytes ? static_cast<t_uint32>(enuBCACHE_NOWRITE | enuBCACHE_BACK)
                                                     : static_cast<t_uint32>(enuBCACHE_NOWRITE);
  const bool gap_in_last = dwOffset > old_size && (old_size & k.dwClusterSizeMask) != 0 && last != 0;

  t_kfat_log& rec = v->stLog;
  std::memset(&rec, 0, sizeof rec);
  rec.dwLogType = enuLOG_Write;
  qnv5_fs_kfat_log_hdir_set(v->wVolId, pFTE);
  t_write_log& w = rec.u.stWrite;
  locate(&w.dwParentFirstCluster, &w.dwParentCluster, &w.dwParentClusterOffset, pFTE);
  w.stDE_Old = old_entry;
  w.dwOldMe = old_me;
  w.dwPrevEOF = last;

  bool added = false;
  t_uint32 first_new = 0;
  if (needed <= held) {
    if (gap_in_last) {
      r = qnv5_fs_kfat_set_zero(v, pFTE, old_size, dwOffset, last);
      if (r < 0) return r;
    }
    r = short_is_eio(qnv5_fs_kfat_file_write(v, pFTE, dwOffset, pBuff, dwCount, flags), dwCount);
    if (r < 0) return r;
    if ((pFTE->dwFlags & enuFILE_NO_WRITE_UPDATE) && !grows) return static_cast<t_int32>(dwCount);
  } else {
    r = qnv5_fs_kfat_allocate_file(v, pFTE, last, needed - held, &first_new, QNV5_FALSE, QNV5_FALSE, QNV5_FALSE);
    if (r < 0) return r;
    added = true;
    w.dwStartToFree = first_new;
    if (pFTE->dwMe == 0) {
      pFTE->dwMe = first_new;
      qnv5_fs_kfat_set_first_cluster_of(&pFTE->u.kfat.stDir, first_new);
      pFTE->u.kfat.dwCacheCluster = first_new;
      pFTE->u.kfat.dwCacheOffset = 0;
      pFTE->u.kfat.dwCluster = first_new;
    }
    if (!(pFTE->dwFlags & enuFILE_NO_INIT_CLUSTER) && dwOffset > old_size) {
      if (gap_in_last) r = qnv5_fs_kfat_set_zero(v, pFTE, old_size, dwOffset, last);
      // Every new cluster that holds a byte in front of the write.
      const t_uint32 before = clusters_for(k, dwOffset);
      if (r == QNV5_OK && before > held) r = qnv5_fs_kfat_clean_clusters(v, first_new, before - held);
    }
    if (r == QNV5_OK) r = short_is_eio(qnv5_fs_kfat_file_write(v, pFTE, dwOffset, pBuff, dwCount, flags), dwCount);
  }

  // The new size (and, through the write record, the new clusters) must not reach the card
  // before the bytes it covers: a power loss between them would show whatever the sectors
  // held before, a deleted file's bytes perhaps. The file's sectors left in the cache go out
  // first; they were due at its close anyway.
  if (r == QNV5_OK && grows) r = qnv5_bcm_sync_file(pFTE, 0);
  if (r == QNV5_OK) {
    t_dir_entry& e = pFTE->u.kfat.stDir;
    qnv5_fs_kfat_set_time(&e, enuTIME_ACCESS | enuTIME_WRITE);
    e.cDir_CrtTimeTenth = old_entry.cDir_CrtTimeTenth;
    if (grows) {
      e.dwDir_FileSize = size;
      pFTE->dwSize = size;
    }
    if (added) {
      w.stDE_New = e;
      r = qnv5_fs_kfat_log_write(v, &rec);
    }
    if (r == QNV5_OK) r = qnv5_fs_kfat_write_entry(v, nullptr, pFTE);
    if (r == QNV5_OK) {
      take_times(pFTE);
      return static_cast<t_int32>(dwCount);
    }
    restore_entry(v, nullptr, pFTE, old_entry, old_size, old_me);
  }
  pFTE->dwSize = old_size;
  pFTE->dwMe = old_me;
  pFTE->u.kfat.stDir = old_entry;
  pFTE->u.kfat.dwCacheCluster = 0;
  if (added) qnv5_fs_kfat_release_added(v, last, first_new);
  qnv5_fs_kfat_log_write_ok(v);
  _kfat_fast_seek_reset_cache(v, pFTE, pFTE->dwSize);
  return r;
}

namespace {

// Fewer clusters: the entry first, then the chain's new end, then the tail given back.
t_int32 truncate_lower(t_vol* pVol, FTE* pParent, FTE* pFTE, t_uint32 dwSize) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (pFTE->dwMe == 0 || pFTE->dwSize == 0) return QNV5_EINVALID;
  t_int32 r = qnv5_bcm_sync_file(pFTE, 0);
  if (r < 0) return r;
  const t_dir_entry old_entry = pFTE->u.kfat.stDir;
  const t_uint32 old_size = pFTE->dwSize;
  const t_uint32 old_me = pFTE->dwMe;

  t_uint32 end = 0;
  if (dwSize == 0) {
    end = pFTE->dwMe;
  } else {
    r = qnv5_fs_kfat_get_cluster(pVol, pFTE, dwSize - 1, &end);
    if (r < 0) return r == QNV5_EEOC ? QNV5_EFAT : r;
  }
  if (!qnv5_fs_kfat_is_cluster(&k, end) || (k.enuFAT_Type == enuKFAT32 && end == k.dwRootCluster)) return QNV5_EFAT;
  t_uint32 successor = 0;
  r = qnv5_fs_kfat_cache_get(pVol, end, &successor);
  if (r < 0) return r;
  const bool tail = qnv5_fs_kfat_is_cluster(&k, successor) && !(k.enuFAT_Type == enuKFAT32 && successor == k.dwRootCluster);

  t_kfat_log& rec = pVol->stLog;
  rec.dwLogType = enuLOG_TruncateL;
  qnv5_fs_kfat_log_hdir_set(pVol->wVolId, pFTE);
  t_truncate_log& t = rec.u.stTruncate;
  t_dir_entry& e = pFTE->u.kfat.stDir;
  e.dwDir_FileSize = dwSize;
  qnv5_fs_kfat_set_time(&e, enuTIME_ACCESS | enuTIME_WRITE);
  e.cDir_CrtTimeTenth = old_entry.cDir_CrtTimeTenth;
  if (dwSize == 0) qnv5_fs_kfat_set_first_cluster_of(&e, 0);
  t.dwEOF = end;
  t.dwStartToFree = tail ? successor : 0;
  t.ful = {end, dwSize == 0 ? KFAT_FREE : k.dwEOC, 0, 0};
  qnv5_fs_kfat_cache_set_up(pVol, &t.ful);
  t.stDE_New = e;
  r = qnv5_fs_kfat_log_write(pVol, &rec);
  if (r < 0) {
    e = old_entry;
    return r;
  }

  bool chain_changed = false;
  r = qnv5_fs_kfat_write_entry(pVol, pParent, pFTE);
  if (r == QNV5_OK) {
    chain_changed = true;
    r = qnv5_fs_kfat_cache_link_cluster(pVol, t.ful.dwClusterNumber, t.ful.dwFAT_Value);
    if (r < 0) kbr_of(pVol).dwFSI_FreeCount = KFAT_FREE_COUNT_INVALID;
  }
  if (r < 0) {
    restore_entry(pVol, pParent, pFTE, old_entry, old_size, old_me);
    if (chain_changed) qnv5_fs_kfat_cache_link_cluster(pVol, end, successor);
    qnv5_fs_kfat_log_write_ok(pVol);
    return r;
  }
  if (dwSize == 0) qnv5_fs_kfat_free_count_up(&kbr_of(pVol), 1);
  pFTE->dwSize = dwSize;
  if (dwSize == 0) pFTE->dwMe = 0;
  pFTE->u.kfat.dwCacheCluster = 0;
  pFTE->u.kfat.dwCacheOffset = 0;
  pFTE->u.kfat.dwCluster = pFTE->dwMe;
  take_times(pFTE);
  // From the new size itself: an entry that starts exactly there named a cluster of the tail.
  _kfat_fast_seek_reset_cache(pVol, pFTE, dwSize);
  // A tail that cannot be given back now stays in the log for the next mount to free.
  if (tail && qnv5_fs_kfat_unlink_chain(pVol, successor, 0, 1) < 0) return QNV5_OK;
  qnv5_fs_kfat_log_write_ok(pVol);
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_fs_kfat_truncate(FTE* pParent, FTE* pFTE, t_uint32 dwSize) {
  t_vol* v = qnv5_vm_get_volume_entry(pFTE->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  t_kfat_boot_record& k = kbr_of(v);
  if (pFTE->sName.length > QNV5_FAT_FILE_NAME_MAX_LENGTH) return QNV5_ETOOLONG;
  if (qnv5_fs_kfat_is_log_file(v, pFTE)) return QNV5_EACCESS;
  if (dwSize > v->stBootRecord.dwMaxFileSize) return QNV5_EINVALID;
  if (dwSize == pFTE->dwSize) return QNV5_OK;
  if (pFTE->dwMe == 0) {
    if (pFTE->dwSize != 0) return QNV5_EFAT;
    if (dwSize == 0) return QNV5_OK;
  }
  if (pParent != nullptr && (pParent->dwFlags & enuFILE_FREE)) qnv5_fs_kfat_setup_parent(v, pParent, pFTE);

  const t_uint32 held = clusters_held(k, pFTE);
  const t_uint32 needed = clusters_for(k, dwSize);
  t_kfat_log& rec = v->stLog;
  std::memset(&rec, 0, sizeof rec);
  rec.dwLogType = enuLOG_TruncateH;
  t_truncate_log& t = rec.u.stTruncate;
  locate(&t.dwParentFirstCluster, &t.dwParentCluster, &t.dwParentClusterOffset, pFTE);
  t.stDE_Old = pFTE->u.kfat.stDir;
  if (needed < held) return truncate_lower(v, pParent, pFTE, dwSize);

  qnv5_fs_kfat_log_hdir_set(v->wVolId, pFTE);
  const t_dir_entry old_entry = pFTE->u.kfat.stDir;
  const t_uint32 old_size = pFTE->dwSize;
  const t_uint32 old_me = pFTE->dwMe;
  t_uint32 last = 0;
  t_int32 r = last_cluster(v, pFTE, &last);
  if (r < 0) return r;
  if (dwSize > old_size && (old_size & k.dwClusterSizeMask) != 0 && last != 0) {
    r = qnv5_fs_kfat_set_zero(v, pFTE, old_size, dwSize, last);
    if (r < 0) return r;
  }
  t_dir_entry& e = pFTE->u.kfat.stDir;
  e.dwDir_FileSize = dwSize;
  qnv5_fs_kfat_set_time(&e, enuTIME_ACCESS | enuTIME_WRITE);
  e.cDir_CrtTimeTenth = old_entry.cDir_CrtTimeTenth;

  bool added = false;
  t_uint32 first_new = 0;
  if (needed > held) {
    r = qnv5_fs_kfat_allocate_file(v, pFTE, last, needed - held, &first_new, QNV5_TRUE, QNV5_FALSE, QNV5_FALSE);
    if (r < 0) {
      e = old_entry;
      return r;
    }
    added = true;
    if (pFTE->dwMe == 0) qnv5_fs_kfat_set_first_cluster_of(&e, first_new);
    t.stDE_New = e;
    t.dwEOF = last;
    t.dwStartToFree = first_new;
  }
  // The zeros behind the old end reach the medium before the entry that takes them into the
  // file, and the file's list of dirty sectors is empty again when the call returns (a path's
  // truncation works on a scratch entry).
  r = qnv5_bcm_sync_file(pFTE, 0);
  if (r == QNV5_OK && added) r = qnv5_fs_kfat_log_write(v, &rec);
  if (r == QNV5_OK) r = qnv5_fs_kfat_write_entry(v, pParent, pFTE);
  if (r == QNV5_OK) {
    pFTE->dwSize = dwSize;
    if (pFTE->dwMe == 0) {
      pFTE->dwMe = first_new;
      pFTE->u.kfat.dwCacheCluster = 0;
      pFTE->u.kfat.dwCluster = first_new;
    }
    take_times(pFTE);
    if (added) qnv5_fs_kfat_log_write_ok(v);
    return QNV5_OK;
  }
  restore_entry(v, pParent, pFTE, old_entry, old_size, old_me);
  if (added) qnv5_fs_kfat_release_added(v, last, first_new);
  qnv5_fs_kfat_log_write_ok(v);
  return r;
}

t_int32 qnv5_fs_kfat_reset(FTE* pParent, FTE* pFTE) {
  t_vol* v = qnv5_vm_get_volume_entry(pFTE->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  if (pParent != nullptr && (pParent->dwFlags & enuFILE_FREE)) qnv5_fs_kfat_setup_parent(v, pParent, pFTE);
  const t_dir_entry old_entry = pFTE->u.kfat.stDir;
  t_kfat_log& rec = v->stLog;
  std::memset(&rec, 0, sizeof rec);
  rec.dwLogType = enuLOG_TruncateL;
  qnv5_fs_kfat_log_hdir_set(v->wVolId, pFTE);
  t_truncate_log& t = rec.u.stTruncate;
  locate(&t.dwParentFirstCluster, &t.dwParentCluster, &t.dwParentClusterOffset, pFTE);
  t.stDE_Old = old_entry;
  t_dir_entry& e = pFTE->u.kfat.stDir;
  e.dwDir_FileSize = 0;
  qnv5_fs_kfat_set_first_cluster_of(&e, 0);
  qnv5_fs_kfat_set_time(&e, enuTIME_ACCESS | enuTIME_WRITE);
  e.cDir_CrtTimeTenth = old_entry.cDir_CrtTimeTenth;
  t.stDE_New = e;
  t_int32 r = qnv5_fs_kfat_log_write(v, &rec);
  if (r == QNV5_OK) r = qnv5_fs_kfat_write_entry(v, pParent, pFTE);
  if (r < 0) {
    e = old_entry;
    qnv5_fs_kfat_write_entry(v, pParent, pFTE);
    qnv5_fs_kfat_log_write_ok(v);
    return r;
  }
  pFTE->dwSize = 0;
  pFTE->dwMe = 0;
  pFTE->u.kfat.dwCacheCluster = 0;
  pFTE->u.kfat.dwCluster = 0;
  _kfat_fast_seek_reset_cache(v, pFTE, 0);
  take_times(pFTE);
  qnv5_fs_kfat_log_write_ok(v);
  return QNV5_OK;
}
