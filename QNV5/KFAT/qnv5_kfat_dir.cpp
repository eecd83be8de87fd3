// FAT directories: the scanner that walks a directory from a position to its next complete
// entry set (long-name entries in descending order, then the short entry), noting on the way
// the free slots a new set could use and where the directory's usable space ends; the lookup
// of a name that every path component goes through; the listings behind readdir; the
// emptiness test; and the calls that read, write, delete or restore one entry set in place.
//
// A listing (or a lookup asked to) marks its directory while it scans; a marked scan that
// reaches the end gives back what lies behind the last entry set: clusters holding only
// deleted entries are released, and deleted entries of the FAT12/16 root become free again.

#include <cstring>

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_pcm.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

namespace {

constexpr t_uint32 kEntry = KFAT_DIR_ENTRY_SIZE;
constexpr t_uint32 kHw = QNV5_HW_SECTOR_SIZE;
constexpr t_uint32 kMaxSets = 0x100000;
constexpr t_uint32 kRoomWanted = KFAT_LFN_FETCH_SLOT_COUNT * KFAT_DIR_ENTRY_SIZE;  // 672 bytes
constexpr t_uint8 kLogFileDos[] = "QNV5_160ESS";

// The set buffer and first-byte buffer the in-place calls share; the global lock keeps them
// to one caller at a time.
t_dir_entry gSet[KFAT_LFN_FETCH_SLOT_COUNT];
t_dir_entry gOld[KFAT_LFN_FETCH_SLOT_COUNT];
t_uint8 gFirstBytes[24];


bool trim_marked(const FTE* d) { return d->u.kfat.sShortName[KFAT_TRIM_MARK_INDEX] == KFAT_TRIM_MARK; }
void set_trim(FTE* d, bool on) { d->u.kfat.sShortName[KFAT_TRIM_MARK_INDEX] = on ? KFAT_TRIM_MARK : 0; }

void set_position(FTE* d, t_uint32 offset) {
  d->u.kfat.dwCurrentOffset = offset;
  d->u.kfat.dwCurrentEntryOffset = offset / kEntry;
}

// The cluster that holds the scan position, once an entry there has been read.
t_uint32 position_cluster(t_vol* pVol, const FTE* d) {
  if (qnv5_fs_kfat_is_fixed_root(pVol, d)) return d->dwMe;
  return d->u.kfat.dwCacheCluster != 0 ? d->u.kfat.dwCacheCluster : d->dwMe;
}

bool is_label(const t_dir_entry& e) { return (e.cDir_Attr & enuFAT_ATTR_VOLUME) != 0; }

// The walk cache put on the cluster of an entry set's start, so that the in-place calls reach
// the set without walking the directory from its first cluster.
void walk_to_set(t_vol* pVol, FTE* pParent, const t_kfat_file_table_entry* c) {
  if (qnv5_fs_kfat_is_fixed_root(pVol, pParent)) return;
  pParent->u.kfat.dwCacheCluster = c->dwParentClusterStart;
  pParent->u.kfat.dwCacheOffset = c->dwParentClusterStartOffset & ~kbr_of(pVol).dwClusterSizeMask;
  pParent->u.kfat.dwCluster = c->dwParentClusterStart;
}

void part_range(const t_kfat_file_table_entry* c, t_uint32 part, t_uint32* pdwOffset, t_uint32* pdwLength) {
  const t_uint32 start = c->dwParentClusterStartOffset, end = c->dwParentClusterEndOffset;
  switch (part & enuDE_ALL) {
    case enuDE_SFN: *pdwOffset = end; *pdwLength = kEntry; break;
    case enuDE_LFN: *pdwOffset = start; *pdwLength = end - start; break;
    default: *pdwOffset = start; *pdwLength = end - start + kEntry; break;
  }
}

t_int32 read_range(t_vol* pVol, FTE* pParent, t_uint32 offset, t_dir_entry* out, t_uint32 length) {
  if (length == 0) return QNV5_OK;
  const t_int32 r = qnv5_fs_kfat_file_read(pVol, pParent, offset, reinterpret_cast<t_uint8*>(out), length);
  if (r == static_cast<t_int32>(length)) return QNV5_OK;
  return r < 0 ? r : QNV5_EIO;
}

t_int32 write_range(t_vol* pVol, FTE* pParent, t_uint32 offset, const t_dir_entry* in, t_uint32 length) {
  if (length == 0) return QNV5_OK;
  const t_int32 r = qnv5_fs_kfat_file_write(pVol, pParent, offset, reinterpret_cast<const t_uint8*>(in), length, 0);
  if (r == static_cast<t_int32>(length)) return QNV5_OK;
  return r < 0 ? r : QNV5_EIO;
}

void note_free_run(t_kfat_eod_info& eod, t_uint32 start_cluster, t_uint32 start, t_uint32 end_cluster, t_uint32 end) {
  if (end <= start) return;
  const t_uint32 slots = (end - start) / kEntry;
  if (slots <= eod.dwEC_EntryCount) return;
  eod.dwEC_StartCluster = start_cluster;
  eod.dwEC_StartClusterOffset = start;
  eod.dwEC_EndCluster = end_cluster;
  eod.dwEC_EndClusterOffset = end;
  eod.dwEC_EntryCount = slots;
}

// Gives back what lies behind the last entry set: the clusters after the scan start's, or the
// root sectors past it. Everything there is deleted entries or no entries at all.
bool trim(t_vol* pVol, FTE* pDir, t_uint32 start_cluster, t_uint32 start, t_uint32 end_cluster, t_uint32 end) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (qnv5_fs_kfat_is_fixed_root(pVol, pDir)) {
    if (end - start <= kHw) return false;
    const t_uint32 root_bytes = k.dwRootEntryCount * kEntry;
    const t_uint32 first = (start + kHw - 1) / kHw;
    t_uint32 last = (end < root_bytes ? end : root_bytes - 1) / kHw;
    KfatWork zero(kHw, true);
    if (!zero.ok()) return false;
    const t_uint32 root_sector = qnv5_fs_kfat_hw_sector(&k, k.dwFirstRootSector);
    for (t_uint32 s = first; s <= last; ++s) {
      if (qnv5_bcm_write_sector(pVol->stBootRecord.wDevId, root_sector + s, 1, zero.as<t_uint8>(), 0, nullptr) != 1) break;
    }
    set_position(pDir, start);
    return false;
  }
  if (end_cluster == start_cluster || !qnv5_fs_kfat_is_cluster(&k, start_cluster)) return false;
  t_uint32 next = 0;
  if (qnv5_fs_kfat_cache_get(pVol, start_cluster, &next) < 0 || !qnv5_fs_kfat_is_cluster(&k, next)) return false;
  if (qnv5_fs_kfat_unlink_chain_ex(pVol, start_cluster, next, 0, 0) < 0) return false;
  set_position(pDir, start);
  pDir->u.kfat.dwCacheCluster = start_cluster;
  pDir->u.kfat.dwCacheOffset = start & ~k.dwClusterSizeMask;
  pDir->u.kfat.dwCluster = start_cluster;
  return true;
}

// The end of a scan: trimming, where the usable space ends, and the last free run.
void reach_end(t_vol* pVol, FTE* pDir, FTE* pChild, bool chain_out, t_uint32 start_cluster, t_uint32 start,
               t_uint32 end_cluster, t_uint32 end) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  bool trimmed = false;
  if (trim_marked(pDir) && !(pVol->dwFlag & enuVOLUME_READ_ONLY)) {
    trimmed = trim(pVol, pDir, start_cluster, start, end_cluster, end);
    if (trimmed) {
      end_cluster = start_cluster;
      end = start;
    }
  }
  t_kfat_eod_info& eod = pChild->u.kfat.stEODI;
  if (qnv5_fs_kfat_is_fixed_root(pVol, pDir)) {
    eod.dwEOD_Cluster = pDir->dwMe;
    eod.dwEOD_Offset = k.dwRootEntryCount * kEntry;
  } else if (chain_out && !trimmed) {
    eod.dwEOD_Cluster = end_cluster;
    eod.dwEOD_Offset = end;
  } else {
    // The end of the cluster, and further along clusters already chained behind it while a
    // whole entry set would not fit yet.
    t_uint32 c = end_cluster;
    t_uint32 offset = (end & ~k.dwClusterSizeMask) + k.dwClusterSizeByte;
    while (offset - start < kRoomWanted) {
      t_uint32 v = 0;
      if (qnv5_fs_kfat_cache_get(pVol, c, &v) < 0 || !qnv5_fs_kfat_is_cluster(&k, v)) break;
      if (k.enuFAT_Type == enuKFAT32 && v == k.dwRootCluster) break;
      c = v;
      offset += k.dwClusterSizeByte;
    }
    eod.dwEOD_Cluster = c;
    eod.dwEOD_Offset = offset;
  }
  note_free_run(eod, start_cluster, start, eod.dwEOD_Cluster, eod.dwEOD_Offset);
}

// The name a listing shows for a set: its long name when it has one that reads correctly
// (and the caller did not ask for short names), else the short name with its case flags.
void listing_name(const t_dir_entry* set, t_uint32 n, t_uint32 longs, t_kfat_string* name, t_dirent* pDirent,
                  bool keep_on_bad_long) {
  if (longs > 0 && pDirent->d_name[256] != u'A') {
    if (qnv5_fs_kfat_get_long_name(set, n - 1, longs, name) == QNV5_OK) {
      std::memcpy(pDirent->d_name, name->sName, (name->dwLength + 1) * sizeof(t_char));
      return;
    }
    if (keep_on_bad_long) return;
  }
  t_dir_entry shown = set[n - 1];
  qnv5_fs_kfat_adjust_case(&shown);
  qnv5_fs_kfat_2oem_name(&shown, pDirent->d_name);
}

// Working memory of one scan: a child entry the scanner fills, a set buffer, a name buffer.
class Scratch {
 public:
  bool ok() const { return entry_.ok() && set_.ok() && name_.ok(); }
  FTE* child() const { return entry_.get(); }
  t_dir_entry* set() const { return set_.as<t_dir_entry>(); }
  t_kfat_string* name() const { return name_.as<t_kfat_string>(); }

 private:
  KfatWorkEntry entry_;
  KfatWork set_{kRoomWanted, false};
  KfatWork name_{sizeof(t_kfat_string), false};
};

// The next set of a listing at `offset`: 0 with the set, -15 at the end, or an error.
t_int32 next_listed(t_vol* pVol, FTE* pDir, t_uint32 offset, Scratch& s, t_uint32* pn, t_uint32* plongs,
                    bool skip_dirs) {
  set_position(pDir, offset);
  set_trim(pDir, true);
  t_int32 r;
  for (t_uint32 sets = 0;; ++sets) {
    if (sets >= kMaxSets) {
      r = QNV5_EPANIC;
      break;
    }
    r = qnv5_fs_kfat_get_directory_entry(pVol, pDir, s.child(), s.set(), pn, plongs);
    if (r < 0) break;
    const t_dir_entry& e = s.set()[*pn - 1];
    if (is_label(e)) continue;
    if (skip_dirs && (e.cDir_Attr & enuFAT_ATTR_DIR)) continue;
    if (skip_dirs && std::memcmp(e.sDir_Name, kLogFileDos, 11) == 0) continue;
    break;
  }
  set_trim(pDir, false);
  return r == QNV5_EEOC ? QNV5_ENOENT : r;
}

}  // namespace

// ---- Scanning ----

t_int32 qnv5_fs_kfat_get_directory_entry1(t_vol* pVol, FTE* pDir, t_dir_entry* pEntry) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 free = ess_pstack_free();
  if (free < kHw) return QNV5_ENOMEM;
  const t_uint32 offset = pDir->u.kfat.dwCurrentOffset;
  // No directory spans more than 65536 entries; a chain that seems to is a loop.
  if (offset >= KFAT_DIRECTORY_SIZE_MAX) return QNV5_EEOC;
  t_uint32 size = 0xFFFFFFFF;
  if (qnv5_fs_kfat_is_fixed_root(pVol, pDir)) {
    size = k.dwRootEntryCount * kEntry;
    if (offset >= size) return QNV5_EEOC;
  }
  t_uint32 unit = k.dwClusterSizeByte;
  while (unit > free && unit > kHw) unit /= 2;
  if (offset % unit == 0) {
    // The whole read unit comes into the cache; the entries after this one are found there.
    const t_uint32 n = size - offset < unit ? size - offset : unit;
    KfatWork buf(n, false);
    if (buf.ok()) {
      const t_int32 r = qnv5_fs_kfat_file_read(pVol, pDir, offset, buf.as<t_uint8>(), n);
      if (r == static_cast<t_int32>(n)) std::memcpy(pEntry, buf.as<t_uint8>(), kEntry);
      if (r == static_cast<t_int32>(n)) return QNV5_OK;
      if (r == QNV5_EEOC) return r;
    }
  }
  const t_int32 r = qnv5_fs_kfat_file_read(pVol, pDir, offset, reinterpret_cast<t_uint8*>(pEntry), kEntry);
  if (r == static_cast<t_int32>(kEntry)) return QNV5_OK;
  return r < 0 ? r : QNV5_EIO;
}

t_int32 qnv5_fs_kfat_get_directory_entry(t_vol* pVol, FTE* pDir, FTE* pChild, t_dir_entry* pEntries,
                                         t_uint32* pdwCount, t_uint32* pdwLongCount) {
  t_kfat_file_table_entry& d = pDir->u.kfat;
  t_kfat_file_table_entry& c = pChild->u.kfat;
  const t_uint32 scan_start = d.dwCurrentOffset;
  t_uint32 scan_cluster = 0;
  bool first = true;
  t_uint32 gathered = 0, expected = 0;
  bool collecting = false;
  t_uint32 set_cluster = 0, set_offset = 0;
  for (;;) {
    t_dir_entry e;
    const t_int32 r = qnv5_fs_kfat_get_directory_entry1(pVol, pDir, &e);
    if (r < 0 && r != QNV5_EEOC) return r;
    const t_uint32 offset = d.dwCurrentOffset;
    const t_uint32 cluster = position_cluster(pVol, pDir);
    if (first) {
      scan_cluster = cluster;
      first = false;
    }
    if (r == QNV5_EEOC || e.sDir_Name[0] == KFAT_END_OF_DIR) {
      reach_end(pVol, pDir, pChild, r == QNV5_EEOC, scan_cluster, scan_start, cluster, offset);
      return QNV5_EEOC;
    }
    d.dwCurrentOffset += kEntry;
    ++d.dwCurrentEntryOffset;
    if (e.sDir_Name[0] == KFAT_FREE_ENT) {
      gathered = expected = 0;
      collecting = false;
      continue;
    }
    if ((e.cDir_Attr & KFAT_ATTR_MASK) != enuFAT_ATTR_LONG_NAME) {
      if (gathered == 0) {
        set_cluster = cluster;
        set_offset = offset;
      }
      pEntries[gathered++] = e;
      c.dwParentClusterStart = set_cluster;
      c.dwParentClusterStartOffset = set_offset;
      c.dwParentClusterEnd = cluster;
      c.dwParentClusterEndOffset = offset;
      *pdwCount = gathered;
      *pdwLongCount = gathered - 1;
      note_free_run(c.stEODI, scan_cluster, scan_start, set_cluster, set_offset);
      return QNV5_OK;
    }
    const t_uint8 ord = e.sDir_Name[0];
    const t_uint32 number = ord & ~KFAT_LFN_LAST & 0xFF;
    if ((ord & KFAT_LFN_LAST) && number >= 1 && number <= QNV5_FS_KFAT_LFN_MAX) {
      gathered = 0;
      pEntries[gathered++] = e;
      set_cluster = cluster;
      set_offset = offset;
      expected = number - 1;
      collecting = true;
    } else if (collecting && expected != 0 && number == expected) {
      pEntries[gathered++] = e;
      --expected;
    } else {
      gathered = expected = 0;
      collecting = false;
    }
  }
}

// ---- Lookup ----

t_int32 qnv5_fs_kfat_lookup(FTE* pParent, FTE* pChild, t_uint32 dwFlag) {
  const t_vol* vol = qnv5_fs_kfat_mounted_volume(pParent->wVolId);
  if (vol == nullptr) return QNV5_EBADF;
  set_trim(pParent, false);
  const bool child_blank = (pChild->dwFlags & enuFILE_FREE) != 0;
  const bool parent_blank = (pParent->dwFlags & enuFILE_FREE) != 0;
  if (child_blank == parent_blank || parent_blank) return QNV5_EPROG;
  // Directories found recently need no scan of their parent (only directories are cached).
  if (qnv5_pcm_get_path(pParent->wVolId, pParent->dwMe, &pChild->sName, pChild) == QNV5_OK) {
    pChild->bLogged = 0;
    return (dwFlag & enuLOOK_FILE_ONLY) ? QNV5_EISDIR : QNV5_OK;
  }
  if (dwFlag & enuLOOK_TRUNCATE) set_trim(pParent, true);
  const t_int32 r = qnv5_fs_kfat_lookup_child(pParent, pChild, dwFlag);
  set_trim(pParent, false);
  pChild->bLogged = 0;
  if (r == QNV5_OK && (pChild->dwAttribute & enuFAT_ATTR_DIR)) qnv5_pcm_save_path(pChild);
  return r;
}

// Also used by the mount (the log file) before the volume counts as mounted.
t_int32 qnv5_fs_kfat_lookup_child(FTE* pParent, FTE* pChild, t_uint32 dwFlag) {
  t_vol* vol = qnv5_vm_get_volume_entry(pParent->wVolId);
  if (vol == nullptr) return QNV5_EBADF;
  if (!(dwFlag & enuLOOK_CONT)) {
    set_position(pParent, 0);
    pParent->u.kfat.dwCacheCluster = pParent->dwMe;
    pParent->u.kfat.dwCacheOffset = 0;
    pParent->u.kfat.dwCluster = pParent->dwMe;
  }
  pChild->wVolId = pParent->wVolId;
  // The hidden area's tree is named in the root but kept in the area's own record.
  if (qnv5_fs_kfat_hdir_names_root(vol, pParent, pChild, dwFlag)) {
    return (dwFlag & enuLOOK_FILE_ONLY) ? QNV5_EISDIR : qnv5_fs_kfat_hdir_get_root_fte(pChild);
  }
  pChild->u.kfat.dwParentFirstCluster = pParent->dwMe;
  std::memset(&pChild->u.kfat.stEODI, 0, sizeof pChild->u.kfat.stEODI);

  t_int32 exact = 0;
  t_int32 r = qnv5_fs_kfat_prepare_name(pChild, QNV5_FAT_FILE_NAME_MAX_LENGTH, &exact);
  if (r < 0) return r;
  t_kfat_file_table_entry& c = pChild->u.kfat;
  const bool short_compare = c.dwNameType == KFAT_LFN_SHORT || exact || (dwFlag & enuLOOK_SHORT);
  bool basis_fits = true;  // every character of the basis exists in the code page
  for (t_uint32 i = 0; i < 12 && c.sShortName[i] != 0; ++i) {
    char b[4];
    if (qnv5_wctomb(b, c.sShortName[i]) < 0) basis_fits = false;
  }

  Scratch s;
  if (!s.ok()) return QNV5_ENOMEM;
  t_kfat_string* name = s.name();
  r = QNV5_ENOENT;
  for (t_uint32 sets = 0;; ++sets) {
    if (sets >= kMaxSets) {
      r = QNV5_EPANIC;
      break;
    }
    t_uint32 n = 0, longs = 0;
    const t_int32 g = qnv5_fs_kfat_get_directory_entry(vol, pParent, pChild, s.set(), &n, &longs);
    if (g == QNV5_EEOC) break;
    if (g < 0) {
      r = g;
      break;
    }
    if (dwFlag & enuLOOK_NONE) continue;
    const t_dir_entry& e = s.set()[n - 1];
    if (is_label(e)) continue;

    bool matched = false;
    if (short_compare && std::memcmp(e.sDir_Name, c.sShortNameDos, 11) == 0) {
      matched = (dwFlag & enuLOOK_SHORT) || basis_fits;
    } else if (dwFlag & enuLOOK_SHORT) {
      continue;
    }
    const bool long_ok = longs > 0 && qnv5_fs_kfat_get_long_name(s.set(), n - 1, longs, name) == QNV5_OK;
    if (!matched && long_ok) {
      t_char wanted[QNV5_MAX_NAME_LENGTH];
      std::memcpy(wanted, pChild->sName.str, (pChild->sName.length + 1) * sizeof(t_char));
      matched = qnv5_wcsicmp(name->sName, wanted) == 0;
    }
    if (!matched) continue;

    if ((dwFlag & enuLOOK_DIR_ONLY) && !(e.cDir_Attr & enuFAT_ATTR_DIR)) {
      r = QNV5_ENOTDIR;
      break;
    }
    if ((dwFlag & enuLOOK_FILE_ONLY) && (e.cDir_Attr & enuFAT_ATTR_DIR)) {
      r = QNV5_EISDIR;
      break;
    }
    // The child takes the name as the volume keeps it: the long name when the set has one,
    // else the short name shown with its case flags.
    if (long_ok) {
      std::memcpy(pChild->sName.str, name->sName, (name->dwLength + 1) * sizeof(t_char));
      pChild->sName.length = name->dwLength;
    } else {
      t_dir_entry shown = e;
      qnv5_fs_kfat_adjust_case(&shown);
      qnv5_fs_kfat_2oem_name(&shown, pChild->sName.str);
      pChild->sName.length = qnv5_wcslen(pChild->sName.str);
    }
    pChild->sName.length_oem = pChild->sName.length;
    c.stDir = e;
    std::memcpy(c.sShortNameDos, e.sDir_Name, 11);
    t_dir_entry plain = e;
    if (plain.sDir_Name[0] == KFAT_E5_STORED) plain.sDir_Name[0] = KFAT_FREE_ENT;
    plain.cDir_NTRes = 0;
    const t_char mark = c.sShortName[KFAT_TRIM_MARK_INDEX];
    std::memset(c.sShortName, 0, sizeof c.sShortName);
    qnv5_fs_kfat_2oem_name(&plain, c.sShortName);
    c.sShortName[KFAT_TRIM_MARK_INDEX] = mark;
    c.dwNameType = longs > 0 ? KFAT_LFN_SEMI_SHORT : KFAT_LFN_SHORT;
    qnv5_fs_kfat_setup_fte(pParent, pChild);
    r = QNV5_OK;
    break;
  }
  return r;
}

// ---- Entries as file-table entries ----

void qnv5_fs_kfat_setup_fte_time(FTE* pFTE) {
  const t_dir_entry& e = pFTE->u.kfat.stDir;
  pFTE->dwSize = e.dwDir_FileSize;
  pFTE->dwAtime = e.wDir_LstAccDate;
  pFTE->dwMtime = static_cast<t_uint32>(e.wDir_WrtDate) << 16 | e.wDir_WrtTime;
  pFTE->dwCtime = static_cast<t_uint32>(e.wDir_CrtDate) << 16 | e.wDir_CrtTime;
}

void qnv5_fs_kfat_setup_fte(const FTE* pParent, FTE* pChild) {
  t_kfat_file_table_entry& c = pChild->u.kfat;
  pChild->wVolId = pParent->wVolId;
  pChild->dwEntryOffset = c.dwParentClusterStartOffset;
  pChild->dwParent = c.dwParentFirstCluster;
  pChild->dwMe = qnv5_fs_kfat_get_first_cluster_of(&c.stDir);
  pChild->dwAttribute = c.stDir.cDir_Attr;
  qnv5_fs_kfat_setup_fte_time(pChild);
  pChild->dwFlags = pParent->dwFlags & enuFILE_HIDDEN;
  pChild->dwLockCount = 0;
  pChild->dwLockerId = 0;
  pChild->dwCount = 0;
  c.dwCacheCluster = pChild->dwMe;
  c.dwCacheOffset = 0;
  c.dwCluster = pChild->dwMe;
  c.dwCurrentOffset = 0;
  c.dwCurrentEntryOffset = 0;
  c.pFastSeek = nullptr;
}

// ---- Listings ----

namespace {

// The next listed set from `dwOffset`: its name into `pDirent` (a long name that fails its
// checksum leaves the caller's name as it was when `bUnlink`), then `take` with the set; the
// result is how far the listing moved on.
template <typename Take>
t_int32 list_next(FTE* pDir, t_uint32 dwOffset, t_dirent* pDirent, bool bUnlink, Take take) {
  t_vol* vol = qnv5_fs_kfat_mounted_volume(pDir->wVolId);
  if (vol == nullptr) return QNV5_EBADF;
  Scratch s;
  if (!s.ok()) return QNV5_ENOMEM;
  t_uint32 n = 0, longs = 0;
  const t_int32 r = next_listed(vol, pDir, dwOffset, s, &n, &longs, bUnlink);
  if (r != QNV5_OK) return r;
  listing_name(s.set(), n, longs, s.name(), pDirent, bUnlink);
  take(vol, s, s.set()[n - 1], longs);
  return static_cast<t_int32>(s.child()->u.kfat.dwParentClusterEndOffset - dwOffset + kEntry);
}

}  // namespace

t_int32 qnv5_fs_kfat_readdir(FTE* pDir, t_uint32 dwOffset, t_dirent* pDirent) {
  return list_next(pDir, dwOffset, pDirent, false, [](t_vol*, Scratch&, const t_dir_entry&, t_uint32) {});
}

t_int32 qnv5_fs_kfat_readdir_stat(FTE* pDir, t_uint32 dwOffset, t_dirent* pDirent, t_stat* pStat) {
  return list_next(pDir, dwOffset, pDirent, false, [&](t_vol* vol, Scratch&, const t_dir_entry& e, t_uint32) {
    pStat->st_mode = e.cDir_Attr;
    pStat->st_ino = qnv5_fs_kfat_get_first_cluster_of(&e);
    pStat->st_dev = static_cast<t_int16>(dev_of(vol));
    pStat->st_dummy = 0;
    pStat->st_size = e.dwDir_FileSize;
    pStat->st_ctime = static_cast<t_uint32>(e.wDir_CrtDate) << 16 | e.wDir_CrtTime;
    pStat->st_mtime = static_cast<t_uint32>(e.wDir_WrtDate) << 16 | e.wDir_WrtTime;
    pStat->st_atime = e.wDir_LstAccDate;
  });
}

t_int32 qnv5_fs_kfat_readdir_unlink(FTE* pDir, t_uint32 dwOffset, t_dirent* pDirent, FTE* pChild) {
  return list_next(pDir, dwOffset, pDirent, true, [&](t_vol*, Scratch& s, const t_dir_entry& e, t_uint32 longs) {
    pChild->u.kfat = s.child()->u.kfat;
    pChild->u.kfat.dwParentFirstCluster = pDir->dwMe;
    pChild->u.kfat.stDir = e;
    pChild->u.kfat.dwNameType = longs > 0 ? KFAT_LFN_SEMI_SHORT : KFAT_LFN_SHORT;
    qnv5_fs_kfat_setup_fte(pDir, pChild);
  });
}

t_int32 qnv5_fs_kfat_cleandir(FTE* pDir) {
  t_vol* vol = qnv5_fs_kfat_mounted_volume(pDir->wVolId);
  if (vol == nullptr) return QNV5_EBADF;
  Scratch s;
  KfatWorkEntry child;
  if (!s.ok() || !child.ok()) return QNV5_ENOMEM;
  set_position(pDir, 0);
  set_trim(pDir, true);
  t_int32 r = QNV5_OK;
  for (t_uint32 sets = 0;; ++sets) {
    if (sets >= kMaxSets) {
      r = QNV5_EPANIC;
      break;
    }
    t_uint32 n = 0, longs = 0;
    r = qnv5_fs_kfat_get_directory_entry(vol, pDir, s.child(), s.set(), &n, &longs);
    if (r < 0) break;
    const t_dir_entry& e = s.set()[n - 1];
    if (is_label(e) || (e.cDir_Attr & enuFAT_ATTR_DIR)) continue;
    child->u.kfat = s.child()->u.kfat;
    child->u.kfat.dwParentFirstCluster = pDir->dwMe;
    child->u.kfat.stDir = e;
    qnv5_fs_kfat_setup_fte(pDir, child.get());
    // The log file refuses (-16) and stays.
    r = qnv5_fs_kfat_unlink(pDir, child.get());
    if (r < 0 && r != QNV5_EACCESS) break;
  }
  set_trim(pDir, false);
  return r == QNV5_EEOC || r == QNV5_EACCESS ? QNV5_OK : r;
}

t_int32 qnv5_fs_kfat_dir_empty(t_vol* pVol, FTE* pDir) {
  const bool root = pDir->dwParent == KFAT_ROOT_ID;
  Scratch s;
  if (!s.ok()) return QNV5_ENOMEM;
  set_position(pDir, root ? 0 : 2 * kEntry);
  t_uint32 n = 0, longs = 0;
  const t_int32 r = qnv5_fs_kfat_get_directory_entry(pVol, pDir, s.child(), s.set(), &n, &longs);
  if (r == QNV5_EEOC) return 1;
  return r < 0 ? r : 0;
}

// ---- Entry sets in place ----

t_int32 qnv5_fs_kfat_dir_read_dentry(t_vol* pVol, FTE* pParent, t_kfat_file_table_entry* pChild,
                                     t_dir_entry* pEntries, t_uint32 dwPart) {
  t_uint32 offset, length;
  part_range(pChild, dwPart, &offset, &length);
  walk_to_set(pVol, pParent, pChild);
  return read_range(pVol, pParent, offset, pEntries, length);
}

t_int32 qnv5_fs_kfat_dir_write_dentry(t_vol* pVol, FTE* pParent, t_kfat_file_table_entry* pChild,
                                      const t_dir_entry* pEntries, t_uint32 dwPart) {
  t_uint32 offset, length;
  part_range(pChild, dwPart, &offset, &length);
  if (length > sizeof gOld) return QNV5_EPROG;
  walk_to_set(pVol, pParent, pChild);
  const bool undo = (dwPart & enuDE_UNDO) != 0;
  if (undo) {
    const t_int32 r = read_range(pVol, pParent, offset, gOld, length);
    if (r < 0) return r;
  }
  const t_int32 r = write_range(pVol, pParent, offset, pEntries, length);
  if (r < 0 && undo) write_range(pVol, pParent, offset, gOld, length);
  return r;
}

namespace {

// The part of a set the caller names, read into gSet: its offset and length in the directory.
t_int32 read_part(t_vol* pVol, FTE* pParent, t_kfat_file_table_entry* pChild, t_uint32 dwPart, t_uint32* pdwOffset,
                  t_uint32* pdwLength) {
  part_range(pChild, dwPart, pdwOffset, pdwLength);
  if (*pdwLength > sizeof gSet) return QNV5_EPROG;
  walk_to_set(pVol, pParent, pChild);
  return read_range(pVol, pParent, *pdwOffset, gSet, *pdwLength);
}

}  // namespace

t_int32 qnv5_fs_kfat_dir_erase_dentry(t_vol* pVol, FTE* pParent, t_kfat_file_table_entry* pChild, t_uint32 dwPart) {
  t_uint32 offset, length;
  t_int32 r = read_part(pVol, pParent, pChild, dwPart, &offset, &length);
  if (r < 0) return r;
  const t_uint32 n = length / kEntry;
  for (t_uint32 i = 0; i < n; ++i) {
    gFirstBytes[i] = gSet[i].sDir_Name[0];
    gSet[i].sDir_Name[0] = KFAT_FREE_ENT;
  }
  r = write_range(pVol, pParent, offset, gSet, length);
  if (r < 0 && (dwPart & enuDE_UNDO)) {
    for (t_uint32 i = 0; i < n; ++i) gSet[i].sDir_Name[0] = gFirstBytes[i];
    write_range(pVol, pParent, offset, gSet, length);
  }
  return r;
}

t_int32 qnv5_fs_kfat_dir_unerase_dentry(t_vol* pVol, FTE* pParent, t_kfat_file_table_entry* pChild,
                                        t_uint8 bFirstByte, t_uint32 dwPart) {
  t_uint32 offset, length;
  t_int32 r = read_part(pVol, pParent, pChild, dwPart, &offset, &length);
  if (r < 0) return r;
  const t_uint32 longs = (pChild->dwParentClusterEndOffset - pChild->dwParentClusterStartOffset) / kEntry;
  const bool has_longs = (dwPart & enuDE_LFN) != 0;
  const bool has_short = (dwPart & enuDE_SFN) != 0;
  if (has_longs) {
    for (t_uint32 i = 0; i < longs; ++i) {
      gSet[i].sDir_Name[0] = static_cast<t_uint8>((longs - i) | (i == 0 ? KFAT_LFN_LAST : 0));
    }
  }
  if (has_short) gSet[length / kEntry - 1].sDir_Name[0] = bFirstByte;
  r = write_range(pVol, pParent, offset, gSet, length);
  return r;
}

t_int32 qnv5_fs_kfat_dir_update_dotdot(t_vol* pVol, FTE* pDir) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_dir_entry dotdot;
  t_int32 r = read_range(pVol, pDir, kEntry, &dotdot, kEntry);
  if (r < 0) return r;
  t_uint32 parent = pDir->u.kfat.dwParentFirstCluster;
  if (parent == k.dwRootCluster || parent == KFAT_ROOT_ID) parent = 0;
  if (qnv5_fs_kfat_get_first_cluster_of(&dotdot) == parent) return QNV5_OK;
  const t_dir_entry old = dotdot;
  qnv5_fs_kfat_set_first_cluster_of(&dotdot, parent);
  r = write_range(pVol, pDir, kEntry, &dotdot, kEntry);
  if (r < 0) write_range(pVol, pDir, kEntry, &old, kEntry);
  return r;
}
