// Does a sector look like the first sector of a FAT volume? The partition manager asks before
// it writes a partition table over a medium that was formatted as one volume, and the FAT type
// before it trusts a boot sector. Every field test must pass; the order is cheapest first.

#include "QNV5/BASE/qnv5_base.h"
#include "SysUtil/byte_stream.h"

namespace {

using bytes::Le16;
using bytes::Le32;

// Offsets of the boot sector's parameter block.
constexpr int kBytesPerSector = 11;
constexpr int kSectorsPerCluster = 13;
constexpr int kNumberOfFats = 16;
constexpr int kRootEntries = 17;
constexpr int kTotalSectors16 = 19;
constexpr int kMedia = 21;
constexpr int kFatSize16 = 22;
constexpr int kTotalSectors32 = 32;
constexpr int kVolumeInfo16 = 36;    // FAT12 and FAT16
constexpr int kVolumeInfo32 = 64;    // FAT32
constexpr int kTypeTextInInfo = 18;  // 8 bytes, e.g. "FAT16   "

}  // namespace

t_int32 qnv5_fs_check_fat_bpb(const t_uint8* pSector) {
  if (pSector[510] != 0x55 || pSector[511] != 0xAA) return -1;
  if (pSector[kNumberOfFats] > 5) return -1;

  const bool fat32 = Le16(pSector + kFatSize16) == 0;
  const t_uint16 root_entries = Le16(pSector + kRootEntries);
  if (fat32 ? root_entries != 0 : root_entries == 0) return -1;
  const int info = fat32 ? kVolumeInfo32 : kVolumeInfo16;
  if (!qnv5_is_print(pSector + info + kTypeTextInInfo, 8)) return -1;

  if (Le16(pSector + kTotalSectors16) != 0 && Le32(pSector + kTotalSectors32) != 0) return -1;

  switch (Le16(pSector + kBytesPerSector)) {
    case 512: case 1024: case 2048: case 4096: break;
    default: return -1;
  }
  const t_uint8 per_cluster = pSector[kSectorsPerCluster];
  if (!qnv5_is_power2(per_cluster) || per_cluster > 128) return -1;

  const t_uint8 media = pSector[kMedia];
  if (media != 0x83 && media != 0xF0 && media < 0xF8) return -1;

  if (pSector[0] != 0xEB && pSector[0] != 0xE9 && pSector[2] != 0x90) return -1;
  return 0;
}
