// The FAT cache: sectors of the file allocation tables, for the FAT core's table access (and
// later the metadata-log replay, the hidden area and check disk). At most one FAT sector is
// dirty at a time: making another one dirty first writes the one that was, so a crash loses at
// most one sector's changes and a chain update that stays inside one sector costs one write.
// Only the FAT area of a volume is ever written from here.
//
// Sector numbers are 512-byte sectors of the logical device. No lock of its own: every caller
// holds "TFIL".

#pragma once

#include "QNV5/FAL/qnv5_volume.h"

#define QNV5_FCACHE_PAGES_MAX 32

struct t_fcache_page_s;

typedef struct {
  t_list_head stLocalLRU;  // hash bucket
  t_uint8* pBuff;
  struct t_fcache_page_s* pParent;
} t_fcache_entry;

typedef struct t_fcache_page_s {
  t_list_head stListLRU;  // valid list or free list
  t_uint16 wDevId;
  t_uint16 wSecondChance;
  t_uint32 dwSectorNo;
  t_uint32 dwPageSize;  // sectors held: 1
  t_fcache_entry stCachedSectors;
} t_fcache_page;

typedef enum {
  enuFCACHE_STATE_SYNC = 0x20000,     // write-back, one dirty page
  enuFCACHE_STATE_THROUGH = 0x40000,  // every change written at once
} t_fcache_state_enum;

// Flags of qnv5_fcm_sync_dev.
typedef enum {
  enuFCACHE_SYNC = 1,     // write the dirty page
  enuFCACHE_DISCARD = 2,  // write it and drop every page of the device
  enuFCACHE_NOWRITE = 4,  // do not write
} t_fcache_sync_flag;

t_int32 qnv5_fat_cache_init(void);
void qnv5_fat_cache_reset(void);

// The cached FAT sector, read when needed; null when it cannot be had (the error number says
// why: -5 for a failed read, or the error of writing the dirty page it had to evict).
t_fcache_entry* qnv5_fcm_get_sector(t_uint16 wDevId, t_uint32 dwSectorNo);
t_int32 qnv5_fcm_set_dirty(t_fcache_entry* pEntry);
t_int32 qnv5_fcm_sync_dev(t_uint16 wDevId, t_uint32 dwFlag);
// Writes the dirty page and switches the state; the previous state, or the write's error (the
// state is then unchanged).
t_int32 qnv5_fcm_set_state(t_uint32 dwState);
t_uint32 qnv5_fcm_get_state(void);
t_int32 qnv5_fcm_is_free_sector(t_volume_table_entry* pVol, t_uint32 dwSectorNo);

// For tests and diagnostics: the dirty page's device and sector, false when none is dirty.
t_boolean qnv5_fcm_dirty_sector(t_uint16* pwDevId, t_uint32* pdwSectorNo);
