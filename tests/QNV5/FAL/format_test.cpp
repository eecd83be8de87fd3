// The format: volumes of each FAT type that fsck.fat passes clean and mtools reads and writes,
// the published layout arithmetic (the 10 MB FAT16 example), the FAT32 system sectors, the
// parameters that are refused before anything is written, and the bad-sector scan.

#include <cstring>

#include <gtest/gtest.h>

#include "QNV5/FAL/qnv5_format.h"
#include "fat_fixture.h"

namespace {

using qnv5test::Medium;

class Format : public qnv5test::FatTest {
 protected:
  // The geometry our own reader takes from the volume's sector 0.
  t_kfat_boot_record decode(const Medium& m) {
    const auto s0 = qnv5test::read_sectors(m.image, m.offset, 1);
    t_kfat_boot_record k = {};
    EXPECT_EQ(qnv5_fs_kfat_decode_boot_sector(s0.data(), &k), 0);
    return k;
  }
  void expect_fsck_clean(const Medium& m) {
    int status = 0;
    const std::string out = qnv5test::fsck(m, scratch("fsck.img"), &status);
    EXPECT_EQ(status, 0) << out;
  }
};

TEST_F(Format, EachTypeIsCleanForFsckAndMtoolsReadsAndWritesIt) {
  struct Case {
    const char* name;
    const char* type;
    uint32_t sectors;
    uint32_t per_cluster;
    const char* partitions;  // sfdisk lines, or none for a medium that is one volume
    t_kfat_type expected;
  };
  const Case cases[] = {
      {"FAT12, 4 MB", "FAT12", 8192, 4, "", enuKFAT12},
      {"FAT12, 1 sector clusters", "FAT12", 4000, 1, "", enuKFAT12},
      {"FAT16, 10 MB", "FAT16", 20480, 4, "", enuKFAT16},
      {"FAT16 in a partition 1 MiB in", "FAT16", 65536, 2, "1MiB,,6\n", enuKFAT16},
      {"FAT16, 16 KB clusters", "FAT16", 200000, 32, "", enuKFAT16},
      {"FAT32, 40 MB", "FAT32", 80000, 1, "", enuKFAT32},
      {"FAT32 in a partition", "FAT32", 300000, 4, "2048,,c\n", enuKFAT32},
  };
  RunFat([&] {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Medium& m = medium(c.sectors, c.partitions);
    attach(m);
    ASSERT_EQ(qnv5_fs_kfat_format(m.ldev, c.type, c.per_cluster), 0);
    qnv5_ddm_deallocate(&stLDev[m.ldev]);
    qnv5_pdm_unregister(u"/dev/sd", QNV5_TRUE, QNV5_TRUE);
    const t_kfat_boot_record k = decode(m);
    EXPECT_EQ(k.enuFAT_Type, c.expected);
    EXPECT_EQ(k.dwClusterSize, c.per_cluster);
    EXPECT_EQ(k.dwNumFATs, 2u);
    expect_fsck_clean(m);

    // mtools sees the label and takes a file, and the volume is still clean after it.
    const std::string listing = qnv5test::run("mdir -i " + m.mtools() + " ::");
    EXPECT_NE(listing.find("Volume in drive : is KFAT0"), std::string::npos) << listing;
    const std::string file = scratch("payload.bin");
    qnv5test::run("head -c 70000 /dev/urandom > '" + file + "'");
    qnv5test::run("mmd -i " + m.mtools() + " ::/Music");
    qnv5test::run("mcopy -i " + m.mtools() + " '" + file + "' ::/Music/payload.bin");
    qnv5test::run("mcopy -i " + m.mtools() + " ::/Music/payload.bin '" + file + ".back'");
    qnv5test::run("cmp '" + file + "' '" + file + ".back'");
    expect_fsck_clean(m);
  }
  });
}

TEST_F(Format, TenMegabyteFat16MatchesThePublishedArithmetic) {
  Medium& m = medium(20480);
  RunFat([&] {
    attach(m);
    ASSERT_EQ(qnv5_fs_kfat_format(m.ldev, "FAT16", 4), 0);
  });
  const t_kfat_boot_record k = decode(m);
  EXPECT_EQ(k.dwReservedSectors, 1u);  // R
  EXPECT_EQ(k.dwRootSectors, 32u);     // E
  EXPECT_EQ(k.dwFATSz, 20u);
  EXPECT_EQ(k.dwDataClusterCount, 5101u);  // K
  EXPECT_EQ(k.dwRootEntryCount, 512u);
  EXPECT_EQ(+k.stBootSector.wTotSec16, 20480);
  const auto s0 = qnv5test::read_sectors(m.image, 0, 1);
  EXPECT_EQ(std::memcmp(s0.data() + 3, "MSWIN4.1", 8), 0);
  EXPECT_EQ(std::memcmp(s0.data() + 54, "FAT16   ", 8), 0);
  EXPECT_EQ(s0[0], 0xE9);
  EXPECT_EQ(s0[21], 0xF8);
  // The dummy boot program's text sits in the code area.
  const std::string sector(s0.begin(), s0.end());
  EXPECT_NE(sector.find("This is not a bootable disk. Please insert a bootable floopy and\r\npress any key"),
            std::string::npos);
}

TEST_F(Format, Fat32KeepsItsBackupBootSectorFSInfoAndRootCluster) {
  Medium& m = medium(80000);
  RunFat([&] {
    attach(m);
    ASSERT_EQ(qnv5_fs_kfat_format(m.ldev, "FAT32", 1), 0);
  });
  const t_kfat_boot_record k = decode(m);
  const auto head = qnv5test::read_sectors(m.image, 0, 8);
  EXPECT_EQ(std::memcmp(head.data(), head.data() + 6 * 512, 512), 0);  // backup at sector 6
  t_fat32_FSInfo info;
  std::memcpy(&info, head.data() + 512, 512);
  EXPECT_EQ(info.dwFSI_LeadSig, KFAT_FSI_LEAD_SIG);
  EXPECT_EQ(info.dwFSI_StrucSig, KFAT_FSI_STRUC_SIG);
  EXPECT_EQ(info.dwFSI_TrainSig, KFAT_FSI_TRAIL_SIG);
  EXPECT_EQ(info.dwFSI_FreeCount, k.dwDataClusterCount - 1);
  EXPECT_EQ(info.dwFSI_Nxt_Free, 2u);
  EXPECT_EQ(k.dwRootCluster, 2u);
  EXPECT_EQ(k.dwReservedSectors, 32u);
  for (uint32_t copy = 0; copy < 2; ++copy) {
    const auto fat = qnv5test::read_sectors(m.image, uint64_t{k.dwReservedSectors + copy * k.dwFATSz} * 512, 1);
    uint32_t entries[3];
    std::memcpy(entries, fat.data(), sizeof entries);
    EXPECT_EQ(entries[0], 0x0FFFFFF8u);
    EXPECT_EQ(entries[1], 0xFFFFFFFFu);
    EXPECT_EQ(entries[2], 0x0FFFFFFFu) << "root cluster in FAT " << copy;
  }
}

TEST_F(Format, RefusesBadParametersBeforeWritingAnything) {
  struct Case {
    const char* name;
    const char* type;
    uint32_t sectors;
    uint32_t per_cluster;
  };
  const Case cases[] = {
      {"FAT16 too small for 4085 clusters", "FAT16", 16000, 4},
      {"FAT32 with fewer than 65525 clusters", "FAT32", 60000, 1},
      {"3 sectors per cluster", "FAT16", 20480, 3},
      {"256 sectors per cluster", "FAT16", 20480, 256},
      {"64 KB clusters", "FAT16", 200000, 128},
      {"unknown type name", "FAT64", 20480, 4},
      {"type name in lower case", "fat16", 20480, 4},
      {"FAT12 too large", "FAT12", 65536, 1},
  };
  RunFat([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      Medium& m = medium(c.sectors);
      attach(m);
      EXPECT_EQ(qnv5_fs_kfat_format(m.ldev, c.type, c.per_cluster), QNV5_EINVALID);
      EXPECT_EQ(m.device->writes(), 0);
      qnv5_ddm_deallocate(&stLDev[m.ldev]);
      qnv5_pdm_unregister(u"/dev/sd", QNV5_TRUE, QNV5_TRUE);
    }
  });
}

TEST_F(Format, DefaultClusterSizeAndLabelOfTheLogicalDevice) {
  Medium& m = medium(65536);
  RunFat([&] {
    attach(m);
    ASSERT_EQ(qnv5_fs_kfat_format(m.ldev, "FAT16", 0), 0);
  });
  const t_kfat_boot_record k = decode(m);
  EXPECT_EQ(k.dwClusterSize, 4u);
  EXPECT_EQ(std::memcmp(k.stVolumeInfo.sVolLab, "KFAT0      ", 11), 0);
  // The label also lies in the root directory, as a volume-label entry.
  const auto root = qnv5test::read_sectors(m.image, uint64_t{k.dwFirstRootSector} * 512, 1);
  EXPECT_EQ(std::memcmp(root.data(), "KFAT0      ", 11), 0);
  EXPECT_EQ(root[11], enuFAT_ATTR_VOLUME);

  EXPECT_EQ(qnv5_format_get_cluster_size(gstClusterSizeFat16, 32680), 2u);
  EXPECT_EQ(qnv5_format_get_cluster_size(gstClusterSizeFat16, 32681), 4u);
  EXPECT_EQ(qnv5_format_get_cluster_size(gstClusterSizeFat32, 66600), 0u);
  EXPECT_EQ(qnv5_format_get_cluster_size(gstClusterSizeFat32, 1u << 30), 64u);
  EXPECT_EQ(qnv5_format_get_cluster_size(gstClusterSizeFat12, 40000), 0u);
}

TEST_F(Format, ALabelOfSpacesWritesNoLabelEntry) {
  Medium& m = medium(20480);
  RunFat([&] {
    attach(m);
    t_format_param p = {};
    p.wDevId = static_cast<t_uint16>(m.ldev);
    p.wFatType = enuFORMAT_FAT16;
    p.dwNumFats = 2;
    std::memcpy(p.sVolumeName, "           ", 12);
    p.dwSectorsPerCluster = 4;
    p.enuFormatFlag = enuFORMAT_SCAN_SKIP;
    ASSERT_EQ(qnv5_format_fat(&p), 0);
  });
  const t_kfat_boot_record k = decode(m);
  const auto root = qnv5test::read_sectors(m.image, uint64_t{k.dwFirstRootSector} * 512, 32);
  for (uint8_t b : root) ASSERT_EQ(b, 0);
  expect_fsck_clean(m);
}

TEST_F(Format, AFailedWriteLeavesNoVolume) {
  Medium& m = medium(20480);
  RunFat([&] {
    attach(m);
    ASSERT_EQ(qnv5_fs_kfat_format(m.ldev, "FAT16", 4), 0);  // an old, valid volume
    m.device->fail_from(30, 31);                               // inside the second FAT
    EXPECT_EQ(qnv5_fs_kfat_format(m.ldev, "FAT16", 4), QNV5_EIO);
  });
  const auto s0 = qnv5test::read_sectors(m.image, 0, 1);
  for (uint8_t b : s0) ASSERT_EQ(b, 0);
  t_kfat_boot_record k = {};
  EXPECT_EQ(qnv5_fs_kfat_decode_boot_sector(s0.data(), &k), QNV5_EINVALID);
}

TEST_F(Format, TheScanMarksClustersThatCannotBeWrittenBad) {
  Medium& m = medium(80000);
  const uint32_t bad_first = 60000, bad_end = 60004;  // four device sectors in the data area
  std::vector<t_uint8> buffer(8 * 512);
  RunFat([&] {
    attach(m);
    m.device->fail_from(bad_first, bad_end);
    t_fmt_param p = {};
    p.psFilesystem = "FAT32";
    p.dwSectorsPerCluster = 1;
    p.dwFormatFlag = enuFORMAT_SCAN_WRITE;
    // A buffer smaller than a cluster is refused.
    p.pScanningBuffer = buffer.data();
    p.dwBufferSize = 100;
    EXPECT_EQ(qnv5_fs_kfat_format_ex(m.ldev, &p), QNV5_EERROR);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EPROG);
    p.dwBufferSize = static_cast<t_uint32>(buffer.size());
    ASSERT_EQ(qnv5_fs_kfat_format_ex(m.ldev, &p), 0);
  });
  const t_kfat_boot_record k = decode(m);
  // fsck.fat counts the marked clusters as bad, not as lost or free, and agrees with FSInfo.
  int status = 0;
  const std::string out = qnv5test::fsck(m, scratch("fsck.img"), &status);
  EXPECT_EQ(status, 0) << out;
  const auto fat = qnv5test::read_sectors(m.image, uint64_t{k.dwReservedSectors} * 512, k.dwFATSz);
  const uint32_t first_bad = (bad_first - k.dwFirstDataSector) + 2;
  for (uint32_t c = first_bad; c < first_bad + 4; ++c) {
    uint32_t v;
    std::memcpy(&v, fat.data() + c * 4, 4);
    EXPECT_EQ(v, 0x0FFFFFF7u) << "cluster " << c;
  }
  t_fat32_FSInfo info;
  std::memcpy(&info, qnv5test::read_sectors(m.image, 512, 1).data(), 512);
  EXPECT_EQ(info.dwFSI_FreeCount, k.dwDataClusterCount - 1 - 4);
}

TEST_F(Format, Fat12IsNeverScanned) {
  Medium& m = medium(8192);
  RunFat([&] {
    attach(m);
    t_fmt_param p = {};
    p.psFilesystem = "FAT12";
    p.dwFormatFlag = enuFORMAT_SCAN_WRITE;  // and no buffer: a scan would refuse
    EXPECT_EQ(qnv5_fs_kfat_format_ex(m.ldev, &p), 0);
  });
  expect_fsck_clean(m);
}

TEST_F(Format, MarkFatPacksEachWidth) {
  t_uint8 s[512] = {};
  qnv5_format_mark_fat(s, 2, 0xABC, enuFORMAT_FAT12);
  qnv5_format_mark_fat(s, 3, 0x123, enuFORMAT_FAT12);
  EXPECT_EQ(s[3], 0xBC);
  EXPECT_EQ(s[4], 0x3A);
  EXPECT_EQ(s[5], 0x12);
  std::memset(s, 0, sizeof s);
  qnv5_format_mark_fat(s, 300, 0xFFF7, enuFORMAT_FAT16);  // 300 * 2 = 600: second FAT sector
  EXPECT_EQ(s[88], 0xF7);
  EXPECT_EQ(s[89], 0xFF);
  qnv5_format_mark_fat(s, 1, 0xFFFFFFFF, enuFORMAT_FAT32);
  qnv5_format_mark_fat(s, 2, 0xFFFFFFFF, enuFORMAT_FAT32);
  uint32_t v[3];
  std::memcpy(v, s, sizeof v);
  EXPECT_EQ(v[1], 0xFFFFFFFFu);
  EXPECT_EQ(v[2], 0x0FFFFFFFu);
}

}  // namespace
