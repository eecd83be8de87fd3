// The format: a new, empty FAT12, FAT16 or FAT32 volume on one logical device. The layout is
// chosen from the partition's size; the volume is written so that an interrupted format
// leaves a partition that does not mount at all, never a half-valid volume (sector 0 is
// cleared first and the boot sector written last).

#pragma once

#include "QNV5/API/qnv5.h"

typedef struct {
  t_uint32 bCheck;
  t_uint32 bRemovable;
  t_uint16 wDevId;   // logical device
  t_uint16 wFatType; // 1 FAT12, 2 FAT16, 3 FAT32
  t_uint32 dwNumFats;
  t_uint32 dwVolumeId;  // not used: the serial number comes from the clock
  char sVolumeName[12];  // 11 characters; 11 spaces means no label
  t_uint32 dwRootDirectoryEntries;  // FAT12/16; 0 means 512
  t_uint32 dwSectorsPerCluster;     // 0: from the size table
  t_uint32 dwSectorsPerClusterBits;
  t_uint32 dwBytesPerSec;
  t_uint32 dwBytesPerSecBits;
  t_uint32 bVerbose;
  t_fmt_method enuFormatFlag;
  t_uint8* pScanningBuffer;
  t_uint32 dwBufferSize;
} t_format_param;

enum { enuFORMAT_FAT12 = 1, enuFORMAT_FAT16 = 2, enuFORMAT_FAT32 = 3 };

// One row of a default cluster-size table: the first row whose sector count is at least the
// partition's gives the sectors per cluster (0: the type is not allowed at that size).
typedef struct {
  t_uint32 dwSectors;
  t_uint32 dwSectorsPerCluster;
} t_cluster_per_disk_size;

extern const t_cluster_per_disk_size gstClusterSizeFat12[];
extern const t_cluster_per_disk_size gstClusterSizeFat16[];
extern const t_cluster_per_disk_size gstClusterSizeFat32[];

t_int32 qnv5_format_fat(t_format_param* pParam);
void qnv5_format_mark_fat(t_uint8* pSector, t_uint32 dwCluster, t_uint32 dwValue, t_uint32 dwFatType);
t_uint32 qnv5_format_get_cluster_size(const t_cluster_per_disk_size* pTable, t_uint32 dwSectors);

// The text the dummy boot program prints when a PC tries to start from the volume.
extern const char gsFormatBootMessage[];
