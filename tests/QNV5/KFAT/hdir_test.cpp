// The hidden area: made by a mount that asks for it in the FAT sector of the last cluster, its
// tree out of every listing, its clusters out of reach of ordinary allocation and of raw
// access, FAT sectors claimed and given back as its files grow and shrink; a volume that
// carries one refused by every mount that does not ask for it; a replay of its files' records;
// and its making cut short at every sector write.

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "fat_ops.h"

namespace {

using qnv5test::FatOps;
using qnv5test::Medium;

constexpr t_uint32 kCreate = QNV5_MOUNT_HDIR_CREATE | QNV5_MOUNT_FAT_MIRROR;
constexpr t_uint32 kOpen = QNV5_MOUNT_HDIR | QNV5_MOUNT_FAT_MIRROR;

class HiddenArea : public qnv5test::FatOpsTest {
 protected:
  t_uint32 last_fat_sector() { return kbr().dwReservedSectors + kbr().dwFATSz - 1; }
  t_uint32 hidden_sectors() {
    t_uint32 n = 0;
    for (t_uint32 s = kbr().dwReservedSectors; s <= last_fat_sector(); ++s) n += qnv5_fs_kfat_hdir_bitmap_test(&vol(), s);
    return n;
  }
  t_statfs status() {
    t_statfs st{};
    EXPECT_EQ(qnv5_fs_kfat_statfs(0, &st), 0);
    return st;
  }
  bool hidden(t_uint32 c) { return qnv5_fs_kfat_hdir_is_cluster_for_hdir(&vol(), c) == 1; }
  // The body on a FAT16 volume of 4400 sectors, mounted with a new hidden area.
  void RunWithArea(const std::function<void(Medium&, FatOps&)>& body) {
    Medium& m = formatted(4400, "-F 16 -s 1");
    RunFat([&] {
      attach(m);
      ASSERT_EQ(mount(m, 0, kCreate), 0);
      FatOps fs(vol());
      body(m, fs);
    });
  }
  std::vector<std::u16string> root_names() {
    std::vector<std::u16string> names;
    for (const auto& l : qnv5test::list_dir(root())) names.push_back(l.name);
    return names;
  }
};

TEST_F(HiddenArea, IsMadeAtTheEndOfTheVolumeAndStaysOutOfSight) {
  Medium& m32 = formatted(72000, "-F 32 -s 1");
  Medium& m12 = formatted(4000, "-F 12 -s 1");
  const std::string secret(3000, 's');
  RunFat([&] {
    attach(m12);
    EXPECT_EQ(mount(m12, 0, QNV5_MOUNT_HDIR_CREATE), QNV5_HDIR_EINIT);
    detach(m12);

    attach(m32);
    ASSERT_EQ(mount(m32), 0) << "a plain volume mounts as ever";
    unmount();
    ASSERT_EQ(mount(m32, 0, kCreate), 0);
    FatOps fs(vol());
    const t_uint32 last = kbr().dwDataClusterCount + 1;
    const auto info = qnv5test::read_sectors(m32.image, uint64_t{qnv5_fs_kfat_cluster_to_hw_sector(&kbr(), last)} * 512, 1);
    t_kfat_hdir_root_sector rec;
    std::memcpy(&rec, info.data(), sizeof rec);
    EXPECT_EQ(rec.dwSig1, 0x19761225u);
    EXPECT_EQ(rec.dwSig2, 0xE689EDDAu);
    EXPECT_EQ(rec.dwQNV5Version, 0x01060001u);
    EXPECT_EQ(qnv5_fs_kfat_hdir_bitmap_test(&vol(), last_fat_sector()), 1);
    EXPECT_EQ(hidden_sectors(), 1u);

    ASSERT_EQ(fs.mkdir(u"__hidden__/inner"), 0);
    ASSERT_EQ(fs.create(u"__hidden__/inner/secret.txt"), 0);
    ASSERT_EQ(fs.write(u"__hidden__/inner/secret.txt", 0, secret), 3000);
    FatOps::Entry f;
    ASSERT_EQ(fs.find(u"__hidden__/inner/secret.txt", &f), 0);
    for (t_uint32 c : fs.chain(f->dwMe)) EXPECT_TRUE(hidden(c)) << c;
    const auto names = root_names();
    EXPECT_EQ(std::find(names.begin(), names.end(), u"__hidden__"), names.end());
    // Info, bitmap and hidden root, the folder, and the file's six clusters.
    const t_statfs st = status();
    EXPECT_EQ(st.f_bused_hidden, 3u + 1 + 6);
    // The clusters the last FAT sector describes: the volume ends inside it.
    EXPECT_EQ(st.f_blocks_hidden, last - static_cast<t_uint32>(qnv5_fs_kfat_get_first_cluster(&kbr(), last_fat_sector())) + 1);
    unmount();

    EXPECT_EQ(mount(m32), QNV5_EACCESS) << "a mount that does not ask for the area";
    ASSERT_EQ(mount(m32, 0, kOpen), 0);
    FatOps again(vol());
    std::string got;
    EXPECT_EQ(again.read(u"__hidden__/inner/secret.txt", &got), 3000);
    EXPECT_EQ(got, secret);
    EXPECT_EQ(status().f_bused_hidden, 10u);
    unmount();
  });
}

TEST_F(HiddenArea, OrdinaryFilesNeverTakeItsClusters) {
  RunWithArea([&](Medium&, FatOps& fs) {
    ASSERT_EQ(fs.create(u"filler.bin"), 0);
    // Filled up in steps, down to single clusters.
    t_uint32 size = 0;
    for (t_uint32 step = 256 * 1024; step >= 512; step /= 4) {
      while (fs.write(u"filler.bin", size, std::string(step, 'f')) == static_cast<t_int32>(step)) size += step;
    }
    EXPECT_EQ(fs.write(u"filler.bin", size, "x"), QNV5_ENOSPC);
    FatOps::Entry f;
    ASSERT_EQ(fs.find(u"filler.bin", &f), 0);
    for (t_uint32 c : fs.chain(f->dwMe)) ASSERT_FALSE(hidden(c)) << c;
    const t_statfs st = status();
    EXPECT_EQ(st.f_bfree, st.f_blocks_hidden - st.f_bused_hidden) << "only the area's clusters are left";
    // The hidden tree still finds room.
    ASSERT_EQ(fs.create(u"__hidden__/still.txt"), 0);
    EXPECT_EQ(fs.write(u"__hidden__/still.txt", 0, "room"), 4);
    unmount();
  });
}

TEST_F(HiddenArea, FatSectorsAreClaimedAsItGrowsAndGivenBackAsItShrinks) {
  RunWithArea([&](Medium& m, FatOps& fs) {
    const t_uint32 per_sector = 256;
    const t_uint32 home = last_fat_sector();
    const t_uint32 first = static_cast<t_uint32>(qnv5_fs_kfat_get_first_cluster(&kbr(), home));
    const t_uint32 last = kbr().dwDataClusterCount + 1;
    // More clusters than the last FAT sector describes.
    const t_uint32 bytes = (last - first + 1 + 10) * 512;
    ASSERT_EQ(fs.create(u"__hidden__/big.bin"), 0);
    ASSERT_EQ(fs.write(u"__hidden__/big.bin", 0, std::string(bytes, 'b')), static_cast<t_int32>(bytes));
    EXPECT_EQ(hidden_sectors(), 2u);
    EXPECT_EQ(qnv5_fs_kfat_hdir_bitmap_test(&vol(), home - 1), 1);
    EXPECT_EQ(status().f_blocks_hidden, per_sector + last - first + 1);
    ASSERT_EQ(fs.unlink(u"__hidden__/big.bin"), 0);
    EXPECT_EQ(hidden_sectors(), 1u) << "the sector the file alone used is given back";
    EXPECT_EQ(status().f_blocks_hidden, last - first + 1);
    EXPECT_EQ(status().f_bused_hidden, 3u);
    unmount();
    // What the bitmap says on the medium agrees.
    ASSERT_EQ(mount(m, 0, kOpen), 0);
    EXPECT_EQ(hidden_sectors(), 1u);
    unmount();
  });
}

TEST_F(HiddenArea, RawAccessSeesBadClustersAndCannotReachHiddenData) {
  RunWithArea([&](Medium& m, FatOps& fs) {
    ASSERT_EQ(fs.create(u"__hidden__/x"), 0);
    ASSERT_EQ(fs.write(u"__hidden__/x", 0, "hidden data"), 11);
    FatOps::Entry x;
    ASSERT_EQ(fs.find(u"__hidden__/x", &x), 0);
    const t_uint32 fat_sector = last_fat_sector();
    const t_uint32 data_sector = qnv5_fs_kfat_cluster_to_hw_sector(&kbr(), x->dwMe);
    std::vector<t_uint8> buf(2 * 512);
    t_logical_device_ioctl io = {fat_sector - 1, buf.data(), 2};
    EXPECT_EQ(qnv5_fs_kfat_ioctl(m.ldev, QNV5_IOCTL_LDEV_READ_SECTOR, &io), QNV5_EACCESS) << "not mounted for raw access";
    unmount();

    ASSERT_EQ(mount(m, 0, kOpen | QNV5_MOUNT_IOCTL), 0);
    vol().dwFlag |= enuVOLUME_IOCTL;  // as the volume manager marks such a mount
    EXPECT_EQ(qnv5_fs_kfat_ioctl(m.ldev, QNV5_IOCTL_LDEV_READ_SECTOR, &io), 2);
    const auto medium_fat = qnv5test::read_sectors(m.image, uint64_t{fat_sector - 1} * 512, 2);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 512, medium_fat.begin())) << "an ordinary FAT sector as it is";
    for (size_t i = 512; i < buf.size(); i += 4) ASSERT_EQ(buf[i] | buf[i + 1] << 8 | buf[i + 2] << 16 | buf[i + 3] << 24, 0xFFF7FFF7) << i;
    // Writing the hidden FAT sector changes nothing and says it did.
    std::fill(buf.begin(), buf.end(), 0);
    t_logical_device_ioctl hidden_fat = {fat_sector, buf.data(), 1};
    EXPECT_EQ(qnv5_fs_kfat_ioctl(m.ldev, QNV5_IOCTL_LDEV_WRITE_SECTOR, &hidden_fat), 1);
    EXPECT_EQ(qnv5test::read_sectors(m.image, uint64_t{fat_sector - 1} * 512, 2), medium_fat);
    t_logical_device_ioctl hidden_data = {data_sector, buf.data(), 1};
    EXPECT_EQ(qnv5_fs_kfat_ioctl(m.ldev, QNV5_IOCTL_LDEV_WRITE_SECTOR, &hidden_data), QNV5_EIO);
    EXPECT_EQ(qnv5_fs_kfat_ioctl(m.ldev, QNV5_IOCTL_LDEV_READ_SECTOR, &hidden_data), QNV5_EIO);
    unmount();
  });
}

TEST_F(HiddenArea, ARecordOfItsFilesIsReplayedWithTheAreaOpen) {
  RunWithArea([&](Medium& m, FatOps&) {
    const t_uint32 used = status().f_bused_hidden;
    // An allocation for a hidden file, cut short before anything took its clusters.
    t_uint32 first = 0;
    ASSERT_EQ(qnv5_fs_kfat_hdir_allocate(&vol(), 0, 3, &first, QNV5_FALSE, QNV5_FALSE, QNV5_TRUE), 0);
    ASSERT_TRUE(hidden(first));
    power_loss(m);
    ASSERT_EQ(mount(m, 0, kOpen), 0);
    t_uint32 v = 1;
    ASSERT_EQ(qnv5_fs_kfat_cache_get(&vol(), first, &v), 0);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(status().f_bused_hidden, used);
    unmount();
  });
}

// The area's making cut short at every sector write: until its closing record is on the
// medium the next mount undoes it, and the volume is as fsck.fat wants it.
TEST_F(HiddenArea, MakingItCutShortLeavesNoTrace) {
  Medium& m = formatted(4400, "-F 16 -s 1");
  uint64_t cuts = 0;
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    unmount();
    const std::vector<uint8_t> fresh = qnv5test::read_sectors(m.image, 0, 4400);
    const uint64_t before = m.device->sectors_written();
    ASSERT_EQ(mount(m, 0, kCreate), 0);
    power_loss(m);
    const uint64_t total = m.device->sectors_written() - before;
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), QNV5_EACCESS) << "made whole, the area stays";
    for (uint64_t cut = 0; cut < total; ++cut, ++cuts) {
      SCOPED_TRACE("cut after " + std::to_string(cut) + " sectors");
      std::ofstream(m.image, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(fresh.data()), static_cast<std::streamsize>(fresh.size()));
      m.device->refuse_writes_after(cut);
      if (mount(m, 0, kCreate) == 0) power_loss(m);
      m.device->refuse_writes_after(UINT64_MAX);
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
      unmount();
      expect_fsck_clean(m);
    }
  });
  std::cout << "[ POWER    ] making a hidden area: " << cuts << " cut points\n";
  EXPECT_GT(cuts, 5u);
}

// Showing the area cut short at every sector write: the next mount either finishes the show
// from its record or finds the area untouched (and a second show finishes it); either way the
// hidden file ends up in an ordinary folder that fsck.fat and mtools read.
TEST_F(HiddenArea, ShowingItCutShortIsFinishedOrNotBegun) {
  Medium& m = formatted(4400, "-F 16 -s 1");
  uint64_t cuts = 0, finished_by_replay = 0;
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, kCreate), 0);
    {
      FatOps fs(vol());
      ASSERT_EQ(fs.create(u"__hidden__/kept.txt"), 0);
      ASSERT_EQ(fs.write(u"__hidden__/kept.txt", 0, "kept in the area"), 16);
    }
    unmount();
    const std::vector<uint8_t> with_area = qnv5test::read_sectors(m.image, 0, 4400);
    const uint64_t before = m.device->sectors_written();
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_HDIR_SHOW | QNV5_MOUNT_FAT_MIRROR), 0);
    power_loss(m);
    const uint64_t total = m.device->sectors_written() - before;
    for (uint64_t cut = 0; cut < total; ++cut, ++cuts) {
      SCOPED_TRACE("cut after " + std::to_string(cut) + " sectors");
      std::ofstream(m.image, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(with_area.data()), static_cast<std::streamsize>(with_area.size()));
      m.device->refuse_writes_after(cut);
      if (mount(m, 0, QNV5_MOUNT_HDIR_SHOW | QNV5_MOUNT_FAT_MIRROR) == 0) power_loss(m);
      m.device->refuse_writes_after(UINT64_MAX);
      const t_int32 plain = mount(m, 0, QNV5_MOUNT_FAT_MIRROR);
      if (plain == QNV5_EACCESS) {
        ASSERT_EQ(mount(m, 0, QNV5_MOUNT_HDIR_SHOW | QNV5_MOUNT_FAT_MIRROR), 0);
      } else {
        ASSERT_EQ(plain, 0);
        ++finished_by_replay;
      }
      unmount();
      expect_fsck_clean(m);
      EXPECT_EQ(qnv5test::run("MTOOLS_SKIP_CHECK=1 mtype -i " + m.mtools() + " ::__hidden__/kept.txt"), "kept in the area");
    }
  });
  std::cout << "[ POWER    ] showing a hidden area: " << cuts << " cut points, " << finished_by_replay
            << " finished by the replay\n";
  EXPECT_GT(finished_by_replay, 0u);
}

}  // namespace
