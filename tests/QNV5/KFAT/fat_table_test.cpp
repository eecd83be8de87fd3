// FAT table access: chains mtools wrote read back whole on every type, FAT12 entries that
// straddle two sectors, raw FAT32 values, mirroring, the free-cluster search and the free
// count, which must agree with fsck.fat's.

#include <cstring>
#include <regex>

#include <gtest/gtest.h>

#include "fat_fixture.h"

namespace {

using qnv5test::Medium;

class FatTable : public qnv5test::FatTest {
 protected:
  // The short entry of a file in the root directory, read from the image itself.
  t_dir_entry root_entry(const Medium& m, const t_kfat_boot_record& k, const char* name11) {
    const auto root = qnv5test::read_sectors(m.image, m.offset + uint64_t{k.dwFirstRootSector} * k.dwSectorSize,
                                             (k.dwSectorSize / 512) * (k.enuFAT_Type == enuKFAT32 ? k.dwClusterSize : k.dwRootSectors));
    for (size_t at = 0; at + 32 <= root.size(); at += 32) {
      if (std::memcmp(root.data() + at, name11, 11) == 0) {
        t_dir_entry e;
        std::memcpy(&e, root.data() + at, 32);
        return e;
      }
    }
    ADD_FAILURE() << "no entry " << name11;
    return {};
  }
  t_uint32 chain_length(t_volume_table_entry& v, t_uint32 first) {
    t_uint32 n = 0;
    for (t_uint32 c = first; qnv5_fs_kfat_is_cluster(&v.stBootRecord.u.kbr, c); ++n) {
      EXPECT_EQ(qnv5_fs_kfat_cache_get(&v, c, &c), 0);
      if (n > 100000) break;
    }
    return n;
  }
  // fsck.fat's count of free clusters.
  t_uint32 fsck_free(const Medium& m) {
    int status = 0;
    const std::string out = qnv5test::fsck(m, scratch("f.img"), &status);
    std::smatch match;
    EXPECT_TRUE(std::regex_search(out, match, std::regex(R"((\d+)/(\d+) clusters)"))) << out;
    return static_cast<t_uint32>(std::stoul(match[2]) - std::stoul(match[1]));
  }
  void put_file(const Medium& m, const std::string& name, size_t bytes) {
    const std::string f = scratch("src.bin");
    qnv5test::run("head -c " + std::to_string(bytes) + " /dev/urandom > '" + f + "'");
    qnv5test::run("mcopy -o -i " + m.mtools() + " '" + f + "' ::" + name);
  }
};

TEST_F(FatTable, ChainsWrittenByMtoolsReadBackWhole) {
  struct Case {
    const char* options;
    uint32_t sectors;
  };
  const Case cases[] = {{"-F 12 -s 2", 6000}, {"-F 16 -s 4", 40000}, {"-F 32 -s 1", 140000}, {"-F 16 -S 2048 -s 1", 80000}};
  RunFat([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.options);
      Medium& m = medium(c.sectors);
      mkfs(m, c.options);
      put_file(m, "SMALL.BIN", 100);
      put_file(m, "BIG.BIN", 300000);
      t_volume_table_entry& v = attach_with_volume(m);
      const t_kfat_boot_record& k = v.stBootRecord.u.kbr;
      for (auto [name, size] : {std::pair{"SMALL   BIN", 100u}, std::pair{"BIG     BIN", 300000u}}) {
        const t_dir_entry e = root_entry(m, k, name);
        EXPECT_EQ(chain_length(v, qnv5_fs_kfat_get_first_cluster_of(&e)),
                  (size + k.dwClusterSizeByte - 1) / k.dwClusterSizeByte) << name;
      }
      t_uint32 free = 0;
      ASSERT_EQ(qnv5_fs_kfat_get_free_clusters(&v, &v.stBootRecord.u.kbr, &free), 0);
      EXPECT_EQ(free, fsck_free(m));
      qnv5_fcm_sync_dev(static_cast<t_uint16>(m.ldev), enuFCACHE_DISCARD);
      detach_volume(m, v);
    }
  });
}

TEST_F(FatTable, Fat12EntryAtTheEndOfASectorSpansTwoSectors) {
  Medium& m = medium(8000);
  mkfs(m, "-F 12 -s 4 -R 1");
  RunFat([&] {
    t_volume_table_entry& v = attach_with_volume(m);
    const t_kfat_boot_record& k = v.stBootRecord.u.kbr;
    t_uint32 sector, offset;
    _fs_kfat_cache_get_hw_sector_offset(&k, 341, &sector, &offset);
    EXPECT_EQ(sector, k.dwReservedSectors);
    EXPECT_EQ(offset, 511u);
    for (t_uint32 c : {340u, 342u}) {
      t_fat_update_log u = {c, 0xAAA, 0, 0};
      ASSERT_EQ(qnv5_fs_kfat_cache_update(&v, &u, 0), 0);
    }
    t_fat_update_log u = {341, 0x9B7, 0, 0};
    ASSERT_EQ(qnv5_fs_kfat_cache_update(&v, &u, 0), 0);
    t_uint32 value = 0;
    ASSERT_EQ(qnv5_fs_kfat_cache_get(&v, 341, &value), 0);
    EXPECT_EQ(value, 0x9B7u);
    for (t_uint32 c : {340u, 342u}) {
      ASSERT_EQ(qnv5_fs_kfat_cache_get(&v, c, &value), 0);
      EXPECT_EQ(value, 0xAAAu) << c;
    }
    ASSERT_EQ(qnv5_fcm_sync_dev(static_cast<t_uint16>(m.ldev), enuFCACHE_SYNC), 0);
    const auto fat = qnv5test::read_sectors(m.image, uint64_t{k.dwReservedSectors} * 512, 2);
    EXPECT_EQ(fat[511], 0x7A);  // low nibble: 340's top bits; high nibble: 341's low bits
    EXPECT_EQ(fat[512], 0x9B);
  });
}

TEST_F(FatTable, ValuesRangesAndMirrors) {
  Medium& m = medium(140000);
  mkfs(m, "-F 32 -s 1");
  RunFat([&] {
    t_volume_table_entry& v = attach_with_volume(m);
    const t_kfat_boot_record& k = v.stBootRecord.u.kbr;
    t_uint32 value;
    EXPECT_EQ(qnv5_fs_kfat_cache_get(&v, 0x0FFFFFF8, &value), QNV5_EPROG);
    EXPECT_EQ(qnv5_fs_kfat_cache_get(&v, k.dwDataClusterCount + 2, &value), QNV5_EINVALID);
    // FAT32 entries are whole words: the top bits are not masked, so such a value ends a chain.
    t_fat_update_log u = {10, 0xF0000011, 0, 0};
    ASSERT_EQ(qnv5_fs_kfat_cache_update(&v, &u, 0), 0);
    ASSERT_EQ(qnv5_fs_kfat_cache_get(&v, 10, &value), 0);
    EXPECT_EQ(value, 0xF0000011u);
    EXPECT_FALSE(qnv5_fs_kfat_is_cluster(&k, value));
    EXPECT_FALSE(qnv5_fs_kfat_is_cluster(&k, 0xFFFFFFFF));

    // Without mirroring only FAT copy 0 changes; with it both.
    t_fat_update_log one = {20, 21, 0, 0};
    qnv5_fs_kfat_cache_set_up(&v, &one);
    ASSERT_EQ(qnv5_fs_kfat_cache_put(&v, &one), 0);
    ASSERT_EQ(qnv5_fs_kfat_cache_get_nth(&v, 20, &value, 1), 0);
    EXPECT_EQ(value, 0u);
    v.dwFlag |= enuVOLUME_FAT_MIRROR;
    t_fat_update_log two = {22, 23, 0, 0};
    qnv5_fs_kfat_cache_set_up(&v, &two);
    ASSERT_EQ(qnv5_fs_kfat_cache_put(&v, &two), 0);
    ASSERT_EQ(qnv5_fs_kfat_cache_get_nth(&v, 22, &value, 1), 0);
    EXPECT_EQ(value, 23u);

    // FAT sectors and clusters, for the hidden area.
    EXPECT_EQ(qnv5_fs_kfat_get_fat_sector_number(&k, 128), static_cast<t_int32>(k.dwReservedSectors + 1));
    EXPECT_EQ(qnv5_fs_kfat_get_first_cluster(&k, k.dwReservedSectors + 1), 128);
    EXPECT_EQ(qnv5_fs_kfat_get_last_cluster(&k, k.dwReservedSectors + 1), 255);
    EXPECT_EQ(qnv5_fs_kfat_get_last_cluster(&k, k.dwReservedSectors + k.dwFATSz - 1),
              static_cast<t_int32>(k.dwDataClusterCount + 1));
    EXPECT_EQ(qnv5_fs_kfat_misc_get_cluster_number(&v, k.dwFirstDataSector + 5), 7u);
  });
}

TEST_F(FatTable, FreeClusterSearchStartsAtTheHintAndWraps) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 4");
  RunFat([&] {
    t_volume_table_entry& v = attach_with_volume(m);
    const t_kfat_boot_record& k = v.stBootRecord.u.kbr;
    t_uint32 c = 0;
    ASSERT_EQ(qnv5_fs_kfat_cache_get_free(&v, &c, k.dwDataClusterCount + 5, 0), 0);
    EXPECT_EQ(c, 2u);
    ASSERT_EQ(qnv5_fs_kfat_cache_get_free(&v, &c, 100, 0), 0);
    EXPECT_EQ(c, 100u);
    ASSERT_EQ(qnv5_fs_kfat_cache_get_free(&v, &c, 100, 100), 0);
    EXPECT_EQ(c, 101u);
    // Everything from 50 to the end in use: a search from 60 comes round to 2..49.
    for (t_uint32 i = 50; i <= k.dwDataClusterCount + 1; ++i) {
      t_fat_update_log u = {i, KFAT16_EOC, 0, 0};
      ASSERT_EQ(qnv5_fs_kfat_cache_update(&v, &u, 0), 0);
    }
    ASSERT_EQ(qnv5_fs_kfat_cache_get_free(&v, &c, 60, 0), 0);
    EXPECT_EQ(c, 2u);
    for (t_uint32 i = 2; i < 50; ++i) {
      t_fat_update_log u = {i, KFAT16_EOC, 0, 0};
      ASSERT_EQ(qnv5_fs_kfat_cache_update(&v, &u, 0), 0);
    }
    EXPECT_EQ(qnv5_fs_kfat_cache_get_free(&v, &c, 60, 0), QNV5_ENOSPC);
    t_uint32 free = 1;
    ASSERT_EQ(qnv5_fs_kfat_get_free_clusters(&v, &v.stBootRecord.u.kbr, &free), 0);  // counts the dirty sector too
    EXPECT_EQ(free, 0u);
  });
}

}  // namespace
