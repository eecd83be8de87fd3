// The fast-seek table's arithmetic and its calls, on volume records of the geometry each case
// needs: the interval a request gets, the entries a buffer holds, the buffer size a file needs,
// the report of an attached table, a buffer that does not start on a word, the refusals; and
// how the table learns clusters, answers lookups and forgets what a shrink took away.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/FAL/qnv5_fm.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/KFAT/qnv5_kfat.h"

namespace {

struct Geometry {
  t_kfat_type type;
  t_uint32 cluster_bytes;
  t_uint32 sectors_per_cluster_bits;
};

class FastSeekTable : public ::testing::Test {
 protected:
  void SetUp() override { qnv5_init_constants(); }
  void TearDown() override { qnv5_vm_free_volume_entry(&stVolumeTable[0]); }

  // Volume 0 with that geometry, and a file of `size` bytes on it.
  t_file_table_entry& File(const Geometry& g, t_uint32 size) {
    t_kfat_boot_record& k = stVolumeTable[0].stBootRecord.u.kbr;
    k.enuFAT_Type = g.type;
    k.dwClusterSizeByte = g.cluster_bytes;
    k.dwClusterSizeByteBits = qnv5_log2(g.cluster_bytes);
    k.dwClusterSizeMask = g.cluster_bytes - 1;
    k.dwClusterSizeBits = g.sectors_per_cluster_bits;
    file_ = t_file_table_entry{};
    file_.wVolId = 0;
    file_.dwSize = size;
    file_.dwMe = 2;
    return file_;
  }

  t_file_table_entry file_{};
  alignas(4) t_uint8 buffer_[2048] = {};
};

constexpr Geometry kFat32Of32K = {enuKFAT32, 32768, 6};
constexpr Geometry kFat16Of4K = {enuKFAT16, 4096, 3};
constexpr Geometry kFat12Of512 = {enuKFAT12, 512, 0};

TEST_F(FastSeekTable, AttachingGivesTheIntervalAndTheEntriesTheBufferHolds) {
  struct Case {
    const char* name;
    Geometry geometry;
    t_uint32 file_size;
    t_uint32 flags;
    t_uint32 interval;  // asked for
    t_uint32 buffer;
    t_uint32 want_interval;
    t_uint32 want_entries;
  };
  const Case kCases[] = {
      {"the default on FAT32: 250 entries of 512 KB cover 125 MB", kFat32Of32K, 0, QNV5_FAST_SEEK_SET, 0, 1024,
       0x80000, 250},
      {"the default ignores an interval given", kFat16Of4K, 0, QNV5_FAST_SEEK_SET, 4096, 1024, 0x80000, 500},
      {"300000 is raised to the next power of two", kFat32Of32K, 0, QNV5_FAST_SEEK_SET_INTERVAL, 300000, 64,
       524288, 10},
      {"1000 becomes a whole cluster", kFat16Of4K, 0, QNV5_FAST_SEEK_SET_INTERVAL, 1000, 64, 4096, 20},
      {"past 2^31 stays at 2^31", kFat16Of4K, 0, QNV5_FAST_SEEK_SET_INTERVAL, 0x90000000u, 64, 0x80000000u, 20},
      {"none given: the buffer's ten entries spread over 10 MB", kFat16Of4K, 10u << 20,
       QNV5_FAST_SEEK_SET_INTERVAL, 0, 24 + 2 * 10, 1u << 20, 10},
      {"none given on an empty file: one cluster", kFat12Of512, 0, QNV5_FAST_SEEK_SET_INTERVAL, 0, 28, 512, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    t_file_table_entry& f = File(c.geometry, c.file_size);
    t_fast_seek_config config = {reinterpret_cast<t_uint32*>(buffer_), c.buffer, c.interval};
    ASSERT_EQ(qnv5_fs_kfat_fast_seek(&f, c.flags, &config), QNV5_OK);
    t_fast_seek_config info = {};
    ASSERT_EQ(qnv5_fs_kfat_fast_seek(&f, QNV5_FAST_SEEK_GET_INFO, &info), QNV5_OK);
    EXPECT_EQ(info.dwInterval, c.want_interval);
    const t_uint32 width = c.geometry.type == enuKFAT32 ? 4 : 2;
    EXPECT_EQ(info.dwBufSize, 24 + c.want_entries * width);
    EXPECT_EQ(info.pBuff, reinterpret_cast<t_uint32*>(buffer_));
    const auto* t = reinterpret_cast<const t_kfat_fast_seek*>(buffer_);
    EXPECT_EQ(t->dwEntryCount, c.want_entries);
    EXPECT_EQ(1u << t->wIntervalBits, c.want_interval);
    EXPECT_EQ(f.u.kfat.pFastSeek, buffer_);
  }
}

TEST_F(FastSeekTable, MemorySizeIsTheHeaderAndOneEntryPerIntervalOfTheFile) {
  struct Case {
    const char* name;
    Geometry geometry;
    t_uint32 file_size;
    t_uint32 flags;
    t_uint32 interval;
    t_uint32 want;
  };
  const Case kCases[] = {
      {"1.5 MB on FAT16: 24 + 3 x 2, raised to a word", kFat16Of4K, 3u << 19, 0, 0, 32},
      {"1.5 MB on FAT32: 24 + 3 x 4", kFat32Of32K, 3u << 19, 0, 0, 36},
      {"a file shorter than the interval still needs one entry", kFat16Of4K, 100, 0, 0, 28},
      {"a chosen interval of 64 KB over 1 MB on FAT12", kFat12Of512, 1u << 20, QNV5_FAST_SEEK_SET_INTERVAL, 65536,
       24 + 16 * 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    t_file_table_entry& f = File(c.geometry, c.file_size);
    t_fast_seek_config config = {reinterpret_cast<t_uint32*>(buffer_), 64, c.interval};
    ASSERT_EQ(qnv5_fs_kfat_fast_seek(&f, QNV5_FAST_SEEK_GET_MEM_SIZE | c.flags, &config), QNV5_OK);
    EXPECT_EQ(config.dwBufSize, c.want);
    EXPECT_EQ(f.u.kfat.pFastSeek, nullptr) << "asking for the size attaches nothing";
  }
}

TEST_F(FastSeekTable, ABufferOffTheWordBoundaryMovesTheHeaderButReportsTheCallersAddress) {
  t_file_table_entry& f = File(kFat16Of4K, 1u << 20);
  t_uint8* odd = buffer_ + 1;  // remainder 1: the header starts 3 bytes further on
  t_fast_seek_config config = {reinterpret_cast<t_uint32*>(odd), 100, 0};
  ASSERT_EQ(qnv5_fs_kfat_fast_seek(&f, QNV5_FAST_SEEK_SET, &config), QNV5_OK);
  EXPECT_EQ(f.u.kfat.pFastSeek, buffer_ + 4);
  const auto* t = reinterpret_cast<const t_kfat_fast_seek*>(buffer_ + 4);
  EXPECT_EQ(t->bUsrBuffOffset, -3);
  EXPECT_EQ(t->dwEntryCount, (97u - 24) / 2);
  t_fast_seek_config info = {};
  ASSERT_EQ(qnv5_fs_kfat_fast_seek(&f, QNV5_FAST_SEEK_GET_INFO, &info), QNV5_OK);
  EXPECT_EQ(info.pBuff, reinterpret_cast<t_uint32*>(odd));
  EXPECT_EQ(info.dwBufSize, 24 + t->dwEntryCount * 2);

  // 28 bytes that lose 3 to the boundary hold no entry.
  t_file_table_entry& g = File(kFat16Of4K, 1u << 20);
  t_fast_seek_config small = {reinterpret_cast<t_uint32*>(odd), 28, 0};
  EXPECT_EQ(qnv5_fs_kfat_fast_seek(&g, QNV5_FAST_SEEK_SET, &small), QNV5_EINVALID);
  EXPECT_EQ(g.u.kfat.pFastSeek, nullptr);
}

TEST_F(FastSeekTable, RequestsThatCannotBeServedAreRefused) {
  struct Case {
    const char* name;
    t_uint32 flags;
    bool config;
    t_uint32 buffer;
    bool attached;  // a table is attached first
    t_int32 want;
  };
  const Case kCases[] = {
      {"attaching without a configuration", QNV5_FAST_SEEK_SET, false, 0, false, QNV5_EINVALID},
      {"attaching a buffer of 27 bytes", QNV5_FAST_SEEK_SET, true, 27, false, QNV5_EINVALID},
      {"attaching a second table", QNV5_FAST_SEEK_SET, true, 64, true, QNV5_EACCESS},
      {"a second table, even only sized", QNV5_FAST_SEEK_SET_INTERVAL | QNV5_FAST_SEEK_GET_MEM_SIZE, true, 64, true,
       QNV5_EACCESS},
      {"sizing without a configuration", QNV5_FAST_SEEK_GET_MEM_SIZE, false, 0, false, QNV5_EINVALID},
      {"sizing and releasing at once", QNV5_FAST_SEEK_GET_MEM_SIZE | QNV5_FAST_SEEK_RELEASE, true, 64, false,
       QNV5_EINVAL},
      {"sizing and reporting at once", QNV5_FAST_SEEK_GET_MEM_SIZE | QNV5_FAST_SEEK_GET_INFO, true, 64, false,
       QNV5_EINVAL},
      {"reporting and releasing at once", QNV5_FAST_SEEK_GET_INFO | QNV5_FAST_SEEK_RELEASE, true, 64, true,
       QNV5_EINVAL},
      {"reporting without a configuration", QNV5_FAST_SEEK_GET_INFO, false, 0, true, QNV5_EINVAL},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    t_file_table_entry& f = File(kFat16Of4K, 1u << 20);
    if (c.attached) {
      t_fast_seek_config first = {reinterpret_cast<t_uint32*>(buffer_), 64, 0};
      ASSERT_EQ(qnv5_fs_kfat_fast_seek(&f, QNV5_FAST_SEEK_SET, &first), QNV5_OK);
    }
    alignas(4) t_uint8 other[64];
    t_fast_seek_config config = {reinterpret_cast<t_uint32*>(other), c.buffer, 0};
    EXPECT_EQ(qnv5_fs_kfat_fast_seek(&f, c.flags, c.config ? &config : nullptr), c.want);
    EXPECT_EQ(f.u.kfat.pFastSeek, c.attached ? static_cast<void*>(buffer_) : nullptr);
  }
}

TEST_F(FastSeekTable, ReleasingDetachesAndTheReportIsEmptyAgain) {
  t_file_table_entry& f = File(kFat32Of32K, 1u << 20);
  t_fast_seek_config config = {reinterpret_cast<t_uint32*>(buffer_), 64, 0};
  ASSERT_EQ(qnv5_fs_kfat_fast_seek(&f, QNV5_FAST_SEEK_SET, &config), QNV5_OK);
  ASSERT_EQ(qnv5_fs_kfat_fast_seek(&f, QNV5_FAST_SEEK_RELEASE, nullptr), QNV5_OK);
  EXPECT_EQ(f.u.kfat.pFastSeek, nullptr);
  t_fast_seek_config info = {reinterpret_cast<t_uint32*>(buffer_), 99, 99};
  ASSERT_EQ(qnv5_fs_kfat_fast_seek(&f, QNV5_FAST_SEEK_GET_INFO, &info), QNV5_OK);
  EXPECT_EQ(info.pBuff, nullptr);
  EXPECT_EQ(info.dwBufSize, 0u);
  EXPECT_EQ(info.dwInterval, 0u);
  EXPECT_EQ(qnv5_fs_kfat_fast_seek(&f, QNV5_FAST_SEEK_SET, &config), QNV5_OK) << "a new table may come";
}

// Entries are learnt from the clusters walks reach at multiples of the interval, looked up as
// the nearest one at or before an offset, and forgotten from an offset on.
TEST_F(FastSeekTable, LearnsLooksUpAndForgets) {
  t_file_table_entry& f = File(kFat16Of4K, 4u << 20);
  t_volume_table_entry* v = &stVolumeTable[0];
  t_fast_seek_config config = {reinterpret_cast<t_uint32*>(buffer_), 64, 1u << 20};  // 20 entries of 1 MB
  ASSERT_EQ(qnv5_fs_kfat_fast_seek(&f, QNV5_FAST_SEEK_SET_INTERVAL, &config), QNV5_OK);
  const auto* t = reinterpret_cast<const t_kfat_fast_seek*>(buffer_);
  const auto nearest = [&](t_uint32 offset) {
    t_uint32 cluster = 0, at = 0;
    qnv5_fs_kfat_fast_seek_get_cache(v, &f, offset, &cluster, &at);
    return std::pair{cluster, at};
  };
  EXPECT_EQ(nearest(3u << 20), std::pair(2u, 0u)) << "knowing nothing, the walk starts at the first cluster";

  qnv5_fs_kfat_fast_seek_update(v, &f, 700, (1u << 20) + 100);  // inside the cluster at 1 MB
  qnv5_fs_kfat_fast_seek_update(v, &f, 900, (3u << 20));
  qnv5_fs_kfat_fast_seek_update(v, &f, 555, (2u << 20) + 4096);  // not at a multiple: ignored
  qnv5_fs_kfat_fast_seek_update(v, &f, 999, 30u << 20);          // beyond the table: ignored
  EXPECT_EQ(t->dwEntryBottom, 1u);
  EXPECT_EQ(t->dwEntryTop, 3u);
  EXPECT_EQ(nearest((2u << 20) + 5), std::pair(700u, 1u << 20)) << "the unknown entry 2 is passed over";
  EXPECT_EQ(nearest(10u << 20), std::pair(900u, 3u << 20)) << "beyond the top, the top";
  EXPECT_EQ(nearest(1000), std::pair(2u, 0u)) << "below the bottom, the first cluster";

  // A shrink to 3 MB: the cluster that started at 3 MB is gone, the one at 1 MB stays.
  ASSERT_EQ(_kfat_fast_seek_reset_cache(v, &f, 3u << 20), QNV5_OK);
  EXPECT_EQ(t->dwEntryTop, 2u);
  EXPECT_EQ(nearest(10u << 20), std::pair(700u, 1u << 20));
  // Forgetting from before the bottom leaves nothing.
  ASSERT_EQ(_kfat_fast_seek_reset_cache(v, &f, 100), QNV5_OK);
  EXPECT_GT(t->dwEntryBottom, t->dwEntryTop);
  EXPECT_EQ(nearest(10u << 20), std::pair(2u, 0u));
}

}  // namespace
