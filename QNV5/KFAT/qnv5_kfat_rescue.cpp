// Where a FAT volume's system areas lie, for the rescue backup: the partition-table sector in
// front of the partition, the reserved sectors with the boot sector, the first FAT (whose copy
// is the second FAT), and the root directory, which on FAT32 is one area per run of
// consecutive clusters of its chain. One area per call; the end record after the last.
//
// Sector numbers are absolute 512-byte sectors of the physical device, the unit a restore
// writes in when no volume of the device is mounted.

#include <cstring>

#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_rescue.h"
#include "QNV5/KFAT/qnv5_kfat.h"

namespace {

// The enumeration's steps; any other state (0 in a new context) is its start.
enum : t_uint32 {
  kPartitionTable = 1,
  kBoot = 2,
  kFat = 3,
  kRoot = 4,
  kRootChain = 5,  // the cursor is the next cluster of a FAT32 root
  kEnd = 6,
};

void describe(t_rescue_info* pInfo, t_uint32 dwType, t_uint32 dwWriteTo, t_uint32 dwLength, bool bEmbedded,
              t_uint32 dwReadFrom = 0) {
  pInfo->enuTypes = dwType;
  pInfo->dwWriteTo = dwWriteTo;
  pInfo->dwReadFrom = dwReadFrom;
  pInfo->bEmbedded = bEmbedded ? 1 : 0;
  pInfo->dwLength = dwLength;
}

// One run of consecutive clusters of the root's chain from the cursor; the cursor moves to the
// cluster after the run, or 0 at the chain's end.
t_int32 root_run(t_vol* pVol, t_rescue_context* pContext, t_uint32* pdwFirst, t_uint32* pdwCount) {
  const t_kfat_boot_record& k = pVol->stBootRecord.u.kbr;
  t_uint32 cluster = pContext->dwCursor;
  *pdwFirst = cluster;
  *pdwCount = 1;
  for (;;) {
    t_uint32 next = 0;
    const t_int32 r = qnv5_fs_kfat_cache_get(pVol, cluster, &next);
    if (r < 0) return r;
    if (next >= qnv5_fs_kfat_reserved_value(&k)) {
      pContext->dwCursor = 0;
      return QNV5_OK;
    }
    if (!qnv5_fs_kfat_is_cluster(&k, next)) return QNV5_EFAT;
    if (next != cluster + 1) {
      pContext->dwCursor = next;
      return QNV5_OK;
    }
    cluster = next;
    ++*pdwCount;
  }
}

}  // namespace

t_int32 qnv5_fs_kfat_rescue_get_meta_position(struct t_rescue_context_s* pContext, struct t_rescue_info_s* pInfo) {
  t_vol* v = qnv5_fs_kfat_mounted_volume(pContext->wVolId);
  if (v == nullptr) return QNV5_ENODEV;
  const t_logical_device_table_entry* l = qnv5_ddm_get_entry(v->stBootRecord.wDevId);
  if (l == nullptr) return QNV5_ENODEV;
  const t_kfat_boot_record& k = v->stBootRecord.u.kbr;
  const t_uint32 start = l->stLDI.dwStartSector;
  const t_uint32 reserved = qnv5_fs_kfat_hw_sector(&k, k.dwReservedSectors);
  const t_uint32 fat = qnv5_fs_kfat_hw_sector(&k, k.dwFATSz);
  std::memset(pInfo, 0, sizeof *pInfo);
  for (;;) {
    switch (pContext->dwState) {
      case kPartitionTable:
        pContext->dwState = kBoot;
        if (start == 0) continue;  // a medium without a table in front of the volume
        describe(pInfo, enuRESCUE_MBR, 0, 1, true);
        return QNV5_OK;
      case kBoot:
        pContext->dwState = kFat;
        describe(pInfo, enuRESCUE_KFAT_BPB, start, reserved, true);
        return QNV5_OK;
      case kFat:
        pContext->dwState = kRoot;
        if (k.dwNumFATs < 2) continue;
        describe(pInfo, enuRESCUE_KFAT_FAT, start + reserved, fat, false, start + reserved + fat);
        return QNV5_OK;
      case kRoot:
        if (k.enuFAT_Type == enuKFAT32) {
          pContext->dwState = kRootChain;
          pContext->dwCursor = k.dwRootCluster;
          continue;
        }
        pContext->dwState = kEnd;
        describe(pInfo, enuRESCUE_KFAT_ROOTDIR, start + qnv5_fs_kfat_hw_sector(&k, k.dwFirstRootSector),
                 qnv5_fs_kfat_hw_sector(&k, k.dwRootSectors), true);
        return QNV5_OK;
      case kRootChain: {
        if (!qnv5_fs_kfat_is_cluster(&k, pContext->dwCursor)) {
          pContext->dwState = kEnd;
          continue;
        }
        t_uint32 first = 0, count = 0;
        const t_int32 r = root_run(v, pContext, &first, &count);
        if (r < 0) return r;
        const t_uint32 per_cluster = qnv5_fs_kfat_hw_sector(&k, k.dwClusterSize);
        describe(pInfo, enuRESCUE_KFAT_ROOTDIR, start + qnv5_fs_kfat_cluster_to_hw_sector(&k, first),
                 count * per_cluster, true);
        return QNV5_OK;
      }
      case kEnd:
        pInfo->enuTypes = enuRESCUE_EOR;  // every other field of the end record is 0
        return QNV5_OK;
      default: pContext->dwState = kPartitionTable; continue;
    }
  }
}
