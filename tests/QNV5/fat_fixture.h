// FAT volumes for the FAT core's tests: media made by the independent tools (mkfs.fat, mtools,
// sfdisk) in a temporary folder, registered as a physical device over the image file, with the
// code page the firmware starts with and the caches the FAT core works through.

#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/FAL/qnv5_bcache.h"
#include "QNV5/FAL/qnv5_fcache.h"
#include "QNV5/FAL/qnv5_volume.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "fs_fixture.h"
#include "image_device.h"
#include "sfdisk.h"

namespace qnv5test {

// Code page 28591, loaded once per test program from the area the build generates (the tables
// stay loaded across tests; nothing in these tests changes them).
inline void load_start_codepage() {
  if (cptable != nullptr && cptable->info.codepage == 28591) return;
  // The tables are read into memory here, so the image can go with the folder at the end.
  const TempDir dir;
  const std::string flash = dir / "cp.img";
  const uint32_t saved = qnv5_unicode_page_nand_start;
  qnv5_unicode_page_nand_start = QNV5_CP_AREA_START;
  make_image(flash, (uint64_t{QNV5_CP_AREA_START} + QNV5_CP_AREA_SECTORS) * 512);
  run("dd status=none conv=notrunc bs=512 seek=" + std::to_string(QNV5_CP_AREA_START) +
      " if=" QNV5_CODEPAGE_AREA " of=" + flash);
  ImageDevice device(flash, u"/dev/mmc", 0x19A00000 / 512, 1);
  t_physical_device_table_entry entry = device.entry();
  ASSERT_EQ(qnv5_codepage_setup(28591, &entry), 0);
  qnv5_unicode_page_nand_start = saved;
}

inline std::u16string u16(const t_char* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

// One medium: an image file, its device, and the logical device of the partition a test works
// on ("/dev/sd0": the whole medium, or its first partition when it has a table).
struct Medium {
  std::string image;
  uint32_t sectors = 0;
  uint64_t offset = 0;  // byte offset of the partition in the image, for mtools and fsck
  std::unique_ptr<ImageDevice> device;
  t_int32 pdev = -1;
  t_int32 ldev = -1;

  // mtools' name of the volume: the image, with the partition's offset.
  std::string mtools() const { return "'" + image + (offset ? "@@" + std::to_string(offset) : "") + "'"; }
};

// The image of one partition, cut out for fsck.fat (which has no offset option).
inline std::string partition_copy(const Medium& m, const std::string& out) {
  if (m.offset == 0) return m.image;
  run("dd status=none bs=512 skip=" + std::to_string(m.offset / 512) + " if='" + m.image + "' of='" + out + "'");
  return out;
}

// fsck.fat's report on the partition, without changing it; the exit status goes to `status`.
inline std::string fsck(const Medium& m, const std::string& scratch, int* status) {
  const std::string path = partition_copy(m, scratch);
  std::string out;
  FILE* p = ::popen(("fsck.fat -n '" + path + "' 2>&1").c_str(), "r");
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
  const int s = ::pclose(p);
  *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

inline std::vector<uint8_t> read_sectors(const std::string& image, uint64_t byte, uint32_t count) {
  std::vector<uint8_t> data(count * 512u);
  std::ifstream(image, std::ios::binary).seekg(static_cast<std::streamoff>(byte)).read(
      reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return data;
}

inline std::string narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A blank entry that a lookup fills: the name to look up, nothing else.
inline std::unique_ptr<t_file_table_entry> probe(const std::u16string& name) {
  auto c = std::make_unique<t_file_table_entry>();
  c->dwFlags = enuFILE_FREE;
  name.copy(reinterpret_cast<char16_t*>(c->sName.str), 257);
  c->sName.length = static_cast<t_uint32>(name.size() < 257 ? name.size() : 257);
  t_list_init(&c->stListBCE);
  return c;
}

// One name of a listing, with what readdir_stat tells about it.
struct Listed {
  std::u16string name;
  t_stat stat{};
};

// Every set a directory lists, in order; a failure ends the listing with a test failure.
inline std::vector<Listed> list_dir(t_file_table_entry& dir) {
  std::vector<Listed> out;
  t_uint32 offset = 0;
  for (;;) {
    t_dirent d{};
    Listed l;
    const t_int32 r = qnv5_fs_kfat_readdir_stat(&dir, offset, &d, &l.stat);
    if (r == QNV5_ENOENT) break;
    if (r <= 0) {
      ADD_FAILURE() << "readdir at " << offset << ": " << r;
      break;
    }
    l.name = u16(d.d_name);
    out.push_back(l);
    offset += static_cast<t_uint32>(r);
  }
  return out;
}

// The entry of a path below `root` ("Music/Deep"), or null with a test failure.
inline std::unique_ptr<t_file_table_entry> walk(t_file_table_entry& root, const std::u16string& path,
                                                t_uint32 flags = 0) {
  auto dir = std::make_unique<t_file_table_entry>(root);
  size_t at = 0;
  while (at < path.size()) {
    size_t slash = path.find(u'/', at);
    if (slash == std::u16string::npos) slash = path.size();
    auto child = probe(path.substr(at, slash - at));
    const t_int32 r = qnv5_fs_kfat_lookup(dir.get(), child.get(), slash == path.size() ? flags : static_cast<t_uint32>(enuLOOK_DIR_ONLY));
    if (r != 0) {
      ADD_FAILURE() << "lookup of " << narrow(path.substr(at, slash - at)) << ": " << r;
      return nullptr;
    }
    child->dwFlags |= enuFILE_VALID;
    child->dwFlags &= ~static_cast<t_uint32>(enuFILE_FREE);
    dir = std::move(child);
    at = slash + 1;
  }
  return dir;
}

class FatTest : public FsBaseTest {
 protected:
  static void SetUpTestSuite() { load_start_codepage(); }

  // The lower layers, both caches, the pool check disk takes its tables from and a free volume
  // table, in a task.
  void RunFat(std::function<void()> body) {
    RunWithDevices([&] {
      ASSERT_EQ(qnv5_bcm_init(), 0);
      ASSERT_EQ(qnv5_fat_cache_init(), 0);
      ASSERT_EQ(qnv5_memory_init(), 0);
      for (auto& v : stVolumeTable) qnv5_vm_free_volume_entry(&v);
      body();
      qnv5_memory_reset();
      qnv5_bcm_reset();
      qnv5_fat_cache_reset();
    });
  }

  // A medium of `sectors` sectors; `script` (sfdisk lines) partitions it first. The logical
  // device is made for partition 0 (the whole medium when there is no table).
  Medium& medium(uint32_t sectors, const std::string& script = "", const char16_t* name = u"/dev/sd") {
    auto m = std::make_unique<Medium>();
    m->image = tmp_ / ("medium" + std::to_string(media_.size()) + ".img");
    m->sectors = sectors;
    make_image(m->image, uint64_t{sectors} * 512);
    if (!script.empty()) {
      sfdisk_write(m->image, script);
      m->offset = uint64_t{sfdisk_dump(m->image).at(0).start} * 512;
    }
    m->device = std::make_unique<ImageDevice>(m->image, name, sectors);
    media_.push_back(std::move(m));
    return *media_.back();
  }

  // Registers the medium and makes the logical device of its first partition.
  void attach(Medium& m, const char16_t* ldev_name = u"/dev/sd0") {
    m.pdev = qnv5_pdm_register(&m.device->op(), QNV5_TRUE, QNV5_TRUE);
    ASSERT_GE(m.pdev, 0);
    m.ldev = qnv5_ddm_allocate(ldev_name, qnv5_pdm_get_entry(m.pdev));
    ASSERT_GE(m.ldev, 0);
  }

  // Undoes attach, so that another medium can take the device names.
  void detach(Medium& m, const char16_t* pdev_name = u"/dev/sd") {
    qnv5_ddm_deallocate(&stLDev[m.ldev]);
    qnv5_pdm_unregister(pdev_name, QNV5_TRUE, QNV5_TRUE);
  }

  // mkfs.fat over the partition: `options` as mkfs.fat takes them (-F, -s, -S, -n ...).
  void mkfs(const Medium& m, const std::string& options) {
    const uint64_t bytes = uint64_t{m.sectors} * 512 - m.offset;
    const uint64_t blocks = bytes / 1024;
    std::string cmd = "mkfs.fat " + options;
    if (m.offset) {
      const auto parts = sfdisk_dump(m.image);
      cmd += " --offset " + std::to_string(parts.at(0).start) + " '" + m.image + "' " +
             std::to_string(uint64_t{parts.at(0).size} / 2);
    } else {
      cmd += " '" + m.image + "' " + std::to_string(blocks);
    }
    run(cmd + " >/dev/null");
  }

  // The volume on the medium's logical device, as the FAT core's tables need it: the boot
  // sector decoded into volume entry `vol`, the FSInfo sector remembered, no log.
  t_volume_table_entry& attach_volume(Medium& m, uint16_t vol = 0, t_uint32 flags = enuVOLUME_MOUNTED) {
    t_volume_table_entry& v = stVolumeTable[vol];
    v.stBootRecord.wDevId = static_cast<t_uint16>(m.ldev);
    stLDev[m.ldev].wVolId = static_cast<t_int16>(vol);
    t_uint8 s[512];
    EXPECT_EQ(qnv5_ddm_read_sector(m.ldev, 0, s, 1), 1);
    t_kfat_boot_record& k = v.stBootRecord.u.kbr;
    EXPECT_EQ(qnv5_fs_kfat_decode_boot_sector(s, &k), 0);
    if (k.enuFAT_Type == enuKFAT32) {
      k.dwFSI_Sector = k.stBootSector32.wFSInfo;
      t_fat32_FSInfo info;
      EXPECT_EQ(qnv5_ddm_read_sector(m.ldev, k.dwFSI_Sector << k.dwHW_SectorCountBits,
                                     reinterpret_cast<t_uint8*>(&info), 1), 1);
      k.dwFSI_DiskFreeCount = info.dwFSI_FreeCount;
      k.dwFSI_DiskNxtFree = info.dwFSI_Nxt_Free;
    }
    k.dwNxtFreeClusForDir = k.dwDataClusterCount - 2 * (k.dwDataClusterCount / 16);
    k.dwVolumeSig = KFAT_VOLUME_SIG;
    v.dwFlag = flags | enuVOLUME_NO_LOG;
    return v;
  }

  // attach, then attach_volume: the medium's volume ready for the FAT core's tables.
  t_volume_table_entry& attach_with_volume(Medium& m) {
    attach(m);
    return attach_volume(m);
  }

  // The medium's logical and physical devices and the volume entry released again, so that
  // the next case attaches a medium of its own.
  void detach_volume(Medium& m, t_volume_table_entry& v) {
    qnv5_ddm_deallocate(&stLDev[m.ldev]);
    qnv5_pdm_unregister(u"/dev/sd", QNV5_TRUE, QNV5_TRUE);
    qnv5_vm_free_volume_entry(&v);
  }

  // Mounts the medium's volume as the volume manager does: a free volume entry `vol` with the
  // root's file-table entry, linked to the logical device, the FAT type's mount with `flags`,
  // and the entry marked mounted when that succeeds.
  t_int32 mount(Medium& m, uint16_t vol = 0, t_uint32 flags = 0) {
    t_volume_table_entry& v = stVolumeTable[vol];
    qnv5_vm_free_volume_entry(&v);
    roots_[vol] = t_file_table_entry{};
    v.pstRoot = &roots_[vol];
    v.stBootRecord.wDevId = static_cast<t_uint16>(m.ldev);
    stLDev[m.ldev].wVolId = static_cast<t_int16>(vol);
    const t_int32 r = qnv5_fs_kfat_read_boot_record(&v, flags);
    if (r == QNV5_OK) {
      v.dwFlag |= enuVOLUME_MOUNTED;
    } else {
      qnv5_fcm_sync_dev(static_cast<t_uint16>(m.ldev), enuFCACHE_DISCARD);
      qnv5_bcm_sync_dev(static_cast<t_uint16>(m.ldev), enuBCACHE_FLUSH);
    }
    return r;
  }
  t_int32 unmount(uint16_t vol = 0) {
    const t_int32 r = qnv5_fs_kfat_umount_f(vol);
    qnv5_vm_free_volume_entry(&stVolumeTable[vol]);
    return r;
  }
  t_file_table_entry& root(uint16_t vol = 0) { return roots_[vol]; }

  std::string scratch(const std::string& name) { return tmp_ / name; }

  // fsck.fat on the partition finds nothing to say: it exits 0 and prints only its version
  // line and its summary line.
  void expect_fsck_clean(const Medium& m) {
    int status = 0;
    const std::string out = fsck(m, scratch("fsck.img"), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  }

  // A power loss as the FAT core sees it: what the caches held of the medium is gone unwritten
  // and the volume is forgotten, as after a reset.
  void power_loss(const Medium& m, uint16_t vol = 0) {
    qnv5_bcm_sync_dev(static_cast<t_uint16>(m.ldev), enuBCACHE_FLUSH | enuBCACHE_NOWRITE);
    qnv5_fcm_sync_dev(static_cast<t_uint16>(m.ldev), enuFCACHE_DISCARD | enuFCACHE_NOWRITE);
    qnv5_fs_kfat_hdir_reset(vol);
    qnv5_vm_free_volume_entry(&stVolumeTable[vol]);
  }

  TempDir tmp_;
  std::vector<std::unique_ptr<Medium>> media_;
  std::array<t_file_table_entry, QNV5_VOLUME_MAX> roots_{};
};

}  // namespace qnv5test
