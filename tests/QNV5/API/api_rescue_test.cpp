// The rescue backup through the API: a card's system areas saved into a rescue file on another
// device, then wiped on the card image, restored, and the card mounts again with every file as
// it was and fsck.fat finds it clean; the records of a backup in their order; what a restore
// of some areas only writes; and the refusals, which write nothing.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/FAL/qnv5_rescue.h"
#include "api_fixture.h"
#include "sfdisk.h"

namespace {

using namespace qnv5test;

constexpr uint32_t kPartitionStart = 63;  // behind the partition table, as on older cards

// One record of a rescue file, with where its area's data lies in the file (0 when none does).
struct Area {
  t_rescue_info info;
  size_t data_at;
};

std::vector<Area> Records(const std::string& file) {
  std::vector<Area> out;
  for (size_t at = 0; at + 512 <= file.size();) {
    Area a{};
    std::memcpy(&a.info, file.data() + at, sizeof a.info);
    at += 512;
    if (a.info.bEmbedded) {
      a.data_at = at;
      at += size_t{a.info.dwLength} * 512;
    }
    out.push_back(a);
    if (a.info.enuTypes == enuRESCUE_EOR) break;
  }
  return out;
}

class ApiRescueTest : public ApiTest {
 protected:
  // A card with a partition table and one partition at sector 63, formatted by mkfs.fat: a
  // FAT16 card of 20 MB, or a FAT32 one of 70 MB (enough clusters of one sector for FAT32).
  void MakePartitionedCard(bool fat32) {
    const uint32_t sectors = fat32 ? 140000 : 40960;
    card_path_ = tmp_ / ("card" + std::to_string(++cards_) + ".img");
    make_image(card_path_, uint64_t{sectors} * 512);
    sfdisk_write(card_path_, "start=" + std::to_string(kPartitionStart) + ", type=c");
    const uint32_t kb = (sectors - kPartitionStart) / 2;
    run(std::string("mkfs.fat ") + (fat32 ? "-F 32 -s 1" : "-F 16 -s 4") + " --offset " +
        std::to_string(kPartitionStart) + " '" + card_path_ + "' " + std::to_string(kb) + " >/dev/null 2>&1");
    card_ = std::make_unique<ImageDevice>(card_path_, u"/dev/sd", sectors);
  }

  // The card on /b/ with both FATs kept alike, and a spare medium on /a/ for the rescue file.
  void MountBoth() {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", QNV5_MOUNT_FAT_MIRROR, nullptr), 0) << qnv5_get_errno();
    ASSERT_GE(qnv5_pdev_reg(&spare_.op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/usb0", u"/a/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
  }

  // Files in the root and a folder, written in turns so that a FAT32 root's chain breaks.
  std::vector<std::pair<std::u16string, std::string>> WriteFiles(int count) {
    std::vector<std::pair<std::u16string, std::string>> files;
    EXPECT_EQ(qnv5_mkdir(u"/b/Photos", 0), 0);
    for (int i = 0; i < count; ++i) {
      const std::u16string path = (i % 3 == 0 ? u"/b/Photos/" : u"/b/") + w("picture number " + std::to_string(i));
      const std::string data = Pattern(700 + 997 * static_cast<size_t>(i), static_cast<unsigned>(i));
      const t_int32 fd = qnv5_open(c(path), O_WRONLY | O_CREAT);
      EXPECT_GE(fd, 0);
      EXPECT_EQ(qnv5_write(fd, data.data(), static_cast<t_uint32>(data.size())), static_cast<t_int32>(data.size()));
      EXPECT_EQ(qnv5_close(fd), 0);
      files.emplace_back(path, data);
    }
    return files;
  }

  // Sectors of the card image, zeroed as a damaged medium would leave them.
  void Wipe(uint32_t sector, uint32_t count) {
    std::fstream f(card_path_, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(sector) * 512);
    const std::string zeros(size_t{count} * 512, '\0');
    f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  std::string Sectors(uint32_t sector, uint32_t count) {
    std::string out(size_t{count} * 512, '\0');
    std::ifstream(card_path_, std::ios::binary)
        .seekg(static_cast<std::streamoff>(sector) * 512)
        .read(out.data(), static_cast<std::streamsize>(out.size()));
    return out;
  }

  void ExpectFsckClean() {
    const std::string part = tmp_ / "partition.img";
    run("dd status=none bs=512 skip=" + std::to_string(kPartitionStart) + " if='" + card_path_ + "' of='" + part + "'");
    std::string out;
    FILE* p = ::popen(("fsck.fat -n '" + part + "' 2>&1").c_str(), "r");
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;) out.append(chunk, n);
    EXPECT_EQ(::pclose(p), 0) << out;
  }

  std::string SpareImage() {
    const std::string p = tmp_ / "spare.img";
    make_image(p, uint64_t{32768} * 512);
    run("mkfs.fat -F 16 '" + p + "' >/dev/null");
    return p;
  }

  ImageDevice spare_{SpareImage(), u"/dev/usb", 32768};
  t_uint8 buffer_[4096] = {};
};

// Back up, unmount, wipe every area the backup saved (the second FAT, the first one's copy,
// stays), restore, mount: the files are all there and fsck.fat agrees.
TEST_F(ApiRescueTest, ABackupRestoresAWipedCard) {
  struct Case {
    const char* name;
    bool fat32;
    t_uint32 types;
    size_t buffer;
  };
  const Case kCases[] = {
      {"FAT16 with its table, the FAT from its copy", false, enuRESCUE_KFAT_DEFAULT | enuRESCUE_MBR, 4096},
      {"FAT32, everything in the file, a small buffer", true, enuRESCUE_KFAT_DEFAULT | enuRESCUE_EMBED_ALL, 512},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    MakePartitionedCard(k.fat32);
    std::vector<std::pair<std::u16string, std::string>> files;
    std::string rescue;
    Run([&] {
      MountBoth();
      files = WriteFiles(60);
      ASSERT_EQ(qnv5_backup(u"/b/", u"/a/rescue.bin", k.types, buffer_, static_cast<t_uint32>(k.buffer)), 0)
          << qnv5_get_errno();
      rescue = ReadAll(u"/a/rescue.bin");
      ASSERT_EQ(qnv5_umount(u"/b/"), 0);
    });
    const std::vector<Area> areas = Records(rescue);
    ASSERT_FALSE(areas.empty());
    ASSERT_EQ(areas.back().info.enuTypes, static_cast<t_uint32>(enuRESCUE_EOR));
    for (const Area& a : areas) Wipe(a.info.dwWriteTo, a.info.dwLength);
    Run([&] {
      ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_GE(qnv5_pdev_reg(&spare_.op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/usb0", u"/a/", u"ZUZARU", 0, nullptr), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), -1) << "the wiped card does not mount";
      ASSERT_EQ(qnv5_restore(u"/dev/sd", u"/a/rescue.bin", k.types, buffer_, static_cast<t_uint32>(k.buffer)), 0)
          << qnv5_get_errno();
      ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      for (const auto& [path, data] : files) EXPECT_EQ(ReadAll(c(path)), data);
      ASSERT_EQ(qnv5_umount(u"/b/"), 0);
    });
    ExpectFsckClean();
  }
}

// A backup of the card with its table asked for: the table sector, the reserved sectors, a
// FAT record whose copy is the second FAT, the root directory, the end record; each record in
// its place. On FAT32 the root's chain gives one record per run of clusters.
TEST_F(ApiRescueTest, TheRecordsOfABackup) {
  MakePartitionedCard(false);
  std::string rescue;
  t_uint32 reserved = 0, fat = 0, root = 0;
  Run([&] {
    MountBoth();
    WriteFiles(5);
    const t_kfat_boot_record& k = VolumeOf(u"/b/").stBootRecord.u.kbr;
    reserved = k.dwReservedSectors;
    fat = k.dwFATSz;
    root = k.dwRootSectors;
    ASSERT_EQ(qnv5_backup(u"/b/", u"/a/rescue.bin", enuRESCUE_KFAT_DEFAULT | enuRESCUE_MBR, buffer_, 512), 0);
    rescue = ReadAll(u"/a/rescue.bin");
  });
  const std::vector<Area> areas = Records(rescue);
  struct Want {
    t_uint32 type, write_to, length, embedded, read_from;
  };
  const Want kWant[] = {
      {enuRESCUE_MBR, 0, 1, 1, 0},
      {enuRESCUE_KFAT_BPB, kPartitionStart, reserved, 1, 0},
      {enuRESCUE_KFAT_FAT, kPartitionStart + reserved, fat, 0, kPartitionStart + reserved + fat},
      {enuRESCUE_KFAT_ROOTDIR, kPartitionStart + reserved + 2 * fat, root, 1, 0},
      {enuRESCUE_EOR, 0, 0, 0, 0},
  };
  ASSERT_EQ(areas.size(), std::size(kWant));
  for (size_t i = 0; i < areas.size(); ++i) {
    SCOPED_TRACE(i);
    const t_rescue_info& r = areas[i].info;
    EXPECT_EQ(r.enuTypes, kWant[i].type);
    EXPECT_EQ(r.dwWriteTo, kWant[i].write_to);
    EXPECT_EQ(r.dwLength, kWant[i].length);
    EXPECT_EQ(r.bEmbedded, kWant[i].embedded);
    EXPECT_EQ(r.dwReadFrom, kWant[i].read_from);
    EXPECT_EQ(r.dwMagic1, 0x35544755u + i);
    EXPECT_EQ(r.dwMagic2, r.dwReadFrom ^ r.dwWriteTo ^ r.bEmbedded ^ r.enuTypes ^ r.dwMagic1 ^ r.dwLength);
    if (r.bEmbedded) {
      EXPECT_EQ(rescue.substr(areas[i].data_at, r.dwLength * 512), Sectors(r.dwWriteTo, r.dwLength));
    }
  }

  // Without the table asked for, the file starts with the reserved sectors.
  MakePartitionedCard(true);
  Run([&] {
    MountBoth();
    WriteFiles(60);
    ASSERT_EQ(qnv5_backup(u"/b/", u"/a/rescue.bin", enuRESCUE_KFAT_DEFAULT, buffer_, sizeof buffer_), 0);
    rescue = ReadAll(u"/a/rescue.bin");
  });
  const std::vector<Area> fat32 = Records(rescue);
  ASSERT_GE(fat32.size(), 5u);
  EXPECT_EQ(fat32[0].info.enuTypes, static_cast<t_uint32>(enuRESCUE_KFAT_BPB));
  EXPECT_EQ(fat32[0].info.dwLength, 32u) << "mkfs.fat's reserved sectors on FAT32";
  EXPECT_EQ(fat32[1].info.enuTypes, static_cast<t_uint32>(enuRESCUE_KFAT_FAT));
  size_t runs = 0;
  for (const Area& a : fat32) runs += a.info.enuTypes == enuRESCUE_KFAT_ROOTDIR;
  EXPECT_GE(runs, 2u) << "the root's clusters were taken in turns with the files'";
  EXPECT_EQ(runs + 3, fat32.size());
}

// A restore of the FAT alone copies the second FAT over the first and writes nothing else.
TEST_F(ApiRescueTest, RestoringTheFatAloneCopiesTheSecondOverTheFirst) {
  MakePartitionedCard(false);
  std::vector<Area> areas;
  Run([&] {
    MountBoth();
    WriteFiles(10);
    ASSERT_EQ(qnv5_backup(u"/b/", u"/a/rescue.bin", enuRESCUE_KFAT_DEFAULT, buffer_, sizeof buffer_), 0);
    areas = Records(ReadAll(u"/a/rescue.bin"));
    ASSERT_EQ(qnv5_umount(u"/b/"), 0);
  });
  ASSERT_EQ(areas.size(), 4u);
  const t_rescue_info& fat = areas[1].info;
  const t_rescue_info& root = areas[2].info;
  Wipe(fat.dwWriteTo, fat.dwLength);
  Wipe(root.dwWriteTo, root.dwLength);
  Run([&] {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_GE(qnv5_pdev_reg(&spare_.op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/usb0", u"/a/", u"ZUZARU", 0, nullptr), 0);
    ASSERT_EQ(qnv5_restore(u"/dev/sd", u"/a/rescue.bin", enuRESCUE_KFAT_FAT, buffer_, sizeof buffer_), 0);
  });
  EXPECT_EQ(Sectors(fat.dwWriteTo, fat.dwLength), Sectors(fat.dwReadFrom, fat.dwLength));
  EXPECT_EQ(Sectors(root.dwWriteTo, root.dwLength), std::string(root.dwLength * 512u, '\0'))
      << "the root was not asked for";
}

TEST_F(ApiRescueTest, RefusedRequestsWriteNothing) {
  MakePartitionedCard(false);
  Run([&] {
    MountBoth();
    WriteFiles(3);
    ASSERT_EQ(qnv5_backup(u"/b/", u"/a/rescue.bin", enuRESCUE_KFAT_DEFAULT, buffer_, sizeof buffer_), 0);
    const std::string good = ReadAll(u"/a/rescue.bin");

    struct Case {
      const char* name;
      std::function<t_int32()> call;
      t_int32 error;
    };
    const Case kCases[] = {
        {"a backup into 511 bytes", [&] { return qnv5_backup(u"/b/", u"/a/r2.bin", 0x70, buffer_, 511); },
         QNV5_EINVALID},
        {"a restore from 511 bytes", [&] { return qnv5_restore(u"/dev/sd", u"/a/rescue.bin", 0x70, buffer_, 511); },
         QNV5_EINVALID},
        {"a backup without a buffer", [&] { return qnv5_backup(u"/b/", u"/a/r2.bin", 0x70, nullptr, 512); },
         QNV5_EINVALID},
        {"a backup of a drive nothing is mounted on",
         [&] { return qnv5_backup(u"/d/", u"/a/r2.bin", 0x70, buffer_, 512); }, QNV5_ENOENT},
        {"a restore while the card's volume is mounted",
         [&] { return qnv5_restore(u"/dev/sd", u"/a/rescue.bin", 0x70, buffer_, 512); }, QNV5_EBUSY},
        {"a restore onto no device", [&] { return qnv5_restore(u"/dev/xyz", u"/a/rescue.bin", 0x70, buffer_, 512); },
         QNV5_ENODEV},
    };
    for (const Case& k : kCases) {
      SCOPED_TRACE(k.name);
      const int writes = card_->writes();
      EXPECT_EQ(k.call(), -1);
      EXPECT_EQ(qnv5_get_errno(), k.error);
      EXPECT_EQ(card_->writes(), writes);
    }
    ASSERT_EQ(qnv5_umount(u"/b/"), 0);

    // One byte changed in any record, or a file cut short, is found before anything is written.
    const std::vector<Area> areas = Records(good);
    std::vector<std::string> broken;
    for (size_t i = 0, at = 0; i < areas.size(); ++i) {
      std::string b = good;
      b[at + 8 + i % 12] ^= 0x01;
      broken.push_back(b);
      at += 512 + (areas[i].info.bEmbedded ? areas[i].info.dwLength * 512u : 0);
    }
    broken.push_back(good.substr(0, good.size() - 512));
    for (size_t i = 0; i < broken.size(); ++i) {
      SCOPED_TRACE(i);
      const t_int32 fd = qnv5_open(u"/a/broken.bin", O_WRONLY | O_CREAT | O_TRUNC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(qnv5_write(fd, broken[i].data(), static_cast<t_uint32>(broken[i].size())),
                static_cast<t_int32>(broken[i].size()));
      ASSERT_EQ(qnv5_close(fd), 0);
      const int writes = card_->writes();
      EXPECT_EQ(qnv5_restore(u"/dev/sd", u"/a/broken.bin", 0x70, buffer_, sizeof buffer_), -1);
      EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
      EXPECT_EQ(card_->writes(), writes);
    }
    EXPECT_EQ(qnv5_restore(u"/dev/sd", u"/a/rescue.bin", 0x70, buffer_, sizeof buffer_), 0) << "the good one";
  });
}

}  // namespace
