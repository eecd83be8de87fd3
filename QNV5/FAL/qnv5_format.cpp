// The format of a FAT volume on one logical device.
//
// Every parameter is checked before the first sector is written. The volume is then written
// in an order that never leaves a half-valid volume behind an interruption: sector 0 is
// cleared first, then the FATs, the root directory and the label, and only the boot sector,
// written last, makes the partition a volume.

#include "QNV5/FAL/qnv5_format.h"

#include <cstring>

#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/KFAT/qnv5_kfat_types.h"
#include "QNV5/OAL/qnv5_oal.h"

// The default cluster sizes by partition size; the FAT16 and FAT32 columns are the published
// FAT file-system tables.
const t_cluster_per_disk_size gstClusterSizeFat12[] = {
    {4086, 0}, {8172, 2}, {16344, 4}, {32680, 8}, {0xFFFFFFFF, 0},
};
const t_cluster_per_disk_size gstClusterSizeFat16[] = {
    {8400, 0},     {32680, 2},    {262144, 4},   {524288, 8},
    {1048576, 16}, {2097152, 32}, {4194304, 64}, {0xFFFFFFFF, 0},
};
const t_cluster_per_disk_size gstClusterSizeFat32[] = {
    {66600, 0},       {532480, 1},      {16777216, 8},
    {33554432, 16},   {67108864, 32},   {0xFFFFFFFF, 64},
};

const char gsFormatBootMessage[] =
    "This is not a bootable disk. Please insert a bootable floopy and\r\n"
    "press any key to try again...\r\n";

namespace {

constexpr t_uint32 kSector = 512;
constexpr t_uint8 kMedia = 0xF8;
constexpr t_uint32 kFat12MaxClusters = KFAT12_FORMAT_CLUSTERS_MAX;
constexpr t_uint32 kFat16MaxClusters = KFAT16_FORMAT_CLUSTERS_MAX;
static_assert(kFat12MaxClusters == 4068 && kFat16MaxClusters == 65508);
constexpr t_uint32 kFat32MaxClusters = 0x0FFFFFF6;
constexpr t_uint32 kFat32BackupBootSector = 6;
constexpr t_uint32 kFat32FSInfoSector = 1;
constexpr t_uint32 kFat32RootCluster = 2;
constexpr t_uint32 kBootCode16 = 62;
constexpr t_uint32 kBootCode32 = 90;
constexpr t_uint32 kMaxChunkSectors = 256;  // 128 KB

// What the parameters and the partition size decide.
struct Layout {
  t_uint32 type;       // enuFORMAT_FAT12..32
  t_uint32 sectors;    // N
  t_uint32 reserved;   // R
  t_uint32 root_entries;
  t_uint32 root_sectors;  // E
  t_uint32 per_cluster;   // s
  t_uint32 fats;          // F
  t_uint32 fat_size;
  t_uint32 clusters;      // K
  t_uint32 first_data;
};

// The small program in the boot sector's code area: prints the message through the video
// BIOS, waits for a key and asks the BIOS to try the next boot device. It runs at 0:7C00.
void put_boot_program(t_uint8* sector, t_uint32 at) {
  const t_uint32 message = at + 29;
  const t_uint16 address = static_cast<t_uint16>(0x7C00 + message);
  const t_uint8 code[29] = {
      0x31, 0xC0,                                    // xor ax, ax
      0x8E, 0xD8,                                    // mov ds, ax
      0xBB, 0x07, 0x00,                              // mov bx, 7
      0xBE, static_cast<t_uint8>(address), static_cast<t_uint8>(address >> 8),  // mov si, message
      0xAC,                                          // next: lodsb
      0x84, 0xC0,                                    // test al, al
      0x74, 0x06,                                    // jz done
      0xB4, 0x0E,                                    // mov ah, 0Eh
      0xCD, 0x10,                                    // int 10h
      0xEB, 0xF5,                                    // jmp next
      0x31, 0xC0,                                    // done: xor ax, ax
      0xCD, 0x16,                                    // int 16h (wait for a key)
      0xCD, 0x19,                                    // int 19h (next boot device)
      0xEB, 0xFE,                                    // jmp $
  };
  std::memcpy(sector + at, code, sizeof code);
  std::memcpy(sector + message, gsFormatBootMessage, sizeof gsFormatBootMessage);
}

t_uint32 ceil_div(t_uint64 a, t_uint64 b) { return static_cast<t_uint32>((a + b - 1) / b); }

t_int32 choose_layout(const t_format_param& p, const t_physical_device_table_entry& pd,
                      t_uint32 sectors, Layout* out) {
  Layout l = {};
  l.type = p.wFatType;
  l.sectors = sectors;
  l.fats = p.dwNumFats == 0 ? 2 : p.dwNumFats;
  const t_cluster_per_disk_size* table;
  switch (l.type) {
    case enuFORMAT_FAT12: table = gstClusterSizeFat12; l.reserved = 1; break;
    case enuFORMAT_FAT16: table = gstClusterSizeFat16; l.reserved = 1; break;
    case enuFORMAT_FAT32: table = gstClusterSizeFat32; l.reserved = 32; break;
    default: return QNV5_EINVALID;
  }

  l.per_cluster = qnv5_format_get_cluster_size(table, sectors);
  if (l.type == enuFORMAT_FAT16 && l.per_cluster > 128) return QNV5_EINVALID;
  if (p.dwSectorsPerCluster != 0) {
    if (!qnv5_is_power2(p.dwSectorsPerCluster) || p.dwSectorsPerCluster > 128) return QNV5_EINVALID;
    l.per_cluster = p.dwSectorsPerCluster;
  }
  if (l.per_cluster == 0 || l.per_cluster * kSector > 32768) return QNV5_EINVALID;

  if (l.type != enuFORMAT_FAT32) {
    l.root_entries = p.dwRootDirectoryEntries == 0 ? 512 : p.dwRootDirectoryEntries;
    if (l.root_entries < 16 || l.root_entries > 32767) return QNV5_EINVALID;
    if ((l.root_entries * KFAT_DIR_ENTRY_SIZE) % kSector != 0) return QNV5_EINVALID;
    l.root_sectors = l.root_entries * KFAT_DIR_ENTRY_SIZE / kSector;
  }
  if (sectors < l.reserved + 64) return QNV5_EINVALID;

  const t_uint64 d = t_uint64{sectors} - l.reserved - l.root_sectors;
  const t_uint64 s = l.per_cluster, f = l.fats;
  t_uint64 max_clusters;
  switch (l.type) {
    case enuFORMAT_FAT12:
      l.fat_size = ceil_div(3 * (d + 2 * s), 3 * f + 2 * s * kSector);
      max_clusters = t_uint64{l.fat_size} * kSector * 2 / 3;
      if (max_clusters > kFat12MaxClusters) max_clusters = kFat12MaxClusters;
      break;
    case enuFORMAT_FAT16:
      l.fat_size = ceil_div(2 * (d + 2 * s), s * kSector + 2 * f);
      max_clusters = t_uint64{l.fat_size} * kSector / 2;
      if (max_clusters > kFat16MaxClusters) max_clusters = kFat16MaxClusters;
      break;
    default:
      l.fat_size = ceil_div(4 * (d + 2 * s), s * kSector + 4 * f);
      max_clusters = t_uint64{l.fat_size} * kSector / 4;
      if (max_clusters > kFat32MaxClusters) max_clusters = kFat32MaxClusters;
      break;
  }
  if (f * l.fat_size >= d) return QNV5_EINVALID;
  l.clusters = static_cast<t_uint32>((d - f * l.fat_size) / s);
  if (l.type == enuFORMAT_FAT16 && l.clusters < KFAT12_CLUSTERS_MIN) return QNV5_EINVALID;
  if (l.type == enuFORMAT_FAT32 && l.clusters <= KFAT16_CLUSTERS_MAX) return QNV5_EINVALID;
  if (l.clusters > max_clusters || l.clusters == 0) return QNV5_EINVALID;
  l.first_data = l.reserved + l.fats * l.fat_size + l.root_sectors;
  (void)pd;
  *out = l;
  return QNV5_OK;
}

void build_boot_sector(const t_format_param& p, const t_physical_device_table_entry& pd,
                       const Layout& l, t_uint8* sector) {
  std::memset(sector, 0, kSector);
  t_boot_sector_common bs = {};
  bs.sJmpBoot[0] = 0xE9;
  bs.sJmpBoot[1] = 0x09;
  bs.sJmpBoot[2] = 0x90;
  std::memcpy(bs.sOemName, "MSWIN4.1", 8);
  bs.wBytesPerSec = kSector;
  bs.bSectorsPerClus = static_cast<t_uint8>(l.per_cluster);
  bs.wRsvdSecCnt = static_cast<t_uint16>(l.reserved);
  bs.bNumFATs = static_cast<t_uint8>(l.fats);
  bs.bMedia = kMedia;
  bs.wSecPerTrack = static_cast<t_uint16>(pd.stPDI.dwSectorsPerHead);
  bs.wNumHeads = pd.stPDI.wHeadsPerCylinder;
  bs.dwHiddSec = 0;
  if (l.type == enuFORMAT_FAT32) {
    bs.dwTotSec32 = l.sectors;
  } else {
    bs.wRootEntCnt = static_cast<t_uint16>(l.root_entries);
    bs.wFATSz16 = static_cast<t_uint16>(l.fat_size);
    if (l.sectors < 0x10000) {
      bs.wTotSec16 = static_cast<t_uint16>(l.sectors);
    } else {
      bs.dwTotSec32 = l.sectors;
    }
  }
  std::memcpy(sector, &bs, sizeof bs);

  t_uint32 info_at = KFAT_BS_VOLINFO16_OFFSET;
  if (l.type == enuFORMAT_FAT32) {
    t_boot_sector_32ext ext = {};
    ext.dwFATSz32 = l.fat_size;
    ext.dwRootClus = kFat32RootCluster;
    ext.wFSInfo = kFat32FSInfoSector;
    ext.wBkBootSec = kFat32BackupBootSector;
    std::memcpy(sector + KFAT_BS_32EXT_OFFSET, &ext, sizeof ext);
    info_at = KFAT_BS_VOLINFO32_OFFSET;
  }

  t_volume_info info = {};
  info.bBootSig = 0x29;
  info.dwVolID = static_cast<t_uint32>(qnv5_time(nullptr));
  // A volume without a label says so in the published way; blanks there read as a damaged
  // label to other systems' checkers.
  const bool no_label = std::memcmp(p.sVolumeName, "           ", 11) == 0;
  std::memcpy(info.sVolLab, no_label ? "NO NAME    " : p.sVolumeName, 11);
  std::memcpy(info.sFileSysType,
              l.type == enuFORMAT_FAT12 ? "FAT12   " : l.type == enuFORMAT_FAT16 ? "FAT16   " : "FAT32   ", 8);
  std::memcpy(sector + info_at, &info, sizeof info);

  put_boot_program(sector, l.type == enuFORMAT_FAT32 ? kBootCode32 : kBootCode16);
  sector[510] = 0x55;
  sector[511] = 0xAA;
}

// The format writes straight to the medium, at the partition's absolute sectors.
class Writer {
 public:
  Writer(const t_physical_device_table_entry& pd, const t_logical_device_table_entry& ld)
      : pd_(pd), start_(ld.stLDI.dwStartSector) {}

  t_int32 write(t_uint32 sector, const t_uint8* buff, t_uint32 count) const {
    const t_int32 r = pd_.stOp.pfWriteSector(start_ + sector, buff, count, pd_.stOp.pUser);
    if (r == static_cast<t_int32>(count)) return QNV5_OK;
    return r < 0 ? r : QNV5_EIO;
  }
  t_int32 read(t_uint32 sector, t_uint8* buff, t_uint32 count) const {
    const t_int32 r = pd_.stOp.pfReadSector(start_ + sector, buff, count, pd_.stOp.pUser);
    if (r == static_cast<t_int32>(count)) return QNV5_OK;
    return r < 0 ? r : QNV5_EIO;
  }
  t_int32 ioctl(t_uint32 command, void* arg) const {
    return pd_.stOp.pfIoctl != nullptr ? pd_.stOp.pfIoctl(command, arg, pd_.stOp.pUser) : QNV5_ENOSUPPORT;
  }
  t_uint32 absolute(t_uint32 sector) const { return start_ + sector; }
  const t_physical_device_table_entry& device() const { return pd_; }

 private:
  const t_physical_device_table_entry& pd_;
  t_uint32 start_;
};

// Zeros over count sectors from first, in chunks of the buffer's size.
t_int32 write_zeros(const Writer& w, t_uint32 first, t_uint32 count, t_uint8* chunk, t_uint32 chunk_sectors) {
  std::memset(chunk, 0, chunk_sectors * kSector);
  while (count > 0) {
    const t_uint32 n = count < chunk_sectors ? count : chunk_sectors;
    const t_int32 r = w.write(first, chunk, n);
    if (r < 0) return r;
    first += n;
    count -= n;
  }
  return QNV5_OK;
}

void mark_first_entries(t_uint8* sector, t_uint32 type) {
  const t_uint32 eoc = type == enuFORMAT_FAT12 ? 0xFFF : type == enuFORMAT_FAT16 ? 0xFFFF : 0xFFFFFFFF;
  const t_uint32 media = type == enuFORMAT_FAT12 ? 0xF00u | kMedia
                         : type == enuFORMAT_FAT16 ? 0xFF00u | kMedia
                                                   : 0x0FFFFF00u | kMedia;
  qnv5_format_mark_fat(sector, 0, media, type);
  qnv5_format_mark_fat(sector, 1, eoc, type);
  if (type == enuFORMAT_FAT32) qnv5_format_mark_fat(sector, kFat32RootCluster, 0x0FFFFFFF, type);
}

// Each FAT copy: its first sector holds entries 0 and 1 (and the FAT32 root's end of chain),
// everything else is zero. The first write runs to the next multiple of 4 device sectors so
// that the large zero writes after it start aligned.
t_int32 write_fats(const Writer& w, const Layout& l, t_uint8* chunk, t_uint32 chunk_sectors) {
  for (t_uint32 copy = 0; copy < l.fats; ++copy) {
    const t_uint32 first = l.reserved + copy * l.fat_size;
    t_uint32 head = 4 - w.absolute(first) % 4;
    if (head > chunk_sectors) head = chunk_sectors;
    if (head > l.fat_size) head = l.fat_size;
    std::memset(chunk, 0, head * kSector);
    mark_first_entries(chunk, l.type);
    t_int32 r = w.write(first, chunk, head);
    if (r < 0) return r;
    r = write_zeros(w, first + head, l.fat_size - head, chunk, chunk_sectors);
    if (r < 0) return r;
  }
  return QNV5_OK;
}

// The bad-sector scan of the data area, FAT sector by FAT sector: the clusters one FAT sector
// describes are written (or read) in runs of whole clusters; a run that fails marks one
// cluster bad, and the FAT sector with marks is written into every copy.
t_int32 scan_data_area(const Writer& w, const t_format_param& p, const Layout& l, t_uint32* pdwBad) {
  const t_uint32 cluster_bytes = l.per_cluster * kSector;
  if (p.pScanningBuffer == nullptr || p.dwBufferSize < cluster_bytes) {
    qnv5_err_set_errno(QNV5_EPROG);
    return QNV5_EERROR;
  }
  t_uint32 recovery = (p.enuFormatFlag & enuFORMAT_RECOVERY_ON) ? 1 : 0;
  w.ioctl(QNV5_IOCTL_SET_RECOVERY_MODE, &recovery);

  const bool read_only = (p.enuFormatFlag & enuFORMAT_SCAN_READONLY) != 0;
  const t_uint32 per_run = p.dwBufferSize / cluster_bytes;
  const t_uint32 per_sector = l.type == enuFORMAT_FAT16 ? 256 : 128;
  const t_uint32 last = l.clusters + 1;
  t_uint8 image[kSector];
  t_int32 result = QNV5_OK;
  for (t_uint32 fs = 0; fs < l.fat_size && result == QNV5_OK; ++fs) {
    t_uint32 c = fs * per_sector < 2 ? 2 : fs * per_sector;
    const t_uint32 end = (fs + 1) * per_sector - 1 < last ? (fs + 1) * per_sector - 1 : last;
    if (c > end) break;
    std::memset(image, 0, sizeof image);
    if (fs == 0) mark_first_entries(image, l.type);
    bool marked = false;
    while (c <= end) {
      t_uint32 n = end - c + 1;
      if (n > per_run) n = per_run;
      const t_uint32 sector = l.first_data + (c - 2) * l.per_cluster;
      const t_int32 r = read_only ? w.read(sector, p.pScanningBuffer, n * l.per_cluster)
                                  : w.write(sector, p.pScanningBuffer, n * l.per_cluster);
      if (r == QNV5_OK) {
        c += n;
        continue;
      }
      t_uint32 good = 0;
      t_uint32 bad = c;
      if (w.ioctl(QNV5_IOCTL_GET_LASTERROR, &good) >= 0 && good < n * l.per_cluster) {
        bad = c + good / l.per_cluster;
      }
      qnv5_format_mark_fat(image, bad, 0x0FFFFFF7, l.type);
      ++*pdwBad;
      marked = true;
      c = bad + 1;
    }
    if (marked) {
      for (t_uint32 copy = 0; copy < l.fats && result == QNV5_OK; ++copy) {
        result = w.write(l.reserved + copy * l.fat_size + fs, image, 1);
      }
    }
  }
  recovery = 0;
  w.ioctl(QNV5_IOCTL_SET_RECOVERY_MODE, &recovery);
  return result;
}

t_int32 write_root_and_label(const Writer& w, const t_format_param& p, const Layout& l,
                             t_uint8* chunk, t_uint32 chunk_sectors) {
  const t_uint32 root = l.type == enuFORMAT_FAT32 ? l.first_data : l.reserved + l.fats * l.fat_size;
  const t_uint32 root_sectors = l.type == enuFORMAT_FAT32 ? l.per_cluster : l.root_sectors;
  t_int32 r = write_zeros(w, root, root_sectors, chunk, chunk_sectors);
  if (r < 0) return r;
  if (std::memcmp(p.sVolumeName, "           ", 11) == 0) return QNV5_OK;

  const struct tm* now = qnv5_localtime();
  if (now == nullptr) return QNV5_EERROR;
  t_dir_entry label = {};
  std::memcpy(label.sDir_Name, p.sVolumeName, 11);
  label.cDir_Attr = enuFAT_ATTR_VOLUME;
  label.wDir_WrtTime = static_cast<t_uint16>(now->tm_sec / 2 + now->tm_min * 32 + now->tm_hour * 2048);
  label.wDir_WrtDate = static_cast<t_uint16>(now->tm_mday + (now->tm_mon + 1) * 32 + (now->tm_year - 80) * 512);
  std::memset(chunk, 0, kSector);
  std::memcpy(chunk, &label, sizeof label);
  return w.write(root, chunk, 1);
}

}  // namespace

t_uint32 qnv5_format_get_cluster_size(const t_cluster_per_disk_size* pTable, t_uint32 dwSectors) {
  for (;; ++pTable) {
    if (dwSectors <= pTable->dwSectors) return pTable->dwSectorsPerCluster;
  }
}

void qnv5_format_mark_fat(t_uint8* pSector, t_uint32 dwCluster, t_uint32 dwValue, t_uint32 dwFatType) {
  switch (dwFatType) {
    case enuFORMAT_FAT12: {
      t_uint8* p = pSector + dwCluster + dwCluster / 2;
      if (dwCluster & 1) {
        p[0] = static_cast<t_uint8>((p[0] & 0x0F) | (dwValue & 0x0F) << 4);
        p[1] = static_cast<t_uint8>(dwValue >> 4);
      } else {
        p[0] = static_cast<t_uint8>(dwValue);
        p[1] = static_cast<t_uint8>((p[1] & 0xF0) | ((dwValue >> 8) & 0x0F));
      }
      break;
    }
    case enuFORMAT_FAT16: {
      t_uint8* p = pSector + (dwCluster * 2) % kSector;
      p[0] = static_cast<t_uint8>(dwValue);
      p[1] = static_cast<t_uint8>(dwValue >> 8);
      break;
    }
    default: {
      // Entry 1 keeps all its bits (the clean-shutdown flags); every other value is 28 bits.
      const t_uint32 v = dwCluster == 1 ? dwValue : dwValue & 0x0FFFFFFF;
      std::memcpy(pSector + (dwCluster * 4) % kSector, &v, 4);
      break;
    }
  }
}

t_int32 qnv5_format_fat(t_format_param* pParam) {
  if (pParam == nullptr) return QNV5_EINVALID;
  t_format_param& p = *pParam;
  if (p.wDevId >= qnv5_volume_count) return QNV5_EINVALID;
  const t_logical_device_table_entry* ld = qnv5_ddm_get_entry(p.wDevId);
  if (ld == nullptr) return QNV5_ENODEV;
  const t_physical_device_table_entry* pd = qnv5_pdm_get_entry(ld->wPDevId);
  if (pd == nullptr || pd->wTimeStamp != ld->wTimeStamp) return QNV5_ENOMEDIA;

  p.dwBytesPerSec = kSector;
  p.dwBytesPerSecBits = 9;
  Layout l;
  t_int32 r = choose_layout(p, *pd, ld->stLDI.dwSectorCount, &l);
  if (r < 0) return r;
  p.dwSectorsPerCluster = l.per_cluster;
  p.dwSectorsPerClusterBits = qnv5_log2(l.per_cluster);

  t_uint8* boot = static_cast<t_uint8*>(_ess_pstack_get(kSector, QNV5_TRUE));
  if (boot == nullptr) {
    qnv5_err_set_errno(QNV5_ENOMEM);
    return QNV5_EERROR;
  }
  t_uint32 chunk_sectors = ess_pstack_free() / kSector;
  if (chunk_sectors > kMaxChunkSectors) chunk_sectors = kMaxChunkSectors;
  t_uint8* chunk = chunk_sectors == 0 ? nullptr : static_cast<t_uint8*>(_ess_pstack_get(chunk_sectors * kSector, QNV5_TRUE));
  if (chunk == nullptr) {
    _ess_pstack_put(boot, kSector);
    qnv5_err_set_errno(QNV5_ENOMEM);
    return QNV5_EERROR;
  }

  const Writer w(*pd, *ld);
  t_uint32 bad = 0;
  if ((pd->stPDI.dwFlag & QNV5_PDEV_ERASE) && pd->stOp.pfEraseSector != nullptr) {
    pd->stOp.pfEraseSector(w.absolute(0), l.sectors, pd->stOp.pUser);
  }
  r = w.write(0, chunk, 1);  // the chunk is still zero: the old volume disappears first
  if (r == QNV5_OK) r = write_fats(w, l, chunk, chunk_sectors);
  if (r == QNV5_OK && l.type != enuFORMAT_FAT12 && !(p.enuFormatFlag & enuFORMAT_SCAN_SKIP)) {
    r = scan_data_area(w, p, l, &bad);
  }
  if (r == QNV5_OK) r = write_root_and_label(w, p, l, chunk, chunk_sectors);
  if (r == QNV5_OK) r = write_zeros(w, l.sectors - 1, 1, chunk, 1);
  if (r == QNV5_OK) {
    build_boot_sector(p, *pd, l, boot);
    if (l.type == enuFORMAT_FAT32) {
      r = w.write(kFat32BackupBootSector, boot, 1);
      if (r == QNV5_OK) {
        t_fat32_FSInfo info = {};
        info.dwFSI_LeadSig = KFAT_FSI_LEAD_SIG;
        info.dwFSI_StrucSig = KFAT_FSI_STRUC_SIG;
        // Every data cluster is free but the root directory's, and those the scan found bad.
        info.dwFSI_FreeCount = l.clusters - 1 - bad;
        info.dwFSI_Nxt_Free = 2;
        info.dwFSI_TrainSig = KFAT_FSI_TRAIL_SIG;
        r = w.write(kFat32FSInfoSector, reinterpret_cast<const t_uint8*>(&info), 1);
      }
    }
    if (r == QNV5_OK) r = w.write(0, boot, 1);
  }
  _ess_pstack_put(chunk, chunk_sectors * kSector);
  _ess_pstack_put(boot, kSector);
  return r;
}
