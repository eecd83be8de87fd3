// Directories through the API on a card laid out by mtools: listings, hashed directories (as
// one listing, and as the place of their files), the table of directory handles, relative
// paths, the refusals of make, remove, rename and compaction, and a compaction through the
// control call.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/FAL/qnv5_pcm.h"
#include "api_fixture.h"

namespace {

using namespace qnv5test;
using Names = std::vector<std::string>;

class ApiDirTest : public ApiTest {
 protected:
  // /Music with two songs and a folder, a file, an empty folder, and two hashed directories:
  //   m (N = 16) with abc in its subdirectory 8 (checksum 296);
  //   h (N = 4) with f4 f8 in 0, f1 f5 in 1, f3 f7 in 3 (checksums 52, 56, 49, 53, 51, 55),
  //   its subdirectory 2 missing;
  //   e (N = 2) with both subdirectories empty.
  void SetUp() override {
    std::vector<std::string> script = {
        "mmd ::Music ::Music/Live ::Photos ::m ::m/8 ::h ::h/0 ::h/1 ::h/3 ::e ::e/0 ::e/1",
        "mcopy " + HostFile("one.mp3", "1") + " " + HostFile("two.mp3", "22") + " ::Music",
        "mcopy " + HostFile("A.TXT", "abc") + " ::",
        "mcopy " + HostFile("abc", "in m/8") + " ::m/8",
        "mcopy " + HostFile("f4", "f4") + " " + HostFile("f8", "f8") + " ::h/0",
        "mcopy " + HostFile("f1", "f1") + " " + HostFile("f5", "f5") + " ::h/1",
        "mcopy " + HostFile("f3", "f3") + " " + HostFile("f7", "f7") + " ::h/3",
    };
    MakeCard(32768, "-F 16", script);
  }
};

TEST_F(ApiDirTest, ListingsGiveEveryEntryThenTheEnd) {
  Run([&] {
    Mount();
    EXPECT_EQ(List(u"/b/Music"), (Names{".", "..", "Live", "one.mp3", "two.mp3"}));
    // The mount gave the volume its metadata log, an ordinary (hidden, system) root entry.
    EXPECT_EQ(List(u"/b/"), (Names{"Music", "Photos", "m", "h", "e", "A.TXT", "qnv5_160.ess"}));
    EXPECT_EQ(List(u"/b/Photos"), (Names{".", ".."}));

    t_DIR* d = qnv5_opendir(u"/b/Music");
    ASSERT_NE(d, nullptr);
    t_stat st{};
    ASSERT_NE(qnv5_readdir_stat(d, &st), nullptr);
    ASSERT_NE(qnv5_readdir_stat(d, &st), nullptr);
    ASSERT_NE(qnv5_readdir_stat(d, &st), nullptr);
    EXPECT_EQ(st.st_mode & 0x10, 0x10u) << "Live is a folder";
    ASSERT_NE(qnv5_readdir_stat(d, &st), nullptr);
    EXPECT_EQ(st.st_size, 1u) << "one.mp3";
    EXPECT_EQ(qnv5_readdir_stat(d, nullptr), nullptr);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBADF);
    ASSERT_EQ(qnv5_rewinddir(d), 0);
    ASSERT_NE(qnv5_readdir(d), nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(d->dent.d_name)), u".") << "back at the start";
    EXPECT_EQ(qnv5_closedir(d), 0);
    EXPECT_EQ(qnv5_closedir(d), -1) << "a closed handle is free";
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBADF);
    EXPECT_EQ(qnv5_rewinddir(d), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBADF);
  });
}

TEST_F(ApiDirTest, AHashedDirectoryListsAsOneWithoutItsSubdirectories) {
  Run([&] {
    Mount();
    EXPECT_EQ(List(u"/b/$h$4$"), (Names{"f4", "f8", "f1", "f5", "f3", "f7"})) << "0, 1, then 3: 2 is missing";
    EXPECT_EQ(List(u"/b/$m$16$"), (Names{"abc"}));
    EXPECT_EQ(List(u"/b/$e$2$"), Names{}) << "only empty subdirectories: the end at once";
    EXPECT_EQ(List(u"/b/h"), (Names{".", "..", "0", "1", "3"})) << "by its plain name, an ordinary folder";
  });
}

TEST_F(ApiDirTest, AHashedFilePathIsTheFileInTheSubdirectoryOfItsChecksum) {
  Run([&] {
    Mount();
    EXPECT_EQ(ReadAll(u"/b/$m$16$/abc"), "in m/8") << "/b/$m$16$/abc is /b/m/8/abc";
    EXPECT_EQ(ReadAll(u"/b/$h$4$/f7"), "f7");
    t_stat st{};
    ASSERT_EQ(qnv5_stat(u"/b/$h$4$", &st), 0) << "the hashed name alone is the directory";
    EXPECT_EQ(st.st_mode & 0x10, 0x10u);
    EXPECT_EQ(qnv5_stat(u"/b/$h$4$/f2", &st), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENOENT) << "its subdirectory 2 does not exist";
    EXPECT_EQ(qnv5_open(u"/b/$m$12$/abc", O_RDONLY), -1) << "N 12: a folder named $m$12$";
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENOENT);

    // Relative to a handle on the hashed directory, wherever its listing stands.
    t_DIR* h = qnv5_opendir(u"/b/$h$4$");
    ASSERT_NE(h, nullptr);
    t_int32 fd = qnv5_open_ex(h, u"f5", O_RDONLY);
    ASSERT_GE(fd, 0) << qnv5_get_errno();
    EXPECT_EQ(qnv5_close(fd), 0);
    for (int i = 0; i < 3; ++i) ASSERT_NE(qnv5_readdir(h), nullptr);  // now inside subdirectory 1
    fd = qnv5_open_ex(h, u"f7", O_RDONLY);
    ASSERT_GE(fd, 0) << qnv5_get_errno();
    char b[2];
    EXPECT_EQ(qnv5_read(fd, b, 2), 2);
    EXPECT_EQ(std::string(b, 2), "f7");
    EXPECT_EQ(qnv5_close(fd), 0);
    EXPECT_EQ(qnv5_open_ex(h, u"x/f7", O_RDONLY), -1) << "one name only";
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    EXPECT_EQ(qnv5_opendir_ex(h, u"x"), nullptr);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    ASSERT_EQ(qnv5_rewinddir(h), 0);
    ASSERT_NE(qnv5_readdir(h), nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(h->dent.d_name)), u"f4") << "rewound to subdirectory 0";
    EXPECT_EQ(qnv5_closedir(h), 0);
    EXPECT_EQ(qnv5_fm_get_num_openfiles(), 0u);
  });
}

TEST_F(ApiDirTest, RelativePathsStartAtTheirHandle) {
  Run([&] {
    Mount();
    t_DIR* music = qnv5_opendir(u"/b/Music");
    ASSERT_NE(music, nullptr);
    t_stat st{};
    ASSERT_EQ(qnv5_stat_ex(music, u"two.mp3", &st), 0);
    EXPECT_EQ(st.st_size, 2u);
    ASSERT_EQ(qnv5_stat_ex(music, u"../A.TXT", &st), -1) << "a relative path cannot climb above its start";
    t_DIR* live = qnv5_opendir_ex(music, u"Live");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(stFileTable[stOpenFileTable[live->fd].dwFileId].wPathCmptCnt, 2u);
    EXPECT_EQ(qnv5_access_ex(music, u"one.mp3", F_OK), 0);
    EXPECT_EQ(qnv5_closedir(live), 0);
    EXPECT_EQ(qnv5_closedir(music), 0);
  });
}

TEST_F(ApiDirTest, SixteenHandlesAreHandedOutRoundRobin) {
  Run([&] {
    Mount();
    std::vector<t_DIR*> handles;
    for (int i = 0; i < 16; ++i) handles.push_back(qnv5_opendir(u"/b/Music"));
    ASSERT_NE(handles[0], nullptr);
    const long first = handles[0] - stDIRs;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(handles[i], &stDIRs[(first + i) % 16]) << "one after the other";
    EXPECT_EQ(qnv5_opendir(u"/b/Music"), nullptr);
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENFILE);
    ASSERT_EQ(qnv5_closedir(handles[5]), 0);
    EXPECT_EQ(qnv5_opendir(u"/b/Photos"), handles[5]) << "the search reaches the freed one";
    for (t_DIR* h : handles) EXPECT_EQ(qnv5_closedir(h), 0);
    t_DIR* next = qnv5_opendir(u"/b/Music");
    EXPECT_EQ(next, &stDIRs[(first + 6) % 16]) << "the next search starts behind the last one taken";
    EXPECT_EQ(qnv5_closedir(next), 0);
  });
}

TEST_F(ApiDirTest, OpendirRefusesWhatIsNoDirectory) {
  const struct {
    const char* name;
    const char16_t* path;
    t_int32 error;
  } kCases[] = {
      {"a file", u"/b/A.TXT", QNV5_ENOTDIR},
      {"a missing one", u"/b/None", QNV5_ENOENT},
      {"a missing folder on the way", u"/b/None/Music", QNV5_ENOENT},
      {"a drive without a volume", u"/e/", QNV5_EACCESS},
      {"a malformed drive", u"/e", QNV5_EINVALIDPATH},
  };
  Run([&] {
    Mount();
    for (const auto& k : kCases) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(qnv5_opendir(k.path), nullptr);
      EXPECT_EQ(qnv5_get_errno(), k.error);
    }
    for (const t_DIR& d : stDIRs) EXPECT_EQ(d.fd, -1) << "a failed open frees its handle";
  });
}

TEST_F(ApiDirTest, MakeAndRemoveRefuseBeforeTheyChangeAnything) {
  Run([&] {
    Mount();
    t_DIR* open = qnv5_opendir(u"/b/Photos");
    const struct {
      const char* name;
      std::function<t_int32()> call;
      t_int32 error;
    } kCases[] = {
        {"mkdir of a bare drive", [] { return qnv5_mkdir(u"/b/", 0); }, QNV5_EFAULT},
        {"mkdir of an existing folder", [] { return qnv5_mkdir(u"/b/Music", 0); }, QNV5_EEXIST},
        {"mkdir of an existing file", [] { return qnv5_mkdir(u"/b/A.TXT", 0); }, QNV5_EEXIST},
        {"mkdir under a missing folder", [] { return qnv5_mkdir(u"/b/None/x", 0); }, QNV5_ENOENT},
        {"mkdir on a drive without a volume", [] { return qnv5_mkdir(u"/e/x", 0); }, QNV5_EFAULT},
        {"rmdir of a bare drive", [] { return qnv5_rmdir(u"/b/"); }, QNV5_EFAULT},
        {"rmdir of a file", [] { return qnv5_rmdir(u"/b/A.TXT"); }, QNV5_ENOTDIR},
        {"rmdir of an open folder", [] { return qnv5_rmdir(u"/b/Photos"); }, QNV5_EBUSY},
        {"rmdir of a missing folder", [] { return qnv5_rmdir(u"/b/None"); }, QNV5_ENOENT},
    };
    for (const auto& k : kCases) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(k.call(), -1);
      EXPECT_EQ(qnv5_get_errno(), k.error);
    }
    EXPECT_EQ(qnv5_closedir(open), 0);
  });
  EXPECT_NE(Mtools("mdir -b ::").find("::/Photos/"), std::string::npos);
}

TEST_F(ApiDirTest, RenameRefusalsHaveTheirOwnCodes) {
  // A second card on /e/ for the rename across drives.
  const std::string first = card_path_;
  MakeCard(8192, "-F 12", {"mcopy " + HostFile("E.TXT", "e") + " ::"});
  ImageDevice other(card_path_, u"/dev/xd", 8192);
  card_ = std::make_unique<ImageDevice>(first, u"/dev/sd", 32768);
  Run([&] {
    Mount();
    ASSERT_GE(qnv5_pdev_reg(&other.op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/xd0", u"/e/", u"ZUZARU", 0, nullptr), 0);
    const t_int32 fd = qnv5_open(u"/b/Music/one.mp3", O_RDONLY);
    const struct {
      const char* name;
      const char16_t* from;
      const char16_t* to;
      t_int32 error;
    } kCases[] = {
        {"a folder into itself", u"/b/Music", u"/b/Music/Live/x", QNV5_EINVAL},
        {"a folder right below itself", u"/b/Music", u"/b/Music/x", QNV5_EINVAL},
        {"a folder onto a file", u"/b/Photos", u"/b/A.TXT", QNV5_EISDIR},
        {"a file onto a folder", u"/b/A.TXT", u"/b/Photos", QNV5_ENOTDIR},
        {"across drives", u"/b/A.TXT", u"/e/A.TXT", QNV5_EXDEV},
        {"a missing file", u"/b/none", u"/b/x", QNV5_ENOENT},
        {"into a missing folder", u"/b/A.TXT", u"/b/None/x", QNV5_ENOENT},
        {"an open file", u"/b/Music/one.mp3", u"/b/x.mp3", QNV5_EBUSY},
        {"onto an open file", u"/b/A.TXT", u"/b/Music/one.mp3", QNV5_EBUSY},
        {"a bare drive", u"/b/", u"/b/x", QNV5_EFAULT},
        {"to a bare drive", u"/b/A.TXT", u"/b/", QNV5_EFAULT},
        {"from a drive without a volume", u"/f/x", u"/b/x", QNV5_EFAULT},
        {"to a malformed drive", u"/b/A.TXT", u"/b", QNV5_EINVALIDPATH},
    };
    for (const auto& k : kCases) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(qnv5_rename(k.from, k.to), -1);
      EXPECT_EQ(qnv5_get_errno(), k.error);
    }
    EXPECT_EQ(qnv5_close(fd), 0);
    EXPECT_EQ(ReadAll(u"/b/A.TXT"), "abc");
  });
}

TEST_F(ApiDirTest, ReadAndDeleteKeepsOpenAndProtectedEntries) {
  Mtools("mattrib +r ::Music/two.mp3");
  Run([&] {
    Mount();
    const t_int32 fd = qnv5_open(u"/b/Music/one.mp3", O_RDONLY);
    t_DIR* d = qnv5_opendir(u"/b/Music");
    ASSERT_NE(d, nullptr);
    t_int32 result = 0;
    EXPECT_EQ(qnv5_readdir_unlink(d, 0x10, &result), nullptr) << "directories cannot be protected";
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    // Folders and dot entries are passed over; what is open or protected stays and is shown.
    const t_dirent* e = qnv5_readdir_unlink(d, 0x01, &result);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(e->d_name)), u"one.mp3");
    EXPECT_EQ(result, QNV5_EBUSY);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBUSY);
    e = qnv5_readdir_unlink(d, 0x01, &result);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(e->d_name)), u"two.mp3");
    EXPECT_EQ(result, QNV5_EACCESS);
    EXPECT_EQ(qnv5_readdir_unlink(d, 0x01, &result), nullptr);
    EXPECT_EQ(result, QNV5_ENOENT);
    EXPECT_EQ(qnv5_cleandir(d), -1) << "a file under it is open";
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBUSY);
    EXPECT_EQ(qnv5_closedir(d), 0);
    EXPECT_EQ(qnv5_close(fd), 0);
    EXPECT_EQ(List(u"/b/Music"), (Names{".", "..", "Live", "one.mp3", "two.mp3"}));
  });
}

TEST_F(ApiDirTest, CompactionRefusesTheRootAndOtherDrives) {
  Run([&] {
    Mount();
    t_char root[] = u"/b/";
    EXPECT_EQ(qnv5_fsctl(u"/b/", QNV5_FSCTL_COMPACT_DIRECTORY, root), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENOSUPPORT);
    t_char elsewhere[] = u"/c/Music";
    EXPECT_EQ(qnv5_fsctl(u"/b/", QNV5_FSCTL_COMPACT_DIRECTORY, elsewhere), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    t_char file[] = u"/b/A.TXT";
    EXPECT_EQ(qnv5_fsctl(u"/b/", QNV5_FSCTL_COMPACT_DIRECTORY, file), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENOTDIR);
  });
}

// The compaction controls through the API: a folder whose first files were deleted is packed
// while no file under it is open, its files read back in their order, the link check passes,
// and fsck.fat finds the card clean.
TEST_F(ApiDirTest, CompactionPacksAFolderThroughTheControlCall) {
  auto name = [](int i) { return "/b/Photos/picture number " + std::to_string(100 + i) + ".jpg"; };
  Run([&] {
    Mount();
    for (int i = 0; i < 40; ++i) {
      const t_int32 fd = qnv5_open(c(w(name(i))), O_CREAT | O_WRONLY);
      ASSERT_GE(fd, 0) << qnv5_get_errno();
      ASSERT_EQ(qnv5_write(fd, name(i).data(), static_cast<t_uint32>(name(i).size())), static_cast<ssize_t>(name(i).size()));
      ASSERT_EQ(qnv5_close(fd), 0);
    }
    Names kept = {".", ".."};
    for (int i = 0; i < 40; ++i) {
      if (i < 30 && i % 3 != 2) {
        ASSERT_EQ(qnv5_unlink(c(w(name(i)))), 0);
      } else {
        kept.push_back(name(i).substr(10));
      }
    }
    t_char photos[] = u"/b/Photos";
    const t_int32 fd = qnv5_open(c(w(name(39))), O_RDONLY);
    EXPECT_EQ(qnv5_fsctl(u"/b/", QNV5_FSCTL_COMPACT_DIRECTORY, photos), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBUSY) << "a file under it is open";
    EXPECT_EQ(qnv5_close(fd), 0);
    t_statfs before{}, after{};
    ASSERT_EQ(qnv5_statfs(u"/b/", &before), 0);
    ASSERT_EQ(qnv5_fsctl(u"/b/", QNV5_FSCTL_COMPACT_DIRECTORY, photos), 0) << qnv5_get_errno();
    ASSERT_EQ(qnv5_statfs(u"/b/", &after), 0);
    EXPECT_GT(after.f_bfree, before.f_bfree) << "the packed folder needs fewer clusters";
    EXPECT_EQ(qnv5_fsctl(u"/b/", QNV5_FSCTL_CHECK_COMPACTDIR, photos), 0);
    EXPECT_EQ(List(u"/b/Photos"), kept);
    for (int i = 29; i < 40; ++i) EXPECT_EQ(ReadAll(c(w(name(i)))), name(i));
  });
  run("fsck.fat -n '" + card_path_ + "'");
}

// ---- Making and removing (the FAT core's write side) ----

TEST_F(ApiDirTest, MakingAHashedDirectoryMakesAllItsSubdirectories) {
  if (!RunWith(kMkdir | kRmdir, [&] {
        ASSERT_EQ(qnv5_mkdir(u"/b/$k$4$", 0), 0) << qnv5_get_errno();
        EXPECT_EQ(List(u"/b/k"), (Names{".", "..", "0", "1", "2", "3"}));
        EXPECT_EQ(List(u"/b/$k$4$"), Names{});
        ASSERT_EQ(qnv5_mkdir(u"/b/Music/New", 0), 0);
        EXPECT_EQ(qnv5_rmdir(u"/b/Music"), -1);
        EXPECT_EQ(qnv5_get_errno(), QNV5_ENOTEMPTY);
        EXPECT_EQ(qnv5_rmdir(u"/b/Music/New"), 0);
        t_stat st{};
        EXPECT_EQ(qnv5_stat(u"/b/Music/New", &st), -1) << "the path cache forgot it too";
        ASSERT_EQ(qnv5_rmdir(u"/b/$k$4$"), 0);
        EXPECT_EQ(qnv5_stat(u"/b/k", &st), -1);
      })) {
    GTEST_SKIP() << SkipReason();
  }
  EXPECT_EQ(Mtools("mdir -b ::").find("::/k/"), std::string::npos);
}

TEST_F(ApiDirTest, CreatingInAHashedDirectoryRemakesAMissingSubdirectory) {
  if (!RunWith(kCreate | kMkdir, [&] {
        // f2 has checksum 50: subdirectory 2, which is missing.
        const t_int32 fd = qnv5_open(u"/b/$h$4$/f2", O_RDWR | O_CREAT);
        ASSERT_GE(fd, 0) << qnv5_get_errno();
        EXPECT_EQ(qnv5_close(fd), 0);
        EXPECT_EQ(List(u"/b/h"), (Names{".", "..", "0", "1", "3", "2"}));
        EXPECT_EQ(List(u"/b/$h$4$"), (Names{"f4", "f8", "f1", "f5", "f2", "f3", "f7"}));
      })) {
    GTEST_SKIP() << SkipReason();
  }
}

TEST_F(ApiDirTest, RenameMovesFilesAndFolders) {
  if (!RunWith(kRename, [&] {
        ASSERT_EQ(qnv5_rename(u"/b/A.TXT", u"/b/Photos/B.TXT"), 0) << qnv5_get_errno();
        EXPECT_EQ(ReadAll(u"/b/Photos/B.TXT"), "abc");
        ASSERT_EQ(qnv5_rename(u"/b/Music/Live", u"/b/Photos/Live"), 0);
        EXPECT_EQ(List(u"/b/Music"), (Names{".", "..", "one.mp3", "two.mp3"}));
        t_stat st{};
        EXPECT_EQ(qnv5_stat(u"/b/Music/Live", &st), -1) << "the path cache forgot its old place";
      })) {
    GTEST_SKIP() << SkipReason();
  }
}

TEST_F(ApiDirTest, CleandirEmptiesEverySubdirectoryOfAHashedDirectory) {
  if (!RunWith(kCleandir | kUnlink, [&] {
        t_DIR* d = qnv5_opendir(u"/b/$h$4$");
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(qnv5_cleandir(d), 0) << qnv5_get_errno();
        EXPECT_EQ(qnv5_closedir(d), 0);
        EXPECT_EQ(List(u"/b/$h$4$"), Names{});
        EXPECT_EQ(List(u"/b/h"), (Names{".", "..", "0", "1", "3"})) << "the subdirectories stay";
      })) {
    GTEST_SKIP() << SkipReason();
  }
}

}  // namespace
