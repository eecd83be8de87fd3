// Fast seek through the API, on files whose chains zigzag across the card (written in turns
// with a second file): the table fills as a file is read, a seek starts its walk at the nearest
// entry, reads after seeks give what plain reads give, and the table forgets what a truncation
// or an emptying took away.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/KFAT/qnv5_kfat_types.h"
#include "api_fixture.h"

namespace {

using namespace qnv5test;

class ApiFastSeekTest : public ApiTest {
 protected:
  // Two files written a cluster at a time in turns, so that neither chain has two
  // consecutive clusters; `data` goes to the first, its mirror image to the second.
  static void WriteZigzag(const t_char* psFirst, const t_char* psSecond, const std::string& data, t_uint32 cluster) {
    const t_int32 a = qnv5_open(psFirst, O_WRONLY | O_CREAT | O_TRUNC);
    const t_int32 b = qnv5_open(psSecond, O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const std::string other(data.rbegin(), data.rend());
    for (size_t at = 0; at < data.size(); at += cluster) {
      const t_uint32 n = static_cast<t_uint32>(std::min<size_t>(cluster, data.size() - at));
      ASSERT_EQ(qnv5_write(a, data.data() + at, n), static_cast<t_int32>(n));
      ASSERT_EQ(qnv5_write(b, other.data() + at, n), static_cast<t_int32>(n));
    }
    ASSERT_EQ(qnv5_close(a), 0);
    ASSERT_EQ(qnv5_close(b), 0);
  }

  static std::string ReadAt(t_int32 fd, t_uint32 offset, t_uint32 n) {
    std::string out(n, '\0');
    EXPECT_EQ(qnv5_lseek(fd, offset, SEEK_SET), static_cast<off_t>(offset));
    const t_int32 got = qnv5_read(fd, out.data(), n);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
  }

  static void ReadThrough(t_int32 fd) {
    std::vector<char> buf(65536);
    ASSERT_EQ(qnv5_lseek(fd, 0, SEEK_SET), 0);
    while (qnv5_read(fd, buf.data(), static_cast<t_uint32>(buf.size())) > 0) {
    }
  }

  alignas(4) t_uint8 table_[1024] = {};
  const t_kfat_fast_seek& Table() const { return *reinterpret_cast<const t_kfat_fast_seek*>(table_); }
  t_uint16 Entry16(t_uint32 i) const { return reinterpret_cast<const t_uint16*>(table_ + 24)[i]; }
};

// The example of a 2 MB file with the default interval: reading it through teaches the table
// the clusters at 512 KB, 1 MB and 1.5 MB; a seek to 1.7 MB starts its walk at the one of
// 1.5 MB; truncating to 1 MB forgets the two behind the new end.
TEST_F(ApiFastSeekTest, ReadingFillsTheTableAndASeekStartsAtTheNearestEntry) {
  const std::string data = Pattern(2u << 20, 3);
  MakeCard(32768, "-F 16 -s 4");
  Run([&] {
    Mount();
    WriteZigzag(u"/b/song.mp3", u"/b/other.bin", data, 2048);
    const t_int32 fd = qnv5_open(u"/b/song.mp3", O_RDWR);
    ASSERT_GE(fd, 0);
    t_fast_seek_config config = {reinterpret_cast<t_uint32*>(table_), 32, 0};
    ASSERT_EQ(qnv5_fast_seek(fd, QNV5_FAST_SEEK_SET, &config), 0);
    ASSERT_EQ(Table().dwEntryCount, 4u);

    ReadThrough(fd);
    EXPECT_EQ(Entry16(0), 0) << "the first cluster is no entry of a walk";
    for (t_uint32 i = 1; i <= 3; ++i) EXPECT_NE(Entry16(i), 0) << "entry " << i;
    EXPECT_EQ(Table().dwEntryBottom, 1u);
    EXPECT_EQ(Table().dwEntryTop, 3u);

    const t_uint32 target = 1700u << 10;
    ASSERT_EQ(qnv5_lseek(fd, target, SEEK_SET), static_cast<off_t>(target));
    const OFTE& o = stOpenFileTable[fd];
    EXPECT_EQ(o.dwCacheOffset, 3u << 19);
    EXPECT_EQ(o.dwCacheCluster, Entry16(3));
    std::string got(4000, '\0');
    ASSERT_EQ(qnv5_read(fd, got.data(), 4000), 4000);
    EXPECT_EQ(got, data.substr(target, 4000));

    ASSERT_EQ(qnv5_ftruncate(fd, 1u << 20), 0);
    EXPECT_EQ(Table().dwEntryTop, 1u);
    EXPECT_NE(Entry16(1), 0);
    EXPECT_EQ(Entry16(2), 0);
    EXPECT_EQ(Entry16(3), 0);
    EXPECT_EQ(qnv5_close(fd), 0);
  });
}

// Reads at scattered offsets after seeks give the same bytes as the file holds, with a table of
// many entries over a long chain, on FAT16 and on FAT32, and the same as a descriptor without a
// table reads.
TEST_F(ApiFastSeekTest, ReadsAfterSeeksAgreeWithPlainReads) {
  struct Case {
    const char* options;
    uint32_t sectors;
    t_uint32 cluster;
  };
  const Case kCases[] = {{"-F 16 -s 4", 32768, 2048}, {"-F 32 -s 1", 140000, 512}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    const std::string data = Pattern(300000, 5);
    MakeCard(c.sectors, c.options);
    Run([&] {
      Mount();
      WriteZigzag(u"/b/long.bin", u"/b/other.bin", data, c.cluster);
      const t_int32 fast = qnv5_open(u"/b/long.bin", O_RDONLY);
      const t_int32 plain = qnv5_open(u"/b/long.bin", O_RDONLY);
      ASSERT_GE(fast, 0);
      ASSERT_GE(plain, 0);
      t_fast_seek_config config = {reinterpret_cast<t_uint32*>(table_), sizeof table_, 4096};
      ASSERT_EQ(qnv5_fast_seek(fast, QNV5_FAST_SEEK_SET_INTERVAL, &config), 0);
      unsigned x = 17;
      for (int i = 0; i < 300; ++i) {
        x = x * 1103515245u + 12345u;
        const t_uint32 at = (x >> 8) % static_cast<t_uint32>(data.size());
        const t_uint32 n = 1 + (x >> 4) % 3000;
        const std::string want = data.substr(at, n);
        ASSERT_EQ(ReadAt(fast, at, n), want) << "at " << at;
        ASSERT_EQ(ReadAt(plain, at, n), want) << "at " << at;
      }
      EXPECT_GT(Table().dwEntryTop, 60u) << "the table learnt the file on the way";
      EXPECT_EQ(qnv5_close(fast), 0);
      EXPECT_EQ(qnv5_close(plain), 0);
    });
  }
}

// A shrink to exactly a multiple of the interval gives back the cluster that started there, so
// the table must not keep it. When the file grows again into other clusters, a seek into the
// regrown part reads the zeros the growth wrote, not what the old tail left behind.
TEST_F(ApiFastSeekTest, AShrinkToAnEntrysOffsetForgetsThatEntry) {
  MakeCard(32768, "-F 16 -s 4");
  Run([&] {
    Mount();
    const std::string data = Pattern(1u << 20, 7);
    WriteZigzag(u"/b/a.bin", u"/b/b.bin", data, 2048);
    const t_int32 fd = qnv5_open(u"/b/a.bin", O_RDWR);
    ASSERT_GE(fd, 0);
    t_fast_seek_config config = {reinterpret_cast<t_uint32*>(table_), 64, 262144};
    ASSERT_EQ(qnv5_fast_seek(fd, QNV5_FAST_SEEK_SET_INTERVAL, &config), 0);
    ReadThrough(fd);
    ASSERT_EQ(Table().dwEntryTop, 3u) << "the clusters at 256, 512 and 768 KB are known";

    ASSERT_EQ(qnv5_ftruncate(fd, 768u << 10), 0);
    EXPECT_EQ(Entry16(3), 0);
    EXPECT_EQ(Table().dwEntryTop, 2u);
    ASSERT_EQ(qnv5_ftruncate(fd, 1u << 20), 0);
    EXPECT_EQ(ReadAt(fd, 800u << 10, 1000), std::string(1000, '\0'));
    EXPECT_EQ(ReadAt(fd, 600u << 10, 1000), data.substr(600u << 10, 1000));
    EXPECT_EQ(qnv5_close(fd), 0);
  });
}

// Emptying an open file through another descriptor's O_TRUNC empties its table; a table lasts
// as long as its file is open and a second one is refused meanwhile.
TEST_F(ApiFastSeekTest, EmptyingTheFileEmptiesItsTable) {
  MakeCard(32768, "-F 16 -s 4");
  Run([&] {
    Mount();
    WriteZigzag(u"/b/a.bin", u"/b/b.bin", Pattern(600000, 9), 2048);
    const t_int32 fd = qnv5_open(u"/b/a.bin", O_RDONLY);
    ASSERT_GE(fd, 0);
    t_fast_seek_config config = {reinterpret_cast<t_uint32*>(table_), 64, 65536};
    ASSERT_EQ(qnv5_fast_seek(fd, QNV5_FAST_SEEK_SET_INTERVAL, &config), 0);
    const t_int32 again = qnv5_open(u"/b/a.bin", O_RDONLY);
    ASSERT_GE(again, 0);
    alignas(4) t_uint8 second[64];
    t_fast_seek_config other = {reinterpret_cast<t_uint32*>(second), sizeof second, 0};
    EXPECT_EQ(qnv5_fast_seek(again, QNV5_FAST_SEEK_SET, &other), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EACCESS) << "the table belongs to the file, not the descriptor";
    EXPECT_EQ(qnv5_close(again), 0);

    ReadThrough(fd);
    ASSERT_GE(Table().dwEntryTop, 8u);
    const t_int32 emptier = qnv5_open(u"/b/a.bin", O_WRONLY | O_TRUNC);
    ASSERT_GE(emptier, 0);
    EXPECT_GT(Table().dwEntryBottom, Table().dwEntryTop) << "no entry is known";
    for (t_uint32 i = 0; i < Table().dwEntryCount; ++i) EXPECT_EQ(Entry16(i), 0) << "entry " << i;
    EXPECT_EQ(qnv5_close(emptier), 0);
    EXPECT_EQ(qnv5_close(fd), 0);

    EXPECT_EQ(qnv5_fast_seek(fd, QNV5_FAST_SEEK_GET_INFO, &config), -1) << "a closed descriptor";
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBADF);
  });
}

}  // namespace
