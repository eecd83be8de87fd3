// The block cache: recently used sectors of the logical devices (directories, file data, the
// metadata log) for the FAT core. Reads fetch 8 aligned sectors at once, small writes stay in
// the cache until a sync, large transfers bypass it, and get/put lets the FAT core edit one
// sector in place. Each file-table entry keeps the list of the sectors it dirtied, so that a
// file's sync writes only its own data. The FAT area is cached by the FAT cache instead: this
// cache never writes a sector at or below a volume's last FAT sector.
//
// Sector numbers are 512-byte sectors relative to the logical device (the partition). Calls
// return a sector count or 0 on success and a negative code on failure; there is no lock of
// its own, every caller holds "TFIL".

#pragma once

#include "QNV5/FAL/qnv5_volume.h"

typedef enum {
  enuBCACHE_FREE = 0x1,
  enuBCACHE_LOCKED = 0x2,
  enuBCACHE_VALID = 0x4,
  enuBCACHE_DIRTY = 0x8,
  enuBCACHE_NOCACHE = 0x10,
  enuBCACHE_FLUSH = 0x20,
  enuBCACHE_NOMOVE = 0x80,
  enuBCACHE_NOWRITE = 0x100,
  enuBCACHE_READ = 0x200,
  enuBCACHE_DIRECTIO = 0x400,
  enuBCACHE_BACK = 0x800,
  enuBCACHE_LOG = 0x1000,
  enuBCACHE_NOREADAHEAD = 0x2000,
  enuBCACHE_SYNC = 0x4000,
  enuBCACHE_RESET_FILE_INFO = 0x8000,
} t_bcache_flag;

#define QNV5_BCACHE_INVALID_DEVICE 0x11FF
#define QNV5_BCACHE_PAGES_MAX 128
#define QNV5_BCACHE_READ_AHEAD_MAX 8

struct t_bcache_page_s;

typedef struct {
  t_uint32 dwFlag;
  t_uint8* pBuff;
  struct t_bcache_page_s* pParent;
  t_list_head stListFTE;  // in the dirty list of the file that dirtied it; self-linked otherwise
} t_bcache_entry;

typedef struct t_bcache_page_s {
  t_list_head stListLRU;    // valid list or free list
  t_list_head stLocalLRU;   // hash bucket
  t_list_head stListDirty;  // dirty-page list; self-linked when not on it
  t_uint16 wDevId;
  t_uint16 wRefCount;       // readers that pinned it
  t_uint32 dwStartSector;
  t_uint32 dwFlag;
  t_bcache_entry stCacheEntry;
} t_bcache_page;

t_int32 qnv5_bcm_init(void);
void qnv5_bcm_reset(void);

t_int32 qnv5_bcm_read_sector(t_uint16 wDevId, t_uint32 dwSectorNo, t_uint32 dwSectorCount,
                             t_uint8* pBuf, t_uint32 dwFlag);
t_int32 qnv5_bcm_write_sector(t_uint16 wDevId, t_uint32 dwSectorNo, t_uint32 dwSectorCount,
                              const t_uint8* pBuf, t_uint32 dwFlag, t_file_table_entry* pFTE);
t_int32 qnv5_bcm_erase_sector(t_uint16 wDevId, t_uint32 dwSectorNo, t_uint32 dwSectorCount);

// In-place editing: the entry stays valid until the caller's next call that may take a page.
// A null entry's reason is qnv5_bcm_get_error(): QNV5_EIO_SOFT when the device's read failed
// in a way that may pass when tried again (a data error on the card), else the code.
t_bcache_entry* qnv5_bcm_get_sector(t_uint16 wDevId, t_uint32 dwSectorNo, t_uint32 dwFlag);
t_int32 qnv5_bcm_get_error(void);
t_int32 qnv5_bcm_put_sector(t_bcache_entry* pEntry, t_uint32 dwFlag, t_file_table_entry* pFTE);
t_int32 qnv5_bcm_set_dirty(t_bcache_entry* pEntry, t_file_table_entry* pFTE);
t_int32 qnv5_bcm_set_clear(t_bcache_entry* pEntry, t_boolean bUpdatePageFlag);

t_int32 qnv5_bcm_sync_dev(t_uint16 wDevId, t_uint32 dwFlag);
t_int32 qnv5_bcm_sync_file(t_file_table_entry* pFTE, t_uint32 dwFlag);

// For tests and diagnostics: how many pages hold a sector, and how many of them are dirty.
t_uint32 qnv5_bcm_valid_count(void);
t_uint32 qnv5_bcm_dirty_count(void);
