// The partition table: a PC master boot record in sector 0 of a physical device, with logical
// partitions in a chain of extended boot records behind an extended entry. All values on disk
// are little-endian.
//
// Partition numbers index a list built from the table on every call: the primary slots in
// order (an empty slot keeps its place as an empty entry), an extended slot replaced by its
// logical partitions in chain order. A device without a valid table is one partition covering
// the whole device.

#pragma once

#include "QNV5/API/qnv5_types.h"
#include "QNV5/FAL/qnv5_device.h"

#define QNV5_MAX_PARTITION 20   // entries of the partition list
#define QNV5_MAX_EBR 20         // extended boot records followed in one chain
#define QNV5_MBR_TABLE_OFFSET 446
#define QNV5_MBR_SLOTS 4

// One entry as it lies in the sector (16 bytes, at an odd place inside it).
typedef struct __attribute__((packed)) {
  t_uint8 bBootDescriptor;  // 0x00, or 0x80 when active
  t_uint8 bStartHead;
  t_uint8 bStartSecCyl;     // bits 0-5 sector, bits 6-7 cylinder bits 8-9
  t_uint8 bStartCylinder;   // cylinder bits 0-7
  t_uint8 bPartitionType;
  t_uint8 bEndHead;
  t_uint8 bEndSecCyl;
  t_uint8 bEndCylinder;
  t_uint32 dwStartSector;
  t_uint32 dwNumSectors;
} t_partition_entry;
static_assert(sizeof(t_partition_entry) == 16);

// The decoded entry.
typedef struct {
  t_uint8 bBootDescriptor;
  t_uint8 bStartHead;
  t_uint8 bStartSector;
  t_uint8 bIsExtendedPartition;  // 1 for a logical partition found through an EBR
  t_uint16 wStartCylinder;
  t_uint8 bPartitionType;
  t_uint8 bEndHead;
  t_uint8 bEndSector;
  t_uint8 bPad;
  t_uint16 wEndCylinder;
  t_uint32 dwStartSector;
  t_uint32 dwNumSectors;
  t_uint32 dwEndSector;          // start + count - 1
} t_partition_entry_host;
static_assert(sizeof(t_partition_entry_host) == 24);

// The list built from one device's table.
typedef struct {
  t_partition_entry_host stEntry[QNV5_MAX_PARTITION];
  t_int8 bSlot[QNV5_MAX_PARTITION];  // MBR slot of a primary or empty entry, -1 for a logical
  t_uint32 dwLength;                 // list positions in use, empty ones included
  t_uint32 dwCount;                  // partitions among them
  t_uint32 dwLeftOut;                // partitions the list had no room for
} t_partition_list;

static inline t_boolean qnv5_is_extended_type(t_uint8 bType) { return bType == 0x05 || bType == 0x0F; }

// Decoding and checking. The check of one entry gives 1 valid, 0 empty, -1 invalid; with a
// device it also keeps the entry inside the device.
t_int32 qnv5_mbr_get_partition_entry(const t_uint8* pSector, t_int32 dwSlot,
                                     t_partition_entry_host* pEntry,
                                     const t_physical_device_table_entry* pPDev);
void qnv5_mbr_set_partition_entry(t_uint8* pSector, t_int32 dwSlot,
                                  const t_partition_entry_host* pEntry);
t_int32 qnv5_mbr_check_entry(const t_partition_entry_host* pEntry,
                             const t_physical_device_table_entry* pPDev);
t_boolean qnv5_mbr_check_mbr(const t_physical_device_table_entry* pPDev, const t_uint8* pSector);

// Builds the list from sector 0, reading the EBR chains through the device. 0, or -3 when two
// primary partitions overlap. Partitions beyond the list's 20 entries are counted in
// dwLeftOut and otherwise ignored.
t_int32 qnv5_mbr_build_list(t_physical_device_table_entry* pPDev, const t_uint8* pSector,
                            t_partition_list* pList);

// ---- The partition manager (under the file-system lock) ----

t_int32 qnv5_pm_get_pinfo(const t_char* psDevice, t_pinfo* pPI, t_int32* pdwCount,
                          t_uint32 dwFlag);
t_int32 qnv5_pm_fdisk_new(const t_char* psDevice, const t_pinfo* pPI, t_boolean bLBA);
t_int32 qnv5_pm_fdisk_delete(const t_char* psDevice, t_int32 dwPN);
