// Directory compaction. Deleting files leaves deleted slots between a directory's entry sets,
// and the directory keeps its clusters. Compaction rewrites the part of the directory behind
// its first gap into fresh clusters with the sets packed together, then links the packed copy
// in place of the old clusters and gives those back. A second call checks the "." and ".."
// links of a directory afterwards.
//
// One record announces the compaction before anything the other systems can see changes: the
// old chain stays whole and referenced until the packed copy is complete on the medium, so the
// replay only has to point the directory back at its old chain and free the copy. Once the old
// chain's release is logged, that release's record is the newest and the compaction counts as
// done. The copy itself is written without records of its own.

#include <cstring>

#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/FAL/qnv5_pcm.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

namespace {

constexpr t_uint32 kEntry = KFAT_DIR_ENTRY_SIZE;
constexpr t_uint32 kHw = QNV5_HW_SECTOR_SIZE;
constexpr t_uint32 kSetBytes = KFAT_LFN_FETCH_SLOT_COUNT * KFAT_DIR_ENTRY_SIZE;


bool _dc_is_dot_de(const t_dir_entry& e) {
  return (e.cDir_Attr & enuFAT_ATTR_DIR) && !(e.cDir_Attr & enuFAT_ATTR_VOLUME) &&
         std::memcmp(e.sDir_Name, QNV5_KFAT_NAME_DOT, 11) == 0;
}
bool _dc_is_dotdot_de(const t_dir_entry& e) {
  return (e.cDir_Attr & enuFAT_ATTR_DIR) && !(e.cDir_Attr & enuFAT_ATTR_VOLUME) &&
         std::memcmp(e.sDir_Name, QNV5_KFAT_NAME_DOTDOT, 11) == 0;
}
// A subdirectory entry other than "." and "..".
bool is_subdirectory(const t_dir_entry& e) {
  return (e.cDir_Attr & enuFAT_ATTR_DIR) && !(e.cDir_Attr & enuFAT_ATTR_VOLUME) && !_dc_is_dot_de(e) &&
         !_dc_is_dotdot_de(e);
}

// The working memory of a walk through one directory: the directory as a stand-alone entry
// (so the caller's entry keeps its own position), the child the scanner fills and a set.
class DirWalk {
 public:
  DirWalk(t_vol* pVol, t_uint32 dwFirst, t_uint32 dwFlags) : vol_(pVol) {
    if (ok()) qnv5_fs_kfat_setup_dir(pVol, dir_.get(), dwFirst, dwFlags);
  }
  bool ok() const { return dir_.ok() && child_.ok() && set_.ok(); }
  // The next set: 0, QNV5_EEOC at the end, or an error.
  t_int32 next() {
    longs_ = 0;
    return qnv5_fs_kfat_get_directory_entry(vol_, dir_.get(), child_.get(), set(), &count_, &longs_);
  }
  void seek(t_uint32 dwOffset) {
    dir_->u.kfat.dwCurrentOffset = dwOffset;
    dir_->u.kfat.dwCurrentEntryOffset = dwOffset / kEntry;
  }
  FTE* dir() const { return dir_.get(); }
  t_dir_entry* set() const { return set_.as<t_dir_entry>(); }
  t_dir_entry& short_entry() const { return set()[count_ - 1]; }
  t_uint32 count() const { return count_; }
  t_uint32 start() const { return child_->u.kfat.dwParentClusterStartOffset; }
  t_uint32 end() const { return dir_->u.kfat.dwCurrentOffset; }  // behind the set

 private:
  t_vol* vol_;
  KfatWorkEntry dir_;
  KfatWorkEntry child_;
  KfatWork set_{kSetBytes, false};
  t_uint32 count_ = 0, longs_ = 0;
};

// What the scan of a directory found.
struct DcScan {
  bool need = false;              // a gap lies between two entry sets
  t_uint32 last_full = 0;         // the cluster in front of the gap's, 0 when it is the first
  t_uint32 first_compact = 0;     // the cluster the gap starts in
  t_uint32 compact_offset = 0;    // directory offset where that cluster starts
  t_uint32 blank_offset = 0;      // directory offset where the gap starts
  t_uint32 cluster_count = 0;     // clusters from first_compact to the chain's end
  t_uint32 needed_bytes = 0;      // bytes of all sets behind compact_offset
};

// The cluster at index n of the chain from `first`: 0, QNV5_EFAT when the chain is shorter.
t_int32 nth_cluster(t_vol* pVol, t_uint32 first, t_uint32 n, t_uint32* pdwCluster) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_uint32 c = first;
  for (t_uint32 i = 0; i < n; ++i) {
    if (!qnv5_fs_kfat_is_cluster(&k, c)) return QNV5_EFAT;
    const t_int32 r = qnv5_fs_kfat_cache_get(pVol, c, &c);
    if (r < 0) return r;
  }
  if (!qnv5_fs_kfat_is_cluster(&k, c)) return QNV5_EFAT;
  *pdwCluster = c;
  return QNV5_OK;
}

// Clusters from `first` to the chain's end; a chain longer than the volume runs in a circle.
t_int32 chain_length(t_vol* pVol, t_uint32 first, t_uint32* pdwCount) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_uint32 n = 0;
  for (t_uint32 c = first; qnv5_fs_kfat_is_cluster(&k, c);) {
    if (++n > k.dwDataClusterCount) return QNV5_EFAT;
    if (qnv5_fs_kfat_cache_get(pVol, c, &c) < 0) return QNV5_EFAT;
  }
  *pdwCount = n;
  return QNV5_OK;
}

t_int32 _dc_scan_directory(t_vol* pVol, const FTE* pDir, DcScan* pScan) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  DcScan s;
  DirWalk walk(pVol, pDir->dwMe, pDir->dwFlags);
  if (!walk.ok()) return QNV5_ENOMEM;
  t_uint32 previous_end = 0, bytes = 0;
  for (;;) {
    const t_int32 r = walk.next();
    if (r == QNV5_EEOC) break;
    if (r < 0) return r;
    bytes += walk.count() * kEntry;
    if (!s.need && walk.start() != previous_end) {
      s.need = true;
      s.blank_offset = previous_end;
    }
    previous_end = walk.end();
  }
  if (s.need) {
    const t_uint32 full = s.blank_offset >> k.dwClusterSizeByteBits;
    s.compact_offset = full << k.dwClusterSizeByteBits;
    s.needed_bytes = bytes - s.compact_offset;
    t_int32 r = nth_cluster(pVol, pDir->dwMe, full, &s.first_compact);
    if (r == QNV5_OK && full > 0) r = nth_cluster(pVol, pDir->dwMe, full - 1, &s.last_full);
    if (r == QNV5_OK) r = chain_length(pVol, s.first_compact, &s.cluster_count);
    if (r < 0) return QNV5_EFAT;
  }
  *pScan = s;
  return QNV5_OK;
}

// A free cluster for the packed copy, zero-filled but not yet taken in the FAT.
t_int32 find_free_cluster(t_vol* pVol, t_uint32* pdwCluster) {
  t_kfat_boot_record& k = kbr_of(pVol);
  t_int32 r = qnv5_fs_kfat_cache_get_free(pVol, pdwCluster, k.dwNxtFreeClusForDir, 0);
  if (r == QNV5_OK) r = qnv5_fs_kfat_clean_cluster(pVol, *pdwCluster, nullptr, 0);
  return r;
}

// Takes `c` as the new end of the copy's chain behind `previous` (0 for the copy's first
// cluster). The link comes first: a loss between the two FAT sectors leaves the cluster on the
// copy's chain, where the replay finds and frees it, never lost on its own.
t_int32 take_cluster(t_vol* pVol, t_uint32 previous, t_uint32 c) {
  t_kfat_boot_record& k = kbr_of(pVol);
  t_int32 r = QNV5_OK;
  if (previous != 0) {
    t_fat_update_log u = {previous, c, 0, 0};
    qnv5_fs_kfat_cache_set_up(pVol, &u);
    r = qnv5_fs_kfat_cache_put(pVol, &u);
  }
  if (r == QNV5_OK) r = qnv5_fs_kfat_cache_link_cluster(pVol, c, k.dwEOC);
  if (r < 0) return r;
  qnv5_fs_kfat_free_count_down(&k, 1);
  k.dwNxtFreeClusForDir = c + 1;
  return QNV5_OK;
}

t_int32 _dc_get_free_cluster(t_vol* pVol, t_uint32 previous, t_uint32* pdwCluster) {
  const t_int32 r = find_free_cluster(pVol, pdwCluster);
  return r < 0 ? r : take_cluster(pVol, previous, *pdwCluster);
}

// Points the ".." entry of the subdirectory whose first cluster is `child` at `parent`.
t_int32 _dc_update_child_dotdot(t_vol* pVol, t_uint32 child, t_uint32 parent) {
  if (!qnv5_fs_kfat_is_cluster(&kbr_of(pVol), child)) return QNV5_OK;
  KfatWorkEntry sub;
  if (!sub.ok()) return QNV5_ENOMEM;
  qnv5_fs_kfat_setup_dir(pVol, sub.get(), child, 0);
  sub->u.kfat.dwParentFirstCluster = parent;
  return qnv5_fs_kfat_dir_update_dotdot(pVol, sub.get());
}

// The packed copy, sector by sector.
class PackedCopy {
 public:
  PackedCopy(t_vol* pVol, t_uint32 dwFirst) : vol_(pVol), cluster_(dwFirst) {}
  bool ok() const { return buffer_.ok(); }

  // Appends bytes; every full sector goes to the medium.
  t_int32 append(const t_uint8* p, t_uint32 n) {
    while (n > 0) {
      const t_uint32 part = kHw - used_ < n ? kHw - used_ : n;
      std::memcpy(buffer_.as<t_uint8>() + used_, p, part);
      used_ += part;
      p += part;
      n -= part;
      if (used_ == kHw) {
        const t_int32 r = _dc_write_sector();
        if (r < 0) return r;
      }
    }
    return QNV5_OK;
  }
  t_int32 finish() { return used_ > 0 ? _dc_write_sector() : QNV5_OK; }

 private:
  // The buffer as the next sector of the copy; a full cluster is followed by a new one first.
  t_int32 _dc_write_sector() {
    const t_kfat_boot_record& k = kbr_of(vol_);
    if (sector_ == k.dwClusterSizeByte / kHw) {
      t_uint32 next = 0;
      const t_int32 r = _dc_get_free_cluster(vol_, cluster_, &next);
      if (r < 0) return r;
      cluster_ = next;
      sector_ = 0;
    }
    const t_uint32 hw = qnv5_fs_kfat_cluster_to_hw_sector(&k, cluster_) + sector_;
    t_bcache_entry* e = qnv5_bcm_get_sector(vol_->stBootRecord.wDevId, hw, enuBCACHE_READ);
    if (e == nullptr) return QNV5_EIO;
    // The rest of a last, partial sector keeps the zeros of the cleared cluster.
    std::memcpy(e->pBuff, buffer_.as<t_uint8>(), used_);
    qnv5_bcm_set_dirty(e, nullptr);
    const t_int32 r = qnv5_bcm_put_sector(e, 0, nullptr);
    if (r < 0) return r;
    ++sector_;
    used_ = 0;
    return QNV5_OK;
  }

  t_vol* vol_;
  t_uint32 cluster_;
  t_uint32 sector_ = 0;
  t_uint32 used_ = 0;
  KfatWork buffer_{kHw, true};
};

// Writes the packed copy from `first_new` on. With a full cluster in front of the gap, the sets
// of the gap's cluster in front of the gap are copied as they stand, the rest is packed; a gap
// in the first cluster packs the whole directory, whose "." and whose subdirectories' ".."
// then name the copy.
t_int32 _dc_subcompact(t_vol* pVol, const FTE* pDir, const DcScan& s, t_uint32 first_new) {
  PackedCopy copy(pVol, first_new);
  DirWalk walk(pVol, pDir->dwMe, pDir->dwFlags);
  if (!copy.ok() || !walk.ok()) return QNV5_ENOMEM;
  const bool whole = s.last_full == 0;
  if (!whole) {
    // _dc_save_top2blank: the part of the gap's cluster in front of the gap.
    KfatWork piece(kHw, false);
    if (!piece.ok()) return QNV5_ENOMEM;
    for (t_uint32 at = s.compact_offset; at < s.blank_offset; at += kHw) {
      const t_uint32 n = s.blank_offset - at < kHw ? s.blank_offset - at : kHw;
      const t_int32 got = qnv5_fs_kfat_file_read(pVol, walk.dir(), at, piece.as<t_uint8>(), n);
      if (got != static_cast<t_int32>(n)) return got < 0 ? got : QNV5_EIO;
      const t_int32 r = copy.append(piece.as<t_uint8>(), n);
      if (r < 0) return r;
    }
    walk.seek(s.blank_offset);
  }
  bool dot_seen = false;
  for (;;) {
    t_int32 r = walk.next();
    if (r == QNV5_EEOC) break;
    if (r < 0) return r;
    t_dir_entry& e = walk.short_entry();
    if (whole && !dot_seen && _dc_is_dot_de(e)) {
      qnv5_fs_kfat_set_first_cluster_of(&e, first_new);
      dot_seen = true;
    } else if (whole && is_subdirectory(e)) {
      r = _dc_update_child_dotdot(pVol, qnv5_fs_kfat_get_first_cluster_of(&e), first_new);
      if (r < 0) return r;
    }
    r = copy.append(reinterpret_cast<const t_uint8*>(walk.set()), walk.count() * kEntry);
    if (r < 0) return r;
  }
  return copy.finish();
}

// The directory that holds a record's entries: the root when its first cluster is the root's.
void open_parent(t_vol* pVol, FTE* pParent, t_uint32 dwFirst) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  qnv5_fs_kfat_setup_dir(pVol, pParent, dwFirst == KFAT_ROOT_ID ? k.dwRootCluster : dwFirst, 0);
}

// The 8.3 entry at `dwOffset` of the parent, read and, when `pdwNew` is given, given that
// first cluster; the first cluster it named comes back in *pdwOld.
t_int32 _dc_get_dentry(t_vol* pVol, t_uint32 dwParentFirst, t_uint32 dwOffset, t_uint32* pdwOld,
                       const t_uint32* pdwNew) {
  KfatWorkEntry parent;
  if (!parent.ok()) return QNV5_ENOMEM;
  open_parent(pVol, parent.get(), dwParentFirst);
  // Only the offset is taken from the record: the walk starts at the directory's first cluster.
  t_kfat_file_table_entry part{};
  part.dwParentClusterStartOffset = part.dwParentClusterEndOffset = dwOffset;
  t_dir_entry e;
  t_int32 r = qnv5_fs_kfat_dir_read_dentry(pVol, parent.get(), &part, &e, enuDE_SFN);
  if (r < 0) return r;
  *pdwOld = qnv5_fs_kfat_get_first_cluster_of(&e);
  if (pdwNew == nullptr || *pdwOld == *pdwNew) return QNV5_OK;
  const t_dir_entry old = e;
  qnv5_fs_kfat_set_first_cluster_of(&e, *pdwNew);
  r = qnv5_fs_kfat_dir_write_dentry(pVol, parent.get(), &part, &e, enuDE_SFN);
  if (r < 0) qnv5_fs_kfat_dir_write_dentry(pVol, parent.get(), &part, &old, enuDE_SFN);
  return r;
}

// Logging is off while the copy is written; a volume without a log stays without.
class NoLog {
 public:
  explicit NoLog(t_vol* pVol) : vol_(pVol), had_(pVol->dwFlag & enuVOLUME_NO_LOG) { vol_->dwFlag |= enuVOLUME_NO_LOG; }
  ~NoLog() { end(); }
  void end() {
    if (active_ && !had_) vol_->dwFlag &= ~static_cast<t_uint32>(enuVOLUME_NO_LOG);
    active_ = false;
  }

 private:
  t_vol* vol_;
  t_uint32 had_;
  bool active_ = true;
};

// The free clusters ordinary files may use: the hidden area keeps its own.
t_int32 usable_free(t_vol* pVol, t_uint32* pdwFree) {
  t_uint32 free = 0, reserved = 0;
  t_int32 r = qnv5_fs_kfat_get_free_clusters(pVol, &kbr_of(pVol), &free);
  if (r == QNV5_OK) r = qnv5_fs_kfat_hdir_reserved(pVol, &reserved);
  if (r < 0) return r;
  *pdwFree = free > reserved ? free - reserved : 0;
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_fs_kfat_update_dentry_cluster(t_vol* pVol, t_uint32 dwParentFirst, t_uint32, t_uint32 dwOffset,
                                           t_uint32 dwNewFirst) {
  t_uint32 old = 0;
  return _dc_get_dentry(pVol, dwParentFirst, dwOffset, &old, &dwNewFirst);
}

t_int32 qnv5_fs_kfat_update_children_dotdot(t_vol* pVol, FTE* pDir, t_uint32 dwFirst) {
  DirWalk walk(pVol, pDir->dwMe, pDir->dwFlags);
  if (!walk.ok()) return QNV5_ENOMEM;
  for (;;) {
    const t_int32 r = walk.next();
    if (r == QNV5_EEOC) return QNV5_OK;
    if (r < 0) return r;
    if (!is_subdirectory(walk.short_entry())) continue;
    const t_int32 u = _dc_update_child_dotdot(pVol, qnv5_fs_kfat_get_first_cluster_of(&walk.short_entry()), dwFirst);
    if (u < 0) return u;
  }
}

t_int32 qnv5_fs_kfat_compact_dir(t_vol* pVol, FTE*, FTE* pDir) {
  if (pDir->dwFlags & enuFILE_HIDDEN) return QNV5_EACCESS;
  t_kfat_boot_record& k = kbr_of(pVol);
  DcScan s;
  t_int32 r = _dc_scan_directory(pVol, pDir, &s);
  if (r < 0 || !s.need) return r;
  t_uint32 free = 0;
  r = usable_free(pVol, &free);
  if (r < 0) return r;
  if (free < (s.needed_bytes >> k.dwClusterSizeByteBits)) return QNV5_ENOSPC;

  t_uint32 first_new = 0;
  r = find_free_cluster(pVol, &first_new);
  if (r < 0) return r;
  const t_uint32 original = pDir->dwMe;
  const t_uint32 parent_first = pDir->u.kfat.dwParentFirstCluster;
  const t_uint32 entry_offset = pDir->u.kfat.dwParentClusterEndOffset;
  t_kfat_log& rec = pVol->stLog;
  std::memset(&rec, 0, sizeof rec);
  rec.dwLogType = enuLOG_DirCompaction;
  t_compactdir_log& c = rec.u.stCompactDir;
  c.dwParentFirstCluster = parent_first;
  c.dwParentCluster = pDir->u.kfat.dwParentClusterEnd;
  c.dwParentClusterOffset = entry_offset;
  c.dwFirstOriginalCluster = original;
  c.dwLastFullCluster = s.last_full;
  c.dwFirstCompactCluster = s.first_compact;
  c.dwFirstNewCluster = first_new;
  const t_uint32 entry_cluster = c.dwParentCluster;  // the record buffer serves other records later
  // The copy's first cluster is taken only behind the record, so a loss in between loses none.
  r = qnv5_fs_kfat_log_write(pVol, &rec);
  if (r < 0) return r;
  r = take_cluster(pVol, 0, first_new);
  if (r < 0) {
    qnv5_fs_kfat_log_write_ok(pVol);
    return r;
  }

  NoLog quiet(pVol);
  bool parent_changed = false, linked = false;
  r = _dc_subcompact(pVol, pDir, s, first_new);
  if (r == QNV5_OK) {
    if (s.last_full != 0) {
      r = qnv5_fs_kfat_cache_link_cluster(pVol, s.last_full, first_new);
      linked = true;
    } else {
      parent_changed = true;
      r = qnv5_fs_kfat_update_dentry_cluster(pVol, parent_first, entry_cluster, entry_offset, first_new);
    }
  }
  if (r == QNV5_OK) {
    quiet.end();
    r = qnv5_fs_kfat_unlink_chain(pVol, s.first_compact, 0, 1);
    qnv5_pcm_flush_dev(pVol->wVolId);
    if (s.last_full == 0) {
      pDir->dwMe = first_new;
      qnv5_fs_kfat_set_first_cluster_of(&pDir->u.kfat.stDir, first_new);
    }
    pDir->u.kfat.dwCacheCluster = 0;
    if (r < 0) return r;
    qnv5_fs_kfat_log_write_ok(pVol);
    return QNV5_OK;
  }

  // Undone: the directory on its old chain with its old links, the copy given back.
  if (parent_changed) qnv5_fs_kfat_update_dentry_cluster(pVol, parent_first, entry_cluster, entry_offset, original);
  if (linked) qnv5_fs_kfat_cache_link_cluster(pVol, s.last_full, s.first_compact);
  if (s.last_full == 0) qnv5_fs_kfat_update_children_dotdot(pVol, pDir, original);
  quiet.end();
  qnv5_fs_kfat_unlink_chain(pVol, first_new, 0, 1);
  qnv5_fs_kfat_log_write_ok(pVol);
  return r;
}

t_int32 qnv5_fs_kfat_check_compaction(t_vol* pVol, FTE*, FTE* pDir) {
  if (pDir->dwFlags & enuFILE_HIDDEN) return QNV5_EACCESS;
  const t_kfat_boot_record& k = kbr_of(pVol);
  DcScan s;
  t_int32 r = _dc_scan_directory(pVol, pDir, &s);
  if (r < 0) return r;
  // _dc_get_parent_pointing: the first cluster the parent names for the directory.
  t_uint32 named = 0;
  r = _dc_get_dentry(pVol, pDir->u.kfat.dwParentFirstCluster, pDir->u.kfat.dwParentClusterEndOffset, &named, nullptr);
  if (r < 0) return r;
  const t_uint32 parent = pDir->u.kfat.dwParentFirstCluster == k.dwRootCluster ? 0 : pDir->u.kfat.dwParentFirstCluster;

  DirWalk walk(pVol, pDir->dwMe, pDir->dwFlags);
  if (!walk.ok()) return QNV5_ENOMEM;
  for (;;) {
    r = walk.next();
    if (r == QNV5_EEOC) return QNV5_OK;
    if (r < 0) return r;
    const t_dir_entry& e = walk.short_entry();
    if (!(e.cDir_Attr & enuFAT_ATTR_DIR) || (e.cDir_Attr & enuFAT_ATTR_VOLUME)) continue;
    const t_uint32 first = qnv5_fs_kfat_get_first_cluster_of(&e);
    if (_dc_is_dot_de(e)) {
      if (first != named) return QNV5_EERROR;
      continue;
    }
    if (_dc_is_dotdot_de(e)) {
      if (first != parent) return QNV5_EERROR;
      continue;
    }
    // _dc_check_child_dotdot: the subdirectory's own ".." must name the directory.
    if (!qnv5_fs_kfat_is_cluster(&k, first)) return QNV5_EERROR;
    DirWalk sub(pVol, first, pDir->dwFlags);
    if (!sub.ok()) return QNV5_ENOMEM;
    for (;;) {
      r = sub.next();
      // A subdirectory without ".." does not name the directory either.
      if (r == QNV5_EEOC) return QNV5_EERROR;
      if (r < 0) return r;
      if (!_dc_is_dotdot_de(sub.short_entry())) continue;
      if (qnv5_fs_kfat_get_first_cluster_of(&sub.short_entry()) != named) return QNV5_EERROR;
      break;
    }
  }
}
