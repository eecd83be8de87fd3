// The file system's scalar types, error codes and the records its layers pass to one another:
// partitions, storage devices and their controls. Nothing here clashes with the host's C
// library, so drivers and tools that reach the file system's devices can include it; the
// callers of the file system include qnv5.h, which adds the POSIX-like part of the interface.

#pragma once

#include <cstdint>

#include <sys/types.h>

#include "base/types.h"

// ---- Scalar types ----

typedef int32_t t_int32;
typedef uint32_t t_uint32;
typedef int16_t t_int16;
typedef uint16_t t_uint16;
typedef int8_t t_int8;
typedef uint8_t t_uint8;
typedef int64_t t_int64;
typedef uint64_t t_uint64;
typedef char16_t t_wchar_t;  // t_char (16-bit UCS-2) comes from base/types.h
typedef uint32_t t_boolean;

// off_t is the file system's signed 64-bit offset; the host's own is the same type.
static_assert(sizeof(off_t) == 8, "file offsets are signed 64-bit");

#ifndef QNV5_TRUE
#define QNV5_TRUE 1
#define QNV5_FALSE 0
#endif

// ---- Error codes: every layer returns 0 (or a count) or one of these ----

enum {
  QNV5_OK = 0,
  QNV5_EERROR = -1,
  QNV5_ENOMEDIA = -2,
  QNV5_EMEDIAFAIL = -3,
  QNV5_ENOMEM = -4,
  QNV5_EIO = -5,
  QNV5_EINVALID = -6,
  QNV5_ENOSUPPORT = -7,
  QNV5_EPANIC = -8,
  QNV5_ENODEV = -9,
  QNV5_EBUSY = -10,
  QNV5_EINVALIDPATH = -11,
  QNV5_EBADF = -12,
  QNV5_EFAULT = -13,
  QNV5_EEXIST = -14,
  QNV5_ENOENT = -15,
  QNV5_EACCESS = -16,
  QNV5_EINVAL = -17,
  QNV5_ENAMETOOLONG = -18,
  QNV5_EISDIR = -19,
  QNV5_EISFILE = -20,
  QNV5_EEJECT = -21,
  QNV5_ENOTDIR = -22,
  QNV5_ENFILE = -23,
  QNV5_EROFS = -24,
  QNV5_ENOTEMPTY = -25,
  QNV5_EXDEV = -26,
  QNV5_ENOSPC = -27,
  QNV5_ELOGDIR = -28,
  QNV5_ELOG_CREAT = -29,
  QNV5_ELOG_RECOVERY = -30,
  QNV5_ETOOLONG = -31,
  QNV5_EFAT = -32,
  QNV5_EIO_SOFT = -33,
  QNV5_EPDEV_INIT = -34,
  QNV5_EPDEV_OPEN = -35,
  QNV5_EINIT_ALREADY = -36,
  QNV5_EINIT = -37,
  QNV5_EINTR = -38,
  QNV5_EEOC = -0x01000001,       // end of a cluster chain; never leaves the FAT core
  QNV5_ECACHE = -0x01000002,
  QNV5_EFCACHE = -0x02000000,
  QNV5_EFCACHE_SET = -0x02000001,
  QNV5_EPROG = -0x0F000000,
};

// ---- Partition queries ----

enum {
  QNV5_PINFO_GET_ALL = 0x01,
  QNV5_PINFO_GET_ONE = 0x02,
  QNV5_PINFO_GET_COUNT = 0x04,
  QNV5_PINFO_GET_LDEV = 0x08,
  QNV5_PINFO_LOCK = 0x10,
};

// ---- Device control commands ----

typedef enum {
  QNV5_IOCTL_QNV5_GET_INFO = 1,
  QNV5_IOCTL_FLUSH_CACHE = 2,
  QNV5_IOCTL_PDEV_INIT = 0x10,
  QNV5_IOCTL_PDEV_OPEN = 0x20,
  QNV5_IOCTL_PDEV_CLOSE = 0x40,
  QNV5_IOCTL_PDEV_STAT = 0x80,
  QNV5_IOCTL_PDEV_READ_SECTOR = 0x100,
  QNV5_IOCTL_PDEV_WRITE_SECTOR = 0x200,
  QNV5_IOCTL_PDEV_ERASE_SECTOR = 0x400,
  QNV5_IOCTL_SET_RECOVERY_MODE = 0x800,
  QNV5_IOCTL_GET_LASTERROR = 0x1000,
  QNV5_IOCTL_LDEV_READ_SECTOR = 0x2000,
  QNV5_IOCTL_LDEV_WRITE_SECTOR = 0x4000,
  QNV5_IOCTL_LDEV_ERASE_SECTOR = 0x8000,
  QNV5_IOCTL_LDEV_STAT = 0x10000,
  QNV5_IOCTL_FAT_CLEAN_NAND = 0x20000,
  QNV5_IOCTL_HDIR_RELEASE_FAT = 0x40000,
  // Reads sectors of the code-page area that the flash keeps behind the file-system device's
  // last sector; no other sector is reachable through it (t_physical_device_ioctl, sector
  // numbers of the physical device).
  QNV5_IOCTL_PDEV_READ_CODEPAGE = 0x80000,
} t_enu_ioctl;

enum {
  QNV5_IOCTL_PDEV_MASK = 0x7F0,
  QNV5_IOCTL_LDEV_MASK = 0x1E000,
};

// ---- Partitions ----

// One partition as the partition manager reports it; sectors are absolute LBAs of the
// physical device.
typedef struct {
  t_int32 dwPN;  // partition number
  t_uint8 bBootDescriptor;
  t_uint8 bStartHead;
  t_uint8 bEndHead;
  t_uint8 bStartSector;
  t_uint8 bEndSector;
  t_uint8 bPartitionType;
  t_uint8 bDummy[2];
  t_uint16 wStartCylinder;
  t_uint16 wEndCylinder;
  t_uint32 dwStartSector;
  t_uint32 dwEndSector;
  t_uint32 dwNumSectors;
  t_uint32 dwPageSizeInSector;
} t_pinfo;
static_assert(sizeof(t_pinfo) == 32);

// ---- Storage devices ----

// Flag bits of a physical device (dwFlag of t_physical_device_info).
typedef enum {
  QNV5_PDEV_NO_INFO = 0,
  QNV5_PDEV_RDONLY = 0x1,
  QNV5_PDEV_INTERNAL = 0x2,
  QNV5_PDEV_SEMI_INTERNAL = 0x4,
  QNV5_PDEV_REMOVABLE = 0x8,
  QNV5_PDEV_SEMI_REMOVABLE = 0x10,
  QNV5_PDEV_ERASE = 0x20,
  QNV5_PDEV_IO_RETRY = 0x40,
  QNV5_PDEV_STATE_INIT = 0x100,
  QNV5_PDEV_STATE_OPEN = 0x200,
  QNV5_PDEV_MEDIA_HDD = 0x1000,
  QNV5_PDEV_MEDIA_MMC = 0x2000,
  QNV5_PDEV_MEDIA_SMMC = 0x4000,
  QNV5_PDEV_MEDIA_SD = 0x8000,
  QNV5_PDEV_MEDIA_CF = 0x10000,
  QNV5_PDEV_MEDIA_NAND = 0x20000,
  QNV5_PDEV_MEDIA_UNKONWN = 0x40000,
} t_qnv5_pdev_enu;

#define QNV5_DEVICE_NAME_LENGTH 20

typedef struct {
  t_uint32 dwSectorSize;        // a power of two
  t_uint32 dwSectorSizeBits;
  t_uint32 dwSectorsPerHead;
  t_uint16 wHeadsPerCylinder;
  t_uint16 wNumCylinder;
  t_uint32 dwSectorCount;
  t_uint32 dwStartSector;       // first sector partitions may use
  t_uint32 dwEndSector;         // dwSectorCount - 1
  t_uint32 dwPageSizeInSector;  // write unit; must be 1
  t_char szDeviceName[QNV5_DEVICE_NAME_LENGTH];  // "/dev/..." without a trailing digit
  t_uint32 dwFlag;              // t_qnv5_pdev_enu bits
} t_physical_device_info;
static_assert(sizeof(t_physical_device_info) == 76);

// The operations a device's glue supplies. Every one returns a negative code on failure;
// reads and writes return the number of sectors moved. pUser comes back unchanged.
typedef struct t_physical_device_op_s {
  t_int32 (*pfInit)(void* pUser);
  t_int32 (*pfOpen)(void* pUser);
  t_int32 (*pfClose)(void* pUser);
  t_int32 (*pfReadStatus)(t_physical_device_info* pInfo, void* pUser);
  t_int32 (*pfReadSector)(t_uint32 dwSector, t_uint8* pBuff, t_uint32 dwCount, void* pUser);
  t_int32 (*pfWriteSector)(t_uint32 dwSector, const t_uint8* pBuff, t_uint32 dwCount,
                           void* pUser);
  t_int32 (*pfEraseSector)(t_uint32 dwSector, t_uint32 dwCount, void* pUser);
  t_int32 (*pfIoctl)(t_uint32 dwCommand, void* pBuff, void* pUser);
  // Optional: a partition's range in place of the partition table.
  t_int32 (*pfGetPartition)(t_int32 dwPN, struct t_physical_device_op_s* pOp, t_pinfo* pInfo,
                            void* pUser);
  void* pUser;
} t_physical_device_op;

// Argument of the sector commands of the device controls.
typedef struct {
  t_uint32 dwSectorNo;
  t_uint8* pBuff;
  t_uint32 dwCount;
} t_physical_device_ioctl;
typedef t_physical_device_ioctl t_logical_device_ioctl;

typedef struct {
  t_uint32 dwStartSector;  // absolute sectors of the physical device
  t_uint32 dwEndSector;
  t_uint32 dwSectorCount;
  t_uint32 dwPageSizeInSector;
} t_logical_device_info;

