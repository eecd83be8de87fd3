// The file manager's file operations: each resolves its path or descriptor, checks the
// volume, the open mode and the advisory locks, and hands the work on the medium to the
// type's tables.
//
// Every descriptor keeps its own cluster cursor: the place where its last transfer ended.
// While it transfers, that cursor stands in for the file entry's own, so two descriptors
// reading one file alternately each go on from their own cluster instead of walking the
// chain from its start again.

#include <cstring>

#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/FAL/qnv5_fm_op.h"
#include "QNV5/FAL/qnv5_pcm.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"

using namespace qnv5fm;

namespace {

constexpr t_uint32 kWriteFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
constexpr t_uint32 kCreateAttributes = 0x27;
constexpr t_int64 kFourGiB = t_int64{1} << 32;

bool free_descriptor_left() {
  t_uint32 files = 0, descriptors = 0;
  qnv5_fm_get_free_count(&files, &descriptors);
  return descriptors > 0;
}

// The table entry of an object that is in use, or null.
FTE* in_use(FTE* pProbe) {
  const t_int32 index = qnv5_fm_find_file(pProbe, 0);
  return index >= 0 ? qnv5_fm_get_file_table_entry(static_cast<t_uint32>(index)) : nullptr;
}

// The walk to the parent of the last component, with the hash subdirectory of a hashed file
// path made when it is missing and bCreate allows: the final count, or -15 (or -17 from the
// cluster check).
t_int32 walk_to_parent(const Start& s, PathScratch* ps, bool bCreate, bool bCheckCluster, t_uint32 dwCluster) {
  t_int32 r = _symlink_path_resolve(s.dir, s.dir_ofte, s.vol, ps->buffer, ps->list, ps->count, ps->parent,
                                    bCheckCluster, dwCluster);
  if (r == QNV5_EINVAL) return r;
  if (r < 0 && bCreate && ps->hashed && ps->parent->wDummy == ps->count - 2) {
    // The subdirectory of the hashed directory was deleted: the walk stopped in the hashed
    // directory, where it is made again.
    FTE* sub = qnv5_fm_get_probe();
    if (sub == nullptr) return QNV5_ENOMEM;
    r = qnv5_fm_hash_subdir(s.vol, ps->parent, qnv5_wtoi(ps->list[ps->count - 2]), sub, QNV5_TRUE);
    qnv5_fm_put_probe(sub);
    if (r == QNV5_OK) {
      r = _symlink_path_resolve(s.dir, s.dir_ofte, s.vol, ps->buffer, ps->list, ps->count, ps->parent,
                                bCheckCluster, dwCluster);
    }
  }
  if (r < 0) return r == QNV5_EINVAL ? r : QNV5_ENOENT;
  ps->count = r;
  return r;
}

// Looks the last component up in the parent the walk left.
t_int32 lookup_last(const Start& s, PathScratch* ps, t_uint32 dwFlags) {
  qnv5_fm_set_probe_name(ps->child, ps->parent->wVolId, ps->list[ps->count - 1]);
  return lookup(s.vol, ps->parent, ps->child, dwFlags);
}


// Cuts a file that may be open. A file in use is cut in its table entry, whose descriptors
// then start their walks afresh; the probe follows, so that it is not taken for an older
// state of the file.
t_int32 truncate_object(t_volume_table_entry* v, FTE* pParent, FTE* pChild, t_uint32 dwSize, bool bReset) {
  if (v->fsOp.fOp.pfTruncate == nullptr) return QNV5_ENOSUPPORT;
  FTE* e = in_use(pChild);
  if (e == nullptr) return v->fsOp.fOp.pfTruncate(pParent, pChild, dwSize);
  const t_uint32 old_size = e->dwSize;
  t_int32 r = v->fsOp.fOp.pfTruncate(pParent, e, dwSize);
  if (r < 0) return r;
  if (dwSize < old_size || bReset) qnv5_fm_invalidate_cluster_cache(e->dwIdx);
  pChild->dwSize = e->dwSize;
  pChild->dwMe = e->dwMe;
  pChild->dwMtime = e->dwMtime;
  pChild->u.kfat.stDir = e->u.kfat.stDir;
  if (bReset && v->fsOp.fOp.pfFastSeek != nullptr &&
      v->fsOp.fOp.pfFastSeek(e, QNV5_FAST_SEEK_RESET, nullptr) < 0) {
    return QNV5_EPROG;
  }
  return r;
}

// The checks of a file descriptor, in their order: valid (-12), a file (dwNotFile), not
// ejected (-21).
t_int32 file_descriptor(t_int32 dwFd, FTE** ppFTE, OFTE** ppOFTE, t_int32 dwNotFile) {
  OFTE* o = &stOpenFileTable[dwFd];
  if (!(o->dwFlag & enuOFILE_VALID)) return QNV5_EBADF;
  if ((o->dwFlag & enuOFILE_DIR) || !(o->dwFlag & enuOFILE_FILE)) return dwNotFile;
  if (o->dwFlag & enuOFILE_EJECTED) return QNV5_EEJECT;
  *ppOFTE = o;
  *ppFTE = qnv5_fm_get_file_table_entry(o->dwFileId);
  return QNV5_OK;
}

t_int32 lock_if(t_boolean bLock) {
  if (bLock && qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  return QNV5_OK;
}

t_int32 unlock_if(t_boolean bLock, t_int32 dwResult) { return qnv5_unlock_after(bLock, dwResult); }

// The opening of a call on a descriptor: its range, then the lock when asked. False when the
// call ends there, with `*r` its answer and nothing held. Otherwise the lock is held as asked
// and `*r` is the descriptor's check: QNV5_OK with `*e` and `*o` set, or its error.
bool enter_descriptor(t_int32 dwFd, t_boolean bLock, t_int32 dwNotFile, FTE** e, OFTE** o,
                      t_int32* r) {
  if (!fd_in_range(dwFd)) {
    *r = QNV5_EBADF;
    return false;
  }
  *r = lock_if(bLock);
  if (*r < 0) return false;
  *r = file_descriptor(dwFd, e, o, dwNotFile);
  return true;
}

bool locked_by_other(const FTE* e, t_int32* pdwError) {
  if (!(e->dwFlags & enuFILE_LOCK_WRITE)) return false;
  const t_uint32 me = qnv5_fm_task_id();
  if (me == 0) {
    *pdwError = QNV5_EPANIC;
    return true;
  }
  *pdwError = QNV5_EACCESS;
  return e->dwLockerId != me;
}

// ---- Open ----

t_int32 open_locked(const Start& s, const t_char* psPath, t_uint32 dwFlags, t_uint32 dwMode) {
  t_volume_table_entry* v = s.vol;
  if (!is_mounted(v) || is_ioctl(v)) return QNV5_EACCESS;
  if (is_read_only(v) && (dwFlags & kWriteFlags)) return QNV5_EROFS;
  PathScratch ps;
  if (!ps.ok()) return QNV5_ENOMEM;
  t_int32 r = split(s, psPath, &ps);
  if (r < 0) return r;
  if (r == 0) return QNV5_EISDIR;
  translate_for_file(&ps);
  r = walk_to_parent(s, &ps, (dwFlags & O_CREAT) != 0, false, 0);
  if (r < 0) return QNV5_ENOENT;

  // Only a name the lookup did not find is created: a scan that failed may have missed it.
  const t_int32 found = lookup_last(s, &ps, (dwFlags & O_CREAT) ? enuLOOK_ALL : enuLOOK_ALL | enuLOOK_TRUNCATE);
  if (found < 0 && found != QNV5_ENOENT) return found;
  FTE* child = ps.child;
  if (found < 0) {
    if (!(dwFlags & O_CREAT)) return QNV5_ENOENT;
    r = _qnv5_fm_creat(v, ps.parent, child, dwMode);
    if (r < 0) return r;
  } else {
    if (is_dir(child)) return QNV5_EISDIR;
    if ((dwFlags & O_CREAT) && (dwFlags & O_EXCL)) return QNV5_EEXIST;
    r = follow_link(v, &ps, enuLOOK_ALL | enuLOOK_TRUNCATE, translate_for_file);
    if (r < 0) return r;
    if (is_dir(child)) return QNV5_EISDIR;
  }
  child->wPathCmptCnt = static_cast<t_uint16>(ps.parent->wPathCmptCnt + 1);
  child->wPathLength = static_cast<t_uint16>(ps.parent->wPathLength + child->sName.length_oem);

  if (found >= 0 && (dwFlags & O_TRUNC)) {
    const FTE* e = in_use(child);
    if ((e != nullptr ? e->dwSize : child->dwSize) != 0) {
      r = truncate_object(v, ps.parent, child, 0, true);
      if (r < 0) return r;
    }
  }

  const t_uint32 options = dwFlags & QNV5_OPEN_OPTION_BITS;
  return open_descriptor(v, child, enuOPEN_FILE, dwFlags, dwFlags, enuOFILE_FILE | options, enuFILE_FILE | options);
}

}  // namespace

t_int32 qnv5_fm_open(t_DIR* pDir, const t_char* psPath, t_uint32 dwFlags, t_uint32 dwMode, t_boolean bLock) {
  if (!free_descriptor_left()) return QNV5_ENFILE;
  if ((dwFlags & O_APPEND) && !(dwFlags & O_WRONLY)) dwFlags |= O_RDWR;
  if (!(dwFlags & (O_WRONLY | O_RDWR))) dwFlags |= QNV5_RDONLY;
  Start s;
  t_int32 r = begin(pDir, psPath, QNV5_EACCESS, QNV5_EINVALIDPATH, bLock, &s);
  if (r < 0) return r;
  r = open_locked(s, psPath, dwFlags, dwMode);
  const t_int32 released = finish(&s, r);
  if (r >= 0 && released < 0) {
    close_descriptor(s.vol, r);
    return QNV5_EPANIC;
  }
  return released;
}

t_int32 qnv5_fm_creat(t_DIR* pDir, const t_char* psPath, t_uint32 dwMode, t_boolean bLock) {
  if (dwMode & ~kCreateAttributes) return QNV5_EINVALID;
  return qnv5_fm_open(pDir, psPath, O_WRONLY | O_CREAT | O_TRUNC, dwMode, bLock);
}

t_int32 _qnv5_fm_creat(t_volume_table_entry* pVol, FTE* pParent, FTE* pChild, t_uint32 dwMode) {
  t_uint32 files = 0, descriptors = 0;
  qnv5_fm_get_free_count(&files, &descriptors);
  if (files == 0) return QNV5_ENFILE;
  if (dwMode & 0x10) return QNV5_EINVALID;
  if (pVol->fsOp.fOp.pfCreat == nullptr) return QNV5_ENOSUPPORT;
  return pVol->fsOp.fOp.pfCreat(pParent, pChild, dwMode);
}

// ---- Read and write ----

namespace {

t_int32 transfer(OFTE* o, FTE* e, t_uint8* pBuff, t_uint32 dwCount, bool bRead) {
  if (bRead && (o->dwOpenMode & O_WRONLY)) return QNV5_EACCESS;
  if (!bRead && (o->dwOpenMode & QNV5_RDONLY)) return QNV5_EACCESS;
  t_volume_table_entry* v = volume_of(e);
  if (!is_mounted(v)) return QNV5_EFAULT;
  t_int32 error = QNV5_OK;
  if (bRead) {
    if (locked_by_other(e, &error)) return error;
    if (o->dwRwOffset >= e->dwSize) return 0;
    if (v->fsOp.fOp.pfRead == nullptr) return QNV5_ENOSUPPORT;
  } else {
    if (is_read_only(v)) return QNV5_EROFS;
    if (locked_by_other(e, &error)) return error;
    if (e->dwFlags & enuFILE_LOCK_READ) return QNV5_EACCESS;
    if (v->fsOp.fOp.pfWrite == nullptr) return QNV5_ENOSUPPORT;
    if (o->dwOpenMode & O_APPEND) o->dwRwOffset = e->dwSize;
  }

  t_kfat_file_table_entry& f = e->u.kfat;
  const t_uint32 kept_cluster = f.dwCacheCluster, kept_offset = f.dwCacheOffset;
  const bool own_cursor = o->dwCacheOffset <= e->dwSize;
  if (own_cursor) {
    f.dwCacheCluster = o->dwCacheCluster;
    f.dwCacheOffset = o->dwCacheOffset;
  }
  const t_int32 r = bRead ? v->fsOp.fOp.pfRead(e, o->dwRwOffset, pBuff, dwCount)
                          : v->fsOp.fOp.pfWrite(e, o->dwRwOffset, pBuff, dwCount);
  o->dwCacheCluster = r > 0 ? f.dwCacheCluster : 0;
  o->dwCacheOffset = r > 0 ? f.dwCacheOffset : 0;
  if (own_cursor && (kept_cluster != 0 || kept_offset != 0)) {
    f.dwCacheCluster = kept_cluster;
    f.dwCacheOffset = kept_offset;
  }
  if (r > 0) o->dwRwOffset += static_cast<t_uint32>(r);
  return r;
}

}  // namespace

t_int32 qnv5_fm_read_write(t_int32 dwFd, t_uint8* pBuff, t_uint32 dwCount, t_boolean bRead, t_boolean bLock) {
  if (pBuff == nullptr) return QNV5_EFAULT;
  FTE* e = nullptr;
  OFTE* o = nullptr;
  t_int32 r = QNV5_OK;
  if (!enter_descriptor(dwFd, bLock, QNV5_EISDIR, &e, &o, &r)) return r;
  if (r == QNV5_OK && dwCount != 0) r = transfer(o, e, pBuff, dwCount, bRead != 0);
  const t_int32 released = unlock_if(bLock, r);
  if (r > 0 && released < 0) o->dwRwOffset -= static_cast<t_uint32>(r);
  return released;
}

// ---- Close ----

t_int32 qnv5_fm_close(t_int32 dwFd, t_boolean bLock) {
  if (!fd_in_range(dwFd)) return QNV5_EBADF;
  t_int32 r = lock_if(bLock);
  if (r < 0) return r;
  const OFTE& o = stOpenFileTable[dwFd];
  const bool file = (o.dwFlag & enuOFILE_VALID) && (o.dwFlag & enuOFILE_FILE) && !(o.dwFlag & enuOFILE_DIR);
  r = file ? close_checked(dwFd, true) : QNV5_EBADF;
  if (bLock) qnv5_sm_unlock();
  return r;
}

// ---- Position ----

namespace {

t_uint32 new_position(t_uint32 base, off_t offset) {
  const auto low = static_cast<t_uint32>(static_cast<t_uint64>(offset < 0 ? -offset : offset));
  if (offset >= 0) {
    const t_uint32 sum = base + low;
    return sum < base ? 0xFFFFFFFFu : sum;
  }
  return low >= base ? 0 : base - low;
}

}  // namespace

t_int32 qnv5_fm_lseek(t_int32 dwFd, off_t dwOffset, t_int32 dwOrigin, t_uint32* pdwNewPos, t_boolean bLock) {
  FTE* e = nullptr;
  OFTE* o = nullptr;
  t_int32 r = QNV5_OK;
  if (!enter_descriptor(dwFd, bLock, QNV5_EBADF, &e, &o, &r)) return r;
  if (r == QNV5_OK) {
    t_uint32 position = 0;
    switch (dwOrigin) {
      case SEEK_SET:
        position = dwOffset < 0 ? 0 : dwOffset > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<t_uint32>(dwOffset);
        break;
      case SEEK_CUR: position = new_position(o->dwRwOffset, dwOffset); break;
      case SEEK_END: position = new_position(e->dwSize, dwOffset); break;
      default: r = QNV5_EINVAL;
    }
    if (r == QNV5_OK) {
      o->dwRwOffset = position;
      if (pdwNewPos != nullptr) *pdwNewPos = position;
      t_volume_table_entry* v = volume_of(e);
      if (v->fsOp.fOp.pfLSeek != nullptr && v->fsOp.fOp.pfLSeek(e, o) < 0) r = QNV5_EPROG;
    }
  }
  return unlock_if(bLock, r);
}

t_int64 qnv5_fm_ftell(t_int32 dwFd) {
  if (!fd_in_range(dwFd)) return QNV5_EBADF;
  return qnv5_with_lock(QNV5_TRUE, [&]() -> t_int64 {
    FTE* e = nullptr;
    OFTE* o = nullptr;
    const t_int32 r = file_descriptor(dwFd, &e, &o, QNV5_EBADF);
    return r == QNV5_OK ? static_cast<t_int64>(o->dwRwOffset) : t_int64{r};
  });
}

t_int32 qnv5_fm_feof(t_int32 dwFd) {
  if (!fd_in_range(dwFd)) return QNV5_EBADF;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  FTE* e = nullptr;
  OFTE* o = nullptr;
  t_int32 r = file_descriptor(dwFd, &e, &o, QNV5_EBADF);
  if (r == QNV5_OK) r = o->dwRwOffset == e->dwSize ? 1 : 0;
  return unlock_if(QNV5_TRUE, r);
}

// ---- Flushing ----

t_int32 qnv5_fm_fsync(t_int32 dwFd, t_boolean bLock) {
  FTE* e = nullptr;
  OFTE* o = nullptr;
  t_int32 r = QNV5_OK;
  if (!enter_descriptor(dwFd, bLock, QNV5_EBADF, &e, &o, &r)) return r;
  if (r == QNV5_OK && (o->dwOpenMode & QNV5_RDONLY)) r = QNV5_EROFS;
  if (r == QNV5_OK) {
    t_volume_table_entry* v = volume_of(e);
    r = type_sync(v, e);
    if (r == QNV5_OK) {
      e->dwFlags &= ~static_cast<t_uint32>(enuFILE_MODIFIED);
      type_log_ok(v);
    }
  }
  return unlock_if(bLock, r);
}

t_int32 qnv5_fm_sync(const t_char* psDevice, t_boolean bLock) {
  if (psDevice == nullptr) return QNV5_EINVALID;
  t_int32 r = lock_if(bLock);
  if (r < 0) return r;
  r = qnv5_ddm_get_device_id(psDevice);
  if (r >= 0) {
    const auto dev = static_cast<t_uint16>(r);
    t_volume_table_entry* v = qnv5_vm_get_volume_of_device(dev);
    if (!is_mounted(v) || is_ioctl(v)) {
      r = QNV5_EACCESS;
    } else if (is_read_only(v)) {
      r = QNV5_EROFS;
    } else {
      r = qnv5_bcm_sync_dev(dev, 0);
      const t_int32 f = qnv5_fcm_sync_dev(dev, enuFCACHE_SYNC);
      if (r == QNV5_OK) r = f;
      for (t_uint32 i = 0; i < qnv5_file_max && i < QNV5_FILE_MAX; ++i) {
        stFileTable[i].dwFlags &= ~static_cast<t_uint32>(enuFILE_MODIFIED);
      }
      if (r == QNV5_OK) type_log_ok(v);
    }
  }
  return unlock_if(bLock, r);
}

// ---- Truncate ----

namespace {

// What truncate and unlink share: on a volume that may change, the file a path names, found
// in ps->child inside ps->parent (a directory is refused by the lookup with -19).
t_int32 find_file_to_change(const Start& s, const t_char* psPath, PathScratch* ps) {
  if (!is_mounted(s.vol) || is_ioctl(s.vol)) return QNV5_EACCESS;
  if (is_read_only(s.vol)) return QNV5_EROFS;
  if (!ps->ok()) return QNV5_ENOMEM;
  t_int32 r = split(s, psPath, ps);
  if (r <= 0) return r == 0 ? QNV5_EISDIR : r;
  qnv5_vm_trans_hashpath(ps->list, &ps->count, &ps->hashed, QNV5_FALSE);
  r = walk_to_parent(s, ps, false, false, 0);
  if (r < 0) return r;
  return lookup_last(s, ps, enuLOOK_TRUNCATE | enuLOOK_FILE_ONLY);
}

// The whole of truncate and unlink but the change itself: the call's start, the file found,
// `change(s, ps)` on it while the path's scratch lives, and the finish.
template <typename Change>
t_int32 change_file(t_DIR* pDir, const t_char* psPath, Change change) {
  Start s;
  t_int32 r = begin(pDir, psPath, QNV5_EACCESS, QNV5_EINVALIDPATH, true, &s);
  if (r < 0) return r;
  {  // the scratch ends before the lock goes (see PathScratch)
    PathScratch ps;
    r = find_file_to_change(s, psPath, &ps);
    if (r >= 0) r = change(s, ps);
  }
  return finish(&s, r < 0 ? r : QNV5_OK);
}

}  // namespace

t_int32 qnv5_fm_truncate(t_DIR* pDir, const t_char* psPath, off_t dwSize) {
  if (dwSize < 0 || dwSize >= kFourGiB) return QNV5_EINVALID;
  return change_file(pDir, psPath, [dwSize](const Start& s, PathScratch& ps) {
    t_int32 r = follow_link(s.vol, &ps, enuLOOK_TRUNCATE | enuLOOK_FILE_ONLY, translate_for_file);
    if (r >= 0) r = truncate_object(s.vol, ps.parent, ps.child, static_cast<t_uint32>(dwSize), false);
    return r;
  });
}

t_int32 qnv5_fm_ftruncate(t_int32 dwFd, off_t dwSize) {
  if (dwSize < 0 || dwSize >= kFourGiB) return QNV5_EINVALID;
  if (!fd_in_range(dwFd)) return QNV5_EBADF;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  FTE* e = nullptr;
  OFTE* o = nullptr;
  t_int32 r = file_descriptor(dwFd, &e, &o, QNV5_EBADF);
  t_volume_table_entry* v = r == QNV5_OK ? volume_of(e) : nullptr;
  if (r == QNV5_OK && (o->dwOpenMode & QNV5_RDONLY)) r = QNV5_EACCESS;
  if (r == QNV5_OK && is_read_only(v)) r = QNV5_EROFS;
  if (r == QNV5_OK && v->fsOp.fOp.pfTruncate == nullptr) r = QNV5_ENOSUPPORT;
  if (r == QNV5_OK) {
    // The type reaches the file's own directory entry through the file; the parent only
    // carries the volume.
    FTE* parent = qnv5_fm_get_probe();
    if (parent == nullptr) {
      r = QNV5_ENOMEM;
    } else {
      parent->wVolId = e->wVolId;
      parent->dwAttribute = 0x10;
      const t_uint32 old_size = e->dwSize;
      r = v->fsOp.fOp.pfTruncate(parent, e, static_cast<t_uint32>(dwSize));
      if (r >= 0 && static_cast<t_uint32>(dwSize) < old_size) qnv5_fm_invalidate_cluster_cache(e->dwIdx);
      if (r >= 0) r = QNV5_OK;
      qnv5_fm_put_probe(parent);
    }
  }
  return unlock_if(QNV5_TRUE, r);
}

// ---- Unlink and rename ----

t_int32 qnv5_fm_unlink(t_DIR* pDir, const t_char* psPath) {
  // A symbolic link is not followed: the link itself is deleted.
  return change_file(pDir, psPath, [](const Start& s, PathScratch& ps) -> t_int32 {
    if (is_dir(ps.child)) return QNV5_EISDIR;
    if (in_use(ps.child) != nullptr) return QNV5_EBUSY;
    if (s.vol->fsOp.fOp.pfUnlink == nullptr) return QNV5_ENOSUPPORT;
    return s.vol->fsOp.fOp.pfUnlink(ps.parent, ps.child);
  });
}

namespace {

// One side of a rename: its handle or its drive. -12, -21; -13 or -11 for the drive.
t_int32 rename_side(t_DIR* pDir, const t_char* psPath, Start* pSide) {
  if (pDir == nullptr) {
    const t_int32 id = qnv5_vm_get_volume_id(psPath);
    if (id == QNV5_ENOENT) return QNV5_EFAULT;
    if (id < 0) return id;
    pSide->vol = qnv5_vm_get_volume_entry(static_cast<t_uint32>(id));
    return QNV5_OK;
  }
  if (!fd_in_range(pDir->fd)) return QNV5_EBADF;
  const t_int32 r = _fm_get_FTE_from_OFTE(&pSide->dir, &pSide->dir_ofte, pDir->fd);
  if (r < 0) return r;
  pSide->vol = volume_of(pSide->dir);
  return QNV5_OK;
}

t_int32 rename_locked(const Start& from, const t_char* psOld, const Start& to, const t_char* psNew) {
  t_volume_table_entry* v = from.vol;
  if (!is_mounted(v)) return QNV5_EFAULT;
  if (is_read_only(v)) return QNV5_EROFS;
  if (is_ioctl(v)) return QNV5_EACCESS;
  PathScratch old_ps;
  if (!old_ps.ok()) return QNV5_ENOMEM;
  PathScratch new_ps;
  if (!new_ps.ok()) return QNV5_ENOMEM;
  t_int32 r = split(from, psOld, &old_ps);
  if (r < 0) return r;
  r = split(to, psNew, &new_ps);
  if (r < 0) return r;
  if (old_ps.count == 0 || new_ps.count == 0) return QNV5_EFAULT;
  qnv5_vm_trans_hashpath(old_ps.list, &old_ps.count, &old_ps.hashed, QNV5_FALSE);
  qnv5_vm_trans_hashpath(new_ps.list, &new_ps.count, &new_ps.hashed, QNV5_FALSE);

  if (walk_to_parent(from, &old_ps, false, false, 0) < 0) return QNV5_ENOENT;
  r = lookup_last(from, &old_ps, enuLOOK_ALL);
  if (r < 0) return r == QNV5_ENOENT ? QNV5_ENOENT : r;
  FTE* old_child = old_ps.child;
  if (in_use(old_child) != nullptr) return QNV5_EBUSY;
  const bool moving_dir = is_dir(old_child);

  r = walk_to_parent(to, &new_ps, true, moving_dir, old_child->dwMe);
  if (r < 0) return r;
  const t_char* new_name = new_ps.list[new_ps.count - 1];
  r = lookup_last(to, &new_ps, enuLOOK_ALL);
  FTE* new_child = new_ps.child;
  if (r == QNV5_OK) {
    if (moving_dir && !is_dir(new_child)) return QNV5_EISDIR;
    if (!moving_dir && is_dir(new_child)) return QNV5_ENOTDIR;
    if (in_use(new_child) != nullptr) return QNV5_EBUSY;
  } else if (r != QNV5_ENOENT) {
    return r;
  }
  const bool replaced_dir = r == QNV5_OK && is_dir(new_child);
  if (v->fsOp.fOp.pfRename == nullptr) return QNV5_ENOSUPPORT;
  r = v->fsOp.fOp.pfRename(old_ps.parent, old_child, new_ps.parent, new_child, new_name);
  if (r < 0) return r;
  // A directory that moved or was replaced is no longer where the path cache has it.
  if (moving_dir) qnv5_pcm_remove_path(old_child);
  if (replaced_dir) qnv5_pcm_remove_path(new_child);
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_fm_rename(t_DIR* pDir1, const t_char* psOld, t_DIR* pDir2, const t_char* psNew) {
  if (psOld == nullptr || psNew == nullptr) return QNV5_EINVALID;
  Start from, to;
  t_int32 r = rename_side(pDir1, psOld, &from);
  if (r < 0) return r;
  r = rename_side(pDir2, psNew, &to);
  if (r < 0) return r;
  if (from.vol != to.vol) return QNV5_EXDEV;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  from.locked = true;
  r = rename_locked(from, psOld, to, psNew);
  return finish(&from, r);
}

// ---- Status and access ----

namespace {

// Walks a query path to its object, left in ps->child (the start itself for 0 components).
t_int32 query_object(const Start& s, const t_char* psPath, PathScratch* ps, t_int32 dwWalkFailure,
                     t_int32 dwLookupFailure) {
  if (!is_mounted(s.vol) || is_ioctl(s.vol)) return QNV5_EACCESS;
  if (!ps->ok()) return QNV5_ENOMEM;
  t_int32 r = split(s, psPath, ps);
  if (r < 0) return r;
  if (r == 0) {
    qnv5_fm_copy_entry(ps->child, s.dir != nullptr ? s.dir : s.vol->pstRoot);
    return QNV5_OK;
  }
  translate_for_query(ps);
  if (walk_to_parent(s, ps, false, false, 0) < 0) return dwWalkFailure;
  r = lookup_last(s, ps, enuLOOK_ALL | enuLOOK_TRUNCATE);
  if (r >= 0) r = follow_link(s.vol, ps, enuLOOK_ALL | enuLOOK_TRUNCATE, translate_for_query);
  if (r < 0) return dwLookupFailure != 0 ? dwLookupFailure : r;
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_fm_stat(t_DIR* pDir, const t_char* psPath, t_stat* pStat, t_boolean bSet) {
  if (psPath == nullptr || pStat == nullptr) return QNV5_EINVALID;
  Start s;
  t_int32 r = begin(pDir, psPath, QNV5_EACCESS, QNV5_EINVALIDPATH, true, &s);
  if (r < 0) return r;
  {  // the scratch ends before the lock goes (see PathScratch)
    PathScratch ps;
    r = query_object(s, psPath, &ps, QNV5_ENOENT, 0);
    if (r == QNV5_OK) {
      t_volume_table_entry* v = s.vol;
      FTE* child = ps.child;
      r = v->fsOp.fOp.pfStat != nullptr ? v->fsOp.fOp.pfStat(child, pStat, bSet) : QNV5_ENOSUPPORT;
      if (r >= 0 && bSet) take_status(in_use(child), child, false);
      if (r >= 0) r = QNV5_OK;
    }
  }
  return finish(&s, r);
}

t_int32 qnv5_fm_fstat(t_int32 dwFd, t_stat* pStat, t_boolean bSet) {
  if (!fd_in_range(dwFd)) return QNV5_EBADF;
  if (pStat == nullptr) return QNV5_EINVALID;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  FTE* e = nullptr;
  OFTE* o = nullptr;
  t_int32 r = _fm_get_FTE_from_OFTE(&e, &o, dwFd);
  if (r == QNV5_OK) {
    t_volume_table_entry* v = volume_of(e);
    FTE* copy = qnv5_fm_get_probe();
    if (copy == nullptr) {
      r = QNV5_ENOMEM;
    } else {
      qnv5_fm_copy_entry(copy, e);
      r = v->fsOp.fOp.pfStat != nullptr ? v->fsOp.fOp.pfStat(copy, pStat, bSet) : QNV5_ENOSUPPORT;
      if (r >= 0 && bSet) take_status(e, copy, true);
      if (r >= 0) r = QNV5_OK;
      qnv5_fm_put_probe(copy);
    }
  }
  return unlock_if(QNV5_TRUE, r);
}

t_int32 qnv5_fm_access(t_DIR* pDir, const t_char* psPath, t_uint32 dwMode) {
  Start s;
  t_int32 r = begin(pDir, psPath, QNV5_EACCESS, QNV5_EINVALIDPATH, true, &s);
  if (r < 0) return r;
  {  // the scratch ends before the lock goes (see PathScratch)
    PathScratch ps;
    r = query_object(s, psPath, &ps, QNV5_ENOTDIR, QNV5_ENOENT);
    if (r == QNV5_OK && dwMode != F_OK) {
      const auto pfAccess = s.vol->fsOp.fOp.pfAccess;
      r = pfAccess != nullptr ? pfAccess(ps.child, dwMode) : QNV5_ENOSUPPORT;
      if (r >= 0) r = QNV5_OK;
    }
  }
  return finish(&s, r);
}

t_int32 qnv5_fm_fast_seek(t_int32 dwFd, t_uint32 dwFlag, t_fast_seek_config* pConfig) {
  if (!(dwFlag & QNV5_FAST_SEEK_MASK)) return QNV5_EINVALID;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  FTE* e = nullptr;
  OFTE* o = nullptr;
  t_int32 r = fd_in_range(dwFd) ? file_descriptor(dwFd, &e, &o, QNV5_EISDIR) : QNV5_EBADF;
  if (r == QNV5_OK) {
    const auto pfFastSeek = volume_of(e)->fsOp.fOp.pfFastSeek;
    r = pfFastSeek != nullptr ? pfFastSeek(e, dwFlag, pConfig) : QNV5_ENOSUPPORT;
  }
  return unlock_if(QNV5_TRUE, r);
}
