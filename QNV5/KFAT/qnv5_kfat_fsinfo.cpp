// Keeping the FAT32 FSInfo sector true. Its free count and next-free hint are only hints,
// both to this firmware (which recounts at the first question after a mount) and to every
// other system that reads the card, but those systems take a number there at its word: a count
// left over from before our changes makes them report wrong free space, and fsck.fat calls the
// volume damaged. So before the first FAT change the sector is marked "not counted"
// (0xFFFFFFFF, which every reader takes as "count it yourself"), and at the volume's sync
// points (sync, unmount) it receives the exact count again, counted if need be.

#include <cstring>

#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

namespace {

bool keeps_fsinfo(const t_vol* pVol) {
  const t_kfat_boot_record& k = pVol->stBootRecord.u.kbr;
  return k.enuFAT_Type == enuKFAT32 && k.dwFSI_Sector != 0 && !(pVol->dwFlag & enuVOLUME_READ_ONLY);
}

t_int32 write_fsinfo(t_vol* pVol, t_uint32 dwFree, t_uint32 dwHint) {
  t_kfat_boot_record& k = pVol->stBootRecord.u.kbr;
  KfatWork work(sizeof(t_fat32_FSInfo), false);
  if (!work.ok()) return QNV5_ENOMEM;
  auto* info = work.as<t_fat32_FSInfo>();
  const t_uint16 dev = pVol->stBootRecord.wDevId;
  const t_uint32 sector = qnv5_fs_kfat_hw_sector(&k, k.dwFSI_Sector);
  t_int32 r = qnv5_ddm_read_sector(dev, sector, reinterpret_cast<t_uint8*>(info), 1);
  if (r != 1) {
    r = r < 0 ? r : QNV5_EIO;
  } else if (info->dwFSI_LeadSig == KFAT_FSI_LEAD_SIG && info->dwFSI_StrucSig == KFAT_FSI_STRUC_SIG &&
             info->dwFSI_TrainSig == KFAT_FSI_TRAIL_SIG) {
    info->dwFSI_FreeCount = dwFree;
    info->dwFSI_Nxt_Free = dwHint;
    r = qnv5_ddm_write_sector(dev, sector, reinterpret_cast<const t_uint8*>(info), 1);
    if (r == 1) {
      k.dwFSI_DiskFreeCount = dwFree;
      k.dwFSI_DiskNxtFree = dwHint;
      r = QNV5_OK;
    } else {
      r = r < 0 ? r : QNV5_EIO;
    }
  } else {
    r = QNV5_OK;  // not an FSInfo sector any more: nothing of ours to keep there
  }
  return r;
}

}  // namespace

t_int32 qnv5_fs_kfat_fsinfo_invalidate(t_vol* pVol) {
  const t_kfat_boot_record& k = pVol->stBootRecord.u.kbr;
  if (!keeps_fsinfo(pVol) || k.dwFSI_DiskFreeCount == KFAT_FSI_UNKNOWN) return QNV5_OK;
  return write_fsinfo(pVol, KFAT_FSI_UNKNOWN, k.dwFSI_DiskNxtFree);
}

t_int32 qnv5_fs_kfat_fsinfo_update(t_vol* pVol) {
  t_kfat_boot_record& k = pVol->stBootRecord.u.kbr;
  if (!keeps_fsinfo(pVol)) return QNV5_OK;
  if (k.dwFSI_FreeCount == KFAT_FREE_COUNT_INVALID) {
    // Untouched since the mount: what the sector says is no worse than before. Changed by us:
    // "not counted" is true but checkers still complain about it, so the count is made.
    if (k.dwFSI_DiskFreeCount != KFAT_FSI_UNKNOWN) return QNV5_OK;
    t_uint32 free = 0;
    const t_int32 r = qnv5_fs_kfat_get_free_clusters(pVol, &k, &free);
    if (r < 0) return r;
  }
  const t_uint32 hint = qnv5_fs_kfat_is_cluster(&k, k.dwFSI_NxtFree) ? k.dwFSI_NxtFree : KFAT_FSI_UNKNOWN;
  if (k.dwFSI_FreeCount == k.dwFSI_DiskFreeCount && hint == k.dwFSI_DiskNxtFree) return QNV5_OK;
  return write_fsinfo(pVol, k.dwFSI_FreeCount, hint);
}
