// The file system's public interface: its types and error codes (qnv5_types.h), the constants
// and records of its POSIX-like calls, and the calls. Paths and names are UCS-2 (t_char).
//
// The host's C library defines some of the same names differently (open flags, the stat time
// fields); its headers are taken in first and the file system's meanings replace them, so the
// order in which a source file includes headers does not change what it gets.

#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include "QNV5/API/qnv5_types.h"

// ---- Open flags, seek origins, access modes, record locks ----

#undef O_RDONLY
#undef O_WRONLY
#undef O_RDWR
#undef O_CREAT
#undef O_EXCL
#undef O_TRUNC
#undef O_APPEND
#define O_RDONLY 0x0000
#define O_WRONLY 0x0001
#define O_RDWR 0x0002
#define O_CREAT 0x0100
#define O_EXCL 0x0200
#define O_TRUNC 0x1000
#define O_APPEND 0x2000
#define O_QNV5_DIRECTIO 0x00100000
#define O_QNV5_LOG 0x00200000
#define O_QNV5_NO_WRITE_UPDATE 0x00400000
#define O_QNV5_NO_INIT_CLUSTER 0x00800000
#define O_QNV5_NORMAL_UNLINK 0x04000000
#define QNV5_RDONLY 0x04

#undef SEEK_SET
#undef SEEK_CUR
#undef SEEK_END
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2

#undef F_OK
#undef X_OK
#undef W_OK
#undef R_OK
#define F_OK 0
#define X_OK 1
#define W_OK 2
#define R_OK 4

#undef F_SETLK
#undef F_GETLK
#undef F_RDLCK
#undef F_WRLCK
#undef F_UNLCK
#define F_SETLK 16
#define F_GETLK 32
#define F_RDLCK 1
#define F_WRLCK 2
#define F_UNLCK 4

// ---- Mount flags ----

enum {
  QNV5_MOUNT_RDONLY = 0x0001,
  QNV5_MOUNT_FORCE = 0x0002,
  QNV5_MOUNT_NOLOCK = 0x0004,
  QNV5_MOUNT_FAT_MIRROR = 0x0008,
  QNV5_MOUNT_LOG_INIT = 0x0010,
  QNV5_MOUNT_NO_LOG = 0x0020,
  QNV5_MOUNT_IOCTL = 0x0040,
  QNV5_MOUNT_HDIR = 0x0100,
  QNV5_MOUNT_HDIR_CREATE = 0x0200,
  QNV5_MOUNT_HDIR_SHOW = 0x0400,
  QNV5_MOUNT_MASK = 0x077B,
};

// ---- Check disk, fast seek, format ----

enum { enuCHKDSK_REPAIR = 1, enuCHKDSK_SHOW = 2, enuCHKDSK_REPAIR_INTERACTIVE = 4 };

typedef enum {
  QNV5_FAST_SEEK_SET = 1,
  QNV5_FAST_SEEK_RELEASE = 2,
  QNV5_FAST_SEEK_SET_INTERVAL = 4,
  QNV5_FAST_SEEK_GET_MEM_SIZE = 8,
  QNV5_FAST_SEEK_GET_INFO = 16,
  QNV5_FAST_SEEK_MASK = 0x1F,
  QNV5_FAST_SEEK_RESET = 0x10000000,
} t_fast_seek_flag;

// What a rescue backup saves and a restore writes back: the areas of a FAT volume, the
// partition table in front of it, and the request to keep every area in the rescue file.
typedef enum {
  enuRESCUE_KFAT_BPB = 0x10,
  enuRESCUE_KFAT_FAT = 0x20,
  enuRESCUE_KFAT_ROOTDIR = 0x40,
  enuRESCUE_KFAT_SUBDIRS = 0x80,
  enuRESCUE_KFAT_DEFAULT = 0x70,
  enuRESCUE_FILESYSTEM = 0x70,
  enuRESCUE_MBR = 0x10000000,
  enuRESCUE_EOR = 0x20000000,        // the end record of a rescue file
  enuRESCUE_EMBED_ALL = 0x40000000,  // the first FAT goes into the file too, not only its copy in FAT 2
} t_enu_rescue_type;

typedef enum {
  enuFORMAT_RECOVERY_OFF = 0,
  enuFORMAT_SCAN_SKIP = 1,
  enuFORMAT_SCAN_WRITE = 2,
  enuFORMAT_SCAN_READONLY = 4,
  enuFORMAT_RECOVERY_ON = 16,
} t_fmt_method;

// ---- Files and directories ----

// The host's <sys/stat.h> turns these names into fields of its own timespec members.
#undef st_atime
#undef st_mtime
#undef st_ctime

typedef struct {
  t_uint32 st_mode;   // FAT attribute bits: 0x01 read-only ... 0x10 directory, 0x20 archive
  t_uint32 st_ino;    // first cluster, 0 for an empty file
  t_int16 st_dev;     // logical-device index of the volume
  t_int16 st_dummy;
  t_uint32 st_size;
  t_uint32 st_atime;  // packed FAT date-time words: date << 16 | time
  t_uint32 st_mtime;
  t_uint32 st_ctime;
} t_stat;

typedef struct {
  t_uint32 f_type;       // 0x12, 0x16 or 0x32
  t_uint32 f_bsize;      // cluster size in bytes
  t_uint32 f_bsizebits;
  t_uint32 f_blocks;
  t_uint32 f_bfree;
  t_uint32 f_bavail;
  t_uint32 f_files;
  t_uint32 f_ffree;
  t_int32 f_fsid;        // 0x46415446
  t_uint32 f_maxfilesize;
  t_int16 f_namelen;     // 255
  t_uint8 f_dummy[2];
  t_uint32 f_blocks_hidden;
  t_uint32 f_bused_hidden;
} t_statfs;

#define QNV5_MAX_NAME_LENGTH 258

typedef struct {
  t_char d_name[QNV5_MAX_NAME_LENGTH + 1];
} t_dirent;

typedef struct {
  t_int32 fd;  // -1 while the handle is free
  t_dirent dent;
} t_DIR;

typedef struct {
  t_boolean bFormatted;
  t_boolean bMounted;
  t_char sVolLab[12];
  t_char sFileSysType[9];
  t_uint8 bDummy;
} t_volume_ex_info;

typedef struct {
  const char* psFilesystem;  // "FAT12", "FAT16" or "FAT32"
  const char* pLabel;
  t_uint32 dwSectorsPerCluster;
  t_uint32 dwFormatFlag;     // t_fmt_method bits
  t_uint8* pScanningBuffer;
  t_uint32 dwBufferSize;
  void* pvAdditionalInfo;
} t_fmt_param;

typedef struct {
  t_uint32* pBuff;
  t_uint32 dwBufSize;
  t_uint32 dwInterval;
} t_fast_seek_config;

// ---- Calls: devices, partitions, code pages, error number ----
//
// Every call fails with -1 (the error number says why) unless the file system is up and its
// start-up code page is loaded; qnv5_pdev_reg and qnv5_unicode_init_code_page need only the
// file system up, since start-up calls them before any code page exists. qnv5_get_errno,
// qnv5_set_errno and qnv5_version work at any time.

t_int32 qnv5_pdev_reg(const t_physical_device_op* pOp, t_boolean bInit, t_boolean bOpen);
t_int32 qnv5_pdev_unreg(const t_char* psDevice, t_boolean bClose, t_boolean bForce);
t_int32 qnv5_fdisk_new(const t_char* psDevice, const t_pinfo* pPI);
t_int32 qnv5_fdisk_delete(const t_char* psDevice, t_int32 dwPN);
t_int32 qnv5_fdisk_pinfo(const t_char* psDevice, t_pinfo* pPI, t_int32* pdwCount, t_uint32 dwFlag);
t_int32 qnv5_get_partition_info(const t_char* psDevice, t_pinfo* pPI);
t_int32 qnv5_unicode_init_code_page(const t_char* psDevice);
const char* qnv5_version(t_uint32* pdwVersion, t_uint32* pdwFlashLayerVersion);
t_int32 qnv5_get_errno(void);
t_int32 qnv5_set_errno(t_int32 dwCode);

// ---- Calls: start-up, volumes ----

// Starts the file system: 0, or the negative code itself (not -1).
t_int32 qnv5_init(void);
// Stops it: 0, or the bitwise OR of the codes of the steps that failed.
t_int32 qnv5_terminate(void);
// The fifth argument is accepted and never read.
t_int32 qnv5_mount(const t_char* psDevice, const t_char* psVolume, const t_char* psFilesystem, t_uint32 dwFlag,
                   void* pData);
t_int32 qnv5_umount(const t_char* psVolume);
t_int32 qnv5_umount2(const t_char* psVolume, t_uint32 dwFlag);
t_int32 qnv5_statfs(const t_char* psVolume, t_statfs* pStat);
t_int32 qnv5_chkdsk(const t_char* psDevice, const t_char* psFilesystem, t_uint32 dwFlag);
// psFatType: u"FAT12", u"FAT16" or u"FAT32".
t_int32 qnv5_format(const t_char* psDevice, const t_char* psFilesystem, const t_char* psFatType,
                    t_uint32 dwSectorsPerCluster);
t_int32 qnv5_format_ex(const t_char* psDevice, const t_char* psFilesystem, const t_fmt_param* pParam);
t_int32 qnv5_get_volume_info(const t_char* psVolume, t_volume_ex_info* pInfo);
t_int32 qnv5_ioctl(const t_char* psDevice, t_uint32 dwCommand, void* pBuff);
t_int32 qnv5_fsctl(const t_char* psVolume, t_uint32 dwCommand, void* pBuff);
// Writes the cached data of a mounted partition ("/dev/mmc0").
t_int32 qnv5_sync(const t_char* psDevice);
// Marks every descriptor of a volume ejected.
t_int32 qnv5_file_clean_up(t_uint16 wVolId);
t_int32 qnv5_closeall(void);
t_int32 qnv5_chcp(t_uint32 dwCodePage);
// Saves the system areas of the volume mounted at psVolume ("/b/") into a rescue file, or
// writes them from a rescue file back onto a physical device ("/dev/sd") none of whose volumes
// is mounted. dwTypes: t_enu_rescue_type bits; the buffer (at least 512 bytes) carries the
// sectors.
t_int32 qnv5_backup(const t_char* psVolume, const t_char* psRescueFile, t_uint32 dwTypes, t_uint8* pBuff,
                    t_uint32 dwBufSize);
t_int32 qnv5_restore(const t_char* psDevice, const t_char* psRescueFile, t_uint32 dwTypes, t_uint8* pBuff,
                     t_uint32 dwBufSize);

// ---- Calls: files ----
//
// Descriptors are 0 to 47. Byte counts are signed 32-bit; offsets and sizes off_t. The lock
// record of qnv5_fcntl is the C library's struct flock (l_type, l_whence, l_pid) with the
// file system's values of F_RDLCK, F_WRLCK and F_UNLCK.

t_int32 qnv5_open(const t_char* psPath, t_uint32 dwFlags, ...);
t_int32 qnv5_creat(const t_char* psPath, t_uint32 dwMode);
t_int32 qnv5_read(t_int32 dwFd, void* pBuff, t_uint32 dwCount);
t_int32 qnv5_write(t_int32 dwFd, const void* pBuff, t_uint32 dwCount);
t_int32 qnv5_close(t_int32 dwFd);
off_t qnv5_lseek(t_int32 dwFd, off_t dwOffset, t_int32 dwOrigin);
t_int64 qnv5_ftell(t_int32 dwFd);
t_int32 qnv5_feof(t_int32 dwFd);
t_int32 qnv5_fsync(t_int32 dwFd);
t_int32 qnv5_truncate(const t_char* psPath, off_t dwSize);
t_int32 qnv5_ftruncate(t_int32 dwFd, off_t dwSize);
t_int32 qnv5_unlink(const t_char* psPath);
t_int32 qnv5_rename(const t_char* psOld, const t_char* psNew);
t_int32 qnv5_stat(const t_char* psPath, t_stat* pStat);
t_int32 qnv5_stat_set(const t_char* psPath, t_stat* pStat);
t_int32 qnv5_fstat(t_int32 dwFd, t_stat* pStat);
t_int32 qnv5_fstat_set(t_int32 dwFd, t_stat* pStat);
t_int32 qnv5_access(const t_char* psPath, t_uint32 dwMode);
t_int32 qnv5_fcntl(t_int32 dwFd, t_int32 dwCommand, struct flock* pLock);
t_int32 qnv5_fast_seek(t_int32 dwFd, t_uint32 dwFlag, t_fast_seek_config* pConfig);
// A symbolic link at psLink to the file or folder psTarget on the same drive; open, opendir,
// stat, access and truncate go through it, unlink and rename act on the link itself.
t_int32 qnv5_symlink(const t_char* psTarget, const t_char* psLink);
// The status of the link itself; -6 for anything that is not a link.
t_int32 qnv5_lstat(const t_char* psPath, t_stat* pStat);

// ---- Calls: directories ----

t_DIR* qnv5_opendir(const t_char* psPath);
t_int32 qnv5_closedir(t_DIR* pDir);
// The next entry (the handle's own dent), or null at the end (error -15).
t_dirent* qnv5_readdir(t_DIR* pDir);
t_dirent* qnv5_readdir_stat(t_DIR* pDir, t_stat* pStat);
// Reads the next entry and deletes it unless it is open (-10) or carries an attribute of
// dwProtectMask (-16); both are still returned. The internal result goes to *pdwResult.
t_dirent* qnv5_readdir_unlink(t_DIR* pDir, t_uint32 dwProtectMask, t_int32* pdwResult);
t_int32 qnv5_cleandir(t_DIR* pDir);
t_int32 qnv5_rewinddir(t_DIR* pDir);
t_int32 qnv5_mkdir(const t_char* psPath, t_uint32 dwMode);
t_int32 qnv5_rmdir(const t_char* psPath);

// Relative forms: the path is taken from the open directory pDir; a null pDir makes them the
// absolute forms above.
t_DIR* qnv5_opendir_ex(t_DIR* pDir, const t_char* psPath);
t_int32 qnv5_mkdir_ex(t_DIR* pDir, const t_char* psPath, t_uint32 dwMode);
t_int32 qnv5_rmdir_ex(t_DIR* pDir, const t_char* psPath);
t_int32 qnv5_open_ex(t_DIR* pDir, const t_char* psPath, t_uint32 dwFlags, ...);
t_int32 qnv5_creat_ex(t_DIR* pDir, const t_char* psPath, t_uint32 dwMode);
t_int32 qnv5_rename_ex(t_DIR* pOldDir, const t_char* psOld, t_DIR* pNewDir, const t_char* psNew);
t_int32 qnv5_truncate_ex(t_DIR* pDir, const t_char* psPath, off_t dwSize);
t_int32 qnv5_unlink_ex(t_DIR* pDir, const t_char* psPath);
t_int32 qnv5_stat_ex(t_DIR* pDir, const t_char* psPath, t_stat* pStat);
t_int32 qnv5_stat_set_ex(t_DIR* pDir, const t_char* psPath, t_stat* pStat);
t_int32 qnv5_access_ex(t_DIR* pDir, const t_char* psPath, t_uint32 dwMode);
