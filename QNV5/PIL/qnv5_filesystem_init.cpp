// The file system's start at boot and the drive layout of the embedded flash.
//
//   partition  device       drive  sectors
//   0          /dev/mmc0    /a/    device start .. 716799
//   1          /dev/mmc1    /c/    716800 .. 737279
//   2          /dev/mmc2    /d/    737280 .. 839679
//
// The system's own drives /c/ and /d/ hold nothing the phone cannot make again, so one that
// will not mount is rebuilt on the spot: its partition entry is written anew, it is formatted
// and mounted. /a/ holds the user's files: a mount failure there may be a passing read error
// or a volume a PC can still rescue over USB, so it is mounted again, then offered to check
// disk, and rebuilt only when it holds no FAT volume at all (a blank flash, a lost partition);
// otherwise it stays unmounted and untouched, and the phone runs without it.

#include "QNV5/PIL/qnv5_filesystem_init.h"

#include <cstdarg>
#include <cstdio>

#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/OAL/qnv5_oal.h"
#include "QNV5/PIL/qnv5_pdev_heronp.h"

namespace {

constexpr const t_char* kFlash = u"/dev/mmc";
constexpr const t_char* kCardPartition = u"/dev/sd0";
constexpr const t_char* kCardDevice = u"/dev/sd";
constexpr const t_char* kCardDrive = u"/b/";
constexpr const t_char* kFatType = u"ZUZARU";
constexpr t_uint32 kStartCodePage = 28591;
constexpr t_uint8 kPartitionType = 4;
// Mounts of /a/ before its failure is taken as lasting.
constexpr int kUserDriveMounts = 3;

struct Drive {
  const t_char* device;
  const t_char* volume;
  t_int32 number;
  t_uint32 first;  // 0: the start of the device's file-system area
  t_uint32 last;
  bool user_data;
  const char* mounted;  // the first mount's line
  const char* rebuilt;  // the line after a rebuild
};

const Drive kDrives[] = {
    {u"/dev/mmc0", u"/a/", 0, 0, 716799, true, "/a/ drive is mounted successfully",
     "/a/ drive is mounted successfully"},
    {u"/dev/mmc1", u"/c/", 1, 716800, 737279, false, "/c/ drive  is mounted successfully",
     "/c/ drive is mounted successfully"},
    {u"/dev/mmc2", u"/d/", 2, 737280, 839679, false, "/d/ drive  is mounted successfully",
     "/d/ drive is mounted successfully"},
};

void info(const char* psLine) {
  DBG_LINE(KCOMMON, "%s", psLine);
}

void error(const char* psFormat, ...) __attribute__((format(printf, 1, 2)));
void error(const char* psFormat, ...) {
  if (!DBG_ON(KERROR)) return;
  char line[256];
  va_list args;
  va_start(args, psFormat);
  std::vsnprintf(line, sizeof line, psFormat, args);
  va_end(args);
  sprintln("%s", line);
}

t_int32 mount(const t_char* psDevice, const t_char* psVolume, t_uint32 dwFlags = 0) {
  return qnv5_mount(psDevice, psVolume, kFatType, dwFlags, nullptr);
}

// Check disk repairs a volume the FAT core can mount without replaying its log (a log whose
// records cannot be read fails every ordinary mount); the repaired volume is then mounted as
// usual. A volume check disk cannot walk is left as it was.
bool repaired(const Drive& d) {
  if (mount(d.device, d.volume, QNV5_MOUNT_NO_LOG) != 0) return false;
  const t_int32 checked = qnv5_chkdsk(d.device, kFatType, enuCHKDSK_REPAIR);
  qnv5_umount(d.volume);
  return checked == 0 && mount(d.device, d.volume) == 0;
}

// Whether a partition certainly holds no FAT volume: it has no entry, or its first sector is
// not a FAT boot sector. When that cannot be read, nothing is certain.
bool holds_no_volume(const Drive& d) {
  t_pinfo p = {};
  if (qnv5_get_partition_info(d.device, &p) != 0) return false;
  if (p.dwNumSectors == 0) return true;
  alignas(4) t_uint8 sector[512];
  if (qnv5_sm_lock() != QNV5_OK) return false;
  const t_physical_device_table_entry* e = qnv5_pdm_get_entry(qnv5_pdm_get_device_id(kFlash));
  const t_int32 r = e != nullptr ? e->stOp.pfReadSector(p.dwStartSector, sector, 1, e->stOp.pUser) : QNV5_ENODEV;
  qnv5_sm_unlock();
  return r == 1 && qnv5_fs_check_fat_bpb(sector) != 0;
}

// Formats a partition device with the variant and cluster size its size calls for (failures
// are printed; the mount that follows tells whether it worked).
void format(const t_char* psDevice, const t_pinfo& stPInfo) {
  t_char variant[8] = {};
  t_uint32 per_cluster = 0;
  if (getFormatInfo(stPInfo, variant, &per_cluster) != 0) {
    error("[Error] getFormatInfo()\r\n");
  } else {
    DBG_LINE(KCOMMON, "cluster size : %d", static_cast<int>(per_cluster));
  }
  if (qnv5_format(psDevice, kFatType, variant, per_cluster) < 0) {
    error("qnv5_format() : %d \r\n", static_cast<int>(qnv5_get_errno()));
  }
}

// A partition that will not mount, made again: its entry written anew, formatted, mounted.
void rebuild(const Drive& d) {
  info("Try to mount a driver...\r\n");
  t_int32 r = qnv5_fdisk_delete(kFlash, d.number);
  if (r < 0) error("qnv5_fdisk_delete() : %d \r\n", static_cast<int>(r));
  t_physical_device_info device = {};
  r = qnv5_ioctl(kFlash, QNV5_IOCTL_PDEV_STAT, &device);
  if (r < 0) error("qnv5_ioctl() : %d \r\n", static_cast<int>(r));
  t_pinfo p = {};
  p.dwPN = d.number;
  p.bBootDescriptor = 0;
  p.bPartitionType = kPartitionType;
  p.dwStartSector = d.first != 0 ? d.first : device.dwStartSector;
  p.dwEndSector = d.last;
  p.dwNumSectors = d.last - p.dwStartSector + 1;
  r = qnv5_fdisk_new(kFlash, &p);
  if (r < 0) error("qnv5_fdisk_new() : %d \r\n", static_cast<int>(r));
  format(d.device, p);
  r = mount(d.device, d.volume);
  if (r < 0) {
    error("qnv5_mount() : %d \r\n", static_cast<int>(r));
    return;
  }
  info(d.rebuilt);
}

void start_drive(const Drive& d) {
  if (mount(d.device, d.volume) == 0) {
    info(d.mounted);
    return;
  }
  if (d.user_data) {
    for (int i = 1; i < kUserDriveMounts; ++i) {
      if (mount(d.device, d.volume) == 0) {
        info(d.mounted);
        return;
      }
    }
    if (repaired(d)) {
      info(d.mounted);
      return;
    }
    if (!holds_no_volume(d)) {
      error("[QNV5] /a/ drive cannot be mounted (%d): its data is kept for a rescue over USB",
               static_cast<int>(qnv5_get_errno()));
      return;
    }
  }
  rebuild(d);
}

}  // namespace

void FileSystem_Init(void) { FileSystem_Init_MMC(); }

void FileSystem_Init_MMC(void) {
  info("FileSystem_Init()_Start");
  t_int32 r = qnv5_init();
  if (r < 0) error("qnv5_init() : %d \r\n", static_cast<int>(r));
  t_physical_device_op op = {};
  r = qnv5_pdev_mmc_heronp_get_op(&op);
  if (r < 0) {
    error("qnv5_pdev_mmc_heronp_get_op() : %d \r\n", static_cast<int>(r));
  } else {
    r = qnv5_pdev_reg(&op, QNV5_TRUE, QNV5_TRUE);
    if (r < 0) error("qnv5_pdev_reg() : %d \r\n", static_cast<int>(r));
  }
  r = qnv5_unicode_init_code_page(kFlash);
  if (r == 0) {
    sprintln("[language]QNV5_CODEPAGE = %d", static_cast<int>(kStartCodePage));
  } else {
    error("qnv5_unicode_init_code_page() : %d \r\n", static_cast<int>(r));
  }
  for (const Drive& d : kDrives) start_drive(d);
  info("FileSystem_Init() End\r\n");
}

// ---- The memory card ----

namespace {

// The card's device registered with initialise and open: 0, or the failing call's result.
t_int32 register_card() {
  t_physical_device_op op = {};
  t_int32 r = qnv5_pdev_sd_heronp_get_op(&op);
  if (r < 0) {
    error("qnv5_pdev_sd_heronp_get_op() : %d \r\n", static_cast<int>(r));
    return r;
  }
  r = qnv5_pdev_reg(&op, QNV5_TRUE, QNV5_TRUE);
  if (r < 0) {
    error("qnv5_pdev_reg() : %d \r\n", static_cast<int>(qnv5_get_errno()));
    return r;
  }
  return QNV5_OK;
}

}  // namespace

t_int32 FileSystem_Init_SD(void) {
  info("FileSystem_Init() for SD Start");
  t_int32 r = register_card();
  if (r < 0) return r;
  r = mount(kCardPartition, kCardDrive);
  if (r == 0) {
    info("Driver is mounted successfully");
    info("FileSystem_Init() for SD card is end\r\n");
    return QNV5_OK;
  }
  DBG_LINE(KCOMMON, "Mounting fail.... : %d(%d) \r\n", static_cast<int>(r), static_cast<int>(qnv5_get_errno()));
  // The card is not formatted here: whoever asked decides.
  const t_int32 u = qnv5_pdev_unreg(kCardPartition, QNV5_TRUE, QNV5_TRUE);
  if (u < 0) error("qnv5_pdev_unreg() : %d \r\n", static_cast<int>(u));
  return r;
}

void FileSystem_Removed_SD(void) {
  const t_int32 r = qnv5_pdev_unreg(kCardPartition, QNV5_TRUE, QNV5_TRUE);
  if (r < 0) error("qnv5_pdev_unreg() : %d \r\n", static_cast<int>(r));
}

t_int32 format_SD(void) {
  t_int32 r = register_card();
  if (r < 0) return r;
  t_physical_device_info device = {};
  r = qnv5_ioctl(kCardDevice, QNV5_IOCTL_PDEV_STAT, &device);
  if (r < 0) error("qnv5_ioctl() : %d \r\n", static_cast<int>(r));
  // Only for choosing the variant: the card's existing first partition is formatted and no
  // partition entry is written. The last sector counts too: one short, a card of exactly 16 MB
  // (or 1 GB) is sized for a variant whose cluster count it overflows, and its format fails.
  t_pinfo p = {};
  p.bPartitionType = kPartitionType;
  p.dwStartSector = device.dwStartSector;
  p.dwEndSector = device.dwEndSector;
  p.dwNumSectors = device.dwEndSector - device.dwStartSector + 1;
  format(kCardPartition, p);
  if (mount(kCardPartition, kCardDrive) != 0) {
    error("qnv5_mount() : %d \r\n", static_cast<int>(qnv5_get_errno()));
    return -1;
  }
  info("Driver is mounted successfully");
  return QNV5_OK;
}

// ---- Variant and cluster size ----

t_int32 getFormatInfo(t_pinfo stPInfo, t_char* psFatType, t_uint32* pdwSectorsPerCluster) {
  if (psFatType == nullptr || pdwSectorsPerCluster == nullptr) return QNV5_EINVALID;
  // Whole megabytes, counted in 64 bits so that no sector count can wrap.
  const double mb = static_cast<double>((t_uint64{stPInfo.dwNumSectors} * 512) / (1024 * 1024));
  DBG_LINE(KCOMMON, "Disk size :%f MB", mb);
  struct Row {
    double up_to;
    const t_char* variant;
    t_uint32 per_cluster;
  };
  static const Row kRows[] = {
      {15.96, u"FAT12", 8},   {127.98, u"FAT16", 4}, {255.96, u"FAT16", 8},  {511.92, u"FAT16", 16},
      {1023.84, u"FAT16", 32}, {8191, u"FAT32", 8},   {16383, u"FAT32", 16}, {32767, u"FAT32", 32},
  };
  const t_char* variant = u"FAT32";
  t_uint32 per_cluster = 64;
  for (const Row& row : kRows) {
    if (mb <= row.up_to) {
      variant = row.variant;
      per_cluster = row.per_cluster;
      break;
    }
  }
  for (t_uint32 i = 0; i < 6; ++i) psFatType[i] = variant[i];
  *pdwSectorsPerCluster = per_cluster;
  return QNV5_OK;
}
