// The block cache: read-ahead of aligned groups, runs of misses around cached sectors, write-
// back kept per file, the FAT area it never writes, in-place editing, and what happens to
// dirty sectors the device refuses (they stay, and the caller hears of it).

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "fat_fixture.h"

namespace {

using qnv5test::Medium;

constexpr uint32_t kSectors = 4003;  // not a multiple of 8: the last group is short

class BlockCache : public qnv5test::FatTest {
 protected:
  // A medium whose every sector starts with its own number, and a volume on it whose FAT area
  // ends at sector 40.
  void Run(std::function<void(Medium&, t_uint16)> body) {
    Medium& m = medium(kSectors);
    RunFat([&] {
      attach(m);
      for (uint32_t s = 0; s < kSectors; ++s) {
        t_uint8 data[512] = {};
        std::memcpy(data, &s, 4);
        ASSERT_EQ(m.device->op().pfWriteSector(s, data, 1, m.device->op().pUser), 1);
      }
      t_volume_table_entry& v = stVolumeTable[0];
      v.stBootRecord.wDevId = static_cast<t_uint16>(m.ldev);
      v.stBootRecord.u.kbr.dwLastFATSector = 40;
      stLDev[m.ldev].wVolId = 0;
      body(m, static_cast<t_uint16>(m.ldev));
    });
  }
  static uint32_t number_in(const t_uint8* sector) {
    uint32_t n;
    std::memcpy(&n, sector, 4);
    return n;
  }
  static std::vector<t_uint8> marked(uint32_t value) {
    std::vector<t_uint8> s(512, 0);
    std::memcpy(s.data(), &value, 4);
    return s;
  }
};

TEST_F(BlockCache, ReadAheadTakesTheAlignedGroupOnlyForSmallAlignedReads) {
  struct Case {
    const char* name;
    uint32_t sector, count;
    std::pair<uint32_t, uint32_t> device_read;
  };
  const Case cases[] = {
      {"1 sector at 16", 16, 1, {16, 8}},
      {"4 sectors at 16", 16, 4, {16, 8}},
      {"5 sectors at 16", 16, 5, {16, 5}},
      {"1 sector at 17", 17, 1, {17, 1}},
      {"the short group at the end", 4000, 1, {4000, 3}},
  };
  Run([&](Medium& m, t_uint16 dev) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      qnv5_bcm_reset();
      ASSERT_EQ(qnv5_bcm_init(), 0);
      std::vector<t_uint8> buf(c.count * 512);
      const int reads = m.device->reads();
      ASSERT_EQ(qnv5_bcm_read_sector(dev, c.sector, c.count, buf.data(), 0), static_cast<t_int32>(c.count));
      EXPECT_EQ(m.device->reads(), reads + 1);
      EXPECT_EQ(m.device->last_read(), c.device_read);
      for (uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(number_in(&buf[i * 512]), c.sector + i);
    }
    // What the read-ahead brought in answers the next reads.
    qnv5_bcm_reset();
    ASSERT_EQ(qnv5_bcm_init(), 0);
    t_uint8 one[512];
    ASSERT_EQ(qnv5_bcm_read_sector(dev, 16, 1, one, 0), 1);
    const int reads = m.device->reads();
    ASSERT_EQ(qnv5_bcm_read_sector(dev, 17, 1, one, 0), 1);
    EXPECT_EQ(number_in(one), 17u);
    ASSERT_EQ(qnv5_bcm_read_sector(dev, 18, 6, std::vector<t_uint8>(6 * 512).data(), 0), 6);
    EXPECT_EQ(m.device->reads(), reads);
    // No read-ahead when the caller says so.
    ASSERT_EQ(qnv5_bcm_read_sector(dev, 64, 1, one, enuBCACHE_NOREADAHEAD), 1);
    EXPECT_EQ(m.device->last_read(), std::make_pair(64u, 1u));
  });
}

TEST_F(BlockCache, ReadsRefuseSectorsBeyondTheDevice) {
  Run([&](Medium&, t_uint16 dev) {
    t_uint8 buf[1024];
    EXPECT_EQ(qnv5_bcm_read_sector(dev, kSectors - 1, 2, buf, 0), QNV5_EINVALID);
    EXPECT_EQ(qnv5_bcm_read_sector(dev, kSectors, 1, buf, 0), QNV5_EINVALID);
    EXPECT_EQ(qnv5_bcm_read_sector(dev, kSectors - 1, 1, buf, 0), 1);
    EXPECT_EQ(qnv5_bcm_read_sector(dev, 5, 0, buf, 0), 0);
    EXPECT_EQ(qnv5_bcm_read_sector(7, 5, 1, buf, 0), QNV5_ENODEV);
    EXPECT_EQ(qnv5_bcm_write_sector(dev, kSectors, 1, buf, 0, nullptr), QNV5_EINVALID);
    EXPECT_EQ(qnv5_bcm_get_sector(dev, kSectors, enuBCACHE_READ), nullptr);
    EXPECT_EQ(qnv5_bcm_get_sector(QNV5_BCACHE_INVALID_DEVICE, 1, enuBCACHE_READ), nullptr);
  });
}

TEST_F(BlockCache, AMissRunAroundACachedSectorTakesTheCachedData) {
  Run([&](Medium& m, t_uint16 dev) {
    // Sector 105 is cached with data the device does not have yet.
    const auto newer = marked(0xAB);
    ASSERT_EQ(qnv5_bcm_write_sector(dev, 105, 1, newer.data(), enuBCACHE_BACK, nullptr), 1);
    std::vector<t_uint8> buf(10 * 512);
    const int reads = m.device->reads();
    ASSERT_EQ(qnv5_bcm_read_sector(dev, 100, 10, buf.data(), 0), 10);
    EXPECT_EQ(m.device->reads(), reads + 2);  // 100-104 and 106-109
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(number_in(&buf[i * 512]), i == 5 ? 0xABu : 100 + i);
  });
}

TEST_F(BlockCache, WriteBackStaysPerFileUntilItsSync) {
  Run([&](Medium& m, t_uint16 dev) {
    t_file_table_entry file = {};
    file.wVolId = 0;
    t_list_init(&file.stListBCE);
    const auto data = marked(0x5151);
    const int writes = m.device->writes();
    ASSERT_EQ(qnv5_bcm_write_sector(dev, 200, 1, data.data(), enuBCACHE_BACK | enuBCACHE_NOWRITE, &file), 1);
    t_uint8 back[512];
    ASSERT_EQ(qnv5_bcm_read_sector(dev, 200, 1, back, 0), 1);
    EXPECT_EQ(number_in(back), 0x5151u);
    EXPECT_EQ(m.device->writes(), writes);
    EXPECT_EQ(t_list_count(&file.stListBCE), 1);

    ASSERT_EQ(qnv5_bcm_sync_file(&file, 0), 0);
    EXPECT_EQ(m.device->writes(), writes + 1);
    EXPECT_TRUE(t_list_empty(&file.stListBCE));
    ASSERT_EQ(qnv5_bcm_sync_file(&file, 0), 0);
    EXPECT_EQ(m.device->writes(), writes + 1);  // once
    EXPECT_EQ(number_in(qnv5test::read_sectors(m.image, 200 * 512, 1).data()), 0x5151u);

    // Closing only forgets the file's list; the sector stays dirty for the device's sync.
    ASSERT_EQ(qnv5_bcm_write_sector(dev, 201, 1, data.data(), enuBCACHE_BACK, &file), 1);
    ASSERT_EQ(qnv5_bcm_sync_file(&file, enuBCACHE_RESET_FILE_INFO), 0);
    EXPECT_EQ(qnv5_bcm_dirty_count(), 1u);
    ASSERT_EQ(qnv5_bcm_sync_dev(dev, 0), 0);
    EXPECT_EQ(qnv5_bcm_dirty_count(), 0u);
    EXPECT_EQ(number_in(qnv5test::read_sectors(m.image, 201 * 512, 1).data()), 0x5151u);
  });
}

TEST_F(BlockCache, NeverWritesTheFatArea) {
  Run([&](Medium& m, t_uint16 dev) {
    std::vector<t_uint8> data(1024, 0);
    data[0] = 0xA7;
    ASSERT_EQ(qnv5_bcm_write_sector(dev, 40, 2, data.data(), enuBCACHE_BACK, nullptr), 2);
    const int writes = m.device->writes();
    ASSERT_EQ(qnv5_bcm_sync_dev(dev, 0), 0);
    EXPECT_EQ(m.device->writes(), writes + 1);  // sector 41 only
    EXPECT_EQ(m.device->last_write(), std::make_pair(41u, 1u));
    EXPECT_EQ(number_in(qnv5test::read_sectors(m.image, 40 * 512, 1).data()), 40u);
    EXPECT_EQ(qnv5_bcm_dirty_count(), 0u);
  });
}

TEST_F(BlockCache, InPlaceEditing) {
  Run([&](Medium& m, t_uint16 dev) {
    const int reads = m.device->reads();
    t_bcache_entry* e = qnv5_bcm_get_sector(dev, 300, 0);  // to be overwritten whole: not read
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(m.device->reads(), reads);
    std::memset(e->pBuff, 0x77, 512);
    qnv5_bcm_set_dirty(e, nullptr);
    EXPECT_EQ(qnv5_bcm_put_sector(e, enuBCACHE_NOWRITE, nullptr), 0);
    EXPECT_EQ(qnv5_bcm_dirty_count(), 1u);
    const int writes = m.device->writes();
    EXPECT_EQ(qnv5_bcm_put_sector(e, 0, nullptr), 0);
    EXPECT_EQ(m.device->writes(), writes + 1);
    EXPECT_EQ(qnv5_bcm_dirty_count(), 0u);
    EXPECT_EQ(qnv5test::read_sectors(m.image, 300 * 512, 1)[9], 0x77);

    e = qnv5_bcm_get_sector(dev, 301, enuBCACHE_READ);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(number_in(e->pBuff), 301u);
    // A failed load leaves nothing behind that could answer for the sector.
    m.device->fail_from(302, 303);
    EXPECT_EQ(qnv5_bcm_get_sector(dev, 302, enuBCACHE_READ), nullptr);
    m.device->fail_from(UINT32_MAX);
    e = qnv5_bcm_get_sector(dev, 302, enuBCACHE_READ);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(number_in(e->pBuff), 302u);
  });
}

TEST_F(BlockCache, WriteThroughRefreshesCopiesAndAFailureDropsThem) {
  Run([&](Medium& m, t_uint16 dev) {
    t_uint8 buf[512];
    ASSERT_EQ(qnv5_bcm_read_sector(dev, 400, 1, buf, 0), 1);  // cached
    const auto data = marked(0x400400);
    ASSERT_EQ(qnv5_bcm_write_sector(dev, 400, 1, data.data(), 0, nullptr), 1);
    int reads = m.device->reads();
    ASSERT_EQ(qnv5_bcm_read_sector(dev, 400, 1, buf, 0), 1);
    EXPECT_EQ(number_in(buf), 0x400400u);
    EXPECT_EQ(m.device->reads(), reads);

    m.device->fail_from(400, 401);
    m.device->fail_writes(true);
    const auto other = marked(0x999);
    EXPECT_EQ(qnv5_bcm_write_sector(dev, 400, 1, other.data(), 0, nullptr), QNV5_EIO);
    reads = m.device->reads();
    ASSERT_EQ(qnv5_bcm_read_sector(dev, 400, 1, buf, enuBCACHE_NOREADAHEAD), 1);
    EXPECT_EQ(m.device->reads(), reads + 1);  // the copy was dropped: asked again
    EXPECT_EQ(number_in(buf), 0x400400u);
  });
}

// A dirty page that the device refuses to take is kept, and the request that needed its room
// fails with the device's error instead of losing the data without a word.
TEST_F(BlockCache, ADirtyPageThatCannotBeWrittenIsKeptAndTheErrorReported) {
  Run([&](Medium& m, t_uint16 dev) {
    for (uint32_t i = 0; i < 128; ++i) {
      const auto data = marked(0xD000 + i);
      ASSERT_EQ(qnv5_bcm_write_sector(dev, 1000 + i, 1, data.data(), enuBCACHE_BACK, nullptr), 1);
    }
    EXPECT_EQ(qnv5_bcm_dirty_count(), 128u);
    m.device->fail_from(1000, 1128);
    m.device->fail_writes(true);
    t_uint8 buf[512];
    // A read still delivers (the sector is only not kept); an edit has no page to work in.
    EXPECT_EQ(qnv5_bcm_read_sector(dev, 2000, 1, buf, enuBCACHE_NOREADAHEAD), 1);
    EXPECT_EQ(number_in(buf), 2000u);
    EXPECT_EQ(qnv5_bcm_get_sector(dev, 2001, enuBCACHE_READ), nullptr);
    const auto more = marked(0xE000);
    EXPECT_EQ(qnv5_bcm_write_sector(dev, 2002, 1, more.data(), enuBCACHE_BACK, nullptr), QNV5_EIO);
    EXPECT_EQ(qnv5_bcm_dirty_count(), 128u);
    EXPECT_EQ(qnv5_bcm_sync_dev(dev, 0), QNV5_EIO);
    EXPECT_EQ(qnv5_bcm_dirty_count(), 128u);

    m.device->fail_from(UINT32_MAX);  // the card takes writes again
    ASSERT_EQ(qnv5_bcm_sync_dev(dev, 0), 0);
    for (uint32_t i = 0; i < 128; ++i) {
      EXPECT_EQ(number_in(qnv5test::read_sectors(m.image, (1000 + i) * 512, 1).data()), 0xD000 + i);
    }
    ASSERT_EQ(qnv5_bcm_read_sector(dev, 2000, 1, buf, 0), 1);
  });
}

TEST_F(BlockCache, AFileSyncKeepsWhatItCannotWrite) {
  Run([&](Medium& m, t_uint16 dev) {
    t_file_table_entry file = {};
    t_list_init(&file.stListBCE);
    const auto data = marked(0x3030);
    ASSERT_EQ(qnv5_bcm_write_sector(dev, 500, 1, data.data(), enuBCACHE_BACK, &file), 1);
    m.device->fail_from(500, 501);
    m.device->fail_writes(true);
    EXPECT_EQ(qnv5_bcm_sync_file(&file, 0), QNV5_EIO);
    EXPECT_EQ(t_list_count(&file.stListBCE), 1);
    m.device->fail_from(UINT32_MAX);
    EXPECT_EQ(qnv5_bcm_sync_file(&file, 0), 0);
    EXPECT_EQ(number_in(qnv5test::read_sectors(m.image, 500 * 512, 1).data()), 0x3030u);
  });
}

TEST_F(BlockCache, FlushDropsTheDevicesPagesAndNoWriteDropsWithoutWriting) {
  Run([&](Medium& m, t_uint16 dev) {
    const auto data = marked(0x6060);
    ASSERT_EQ(qnv5_bcm_write_sector(dev, 600, 1, data.data(), enuBCACHE_BACK, nullptr), 1);
    ASSERT_EQ(qnv5_bcm_write_sector(dev, 601, 1, data.data(), enuBCACHE_BACK, nullptr), 1);
    ASSERT_EQ(qnv5_bcm_sync_dev(dev, enuBCACHE_FLUSH | enuBCACHE_NOWRITE), 0);
    EXPECT_EQ(qnv5_bcm_valid_count(), 0u);
    EXPECT_EQ(number_in(qnv5test::read_sectors(m.image, 600 * 512, 1).data()), 600u);

    ASSERT_EQ(qnv5_bcm_write_sector(dev, 602, 1, data.data(), enuBCACHE_BACK, nullptr), 1);
    ASSERT_EQ(qnv5_bcm_sync_dev(dev, enuBCACHE_FLUSH), 0);
    EXPECT_EQ(qnv5_bcm_valid_count(), 0u);
    EXPECT_EQ(number_in(qnv5test::read_sectors(m.image, 602 * 512, 1).data()), 0x6060u);
  });
}

}  // namespace
