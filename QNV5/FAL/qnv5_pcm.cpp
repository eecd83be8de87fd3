// The directory path cache. Entries age on one recency list; when none is free, a quarter of
// the cache is freed at once from its least recently used end, so a run of new directories
// does not evict on every save. A directory that is cached already is not looked for when it
// is saved again: the older copy simply ages out.

#include "QNV5/FAL/qnv5_pcm.h"

#include <cstring>

#include "QNV5/FAL/qnv5_tune.h"

namespace {

bool gInitialised = false;
t_path_cache_entry gEntries[QNV5_PATH_CACHE_MAX];
t_list_head gNameBuckets[QNV5_PATH_CACHE_MAX];
t_list_head gIdentityBuckets[QNV5_PATH_CACHE_MAX];
t_list_head stPathCacheValidLRU;
t_list_head stPathCacheFreeLRU;

t_uint32 entries() { return qnv5_path_cache_count < QNV5_PATH_CACHE_MAX ? qnv5_path_cache_count : QNV5_PATH_CACHE_MAX; }
t_uint32 mask() { return qnv5_path_cache_hash_mask & (QNV5_PATH_CACHE_MAX - 1); }

t_path_cache_entry* of_name(t_list_head* n) { return QNV5_LIST_ENTRY(n, t_path_cache_entry, stLocalLRU); }
t_path_cache_entry* of_identity(t_list_head* n) { return QNV5_LIST_ENTRY(n, t_path_cache_entry, stLocalValidLRU); }
t_path_cache_entry* of_lru(t_list_head* n) { return QNV5_LIST_ENTRY(n, t_path_cache_entry, stListLRU); }

t_list_head* name_bucket(t_uint16 vol, t_uint32 parent, const t_string* name) {
  return &gNameBuckets[(name->str[0] + vol + parent + name->length) & mask()];
}

t_list_head* identity_bucket(t_uint16 vol, t_uint32 parent, t_uint32 first) {
  return &gIdentityBuckets[(vol + parent + first) & mask()];
}

void to_front(t_list_head* node, t_list_head* head) {
  t_list_del(node);
  t_list_add_head(node, head);
}

bool same_identity(const t_file_table_entry& a, const t_file_table_entry& b) {
  return a.wVolId == b.wVolId && a.dwParent == b.dwParent && a.dwMe == b.dwMe;
}

}  // namespace

t_int32 qnv5_pcm_init(void) {
  if (gInitialised) return QNV5_EPROG;
  t_list_init(&stPathCacheValidLRU);
  t_list_init(&stPathCacheFreeLRU);
  for (t_uint32 i = 0; i < QNV5_PATH_CACHE_MAX; ++i) {
    t_list_init(&gNameBuckets[i]);
    t_list_init(&gIdentityBuckets[i]);
  }
  for (t_uint32 i = 0; i < entries(); ++i) {
    t_path_cache_entry& e = gEntries[i];
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    e.dwFlag = enuPATH_CACHE_FREE;
    t_list_init(&e.stLocalLRU);
    t_list_init(&e.stLocalValidLRU);
    t_list_add_tail(&e.stListLRU, &stPathCacheFreeLRU);
  }
  gInitialised = true;
  return QNV5_OK;
}

t_int32 qnv5_pcm_reset(void) {
  gInitialised = false;
  return QNV5_OK;
}

t_path_cache_entry* qnv5_pcm_lookup_path(t_uint16 wVolId, t_uint32 dwParent, const t_string* pName) {
  if (!gInitialised) return nullptr;
  t_list_head* head = name_bucket(wVolId, dwParent, pName);
  for (t_list_head* n = head->pNext; n != head; n = n->pNext) {
    t_path_cache_entry* e = of_name(n);
    const t_file_table_entry& f = e->stFTE;
    if (f.wVolId != wVolId || f.dwParent != dwParent || f.sName.length != pName->length) continue;
    if (std::memcmp(f.sName.str, pName->str, pName->length * sizeof(t_char)) != 0) continue;
    to_front(&e->stLocalLRU, head);
    to_front(&e->stLocalValidLRU, identity_bucket(f.wVolId, f.dwParent, f.dwMe));
    to_front(&e->stListLRU, &stPathCacheValidLRU);
    return e;
  }
  return nullptr;
}

t_int32 qnv5_pcm_get_path(t_uint16 wVolId, t_uint32 dwParent, const t_string* pName, t_file_table_entry* pOut) {
  const t_path_cache_entry* e = qnv5_pcm_lookup_path(wVolId, dwParent, pName);
  if (e == nullptr) return -1;
  std::memcpy(static_cast<void*>(pOut), &e->stFTE, sizeof *pOut);
  t_list_init(&pOut->stList);
  t_list_init(&pOut->stListBCE);
  return QNV5_OK;
}

t_path_cache_entry* qnv5_pcm_get_free_cache_entry(void) {
  if (!gInitialised) return nullptr;
  while (t_list_empty(&stPathCacheFreeLRU)) {
    for (t_uint32 i = 0; i < qnv5_path_cache_count_to_free; ++i) {
      if (t_list_empty(&stPathCacheValidLRU)) break;
      qnv5_pcm_free(of_lru(stPathCacheValidLRU.pPrev));
    }
    if (t_list_empty(&stPathCacheFreeLRU)) return nullptr;
  }
  return of_lru(stPathCacheFreeLRU.pNext);
}

t_int32 qnv5_pcm_save_path(const t_file_table_entry* pFTE) {
  t_path_cache_entry* e = qnv5_pcm_get_free_cache_entry();
  if (e == nullptr) return -1;
  std::memcpy(static_cast<void*>(&e->stFTE), pFTE, sizeof e->stFTE);
  // The copy is no table entry: it belongs to no list, and its walk starts afresh.
  t_list_init(&e->stFTE.stList);
  t_list_init(&e->stFTE.stListBCE);
  e->stFTE.u.kfat.dwCacheCluster = 0;
  e->stFTE.u.kfat.dwCacheOffset = 0;
  e->dwFlag = enuPATH_CACHE_VALID;
  const t_file_table_entry& f = e->stFTE;
  to_front(&e->stListLRU, &stPathCacheValidLRU);
  t_list_add_head(&e->stLocalLRU, name_bucket(f.wVolId, f.dwParent, &f.sName));
  t_list_add_head(&e->stLocalValidLRU, identity_bucket(f.wVolId, f.dwParent, f.dwMe));
  return QNV5_OK;
}

t_int32 qnv5_pcm_free(t_path_cache_entry* pEntry) {
  if (pEntry->dwFlag & enuPATH_CACHE_VALID) {
    t_list_del(&pEntry->stLocalLRU);
    t_list_del(&pEntry->stLocalValidLRU);
    t_list_init(&pEntry->stLocalLRU);
    t_list_init(&pEntry->stLocalValidLRU);
  }
  pEntry->dwFlag = enuPATH_CACHE_FREE;
  t_list_del(&pEntry->stListLRU);
  t_list_add_tail(&pEntry->stListLRU, &stPathCacheFreeLRU);
  return QNV5_OK;
}

void qnv5_pcm_remove_path(const t_file_table_entry* pFTE) {
  if (!gInitialised) return;
  t_list_head* head = identity_bucket(pFTE->wVolId, pFTE->dwParent, pFTE->dwMe);
  for (t_list_head* n = head->pNext; n != head;) {
    t_path_cache_entry* e = of_identity(n);
    n = n->pNext;
    if (same_identity(e->stFTE, *pFTE)) qnv5_pcm_free(e);
  }
}

void qnv5_pcm_update_stat(const t_file_table_entry* pFTE) {
  if (!gInitialised || !(pFTE->dwAttribute & 0x10)) return;
  t_list_head* head = identity_bucket(pFTE->wVolId, pFTE->dwParent, pFTE->dwMe);
  for (t_list_head* n = head->pNext; n != head; n = n->pNext) {
    t_file_table_entry& f = of_identity(n)->stFTE;
    if (!same_identity(f, *pFTE)) continue;
    f.dwAtime = pFTE->dwAtime;
    f.dwMtime = pFTE->dwMtime;
    f.dwCtime = pFTE->dwCtime;
    f.dwAttribute = pFTE->dwAttribute;
    f.dwFlags = pFTE->dwFlags;
    f.u.kfat.stDir = pFTE->u.kfat.stDir;
  }
}

t_int32 qnv5_pcm_flush_dev(t_uint16 wVolId) {
  if (gInitialised) {
    for (t_list_head* n = stPathCacheValidLRU.pNext; n != &stPathCacheValidLRU;) {
      t_path_cache_entry* e = of_lru(n);
      n = n->pNext;
      if (wVolId >= qnv5_volume_count || e->stFTE.wVolId == wVolId) qnv5_pcm_free(e);
    }
  }
  return qnv5_path_cache_count;
}

t_uint32 qnv5_pcm_valid_count(void) { return gInitialised ? t_list_count(&stPathCacheValidLRU) : 0; }
