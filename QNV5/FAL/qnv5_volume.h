// The records the volume manager, the file manager and the file-system type share: the volume
// table, the file-table entry every open file and directory is described by, the type's
// operation tables that a mount installs in its volume, and the type's registration record.
//
// The volume table lives here because the caches find the volume of a logical device through
// it (a logical device's wVolId indexes it) before anything else is mounted.

#pragma once

#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/KFAT/qnv5_kfat_types.h"

#define QNV5_VOLUME_MAX 8

// ---- File-table entry ----

typedef struct {
  t_char str[258];
  t_uint32 length;      // characters
  t_uint32 length_oem;  // bytes in the code page
} t_string;

typedef enum {
  enuFILE_MODIFIED = 0x1,
  enuFILE_FREE = 0x2,
  enuFILE_LOCKED = 0x4,
  enuFILE_VALID = 0x8,
  enuFILE_GET = 0x10,
  enuFILE_NEW = 0x20,
  enuFILE_DIR = 0x40,
  enuFILE_FILE = 0x80,
  enuFILE_HIDDEN = 0x100,
  enuFILE_DIRECTIO = 0x00100000,
  enuFILE_LOG = 0x00200000,
  enuFILE_NO_WRITE_UPDATE = 0x00400000,
  enuFILE_NO_INIT_CLUSTER = 0x00800000,
  enuFILE_LOCK_READ = 0x01000000,
  enuFILE_LOCK_WRITE = 0x02000000,
  enuFILE_NORMAL_UNLINK = 0x04000000,
  enuFILE_MASK = 0x07F001FF,
} t_enu_file;

typedef struct t_file_table_entry_s {
  t_uint16 wVolId;
  t_uint16 wDummy;
  t_uint32 dwCount;
  t_uint32 dwEntryOffset;  // of the object's entry set inside its parent
  t_uint32 dwParent;       // first cluster of the parent directory
  t_uint32 dwMe;           // first cluster, 0 for an empty file
  t_uint32 dwSize;
  t_uint32 dwFlags;        // t_enu_file bits
  t_uint32 dwAtime;        // packed FAT date-time words
  t_uint32 dwMtime;
  t_uint32 dwCtime;
  t_uint32 dwAttribute;
  t_string sName;
  t_uint32 dwIdx;
  t_list_head stList;
  union {
    t_kfat_file_table_entry kfat;
  } u;
  t_uint32 dwLogCurrentOffset;
  t_uint32 dwLogCurrentSector;
  t_uint32 dwLogCurrentTimestamp;
  t_uint32 bLogged;
  t_uint16 wPathCmptCnt;
  t_uint16 wPathLength;
  t_uint32 dwLockCount;
  t_uint32 dwLockerId;
  t_list_head stListBCE;  // the block-cache sectors this entry dirtied
} t_file_table_entry;

// ---- Lookups and controls ----

typedef enum {
  enuLOOK_DIR_ONLY = 1,
  enuLOOK_FILE_ONLY = 2,
  enuLOOK_CREAT = 4,
  enuLOOK_NONE = 8,
  enuLOOK_CONT = 16,
  enuLOOK_SHORT = 32,
  enuLOOK_HDIR_NORMAL_ROOT = 64,
  enuLOOK_ALL = 0x10000000,
  enuLOOK_TRUNCATE = 0x20000000,
} t_lookup_flag;

typedef enum { enuOPEN_DIR = 1, enuOPEN_FILE = 2 } t_open_type;

typedef enum {
  QNV5_FSCTL_FILL_PARENT = 0,
  QNV5_FSCTL_COMPACT_DIRECTORY = 10,
  QNV5_FSCTL_CHECK_COMPACTDIR = 11,
} t_enu_fsctl;

typedef struct {
  t_file_table_entry* pFTE_Parent;
  t_file_table_entry* pFTE_Child;
} t_fsctl_fill_parent;

typedef struct {
  t_uint32 dwStartCluster;
  t_uint32 dwClusterCount;
} t_ioctl_fat_clean_nand;

typedef struct {
  t_uint32 dwStartSector;
  t_uint32 dwSectorCount;
} t_ioctl_hdir_release_fat;

// ---- The type's operation tables ----

struct t_volume_table_entry_s;
struct t_open_file_table_entry_s;
struct t_rescue_context_s;
struct t_rescue_info_s;
typedef t_file_table_entry FTE;

typedef struct {
  t_int32 (*pfUmount_f)(t_uint16 wVolId);
  t_int32 (*pfLookup)(FTE* pParent, FTE* pChild, t_uint32 dwFlag);
  t_int32 (*pfStatFs)(t_uint16 wVolId, t_statfs* pStat);
  t_int32 (*pfLogOk)(t_uint16 wVolId);
  t_int32 (*pfGetRescueInfo)(struct t_rescue_context_s* pContext, struct t_rescue_info_s* pInfo);
  t_int32 (*pfIOCtl)(t_int32 dwDevId, t_uint32 dwCommand, void* pBuff);
  t_int32 (*pfFSCtl)(struct t_volume_table_entry_s* pVol, t_uint32 dwCommand, void* pBuff);
} t_filesystem_volume_operations;

typedef struct {
  t_int32 (*pfOpen)(FTE* pFTE, t_uint32 dwType, t_uint32 dwFlag);
  t_int32 (*pfCreat)(FTE* pParent, FTE* pChild, t_uint32 dwMode);
  t_int32 (*pfClose)(FTE* pFTE);
  t_int32 (*pfRead)(FTE* pFTE, t_uint32 dwOffset, t_uint8* pBuff, t_uint32 dwCount);
  t_int32 (*pfWrite)(FTE* pFTE, t_uint32 dwOffset, const t_uint8* pBuff, t_uint32 dwCount);
  t_int32 (*pfRename)(FTE* pOldParent, FTE* pOld, FTE* pNewParent, FTE* pNew, const t_char* psName);
  t_int32 (*pfTruncate)(FTE* pParent, FTE* pFTE, t_uint32 dwSize);
  t_int32 (*pfUnlink)(FTE* pParent, FTE* pChild);
  t_int32 (*pfSync)(FTE* pFTE);
  t_int32 (*pfStat)(FTE* pFTE, t_stat* pStat, t_uint32 bSet);
  t_int32 (*pfAccess)(FTE* pFTE, t_uint32 dwMode);
  t_int32 (*pfLSeek)(FTE* pFTE, struct t_open_file_table_entry_s* pOFTE);
  t_int32 (*pfFastSeek)(FTE* pFTE, t_uint32 dwFlag, t_fast_seek_config* pConfig);
} t_filesystem_file_operations;

typedef struct {
  t_int32 (*pfReaddir)(FTE* pDir, t_uint32 dwOffset, t_dirent* pDirent);
  t_int32 (*pfMkdir)(FTE* pParent, FTE* pChild, t_uint32 dwMode);
  t_int32 (*pfRmdir)(FTE* pParent, FTE* pChild);
  t_int32 (*pfCleandir)(FTE* pDir);
  t_int32 (*pfReaddirUnlink)(FTE* pDir, t_uint32 dwOffset, t_dirent* pDirent, FTE* pChild);
  t_int32 (*pfReaddir_stat)(FTE* pDir, t_uint32 dwOffset, t_dirent* pDirent, t_stat* pStat);
} t_filesystem_dir_operations;

typedef struct {
  t_filesystem_volume_operations vOp;
  t_filesystem_file_operations fOp;
  t_filesystem_dir_operations dOp;
} t_filesystem_operation;

// ---- File-system type registration ----

typedef enum { enuFILESYSTEM_OCCUPIED = 1, enuFILESYSTEM_READ_ONLY = 2 } t_enu_filesystem;

typedef struct {
  t_char sFilesystemName[16];
  t_uint16 wCount;
  t_uint16 wDummy;
  t_uint32 dwFlag;
  t_int32 (*pfReadBootRecord)(struct t_volume_table_entry_s* pVol, t_uint32 dwFlags);
  t_int32 (*pfFormat)(t_int32 dwDevId, const char* psType, t_uint32 dwSectorsPerCluster);
  t_int32 (*pfFormatEx)(t_int32 dwDevId, const t_fmt_param* pParam);
  t_int32 (*pfChkdsk)(t_uint16 wVolId, t_uint32 dwFlags);
  t_int32 (*pfReadBootRecordInfo)(struct t_volume_table_entry_s* pVol);
} t_filesystem_table_entry;

// ---- Volume table ----

typedef enum {
  enuVOLUME_INITIALIZED = 0,
  enuVOLUME_MOUNTED = 0x02,
  enuVOLUME_READ_ONLY = 0x04,
  enuVOLUME_FAT_MIRROR = 0x08,
  enuVOLUME_NO_LOG = 0x10,
  enuVOLUME_IOCTL = 0x20,
} t_enu_volume;

typedef struct {
  t_uint16 wDevId;  // logical device of the volume
  t_uint16 wFilesystemIndex;
  t_uint32 dwBlockSize;
  t_uint32 dwBlockSizeBits;
  t_uint32 dwFlags;
  t_uint32 dwMaxFileSize;
  t_uint32 dwMagic;
  t_uint32 dwCount;
  t_list_head o_files;
  union {
    t_kfat_boot_record kbr;
  } u;
} t_boot_record;

typedef struct t_volume_table_entry_s {
  t_char sVolumeName[4];  // "/a/"
  t_boot_record stBootRecord;
  t_file_table_entry* pstRoot;
  t_uint32 dwRefCount;
  t_uint32 dwFlag;  // t_enu_volume bits
  t_uint16 wVolId;
  t_filesystem_operation fsOp;
  t_file_table_entry stLogFTE;
  t_kfat_log stLog;
  t_uint32 dwLogSectorCount;
  t_uint32 dwLogCurrentOffset;
  t_uint32 dwLogCurrentSector;
  t_uint32 dwLogCurrentTimestamp;
  void* pstHDir;  // the hidden area, absent on every volume of this system's layout
} t_volume_table_entry;

extern t_volume_table_entry stVolumeTable[QNV5_VOLUME_MAX];

// ---- The volume manager ----

#define QNV5_FILESYSTEM_MAX 1
#define QNV5_DRIVE_LETTERS 26

extern t_filesystem_table_entry stFilesystemTable[QNV5_FILESYSTEM_MAX];
// The volume index mounted under each letter a..z, or qnv5_volume_count when none is.
extern t_uint8 gbVolumeIndex[QNV5_DRIVE_LETTERS];

// Layers the file system's start-up has brought up (qnv5_init), one bit each.
enum {
  QNV5_INIT_STATUS_MEMORY = 0x001,
  QNV5_INIT_STATUS_SEMAPHORE = 0x002,
  QNV5_INIT_STATUS_SEMAPHORE_LOCK = 0x004,  // the start-up itself holds "TFIL"
  QNV5_INIT_STATUS_PDM_INIT = 0x008,
  QNV5_INIT_STATUS_DDM_INIT = 0x010,
  QNV5_INIT_STATUS_BCM_INIT = 0x020,
  QNV5_INIT_STATUS_FC_INIT = 0x040,
  QNV5_INIT_STATUS_VM_INIT = 0x080,
  QNV5_INIT_STATUS_KFAT_INIT = 0x100,
  QNV5_INIT_STATUS_FM_INIT = 0x200,
};
extern t_uint32 dwInitStatus;

// The answer of device control QNV5_IOCTL_QNV5_GET_INFO.
typedef struct {
  t_uint16 wNumVolumes;
  t_uint16 wVolumeMap;     // bit i: volume i is mounted
  t_uint16 wMaxFiles;      // free file-table entries
  t_uint16 wMaxOpenFiles;  // free descriptors
  t_uint16 wMaxOpenDirs;   // free directory handles
  t_uint16 wDummy;
} t_filesystem_info;

t_int32 qnv5_vm_init(void);
t_int32 qnv5_vm_reset(void);
t_int32 qnv5_vm_register_filesystem(const t_filesystem_table_entry* pEntry);
t_int32 qnv5_vm_unregister_filesystem(const t_char* psName);
// The volume mounted under the drive of a path ("/a/..."): -11 for a malformed drive, -15 when
// nothing is mounted there. Callers hold the lock or take it next.
t_int32 qnv5_vm_get_volume_id(const t_char* psPath);
t_int32 qnv5_vm_mount(const t_char* psDevice, const t_char* psVolume, const t_char* psFilesystem,
                      t_uint32 dwFlags);
t_int32 qnv5_vm_umount2(const t_char* psVolume, t_uint32 dwFlags);
t_int32 qnv5_vm_umount(const t_char* psVolume);
t_int32 qnv5_vm_statfs(const t_char* psVolume, t_statfs* pStat);
t_int32 qnv5_vm_chkdsk(const t_char* psDevice, const t_char* psFilesystem, t_uint32 dwFlags);
t_int32 qnv5_vm_format_ex(const t_char* psDevice, const t_char* psFilesystem, const t_fmt_param* pParam);
t_int32 qnv5_vm_format(const t_char* psDevice, const t_char* psFilesystem, const char* psFatType,
                       t_uint32 dwSectorsPerCluster);
t_int32 qnv5_vm_ioctl(const t_char* psDevice, t_uint32 dwCommand, void* pBuff);
t_int32 qnv5_vm_fsctl(const t_char* psVolume, t_uint32 dwCommand, void* pBuff);
t_int32 qnv5_vm_flush_caches(void);
t_int32 qnv5_vm_get_volume_info(const t_char* psVolume, t_volume_ex_info* pInfo);
t_int32 qnv5_vm_chcp(t_uint32 dwCodePage);

// The entry of a volume index, or null beyond the table.
t_volume_table_entry* qnv5_vm_get_volume_entry(t_uint32 dwVolId);
// The volume mounted (or being mounted) on a logical device, or null.
t_volume_table_entry* qnv5_vm_get_volume_of_device(t_int32 dwDevId);
// Puts an entry into its free state: zeros, its own index, no root, no device, no hidden area.
void qnv5_vm_free_volume_entry(t_volume_table_entry* pVol);
