// The logical-device table: one entry per partition in use, made when a volume is mounted (or
// a partition formatted) and carrying the partition's range, so that the layers above count
// sectors from the partition's start. Callers hold the file-system lock.

#include <cstring>

#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_device_name.h"
#include "QNV5/FAL/qnv5_partition.h"
#include "QNV5/FAL/qnv5_tune.h"

t_logical_device_table_entry stLDev[QNV5_LDEV_MAX];

namespace {

bool gInitialised = false;
t_uint16 gFreeHint = 0;

t_uint16 count() { return qnv5_ldev_count < QNV5_LDEV_MAX ? qnv5_ldev_count : QNV5_LDEV_MAX; }

void clear_entry(t_logical_device_table_entry& e, t_uint16 index) {
  e = t_logical_device_table_entry{};
  e.wIndex = index;
  e.wVolId = static_cast<t_int16>(qnv5_volume_count);
  e.wPDevId = static_cast<t_int16>(qnv5_pdev_count);
}

t_int32 take_free_entry() {
  const t_uint16 n = count();
  for (t_uint16 i = 0; i < n; ++i) {
    const t_uint16 index = static_cast<t_uint16>((gFreeHint + i) % n);
    if (stLDev[index].bActive == 0) return index;
  }
  return QNV5_ENOMEM;
}

// The logical device and its medium, when both are usable: -9 (or the caller's code for an
// absent device), -21 when the medium was removed since the logical device was made.
t_int32 resolve(t_int32 dwDev, t_int32 dwAbsent, t_logical_device_table_entry** ppL,
                t_physical_device_table_entry** ppP) {
  if (dwDev < 0 || dwDev >= count() || stLDev[dwDev].bActive == 0) return dwAbsent;
  t_logical_device_table_entry& l = stLDev[dwDev];
  t_physical_device_table_entry* p = qnv5_pdm_get_entry(l.wPDevId);
  if (p == nullptr) return dwAbsent;
  if (p->wTimeStamp != l.wTimeStamp) return QNV5_EEJECT;
  *ppL = &l;
  *ppP = p;
  return QNV5_OK;
}

// The absolute first sector of a transfer inside the partition, or false when any of it lies
// outside.
bool place(const t_logical_device_table_entry& l, t_uint32 dwSector, t_uint32 dwCount, t_uint32* pdwAbsolute) {
  const t_uint64 first = static_cast<t_uint64>(l.stLDI.dwStartSector) + dwSector;
  const t_uint64 last = first + dwCount - 1;
  if (dwCount == 0 || last > l.stLDI.dwEndSector) return false;
  *pdwAbsolute = static_cast<t_uint32>(first);
  return true;
}

}  // namespace

t_int32 qnv5_ddm_init(void) {
  if (gInitialised) return QNV5_EPROG;
  for (t_uint16 i = 0; i < QNV5_LDEV_MAX; ++i) clear_entry(stLDev[i], i);
  gFreeHint = 0;
  gInitialised = true;
  return QNV5_OK;
}

void qnv5_ddm_reset(void) { gInitialised = false; }

t_int32 qnv5_ddm_get_partition(t_physical_device_table_entry* pPDev,
                               t_logical_device_table_entry* pLDev, t_int32 dwPN) {
  t_pinfo info = {};
  t_int32 result;
  if (pPDev->stOp.pfGetPartition != nullptr) {
    result = pPDev->stOp.pfGetPartition(dwPN, &pPDev->stOp, &info, pPDev->stOp.pUser);
  } else {
    t_int32 number = dwPN;
    result = qnv5_pm_get_pinfo(pPDev->stPDI.szDeviceName, &info, &number, QNV5_PINFO_GET_ONE);
  }
  if (result < 0) return result;
  if (info.dwNumSectors == 0 || info.dwStartSector == info.dwEndSector) return QNV5_ENODEV;
  pLDev->stLDI.dwStartSector = info.dwStartSector;
  pLDev->stLDI.dwEndSector = info.dwEndSector;
  pLDev->stLDI.dwSectorCount = info.dwNumSectors;
  pLDev->stLDI.dwPageSizeInSector = pPDev->stPDI.dwPageSizeInSector;
  return QNV5_OK;
}

t_int32 qnv5_ddm_allocate(const t_char* psName, t_physical_device_table_entry* pPDev) {
  if (psName == nullptr || pPDev == nullptr) return QNV5_EINVALID;
  const t_uint32 n = qnv5name::length(psName, QNV5_DEVICE_NAME_LENGTH + 1);
  if (n < 7 || n > QNV5_DEVICE_NAME_LENGTH) return QNV5_EINVALID;
  const t_int32 index = take_free_entry();
  if (index < 0) return index;
  const t_int32 number = qnv5name::trailing_number(psName, n);
  if (number < 0 || qnv5name::without_digits(psName, n) < 7) return QNV5_EINVALID;

  t_logical_device_table_entry& l = stLDev[index];
  const t_int32 got = qnv5_ddm_get_partition(pPDev, &l, number);
  if (got < 0) {
    clear_entry(l, static_cast<t_uint16>(index));
    return got;
  }
  std::memset(l.szDeviceName, 0, sizeof l.szDeviceName);
  std::memcpy(l.szDeviceName, psName, n * sizeof(t_char));
  l.bActive = 1;
  l.wPDevId = static_cast<t_int16>(pPDev->wIndex);
  l.wTimeStamp = pPDev->wTimeStamp;
  ++pPDev->wRefCount;
  return index;
}

t_int32 qnv5_ddm_deallocate(t_logical_device_table_entry* pEntry) {
  if (pEntry == nullptr) return QNV5_EINVALID;
  // Only a logical device of the medium's current registration counts for it: a stale one
  // (the medium was removed and registered again) must not take a reference from the new.
  t_physical_device_table_entry* p = qnv5_pdm_get_entry(pEntry->wPDevId);
  if (p != nullptr && p->wTimeStamp == pEntry->wTimeStamp && p->wRefCount > 0) --p->wRefCount;
  const t_uint16 index = pEntry->wIndex;
  clear_entry(*pEntry, index);
  gFreeHint = index;
  return QNV5_OK;
}

t_int32 qnv5_ddm_get_device_id(const t_char* psName) {
  if (psName == nullptr) return QNV5_ENODEV;
  const t_uint32 n = qnv5name::length(psName, QNV5_DEVICE_NAME_LENGTH + 1);
  for (t_uint16 i = 0; i < count(); ++i) {
    const t_logical_device_table_entry& l = stLDev[i];
    if (l.bActive != 0 && qnv5name::length(l.szDeviceName) == n && qnv5name::same(l.szDeviceName, psName, n)) {
      return i;
    }
  }
  return QNV5_ENODEV;
}

t_logical_device_table_entry* qnv5_ddm_get_entry(t_int32 dwIndex) {
  if (dwIndex < 0 || dwIndex >= count() || stLDev[dwIndex].bActive == 0) return nullptr;
  return &stLDev[dwIndex];
}

t_int32 qnv5_ddm_get_device_index(const t_char* psName, t_uint32 dwLength) {
  const t_int32 number = qnv5name::trailing_number(psName, dwLength);
  return number < 0 ? QNV5_EINVALID : number;
}

t_int32 qnv5_ddm_read_sector(t_int32 dwDev, t_uint32 dwSector, t_uint8* pBuff, t_uint32 dwCount) {
  t_logical_device_table_entry* l;
  t_physical_device_table_entry* p;
  const t_int32 r = resolve(dwDev, QNV5_ENODEV, &l, &p);
  if (r < 0) return r;
  t_uint32 absolute;
  if (!place(*l, dwSector, dwCount, &absolute)) return QNV5_EINVALID;
  return p->stOp.pfReadSector(absolute, pBuff, dwCount, p->stOp.pUser);
}

// The page size is fixed at one sector (registration refuses others), so every write goes to
// the medium as it is, in one call.
t_int32 qnv5_ddm_write_sector(t_int32 dwDev, t_uint32 dwSector, const t_uint8* pBuff,
                              t_uint32 dwCount) {
  t_logical_device_table_entry* l;
  t_physical_device_table_entry* p;
  const t_int32 r = resolve(dwDev, QNV5_ENOMEDIA, &l, &p);
  if (r < 0) return r;
  t_uint32 absolute;
  if (!place(*l, dwSector, dwCount, &absolute)) return QNV5_EIO;
  const t_int32 written = p->stOp.pfWriteSector(absolute, pBuff, dwCount, p->stOp.pUser);
  return written == static_cast<t_int32>(dwCount) ? written : QNV5_EIO;
}

t_int32 qnv5_ddm_erase_sector(t_int32 dwDev, t_uint32 dwSector, t_uint32 dwCount) {
  t_logical_device_table_entry* l;
  t_physical_device_table_entry* p;
  const t_int32 r = resolve(dwDev, QNV5_ENOMEDIA, &l, &p);
  if (r < 0) return r;
  if ((p->stPDI.dwFlag & QNV5_PDEV_ERASE) == 0) return QNV5_ENOSUPPORT;
  t_uint32 absolute;
  if (!place(*l, dwSector, dwCount, &absolute)) return QNV5_EINVALID;
  if (p->stOp.pfEraseSector(absolute, dwCount, p->stOp.pUser) < 0) return QNV5_EIO;
  return static_cast<t_int32>(dwCount);
}

t_int32 qnv5_ddm_ioctl(t_int32 dwDev, t_uint32 dwCommand, void* pBuff) {
  if (dwCommand & QNV5_IOCTL_LDEV_MASK) {
    if (pBuff == nullptr) return QNV5_EINVALID;
    auto* io = static_cast<t_logical_device_ioctl*>(pBuff);
    switch (dwCommand) {
      case QNV5_IOCTL_LDEV_READ_SECTOR: return qnv5_ddm_read_sector(dwDev, io->dwSectorNo, io->pBuff, io->dwCount);
      case QNV5_IOCTL_LDEV_WRITE_SECTOR: return qnv5_ddm_write_sector(dwDev, io->dwSectorNo, io->pBuff, io->dwCount);
      case QNV5_IOCTL_LDEV_ERASE_SECTOR: return qnv5_ddm_erase_sector(dwDev, io->dwSectorNo, io->dwCount);
      case QNV5_IOCTL_LDEV_STAT: {
        const t_logical_device_table_entry* l = qnv5_ddm_get_entry(dwDev);
        if (l == nullptr) return QNV5_ENODEV;
        auto* info = static_cast<t_logical_device_info*>(pBuff);
        info->dwStartSector = 0;
        info->dwEndSector = l->stLDI.dwSectorCount - 1;
        info->dwSectorCount = l->stLDI.dwSectorCount;
        info->dwPageSizeInSector = l->stLDI.dwPageSizeInSector;
        return QNV5_OK;
      }
      default: return QNV5_EINVALID;
    }
  }
  if ((dwCommand & QNV5_IOCTL_PDEV_MASK) == 0) return QNV5_EINVALID;
  t_logical_device_table_entry* l;
  t_physical_device_table_entry* p;
  const t_int32 r = resolve(dwDev, QNV5_ENODEV, &l, &p);
  if (r < 0) return r;
  const t_physical_device_op& op = p->stOp;
  auto* io = static_cast<t_physical_device_ioctl*>(pBuff);
  switch (dwCommand) {
    case QNV5_IOCTL_PDEV_INIT: return op.pfInit ? op.pfInit(op.pUser) : QNV5_EINVALID;
    case QNV5_IOCTL_PDEV_OPEN: return op.pfOpen ? op.pfOpen(op.pUser) : QNV5_EINVALID;
    case QNV5_IOCTL_PDEV_CLOSE: return op.pfClose ? op.pfClose(op.pUser) : QNV5_EINVALID;
    case QNV5_IOCTL_PDEV_STAT:
      return pBuff ? op.pfReadStatus(static_cast<t_physical_device_info*>(pBuff), op.pUser) : QNV5_EINVALID;
    case QNV5_IOCTL_PDEV_READ_SECTOR:
      return io ? op.pfReadSector(io->dwSectorNo, io->pBuff, io->dwCount, op.pUser) : QNV5_EINVALID;
    case QNV5_IOCTL_PDEV_WRITE_SECTOR:
      return io ? op.pfWriteSector(io->dwSectorNo, io->pBuff, io->dwCount, op.pUser) : QNV5_EINVALID;
    case QNV5_IOCTL_PDEV_ERASE_SECTOR:
      return io ? op.pfEraseSector(io->dwSectorNo, io->dwCount, op.pUser) : QNV5_EINVALID;
    default: return QNV5_EINVALID;
  }
}
