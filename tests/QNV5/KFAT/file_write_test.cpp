// Writing FAT files: what the FAT core writes reads back byte for byte with mtools and leaves
// a volume fsck.fat finds clean; holes read as zeros and only the clusters in front of a write
// are zero-filled; the block-cache flags follow the write's size; a contiguous file is read in
// one request per run; truncation frees and zero-fills; failures put entry and chain back; the
// status, access and open checks.

#include <algorithm>
#include <cstring>
#include <map>
#include <fstream>

#include <gtest/gtest.h>

#include "fat_ops.h"

namespace {

using qnv5test::FatOps;
using qnv5test::Medium;

std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + static_cast<size_t>(seed) * 101 + i / 511) & 0xFF);
  return s;
}

class FileWrite : public qnv5test::FatOpsTest {
 protected:

  // The file as mtools reads it from the image.
  std::string mcopy(const Medium& m, const std::string& path) {
    return qnv5test::run("mcopy -n -i " + m.mtools() + " '::" + path + "' -");
  }
  // Bytes of the image at a cluster of the volume.
  std::vector<uint8_t> cluster_bytes(const Medium& m, t_uint32 c) {
    const uint64_t at = m.offset + uint64_t{qnv5_fs_kfat_cluster_to_hw_sector(&kbr(), c)} * 512;
    return qnv5test::read_sectors(m.image, at, kbr().dwClusterSizeByte / 512);
  }
  // A volume whose free clusters hold 0xAA, as space a deleted file leaves behind does.
  void dirty_free_space(const Medium& m, size_t bytes) {
    const std::string junk = scratch("junk");
    std::ofstream(junk, std::ios::binary) << std::string(bytes, '\xAA');
    qnv5test::run("mcopy -i " + m.mtools() + " '" + junk + "' ::JUNK && mdel -i " + m.mtools() + " ::JUNK");
  }
};

// What the FAT core writes is what mtools reads, on every FAT type, and fsck.fat finds the
// volume clean after a mixed workload.
TEST_F(FileWrite, AMixedWorkloadReadsBackWithMtoolsAndLeavesACleanVolume) {
  struct Case {
    const char* options;
    uint32_t sectors;
  };
  const Case cases[] = {{"-F 12 -s 2", 6000}, {"-F 16 -s 4", 40000}, {"-F 32 -s 1", 140000}};
  RunFat([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.options);
      Medium& m = medium(c.sectors);
      mkfs(m, c.options);
      attach(m);
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
      FatOps fs(vol());
      std::map<std::string, std::string> files;
      auto put = [&](const std::u16string& path, t_uint32 at, const std::string& data) {
        FatOps::Entry existing;
        if (fs.find(path, &existing) != 0) {
          ASSERT_EQ(fs.create(path), 0);
        }
        ASSERT_EQ(fs.write(path, at, data), static_cast<t_int32>(data.size()));
        std::string& f = files[qnv5test::narrow(path)];
        if (f.size() < at + data.size()) f.resize(at + data.size(), '\0');
        f.replace(at, data.size(), data);
      };
      ASSERT_EQ(fs.mkdir(u"Folder"), 0);
      ASSERT_EQ(fs.mkdir(u"Folder/Sub folder"), 0);
      put(u"small.txt", 0, "hello world");
      put(u"Long name with spaces.bin", 0, pattern(30000, 1));
      put(u"Long name with spaces.bin", 30000, pattern(40000, 2));  // appended
      put(u"Long name with spaces.bin", 12345, pattern(777, 3));    // overwritten inside
      put(u"Folder/hole.dat", 10000, "x");
      put(u"Folder/Sub folder/deep.txt", 0, pattern(4095, 4));
      put(u"Folder/Sub folder/deep.txt", 4095, pattern(4096, 5));
      put(u"shrunk.dat", 0, pattern(9000, 6));
      ASSERT_EQ(fs.truncate(u"shrunk.dat", 3000), 0);
      files["shrunk.dat"].resize(3000);
      put(u"grown.dat", 0, pattern(100, 7));
      ASSERT_EQ(fs.truncate(u"grown.dat", 6000), 0);
      files["grown.dat"].resize(6000, '\0');
      put(u"gone.txt", 0, pattern(5000, 8));
      ASSERT_EQ(fs.unlink(u"gone.txt"), 0);
      files.erase("gone.txt");
      ASSERT_EQ(fs.rename(u"small.txt", u"Folder/Small File Renamed.txt"), 0);
      files["Folder/Small File Renamed.txt"] = files["small.txt"];
      files.erase("small.txt");
      ASSERT_EQ(unmount(), 0);
      detach(m);

      for (const auto& [path, data] : files) {
        EXPECT_TRUE(mcopy(m, path) == data) << path;
      }
      EXPECT_EQ(qnv5test::run("mtype -i " + m.mtools() + " '::Folder/Small File Renamed.txt'"), "hello world");
      expect_fsck_clean(m);
    }
  });
}

TEST_F(FileWrite, ReadingAtAndNearTheEnd) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"f"), 0);
    ASSERT_EQ(fs.write(u"f", 0, "0123456789"), 10);
    FatOps::Entry f;
    ASSERT_EQ(fs.open(u"f", &f), 0);
    char buf[16] = {};
    EXPECT_EQ(fs.op().fOp.pfRead(f.get(), 6, reinterpret_cast<t_uint8*>(buf), 10), 4);
    EXPECT_STREQ(buf, "6789");
    EXPECT_EQ(fs.op().fOp.pfRead(f.get(), 10, reinterpret_cast<t_uint8*>(buf), 10), QNV5_EFAULT);
    EXPECT_EQ(fs.close(f.get()), 0);
  });
}

// A write behind the end zero-fills every new cluster that holds a byte in front of it, and
// only those; a file opened to skip that leaves the hole as the medium had it.
TEST_F(FileWrite, HolesReadAsZerosAndOnlyClustersBeforeTheWriteAreFilled) {
  Medium& m = formatted(40000, "-F 16 -s 8");  // 4 KB clusters
  dirty_free_space(m, 400000);
  RunMounted(m, [&](FatOps& fs) {
    struct Case {
      const char16_t* name;
      t_uint32 at;
      t_uint32 flags;
      size_t clusters, zeroed;
    };
    const Case cases[] = {
        {u"a", 100000, 0, 25, 25},
        {u"b", 98304, 0, 25, 24},
        {u"c", 98304, enuFILE_NO_INIT_CLUSTER, 25, 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(qnv5test::narrow(c.name));
      ASSERT_EQ(fs.create(c.name), 0);
      FatOps::Entry f;
      ASSERT_EQ(fs.open(c.name, &f, c.flags), 0);
      ASSERT_EQ(fs.op().fOp.pfWrite(f.get(), c.at, reinterpret_cast<const t_uint8*>("!"), 1), 1);
      ASSERT_EQ(fs.close(f.get()), 0);
      EXPECT_EQ(f->dwSize, c.at + 1);
      const auto clusters = fs.chain(f->dwMe);
      ASSERT_EQ(clusters.size(), c.clusters);
      size_t zeroed = 0;
      for (t_uint32 cl : clusters) {
        const auto bytes = cluster_bytes(m, cl);
        zeroed += static_cast<size_t>(std::count(bytes.begin(), bytes.end(), 0)) >= bytes.size() - 1 ? 1 : 0;
      }
      EXPECT_EQ(zeroed, c.zeroed);
      std::string data;
      ASSERT_EQ(fs.read(c.name, &data), static_cast<t_int32>(c.at + 1));
      EXPECT_EQ(data.back(), '!');
      if (c.zeroed == c.clusters) {
        EXPECT_EQ(std::count(data.begin(), data.end(), '\0'), static_cast<long>(c.at));
      }
    }
  });
}

// Overwriting a file opened to leave its entry alone does not touch the entry; growing it does.
TEST_F(FileWrite, AnOverwriteWithoutUpdateLeavesTheEntryUntilTheFileGrows) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"keep.txt"), 0);
    ASSERT_EQ(fs.write(u"keep.txt", 0, pattern(700, 1)), 700);
    FatOps::Entry f;
    ASSERT_EQ(fs.open(u"keep.txt", &f, enuFILE_NO_WRITE_UPDATE), 0);
    // A mark in the entry's write date on the medium shows whether the entry is written again.
    const uint64_t entry_at = uint64_t{qnv5_fs_kfat_hw_sector(&kbr(), kbr().dwFirstRootSector)} * 512 +
                              f->u.kfat.dwParentClusterEndOffset + offsetof(t_dir_entry, wDir_WrtDate);
    const uint16_t mark = 0x1234;
    auto patch = [&] {
      std::fstream img(m.image, std::ios::in | std::ios::out | std::ios::binary);
      img.seekp(static_cast<std::streamoff>(entry_at));
      img.write(reinterpret_cast<const char*>(&mark), 2);
    };
    auto marked = [&] {
      qnv5_bcm_sync_dev(static_cast<t_uint16>(m.ldev), enuBCACHE_FLUSH);
      uint16_t v = 0;
      std::memcpy(&v, qnv5test::read_sectors(m.image, entry_at & ~511ull, 1).data() + (entry_at & 511), 2);
      return v == mark;
    };
    patch();
    ASSERT_EQ(fs.op().fOp.pfWrite(f.get(), 10, reinterpret_cast<const t_uint8*>("abc"), 3), 3);
    EXPECT_TRUE(marked());
    ASSERT_EQ(fs.op().fOp.pfWrite(f.get(), 700, reinterpret_cast<const t_uint8*>("abc"), 3), 3);
    EXPECT_FALSE(marked());
    EXPECT_EQ(fs.close(f.get()), 0);
  });
}

// Writes shorter than the block cache's write-back count wait in the cache until the file is
// synced; longer ones reach the medium at once. (A write that makes the file longer sends its
// bytes out before the new size in any case, so the files here have their size already.)
TEST_F(FileWrite, SmallWritesWaitInTheCacheLargeOnesGoThrough) {
  Medium& m = formatted(4000, "-F 12 -s 8");
  RunMounted(m, [&](FatOps& fs) {
    for (const t_uint32 n : {4095u, 4096u}) {
      SCOPED_TRACE(n);
      const std::u16string name = n == 4095 ? u"small" : u"large";
      ASSERT_EQ(fs.create(name), 0);
      ASSERT_EQ(fs.truncate(name, n), 0);
      FatOps::Entry f;
      ASSERT_EQ(fs.open(name, &f), 0);
      const std::string data = pattern(n, static_cast<int>(n));
      ASSERT_EQ(fs.op().fOp.pfWrite(f.get(), 0, reinterpret_cast<const t_uint8*>(data.data()), n), static_cast<t_int32>(n));
      const auto first = cluster_bytes(m, f->dwMe);
      const bool on_medium = std::memcmp(first.data(), data.data(), 4095) == 0;
      EXPECT_EQ(on_medium, n == 4096);
      ASSERT_EQ(fs.close(f.get()), 0);
      EXPECT_EQ(std::memcmp(cluster_bytes(m, f->dwMe).data(), data.data(), n), 0);
    }
  });
}

// A write whose last, partial sector cannot be read the first time because of a data error
// (a soft error of the card layer) tries once more and succeeds; a second soft failure, or a
// hard one, fails the write with -5 and leaves the file as it was.
TEST_F(FileWrite, ASoftErrorOnTheLastPartialSectorIsTriedOnceMore) {
  Medium& m = formatted(8400, "-F 16 -s 1");
  const std::string old = pattern(1500, 1);
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    {
      FatOps fs(vol());
      ASSERT_EQ(fs.create(u"notes.txt"), 0);
      ASSERT_EQ(fs.write(u"notes.txt", 0, old), 1500);
    }
    struct Case {
      const char* name;
      t_int32 code;
      unsigned times;
      t_int32 result;
    };
    const Case cases[] = {{"soft once", QNV5_EIO_SOFT, 1, 100},
                          {"soft twice", QNV5_EIO_SOFT, 2, QNV5_EIO},
                          {"hard", QNV5_EIO, 1, QNV5_EIO}};
    std::string expected = old;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      FatOps fs(vol());
      FatOps::Entry f;
      ASSERT_EQ(fs.open(u"notes.txt", &f), 0);
      const t_uint32 sector = qnv5_fs_kfat_cluster_to_hw_sector(&kbr(), fs.chain(f->dwMe)[2]);  // bytes 1024-1535
      const std::string piece = pattern(100, static_cast<int>(c.times) + c.code);
      m.device->fail_reads_of(sector, c.code, c.times);
      ASSERT_EQ(qnv5_bcm_sync_dev(static_cast<t_uint16>(m.ldev), enuBCACHE_FLUSH), 0);  // read from the card
      EXPECT_EQ(fs.op().fOp.pfWrite(f.get(), 1024, reinterpret_cast<const t_uint8*>(piece.data()), 100), c.result);
      ASSERT_EQ(fs.close(f.get()), 0);
      if (c.result > 0) expected.replace(1024, 100, piece);
      std::string got;
      ASSERT_EQ(fs.read(u"notes.txt", &got), 1500);
      EXPECT_TRUE(got == expected);
    }
    ASSERT_EQ(unmount(), 0);
  });
  expect_fsck_clean(m);
}

// A file in two runs of consecutive clusters is read in two requests that bypass the cache.
TEST_F(FileWrite, ALargeReadTakesOneRequestPerRun) {
  Medium& m = formatted(10000, "-F 16 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"two runs"), 0);
    ASSERT_EQ(fs.create(u"between"), 0);
    const std::string data = pattern(200 * 512, 1);
    ASSERT_EQ(fs.write(u"two runs", 0, data.substr(0, 50 * 512)), 50 * 512);
    ASSERT_EQ(fs.write(u"between", 0, pattern(10 * 512, 2)), 10 * 512);
    ASSERT_EQ(fs.write(u"two runs", 50 * 512, data.substr(50 * 512)), 150 * 512);
    FatOps::Entry f;
    ASSERT_EQ(fs.open(u"two runs", &f), 0);
    const auto c = fs.chain(f->dwMe);
    ASSERT_EQ(c.size(), 200u);
    EXPECT_EQ(c[49] + 11, c[50]);  // the ten clusters of "between" lie between the runs
    const int reads = m.device->reads();
    const t_uint32 cached = qnv5_bcm_valid_count();
    std::string got(data.size(), '\0');
    ASSERT_EQ(fs.op().fOp.pfRead(f.get(), 0, reinterpret_cast<t_uint8*>(got.data()), 200 * 512), 200 * 512);
    EXPECT_TRUE(got == data);
    EXPECT_EQ(m.device->reads() - reads, 2);
    EXPECT_EQ(qnv5_bcm_valid_count(), cached);
    EXPECT_EQ(fs.close(f.get()), 0);
  });
}

TEST_F(FileWrite, TruncatingToNothingFreesEveryCluster) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"three"), 0);
    ASSERT_EQ(fs.write(u"three", 0, pattern(1400, 1)), 1400);
    const t_uint32 before = fs.free_clusters();
    ASSERT_EQ(fs.truncate(u"three", 0), 0);
    EXPECT_EQ(fs.free_clusters(), before + 3);
    FatOps::Entry f;
    ASSERT_EQ(fs.find(u"three", &f), 0);
    EXPECT_EQ(f->dwMe, 0u);
    EXPECT_EQ(f->dwSize, 0u);
    EXPECT_EQ(qnv5_fs_kfat_get_first_cluster_of(&f->u.kfat.stDir), 0u);
    EXPECT_EQ(fs.newest_log_type(), static_cast<t_uint32>(enuLOG_OK));
    ASSERT_EQ(unmount(), 0);
  });
  expect_fsck_clean(m);
}

// A reset empties the entry and keeps the clusters (check disk gives them back itself).
TEST_F(FileWrite, AResetEmptiesTheEntryAndKeepsTheClusters) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"reset me.bin"), 0);
    ASSERT_EQ(fs.write(u"reset me.bin", 0, pattern(1200, 1)), 1200);
    FatOps::Entry f, parent;
    ASSERT_EQ(fs.split(u"reset me.bin", &parent, &f), 0);
    const t_uint32 first = f->dwMe;
    const t_uint32 free_before = fs.free_clusters();
    ASSERT_EQ(qnv5_fs_kfat_reset(parent.get(), f.get()), 0);
    EXPECT_EQ(f->dwSize, 0u);
    EXPECT_EQ(f->dwMe, 0u);
    FatOps::Entry again;
    ASSERT_EQ(fs.find(u"reset me.bin", &again), 0);
    EXPECT_EQ(again->dwSize, 0u);
    EXPECT_EQ(qnv5_fs_kfat_get_first_cluster_of(&again->u.kfat.stDir), 0u);
    EXPECT_EQ(fs.chain(first).size(), 3u);
    EXPECT_EQ(fs.free_clusters(), free_before);
    EXPECT_EQ(fs.newest_log_type(), static_cast<t_uint32>(enuLOG_OK));
  });
}

// A write or a truncation whose directory entry cannot be written leaves file, chain and free
// space as they were, and closes its record so that the next mount changes nothing.
TEST_F(FileWrite, AFailedEntryUpdatePutsEverythingBack) {
  Medium& m = formatted(40000, "-F 16 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"grow.dat"), 0);
    ASSERT_EQ(fs.write(u"grow.dat", 0, pattern(700, 1)), 700);
    const t_uint32 root = qnv5_fs_kfat_hw_sector(&kbr(), kbr().dwFirstRootSector);
    m.device->fail_from(root, root + 1);
    m.device->fail_writes(true);
    for (int step = 0; step < 2; ++step) {
      SCOPED_TRACE(step == 0 ? "truncate" : "write");
      FatOps::Entry f;
      ASSERT_EQ(fs.open(u"grow.dat", &f), 0);
      const t_dir_entry entry = f->u.kfat.stDir;
      const auto clusters = fs.chain(f->dwMe);
      const t_uint32 free_before = fs.free_clusters();
      if (step == 0) {
        FatOps::Entry parent;
        ASSERT_EQ(fs.find(u"", &parent), 0);
        EXPECT_LT(fs.op().fOp.pfTruncate(parent.get(), f.get(), 6000), 0);
      } else {
        const std::string more = pattern(5000, 2);
        EXPECT_LT(fs.op().fOp.pfWrite(f.get(), 700, reinterpret_cast<const t_uint8*>(more.data()), 5000), 0);
      }
      EXPECT_EQ(f->dwSize, 700u);
      EXPECT_EQ(std::memcmp(&f->u.kfat.stDir, &entry, sizeof entry), 0);
      EXPECT_EQ(fs.chain(f->dwMe), clusters);
      EXPECT_EQ(fs.free_clusters(), free_before);
      EXPECT_EQ(fs.newest_log_type(), static_cast<t_uint32>(enuLOG_OK));
      fs.op().fOp.pfClose(f.get());
    }
    m.device->fail_from(UINT32_MAX);
    ASSERT_EQ(unmount(), 0);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    std::string data;
    EXPECT_EQ(fs.read(u"grow.dat", &data), 700);
    EXPECT_TRUE(data == pattern(700, 1));
    ASSERT_EQ(unmount(), 0);
  });
  expect_fsck_clean(m);
}

TEST_F(FileWrite, StatusChanges) {
  Medium& m = formatted(4000, "-F 12 -s 1 -n LABEL");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"f.txt"), 0);
    FatOps::Entry f;
    ASSERT_EQ(fs.find(u"f.txt", &f), 0);
    t_stat st{};
    st.st_mode = 0xFF;  // only read-only, hidden, system and archive are taken
    st.st_ctime = 0x4A214C00;
    st.st_mtime = 0x4A225000;
    st.st_atime = 0x4A23;
    ASSERT_EQ(fs.op().fOp.pfStat(f.get(), &st, 1), 0);
    EXPECT_EQ(st.st_mode, 0x27u);
    FatOps::Entry again;
    ASSERT_EQ(fs.find(u"f.txt", &again), 0);
    EXPECT_EQ(again->dwAttribute, 0x27u);
    EXPECT_EQ(again->dwCtime, 0x4A214C00u);
    EXPECT_EQ(again->dwMtime, 0x4A225000u);
    EXPECT_EQ(again->dwAtime, 0x4A23u);

    // The volume label: read-only, hidden and system would make it read as a long-name entry.
    t_dir_entry label;
    const t_uint32 root = qnv5_fs_kfat_hw_sector(&kbr(), kbr().dwFirstRootSector);
    std::memcpy(&label, qnv5test::read_sectors(m.image, uint64_t{root} * 512, 1).data(), sizeof label);
    ASSERT_EQ(label.cDir_Attr, enuFAT_ATTR_VOLUME);
    t_file_table_entry l{};
    l.wVolId = 0;
    l.u.kfat.stDir = label;
    t_list_init(&l.stListBCE);
    st.st_mode = enuFAT_ATTR_RO | enuFAT_ATTR_HIDDEN | enuFAT_ATTR_SYS;
    EXPECT_EQ(qnv5_fs_kfat_stat(&l, &st, 1), QNV5_EINVALID);
    EXPECT_EQ(std::memcmp(&l.u.kfat.stDir, &label, sizeof label), 0);
  });
}

TEST_F(FileWrite, TheFixedRootTakesWritesUpToItsLastEntry) {
  Medium& m = medium(40000);
  mkfs(m, "-F 16 -s 1 -r 16");
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_NO_LOG), 0);
    t_file_table_entry r = root();
    const t_uint8 entry[32] = {};
    EXPECT_EQ(qnv5_fs_kfat_file_write(&vol(), &r, 15 * 32, entry, 32, 0), 32);
    EXPECT_EQ(qnv5_fs_kfat_file_write(&vol(), &r, 16 * 32, entry, 32, 0), QNV5_ENOSPC);
  });
}

TEST_F(FileWrite, OpenAndAccessRefusals) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    FatOps::Entry log;
    ASSERT_EQ(fs.find(u"qnv5_160.ess", &log), 0);
    EXPECT_EQ(fs.op().fOp.pfOpen(log.get(), enuOPEN_FILE, 0), QNV5_EACCESS);
    EXPECT_EQ(fs.op().fOp.pfAccess(log.get(), R_OK), QNV5_EACCESS);
    FatOps::Entry parent;
    ASSERT_EQ(fs.find(u"", &parent), 0);
    EXPECT_EQ(fs.op().fOp.pfTruncate(parent.get(), log.get(), 0), QNV5_EACCESS);
    t_stat st{};
    EXPECT_EQ(fs.op().fOp.pfStat(log.get(), &st, 1), QNV5_EACCESS);

    ASSERT_EQ(fs.create(u"ro.txt", enuFAT_ATTR_RO), 0);
    FatOps::Entry ro;
    ASSERT_EQ(fs.find(u"ro.txt", &ro), 0);
    EXPECT_EQ(fs.op().fOp.pfAccess(ro.get(), R_OK), 0);
    EXPECT_EQ(fs.op().fOp.pfAccess(ro.get(), W_OK), QNV5_EACCESS);

    FatOps::Entry file;
    ASSERT_EQ(fs.create(u"f"), 0);
    ASSERT_EQ(fs.find(u"f", &file), 0);
    file->sName.length = 256;
    EXPECT_EQ(fs.op().fOp.pfOpen(file.get(), enuOPEN_FILE, 0), QNV5_ETOOLONG);
    file->sName.length = 244;
    EXPECT_EQ(fs.op().fOp.pfOpen(file.get(), enuOPEN_DIR, 0), QNV5_ETOOLONG);
    EXPECT_EQ(fs.op().fOp.pfOpen(file.get(), 3, 0), QNV5_EPROG);
    ASSERT_EQ(unmount(), 0);

    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_RDONLY), 0);
    FatOps ro_fs(vol());
    ASSERT_EQ(ro_fs.find(u"f", &file), 0);
    EXPECT_EQ(ro_fs.op().fOp.pfAccess(file.get(), W_OK), QNV5_EROFS);
    EXPECT_EQ(ro_fs.op().fOp.pfSync(file.get()), QNV5_EROFS);
  });
}

}  // namespace
