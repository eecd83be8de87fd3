// The metadata log, as far as the FAT core needs it today: the volume flags the log's start
// sets from the mount flags, the record write every FAT change goes through, and the freeing
// of a long chain that the release of FAT16/32 chains shares with the log's replay.
//
// The log file itself ("qnv5_160.ess") is not kept yet: every volume runs with its log
// switched off (enuVOLUME_NO_LOG), which the write paths allow, and each record is simply not
// written.

#include <cstring>

#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/KFAT/qnv5_kfat.h"

t_int32 qnv5_fs_kfat_log_init(t_vol* pVol, t_uint32 dwMountFlags) {
  if (dwMountFlags & QNV5_MOUNT_FAT_MIRROR) pVol->dwFlag |= enuVOLUME_FAT_MIRROR;
  if (dwMountFlags & QNV5_MOUNT_RDONLY) pVol->dwFlag |= enuVOLUME_READ_ONLY | enuVOLUME_NO_LOG;
  if (dwMountFlags & QNV5_MOUNT_NO_LOG) pVol->dwFlag |= enuVOLUME_NO_LOG;
  pVol->dwFlag |= enuVOLUME_NO_LOG;
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_log_write(t_vol* pVol, t_kfat_log* pRecord) {
  pRecord->dwLogType &= 0xFFFF;
  if (pVol->dwFlag & enuVOLUME_NO_LOG) return QNV5_OK;
  return QNV5_ENOSUPPORT;
}

namespace {

t_kfat_boot_record& kbr_of(t_vol* pVol) { return pVol->stBootRecord.u.kbr; }

// The next cluster in FAT copy n, or 0 when the chain ends there.
t_int32 next_in(t_vol* pVol, t_uint32 c, t_uint32 n, t_uint32* pdwNext) {
  t_uint32 v = 0;
  const t_int32 r = qnv5_fs_kfat_cache_get_nth(pVol, c, &v, n);
  if (r < 0) return r;
  *pdwNext = qnv5_fs_kfat_is_cluster(&kbr_of(pVol), v) ? v : 0;
  return QNV5_OK;
}

// Frees `count` clusters of the chain from `start` in FAT copy n, window by window from the
// chain's end back to its start: the chain is sampled every `interval` clusters (the record's
// checkpoints), each segment between checkpoints every window's length, and each window is
// read whole and freed from its last cluster to its first. The part of the chain that is
// still linked therefore never reaches a freed cluster except through its own last link.
t_int32 free_backwards(t_vol* pVol, t_deallocate_log* d, t_uint32 n, t_circular_array* window,
                       t_uint32* sub) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 max = window->dwMaxCount;
  const t_uint32 interval = KFAT_INDEX_CHAIN_SLOTS * max;

  // Checkpoints of this copy's chain, and the length it really has.
  t_uint32 c = d->dwStartToFree, count = 0;
  d->dwIndexMax = 0;
  while (c != 0 && count < d->dwClusterCount) {
    if (count % interval == 0) d->dwIndexChain[d->dwIndexMax++] = c;
    ++count;
    const t_int32 r = next_in(pVol, c, n, &c);
    if (r < 0) return r;
  }
  d->dwClusterLeft = count;

  for (t_uint32 seg = d->dwIndexMax; seg-- > 0;) {
    const t_uint32 seg_length = count - seg * interval < interval ? count - seg * interval : interval;
    t_uint32 subs = 0;
    c = d->dwIndexChain[seg];
    for (t_uint32 i = 0; i < seg_length; ++i) {
      if (i % max == 0) sub[subs++] = c;
      if (i + 1 < seg_length) {
        const t_int32 r = next_in(pVol, c, n, &c);
        if (r < 0) return r;
      }
    }
    for (t_uint32 w = subs; w-- > 0;) {
      const t_uint32 length = seg_length - w * max < max ? seg_length - w * max : max;
      c = sub[w];
      window->dwCount = 0;
      for (t_uint32 i = 0; i < length; ++i) {
        if (k.enuFAT_Type == enuKFAT32) {
          window->dw[i] = c;
        } else {
          window->w[i] = static_cast<t_uint16>(c);
        }
        ++window->dwCount;
        if (i + 1 < length) {
          const t_int32 r = next_in(pVol, c, n, &c);
          if (r < 0) return r;
        }
      }
      for (t_uint32 i = window->dwCount; i-- > 0;) {
        t_fat_update_log u = {k.enuFAT_Type == enuKFAT32 ? window->dw[i] : window->w[i], KFAT_FREE, 0, 0};
        const t_int32 r = qnv5_fs_kfat_cache_update(pVol, &u, n);
        if (r < 0) return r;
        --d->dwClusterLeft;
      }
    }
  }
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_fs_kfat_log_do_recover_deallocate(t_vol* pVol, t_deallocate_log* pRec) {
  t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 max = k.enuFAT_Type == enuKFAT32 ? KFAT_CIRCULAR_MAX32 : KFAT_CIRCULAR_MAX16;
  if (pRec->dwClusterCount > KFAT_INDEX_CHAIN_SLOTS * KFAT_INDEX_CHAIN_SLOTS * max) return QNV5_ENOSUPPORT;
  const t_int32 state = qnv5_fcm_set_state(enuFCACHE_STATE_SYNC);
  if (state < 0) return state;

  t_int32 r = QNV5_OK;
  if (qnv5_fs_kfat_is_cluster(&k, pRec->dwPrevEOF)) {
    t_fat_update_log u = {pRec->dwPrevEOF, pRec->dwPrevEOF_Value, 0, 0};
    qnv5_fs_kfat_cache_set_up(pVol, &u);
    r = qnv5_fs_kfat_cache_put(pVol, &u);
    if (r == QNV5_OK) r = qnv5_fcm_sync_dev(pVol->stBootRecord.wDevId, enuFCACHE_SYNC);
  }
  auto* window = static_cast<t_circular_array*>(_ess_pstack_get(sizeof(t_circular_array), QNV5_TRUE));
  auto* sub = window != nullptr ? static_cast<t_uint32*>(_ess_pstack_get(KFAT_INDEX_CHAIN_SLOTS * 4, QNV5_TRUE)) : nullptr;
  if (sub == nullptr && r == QNV5_OK) r = QNV5_ENOMEM;
  if (r == QNV5_OK) {
    window->dwMaxCount = max;
    const t_uint32 copies = (pVol->dwFlag & enuVOLUME_FAT_MIRROR) ? k.dwNumFATs : 1;
    for (t_uint32 n = pRec->dwFAT_Index; n < copies && r == QNV5_OK; ++n) {
      pRec->dwFAT_Index = n;
      r = free_backwards(pVol, pRec, n, window, sub);
    }
  }
  if (sub != nullptr) _ess_pstack_put(sub, KFAT_INDEX_CHAIN_SLOTS * 4);
  if (window != nullptr) _ess_pstack_put(window, sizeof(t_circular_array));

  const t_int32 s = qnv5_fcm_sync_dev(pVol->stBootRecord.wDevId, enuFCACHE_SYNC);
  if (r == QNV5_OK) r = s;
  if (qnv5_fcm_set_state(static_cast<t_uint32>(state)) < 0 && r == QNV5_OK) r = QNV5_EFCACHE_SET;
  if (r == QNV5_OK) k.dwFSI_NxtFree = pRec->dwStartToFree;
  return r;
}
