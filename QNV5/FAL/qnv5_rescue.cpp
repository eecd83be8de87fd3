// The rescue backup and restore. Both hold the file system's lock for their whole run, so no
// other operation changes a volume's metadata while its areas are copied, and reach the rescue
// file through the file manager's routines that leave the lock to their caller.
//
// The backup reads the areas from the physical device after the volume's caches were written
// out, so the copy is what the medium holds. The restore writes straight onto the physical
// device, which is why no volume of that device may be mounted; it checks the whole rescue
// file before it writes a single sector, since a device written half-way is not rolled back.

#include "QNV5/FAL/qnv5_rescue.h"

#include <cstring>

#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/FAL/qnv5_fm.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"

namespace {

constexpr t_uint32 kSector = QNV5_RESCUE_RECORD_SIZE;

t_uint32 checksum(const t_rescue_info& i) {
  return i.dwReadFrom ^ i.dwWriteTo ^ i.bEmbedded ^ i.enuTypes ^ i.dwMagic1 ^ i.dwLength;
}

bool valid_record(const t_rescue_info& i, t_uint32 dwIndex) {
  return i.dwMagic1 == QNV5_RESCUE_MAGIC + dwIndex && i.dwMagic2 == checksum(i);
}

bool is_end(const t_rescue_info& i) { return i.enuTypes == enuRESCUE_EOR; }

t_int32 moved(t_int32 r, t_uint32 dwWanted) {
  if (r == static_cast<t_int32>(dwWanted)) return QNV5_OK;
  return r < 0 ? r : QNV5_EIO;
}

// Sectors of the physical device itself, through its own operations.
t_int32 device_read(t_physical_device_table_entry* p, t_uint32 dwSector, t_uint8* pBuff, t_uint32 dwCount) {
  return moved(p->stOp.pfReadSector(dwSector, pBuff, dwCount, p->stOp.pUser), dwCount);
}

t_int32 device_write(t_physical_device_table_entry* p, t_uint32 dwSector, const t_uint8* pBuff, t_uint32 dwCount) {
  return moved(p->stOp.pfWriteSector(dwSector, pBuff, dwCount, p->stOp.pUser), dwCount);
}

t_int32 file_read(t_int32 dwFd, t_uint8* pBuff, t_uint32 dwBytes) {
  return moved(qnv5_fm_read_write(dwFd, pBuff, dwBytes, QNV5_TRUE, QNV5_FALSE), dwBytes);
}

t_int32 file_write(t_int32 dwFd, t_uint8* pBuff, t_uint32 dwBytes) {
  return moved(qnv5_fm_read_write(dwFd, pBuff, dwBytes, QNV5_FALSE, QNV5_FALSE), dwBytes);
}

t_int32 file_skip(t_int32 dwFd, t_uint32 dwSectors) {
  return qnv5_fm_lseek(dwFd, static_cast<off_t>(dwSectors) * kSector, SEEK_CUR, nullptr, QNV5_FALSE);
}

// The buffer carries whole sectors at a time.
t_uint32 sectors_in(t_uint32 dwBufSize) { return dwBufSize / kSector; }

t_physical_device_table_entry* device_of(const t_volume_table_entry* v) {
  const t_logical_device_table_entry* l = qnv5_ddm_get_entry(v->stBootRecord.wDevId);
  return l != nullptr ? qnv5_pdm_get_entry(l->wPDevId) : nullptr;
}

// ---- Backup ----

// An area of the device appended to the rescue file.
t_int32 save_area(t_int32 dwFd, t_physical_device_table_entry* p, const t_rescue_info& i, t_uint8* pBuff,
                  t_uint32 dwBufSize) {
  for (t_uint32 done = 0; done < i.dwLength;) {
    t_uint32 n = i.dwLength - done;
    if (n > sectors_in(dwBufSize)) n = sectors_in(dwBufSize);
    t_int32 r = device_read(p, i.dwWriteTo + done, pBuff, n);
    if (r == QNV5_OK) r = file_write(dwFd, pBuff, n * kSector);
    if (r < 0) return r;
    done += n;
  }
  return QNV5_OK;
}

t_int32 save_records(t_volume_table_entry* v, t_int32 dwFd, t_uint32 dwTypes, t_uint8* pBuff, t_uint32 dwBufSize) {
  t_physical_device_table_entry* p = device_of(v);
  const t_logical_device_table_entry* l = qnv5_ddm_get_entry(v->stBootRecord.wDevId);
  if (p == nullptr || l == nullptr) return QNV5_ENODEV;
  t_rescue_context context = {};
  context.wVolId = v->wVolId;
  // A volume's areas cannot add up to more than its partition and the table in front of it:
  // a root directory whose chain runs in a circle would otherwise be enumerated for ever.
  const t_uint64 limit = t_uint64{l->stLDI.dwSectorCount} + 1;
  t_uint64 seen = 0;
  for (t_uint32 index = 0;;) {
    t_rescue_info i;
    t_int32 r = v->fsOp.vOp.pfGetRescueInfo(&context, &i);
    if (r < 0) return r;
    seen += i.dwLength;
    if (seen > limit) return QNV5_EFAT;
    if (!is_end(i) && !(i.enuTypes & dwTypes)) continue;
    if (!is_end(i) && (dwTypes & enuRESCUE_EMBED_ALL)) i.bEmbedded = 1;
    i.dwMagic1 = QNV5_RESCUE_MAGIC + index++;
    i.dwMagic2 = checksum(i);
    std::memset(pBuff, 0, kSector);
    std::memcpy(pBuff, &i, sizeof i);
    r = file_write(dwFd, pBuff, kSector);
    if (r == QNV5_OK && i.bEmbedded) r = save_area(dwFd, p, i, pBuff, dwBufSize);
    if (r < 0 || is_end(i)) return r;
  }
}

t_int32 backup_locked(const t_char* psVolume, const t_char* psRescueFile, t_uint32 dwTypes, t_uint8* pBuff,
                      t_uint32 dwBufSize) {
  const t_int32 id = qnv5_vm_get_volume_id(psVolume);
  if (id < 0) return id;
  t_volume_table_entry* v = qnv5_vm_get_volume_entry(static_cast<t_uint32>(id));
  if (v->dwFlag & enuVOLUME_IOCTL) return QNV5_EACCESS;
  if (v->fsOp.vOp.pfGetRescueInfo == nullptr) return QNV5_ENOSUPPORT;
  const t_uint16 dev = v->stBootRecord.wDevId;
  t_int32 r = qnv5_bcm_sync_dev(dev, 0);
  if (r == QNV5_OK) r = qnv5_fcm_sync_dev(dev, enuFCACHE_SYNC);
  if (r < 0) return r;
  const t_int32 fd = qnv5_fm_open(nullptr, psRescueFile, O_WRONLY | O_CREAT | O_TRUNC, 0, QNV5_FALSE);
  if (fd < 0) return fd;
  r = save_records(v, fd, dwTypes, pBuff, dwBufSize);
  const t_int32 synced = qnv5_fm_fsync(fd, QNV5_FALSE);
  const t_int32 closed = qnv5_fm_close(fd, QNV5_FALSE);
  if (r < 0) return r;
  return synced < 0 ? synced : closed;
}

// ---- Restore ----

bool mounted_on(t_int32 dwPDev) {
  for (t_uint32 i = 0; i < qnv5_volume_count && i < QNV5_VOLUME_MAX; ++i) {
    const t_volume_table_entry& v = stVolumeTable[i];
    if (!(v.dwFlag & enuVOLUME_MOUNTED)) continue;
    const t_logical_device_table_entry* l = qnv5_ddm_get_entry(v.stBootRecord.wDevId);
    if (l != nullptr && l->wPDevId == dwPDev) return true;
  }
  return false;
}

bool inside(const t_physical_device_table_entry* p, t_uint32 dwSector, t_uint32 dwCount) {
  return t_uint64{dwSector} + dwCount <= p->stPDI.dwSectorCount;
}

// The whole file, record by record: every record in its place with its checksum, every area
// on the device, and the end record reached. -6 otherwise.
t_int32 check_file(t_int32 dwFd, const t_physical_device_table_entry* p, t_uint8* pBuff) {
  for (t_uint32 index = 0;; ++index) {
    if (file_read(dwFd, pBuff, kSector) < 0) return QNV5_EINVALID;
    t_rescue_info i;
    std::memcpy(&i, pBuff, sizeof i);
    if (!valid_record(i, index)) return QNV5_EINVALID;
    if (is_end(i)) return QNV5_OK;
    if (!inside(p, i.dwWriteTo, i.dwLength) || (!i.bEmbedded && !inside(p, i.dwReadFrom, i.dwLength))) {
      return QNV5_EINVALID;
    }
    if (i.bEmbedded && file_skip(dwFd, i.dwLength) < 0) return QNV5_EINVALID;
  }
}

// One area back onto the device: from the sectors that follow its record, or from its copy on
// the device itself.
t_int32 restore_area(t_int32 dwFd, t_physical_device_table_entry* p, const t_rescue_info& i, t_uint8* pBuff,
                     t_uint32 dwBufSize) {
  for (t_uint32 done = 0; done < i.dwLength;) {
    t_uint32 n = i.dwLength - done;
    if (n > sectors_in(dwBufSize)) n = sectors_in(dwBufSize);
    t_int32 r = i.bEmbedded ? file_read(dwFd, pBuff, n * kSector) : device_read(p, i.dwReadFrom + done, pBuff, n);
    if (r == QNV5_OK) r = device_write(p, i.dwWriteTo + done, pBuff, n);
    if (r < 0) return i.bEmbedded ? QNV5_EIO : r;
    done += n;
  }
  return QNV5_OK;
}

t_int32 restore_records(t_int32 dwFd, t_physical_device_table_entry* p, t_uint32 dwTypes, t_uint8* pBuff,
                        t_uint32 dwBufSize) {
  t_int32 r = QNV5_OK;
  for (;;) {
    r = file_read(dwFd, pBuff, kSector);
    if (r < 0) return r;
    t_rescue_info i;
    std::memcpy(&i, pBuff, sizeof i);
    if (is_end(i)) return QNV5_OK;
    if (i.enuTypes & dwTypes) {
      r = restore_area(dwFd, p, i, pBuff, dwBufSize);
    } else if (i.bEmbedded) {
      r = file_skip(dwFd, i.dwLength);
    }
    if (r < 0) return r;
  }
}

t_int32 restore_locked(const t_char* psDevice, const t_char* psRescueFile, t_uint32 dwTypes, t_uint8* pBuff,
                       t_uint32 dwBufSize) {
  const t_int32 pdev = qnv5_pdm_get_device_id(psDevice);
  if (pdev < 0) return pdev;
  t_physical_device_table_entry* p = qnv5_pdm_get_entry(pdev);
  if (p == nullptr) return QNV5_ENODEV;
  if (mounted_on(pdev)) return QNV5_EBUSY;
  const t_int32 fd = qnv5_fm_open(nullptr, psRescueFile, O_RDONLY, 0, QNV5_FALSE);
  if (fd < 0) return fd;
  t_int32 r = check_file(fd, p, pBuff);
  if (r == QNV5_OK) r = qnv5_fm_lseek(fd, 0, SEEK_SET, nullptr, QNV5_FALSE);
  if (r == QNV5_OK) r = restore_records(fd, p, dwTypes, pBuff, dwBufSize);
  const t_int32 closed = qnv5_fm_close(fd, QNV5_FALSE);
  return r < 0 ? r : closed;
}

// Both calls check the buffer, then hold the lock for their whole run.
template <typename Work>
t_int32 locked(t_uint8* pBuff, t_uint32 dwBufSize, Work work) {
  if (pBuff == nullptr || dwBufSize < kSector) return QNV5_EINVALID;
  return qnv5_with_lock(QNV5_TRUE, work);
}

}  // namespace

t_int32 qnv5_rescue_backup(const t_char* psVolume, const t_char* psRescueFile, t_uint32 dwTypes, t_uint8* pBuff,
                           t_uint32 dwBufSize) {
  return locked(pBuff, dwBufSize, [&] { return backup_locked(psVolume, psRescueFile, dwTypes, pBuff, dwBufSize); });
}

t_int32 qnv5_rescue_restore(const t_char* psDevice, const t_char* psRescueFile, t_uint32 dwTypes, t_uint8* pBuff,
                            t_uint32 dwBufSize) {
  return locked(pBuff, dwBufSize, [&] { return restore_locked(psDevice, psRescueFile, dwTypes, pBuff, dwBufSize); });
}
