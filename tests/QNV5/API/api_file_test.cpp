// Files through the API on a card whose files mtools wrote: opening, reading, seeking, status,
// descriptors and their positions, the tables running out, open modes, and the write paths
// (which wait for the FAT core's write side).

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api_fixture.h"

namespace {

using namespace qnv5test;

class ApiFileTest : public ApiTest {
 protected:
  // A FAT16 card with a small file, a file of several clusters in a folder, and a folder.
  void SetUp() override {
    song_ = Pattern(100000, 1);
    MakeCard(32768, "-F 16 -s 4",
             {"mcopy " + HostFile("hello.txt", "Hello, phone!") + " ::HELLO.TXT",
              "mmd ::Music", "mmd ::Music/Deep", "mcopy " + HostFile("song.mp3", song_) + " ::Music/Deep/song.mp3",
              "mmd ::Empty"});
  }
  std::string song_;
};

TEST_F(ApiFileTest, FilesReadBackAsMtoolsWroteThem) {
  Run([&] {
    Mount();
    EXPECT_EQ(ReadAll(u"/b/HELLO.TXT"), "Hello, phone!");
    EXPECT_EQ(ReadAll(u"/b/music/deep/SONG.MP3"), song_) << "names are found ignoring case";
    EXPECT_EQ(ReadAll(u"/B/Music\\Deep\\song.mp3"), song_) << "either separator, either drive case";

    t_stat st{};
    ASSERT_EQ(qnv5_stat(u"/b/Music/Deep/song.mp3", &st), 0);
    EXPECT_EQ(st.st_size, song_.size());
    EXPECT_EQ(st.st_mode & 0x10, 0u);
    EXPECT_NE(st.st_ino, 0u);
    ASSERT_EQ(qnv5_stat(u"/b/Music", &st), 0);
    EXPECT_EQ(st.st_mode & 0x10, 0x10u);
    ASSERT_EQ(qnv5_stat(u"/b/", &st), 0) << "a bare drive is its root";
    EXPECT_EQ(st.st_mode & 0x10, 0x10u);

    const t_int32 fd = qnv5_open(u"/b/HELLO.TXT", O_RDONLY);
    ASSERT_GE(fd, 0);
    t_stat fst{};
    ASSERT_EQ(qnv5_fstat(fd, &fst), 0);
    EXPECT_EQ(fst.st_size, 13u);
    char buf[32];
    EXPECT_EQ(qnv5_read(fd, buf, 5), 5);
    EXPECT_EQ(qnv5_ftell(fd), 5);
    EXPECT_EQ(qnv5_feof(fd), 0);
    EXPECT_EQ(qnv5_read(fd, buf, sizeof buf), 8);
    EXPECT_EQ(qnv5_feof(fd), 1);
    EXPECT_EQ(qnv5_read(fd, buf, sizeof buf), 0) << "at the end a read gives nothing";
    EXPECT_EQ(qnv5_read(fd, buf, 0), 0);
    EXPECT_EQ(qnv5_close(fd), 0);
    EXPECT_EQ(qnv5_close(fd), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBADF);
  });
}

TEST_F(ApiFileTest, OpenRefusesWhatIsNotAFileToRead) {
  struct Case {
    const char* name;
    const char16_t* path;
    t_uint32 flags;
    t_int32 error;
  };
  const Case kCases[] = {
      {"a missing file", u"/b/none.txt", O_RDONLY, QNV5_ENOENT},
      {"a missing folder on the way", u"/b/Nowhere/x.txt", O_RDONLY, QNV5_ENOENT},
      {"a file used as a folder", u"/b/HELLO.TXT/x", O_RDONLY, QNV5_ENOENT},
      {"a folder", u"/b/Music", O_RDONLY, QNV5_EISDIR},
      {"a bare drive", u"/b/", O_RDONLY, QNV5_EISDIR},
      {"an existing file exclusively", u"/b/HELLO.TXT", O_RDWR | O_CREAT | O_EXCL, QNV5_EEXIST},
      {"a drive nothing is mounted on", u"/c/x.txt", O_RDONLY, QNV5_EACCESS},
      {"no drive at all", u"b/x.txt", O_RDONLY, QNV5_EINVALIDPATH},
      {"a drive that is no letter", u"/1/x.txt", O_RDONLY, QNV5_EINVALIDPATH},
  };
  Run([&] {
    Mount();
    for (const Case& k : kCases) {
      SCOPED_TRACE(k.name);
      qnv5_set_errno(0);
      EXPECT_EQ(qnv5_open(k.path, k.flags), -1);
      EXPECT_EQ(qnv5_get_errno(), k.error);
    }
    EXPECT_EQ(qnv5_fm_get_num_openfiles(), 0u) << "nothing half-open is left behind";
  });
}

TEST_F(ApiFileTest, SeeksClampToTheFile) {
  struct Case {
    const char* name;
    off_t offset;
    t_int32 origin;
    off_t position;  // -1: refused with -17, the position unchanged
  };
  // The descriptor stands at 1000 of a 100000-byte file before each seek.
  const Case kCases[] = {
      {"SET to a negative offset gives 0", -5, SEEK_SET, 0},
      {"SET beyond 4 GiB gives the largest position", off_t{1} << 33, SEEK_SET, 0xFFFFFFFF},
      {"SET inside", 4096, SEEK_SET, 4096},
      {"CUR back past the start gives 0", -1001, SEEK_CUR, 0},
      {"CUR back exactly to the start", -1000, SEEK_CUR, 0},
      {"CUR forward", 24, SEEK_CUR, 1024},
      {"CUR forward past 4 GiB gives the largest position", 0xFFFFFFFF, SEEK_CUR, 0xFFFFFFFF},
      {"END with 0 gives the size", 0, SEEK_END, 100000},
      {"END back", -3, SEEK_END, 99997},
      {"END back past the start gives 0", -200000, SEEK_END, 0},
      {"END forward past the end is allowed", 10, SEEK_END, 100010},
      {"an unknown origin", 0, 3, -1},
  };
  Run([&] {
    Mount();
    const t_int32 fd = qnv5_open(u"/b/Music/Deep/song.mp3", O_RDONLY);
    ASSERT_GE(fd, 0);
    for (const Case& k : kCases) {
      SCOPED_TRACE(k.name);
      ASSERT_EQ(qnv5_lseek(fd, 1000, SEEK_SET), 1000);
      const off_t r = qnv5_lseek(fd, k.offset, k.origin);
      if (k.position < 0) {
        EXPECT_EQ(r, -1);
        EXPECT_EQ(qnv5_get_errno(), QNV5_EINVAL);
        EXPECT_EQ(qnv5_ftell(fd), 1000);
        continue;
      }
      EXPECT_EQ(r, k.position);
      EXPECT_EQ(qnv5_ftell(fd), k.position);
      // What a read finds there is the file's byte at that place (nothing past the end).
      char b = 0;
      const t_int32 n = qnv5_read(fd, &b, 1);
      if (k.position < 100000) {
        ASSERT_EQ(n, 1);
        EXPECT_EQ(b, song_[static_cast<size_t>(k.position)]);
      } else {
        EXPECT_EQ(n, 0);
      }
    }
    EXPECT_EQ(qnv5_close(fd), 0);
  });
}

TEST_F(ApiFileTest, TwoDescriptorsOnOneFileKeepTheirOwnPositions) {
  Run([&] {
    Mount();
    const t_int32 a = qnv5_open(u"/b/Music/Deep/song.mp3", O_RDONLY);
    const t_int32 b = qnv5_open(u"/b/Music/Deep/song.mp3", O_RDONLY);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(stOpenFileTable[a].dwFileId, stOpenFileTable[b].dwFileId) << "one file entry";
    EXPECT_EQ(stFileTable[stOpenFileTable[a].dwFileId].dwCount, 2u);
    ASSERT_EQ(qnv5_lseek(b, 60000, SEEK_SET), 60000);
    // Alternating reads, each crossing clusters: each descriptor goes on where it stopped.
    std::string from_a, from_b;
    char buf[3000];
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(qnv5_read(a, buf, sizeof buf), 3000);
      from_a.append(buf, 3000);
      ASSERT_EQ(qnv5_read(b, buf, sizeof buf), 3000);
      from_b.append(buf, 3000);
    }
    EXPECT_EQ(from_a, song_.substr(0, 24000));
    EXPECT_EQ(from_b, song_.substr(60000, 24000));
    EXPECT_EQ(qnv5_close(a), 0);
    EXPECT_EQ(stFileTable[stOpenFileTable[b].dwFileId].dwCount, 1u) << "closing one keeps the entry";
    EXPECT_EQ(qnv5_read(b, buf, 100), 100);
    EXPECT_EQ(std::string(buf, 100), song_.substr(84000, 100));
    EXPECT_EQ(qnv5_close(b), 0);
  });
}

TEST_F(ApiFileTest, DescriptorsAndFileEntriesRunOutWithTheirOwnError) {
  std::string files;
  for (int i = 0; i < 34; ++i) files += " " + HostFile("F" + std::to_string(i), "x");
  MakeCard(32768, "-F 16", {"mcopy" + files + " ::"});
  Run([&] {
    Mount();
    // 48 descriptors on one file: the 49th finds none.
    std::vector<t_int32> fds;
    for (int i = 0; i < 48; ++i) {
      fds.push_back(qnv5_open(u"/b/F0", O_RDONLY));
      ASSERT_EQ(fds.back(), i) << "the lowest free descriptor comes first";
    }
    EXPECT_EQ(qnv5_open(u"/b/F1", O_RDONLY), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENFILE);
    EXPECT_EQ(qnv5_opendir(u"/b/"), nullptr);
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENFILE);
    EXPECT_EQ(qnv5_close(fds[2]), 0);
    EXPECT_EQ(qnv5_open(u"/b/F0", O_RDONLY), 2) << "a closed descriptor is the next one handed out";
    for (t_int32 fd : fds) EXPECT_EQ(qnv5_close(fd), 0);

    // 32 file entries, the mounted root holding one: 31 more distinct files fit, the 32nd not,
    // although descriptors are free.
    fds.clear();
    for (int i = 0; i < 31; ++i) {
      fds.push_back(qnv5_open(c(w("/b/F" + std::to_string(i))), O_RDONLY));
      ASSERT_GE(fds.back(), 0) << i;
    }
    EXPECT_EQ(qnv5_open(u"/b/F31", O_RDONLY), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENFILE);
    EXPECT_EQ(qnv5_open(u"/b/F3", O_RDONLY), 31) << "a file in use needs no new entry";
    EXPECT_EQ(qnv5_close(31), 0);
    for (t_int32 fd : fds) EXPECT_EQ(qnv5_close(fd), 0);
    EXPECT_EQ(qnv5_fm_get_num_openfiles(), 0u);
  });
}

TEST_F(ApiFileTest, OpenModesAreEnforced) {
  Run([&] {
    Mount();
    char buf[4] = {};
    const t_int32 ro = qnv5_open(u"/b/HELLO.TXT", O_RDONLY);
    ASSERT_GE(ro, 0);
    EXPECT_EQ(qnv5_write(ro, "x", 1), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EACCESS);
    EXPECT_EQ(qnv5_ftruncate(ro, 0), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EACCESS);
    EXPECT_EQ(qnv5_fsync(ro), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EROFS);
    const t_int32 wo = qnv5_open(u"/b/HELLO.TXT", O_WRONLY);
    ASSERT_GE(wo, 0);
    EXPECT_EQ(qnv5_read(wo, buf, 1), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EACCESS);
    EXPECT_EQ(qnv5_read(ro, buf, 0x80000000u), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EFAULT);
    EXPECT_EQ(qnv5_read(ro, nullptr, 1), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EFAULT);
    EXPECT_EQ(qnv5_read(48, buf, 1), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBADF);
    EXPECT_EQ(qnv5_close(ro), 0);
    EXPECT_EQ(qnv5_close(wo), 0);
  });
}

TEST_F(ApiFileTest, AReadOnlyVolumeRefusesEveryWriteBeforeLookingAnythingUp) {
  Run([&] {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", QNV5_MOUNT_RDONLY, nullptr), 0);
    const std::u16string kWriting[] = {u"/b/HELLO.TXT", u"/b/new.txt"};
    for (const auto& path : kWriting) {
      for (t_uint32 flags : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND}) {
        EXPECT_EQ(qnv5_open(c(path), flags), -1);
        EXPECT_EQ(qnv5_get_errno(), QNV5_EROFS);
      }
    }
    EXPECT_EQ(qnv5_unlink(u"/b/HELLO.TXT"), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EROFS);
    EXPECT_EQ(qnv5_mkdir(u"/b/New", 0), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EROFS);
    EXPECT_EQ(qnv5_rename(u"/b/HELLO.TXT", u"/b/x.txt"), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EROFS);
    EXPECT_EQ(ReadAll(u"/b/HELLO.TXT"), "Hello, phone!");
  });
}

TEST_F(ApiFileTest, UnlinkRefusesFoldersAndOpenFiles) {
  Run([&] {
    Mount();
    EXPECT_EQ(qnv5_unlink(u"/b/Music"), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EISDIR);
    const t_int32 fd = qnv5_open(u"/b/HELLO.TXT", O_RDONLY);
    EXPECT_EQ(qnv5_unlink(u"/b/HELLO.TXT"), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBUSY);
    EXPECT_EQ(qnv5_unlink(u"/b/gone.txt"), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENOENT);
    EXPECT_EQ(qnv5_close(fd), 0);
  });
}

TEST_F(ApiFileTest, AccessTestsExistenceAndLeavesModesToTheType) {
  Run([&] {
    Mount();
    EXPECT_EQ(qnv5_access(u"/b/HELLO.TXT", F_OK), 0);
    EXPECT_EQ(qnv5_access(u"/b/Music", F_OK), 0);
    EXPECT_EQ(qnv5_access(u"/b/none", F_OK), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENOENT);
    EXPECT_EQ(qnv5_access(u"/b/Nowhere/x", F_OK), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENOTDIR);
    EXPECT_EQ(qnv5_access(u"/b/HELLO.TXT", 8), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVAL);
    EXPECT_EQ(qnv5_access_ex(nullptr, u"/b/HELLO.TXT", 8), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVAL);
  });
}

TEST_F(ApiFileTest, ANameIsCreatedOnlyWhenTheLookupFoundItAbsent) {
  // A folder of 70 files spans two clusters; its first cluster's FAT entry is damaged, so the
  // scan cannot reach the second. The name looked for might lie there: nothing is created.
  std::string files;
  for (int i = 0; i < 70; ++i) files += " " + HostFile("N" + std::to_string(i), "n");
  MakeCard(32768, "-F 16 -s 4", {"mmd ::Many", "mcopy" + files + " ::Many"});
  t_uint32 cluster = 0;
  Run([&] {
    Mount();
    t_stat st{};
    ASSERT_EQ(qnv5_stat(u"/b/Many", &st), 0);
    cluster = st.st_ino;
  });
  std::vector<uint8_t> boot(512);
  std::ifstream(card_path_, std::ios::binary).read(reinterpret_cast<char*>(boot.data()), 512);
  const uint32_t reserved = boot[14] | boot[15] << 8, fat_sectors = boot[22] | boot[23] << 8;
  for (uint32_t copy = 0; copy < boot[16]; ++copy) {
    std::fstream f(card_path_, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>((reserved + copy * fat_sectors) * 512ull + cluster * 2));
    f.write("\x01\x00", 2);  // cluster 1: no cluster at all
  }
  Run([&] {
    Mount();
    EXPECT_EQ(qnv5_open(u"/b/Many/N69", O_RDWR | O_CREAT), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EFAT);
    EXPECT_EQ(qnv5_open(u"/b/Many/new.txt", O_RDWR | O_CREAT), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EFAT);
  });
}

// ---- Writing (the FAT core's write side) ----

TEST_F(ApiFileTest, AppendWritesEveryTimeAtTheEnd) {
  if (!RunWith(kCreate | kWrite, [&] {
        const t_int32 fd = qnv5_open(u"/b/log.txt", O_APPEND | O_CREAT);
        ASSERT_GE(fd, 0) << qnv5_get_errno();
        EXPECT_EQ(qnv5_write(fd, "one,", 4), 4);
        ASSERT_EQ(qnv5_lseek(fd, 0, SEEK_SET), 0);
        EXPECT_EQ(qnv5_write(fd, "two", 3), 3) << "O_APPEND alone reads and writes";
        EXPECT_EQ(qnv5_ftell(fd), 7);
        ASSERT_EQ(qnv5_lseek(fd, 0, SEEK_SET), 0);
        char buf[16] = {};
        EXPECT_EQ(qnv5_read(fd, buf, sizeof buf), 7);
        EXPECT_EQ(std::string(buf, 7), "one,two");
        EXPECT_EQ(qnv5_close(fd), 0);
        EXPECT_EQ(ReadAll(u"/b/log.txt"), "one,two");
      })) {
    GTEST_SKIP() << SkipReason();
  }
  EXPECT_NE(Mtools("mtype ::log.txt").find("one,two"), std::string::npos);
}

TEST_F(ApiFileTest, TwoDescriptorsWriteAndReadAtTheirOwnPositions) {
  if (!RunWith(kCreate | kWrite, [&] {
        const t_int32 w1 = qnv5_open(u"/b/two.bin", O_RDWR | O_CREAT);
        ASSERT_GE(w1, 0);
        const std::string data = Pattern(20000, 5);
        ASSERT_EQ(qnv5_write(w1, data.data(), 20000), 20000);
        const t_int32 w2 = qnv5_open(u"/b/two.bin", O_RDWR);
        ASSERT_GE(w2, 0);
        ASSERT_EQ(qnv5_lseek(w2, 10000, SEEK_SET), 10000);
        ASSERT_EQ(qnv5_write(w2, "ZZZZ", 4), 4);
        ASSERT_EQ(qnv5_lseek(w1, 9998, SEEK_SET), 9998);
        char buf[8] = {};
        ASSERT_EQ(qnv5_read(w1, buf, 8), 8);
        EXPECT_EQ(std::string(buf, 8), data.substr(9998, 2) + "ZZZZ" + data.substr(10004, 2));
        EXPECT_EQ(qnv5_ftell(w2), 10004);
        EXPECT_EQ(qnv5_close(w1), 0);
        EXPECT_EQ(qnv5_close(w2), 0);
      })) {
    GTEST_SKIP() << SkipReason();
  }
}

TEST_F(ApiFileTest, CreatTruncatesAndWritesReachTheMedium) {
  if (!RunWith(kCreate | kWrite | kTruncate, [&] {
        const t_int32 fd = qnv5_creat(u"/b/HELLO.TXT", 0);
        ASSERT_GE(fd, 0) << qnv5_get_errno();
        t_stat st{};
        ASSERT_EQ(qnv5_fstat(fd, &st), 0);
        EXPECT_EQ(st.st_size, 0u);
        EXPECT_EQ(qnv5_write(fd, "bye", 3), 3);
        EXPECT_EQ(qnv5_close(fd), 0);
        EXPECT_EQ(ReadAll(u"/b/HELLO.TXT"), "bye");
        ASSERT_EQ(qnv5_truncate(u"/b/Music/Deep/song.mp3", 1000), 0);
        ASSERT_EQ(qnv5_stat(u"/b/Music/Deep/song.mp3", &st), 0);
        EXPECT_EQ(st.st_size, 1000u);
        EXPECT_EQ(qnv5_truncate(u"/b/Music/Deep/song.mp3", off_t{1} << 32), -1);
        EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
        EXPECT_EQ(qnv5_sync(u"/dev/sd0"), 0);
      })) {
    GTEST_SKIP() << SkipReason();
  }
  EXPECT_NE(Mtools("mtype ::HELLO.TXT").find("bye"), std::string::npos);
}

}  // namespace
