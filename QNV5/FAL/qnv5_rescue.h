// The rescue backup: the system areas of a mounted volume (the partition-table sector in front
// of it, its reserved sectors, its FAT, its root directory) saved into a rescue file on any
// volume, and written back onto the raw device when the volume's own copies are damaged.
//
// A rescue file is a row of 512-byte records, each followed by the sectors of its area when
// the area is kept in the file ("embedded"); an area that is not embedded is copied back from
// another place of the device (the first FAT from the second). An end record closes the row.
// The volume's file-system type says where its areas lie, one record per call.

#pragma once

#include "QNV5/API/qnv5.h"

#define QNV5_RESCUE_MAGIC 0x35544755u
#define QNV5_RESCUE_RECORD_SIZE 512

// The first 28 bytes of a record (the rest is zero), little-endian.
typedef struct t_rescue_info_s {
  t_uint32 dwMagic1;    // QNV5_RESCUE_MAGIC + the record's index in the file
  t_uint32 enuTypes;    // t_enu_rescue_type of the area
  t_uint32 dwWriteTo;   // absolute sector of the physical device where the area belongs
  t_uint32 dwReadFrom;  // absolute sector of the copy of an area that is not embedded
  t_uint32 bEmbedded;   // 1: the area's sectors follow the record
  t_uint32 dwLength;    // sectors
  t_uint32 dwMagic2;    // exclusive-or of the six fields above
} t_rescue_info;
static_assert(sizeof(t_rescue_info) == 28);

// Where the type's enumeration of a volume stands between two calls.
typedef struct t_rescue_context_s {
  t_uint16 wVolId;
  t_uint16 wDummy;
  t_uint32 dwState;   // 0 at the start
  t_uint32 dwCursor;  // the type's own position inside a step
} t_rescue_context;

t_int32 qnv5_rescue_backup(const t_char* psVolume, const t_char* psRescueFile, t_uint32 dwTypes, t_uint8* pBuff,
                           t_uint32 dwBufSize);
t_int32 qnv5_rescue_restore(const t_char* psDevice, const t_char* psRescueFile, t_uint32 dwTypes, t_uint8* pBuff,
                            t_uint32 dwBufSize);
