// The directory path cache: copies of recently found directory entries, so that the FAT type's
// lookup can resolve a directory name inside a parent without reading the parent from the
// medium. Only directories are kept. Two indexes find an entry: by name (volume, parent
// cluster, exact name, case included) for lookups, and by identity (volume, parent cluster,
// first cluster) for the calls that drop or refresh a directory that was removed, renamed or
// given new attributes. Every caller holds "TFIL".

#pragma once

#include "QNV5/FAL/qnv5_volume.h"

typedef enum {
  enuPATH_CACHE_FREE = 1,
  enuPATH_CACHE_VALID = 2,
  enuPATH_CACHE_FLUSH = 16,
  enuPATH_CACHE_NOMOVE = 32,
} t_path_cache_enum;

typedef struct {
  t_list_head stLocalLRU;       // name bucket
  t_list_head stLocalValidLRU;  // identity bucket
  t_list_head stListLRU;        // recency list, or the free list
  t_file_table_entry stFTE;
  t_uint32 dwFlag;
} t_path_cache_entry;

#define QNV5_PATH_CACHE_MAX 16

t_int32 qnv5_pcm_init(void);
t_int32 qnv5_pcm_reset(void);
// The cached directory `pName` inside the parent whose first cluster is dwParent; a hit
// becomes the most recently used.
t_path_cache_entry* qnv5_pcm_lookup_path(t_uint16 wVolId, t_uint32 dwParent, const t_string* pName);
// The same, copied into pOut (with an empty block list): 0, or -1 on a miss.
t_int32 qnv5_pcm_get_path(t_uint16 wVolId, t_uint32 dwParent, const t_string* pName,
                          t_file_table_entry* pOut);
// Keeps a copy of a directory's entry: 0, or -1 when no entry could be had.
t_int32 qnv5_pcm_save_path(const t_file_table_entry* pFTE);
t_path_cache_entry* qnv5_pcm_get_free_cache_entry(void);
t_int32 qnv5_pcm_free(t_path_cache_entry* pEntry);
void qnv5_pcm_remove_path(const t_file_table_entry* pFTE);
void qnv5_pcm_update_stat(const t_file_table_entry* pFTE);
// Drops every entry of a volume; a volume index of qnv5_volume_count or more drops them all.
t_int32 qnv5_pcm_flush_dev(t_uint16 wVolId);

// For tests and diagnostics: entries in use.
t_uint32 qnv5_pcm_valid_count(void);
