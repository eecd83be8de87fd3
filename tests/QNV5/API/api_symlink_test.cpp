// Symbolic links through the API: made, followed by every call that follows them, listed and
// seen by mtools and fsck.fat as the plain files they are on the medium; deleted and renamed
// as themselves; refused where they cannot be made. A link whose target leads back to itself
// ends the walk with an error instead of walking for ever, and a file that carries the link
// marker but not a record this file system could walk is a plain file.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/FAL/qnv5_symlink.h"
#include "api_fixture.h"
#include "sfdisk.h"

namespace {

using namespace qnv5test;

// The 2064 bytes of a link file naming these components, with what a test wants changed.
constexpr int64_t kCounted = INT64_MIN;

std::string Record(const std::vector<std::u16string>& names, int64_t count = kCounted, uint32_t length = 0) {
  t_sym_file_info r{};
  uint32_t at = 0;
  for (const auto& n : names) {
    std::memcpy(r.sOrigPath + at, n.data(), n.size() * 2);
    at += static_cast<uint32_t>(n.size()) + 1;
  }
  r.dwPathLen = length != 0 ? length : at;
  r.dwNameCount = static_cast<int32_t>(count != kCounted ? count : static_cast<int64_t>(names.size()));
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

class ApiSymlinkTest : public ApiTest {
 protected:
  void SetUp() override {
    song_ = std::string(5000, 's') + "end";
    MakeCard(32768, "-F 16 -s 4",
             {"mmd ::Music", "mmd ::Music/Deep", "mcopy " + HostFile("song.mp3", song_) + " ::Music/Deep/song.mp3",
              "mcopy " + HostFile("a.txt", "abc") + " ::A.TXT"});
  }

  // A file with these bytes whose creation word is then made the link marker, as another
  // system (or a crafted card) may leave one.
  static void WriteMarked(const t_char* psPath, const std::string& bytes) {
    const t_int32 fd = qnv5_open(psPath, O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(qnv5_write(fd, bytes.data(), static_cast<t_uint32>(bytes.size())), static_cast<t_int32>(bytes.size()));
    ASSERT_EQ(qnv5_close(fd), 0);
    t_stat st{};
    ASSERT_EQ(qnv5_stat(psPath, &st), 0);
    st.st_ctime = QNV5_SYMBOLIC_LINK_ID;
    ASSERT_EQ(qnv5_stat_set(psPath, &st), 0);
  }

  static t_int32 Errno(t_int32 result) { return result == -1 ? qnv5_get_errno() : result; }

  std::string song_;
};

TEST_F(ApiSymlinkTest, LinksAreMadeFollowedAndListed) {
  Run([&] {
    Mount();
    ASSERT_EQ(qnv5_symlink(u"/b/Music/Deep/song.mp3", u"/b/fav.mp3"), 0) << qnv5_get_errno();
    ASSERT_EQ(qnv5_symlink(u"/b/Music", u"/b/m"), 0) << qnv5_get_errno();

    EXPECT_EQ(ReadAll(u"/b/fav.mp3"), song_) << "open follows a link named last";
    EXPECT_EQ(ReadAll(u"/b/m/Deep/song.mp3"), song_) << "the walk follows a link on the way";
    EXPECT_EQ(List(u"/b/m"), std::vector<std::string>({".", "..", "Deep"})) << "opendir follows it";
    t_stat st{};
    ASSERT_EQ(qnv5_stat(u"/b/fav.mp3", &st), 0);
    EXPECT_EQ(st.st_size, song_.size()) << "stat reports the target";
    EXPECT_EQ(qnv5_access(u"/b/m/Deep/song.mp3", R_OK), 0);
    ASSERT_EQ(qnv5_lstat(u"/b/fav.mp3", &st), 0);
    EXPECT_EQ(st.st_size, QNV5_SYMBOLIC_LINK_SIZE);
    EXPECT_EQ(st.st_ctime, QNV5_SYMBOLIC_LINK_ID);
    EXPECT_EQ(Errno(qnv5_lstat(u"/b/A.TXT", &st)), QNV5_EINVALID) << "a plain file is no link";
    EXPECT_EQ(Errno(qnv5_lstat(u"/b/Music", &st)), QNV5_EINVALID);
    EXPECT_EQ(Errno(qnv5_lstat(u"/b/", &st)), QNV5_EINVALID) << "a bare drive names no link";
    EXPECT_EQ(Errno(qnv5_lstat(u"/b/none", &st)), QNV5_ENOENT);
    EXPECT_EQ(Errno(qnv5_lstat(u"/c/x", &st)), QNV5_EACCESS) << "a drive nothing is mounted on";

    const std::vector<std::string> root = List(u"/b/");
    EXPECT_NE(std::find(root.begin(), root.end(), "fav.mp3"), root.end());
    EXPECT_NE(std::find(root.begin(), root.end(), "m"), root.end());

    // A link to a link names the final target.
    ASSERT_EQ(qnv5_symlink(u"/b/fav.mp3", u"/b/again.mp3"), 0);
    ASSERT_EQ(qnv5_rename(u"/b/fav.mp3", u"/b/fav2.mp3"), 0) << "rename moves the link itself";
    EXPECT_EQ(ReadAll(u"/b/again.mp3"), song_);
    EXPECT_EQ(ReadAll(u"/b/fav2.mp3"), song_);
    ASSERT_EQ(qnv5_unlink(u"/b/fav2.mp3"), 0) << "unlink deletes the link itself";
    EXPECT_EQ(ReadAll(u"/b/Music/Deep/song.mp3"), song_);

    ASSERT_EQ(qnv5_truncate(u"/b/again.mp3", 100), 0) << "truncate follows it";
    ASSERT_EQ(qnv5_stat(u"/b/Music/Deep/song.mp3", &st), 0);
    EXPECT_EQ(st.st_size, 100u);
    ASSERT_EQ(qnv5_lstat(u"/b/again.mp3", &st), 0);
    EXPECT_EQ(st.st_size, QNV5_SYMBOLIC_LINK_SIZE);
    ASSERT_EQ(qnv5_umount(u"/b/"), 0);
  });

  // On the medium a link is a plain file holding its target's components.
  EXPECT_EQ(Mtools("mcopy -n ::again.mp3 -"), Record({u"Music", u"Deep", u"song.mp3"}));
  run("fsck.fat -n '" + card_path_ + "' >/dev/null");
}

TEST_F(ApiSymlinkTest, ALinkIntoAHashedDirectoryKeepsItsHashedName) {
  Run([&] {
    Mount();
    ASSERT_EQ(qnv5_mkdir(u"/b/$m$16$", 0), 0);
    const t_int32 fd = qnv5_open(u"/b/$m$16$/abc", O_WRONLY | O_CREAT);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(qnv5_write(fd, "hashed", 6), 6);
    ASSERT_EQ(qnv5_close(fd), 0);
    ASSERT_EQ(qnv5_symlink(u"/b/$m$16$/abc", u"/b/h"), 0) << qnv5_get_errno();
    EXPECT_EQ(ReadAll(u"/b/h"), "hashed");
    ASSERT_EQ(qnv5_umount(u"/b/"), 0);
  });
  EXPECT_EQ(Mtools("mcopy -n ::h -"), Record({u"$m$16$", u"abc"}));
}

TEST_F(ApiSymlinkTest, LinksThatCannotBeMadeAreRefused) {
  // A second partition for a link across drives.
  card_path_ = tmp_ / "two.img";
  make_image(card_path_, uint64_t{40960} * 512);
  sfdisk_write(card_path_, "start=2048, size=18432, type=6\nstart=20480, size=20480, type=6");
  run("mkfs.fat --offset 2048 '" + card_path_ + "' 9216 >/dev/null");
  run("mkfs.fat --offset 20480 '" + card_path_ + "' 10240 >/dev/null");
  card_ = std::make_unique<ImageDevice>(card_path_, u"/dev/sd", 40960);
  struct Case {
    const char* name;
    const char16_t* target;
    const char16_t* link;
    t_int32 error;
  };
  const std::u16string long_name = u"/b/" + std::u16string(256, u'x');
  const Case kCases[] = {
      {"a missing target", u"/b/none.txt", u"/b/l", QNV5_ENOENT},
      {"a target in a missing folder", u"/b/No/a.txt", u"/b/l", QNV5_ENOENT},
      {"a name that exists", u"/b/a.txt", u"/b/a.txt", QNV5_EEXIST},
      {"a drive that is not mounted", u"/d/a.txt", u"/b/l", QNV5_ENOENT},
      {"across drives", u"/b/a.txt", u"/c/l", QNV5_EINVAL},
      {"a bare drive", u"/b/", u"/b/l", QNV5_EINVAL},
      {"a name too long", u"/b/a.txt", reinterpret_cast<const char16_t*>(long_name.c_str()), QNV5_ENAMETOOLONG},
      {"a null path", nullptr, u"/b/l", QNV5_EINVALID},
  };
  Run([&] {
    Mount();
    ASSERT_EQ(qnv5_mount(u"/dev/sd1", u"/c/", u"ZUZARU", 0, nullptr), 0);
    const t_int32 fd = qnv5_open(u"/b/a.txt", O_WRONLY | O_CREAT);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(qnv5_close(fd), 0);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Errno(qnv5_symlink(c.target, c.link)), c.error);
    }
    ASSERT_EQ(qnv5_umount(u"/c/"), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd1", u"/c/", u"ZUZARU", QNV5_MOUNT_RDONLY, nullptr), 0);
    EXPECT_EQ(Errno(qnv5_symlink(u"/c/x", u"/c/l")), QNV5_EROFS);
    EXPECT_EQ(List(u"/b/"), std::vector<std::string>({"qnv5_160.ess", "a.txt"})) << "nothing was left behind";
  });
}

// A link that names itself: a folder d and a link l to it, the folder removed and the link
// renamed d. Every walk through it, and a new link to it, stops with an error.
TEST_F(ApiSymlinkTest, ACircleOfLinksEndsTheWalk) {
  Run([&] {
    Mount();
    ASSERT_EQ(qnv5_mkdir(u"/b/d", 0), 0);
    ASSERT_EQ(qnv5_symlink(u"/b/d", u"/b/l"), 0);
    ASSERT_EQ(qnv5_rmdir(u"/b/d"), 0);
    ASSERT_EQ(qnv5_rename(u"/b/l", u"/b/d"), 0);

    EXPECT_EQ(Errno(qnv5_open(u"/b/d/x", O_RDONLY)), QNV5_ENOENT);
    EXPECT_EQ(Errno(qnv5_open(u"/b/d/d/d/x", O_RDWR | O_CREAT)), QNV5_ENOENT);
    EXPECT_EQ(qnv5_opendir(u"/b/d/d"), nullptr);
    t_stat st{};
    EXPECT_EQ(Errno(qnv5_lstat(u"/b/d/x", &st)), QNV5_ENOENT);
    EXPECT_EQ(Errno(qnv5_symlink(u"/b/d", u"/b/e")), QNV5_EINVALIDPATH);
    EXPECT_EQ(Errno(qnv5_symlink(u"/b/d/x", u"/b/e")), QNV5_ENOENT);
    ASSERT_EQ(qnv5_lstat(u"/b/d", &st), 0) << "the link itself is still there";
    EXPECT_EQ(qnv5_unlink(u"/b/d"), 0);
  });
}

// Files that carry the marker (2064 bytes, creation word 0x0053004C) are followed only when
// their record is a walkable path; every other one is the plain file it is.
TEST_F(ApiSymlinkTest, OnlyAWholeValidRecordMakesALink) {
  std::string two_in_one = Record({u"Music", u"Deep"}, 1);
  std::string unended = Record({u"A.TXT"});
  unended[2 * 5] = 'x';  // the NUL after the name
  const std::vector<std::u16string> deep(15, u"Music");
  struct Case {
    const char* name;
    std::string record;
  };
  const Case kPlain[] = {
      {"a count far beyond the 16 slots", Record({u"Music", u"Deep", u"song.mp3"}, 1000)},
      {"a negative count", Record({u"A.TXT"}, -5)},
      {"a length beyond the record", Record({u"A.TXT"}, 1, 5000)},
      {"fewer names than counted", Record({u"A.TXT"}, 2)},
      {"more names than counted", two_in_one},
      {"a name without its NUL", unended},
      {"an empty name", Record({u"Music", u"", u"A.TXT"})},
      {"a step up", Record({u"..", u"A.TXT"})},
      {"a separator inside a name", Record({u"Music/Deep", u"song.mp3"})},
      {"seventeen names", Record(std::vector<std::u16string>(17, u"Music"))},
  };
  Run([&] {
    Mount();
    for (const Case& c : kPlain) {
      SCOPED_TRACE(c.name);
      ASSERT_EQ(c.record.size(), QNV5_SYMBOLIC_LINK_SIZE);
      WriteMarked(u"/b/crafted", c.record);
      EXPECT_EQ(ReadAll(u"/b/crafted"), c.record) << "opened as the file it is";
      t_stat st{};
      EXPECT_EQ(Errno(qnv5_lstat(u"/b/crafted", &st)), QNV5_EINVALID);
      EXPECT_EQ(Errno(qnv5_open(u"/b/crafted/x", O_RDONLY)), QNV5_ENOENT) << "no folder to walk through";
    }

    // A record another tool wrote the same way is followed.
    WriteMarked(u"/b/other", Record({u"Music", u"Deep", u"song.mp3"}));
    EXPECT_EQ(ReadAll(u"/b/other"), song_);

    // Sixteen names in all fit the walk's list; more do not, and the walk says so.
    WriteMarked(u"/b/deep", Record(deep));
    EXPECT_EQ(Errno(qnv5_open(u"/b/deep/x", O_RDONLY)), QNV5_ENOENT) << "15 + 1: the folders are missing";
    EXPECT_EQ(Errno(qnv5_open(u"/b/deep/x/y", O_RDONLY)), QNV5_ENOENT) << "15 + 2 names are refused";
  });
}

}  // namespace
