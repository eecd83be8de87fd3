// Check disk: walks the directory tree of a mounted volume, follows every file's and
// directory's chain, compares what it finds with the sizes and with the FAT, and repairs what
// does not agree with the ordinary FAT-core operations, so that each repair is logged like any
// other change. It can report only, repair everything, or ask before each repair.
//
// Every chain walk is bounded twice: by the map of clusters already seen, which a loop or a
// cross-link runs into, and by the volume's cluster count, beyond which a chain is damage. A
// file's chain is cut behind the last cluster it may keep rather than freed from there: what
// lies behind may run into another file's chain, so it is left to the lost-cluster pass at the
// end, which frees only what no file reaches.

#include <cstring>

#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/FAL/qnv5_pcm.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"
#include "QNV5/OAL/qnv5_oal.h"

namespace {

constexpr t_uint32 kEntry = KFAT_DIR_ENTRY_SIZE;
constexpr t_uint32 kSetBytes = KFAT_LFN_FETCH_SLOT_COUNT * KFAT_DIR_ENTRY_SIZE;

// Set when any repair was made by the last check.
t_boolean bModified = QNV5_FALSE;


// A directory whose entries are being checked: its own entry with the scan position in it,
// and the directory it was found in. Frames form the walk's stack; they come from the pool.
struct t_chkdsk_file_table_entry {
  FTE stFTE;
  t_chkdsk_file_table_entry* pNext;
};

class Check {
 public:
  Check(t_vol* pVol, t_uint32 dwMode) : vol_(pVol), k_(kbr_of(pVol)), mode_(dwMode) {}
  ~Check() {
    while (top_ != nullptr) pop();
    qnv5_memory_free(map_);
  }

  t_int32 run();

 private:
  // ---- The cluster map ----
  bool marked(t_uint32 c) const { return (map_[c / 8] >> (c % 8)) & 1; }
  void mark(t_uint32 c) { map_[c / 8] = static_cast<t_uint8>(map_[c / 8] | 1 << (c % 8)); }

  // ---- Repairs ----
  bool may_repair() {
    if (mode_ & enuCHKDSK_SHOW) return false;
    if (mode_ & enuCHKDSK_REPAIR_INTERACTIVE) {
      const t_int32 c = qnv5_get_char();
      return c == 'Y' || c == 'y';
    }
    return (mode_ & enuCHKDSK_REPAIR) != 0;
  }
  t_int32 repaired(t_int32 r) {
    if (r == QNV5_OK) bModified = QNV5_TRUE;
    return r;
  }
  t_int32 reset_file(FTE* pFile);
  t_int32 cut_file(FTE* pFile, t_uint32 dwLast, t_uint32 dwClusters);

  // ---- The walk ----
  t_int32 push(t_uint32 dwFirst, const FTE* pFrom);
  void pop();
  t_int32 check_file(FTE* pFile);
  t_int32 start_directory(FTE* pParent, FTE* pDir);
  t_int32 finish_directory(FTE* pDir);
  t_int32 clean_fat();

  t_vol* vol_;
  const t_kfat_boot_record& k_;
  t_uint32 mode_;
  t_uint8* map_ = nullptr;
  t_chkdsk_file_table_entry* top_ = nullptr;
};

t_int32 Check::push(t_uint32 dwFirst, const FTE* pFrom) {
  // A directory whose chain runs in a circle would be scanned round it for ever.
  t_uint32 c = dwFirst;
  for (t_uint32 n = 0; qnv5_fs_kfat_is_cluster(&k_, c); ++n) {
    if (n >= k_.dwDataClusterCount || qnv5_fs_kfat_cache_get(vol_, c, &c) < 0) return QNV5_EPANIC;
  }
  auto* f = static_cast<t_chkdsk_file_table_entry*>(qnv5_memory_alloc(sizeof(t_chkdsk_file_table_entry)));
  if (f == nullptr) return QNV5_ENOMEM;
  qnv5_fs_kfat_setup_dir(vol_, &f->stFTE, dwFirst, 0);
  if (pFrom != nullptr) {
    f->stFTE.dwFlags = pFrom->dwFlags & enuFILE_HIDDEN;
    f->stFTE.u.kfat.dwParentFirstCluster = pFrom->u.kfat.dwParentFirstCluster;
  }
  f->pNext = top_;
  top_ = f;
  return QNV5_OK;
}

void Check::pop() {
  t_chkdsk_file_table_entry* f = top_;
  top_ = f->pNext;
  qnv5_memory_free(f);
}

t_int32 Check::reset_file(FTE* pFile) {
  if (!may_repair()) return QNV5_OK;
  return repaired(qnv5_fs_kfat_reset(nullptr, pFile));
}

// Ends the file's chain at `dwLast`, its `dwClusters`-th cluster, and gives it that many whole
// clusters of size. Logged as a shrink that frees nothing.
t_int32 Check::cut_file(FTE* pFile, t_uint32 dwLast, t_uint32 dwClusters) {
  if (!may_repair()) return QNV5_OK;
  t_kfat_log& rec = vol_->stLog;
  std::memset(&rec, 0, sizeof rec);
  rec.dwLogType = enuLOG_TruncateL;
  qnv5_fs_kfat_log_hdir_set(vol_->wVolId, pFile);
  t_truncate_log& t = rec.u.stTruncate;
  t.dwParentFirstCluster = pFile->u.kfat.dwParentFirstCluster;
  t.dwParentCluster = pFile->u.kfat.dwParentClusterEnd;
  t.dwParentClusterOffset = pFile->u.kfat.dwParentClusterEndOffset;
  t.stDE_Old = pFile->u.kfat.stDir;
  t_dir_entry& e = pFile->u.kfat.stDir;
  e.dwDir_FileSize = dwClusters << k_.dwClusterSizeByteBits;
  t.stDE_New = e;
  t.dwEOF = dwLast;
  t.ful = {dwLast, k_.dwEOC, 0, 0};
  qnv5_fs_kfat_cache_set_up(vol_, &t.ful);
  t_int32 r = qnv5_fs_kfat_log_write(vol_, &rec);
  if (r == QNV5_OK) r = qnv5_fs_kfat_write_entry(vol_, nullptr, pFile);
  if (r == QNV5_OK) r = qnv5_fs_kfat_cache_link_cluster(vol_, dwLast, k_.dwEOC);
  if (r < 0) {
    e = t.stDE_Old;
    return r;
  }
  pFile->dwSize = e.dwDir_FileSize;
  qnv5_fs_kfat_log_write_ok(vol_);
  return repaired(r);
}

// Problems of a file and their repairs; the map gets the clusters the file keeps.
t_int32 Check::check_file(FTE* pFile) {
  const t_uint32 first = pFile->dwMe;
  if (first == 0) return pFile->dwSize != 0 ? reset_file(pFile) : QNV5_OK;  // invalid file size
  if (!qnv5_fs_kfat_is_cluster(&k_, first) || marked(first)) return reset_file(pFile);  // bad start, duplicated
  const t_uint32 wanted = static_cast<t_uint32>((t_uint64{pFile->dwSize} + k_.dwClusterSizeByte - 1) >> k_.dwClusterSizeByteBits);
  // An empty file that holds a chain keeps none of it.
  if (wanted == 0) return reset_file(pFile);
  t_uint32 c = first, count = 0;
  for (;;) {
    mark(c);
    ++count;
    t_uint32 next = 0;
    const t_int32 r = qnv5_fs_kfat_cache_get(vol_, c, &next);
    if (r < 0) return r;
    const bool goes_on = qnv5_fs_kfat_is_cluster(&k_, next);
    if (count == wanted) return goes_on ? cut_file(pFile, c, count) : QNV5_OK;  // invalid end of chain
    // The chain ends early, runs into a cluster seen before, or is longer than the volume.
    if (!goes_on || marked(next) || count >= k_.dwDataClusterCount) return cut_file(pFile, c, count);
    c = next;
  }
}

// A subdirectory met in its parent's scan: removed when it names no cluster, its ".." set
// right, then its own scan begun. Its first cluster is marked now, so that a directory that
// contains itself further down is found as soon as the walk comes back to it.
t_int32 Check::start_directory(FTE* pParent, FTE* pDir) {
  if (!qnv5_fs_kfat_is_cluster(&k_, pDir->dwMe)) {
    if (!may_repair()) return QNV5_OK;
    KfatWorkEntry parent;
    if (!parent.ok()) return QNV5_ENOMEM;
    qnv5_fs_kfat_setup_dir(vol_, parent.get(), pParent->dwMe, pParent->dwFlags);
    pDir->dwMe = 0;
    return repaired(qnv5_fs_kfat_rmdir_ex(parent.get(), pDir, 1));
  }
  if (marked(pDir->dwMe)) return QNV5_EPANIC;  // cross-linked
  mark(pDir->dwMe);
  t_dir_entry dotdot;
  const t_int32 got = qnv5_fs_kfat_file_read(vol_, pDir, kEntry, reinterpret_cast<t_uint8*>(&dotdot), kEntry);
  if (got != static_cast<t_int32>(kEntry)) return QNV5_EPANIC;
  const t_uint32 parent = pParent->dwParent == KFAT_ROOT_ID ? 0 : pParent->dwMe;
  if (std::memcmp(dotdot.sDir_Name, QNV5_KFAT_NAME_DOTDOT, 11) == 0 &&
      qnv5_fs_kfat_get_first_cluster_of(&dotdot) != parent && may_repair()) {
    pDir->u.kfat.dwParentFirstCluster = pParent->dwMe;
    const t_int32 r = repaired(qnv5_fs_kfat_dir_update_dotdot(vol_, pDir));
    if (r < 0) return r;
  }
  return push(pDir->dwMe, pDir);
}

// The end of a directory's entries: a chain that goes on behind them is cut there, then the
// chain is marked.
t_int32 Check::finish_directory(FTE* pDir) {
  if (qnv5_fs_kfat_is_fixed_root(vol_, pDir)) return QNV5_OK;
  const t_uint32 end = pDir->u.kfat.dwCacheCluster != 0 ? pDir->u.kfat.dwCacheCluster : pDir->dwMe;
  t_uint32 next = 0;
  if (!qnv5_fs_kfat_is_cluster(&k_, end) || qnv5_fs_kfat_cache_get(vol_, end, &next) < 0) return QNV5_EPANIC;
  const bool asks = (mode_ & enuCHKDSK_REPAIR_INTERACTIVE) && !(mode_ & enuCHKDSK_SHOW);
  const bool skipped = asks && k_.enuFAT_Type == enuKFAT32 && k_.dwClusterSizeByte == 512;
  if (qnv5_fs_kfat_is_cluster(&k_, next) && !skipped && may_repair()) {
    const t_int32 r = repaired(qnv5_fs_kfat_cache_link_cluster(vol_, end, k_.dwEOC));
    if (r < 0) return r;
  }
  const bool has_hidden = vol_->pstHDir != nullptr;
  const t_int32 hidden = has_hidden ? qnv5_fs_kfat_hdir_is_cluster_for_hdir(vol_, pDir->dwMe) : 0;
  t_uint32 c = pDir->dwMe;
  for (t_uint32 n = 0;; ++n) {
    if (n > k_.dwDataClusterCount) return QNV5_EPANIC;
    if (c != pDir->dwMe) {
      if (marked(c)) return QNV5_EPANIC;  // cross-linked
      mark(c);
    }
    if (has_hidden && qnv5_fs_kfat_hdir_is_cluster_for_hdir(vol_, c) != hidden) return QNV5_EPROG;
    if (qnv5_fs_kfat_cache_get(vol_, c, &next) < 0) return QNV5_EPANIC;
    if (next >= qnv5_fs_kfat_reserved_value(&k_)) return QNV5_OK;
    if (!qnv5_fs_kfat_is_cluster(&k_, next)) return QNV5_EPANIC;
    c = next;
  }
}

// Lost clusters: taken in the FAT (in every copy kept alike) but reached by no file. Bad
// cluster marks are no loss: they keep the sectors they stand for out of use.
t_int32 Check::clean_fat() {
  const t_int32 state = qnv5_fcm_set_state(enuFCACHE_STATE_SYNC);
  if (state < 0) return state;
  const t_uint32 bad = k_.enuFAT_Type == enuKFAT12 ? KFAT12_BAD : k_.enuFAT_Type == enuKFAT16 ? KFAT16_BAD : KFAT32_BAD;
  const t_uint32 copies = qnv5_fs_kfat_fat_copies(vol_);
  bool all = false;
  t_int32 r = QNV5_OK;
  for (t_uint32 n = 0; n < copies && r == QNV5_OK; ++n) {
    for (t_uint32 c = 2; c <= k_.dwDataClusterCount + 1 && r == QNV5_OK; ++c) {
      if (marked(c)) continue;
      t_uint32 v = 0;
      r = qnv5_fs_kfat_cache_get_nth(vol_, c, &v, n);
      if (r < 0 || v == KFAT_FREE || v == bad) continue;
      bool repair = all;
      if (!repair && !(mode_ & enuCHKDSK_SHOW) && (mode_ & enuCHKDSK_REPAIR_INTERACTIVE)) {
        const t_int32 answer = qnv5_get_char();
        all = answer == 'A' || answer == 'a';
        repair = all || answer == 'Y' || answer == 'y';
      } else if (!repair) {
        repair = may_repair();
      }
      if (!repair) continue;
      t_fat_update_log u = {c, KFAT_FREE, 0, 0};
      r = repaired(qnv5_fs_kfat_cache_update(vol_, &u, n));
      kbr_of(vol_).dwFSI_FreeCount = KFAT_FREE_COUNT_INVALID;
    }
  }
  const t_int32 s = qnv5_fcm_sync_dev(vol_->stBootRecord.wDevId, enuFCACHE_SYNC);
  if (r == QNV5_OK) r = s;
  qnv5_fcm_set_state(static_cast<t_uint32>(state));
  return r;
}

t_int32 Check::run() {
  const t_uint32 bytes = ((k_.dwDataClusterCount + 2) / 8 + 1 + 3) & ~3u;
  map_ = static_cast<t_uint8*>(qnv5_memory_alloc(bytes));
  if (map_ == nullptr) return QNV5_ENOMEM;
  std::memset(map_, 0, bytes);
  mark(0);
  mark(1);
  t_int32 r = push(vol_->pstRoot != nullptr ? vol_->pstRoot->dwMe : k_.dwRootCluster, nullptr);
  if (r < 0) return r;
  if (k_.enuFAT_Type == enuKFAT32) mark(top_->stFTE.dwMe);
  KfatWorkEntry child;
  KfatWork set(kSetBytes, false);
  if (!child.ok() || !set.ok()) return QNV5_ENOMEM;

  if (vol_->pstHDir != nullptr) {
    // The hidden tree hangs from the area's own record, not from the root's entries.
    const t_kfat_hdir& h = *static_cast<const t_kfat_hdir*>(vol_->pstHDir);
    mark(h.dwHDirInfoCluster);
    for (t_uint32 c = h.dwFSMCluster, n = 0; qnv5_fs_kfat_is_cluster(&k_, c) && n <= k_.dwDataClusterCount; ++n) {
      mark(c);
      if (qnv5_fs_kfat_cache_get(vol_, c, &c) < 0) return QNV5_EPANIC;
    }
    child->wVolId = vol_->wVolId;
    r = qnv5_fs_kfat_hdir_get_root_fte(child.get());
    if (r == QNV5_OK) r = start_directory(&top_->stFTE, child.get());
    if (r < 0) return r;
  }

  while (top_ != nullptr) {
    FTE* dir = &top_->stFTE;
    t_uint32 n = 0, longs = 0;
    r = qnv5_fs_kfat_get_directory_entry(vol_, dir, child.get(), set.as<t_dir_entry>(), &n, &longs);
    if (r == QNV5_EEOC) {
      r = finish_directory(dir);
      if (r < 0) return r;
      pop();
      continue;
    }
    if (r < 0) return QNV5_EPANIC;
    const t_dir_entry& e = set.as<t_dir_entry>()[n - 1];
    if ((e.cDir_Attr & enuFAT_ATTR_VOLUME) || std::memcmp(e.sDir_Name, QNV5_KFAT_NAME_DOT, 11) == 0 ||
        std::memcmp(e.sDir_Name, QNV5_KFAT_NAME_DOTDOT, 11) == 0) {
      continue;
    }
    // The entry as a lookup would give it.
    child->u.kfat.dwParentFirstCluster = dir->dwMe;
    child->u.kfat.stDir = e;
    child->u.kfat.dwNameType = longs > 0 ? KFAT_LFN_SEMI_SHORT : KFAT_LFN_SHORT;
    qnv5_fs_kfat_setup_fte(dir, child.get());
    const t_uint32 position = dir->u.kfat.dwCurrentOffset;
    r = (e.cDir_Attr & enuFAT_ATTR_DIR) ? start_directory(dir, child.get()) : check_file(child.get());
    if (r < 0) return r;
    // A repair may have walked the directory's chain: the scan goes on where it was.
    dir->u.kfat.dwCurrentOffset = position;
    dir->u.kfat.dwCurrentEntryOffset = position / kEntry;
  }
  return clean_fat();
}

}  // namespace

t_int32 qnv5_fs_kfat_chkdsk(t_uint16 wVolId, t_uint32 dwFlags) {
  t_vol* v = qnv5_fs_kfat_mounted_volume(wVolId);
  if (v == nullptr) return QNV5_EACCESS;
  // A read-only volume is only ever looked at.
  const t_uint32 mode = (v->dwFlag & enuVOLUME_READ_ONLY) ? static_cast<t_uint32>(enuCHKDSK_SHOW) : dwFlags & 7u;
  bModified = QNV5_FALSE;
  t_int32 r;
  {
    Check check(v, mode);
    r = check.run();
  }
  if (bModified) qnv5_pcm_flush_dev(wVolId);
  return r;
}
