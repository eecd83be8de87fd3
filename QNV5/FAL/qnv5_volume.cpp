// The volume table. The volume manager fills and frees its entries; the caches and the FAT
// core reach a volume through its index, which the logical device it is mounted on keeps.

#include "QNV5/FAL/qnv5_volume.h"

#include <cstring>

#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_tune.h"

t_volume_table_entry stVolumeTable[QNV5_VOLUME_MAX];

t_volume_table_entry* qnv5_vm_get_volume_entry(t_uint32 dwVolId) {
  if (dwVolId >= qnv5_volume_count || dwVolId >= QNV5_VOLUME_MAX) return nullptr;
  return &stVolumeTable[dwVolId];
}

t_volume_table_entry* qnv5_vm_get_volume_of_device(t_int32 dwDevId) {
  const t_logical_device_table_entry* l = qnv5_ddm_get_entry(dwDevId);
  if (l == nullptr || l->wVolId < 0) return nullptr;
  t_volume_table_entry* v = qnv5_vm_get_volume_entry(static_cast<t_uint32>(l->wVolId));
  if (v == nullptr || v->stBootRecord.wDevId != dwDevId) return nullptr;
  return v;
}

void qnv5_vm_free_volume_entry(t_volume_table_entry* pVol) {
  const auto index = static_cast<t_uint16>(pVol - stVolumeTable);
  std::memset(static_cast<void*>(pVol), 0, sizeof *pVol);
  pVol->wVolId = index;
  pVol->pstRoot = nullptr;
  pVol->stBootRecord.wDevId = qnv5_volume_count;
  pVol->pstHDir = nullptr;
  t_list_init(&pVol->stBootRecord.o_files);
  t_list_init(&pVol->stLogFTE.stListBCE);
}
