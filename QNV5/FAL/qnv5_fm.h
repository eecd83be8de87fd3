// The file manager: the file table (one entry per file or directory in use, shared by every
// descriptor on it), the open-file table (one entry per descriptor), the path walk with its
// hashed directories, and the file and directory operations the API hands its calls to. It
// reaches the medium only through the operation tables the file-system type installed in
// each volume at mount.
//
// A slot of those tables that the type leaves empty answers for itself: the hooks (close,
// sync, seek, the log's closing record) then have nothing to do, and an operation whose work
// is the slot's own (create, write, truncate, delete, rename, make and remove directories,
// access checks, fast seek, setting a status) fails with -7.
//
// Every routine returns 0 or a count on success and a negative code of qnv5_types.h on
// failure, and runs under "TFIL" (taken here, or by the caller when a routine has a bLock
// argument and it is false).

#pragma once

#include "QNV5/FAL/qnv5_volume.h"

#define QNV5_FILE_MAX 32
#define QNV5_FILE_OPEN_MAX 48
#define QNV5_FILE_HASH_MAX 9

// Path limits.
#define QNV5_PATH_MAX 1024
#define QNV5_PATH_COMPONENT_MAX 255
#define QNV5_PATH_COMPONENTS 16
#define QNV5_PATH_BUFFER_CHARS 1028
#define QNV5_HASH_DIR_MAX 64

// Attributes the file manager gives the subdirectories of a hashed directory.
#define QNV5_HASH_SUBDIR_MODE 0x30

// ---- Open-file table ----

typedef enum {
  enuOFILE_FREE = 0x1,
  enuOFILE_VALID = 0x2,
  enuOFILE_FILE = 0x4,
  enuOFILE_DIR = 0x8,
  enuOFILE_EJECTED = 0x10,
  enuOFILE_DIRECTIO = 0x00100000,
  enuOFILE_NO_WRITE_UPDATE = 0x00400000,
  enuOFILE_NO_INIT_CLUSTER = 0x00800000,
  enuOFILE_LOCK_READ = 0x01000000,
  enuOFILE_LOCK_WRITE = 0x02000000,
  enuOFILE_NORMAL_UNLINK = 0x04000000,
  enuOFILE_MASK = 0x07D0001F,
} t_enu_ofile;

// The option bits an open passes on to the descriptor and its file entry unchanged.
#define QNV5_OPEN_OPTION_BITS \
  (O_QNV5_DIRECTIO | O_QNV5_NO_WRITE_UPDATE | O_QNV5_NO_INIT_CLUSTER | O_QNV5_NORMAL_UNLINK)

typedef struct t_open_file_table_entry_s {
  t_uint32 dwFileId;        // file-table index; the file-table size when free
  t_uint32 dwFlag;          // t_enu_ofile bits
  t_uint32 dwRwOffset;      // file position, or the next directory entry's offset
  t_uint32 dwOpenMode;      // open flags after adjustment: 0x1 write-only, 0x4 read-only, 0x2000 append
  t_uint32 dwIdx;
  t_uint32 dwCacheCluster;  // where this descriptor's last transfer ended (0, 0: nowhere)
  t_uint32 dwCacheOffset;
  t_int32 dwHashDirCnt;     // N of a hashed directory, else 0
  t_int32 dwHashIndex;      // 0 on the hashed directory, k + 1 inside its subdirectory k
  t_uint32 dwLockCount;     // advisory locks taken through this descriptor
  t_list_head stList;       // valid list or free list
} t_open_file_table_entry;

typedef t_open_file_table_entry OFTE;

extern t_file_table_entry stFileTable[QNV5_FILE_MAX];
extern t_open_file_table_entry stOpenFileTable[QNV5_FILE_OPEN_MAX];

// ---- File table, descriptors, advisory locks ----

t_int32 qnv5_fm_init(void);
t_int32 qnv5_fm_reset(void);
void qnv5_fm_free(FTE* pFTE);
FTE* qnv5_fm_get_file_table_entry(t_uint32 dwIndex);
// Finds the table entry of the object a probe describes; with enuFILE_GET it gains a
// reference, with enuFILE_NEW a missing one is made. Its index, -15, or -23 when full.
t_int32 qnv5_fm_find_file(FTE* pProbe, t_uint32 dwRequest);
t_int32 qnv5_fm_alloc_ofile(FTE* pProbe, t_uint32 dwOpenFlags);
t_int32 qnv5_fm_file_close(FTE* pFTE);
t_int32 qnv5_fm_ofile_close(t_int32 dwFd);
t_int32 _fm_get_FTE_from_OFTE(FTE** ppFTE, OFTE** ppOFTE, t_int32 dwFd);
t_int32 qnv5_fm_find_ofile(const FTE* pProbe);
t_int32 qnv5_fm_find_ofile_in(const FTE* pDir);
void qnv5_fm_get_free_count(t_uint32* pdwFreeFiles, t_uint32* pdwFreeDescriptors);
t_uint32 qnv5_fm_get_num_openfiles(void);
t_int32 qnv5_fm_invalidate_cluster_cache(t_uint32 dwFileIndex);
t_int32 qnv5_fm_file_clean_up(t_uint16 wVolId);
t_int32 qnv5_fm_dir_clean_up(t_uint16 wVolId, t_uint32 dwFlags);
t_int32 qnv5_fm_closeall(void);
t_int32 qnv5_fm_fcntl_flock(t_int32 dwFd, t_int32 dwCommand, struct flock* pLock);
t_int32 qnv5_get_start_cluster(t_int32 dwFd, t_uint32* pdwCluster);

// Frees a descriptor whose volume went away under it (the close of an ejected descriptor):
// it goes to the end of the free list.
void qnv5_fm_free_ejected(OFTE* pOFTE);
// Releases the advisory locks a descriptor holds on its file, as a close does.
void qnv5_fm_release_locks(FTE* pFTE, OFTE* pOFTE);
// The identity of the calling task as the advisory locks record it (0 outside a task).
t_uint32 qnv5_fm_task_id(void);

// ---- Scratch entries ----

// A file-table entry for one operation, from the working-buffer stack: cleared, marked as no
// table entry (enuFILE_FREE), its lists empty. Null when the stack is full.
FTE* qnv5_fm_get_probe(void);
// Gives a probe back, newest first. Sectors the type dirtied through it stay in the block
// cache for the device's next sync; only their link to the probe goes.
void qnv5_fm_put_probe(FTE* pProbe);
// Makes pDst a scratch copy of pSrc: the same object, but on none of pSrc's lists.
void qnv5_fm_copy_entry(FTE* pDst, const FTE* pSrc);
// Sets a probe up to be looked up by name inside a directory of volume wVolId.
void qnv5_fm_set_probe_name(FTE* pProbe, t_uint16 wVolId, const t_char* psName);

// ---- Paths and hashed directories ----

t_int32 qnv5_vm_resolve_name(const FTE* pStart, const t_char* psPath, t_char* psBuffer, t_char** ppList);
t_int32 qnv5_vm_trans_hashpath(t_char** ppList, t_int32* pdwCount, t_boolean* pbHashed, t_boolean bDir);
t_boolean _vm_isHashPath(const t_char* psName, const t_char** ppName, const t_char** ppDigits,
                         t_uint32* pdwNameLength, t_uint32* pdwDigitCount);
t_int32 qnv5_vm_get_chksum(const t_char* psName);
// N of a hashed name's digits, or 0 when they are no power of two from 1 to 64.
t_int32 qnv5_vm_hash_count(const t_char* psDigits, t_uint32 dwDigitCount);
// Walks all components but the last from the start (the volume's root when pStart is null)
// and leaves their parent in pParent: the final component count, or a negative code. On a
// failing component, pParent is the directory it was looked for in and its wDummy holds the
// component's index. pStartOFTE is the start's descriptor when it may be a hashed directory.
t_int32 _symlink_path_resolve(const FTE* pStart, const OFTE* pStartOFTE, t_volume_table_entry* pVol,
                              t_char* psBuffer, t_char** ppList, t_int32 dwCount, FTE* pParent,
                              t_boolean bCheckCluster, t_uint32 dwCluster);
// The subdirectory k of a hashed directory, found (and with bCreate made when missing) in
// pSub: 0, or the lookup's or the creation's code.
t_int32 qnv5_fm_hash_subdir(t_volume_table_entry* pVol, FTE* pHashDir, t_int32 k, FTE* pSub, t_boolean bCreate);
// The hashed directory a descriptor stands on, or inside one of whose subdirectories it stands.
t_int32 qnv5_fm_hash_dir_of(t_volume_table_entry* pVol, const FTE* pFTE, const OFTE* pOFTE, FTE* pOut);
t_int32 qnv5_vm_path_resolve(const FTE* pStart, t_volume_table_entry* pVol, t_char** ppList,
                             t_int32 dwCount, FTE* pParent);

// ---- File operations ----

t_int32 qnv5_fm_open(t_DIR* pDir, const t_char* psPath, t_uint32 dwFlags, t_uint32 dwMode, t_boolean bLock);
t_int32 qnv5_fm_creat(t_DIR* pDir, const t_char* psPath, t_uint32 dwMode, t_boolean bLock);
t_int32 _qnv5_fm_creat(t_volume_table_entry* pVol, FTE* pParent, FTE* pChild, t_uint32 dwMode);
t_int32 qnv5_fm_read_write(t_int32 dwFd, t_uint8* pBuff, t_uint32 dwCount, t_boolean bRead, t_boolean bLock);
t_int32 qnv5_fm_close(t_int32 dwFd, t_boolean bLock);
t_int32 qnv5_fm_lseek(t_int32 dwFd, off_t dwOffset, t_int32 dwOrigin, t_uint32* pdwNewPos, t_boolean bLock);
t_int64 qnv5_fm_ftell(t_int32 dwFd);
t_int32 qnv5_fm_feof(t_int32 dwFd);
t_int32 qnv5_fm_fsync(t_int32 dwFd, t_boolean bLock);
t_int32 qnv5_fm_sync(const t_char* psDevice, t_boolean bLock);
t_int32 qnv5_fm_truncate(t_DIR* pDir, const t_char* psPath, off_t dwSize);
t_int32 qnv5_fm_ftruncate(t_int32 dwFd, off_t dwSize);
t_int32 qnv5_fm_unlink(t_DIR* pDir, const t_char* psPath);
t_int32 qnv5_fm_rename(t_DIR* pDir1, const t_char* psOld, t_DIR* pDir2, const t_char* psNew);
t_int32 qnv5_fm_stat(t_DIR* pDir, const t_char* psPath, t_stat* pStat, t_boolean bSet);
t_int32 qnv5_fm_fstat(t_int32 dwFd, t_stat* pStat, t_boolean bSet);
t_int32 qnv5_fm_access(t_DIR* pDir, const t_char* psPath, t_uint32 dwMode);
t_int32 qnv5_fm_fast_seek(t_int32 dwFd, t_uint32 dwFlag, t_fast_seek_config* pConfig);

// ---- Directory operations ----

t_int32 qnv5_fm_opendir(t_DIR* pDir, const t_char* psPath);
t_int32 qnv5_fm_closedir(t_int32 dwFd);
t_int32 qnv5_fm_readdir(t_DIR* pDir);
t_int32 qnv5_fm_readdir_stat(t_DIR* pDir, t_stat* pStat);
t_int32 qnv5_fm_readdir_unlink(t_DIR* pDir, t_uint32 dwProtectMask);
t_int32 qnv5_fm_cleandir(t_DIR* pDir);
t_int32 qnv5_fm_rewinddir(t_DIR* pDir);
t_int32 qnv5_fm_mkdir(t_DIR* pDir, const t_char* psPath, t_uint32 dwMode);
t_int32 qnv5_fm_rmdir(t_DIR* pDir, const t_char* psPath);
t_int32 qnv5_fm_compactdir(const t_char* psPath);
t_int32 qnv5_fm_check_compactdir(const t_char* psPath);
