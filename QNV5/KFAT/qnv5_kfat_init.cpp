// The FAT type's start: the path cache its lookups ask first, the hidden areas' slots, and its
// registration as the file system's one type, "ZUZARU".

#include "QNV5/FAL/qnv5_pcm.h"
#include "QNV5/KFAT/qnv5_kfat.h"

t_int32 qnv5_fs_kfat_init(void) {
  if (qnv5_pcm_init() != QNV5_OK) return QNV5_EPANIC;
  qnv5_fs_kfat_hdir_init_internal();
  t_filesystem_table_entry entry;
  qnv5_fs_kfat_filesystem_entry(&entry);
  if (qnv5_vm_register_filesystem(&entry) != QNV5_OK) return QNV5_EPANIC;
  return QNV5_OK;
}
