// The file manager's directory operations: opening and listing directories (with their
// status, or deleting as they go), emptying, rewinding and closing them, making and removing
// them, and preparing a directory's compaction.
//
// A hashed directory is listed as one directory: the listing runs through its subdirectories
// 0 to N - 1 in turn, hiding them and their dot entries, so the caller sees only the files.
// The handle moves along: its descriptor is replaced by one on the next subdirectory.

#include "QNV5/FAL/qnv5_fm_op.h"
#include "QNV5/FAL/qnv5_pcm.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"

using namespace qnv5fm;

namespace {

constexpr t_uint32 kDirOpenMode = QNV5_RDONLY;
constexpr t_uint32 kUnlinkForbiddenMask = 0x38;  // volume label, directory, archive

// Directory calls name a hashed directory "$name$N$": the walk goes to "name", and N is kept.
t_int32 translate_dir(PathScratch* ps) {
  qnv5_vm_trans_hashpath(ps->list, &ps->count, &ps->hashed, QNV5_TRUE);
  if (!ps->hashed) return 0;
  const t_int32 n = qnv5_wtoi(ps->list[ps->count - 1]);
  --ps->count;
  return n;
}

t_int32 walk(const Start& s, PathScratch* ps) {
  const t_int32 r = _symlink_path_resolve(s.dir, s.dir_ofte, s.vol, ps->buffer, ps->list, ps->count, ps->parent,
                                          QNV5_FALSE, 0);
  if (r < 0) return QNV5_ENOENT;
  ps->count = r;
  return r;
}

t_int32 lookup_last(const Start& s, PathScratch* ps, t_uint32 dwFlags) {
  qnv5_fm_set_probe_name(ps->child, ps->parent->wVolId, ps->list[ps->count - 1]);
  return lookup(s.vol, ps->parent, ps->child, dwFlags);
}

// The directory descriptor behind a handle, checked: valid directory (-12), not ejected (-21).
t_int32 dir_descriptor(t_int32 dwFd, FTE** ppFTE, OFTE** ppOFTE) {
  OFTE* o = &stOpenFileTable[dwFd];
  if (!(o->dwFlag & enuOFILE_VALID) || !(o->dwFlag & enuOFILE_DIR) || (o->dwFlag & enuOFILE_FILE)) {
    return QNV5_EBADF;
  }
  if (o->dwFlag & enuOFILE_EJECTED) return QNV5_EEJECT;
  *ppOFTE = o;
  *ppFTE = qnv5_fm_get_file_table_entry(o->dwFileId);
  return QNV5_OK;
}

bool handle_in_range(const t_DIR* pDir) { return pDir != nullptr && fd_in_range(pDir->fd); }

// Opens a directory the caller has found (in a probe) into a descriptor.
t_int32 open_dir_descriptor(t_volume_table_entry* v, FTE* pDir, t_int32 dwHashCount, t_int32 dwHashIndex) {
  const t_int32 fd = open_descriptor(v, pDir, enuOPEN_DIR, 0, kDirOpenMode, enuOFILE_DIR, enuFILE_DIR);
  if (fd < 0) return fd;
  stOpenFileTable[fd].dwHashDirCnt = dwHashCount;
  stOpenFileTable[fd].dwHashIndex = dwHashIndex;
  return fd;
}

// Moves a hashed directory's handle into its subdirectory k (found in pSub): the old
// descriptor is closed and the handle gets one on the subdirectory, at its start. When no
// descriptor can be had the handle is left free (fd -1).
t_int32 enter_subdir(t_DIR* pDir, t_volume_table_entry* v, FTE* pSub, t_int32 k) {
  OFTE& old = stOpenFileTable[pDir->fd];
  const t_int32 n = old.dwHashDirCnt;
  close_descriptor(v, pDir->fd);
  const t_int32 fd = open_dir_descriptor(v, pSub, n, k + 1);
  pDir->fd = fd >= 0 ? fd : -1;
  return fd >= 0 ? QNV5_OK : fd;
}

// The first existing subdirectory from k on, found in pSub: its number, or -15.
t_int32 find_subdir(t_volume_table_entry* v, const FTE* e, const OFTE* o, t_int32 k, FTE* pSub) {
  FTE* hashed = qnv5_fm_get_probe();
  if (hashed == nullptr) return QNV5_ENOMEM;
  t_int32 r = qnv5_fm_hash_dir_of(v, e, o, hashed);
  if (r == QNV5_OK) {
    r = QNV5_ENOENT;
    for (; k < o->dwHashDirCnt; ++k) {
      if (qnv5_fm_hash_subdir(v, hashed, k, pSub, QNV5_FALSE) == QNV5_OK) {
        pSub->wPathCmptCnt = static_cast<t_uint16>(hashed->wPathCmptCnt + 1);
        pSub->wPathLength = static_cast<t_uint16>(hashed->wPathLength + pSub->sName.length_oem);
        r = k;
        break;
      }
    }
  }
  qnv5_fm_put_probe(hashed);
  return r;
}

// Moves the handle to the first existing subdirectory from k on: 0, -15 at the end.
t_int32 move_on(t_DIR* pDir, t_volume_table_entry* v, t_int32 k) {
  FTE* sub = qnv5_fm_get_probe();
  if (sub == nullptr) return QNV5_ENOMEM;
  const OFTE& o = stOpenFileTable[pDir->fd];
  t_int32 r = find_subdir(v, qnv5_fm_get_file_table_entry(o.dwFileId), &o, k, sub);
  if (r >= 0) r = enter_subdir(pDir, v, sub, r);
  qnv5_fm_put_probe(sub);
  return r;
}

bool is_dot_entry(const t_dirent& d) {
  return d.d_name[0] == u'.' && (d.d_name[1] == 0 || (d.d_name[1] == u'.' && d.d_name[2] == 0));
}

// One listing step, with or without the status: the entry, -15 at the end.
t_int32 list_next(t_DIR* pDir, t_stat* pStat, OFTE** ppLast, t_uint32* pdwAdvance) {
  for (;;) {
    FTE* e = nullptr;
    OFTE* o = nullptr;
    t_int32 r = dir_descriptor(pDir->fd, &e, &o);
    if (r < 0) return r;
    t_volume_table_entry* v = volume_of(e);
    if (!is_mounted(v)) return QNV5_EFAULT;
    const t_filesystem_dir_operations& d = v->fsOp.dOp;
    if (pStat != nullptr) {
      r = d.pfReaddir_stat != nullptr ? d.pfReaddir_stat(e, o->dwRwOffset, &pDir->dent, pStat) : QNV5_ENOSUPPORT;
    } else {
      r = d.pfReaddir != nullptr ? d.pfReaddir(e, o->dwRwOffset, &pDir->dent) : QNV5_ENOSUPPORT;
    }
    *ppLast = o;
    *pdwAdvance = 0;
    if (r >= 0) {
      *pdwAdvance = static_cast<t_uint32>(r);
      o->dwRwOffset += static_cast<t_uint32>(r);
      r = QNV5_OK;
    }
    if (o->dwHashDirCnt == 0) return r;
    if (r == QNV5_OK && is_dot_entry(pDir->dent)) continue;
    // Inside a subdirectory its entries are the listing's; its end, or any entry of the
    // hashed directory itself (one of the subdirectories), moves the listing on.
    if (r != QNV5_ENOENT && (o->dwHashIndex >= 1 || r != QNV5_OK)) return r;
    r = move_on(pDir, v, o->dwHashIndex);
    if (r < 0) return r;
  }
}

t_int32 listing(t_DIR* pDir, t_stat* pStat) {
  if (!handle_in_range(pDir)) return QNV5_EBADF;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  OFTE* last = nullptr;
  t_uint32 advance = 0;
  const t_int32 r = list_next(pDir, pStat, &last, &advance);
  if (qnv5_sm_unlock() != QNV5_OK) {
    if (last != nullptr) last->dwRwOffset -= advance;
    return QNV5_EPANIC;
  }
  return r;
}

}  // namespace

// ---- Open and close ----

t_int32 qnv5_fm_opendir(t_DIR* pDir, const t_char* psPath) {
  t_uint32 files = 0, descriptors = 0;
  qnv5_fm_get_free_count(&files, &descriptors);
  if (descriptors == 0) return QNV5_ENFILE;
  Start s;
  t_int32 r = begin(pDir, psPath, QNV5_EACCESS, 0, true, &s);
  if (r < 0) return r;
  {  // the scratch ends before the lock goes (see PathScratch)
    PathScratch ps;
    t_int32 n = 0;
    if (!is_mounted(s.vol) || is_ioctl(s.vol)) {
      r = QNV5_EACCESS;
    } else if (!ps.ok()) {
      r = QNV5_ENOMEM;
    } else {
      r = split(s, psPath, &ps, 0);
    }
    if (r >= 0) {
      n = translate_dir(&ps);
      r = walk(s, &ps);
    }
    FTE* dir = ps.parent;
    if (r > 0) {
      r = lookup_last(s, &ps, enuLOOK_ALL);
      t_int32 link = 0;
      if (r >= 0) link = follow_link(s.vol, &ps, enuLOOK_DIR_ONLY | enuLOOK_TRUNCATE, translate_dir, &n);
      if (link < 0) r = link;
      if (r >= 0 && !is_dir(ps.child)) r = QNV5_ENOTDIR;
      if (r >= 0) {
        ps.child->wPathCmptCnt = static_cast<t_uint16>(ps.parent->wPathCmptCnt + 1);
        ps.child->wPathLength = static_cast<t_uint16>(ps.parent->wPathLength + ps.child->sName.length_oem);
      }
      dir = ps.child;
    }
    if (r >= 0) r = open_dir_descriptor(s.vol, dir, n, 0);
  }
  const t_int32 released = finish(&s, r);
  if (r >= 0 && released < 0) {
    close_descriptor(s.vol, r);
    return QNV5_EPANIC;
  }
  return released;
}

t_int32 qnv5_fm_closedir(t_int32 dwFd) {
  if (!fd_in_range(dwFd)) return QNV5_EBADF;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_ENOMEM;
  const OFTE& o = stOpenFileTable[dwFd];
  const bool dir = (o.dwFlag & enuOFILE_VALID) && (o.dwFlag & enuOFILE_DIR) && !(o.dwFlag & enuOFILE_FILE);
  const t_int32 r = dir ? close_checked(dwFd, false) : QNV5_EBADF;
  qnv5_sm_unlock();
  return r;
}

// ---- Listing ----

t_int32 qnv5_fm_readdir(t_DIR* pDir) { return listing(pDir, nullptr); }

t_int32 qnv5_fm_readdir_stat(t_DIR* pDir, t_stat* pStat) {
  if (pStat == nullptr) return QNV5_EBADF;
  return listing(pDir, pStat);
}

t_int32 qnv5_fm_readdir_unlink(t_DIR* pDir, t_uint32 dwProtectMask) {
  if (dwProtectMask & kUnlinkForbiddenMask) return QNV5_EINVALID;
  if (!handle_in_range(pDir)) return QNV5_EBADF;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  FTE* e = nullptr;
  OFTE* o = nullptr;
  t_uint32 advance = 0;
  t_int32 r = dir_descriptor(pDir->fd, &e, &o);
  t_volume_table_entry* v = r == QNV5_OK ? volume_of(e) : nullptr;
  if (r == QNV5_OK && !is_mounted(v)) r = QNV5_EFAULT;
  if (r == QNV5_OK && is_read_only(v)) r = QNV5_EROFS;
  if (r == QNV5_OK) {
    FTE* child = qnv5_fm_get_probe();
    if (child == nullptr) {
      r = QNV5_ENOMEM;
    } else {
      const auto pfReaddirUnlink = v->fsOp.dOp.pfReaddirUnlink;
      r = pfReaddirUnlink != nullptr ? pfReaddirUnlink(e, o->dwRwOffset, &pDir->dent, child) : QNV5_ENOSUPPORT;
      if (r >= 0) {
        advance = static_cast<t_uint32>(r);
        o->dwRwOffset += advance;
        if (qnv5_fm_find_ofile(child)) {
          r = QNV5_EBUSY;
        } else if (child->dwAttribute & dwProtectMask) {
          r = QNV5_EACCESS;
        } else if (v->fsOp.fOp.pfUnlink == nullptr) {
          r = QNV5_ENOSUPPORT;
        } else {
          r = v->fsOp.fOp.pfUnlink(e, child);
          if (r > 0) r = QNV5_OK;
        }
      }
      qnv5_fm_put_probe(child);
    }
  }
  if (qnv5_sm_unlock() != QNV5_OK) {
    if (o != nullptr) o->dwRwOffset -= advance;
    return QNV5_EPANIC;
  }
  return r;
}

// ---- Emptying and rewinding ----

t_int32 qnv5_fm_cleandir(t_DIR* pDir) {
  if (!handle_in_range(pDir)) return QNV5_EBADF;
  const OFTE& held = stOpenFileTable[pDir->fd];
  if ((held.dwFlag & enuOFILE_VALID) && qnv5_fm_find_ofile_in(qnv5_fm_get_file_table_entry(held.dwFileId))) {
    return QNV5_EBUSY;
  }
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  FTE* e = nullptr;
  OFTE* o = nullptr;
  t_int32 r = dir_descriptor(pDir->fd, &e, &o);
  t_volume_table_entry* v = r == QNV5_OK ? volume_of(e) : nullptr;
  if (r == QNV5_OK && !is_mounted(v)) r = QNV5_EFAULT;
  if (r == QNV5_OK && is_read_only(v)) r = QNV5_EROFS;
  const auto pfCleandir = v != nullptr ? v->fsOp.dOp.pfCleandir : nullptr;
  if (r == QNV5_OK && pfCleandir == nullptr) r = QNV5_ENOSUPPORT;
  if (r == QNV5_OK && o->dwHashDirCnt == 0) {
    r = pfCleandir(e);
    if (r >= 0) {
      o->dwRwOffset = 0;
      r = QNV5_OK;
    }
  } else if (r == QNV5_OK) {
    // Every file of the hashed directory goes; its subdirectories stay.
    FTE* sub = qnv5_fm_get_probe();
    if (sub == nullptr) r = QNV5_ENOMEM;
    for (t_int32 k = 0; r == QNV5_OK && k < o->dwHashDirCnt; ++k) {
      const OFTE& now = stOpenFileTable[pDir->fd];
      if (find_subdir(v, qnv5_fm_get_file_table_entry(now.dwFileId), &now, k, sub) != k) continue;
      const t_int32 entered = enter_subdir(pDir, v, sub, k);
      if (entered < 0) {
        r = entered == QNV5_ENFILE ? QNV5_ENFILE : QNV5_ENOENT;
        break;
      }
      OFTE& in = stOpenFileTable[pDir->fd];
      FTE* dir = qnv5_fm_get_file_table_entry(in.dwFileId);
      if (qnv5_fm_find_ofile_in(dir)) {
        r = QNV5_EBUSY;
        break;
      }
      r = pfCleandir(dir);
      if (r >= 0) {
        in.dwRwOffset = 0;
        r = QNV5_OK;
      }
    }
    qnv5_fm_put_probe(sub);
  }
  return qnv5_unlock_after(QNV5_TRUE, r);
}

t_int32 qnv5_fm_rewinddir(t_DIR* pDir) {
  if (!handle_in_range(pDir)) return QNV5_EBADF;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  FTE* e = nullptr;
  OFTE* o = nullptr;
  t_int32 r = dir_descriptor(pDir->fd, &e, &o);
  if (r == QNV5_OK) {
    o->dwRwOffset = 0;
    if (o->dwHashIndex >= 1) {
      r = move_on(pDir, volume_of(e), 0);
      if (r == QNV5_ENFILE) r = QNV5_EBADF;
    }
  }
  if (qnv5_sm_unlock() != QNV5_OK && r == QNV5_OK) r = QNV5_EPANIC;
  return r;
}

// ---- Making and removing ----

namespace {

// The volume checks of make and remove: not mounted -13, ioctl mode -16, read-only -24.
t_int32 writable_volume(const t_volume_table_entry* v) {
  if (!is_mounted(v)) return QNV5_EFAULT;
  if (is_ioctl(v)) return QNV5_EACCESS;
  if (is_read_only(v)) return QNV5_EROFS;
  return QNV5_OK;
}

// What make and remove share: on a volume that may change, the walk of a directory path to
// the parent of its last component. 0, or a code (-15 for a failed walk); *pdwHashCount is N of
// a hashed name, else 0.
t_int32 walk_to_dir_parent(const Start& s, const t_char* psPath, PathScratch* ps, t_int32* pdwHashCount) {
  t_int32 r = writable_volume(s.vol);
  if (r < 0) return r;
  if (!ps->ok()) return QNV5_ENOMEM;
  r = split(s, psPath, ps, 0);
  if (r <= 0) return r == 0 ? QNV5_EFAULT : r;
  *pdwHashCount = translate_dir(ps);
  return walk(s, ps) < 0 ? QNV5_ENOENT : QNV5_OK;
}

t_int32 make_locked(const Start& s, const t_char* psPath, t_uint32 dwMode) {
  PathScratch ps;
  t_int32 n = 0;
  t_int32 r = walk_to_dir_parent(s, psPath, &ps, &n);
  if (r < 0) return r;
  r = lookup_last(s, &ps, enuLOOK_ALL);
  if (r == QNV5_OK) return QNV5_EEXIST;
  if (r != QNV5_ENOENT) return r;
  const auto pfMkdir = s.vol->fsOp.dOp.pfMkdir;
  if (pfMkdir == nullptr) return QNV5_ENOSUPPORT;
  r = pfMkdir(ps.parent, ps.child, dwMode);
  if (r < 0) return r;
  // A hashed directory gets all its subdirectories at once. Nothing of the new directory
  // needs to match: each lookup only finds the place for the next one.
  FTE* sub = qnv5_fm_get_probe();
  if (sub == nullptr) return QNV5_ENOMEM;
  for (t_int32 k = 0; k < n && r >= 0; ++k) {
    t_char name[4];
    qnv5_itow(k, name);
    qnv5_fm_set_probe_name(sub, ps.child->wVolId, name);
    r = lookup(s.vol, ps.child, sub, enuLOOK_NONE);
    if (r == QNV5_ENOENT) r = pfMkdir(ps.child, sub, QNV5_HASH_SUBDIR_MODE);
  }
  qnv5_fm_put_probe(sub);
  return r < 0 ? r : QNV5_OK;
}

t_int32 remove_locked(const Start& s, const t_char* psPath) {
  PathScratch ps;
  t_int32 n = 0;
  t_int32 r = walk_to_dir_parent(s, psPath, &ps, &n);
  if (r < 0) return r;
  if (lookup_last(s, &ps, enuLOOK_ALL | enuLOOK_TRUNCATE) < 0) return QNV5_ENOENT;
  FTE* dir = ps.child;
  if (!is_dir(dir)) return QNV5_ENOTDIR;
  if (qnv5_fm_find_file(dir, 0) >= 0) return QNV5_EBUSY;
  const auto pfRmdir = s.vol->fsOp.dOp.pfRmdir;
  if (pfRmdir == nullptr) return QNV5_ENOSUPPORT;
  r = QNV5_OK;
  FTE* sub = qnv5_fm_get_probe();
  if (sub == nullptr) return QNV5_ENOMEM;
  for (t_int32 k = 0; k < n; ++k) {
    if (qnv5_fm_hash_subdir(s.vol, dir, k, sub, QNV5_FALSE) != QNV5_OK) continue;
    if (qnv5_fm_find_file(sub, 0) >= 0 || qnv5_fm_find_ofile_in(sub)) {
      r = QNV5_EBUSY;
      continue;
    }
    const t_int32 removed = pfRmdir(dir, sub);
    if (removed < 0) {
      r = removed;
    } else {
      qnv5_pcm_remove_path(sub);
    }
  }
  qnv5_fm_put_probe(sub);
  if (r < 0) return r;
  r = pfRmdir(ps.parent, dir);
  if (r < 0) return r;
  // The directory is gone: the path cache must not find it again.
  qnv5_pcm_remove_path(dir);
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_fm_mkdir(t_DIR* pDir, const t_char* psPath, t_uint32 dwMode) {
  Start s;
  t_int32 r = begin(pDir, psPath, QNV5_EFAULT, QNV5_EFAULT, true, &s);
  if (r < 0) return r;
  return finish(&s, make_locked(s, psPath, dwMode));
}

t_int32 qnv5_fm_rmdir(t_DIR* pDir, const t_char* psPath) {
  Start s;
  t_int32 r = begin(pDir, psPath, QNV5_EFAULT, QNV5_EFAULT, true, &s);
  if (r < 0) return r;
  return finish(&s, remove_locked(s, psPath));
}

// ---- Compaction ----

namespace {

// The directory a compaction path names, and its parent: -22 for a file, -19 for the root.
t_int32 _dc_get_fte(const t_char* psPath, t_volume_table_entry* v, PathScratch* ps, t_uint32 dwFlags) {
  Start s;
  s.vol = v;
  t_int32 r = split(s, psPath, ps);
  if (r < 0) return r;
  if (r == 0) return QNV5_EISDIR;
  translate_dir(ps);
  if (walk(s, ps) < 0) return QNV5_ENOENT;
  r = lookup_last(s, ps, dwFlags);
  if (r >= 0) r = follow_link(s.vol, ps, dwFlags, translate_dir);
  if (r < 0) return r;
  return is_dir(ps->child) ? QNV5_OK : QNV5_ENOTDIR;
}

t_int32 _dc_check_volume_for_compaction(const t_volume_table_entry* v) {
  if (!is_mounted(v) || is_ioctl(v)) return QNV5_EACCESS;
  if (is_read_only(v)) return QNV5_EROFS;
  return QNV5_OK;
}

t_int32 compaction(const t_char* psPath, t_uint32 dwCommand) {
  if (psPath == nullptr) return QNV5_EINVALID;
  const bool compact = dwCommand == QNV5_FSCTL_COMPACT_DIRECTORY;
  const t_int32 id = qnv5_vm_get_volume_id(psPath);
  if (id < 0) return compact ? QNV5_EINVALID : QNV5_EFAULT;
  t_volume_table_entry* v = qnv5_vm_get_volume_entry(static_cast<t_uint32>(id));
  if (compact) {
    const t_int32 r = _dc_check_volume_for_compaction(v);
    if (r < 0) return r;
  }
  PathScratch ps;
  if (!ps.ok()) return QNV5_ENOMEM;
  t_int32 r = _dc_get_fte(psPath, v, &ps, enuLOOK_ALL);
  if (r == QNV5_EISDIR && compact) return QNV5_ENOSUPPORT;
  if (r < 0) return r;
  if (compact && qnv5_fm_find_ofile_in(ps.child)) return QNV5_EBUSY;
  if (v->fsOp.vOp.pfFSCtl == nullptr) return QNV5_ENOSUPPORT;
  t_fsctl_fill_parent pair = {ps.parent, ps.child};
  return v->fsOp.vOp.pfFSCtl(v, dwCommand, &pair);
}

}  // namespace

t_int32 qnv5_fm_compactdir(const t_char* psPath) { return compaction(psPath, QNV5_FSCTL_COMPACT_DIRECTORY); }

t_int32 qnv5_fm_check_compactdir(const t_char* psPath) { return compaction(psPath, QNV5_FSCTL_CHECK_COMPACTDIR); }
