// Directory compaction: a directory without gaps between its sets is left alone; a gap in the
// first cluster rewrites the whole directory (its first cluster changes, and the parent's entry,
// its "." and its subdirectories' ".." follow); a gap behind full clusters keeps them and packs
// the rest. Every file reads back as it was, the listing keeps its order, fsck.fat finds nothing
// to say, and the link check agrees. The check itself finds a ".." that names another cluster.

#include <cstring>

#include <gtest/gtest.h>

#include "fat_ops.h"

namespace {

using qnv5test::FatOps;
using qnv5test::Medium;

std::string bytes_for(int i) { return std::string(40 + static_cast<size_t>(i) * 37 % 700, static_cast<char>('a' + i % 26)); }

// Names of one, two and three long-name entries in turn, so that sets straddle sectors and
// clusters (a cluster of 512 bytes holds 16 entries).
std::u16string name_for(int i) {
  const std::u16string n = std::u16string(1, static_cast<char16_t>(u'A' + i / 10)) +
                           std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
  switch (i % 3) {
    case 0: return u"File " + n;
    case 1: return u"Track " + n + u" of the album";
    default: return u"A much longer name, number " + n + u".txt";
  }
}

class Compaction : public qnv5test::FatOpsTest {
 protected:
  // "folder" with two subdirectories (each with a file) and `files` files.
  void populate(FatOps& fs, int files) {
    ASSERT_EQ(fs.mkdir(u"folder"), 0);
    ASSERT_EQ(fs.mkdir(u"folder/Sub one"), 0);
    for (int i = 0; i < files; ++i) {
      const std::u16string path = u"folder/" + name_for(i);
      ASSERT_EQ(fs.create(path), 0);
      ASSERT_EQ(fs.write(path, 0, bytes_for(i)), static_cast<t_int32>(bytes_for(i).size()));
      if (i == files / 2) {
        ASSERT_EQ(fs.mkdir(u"folder/Sub two"), 0);
      }
    }
    for (const char16_t* sub : {u"folder/Sub one/inner.txt", u"folder/Sub two/inner.txt"}) {
      ASSERT_EQ(fs.create(sub), 0);
      ASSERT_EQ(fs.write(sub, 0, "inside"), 6);
    }
  }
  // The first file whose set starts at or after `offset` and is followed by another set.
  int file_at(FatOps& fs, t_uint32 offset, int files) {
    for (int i = 0; i + 1 < files; ++i) {
      FatOps::Entry e;
      EXPECT_EQ(fs.find(u"folder/" + name_for(i), &e), 0);
      if (e->dwEntryOffset >= offset) return i;
    }
    return -1;
  }
  std::vector<std::u16string> listing(FatOps& fs) {
    FatOps::Entry d;
    EXPECT_EQ(fs.find(u"folder", &d), 0);
    std::vector<std::u16string> names;
    for (const auto& l : qnv5test::list_dir(*d)) names.push_back(l.name);
    return names;
  }
  t_int32 compact(FatOps& fs, t_uint32 command = QNV5_FSCTL_COMPACT_DIRECTORY) {
    FatOps::Entry parent, dir;
    const t_int32 r = fs.split(u"folder", &parent, &dir);
    if (r < 0) return r;
    t_fsctl_fill_parent pair = {parent.get(), dir.get()};
    return qnv5_fs_kfat_fsctl(&vol(), command, &pair);
  }
};

TEST_F(Compaction, PacksWhatFollowsTheFirstGapAndKeepsEveryFile) {
  constexpr int kFiles = 24;
  const int kDeleted[] = {0, 1, 3, 4, 6, 7};  // from the first file at the gap on: 18 entries
  struct Case {
    const char* name;
    t_uint32 gap_at;  // the deletions start with the first file at or after this offset
    bool whole;       // the directory gets a new first cluster
    Medium* medium;
  };
  Case cases[] = {
      {"a gap in the first cluster", 0, true, &formatted(4000, "-F 12 -s 1")},
      {"a gap behind two full clusters", 1024, false, &formatted(4000, "-F 12 -s 1")},
  };
  RunFat([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Medium& m = *c.medium;
      attach(m);
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
      FatOps fs(vol());
      populate(fs, kFiles);
      const int first = file_at(fs, c.gap_at, kFiles);
      ASSERT_GE(first, 0);
      auto deleted = [&](int i) {
        for (int d : kDeleted) {
          if (i == first + d) return true;
        }
        return false;
      };
      for (int d : kDeleted) ASSERT_EQ(fs.unlink(u"folder/" + name_for(first + d)), 0);
      FatOps::Entry before;
      ASSERT_EQ(fs.find(u"folder", &before), 0);
      const auto old_chain = fs.chain(before->dwMe);
      ASSERT_GE(old_chain.size(), 4u);
      const auto names = listing(fs);
      const t_uint32 free_before = fs.free_clusters();

      ASSERT_EQ(compact(fs), 0);
      FatOps::Entry after;
      ASSERT_EQ(fs.find(u"folder", &after), 0);
      const auto new_chain = fs.chain(after->dwMe);
      EXPECT_LT(new_chain.size(), old_chain.size());
      EXPECT_EQ(fs.free_clusters(), free_before + old_chain.size() - new_chain.size());
      if (c.whole) {
        EXPECT_NE(after->dwMe, before->dwMe);
        EXPECT_EQ(fs.dotdot(u"folder/Sub one"), after->dwMe);
        EXPECT_EQ(fs.dotdot(u"folder/Sub two"), after->dwMe);
        t_dir_entry dot{};
        ASSERT_EQ(qnv5_fs_kfat_file_read(&vol(), after.get(), 0, reinterpret_cast<t_uint8*>(&dot), 32), 32);
        EXPECT_EQ(qnv5_fs_kfat_get_first_cluster_of(&dot), after->dwMe);
      } else {
        EXPECT_EQ(std::vector<t_uint32>(new_chain.begin(), new_chain.begin() + 2),
                  std::vector<t_uint32>(old_chain.begin(), old_chain.begin() + 2));
        EXPECT_NE(new_chain[2], old_chain[2]);
      }
      EXPECT_EQ(listing(fs), names);
      for (int i = 0; i < kFiles; ++i) {
        if (deleted(i)) continue;
        std::string data;
        EXPECT_EQ(fs.read(u"folder/" + name_for(i), &data), static_cast<t_int32>(bytes_for(i).size()));
        EXPECT_EQ(data, bytes_for(i)) << qnv5test::narrow(name_for(i));
      }
      std::string inner;
      EXPECT_EQ(fs.read(u"folder/Sub two/inner.txt", &inner), 6);
      EXPECT_EQ(compact(fs, QNV5_FSCTL_CHECK_COMPACTDIR), 0);
      // Packed, the directory has no gap left.
      EXPECT_EQ(compact(fs), 0);
      EXPECT_EQ(fs.chain(after->dwMe), new_chain);
      ASSERT_EQ(unmount(), 0);
      detach(m);
    }
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_fsck_clean(*c.medium);
    EXPECT_NE(qnv5test::run("MTOOLS_SKIP_CHECK=1 mtype -i " + c.medium->mtools() + " '::folder/Sub one/inner.txt'")
                  .find("inside"),
              std::string::npos);
  }
}

TEST_F(Compaction, ADirectoryWithoutGapsIsLeftAlone) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    populate(fs, 12);
    // Deleted slots behind the last set are no gap.
    ASSERT_EQ(fs.unlink(u"folder/" + name_for(11)), 0);
    FatOps::Entry d;
    ASSERT_EQ(fs.find(u"folder", &d), 0);
    const auto chain = fs.chain(d->dwMe);
    const auto written = m.device->sectors_written();
    EXPECT_EQ(compact(fs), 0);
    EXPECT_EQ(fs.chain(d->dwMe), chain);
    EXPECT_EQ(m.device->sectors_written(), written);
    ASSERT_EQ(unmount(), 0);
  });
  expect_fsck_clean(m);
}

// Logging is off while the packed copy is written; a volume mounted without a log has none
// afterwards either (it has no log file to write to).
TEST_F(Compaction, AVolumeWithoutALogStaysWithoutOne) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, QNV5_MOUNT_FAT_MIRROR | QNV5_MOUNT_NO_LOG, [&](FatOps& fs) {
    populate(fs, 12);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(fs.unlink(u"folder/" + name_for(i)), 0);
    const t_uint32 free_before = fs.free_clusters();
    EXPECT_EQ(compact(fs), 0);
    EXPECT_GT(fs.free_clusters(), free_before);
    EXPECT_TRUE(vol().dwFlag & enuVOLUME_NO_LOG);
    ASSERT_EQ(fs.create(u"after.txt"), 0);
    ASSERT_EQ(unmount(), 0);
  });
  expect_fsck_clean(m);
}

TEST_F(Compaction, TheCheckFindsADotdotThatNamesAnotherCluster) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    populate(fs, 6);
    EXPECT_EQ(compact(fs, QNV5_FSCTL_CHECK_COMPACTDIR), 0);
    FatOps::Entry sub;
    ASSERT_EQ(fs.find(u"folder/Sub two", &sub), 0);
    sub->u.kfat.dwParentFirstCluster = sub->dwMe;  // ".." names the subdirectory itself
    ASSERT_EQ(qnv5_fs_kfat_dir_update_dotdot(&vol(), sub.get()), 0);
    EXPECT_EQ(compact(fs, QNV5_FSCTL_CHECK_COMPACTDIR), QNV5_EERROR);
  });
}

}  // namespace
