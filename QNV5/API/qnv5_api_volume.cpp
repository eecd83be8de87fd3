// The API's volume calls: mount and unmount, status, check disk, format, volume information,
// device and file-system controls, flushing, the code page. Each one is a thin gate over the
// volume manager; qnv5_init and qnv5_terminate are the volume manager's own.

#include "QNV5/API/qnv5_api_gate.h"
#include "QNV5/FAL/qnv5_fm.h"
#include "QNV5/FAL/qnv5_volume.h"

using qnv5api::fail;
using qnv5api::ready;
using qnv5api::result;

namespace {

constexpr t_uint32 kCheckDiskFlags = 8;  // enuCHKDSK_REPAIR | _SHOW | _REPAIR_INTERACTIVE are below

}  // namespace

t_int32 qnv5_mount(const t_char* psDevice, const t_char* psVolume, const t_char* psFilesystem, t_uint32 dwFlag,
                   void*) {
  if (!ready()) return fail(QNV5_EINIT);
  if (psDevice == nullptr || psVolume == nullptr || psFilesystem == nullptr || (dwFlag & ~QNV5_MOUNT_MASK)) {
    return fail(QNV5_EINVALID);
  }
  return result(qnv5_vm_mount(psDevice, psVolume, psFilesystem, dwFlag));
}

t_int32 qnv5_umount(const t_char* psVolume) {
  if (!ready()) return fail(QNV5_EINIT);
  if (psVolume == nullptr) return fail(QNV5_EINVALID);
  return result(qnv5_vm_umount2(psVolume, 0));
}

t_int32 qnv5_umount2(const t_char* psVolume, t_uint32 dwFlag) {
  if (!ready()) return fail(QNV5_EINIT);
  if (psVolume == nullptr) return fail(QNV5_EINVALID);
  return result(qnv5_vm_umount2(psVolume, dwFlag));
}

t_int32 qnv5_statfs(const t_char* psVolume, t_statfs* pStat) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_vm_statfs(psVolume, pStat));
}

t_int32 qnv5_chkdsk(const t_char* psDevice, const t_char* psFilesystem, t_uint32 dwFlag) {
  if (!ready()) return fail(QNV5_EINIT);
  if (dwFlag >= kCheckDiskFlags) return fail(QNV5_EINVALID);
  return result(qnv5_vm_chkdsk(psDevice, psFilesystem, dwFlag));
}

t_int32 qnv5_format(const t_char* psDevice, const t_char* psFilesystem, const t_char* psFatType,
                    t_uint32 dwSectorsPerCluster) {
  if (!ready()) return fail(QNV5_EINIT);
  // The variant names are plain ASCII; anything longer than "FAT16" is no variant.
  char variant[8] = {};
  for (t_uint32 i = 0; psFatType != nullptr && psFatType[i] != 0; ++i) {
    if (i + 1 >= sizeof variant || psFatType[i] > 0x7F) return fail(QNV5_EINVALID);
    variant[i] = static_cast<char>(psFatType[i]);
  }
  return result(qnv5_vm_format(psDevice, psFilesystem, psFatType != nullptr ? variant : nullptr,
                               dwSectorsPerCluster));
}

t_int32 qnv5_format_ex(const t_char* psDevice, const t_char* psFilesystem, const t_fmt_param* pParam) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_vm_format_ex(psDevice, psFilesystem, pParam));
}

t_int32 qnv5_get_volume_info(const t_char* psVolume, t_volume_ex_info* pInfo) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_vm_get_volume_info(psVolume, pInfo));
}

t_int32 qnv5_ioctl(const t_char* psDevice, t_uint32 dwCommand, void* pBuff) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_vm_ioctl(psDevice, dwCommand, pBuff));
}

t_int32 qnv5_fsctl(const t_char* psVolume, t_uint32 dwCommand, void* pBuff) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_vm_fsctl(psVolume, dwCommand, pBuff));
}

t_int32 qnv5_sync(const t_char* psDevice) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_sync(psDevice, QNV5_TRUE));
}

t_int32 qnv5_file_clean_up(t_uint16 wVolId) {
  if (!ready()) return fail(QNV5_EINIT);
  if (qnv5_sm_lock() != QNV5_OK) return fail(QNV5_EPANIC);
  const t_int32 r = qnv5_fm_file_clean_up(wVolId);
  if (qnv5_sm_unlock() != QNV5_OK) return fail(QNV5_EPANIC);
  return result(r);
}

t_int32 qnv5_chcp(t_uint32 dwCodePage) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_vm_chcp(dwCodePage));
}
