// The hidden area: a directory tree, "__hidden__", whose clusters all lie in clusters that
// whole FAT sectors set aside for it. The sectors are claimed one at a time from the end of the
// FAT downwards and listed in a bitmap (one bit per FAT sector); the tree's own entry is kept
// in the area's info sector, in the volume's last cluster, not in the root. Ordinary allocation
// never takes a cluster of a hidden FAT sector, listings never show the tree, and raw sector
// access from outside sees the hidden FAT sectors as bad clusters and cannot reach hidden data.
//
// An area is opened, made or shown ("__hidden__" turned into an ordinary directory) only by a
// mount that asks for it; every other mount of a volume that carries one is refused, since
// without the bitmap an ordinary allocation would take the hidden clusters.

#include <cstring>
#include <initializer_list>

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

t_boolean gbForwardAllocation = QNV5_TRUE;

namespace {

constexpr t_uint32 kHw = QNV5_HW_SECTOR_SIZE;
constexpr t_uint32 kEntry = KFAT_DIR_ENTRY_SIZE;
constexpr t_uint32 kUnknown = KFAT_FREE_COUNT_INVALID;
constexpr t_uint32 kMountFlags = QNV5_MOUNT_HDIR | QNV5_MOUNT_HDIR_CREATE | QNV5_MOUNT_HDIR_SHOW;
constexpr t_uint8 kHiddenAttribute = enuFAT_ATTR_ARCH | enuFAT_ATTR_DIR | enuFAT_ATTR_HIDDEN;  // 0x32
constexpr t_uint8 kShownAttribute = enuFAT_ATTR_ARCH | enuFAT_ATTR_DIR;                         // 0x30
// Where the tree's own entry would lie: nowhere a directory reaches, so that no write of it
// can land in the root.
constexpr t_uint32 kNoEntryOffset = 0xFFFFFFE0u;

t_kfat_hdir gstHDir[QNV5_VOLUME_MAX];

// The last answer of the cluster test, so that the clusters of one FAT sector cost one lookup.
struct {
  const t_vol* vol = nullptr;
  t_uint32 sector = 0;
  t_int32 answer = 0;
} gLastCheck;

t_kfat_hdir* hdir_of(const t_vol* pVol) { return static_cast<t_kfat_hdir*>(pVol->pstHDir); }

t_uint32 slots() { return dwHDirVolumeCount < QNV5_VOLUME_MAX ? dwHDirVolumeCount : QNV5_VOLUME_MAX; }
t_uint32 last_cluster(const t_kfat_boot_record& k) { return k.dwDataClusterCount + 1; }
t_uint32 bitmap_bytes(const t_kfat_boot_record& k) { return k.dwFATSz / 8 + 1; }
t_uint32 sector_of(const t_kfat_boot_record& k, t_uint32 c) {
  return static_cast<t_uint32>(qnv5_fs_kfat_get_fat_sector_number(&k, c));
}
// The clusters a FAT sector describes, within the data clusters.
void clusters_of(const t_kfat_boot_record& k, t_uint32 s, t_uint32* pdwFirst, t_uint32* pdwLast) {
  const t_int32 first = qnv5_fs_kfat_get_first_cluster(&k, s);
  *pdwFirst = first < 2 ? 2 : static_cast<t_uint32>(first);
  *pdwLast = static_cast<t_uint32>(qnv5_fs_kfat_get_last_cluster(&k, s));
}

// Clusters a FAT sector describes: a whole sector's worth, but fewer in the last sector when
// the volume ends inside it.
t_uint32 sector_clusters(const t_kfat_boot_record& k, t_uint32 s) {
  t_uint32 first, last;
  clusters_of(k, s, &first, &last);
  return last >= first ? last - first + 1 : 0;
}

void forget_check() { gLastCheck.vol = nullptr; }

// ---- Reading and writing the area's sectors ----

// The first sector of a cluster (or a later one), through the block cache.
t_int32 read_sector(t_vol* pVol, t_uint32 c, t_uint32 dwSector, void* pOut, t_uint32 dwBytes) {
  const t_uint32 hw = qnv5_fs_kfat_cluster_to_hw_sector(&kbr_of(pVol), c) + dwSector;
  t_bcache_entry* e = qnv5_bcm_get_sector(dev_of(pVol), hw, enuBCACHE_READ);
  if (e == nullptr) return QNV5_EIO;
  std::memcpy(pOut, e->pBuff, dwBytes);
  qnv5_bcm_put_sector(e, enuBCACHE_NOWRITE, nullptr);
  return QNV5_OK;
}

// Writes a sector of a cluster through at once; the rest of the sector behind the bytes is 0.
t_int32 write_sector(t_vol* pVol, t_uint32 c, t_uint32 dwSector, const void* pIn, t_uint32 dwBytes) {
  const t_uint32 hw = qnv5_fs_kfat_cluster_to_hw_sector(&kbr_of(pVol), c) + dwSector;
  t_bcache_entry* e = qnv5_bcm_get_sector(dev_of(pVol), hw, 0);
  if (e == nullptr) return QNV5_EIO;
  std::memset(e->pBuff, 0, kHw);
  std::memcpy(e->pBuff, pIn, dwBytes);
  qnv5_bcm_set_dirty(e, nullptr);
  return qnv5_bcm_put_sector(e, 0, nullptr);
}

// The cluster and sector within it that hold 512-byte part `part` of the bitmap chain.
t_int32 bitmap_place(t_vol* pVol, t_uint32 part, t_uint32* pdwCluster, t_uint32* pdwSector) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 offset = part * kHw;
  t_uint32 c = hdir_of(pVol)->dwFSMCluster;
  for (t_uint32 i = 0; i < (offset >> k.dwClusterSizeByteBits); ++i) {
    if (!qnv5_fs_kfat_is_cluster(&k, c)) return QNV5_EFAT;
    const t_int32 r = qnv5_fs_kfat_cache_get(pVol, c, &c);
    if (r < 0) return r;
  }
  if (!qnv5_fs_kfat_is_cluster(&k, c)) return QNV5_EFAT;
  *pdwCluster = c;
  *pdwSector = (offset & k.dwClusterSizeMask) / kHw;
  return QNV5_OK;
}

t_int32 bitmap_part(t_vol* pVol, t_uint32 part, bool writing) {
  const t_uint32 bytes = bitmap_bytes(kbr_of(pVol));
  t_uint8* at = hdir_of(pVol)->pBitMap + part * kHw;
  const t_uint32 n = bytes - part * kHw < kHw ? bytes - part * kHw : kHw;
  t_uint32 c = 0, s = 0;
  const t_int32 r = bitmap_place(pVol, part, &c, &s);
  if (r < 0) return r;
  return writing ? write_sector(pVol, c, s, at, n) : read_sector(pVol, c, s, at, n);
}

t_uint32 bitmap_parts(const t_kfat_boot_record& k) { return (bitmap_bytes(k) + kHw - 1) / kHw; }

// ---- The root record ----

// Whether the record describes an area of this volume; `strict` asks for the info cluster's
// end of chain (opening), otherwise any taken cluster will do (refusing a mount).
t_int32 record_valid(t_vol* pVol, const t_kfat_hdir_root_sector& r, t_uint32 dwInfo, bool strict) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (r.dwSig1 != KFAT_HDIR_SIG1 || r.dwSig2 != KFAT_HDIR_SIG2) return 0;
  if (!qnv5_fs_kfat_is_cluster(&k, r.dwHDirRootCluster) || !qnv5_fs_kfat_is_cluster(&k, r.dwFSMCluster)) return 0;
  t_uint32 info = 0, fsm = 0, root = 0;
  t_int32 e = qnv5_fs_kfat_cache_get(pVol, dwInfo, &info);
  if (e == QNV5_OK) e = qnv5_fs_kfat_cache_get(pVol, r.dwFSMCluster, &fsm);
  if (e == QNV5_OK) e = qnv5_fs_kfat_cache_get(pVol, r.dwHDirRootCluster, &root);
  if (e < 0) return e;
  const bool info_ok = strict ? info >= qnv5_fs_kfat_reserved_value(&k) : info != KFAT_FREE;
  return info_ok && fsm != KFAT_FREE && root != KFAT_FREE ? 1 : 0;
}

t_int32 read_record(t_vol* pVol, t_kfat_hdir_root_sector* pRec) {
  return read_sector(pVol, last_cluster(kbr_of(pVol)), 0, pRec, sizeof *pRec);
}

// ---- The entries of "__hidden__" ----

// A probe of the area's name in the root, looked up there as an ordinary name; its free runs
// and basis short name stay in the probe.
t_int32 probe_name(t_vol* pVol, FTE* pRoot, FTE* pProbe) {
  qnv5_fs_kfat_setup_dir(pVol, pRoot, kbr_of(pVol).dwRootCluster, 0);
  pProbe->wVolId = pVol->wVolId;
  pProbe->dwFlags = enuFILE_FREE;
  t_uint32 n = 0;
  while (n < QNV5_HDIR_NAME_LENGTH - 1 && gpsHDirName[n] != 0) ++n;
  if (n > QNV5_FAT_DIR_NAME_MAX_LENGTH) return QNV5_ETOOLONG;
  std::memcpy(pProbe->sName.str, gpsHDirName, n * sizeof(t_char));
  pProbe->sName.str[n] = 0;
  pProbe->sName.length = pProbe->sName.length_oem = n;
  const t_int32 r = qnv5_fs_kfat_lookup_child(pRoot, pProbe, enuLOOK_HDIR_NORMAL_ROOT);
  if (r == QNV5_OK) return QNV5_EEXIST;
  return r == QNV5_ENOENT ? QNV5_OK : r;
}

// The set of the name as the root would hold it: long-name entries and a short entry whose
// numeric tail no name of the root has. *pdwCount entries, at most 3.
t_int32 build_entries(FTE* pRoot, FTE* pProbe, t_uint8 attribute, t_uint32 first, t_dir_entry* pSet, t_uint32* pdwCount) {
  t_kfat_file_table_entry& c = pProbe->u.kfat;
  const t_uint32 longs = c.dwNameType == KFAT_LFN_SHORT ? 0 : qnv5_fs_kfat_lfn_entry_count(pProbe->sName.length);
  if (longs + 1 > 3) return QNV5_ETOOLONG;
  std::memset(pSet, 0, 3 * sizeof(t_dir_entry));
  if (longs > 0) {
    t_kfat_string name;
    name.dwLength = name.dwHash = pProbe->sName.length;
    std::memcpy(name.sName, pProbe->sName.str, (name.dwLength + 1) * sizeof(t_char));
    qnv5_fs_kfat_make_dir_entries(pSet, longs, &name);
    const t_int32 r = qnv5_fs_kfat_find_short(pRoot, pProbe);
    if (r < 0) return r;
  }
  t_dir_entry& e = pSet[longs];
  std::memcpy(e.sDir_Name, c.sShortNameDos, 11);
  e.cDir_Attr = attribute;
  e.cDir_NTRes = longs > 0 ? 0 : c.stDir.cDir_NTRes;
  qnv5_fs_kfat_set_time(&e, enuTIME_CREATE | enuTIME_ACCESS | enuTIME_WRITE);
  qnv5_fs_kfat_set_first_cluster_of(&e, first);
  if (longs > 0) qnv5_fs_kfat_set_dir_entries_checksum(pSet, longs);
  *pdwCount = longs + 1;
  return QNV5_OK;
}

// ---- Claiming and releasing FAT sectors ----

// Whether every entry of a (logical) FAT sector is 0.
t_int32 sector_free(t_vol* pVol, t_uint32 s) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 hw = qnv5_fs_kfat_hw_sector(&k, s);
  for (t_uint32 i = 0; i < k.dwHW_SectorCount; ++i) {
    const t_int32 r = qnv5_fcm_is_free_sector(pVol, hw + i);
    if (r != 1) return r;
  }
  return 1;
}

// One more FAT sector for the area: the highest one that is not hidden yet and describes only
// free clusters.
t_int32 claim_sector(t_vol* pVol) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  for (t_uint32 s = sector_of(k, last_cluster(k)); s > k.dwReservedSectors; --s) {
    if (qnv5_fs_kfat_hdir_bitmap_test(pVol, s)) continue;
    const t_int32 f = sector_free(pVol, s);
    if (f < 0) return f;
    if (f == 0) continue;
    qnv5_fs_kfat_hdir_bitmap_set(pVol, s);
    qnv5_fs_kfat_hdir_total_count_up(pVol, s);
    return qnv5_fs_kfat_hdir_bitmap_write(pVol, s, QNV5_FALSE);
  }
  return QNV5_ENOSPC;
}

// A free entry of sector s other than `avoid`, searched from `from` in the allocation
// direction to the sector's end.
t_int32 search_sector(t_vol* pVol, t_uint32 s, t_uint32 from, t_uint32 avoid, t_uint32* pdwCluster) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_uint32 first, last;
  clusters_of(k, s, &first, &last);
  if (from < first || from > last) from = gbForwardAllocation ? first : last;
  for (t_uint32 c = from; c >= first && c <= last; c = gbForwardAllocation ? c + 1 : c - 1) {
    t_uint32 v = 0;
    const t_int32 r = qnv5_fs_kfat_cache_get(pVol, c, &v);
    if (r < 0) return r;
    if (v == KFAT_FREE && c != avoid) {
      *pdwCluster = c;
      return QNV5_OK;
    }
  }
  return QNV5_ENOSPC;
}

// ---- Opening, making and showing ----

t_int32 create_area(t_vol* pVol, t_kfat_hdir* h);

t_int32 open_area(t_vol* pVol, t_kfat_hdir* h, bool create) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  h->dwFlag = enuHDIR_ACTIVE;
  pVol->pstHDir = h;
  forget_check();
  t_kfat_hdir_root_sector rec;
  t_int32 r = read_record(pVol, &rec);
  if (r < 0) return r;
  r = record_valid(pVol, rec, h->dwHDirInfoCluster, true);
  if (r < 0) return r;
  if (r == 0) {
    if (!create) return QNV5_HDIR_ENOHDIR;
    if (pVol->dwFlag & enuVOLUME_READ_ONLY) return QNV5_EROFS;
    r = create_area(pVol, h);
    if (r < 0) return r;
    r = read_record(pVol, &rec);
    if (r == QNV5_OK) r = record_valid(pVol, rec, h->dwHDirInfoCluster, true);
    if (r < 0) return r;
    if (r == 0) return QNV5_HDIR_EINIT;
  }
  h->dwHDirRootCluster = rec.dwHDirRootCluster;
  h->dwFSMCluster = rec.dwFSMCluster;
  h->dwNextFreeCluster = k.dwDataClusterCount - 2;
  for (t_uint32 part = 0; part < bitmap_parts(k); ++part) {
    r = bitmap_part(pVol, part, false);
    if (r < 0) return r;
  }
  h->dwUsedClusterCount = kUnknown;
  h->dwTotalClusterCount = kUnknown;
  forget_check();
  return QNV5_OK;
}

// Makes the area in the FAT sector of the last cluster (and the one in front of it, should the
// first run out), which must both be free: the info cluster, the bitmap chain and the hidden
// root directory, all allocated from the end of the volume downwards. The record announcing
// it is undone by a replay until the area is complete and an OK record closes it.
t_int32 create_area(t_vol* pVol, t_kfat_hdir* h) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  const t_uint32 info = last_cluster(k);
  const t_uint32 home = sector_of(k, info);
  if (home <= k.dwReservedSectors + 1) return QNV5_ENOSPC;
  for (const t_uint32 s : {home, home - 1}) {
    const t_int32 f = sector_free(pVol, s);
    if (f < 0) return f;
    if (f == 0) return QNV5_ENOSPC;
  }
  KfatWorkEntry root, probe;
  KfatWork record_work(kHw, true);
  if (!root.ok() || !probe.ok() || !record_work.ok()) return QNV5_ENOMEM;
  t_int32 r = probe_name(pVol, root.get(), probe.get());
  if (r < 0) return r;

  const t_boolean direction = gbForwardAllocation;
  gbForwardAllocation = QNV5_FALSE;
  h->dwTotalClusterCount = kUnknown;
  h->dwUsedClusterCount = kUnknown;
  qnv5_fs_kfat_hdir_bitmap_set(pVol, home);
  r = qnv5_fs_kfat_log_hdir_creat(pVol->wVolId, home, home - 1);
  auto& rec = *record_work.as<t_kfat_hdir_root_sector>();
  t_uint32 got = 0;
  if (r == QNV5_OK) {
    h->dwNextFreeCluster = info;
    r = qnv5_fs_kfat_hdir_allocate(pVol, 0, 1, &got, QNV5_FALSE, QNV5_FALSE, QNV5_FALSE);
    if (r == QNV5_OK && got != info) r = QNV5_HDIR_EINIT;
  }
  if (r == QNV5_OK) {
    rec.dwSig1 = KFAT_HDIR_SIG1;
    rec.dwSig2 = KFAT_HDIR_SIG2;
    rec.dwQNV5Version = KFAT_HDIR_VERSION;
    const t_uint32 chain = (bitmap_bytes(k) + k.dwClusterSizeByte - 1) >> k.dwClusterSizeByteBits;
    r = qnv5_fs_kfat_hdir_allocate(pVol, 0, chain, &rec.dwFSMCluster, QNV5_TRUE, QNV5_FALSE, QNV5_FALSE);
  }
  if (r == QNV5_OK) {
    h->dwFSMCluster = rec.dwFSMCluster;
    r = qnv5_fs_kfat_hdir_allocate(pVol, 0, 1, &rec.dwHDirRootCluster, QNV5_TRUE, QNV5_FALSE, QNV5_FALSE);
  }
  t_uint32 n = 0;
  if (r == QNV5_OK) r = build_entries(root.get(), probe.get(), kHiddenAttribute, rec.dwHDirRootCluster, rec.stHDirDEnt, &n);
  if (r == QNV5_OK) {
    t_dir_entry dots[2] = {rec.stHDirDEnt[n - 1], rec.stHDirDEnt[n - 1]};
    std::memcpy(dots[0].sDir_Name, QNV5_KFAT_NAME_DOT, 11);
    std::memcpy(dots[1].sDir_Name, QNV5_KFAT_NAME_DOTDOT, 11);
    qnv5_fs_kfat_set_first_cluster_of(&dots[1], 0);
    r = write_sector(pVol, rec.dwHDirRootCluster, 0, dots, sizeof dots);
  }
  if (r == QNV5_OK) r = write_sector(pVol, info, 0, &rec, sizeof rec);
  if (r == QNV5_OK) r = qnv5_fs_kfat_hdir_bitmap_write(pVol, 0, QNV5_TRUE);
  gbForwardAllocation = direction;
  if (r == QNV5_OK) qnv5_fs_kfat_log_write_ok(pVol);
  return r;
}

// Turns the area into the ordinary directory "__hidden__" of the root: its entries go where the
// root has room for them, and the info and bitmap clusters are given back. The record says all
// of it, so the replay can finish a show a power loss cut short.
t_int32 show_area(t_vol* pVol, t_kfat_hdir* h) {
  t_int32 r = open_area(pVol, h, false);
  if (r < 0) return r;
  KfatWorkEntry root, probe;
  if (!root.ok() || !probe.ok()) return QNV5_ENOMEM;
  r = probe_name(pVol, root.get(), probe.get());
  if (r < 0) return r;
  t_kfat_log& rec = pVol->stLog;
  std::memset(&rec, 0, sizeof rec);
  rec.dwLogType = enuLOG_HDirShow;
  t_hdir_show_log& s = rec.u.stHDirShow;
  r = build_entries(root.get(), probe.get(), kShownAttribute, h->dwHDirRootCluster, s.stHDirDEnt, &s.dwDE_Count);
  if (r < 0) return r;
  const t_kfat_eod_info& room = probe->u.kfat.stEODI;
  if (room.dwEC_EntryCount < s.dwDE_Count) return QNV5_ENOSPC;
  s.dwHDirInfoCluster = h->dwHDirInfoCluster;
  s.dwHDirFSMCluster = h->dwFSMCluster;
  s.dwParentFirstCluster = root->dwMe;
  s.dwParentCluster = room.dwEC_StartCluster;
  s.dwParentClusterOffset = room.dwEC_StartClusterOffset;
  r = qnv5_fs_kfat_log_write(pVol, &rec);
  if (r < 0) return r;
  r = qnv5_fs_kfat_log_do_recover_hdir_show(pVol, &s);
  if (r == QNV5_OK) qnv5_fs_kfat_log_write_ok(pVol);
  return r;
}

void release_slot(t_vol* pVol) {
  t_kfat_hdir* h = hdir_of(pVol);
  if (h != nullptr) h->dwFlag = 0;
  pVol->pstHDir = nullptr;
  forget_check();
}

}  // namespace

// ---- Start, mount and unmount ----

void qnv5_fs_kfat_hdir_init_internal(void) {
  for (auto& h : gstHDir) h.dwFlag = 0;
  forget_check();
}

t_int32 qnv5_fs_kfat_hdir_init(t_uint16 wVolId, t_uint32 dwFlags) {
  t_vol* v = qnv5_vm_get_volume_entry(wVolId);
  if (v == nullptr) return QNV5_EBADF;
  const t_kfat_boot_record& k = kbr_of(v);
  if (!(dwFlags & kMountFlags)) {
    v->pstHDir = nullptr;
    t_kfat_hdir_root_sector rec;
    if (read_record(v, &rec) < 0) return QNV5_EIO;
    const t_int32 carries = record_valid(v, rec, last_cluster(k), false);
    return carries != 0 ? QNV5_EACCESS : QNV5_OK;
  }
  if (bitmap_bytes(k) > KFAT_HDIR_BITMAP_MAX) return QNV5_HDIR_ENOMEM;
  if (k.enuFAT_Type == enuKFAT12) return QNV5_HDIR_EINIT;
  t_kfat_hdir* h = nullptr;
  for (t_uint32 i = 0; i < slots() && h == nullptr; ++i) {
    if (!(gstHDir[i].dwFlag & enuHDIR_ACTIVE)) h = &gstHDir[i];
  }
  if (h == nullptr) return QNV5_HDIR_ENOMEM;
  std::memset(h, 0, sizeof *h);
  h->dwHDirRootCluster = h->dwFSMCluster = 0xFFFFFFFFu;
  h->dwUsedClusterCount = h->dwTotalClusterCount = kUnknown;
  h->dwHDirInfoCluster = last_cluster(k);
  t_int32 r;
  if (dwFlags & (QNV5_MOUNT_HDIR | QNV5_MOUNT_HDIR_CREATE)) {
    r = open_area(v, h, (dwFlags & QNV5_MOUNT_HDIR_CREATE) != 0);
  } else {
    r = show_area(v, h);
    release_slot(v);
  }
  if (r < 0) release_slot(v);
  return r;
}

void qnv5_fs_kfat_hdir_reset(t_uint16 wVolId) {
  t_vol* v = qnv5_vm_get_volume_entry(wVolId);
  if (v != nullptr) release_slot(v);
}

// ---- Allocation ----

t_int32 qnv5_fs_kfat_hdir_cache_get_free(t_vol* pVTE, t_uint32* pdwFAT_Number, t_uint32 dwHint, t_uint32 dwFAT_Avoid) {
  t_kfat_hdir* h = hdir_of(pVTE);
  if (h == nullptr) return QNV5_ENOSPC;
  const t_kfat_boot_record& k = kbr_of(pVTE);
  if (dwHint == 0) dwHint = h->dwNextFreeCluster;
  if (dwHint < 2 || dwHint > last_cluster(k)) dwHint = last_cluster(k);
  const t_uint32 home = sector_of(k, dwHint);
  if (qnv5_fs_kfat_hdir_bitmap_test(pVTE, home)) {
    const t_int32 r = search_sector(pVTE, home, dwHint, dwFAT_Avoid, pdwFAT_Number);
    if (r != QNV5_ENOSPC) return r;
  }
  // The hidden sectors below the hint's, then from the end of the FAT down to the hint's own.
  for (t_uint32 s = home - 1; s > k.dwReservedSectors; --s) {
    if (!qnv5_fs_kfat_hdir_bitmap_test(pVTE, s)) continue;
    const t_int32 r = search_sector(pVTE, s, 0, dwFAT_Avoid, pdwFAT_Number);
    if (r != QNV5_ENOSPC) return r;
  }
  for (t_uint32 s = sector_of(k, last_cluster(k)); s >= home && s > k.dwReservedSectors; --s) {
    if (!qnv5_fs_kfat_hdir_bitmap_test(pVTE, s)) continue;
    const t_int32 r = search_sector(pVTE, s, 0, dwFAT_Avoid, pdwFAT_Number);
    if (r != QNV5_ENOSPC) return r;
  }
  return QNV5_ENOSPC;
}

t_int32 qnv5_fs_kfat_hdir_allocate(t_vol* pVTE, t_uint32 dwPrevEOF, t_uint32 dwCount, t_uint32* pdwNext,
                                   t_boolean bInit, t_boolean bInitTail, t_boolean bWriteLog) {
  t_kfat_hdir* h = hdir_of(pVTE);
  if (h == nullptr) return QNV5_EPROG;
  t_kfat_boot_record& k = kbr_of(pVTE);
  const bool extend = qnv5_fs_kfat_is_cluster(&k, dwPrevEOF);
  t_int32 r = QNV5_OK;
  if (extend) {
    t_uint32 v = 0;
    r = qnv5_fs_kfat_cache_get(pVTE, dwPrevEOF, &v);
    if (r == QNV5_OK && qnv5_fs_kfat_is_cluster(&k, v)) r = qnv5_fs_kfat_release_added(pVTE, dwPrevEOF, v);
    if (r < 0) return r;
  }
  if (dwCount == 0) {
    *pdwNext = h->dwNextFreeCluster;
    return QNV5_OK;
  }
  KfatWork work(sizeof(t_kfat_log), true);
  if (!work.ok()) return QNV5_ENOMEM;
  t_kfat_log& rec = *work.as<t_kfat_log>();
  rec.dwLogType = enuLOG_Deallocate | enuLOG_HDIR;
  t_deallocate_log& d = rec.u.stDeallocate;
  d.dwPrevEOF = extend ? dwPrevEOF : 0;
  d.dwPrevEOF_Value = k.dwEOC;
  d.dwClusterCount = d.dwClusterLeft = dwCount;
  const t_int32 state = qnv5_fcm_set_state(enuFCACHE_STATE_SYNC);
  if (state < 0) return state;

  t_uint32 hint = extend ? dwPrevEOF + 1 : h->dwNextFreeCluster;
  t_uint32 previous = extend ? dwPrevEOF : 0, first = 0, last = 0;
  for (t_uint32 i = 0; i < dwCount && r == QNV5_OK; ++i) {
    if (hint < 2 || hint > last_cluster(k)) hint = gbForwardAllocation ? 2 : last_cluster(k);
    t_uint32 c = 0;
    r = qnv5_fs_kfat_hdir_cache_get_free(pVTE, &c, hint, 0);
    if (r == QNV5_ENOSPC) {
      r = claim_sector(pVTE);
      if (r == QNV5_OK) r = qnv5_fs_kfat_hdir_cache_get_free(pVTE, &c, hint, 0);
    }
    if (r == QNV5_OK && bInit) r = qnv5_fs_kfat_clean_cluster(pVTE, c, nullptr, 0);
    if (r == QNV5_OK && i == 0) {
      first = c;
      d.dwStartToFree = c;
      if (bWriteLog) r = qnv5_fs_kfat_log_write(pVTE, &rec);
    }
    if (r == QNV5_OK && previous != 0) r = qnv5_fs_kfat_cache_link_cluster(pVTE, previous, c);
    if (r == QNV5_OK) r = qnv5_fs_kfat_cache_link_cluster(pVTE, c, k.dwEOC);
    if (r == QNV5_OK) {
      previous = last = c;
      hint = gbForwardAllocation ? c + 1 : c - 1;
    }
  }
  if (r == QNV5_OK && bInitTail && !bInit) r = qnv5_fs_kfat_clean_cluster(pVTE, last, nullptr, 0);
  qnv5_fcm_set_state(static_cast<t_uint32>(state));
  if (r < 0) {
    if (first != 0) {
      k.dwFSI_FreeCount = kUnknown;
      h->dwUsedClusterCount = h->dwTotalClusterCount = kUnknown;
      qnv5_fs_kfat_release_added(pVTE, extend ? dwPrevEOF : 0, first);
    }
    return r;
  }
  qnv5_fs_kfat_free_count_down(&k, dwCount);
  qnv5_fs_kfat_hdir_used_count_up(pVTE, dwCount);
  h->dwNextFreeCluster = hint;
  *pdwNext = first;
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_allocate_file(t_vol* pVol, const FTE* pFile, t_uint32 dwChainEnd, t_uint32 dwCount,
                                   t_uint32* pdwFirst, t_boolean bInit, t_boolean bInitTail, t_boolean bIsDir) {
  if (pVol->pstHDir != nullptr && (pFile->dwFlags & enuFILE_HIDDEN)) {
    return qnv5_fs_kfat_hdir_allocate(pVol, dwChainEnd, dwCount, pdwFirst, bInit, bInitTail, QNV5_TRUE);
  }
  return qnv5_fs_kfat_allocate(pVol, dwChainEnd, dwCount, pdwFirst, bInit, bInitTail, bIsDir);
}

t_int32 qnv5_fs_kfat_hdir_take_cluster(t_vol* pVol, t_uint32* pdwCluster) {
  t_int32 r = qnv5_fs_kfat_hdir_cache_get_free(pVol, pdwCluster, 0, 0);
  if (r == QNV5_ENOSPC) {
    r = claim_sector(pVol);
    if (r == QNV5_OK) r = qnv5_fs_kfat_hdir_cache_get_free(pVol, pdwCluster, 0, 0);
  }
  return r;
}

// ---- Which clusters are hidden ----

t_int32 qnv5_fs_kfat_hdir_is_cluster_for_hdir(t_vol* pVol, t_uint32 dwCluster) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (pVol->pstHDir == nullptr || k.enuFAT_Type == enuKFAT12 || !qnv5_fs_kfat_is_cluster(&k, dwCluster)) return 0;
  const t_uint32 s = sector_of(k, dwCluster);
  if (gLastCheck.vol == pVol && gLastCheck.sector == s) return gLastCheck.answer;
  gLastCheck = {pVol, s, qnv5_fs_kfat_hdir_bitmap_test(pVol, s)};
  return gLastCheck.answer;
}

t_boolean qnv5_fs_kfat_hdir_names_root(const t_vol* pVol, const FTE* pParent, const FTE* pChild, t_uint32 dwFlag) {
  if (pVol->pstHDir == nullptr || (dwFlag & enuLOOK_HDIR_NORMAL_ROOT) || !qnv5_fs_kfat_is_root(pParent)) return QNV5_FALSE;
  t_char name[QNV5_MAX_NAME_LENGTH];
  const t_uint32 n = pChild->sName.length < QNV5_MAX_NAME_LENGTH - 1 ? pChild->sName.length : QNV5_MAX_NAME_LENGTH - 1;
  std::memcpy(name, pChild->sName.str, n * sizeof(t_char));
  name[n] = 0;
  return qnv5_wcsicmp(name, gpsHDirName) == 0 ? QNV5_TRUE : QNV5_FALSE;
}

t_boolean qnv5_fs_kfat_hdir_is_root(const t_vol* pVol, const FTE* pFTE) {
  const t_kfat_hdir* h = hdir_of(pVol);
  return h != nullptr && pFTE->dwMe == h->dwHDirRootCluster ? QNV5_TRUE : QNV5_FALSE;
}

t_int32 qnv5_fs_kfat_hdir_get_root_fte(FTE* pFTE) {
  t_vol* v = qnv5_vm_get_volume_entry(pFTE->wVolId);
  if (v == nullptr || hdir_of(v) == nullptr) return QNV5_ENOENT;
  const t_kfat_hdir* h = hdir_of(v);
  t_kfat_hdir_root_sector rec;
  const t_int32 r = read_record(v, &rec);
  if (r < 0) return r;
  t_uint32 n = 0;
  while (n < QNV5_HDIR_NAME_LENGTH - 1 && gpsHDirName[n] != 0) ++n;
  const t_uint32 longs = qnv5_fs_kfat_lfn_entry_count(n);
  if (longs > 2) return QNV5_ETOOLONG;
  const t_uint32 root_first = v->pstRoot != nullptr ? v->pstRoot->dwMe : kbr_of(v).dwRootCluster;
  t_kfat_file_table_entry& c = pFTE->u.kfat;
  std::memset(&c, 0, sizeof c);
  c.stDir = rec.stHDirDEnt[longs];
  std::memcpy(c.sShortNameDos, c.stDir.sDir_Name, 11);
  c.dwNameType = KFAT_LFN_SEMI_SHORT;
  c.dwParentFirstCluster = root_first;
  c.dwParentClusterStartOffset = c.dwParentClusterEndOffset = kNoEntryOffset;
  std::memcpy(pFTE->sName.str, gpsHDirName, n * sizeof(t_char));
  pFTE->sName.str[n] = 0;
  pFTE->sName.length = pFTE->sName.length_oem = n;
  pFTE->dwEntryOffset = kNoEntryOffset;
  pFTE->dwParent = root_first;
  pFTE->dwMe = h->dwHDirRootCluster;
  pFTE->dwAttribute = c.stDir.cDir_Attr;
  pFTE->dwFlags = enuFILE_DIR | enuFILE_HIDDEN;
  pFTE->dwLockCount = pFTE->dwLockerId = pFTE->dwCount = 0;
  qnv5_fs_kfat_setup_fte_time(pFTE);
  c.dwCacheCluster = c.dwCluster = pFTE->dwMe;
  return QNV5_OK;
}

// ---- Releasing ----

t_int32 qnv5_fs_kfat_hdir_fat_deallocate_sector(t_vol* pVol, t_uint32 dwFATSector) {
  if (pVol->pstHDir == nullptr || !qnv5_fs_kfat_hdir_bitmap_test(pVol, dwFATSector)) return QNV5_OK;
  const t_int32 f = sector_free(pVol, dwFATSector);
  if (f <= 0) return f;
  qnv5_fs_kfat_hdir_bitmap_clear(pVol, dwFATSector);
  qnv5_fs_kfat_hdir_total_count_down(pVol, dwFATSector);
  return qnv5_fs_kfat_hdir_bitmap_write(pVol, dwFATSector, QNV5_FALSE);
}

t_int32 qnv5_fs_kfat_hdir_release_free_sectors(t_vol* pVol) {
  if (pVol->pstHDir == nullptr) return QNV5_OK;
  const t_kfat_boot_record& k = kbr_of(pVol);
  for (t_uint32 s = k.dwReservedSectors + 1; s < k.dwReservedSectors + k.dwFATSz; ++s) {
    const t_int32 r = qnv5_fs_kfat_hdir_fat_deallocate_sector(pVol, s);
    if (r < 0) return r;
  }
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_hdir_release_fat(t_vol* pVol, t_ioctl_hdir_release_fat* pArg) {
  if (pArg == nullptr) return QNV5_EINVALID;
  const t_kfat_boot_record& k = kbr_of(pVol);
  if (k.enuFAT_Type == enuKFAT12 || pVol->pstHDir == nullptr) return QNV5_ENOSUPPORT;
  const t_uint32 count = pArg->dwSectorCount == 0 ? k.dwFATSz : pArg->dwSectorCount;
  for (t_uint32 i = 0; i < count; ++i) {
    if (qnv5_fs_kfat_hdir_fat_deallocate_sector(pVol, pArg->dwStartSector + i) < 0) break;
  }
  return QNV5_OK;
}

// ---- Counts ----

t_int32 qnv5_fs_kfat_hdir_cluster_get_info(t_uint16 wVolId, t_uint32* pdwUsed, t_uint32* pdwTotal) {
  *pdwUsed = *pdwTotal = 0;
  t_vol* v = qnv5_vm_get_volume_entry(wVolId);
  if (v == nullptr || hdir_of(v) == nullptr) return QNV5_OK;
  t_kfat_hdir* h = hdir_of(v);
  if (h->dwUsedClusterCount == kUnknown || h->dwTotalClusterCount == kUnknown) {
    const t_kfat_boot_record& k = kbr_of(v);
    t_uint32 used = 0, total = 0;
    for (t_uint32 s = k.dwReservedSectors + 1; s < k.dwReservedSectors + k.dwFATSz; ++s) {
      if (!qnv5_fs_kfat_hdir_bitmap_test(v, s)) continue;
      total += sector_clusters(k, s);
      t_uint32 first, last;
      clusters_of(k, s, &first, &last);
      for (t_uint32 c = first; c <= last; ++c) {
        t_uint32 value = 0;
        const t_int32 r = qnv5_fs_kfat_cache_get(v, c, &value);
        if (r < 0) return r;
        if (value != KFAT_FREE) ++used;
      }
    }
    h->dwUsedClusterCount = used;
    h->dwTotalClusterCount = total;
  }
  *pdwUsed = h->dwUsedClusterCount;
  *pdwTotal = h->dwTotalClusterCount;
  return QNV5_OK;
}

t_uint32 qnv5_fs_kfat_hdir_cluster_get_used(t_uint16 wVolId) {
  t_uint32 used = 0, total = 0;
  qnv5_fs_kfat_hdir_cluster_get_info(wVolId, &used, &total);
  return used;
}

t_uint32 qnv5_fs_kfat_hdir_cluster_get_total(t_uint16 wVolId) {
  t_uint32 used = 0, total = 0;
  qnv5_fs_kfat_hdir_cluster_get_info(wVolId, &used, &total);
  return total;
}

t_int32 qnv5_fs_kfat_hdir_reserved(t_vol* pVol, t_uint32* pdwFree) {
  t_uint32 used = 0, total = 0;
  const t_int32 r = qnv5_fs_kfat_hdir_cluster_get_info(pVol->wVolId, &used, &total);
  *pdwFree = total > used ? total - used : 0;
  return r;
}

namespace {
void count_add(t_uint32* pCount, t_int64 n) {
  if (*pCount != kUnknown) *pCount = static_cast<t_uint32>(*pCount + n);
}
}  // namespace

void qnv5_fs_kfat_hdir_used_count_up(t_vol* pVol, t_uint32 n) {
  if (hdir_of(pVol) != nullptr) count_add(&hdir_of(pVol)->dwUsedClusterCount, n);
}
void qnv5_fs_kfat_hdir_used_count_down(t_vol* pVol, t_uint32 n) {
  if (hdir_of(pVol) != nullptr) count_add(&hdir_of(pVol)->dwUsedClusterCount, -static_cast<t_int64>(n));
}
void qnv5_fs_kfat_hdir_total_count_up(t_vol* pVol, t_uint32 dwFATSector) {
  if (hdir_of(pVol) != nullptr) count_add(&hdir_of(pVol)->dwTotalClusterCount, sector_clusters(kbr_of(pVol), dwFATSector));
}
void qnv5_fs_kfat_hdir_total_count_down(t_vol* pVol, t_uint32 dwFATSector) {
  if (hdir_of(pVol) != nullptr) count_add(&hdir_of(pVol)->dwTotalClusterCount, -t_int64{sector_clusters(kbr_of(pVol), dwFATSector)});
}
void qnv5_fs_kfat_hdir_forget_counts(t_vol* pVol) {
  if (hdir_of(pVol) != nullptr) hdir_of(pVol)->dwUsedClusterCount = hdir_of(pVol)->dwTotalClusterCount = kUnknown;
}

// ---- The bitmap ----

namespace {
// The bit of a FAT sector (of any copy), or -1 outside the FAT area.
t_int32 bit_of(const t_kfat_boot_record& k, t_uint32 s) {
  if (s < k.dwReservedSectors || s >= k.dwReservedSectors + k.dwNumFATs * k.dwFATSz) return -1;
  return static_cast<t_int32>((s - k.dwReservedSectors) % k.dwFATSz);
}
}  // namespace

void qnv5_fs_kfat_hdir_bitmap_set(t_vol* pVol, t_uint32 dwFATSector) {
  const t_int32 b = bit_of(kbr_of(pVol), dwFATSector);
  if (hdir_of(pVol) == nullptr || b <= 0) return;  // the first FAT sector is never hidden
  hdir_of(pVol)->pBitMap[b / 8] = static_cast<t_uint8>(hdir_of(pVol)->pBitMap[b / 8] | 1u << (b % 8));
  forget_check();
}

void qnv5_fs_kfat_hdir_bitmap_clear(t_vol* pVol, t_uint32 dwFATSector) {
  const t_int32 b = bit_of(kbr_of(pVol), dwFATSector);
  if (hdir_of(pVol) == nullptr || b < 0) return;
  hdir_of(pVol)->pBitMap[b / 8] = static_cast<t_uint8>(hdir_of(pVol)->pBitMap[b / 8] & ~(1u << (b % 8)));
  forget_check();
}

t_int32 qnv5_fs_kfat_hdir_bitmap_test(t_vol* pVol, t_uint32 dwFATSector) {
  const t_int32 b = bit_of(kbr_of(pVol), dwFATSector);
  if (hdir_of(pVol) == nullptr || b < 0) return 0;
  return (hdir_of(pVol)->pBitMap[b / 8] >> (b % 8)) & 1;
}

t_int32 qnv5_fs_kfat_hdir_bitmap_write(t_vol* pVol, t_uint32 dwFATSector, t_boolean bFull) {
  t_kfat_hdir* h = hdir_of(pVol);
  const t_kfat_boot_record& k = kbr_of(pVol);
  // While the area is being made the chain does not exist yet; the whole bitmap follows.
  if (h == nullptr || !qnv5_fs_kfat_is_cluster(&k, h->dwFSMCluster)) return QNV5_OK;
  const t_int32 b = bit_of(k, dwFATSector);
  if (bitmap_bytes(k) <= kHw) return bitmap_part(pVol, 0, true);
  if (!bFull && b >= 0) return bitmap_part(pVol, static_cast<t_uint32>(b) / 8 / kHw, true);
  for (t_uint32 part = 0; part < bitmap_parts(k); ++part) {
    const t_int32 r = bitmap_part(pVol, part, true);
    if (r < 0) return r;
  }
  return QNV5_OK;
}

// ---- Raw sector access ----

t_int32 qnv5_fs_kfat_hdir_ioctl(t_int32 dwDevId, t_uint32 dwCommand, void* pArg) {
  t_vol* v = qnv5_vm_get_volume_of_device(dwDevId);
  if (v == nullptr || !(v->dwFlag & enuVOLUME_MOUNTED) || v->pstHDir == nullptr) {
    return qnv5_ddm_ioctl(dwDevId, dwCommand, pArg);
  }
  const bool writing = dwCommand == QNV5_IOCTL_LDEV_WRITE_SECTOR;
  if ((dwCommand != QNV5_IOCTL_LDEV_READ_SECTOR && !writing) || pArg == nullptr) return QNV5_EINVALID;
  if (!(v->dwFlag & enuVOLUME_IOCTL)) return QNV5_EACCESS;
  auto* io = static_cast<t_logical_device_ioctl*>(pArg);
  const t_logical_device_table_entry* l = qnv5_ddm_get_entry(dwDevId);
  if (l == nullptr) return QNV5_ENODEV;
  if (t_uint64{io->dwSectorNo} + io->dwCount > l->stLDI.dwSectorCount) return QNV5_EIO;
  const t_kfat_boot_record& k = kbr_of(v);
  const t_uint32 bits = k.dwHW_SectorCountBits;
  const t_uint32 fat_end = (k.dwReservedSectors + k.dwNumFATs * k.dwFATSz) << bits;  // first sector behind the FATs
  const t_uint32 data = qnv5_fs_kfat_hw_sector(&k, k.dwFirstDataSector);
  const t_uint32 end = io->dwSectorNo + io->dwCount;

  // Data sectors of hidden clusters are out of reach, whole requests at a time.
  for (t_uint32 s = io->dwSectorNo > data ? io->dwSectorNo : data; s < end;) {
    const t_uint32 c = qnv5_fs_kfat_misc_get_cluster_number(v, s >> bits);
    if (c > last_cluster(k)) break;
    if (qnv5_fs_kfat_hdir_is_cluster_for_hdir(v, c) == 1) return QNV5_EIO;
    t_uint32 first, last;
    clusters_of(k, sector_of(k, c), &first, &last);
    s = qnv5_fs_kfat_cluster_to_hw_sector(&k, last + 1);
  }
  // The rest in runs: hidden FAT sectors read as bad clusters and keep what they hold; all
  // else goes to the device.
  auto kind = [&](t_uint32 x) { return x >= fat_end ? 2 : qnv5_fs_kfat_hdir_bitmap_test(v, x >> bits); };
  const t_uint32 mark = k.enuFAT_Type == enuKFAT32 ? KFAT32_BAD : 0xFFF7FFF7u;
  t_uint8* buf = io->pBuff;
  for (t_uint32 s = io->dwSectorNo; s < end;) {
    const t_int32 here = kind(s);
    t_uint32 run = 1;
    while (s + run < end && kind(s + run) == here) ++run;
    if (here == 1) {
      if (!writing) {
        for (t_uint32 i = 0; i < run * kHw; i += 4) std::memcpy(buf + i, &mark, 4);
      }
    } else {
      const t_int32 r = writing ? qnv5_ddm_write_sector(dwDevId, s, buf, run) : qnv5_ddm_read_sector(dwDevId, s, buf, run);
      if (r != static_cast<t_int32>(run)) return r < 0 ? r : QNV5_EIO;
    }
    s += run;
    buf += run * kHw;
  }
  return static_cast<t_int32>(io->dwCount);
}
