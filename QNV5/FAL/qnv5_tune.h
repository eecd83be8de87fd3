// The tuning table: every table size and cache parameter of the file system is a variable that
// qnv5_init_constants sets before any table is built, so retuning the file system changes
// this one routine and nothing else. The fixed arrays that the variables size are declared
// with the maxima below; the variables never exceed them.

#pragma once

#include "QNV5/API/qnv5.h"

#define QNV5_DIR_OPEN_MAX 16
#define QNV5_HDIR_NAME_LENGTH 28

extern t_uint32 qnv5_cache_count;
extern t_uint32 qnv5_bcache_hash_value;
extern t_uint32 qnv5_bcache_hash_mask;
extern t_uint32 qnv5_bcache_read_ahead_count;
extern t_uint32 qnv5_bcache_read_ahead_mask;
extern t_uint32 qnv5_bcache_write_back_count;
extern t_uint32 qnv5_direct_io_sector;
extern t_uint32 qnv5_fs_fat_cache_size;
extern t_uint32 qnv5_fcache_hash_value;
extern t_uint32 qnv5_fcache_hash_mask;
extern t_uint32 qnv5_file_max;
extern t_uint32 qnv5_file_open_max;
extern t_uint32 qnv5_dir_open_max;
extern t_uint32 qnv5_file_hash;
extern t_uint16 qnv5_filesystem_max;
extern t_uint16 qnv5_volume_count;
extern t_uint16 qnv5_pdev_count;
extern t_uint16 qnv5_ldev_count;
extern t_uint16 qnv5_path_cache_count;
extern t_uint16 qnv5_path_cache_hash_value;
extern t_uint16 qnv5_path_cache_hash_mask;
extern t_uint16 qnv5_path_cache_count_to_free;
extern t_uint32 dwHDirVolumeCount;
extern t_char gpsHDirName[QNV5_HDIR_NAME_LENGTH];
extern t_uint32 qnv5_unicode_page_nand_start;

// State the tuning routine clears: the API's two gates and the code-page device's name.
extern t_boolean bIsQNV5Intialized;
extern t_boolean bIsDynamicUnicodeLoadingInitialized;
extern t_char gstPhyDeviceForCodepage[QNV5_DEVICE_NAME_LENGTH + 1];

// The API's directory handles; qnv5_dir_open_max of them are in use.
extern t_DIR stDIRs[QNV5_DIR_OPEN_MAX];

void qnv5_init_constants(void);

// Widens a narrow name into gpsHDirName, cut to 26 characters.
void qnv5_set_hdir_name(const char* psName);
