// Mounting FAT volumes made by mkfs.fat: the FAT record, the root entry and the hints a mount
// builds, the FSInfo rules of FAT32, the device checks, the volume status against fsck.fat, and
// unmounting (nothing written on a read-only volume, an exact FSInfo on a writable one).

#include <cstring>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "fat_fixture.h"

namespace {

using qnv5test::Medium;

class Mount : public qnv5test::FatTest {
 protected:
  t_uint32 fsck_free(const Medium& m, int* status = nullptr) {
    int s = 0;
    const std::string out = qnv5test::fsck(m, scratch("f.img"), &s);
    if (status) *status = s;
    std::smatch match;
    EXPECT_TRUE(std::regex_search(out, match, std::regex(R"((\d+)/(\d+) clusters)"))) << out;
    return static_cast<t_uint32>(std::stoul(match[2]) - std::stoul(match[1]));
  }
  void patch(const Medium& m, uint64_t at, const void* data, size_t n) {
    std::fstream f(m.image, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(m.offset + at));
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
  }
};

TEST_F(Mount, BuildsTheVolumeAndItsRootForEachType) {
  struct Case {
    const char* options;
    uint32_t sectors;
    const char* partitions;
    t_uint32 type;
  };
  const Case cases[] = {
      {"-F 12 -s 4", 8000, "", 0x12},
      {"-F 16 -s 2", 40000, "", 0x16},
      {"-F 16 -s 4", 70000, "2048,,6\n", 0x16},
      {"-F 16 -S 2048 -s 1", 80000, "", 0x16},
      {"-F 32 -s 1", 140000, "", 0x32},
      {"-F 32 -s 8", 600000, "4096,,c\n", 0x32},
  };
  RunFat([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.options);
      Medium& m = medium(c.sectors, c.partitions);
      mkfs(m, c.options);
      qnv5test::run("mcopy -i " + m.mtools() + " /etc/hostname ::HOST.TXT");
      attach(m);
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_NO_LOG), 0);  // the image as mkfs.fat left it
      const t_volume_table_entry& v = stVolumeTable[0];
      const t_kfat_boot_record& k = v.stBootRecord.u.kbr;
      EXPECT_EQ(k.dwVolumeSig, KFAT_VOLUME_SIG);
      EXPECT_EQ(v.stBootRecord.dwMagic, KFAT_VOLUME_SIG);
      EXPECT_EQ(v.stBootRecord.dwBlockSize, k.dwClusterSizeByte);
      EXPECT_EQ(v.dwLogSectorCount, 8u);
      EXPECT_EQ(k.dwFSI_FreeCount, KFAT_FREE_COUNT_INVALID);
      EXPECT_EQ(k.dwNxtFreeClusForDir, k.dwDataClusterCount - 2 * (k.dwDataClusterCount / 16));
      if (c.type != 0x32) {
        EXPECT_EQ(k.dwFSI_NxtFree, 2u);
      }
      EXPECT_NE(v.dwFlag & enuVOLUME_NO_LOG, 0u);

      const t_file_table_entry& r = root();
      EXPECT_EQ(r.dwParent, static_cast<t_uint32>(KFAT_ROOT_ID));
      EXPECT_EQ(r.dwFlags, static_cast<t_uint32>(enuFILE_VALID | enuFILE_DIR));
      EXPECT_EQ(r.dwAttribute, 0x16u);
      EXPECT_EQ(r.dwMe, c.type == 0x32 ? k.dwRootCluster : 0u);
      EXPECT_EQ(r.sName.length, 1u);
      EXPECT_EQ(r.sName.str[0], u'/');
      EXPECT_EQ(std::memcmp(r.u.kfat.sShortNameDos, "/          ", 11), 0);
      EXPECT_EQ(r.u.kfat.stDir.cDir_Attr, enuFAT_ATTR_DIR);
      EXPECT_NE(r.u.kfat.stDir.wDir_CrtDate, 0);

      t_statfs st = {};
      ASSERT_EQ(qnv5_fs_kfat_statfs(0, &st), 0);
      EXPECT_EQ(st.f_type, c.type);
      EXPECT_EQ(st.f_bsize, k.dwClusterSizeByte);
      EXPECT_EQ(st.f_blocks, k.dwDataClusterCount);
      EXPECT_EQ(st.f_bfree, fsck_free(m));
      EXPECT_EQ(st.f_bavail, st.f_bfree);
      EXPECT_EQ(st.f_files, st.f_bfree * (k.dwClusterSizeByte / 32));
      EXPECT_EQ(st.f_fsid, FAT_FILE_SIG);
      EXPECT_EQ(st.f_namelen, 255);
      EXPECT_EQ(st.f_maxfilesize, v.stBootRecord.dwMaxFileSize);

      ASSERT_EQ(unmount(), 0);
      qnv5_ddm_deallocate(&stLDev[m.ldev]);
      qnv5_pdm_unregister(u"/dev/sd", QNV5_TRUE, QNV5_TRUE);
    }
  });
}

TEST_F(Mount, TheLargestFileIsWhatTheDataAreaHolds) {
  Medium& m = medium(16100);  // about 4000 clusters of 2048 bytes
  mkfs(m, "-F 12 -s 4");
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m), 0);
    const t_kfat_boot_record& k = stVolumeTable[0].stBootRecord.u.kbr;
    EXPECT_LT(k.dwDataClusterCount, 4085u);
    EXPECT_EQ(stVolumeTable[0].stBootRecord.dwMaxFileSize, k.dwDataClusterCount * 2048);
  });
}

TEST_F(Mount, Fat32FSInfoRules) {
  Medium& m = medium(140000);
  mkfs(m, "-F 32 -s 1");
  const auto original = qnv5test::read_sectors(m.image, 0, 2);
  struct Case {
    const char* name;
    uint64_t at;
    uint32_t value;
    t_int32 result;
    t_uint32 hint;
  };
  const Case cases[] = {
      {"hint taken beside a plausible count", 512 + 492, 77, 0, 77},
      {"count 0xFFFFFFFF: hint 2", 512 + 488, 0xFFFFFFFF, 0, 2},
      {"count beyond the clusters: hint 2", 512 + 488, 0x7FFFFFF0, 0, 2},
      {"FS version 1", 42, 1, QNV5_EINVALID, 0},
      {"wrong lead signature", 512, 0x41615253, QNV5_EINVALID, 0},
      {"wrong trail signature", 512 + 508, 0, QNV5_EINVALID, 0},
  };
  RunFat([&] {
    attach(m);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      patch(m, 0, original.data(), original.size());
      if (c.at == 42) {
        const uint16_t v16 = static_cast<uint16_t>(c.value);
        patch(m, c.at, &v16, 2);
      } else {
        patch(m, c.at, &c.value, 4);
      }
      EXPECT_EQ(mount(m, 0, QNV5_MOUNT_NO_LOG), c.result);
      if (c.result == 0) {
        EXPECT_EQ(stVolumeTable[0].stBootRecord.u.kbr.dwFSI_NxtFree, c.hint);
        EXPECT_EQ(stVolumeTable[0].stBootRecord.u.kbr.dwFSI_FreeCount, KFAT_FREE_COUNT_INVALID);
        qnv5_fs_kfat_umount_f(0);
      }
      qnv5_vm_free_volume_entry(&stVolumeTable[0]);
    }
    patch(m, 0, original.data(), original.size());
    const t_uint32 fsinfo_sector = 1;
    m.device->fail_from(fsinfo_sector, fsinfo_sector + 1);
    EXPECT_EQ(mount(m), QNV5_EIO);
  });
}

TEST_F(Mount, RefusesAMissingDeviceAnExchangedMediumAndAnUnformattedOne) {
  Medium& m = medium(40000);
  RunFat([&] {
    attach(m);
    EXPECT_EQ(mount(m), QNV5_EINVALID);  // all zeros
    qnv5_vm_free_volume_entry(&stVolumeTable[0]);
    EXPECT_EQ(qnv5_fs_kfat_format(m.ldev, "FAT16", 2), 0);
    ASSERT_EQ(mount(m), 0);
    ASSERT_EQ(unmount(), 0);

    // The medium goes away and comes back: the old logical device no longer speaks for it.
    ASSERT_EQ(qnv5_pdm_unregister(u"/dev/sd", QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_GE(qnv5_pdm_register(&m.device->op(), QNV5_TRUE, QNV5_TRUE), 0);
    stLDev[m.ldev].bActive = 1;  // as a logical device left from before would still say
    EXPECT_EQ(mount(m), QNV5_EEJECT);
    qnv5_vm_free_volume_entry(&stVolumeTable[0]);
    stLDev[m.ldev].bActive = 0;
    EXPECT_EQ(mount(m), QNV5_ENODEV);
  });
}

TEST_F(Mount, StatusOfAVolumeThatIsNotMounted) {
  RunFat([&] {
    t_statfs st = {};
    EXPECT_EQ(qnv5_fs_kfat_statfs(0, &st), QNV5_ENOENT);
    EXPECT_EQ(qnv5_fs_kfat_statfs(9, &st), QNV5_ENOENT);
    EXPECT_EQ(qnv5_fs_kfat_log_ok(0), 0);
    EXPECT_EQ(qnv5_fs_kfat_umount_f(0), 0);
  });
}

TEST_F(Mount, UnmountingAReadOnlyVolumeWritesNothing) {
  Medium& m = medium(140000);
  mkfs(m, "-F 32 -s 1");
  qnv5test::run("mcopy -i " + m.mtools() + " /etc/hostname ::HOST.TXT");
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_RDONLY), 0);
    EXPECT_NE(stVolumeTable[0].dwFlag & enuVOLUME_READ_ONLY, 0u);
    t_statfs st = {};
    ASSERT_EQ(qnv5_fs_kfat_statfs(0, &st), 0);
    t_uint8 buf[512];
    ASSERT_EQ(qnv5_bcm_read_sector(static_cast<t_uint16>(m.ldev), 5000, 1, buf, 0), 1);
    const int writes = m.device->writes();
    EXPECT_EQ(qnv5_fs_kfat_log_ok(0), 0);
    ASSERT_EQ(unmount(), 0);
    EXPECT_EQ(m.device->writes(), writes);
  });
}

TEST_F(Mount, UnmountLeavesFSInfoExact) {
  Medium& m = medium(140000);
  mkfs(m, "-F 32 -s 1");
  // Another system left a stale count behind.
  const uint32_t stale = 12345;
  patch(m, 512 + 488, &stale, 4);
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    t_statfs st = {};
    ASSERT_EQ(qnv5_fs_kfat_statfs(0, &st), 0);
    ASSERT_EQ(unmount(), 0);
  });
  int status = 0;
  const t_uint32 free = fsck_free(m, &status);
  EXPECT_EQ(status, 0);
  t_fat32_FSInfo info;
  std::memcpy(&info, qnv5test::read_sectors(m.image, 512, 1).data(), 512);
  EXPECT_EQ(info.dwFSI_FreeCount, free);
}

TEST_F(Mount, ControlCalls) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 2");
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m), 0);
    t_volume_table_entry& v = stVolumeTable[0];
    EXPECT_EQ(qnv5_fs_kfat_fsctl(&v, 99, nullptr), QNV5_ENOSUPPORT);
    EXPECT_EQ(qnv5_fs_kfat_fsctl(&v, QNV5_FSCTL_FILL_PARENT, nullptr), QNV5_EINVALID);
    EXPECT_EQ(qnv5_fs_kfat_fsctl(&v, QNV5_FSCTL_COMPACT_DIRECTORY, nullptr), QNV5_EINVALID);
    t_logical_device_info info = {};
    ASSERT_EQ(qnv5_fs_kfat_ioctl(m.ldev, QNV5_IOCTL_LDEV_STAT, &info), 0);
    EXPECT_EQ(info.dwSectorCount, 40000u);
    t_ioctl_fat_clean_nand range = {2, 100};
    EXPECT_EQ(qnv5_fs_kfat_ioctl(m.ldev, QNV5_IOCTL_FAT_CLEAN_NAND, &range), QNV5_ENOSUPPORT);  // no erase

    // The type record the volume manager registers.
    t_filesystem_table_entry type;
    qnv5_fs_kfat_filesystem_entry(&type);
    EXPECT_EQ(qnv5test::u16(type.sFilesystemName), u"ZUZARU");
    EXPECT_EQ(type.pfReadBootRecord, &qnv5_fs_kfat_read_boot_record);
    EXPECT_NE(type.pfChkdsk, nullptr);

    // The volume information of a device that is not mounted: record and root only.
    t_volume_table_entry scratch_entry;
    qnv5_vm_free_volume_entry(&stVolumeTable[1]);
    std::memcpy(static_cast<void*>(&scratch_entry), &stVolumeTable[1], sizeof scratch_entry);
    scratch_entry.stBootRecord.wDevId = static_cast<t_uint16>(m.ldev);
    ASSERT_EQ(qnv5_fs_kfat_read_boot_record_info(&scratch_entry), 0);
    EXPECT_EQ(std::memcmp(scratch_entry.stBootRecord.u.kbr.stVolumeInfo.sFileSysType, "FAT16   ", 8), 0);
    EXPECT_EQ(scratch_entry.fsOp.vOp.pfStatFs, nullptr);
  });
}

}  // namespace
