// Cluster allocation and release: chains grow right behind their end, directories start from
// seven-eighths of the volume, a failure half-way gives everything back, releases of every
// length and type free exactly the chain, and the volume stays clean for fsck.fat, FSInfo
// included.

#include <cstring>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "fat_fixture.h"

namespace {

using qnv5test::Medium;

class Alloc : public qnv5test::FatTest {
 protected:
  t_uint32 get(t_volume_table_entry& v, t_uint32 c) {
    t_uint32 value = 0xDEAD;
    EXPECT_EQ(qnv5_fs_kfat_cache_get(&v, c, &value), 0);
    return value;
  }
  void set(t_volume_table_entry& v, t_uint32 c, t_uint32 value) {
    t_fat_update_log u = {c, value, 0, 0};
    ASSERT_EQ(qnv5_fs_kfat_cache_update(&v, &u, 0), 0);
  }
  std::vector<t_uint32> chain(t_volume_table_entry& v, t_uint32 first) {
    std::vector<t_uint32> out;
    for (t_uint32 c = first; qnv5_fs_kfat_is_cluster(&v.stBootRecord.u.kbr, c) && out.size() < 300000; c = get(v, c)) {
      out.push_back(c);
    }
    return out;
  }
  t_uint32 free_count(t_volume_table_entry& v) {
    t_uint32 n = 0;
    EXPECT_EQ(qnv5_fs_kfat_get_free_clusters(&v, &v.stBootRecord.u.kbr, &n), 0);
    return n;
  }
  // Recounts from the FAT itself, whatever the volume believes.
  t_uint32 recount(t_volume_table_entry& v) {
    v.stBootRecord.u.kbr.dwFSI_FreeCount = KFAT_FREE_COUNT_INVALID;
    return free_count(v);
  }
  // fsck.fat's exit status only: FSInfo may be left "not counted" by these calls, which it
  // mentions.
  void expect_fsck_passes(const Medium& m) {
    int status = 0;
    const std::string out = qnv5test::fsck(m, scratch("fsck.img"), &status);
    EXPECT_EQ(status, 0) << out;
  }
};

TEST_F(Alloc, AChainGrowsRightBehindItsEnd) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 4");
  RunFat([&] {
    t_volume_table_entry& v = attach_with_volume(m);
    set(v, 100, KFAT16_EOC);
    const t_uint32 before = recount(v);
    t_uint32 first = 0;
    ASSERT_EQ(qnv5_fs_kfat_allocate(&v, 100, 3, &first, QNV5_FALSE, QNV5_FALSE, QNV5_FALSE), 0);
    EXPECT_EQ(first, 101u);
    EXPECT_EQ(chain(v, 100), (std::vector<t_uint32>{100, 101, 102, 103}));
    EXPECT_EQ(get(v, 103), KFAT16_EOC);
    EXPECT_EQ(free_count(v), before - 3);
    EXPECT_EQ(recount(v), before - 3);
    EXPECT_EQ(v.stBootRecord.u.kbr.dwFSI_NxtFree, 104u);

    // A new chain starts at the hint; nothing asked, nothing done.
    ASSERT_EQ(qnv5_fs_kfat_allocate(&v, 0, 2, &first, QNV5_FALSE, QNV5_FALSE, QNV5_FALSE), 0);
    EXPECT_EQ(first, 104u);
    ASSERT_EQ(qnv5_fs_kfat_allocate(&v, 105, 0, &first, QNV5_FALSE, QNV5_FALSE, QNV5_FALSE), 0);
    EXPECT_EQ(first, KFAT16_EOC);
    EXPECT_EQ(get(v, 105), KFAT16_EOC);
  });
}

TEST_F(Alloc, DirectoriesStartFromSevenEighthsAndWrapToTheStart) {
  Medium& m = medium(62000);
  mkfs(m, "-F 16 -s 1");
  RunFat([&] {
    t_volume_table_entry& v = attach_with_volume(m);
    t_kfat_boot_record& k = v.stBootRecord.u.kbr;
    const t_uint32 zone = k.dwDataClusterCount - 2 * (k.dwDataClusterCount / 16);
    EXPECT_EQ(k.dwNxtFreeClusForDir, zone);
    t_uint32 first = 0;
    ASSERT_EQ(qnv5_fs_kfat_allocate(&v, 0, 1, &first, QNV5_TRUE, QNV5_FALSE, QNV5_TRUE), 0);
    EXPECT_EQ(first, zone);
    EXPECT_EQ(k.dwNxtFreeClusForDir, zone + 1);
    EXPECT_EQ(k.dwFSI_NxtFree, 2u);  // the file hint does not move
    for (t_uint32 c = zone + 1; c <= k.dwDataClusterCount + 1; ++c) set(v, c, KFAT16_EOC);
    ASSERT_EQ(qnv5_fs_kfat_allocate(&v, 0, 1, &first, QNV5_FALSE, QNV5_FALSE, QNV5_TRUE), 0);
    EXPECT_EQ(first, 2u);
  });
}

TEST_F(Alloc, RefusesMoreThanTheKnownFreeCountBeforeChangingAnything) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 4");
  RunFat([&] {
    t_volume_table_entry& v = attach_with_volume(m);
    v.stBootRecord.u.kbr.dwFSI_FreeCount = 2;
    const int writes = m.device->writes();
    t_uint32 first = 0;
    EXPECT_EQ(qnv5_fs_kfat_allocate(&v, 0, 3, &first, QNV5_FALSE, QNV5_FALSE, QNV5_FALSE), QNV5_ENOSPC);
    ASSERT_EQ(qnv5_fcm_sync_dev(static_cast<t_uint16>(m.ldev), enuFCACHE_SYNC), 0);
    EXPECT_EQ(m.device->writes(), writes);
    EXPECT_EQ(v.stBootRecord.u.kbr.dwFSI_FreeCount, 2u);
  });
}

TEST_F(Alloc, AChainThatGoesOnPastTheEndGivenLosesThatPartFirst) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 4");
  RunFat([&] {
    t_volume_table_entry& v = attach_with_volume(m);
    set(v, 200, 201);
    set(v, 201, 202);
    set(v, 202, KFAT16_EOC);
    const t_uint32 before = recount(v);
    t_uint32 first = 0;
    ASSERT_EQ(qnv5_fs_kfat_allocate(&v, 200, 1, &first, QNV5_FALSE, QNV5_FALSE, QNV5_FALSE), 0);
    EXPECT_EQ(chain(v, 200), (std::vector<t_uint32>{200, 201}));
    EXPECT_EQ(get(v, 202), 0u);
    EXPECT_EQ(recount(v), before + 1);
  });
}

TEST_F(Alloc, AFailureHalfWayGivesTheNewClustersBackAndRestoresTheEnd) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 4");
  RunFat([&] {
    t_volume_table_entry& v = attach_with_volume(m);
    const t_kfat_boot_record& k = v.stBootRecord.u.kbr;
    set(v, 300, KFAT16_EOC);
    recount(v);
    // The third new cluster (303) cannot be zero-filled.
    const t_uint32 bad = qnv5_fs_kfat_cluster_to_hw_sector(&k, 303);
    m.device->fail_from(bad, bad + 1);
    t_uint32 first = 0;
    EXPECT_EQ(qnv5_fs_kfat_allocate(&v, 300, 4, &first, QNV5_TRUE, QNV5_FALSE, QNV5_FALSE), QNV5_EIO);
    m.device->fail_from(UINT32_MAX);
    EXPECT_EQ(get(v, 300), KFAT16_EOC);
    EXPECT_EQ(get(v, 301), 0u);
    EXPECT_EQ(get(v, 302), 0u);
    EXPECT_EQ(k.dwFSI_FreeCount, KFAT_FREE_COUNT_INVALID);
  });
}

TEST_F(Alloc, ReleasesFreeExactlyTheChainOnEachType) {
  struct Case {
    const char* options;
    uint32_t sectors;
    t_uint32 length;
  };
  // 300 FAT12 clusters take two logged batches (190, then the rest from the 190th kept back)
  // and cross the entry that straddles two FAT sectors.
  const Case cases[] = {{"-F 12 -s 1", 4000, 300}, {"-F 16 -s 4", 40000, 1000}, {"-F 32 -s 1", 140000, 3000}};
  RunFat([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.options);
      Medium& m = medium(c.sectors);
      mkfs(m, c.options);
      t_volume_table_entry& v = attach_with_volume(m);
      const t_kfat_boot_record& k = v.stBootRecord.u.kbr;
      const t_uint32 before = recount(v);
      t_uint32 first = 0;
      ASSERT_EQ(qnv5_fs_kfat_allocate(&v, 0, c.length, &first, QNV5_FALSE, QNV5_FALSE, QNV5_FALSE), 0);
      ASSERT_EQ(chain(v, first).size(), c.length);
      EXPECT_EQ(free_count(v), before - c.length);
      const t_int32 r = qnv5_fs_kfat_unlink_chain(&v, first, 0, 0);
      EXPECT_EQ(r, k.enuFAT_Type == enuKFAT12 ? 0 : static_cast<t_int32>(c.length));
      EXPECT_EQ(free_count(v), before);
      EXPECT_EQ(recount(v), before);
      EXPECT_EQ(k.dwFSI_NxtFree, k.enuFAT_Type == enuKFAT12 ? first + c.length : first);
      ASSERT_EQ(qnv5_fcm_sync_dev(static_cast<t_uint16>(m.ldev), enuFCACHE_DISCARD), 0);
      expect_fsck_passes(m);
      detach_volume(m, v);
    }
  });
}

TEST_F(Alloc, ReleaseRefusesWhatIsNoDataCluster) {
  Medium& m = medium(140000);
  mkfs(m, "-F 32 -s 1");
  RunFat([&] {
    t_volume_table_entry& v = attach_with_volume(m);
    const t_kfat_boot_record& k = v.stBootRecord.u.kbr;
    EXPECT_EQ(qnv5_fs_kfat_unlink_chain(&v, k.dwRootCluster, 0, 0), QNV5_EPROG);
    EXPECT_EQ(qnv5_fs_kfat_unlink_chain(&v, 1, 0, 0), QNV5_EPROG);
    EXPECT_EQ(qnv5_fs_kfat_unlink_chain(&v, k.dwDataClusterCount + 2, 0, 0), QNV5_EPROG);
    EXPECT_GE(get(v, k.dwRootCluster), KFAT32_RESERVED);
  });
}

// A chain longer than one checkpoint interval (97280 clusters on FAT32) is freed segment by
// segment from its end; with mirroring both FATs end up identical and free.
TEST_F(Alloc, AFat32ChainBeyondOneCheckpointIntervalIsFreedWholeInBothFats) {
  Medium& m = medium(210000);
  mkfs(m, "-F 32 -s 1");
  RunFat([&] {
    attach(m);
    t_volume_table_entry& v = attach_volume(m, 0, enuVOLUME_MOUNTED | enuVOLUME_FAT_MIRROR);
    const t_uint32 before = recount(v);
    const t_uint32 length = 97280 + 1000;
    t_uint32 first = 0;
    ASSERT_EQ(qnv5_fs_kfat_allocate(&v, 0, length, &first, QNV5_FALSE, QNV5_FALSE, QNV5_FALSE), 0);
    t_deallocate_log d = {};
    ASSERT_EQ(qnv5_fs_kfat_cache_get_count(&v, first, &d), 0);
    EXPECT_EQ(d.dwClusterCount, length);
    EXPECT_EQ(d.dwIndexMax, 2u);  // checkpoints at positions 0 and 97280
    EXPECT_EQ(d.dwIndexChain[0], first);
    EXPECT_EQ(d.dwIndexChain[1], first + 97280);
    EXPECT_EQ(d.bMeetEOC, 1u);
    EXPECT_EQ(qnv5_fs_kfat_unlink_chain(&v, first, 0, 0), static_cast<t_int32>(length));
    EXPECT_EQ(recount(v), before);
    ASSERT_EQ(qnv5_fcm_sync_dev(static_cast<t_uint16>(m.ldev), enuFCACHE_DISCARD), 0);
    expect_fsck_passes(m);
  });
}

TEST_F(Alloc, ZeroFillingWritesTheClusterInRequestsOfEightSectors) {
  Medium& m = medium(200000);
  mkfs(m, "-F 16 -s 32");
  RunFat([&] {
    t_volume_table_entry& v = attach_with_volume(m);
    const t_kfat_boot_record& k = v.stBootRecord.u.kbr;
    qnv5test::run("head -c " + std::to_string(k.dwClusterSizeByte) + " /dev/urandom | dd status=none conv=notrunc of='" +
                  m.image + "' bs=512 seek=" + std::to_string(qnv5_fs_kfat_cluster_to_hw_sector(&k, 50)));
    const int writes = m.device->writes();
    const t_uint8 head[5] = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(qnv5_fs_kfat_clean_cluster(&v, 50, head, sizeof head), 0);
    EXPECT_EQ(m.device->writes(), writes + 4);
    const auto data = qnv5test::read_sectors(m.image, uint64_t{qnv5_fs_kfat_cluster_to_hw_sector(&k, 50)} * 512, 32);
    EXPECT_EQ(std::memcmp(data.data(), "hello", 5), 0);
    for (size_t i = 5; i < data.size(); ++i) ASSERT_EQ(data[i], 0) << i;
    EXPECT_EQ(qnv5_fs_kfat_clean_cluster(&v, 1, nullptr, 0), QNV5_EFAT);
    EXPECT_EQ(qnv5_fs_kfat_clean_cluster(&v, k.dwDataClusterCount + 2, nullptr, 0), QNV5_EFAT);
  });
}

// Other systems read FSInfo's free count as the truth. Once this firmware changes the FAT the
// sector says "not counted" (never a wrong number), and at a sync point it gets the exact count,
// which fsck.fat then agrees with.
TEST_F(Alloc, FSInfoNeverTellsOtherSystemsAWrongFreeCount) {
  Medium& m = medium(140000);
  mkfs(m, "-F 32 -s 1");
  const std::string file = scratch("a.bin");
  qnv5test::run("head -c 1500 /dev/urandom > '" + file + "'");
  qnv5test::run("mcopy -i " + m.mtools() + " '" + file + "' ::A.BIN");
  uint32_t entry_at = 0;  // byte offset of A.BIN's entry in the image
  t_dir_entry e = {};
  t_fat32_FSInfo info;
  RunFat([&] {
    attach(m);
    t_volume_table_entry& v = attach_volume(m, 0, enuVOLUME_MOUNTED | enuVOLUME_FAT_MIRROR);
    const t_kfat_boot_record& k = v.stBootRecord.u.kbr;
    const auto root = qnv5test::read_sectors(m.image, uint64_t{k.dwFirstRootSector} * 512, 1);
    for (uint32_t at = 0; at < 512; at += 32) {
      if (std::memcmp(root.data() + at, "A       BIN", 11) == 0) {
        entry_at = k.dwFirstRootSector * 512 + at;
        std::memcpy(&e, root.data() + at, 32);
      }
    }
    ASSERT_NE(entry_at, 0u);
    const std::vector<t_uint32> old_chain = chain(v, qnv5_fs_kfat_get_first_cluster_of(&e));
    ASSERT_EQ(old_chain.size(), 3u);
    t_uint32 first = 0;
    ASSERT_EQ(qnv5_fs_kfat_allocate(&v, old_chain.back(), 5, &first, QNV5_TRUE, QNV5_FALSE, QNV5_FALSE), 0);
    ASSERT_EQ(qnv5_fcm_sync_dev(static_cast<t_uint16>(m.ldev), enuFCACHE_SYNC), 0);
    std::memcpy(&info, qnv5test::read_sectors(m.image, 512, 1).data(), 512);
    EXPECT_EQ(info.dwFSI_FreeCount, KFAT_FSI_UNKNOWN);
    // The count is not known yet: the sync point makes it.
    EXPECT_EQ(k.dwFSI_FreeCount, KFAT_FREE_COUNT_INVALID);
    ASSERT_EQ(qnv5_fs_kfat_fsinfo_update(&v), 0);
    std::memcpy(&info, qnv5test::read_sectors(m.image, 512, 1).data(), 512);
    EXPECT_EQ(info.dwFSI_FreeCount, k.dwFSI_FreeCount);
    EXPECT_EQ(info.dwFSI_Nxt_Free, k.dwFSI_NxtFree);
  });
  // The file takes its eight clusters (as a write would record it).
  e.dwDir_FileSize = 8 * 512;
  {
    std::fstream f(m.image, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(entry_at);
    f.write(reinterpret_cast<const char*>(&e), 32);
  }
  expect_fsck_passes(m);
}

}  // namespace
