// The tuning table's values.

#include "QNV5/FAL/qnv5_tune.h"

#include "QNV5/BASE/UNICODE/qnv5_codepage_layout.h"

t_uint32 qnv5_cache_count;
t_uint32 qnv5_bcache_hash_value;
t_uint32 qnv5_bcache_hash_mask;
t_uint32 qnv5_bcache_read_ahead_count;
t_uint32 qnv5_bcache_read_ahead_mask;
t_uint32 qnv5_bcache_write_back_count;
t_uint32 qnv5_direct_io_sector;
t_uint32 qnv5_fs_fat_cache_size;
t_uint32 qnv5_fcache_hash_value;
t_uint32 qnv5_fcache_hash_mask;
t_uint32 qnv5_file_max;
t_uint32 qnv5_file_open_max;
t_uint32 qnv5_dir_open_max;
t_uint32 qnv5_file_hash;
t_uint16 qnv5_filesystem_max;
t_uint16 qnv5_volume_count;
t_uint16 qnv5_pdev_count;
t_uint16 qnv5_ldev_count;
t_uint16 qnv5_path_cache_count;
t_uint16 qnv5_path_cache_hash_value;
t_uint16 qnv5_path_cache_hash_mask;
t_uint16 qnv5_path_cache_count_to_free;
t_uint32 dwHDirVolumeCount;
t_char gpsHDirName[QNV5_HDIR_NAME_LENGTH];
t_uint32 qnv5_unicode_page_nand_start;

t_boolean bIsQNV5Intialized;
t_boolean bIsDynamicUnicodeLoadingInitialized;
t_char gstPhyDeviceForCodepage[QNV5_DEVICE_NAME_LENGTH + 1];

t_DIR stDIRs[QNV5_DIR_OPEN_MAX];

void qnv5_set_hdir_name(const char* psName) {
  constexpr int kMaxChars = 26;
  int i = 0;
  for (; i < kMaxChars && psName[i] != '\0'; ++i) {
    gpsHDirName[i] = static_cast<t_uint8>(psName[i]);
  }
  for (; i < QNV5_HDIR_NAME_LENGTH; ++i) gpsHDirName[i] = 0;
}

void qnv5_init_constants(void) {
  // Block cache: one sector a page; read-ahead of 8 aligned sectors; writes below 8 sectors
  // stay in the cache, transfers above 160 sectors bypass it.
  qnv5_cache_count = 128;
  qnv5_bcache_hash_value = 128;
  qnv5_bcache_hash_mask = 127;
  qnv5_bcache_read_ahead_count = 8;
  qnv5_bcache_read_ahead_mask = 7;
  qnv5_bcache_write_back_count = 8;
  qnv5_direct_io_sector = 128 + 128 / 4;

  qnv5_fs_fat_cache_size = 32;
  qnv5_fcache_hash_value = 32;
  qnv5_fcache_hash_mask = 31;

  qnv5_file_max = 32;
  qnv5_file_open_max = 48;
  qnv5_dir_open_max = QNV5_DIR_OPEN_MAX;
  qnv5_file_hash = 9;
  for (t_uint32 i = 0; i < qnv5_dir_open_max; ++i) stDIRs[i].fd = -1;

  qnv5_filesystem_max = 1;
  qnv5_volume_count = 8;
  qnv5_pdev_count = 3;
  qnv5_ldev_count = 8;

  qnv5_path_cache_count = 16;
  qnv5_path_cache_hash_value = 16;
  qnv5_path_cache_hash_mask = 15;
  qnv5_path_cache_count_to_free = 16 / 4;

  dwHDirVolumeCount = 2;
  qnv5_set_hdir_name("__hidden__");

  // A start sector set before the file system starts (a test, a differently laid-out flash)
  // is kept.
  if (qnv5_unicode_page_nand_start == 0) qnv5_unicode_page_nand_start = QNV5_CP_AREA_START;

  bIsQNV5Intialized = QNV5_FALSE;
  bIsDynamicUnicodeLoadingInitialized = QNV5_FALSE;
  gstPhyDeviceForCodepage[0] = 0;
}
