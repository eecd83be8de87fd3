// FAT files: walking a file's chain with its walk cache, the positional read and write that
// files, directories, listings and the metadata log use, opening, reading, closing, syncing,
// the status and access checks of a file, and the stand-alone parent entry through which a
// file's own directory entry is reached. Writing with allocation and truncation live in
// qnv5_kfat_write.cpp.
//
// A file's walk cache (dwCacheCluster, dwCacheOffset) remembers one cluster of its chain and
// the file offset where that cluster starts; every walk starts there when the wanted offset is
// at or after it, so sequential access never starts over at the first cluster. Whole sectors
// move in runs as long as the clusters are consecutive; partial sectors go through the block
// cache.

#include <cstring>

#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

namespace {

constexpr t_uint32 kHw = QNV5_HW_SECTOR_SIZE;

bool is_dir(const FTE* p) { return (p->dwAttribute & enuFAT_ATTR_DIR) || (p->dwFlags & enuFILE_DIR); }

struct WalkState {
  t_uint32 cluster, offset, current;
};
WalkState save(const FTE* p) { return {p->u.kfat.dwCacheCluster, p->u.kfat.dwCacheOffset, p->u.kfat.dwCluster}; }
void restore(FTE* p, const WalkState& s) {
  p->u.kfat.dwCacheCluster = s.cluster;
  p->u.kfat.dwCacheOffset = s.offset;
  p->u.kfat.dwCluster = s.current;
}

// Puts the walk cache on the cluster that holds `offset`. A walk that cannot go on from the
// cache starts again at the nearest cluster the file's fast-seek table knows, else at the first.
t_int32 seek_cluster(t_vol* pVol, FTE* pFTE, t_uint32 offset, t_uint32* pdwCluster) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_kfat_file_table_entry& f = pFTE->u.kfat;
  const t_uint32 target = offset & ~k.dwClusterSizeMask;
  if (f.dwCacheOffset == 0 || target < f.dwCacheOffset || f.dwCacheCluster == 0) {
    qnv5_fs_kfat_fast_seek_get_cache(pVol, pFTE, target, &f.dwCacheCluster, &f.dwCacheOffset);
    f.dwCluster = f.dwCacheCluster;
  }
  while (f.dwCacheOffset < target) {
    const t_int32 r = qnv5_fs_kfat_forward_cluster(pVol, pFTE, nullptr);
    if (r < 0) return r;
  }
  if (!qnv5_fs_kfat_is_cluster(&k, f.dwCacheCluster)) {
    return f.dwCacheCluster >= qnv5_fs_kfat_reserved_value(&k) || f.dwCacheCluster == 0 ? QNV5_EEOC : QNV5_EFAT;
  }
  *pdwCluster = f.dwCacheCluster;
  return QNV5_OK;
}

t_uint32 read_flags(const FTE* pFTE, t_uint32 sectors) {
  t_uint32 flags = 0;
  if (sectors > qnv5_direct_io_sector || (pFTE->dwFlags & enuFILE_DIRECTIO)) {
    flags |= enuBCACHE_DIRECTIO | enuBCACHE_NOCACHE;
  }
  if (is_dir(pFTE)) flags |= enuBCACHE_NOREADAHEAD;
  return flags;
}

// Part of one sector, through the block cache.
t_int32 read_partial(t_uint16 dev, t_uint32 sector, t_uint32 at, t_uint8* buf, t_uint32 n) {
  t_bcache_entry* e = qnv5_bcm_get_sector(dev, sector, enuBCACHE_READ);
  if (e == nullptr) return QNV5_EIO;
  std::memcpy(buf, e->pBuff + at, n);
  qnv5_bcm_put_sector(e, enuBCACHE_NOWRITE, nullptr);
  return QNV5_OK;
}

// `last`: the write's last, partial sector, whose read is tried a second time when the first
// failed in a way that may pass (a data error the card reported), before the write fails.
t_int32 write_partial(t_uint16 dev, t_uint32 sector, t_uint32 at, const t_uint8* buf, t_uint32 n,
                      t_uint32 flags, FTE* pFTE, bool last = false) {
  t_bcache_entry* e = qnv5_bcm_get_sector(dev, sector, enuBCACHE_READ);
  if (e == nullptr && last && qnv5_bcm_get_error() == QNV5_EIO_SOFT) e = qnv5_bcm_get_sector(dev, sector, enuBCACHE_READ);
  if (e == nullptr) return QNV5_EIO;
  std::memcpy(e->pBuff + at, buf, n);
  // A sector written through at once needs no place on the file's list; were its write to fail
  // it would stay dirty there after a scratch entry (a directory's parent) is gone.
  qnv5_bcm_set_dirty(e, (flags & (enuBCACHE_BACK | enuBCACHE_NOWRITE)) ? pFTE : nullptr);
  const t_int32 r = qnv5_bcm_put_sector(e, flags, pFTE);
  return r < 0 ? QNV5_EIO : QNV5_OK;
}

// The FAT12/16 root directory: a linear run of sectors behind the FATs.
t_int32 fixed_root_transfer(t_vol* pVol, FTE* pFTE, t_uint32 offset, t_uint8* buf, t_uint32 length,
                            bool writing, t_uint32 flags) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 first = qnv5_fs_kfat_hw_sector(&k, k.dwFirstRootSector);
  t_uint32 done = 0;
  while (done < length) {
    const t_uint32 at = offset + done;
    const t_uint32 in_sector = at % kHw;
    const t_uint32 left = length - done;
    t_int32 r;
    if (in_sector != 0 || left < kHw) {
      const t_uint32 n = kHw - in_sector < left ? kHw - in_sector : left;
      r = writing ? write_partial(dev_of(pVol), first + at / kHw, in_sector, buf + done, n, flags, pFTE)
                  : read_partial(dev_of(pVol), first + at / kHw, in_sector, buf + done, n);
      if (r < 0) return r;
      done += n;
      continue;
    }
    const t_uint32 sectors = left / kHw;
    r = writing ? qnv5_bcm_write_sector(dev_of(pVol), first + at / kHw, sectors, buf + done, flags, pFTE)
                : qnv5_bcm_read_sector(dev_of(pVol), first + at / kHw, sectors, buf + done, enuBCACHE_NOREADAHEAD);
    if (r != static_cast<t_int32>(sectors)) return r < 0 ? r : QNV5_EIO;
    done += sectors * kHw;
  }
  return static_cast<t_int32>(length);
}

// Both positional engines: partial sectors through the cache, whole sectors in runs of
// consecutive clusters.
t_int32 transfer(t_vol* pVol, FTE* pFTE, t_uint32 offset, t_uint8* buf, t_uint32 length, bool writing,
                 t_uint32 flags) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint16 dev = dev_of(pVol);
  const t_uint32 hw_per_cluster = k.dwClusterSize << k.dwHW_SectorCountBits;
  t_uint32 done = 0, body = 0;
  while (done < length) {
    const t_uint32 at = offset + done;
    t_uint32 cluster;
    t_int32 r = seek_cluster(pVol, pFTE, at, &cluster);
    if (r < 0) return done > 0 && r == QNV5_EEOC ? QNV5_EPANIC : r;
    const t_uint32 in_cluster = at & k.dwClusterSizeMask;
    const t_uint32 sector = qnv5_fs_kfat_cluster_to_hw_sector(&k, cluster) + in_cluster / kHw;
    const t_uint32 in_sector = at % kHw;
    const t_uint32 left = length - done;
    if (in_sector != 0 || left < kHw) {
      const t_uint32 n = kHw - in_sector < left ? kHw - in_sector : left;
      r = writing ? write_partial(dev, sector, in_sector, buf + done, n, flags, pFTE, in_sector == 0)
                  : read_partial(dev, sector, in_sector, buf + done, n);
      if (r < 0) return r;
      done += n;
      continue;
    }
    const t_uint32 wanted = left / kHw;
    // Whether the cache is bypassed depends on the whole sectors asked, not on what is left of
    // them after the first run.
    if (body == 0) body = wanted;
    const WalkState before = save(pFTE);
    t_uint32 run = 0;
    r = qnv5_fs_kfat_get_clusters(pVol, pFTE, cluster, wanted + in_cluster / kHw, &run);
    if (r < 0) return r;
    t_uint32 n = run * hw_per_cluster - in_cluster / kHw;
    if (n > wanted) n = wanted;
    if (writing) {
      const t_uint32 f = body > qnv5_direct_io_sector ? flags | enuBCACHE_DIRECTIO : flags;
      if (f & enuBCACHE_DIRECTIO) qnv5_bcm_sync_dev(dev, enuBCACHE_FLUSH);
      r = qnv5_bcm_write_sector(dev, sector, n, buf + done, f, pFTE);
    } else {
      const t_uint32 f = read_flags(pFTE, body);
      if (f & enuBCACHE_DIRECTIO) qnv5_bcm_sync_dev(dev, 0);
      r = qnv5_bcm_read_sector(dev, sector, n, buf + done, f);
    }
    if (r != static_cast<t_int32>(n)) {
      restore(pFTE, before);
      return r < 0 && r != QNV5_EIO_SOFT ? r : QNV5_EIO;
    }
    done += n * kHw;
  }
  return static_cast<t_int32>(length);
}

}  // namespace

t_boolean qnv5_fs_kfat_is_fixed_root(const t_vol* pVol, const FTE* pFTE) {
  return pFTE->dwParent == KFAT_ROOT_ID && pVol->stBootRecord.u.kbr.enuFAT_Type != enuKFAT32;
}

namespace {

// Whether the chain from the file's first cluster has `c` at file offset `offset`.
t_int32 chain_has_at(t_vol* pVol, const FTE* pFTE, t_uint32 c, t_uint32 offset) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_uint32 at = pFTE->dwMe;
  for (t_uint32 o = 0; o < offset; o += k.dwClusterSizeByte) {
    if (!qnv5_fs_kfat_is_cluster(&k, at)) return 0;
    const t_int32 r = qnv5_fs_kfat_cache_get(pVol, at, &at);
    if (r < 0) return r;
  }
  return at == c ? 1 : 0;
}

// A chain that runs in a circle would be read round and round up to the file's size. Each
// walk step compares the new cluster with a mark left at the last power-of-two cluster index
// (Brent's cycle finding): on a circle the walk meets the mark again within twice the
// circle's length. The mark can be stale when the chain changed behind it (a truncation and
// a new allocation), so a meeting is confirmed from the first cluster before it counts.
t_int32 check_loop(t_vol* pVol, FTE* pFTE, t_uint32 next, t_uint32 offset) {
  t_kfat_file_table_entry& f = pFTE->u.kfat;
  if (next == f.dwLoopMark && offset != f.dwLoopMarkOffset) {
    const t_int32 r = chain_has_at(pVol, pFTE, f.dwLoopMark, f.dwLoopMarkOffset);
    if (r < 0) return r;
    if (r == 1) return QNV5_EFAT;
    f.dwLoopMark = 0;
  }
  const t_uint32 index = offset >> kbr_of(pVol).dwClusterSizeByteBits;
  if ((index & (index - 1)) == 0) {
    f.dwLoopMark = next;
    f.dwLoopMarkOffset = offset;
  }
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_fs_kfat_forward_cluster(t_vol* pVol, FTE* pFTE, t_uint32* pdwHWSector) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (qnv5_fs_kfat_is_fixed_root(pVol, pFTE)) return QNV5_EFAT;
  t_kfat_file_table_entry& f = pFTE->u.kfat;
  const t_uint32 current = f.dwCacheCluster != 0 ? f.dwCacheCluster : pFTE->dwMe;
  if (current >= qnv5_fs_kfat_reserved_value(&k) || current == 0) return QNV5_EEOC;
  t_uint32 next = 0;
  const t_int32 r = qnv5_fs_kfat_cache_get(pVol, current, &next);
  if (r < 0) return r;
  if (next >= qnv5_fs_kfat_reserved_value(&k)) return QNV5_EEOC;
  if (!qnv5_fs_kfat_is_cluster(&k, next)) return QNV5_EFAT;
  const t_int32 loop = check_loop(pVol, pFTE, next, f.dwCacheOffset + k.dwClusterSizeByte);
  if (loop < 0) return loop;
  f.dwCluster = next;
  f.dwCacheCluster = next;
  f.dwCacheOffset += k.dwClusterSizeByte;
  qnv5_fs_kfat_fast_seek_update(pVol, pFTE, next, f.dwCacheOffset);
  if (pdwHWSector != nullptr) *pdwHWSector = qnv5_fs_kfat_cluster_to_hw_sector(&k, next);
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_get_clusters(t_vol* pVol, FTE* pFTE, t_uint32 dwCluster, t_uint32 dwHWSectors,
                                  t_uint32* pdwCount) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 hw_per_cluster = k.dwClusterSize << k.dwHW_SectorCountBits;
  const t_uint32 needed = (dwHWSectors + hw_per_cluster - 1) / hw_per_cluster;
  t_uint32 count = 1, c = dwCluster;
  while (count < needed) {
    t_uint32 next = 0;
    const t_int32 r = qnv5_fs_kfat_cache_get(pVol, c, &next);
    if (r < 0) return r;
    if (next != c + 1 || !qnv5_fs_kfat_is_cluster(&k, next)) break;
    const t_int32 f = qnv5_fs_kfat_forward_cluster(pVol, pFTE, nullptr);
    if (f < 0) return f;
    c = next;
    ++count;
  }
  *pdwCount = count;
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_get_cluster(t_vol* pVol, FTE* pFTE, t_uint32 dwOffset, t_uint32* pdwCluster) {
  if (qnv5_fs_kfat_is_fixed_root(pVol, pFTE)) {
    *pdwCluster = pFTE->dwMe;
    return QNV5_OK;
  }
  return seek_cluster(pVol, pFTE, dwOffset, pdwCluster);
}

t_int32 qnv5_fs_kfat_file_read(t_vol* pVol, FTE* pFTE, t_uint32 dwOffset, t_uint8* pBuff, t_uint32 dwLength) {
  if (t_uint64{dwOffset} + dwLength > 0xFFFFFFFFu) return QNV5_EACCESS;
  if (dwLength == 0) return 0;
  if (qnv5_fs_kfat_is_fixed_root(pVol, pFTE)) {
    if (t_uint64{dwOffset} + dwLength > t_uint64{kbr_of(pVol).dwRootEntryCount} * KFAT_DIR_ENTRY_SIZE) return QNV5_EACCESS;
    return fixed_root_transfer(pVol, pFTE, dwOffset, pBuff, dwLength, false, 0);
  }
  return transfer(pVol, pFTE, dwOffset, pBuff, dwLength, false, 0);
}

t_int32 qnv5_fs_kfat_file_write(t_vol* pVol, FTE* pFTE, t_uint32 dwOffset, const t_uint8* pBuff,
                                t_uint32 dwLength, t_uint32 dwFlag) {
  if (t_uint64{dwOffset} + dwLength > 0xFFFFFFFFu) return QNV5_ENOSPC;
  if (dwLength == 0) return 0;
  auto* buf = const_cast<t_uint8*>(pBuff);  // only read from when writing
  if (qnv5_fs_kfat_is_fixed_root(pVol, pFTE)) {
    if (t_uint64{dwOffset} + dwLength > t_uint64{kbr_of(pVol).dwRootEntryCount} * KFAT_DIR_ENTRY_SIZE) return QNV5_ENOSPC;
    return fixed_root_transfer(pVol, pFTE, dwOffset, buf, dwLength, true, dwFlag);
  }
  return transfer(pVol, pFTE, dwOffset, buf, dwLength, true, dwFlag);
}

void qnv5_fs_kfat_setup_dir(t_vol* pVol, FTE* pDir, t_uint32 dwFirst, t_uint32 dwFlags) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  std::memset(static_cast<void*>(pDir), 0, sizeof *pDir);
  pDir->wVolId = pVol->wVolId;
  pDir->dwMe = dwFirst;
  pDir->dwAttribute = enuFAT_ATTR_DIR;
  pDir->sName.str[0] = u'\\';
  pDir->sName.length = 1;
  pDir->sName.length_oem = 1;
  pDir->u.kfat.stDir.cDir_Attr = enuFAT_ATTR_DIR;
  pDir->u.kfat.dwCluster = pDir->dwMe;
  pDir->dwFlags = dwFlags & enuFILE_HIDDEN;
  // The root has no parent of its own (on FAT12/16 its first cluster is 0, as dwRootCluster).
  pDir->dwParent = pDir->dwMe == k.dwRootCluster ? KFAT_ROOT_ID : k.dwDataClusterCount + 2;
  t_list_init(&pDir->stList);
  t_list_init(&pDir->stListBCE);
}

void qnv5_fs_kfat_setup_parent(t_vol* pVol, FTE* pParent, const FTE* pChild) {
  qnv5_fs_kfat_setup_dir(pVol, pParent, pChild->dwParent, pChild->dwFlags);
  pParent->wVolId = pChild->wVolId;
}

t_boolean qnv5_fs_kfat_is_root(const FTE* pFTE) { return pFTE->dwParent == KFAT_ROOT_ID; }

t_boolean qnv5_fs_kfat_is_log_file(const t_vol* pVol, const FTE* pFTE) {
  return !(pVol->dwFlag & enuVOLUME_NO_LOG) && pFTE->wVolId == pVol->stLogFTE.wVolId && pFTE->dwMe != 0 &&
         pFTE->dwMe == pVol->stLogFTE.dwMe;
}

t_int32 qnv5_fs_kfat_compare_fte(const FTE* pA, const FTE* pB) {
  return pA->wVolId == pB->wVolId && pA->dwMe == pB->dwMe && pA->dwEntryOffset == pB->dwEntryOffset &&
                 pA->dwParent == pB->dwParent
             ? 1
             : 0;
}

t_int32 qnv5_fs_kfat_write_entry(t_vol* pVol, FTE* pParent, FTE* pFTE) {
  KfatWorkEntry built;
  if (pParent == nullptr || (pParent->dwFlags & enuFILE_FREE)) {
    if (!built.ok()) return QNV5_ENOMEM;
    qnv5_fs_kfat_setup_parent(pVol, built.get(), pFTE);
    pParent = built.get();
  }
  return qnv5_fs_kfat_dir_write_dentry(pVol, pParent, &pFTE->u.kfat, &pFTE->u.kfat.stDir, enuDE_SFN);
}

t_int32 qnv5_fs_kfat_open(FTE* pFTE, t_uint32 dwType, t_uint32) {
  const t_vol* v = qnv5_vm_get_volume_entry(pFTE->wVolId);
  if (v != nullptr && qnv5_fs_kfat_is_log_file(v, pFTE)) return QNV5_EACCESS;
  if (dwType == enuOPEN_FILE) {
    if (pFTE->sName.length > QNV5_FAT_FILE_NAME_MAX_LENGTH) return QNV5_ETOOLONG;
  } else if (dwType == enuOPEN_DIR) {
    if (pFTE->sName.length > QNV5_FAT_DIR_NAME_MAX_LENGTH) return QNV5_ETOOLONG;
  } else {
    return QNV5_EPROG;
  }
  t_kfat_file_table_entry& f = pFTE->u.kfat;
  f.dwCurrentOffset = 0;
  f.dwCurrentEntryOffset = 0;
  f.dwCluster = pFTE->dwMe;
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_read(FTE* pFTE, t_uint32 dwOffset, t_uint8* pBuff, t_uint32 dwCount) {
  t_vol* v = qnv5_fs_kfat_mounted_volume(pFTE->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  if (dwOffset >= pFTE->dwSize) return QNV5_EFAULT;
  t_uint32 n = dwCount;
  if (n > pFTE->dwSize - dwOffset) n = pFTE->dwSize - dwOffset;
  const t_int32 r = qnv5_fs_kfat_file_read(v, pFTE, dwOffset, pBuff, n);
  // A chain shorter than the size says is a damaged file, not the end of anything.
  return r == QNV5_EEOC ? QNV5_EFAT : r;
}

t_int32 qnv5_fs_kfat_close(FTE* pFTE) {
  t_vol* v = qnv5_fs_kfat_mounted_volume(pFTE->wVolId);
  // The file's dirty sectors stay cached for a later sync; only the file's list of them goes.
  qnv5_bcm_sync_file(pFTE, enuBCACHE_RESET_FILE_INFO);
  if (v == nullptr || (v->dwFlag & enuVOLUME_READ_ONLY)) return QNV5_OK;
  qnv5_fs_kfat_log_write_ok(v);
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_sync(FTE* pFTE) {
  const t_vol* v = qnv5_fs_kfat_mounted_volume(pFTE->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  if (v->dwFlag & enuVOLUME_READ_ONLY) return QNV5_EROFS;
  return qnv5_bcm_sync_file(pFTE, 0);
}

t_int32 qnv5_fs_kfat_access(FTE* pFTE, t_uint32 dwMode) {
  const t_vol* v = qnv5_vm_get_volume_entry(pFTE->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  if (qnv5_fs_kfat_is_log_file(v, pFTE)) return QNV5_EACCESS;
  if (dwMode & W_OK) {
    if (pFTE->dwAttribute & enuFAT_ATTR_RO) return QNV5_EACCESS;
    if (v->dwFlag & enuVOLUME_READ_ONLY) return QNV5_EROFS;
  }
  return QNV5_OK;
}

namespace {

// A new attribute and new times for the entry, written in place.
t_int32 set_status(t_vol* pVol, FTE* pFTE, t_stat* pStat) {
  if (qnv5_fs_kfat_is_log_file(pVol, pFTE)) return QNV5_EACCESS;
  if (qnv5_fs_kfat_is_root(pFTE)) return QNV5_OK;  // the root has no entry to change
  const t_uint32 attribute = (pFTE->u.kfat.stDir.cDir_Attr & (enuFAT_ATTR_DIR | enuFAT_ATTR_VOLUME)) |
                             (pStat->st_mode & KFAT_ATTR_CHANGE_MASK);
  if ((attribute & KFAT_ATTR_MASK) == enuFAT_ATTR_LONG_NAME) return QNV5_EINVALID;
  const t_dir_entry old = pFTE->u.kfat.stDir;
  t_dir_entry& e = pFTE->u.kfat.stDir;
  e.cDir_Attr = static_cast<t_uint8>(attribute);
  e.wDir_CrtDate = static_cast<t_uint16>(pStat->st_ctime >> 16);
  e.wDir_CrtTime = static_cast<t_uint16>(pStat->st_ctime);
  e.wDir_WrtDate = static_cast<t_uint16>(pStat->st_mtime >> 16);
  e.wDir_WrtTime = static_cast<t_uint16>(pStat->st_mtime);
  e.wDir_LstAccDate = static_cast<t_uint16>(pStat->st_atime);
  pStat->st_mode = attribute;
  const t_int32 r = qnv5_fs_kfat_write_entry(pVol, nullptr, pFTE);
  if (r < 0) {
    e = old;
    return r;
  }
  pFTE->dwAttribute = attribute;
  pFTE->dwAtime = e.wDir_LstAccDate;
  pFTE->dwMtime = pStat->st_mtime;
  pFTE->dwCtime = pStat->st_ctime;
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_fs_kfat_stat(FTE* pFTE, t_stat* pStat, t_uint32 bSet) {
  t_vol* v = qnv5_vm_get_volume_entry(pFTE->wVolId);
  if (bSet) return v == nullptr ? QNV5_EBADF : set_status(v, pFTE, pStat);
  pStat->st_mode = pFTE->dwAttribute;
  pStat->st_ino = pFTE->dwMe;
  pStat->st_dev = v != nullptr ? static_cast<t_int16>(v->stBootRecord.wDevId) : -1;
  pStat->st_dummy = 0;
  pStat->st_size = pFTE->dwSize;
  pStat->st_atime = pFTE->dwAtime;
  pStat->st_mtime = pFTE->dwMtime;
  pStat->st_ctime = pFTE->dwCtime;
  return QNV5_OK;
}
