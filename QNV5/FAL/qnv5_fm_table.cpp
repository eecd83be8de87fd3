// The file table, the open-file table and the advisory locks.
//
// A file-table entry stands for one file or directory in use: every descriptor on it, and a
// mounted volume for its root, holds one reference. It is found by the object's identity
// (volume, parent cluster, entry offset, first cluster) through 9 hash chains. A descriptor
// is an index into the open-file table; the lowest free one is handed out first, so a closed
// descriptor is reused as POSIX callers expect.

#include <cstring>

#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_fm.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"

t_file_table_entry stFileTable[QNV5_FILE_MAX];
t_open_file_table_entry stOpenFileTable[QNV5_FILE_OPEN_MAX];

namespace {

bool gInitialised = false;
t_list_head gChains[QNV5_FILE_HASH_MAX];
t_list_head gFileFree;
t_list_head gOFileFree;
t_list_head gOFileValid;
t_uint32 dwLowestFd = 0;

t_uint32 files() { return qnv5_file_max < QNV5_FILE_MAX ? qnv5_file_max : QNV5_FILE_MAX; }
t_uint32 descriptors() { return qnv5_file_open_max < QNV5_FILE_OPEN_MAX ? qnv5_file_open_max : QNV5_FILE_OPEN_MAX; }
t_uint32 chains() {
  const t_uint32 n = qnv5_file_hash < QNV5_FILE_HASH_MAX ? qnv5_file_hash : QNV5_FILE_HASH_MAX;
  return n == 0 ? 1 : n;
}

FTE* file_of(t_list_head* n) { return QNV5_LIST_ENTRY(n, t_file_table_entry, stList); }
OFTE* ofile_of(t_list_head* n) { return QNV5_LIST_ENTRY(n, t_open_file_table_entry, stList); }

t_list_head* chain_of(const FTE* p) { return &gChains[(p->wVolId + p->dwEntryOffset + p->dwParent) % chains()]; }

void move_to_head(t_list_head* n, t_list_head* head) {
  t_list_del(n);
  t_list_add_head(n, head);
}
void move_to_tail(t_list_head* n, t_list_head* head) {
  t_list_del(n);
  t_list_add_tail(n, head);
}

// An entry's cached sectors stay in the block cache; only their link to the entry goes.
void release_blocks(FTE* p) {
  if (p->stListBCE.pNext != nullptr && !t_list_empty(&p->stListBCE)) {
    qnv5_bcm_sync_file(p, enuBCACHE_RESET_FILE_INFO);
  }
  t_list_init(&p->stListBCE);
}

// An empty file has no first cluster yet, so the place of its entry alone identifies it. (The
// hidden area's root would be the exception; no volume of this system has a hidden area.)
bool same_object(FTE* e, const FTE* p) {
  if (e->dwEntryOffset != p->dwEntryOffset || e->wVolId != p->wVolId || e->dwParent != p->dwParent) return false;
  if (e->dwMe != 0 && p->dwMe != 0) return e->dwMe == p->dwMe;
  return true;
}

bool ofile_valid(const OFTE* o) { return (o->dwFlag & enuOFILE_VALID) != 0; }

void free_descriptor(OFTE* o, bool to_tail) {
  o->dwFlag = enuOFILE_FREE;
  o->dwFileId = files();
  o->dwLockCount = 0;
  if (to_tail) {
    move_to_tail(&o->stList, &gOFileFree);
  } else {
    move_to_head(&o->stList, &gOFileFree);
  }
  if (o->dwIdx < dwLowestFd) dwLowestFd = o->dwIdx;
}

// An entry back to free without going through the type (unmount, shut-down).
void reset_entry(FTE* e) {
  e->dwCount = 0;
  e->dwFlags = enuFILE_FREE;
  release_blocks(e);
  move_to_tail(&e->stList, &gFileFree);
}

}  // namespace

// ---- Tables ----

t_int32 qnv5_fm_init(void) {
  if (gInitialised) return QNV5_EPROG;
  for (auto& c : gChains) t_list_init(&c);
  t_list_init(&gFileFree);
  t_list_init(&gOFileFree);
  t_list_init(&gOFileValid);
  for (t_uint32 i = 0; i < files(); ++i) {
    stFileTable[i].dwIdx = i;
    qnv5_fm_free(&stFileTable[i]);
  }
  for (t_uint32 i = 0; i < descriptors(); ++i) {
    OFTE& o = stOpenFileTable[i];
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.dwFlag = enuOFILE_FREE;
    o.dwIdx = i;
    o.dwFileId = files();
    t_list_add_tail(&o.stList, &gOFileFree);
  }
  dwLowestFd = 0;
  gInitialised = true;
  return QNV5_OK;
}

t_int32 qnv5_fm_reset(void) {
  gInitialised = false;
  return QNV5_OK;
}

void qnv5_fm_free(FTE* pFTE) {
  const t_uint32 index = pFTE->dwIdx;
  std::memset(static_cast<void*>(pFTE), 0, sizeof *pFTE);
  pFTE->dwIdx = index;
  pFTE->dwFlags = enuFILE_FREE;
  pFTE->wVolId = qnv5_volume_count;
  pFTE->u.kfat.pFastSeek = nullptr;
  t_list_init(&pFTE->stListBCE);
  t_list_add_tail(&pFTE->stList, &gFileFree);
}

FTE* qnv5_fm_get_file_table_entry(t_uint32 dwIndex) { return &stFileTable[dwIndex]; }

t_int32 qnv5_fm_find_file(FTE* pProbe, t_uint32 dwRequest) {
  t_list_head* chain = chain_of(pProbe);
  for (t_list_head* n = chain->pNext; n != chain; n = n->pNext) {
    FTE* e = file_of(n);
    if (!same_object(e, pProbe)) continue;
    // A file that got its first cluster since the entry was made; a probe read from a
    // directory entry not yet rewritten must not take the cluster away again.
    if (e->dwMe == 0 && pProbe->dwMe != 0) e->dwMe = pProbe->dwMe;
    if (dwRequest & enuFILE_GET) ++e->dwCount;
    move_to_head(&e->stList, chain);
    return static_cast<t_int32>(e->dwIdx);
  }

  t_kfat_file_table_entry& f = pProbe->u.kfat;
  f.dwCacheCluster = 0;
  f.dwCacheOffset = 0;
  f.dwCurrentOffset = 0;
  f.dwCurrentEntryOffset = 0;
  if (!(dwRequest & enuFILE_NEW)) return QNV5_ENOENT;

  FTE* e = nullptr;
  for (t_list_head* n = gFileFree.pNext; n != &gFileFree; n = n->pNext) {
    if (!(file_of(n)->dwFlags & enuFILE_LOCKED)) {
      e = file_of(n);
      break;
    }
  }
  if (e == nullptr) return QNV5_ENFILE;
  release_blocks(e);
  const t_uint32 index = e->dwIdx;
  const t_list_head links = e->stList;
  std::memcpy(static_cast<void*>(e), pProbe, sizeof *e);
  e->dwIdx = index;
  e->stList = links;
  e->dwCount = 1;
  e->dwFlags = (e->dwFlags & ~static_cast<t_uint32>(enuFILE_FREE | enuFILE_GET | enuFILE_NEW)) | enuFILE_VALID;
  e->wPathCmptCnt = 0;
  e->wPathLength = 0;
  e->dwLogCurrentOffset = e->dwLogCurrentSector = e->dwLogCurrentTimestamp = 0;
  e->bLogged = 0;
  e->dwLockCount = 0;
  e->dwLockerId = 0;
  move_to_head(&e->stList, chain_of(e));
  t_list_init(&e->stListBCE);
  return static_cast<t_int32>(index);
}

t_int32 qnv5_fm_alloc_ofile(FTE* pProbe, t_uint32 dwOpenFlags) {
  OFTE* chosen = nullptr;
  for (t_list_head* n = gOFileFree.pNext; n != &gOFileFree; n = n->pNext) {
    OFTE* o = ofile_of(n);
    if (chosen == nullptr || o->dwIdx < chosen->dwIdx) chosen = o;
    if (o->dwIdx == dwLowestFd) break;
  }
  if (chosen == nullptr) return QNV5_ENFILE;
  const t_int32 file = qnv5_fm_find_file(pProbe, enuFILE_GET | enuFILE_NEW);
  if (file < 0) return file;
  const FTE& e = stFileTable[file];
  chosen->dwFileId = static_cast<t_uint32>(file);
  chosen->dwFlag = enuOFILE_VALID;
  chosen->dwRwOffset = 0;
  chosen->dwOpenMode = dwOpenFlags;
  chosen->dwCacheCluster = e.u.kfat.dwCacheCluster;
  chosen->dwCacheOffset = e.u.kfat.dwCacheOffset;
  chosen->dwHashDirCnt = 0;
  chosen->dwHashIndex = 0;
  chosen->dwLockCount = 0;
  move_to_tail(&chosen->stList, &gOFileValid);
  dwLowestFd = chosen->dwIdx + 1;
  return static_cast<t_int32>(chosen->dwIdx);
}

t_int32 qnv5_fm_file_close(FTE* pFTE) {
  if (pFTE->dwCount == 0) return QNV5_EPROG;
  if (!(pFTE->dwFlags & enuFILE_VALID)) return QNV5_EINVALID;
  if (--pFTE->dwCount != 0) return QNV5_OK;
  pFTE->dwFlags = enuFILE_FREE;
  move_to_tail(&pFTE->stList, &gFileFree);
  const t_int32 r = pFTE->stListBCE.pNext != nullptr && !t_list_empty(&pFTE->stListBCE)
                        ? qnv5_bcm_sync_file(pFTE, enuBCACHE_RESET_FILE_INFO)
                        : QNV5_OK;
  t_list_init(&pFTE->stListBCE);
  return r;
}

t_int32 qnv5_fm_ofile_close(t_int32 dwFd) {
  OFTE* o = &stOpenFileTable[dwFd];
  if (!ofile_valid(o)) return QNV5_EINVALID;
  const t_int32 r = qnv5_fm_file_close(&stFileTable[o->dwFileId]);
  if (r < 0) return r;
  free_descriptor(o, false);
  return QNV5_OK;
}

void qnv5_fm_free_ejected(OFTE* pOFTE) { free_descriptor(pOFTE, true); }

t_int32 _fm_get_FTE_from_OFTE(FTE** ppFTE, OFTE** ppOFTE, t_int32 dwFd) {
  if (dwFd < 0 || static_cast<t_uint32>(dwFd) >= descriptors()) return QNV5_EBADF;
  OFTE* o = &stOpenFileTable[dwFd];
  if (!ofile_valid(o)) return QNV5_EBADF;
  if (o->dwFlag & enuOFILE_EJECTED) return QNV5_EEJECT;
  *ppOFTE = o;
  *ppFTE = &stFileTable[o->dwFileId];
  return QNV5_OK;
}

t_int32 qnv5_fm_find_ofile(const FTE* pProbe) {
  for (t_list_head* n = gOFileValid.pNext; n != &gOFileValid; n = n->pNext) {
    OFTE* o = ofile_of(n);
    if (o->dwFlag & enuOFILE_EJECTED) continue;
    const FTE& e = stFileTable[o->dwFileId];
    if (e.dwEntryOffset == pProbe->dwEntryOffset && e.dwParent == pProbe->dwParent && e.dwMe == pProbe->dwMe &&
        e.wVolId == pProbe->wVolId) {
      move_to_head(&o->stList, &gOFileValid);
      return 1;
    }
  }
  return 0;
}

t_int32 qnv5_fm_find_ofile_in(const FTE* pDir) {
  for (t_list_head* n = gOFileValid.pNext; n != &gOFileValid; n = n->pNext) {
    OFTE* o = ofile_of(n);
    if (o->dwFlag & enuOFILE_EJECTED) continue;
    const FTE& e = stFileTable[o->dwFileId];
    if (e.dwParent == pDir->dwMe && e.wVolId == pDir->wVolId) {
      move_to_head(&o->stList, &gOFileValid);
      return 1;
    }
  }
  return 0;
}

void qnv5_fm_get_free_count(t_uint32* pdwFreeFiles, t_uint32* pdwFreeDescriptors) {
  *pdwFreeFiles = t_list_count(&gFileFree);
  *pdwFreeDescriptors = t_list_count(&gOFileFree);
}

t_uint32 qnv5_fm_get_num_openfiles(void) { return t_list_count(&gOFileValid); }

t_int32 qnv5_fm_invalidate_cluster_cache(t_uint32 dwFileIndex) {
  if (dwFileIndex >= files()) return QNV5_EBADF;
  for (t_list_head* n = gOFileValid.pNext; n != &gOFileValid; n = n->pNext) {
    OFTE* o = ofile_of(n);
    if (o->dwFileId != dwFileIndex) continue;
    o->dwCacheCluster = 0;
    o->dwCacheOffset = 0;
  }
  return QNV5_OK;
}

// ---- A volume going away ----

t_int32 qnv5_fm_file_clean_up(t_uint16 wVolId) {
  const t_volume_table_entry* v = qnv5_vm_get_volume_entry(wVolId);
  for (t_list_head* n = gOFileValid.pNext; n != &gOFileValid; n = n->pNext) {
    OFTE* o = ofile_of(n);
    if (o->dwFlag & enuOFILE_EJECTED) continue;
    FTE* e = &stFileTable[o->dwFileId];
    if (e->wVolId != wVolId) continue;
    e->dwFlags &= ~static_cast<t_uint32>(enuFILE_MODIFIED);
    if (v != nullptr && v->fsOp.fOp.pfClose != nullptr) v->fsOp.fOp.pfClose(e);
    qnv5_fm_file_close(e);
    o->dwFlag |= enuOFILE_EJECTED;
  }
  for (t_uint32 i = 0; i < files(); ++i) {
    FTE* e = &stFileTable[i];
    if ((e->dwFlags & enuFILE_VALID) && e->wVolId == wVolId) reset_entry(e);
  }
  return QNV5_OK;
}

t_int32 qnv5_fm_dir_clean_up(t_uint16 wVolId, t_uint32 dwFlags) {
  const t_volume_table_entry* v = qnv5_vm_get_volume_entry(wVolId);
  for (t_uint32 i = 0; i < qnv5_dir_open_max; ++i) {
    t_DIR& d = stDIRs[i];
    if (d.fd < 0 || static_cast<t_uint32>(d.fd) >= descriptors()) continue;
    OFTE* o = &stOpenFileTable[d.fd];
    if (!ofile_valid(o) || !(o->dwFlag & enuOFILE_DIR) || (o->dwFlag & (enuOFILE_FILE | enuOFILE_EJECTED))) continue;
    FTE* e = &stFileTable[o->dwFileId];
    if (e->wVolId != wVolId) continue;
    e->dwFlags &= ~static_cast<t_uint32>(enuFILE_MODIFIED);
    if (v != nullptr && v->fsOp.fOp.pfClose != nullptr) v->fsOp.fOp.pfClose(e);
    if (dwFlags & enuOFILE_EJECTED) {
      o->dwFlag |= enuOFILE_EJECTED;
    } else {
      qnv5_fm_ofile_close(d.fd);
      d.fd = -1;
    }
  }
  return QNV5_OK;
}

t_int32 qnv5_fm_closeall(void) {
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  t_int32 result = QNV5_OK;
  for (t_list_head* n = gOFileValid.pNext; n != &gOFileValid;) {
    OFTE* o = ofile_of(n);
    n = n->pNext;
    if (!ofile_valid(o) || !(o->dwFlag & (enuOFILE_FILE | enuOFILE_DIR))) {
      result = QNV5_EBADF;
      continue;
    }
    if (o->dwFlag & enuOFILE_EJECTED) {
      free_descriptor(o, true);
      result = QNV5_OK;
      continue;
    }
    FTE* e = &stFileTable[o->dwFileId];
    t_volume_table_entry* v = qnv5_vm_get_volume_entry(e->wVolId);
    if (v == nullptr || !(v->dwFlag & enuVOLUME_MOUNTED)) {
      result = QNV5_EFAULT;
      continue;
    }
    qnv5_fm_release_locks(e, o);
    result = v->fsOp.fOp.pfClose != nullptr ? v->fsOp.fOp.pfClose(e) : QNV5_OK;
    if (result != QNV5_OK) continue;
    if (v->dwRefCount > 0) --v->dwRefCount;
    result = qnv5_fm_ofile_close(static_cast<t_int32>(o->dwIdx));
    if (result < 0) break;
  }
  qnv5_sm_unlock();
  return result;
}

// ---- Advisory locks ----

t_uint32 qnv5_fm_task_id(void) {
  void* task = nullptr;
  if (qnv5_get_task_id(&task) != QNV5_OK) return 0;
  return PTR_TO_U32(task);
}

void qnv5_fm_release_locks(FTE* pFTE, OFTE* pOFTE) {
  constexpr t_uint32 kWrite = enuFILE_LOCK_WRITE;
  constexpr t_uint32 kRead = enuFILE_LOCK_READ;
  if ((pFTE->dwFlags & kWrite) && (pOFTE->dwFlag & enuOFILE_LOCK_WRITE)) {
    if (pFTE->dwLockerId != qnv5_fm_task_id()) return;
    pFTE->dwFlags &= ~kWrite;
    pOFTE->dwFlag &= ~static_cast<t_uint32>(enuOFILE_LOCK_WRITE);
    pFTE->dwLockCount = 0;
    pOFTE->dwLockCount = 0;
    pFTE->dwLockerId = 0;
    return;
  }
  if ((pFTE->dwFlags & kRead) && (pOFTE->dwFlag & enuOFILE_LOCK_READ)) {
    pFTE->dwLockCount = pFTE->dwLockCount > pOFTE->dwLockCount ? pFTE->dwLockCount - pOFTE->dwLockCount : 0;
    if (pFTE->dwLockCount == 0) pFTE->dwFlags &= ~kRead;
    pOFTE->dwFlag &= ~static_cast<t_uint32>(enuOFILE_LOCK_READ);
    pOFTE->dwLockCount = 0;
  }
}

namespace {

t_int32 set_lock(FTE* e, OFTE* o, t_int32 type) {
  constexpr t_uint32 kAnyLock = enuFILE_LOCK_READ | enuFILE_LOCK_WRITE;
  switch (type) {
    case F_WRLCK: {
      if ((e->dwFlags & kAnyLock) || (o->dwOpenMode & QNV5_RDONLY)) return QNV5_EACCESS;
      const t_uint32 me = qnv5_fm_task_id();
      if (me == 0) {
        e->dwLockerId = 0;
        return QNV5_EPANIC;
      }
      e->dwFlags |= enuFILE_LOCK_WRITE;
      e->dwLockCount = 1;
      e->dwLockerId = me;
      o->dwFlag |= enuOFILE_LOCK_WRITE;
      o->dwLockCount = 1;
      return QNV5_OK;
    }
    case F_RDLCK:
      if (e->dwFlags & enuFILE_LOCK_WRITE) return QNV5_EBUSY;
      if (o->dwOpenMode & O_WRONLY) return QNV5_EACCESS;
      e->dwFlags |= enuFILE_LOCK_READ;
      o->dwFlag |= enuOFILE_LOCK_READ;
      ++e->dwLockCount;
      ++o->dwLockCount;
      return QNV5_OK;
    case F_UNLCK:
      if ((e->dwFlags & enuFILE_LOCK_WRITE) && (o->dwFlag & enuOFILE_LOCK_WRITE)) {
        if (e->dwLockerId != qnv5_fm_task_id()) return QNV5_EACCESS;
        qnv5_fm_release_locks(e, o);
        return QNV5_OK;
      }
      // Only a descriptor that holds a read lock can give one back: another's would go.
      if ((e->dwFlags & enuFILE_LOCK_READ) && (o->dwFlag & enuOFILE_LOCK_READ) && o->dwLockCount > 0) {
        --o->dwLockCount;
        if (e->dwLockCount > 0) --e->dwLockCount;
        if (o->dwLockCount == 0) o->dwFlag &= ~static_cast<t_uint32>(enuOFILE_LOCK_READ);
        if (e->dwLockCount == 0) e->dwFlags &= ~static_cast<t_uint32>(enuFILE_LOCK_READ);
        return QNV5_OK;
      }
      return QNV5_EINVALID;
    default: return QNV5_EPROG;
  }
}

t_int32 get_lock(const FTE* e, struct flock* pLock) {
  const bool write_locked = (e->dwFlags & enuFILE_LOCK_WRITE) != 0;
  switch (pLock->l_type) {
    case F_WRLCK:
      pLock->l_type = F_UNLCK;
      if (e->dwFlags & enuFILE_LOCK_READ) {
        pLock->l_type = F_RDLCK;
      } else if (write_locked && e->dwLockerId != qnv5_fm_task_id()) {
        pLock->l_type = F_WRLCK;
        pLock->l_pid = static_cast<pid_t>(e->dwLockerId);
      }
      return QNV5_OK;
    case F_RDLCK:
      pLock->l_type = F_UNLCK;
      if (write_locked) {
        pLock->l_type = F_WRLCK;
        pLock->l_pid = static_cast<pid_t>(e->dwLockerId);
      }
      return QNV5_OK;
    default: return QNV5_EINVALID;
  }
}

}  // namespace

t_int32 qnv5_fm_fcntl_flock(t_int32 dwFd, t_int32 dwCommand, struct flock* pLock) {
  if (dwFd < 0 || static_cast<t_uint32>(dwFd) >= descriptors()) return QNV5_EBADF;
  if (pLock == nullptr) return QNV5_EINVALID;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  t_int32 r;
  OFTE* o = &stOpenFileTable[dwFd];
  if (!ofile_valid(o) || !(o->dwFlag & enuOFILE_FILE)) {
    r = QNV5_EBADF;
  } else if (o->dwFlag & enuOFILE_EJECTED) {
    r = QNV5_EEJECT;
  } else if (dwCommand == F_SETLK) {
    r = set_lock(&stFileTable[o->dwFileId], o, pLock->l_type);
  } else if (dwCommand == F_GETLK) {
    r = get_lock(&stFileTable[o->dwFileId], pLock);
  } else {
    r = QNV5_EINVALID;
  }
  return qnv5_unlock_after(QNV5_TRUE, r);
}

t_int32 qnv5_get_start_cluster(t_int32 dwFd, t_uint32* pdwCluster) {
  if (dwFd < 0 || static_cast<t_uint32>(dwFd) >= descriptors()) return QNV5_EBADF;
  if (pdwCluster == nullptr) return QNV5_EINVALID;
  const OFTE& o = stOpenFileTable[dwFd];
  if (!ofile_valid(&o)) return QNV5_EBADF;
  *pdwCluster = stFileTable[o.dwFileId].dwMe;
  return QNV5_OK;
}

// ---- Scratch entries ----

FTE* qnv5_fm_get_probe(void) {
  auto* p = static_cast<FTE*>(_ess_pstack_get_record(sizeof(FTE), QNV5_TRUE));
  if (p == nullptr) return nullptr;
  p->dwFlags = enuFILE_FREE;
  p->wVolId = qnv5_volume_count;
  t_list_init(&p->stList);
  t_list_init(&p->stListBCE);
  return p;
}

void qnv5_fm_put_probe(FTE* pProbe) {
  if (pProbe == nullptr) return;
  release_blocks(pProbe);
  _ess_pstack_put_record(pProbe, sizeof(FTE));
}

void qnv5_fm_copy_entry(FTE* pDst, const FTE* pSrc) {
  release_blocks(pDst);
  std::memcpy(static_cast<void*>(pDst), pSrc, sizeof *pDst);
  t_list_init(&pDst->stList);
  t_list_init(&pDst->stListBCE);
}

void qnv5_fm_set_probe_name(FTE* pProbe, t_uint16 wVolId, const t_char* psName) {
  release_blocks(pProbe);
  std::memset(static_cast<void*>(pProbe), 0, sizeof *pProbe);
  pProbe->dwFlags = enuFILE_FREE;
  pProbe->wVolId = wVolId;
  t_uint32 n = 0;
  while (n < QNV5_MAX_NAME_LENGTH - 1 && psName[n] != 0) {
    pProbe->sName.str[n] = psName[n];
    ++n;
  }
  pProbe->sName.str[n] = 0;
  pProbe->sName.length = n;
  pProbe->sName.length_oem = n;
  t_list_init(&pProbe->stList);
  t_list_init(&pProbe->stListBCE);
}
