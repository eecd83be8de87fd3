// Adding, removing and moving entry sets in FAT directories: creating files and directories,
// removing directories, deleting files and renaming, and the placement they share, which picks
// where a new set goes, grows the directory when no free run is long enough, settles the short
// name and builds the set.
//
// A change that can be cut in two by a power loss is announced in the metadata log first, and
// every operation that wrote a record closes it with an OK record once it is complete or has
// undone itself, so that the next mount replays only an operation that was really cut short.

#include <cstring>

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

namespace {

constexpr t_uint32 kEntry = KFAT_DIR_ENTRY_SIZE;
constexpr t_uint32 kHw = QNV5_HW_SECTOR_SIZE;
constexpr t_uint32 kSetBytes = KFAT_LFN_FETCH_SLOT_COUNT * KFAT_DIR_ENTRY_SIZE;  // 672
constexpr t_uint8 kCaseAfterTail = KFAT_NTRES_EXT_LOWER;

bool is_dir(const FTE* p) { return (p->dwAttribute & enuFAT_ATTR_DIR) || (p->dwFlags & enuFILE_DIR); }

t_uint32 set_count(const t_kfat_file_table_entry& c) {
  return (c.dwParentClusterEndOffset - c.dwParentClusterStartOffset) / kEntry + 1;
}

bool has_long_names(const t_kfat_file_table_entry& c) { return c.dwParentClusterEndOffset != c.dwParentClusterStartOffset; }

// The parent's walk cache on the cluster where a set starts, for a write of the whole set.
void walk_to_start(t_vol* pVol, FTE* pParent, const t_kfat_file_table_entry& c) {
  if (qnv5_fs_kfat_is_fixed_root(pVol, pParent)) return;
  pParent->u.kfat.dwCacheCluster = c.dwParentClusterStart;
  pParent->u.kfat.dwCacheOffset = c.dwParentClusterStartOffset & ~kbr_of(pVol).dwClusterSizeMask;
  pParent->u.kfat.dwCluster = c.dwParentClusterStart;
}

t_int32 write_set(t_vol* pVol, FTE* pParent, const t_kfat_file_table_entry& c, const t_dir_entry* pSet, t_uint32 n) {
  walk_to_start(pVol, pParent, c);
  const t_int32 w = qnv5_fs_kfat_file_write(pVol, pParent, c.dwParentClusterStartOffset,
                                            reinterpret_cast<const t_uint8*>(pSet), n * kEntry, 0);
  if (w == static_cast<t_int32>(n * kEntry)) return QNV5_OK;
  return w < 0 ? w : QNV5_EIO;
}

// A set that failed to reach the directory whole is written again, deleted.
void unwrite_set(t_vol* pVol, FTE* pParent, const t_kfat_file_table_entry& c, t_dir_entry* pSet, t_uint32 n) {
  for (t_uint32 i = 0; i < n; ++i) pSet[i].sDir_Name[0] = KFAT_FREE_ENT;
  write_set(pVol, pParent, c, pSet, n);
}

bool straddles(const t_kfat_file_table_entry& c) {
  return c.dwParentClusterStartOffset / kHw != c.dwParentClusterEndOffset / kHw;
}

// Where a set lies, for a record: first cluster of the directory, cluster and offset of the
// set's first entry, its entries and bytes.
void locate(const t_kfat_file_table_entry& c, t_uint32* pdwFirst, t_uint32* pdwCluster, t_uint32* pdwOffset,
            t_uint32* pdwCount, t_uint32* pdwLength) {
  *pdwFirst = c.dwParentFirstCluster;
  *pdwCluster = c.dwParentClusterStart;
  *pdwOffset = c.dwParentClusterStartOffset;
  *pdwCount = set_count(c);
  if (pdwLength != nullptr) *pdwLength = set_count(c) * kEntry;
}

// The make-directory record, whose replay removes a new set that did not reach the medium
// whole and gives back the new directory's cluster. A new directory always writes it; a new
// file only when its set spans two sectors, which a power loss could cut between, leaving
// long-name entries without their short entry.
t_int32 announce_set(t_vol* pVol, const FTE* pChild, const t_dir_entry& shortEntry, t_uint32 dwCluster) {
  const t_kfat_file_table_entry& c = pChild->u.kfat;
  if (!straddles(c) && dwCluster == 0) return QNV5_OK;
  t_kfat_log& rec = pVol->stLog;
  std::memset(&rec, 0, sizeof rec);
  rec.dwLogType = enuLOG_MkDir;
  qnv5_fs_kfat_log_hdir_set(pVol->wVolId, pChild);
  t_mkdir_log& m = rec.u.stMkDir;
  locate(c, &m.dwParentFirstCluster, &m.dwParentCluster, &m.dwParentClusterOffset, &m.dwEntryCount, nullptr);
  m.dwDeallocateThis = dwCluster;
  m.stDE = shortEntry;
  return qnv5_fs_kfat_log_write(pVol, &rec);
}

// The short name a placement settles on for a name with long-name entries: a numeric tail,
// written into the short entry and the long-name checksums.
t_int32 take_tail(FTE* pParent, FTE* pChild, t_dir_entry* pSet, t_uint32 dwLongs) {
  const t_int32 r = qnv5_fs_kfat_find_short(pParent, pChild);
  if (r < 0) return r;
  std::memcpy(pSet[dwLongs].sDir_Name, pChild->u.kfat.sShortNameDos, 11);
  pSet[dwLongs].cDir_NTRes = kCaseAfterTail;
  qnv5_fs_kfat_set_dir_entries_checksum(pSet, dwLongs);
  return QNV5_OK;
}

}  // namespace

// ---- Placement ----

t_int32 qnv5_fs_kfat_creat_helper(FTE* pParent, FTE* pChild, t_uint32 dwAttribute, t_dir_entry* pEntries,
                                  t_uint32* pdwCount, t_uint32) {
  t_vol* v = qnv5_vm_get_volume_entry(pParent->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  const t_kfat_boot_record& k = kbr_of(v);
  t_kfat_file_table_entry& c = pChild->u.kfat;
  pParent->u.kfat.dwCurrentOffset = 0;
  pParent->u.kfat.dwCurrentEntryOffset = 0;
  if (!(pParent->dwMe > 1 || qnv5_fs_kfat_is_root(pParent)) || pParent->dwMe > k.dwDataClusterCount + 1) {
    return QNV5_EACCESS;
  }
  c.dwParentFirstCluster = pParent->dwMe;
  if (pChild->sName.length < 5 && qnv5_fs_kfat_check_preserved_name(c.sShortNameDos) < 0) return QNV5_EINVALID;
  if (dwAttribute & ~static_cast<t_uint32>(KFAT_ATTR_CREATE_MASK)) return QNV5_EINVALID;
  qnv5_fs_kfat_replace_short_chars(pChild);

  t_uint32 longs = 0;
  if (c.dwNameType != KFAT_LFN_SHORT) {
    for (t_uint32 i = 0; i < pChild->sName.length; ++i) {
      if (pChild->sName.str[i] == u'?') return QNV5_EINVALID;
    }
    longs = qnv5_fs_kfat_lfn_entry_count(pChild->sName.length);
    if (longs > QNV5_FS_KFAT_LFN_MAX) return QNV5_ETOOLONG;
  }
  const t_uint32 count = longs + 1;

  t_dir_entry& e = pEntries[longs];
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.sDir_Name, c.sShortNameDos, 11);
  if (e.sDir_Name[0] == KFAT_FREE_ENT) e.sDir_Name[0] = KFAT_E5_STORED;
  e.cDir_Attr = static_cast<t_uint8>(dwAttribute);
  e.cDir_NTRes = c.stDir.cDir_NTRes;
  qnv5_fs_kfat_set_time(&e, enuTIME_CREATE | enuTIME_ACCESS | enuTIME_WRITE);
  *pdwCount = count;

  // Growth, when no free run holds the set.
  bool grew = false;
  const t_uint32 old_end = c.stEODI.dwEOD_Cluster;
  t_uint32 first_new = 0;
  if (c.stEODI.dwEC_EntryCount < count) {
    if (qnv5_fs_kfat_is_fixed_root(v, pParent) || c.stEODI.dwEOD_Offset >= KFAT_DIRECTORY_SIZE_MAX) return QNV5_ENOSPC;
    const t_uint32 clusters = k.dwClusterSizeByte <= 512 && count > 16 ? 2 : 1;
    const t_int32 r = qnv5_fs_kfat_allocate_file(v, pParent, old_end, clusters, &first_new, QNV5_TRUE, QNV5_FALSE, QNV5_TRUE);
    if (r < 0) return r;
    grew = true;
  }

  t_int32 r = QNV5_OK;
  if (longs > 0) {
    t_kfat_string name;
    name.dwLength = pChild->sName.length;
    std::memcpy(name.sName, pChild->sName.str, name.dwLength * sizeof(t_char));
    name.sName[name.dwLength] = 0;
    name.dwHash = name.dwLength;
    qnv5_fs_kfat_make_dir_entries(pEntries, longs, &name);
  }
  t_char short_name[16] = {};
  std::memcpy(short_name, c.sShortName, 12 * sizeof(t_char));
  t_char long_name[QNV5_MAX_NAME_LENGTH];
  std::memcpy(long_name, pChild->sName.str, pChild->sName.length * sizeof(t_char));
  long_name[pChild->sName.length] = 0;
  const bool differs = pChild->sName.length > 12 || qnv5_wcsicmp(long_name, short_name) != 0;
  if (longs > 0 && differs) {
    r = take_tail(pParent, pChild, pEntries, longs);
  } else if (longs > 0 || grew) {
    // Is the short form taken? The search also gives the free runs of the grown directory.
    KfatWorkEntry scratch;
    if (!scratch.ok()) {
      r = QNV5_ENOMEM;
    } else {
      scratch->wVolId = pChild->wVolId;
      scratch->dwFlags = enuFILE_FREE;
      scratch->sName = pChild->sName;
      r = qnv5_fs_kfat_lookup_child(pParent, scratch.get(), enuLOOK_SHORT);
      if (r == QNV5_ENOENT) {
        c.stEODI = scratch->u.kfat.stEODI;
        r = QNV5_OK;
      } else if (r == QNV5_OK) {
        r = longs > 0 ? take_tail(pParent, pChild, pEntries, longs) : QNV5_EEXIST;
      }
    }
  }
  if (r == QNV5_OK && c.stEODI.dwEC_EntryCount < count) r = QNV5_ENOSPC;

  if (r == QNV5_OK) {
    c.dwParentClusterStart = c.stEODI.dwEC_StartCluster;
    c.dwParentClusterStartOffset = c.stEODI.dwEC_StartClusterOffset;
    c.dwParentClusterEndOffset = c.dwParentClusterStartOffset + longs * kEntry;
    c.dwParentClusterEnd = c.dwParentClusterStart;
    if (longs > 0 && !qnv5_fs_kfat_is_fixed_root(v, pParent)) {
      pParent->u.kfat.dwCacheCluster = 0;
      r = qnv5_fs_kfat_get_cluster(v, pParent, c.dwParentClusterEndOffset, &c.dwParentClusterEnd);
      if (r == QNV5_EEOC) r = QNV5_EFAT;
    }
  }
  if (r < 0) {
    if (grew) qnv5_fs_kfat_release_added(v, old_end, first_new);
    return r;
  }
  pChild->dwEntryOffset = c.dwParentClusterStartOffset;
  c.stDir = e;
  return QNV5_OK;
}

// ---- Create ----

t_int32 qnv5_fs_kfat_creat(FTE* pParent, FTE* pChild, t_uint32 dwMode) {
  if (pChild->sName.length > QNV5_FAT_FILE_NAME_MAX_LENGTH) return QNV5_ETOOLONG;
  if (dwMode & (enuFAT_ATTR_DIR | enuFAT_ATTR_VOLUME)) return QNV5_EFAULT;
  t_vol* v = qnv5_vm_get_volume_entry(pParent->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  KfatWork work(kSetBytes);
  if (!work.ok()) return QNV5_ENOMEM;
  t_dir_entry* set = work.as<t_dir_entry>();
  t_uint32 n = 0;
  t_int32 r = qnv5_fs_kfat_creat_helper(pParent, pChild, dwMode, set, &n, enuLOOK_ALL);
  if (r < 0) return r;
  r = announce_set(v, pChild, set[n - 1], 0);
  if (r < 0) {
    qnv5_fs_kfat_log_write_ok(v);
    return r;
  }
  r = write_set(v, pParent, pChild->u.kfat, set, n);
  if (r < 0) {
    unwrite_set(v, pParent, pChild->u.kfat, set, n);
    qnv5_fs_kfat_log_write_ok(v);
    return r;
  }
  pChild->u.kfat.stDir = set[n - 1];
  qnv5_fs_kfat_setup_fte(pParent, pChild);
  // Closes the record of a growth or of an announced set; nothing is written when there is none.
  qnv5_fs_kfat_log_write_ok(v);
  return QNV5_OK;
}

// ---- Make directory ----

t_int32 qnv5_fs_kfat_mkdir(FTE* pParent, FTE* pChild, t_uint32 dwMode) {
  if (pChild->sName.length > QNV5_FAT_DIR_NAME_MAX_LENGTH) return QNV5_ETOOLONG;
  t_vol* v = qnv5_vm_get_volume_entry(pParent->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  t_kfat_boot_record& k = kbr_of(v);
  KfatWork work(kSetBytes);
  if (!work.ok()) return QNV5_ENOMEM;
  t_dir_entry* set = work.as<t_dir_entry>();
  t_uint32 n = 0;
  t_int32 r = qnv5_fs_kfat_creat_helper(pParent, pChild, dwMode | enuFAT_ATTR_DIR, set, &n, enuLOOK_ALL);
  if (r < 0) return r;
  t_dir_entry& e = set[n - 1];

  t_uint32 cluster = 0;
  const bool hidden = v->pstHDir != nullptr && (pParent->dwFlags & enuFILE_HIDDEN);
  r = hidden ? qnv5_fs_kfat_hdir_take_cluster(v, &cluster) : qnv5_fs_kfat_cache_get_free(v, &cluster, k.dwNxtFreeClusForDir, 0);
  if (r < 0) return r;
  qnv5_fs_kfat_set_first_cluster_of(&e, cluster);
  t_dir_entry dots[2] = {e, pParent->u.kfat.stDir};
  std::memcpy(dots[0].sDir_Name, QNV5_KFAT_NAME_DOT, 11);
  std::memcpy(dots[1].sDir_Name, QNV5_KFAT_NAME_DOTDOT, 11);
  qnv5_fs_kfat_set_first_cluster_of(&dots[1], qnv5_fs_kfat_is_root(pParent) ? 0 : pParent->dwMe);
  r = qnv5_fs_kfat_clean_cluster(v, cluster, reinterpret_cast<const t_uint8*>(dots), sizeof dots);
  if (r < 0) return r;

  pChild->u.kfat.stDir = e;
  qnv5_fs_kfat_setup_fte(pParent, pChild);
  r = announce_set(v, pChild, e, cluster);
  if (r < 0) return r;

  r = qnv5_fs_kfat_cache_link_cluster(v, cluster, k.dwEOC);
  if (r == QNV5_OK) {
    r = write_set(v, pParent, pChild->u.kfat, set, n);
    if (r < 0) unwrite_set(v, pParent, pChild->u.kfat, set, n);
  }
  if (r < 0) {
    qnv5_fs_kfat_cache_link_cluster(v, cluster, KFAT_FREE);
    qnv5_fs_kfat_log_write_ok(v);
    return r;
  }
  if (hidden) {
    qnv5_fs_kfat_hdir_used_count_up(v, 1);
  } else {
    k.dwNxtFreeClusForDir = cluster + 1;
  }
  qnv5_fs_kfat_free_count_down(&k, 1);
  qnv5_fs_kfat_log_write_ok(v);
  return QNV5_OK;
}

// ---- Remove directory and unlink ----

namespace {

t_int32 log_unlink(t_vol* pVol, const FTE* pChild) {
  t_kfat_log& rec = pVol->stLog;
  std::memset(&rec, 0, sizeof rec);
  rec.dwLogType = enuLOG_Unlink;
  qnv5_fs_kfat_log_hdir_set(pVol->wVolId, pChild);
  t_unlink_log& u = rec.u.stUnlink;
  locate(pChild->u.kfat, &u.dwParentFirstCluster, &u.dwParentCluster, &u.dwParentClusterOffset, &u.dwEntryCount,
         &u.dwEntryLength);
  u.dwNextFAT_ToFree = pChild->dwMe;
  u.stDE_Old = pChild->u.kfat.stDir;
  return qnv5_fs_kfat_log_write(pVol, &rec);
}

// The record of a deletion, then the set marked deleted; a set that cannot be deleted is put
// back and the record closed.
t_int32 delete_set(t_vol* pVol, FTE* pParent, FTE* pChild) {
  t_int32 r = log_unlink(pVol, pChild);
  if (r < 0) return r;
  r = qnv5_fs_kfat_dir_erase_dentry(pVol, pParent, &pChild->u.kfat, enuDE_ALL | enuDE_UNDO);
  if (r < 0) qnv5_fs_kfat_log_write_ok(pVol);
  return r;
}

}  // namespace

t_int32 qnv5_fs_kfat_rmdir_ex(FTE* pParent, FTE* pChild, t_uint32 bForced) {
  t_vol* v = qnv5_vm_get_volume_entry(pParent->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  t_kfat_boot_record& k = kbr_of(v);
  if (!is_dir(pChild)) return QNV5_ENOTDIR;
  if (qnv5_fs_kfat_hdir_is_root(v, pChild)) return QNV5_EINVALID;
  if (!bForced) {
    if (k.enuFAT_Type == enuKFAT32 && pChild->dwMe == k.dwRootCluster) return QNV5_ENOTDIR;
    if (pChild->dwMe < 2 || pChild->dwMe > k.dwDataClusterCount + 1) return QNV5_EFAT;
    const t_int32 empty = qnv5_fs_kfat_dir_empty(v, pChild);
    if (empty < 0) return empty;
    if (empty == 0) return QNV5_ENOTEMPTY;
  }
  t_int32 r = delete_set(v, pParent, pChild);
  if (r < 0) return r;
  if (!bForced) {
    // Failing here, the entries stay deleted and the release's record is left for the next
    // mount to finish.
    r = qnv5_fs_kfat_unlink_chain(v, pChild->dwMe, 0, 1);
    if (r < 0) return r;
    const t_uint32 dir_zone = k.dwDataClusterCount - 2 * (k.dwDataClusterCount / 16);
    if (pChild->dwMe < k.dwNxtFreeClusForDir && pChild->dwMe > dir_zone) k.dwNxtFreeClusForDir = pChild->dwMe;
  }
  qnv5_fs_kfat_log_write_ok(v);
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_rmdir(FTE* pParent, FTE* pChild) { return qnv5_fs_kfat_rmdir_ex(pParent, pChild, 0); }

t_int32 qnv5_fs_kfat_unlink(FTE* pParent, FTE* pChild) {
  t_vol* v = qnv5_vm_get_volume_entry(pParent->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  if ((v->stLogFTE.dwFlags & enuFILE_LOG) && qnv5_fs_kfat_compare_fte(pChild, &v->stLogFTE)) return QNV5_EACCESS;
  if (is_dir(pChild)) return QNV5_EISDIR;
  t_int32 r = delete_set(v, pParent, pChild);
  if (r < 0) return r;
  if (pChild->dwMe != 0) {
    // A release that fails part-way has freed the chain's end already: the entries stay
    // deleted rather than name a broken chain, and the next mount finishes the release.
    const t_kfat_boot_record& k = kbr_of(v);
    const t_uint32 count = static_cast<t_uint32>((t_uint64{pChild->dwSize} + k.dwClusterSizeByte - 1) >> k.dwClusterSizeByteBits);
    r = qnv5_fs_kfat_unlink_chain(v, pChild->dwMe, count, 1);
    if (r < 0) return r;
  }
  qnv5_fs_kfat_log_write_ok(v);
  return QNV5_OK;
}

// ---- Rename ----

namespace {

struct Rename {
  t_vol* vol;
  FTE* oldParent;
  FTE* oldChild;
  FTE* newParent;
  FTE* newChild;
  t_dir_entry* set;  // the new set
  t_uint32 count;
};

bool same_dir(const FTE* a, const FTE* b) { return a->wVolId == b->wVolId && a->dwMe == b->dwMe; }

// The new short entry: named and stamped by the placement, everything else the old entry's.
void carry_over(t_dir_entry* pNew, const t_dir_entry& old) {
  pNew->cDir_Attr = old.cDir_Attr;
  pNew->dwDir_FileSize = old.dwDir_FileSize;
  pNew->wDir_CrtDate = old.wDir_CrtDate;
  pNew->wDir_CrtTime = old.wDir_CrtTime;
  pNew->wDir_FstClusHi = old.wDir_FstClusHi;
  pNew->wDir_FstClusLo = old.wDir_FstClusLo;
}

void record_sets(const Rename& r, t_rename_log* n) {
  locate(r.oldChild->u.kfat, &n->dwParent1FirstCluster, &n->dwParent1Cluster, &n->dwParent1ClusterOffset,
         &n->dwParent1EntryCount, &n->dwParent1EntryLength);
  n->stDE_1 = r.oldChild->u.kfat.stDir;
  locate(r.newChild->u.kfat, &n->dwParent2FirstCluster, &n->dwParent2Cluster, &n->dwParent2ClusterOffset,
         &n->dwParent2EntryCount, &n->dwParent2EntryLength);
  n->stDE_2 = r.set[r.count - 1];
}

// The record, then the new long-name entries: a replay that finds them all completes the
// rename, one that does not undoes it.
t_int32 log_and_write_long_names(const Rename& r) {
  t_int32 e = qnv5_fs_kfat_log_write(r.vol, &r.vol->stLog);
  if (e < 0) return e;
  if (r.count == 1) return QNV5_OK;
  e = qnv5_fs_kfat_dir_write_dentry(r.vol, r.newParent, &r.newChild->u.kfat, r.set, enuDE_LFN);
  if (e < 0) {
    qnv5_fs_kfat_dir_erase_dentry(r.vol, r.newParent, &r.newChild->u.kfat, enuDE_LFN);
    qnv5_fs_kfat_log_write_ok(r.vol);
  }
  return e;
}

// A directory that moved to another parent: its ".." names the new one.
t_int32 repoint_dotdot(const Rename& r) {
  FTE* c = r.newChild;
  if (!(r.set[r.count - 1].cDir_Attr & enuFAT_ATTR_DIR) || same_dir(r.oldParent, r.newParent)) return QNV5_OK;
  c->dwAttribute = r.oldChild->dwAttribute;
  c->dwMe = r.oldChild->dwMe;
  c->dwParent = r.newParent->dwMe;
  c->u.kfat.dwParentFirstCluster = r.newParent->dwMe;
  c->u.kfat.dwCacheCluster = c->dwMe;
  c->u.kfat.dwCacheOffset = 0;
  c->u.kfat.dwCluster = c->dwMe;
  return qnv5_fs_kfat_dir_update_dotdot(r.vol, c);
}

// The end of a rename that worked: the old long-name entries go, the child describes the new
// entry, and the record is closed unless something is left for a replay to finish.
t_int32 finish(const Rename& r, const t_kfat_file_table_entry* pTarget, t_uint32 dwChainToFree) {
  bool complete = true;
  if (has_long_names(r.oldChild->u.kfat) &&
      qnv5_fs_kfat_dir_erase_dentry(r.vol, r.oldParent, &r.oldChild->u.kfat, enuDE_LFN) < 0) {
    complete = false;
  }
  if (pTarget != nullptr && has_long_names(*pTarget)) {
    t_kfat_file_table_entry target = *pTarget;
    if (qnv5_fs_kfat_dir_erase_dentry(r.vol, r.newParent, &target, enuDE_LFN) < 0) complete = false;
  }
  r.newChild->u.kfat.stDir = r.set[r.count - 1];
  qnv5_fs_kfat_setup_fte(r.newParent, r.newChild);
  if (dwChainToFree != 0 && qnv5_fs_kfat_unlink_chain(r.vol, dwChainToFree, 0, 1) < 0) complete = false;
  if (complete) qnv5_fs_kfat_log_write_ok(r.vol);
  return QNV5_OK;
}

t_int32 rename_noexist(Rename& r) {
  t_int32 e = qnv5_fs_kfat_creat_helper(r.newParent, r.newChild, r.oldChild->u.kfat.stDir.cDir_Attr, r.set, &r.count,
                                        enuLOOK_ALL);
  if (e < 0) return e;
  const t_dir_entry old = r.oldChild->u.kfat.stDir;
  t_dir_entry& fresh = r.set[r.count - 1];
  carry_over(&fresh, old);
  fresh.wDir_WrtDate = old.wDir_WrtDate;
  fresh.wDir_WrtTime = old.wDir_WrtTime;

  t_kfat_log& rec = r.vol->stLog;
  std::memset(&rec, 0, sizeof rec);
  rec.dwLogType = enuLOG_Rename;
  record_sets(r, &rec.u.stRename);
  e = log_and_write_long_names(r);
  if (e < 0) return e;

  auto undo_new = [&](t_uint32 part) {
    if (part != enuDE_LFN || r.count > 1) qnv5_fs_kfat_dir_erase_dentry(r.vol, r.newParent, &r.newChild->u.kfat, part);
    qnv5_fs_kfat_log_write_ok(r.vol);
  };
  e = qnv5_fs_kfat_dir_erase_dentry(r.vol, r.oldParent, &r.oldChild->u.kfat, enuDE_SFN | enuDE_UNDO);
  if (e < 0) {
    undo_new(enuDE_LFN);
    return e;
  }
  e = qnv5_fs_kfat_dir_write_dentry(r.vol, r.newParent, &r.newChild->u.kfat, &fresh, enuDE_SFN);
  if (e < 0) {
    qnv5_fs_kfat_dir_unerase_dentry(r.vol, r.oldParent, &r.oldChild->u.kfat, old.sDir_Name[0], enuDE_SFN);
    undo_new(enuDE_LFN);
    return e;
  }
  e = repoint_dotdot(r);
  if (e < 0) {
    qnv5_fs_kfat_dir_erase_dentry(r.vol, r.newParent, &r.newChild->u.kfat, enuDE_ALL);
    qnv5_fs_kfat_dir_unerase_dentry(r.vol, r.oldParent, &r.oldChild->u.kfat, old.sDir_Name[0], enuDE_SFN);
    qnv5_fs_kfat_log_write_ok(r.vol);
    return e;
  }
  return finish(r, nullptr, 0);
}

t_int32 rename_exist_same(Rename& r, const t_char* psName) {
  t_vol* v = r.vol;
  const t_kfat_boot_record& k = kbr_of(v);
  FTE* target = r.newChild;
  const bool same = qnv5_fs_kfat_compare_fte(target, r.oldChild) != 0;
  if (is_dir(target)) {
    if (k.enuFAT_Type == enuKFAT32 && (r.oldChild->dwMe == k.dwRootCluster || target->dwMe == k.dwRootCluster)) {
      return QNV5_EACCESS;
    }
    if (!same) {
      const t_int32 empty = qnv5_fs_kfat_dir_empty(v, target);
      if (empty < 0) return empty;
      if (empty == 0) return QNV5_ENOTEMPTY;
    }
  }
  KfatWorkRecord<t_kfat_file_table_entry> saved_work;
  if (!saved_work.ok()) return QNV5_ENOMEM;
  t_kfat_file_table_entry& saved = *saved_work;
  saved = target->u.kfat;
  const t_uint32 target_chain = same ? 0 : target->dwMe;

  t_kfat_log& rec = v->stLog;
  std::memset(&rec, 0, sizeof rec);
  rec.dwLogType = enuLOG_Rename;
  t_rename_log& n = rec.u.stRename;
  n.bParent3Valid = 1;
  locate(saved, &n.dwParent3FirstCluster, &n.dwParent3Cluster, &n.dwParent3ClusterOffset, &n.dwParent3EntryCount,
         &n.dwParent3EntryLength);
  n.stDE_3 = saved.stDir;
  n.dwStartToFree = target_chain;

  // The child becomes the new name, with the free runs of the directory from here on.
  t_uint32 length = 0;
  while (psName[length] != 0 && length < QNV5_MAX_NAME_LENGTH - 1) ++length;
  std::memcpy(target->sName.str, psName, length * sizeof(t_char));
  target->sName.str[length] = 0;
  target->sName.length = target->sName.length_oem = length;
  t_int32 e = qnv5_fs_kfat_lookup_child(r.newParent, target, enuLOOK_NONE | enuLOOK_CONT);
  if (e != QNV5_ENOENT) return e < 0 ? e : QNV5_EPROG;
  e = qnv5_fs_kfat_creat_helper(r.newParent, target, r.oldChild->u.kfat.stDir.cDir_Attr, r.set, &r.count,
                                enuLOOK_NONE | enuLOOK_CONT);
  if (e < 0) return e;
  const t_dir_entry old = r.oldChild->u.kfat.stDir;
  t_dir_entry& fresh = r.set[r.count - 1];
  carry_over(&fresh, old);
  record_sets(r, &n);
  e = log_and_write_long_names(r);
  if (e < 0) return e;

  auto undo = [&](bool unerase_old, bool unerase_target) {
    if (unerase_old) qnv5_fs_kfat_dir_unerase_dentry(v, r.oldParent, &r.oldChild->u.kfat, old.sDir_Name[0], enuDE_SFN);
    if (unerase_target) qnv5_fs_kfat_dir_unerase_dentry(v, r.newParent, &saved, saved.stDir.sDir_Name[0], enuDE_SFN);
    if (r.count > 1) qnv5_fs_kfat_dir_erase_dentry(v, r.newParent, &target->u.kfat, enuDE_LFN);
    qnv5_fs_kfat_log_write_ok(v);
  };
  e = qnv5_fs_kfat_dir_erase_dentry(v, r.oldParent, &r.oldChild->u.kfat, enuDE_SFN | enuDE_UNDO);
  if (e < 0) {
    undo(false, false);
    return e;
  }
  if (!same) {
    e = qnv5_fs_kfat_dir_erase_dentry(v, r.newParent, &saved, enuDE_SFN | enuDE_UNDO);
    if (e < 0) {
      undo(true, false);
      return e;
    }
  }
  e = qnv5_fs_kfat_dir_write_dentry(v, r.newParent, &target->u.kfat, &fresh, enuDE_SFN);
  if (e == QNV5_OK) {
    e = repoint_dotdot(r);
    if (e < 0) qnv5_fs_kfat_dir_erase_dentry(v, r.newParent, &target->u.kfat, enuDE_SFN);
  }
  if (e < 0) {
    undo(true, !same);
    return e;
  }
  return finish(r, same ? nullptr : &saved, target_chain);
}

}  // namespace

t_int32 qnv5_fs_kfat_rename(FTE* pOldParent, FTE* pOld, FTE* pNewParent, FTE* pNew, const t_char* psName) {
  t_vol* v = qnv5_vm_get_volume_entry(pOldParent->wVolId);
  if (v == nullptr || psName == nullptr) return QNV5_EBADF;
  const t_kfat_boot_record& k = kbr_of(v);
  const bool blank = (pNew->dwFlags & enuFILE_FREE) != 0;
  if (qnv5_fs_kfat_is_log_file(v, pOld) || (!blank && qnv5_fs_kfat_is_log_file(v, pNew))) return QNV5_EACCESS;
  if (pOld->dwMe > k.dwDataClusterCount + 1 || pOld->dwMe == 1) return QNV5_EACCESS;
  // The hidden tree's files stay in it, and its root stays where the area keeps it.
  if (v->pstHDir != nullptr) {
    if ((pOld->dwFlags & enuFILE_HIDDEN) != (pNewParent->dwFlags & enuFILE_HIDDEN)) return QNV5_EINVALID;
    if (qnv5_fs_kfat_hdir_is_root(v, pOld) || (!blank && qnv5_fs_kfat_hdir_is_root(v, pNew))) return QNV5_EACCESS;
  }
  t_uint32 length = 0;
  while (psName[length] != 0 && length < QNV5_MAX_NAME_LENGTH) ++length;
  if (is_dir(pOld)) {
    if (pOld->dwMe == 0) return QNV5_EACCESS;
    if (length > QNV5_FAT_DIR_NAME_MAX_LENGTH) return QNV5_ETOOLONG;
  } else if (length > QNV5_FAT_FILE_NAME_MAX_LENGTH) {
    return QNV5_ETOOLONG;
  }
  KfatWork work(kSetBytes);
  if (!work.ok()) return QNV5_ENOMEM;
  Rename r = {v, pOldParent, pOld, pNewParent, pNew, work.as<t_dir_entry>(), 0};
  if (blank) return rename_noexist(r);

  // An existing name: nothing to do when it is the old entry's own name, exactly as asked.
  t_char asked[QNV5_MAX_NAME_LENGTH];
  std::memcpy(asked, psName, length * sizeof(t_char));
  asked[length] = 0;
  t_char old_name[QNV5_MAX_NAME_LENGTH];
  std::memcpy(old_name, pOld->sName.str, pOld->sName.length * sizeof(t_char));
  old_name[pOld->sName.length] = 0;
  t_char new_name[QNV5_MAX_NAME_LENGTH];
  std::memcpy(new_name, pNew->sName.str, pNew->sName.length * sizeof(t_char));
  new_name[pNew->sName.length] = 0;
  if (same_dir(pOldParent, pNewParent) && qnv5_wcsicmp(old_name, asked) == 0 && qnv5_wcscmp(new_name, asked) == 0) {
    return QNV5_OK;
  }
  return rename_exist_same(r, psName);
}
