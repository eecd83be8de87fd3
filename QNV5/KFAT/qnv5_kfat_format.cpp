// The FAT type's format entries: the caller's request turned into the formatter's parameters.
// Every volume this firmware formats gets two FATs, 512 root entries on FAT12/16, 512-byte
// sectors and the label "KFAT" with the logical device's number.

#include <cstdio>
#include <cstring>

#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_format.h"
#include "QNV5/KFAT/qnv5_kfat.h"

namespace {

constexpr t_uint32 kDefaultSectorsPerCluster = 4;

t_uint16 fat_type_of(const char* psName) {
  if (psName == nullptr) return 0;
  if (std::strcmp(psName, "FAT12") == 0) return enuFORMAT_FAT12;
  if (std::strcmp(psName, "FAT16") == 0) return enuFORMAT_FAT16;
  if (std::strcmp(psName, "FAT32") == 0) return enuFORMAT_FAT32;
  return 0;
}

}  // namespace

t_int32 qnv5_fs_kfat_format_ex(t_int32 dwDevId, const t_fmt_param* pParam) {
  if (pParam == nullptr) return QNV5_EINVALID;
  const t_uint16 type = fat_type_of(pParam->psFilesystem);
  if (type == 0) return QNV5_EINVALID;
  const t_logical_device_table_entry* ld = qnv5_ddm_get_entry(dwDevId);
  if (ld == nullptr) return QNV5_ENODEV;
  const t_physical_device_table_entry* pd = qnv5_pdm_get_entry(ld->wPDevId);

  t_format_param p = {};
  p.bCheck = 1;
  p.bRemovable = pd != nullptr && (pd->stPDI.dwFlag & QNV5_PDEV_REMOVABLE) ? 1 : 0;
  p.wDevId = static_cast<t_uint16>(dwDevId);
  p.wFatType = type;
  p.dwNumFats = 2;
  p.dwVolumeId = static_cast<t_uint32>(ld->wVolId);
  char label[16];
  std::snprintf(label, sizeof label, "%s%d", "KFAT", static_cast<int>(dwDevId));
  std::memset(p.sVolumeName, ' ', 11);
  std::memcpy(p.sVolumeName, label, std::strlen(label) < 11 ? std::strlen(label) : 11);
  p.sVolumeName[11] = '\0';
  p.dwRootDirectoryEntries = 512;
  p.dwSectorsPerCluster = pParam->dwSectorsPerCluster != 0 ? pParam->dwSectorsPerCluster : kDefaultSectorsPerCluster;
  p.dwSectorsPerClusterBits = qnv5_log2(p.dwSectorsPerCluster);
  p.dwBytesPerSec = 512;
  p.dwBytesPerSecBits = 9;
  p.enuFormatFlag = static_cast<t_fmt_method>(pParam->dwFormatFlag);
  p.pScanningBuffer = pParam->pScanningBuffer;
  p.dwBufferSize = pParam->dwBufferSize;
  return qnv5_format_fat(&p);
}

t_int32 qnv5_fs_kfat_format(t_int32 dwDevId, const char* psType, t_uint32 dwSectorsPerCluster) {
  t_fmt_param p = {};
  p.psFilesystem = psType;
  p.dwSectorsPerCluster = dwSectorsPerCluster;
  p.dwFormatFlag = enuFORMAT_SCAN_SKIP;
  return qnv5_fs_kfat_format_ex(dwDevId, &p);
}
