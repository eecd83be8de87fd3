// The start-up and shut-down of the whole file system. Each layer brought up marks its bit in
// dwInitStatus, so a start-up that fails half-way, and a later shut-down, undo exactly what
// exists.

#include <cstring>

#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/FAL/qnv5_fm.h"
#include "QNV5/FAL/qnv5_pcm.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/OAL/qnv5_oal.h"

t_uint32 dwInitStatus;

namespace {

// Runs one start-up step and marks its bit when it succeeds.
t_int32 step(t_int32 dwResult, t_uint32 dwBit) {
  if (dwResult >= 0) dwInitStatus |= dwBit;
  return dwResult;
}

bool up(t_uint32 dwBit) { return (dwInitStatus & dwBit) != 0; }

}  // namespace

t_int32 qnv5_init(void) {
  if (bIsQNV5Intialized) {
    qnv5_err_set_errno(QNV5_EINIT_ALREADY);
    return QNV5_EINIT_ALREADY;
  }
  dwInitStatus = 0;
  t_int32 r = qnv5_memory_init();
  if (r == QNV5_EINIT_ALREADY) r = QNV5_OK;
  if (step(r, QNV5_INIT_STATUS_MEMORY) >= 0) {
    ess_pstack_init();
    qnv5_init_constants();
    r = step(qnv5_sm_init(), QNV5_INIT_STATUS_SEMAPHORE);
  }
  if (r >= 0) r = step(qnv5_sm_lock() == QNV5_OK ? QNV5_OK : QNV5_EPANIC, QNV5_INIT_STATUS_SEMAPHORE_LOCK);
  if (r >= 0) r = step(qnv5_pdm_init(), QNV5_INIT_STATUS_PDM_INIT);
  if (r >= 0) r = step(qnv5_ddm_init(), QNV5_INIT_STATUS_DDM_INIT);
  if (r >= 0) r = step(qnv5_bcm_init(), QNV5_INIT_STATUS_BCM_INIT);
  if (r >= 0) r = step(qnv5_fat_cache_init(), QNV5_INIT_STATUS_FC_INIT);
  if (r >= 0) r = step(qnv5_vm_init(), QNV5_INIT_STATUS_VM_INIT);
  if (r >= 0) r = step(qnv5_fs_kfat_init(), QNV5_INIT_STATUS_KFAT_INIT);
  if (r >= 0) r = step(qnv5_fm_init(), QNV5_INIT_STATUS_FM_INIT);
  if (up(QNV5_INIT_STATUS_SEMAPHORE_LOCK)) {
    dwInitStatus &= ~static_cast<t_uint32>(QNV5_INIT_STATUS_SEMAPHORE_LOCK);
    if (qnv5_sm_unlock() != QNV5_OK && r >= 0) r = QNV5_EPANIC;
  }
  if (r < 0) {
    qnv5_terminate();
    qnv5_err_set_errno(r);
    return r;
  }
  bIsQNV5Intialized = QNV5_TRUE;
  return r;
}

t_int32 qnv5_terminate(void) {
  t_int32 result = QNV5_OK;
  if (up(QNV5_INIT_STATUS_FM_INIT) && !up(QNV5_INIT_STATUS_SEMAPHORE_LOCK)) {
    const t_int32 r = qnv5_fm_closeall();
    if (r < 0) result |= r;
  }
  if (up(QNV5_INIT_STATUS_SEMAPHORE) && !up(QNV5_INIT_STATUS_SEMAPHORE_LOCK)) {
    if (qnv5_sm_lock() != QNV5_OK) {
      qnv5_err_set_errno(QNV5_EPANIC);
      return QNV5_EPANIC;
    }
    dwInitStatus |= QNV5_INIT_STATUS_SEMAPHORE_LOCK;
  }

  // Everything still open is simply forgotten; the type is not asked.
  if (up(QNV5_INIT_STATUS_FM_INIT)) {
    for (t_uint32 i = 0; i < QNV5_FILE_MAX; ++i) {
      stFileTable[i].dwCount = 0;
      stFileTable[i].dwFlags = enuFILE_FREE;
      t_list_init(&stFileTable[i].stList);
      t_list_init(&stFileTable[i].stListBCE);
    }
    for (t_uint32 i = 0; i < QNV5_FILE_OPEN_MAX; ++i) {
      stOpenFileTable[i].dwFlag = enuOFILE_FREE;
      stOpenFileTable[i].dwFileId = qnv5_file_max;
      t_list_init(&stOpenFileTable[i].stList);
    }
  }
  for (t_uint32 i = 0; i < QNV5_DIR_OPEN_MAX; ++i) stDIRs[i].fd = -1;

  if (up(QNV5_INIT_STATUS_VM_INIT)) {
    for (t_uint16 i = 0; i < QNV5_VOLUME_MAX; ++i) {
      t_volume_table_entry& v = stVolumeTable[i];
      if (!(v.dwFlag & enuVOLUME_MOUNTED)) continue;
      if (v.fsOp.vOp.pfUmount_f != nullptr) v.fsOp.vOp.pfUmount_f(i);
      t_filesystem_table_entry& type = stFilesystemTable[v.stBootRecord.wFilesystemIndex % QNV5_FILESYSTEM_MAX];
      if (type.wCount > 0) --type.wCount;
      qnv5_pcm_flush_dev(i);
      qnv5_fcm_sync_dev(v.stBootRecord.wDevId, enuFCACHE_DISCARD);
      if (t_logical_device_table_entry* l = qnv5_ddm_get_entry(v.stBootRecord.wDevId)) qnv5_ddm_deallocate(l);
      qnv5_vm_free_volume_entry(&v);
    }
    std::memset(gbVolumeIndex, static_cast<int>(qnv5_volume_count), sizeof gbVolumeIndex);
  }

  if (up(QNV5_INIT_STATUS_SEMAPHORE_LOCK)) {
    if (qnv5_sm_unlock() != QNV5_OK) result |= QNV5_EPANIC;
  }
  if (up(QNV5_INIT_STATUS_SEMAPHORE) && qnv5_sm_reset() != QNV5_OK) result |= QNV5_EPANIC;
  if (up(QNV5_INIT_STATUS_PDM_INIT)) qnv5_pdm_reset();
  if (up(QNV5_INIT_STATUS_DDM_INIT)) qnv5_ddm_reset();
  if (up(QNV5_INIT_STATUS_BCM_INIT)) qnv5_bcm_reset();
  if (up(QNV5_INIT_STATUS_FC_INIT)) qnv5_fat_cache_reset();
  if (up(QNV5_INIT_STATUS_VM_INIT)) qnv5_vm_reset();
  if (up(QNV5_INIT_STATUS_MEMORY) && qnv5_memory_reset() != QNV5_OK) result |= QNV5_EPANIC;
  qnv5_pcm_reset();
  if (up(QNV5_INIT_STATUS_FM_INIT)) qnv5_fm_reset();
  dwInitStatus = 0;
  bIsQNV5Intialized = QNV5_FALSE;
  bIsDynamicUnicodeLoadingInitialized = QNV5_FALSE;
  return result;
}
