// The API's calls for devices, partitions, the rescue backup, the start-up code page and the
// error number: thin gates that check the file system is up and their own arguments, hand the
// work to the device, partition, rescue and code-page layers, and turn a negative result into
// -1 and the task's error number.

#include <cstring>

#include "QNV5/API/qnv5.h"
#include "QNV5/API/qnv5_api_gate.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_device_name.h"
#include "QNV5/FAL/qnv5_partition.h"
#include "QNV5/FAL/qnv5_rescue.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"

using qnv5api::fail;
using qnv5api::ready;
using qnv5api::result;
using qnv5api::up;

namespace {

constexpr t_uint32 kStartUpCodePage = 28591;

// Both rescue calls need their two names and a buffer of at least one record.
bool rescue_arguments(const t_char* psName, const t_char* psRescueFile, const t_uint8* pBuff, t_uint32 dwBufSize) {
  return psName != nullptr && psRescueFile != nullptr && pBuff != nullptr && dwBufSize >= QNV5_RESCUE_RECORD_SIZE;
}

}  // namespace

t_int32 qnv5_pdev_reg(const t_physical_device_op* pOp, t_boolean bInit, t_boolean bOpen) {
  if (!up()) return fail(QNV5_EINIT);
  if (pOp == nullptr) return fail(QNV5_EINVALID);
  return result(qnv5_pdm_register(pOp, bInit, bOpen));
}

t_int32 qnv5_pdev_unreg(const t_char* psDevice, t_boolean bClose, t_boolean bForce) {
  if (!ready()) return fail(QNV5_EINIT);
  if (psDevice == nullptr) return fail(QNV5_EINVALID);
  return result(qnv5_pdm_unregister(psDevice, bClose, bForce));
}

t_int32 qnv5_fdisk_new(const t_char* psDevice, const t_pinfo* pPI) {
  if (!ready()) return fail(QNV5_EINIT);
  if (psDevice == nullptr || pPI == nullptr) return fail(QNV5_EINVALID);
  return result(qnv5_pm_fdisk_new(psDevice, pPI, QNV5_TRUE));
}

t_int32 qnv5_fdisk_delete(const t_char* psDevice, t_int32 dwPN) {
  if (!ready()) return fail(QNV5_EINIT);
  if (psDevice == nullptr || dwPN < 0) return fail(QNV5_EINVALID);
  return result(qnv5_pm_fdisk_delete(psDevice, dwPN));
}

t_int32 qnv5_fdisk_pinfo(const t_char* psDevice, t_pinfo* pPI, t_int32* pdwCount, t_uint32 dwFlag) {
  if (!ready()) return fail(QNV5_EINIT);
  if (psDevice == nullptr || pdwCount == nullptr) return fail(QNV5_EINVALID);
  return result(qnv5_pm_get_pinfo(psDevice, pPI, pdwCount, dwFlag | QNV5_PINFO_LOCK));
}

t_int32 qnv5_get_partition_info(const t_char* psDevice, t_pinfo* pPI) {
  if (!ready()) return fail(QNV5_EINIT);
  if (psDevice == nullptr || pPI == nullptr) return fail(QNV5_EINVALID);
  t_int32 count = 0;
  return result(qnv5_pm_get_pinfo(psDevice, pPI, &count,
                                  QNV5_PINFO_GET_ONE | QNV5_PINFO_GET_LDEV | QNV5_PINFO_LOCK));
}

t_int32 qnv5_backup(const t_char* psVolume, const t_char* psRescueFile, t_uint32 dwTypes, t_uint8* pBuff,
                    t_uint32 dwBufSize) {
  if (!ready()) return fail(QNV5_EINIT);
  if (!rescue_arguments(psVolume, psRescueFile, pBuff, dwBufSize)) return fail(QNV5_EINVALID);
  return result(qnv5_rescue_backup(psVolume, psRescueFile, dwTypes, pBuff, dwBufSize));
}

t_int32 qnv5_restore(const t_char* psDevice, const t_char* psRescueFile, t_uint32 dwTypes, t_uint8* pBuff,
                     t_uint32 dwBufSize) {
  if (!ready()) return fail(QNV5_EINIT);
  if (!rescue_arguments(psDevice, psRescueFile, pBuff, dwBufSize)) return fail(QNV5_EINVALID);
  return result(qnv5_rescue_restore(psDevice, psRescueFile, dwTypes, pBuff, dwBufSize));
}

// Start-up's load of the code page 28591 from the named physical device ("/dev/mmc"), which
// is remembered as the code-page device. The area's start sector is the tuning table's.
t_int32 qnv5_unicode_init_code_page(const t_char* psDevice) {
  if (!up()) return fail(QNV5_EINIT);
  if (psDevice == nullptr) return fail(QNV5_EINVALID);
  if (qnv5_sm_lock() != QNV5_OK) return fail(QNV5_EPANIC);
  t_int32 r = qnv5_pdm_get_device_id(psDevice);
  if (r >= 0) {
    const t_uint32 n = qnv5name::length(psDevice);
    std::memset(gstPhyDeviceForCodepage, 0, sizeof gstPhyDeviceForCodepage);
    std::memcpy(gstPhyDeviceForCodepage, psDevice, n * sizeof(t_char));
    if (qnv5_unicode_page_nand_start == 0) qnv5_unicode_page_nand_start = QNV5_CP_AREA_START;
    r = qnv5_codepage_setup(kStartUpCodePage, qnv5_pdm_get_entry(r));
  }
  if (qnv5_sm_unlock() != QNV5_OK) r = QNV5_EPANIC;
  if (r < 0) return fail(r);
  bIsDynamicUnicodeLoadingInitialized = QNV5_TRUE;
  return QNV5_OK;
}

const char* qnv5_version(t_uint32* pdwVersion, t_uint32* pdwFlashLayerVersion) {
  if (pdwVersion != nullptr) *pdwVersion = 0x01060001;
  if (pdwFlashLayerVersion != nullptr) *pdwFlashLayerVersion = 0x01050102;
  return "QNV5v1.6.0p1_1.5.1p2_release";
}

t_int32 qnv5_get_errno(void) { return qnv5_err_get_errno(); }

t_int32 qnv5_set_errno(t_int32 dwCode) {
  qnv5_err_set_errno(dwCode);
  return QNV5_OK;
}
