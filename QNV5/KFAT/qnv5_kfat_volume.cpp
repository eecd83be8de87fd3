// The FAT type's volume calls: its registration record, the mount that builds a volume's FAT
// record and root entry and installs the operation tables, the volume information of an
// unmounted device, the control calls, the log's closing record, unmount and volume status.

#include <cstring>

#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

namespace {

constexpr t_uint32 kLogSectorCount = 8;
constexpr t_uint32 kRootAttribute = enuFAT_ATTR_DIR | enuFAT_ATTR_SYS | enuFAT_ATTR_HIDDEN;

// The volume's logical device and its medium must both be there, and the medium must be the
// one the logical device was made for.
t_int32 check_devices(const t_vol* pVol, t_int32 dwAbsent) {
  const t_logical_device_table_entry* l = qnv5_ddm_get_entry(pVol->stBootRecord.wDevId);
  if (l == nullptr) return dwAbsent;
  const t_physical_device_table_entry* p = qnv5_pdm_get_entry(l->wPDevId);
  if (p == nullptr) return dwAbsent;
  return p->wTimeStamp == l->wTimeStamp ? QNV5_OK : QNV5_EEJECT;
}

t_int32 read_hw_sector(t_uint16 dev, t_uint32 sector, t_uint8* buf) {
  const t_int32 r = qnv5_ddm_read_sector(dev, sector, buf, 1);
  if (r == 1) return QNV5_OK;
  return r < 0 ? r : QNV5_EIO;
}

// FSInfo of a FAT32 volume: its hint is taken when the count beside it is plausible; the count
// itself never is (the first question about free space recounts).
t_int32 load_fsinfo(t_vol* pVol, t_uint8* buf) {
  t_kfat_boot_record& k = pVol->stBootRecord.u.kbr;
  if (k.stBootSector32.wFSVer != 0) return QNV5_EINVALID;
  k.dwFSI_Sector = k.stBootSector32.wFSInfo;
  const t_int32 r = read_hw_sector(pVol->stBootRecord.wDevId, qnv5_fs_kfat_hw_sector(&k, k.dwFSI_Sector), buf);
  if (r < 0) return r;
  t_fat32_FSInfo info;
  std::memcpy(&info, buf, sizeof info);
  if (info.dwFSI_LeadSig != KFAT_FSI_LEAD_SIG || info.dwFSI_StrucSig != KFAT_FSI_STRUC_SIG ||
      info.dwFSI_TrainSig != KFAT_FSI_TRAIL_SIG) {
    return QNV5_EINVALID;
  }
  const bool count_plausible = info.dwFSI_FreeCount != KFAT_FREE_COUNT_INVALID && info.dwFSI_FreeCount <= k.dwDataClusterCount;
  k.dwFSI_NxtFree = count_plausible ? info.dwFSI_Nxt_Free : 2;
  k.dwFSI_DiskFreeCount = info.dwFSI_FreeCount;
  k.dwFSI_DiskNxtFree = info.dwFSI_Nxt_Free;
  k.dwFSI_FreeCount = KFAT_FREE_COUNT_INVALID;
  return QNV5_OK;
}

// Builds the volume's FAT record from sector 0 (and FSInfo), and the boot-record fields that
// depend on it.
t_int32 load_boot_record(t_vol* pVol) {
  t_boot_record& br = pVol->stBootRecord;
  br.dwMagic = KFAT_VOLUME_SIG;
  br.dwCount = 0;
  t_list_init(&br.o_files);
  std::memset(&br.u.kbr, 0, sizeof br.u.kbr);
  t_kfat_boot_record& k = br.u.kbr;

  t_int32 r;
  {
    KfatWork work(QNV5_HW_SECTOR_SIZE, false);
    if (!work.ok()) return QNV5_ENOMEM;
    t_uint8* buf = work.as<t_uint8>();
    r = read_hw_sector(br.wDevId, 0, buf);
    if (r == QNV5_OK) r = qnv5_fs_kfat_decode_boot_sector(buf, &k);
    if (r == QNV5_OK && k.enuFAT_Type == enuKFAT32) r = load_fsinfo(pVol, buf);
  }
  if (r < 0) {
    std::memset(&k, 0, sizeof k);
    return r;
  }

  k.dwVolumeSig = KFAT_VOLUME_SIG;
  br.dwBlockSize = k.dwClusterSizeByte;
  br.dwBlockSizeBits = k.dwClusterSizeByteBits;
  const t_uint32 limit = k.enuFAT_Type == enuKFAT12 ? KFAT12_MAX_FILE_SIZE
                         : k.enuFAT_Type == enuKFAT16 ? KFAT16_MAX_FILE_SIZE
                                                      : KFAT32_MAX_FILE_SIZE;
  const t_uint64 data_bytes = t_uint64{k.dwDataClusterCount} * k.dwClusterSizeByte;
  br.dwMaxFileSize = data_bytes < limit ? static_cast<t_uint32>(data_bytes) : limit;
  br.dwFlags = 0;
  return QNV5_OK;
}

void build_root(t_vol* pVol) {
  FTE* root = pVol->pstRoot;
  if (root == nullptr) return;
  const t_kfat_boot_record& k = pVol->stBootRecord.u.kbr;
  std::memset(static_cast<void*>(root), 0, sizeof *root);
  root->wVolId = pVol->wVolId;
  root->dwCount = 1;
  root->dwEntryOffset = 0;
  root->dwParent = KFAT_ROOT_ID;
  root->dwFlags = enuFILE_VALID | enuFILE_DIR;
  root->dwAttribute = kRootAttribute;
  root->sName.str[0] = u'/';
  root->sName.length = 1;
  root->sName.length_oem = 1;
  root->dwMe = k.enuFAT_Type == enuKFAT32 ? k.dwRootCluster : 0;
  t_list_init(&root->stList);
  t_list_init(&root->stListBCE);

  t_kfat_file_table_entry& f = root->u.kfat;
  f.dwParentFirstCluster = KFAT_ROOT_ID;
  f.dwParentClusterStart = KFAT_ROOT_ID;
  f.dwParentClusterEnd = KFAT_ROOT_ID;
  f.dwCluster = root->dwMe;
  f.sShortName[0] = u'/';
  std::memcpy(f.sShortNameDos, KFAT_ROOT_NAME_SHORT_DOS, 11);
  f.stDir.sDir_Name[0] = '/';
  f.stDir.cDir_Attr = enuFAT_ATTR_DIR;
  qnv5_fs_kfat_set_first_cluster_of(&f.stDir, root->dwMe);
  qnv5_fs_kfat_set_time(&f.stDir, enuTIME_CREATE | enuTIME_ACCESS | enuTIME_WRITE);
  f.dwNameType = KFAT_LFN_SHORT;
}

void fill_operations(t_vol* pVol) {
  t_filesystem_operation& op = pVol->fsOp;
  std::memset(&op, 0, sizeof op);
  op.vOp.pfUmount_f = qnv5_fs_kfat_umount_f;
  op.vOp.pfLookup = qnv5_fs_kfat_lookup;
  op.vOp.pfStatFs = qnv5_fs_kfat_statfs;
  op.vOp.pfLogOk = qnv5_fs_kfat_log_ok;
  op.vOp.pfIOCtl = qnv5_fs_kfat_ioctl;
  op.vOp.pfFSCtl = qnv5_fs_kfat_fsctl;
  op.vOp.pfGetRescueInfo = qnv5_fs_kfat_rescue_get_meta_position;
  op.fOp.pfOpen = qnv5_fs_kfat_open;
  op.fOp.pfCreat = qnv5_fs_kfat_creat;
  op.fOp.pfClose = qnv5_fs_kfat_close;
  op.fOp.pfRead = qnv5_fs_kfat_read;
  op.fOp.pfWrite = qnv5_fs_kfat_write;
  op.fOp.pfRename = qnv5_fs_kfat_rename;
  op.fOp.pfTruncate = qnv5_fs_kfat_truncate;
  op.fOp.pfUnlink = qnv5_fs_kfat_unlink;
  op.fOp.pfSync = qnv5_fs_kfat_sync;
  op.fOp.pfStat = qnv5_fs_kfat_stat;
  op.fOp.pfAccess = qnv5_fs_kfat_access;
  op.fOp.pfLSeek = qnv5_fs_kfat_lseek;
  op.fOp.pfFastSeek = qnv5_fs_kfat_fast_seek;
  op.dOp.pfReaddir = qnv5_fs_kfat_readdir;
  op.dOp.pfMkdir = qnv5_fs_kfat_mkdir;
  op.dOp.pfRmdir = qnv5_fs_kfat_rmdir;
  op.dOp.pfCleandir = qnv5_fs_kfat_cleandir;
  op.dOp.pfReaddirUnlink = qnv5_fs_kfat_readdir_unlink;
  op.dOp.pfReaddir_stat = qnv5_fs_kfat_readdir_stat;
}

}  // namespace

void qnv5_fs_kfat_filesystem_entry(t_filesystem_table_entry* pEntry) {
  std::memset(pEntry, 0, sizeof *pEntry);
  std::memcpy(pEntry->sFilesystemName, QNV5_KFAT_FS, sizeof QNV5_KFAT_FS);
  pEntry->pfReadBootRecord = qnv5_fs_kfat_read_boot_record;
  pEntry->pfFormat = qnv5_fs_kfat_format;
  pEntry->pfFormatEx = qnv5_fs_kfat_format_ex;
  pEntry->pfChkdsk = qnv5_fs_kfat_chkdsk;
  pEntry->pfReadBootRecordInfo = qnv5_fs_kfat_read_boot_record_info;
}

t_int32 qnv5_fs_kfat_read_boot_record(t_vol* pVol, t_uint32 dwFlags) {
  t_int32 r = check_devices(pVol, QNV5_ENODEV);
  if (r < 0) return r;
  r = load_boot_record(pVol);
  if (r < 0) return r;
  pVol->dwRefCount = 0;
  build_root(pVol);
  fill_operations(pVol);
  pVol->dwLogSectorCount = kLogSectorCount;

  t_kfat_boot_record& k = pVol->stBootRecord.u.kbr;
  if (k.enuFAT_Type == enuKFAT32 && !qnv5_fs_kfat_is_cluster(&k, k.dwRootCluster)) return QNV5_EINVALID;
  if (qnv5_fs_kfat_log_init(pVol, dwFlags) < 0) return QNV5_ELOG_RECOVERY;
  // Directory clusters are sought from about seven-eighths of the volume on, away from data.
  k.dwNxtFreeClusForDir = k.dwDataClusterCount - 2 * (k.dwDataClusterCount / 16);
  return qnv5_fs_kfat_hdir_init(pVol->wVolId, dwFlags);
}

t_int32 qnv5_fs_kfat_read_boot_record_info(t_vol* pVol) {
  t_int32 r = check_devices(pVol, QNV5_ENODEV);
  if (r < 0) return r;
  r = load_boot_record(pVol);
  if (r < 0) return r;
  build_root(pVol);
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_fsctl(t_vol* pVol, t_uint32 dwCommand, void* pArg) {
  if (dwCommand != QNV5_FSCTL_FILL_PARENT && dwCommand != QNV5_FSCTL_COMPACT_DIRECTORY &&
      dwCommand != QNV5_FSCTL_CHECK_COMPACTDIR) {
    return QNV5_ENOSUPPORT;
  }
  auto* a = static_cast<t_fsctl_fill_parent*>(pArg);
  if (a == nullptr || a->pFTE_Parent == nullptr || a->pFTE_Child == nullptr) return QNV5_EINVALID;
  switch (dwCommand) {
    case QNV5_FSCTL_COMPACT_DIRECTORY: return qnv5_fs_kfat_compact_dir(pVol, a->pFTE_Parent, a->pFTE_Child);
    case QNV5_FSCTL_CHECK_COMPACTDIR: return qnv5_fs_kfat_check_compaction(pVol, a->pFTE_Parent, a->pFTE_Child);
    default: qnv5_fs_kfat_setup_parent(pVol, a->pFTE_Parent, a->pFTE_Child); return QNV5_OK;
  }
}

t_int32 qnv5_fs_kfat_ioctl(t_int32 dwDevId, t_uint32 dwCommand, void* pArg) {
  switch (dwCommand) {
    case QNV5_IOCTL_FAT_CLEAN_NAND: {
      if (pArg == nullptr) return QNV5_EINVALID;
      t_vol* v = qnv5_vm_get_volume_of_device(dwDevId);
      if (v == nullptr || !(v->dwFlag & enuVOLUME_MOUNTED)) return QNV5_ENODEV;
      return qnv5_fs_kfat_misc_clean_nand(v, static_cast<t_ioctl_fat_clean_nand*>(pArg));
    }
    case QNV5_IOCTL_LDEV_READ_SECTOR:
    case QNV5_IOCTL_LDEV_WRITE_SECTOR: return qnv5_fs_kfat_hdir_ioctl(dwDevId, dwCommand, pArg);
    case QNV5_IOCTL_HDIR_RELEASE_FAT: {
      t_vol* v = qnv5_vm_get_volume_of_device(dwDevId);
      if (v == nullptr || !(v->dwFlag & enuVOLUME_MOUNTED)) return QNV5_ENODEV;
      return qnv5_fs_kfat_hdir_release_fat(v, static_cast<t_ioctl_hdir_release_fat*>(pArg));
    }
    default: return qnv5_ddm_ioctl(dwDevId, dwCommand, pArg);
  }
}

t_int32 qnv5_fs_kfat_log_ok(t_uint16 wVolId) {
  t_vol* v = qnv5_fs_kfat_mounted_volume(wVolId);
  if (v == nullptr) return QNV5_OK;
  t_int32 r = qnv5_fs_kfat_log_write_ok(v);
  if (r < 0 || (v->dwFlag & enuVOLUME_READ_ONLY)) return r;
  // A sync point: the FAT on the medium is complete, so FSInfo can tell the truth again.
  r = qnv5_fcm_sync_dev(v->stBootRecord.wDevId, enuFCACHE_SYNC);
  if (r < 0) return r;
  return qnv5_fs_kfat_fsinfo_update(v);
}

t_int32 qnv5_fs_kfat_umount_f(t_uint16 wVolId) {
  t_vol* v = qnv5_fs_kfat_mounted_volume(wVolId);
  if (v == nullptr) return QNV5_OK;
  const t_uint16 dev = v->stBootRecord.wDevId;
  qnv5_fs_kfat_hdir_reset(wVolId);
  if (v->dwFlag & enuVOLUME_READ_ONLY) {
    qnv5_bcm_sync_dev(dev, enuBCACHE_FLUSH | enuBCACHE_NOWRITE);
    qnv5_fcm_sync_dev(dev, enuFCACHE_DISCARD | enuFCACHE_NOWRITE);
    return QNV5_OK;
  }
  qnv5_fs_kfat_log_write_ok(v);
  qnv5_bcm_sync_dev(dev, enuBCACHE_FLUSH);
  if (qnv5_fcm_sync_dev(dev, enuFCACHE_SYNC) == QNV5_OK) qnv5_fs_kfat_fsinfo_update(v);
  qnv5_fcm_sync_dev(dev, enuFCACHE_DISCARD);
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_statfs(t_uint16 wVolId, t_statfs* pStat) {
  t_vol* v = qnv5_fs_kfat_mounted_volume(wVolId);
  if (v == nullptr) return QNV5_ENOENT;
  t_int32 r = check_devices(v, QNV5_ENOENT);
  if (r < 0) return r;
  t_kfat_boot_record& k = v->stBootRecord.u.kbr;
  pStat->f_type = k.enuFAT_Type == enuKFAT12 ? 0x12 : k.enuFAT_Type == enuKFAT16 ? 0x16 : 0x32;
  pStat->f_bsize = k.dwClusterSizeByte;
  pStat->f_bsizebits = k.dwClusterSizeByteBits;
  pStat->f_blocks = k.dwDataClusterCount;
  t_uint32 free = 0;
  r = qnv5_fs_kfat_get_free_clusters(v, &k, &free);
  if (r < 0) return r;
  pStat->f_bfree = pStat->f_bavail = free;
  // How many 32-byte entries the free space could hold.
  const t_uint64 entries = t_uint64{free} << (k.dwClusterSizeByteBits - KFAT_DIR_ENTRY_BITS);
  pStat->f_files = entries > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<t_uint32>(entries);
  pStat->f_ffree = 0;
  pStat->f_fsid = FAT_FILE_SIG;
  pStat->f_maxfilesize = v->stBootRecord.dwMaxFileSize;
  pStat->f_namelen = QNV5_FAT_FILE_NAME_MAX_LENGTH;
  pStat->f_dummy[0] = pStat->f_dummy[1] = 0;
  return qnv5_fs_kfat_hdir_cluster_get_info(wVolId, &pStat->f_bused_hidden, &pStat->f_blocks_hidden);
}

t_vol* qnv5_fs_kfat_mounted_volume(t_uint16 wVolId) {
  t_vol* v = qnv5_vm_get_volume_entry(wVolId);
  return v != nullptr && (v->dwFlag & enuVOLUME_MOUNTED) ? v : nullptr;
}
