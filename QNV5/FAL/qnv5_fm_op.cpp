// The common start of the file manager's path operations and the helpers they share.

#include "QNV5/FAL/qnv5_fm_op.h"

#include "QNV5/FAL/qnv5_pcm.h"
#include "QNV5/FAL/qnv5_symlink.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"

namespace qnv5fm {

PathScratch::PathScratch() {
  buffer = static_cast<t_char*>(_ess_pstack_get(QNV5_PATH_BUFFER_CHARS * sizeof(t_char), QNV5_FALSE));
  if (buffer == nullptr) return;
  list = static_cast<t_char**>(_ess_pstack_get_record(QNV5_PATH_COMPONENTS * sizeof(t_char*), QNV5_TRUE));
  if (list == nullptr) return;
  parent = qnv5_fm_get_probe();
  if (parent == nullptr) return;
  child = qnv5_fm_get_probe();
}

PathScratch::~PathScratch() {
  if (child != nullptr) qnv5_fm_put_probe(child);
  if (parent != nullptr) qnv5_fm_put_probe(parent);
  if (list != nullptr) _ess_pstack_put_record(list, QNV5_PATH_COMPONENTS * sizeof(t_char*));
  if (buffer != nullptr) _ess_pstack_put(buffer, QNV5_PATH_BUFFER_CHARS * sizeof(t_char));
}

t_int32 translate_for_query(PathScratch* ps) {
  qnv5_vm_trans_hashpath(ps->list, &ps->count, &ps->hashed, QNV5_TRUE);
  if (ps->hashed) {
    --ps->count;  // the directory itself is queried; its N does not matter here
    return 0;
  }
  qnv5_vm_trans_hashpath(ps->list, &ps->count, &ps->hashed, QNV5_FALSE);
  return 0;
}

t_int32 translate_for_file(PathScratch* ps) {
  qnv5_vm_trans_hashpath(ps->list, &ps->count, &ps->hashed, QNV5_FALSE);
  return 0;
}

t_int32 follow_link(t_volume_table_entry* v, PathScratch* ps, t_uint32 dwLookFlags,
                    t_int32 (*translate)(PathScratch*), t_int32* pdwHashCount) {
  t_int32 count = ps->count;
  const t_int32 link = qnv5_symlink_expand(v, ps->child, ps->buffer, ps->list, count, &count);
  if (link <= 0) return link < 0 ? QNV5_EIO : 0;
  ps->count = count;
  const t_int32 hash_count = translate(ps);
  if (pdwHashCount != nullptr) *pdwHashCount = hash_count;
  const t_int32 n = _symlink_path_resolve(nullptr, nullptr, v, ps->buffer, ps->list, ps->count, ps->parent, QNV5_FALSE, 0);
  if (n <= 0) return QNV5_ENOENT;
  ps->count = n;
  qnv5_fm_set_probe_name(ps->child, ps->parent->wVolId, ps->list[n - 1]);
  const t_int32 r = lookup(v, ps->parent, ps->child, dwLookFlags);
  return r < 0 ? r : 1;
}

bool is_mounted(const t_volume_table_entry* v) { return v != nullptr && (v->dwFlag & enuVOLUME_MOUNTED); }
bool is_read_only(const t_volume_table_entry* v) { return (v->dwFlag & enuVOLUME_READ_ONLY) != 0; }
bool is_ioctl(const t_volume_table_entry* v) { return (v->dwFlag & enuVOLUME_IOCTL) != 0; }
bool is_dir(const FTE* p) { return (p->dwAttribute & 0x10) != 0; }

t_volume_table_entry* volume_of(const FTE* p) { return qnv5_vm_get_volume_entry(p->wVolId); }

bool fd_in_range(t_int32 dwFd) { return dwFd >= 0 && static_cast<t_uint32>(dwFd) < qnv5_file_open_max; }

t_int32 begin(t_DIR* pDir, const t_char* psPath, t_int32 dwNotMounted, t_int32 dwMalformed, bool bLock,
              Start* pStart) {
  if (psPath == nullptr) return QNV5_EINVALID;
  if (pDir != nullptr) {
    if (bLock) {
      if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
      pStart->locked = true;
    }
    FTE* e = nullptr;
    OFTE* o = nullptr;
    t_int32 r = _fm_get_FTE_from_OFTE(&e, &o, pDir->fd);
    if (r == QNV5_OK && !(o->dwFlag & enuOFILE_DIR)) r = QNV5_EBADF;
    if (r < 0) return finish(pStart, r);
    pStart->dir = e;
    pStart->dir_ofte = o;
    pStart->vol = volume_of(e);
    return QNV5_OK;
  }
  const t_int32 id = qnv5_vm_get_volume_id(psPath);
  if (id == QNV5_ENOENT) return dwNotMounted;
  if (id < 0) return dwMalformed != 0 ? dwMalformed : id;
  if (bLock) {
    if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
    pStart->locked = true;
  }
  pStart->vol = qnv5_vm_get_volume_entry(static_cast<t_uint32>(id));
  return QNV5_OK;
}

t_int32 finish(Start* pStart, t_int32 dwResult) {
  if (!pStart->locked) return dwResult;
  pStart->locked = false;
  return qnv5_unlock_after(QNV5_TRUE, dwResult);
}

t_int32 split(const Start& s, const t_char* psPath, PathScratch* ps, t_int32 dwHashedCount) {
  const t_int32 n = qnv5_vm_resolve_name(s.dir, psPath, ps->buffer, ps->list);
  if (n < 0) return n;
  if (s.hashed() && n != dwHashedCount) return QNV5_EINVALID;
  ps->count = n;
  return n;
}

t_int32 lookup(t_volume_table_entry* v, FTE* pParent, FTE* pChild, t_uint32 dwFlags) {
  if (v->fsOp.vOp.pfLookup == nullptr) return QNV5_ENOSUPPORT;
  return v->fsOp.vOp.pfLookup(pParent, pChild, dwFlags);
}

t_int32 type_open(t_volume_table_entry* v, FTE* p, t_uint32 dwKind, t_uint32 dwFlags) {
  return v->fsOp.fOp.pfOpen != nullptr ? v->fsOp.fOp.pfOpen(p, dwKind, dwFlags) : QNV5_OK;
}

t_int32 type_close(t_volume_table_entry* v, FTE* p) {
  return v->fsOp.fOp.pfClose != nullptr ? v->fsOp.fOp.pfClose(p) : QNV5_OK;
}

t_int32 type_sync(t_volume_table_entry* v, FTE* p) {
  return v->fsOp.fOp.pfSync != nullptr ? v->fsOp.fOp.pfSync(p) : QNV5_OK;
}

t_int32 open_descriptor(t_volume_table_entry* v, FTE* pProbe, t_uint32 dwKind, t_uint32 dwTypeFlags,
                        t_uint32 dwOpenMode, t_uint32 dwDescriptorBits, t_uint32 dwFileBits) {
  const t_int32 r = type_open(v, pProbe, dwKind, dwTypeFlags);
  if (r < 0) return r;
  const t_int32 fd = qnv5_fm_alloc_ofile(pProbe, dwOpenMode);
  if (fd < 0) {
    type_close(v, pProbe);
    return fd;
  }
  OFTE& o = stOpenFileTable[fd];
  FTE* e = qnv5_fm_get_file_table_entry(o.dwFileId);
  ++v->dwRefCount;
  o.dwFlag |= dwDescriptorBits;
  e->dwFlags |= dwFileBits;
  e->wPathCmptCnt = pProbe->wPathCmptCnt;
  e->wPathLength = pProbe->wPathLength;
  return fd;
}

void close_descriptor(t_volume_table_entry* v, t_int32 dwFd) {
  type_close(v, qnv5_fm_get_file_table_entry(stOpenFileTable[dwFd].dwFileId));
  qnv5_fm_ofile_close(dwFd);
  if (v->dwRefCount > 0) --v->dwRefCount;
}

t_int32 close_checked(t_int32 dwFd, bool bFile) {
  OFTE* o = &stOpenFileTable[dwFd];
  if (o->dwFlag & enuOFILE_EJECTED) {
    qnv5_fm_free_ejected(o);
    return QNV5_OK;
  }
  FTE* e = qnv5_fm_get_file_table_entry(o->dwFileId);
  t_volume_table_entry* v = volume_of(e);
  if (!is_mounted(v)) return QNV5_EFAULT;
  if (bFile) {
    const t_int32 r = is_read_only(v) ? QNV5_OK : type_sync(v, e);
    if (r != QNV5_OK) return r;
    qnv5_fm_release_locks(e, o);
  }
  const t_int32 r = type_close(v, e);
  if (r != QNV5_OK) return r;
  if (v->dwRefCount > 0) --v->dwRefCount;
  return qnv5_fm_ofile_close(dwFd);
}

void take_status(FTE* pEntry, const FTE* pFrom, bool bStateBits) {
  if (pEntry != nullptr) {
    pEntry->dwAtime = pFrom->dwAtime;
    pEntry->dwMtime = pFrom->dwMtime;
    pEntry->dwCtime = pFrom->dwCtime;
    pEntry->dwAttribute = pFrom->dwAttribute;
    pEntry->u.kfat.stDir = pFrom->u.kfat.stDir;
    if (bStateBits) pEntry->dwFlags = pFrom->dwFlags;
  }
  qnv5_pcm_update_stat(pFrom);
}

// After a flush the metadata log may record a consistent state.
void type_log_ok(t_volume_table_entry* v) {
  if (is_mounted(v) && !is_read_only(v) && v->fsOp.vOp.pfLogOk != nullptr) v->fsOp.vOp.pfLogOk(v->wVolId);
}

}  // namespace qnv5fm
