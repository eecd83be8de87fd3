// The volume layout as the FAT core decodes it: mkfs.fat's volumes of every type and cluster
// size give the cluster counts fsck.fat reports, and the boot-sector rules refuse what cannot
// be mounted safely.

#include <cstring>
#include <regex>

#include <gtest/gtest.h>

#include "fat_fixture.h"

namespace {

using qnv5test::Medium;

class Layout : public qnv5test::FatTest {
 protected:
  std::vector<uint8_t> sector0(const Medium& m) { return qnv5test::read_sectors(m.image, m.offset, 1); }
};

TEST_F(Layout, MkfsVolumesDecodeToTheClusterCountsFsckReports) {
  struct Case {
    const char* options;
    uint32_t sectors;
    t_kfat_type type;
  };
  const Case cases[] = {
      {"-F 12 -s 1", 4096, enuKFAT12},   {"-F 12 -s 8", 30000, enuKFAT12},
      {"-F 16 -s 2", 40000, enuKFAT16},  {"-F 16 -s 64", 600000, enuKFAT16},
      {"-F 16 -S 2048 -s 1", 80000, enuKFAT16},
      {"-F 32 -s 1", 140000, enuKFAT32}, {"-F 32 -s 8 -R 8", 1200000, enuKFAT32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Medium& m = medium(c.sectors);
    mkfs(m, c.options);
    t_kfat_boot_record k = {};
    ASSERT_EQ(qnv5_fs_kfat_decode_boot_sector(sector0(m).data(), &k), 0);
    EXPECT_EQ(k.enuFAT_Type, c.type);
    int status = 0;
    const std::string out = qnv5test::fsck(m, scratch("f.img"), &status);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(out, match, std::regex(R"((\d+)/(\d+) clusters)"))) << out;
    EXPECT_EQ(k.dwDataClusterCount, std::stoul(match[2]));
    EXPECT_EQ(k.dwClusterSizeByte, k.dwSectorSize * k.dwClusterSize);
    EXPECT_EQ(k.dwHW_SectorCount, k.dwSectorSize / 512);
    EXPECT_EQ(k.dwFSI_FreeCount, KFAT_FREE_COUNT_INVALID);  // never trusted before a count
  }
}

TEST_F(Layout, BootSectorRulesRefuseWhatCannotBeMounted) {
  Medium& m16 = medium(40000);
  mkfs(m16, "-F 16 -s 2");
  const auto base16 = sector0(m16);
  Medium& m32 = medium(140000);
  mkfs(m32, "-F 32 -s 1");
  const auto base32 = sector0(m32);

  struct Case {
    const char* name;
    bool fat32;
    std::function<void(uint8_t*)> change;
    t_int32 result;
  };
  const Case cases[] = {
      {"as made", false, [](uint8_t*) {}, 0},
      {"no signature", false, [](uint8_t* s) { s[511] = 0; }, QNV5_EINVALID},
      {"six FATs", false, [](uint8_t* s) { s[16] = 6; }, QNV5_EINVALID},
      {"FAT32 layout with root entries", false, [](uint8_t* s) { s[22] = s[23] = 0; }, QNV5_EINVALID},
      {"media 0x83", false, [](uint8_t* s) { s[21] = 0x83; }, 0},
      {"media 0xF4", false, [](uint8_t* s) { s[21] = 0xF4; }, QNV5_EINVALID},
      {"sector size 256", false, [](uint8_t* s) { s[11] = 0; s[12] = 1; }, QNV5_EINVALID},
      {"3 sectors per cluster", false, [](uint8_t* s) { s[13] = 3; }, QNV5_EINVALID},
      {"both totals", false, [](uint8_t* s) { s[19] = 1; s[32] = 1; }, QNV5_EINVALID},
      {"unprintable type text", false, [](uint8_t* s) { s[54] = 1; }, QNV5_EINVALID},
      {"no jump", false, [](uint8_t* s) { s[0] = 0; s[2] = 0; }, QNV5_EINVALID},
      // The FAT would have to hold more entries than its sectors can: writing them would land
      // in the root directory.
      {"FAT too small for the clusters", false, [](uint8_t* s) { s[22] = 20; s[23] = 0; }, QNV5_EINVALID},
      {"system area beyond the volume", false, [](uint8_t* s) { s[14] = 0xFF; s[15] = 0xFF; }, QNV5_EINVALID},
      {"FAT32 as made", true, [](uint8_t*) {}, 0},
      {"FAT32 root cluster 0", true, [](uint8_t* s) { std::memset(s + 44, 0, 4); }, QNV5_EINVALID},
      {"FAT32 root cluster beyond the data", true, [](uint8_t* s) { std::memset(s + 44, 0x7F, 4); }, QNV5_EINVALID},
      // A FAT32 layout with a FAT16 cluster count would be read with 16-bit entries.
      {"FAT32 layout with few clusters", true, [](uint8_t* s) { s[13] = 4; }, QNV5_EINVALID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = c.fat32 ? base32 : base16;
    c.change(s.data());
    t_kfat_boot_record k = {};
    EXPECT_EQ(qnv5_fs_kfat_decode_boot_sector(s.data(), &k), c.result);
  }
}

TEST_F(Layout, GeometryOfAFat16Volume) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 2 -r 512 -R 4");
  t_kfat_boot_record k = {};
  ASSERT_EQ(qnv5_fs_kfat_decode_boot_sector(sector0(m).data(), &k), 0);
  EXPECT_EQ(k.dwReservedSectors, 4u);
  EXPECT_EQ(k.dwRootSectors, 32u);
  EXPECT_EQ(k.dwFirstRootSector, 4 + 2 * k.dwFATSz);
  EXPECT_EQ(k.dwFirstDataSector, k.dwFirstRootSector + 32);
  EXPECT_EQ(k.dwLastFATSector, k.dwFirstRootSector - 1);
  EXPECT_EQ(k.dwEOC, KFAT16_EOC);
  EXPECT_EQ(qnv5_fs_kfat_cluster_to_sector(&k, 2), k.dwFirstDataSector);
  EXPECT_EQ(qnv5_fs_kfat_cluster_to_sector(&k, 5), k.dwFirstDataSector + 6);
  EXPECT_FALSE(qnv5_fs_kfat_is_cluster(&k, 1));
  EXPECT_TRUE(qnv5_fs_kfat_is_cluster(&k, 2));
  EXPECT_TRUE(qnv5_fs_kfat_is_cluster(&k, k.dwDataClusterCount + 1));
  EXPECT_FALSE(qnv5_fs_kfat_is_cluster(&k, k.dwDataClusterCount + 2));
  EXPECT_FALSE(qnv5_fs_kfat_is_cluster(&k, KFAT16_BAD));
}

TEST_F(Layout, EntryFieldsAndTimeStamps) {
  t_dir_entry e = {};
  qnv5_fs_kfat_set_first_cluster_of(&e, 0x0012ABCD);
  EXPECT_EQ(e.wDir_FstClusHi, 0x12);
  EXPECT_EQ(e.wDir_FstClusLo, 0xABCD);
  EXPECT_EQ(qnv5_fs_kfat_get_first_cluster_of(&e), 0x0012ABCDu);

  RunInTask([&] {
    qnv5_fs_kfat_set_time(&e, enuTIME_WRITE);
    EXPECT_EQ(e.wDir_CrtDate, 0);  // only the kinds asked for
    EXPECT_NE(e.wDir_WrtDate, 0);
    EXPECT_EQ(e.wDir_LstAccDate, 0);
    EXPECT_LT(e.cDir_CrtTimeTenth, 60);
    qnv5_fs_kfat_set_time(&e, enuTIME_CREATE | enuTIME_ACCESS | enuTIME_WRITE);
    EXPECT_EQ(e.wDir_CrtDate, e.wDir_WrtDate);
    EXPECT_EQ(e.wDir_LstAccDate, e.wDir_WrtDate);
    EXPECT_EQ(e.wDir_CrtTime, e.wDir_WrtTime);
  });
}

}  // namespace
