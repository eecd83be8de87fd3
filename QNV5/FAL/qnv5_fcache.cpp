// The FAT cache.
//
// 32 pages of one sector, a free list and a valid list (most recently used first), 32 hash
// buckets, and the one dirty page. Every write covers only the part of a page that lies in
// the FAT area of the volume mounted on the device, so a page that reaches into the reserved
// sectors or the root directory can never overwrite them.
//
// A dirty page that cannot be written is never given up silently: eviction keeps it and fails
// the request that needed the room, so the change that made it dirty is still there for the
// next sync and the caller learns that the FAT is not where it should be.

#include "QNV5/FAL/qnv5_fcache.h"

#include <cstring>

#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"

namespace {

constexpr t_uint32 kSector = 512;

t_fcache_page gPages[QNV5_FCACHE_PAGES_MAX];
t_uint8 gBuffers[QNV5_FCACHE_PAGES_MAX][kSector];
t_list_head gFree;
t_list_head gValid;
t_list_head gBuckets[QNV5_FCACHE_PAGES_MAX];
t_fcache_page* gDirtyPage = nullptr;  // pPageDirty
t_uint32 gState = enuFCACHE_STATE_SYNC;  // dwFAT_CacheCurrentState
bool gInitialised = false;

t_uint32 page_count() {
  return qnv5_fs_fat_cache_size < QNV5_FCACHE_PAGES_MAX ? qnv5_fs_fat_cache_size : QNV5_FCACHE_PAGES_MAX;
}
t_uint32 bucket_mask() {
  return qnv5_fcache_hash_mask < QNV5_FCACHE_PAGES_MAX ? qnv5_fcache_hash_mask : QNV5_FCACHE_PAGES_MAX - 1;
}
t_list_head* bucket(t_uint32 dev, t_uint32 sector) { return &gBuckets[(dev + sector) & bucket_mask()]; }

t_fcache_page* page_of_lru(t_list_head* n) { return QNV5_LIST_ENTRY(n, t_fcache_page, stListLRU); }
t_fcache_entry* entry_of_bucket(t_list_head* n) { return QNV5_LIST_ENTRY(n, t_fcache_entry, stLocalLRU); }

void unlink(t_list_head* n) {
  if (n->pNext != nullptr && n->pNext != n) t_list_del(n);
  t_list_init(n);
}

void to_head(t_list_head* n, t_list_head* head) {
  unlink(n);
  t_list_add_head(n, head);
}

void free_page(t_fcache_page* p) {
  if (gDirtyPage == p) gDirtyPage = nullptr;
  unlink(&p->stCachedSectors.stLocalLRU);
  to_head(&p->stListLRU, &gFree);
}

// Writes the part of the page that lies in the FAT area, retrying once.
t_int32 write_page(t_fcache_page* p) {
  if (gDirtyPage == p) gDirtyPage = nullptr;
  if (qnv5_ddm_get_entry(p->wDevId) == nullptr) return QNV5_OK;  // the medium is gone
  const t_volume_table_entry* v = qnv5_vm_get_volume_of_device(p->wDevId);
  if (v == nullptr) return QNV5_OK;
  const t_kfat_boot_record& k = v->stBootRecord.u.kbr;
  const t_uint32 first_fat = k.dwReservedSectors << k.dwHW_SectorCountBits;
  const t_uint32 last_fat = ((k.dwLastFATSector + 1) << k.dwHW_SectorCountBits) - 1;
  const t_uint32 start = p->dwSectorNo > first_fat ? p->dwSectorNo : first_fat;
  const t_uint32 page_end = p->dwSectorNo + p->dwPageSize - 1;
  const t_uint32 end = page_end < last_fat ? page_end : last_fat;
  if (start > end) return QNV5_OK;
  const t_uint32 count = end - start + 1;
  const t_uint8* data = p->stCachedSectors.pBuff + (start - p->dwSectorNo) * kSector;
  t_int32 r = qnv5_ddm_write_sector(p->wDevId, start, data, count);
  if (r != static_cast<t_int32>(count)) r = qnv5_ddm_write_sector(p->wDevId, start, data, count);
  if (r != static_cast<t_int32>(count)) return r < 0 ? r : QNV5_EIO;
  return QNV5_OK;
}

t_fcache_entry* lookup(t_uint16 dev, t_uint32 sector) {
  t_list_head* head = bucket(dev, sector);
  for (t_list_head* n = head->pNext; n != head; n = n->pNext) {
    t_fcache_entry* e = entry_of_bucket(n);
    const t_fcache_page* p = e->pParent;
    if (p->wDevId != dev || sector < p->dwSectorNo || sector >= p->dwSectorNo + p->dwPageSize) continue;
    to_head(&e->stLocalLRU, head);
    to_head(&e->pParent->stListLRU, &gValid);
    return e;
  }
  return nullptr;
}

}  // namespace

t_int32 qnv5_fat_cache_init(void) {
  if (gInitialised) return QNV5_EPROG;
  t_list_init(&gFree);
  t_list_init(&gValid);
  for (auto& b : gBuckets) t_list_init(&b);
  for (t_uint32 i = 0; i < QNV5_FCACHE_PAGES_MAX; ++i) {
    t_fcache_page& p = gPages[i];
    std::memset(&p, 0, sizeof p);
    t_list_init(&p.stListLRU);
    t_list_init(&p.stCachedSectors.stLocalLRU);
    p.wDevId = QNV5_LDEV_MAX;
    p.dwPageSize = 1;
    p.stCachedSectors.pBuff = gBuffers[i];
    p.stCachedSectors.pParent = &p;
    if (i < page_count()) t_list_add_tail(&p.stListLRU, &gFree);
  }
  gDirtyPage = nullptr;
  gState = enuFCACHE_STATE_SYNC;
  gInitialised = true;
  return QNV5_OK;
}

void qnv5_fat_cache_reset(void) { gInitialised = false; }

t_fcache_entry* qnv5_fcm_get_sector(t_uint16 wDevId, t_uint32 dwSectorNo) {
  if (t_fcache_entry* e = lookup(wDevId, dwSectorNo)) return e;

  t_fcache_page* p;
  if (!t_list_empty(&gFree)) {
    p = page_of_lru(gFree.pNext);
  } else {
    p = page_of_lru(gValid.pPrev);
    if (p == gDirtyPage) {
      const t_int32 r = write_page(p);
      if (r < 0) {
        gDirtyPage = p;  // still holds the only copy of the change
        qnv5_err_set_errno(r);
        return nullptr;
      }
    }
    free_page(p);
  }

  // The page size is one sector, so the page starts at the sector itself.
  const t_uint32 page_size = 1;
  const t_uint32 start = dwSectorNo;
  unlink(&p->stListLRU);
  const t_int32 r = qnv5_ddm_read_sector(wDevId, start, p->stCachedSectors.pBuff, page_size);
  if (r != static_cast<t_int32>(page_size)) {
    // The buffer may hold part of the failed read: the page answers for nothing any more.
    p->wDevId = QNV5_LDEV_MAX;
    to_head(&p->stListLRU, &gFree);
    qnv5_err_set_errno(QNV5_EIO);
    return nullptr;
  }
  p->wDevId = wDevId;
  p->dwSectorNo = start;
  p->dwPageSize = page_size;
  to_head(&p->stListLRU, &gValid);
  to_head(&p->stCachedSectors.stLocalLRU, bucket(wDevId, start));
  return &p->stCachedSectors;
}

t_int32 qnv5_fcm_set_dirty(t_fcache_entry* pEntry) {
  t_fcache_page* p = pEntry->pParent;
  if (gState == enuFCACHE_STATE_THROUGH) {
    const t_int32 r = write_page(p);
    if (r < 0) free_page(p);
    return r;
  }
  t_int32 r = QNV5_OK;
  if (gDirtyPage != nullptr && gDirtyPage != p) {
    t_fcache_page* old = gDirtyPage;
    r = write_page(old);
    if (r < 0) free_page(old);
  }
  gDirtyPage = p;
  return r;
}

t_int32 qnv5_fcm_sync_dev(t_uint16 wDevId, t_uint32 dwFlag) {
  t_int32 result = QNV5_OK;
  if (!(dwFlag & enuFCACHE_NOWRITE) && gDirtyPage != nullptr && gDirtyPage->wDevId == wDevId) {
    t_fcache_page* p = gDirtyPage;
    const t_int32 r = write_page(p);
    if (r < 0) {
      gDirtyPage = p;
      qnv5_err_set_errno(r);
      result = QNV5_EIO;
    }
  }
  if (dwFlag & enuFCACHE_DISCARD) {
    for (t_list_head* n = gValid.pNext; n != &gValid;) {
      t_fcache_page* p = page_of_lru(n);
      n = n->pNext;
      if (p->wDevId == wDevId) {
        free_page(p);
        p->wDevId = QNV5_LDEV_MAX;
      }
    }
  }
  return result;
}

t_int32 qnv5_fcm_set_state(t_uint32 dwState) {
  if (gDirtyPage != nullptr) {
    t_fcache_page* p = gDirtyPage;
    const t_int32 r = write_page(p);
    if (r < 0) {
      gDirtyPage = p;
      return r;
    }
  }
  const t_uint32 previous = gState;
  gState = dwState;
  return static_cast<t_int32>(previous);
}

t_uint32 qnv5_fcm_get_state(void) { return gState; }

t_int32 qnv5_fcm_is_free_sector(t_volume_table_entry* pVol, t_uint32 dwSectorNo) {
  const t_fcache_entry* e = qnv5_fcm_get_sector(pVol->stBootRecord.wDevId, dwSectorNo);
  if (e == nullptr) return QNV5_EIO;
  for (t_uint32 i = 0; i < kSector; i += 4) {
    t_uint32 word;
    std::memcpy(&word, e->pBuff + i, 4);
    if (word != 0) return 0;
  }
  return 1;
}

t_boolean qnv5_fcm_dirty_sector(t_uint16* pwDevId, t_uint32* pdwSectorNo) {
  if (gDirtyPage == nullptr) return QNV5_FALSE;
  *pwDevId = gDirtyPage->wDevId;
  *pdwSectorNo = gDirtyPage->dwSectorNo;
  return QNV5_TRUE;
}
