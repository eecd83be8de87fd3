// Creating, deleting and renaming entries: where new sets go and how directories grow, the
// short names new entries get, new directories' dot entries, deleting files and directories,
// renaming in place, across directories, over another file and onto itself, and the refusals.
// mtools and fsck.fat read the results.

#include <cstring>
#include <tuple>

#include <gtest/gtest.h>

#include "fat_ops.h"

namespace {

using qnv5test::FatOps;
using qnv5test::Medium;

class Entries : public qnv5test::FatOpsTest {
 protected:
  // Fills a directory with short-named files until `slots` entries are used.
  void fill(FatOps& fs, const std::u16string& dir, int first, int count) {
    for (int i = first; i < first + count; ++i) {
      ASSERT_EQ(fs.create(dir + u"/F" + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                          std::u16string(1, static_cast<char16_t>(u'A' + i % 26))),
                0);
    }
  }
  t_dir_entry short_entry(FatOps& fs, const std::u16string& path) {
    FatOps::Entry e;
    EXPECT_EQ(fs.find(path, &e), 0) << qnv5test::narrow(path);
    return e ? e->u.kfat.stDir : t_dir_entry{};
  }
};

// A set that finds no free run fails in a FAT12/16 root and grows any other directory: by one
// cluster, or by two when clusters are 512 bytes and the set needs more than 16 entries.
TEST_F(Entries, DirectoriesGrowWhenNoFreeRunHoldsTheSet) {
  Medium& m16 = medium(10000);
  mkfs(m16, "-F 16 -s 1 -r 16");
  Medium& m32 = medium(140000);
  mkfs(m32, "-F 32 -s 1");
  const std::u16string name20 = u"twenty character nam";
  const std::u16string name255 = std::u16string(250, u'x') + u".long";
  RunFat([&] {
    attach(m16);
    ASSERT_EQ(mount(m16, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps fs(vol());
    ASSERT_EQ(fs.mkdir(u"three"), 0);
    ASSERT_EQ(fs.mkdir(u"twenty one"), 0);
    fill(fs, u"", 0, 11);  // with the log file and the folders, 14 of the root's 16 entries
    EXPECT_EQ(fs.create(name20), QNV5_ENOSPC);
    EXPECT_EQ(fs.create(u"FITS.TXT"), 0);

    // Directories of 512-byte clusters hold 16 entries; "." and ".." and 14 files fill one.
    struct Case {
      const char16_t* dir;
      std::u16string name;
      size_t clusters;
    };
    const Case cases[] = {{u"three", name20, 2}, {u"twenty one", name255, 3}};
    for (const auto& c : cases) {
      SCOPED_TRACE(qnv5test::narrow(c.dir));
      fill(fs, c.dir, 0, 14);
      FatOps::Entry d;
      ASSERT_EQ(fs.find(c.dir, &d), 0);
      ASSERT_EQ(fs.chain(d->dwMe).size(), 1u);
      ASSERT_EQ(fs.create(std::u16string(c.dir) + u"/" + c.name), 0);
      EXPECT_EQ(fs.chain(d->dwMe).size(), c.clusters);
      FatOps::Entry f;
      EXPECT_EQ(fs.find(std::u16string(c.dir) + u"/" + c.name, &f), 0);
    }
    ASSERT_EQ(unmount(), 0);
    detach(m16);

    attach(m32);
    ASSERT_EQ(mount(m32, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps fs32(vol());
    const t_uint32 root_clusters = static_cast<t_uint32>(fs32.chain(kbr().dwRootCluster).size());
    fill(fs32, u"", 0, 15);  // the log file and 15 files fill the root's cluster
    ASSERT_EQ(fs32.create(name20), 0);
    EXPECT_EQ(fs32.chain(kbr().dwRootCluster).size(), root_clusters + 1);
    ASSERT_EQ(unmount(), 0);
  });
  expect_fsck_clean(m16);
  expect_fsck_clean(m32);
}

TEST_F(Entries, ShortNamesOfNewEntries) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    struct Case {
      const char16_t* name;
      const char* dos;
      t_uint8 flags;
    };
    const Case cases[] = {
        {u"Long File Name.txt", "LONGFI~1TXT", 0x10},
        {u"Readme.txt", "README  TXT", 0x00},  // mixed case: long-name entries, no tail
        {u"a+b.txt", "A_B~1   TXT", 0x10},
        {u"lower.txt", "LOWER   TXT", 0x18},
        {u"UPPER.TXT", "UPPER   TXT", 0x00},
        {u"Long File Number2.txt", "LONGFI~2TXT", 0x10},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(qnv5test::narrow(c.name));
      ASSERT_EQ(fs.create(c.name), 0);
      const t_dir_entry e = short_entry(fs, c.name);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.sDir_Name), 11), c.dos);
      EXPECT_EQ(e.cDir_NTRes, c.flags);
    }
    // Reserved device names, names the volume cannot hold, attributes a new entry cannot have.
    EXPECT_EQ(fs.create(u"con"), QNV5_EINVALID);
    EXPECT_EQ(fs.create(u"Aux"), QNV5_EINVALID);
    EXPECT_EQ(fs.create(u"con.txt"), 0);  // longer than four characters
    EXPECT_EQ(fs.create(u"x", enuFAT_ATTR_DIR), QNV5_EFAULT);
    EXPECT_EQ(fs.create(u"y", enuFAT_ATTR_VOLUME), QNV5_EFAULT);
    EXPECT_EQ(fs.create(u"z", 0x40), QNV5_EINVALID);
    ASSERT_EQ(unmount(), 0);
  });
  const std::string listed = qnv5test::run("mdir -a -i " + m.mtools() + " ::");
  for (const char* shown : {"Long File Name.txt", "Readme.txt", "a+b.txt", "Long File Number2.txt"}) {
    EXPECT_NE(listed.find(shown), std::string::npos) << shown << "\n" << listed;
  }
  expect_fsck_clean(m);
}

// A new directory's "." names itself, its ".." the parent (0 for the root, on FAT32 too) with
// the parent entry's attributes and stamps.
TEST_F(Entries, NewDirectoriesPointAtThemselvesAndTheirParent) {
  for (const char* options : {"-F 12 -s 1", "-F 32 -s 1"}) {
    SCOPED_TRACE(options);
    Medium& m = medium(options[3] == '1' ? 4000 : 140000);
    mkfs(m, options);
  }
  RunFat([&] {
    for (size_t i = 0; i < media_.size(); ++i) {
      Medium& m = *media_[i];
      attach(m);
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
      FatOps fs(vol());
      ASSERT_EQ(fs.mkdir(u"Outer Folder"), 0);
      ASSERT_EQ(fs.mkdir(u"Outer Folder/inner"), 0);
      FatOps::Entry outer, inner;
      ASSERT_EQ(fs.find(u"Outer Folder", &outer), 0);
      ASSERT_EQ(fs.find(u"Outer Folder/inner", &inner), 0);
      for (const auto* d : {outer.get(), inner.get()}) {
        t_dir_entry dots[2];
        t_file_table_entry copy = *d;
        t_list_init(&copy.stListBCE);
        ASSERT_EQ(qnv5_fs_kfat_file_read(&vol(), &copy, 0, reinterpret_cast<t_uint8*>(dots), 64), 64);
        EXPECT_EQ(std::memcmp(dots[0].sDir_Name, ".          ", 11), 0);
        EXPECT_EQ(std::memcmp(dots[1].sDir_Name, "..         ", 11), 0);
        EXPECT_EQ(qnv5_fs_kfat_get_first_cluster_of(&dots[0]), d->dwMe);
        const t_uint32 parent = d == outer.get() ? 0 : outer->dwMe;
        EXPECT_EQ(qnv5_fs_kfat_get_first_cluster_of(&dots[1]), parent);
        if (d == inner.get()) {
          EXPECT_EQ(dots[1].cDir_Attr, outer->u.kfat.stDir.cDir_Attr);
          EXPECT_EQ(dots[1].wDir_CrtDate, outer->u.kfat.stDir.wDir_CrtDate);
        }
      }
      ASSERT_EQ(unmount(), 0);
      detach(m);
      expect_fsck_clean(m);
    }
  });
}

TEST_F(Entries, DeletingFilesAndDirectories) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"empty file.txt"), 0);
    ASSERT_EQ(fs.create(u"full.bin"), 0);
    ASSERT_EQ(fs.write(u"full.bin", 0, std::string(1500, 'f')), 1500);
    const t_uint32 free_before = fs.free_clusters();
    EXPECT_EQ(fs.unlink(u"empty file.txt"), 0);  // no clusters: only the entries go
    EXPECT_EQ(fs.free_clusters(), free_before);
    EXPECT_EQ(fs.unlink(u"full.bin"), 0);
    EXPECT_EQ(fs.free_clusters(), free_before + 3);
    EXPECT_EQ(fs.unlink(u"full.bin"), QNV5_ENOENT);

    ASSERT_EQ(fs.mkdir(u"dots only"), 0);
    ASSERT_EQ(fs.mkdir(u"had a file"), 0);
    ASSERT_EQ(fs.create(u"had a file/x.txt"), 0);
    ASSERT_EQ(fs.unlink(u"had a file/x.txt"), 0);  // a deleted entry is left
    ASSERT_EQ(fs.mkdir(u"has a file"), 0);
    ASSERT_EQ(fs.create(u"has a file/y.txt"), 0);
    EXPECT_EQ(fs.unlink(u"dots only"), QNV5_EISDIR);
    EXPECT_EQ(fs.rmdir(u"has a file/y.txt"), QNV5_ENOTDIR);
    EXPECT_EQ(fs.rmdir(u"has a file"), QNV5_ENOTEMPTY);
    const t_uint32 dirs_free = fs.free_clusters();
    EXPECT_EQ(fs.rmdir(u"dots only"), 0);
    EXPECT_EQ(fs.rmdir(u"had a file"), 0);
    EXPECT_EQ(fs.free_clusters(), dirs_free + 2);

    // The log file cannot be deleted; cleaning the root leaves it and the directories.
    EXPECT_EQ(fs.unlink(u"qnv5_160.ess"), QNV5_EACCESS);
    ASSERT_EQ(fs.create(u"a.txt"), 0);
    ASSERT_EQ(fs.create(u"b with a long name.txt"), 0);
    FatOps::Entry root;
    ASSERT_EQ(fs.find(u"", &root), 0);
    EXPECT_EQ(fs.op().dOp.pfCleandir(root.get()), 0);
    FatOps::Entry e;
    EXPECT_EQ(fs.find(u"a.txt", &e), QNV5_ENOENT);
    EXPECT_EQ(fs.find(u"b with a long name.txt", &e), QNV5_ENOENT);
    EXPECT_EQ(fs.find(u"qnv5_160.ess", &e), 0);
    EXPECT_EQ(fs.find(u"has a file/y.txt", &e), 0);
    ASSERT_EQ(unmount(), 0);
  });
  expect_fsck_clean(m);
}

TEST_F(Entries, Renames) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"same.txt"), 0);
    ASSERT_EQ(fs.write(u"same.txt", 0, "kept"), 4);

    // Onto itself with exactly the same characters: nothing is written.
    const int writes = m.device->writes();
    EXPECT_EQ(fs.rename(u"same.txt", u"same.txt"), 0);
    EXPECT_EQ(m.device->writes(), writes);

    // Only the case changes: a new set, the old one gone, no chain freed.
    const t_uint32 free_before = fs.free_clusters();
    const t_dir_entry before = short_entry(fs, u"same.txt");
    EXPECT_EQ(fs.rename(u"same.txt", u"Same.TXT"), 0);
    FatOps::Entry e;
    ASSERT_EQ(fs.find(u"same.txt", &e), 0);
    EXPECT_EQ(qnv5test::u16(e->sName.str), u"Same.TXT");
    EXPECT_EQ(qnv5_fs_kfat_get_first_cluster_of(&e->u.kfat.stDir), qnv5_fs_kfat_get_first_cluster_of(&before));
    EXPECT_EQ(fs.free_clusters(), free_before);

    // Over another file: the replaced file's chain is freed; the moved file keeps its first
    // cluster, size and creation stamp.
    ASSERT_EQ(fs.create(u"replaced.bin"), 0);
    ASSERT_EQ(fs.write(u"replaced.bin", 0, std::string(2000, 'r')), 2000);
    const t_uint32 free_with_both = fs.free_clusters();
    const t_dir_entry mover = short_entry(fs, u"same.txt");
    EXPECT_EQ(fs.rename(u"same.txt", u"replaced.bin"), 0);
    EXPECT_EQ(fs.free_clusters(), free_with_both + 4);
    const t_dir_entry moved = short_entry(fs, u"replaced.bin");
    EXPECT_EQ(qnv5_fs_kfat_get_first_cluster_of(&moved), qnv5_fs_kfat_get_first_cluster_of(&mover));
    EXPECT_EQ(moved.dwDir_FileSize, 4u);
    EXPECT_EQ(moved.wDir_CrtDate, mover.wDir_CrtDate);
    EXPECT_EQ(moved.wDir_CrtTime, mover.wDir_CrtTime);
    EXPECT_EQ(fs.find(u"same.txt", &e), QNV5_ENOENT);

    // A directory moved to another parent names it in "..": the folder's cluster, or 0 for
    // the root.
    ASSERT_EQ(fs.mkdir(u"from"), 0);
    ASSERT_EQ(fs.mkdir(u"to"), 0);
    ASSERT_EQ(fs.mkdir(u"from/Moving Folder"), 0);
    ASSERT_EQ(fs.create(u"from/Moving Folder/inside.txt"), 0);
    FatOps::Entry to;
    ASSERT_EQ(fs.find(u"to", &to), 0);
    for (const auto& [from, dest, parent] : {std::tuple{u"from/Moving Folder", u"to/Moved", to->dwMe},
                                             std::tuple{u"to/Moved", u"At The Root", 0u}}) {
      SCOPED_TRACE(qnv5test::narrow(dest));
      ASSERT_EQ(fs.rename(from, dest), 0);
      FatOps::Entry d;
      ASSERT_EQ(fs.find(dest, &d), 0);
      t_dir_entry dotdot;
      ASSERT_EQ(qnv5_fs_kfat_file_read(&vol(), d.get(), 32, reinterpret_cast<t_uint8*>(&dotdot), 32), 32);
      EXPECT_EQ(qnv5_fs_kfat_get_first_cluster_of(&dotdot), parent);
      EXPECT_EQ(fs.find(std::u16string(dest) + u"/inside.txt", &e), 0);
    }

    // Refusals.
    EXPECT_EQ(fs.rename(u"qnv5_160.ess", u"log"), QNV5_EACCESS);
    EXPECT_EQ(fs.rename(u"replaced.bin", std::u16string(256, u'n')), QNV5_ETOOLONG);
    EXPECT_EQ(fs.rename(u"At The Root", std::u16string(244, u'd')), QNV5_ETOOLONG);
    ASSERT_EQ(fs.mkdir(u"full"), 0);
    ASSERT_EQ(fs.create(u"full/f"), 0);
    ASSERT_EQ(fs.mkdir(u"other"), 0);
    EXPECT_EQ(fs.rename(u"other", u"full"), QNV5_ENOTEMPTY);
    ASSERT_EQ(unmount(), 0);
  });
  EXPECT_EQ(qnv5test::run("mtype -i " + m.mtools() + " ::replaced.bin"), "kept");
  EXPECT_NE(qnv5test::run("mdir -/ -i " + m.mtools() + " ::").find("inside   txt"), std::string::npos);
  expect_fsck_clean(m);
}

}  // namespace
