// The partition manager: partition queries, and creating and deleting primary partitions.
//
// The list and the sector buffer are shared by every call and rebuilt from the medium each
// time; the calls run under the file-system lock (the query only when asked to take it).

#include <cstring>

#include "DBGUTL/debug.h"
#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/FAL/qnv5_device_name.h"
#include "QNV5/FAL/qnv5_partition.h"
#include "QNV5/OAL/qnv5_oal.h"

namespace {

t_partition_list gList;
alignas(4) t_uint8 gSector[512];

constexpr t_uint8 kLbaHead = 254;
constexpr t_uint8 kLbaSector = 63;
constexpr t_uint16 kLbaCylinder = 1023;

// Releases the lock at the end of a call that took it; a failed release is the call's result.
t_int32 unlock_with(t_int32 dwResult, bool bLocked) {
  if (bLocked && qnv5_sm_unlock() != QNV5_OK) return QNV5_EPANIC;
  return dwResult;
}

t_int32 read_sector0(t_physical_device_table_entry* pPDev) {
  const t_int32 r = qnv5_pdm_read_mbr(pPDev, gSector);
  return r == QNV5_EIO_SOFT ? QNV5_EIO : r;
}

// Entries from a table always have a type; the whole-device entry of a medium without a
// table has none, so only the size tells a partition from an empty slot.
bool is_empty(t_uint32 dwNumber) {
  return dwNumber >= gList.dwLength || gList.stEntry[dwNumber].dwNumSectors == 0;
}

void report_left_out(const t_physical_device_table_entry* pPDev) {
  if (gList.dwLeftOut != 0 && DBG_ON(KCOMMON)) {
    char name[QNV5_DEVICE_NAME_LENGTH + 1] = {};
    for (t_uint32 i = 0; i < qnv5name::length(pPDev->stPDI.szDeviceName); ++i) {
      name[i] = static_cast<char>(pPDev->stPDI.szDeviceName[i]);
    }
    sprintln("[QNV5] %s: %u partitions beyond the first %d are not supported", name,
             static_cast<unsigned>(gList.dwLeftOut), QNV5_MAX_PARTITION);
  }
}

// The list of a sector 0 that holds a table; without one, the whole device is one partition.
t_int32 list_of_device(t_physical_device_table_entry* pPDev) {
  if (qnv5_mbr_check_mbr(pPDev, gSector)) {
    const t_int32 r = qnv5_mbr_build_list(pPDev, gSector, &gList);
    if (r == QNV5_OK) report_left_out(pPDev);
    return r;
  }
  std::memset(&gList, 0, sizeof gList);
  t_partition_entry_host& whole = gList.stEntry[0];
  whole.bStartHead = whole.bEndHead = kLbaHead;
  whole.bStartSector = whole.bEndSector = kLbaSector;
  whole.wStartCylinder = whole.wEndCylinder = kLbaCylinder;
  whole.dwStartSector = pPDev->stPDI.dwStartSector;
  whole.dwEndSector = pPDev->stPDI.dwEndSector;
  // The range's own length: a medium whose partitions may start only at sector 1 has one
  // sector fewer than it counts.
  whole.dwNumSectors = whole.dwEndSector - whole.dwStartSector + 1;
  gList.bSlot[0] = 0;
  gList.dwLength = 1;
  gList.dwCount = 1;
  return QNV5_OK;
}

void to_pinfo(t_int32 dwNumber, t_pinfo* pPI) {
  std::memset(pPI, 0, sizeof *pPI);
  pPI->dwPN = dwNumber;
  if (is_empty(static_cast<t_uint32>(dwNumber))) return;
  const t_partition_entry_host& e = gList.stEntry[dwNumber];
  pPI->bBootDescriptor = e.bBootDescriptor;
  pPI->bStartHead = e.bStartHead;
  pPI->bEndHead = e.bEndHead;
  pPI->bStartSector = e.bStartSector;
  pPI->bEndSector = e.bEndSector;
  pPI->bPartitionType = e.bPartitionType;
  pPI->wStartCylinder = e.wStartCylinder;
  pPI->wEndCylinder = e.wEndCylinder;
  pPI->dwStartSector = e.dwStartSector;
  pPI->dwEndSector = e.dwEndSector;
  pPI->dwNumSectors = e.dwNumSectors;
}

// The number of partitions a query reports: 1 for a medium without a table or without any.
t_int32 count_partitions(t_physical_device_table_entry* pPDev, t_int32* pdwCount) {
  if (!qnv5_mbr_check_mbr(pPDev, gSector)) {
    *pdwCount = 1;
    return QNV5_OK;
  }
  const t_int32 r = qnv5_mbr_build_list(pPDev, gSector, &gList);
  if (r < 0) return r;
  *pdwCount = gList.dwCount == 0 ? 1 : static_cast<t_int32>(gList.dwCount);
  return QNV5_OK;
}

t_int32 query(const t_char* psDevice, t_pinfo* pPI, t_int32* pdwCount, t_uint32 dwFlag) {
  const t_int32 id = qnv5_pdm_get_device_id(psDevice);
  if (id < 0) return id;
  t_physical_device_table_entry* pdev = qnv5_pdm_get_entry(id);
  t_int32 r = read_sector0(pdev);
  if (r < 0) return r;
  if (dwFlag & QNV5_PINFO_GET_COUNT) return count_partitions(pdev, pdwCount);
  if ((dwFlag & QNV5_PINFO_GET_ONE) && (dwFlag & QNV5_PINFO_GET_LDEV)) {
    const t_int32 number = qnv5name::trailing_number(psDevice, qnv5name::length(psDevice));
    if (number < 0) return QNV5_EINVALID;
    *pdwCount = number;
  }
  r = list_of_device(pdev);
  if (r < 0) return r;

  if (dwFlag & QNV5_PINFO_GET_ONE) {
    if (*pdwCount < 0 || *pdwCount >= QNV5_MAX_PARTITION) return QNV5_EINVALID;
    to_pinfo(*pdwCount, pPI);
    *pdwCount = 1;
    return QNV5_OK;
  }
  // GET_ALL: the partitions in list order, then zeroed records up to the room given.
  const t_int32 room = *pdwCount;
  t_int32 found = 0;
  for (t_uint32 i = 0; i < gList.dwLength && found < room; ++i) {
    if (!is_empty(i)) to_pinfo(static_cast<t_int32>(i), &pPI[found++]);
  }
  for (t_int32 i = found; i < room; ++i) std::memset(&pPI[i], 0, sizeof pPI[i]);
  *pdwCount = found;
  return QNV5_OK;
}

// Writes gSector as the table: its list must build and every partition in it must lie on the
// device; then the signature, then sector 0.
t_int32 write_table(t_physical_device_table_entry* pPDev) {
  t_int32 r = qnv5_mbr_build_list(pPDev, gSector, &gList);
  for (t_uint32 i = 0; r == QNV5_OK && i < gList.dwLength; ++i) {
    if (!is_empty(i) && qnv5_mbr_check_entry(&gList.stEntry[i], pPDev) != 1) r = QNV5_EINVALID;
  }
  if (r != QNV5_OK) {
    qnv5_err_set_errno(r);
    return QNV5_EERROR;
  }
  gSector[510] = 0x55;
  gSector[511] = 0xAA;
  if (pPDev->bActive != 1) return QNV5_ENODEV;
  const t_uint32 pages = pPDev->stPDI.dwPageSizeInSector;
  if (pPDev->stOp.pfWriteSector(0, gSector, pages, pPDev->stOp.pUser) != static_cast<t_int32>(pages)) {
    return QNV5_EERROR;
  }
  return QNV5_OK;
}

// Would [first, last] overlap a partition of the list or an extended partition's container?
bool overlaps_existing(t_uint32 dwFirst, t_uint32 dwLast) {
  for (t_uint32 i = 0; i < gList.dwLength; ++i) {
    if (is_empty(i)) continue;
    const t_partition_entry_host& e = gList.stEntry[i];
    if (dwFirst <= e.dwEndSector && e.dwStartSector <= dwLast) return true;
  }
  for (t_int32 slot = 0; slot < QNV5_MBR_SLOTS; ++slot) {
    t_partition_entry_host e;
    if (qnv5_mbr_get_partition_entry(gSector, slot, &e, nullptr) == 1 &&
        qnv5_is_extended_type(e.bPartitionType) && dwFirst <= e.dwEndSector && e.dwStartSector <= dwLast) {
      return true;
    }
  }
  return false;
}

bool logical_device_open(const t_char* psDevice, t_int32 dwPN) {
  t_char name[QNV5_DEVICE_NAME_LENGTH + 1] = {};
  qnv5name::logical(psDevice, dwPN, name);
  return qnv5_ddm_get_device_id(name) >= 0;
}

bool ends_in_digit(const t_char* psDevice) {
  const t_uint32 n = qnv5name::length(psDevice);
  return n == 0 || qnv5name::is_digit(psDevice[n - 1]);
}

t_int32 create(const t_char* psDevice, const t_pinfo* pPI) {
  const t_int32 id = qnv5_pdm_get_device_id(psDevice);
  if (id < 0) return id;
  t_physical_device_table_entry* pdev = qnv5_pdm_get_entry(id);
  t_int32 r = read_sector0(pdev);
  if (r < 0) return r;
  if (qnv5_fs_check_fat_bpb(gSector) == 0) return QNV5_EACCESS;  // one volume, no table
  if (gSector[510] != 0x55 || gSector[511] != 0xAA) std::memset(gSector, 0, sizeof gSector);
  if (qnv5_mbr_build_list(pdev, gSector, &gList) != QNV5_OK) return QNV5_EERROR;

  const t_int32 number = pPI->dwPN;
  if (number < 0 || number >= QNV5_MAX_PARTITION) return QNV5_EINVALID;
  if (ends_in_digit(psDevice)) return QNV5_ENODEV;
  if (logical_device_open(psDevice, number)) return QNV5_EBUSY;
  if (!is_empty(static_cast<t_uint32>(number))) return QNV5_EBUSY;

  t_partition_entry_host e = {};
  e.bStartHead = e.bEndHead = kLbaHead;
  e.bStartSector = e.bEndSector = kLbaSector;
  e.wStartCylinder = e.wEndCylinder = kLbaCylinder;
  e.bPartitionType = pPI->bPartitionType;
  e.bBootDescriptor = pPI->bBootDescriptor == 0x80 ? 0x80 : 0x00;
  e.dwStartSector = pPI->dwStartSector;
  e.dwEndSector = pPI->dwEndSector;
  if (e.dwStartSector == 0 || e.dwEndSector <= e.dwStartSector) return QNV5_EINVALID;
  e.dwNumSectors = e.dwEndSector - e.dwStartSector + 1;
  if (qnv5_mbr_check_entry(&e, pdev) != 1 || e.bPartitionType == 0) return QNV5_EINVALID;
  if (qnv5_is_extended_type(e.bPartitionType)) return QNV5_ENOSUPPORT;
  if (overlaps_existing(e.dwStartSector, e.dwEndSector)) return QNV5_EBUSY;

  // The number must name an empty primary slot of the list; a number past the list's slots
  // has none, and guessing one could overwrite a partition that is in use.
  if (static_cast<t_uint32>(number) >= gList.dwLength || gList.bSlot[number] < 0) return QNV5_EINVALID;
  qnv5_mbr_set_partition_entry(gSector, gList.bSlot[number], &e);
  r = write_table(pdev);
  if (r < 0) return r;

  // No boot sector of an earlier volume may survive at the new partition's start.
  std::memset(gSector, 0, sizeof gSector);
  if (pdev->stOp.pfWriteSector(e.dwStartSector, gSector, 1, pdev->stOp.pUser) != 1) return QNV5_EIO;
  return QNV5_OK;
}

t_int32 remove(const t_char* psDevice, t_int32 dwPN) {
  const t_int32 id = qnv5_pdm_get_device_id(psDevice);
  if (id < 0 || ends_in_digit(psDevice)) return QNV5_ENODEV;
  if (logical_device_open(psDevice, dwPN)) return QNV5_EBUSY;
  t_physical_device_table_entry* pdev = qnv5_pdm_get_entry(id);
  t_int32 r = read_sector0(pdev);
  if (r < 0) return r;
  const t_uint32 pages = pdev->stPDI.dwPageSizeInSector;
  if (qnv5_fs_check_fat_bpb(gSector) == 0) {
    // A medium formatted as one volume: deleting partition 0 removes the volume.
    if (dwPN != 0) return QNV5_OK;
    std::memset(gSector, 0, sizeof gSector);
    return pdev->stOp.pfWriteSector(0, gSector, pages, pdev->stOp.pUser) == static_cast<t_int32>(pages)
               ? QNV5_OK : QNV5_EERROR;
  }
  if (gSector[510] != 0x55 || gSector[511] != 0xAA) std::memset(gSector, 0, sizeof gSector);
  if (qnv5_mbr_build_list(pdev, gSector, &gList) != QNV5_OK) return QNV5_OK;  // unusable: left as it is
  if (is_empty(static_cast<t_uint32>(dwPN))) return QNV5_EINVALID;
  if (gList.stEntry[dwPN].bIsExtendedPartition) return QNV5_ENOSUPPORT;

  std::memset(gSector + QNV5_MBR_TABLE_OFFSET + 16 * gList.bSlot[dwPN], 0, 16);
  r = write_table(pdev);
  if (r < 0) return r;

  r = read_sector0(pdev);
  if (r < 0) return r;
  if (qnv5_mbr_build_list(pdev, gSector, &gList) == QNV5_OK && gList.dwCount == 0) {
    std::memset(gSector, 0, sizeof gSector);
    if (pdev->stOp.pfWriteSector(0, gSector, pages, pdev->stOp.pUser) != static_cast<t_int32>(pages)) {
      return QNV5_EERROR;
    }
  }
  return QNV5_OK;
}

}  // namespace

t_int32 qnv5_pm_get_pinfo(const t_char* psDevice, t_pinfo* pPI, t_int32* pdwCount, t_uint32 dwFlag) {
  const bool all = dwFlag & QNV5_PINFO_GET_ALL, one = dwFlag & QNV5_PINFO_GET_ONE;
  const t_uint32 query_bits = QNV5_PINFO_GET_ALL | QNV5_PINFO_GET_ONE | QNV5_PINFO_GET_COUNT | QNV5_PINFO_GET_LDEV;
  if (psDevice == nullptr || pdwCount == nullptr) return QNV5_EINVALID;
  if (((all || one) && pPI == nullptr) || (all && one) || (dwFlag & query_bits) == 0) return QNV5_EINVALID;
  if (all && *pdwCount <= 0) return QNV5_EINVALID;

  std::memset(&gList, 0, sizeof gList);
  const bool locked = dwFlag & QNV5_PINFO_LOCK;
  if (locked && qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  return unlock_with(query(psDevice, pPI, pdwCount, dwFlag), locked);
}

// Only the LBA form of an entry is written: its CHS fields say 1023/254/63, as for every
// partition beyond the first 8 GB; the medium's geometry is never used to address it.
t_int32 qnv5_pm_fdisk_new(const t_char* psDevice, const t_pinfo* pPI, t_boolean) {
  if (psDevice == nullptr || pPI == nullptr) return QNV5_EINVALID;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  return unlock_with(create(psDevice, pPI), true);
}

t_int32 qnv5_pm_fdisk_delete(const t_char* psDevice, t_int32 dwPN) {
  if (psDevice == nullptr || dwPN < 0 || dwPN >= QNV5_MAX_PARTITION) return QNV5_EINVALID;
  if (qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  return unlock_with(remove(psDevice, dwPN), true);
}
