// Physical and logical storage devices.
//
// A physical device is a whole medium ("/dev/mmc", "/dev/sd") behind the operation table its
// glue fills. A logical device is one partition of it, named by the physical name and the
// partition number ("/dev/mmc0"), created when a volume is mounted on it; every sector number
// above this layer is relative to the start of its partition. The caches, the FAT core and the
// format move sectors only through the logical-device calls.
//
// A logical device remembers its physical device's time stamp. Unregistering the physical
// device bumps the stamp, so every logical device made before turns stale ("ejected") and its
// transfers fail until it is freed, even if a medium of the same name is registered again.

#pragma once

#include "QNV5/API/qnv5_types.h"

typedef struct {
  t_uint16 wIndex;
  t_int16 bActive;      // 1 while registered
  t_uint16 wTimeStamp;  // bumped each time the entry is freed
  t_uint16 wRefCount;   // logical devices open on it
  t_physical_device_info stPDI;
  t_physical_device_op stOp;
} t_physical_device_table_entry;

typedef struct {
  t_char szDeviceName[QNV5_DEVICE_NAME_LENGTH];
  t_logical_device_info stLDI;
  t_uint16 wIndex;
  t_uint16 bActive;
  t_int16 wVolId;       // the volume mounted on it, or qnv5_volume_count
  t_int16 wPDevId;      // its physical device, or qnv5_pdev_count
  t_uint16 wTimeStamp;  // the physical device's stamp when it was made
} t_logical_device_table_entry;

// The tables; the tuning table's qnv5_pdev_count and qnv5_ldev_count say how many entries
// are in use, at most these.
#define QNV5_PDEV_MAX 3
#define QNV5_LDEV_MAX 8
extern t_physical_device_table_entry stPDev[QNV5_PDEV_MAX];
extern t_logical_device_table_entry stLDev[QNV5_LDEV_MAX];

// ---- Physical devices ----

t_int32 qnv5_pdm_init(void);
void qnv5_pdm_reset(void);
t_int32 qnv5_pdm_register(const t_physical_device_op* pOp, t_boolean bInit, t_boolean bOpen);
t_int32 qnv5_pdm_unregister(const t_char* psName, t_boolean bClose, t_boolean bForce);
t_int32 qnv5_pdm_get_device_id(const t_char* psName);
t_physical_device_table_entry* qnv5_pdm_get_entry(t_int32 dwIndex);  // null unless active
t_int32 qnv5_pdm_read_mbr(t_physical_device_table_entry* pEntry, t_uint8* pBuff);
t_int32 qnv5_pdev_get_geometrics(t_uint32 dwSectorCount, t_uint32* pdwSectorsPerHead,
                                 t_uint32* pdwHeads, t_uint32* pdwCylinders);

// The volume manager's forced unmount of one volume, which a forced unregistration runs for
// every volume mounted on the device (flags QNV5_MOUNT_FORCE | QNV5_MOUNT_NOLOCK). The volume
// manager installs it when it starts; without it a forced unregistration only frees the
// logical devices' link to the medium (their stamps go stale).
typedef t_int32 (*t_qnv5_force_unmount)(t_int16 wVolId, t_uint32 dwFlags);
void qnv5_pdm_set_force_unmount(t_qnv5_force_unmount pfUnmount);

// ---- Logical devices ----

t_int32 qnv5_ddm_init(void);
void qnv5_ddm_reset(void);
t_int32 qnv5_ddm_allocate(const t_char* psName, t_physical_device_table_entry* pPDev);
t_int32 qnv5_ddm_deallocate(t_logical_device_table_entry* pEntry);
t_int32 qnv5_ddm_get_device_id(const t_char* psName);
t_logical_device_table_entry* qnv5_ddm_get_entry(t_int32 dwIndex);  // null unless active
t_int32 qnv5_ddm_get_device_index(const t_char* psName, t_uint32 dwLength);
t_int32 qnv5_ddm_get_partition(t_physical_device_table_entry* pPDev,
                               t_logical_device_table_entry* pLDev, t_int32 dwPN);
t_int32 qnv5_ddm_read_sector(t_int32 dwDev, t_uint32 dwSector, t_uint8* pBuff, t_uint32 dwCount);
t_int32 qnv5_ddm_write_sector(t_int32 dwDev, t_uint32 dwSector, const t_uint8* pBuff,
                              t_uint32 dwCount);
t_int32 qnv5_ddm_erase_sector(t_int32 dwDev, t_uint32 dwSector, t_uint32 dwCount);
t_int32 qnv5_ddm_ioctl(t_int32 dwDev, t_uint32 dwCommand, void* pBuff);
