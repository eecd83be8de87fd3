// The metadata log: a circular file of eight 512-byte records, "qnv5_160.ess", in the root of
// every FAT volume. Before an operation changes the FAT or directory entries it writes one
// record saying what it is about to do; the operation's end is marked by an "OK" record. At
// mount the newest record is replayed unless it is an OK record, so that an operation cut
// short by a power loss is completed or undone and FAT and directories agree again.
//
// Every replay looks at what the medium holds before it changes anything: the same record may
// be replayed more than once (a replay cut short itself, a replay whose OK record could not be
// written), and the record may even describe an operation that had finished.

#include <cstring>
#include <initializer_list>

#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

namespace {

constexpr t_char kLogName[] = u"qnv5_160.ess";
constexpr t_uint32 kRecord = sizeof(t_kfat_log);
constexpr t_uint32 kLogAttribute = enuFAT_ATTR_HIDDEN | enuFAT_ATTR_SYS;
constexpr t_uint32 kEntry = KFAT_DIR_ENTRY_SIZE;
constexpr t_uint32 kMaxSetEntries = KFAT_LFN_FETCH_SLOT_COUNT;
constexpr t_uint32 kTreeDepth = 127;

// The last record written, by any volume. An OK record right after an OK record of the same
// volume would tell nothing new, so it is not written.
const t_vol* gLastVolume = nullptr;
t_uint32 gLastType = 0;


bool removable(const t_vol* pVol) {
  const t_logical_device_table_entry* l = qnv5_ddm_get_entry(dev_of(pVol));
  if (l == nullptr) return true;
  const t_physical_device_table_entry* p = qnv5_pdm_get_entry(l->wPDevId);
  return p == nullptr || (p->stPDI.dwFlag & QNV5_PDEV_REMOVABLE) != 0;
}

bool valid(const t_kfat_log& r) { return r.dwLogVer == KFAT_LOG_VERSION && r.dwLogSig2 == r.dwLogSig + 1; }
t_uint32 stamp_of(const t_kfat_log& r) { return r.dwLogType >> 16; }

// ---- The directories records name ----

// The directory whose first cluster a record names (the root when it is the root's), set up
// to be walked from its start.
void open_directory(t_vol* pVol, FTE* pDir, t_uint32 dwFirst) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  FTE child{};
  child.wVolId = pVol->wVolId;
  child.dwParent = dwFirst == KFAT_ROOT_ID ? k.dwRootCluster : dwFirst;
  qnv5_fs_kfat_setup_parent(pVol, pDir, &child);
}

// An entry range of that directory as the in-place entry calls take it. The clusters are left
// out, so every walk starts at the directory's first cluster whatever the record says.
t_kfat_file_table_entry range(t_uint32 dwOffset, t_uint32 dwCount) {
  t_kfat_file_table_entry part{};
  part.dwParentClusterStartOffset = dwOffset;
  part.dwParentClusterEndOffset = dwOffset + (dwCount - 1) * kEntry;
  return part;
}

t_int32 write_entries(t_vol* pVol, FTE* pDir, t_uint32 dwOffset, const t_dir_entry* pIn, t_uint32 dwCount) {
  t_kfat_file_table_entry part = range(dwOffset, dwCount);
  return qnv5_fs_kfat_dir_write_dentry(pVol, pDir, &part, pIn, enuDE_ALL);
}

// The entries a record names (a set, or one short entry), read from the directory that holds
// them into a working buffer, to be looked at, changed and written back.
class RecordedEntries {
 public:
  RecordedEntries(t_vol* pVol, t_uint32 dwFirst, t_uint32 dwOffset, t_uint32 dwCount)
      : vol_(pVol), first_(dwFirst), offset_(dwOffset), count_(dwCount) {}
  // 0 with the entries read; -6 for a count no set has, -4 without working buffers, or the
  // read's error.
  t_int32 read() {
    if (count_ == 0 || count_ > kMaxSetEntries) return QNV5_EINVALID;
    if (!dir_.ok() || !work_.ok()) return QNV5_ENOMEM;
    open_directory(vol_, dir_.get(), first_);
    t_kfat_file_table_entry part = range(offset_, count_);
    return qnv5_fs_kfat_dir_read_dentry(vol_, dir_.get(), &part, entry(), enuDE_ALL);
  }
  t_int32 write() { return write_entries(vol_, dir_.get(), offset_, entry(), count_); }
  t_dir_entry* entry() const { return work_.as<t_dir_entry>(); }
  t_dir_entry& last() const { return entry()[count_ - 1]; }
  t_uint32 count() const { return count_; }
  FTE* dir() const { return dir_.get(); }

 private:
  t_vol* vol_;
  t_uint32 first_, offset_, count_;
  KfatWorkEntry dir_;
  KfatWork work_{kMaxSetEntries * kEntry, false};
};

bool same_entry(const t_dir_entry& a, const t_dir_entry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool is_long(const t_dir_entry& e) { return (e.cDir_Attr & KFAT_ATTR_MASK) == enuFAT_ATTR_LONG_NAME; }
bool deleted(const t_dir_entry& e) { return e.sDir_Name[0] == KFAT_FREE_ENT; }

// ---- Chains nothing references any more ----

// Whether `cluster` lies in the chain from `first`.
t_int32 chain_holds(t_vol* pVol, t_uint32 first, t_uint32 cluster) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_uint32 c = first;
  for (t_uint32 n = 0; qnv5_fs_kfat_is_cluster(&k, c) && n <= k.dwDataClusterCount; ++n) {
    if (c == cluster) return 1;
    const t_int32 r = qnv5_fs_kfat_cache_get(pVol, c, &c);
    if (r < 0) return r;
  }
  return 0;
}

// Whether any file or directory of the volume holds `cluster` in its chain: the whole tree is
// walked from the root, at most 127 directories deep, each directory remembered by its first
// cluster and the scan position to go on from.
t_int32 in_use(t_vol* pVol, t_uint32 cluster) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  struct Level {
    t_uint32 first, offset;
  };
  KfatWork levels(sizeof(Level) * (kTreeDepth + 1));
  KfatWorkEntry dir;
  KfatWorkEntry child;
  KfatWork set(kMaxSetEntries * kEntry, false);
  if (!set.ok()) return QNV5_ENOMEM;
  Level* stack = levels.as<Level>();
  if (k.enuFAT_Type == enuKFAT32) {
    const t_int32 r = chain_holds(pVol, k.dwRootCluster, cluster);
    if (r != 0) return r;
  }
  t_int32 depth = 0;
  stack[0] = {KFAT_ROOT_ID, 0};
  while (depth >= 0) {
    open_directory(pVol, dir.get(), stack[depth].first);
    dir->u.kfat.dwCurrentOffset = stack[depth].offset;
    dir->u.kfat.dwCurrentEntryOffset = stack[depth].offset / kEntry;
    t_uint32 n = 0, longs = 0;
    const t_int32 g = qnv5_fs_kfat_get_directory_entry(pVol, dir.get(), child.get(), set.as<t_dir_entry>(), &n, &longs);
    if (g == QNV5_EEOC) {
      --depth;
      continue;
    }
    if (g < 0) return g;
    stack[depth].offset = dir->u.kfat.dwCurrentOffset;
    const t_dir_entry& e = set.as<t_dir_entry>()[n - 1];
    if ((e.cDir_Attr & enuFAT_ATTR_VOLUME) || e.sDir_Name[0] == '.') continue;
    const t_uint32 first = qnv5_fs_kfat_get_first_cluster_of(&e);
    if (!qnv5_fs_kfat_is_cluster(&k, first)) continue;
    const t_int32 r = chain_holds(pVol, first, cluster);
    if (r != 0) return r;
    if ((e.cDir_Attr & enuFAT_ATTR_DIR) && depth < static_cast<t_int32>(kTreeDepth)) stack[++depth] = {first, 0};
  }
  return 0;
}

// The value of `c` in the first FAT copy where it is not free, or free when it is free in all.
// A replay decides from every copy: a replay cut short itself may have freed a cluster in the
// first copies only, and must still finish the others when it runs again.
t_int32 taken_value(t_vol* pVol, t_uint32 c, t_uint32* pdwValue) {
  *pdwValue = KFAT_FREE;
  for (t_uint32 n = 0; n < qnv5_fs_kfat_fat_copies(pVol); ++n) {
    const t_int32 r = qnv5_fs_kfat_cache_get_nth(pVol, c, pdwValue, n);
    if (r < 0 || *pdwValue != KFAT_FREE) return r;
  }
  return QNV5_OK;
}

// Frees the chain from `first` when nothing references it (on removable media, whose other
// users may have changed the tree) and it is not free already in every FAT copy.
t_int32 free_if_lost(t_vol* pVol, t_uint32 first) {
  if (!qnv5_fs_kfat_is_cluster(&kbr_of(pVol), first)) return QNV5_OK;
  t_uint32 v = 0;
  t_int32 r = taken_value(pVol, first, &v);
  if (r < 0 || v == KFAT_FREE) return r;
  if (removable(pVol)) {
    r = in_use(pVol, first);
    if (r != 0) return r < 0 ? r : QNV5_OK;
  }
  r = qnv5_fs_kfat_unlink_chain(pVol, first, 0, 1);
  return r < 0 ? r : QNV5_OK;
}

// ---- Replays ----

// Make directory (also announced for a new entry set that straddles two sectors): a set that
// reached the medium whole stays; of one that did not, the long-name entries that did are
// removed, and the new directory's cluster is given back when nothing holds it.
t_int32 replay_mkdir(t_vol* pVol, const t_mkdir_log& m) {
  RecordedEntries set(pVol, m.dwParentFirstCluster, m.dwParentClusterOffset, m.dwEntryCount);
  t_int32 r = set.read();
  if (r == QNV5_EINVALID) return QNV5_OK;
  if (r < 0) return QNV5_EPANIC;
  const t_dir_entry& s = set.last();
  if (!deleted(s) && std::memcmp(s.sDir_Name, m.stDE.sDir_Name, 11) == 0 &&
      qnv5_fs_kfat_get_first_cluster_of(&s) == qnv5_fs_kfat_get_first_cluster_of(&m.stDE)) {
    return QNV5_OK;
  }
  const t_uint8 sum = qnv5_fs_kfat_lfn_checksum(&m.stDE);
  bool changed = false;
  for (t_uint32 i = 0; i + 1 < set.count(); ++i) {
    t_dir_entry& e = set.entry()[i];
    if (is_long(e) && !deleted(e) && reinterpret_cast<const t_dir_entry_long&>(e).cDir_Checksum == sum) {
      e.sDir_Name[0] = KFAT_FREE_ENT;
      changed = true;
    }
  }
  if (changed && set.write() < 0) return QNV5_EPANIC;
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (!qnv5_fs_kfat_is_cluster(&k, m.dwDeallocateThis)) return QNV5_OK;
  t_uint32 v = 0;
  r = taken_value(pVol, m.dwDeallocateThis, &v);
  if (r < 0 || v < qnv5_fs_kfat_reserved_value(&k)) return r;
  if (removable(pVol)) {
    r = in_use(pVol, m.dwDeallocateThis);
    if (r != 0) return r < 0 ? r : QNV5_OK;
  }
  return qnv5_fs_kfat_cache_link_cluster(pVol, m.dwDeallocateThis, KFAT_FREE);
}

// Unlink and remove directory: the entries are deleted when they still hold the entry, then
// the chain is freed if nothing references it.
t_int32 replay_unlink(t_vol* pVol, const t_unlink_log& u) {
  RecordedEntries set(pVol, u.dwParentFirstCluster, u.dwParentClusterOffset, u.dwEntryLength / kEntry);
  const t_int32 r = set.read();
  if (r == QNV5_EINVALID) return QNV5_OK;
  if (r < 0) return QNV5_EPANIC;
  const t_uint32 n = set.count();
  t_dir_entry* e = set.entry();
  if (!deleted(set.last()) && same_entry(set.last(), u.stDE_Old)) {
    // Long-name entries count down to the short entry; one that is deleted already is where
    // an earlier deletion of the set stopped at a sector's end.
    bool counts_down = true;
    for (t_uint32 i = 0; i + 1 < n; ++i) {
      const t_uint8 ord = e[i].sDir_Name[0];
      if (!deleted(e[i]) && !(is_long(e[i]) && (ord & KFAT_LFN_SEQ_MASK) == n - 1 - i)) counts_down = false;
    }
    t_uint8 first[kMaxSetEntries];
    for (t_uint32 i = 0; i < n; ++i) {
      first[i] = e[i].sDir_Name[0];
      if (counts_down || i == n - 1) e[i].sDir_Name[0] = KFAT_FREE_ENT;
    }
    if (set.write() < 0) {
      for (t_uint32 i = 0; i < n; ++i) e[i].sDir_Name[0] = first[i];
      set.write();
      return QNV5_EPANIC;
    }
  }
  free_if_lost(pVol, u.dwNextFAT_ToFree);
  return QNV5_OK;
}

t_int32 replay_truncate(t_vol* pVol, const t_truncate_log& t, bool bLower) {
  RecordedEntries e(pVol, t.dwParentFirstCluster, t.dwParentClusterOffset, 1);
  if (e.read() < 0) return QNV5_EPANIC;
  if (same_entry(e.last(), t.stDE_Old)) {
    e.last() = t.stDE_New;
    if (e.write() < 0) return QNV5_EPANIC;
  } else if (!same_entry(e.last(), t.stDE_New)) {
    return QNV5_OK;
  }
  if (!bLower) return QNV5_OK;
  if (t.dwEOF != 0) {
    if (!qnv5_fs_kfat_is_cluster(&kbr_of(pVol), t.ful.dwClusterNumber)) return QNV5_EPANIC;
    if (qnv5_fs_kfat_cache_link_cluster(pVol, t.ful.dwClusterNumber, t.ful.dwFAT_Value) < 0) return QNV5_EPANIC;
  }
  return free_if_lost(pVol, t.dwStartToFree);
}

t_int32 replay_write(t_vol* pVol, const t_write_log& w) {
  RecordedEntries e(pVol, w.dwParentFirstCluster, w.dwParentClusterOffset, 1);
  if (e.read() < 0) return QNV5_EPANIC;
  if (!same_entry(e.last(), w.stDE_Old)) return QNV5_OK;
  e.last() = w.stDE_New;
  return e.write() < 0 ? QNV5_EPANIC : QNV5_OK;
}

// A FAT12 entry that straddles two FAT sectors, announced in the middle of an allocation: the
// entry is made whole again, then the allocation is undone.
t_int32 replay_allocate(t_vol* pVol, const t_allocate_log& a) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_int32 r = qnv5_fcm_set_state(enuFCACHE_STATE_SYNC);
  if (r < 0) return r;
  const t_uint32 state = static_cast<t_uint32>(r);
  r = QNV5_OK;
  if (k.enuFAT_Type == enuKFAT12) {
    if (a.dwFSL_Count >= 2 && qnv5_fs_kfat_is_cluster(&k, a.fsl16[0])) {
      t_fat_update_log u = {a.fsl16[0], a.fsl16[1], 0, 0};
      qnv5_fs_kfat_cache_set_up(pVol, &u);
      r = qnv5_fs_kfat_cache_put(pVol, &u);
    }
  } else {
    for (t_uint32 i = 0; i < a.dwFSL_Count && i < 120 && r == QNV5_OK; ++i) {
      if (!qnv5_fs_kfat_is_cluster(&k, a.fsl[i])) continue;
      t_fat_update_log u = {a.fsl[i], KFAT_FREE, 0, 0};
      qnv5_fs_kfat_cache_set_up(pVol, &u);
      r = qnv5_fs_kfat_cache_put(pVol, &u);
    }
  }
  if (r == QNV5_OK && qnv5_fs_kfat_is_cluster(&k, a.dwPrevEOF)) {
    t_fat_update_log u = {a.dwPrevEOF, k.dwEOC, 0, 0};
    qnv5_fs_kfat_cache_set_up(pVol, &u);
    r = qnv5_fs_kfat_cache_put(pVol, &u);
  }
  const t_int32 s = qnv5_fcm_sync_dev(dev_of(pVol), enuFCACHE_SYNC);
  if (r == QNV5_OK) r = s;
  qnv5_fcm_set_state(state);
  if (r < 0) return r;
  if (!qnv5_fs_kfat_is_cluster(&k, a.dwNextToFree)) return QNV5_OK;
  t_uint32 v = 0;
  r = qnv5_fs_kfat_cache_get(pVol, a.dwNextToFree, &v);
  if (r < 0 || v == KFAT_FREE) return r;
  r = qnv5_fs_kfat_unlink_chain(pVol, a.dwNextToFree, 0, 1);
  return r < 0 ? r : QNV5_OK;
}

// Whether the long-name entries of a recorded set all reached the medium.
bool long_names_present(const t_dir_entry* pSet, t_uint32 n, const t_dir_entry& shortEntry) {
  const t_uint8 sum = qnv5_fs_kfat_lfn_checksum(&shortEntry);
  for (t_uint32 i = 0; i + 1 < n; ++i) {
    const auto& l = reinterpret_cast<const t_dir_entry_long&>(pSet[i]);
    const t_uint8 ord = static_cast<t_uint8>((n - 1 - i) | (i == 0 ? KFAT_LFN_LAST : 0));
    if (!is_long(pSet[i]) || l.cDir_Ord != ord || l.cDir_Checksum != sum) return false;
  }
  return true;
}

struct RecordedSet {
  t_uint32 first, offset, count;
  const t_dir_entry* shortEntry;
};

// Marks a recorded set deleted (`restore` false) or gives it back its first bytes: the
// long-name ordinals and the short entry's recorded first byte. Only entries that belong to
// the set are touched.
t_int32 mark_set(t_vol* pVol, const RecordedSet& recorded, bool restore) {
  RecordedEntries set(pVol, recorded.first, recorded.offset, recorded.count);
  t_int32 r = set.read();
  if (r == QNV5_EINVALID) return QNV5_OK;
  if (r < 0) return r;
  t_dir_entry* e = set.entry();
  const t_uint8 sum = qnv5_fs_kfat_lfn_checksum(recorded.shortEntry);
  for (t_uint32 i = 0; i + 1 < set.count(); ++i) {
    const auto& l = reinterpret_cast<const t_dir_entry_long&>(e[i]);
    if (!is_long(e[i]) || l.cDir_Checksum != sum) continue;
    e[i].sDir_Name[0] = restore ? static_cast<t_uint8>((set.count() - 1 - i) | (i == 0 ? KFAT_LFN_LAST : 0)) : KFAT_FREE_ENT;
  }
  t_dir_entry& s = set.last();
  if (std::memcmp(s.sDir_Name + 1, recorded.shortEntry->sDir_Name + 1, 10) == 0) {
    s.sDir_Name[0] = restore ? recorded.shortEntry->sDir_Name[0] : KFAT_FREE_ENT;
  }
  return set.write();
}

// Rename: completed when the new name's long-name entries all reached the medium (the record
// is written before them), undone otherwise or when completing fails.
t_int32 replay_rename(t_vol* pVol, const t_rename_log& n) {
  const RecordedSet old_set = {n.dwParent1FirstCluster, n.dwParent1ClusterOffset, n.dwParent1EntryCount, &n.stDE_1};
  const RecordedSet new_set = {n.dwParent2FirstCluster, n.dwParent2ClusterOffset, n.dwParent2EntryCount, &n.stDE_2};
  const RecordedSet target = {n.dwParent3FirstCluster, n.dwParent3ClusterOffset, n.dwParent3EntryCount, &n.stDE_3};
  const bool other_target = n.bParent3Valid && qnv5_fs_kfat_get_first_cluster_of(&n.stDE_3) !=
                                                   qnv5_fs_kfat_get_first_cluster_of(&n.stDE_1);
  RecordedEntries fresh(pVol, new_set.first, new_set.offset, new_set.count);
  t_int32 r = fresh.read();
  if (r == QNV5_EINVALID) return QNV5_OK;
  if (r < 0) return QNV5_EPANIC;

  if (long_names_present(fresh.entry(), new_set.count, n.stDE_2)) {
    r = mark_set(pVol, old_set, false);
    if (r == QNV5_OK && other_target) r = mark_set(pVol, target, false);
    if (r == QNV5_OK) {
      fresh.last() = n.stDE_2;
      r = fresh.write();
    }
    if (r == QNV5_OK && (n.stDE_2.cDir_Attr & enuFAT_ATTR_DIR)) {
      KfatWorkEntry moved;
      if (!moved.ok()) return QNV5_ENOMEM;
      moved->wVolId = pVol->wVolId;
      moved->dwMe = qnv5_fs_kfat_get_first_cluster_of(&n.stDE_2);
      moved->dwParent = n.dwParent2FirstCluster;
      moved->dwAttribute = enuFAT_ATTR_DIR;
      moved->u.kfat.dwParentFirstCluster = n.dwParent2FirstCluster;
      moved->u.kfat.dwCacheCluster = moved->dwMe;
      moved->u.kfat.dwCluster = moved->dwMe;
      if (qnv5_fs_kfat_is_cluster(&kbr_of(pVol), moved->dwMe)) r = qnv5_fs_kfat_dir_update_dotdot(pVol, moved.get());
    }
    if (r == QNV5_OK) {
      free_if_lost(pVol, n.dwStartToFree);
      return QNV5_OK;
    }
  }
  // Undo: the old name and a replaced entry come back, the new name goes.
  r = mark_set(pVol, old_set, true);
  if (r == QNV5_OK && other_target) r = mark_set(pVol, target, true);
  if (r == QNV5_OK) r = mark_set(pVol, new_set, false);
  return r < 0 ? QNV5_EPANIC : QNV5_OK;
}

t_int32 replay_deallocate(t_vol* pVol, t_deallocate_log* d) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (!qnv5_fs_kfat_is_cluster(&k, d->dwStartToFree)) return QNV5_OK;
  if (removable(pVol) && !qnv5_fs_kfat_is_cluster(&k, d->dwPrevEOF)) {
    const t_int32 r = in_use(pVol, d->dwStartToFree);
    if (r != 0) return r < 0 ? r : QNV5_OK;
  }
  if (k.enuFAT_Type == enuKFAT12) {
    return qnv5_fs_kfat_unlink_chain_forward_ex(pVol, d->dwPrevEOF, d->dwStartToFree, 0, QNV5_TRUE, d);
  }
  return qnv5_fs_kfat_log_do_recover_deallocate(pVol, d);
}

t_int32 replay_hdir_creat(t_vol* pVol, const t_hdir_creat_log& h) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (h.dwHDirFATSector >= k.dwFirstRootSector || h.dwHDirFATSector2 >= k.dwFirstRootSector) return QNV5_EINVALID;
  for (const t_uint32 sector : {h.dwHDirFATSector, h.dwHDirFATSector2}) {
    if (sector == 0) continue;
    // Every copy the volume keeps alike: the area was made in all of them.
    const t_int32 r = qnv5_fs_kfat_cache_erase(pVol, sector, 1, (pVol->dwFlag & enuVOLUME_FAT_MIRROR) ? QNV5_TRUE : QNV5_FALSE);
    if (r < 0) return r;
  }
  return QNV5_OK;
}

// An interrupted compaction is undone: the directory gets its old chain and links back, and
// the copy, where it was taken already, is freed.
t_int32 replay_compaction(t_vol* pVol, const t_compactdir_log& c) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_int32 r;
  if (c.dwLastFullCluster != 0) {
    r = qnv5_fs_kfat_cache_link_cluster(pVol, c.dwLastFullCluster, c.dwFirstCompactCluster);
  } else {
    r = qnv5_fs_kfat_update_dentry_cluster(pVol, c.dwParentFirstCluster, c.dwParentCluster, c.dwParentClusterOffset,
                                           c.dwFirstOriginalCluster);
    KfatWorkEntry dir;
    if (r == QNV5_OK && !dir.ok()) r = QNV5_ENOMEM;
    if (r == QNV5_OK) {
      qnv5_fs_kfat_setup_dir(pVol, dir.get(), c.dwFirstOriginalCluster, 0);
      r = qnv5_fs_kfat_update_children_dotdot(pVol, dir.get(), c.dwFirstOriginalCluster);
    }
  }
  if (r < 0 || !qnv5_fs_kfat_is_cluster(&k, c.dwFirstNewCluster)) return r;
  t_uint32 v = 0;
  r = taken_value(pVol, c.dwFirstNewCluster, &v);
  if (r < 0 || v == KFAT_FREE) return r;
  r = qnv5_fs_kfat_unlink_chain(pVol, c.dwFirstNewCluster, 0, 1);
  return r < 0 ? r : QNV5_OK;
}

}  // namespace

// ---- Start at mount ----

t_int32 qnv5_fs_kfat_log_init(t_vol* pVol, t_uint32 dwMountFlags) {
  if (dwMountFlags & QNV5_MOUNT_FAT_MIRROR) pVol->dwFlag |= enuVOLUME_FAT_MIRROR;
  if (dwMountFlags & QNV5_MOUNT_RDONLY) pVol->dwFlag |= enuVOLUME_READ_ONLY | enuVOLUME_NO_LOG;
  if (dwMountFlags & QNV5_MOUNT_NO_LOG) pVol->dwFlag |= enuVOLUME_NO_LOG;
  if (gLastVolume == pVol) gLastVolume = nullptr;  // a new volume in the entry
  if (pVol->dwFlag & enuVOLUME_NO_LOG) return QNV5_OK;
  FTE* root = pVol->pstRoot;
  if (root == nullptr) {
    pVol->dwFlag |= enuVOLUME_NO_LOG;
    return QNV5_OK;
  }

  // Finding and making the log file are not logged themselves.
  pVol->dwFlag |= enuVOLUME_NO_LOG;
  FTE& log = pVol->stLogFTE;
  std::memset(static_cast<void*>(&log), 0, sizeof log);
  t_list_init(&log.stList);
  t_list_init(&log.stListBCE);
  log.wVolId = pVol->wVolId;
  log.dwFlags = enuFILE_FREE;
  std::memcpy(log.sName.str, kLogName, sizeof kLogName);
  log.sName.length = log.sName.length_oem = sizeof kLogName / sizeof kLogName[0] - 1;
  t_int32 r = qnv5_fs_kfat_lookup_child(root, &log, 0);
  if (r == QNV5_ENOENT) r = qnv5_fs_kfat_log_creat(pVol, root, &log);
  if (r < 0 || (log.dwAttribute & enuFAT_ATTR_DIR)) return QNV5_OK;
  log.dwFlags = (log.dwFlags & ~static_cast<t_uint32>(enuFILE_FREE)) | enuFILE_VALID | enuFILE_FILE | enuFILE_LOG;

  const t_uint32 bytes = pVol->dwLogSectorCount * kRecord;
  const bool fresh = log.dwSize < bytes;
  if (fresh) {
    KfatWorkEntry parent;
    if (!parent.ok()) return QNV5_OK;
    parent->dwFlags = enuFILE_FREE;
    if (qnv5_fs_kfat_truncate(parent.get(), &log, bytes) < 0) return QNV5_OK;
  }
  pVol->dwFlag &= ~static_cast<t_uint32>(enuVOLUME_NO_LOG);
  if (!fresh) {
    r = qnv5_fs_kfat_log_do_recovery(pVol);
    if (r < 0) {
      pVol->dwFlag |= enuVOLUME_NO_LOG;
      return QNV5_ELOG_RECOVERY;
    }
    return QNV5_OK;
  }
  pVol->dwLogCurrentOffset = 0;
  pVol->dwLogCurrentSector = 0;
  pVol->dwLogCurrentTimestamp = 0;
  for (t_uint32 i = 0; i < pVol->dwLogSectorCount; ++i) {
    std::memset(&pVol->stLog, 0, sizeof pVol->stLog);
    pVol->stLog.dwLogType = enuLOG_None;
    if (qnv5_fs_kfat_log_write(pVol, &pVol->stLog) < 0) break;
  }
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_log_creat(t_vol*, FTE* pRoot, FTE* pEntry) {
  return qnv5_fs_kfat_creat(pRoot, pEntry, kLogAttribute) < 0 ? QNV5_ELOG_CREAT : QNV5_OK;
}

// ---- Writing ----

t_int32 qnv5_fs_kfat_log_write(t_vol* pVol, t_kfat_log* pRecord) {
  const t_uint32 type = pRecord->dwLogType & 0xFFFF;
  pRecord->dwLogType = type;
  if (pVol->dwFlag & enuVOLUME_NO_LOG) return QNV5_OK;
  if (type == enuLOG_OK && gLastVolume == pVol && gLastType == enuLOG_OK) return QNV5_OK;
  const t_uint32 stamp = pVol->dwLogCurrentTimestamp;
  pRecord->dwLogVer = KFAT_LOG_VERSION;
  pRecord->dwLogSig = stamp + KFAT_LOG_SIGNATURE;
  pRecord->dwLogSig2 = pRecord->dwLogSig + 1;
  pRecord->dwLogType = type | stamp << 16;
  pRecord->dwNextFreeCluster = kbr_of(pVol).dwFSI_NxtFree;
  const t_int32 r = qnv5_fs_kfat_file_write(pVol, &pVol->stLogFTE, pVol->dwLogCurrentOffset,
                                            reinterpret_cast<const t_uint8*>(pRecord), kRecord, enuBCACHE_LOG);
  pRecord->dwLogType = type;
  if (r != static_cast<t_int32>(kRecord)) return r < 0 ? r : QNV5_EIO;
  if (++pVol->dwLogCurrentSector >= pVol->dwLogSectorCount) pVol->dwLogCurrentSector = 0;
  pVol->dwLogCurrentOffset = pVol->dwLogCurrentSector * kRecord;
  pVol->dwLogCurrentTimestamp = stamp >= KFAT_LOG_STAMP_MAX ? 0 : stamp + 1;
  // Remembered only once on the medium: an OK record that failed does not excuse the next.
  gLastVolume = pVol;
  gLastType = type;
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_log_write_ok(t_vol* pVol) {
  std::memset(&pVol->stLog, 0, sizeof pVol->stLog);
  pVol->stLog.dwLogType = enuLOG_OK;
  return qnv5_fs_kfat_log_write(pVol, &pVol->stLog);
}

void qnv5_fs_kfat_log_hdir_set(t_uint16 wVolId, const FTE* pFile) {
  t_vol* v = qnv5_vm_get_volume_entry(wVolId);
  if (v != nullptr && v->pstHDir != nullptr && (pFile->dwFlags & enuFILE_HIDDEN)) v->stLog.dwLogType |= enuLOG_HDIR;
}

t_int32 qnv5_fs_kfat_log_hdir_creat(t_uint16 wVolId, t_uint32 dwFATSector, t_uint32 dwFATSector2) {
  t_vol* v = qnv5_vm_get_volume_entry(wVolId);
  if (v == nullptr) return QNV5_EBADF;
  std::memset(&v->stLog, 0, sizeof v->stLog);
  v->stLog.dwLogType = enuLOG_HDirCreat;
  v->stLog.u.stHDirCreat.dwHDirFATSector = dwFATSector;
  v->stLog.u.stHDirCreat.dwHDirFATSector2 = dwFATSector2;
  return qnv5_fs_kfat_log_write(v, &v->stLog);
}

// ---- Scan and replay at mount ----

t_int32 qnv5_fs_kfat_log_do_recovery(t_vol* pVol) {
  FTE& log = pVol->stLogFTE;
  log.u.kfat.dwCacheCluster = log.dwMe;
  log.u.kfat.dwCacheOffset = 0;
  log.u.kfat.dwCluster = log.dwMe;
  log.u.kfat.dwCurrentOffset = 0;
  KfatWork work(kRecord, false);
  if (!work.ok()) return QNV5_ENOMEM;
  t_kfat_log& rec = *work.as<t_kfat_log>();
  auto read = [&](t_uint32 i) {
    return qnv5_fs_kfat_file_read(pVol, &log, i * kRecord, reinterpret_cast<t_uint8*>(&rec), kRecord) ==
           static_cast<t_int32>(kRecord);
  };

  // The newest record is the end of the run of stamps that follow one another in file order.
  // A record that fails its check is left out of the run: it is either the one a power loss
  // cut short, right behind the newest, whose change had not begun, or one left from an older
  // loss, which must not hide anything written since.
  t_int32 newest = -1, previous = -1;
  t_uint32 newest_stamp = 0;
  for (t_uint32 i = 0; i < pVol->dwLogSectorCount; ++i) {
    if (!read(i)) return QNV5_EPANIC;
    if (!valid(rec)) continue;
    const t_uint32 t = stamp_of(rec);
    const bool wrapped = t == 0 && previous == newest && newest_stamp == KFAT_LOG_STAMP_MAX;
    if (newest < 0 || t == newest_stamp + 1 || wrapped) {
      newest = static_cast<t_int32>(i);
      newest_stamp = t;
    }
    previous = static_cast<t_int32>(i);
  }
  if (newest < 0) {
    pVol->dwLogCurrentSector = 0;
    pVol->dwLogCurrentOffset = 0;
    pVol->dwLogCurrentTimestamp = 0;
    return QNV5_OK;
  }
  if (!read(static_cast<t_uint32>(newest))) return QNV5_EPANIC;
  pVol->dwLogCurrentTimestamp = newest_stamp >= KFAT_LOG_STAMP_MAX ? 0 : newest_stamp + 1;
  pVol->dwLogCurrentSector = (static_cast<t_uint32>(newest) + 1) % pVol->dwLogSectorCount;
  pVol->dwLogCurrentOffset = pVol->dwLogCurrentSector * kRecord;
  t_kfat_boot_record& k = kbr_of(pVol);
  if (rec.dwNextFreeCluster >= 2 && rec.dwNextFreeCluster <= k.dwDataClusterCount + 1 &&
      rec.dwNextFreeCluster < k.dwEOC - 8) {
    k.dwFSI_NxtFree = rec.dwNextFreeCluster;
  }
  return qnv5_fs_kfat_log_do_recover(pVol, &rec);
}

t_int32 qnv5_fs_kfat_log_do_recover(t_vol* pVol, t_kfat_log* pRecord) {
  t_uint32 type = pRecord->dwLogType & 0xFFFF;
  if (type == enuLOG_OK || type == enuLOG_None) return QNV5_OK;
  // What the caches hold of the volume may predate the loss.
  qnv5_bcm_sync_dev(dev_of(pVol), enuBCACHE_FLUSH | enuBCACHE_NOWRITE);
  // A record of the hidden area's files needs the area open while it is replayed.
  const bool hidden = (type & enuLOG_HDIR) != 0;
  if (hidden) {
    const t_int32 h = qnv5_fs_kfat_hdir_init(pVol->wVolId, QNV5_MOUNT_HDIR);
    if (h < 0) return h;
    type &= ~static_cast<t_uint32>(enuLOG_HDIR);
  }
  t_int32 r = QNV5_OK;
  switch (type) {
    case enuLOG_MkDir: r = replay_mkdir(pVol, pRecord->u.stMkDir); break;
    case enuLOG_Unlink: r = replay_unlink(pVol, pRecord->u.stUnlink); break;
    case enuLOG_TruncateL: r = replay_truncate(pVol, pRecord->u.stTruncate, true); break;
    case enuLOG_TruncateH: r = replay_truncate(pVol, pRecord->u.stTruncate, false); break;
    case enuLOG_Allocate: r = replay_allocate(pVol, pRecord->u.stAllocate); break;
    case enuLOG_Write: r = replay_write(pVol, pRecord->u.stWrite); break;
    case enuLOG_Rename: r = replay_rename(pVol, pRecord->u.stRename); break;
    case enuLOG_Deallocate: r = replay_deallocate(pVol, &pRecord->u.stDeallocate); break;
    case enuLOG_HDirCreat: r = replay_hdir_creat(pVol, pRecord->u.stHDirCreat); break;
    case enuLOG_HDirShow: r = qnv5_fs_kfat_log_do_recover_hdir_show(pVol, &pRecord->u.stHDirShow); break;
    case enuLOG_DirCompaction: r = replay_compaction(pVol, pRecord->u.stCompactDir); break;
    default: r = QNV5_EINVALID; break;  // nothing to replay, and nothing to close
  }
  // A replay that failed leaves its record the newest, for the next mount to try again.
  if (r == QNV5_OK) qnv5_fs_kfat_log_write_ok(pVol);
  if (hidden) qnv5_fs_kfat_hdir_reset(pVol->wVolId);
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_log_do_recover_hdir_show(t_vol* pVol, const t_hdir_show_log* pRec) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (pRec->dwDE_Count > 3) return QNV5_EINVALID;
  if (pRec->dwDE_Count > 0) {
    KfatWorkEntry dir;
    if (!dir.ok()) return QNV5_ENOMEM;
    open_directory(pVol, dir.get(), KFAT_ROOT_ID);
    const t_int32 r = write_entries(pVol, dir.get(), pRec->dwParentClusterOffset, pRec->stHDirDEnt, pRec->dwDE_Count);
    if (r < 0) return r;
  }
  // The info cluster and the bitmap chain (a few clusters) are freed in every FAT copy the
  // volume keeps alike, each copy walked on its own: a loss may have cut between the copies.
  const t_uint32 copies = qnv5_fs_kfat_fat_copies(pVol);
  t_uint32 freed = 0;
  t_int32 r = QNV5_OK;
  for (const t_uint32 first : {pRec->dwHDirInfoCluster, pRec->dwHDirFSMCluster}) {
    for (t_uint32 n = 0; n < copies && r == QNV5_OK; ++n) {
      t_uint32 c = first;
      for (t_uint32 steps = 0; qnv5_fs_kfat_is_cluster(&k, c) && steps <= k.dwDataClusterCount; ++steps) {
        t_uint32 v = 0;
        r = qnv5_fs_kfat_cache_get_nth(pVol, c, &v, n);
        if (r < 0 || v == KFAT_FREE) break;
        t_fat_update_log u = {c, KFAT_FREE, 0, 0};
        r = qnv5_fs_kfat_cache_update(pVol, &u, n);
        if (r < 0) break;
        if (n == 0) ++freed;
        c = v;
      }
    }
  }
  const t_int32 s = qnv5_fcm_sync_dev(dev_of(pVol), enuFCACHE_SYNC);
  if (r == QNV5_OK) r = s;
  if (r == QNV5_OK) qnv5_fs_kfat_free_count_up(&kbr_of(pVol), freed);
  return r;
}

// ---- Freeing a long chain ----

namespace {

// The next cluster in FAT copy n, or 0 when the chain ends there.
t_int32 next_in(t_vol* pVol, t_uint32 c, t_uint32 n, t_uint32* pdwNext) {
  t_uint32 v = 0;
  const t_int32 r = qnv5_fs_kfat_cache_get_nth(pVol, c, &v, n);
  if (r < 0) return r;
  *pdwNext = qnv5_fs_kfat_is_cluster(&kbr_of(pVol), v) ? v : 0;
  return QNV5_OK;
}

// Frees `count` clusters of the chain from `start` in FAT copy n, window by window from the
// chain's end back to its start: the chain is sampled every `interval` clusters (the record's
// checkpoints), each segment between checkpoints every window's length, and each window is
// read whole and freed from its last cluster to its first. The part of the chain that is
// still linked therefore never reaches a freed cluster except through its own last link.
t_int32 free_backwards(t_vol* pVol, t_deallocate_log* d, t_uint32 n, t_circular_array* window,
                       t_uint32* sub) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 max = window->dwMaxCount;
  const t_uint32 interval = KFAT_INDEX_CHAIN_SLOTS * max;

  // Checkpoints of this copy's chain, and the length it really has: a release cut short, or
  // its replay cut short, may have freed more of one copy than of another, so each copy's
  // chain is taken as that copy holds it (bounded by the volume, against a loop).
  const t_uint32 limit = KFAT_INDEX_CHAIN_SLOTS * interval < k.dwDataClusterCount ? KFAT_INDEX_CHAIN_SLOTS * interval
                                                                                 : k.dwDataClusterCount;
  t_uint32 c = d->dwStartToFree, count = 0;
  d->dwIndexMax = 0;
  while (c != 0 && count < limit) {
    if (count % interval == 0) d->dwIndexChain[d->dwIndexMax++] = c;
    ++count;
    const t_int32 r = next_in(pVol, c, n, &c);
    if (r < 0) return r;
  }
  d->dwClusterLeft = count;

  for (t_uint32 seg = d->dwIndexMax; seg-- > 0;) {
    const t_uint32 seg_length = count - seg * interval < interval ? count - seg * interval : interval;
    t_uint32 subs = 0;
    c = d->dwIndexChain[seg];
    for (t_uint32 i = 0; i < seg_length; ++i) {
      if (i % max == 0) sub[subs++] = c;
      if (i + 1 < seg_length) {
        const t_int32 r = next_in(pVol, c, n, &c);
        if (r < 0) return r;
      }
    }
    for (t_uint32 w = subs; w-- > 0;) {
      const t_uint32 length = seg_length - w * max < max ? seg_length - w * max : max;
      c = sub[w];
      window->dwCount = 0;
      for (t_uint32 i = 0; i < length; ++i) {
        if (k.enuFAT_Type == enuKFAT32) {
          window->dw[i] = c;
        } else {
          window->w[i] = static_cast<t_uint16>(c);
        }
        ++window->dwCount;
        if (i + 1 < length) {
          const t_int32 r = next_in(pVol, c, n, &c);
          if (r < 0) return r;
        }
      }
      for (t_uint32 i = window->dwCount; i-- > 0;) {
        t_fat_update_log u = {k.enuFAT_Type == enuKFAT32 ? window->dw[i] : window->w[i], KFAT_FREE, 0, 0};
        const t_int32 r = qnv5_fs_kfat_cache_update(pVol, &u, n);
        if (r < 0) return r;
        --d->dwClusterLeft;
      }
    }
  }
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_fs_kfat_log_do_recover_deallocate(t_vol* pVol, t_deallocate_log* pRec) {
  t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 max = k.enuFAT_Type == enuKFAT32 ? KFAT_CIRCULAR_MAX32 : KFAT_CIRCULAR_MAX16;
  if (pRec->dwClusterCount > KFAT_INDEX_CHAIN_SLOTS * KFAT_INDEX_CHAIN_SLOTS * max) return QNV5_ENOSUPPORT;
  const t_int32 state = qnv5_fcm_set_state(enuFCACHE_STATE_SYNC);
  if (state < 0) return state;

  t_int32 r = QNV5_OK;
  if (qnv5_fs_kfat_is_cluster(&k, pRec->dwPrevEOF)) {
    t_fat_update_log u = {pRec->dwPrevEOF, pRec->dwPrevEOF_Value, 0, 0};
    qnv5_fs_kfat_cache_set_up(pVol, &u);
    r = qnv5_fs_kfat_cache_put(pVol, &u);
    if (r == QNV5_OK) r = qnv5_fcm_sync_dev(pVol->stBootRecord.wDevId, enuFCACHE_SYNC);
  }
  KfatWork window_work(sizeof(t_circular_array), true);
  KfatWork sub_work(KFAT_INDEX_CHAIN_SLOTS * 4, true);
  auto* window = window_work.as<t_circular_array>();
  auto* sub = sub_work.as<t_uint32>();
  if ((!window_work.ok() || !sub_work.ok()) && r == QNV5_OK) r = QNV5_ENOMEM;
  if (r == QNV5_OK) {
    window->dwMaxCount = max;
    const t_uint32 copies = qnv5_fs_kfat_fat_copies(pVol);
    for (t_uint32 n = pRec->dwFAT_Index; n < copies && r == QNV5_OK; ++n) {
      pRec->dwFAT_Index = n;
      r = free_backwards(pVol, pRec, n, window, sub);
    }
  }
  const t_int32 s = qnv5_fcm_sync_dev(pVol->stBootRecord.wDevId, enuFCACHE_SYNC);
  if (r == QNV5_OK) r = s;
  if (qnv5_fcm_set_state(static_cast<t_uint32>(state)) < 0 && r == QNV5_OK) r = QNV5_EFCACHE_SET;
  if (r == QNV5_OK) k.dwFSI_NxtFree = pRec->dwStartToFree;
  if (r == QNV5_OK) r = qnv5_fs_kfat_hdir_release_free_sectors(pVol);
  return r;
}
