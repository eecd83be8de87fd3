// The physical-device table: registration of a medium's operation table, lookup by name,
// removal, and the raw read of the partition table's sector.

#include <cstring>

#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_device_name.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"

t_physical_device_table_entry stPDev[QNV5_PDEV_MAX];

namespace {

bool gInitialised = false;
t_uint16 gFreeHint = 0;
t_uint16 gLastHit = 0;
t_qnv5_force_unmount gForceUnmount = nullptr;

t_uint16 count() { return qnv5_pdev_count < QNV5_PDEV_MAX ? qnv5_pdev_count : QNV5_PDEV_MAX; }

// Free entries are searched from the hint to the end, then from the start.
t_int32 take_free_entry() {
  const t_uint16 n = count();
  for (t_uint16 i = 0; i < n; ++i) {
    const t_uint16 index = static_cast<t_uint16>((gFreeHint + i) % n);
    if (stPDev[index].bActive != 1) return index;
  }
  return QNV5_ENOMEM;
}

// Freeing bumps the time stamp: every logical device made on the old registration is stale.
void free_entry(t_uint16 index) {
  t_physical_device_table_entry& e = stPDev[index];
  std::memset(&e.stOp, 0, sizeof e.stOp);
  std::memset(&e.stPDI, 0, sizeof e.stPDI);
  e.bActive = 0;
  e.wRefCount = 0;
  ++e.wTimeStamp;
  gFreeHint = index;
}

bool name_is_physical(const t_char* psName) {
  const t_uint32 n = qnv5name::length(psName);
  return n >= 6 && qnv5name::begins_with_dev(psName, n) && !qnv5name::is_digit(psName[n - 1]);
}

t_int32 check_info(const t_physical_device_table_entry& e) {
  const t_physical_device_info& info = e.stPDI;
  const t_physical_device_op& op = e.stOp;
  if (info.dwSectorCount == 0) return QNV5_EINVALID;
  if (!qnv5_is_power2(info.dwPageSizeInSector) || info.dwPageSizeInSector > 1) return QNV5_EINVALID;
  if (!op.pfOpen || !op.pfClose || !op.pfReadStatus || !op.pfReadSector || !op.pfWriteSector ||
      !op.pfEraseSector || !op.pfIoctl) {
    return QNV5_EINVALID;
  }
  if (!name_is_physical(info.szDeviceName)) return QNV5_EINVALID;
  return QNV5_OK;
}

t_int32 find_by_name(const t_char* psName, t_int32 dwExcept) {
  const t_uint32 n = qnv5name::length(psName);
  if (n < 6) return QNV5_ENODEV;
  t_uint32 base = qnv5name::without_digits(psName, n);
  if (base < 5) base = 5;
  const t_uint16 entries = count();
  for (t_uint16 i = 0; i < entries; ++i) {
    const t_uint16 index = static_cast<t_uint16>((gLastHit + i) % entries);
    const t_physical_device_table_entry& e = stPDev[index];
    if (e.bActive != 1 || index == dwExcept) continue;
    if (qnv5name::length(e.stPDI.szDeviceName) == base &&
        qnv5name::same(e.stPDI.szDeviceName, psName, base)) {
      gLastHit = index;
      return index;
    }
  }
  return QNV5_ENODEV;
}

// The body of a registration once the entry is taken: initialise and open the medium, read
// and check what it reports.
t_int32 bring_up(t_physical_device_table_entry& e, t_boolean bInit, t_boolean bOpen) {
  void* user = e.stOp.pUser;
  if (bInit) {
    if (e.stOp.pfInit == nullptr) return QNV5_EINVALID;
    if (e.stOp.pfInit(user) < 0) return QNV5_EIO;
  }
  if (bOpen) {
    if (e.stOp.pfOpen == nullptr) return QNV5_EINVALID;
    if (e.stOp.pfOpen(user) < 0) return QNV5_EIO;
  }
  t_physical_device_info info = {};
  if (e.stOp.pfReadStatus(&info, user) < 0) return QNV5_EIO;
  if (find_by_name(info.szDeviceName, e.wIndex) >= 0) return QNV5_EBUSY;
  e.stPDI = info;
  return check_info(e);
}

}  // namespace

t_int32 qnv5_pdm_init(void) {
  if (gInitialised) return QNV5_EINIT_ALREADY;
  for (t_uint16 i = 0; i < QNV5_PDEV_MAX; ++i) {
    stPDev[i] = t_physical_device_table_entry{};
    stPDev[i].wIndex = i;
  }
  gFreeHint = 0;
  gLastHit = 0;
  gInitialised = true;
  return QNV5_OK;
}

void qnv5_pdm_reset(void) { gInitialised = false; }

void qnv5_pdm_set_force_unmount(t_qnv5_force_unmount pfUnmount) { gForceUnmount = pfUnmount; }

t_int32 qnv5_pdm_register(const t_physical_device_op* pOp, t_boolean bInit, t_boolean bOpen) {
  if (pOp == nullptr || pOp->pfReadStatus == nullptr) return QNV5_EINVALID;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  t_int32 result = take_free_entry();
  if (result >= 0) {
    const t_uint16 index = static_cast<t_uint16>(result);
    t_physical_device_table_entry& e = stPDev[index];
    e.bActive = 1;
    e.wRefCount = 0;
    e.stOp = *pOp;
    const t_int32 up = bring_up(e, bInit, bOpen);
    if (up < 0) {
      free_entry(index);
      result = up;
    }
  }
  if (qnv5_sm_unlock() != QNV5_OK) return QNV5_EPANIC;
  return result;
}

t_int32 qnv5_pdm_unregister(const t_char* psName, t_boolean bClose, t_boolean bForce) {
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  t_int32 result = find_by_name(psName, -1);
  if (result >= 0) {
    const t_uint16 index = static_cast<t_uint16>(result);
    t_physical_device_table_entry& e = stPDev[index];
    result = QNV5_OK;
    if (bForce) {
      for (t_int32 l = 0; l < QNV5_LDEV_MAX && gForceUnmount != nullptr; ++l) {
        const t_logical_device_table_entry* ld = qnv5_ddm_get_entry(l);
        if (ld != nullptr && ld->wPDevId == index && ld->wVolId >= 0 && ld->wVolId < qnv5_volume_count) {
          gForceUnmount(ld->wVolId, QNV5_MOUNT_FORCE | QNV5_MOUNT_NOLOCK);
        }
      }
    } else if (e.wRefCount != 0) {
      result = QNV5_EBUSY;
    }
    if (result == QNV5_OK && bClose && e.stOp.pfClose(e.stOp.pUser) < 0 && !bForce) {
      result = QNV5_EIO;
    }
    if (result == QNV5_OK) free_entry(index);
  }
  if (qnv5_sm_unlock() != QNV5_OK) return QNV5_EPANIC;
  return result;
}

t_int32 qnv5_pdm_get_device_id(const t_char* psName) {
  if (psName == nullptr) return QNV5_ENODEV;
  return find_by_name(psName, -1);
}

t_physical_device_table_entry* qnv5_pdm_get_entry(t_int32 dwIndex) {
  if (dwIndex < 0 || dwIndex >= count() || stPDev[dwIndex].bActive != 1) return nullptr;
  return &stPDev[dwIndex];
}

// The partition table is one 512-byte sector; the sector buffers of the partition layer are
// that size, so a medium with larger sectors is not partitioned here.
t_int32 qnv5_pdm_read_mbr(t_physical_device_table_entry* pEntry, t_uint8* pBuff) {
  if (pEntry->stOp.pfReadSector == nullptr) return QNV5_ENODEV;
  if (pEntry->stPDI.dwSectorSize != 512) return QNV5_ENOSUPPORT;
  const t_uint32 pages = pEntry->stPDI.dwPageSizeInSector;
  const t_int32 got = pEntry->stOp.pfReadSector(0, pBuff, pages, pEntry->stOp.pUser);
  if (got != static_cast<t_int32>(pages)) {
    std::memset(pBuff, 0, 512);
    return got < 0 ? got : QNV5_EIO;
  }
  return QNV5_OK;
}

t_int32 qnv5_pdev_get_geometrics(t_uint32 dwSectorCount, t_uint32* pdwSectorsPerHead,
                                 t_uint32* pdwHeads, t_uint32* pdwCylinders) {
  if (pdwSectorsPerHead == nullptr || pdwHeads == nullptr || pdwCylinders == nullptr) {
    return QNV5_EINVALID;
  }
  t_uint32 cylinders = 1023, heads = 63;
  t_uint32 sectors = dwSectorCount / (1023 * 63);
  if (dwSectorCount % (1023 * 63) != 0) {
    ++sectors;
    heads = dwSectorCount / (sectors * 1023);
    if (dwSectorCount % (sectors * 1023) != 0) {
      ++heads;
      cylinders = dwSectorCount / (sectors * heads);
    }
  }
  sectors &= 0xFFFF;
  if (sectors == 0 || heads == 0 || cylinders == 0) return QNV5_EERROR;
  *pdwSectorsPerHead = sectors;
  *pdwHeads = heads;
  *pdwCylinders = cylinders;
  return QNV5_OK;
}
