// Reading a FAT volume's layout: the boot sector's checks and the geometry the rest of the FAT
// core counts with, the values a FAT entry may hold, and the fields of a short entry that are
// split or encoded on the medium (first cluster, time stamps).

#include <cstring>

#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/OAL/qnv5_oal.h"

t_int32 qnv5_fs_kfat_decode_boot_sector(const t_uint8* pSector, t_kfat_boot_record* pKbr) {
  // Signature, FAT count, layout, type text, totals, sector and cluster size, media, jump: the
  // same rules, in the same order, as the partition manager's test of a volume.
  if (qnv5_fs_check_fat_bpb(pSector) != 0) return QNV5_EINVALID;

  t_kfat_boot_record& k = *pKbr;
  std::memcpy(&k.stBootSector, pSector, sizeof k.stBootSector);
  const t_boot_sector_common& bs = k.stBootSector;
  const bool fat32_layout = bs.wFATSz16 == 0;
  if (fat32_layout) {
    std::memcpy(&k.stBootSector32, pSector + KFAT_BS_32EXT_OFFSET, sizeof k.stBootSector32);
    std::memcpy(&k.stVolumeInfo, pSector + KFAT_BS_VOLINFO32_OFFSET, sizeof k.stVolumeInfo);
  } else {
    std::memset(&k.stBootSector32, 0, sizeof k.stBootSector32);
    std::memcpy(&k.stVolumeInfo, pSector + KFAT_BS_VOLINFO16_OFFSET, sizeof k.stVolumeInfo);
  }

  k.dwSectorSize = bs.wBytesPerSec;
  k.dwSectorSizeBits = qnv5_log2(k.dwSectorSize);
  k.dwSectorSizeMask = k.dwSectorSize - 1;
  k.dwHW_SectorCount = k.dwSectorSize / QNV5_HW_SECTOR_SIZE;
  k.dwHW_SectorCountBits = k.dwSectorSizeBits - QNV5_HW_SECTOR_BITS;
  k.dwClusterSize = bs.bSectorsPerClus;
  k.dwClusterSizeBits = qnv5_log2(k.dwClusterSize);
  k.dwClusterSizeByteBits = k.dwSectorSizeBits + k.dwClusterSizeBits;
  k.dwClusterSizeByte = 1u << k.dwClusterSizeByteBits;
  k.dwClusterSizeMask = k.dwClusterSizeByte - 1;

  k.dwFATSz = fat32_layout ? k.stBootSector32.dwFATSz32 : bs.wFATSz16;
  k.dwNumFATs = bs.bNumFATs;
  k.dwReservedSectors = bs.wRsvdSecCnt;
  k.dwRootEntryCount = bs.wRootEntCnt;
  k.dwRootSectors = qnv5_cdiv(k.dwRootEntryCount * KFAT_DIR_ENTRY_SIZE, k.dwSectorSize);
  const t_uint32 total = bs.wTotSec16 != 0 ? bs.wTotSec16 : bs.dwTotSec32;
  const t_uint64 system = t_uint64{k.dwReservedSectors} + t_uint64{k.dwNumFATs} * k.dwFATSz + k.dwRootSectors;
  // A volume whose system area does not leave room for a single cluster is no volume.
  if (system >= total) return QNV5_EINVALID;
  k.dwDataClusterCount = static_cast<t_uint32>((total - system) >> k.dwClusterSizeBits);
  if (k.dwDataClusterCount == 0) return QNV5_EINVALID;

  if (k.dwDataClusterCount < KFAT12_CLUSTERS_MIN) {
    k.enuFAT_Type = enuKFAT12;
    k.dwEOC = KFAT12_EOC;
  } else if (k.dwDataClusterCount > KFAT16_CLUSTERS_MAX) {
    k.enuFAT_Type = enuKFAT32;
    k.dwEOC = KFAT32_EOC;
  } else {
    k.enuFAT_Type = enuKFAT16;
    k.dwEOC = KFAT16_EOC;
  }
  // The cluster count decides the type; a FAT32 count on the FAT12/16 layout (or the reverse)
  // has no root directory where the type expects it.
  if ((k.enuFAT_Type == enuKFAT32) != fat32_layout) return QNV5_EINVALID;

  k.dwLastFATSector = k.dwReservedSectors + k.dwNumFATs * k.dwFATSz - 1;
  k.dwFirstDataSector = static_cast<t_uint32>(system);
  k.dwRootCluster = k.enuFAT_Type == enuKFAT32 ? k.stBootSector32.dwRootClus : 0;
  if (k.enuFAT_Type == enuKFAT32) {
    if (!qnv5_fs_kfat_is_cluster(&k, k.dwRootCluster)) return QNV5_EINVALID;
    k.dwFirstRootSector = qnv5_fs_kfat_cluster_to_sector(&k, k.dwRootCluster);
  } else {
    k.dwFirstRootSector = k.dwLastFATSector + 1;
  }
  // An entry beyond the FAT's end would be read from whatever follows it.
  const t_uint64 fat_bytes = t_uint64{k.dwFATSz} << k.dwSectorSizeBits;
  const t_uint64 last_entry = t_uint64{k.dwDataClusterCount} + 1;
  const t_uint64 need = k.enuFAT_Type == enuKFAT32 ? last_entry * 4 + 4
                        : k.enuFAT_Type == enuKFAT16 ? last_entry * 2 + 2
                                                     : last_entry + last_entry / 2 + 2;
  if (need > fat_bytes) return QNV5_EINVALID;

  k.dwFSI_FreeCount = KFAT_FREE_COUNT_INVALID;
  k.dwFSI_NxtFree = 2;
  k.dwFSI_Sector = 0;
  k.dwFSI_DiskFreeCount = KFAT_FSI_UNKNOWN;
  k.dwFSI_DiskNxtFree = KFAT_FSI_UNKNOWN;
  return QNV5_OK;
}

t_uint32 qnv5_fs_kfat_reserved_value(const t_kfat_boot_record* pKbr) { return pKbr->dwEOC - 8; }

t_boolean qnv5_fs_kfat_is_cluster(const t_kfat_boot_record* pKbr, t_uint32 dwValue) {
  return dwValue >= 2 && dwValue <= pKbr->dwDataClusterCount + 1 &&
         dwValue < qnv5_fs_kfat_reserved_value(pKbr);
}

t_uint32 qnv5_fs_kfat_cluster_to_sector(const t_kfat_boot_record* pKbr, t_uint32 dwCluster) {
  return pKbr->dwFirstDataSector + ((dwCluster - 2) << pKbr->dwClusterSizeBits);
}

t_uint32 qnv5_fs_kfat_hw_sector(const t_kfat_boot_record* pKbr, t_uint32 dwLogicalSector) {
  return dwLogicalSector << pKbr->dwHW_SectorCountBits;
}

t_uint32 qnv5_fs_kfat_cluster_to_hw_sector(const t_kfat_boot_record* pKbr, t_uint32 dwCluster) {
  return qnv5_fs_kfat_hw_sector(pKbr, qnv5_fs_kfat_cluster_to_sector(pKbr, dwCluster));
}

// Assembled from both halves on every type: FAT12/16 entries keep 0 in the high half.
t_uint32 qnv5_fs_kfat_get_first_cluster_of(const t_dir_entry* pDE) {
  return static_cast<t_uint32>(pDE->wDir_FstClusHi) << 16 | pDE->wDir_FstClusLo;
}

void qnv5_fs_kfat_set_first_cluster_of(t_dir_entry* pDE, t_uint32 dwCluster) {
  pDE->wDir_FstClusHi = static_cast<t_uint16>(dwCluster >> 16);
  pDE->wDir_FstClusLo = static_cast<t_uint16>(dwCluster & 0xFFFF);
}

void qnv5_fs_kfat_set_time(t_dir_entry* pDE, t_uint32 dwKinds) {
  t_uint16 date = 0, time = 0;
  t_uint8 seconds = 0;
  const struct tm* now = qnv5_localtime();
  if (now != nullptr) {
    qnv5_fat_time_of(now, &date, &time);
    seconds = static_cast<t_uint8>(now->tm_sec % 60);
  }
  if (dwKinds & enuTIME_CREATE) {
    pDE->wDir_CrtDate = date;
    pDE->wDir_CrtTime = time;
  }
  if (dwKinds & enuTIME_ACCESS) pDE->wDir_LstAccDate = date;
  if (dwKinds & enuTIME_WRITE) {
    pDE->wDir_WrtDate = date;
    pDE->wDir_WrtTime = time;
  }
  // The byte meant for tenths of a second carries the seconds, as every entry this firmware
  // ever wrote does.
  pDE->cDir_CrtTimeTenth = seconds;
}
