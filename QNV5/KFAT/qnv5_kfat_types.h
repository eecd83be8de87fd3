// The FAT volume as it lies on the medium, and the records the FAT core keeps about it.
//
// The on-disk part follows Microsoft's published FAT layout (FAT12, FAT16, FAT32 with long
// names): boot sector and parameter block, FSInfo, FAT entry values, the 32-byte short entry
// and the long-name entry. Every multi-byte field is little-endian, as the processor is, so
// the packed records are read and written in place.
//
// The in-memory part is what a mounted volume carries (t_kfat_boot_record, the volume's
// geometry and free-space state), what every open file or directory carries (the FAT part of
// its file-table entry) and the metadata log's record with the bodies of every record type.

#pragma once

#include <cstddef>

#include "QNV5/API/qnv5_types.h"
#include "QNV5/BASE/qnv5_base.h"

// ---- Boot sector ----

#define QNV5_BOOT_SIGN 0xaa55
#define QNV5_HW_SECTOR_SIZE 512
#define QNV5_HW_SECTOR_BITS 9

#pragma pack(push, 1)

// Bytes 0 to 35: the part every FAT type shares.
typedef struct {
  t_uint8 sJmpBoot[3];
  t_uint8 sOemName[8];
  t_uint16 wBytesPerSec;
  t_uint8 bSectorsPerClus;
  t_uint16 wRsvdSecCnt;
  t_uint8 bNumFATs;
  t_uint16 wRootEntCnt;
  t_uint16 wTotSec16;
  t_uint8 bMedia;
  t_uint16 wFATSz16;
  t_uint16 wSecPerTrack;
  t_uint16 wNumHeads;
  t_uint32 dwHiddSec;
  t_uint32 dwTotSec32;
} t_boot_sector_common;

#pragma pack(pop)

// Bytes 36 to 63 of a FAT32 boot sector.
typedef struct {
  t_uint32 dwFATSz32;
  t_uint16 wExtFlags;
  t_uint16 wFSVer;
  t_uint32 dwRootClus;
  t_uint16 wFSInfo;
  t_uint16 wBkBootSec;
  t_uint8 sReserved[12];
} t_boot_sector_32ext;

// The extended record: at byte 36 on FAT12/16, at byte 64 on FAT32.
#pragma pack(push, 1)
typedef struct {
  t_uint8 bDrvNum;
  t_uint8 bReserved1;
  t_uint8 bBootSig;
  t_uint32 dwVolID;
  t_uint8 sVolLab[11];
  t_uint8 sFileSysType[8];
} t_volume_info;
#pragma pack(pop)

#define KFAT_BS_32EXT_OFFSET 36
#define KFAT_BS_VOLINFO16_OFFSET 36
#define KFAT_BS_VOLINFO32_OFFSET 64

// FSInfo, FAT32 only.
typedef struct {
  t_uint32 dwFSI_LeadSig;
  t_uint8 sFSI_Reserved1[480];
  t_uint32 dwFSI_StrucSig;
  t_uint32 dwFSI_FreeCount;
  t_uint32 dwFSI_Nxt_Free;
  t_uint8 sFSI_Reserved2[12];
  t_uint32 dwFSI_TrainSig;
} t_fat32_FSInfo;

#define KFAT_FSI_LEAD_SIG 0x41615252u   // "RRaA"
#define KFAT_FSI_STRUC_SIG 0x61417272u  // "rrAa"
#define KFAT_FSI_TRAIL_SIG 0xAA550000u
#define KFAT_FSI_UNKNOWN 0xFFFFFFFFu    // what other systems write for "not counted"

// ---- Directory entries ----

typedef struct {
  t_uint8 sDir_Name[11];
  t_uint8 cDir_Attr;
  t_uint8 cDir_NTRes;
  t_uint8 cDir_CrtTimeTenth;
  t_uint16 wDir_CrtTime;
  t_uint16 wDir_CrtDate;
  t_uint16 wDir_LstAccDate;
  t_uint16 wDir_FstClusHi;
  t_uint16 wDir_WrtTime;
  t_uint16 wDir_WrtDate;
  t_uint16 wDir_FstClusLo;
  t_uint32 dwDir_FileSize;
} t_dir_entry;

typedef struct {
  t_uint8 cDir_Ord;
  t_uint8 sName1[10];  // characters 1 to 5 of this entry's 13, UCS-2
  t_uint8 cDir_Attr;
  t_uint8 cDir_LongType;
  t_uint8 cDir_Checksum;
  t_uint8 sName2[12];  // characters 6 to 11
  t_uint16 wFstClusLo;
  t_uint8 sName3[4];   // characters 12 and 13
} t_dir_entry_long;

static_assert(sizeof(t_boot_sector_common) == 36);
static_assert(sizeof(t_boot_sector_32ext) == 28);
static_assert(sizeof(t_volume_info) == 26);
static_assert(sizeof(t_fat32_FSInfo) == 512);
static_assert(sizeof(t_dir_entry) == 32);
static_assert(sizeof(t_dir_entry_long) == 32);
// The records above that are not packed lie naturally where the medium has them.
static_assert(offsetof(t_boot_sector_32ext, wBkBootSec) == 14);
static_assert(offsetof(t_fat32_FSInfo, dwFSI_FreeCount) == 488);
static_assert(offsetof(t_fat32_FSInfo, dwFSI_TrainSig) == 508);
static_assert(offsetof(t_dir_entry, wDir_CrtTime) == 14);
static_assert(offsetof(t_dir_entry, dwDir_FileSize) == 28);
static_assert(offsetof(t_dir_entry_long, wFstClusLo) == 26);
static_assert(offsetof(t_dir_entry_long, sName3) == 28);

#define KFAT_DIR_ENTRY_SIZE 32
#define KFAT_DIR_ENTRY_BITS 5

typedef enum {
  enuFAT_ATTR_RO = 0x01,
  enuFAT_ATTR_HIDDEN = 0x02,
  enuFAT_ATTR_SYS = 0x04,
  enuFAT_ATTR_VOLUME = 0x08,
  enuFAT_ATTR_DIR = 0x10,
  enuFAT_ATTR_ARCH = 0x20,
  enuFAT_ATTR_LONG_NAME = 0x0F,
} t_fat_attr;

#define KFAT_ATTR_MASK 0x3F
#define KFAT_ATTR_CREATE_MASK 0x37
#define KFAT_ATTR_CHANGE_MASK 0x27

#define KFAT_END_OF_DIR 0x00
#define KFAT_FREE_ENT 0xE5
#define KFAT_E5_STORED 0x05  // a short name that really begins with 0xE5

// Case flags of the short name (cDir_NTRes).
#define KFAT_NTRES_BASE_LOWER 0x08
#define KFAT_NTRES_EXT_LOWER 0x10

#define QNV5_KFAT_NAME_DOT ".          "
#define QNV5_KFAT_NAME_DOTDOT "..         "
#define KFAT_ROOT_NAME_SHORT_DOS "/          "

// Long names.
#define QNV5_LDIR_NAME_CCHAR 13
#define QNV5_FS_KFAT_LFN_MAX 20
#define KFAT_LFN_FETCH_SLOT_COUNT 21  // 20 long-name entries and the short entry
#define KFAT_LFN_LAST 0x40
#define KFAT_LFN_SEQ_MASK 0x3F

// Time stamp kinds of an update.
typedef enum { enuTIME_CREATE = 1, enuTIME_ACCESS = 2, enuTIME_WRITE = 4 } t_kfat_time_kind;
#define QNV5_MSDOS_EPOCH 1980

// Limits.
#define QNV5_FAT_FILE_NAME_MAX_LENGTH 255
#define QNV5_FAT_DIR_NAME_MAX_LENGTH 243
#define KFAT_DIRECTORY_SIZE_MAX 0x200000u
#define KFAT12_MAX_FILE_SIZE 0x0FF40000u
#define KFAT16_MAX_FILE_SIZE 0x7FFFFFFFu
#define KFAT32_MAX_FILE_SIZE 0xFFFFFFFFu

// ---- FAT entries ----

#define KFAT_FREE 0u
#define KFAT12_EOC 0xFF8u
#define KFAT16_EOC 0xFFF8u
#define KFAT32_EOC 0x0FFFFFF8u
#define KFAT12_RESERVED (KFAT12_EOC - 8)
#define KFAT16_RESERVED (KFAT16_EOC - 8)
#define KFAT32_RESERVED (KFAT32_EOC - 8)
#define KFAT12_BAD 0xFF7u
#define KFAT16_BAD 0xFFF7u
#define KFAT32_BAD 0x0FFFFFF7u

#define KFAT12_CLUSTERS_MIN 4085u   // a volume with fewer data clusters is FAT12
#define KFAT16_CLUSTERS_MAX 65524u  // one with more is FAT32
// The formatter keeps 16 clusters away from each limit (at most 4068 on FAT12, 65508 on
// FAT16): other systems decide the type from counts that differ from ours by a few clusters
// (some count the two reserved entries, some compare with "at most"), and a volume near a
// limit could be read as the other type there.
#define KFAT_FORMAT_LIMIT_MARGIN 16u
#define KFAT12_FORMAT_CLUSTERS_MAX (KFAT12_CLUSTERS_MIN - 1 - KFAT_FORMAT_LIMIT_MARGIN)
#define KFAT16_FORMAT_CLUSTERS_MAX (KFAT16_CLUSTERS_MAX - KFAT_FORMAT_LIMIT_MARGIN)

typedef enum { enuKFAT12 = 0, enuKFAT16 = 1, enuKFAT32 = 2, enuKFAT_NONE = 3 } t_kfat_type;

// ---- The volume's FAT record ----

#define KFAT_VOLUME_SIG 0x46415456u
#define FAT_FILE_SIG 0x46415446
#define KFAT_FREE_COUNT_INVALID 0xFFFFFFF5u
#define KFAT_ROOT_ID 1

// Sector numbers are logical sectors from the volume's start; a logical sector is
// dwHW_SectorCount hardware sectors of 512 bytes.
typedef struct {
  t_boot_sector_common stBootSector;
  t_boot_sector_32ext stBootSector32;
  t_volume_info stVolumeInfo;
  t_uint32 dwVolumeSig;
  t_uint32 dwSectorSize;
  t_uint32 dwSectorSizeBits;
  t_uint32 dwSectorSizeMask;
  t_uint32 dwHW_SectorCount;
  t_uint32 dwHW_SectorCountBits;
  t_uint32 dwClusterSize;  // sectors
  t_uint32 dwClusterSizeBits;
  t_uint32 dwClusterSizeByte;
  t_uint32 dwClusterSizeByteBits;
  t_uint32 dwClusterSizeMask;
  t_uint32 dwFATSz;
  t_uint32 dwNumFATs;
  t_uint32 dwRootCluster;
  t_uint32 dwReservedSectors;
  t_uint32 dwRootEntryCount;
  t_uint32 dwRootSectors;
  t_uint32 dwDataClusterCount;
  t_kfat_type enuFAT_Type;
  t_uint32 dwEOC;
  t_uint32 dwLastFATSector;
  t_uint32 dwFirstDataSector;
  t_uint32 dwFirstRootSector;
  t_uint32 dwFSI_FreeCount;
  t_uint32 dwFSI_NxtFree;
  t_uint32 dwNxtFreeClusForDir;
  // What the FSInfo sector holds now (FAT32), so that it is rewritten only when it would
  // tell other systems something untrue.
  t_uint32 dwFSI_Sector;  // logical sector of FSInfo, 0 on FAT12/16
  t_uint32 dwFSI_DiskFreeCount;
  t_uint32 dwFSI_DiskNxtFree;
} t_kfat_boot_record;

// ---- The FAT part of a file-table entry ----

// Where a directory's usable space ends, and the longest run of free slots a scan saw.
typedef struct {
  t_uint32 dwEOD_Cluster;
  t_uint32 dwEOD_Offset;
  t_uint32 dwEC_StartCluster;
  t_uint32 dwEC_StartClusterOffset;
  t_uint32 dwEC_EndCluster;
  t_uint32 dwEC_EndClusterOffset;
  t_uint32 dwEC_EntryCount;
} t_kfat_eod_info;

#define KFAT_LFN_SHORT 2       // the name is its own short name
#define KFAT_LFN_SEMI_SHORT 1  // the name needs long-name entries

// The 16th character of a directory's sShortName: set while a scan may give back the space
// behind the directory's last entry set.
#define KFAT_TRIM_MARK_INDEX 15
#define KFAT_TRIM_MARK u'1'

typedef struct {
  t_uint32 dwParentFirstCluster;
  t_uint32 dwParentClusterStart;
  t_uint32 dwParentClusterStartOffset;
  t_uint32 dwParentClusterEnd;
  t_uint32 dwParentClusterEndOffset;
  t_uint32 dwCacheCluster;
  t_uint32 dwCacheOffset;
  t_uint32 dwCurrentOffset;
  t_uint32 dwCurrentEntryOffset;
  t_uint32 dwCluster;
  t_dir_entry stDir;
  t_char sShortName[16];
  t_uint8 sShortNameDos[12];
  t_uint32 dwNameType;
  t_kfat_eod_info stEODI;
  void* pFastSeek;  // the fast-seek table, absent by default
  // A cluster the walk passed at a power-of-two cluster index, and the file offset it starts:
  // meeting it again at another offset means the chain runs in a circle.
  t_uint32 dwLoopMark;
  t_uint32 dwLoopMarkOffset;
} t_kfat_file_table_entry;

// A file's fast-seek table: the cluster found at every multiple of the interval, kept in a
// buffer the caller of qnv5_fast_seek owns. This header lies at the buffer's first multiple of
// 4; the entries follow it, 32 bits wide on FAT32 and 16 bits on FAT12/16, 0 while unknown.
typedef struct {
  t_uint32 dwInterval;      // file bytes between two entries: a power of two, whole clusters
  t_uint16 wIntervalBits;
  t_int8 bUsrBuffOffset;    // the caller's buffer address minus this header's (0 to -3)
  t_uint8 bDummy;
  t_uint32 dwEntryCount;
  t_uint32 dwEntryBottom;   // lowest and highest known index; count and 0 while none is known
  t_uint32 dwEntryTop;
  union {
    t_uint32 pFAT32;        // the entries' address as a 32-bit word
    t_uint32 pFAT16;
  } u;
} t_kfat_fast_seek;
static_assert(sizeof(t_kfat_fast_seek) == 24);

#define QNV5_FAST_SEEK_INTERVAL_DEFAULT 0x80000u

typedef struct {
  t_char sName[258];
  t_uint32 dwLength;
  t_uint32 dwHash;  // the name's length in the code page; the character count here
} t_kfat_string;

// ---- Metadata-log records ----

typedef enum {
  enuLOG_MkDir = 2,
  enuLOG_Unlink = 5,
  enuLOG_TruncateL = 6,
  enuLOG_TruncateH = 7,
  enuLOG_Allocate = 9,
  enuLOG_Write = 10,
  enuLOG_Rename = 11,
  enuLOG_StatSet = 12,
  enuLOG_Deallocate = 13,
  enuLOG_HDirCreat = 17,
  enuLOG_HDirShow = 18,
  enuLOG_DirCompaction = 20,
  enuLOG_HDIR = 0x100,
  enuLOG_OK = 0x1000,
  enuLOG_None = 0xE000,
} t_enu_log;

typedef struct {
  t_uint32 dwClusterNumber;
  t_uint32 dwFAT_Value;
  t_uint32 dwHW_SectorNumber;
  t_uint32 dwHW_SectorOffset;
} t_fat_update_log;

#define KFAT_INDEX_CHAIN_SLOTS 95
#define KFAT_INDEX_CHAIN_SLOTS16 190

typedef struct {
  t_uint32 dwPrevEOF;
  t_uint32 dwPrevEOF_Value;
  t_uint32 dwClusterCount;
  t_uint32 dwClusterLeft;
  t_uint32 dwStartToFree;
  t_uint32 dwFAT_Index;
  t_uint32 dwIndexMax;
  union {
    t_uint32 dwIndexChain[KFAT_INDEX_CHAIN_SLOTS];
    t_uint16 wIndexChain[KFAT_INDEX_CHAIN_SLOTS16];  // FAT12/16 listings
  };
  t_uint32 bMeetEOC;
} t_deallocate_log;

typedef struct {
  t_uint32 dwPrevEOF;
  t_uint32 dwFSL_Count;
  union {
    t_uint32 fsl[120];
    t_uint16 fsl16[240];
  };
  t_uint32 dwNextToFree;
} t_allocate_log;

// The bodies of the records the file, entry and hidden-area operations write. "Location" is
// the first cluster of the directory that holds an entry, the cluster that holds the entry
// and the entry's byte offset in the directory.
typedef struct {
  t_uint32 dwParentFirstCluster;
  t_uint32 dwParentCluster;
  t_uint32 dwParentClusterOffset;  // the new set's first entry
  t_uint32 dwEntryCount;
  t_uint32 dwEntryLength;
  t_uint32 dwDeallocateThis;  // the new directory's cluster
  t_dir_entry stDE;
} t_mkdir_log;

typedef struct {
  t_uint32 dwParentFirstCluster;
  t_uint32 dwParentCluster;
  t_uint32 dwParentClusterOffset;  // the set's first entry
  t_uint32 dwEntryLength;
  t_uint32 dwEntryCount;
  t_uint32 dwNextFAT_ToFree;
  t_dir_entry stDE_Old;
} t_unlink_log;

typedef struct {
  t_uint32 dwParentFirstCluster;
  t_uint32 dwParentCluster;
  t_uint32 dwParentClusterOffset;  // the short entry
  t_dir_entry stDE_Old;
  t_dir_entry stDE_New;
  t_uint32 dwEOF;
  t_uint32 dwStartToFree;
  t_fat_update_log ful;
} t_truncate_log;

typedef struct {
  t_uint32 dwParentFirstCluster;
  t_uint32 dwParentCluster;
  t_uint32 dwParentClusterOffset;  // the short entry
  t_uint32 dwOldMe;
  t_uint32 dwPrevEOF;
  t_uint32 dwStartToFree;
  t_fat_update_log ful;
  t_dir_entry stDE_New;
  t_dir_entry stDE_Old;
} t_write_log;

typedef struct {
  t_uint32 dwParent1FirstCluster;  // the old name's set
  t_uint32 dwParent1Cluster;
  t_uint32 dwParent1ClusterOffset;
  t_uint32 dwParent1EntryCount;
  t_uint32 dwParent1EntryLength;
  t_dir_entry stDE_1;
  t_uint32 dwParent2FirstCluster;  // the new name's set
  t_uint32 dwParent2Cluster;
  t_uint32 dwParent2ClusterOffset;
  t_uint32 dwParent2EntryCount;
  t_uint32 dwParent2EntryLength;
  t_dir_entry stDE_2;
  t_uint32 bParent3Valid;  // an entry the new name replaces
  t_uint32 dwParent3FirstCluster;
  t_uint32 dwParent3Cluster;
  t_uint32 dwParent3ClusterOffset;
  t_uint32 dwParent3EntryCount;
  t_uint32 dwParent3EntryLength;
  t_dir_entry stDE_3;
  t_uint32 dwStartToFree;  // the replaced entry's chain
} t_rename_log;

typedef struct {
  t_uint32 dwHDirFATSector;
  t_uint32 dwHDirFATSector2;
} t_hdir_creat_log;

typedef struct {
  t_uint32 dwHDirInfoCluster;
  t_uint32 dwHDirFSMCluster;
  t_uint32 dwParentFirstCluster;
  t_uint32 dwParentCluster;
  t_uint32 dwParentClusterOffset;
  t_uint32 dwDE_Count;
  t_dir_entry stHDirDEnt[3];
} t_hdir_show_log;

typedef struct {
  t_uint32 dwParentFirstCluster;
  t_uint32 dwParentCluster;
  t_uint32 dwParentClusterOffset;  // the directory's own short entry
  t_uint32 dwFirstOriginalCluster;
  t_uint32 dwLastFullCluster;
  t_uint32 dwFirstCompactCluster;
  t_uint32 dwFirstNewCluster;
} t_compactdir_log;

typedef struct {
  t_uint32 dwLogVer;
  t_uint32 dwLogSig;
  t_uint32 dwLogType;
  union {
    t_uint8 sPayload[492];
    t_mkdir_log stMkDir;
    t_unlink_log stUnlink;
    t_truncate_log stTruncate;
    t_write_log stWrite;
    t_rename_log stRename;
    t_deallocate_log stDeallocate;
    t_allocate_log stAllocate;
    t_hdir_creat_log stHDirCreat;
    t_hdir_show_log stHDirShow;
    t_compactdir_log stCompactDir;
  } u;
  t_uint32 dwNextFreeCluster;
  t_uint32 dwLogSig2;
} t_kfat_log;

#define KFAT_LOG_VERSION 0x30353176u  // "v150"
#define KFAT_LOG_SIGNATURE 0x12345670u
#define KFAT_LOG_STAMP_MAX 32599u

static_assert(sizeof(t_deallocate_log) == 412);  // bMeetEOC at record offset 420
static_assert(sizeof(t_allocate_log) == 492);
static_assert(sizeof(t_kfat_log) == 512);
// Record offsets are those of the log format: 12 plus the offset in the body.
static_assert(offsetof(t_mkdir_log, stDE) == 36 - 12);
static_assert(offsetof(t_unlink_log, stDE_Old) == 36 - 12);
static_assert(offsetof(t_truncate_log, ful) == 96 - 12);
static_assert(offsetof(t_write_log, stDE_New) == 52 - 12);
static_assert(offsetof(t_write_log, stDE_Old) == 84 - 12);
static_assert(offsetof(t_rename_log, dwParent2FirstCluster) == 64 - 12);
static_assert(offsetof(t_rename_log, stDE_2) == 84 - 12);
static_assert(offsetof(t_rename_log, bParent3Valid) == 116 - 12);
static_assert(offsetof(t_rename_log, stDE_3) == 140 - 12);
static_assert(offsetof(t_rename_log, dwStartToFree) == 172 - 12);
static_assert(offsetof(t_hdir_show_log, stHDirDEnt) == 36 - 12);
static_assert(offsetof(t_compactdir_log, dwFirstNewCluster) == 36 - 12);
static_assert(offsetof(t_kfat_log, u) == 12);

// The window of a chain that the backward release holds at a time.
#define KFAT_CIRCULAR_MAX32 1024
#define KFAT_CIRCULAR_MAX16 2048
typedef struct {
  t_uint32 dwMaxCount;
  t_uint32 dwCount;
  t_uint32 dwStartIndex;
  t_uint32 dwCurrentIndex;
  union {
    t_uint32 dw[KFAT_CIRCULAR_MAX32];
    t_uint16 w[KFAT_CIRCULAR_MAX16];
  };
} t_circular_array;
static_assert(sizeof(t_circular_array) == 4112);

// ---- The hidden area ----

// The root record in the first sector of the info cluster (the volume's last cluster).
typedef struct {
  t_uint32 dwSig1;
  t_uint32 dwHDirRootCluster;
  t_uint32 dwFSMCluster;  // the bitmap chain
  t_uint32 dwQNV5Version;
  t_dir_entry stHDirDEnt[3];  // the name's long-name entries and its short entry
  t_uint32 dwSig2;
} t_kfat_hdir_root_sector;
static_assert(sizeof(t_kfat_hdir_root_sector) == 116);

#define KFAT_HDIR_SIG1 0x19761225u
#define KFAT_HDIR_SIG2 0xE689EDDAu  // ~KFAT_HDIR_SIG1
#define KFAT_HDIR_VERSION 0x01060001u
#define KFAT_HDIR_BITMAP_MAX 1028   // bytes: FATs of up to 8223 sectors

typedef enum { enuHDIR_ACTIVE = 1 } t_enu_hdir;
typedef enum {
  enuHDIR_FAT_NORMAL = 1,
  enuHDIR_FAT_HIDDEN = 2,
  enuHDIR_DATA_NORMAL = 4,
  enuHDIR_DATA_HIDDEN = 8,
} t_enu_hdir_sector;

// One volume's hidden area while it is mounted. Counts are KFAT_FREE_COUNT_INVALID (-11)
// while unknown.
typedef struct {
  t_uint32 dwHDirInfoCluster;
  t_uint32 dwHDirRootCluster;
  t_uint32 dwFSMCluster;
  t_uint32 dwNextFreeCluster;
  t_uint32 dwUsedClusterCount;
  t_uint32 dwTotalClusterCount;
  t_uint32 dwFlag;
  t_uint8 pBitMap[KFAT_HDIR_BITMAP_MAX];  // bit i: FAT sector (first FAT sector + i) is hidden
} t_kfat_hdir;

// What opening or making a hidden area can fail with, beside the common codes.
#define QNV5_HDIR_EINIT (-0x101)     // no valid area after making one; FAT12
#define QNV5_HDIR_ENOHDIR (-0x102)   // the volume has no area
#define QNV5_HDIR_EACCESS (-0x103)
#define QNV5_HDIR_ENOMEM (-0x104)    // no free slot, or a FAT too large for the bitmap
