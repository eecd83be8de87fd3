// The volume manager: the registry of file-system types, the drive letters, mounting and
// unmounting, and the volume-wide calls (status, check disk, format, device and file-system
// controls, volume information, code-page change).
//
// A mount makes a logical device for the partition, lets the type read the volume's boot
// record and install its operation tables, and enters the root directory into the file table,
// where it stays referenced while the volume is mounted. A mount that fails at any step leaves
// no volume entry, no logical device and no letter behind.

#include <cstring>

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_device_name.h"
#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/FAL/qnv5_fm.h"
#include "QNV5/FAL/qnv5_pcm.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"

t_filesystem_table_entry stFilesystemTable[QNV5_FILESYSTEM_MAX];
t_uint8 gbVolumeIndex[QNV5_DRIVE_LETTERS];

namespace {

constexpr t_uint32 kFsctlCommandBits = 0xFF;
constexpr t_char kFatTypeName[] = u"ZUZARU";

bool gInitialised = false;
t_uint16 gwFreeEntryHint = 0;

t_uint16 volumes() { return qnv5_volume_count < QNV5_VOLUME_MAX ? qnv5_volume_count : QNV5_VOLUME_MAX; }
t_uint16 types() { return qnv5_filesystem_max < QNV5_FILESYSTEM_MAX ? qnv5_filesystem_max : QNV5_FILESYSTEM_MAX; }

bool occupied(const t_filesystem_table_entry& t) {
  return (t.dwFlag & enuFILESYSTEM_OCCUPIED) && t.pfReadBootRecord != nullptr;
}

t_uint32 name_length(const t_char* psName, t_uint32 dwMax) {
  t_uint32 n = 0;
  while (n < dwMax && psName[n] != 0) ++n;
  return n;
}

bool same_name_ignoring_case(const t_char* psA, const t_char* psB) {
  const t_uint32 n = name_length(psA, 16);
  return n == name_length(psB, 16) && qnv5name::same(psA, psB, n);
}

// The type registered under a name (compared ignoring case), or -6.
t_int32 find_type(const t_char* psName) {
  for (t_uint16 i = 0; i < types(); ++i) {
    if (occupied(stFilesystemTable[i]) && same_name_ignoring_case(stFilesystemTable[i].sFilesystemName, psName)) {
      return i;
    }
  }
  return QNV5_EINVALID;
}

bool is_mounted(const t_volume_table_entry& v) { return (v.dwFlag & enuVOLUME_MOUNTED) != 0; }

t_int32 unlock_with(t_int32 dwResult) {
  if (qnv5_sm_unlock() != QNV5_OK) return QNV5_EPANIC;
  return dwResult;
}

void discard_caches(t_uint16 wDevId) {
  qnv5_fcm_sync_dev(wDevId, enuFCACHE_DISCARD);
  qnv5_bcm_sync_dev(wDevId, enuBCACHE_FLUSH);
}

void free_volume(t_volume_table_entry* v) {
  const t_uint16 index = v->wVolId;
  qnv5_vm_free_volume_entry(v);
  gwFreeEntryHint = index;
}

void free_logical_device(t_int32 dwDevId) {
  if (t_logical_device_table_entry* l = qnv5_ddm_get_entry(dwDevId)) qnv5_ddm_deallocate(l);
}

t_int32 take_volume_entry(const t_char* psVolume) {
  if (name_length(psVolume, 4) != 3) return QNV5_EINVALID;
  const t_uint16 n = volumes();
  for (t_uint16 i = 0; i < n; ++i) {
    const t_uint16 index = static_cast<t_uint16>((gwFreeEntryHint + i) % n);
    if (!is_mounted(stVolumeTable[index])) {
      gwFreeEntryHint = static_cast<t_uint16>(index + 1);
      std::memcpy(stVolumeTable[index].sVolumeName, psVolume, 3 * sizeof(t_char));
      stVolumeTable[index].sVolumeName[3] = 0;
      return index;
    }
  }
  return QNV5_ENOMEM;
}

t_uint8* letter_slot(const t_volume_table_entry& v) {
  const t_char c = qnv5name::lower(v.sVolumeName[1]);
  return c >= u'a' && c <= u'z' ? &gbVolumeIndex[c - u'a'] : nullptr;
}

// The body of a mount once the lock is held and the path is free: the volume index, or a code.
t_int32 mount_locked(const t_char* psDevice, const t_char* psVolume, const t_char* psFilesystem, t_uint32 dwFlags) {
  if (qnv5_ddm_get_device_id(psDevice) >= 0) return QNV5_EBUSY;
  const t_int32 pdev = qnv5_pdm_get_device_id(psDevice);
  if (pdev < 0) return pdev;
  t_physical_device_table_entry* p = qnv5_pdm_get_entry(pdev);
  const t_int32 ldev = qnv5_ddm_allocate(psDevice, p);
  if (ldev < 0) return ldev;
  const t_int32 index = take_volume_entry(psVolume);
  if (index < 0) {
    free_logical_device(ldev);
    return index;
  }
  t_volume_table_entry& v = stVolumeTable[index];
  t_int32 r = find_type(psFilesystem);
  if (r >= 0) {
    v.stBootRecord.wFilesystemIndex = static_cast<t_uint16>(r);
    if ((stFilesystemTable[r].dwFlag & enuFILESYSTEM_READ_ONLY) && !(dwFlags & QNV5_MOUNT_RDONLY)) r = QNV5_EINVALID;
  }
  FTE* root = r >= 0 ? qnv5_fm_get_probe() : nullptr;
  if (r >= 0 && root == nullptr) r = QNV5_ENOMEM;
  if (r >= 0) {
    // A card can be pulled at any time: both FATs are kept on it.
    if (p->stPDI.dwFlag & QNV5_PDEV_REMOVABLE) dwFlags |= QNV5_MOUNT_FAT_MIRROR;
    t_filesystem_table_entry& type = stFilesystemTable[v.stBootRecord.wFilesystemIndex];
    v.dwFlag = 0;
    v.dwRefCount = 0;
    root->wVolId = static_cast<t_uint16>(index);
    v.pstRoot = root;
    v.stBootRecord.wDevId = static_cast<t_uint16>(ldev);
    stLDev[ldev].wVolId = static_cast<t_int16>(index);
    r = type.pfReadBootRecord(&v, dwFlags);
    if (r >= 0) r = qnv5_fm_find_file(root, enuFILE_GET | enuFILE_NEW);
    if (r >= 0) {
      v.pstRoot = qnv5_fm_get_file_table_entry(static_cast<t_uint32>(r));
      v.pstRoot->dwFlags |= enuFILE_DIR;
      ++type.wCount;
      v.dwFlag |= enuVOLUME_MOUNTED | ((dwFlags & QNV5_MOUNT_IOCTL) ? enuVOLUME_IOCTL : 0);
      *letter_slot(v) = static_cast<t_uint8>(index);
      r = index;
    } else {
      discard_caches(static_cast<t_uint16>(ldev));
    }
  }
  if (root != nullptr) qnv5_fm_put_probe(root);
  if (r < 0) {
    free_volume(&v);
    free_logical_device(ldev);
  }
  return r;
}

// Everything a volume leaves behind goes: its root's reference, its open directories and
// files (ejected: each later use fails with -21 until the caller closes it), its path-cache
// entries, its letter, its logical device and its entry.
void release_volume(t_volume_table_entry& v) {
  const t_uint16 id = v.wVolId;
  if (v.pstRoot != nullptr && (v.pstRoot->dwFlags & enuFILE_VALID)) qnv5_fm_file_close(v.pstRoot);
  qnv5_fm_dir_clean_up(id, enuOFILE_EJECTED);
  qnv5_fm_file_clean_up(id);
  qnv5_pcm_flush_dev(id);
  if (t_uint8* slot = letter_slot(v)) *slot = static_cast<t_uint8>(qnv5_volume_count);
  t_filesystem_table_entry& type = stFilesystemTable[v.stBootRecord.wFilesystemIndex % QNV5_FILESYSTEM_MAX];
  if (type.wCount > 0) --type.wCount;
  free_logical_device(v.stBootRecord.wDevId);
  free_volume(&v);
}

t_int32 umount_volume(t_int16 wVolId, t_uint32 dwFlags) {
  t_volume_table_entry* v = qnv5_vm_get_volume_entry(static_cast<t_uint32>(wVolId));
  if (v == nullptr || !is_mounted(*v)) return QNV5_EINVALID;
  const bool forced = (dwFlags & QNV5_MOUNT_FORCE) != 0;
  if (!forced && v->dwRefCount != 0) return QNV5_EBUSY;
  const t_int32 r = v->fsOp.vOp.pfUmount_f != nullptr ? v->fsOp.vOp.pfUmount_f(v->wVolId) : QNV5_OK;
  if (r != QNV5_OK && !forced) return r;
  release_volume(*v);
  return QNV5_OK;
}

void fill_info(t_filesystem_info* pInfo) {
  std::memset(pInfo, 0, sizeof *pInfo);
  for (t_uint16 i = 0; i < volumes(); ++i) {
    if (!is_mounted(stVolumeTable[i])) continue;
    ++pInfo->wNumVolumes;
    pInfo->wVolumeMap |= static_cast<t_uint16>(1u << i);
  }
  t_uint32 files = 0, descriptors = 0;
  qnv5_fm_get_free_count(&files, &descriptors);
  pInfo->wMaxFiles = static_cast<t_uint16>(files);
  pInfo->wMaxOpenFiles = static_cast<t_uint16>(descriptors);
  for (t_uint32 i = 0; i < qnv5_dir_open_max; ++i) {
    if (stDIRs[i].fd == -1) ++pInfo->wMaxOpenDirs;
  }
}

t_int32 physical_ioctl(t_physical_device_table_entry* p, t_uint32 dwCommand, void* pBuff) {
  const t_physical_device_op& op = p->stOp;
  switch (dwCommand) {
    case QNV5_IOCTL_PDEV_INIT: return op.pfInit != nullptr ? op.pfInit(op.pUser) : QNV5_EINVALID;
    case QNV5_IOCTL_PDEV_OPEN: return op.pfOpen(op.pUser);
    case QNV5_IOCTL_PDEV_CLOSE: return op.pfClose(op.pUser);
    case QNV5_IOCTL_PDEV_STAT: return op.pfReadStatus(static_cast<t_physical_device_info*>(pBuff), op.pUser);
    default: return op.pfIoctl(dwCommand, pBuff, op.pUser);
  }
}

// The boot sector's label and type text, as wide characters of the current code page.
void widen(const t_uint8* pBytes, t_uint32 dwLength, t_char* psOut) {
  char text[12] = {};
  std::memcpy(text, pBytes, dwLength);
  if (qnv5_mbstowcs(psOut, text, dwLength + 1) < 0) psOut[0] = 0;
}

}  // namespace

// ---- Start and types ----

t_int32 qnv5_vm_init(void) {
  if (gInitialised) return QNV5_EPROG;
  std::memset(static_cast<void*>(stFilesystemTable), 0, sizeof stFilesystemTable);
  std::memset(gbVolumeIndex, static_cast<int>(qnv5_volume_count), sizeof gbVolumeIndex);
  for (t_uint16 i = 0; i < QNV5_VOLUME_MAX; ++i) {
    stVolumeTable[i].wVolId = i;
    qnv5_vm_free_volume_entry(&stVolumeTable[i]);
  }
  gwFreeEntryHint = 0;
  qnv5_pdm_set_force_unmount(umount_volume);
  gInitialised = true;
  return QNV5_OK;
}

t_int32 qnv5_vm_reset(void) {
  gInitialised = false;
  qnv5_pdm_set_force_unmount(nullptr);
  return QNV5_OK;
}

t_int32 qnv5_vm_register_filesystem(const t_filesystem_table_entry* pEntry) {
  if (pEntry == nullptr || pEntry->pfReadBootRecord == nullptr || pEntry->pfFormat == nullptr ||
      pEntry->pfChkdsk == nullptr || pEntry->pfFormatEx == nullptr) {
    return QNV5_EINVALID;
  }
  t_char name[16];
  std::memcpy(name, pEntry->sFilesystemName, sizeof name);
  name[15] = 0;
  if (find_type(name) >= 0) return QNV5_EBUSY;
  for (t_uint16 i = 0; i < types(); ++i) {
    t_filesystem_table_entry& t = stFilesystemTable[i];
    if (t.dwFlag & enuFILESYSTEM_OCCUPIED) continue;
    t = *pEntry;
    std::memcpy(t.sFilesystemName, name, sizeof name);
    t.wCount = 0;
    t.wDummy = 0;
    t.dwFlag = pEntry->dwFlag | enuFILESYSTEM_OCCUPIED;
    return QNV5_OK;
  }
  return QNV5_ENOMEM;
}

t_int32 qnv5_vm_unregister_filesystem(const t_char* psName) {
  if (psName == nullptr) return QNV5_EINVALID;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_ENOMEM;
  t_int32 r = find_type(psName);
  if (r < 0) {
    r = QNV5_ENOENT;
  } else if (stFilesystemTable[r].wCount != 0) {
    r = QNV5_EBUSY;
  } else {
    std::memset(static_cast<void*>(&stFilesystemTable[r]), 0, sizeof stFilesystemTable[r]);
    r = QNV5_OK;
  }
  return unlock_with(r);
}

t_int32 qnv5_vm_get_volume_id(const t_char* psPath) {
  if (psPath == nullptr || psPath[0] != u'/' || psPath[1] == 0 || psPath[2] != u'/') return QNV5_EINVALIDPATH;
  const t_char c = qnv5name::lower(psPath[1]);
  if (c < u'a' || c > u'z') return QNV5_EINVALIDPATH;
  const t_uint8 index = gbVolumeIndex[c - u'a'];
  if (index >= qnv5_volume_count) return QNV5_ENOENT;
  return index;
}

// ---- Mount and unmount ----

t_int32 qnv5_vm_mount(const t_char* psDevice, const t_char* psVolume, const t_char* psFilesystem, t_uint32 dwFlags) {
  const bool lock = !(dwFlags & QNV5_MOUNT_NOLOCK);
  if (lock && qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  t_int32 r = qnv5_vm_get_volume_id(psVolume);
  if (r >= 0) {
    r = QNV5_EBUSY;
  } else if (r == QNV5_ENOENT) {
    r = mount_locked(psDevice, psVolume, psFilesystem, dwFlags);
  }
  if (lock && qnv5_sm_unlock() != QNV5_OK) {
    if (r >= 0) {
      t_volume_table_entry& v = stVolumeTable[r];
      release_volume(v);
    }
    return QNV5_EPANIC;
  }
  return r < 0 ? r : QNV5_OK;
}

t_int32 qnv5_vm_umount2(const t_char* psVolume, t_uint32 dwFlags) {
  const bool lock = !(dwFlags & QNV5_MOUNT_NOLOCK);
  if (lock && qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  t_int32 r = qnv5_vm_get_volume_id(psVolume);
  if (r == QNV5_ENOENT) {
    r = QNV5_EINVALID;
  } else if (r >= 0) {
    r = umount_volume(static_cast<t_int16>(r), dwFlags);
  }
  if (lock && qnv5_sm_unlock() != QNV5_OK) return QNV5_EPANIC;
  return r;
}

t_int32 qnv5_vm_umount(const t_char* psVolume) { return qnv5_vm_umount2(psVolume, 0); }

// ---- Volume calls ----

t_int32 qnv5_vm_statfs(const t_char* psVolume, t_statfs* pStat) {
  if (psVolume == nullptr || pStat == nullptr) return QNV5_EINVALID;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_ENOMEM;
  t_int32 r = qnv5_vm_get_volume_id(psVolume);
  if (r == QNV5_ENOENT) {
    r = QNV5_EACCESS;
  } else if (r >= 0) {
    t_volume_table_entry& v = stVolumeTable[r];
    std::memset(pStat, 0, sizeof *pStat);
    if (!is_mounted(v)) {
      r = QNV5_ENOENT;
    } else {
      r = v.fsOp.vOp.pfStatFs != nullptr ? v.fsOp.vOp.pfStatFs(v.wVolId, pStat) : QNV5_ENOSUPPORT;
    }
  }
  return unlock_with(r);
}

t_int32 qnv5_vm_chkdsk(const t_char* psDevice, const t_char* psFilesystem, t_uint32 dwFlags) {
  if (psDevice == nullptr || psFilesystem == nullptr) return QNV5_EINVALID;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_ENOMEM;
  t_int32 r = qnv5_ddm_get_device_id(psDevice);
  if (r >= 0) {
    const t_logical_device_table_entry* l = qnv5_ddm_get_entry(r);
    const t_physical_device_table_entry* p = qnv5_pdm_get_entry(l->wPDevId);
    const t_volume_table_entry* v = qnv5_vm_get_volume_entry(static_cast<t_uint32>(l->wVolId));
    const t_int32 type = find_type(psFilesystem);
    if (p == nullptr) {
      r = QNV5_ENOMEDIA;
    } else if (p->wTimeStamp != l->wTimeStamp) {
      r = QNV5_ENODEV;  // the medium was changed since the volume was mounted
    } else if (v == nullptr) {
      r = QNV5_ENODEV;
    } else if (v->dwFlag & enuVOLUME_IOCTL) {
      r = QNV5_EACCESS;
    } else if (type < 0) {
      r = type;
    } else {
      r = stFilesystemTable[type].pfChkdsk(v->wVolId, dwFlags);
    }
  }
  return unlock_with(r);
}

t_int32 qnv5_vm_format_ex(const t_char* psDevice, const t_char* psFilesystem, const t_fmt_param* pParam) {
  if (psDevice == nullptr || psFilesystem == nullptr || pParam == nullptr || pParam->psFilesystem == nullptr) {
    return QNV5_EINVALID;
  }
  if (name_length(psFilesystem, 16) != 6 || std::memcmp(psFilesystem, kFatTypeName, 6 * sizeof(t_char)) != 0) {
    return QNV5_EINVALID;
  }
  if (!(pParam->dwFormatFlag & enuFORMAT_SCAN_SKIP) &&
      t_uint64{pParam->dwBufferSize} < t_uint64{pParam->dwSectorsPerCluster} * 512) {
    return QNV5_EPROG;
  }
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_ENOMEM;
  t_int32 r = qnv5_pdm_get_device_id(psDevice);
  if (r < 0) return unlock_with(QNV5_EINVALID);
  t_physical_device_table_entry* p = qnv5_pdm_get_entry(r);
  r = qnv5_ddm_get_device_id(psDevice);
  if (r >= 0) return unlock_with(QNV5_EBUSY);  // mounted
  if (r != QNV5_ENODEV) return unlock_with(QNV5_EINVALID);
  const t_int32 ldev = qnv5_ddm_allocate(psDevice, p);
  if (ldev < 0) return unlock_with(ldev);
  const t_int32 type = find_type(psFilesystem);
  if (qnv5_ddm_get_entry(ldev) == nullptr) {
    r = QNV5_ENODEV;
  } else if (type < 0) {
    r = type;
  } else {
    r = stFilesystemTable[type].pfFormatEx(ldev, pParam);
  }
  free_logical_device(ldev);
  return unlock_with(r);
}

t_int32 qnv5_vm_format(const t_char* psDevice, const t_char* psFilesystem, const char* psFatType,
                       t_uint32 dwSectorsPerCluster) {
  t_fmt_param param = {};
  param.psFilesystem = psFatType;
  param.dwSectorsPerCluster = dwSectorsPerCluster;
  param.dwFormatFlag = enuFORMAT_SCAN_SKIP;
  return qnv5_vm_format_ex(psDevice, psFilesystem, &param);
}

t_int32 qnv5_vm_ioctl(const t_char* psDevice, t_uint32 dwCommand, void* pBuff) {
  if (dwCommand == QNV5_IOCTL_FLUSH_CACHE) return qnv5_vm_flush_caches();
  if (dwCommand == QNV5_IOCTL_QNV5_GET_INFO) {
    if (pBuff == nullptr) return QNV5_EINVALID;
    if (qnv5_sm_lock() != QNV5_OK) return QNV5_ENOMEM;
    fill_info(static_cast<t_filesystem_info*>(pBuff));
    return unlock_with(QNV5_OK);
  }
  if (psDevice == nullptr) return QNV5_EINVALID;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_ENOMEM;
  t_int32 r = qnv5_pdm_get_device_id(psDevice);
  if (r < 0) return unlock_with(r);
  t_physical_device_table_entry* p = qnv5_pdm_get_entry(r);
  if (p == nullptr) return unlock_with(QNV5_ENOMEDIA);
  if (pBuff == nullptr) return unlock_with(QNV5_EINVALID);
  if (dwCommand & QNV5_IOCTL_PDEV_MASK) return unlock_with(physical_ioctl(p, dwCommand, pBuff));
  r = qnv5_ddm_get_device_id(psDevice);
  if (r < 0) return unlock_with(r);
  const t_volume_table_entry* v = qnv5_vm_get_volume_of_device(r);
  if (v == nullptr) return unlock_with(QNV5_ENODEV);
  if ((v->dwFlag & enuVOLUME_READ_ONLY) && dwCommand == QNV5_IOCTL_LDEV_WRITE_SECTOR) return unlock_with(QNV5_EACCESS);
  if (v->fsOp.vOp.pfIOCtl == nullptr) return unlock_with(QNV5_ENOSUPPORT);
  return unlock_with(v->fsOp.vOp.pfIOCtl(r, dwCommand, pBuff));
}

t_int32 qnv5_vm_fsctl(const t_char* psVolume, t_uint32 dwCommand, void* pBuff) {
  if (psVolume == nullptr) return QNV5_EINVALID;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_ENOMEM;
  t_int32 r = qnv5_vm_get_volume_id(psVolume);
  if (r == QNV5_ENOENT) return unlock_with(QNV5_EACCESS);
  if (r < 0) return unlock_with(QNV5_EINVALID);
  t_volume_table_entry& v = stVolumeTable[r];
  if (dwCommand == QNV5_FSCTL_COMPACT_DIRECTORY || dwCommand == QNV5_FSCTL_CHECK_COMPACTDIR) {
    const auto* path = static_cast<const t_char*>(pBuff);
    if (path == nullptr || qnv5_vm_get_volume_id(path) != r) return unlock_with(QNV5_EINVALID);
    r = dwCommand == QNV5_FSCTL_COMPACT_DIRECTORY ? qnv5_fm_compactdir(path) : qnv5_fm_check_compactdir(path);
    return unlock_with(r);
  }
  if (v.fsOp.vOp.pfFSCtl == nullptr) return unlock_with(QNV5_ENOSUPPORT);
  return unlock_with(v.fsOp.vOp.pfFSCtl(&v, dwCommand & kFsctlCommandBits, pBuff));
}

t_int32 qnv5_vm_flush_caches(void) {
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_ENOMEM;
  t_int32 r = QNV5_OK;
  for (t_uint16 i = 0; i < volumes(); ++i) {
    const t_volume_table_entry& v = stVolumeTable[i];
    if (!is_mounted(v)) continue;
    const t_int32 f = qnv5_bcm_sync_dev(v.stBootRecord.wDevId, enuBCACHE_FLUSH);
    if (f < 0) r = f;
  }
  qnv5_pcm_flush_dev(qnv5_volume_count);
  return unlock_with(r);
}

t_int32 qnv5_vm_get_volume_info(const t_char* psVolume, t_volume_ex_info* pInfo) {
  if (psVolume == nullptr || pInfo == nullptr) return QNV5_EINVALID;
  t_int32 r = qnv5_vm_get_volume_id(psVolume);
  if (r < 0) return QNV5_EINVALIDPATH;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  t_volume_table_entry& v = stVolumeTable[r];
  std::memset(pInfo, 0, sizeof *pInfo);
  const t_int32 type = find_type(kFatTypeName);
  if (v.dwFlag & enuVOLUME_IOCTL) {
    r = QNV5_EACCESS;
  } else if (type < 0) {
    r = type;
  } else if (is_mounted(v)) {
    pInfo->bFormatted = pInfo->bMounted = QNV5_TRUE;
    const t_volume_info& label = v.stBootRecord.u.kbr.stVolumeInfo;
    widen(label.sVolLab, sizeof label.sVolLab, pInfo->sVolLab);
    widen(label.sFileSysType, sizeof label.sFileSysType, pInfo->sFileSysType);
    r = QNV5_OK;
  } else {
    // A volume entry that lost its mount meanwhile: what the device itself carries.
    auto* scratch = static_cast<t_volume_table_entry*>(_ess_pstack_get_record(sizeof v, QNV5_FALSE));
    if (scratch == nullptr) {
      r = QNV5_ENOMEM;
    } else {
      std::memcpy(static_cast<void*>(scratch), &v, sizeof v);
      scratch->pstRoot = nullptr;
      r = stFilesystemTable[type].pfReadBootRecordInfo != nullptr
              ? stFilesystemTable[type].pfReadBootRecordInfo(scratch) : QNV5_ENOSUPPORT;
      if (r >= 0) {
        pInfo->bFormatted = QNV5_TRUE;
        const t_volume_info& label = scratch->stBootRecord.u.kbr.stVolumeInfo;
        widen(label.sVolLab, sizeof label.sVolLab, pInfo->sVolLab);
        widen(label.sFileSysType, sizeof label.sFileSysType, pInfo->sFileSysType);
        r = QNV5_OK;
      } else if (r == QNV5_EINVALID) {
        r = QNV5_OK;  // no file system on the device: an answer, not a failure
      }
      _ess_pstack_put_record(scratch, sizeof v);
    }
  }
  return unlock_with(r);
}

t_int32 qnv5_vm_chcp(t_uint32 dwCodePage) {
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  const t_int32 id = qnv5_pdm_get_device_id(gstPhyDeviceForCodepage);
  if (id < 0) return unlock_with(QNV5_ENODEV);
  return unlock_with(qnv5_codepage_setup(dwCodePage, qnv5_pdm_get_entry(id)));
}
