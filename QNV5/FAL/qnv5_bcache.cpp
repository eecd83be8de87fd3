// The block cache.
//
// 128 pages of one sector each, every page owning its buffer for good. A page is either on the
// free list or on the valid list (most recently used first) and then also in one of 128 hash
// buckets; a dirty page is also on the dirty list, and its entry on the dirty list of the file
// that dirtied it. The dirty list may hold pages that were written through since, so every
// walk of it tests the page's DIRTY bit.
//
// A dirty page whose write fails stays dirty and cached: the caller is told, and the data is
// still there for a later sync. Only a flush, which gives the pages of a device up for good
// (unmount), drops what it cannot write, and says so.

#include "QNV5/FAL/qnv5_bcache.h"

#include <cstring>

#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_tune.h"

namespace {

constexpr t_uint32 kSector = 512;

t_bcache_page gPages[QNV5_BCACHE_PAGES_MAX];
t_uint8 gBuffers[QNV5_BCACHE_PAGES_MAX][kSector];
t_uint8 gReadAhead[QNV5_BCACHE_READ_AHEAD_MAX * kSector];
t_list_head gFreeLRU;   // stBcacheFreeLRU
t_list_head gValidLRU;  // stBcacheValidLRU
t_list_head gDirty;     // stBCacheDirty
t_list_head gBuckets[QNV5_BCACHE_PAGES_MAX];
bool gInitialised = false;

t_uint32 page_count() { return qnv5_cache_count < QNV5_BCACHE_PAGES_MAX ? qnv5_cache_count : QNV5_BCACHE_PAGES_MAX; }
t_uint32 bucket_mask() {
  return qnv5_bcache_hash_mask < QNV5_BCACHE_PAGES_MAX ? qnv5_bcache_hash_mask : QNV5_BCACHE_PAGES_MAX - 1;
}
t_uint32 read_ahead_count() {
  return qnv5_bcache_read_ahead_count < QNV5_BCACHE_READ_AHEAD_MAX ? qnv5_bcache_read_ahead_count
                                                                   : QNV5_BCACHE_READ_AHEAD_MAX;
}

t_bcache_page* page_of_lru(t_list_head* n) { return QNV5_LIST_ENTRY(n, t_bcache_page, stListLRU); }
t_bcache_page* page_of_bucket(t_list_head* n) { return QNV5_LIST_ENTRY(n, t_bcache_page, stLocalLRU); }
t_bcache_page* page_of_dirty(t_list_head* n) { return QNV5_LIST_ENTRY(n, t_bcache_page, stListDirty); }
t_bcache_entry* entry_of_file(t_list_head* n) { return QNV5_LIST_ENTRY(n, t_bcache_entry, stListFTE); }

bool linked(const t_list_head* n) { return n->pNext != nullptr && n->pNext != n; }

// Leaves the node self-linked, which is how "on no list" reads everywhere in the cache.
void unlink(t_list_head* n) {
  if (linked(n)) t_list_del(n);
  t_list_init(n);
}

void to_head(t_list_head* n, t_list_head* head) {
  unlink(n);
  t_list_add_head(n, head);
}

t_list_head* bucket(t_uint32 dev, t_uint32 sector) { return &gBuckets[(dev + sector) & bucket_mask()]; }

bool dirty(const t_bcache_page* p) { return (p->dwFlag & enuBCACHE_DIRTY) != 0; }

t_bcache_page* lookup(t_uint16 dev, t_uint32 sector, t_uint32 flags) {
  t_list_head* head = bucket(dev, sector);
  for (t_list_head* n = head->pNext; n != head; n = n->pNext) {
    t_bcache_page* p = page_of_bucket(n);
    if (p->wDevId != dev || p->dwStartSector != sector) continue;
    if (!(flags & enuBCACHE_NOMOVE)) {
      to_head(&p->stListLRU, &gValidLRU);
      to_head(&p->stLocalLRU, head);
    }
    return p;
  }
  return nullptr;
}

void clean_page(t_bcache_page* p) {
  p->dwFlag &= ~static_cast<t_uint32>(enuBCACHE_DIRTY);
  p->stCacheEntry.dwFlag &= ~static_cast<t_uint32>(enuBCACHE_DIRTY);
  unlink(&p->stCacheEntry.stListFTE);
  unlink(&p->stListDirty);
}

void free_page(t_bcache_page* p) {
  unlink(&p->stLocalLRU);
  unlink(&p->stListLRU);
  t_list_add_tail(&p->stListLRU, &gFreeLRU);
  p->dwFlag = enuBCACHE_FREE;
  p->stCacheEntry.dwFlag = enuBCACHE_FREE;
  unlink(&p->stCacheEntry.stListFTE);
  unlink(&p->stListDirty);
}

// The last hardware sector that belongs to the FAT area (or the reserved sectors in front of
// it) of the volume on the device: the FAT cache owns those, so this cache never writes them.
// -1 when no volume is mounted there.
t_int64 last_fat_sector(t_uint16 dev) {
  const t_volume_table_entry* v = qnv5_vm_get_volume_of_device(dev);
  if (v == nullptr) return -1;
  const t_kfat_boot_record& k = v->stBootRecord.u.kbr;
  return (static_cast<t_int64>(k.dwLastFATSector + 1) << k.dwHW_SectorCountBits) - 1;
}

t_int32 write_page(t_bcache_page* p) {
  if (static_cast<t_int64>(p->dwStartSector) > last_fat_sector(p->wDevId)) {
    const t_int32 r = qnv5_ddm_write_sector(p->wDevId, p->dwStartSector, p->stCacheEntry.pBuff, 1);
    // A medium exchanged under the cache cannot take the data any more; the page counts as
    // written so that a sync of a removed card comes to an end.
    if (r != 1 && r != QNV5_EEJECT) return r < 0 ? r : QNV5_EIO;
  }
  clean_page(p);
  return QNV5_OK;
}

// A page off every list, for new contents. The least recently used unpinned page is taken
// when none is free; a dirty one is written first, and when that fails it stays as it is and
// the caller gets the write's error. No page at all (every one pinned): -4.
t_bcache_page* take_free_page(t_int32* pdwError) {
  if (!t_list_empty(&gFreeLRU)) {
    t_bcache_page* p = page_of_lru(gFreeLRU.pNext);
    unlink(&p->stListLRU);
    return p;
  }
  for (t_list_head* n = gValidLRU.pPrev; n != &gValidLRU; n = n->pPrev) {
    t_bcache_page* p = page_of_lru(n);
    if (p->dwFlag & enuBCACHE_LOCKED) continue;
    if (dirty(p)) {
      const t_int32 r = write_page(p);
      if (r < 0) {
        *pdwError = r;
        return nullptr;
      }
    }
    free_page(p);
    unlink(&p->stListLRU);
    return p;
  }
  *pdwError = QNV5_ENOMEM;
  return nullptr;
}

void insert_valid(t_bcache_page* p, t_uint16 dev, t_uint32 sector) {
  p->wDevId = dev;
  p->dwStartSector = sector;
  p->dwFlag = enuBCACHE_VALID;
  p->stCacheEntry.dwFlag = enuBCACHE_VALID;
  to_head(&p->stListLRU, &gValidLRU);
  to_head(&p->stLocalLRU, bucket(dev, sector));
}

// A taken page given back unused.
void give_back(t_bcache_page* p) {
  p->dwFlag = enuBCACHE_FREE;
  p->stCacheEntry.dwFlag = enuBCACHE_FREE;
  to_head(&p->stListLRU, &gFreeLRU);
}

t_int32 fill_page(t_bcache_page* p, t_uint16 dev, t_uint32 sector, t_uint32 flags) {
  if (flags & enuBCACHE_READ) {
    const t_int32 r = qnv5_ddm_read_sector(dev, sector, p->stCacheEntry.pBuff, 1);
    if (r != 1) {
      // The buffer may hold part of the failed read: the page must not answer for anything.
      give_back(p);
      return r < 0 ? r : QNV5_EIO;
    }
  }
  insert_valid(p, dev, sector);
  return QNV5_OK;
}

t_int32 store_sector(t_bcache_page* p, t_uint16 dev, t_uint32 sector, const t_uint8* data,
                     t_uint32 flags, t_file_table_entry* pFTE) {
  if (p == nullptr) {
    t_int32 error = QNV5_ENOMEM;
    p = take_free_page(&error);
    if (p == nullptr) return error;
  } else if (dirty(p)) {
    clean_page(p);  // its old contents are replaced by these
  }
  std::memcpy(p->stCacheEntry.pBuff, data, kSector);
  insert_valid(p, dev, sector);
  if (flags & enuBCACHE_BACK) qnv5_bcm_set_dirty(&p->stCacheEntry, pFTE);
  return QNV5_OK;
}

void pin(t_bcache_page* p) {
  p->dwFlag |= enuBCACHE_LOCKED;
  ++p->wRefCount;
}

void unpin(t_bcache_page* p) {
  if (p->wRefCount > 0 && --p->wRefCount == 0) p->dwFlag &= ~static_cast<t_uint32>(enuBCACHE_LOCKED);
}

t_int32 checks(t_uint16 dev, t_uint32 sector, t_uint32 count) {
  const t_logical_device_table_entry* l = qnv5_ddm_get_entry(dev);
  if (l == nullptr) return QNV5_ENODEV;
  const t_uint32 sectors = l->stLDI.dwSectorCount;
  if (sector >= sectors || t_uint64{sector} + count > sectors) return QNV5_EINVALID;
  return QNV5_OK;
}

// Sectors straight from the device; unless NOCACHE they are kept (they are ones the lookup has
// just missed, so nothing cached is replaced). A page that cannot be had only means the
// sector is not kept.
t_int32 read_direct(t_uint16 dev, t_uint32 sector, t_uint32 count, t_uint8* buf, t_uint32 flags) {
  const t_int32 r = qnv5_ddm_read_sector(dev, sector, buf, count);
  if (r != static_cast<t_int32>(count)) return r < 0 ? r : QNV5_EIO;
  if (!(flags & enuBCACHE_NOCACHE)) {
    for (t_uint32 i = 0; i < count; ++i) {
      if (lookup(dev, sector + i, enuBCACHE_NOMOVE) != nullptr) continue;
      store_sector(nullptr, dev, sector + i, buf + i * kSector, 0, nullptr);
    }
  }
  return QNV5_OK;
}

// Hits are copied; each run of misses is read in one request. The cached sector that ends a
// run is pinned meanwhile, so that storing the run cannot evict it before it is copied.
t_int32 read_through(t_uint16 dev, t_uint32 sector, t_uint32 count, t_uint8* buf, t_uint32 flags) {
  t_uint32 i = 0;
  while (i < count) {
    if (t_bcache_page* p = lookup(dev, sector + i, 0)) {
      std::memcpy(buf + i * kSector, p->stCacheEntry.pBuff, kSector);
      ++i;
      continue;
    }
    t_uint32 run = 1;
    t_bcache_page* next = nullptr;
    while (i + run < count) {
      next = lookup(dev, sector + i + run, enuBCACHE_NOMOVE);
      if (next != nullptr) break;
      ++run;
    }
    if (next != nullptr) pin(next);
    const t_int32 r = read_direct(dev, sector + i, run, buf + i * kSector, flags);
    if (next != nullptr) unpin(next);
    if (r < 0) return r;
    i += run;
    if (next != nullptr) {
      std::memcpy(buf + i * kSector, next->stCacheEntry.pBuff, kSector);
      ++i;
    }
  }
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_bcm_init(void) {
  if (gInitialised) return QNV5_EPROG;
  t_list_init(&gFreeLRU);
  t_list_init(&gValidLRU);
  t_list_init(&gDirty);
  for (auto& b : gBuckets) t_list_init(&b);
  for (t_uint32 i = 0; i < QNV5_BCACHE_PAGES_MAX; ++i) {
    t_bcache_page& p = gPages[i];
    t_list_init(&p.stListLRU);
    t_list_init(&p.stLocalLRU);
    t_list_init(&p.stListDirty);
    t_list_init(&p.stCacheEntry.stListFTE);
    p.wDevId = QNV5_BCACHE_INVALID_DEVICE;
    p.wRefCount = 0;
    p.dwStartSector = 0;
    p.dwFlag = enuBCACHE_FREE;
    p.stCacheEntry.dwFlag = enuBCACHE_FREE;
    p.stCacheEntry.pBuff = gBuffers[i];
    p.stCacheEntry.pParent = &p;
    if (i < page_count()) t_list_add_tail(&p.stListLRU, &gFreeLRU);
  }
  gInitialised = true;
  return QNV5_OK;
}

void qnv5_bcm_reset(void) { gInitialised = false; }

t_int32 qnv5_bcm_set_dirty(t_bcache_entry* pEntry, t_file_table_entry* pFTE) {
  if (pEntry->dwFlag & enuBCACHE_DIRTY) return QNV5_OK;
  t_bcache_page* p = pEntry->pParent;
  pEntry->dwFlag |= enuBCACHE_DIRTY;
  p->dwFlag |= enuBCACHE_DIRTY;
  if (pFTE != nullptr) to_head(&pEntry->stListFTE, &pFTE->stListBCE);
  if (!linked(&p->stListDirty)) to_head(&p->stListDirty, &gDirty);
  return QNV5_OK;
}

t_int32 qnv5_bcm_set_clear(t_bcache_entry* pEntry, t_boolean bUpdatePageFlag) {
  if (!(pEntry->dwFlag & enuBCACHE_DIRTY)) return QNV5_OK;
  pEntry->dwFlag &= ~static_cast<t_uint32>(enuBCACHE_DIRTY);
  unlink(&pEntry->stListFTE);
  if (bUpdatePageFlag) {
    t_bcache_page* p = pEntry->pParent;  // one entry a page: the page is clean with it
    p->dwFlag &= ~static_cast<t_uint32>(enuBCACHE_DIRTY);
    unlink(&p->stListDirty);
  }
  return QNV5_OK;
}

t_int32 qnv5_bcm_read_sector(t_uint16 wDevId, t_uint32 dwSectorNo, t_uint32 dwSectorCount,
                             t_uint8* pBuf, t_uint32 dwFlag) {
  const t_int32 c = checks(wDevId, dwSectorNo, dwSectorCount);
  if (c < 0) return c;
  if (dwSectorCount == 0) return 0;
  t_int32 r;
  if (dwFlag & enuBCACHE_DIRECTIO) {
    r = read_direct(wDevId, dwSectorNo, dwSectorCount, pBuf, dwFlag);
  } else if (!(dwFlag & enuBCACHE_NOREADAHEAD) && (dwSectorNo & qnv5_bcache_read_ahead_mask) == 0 &&
             dwSectorCount <= read_ahead_count() / 2) {
    // Read-ahead: the aligned group of sectors comes in whole, the rest stays cached for the
    // reads that usually follow.
    const t_uint32 sectors = qnv5_ddm_get_entry(wDevId)->stLDI.dwSectorCount;
    t_uint32 n = read_ahead_count();
    if (dwSectorNo + n > sectors) n = sectors - dwSectorNo;
    r = read_through(wDevId, dwSectorNo, n, gReadAhead, dwFlag);
    if (r == QNV5_OK) std::memcpy(pBuf, gReadAhead, dwSectorCount * kSector);
  } else {
    r = read_through(wDevId, dwSectorNo, dwSectorCount, pBuf, dwFlag);
  }
  return r < 0 ? r : static_cast<t_int32>(dwSectorCount);
}

t_int32 qnv5_bcm_write_sector(t_uint16 wDevId, t_uint32 dwSectorNo, t_uint32 dwSectorCount,
                              const t_uint8* pBuf, t_uint32 dwFlag, t_file_table_entry* pFTE) {
  const t_int32 c = checks(wDevId, dwSectorNo, dwSectorCount);
  if (c < 0) return c;
  if (dwSectorCount == 0) return 0;
  if (dwFlag & enuBCACHE_BACK) {
    for (t_uint32 i = 0; i < dwSectorCount; ++i) {
      t_bcache_page* p = lookup(wDevId, dwSectorNo + i, enuBCACHE_NOMOVE);
      const t_int32 r = store_sector(p, wDevId, dwSectorNo + i, pBuf + i * kSector, dwFlag, pFTE);
      if (r < 0) return r;
    }
    return static_cast<t_int32>(dwSectorCount);
  }
  const t_int32 r = qnv5_ddm_write_sector(wDevId, dwSectorNo, pBuf, dwSectorCount);
  const bool keep_copies = !(dwFlag & (enuBCACHE_DIRECTIO | enuBCACHE_LOG));
  if (r == static_cast<t_int32>(dwSectorCount)) {
    if (keep_copies) {
      for (t_uint32 i = 0; i < dwSectorCount; ++i) {
        if (t_bcache_page* p = lookup(wDevId, dwSectorNo + i, enuBCACHE_NOMOVE)) {
          store_sector(p, wDevId, dwSectorNo + i, pBuf + i * kSector, 0, nullptr);
        }
      }
    }
    return r;
  }
  // What the medium holds for those sectors is unknown now; the copies must not answer for it.
  if (keep_copies) {
    for (t_uint32 i = 0; i < dwSectorCount; ++i) {
      if (t_bcache_page* p = lookup(wDevId, dwSectorNo + i, enuBCACHE_NOMOVE)) free_page(p);
    }
  }
  return r < 0 ? r : QNV5_EIO;
}

t_int32 qnv5_bcm_erase_sector(t_uint16 wDevId, t_uint32 dwSectorNo, t_uint32 dwSectorCount) {
  if (dwSectorCount == 0) return 0;
  const t_int32 c = checks(wDevId, dwSectorNo, dwSectorCount);
  if (c < 0) return c;
  const t_int32 r = qnv5_ddm_erase_sector(wDevId, dwSectorNo, dwSectorCount);
  if (r != static_cast<t_int32>(dwSectorCount)) return r < 0 ? r : QNV5_EIO;
  for (t_uint32 i = 0; i < dwSectorCount; ++i) {
    if (t_bcache_page* p = lookup(wDevId, dwSectorNo + i, enuBCACHE_NOMOVE)) clean_page(p);
  }
  return r;
}

namespace {
t_int32 gGetError = QNV5_OK;  // why the last get_sector gave no entry
}  // namespace

t_bcache_entry* qnv5_bcm_get_sector(t_uint16 wDevId, t_uint32 dwSectorNo, t_uint32 dwFlag) {
  gGetError = QNV5_EINVALID;
  if (wDevId == QNV5_BCACHE_INVALID_DEVICE || checks(wDevId, dwSectorNo, 1) < 0) return nullptr;
  gGetError = QNV5_OK;
  if (t_bcache_page* p = lookup(wDevId, dwSectorNo, 0)) return &p->stCacheEntry;
  t_int32 error = QNV5_ENOMEM;
  t_bcache_page* p = take_free_page(&error);
  if (p == nullptr) {
    gGetError = error;
    return nullptr;
  }
  const t_int32 r = fill_page(p, wDevId, dwSectorNo, dwFlag);
  if (r < 0) {
    gGetError = r;
    return nullptr;
  }
  return &p->stCacheEntry;
}

t_int32 qnv5_bcm_get_error(void) { return gGetError; }

t_int32 qnv5_bcm_put_sector(t_bcache_entry* pEntry, t_uint32 dwFlag, t_file_table_entry*) {
  if (!(pEntry->dwFlag & enuBCACHE_DIRTY) || (dwFlag & (enuBCACHE_BACK | enuBCACHE_NOWRITE))) return QNV5_OK;
  return write_page(pEntry->pParent);
}

t_int32 qnv5_bcm_sync_dev(t_uint16 wDevId, t_uint32 dwFlag) {
  t_int32 result = QNV5_OK;
  if (dwFlag & enuBCACHE_FLUSH) {
    for (t_list_head* n = gValidLRU.pNext; n != &gValidLRU;) {
      t_bcache_page* p = page_of_lru(n);
      n = n->pNext;
      if (p->wDevId != wDevId) continue;
      if (dwFlag & enuBCACHE_NOWRITE) {
        clean_page(p);
      } else if (dirty(p)) {
        const t_int32 r = write_page(p);
        if (r < 0) result = r;  // the pages go all the same: the device is being given up
      }
      free_page(p);
    }
    return result;
  }
  for (t_list_head* n = gDirty.pNext; n != &gDirty;) {
    t_bcache_page* p = page_of_dirty(n);
    n = n->pNext;
    if (p->wDevId != wDevId) continue;
    if (!dirty(p)) {
      unlink(&p->stListDirty);
    } else if (dwFlag & enuBCACHE_NOWRITE) {
      clean_page(p);
    } else {
      const t_int32 r = write_page(p);
      if (r < 0) result = r;
    }
  }
  return result;
}

t_int32 qnv5_bcm_sync_file(t_file_table_entry* pFTE, t_uint32 dwFlag) {
  const t_volume_table_entry* v = qnv5_vm_get_volume_entry(pFTE->wVolId);
  const t_uint32 dev = v != nullptr ? v->stBootRecord.wDevId : QNV5_BCACHE_INVALID_DEVICE;
  t_int32 result = QNV5_OK;
  t_list_head* head = &pFTE->stListBCE;
  if (head->pNext == nullptr) t_list_init(head);
  for (t_list_head* n = head->pNext; n != head;) {
    t_bcache_entry* e = entry_of_file(n);
    n = n->pNext;
    t_bcache_page* p = e->pParent;
    if (p->wDevId != dev || (dwFlag & enuBCACHE_RESET_FILE_INFO) || !dirty(p)) {
      unlink(&e->stListFTE);
      continue;
    }
    // A sector that cannot be written stays dirty on the file's list for the next sync.
    const t_int32 r = write_page(p);
    if (r < 0) result = r;
  }
  return result;
}

t_uint32 qnv5_bcm_valid_count(void) { return t_list_count(&gValidLRU); }

t_uint32 qnv5_bcm_dirty_count(void) {
  t_uint32 n = 0;
  for (t_list_head* l = gDirty.pNext; l != &gDirty; l = l->pNext) n += dirty(page_of_dirty(l)) ? 1 : 0;
  return n;
}
