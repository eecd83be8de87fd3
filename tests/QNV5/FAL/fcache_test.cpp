// The FAT cache: one dirty sector at a time, writes confined to the FAT area, eviction of the
// least recently used page, the two states, and a dirty sector the device refuses (kept, and
// the failure reported to the caller that needed the room).

#include <cstring>

#include <gtest/gtest.h>

#include "fat_fixture.h"

namespace {

using qnv5test::Medium;

constexpr uint32_t kReserved = 4;
constexpr uint32_t kLastFat = 99;  // FAT area: sectors 4 to 99

class FatCache : public qnv5test::FatTest {
 protected:
  void Run(std::function<void(Medium&, t_uint16)> body) {
    Medium& m = medium(2048);
    RunFat([&] {
      attach(m);
      t_volume_table_entry& v = stVolumeTable[0];
      v.stBootRecord.wDevId = static_cast<t_uint16>(m.ldev);
      v.stBootRecord.u.kbr.dwReservedSectors = kReserved;
      v.stBootRecord.u.kbr.dwLastFATSector = kLastFat;
      stLDev[m.ldev].wVolId = 0;
      body(m, static_cast<t_uint16>(m.ldev));
    });
  }
  static void poke(t_fcache_entry* e, uint8_t value) {
    e->pBuff[7] = value;
    ASSERT_EQ(qnv5_fcm_set_dirty(e), 0);
  }
  static uint8_t on_disk(const Medium& m, uint32_t sector) { return qnv5test::read_sectors(m.image, sector * 512, 1)[7]; }
};

TEST_F(FatCache, OneDirtySectorAtATime) {
  Run([&](Medium& m, t_uint16 dev) {
    const int writes = m.device->writes();
    poke(qnv5_fcm_get_sector(dev, 5), 1);
    poke(qnv5_fcm_get_sector(dev, 5), 2);
    EXPECT_EQ(m.device->writes(), writes);
    poke(qnv5_fcm_get_sector(dev, 6), 3);
    EXPECT_EQ(m.device->writes(), writes + 1);  // sector 5, once, with both changes
    EXPECT_EQ(on_disk(m, 5), 2);
    EXPECT_EQ(on_disk(m, 6), 0);
    ASSERT_EQ(qnv5_fcm_sync_dev(dev, enuFCACHE_SYNC), 0);
    EXPECT_EQ(m.device->writes(), writes + 2);
    EXPECT_EQ(on_disk(m, 6), 3);
    t_uint16 d;
    t_uint32 s;
    EXPECT_FALSE(qnv5_fcm_dirty_sector(&d, &s));
  });
}

TEST_F(FatCache, WritesOnlyTheFatArea) {
  Run([&](Medium& m, t_uint16 dev) {
    const int writes = m.device->writes();
    for (uint32_t sector : {kReserved - 1, kLastFat + 1}) {
      poke(qnv5_fcm_get_sector(dev, sector), 9);
      ASSERT_EQ(qnv5_fcm_sync_dev(dev, enuFCACHE_SYNC), 0);
      EXPECT_EQ(on_disk(m, sector), 0) << sector;
    }
    EXPECT_EQ(m.device->writes(), writes);
    poke(qnv5_fcm_get_sector(dev, kLastFat), 9);
    ASSERT_EQ(qnv5_fcm_sync_dev(dev, enuFCACHE_SYNC), 0);
    EXPECT_EQ(on_disk(m, kLastFat), 9);
  });
}

TEST_F(FatCache, TheLeastRecentlyUsedPageMakesRoomAndIsWrittenFirstWhenDirty) {
  Run([&](Medium& m, t_uint16 dev) {
    poke(qnv5_fcm_get_sector(dev, 10), 4);                     // becomes the tail
    for (uint32_t s = 11; s < 11 + 31; ++s) ASSERT_NE(qnv5_fcm_get_sector(dev, s), nullptr);
    const int writes = m.device->writes();
    const int reads = m.device->reads();
    ASSERT_NE(qnv5_fcm_get_sector(dev, 50), nullptr);          // the 33rd
    EXPECT_EQ(m.device->writes(), writes + 1);
    EXPECT_EQ(on_disk(m, 10), 4);
    ASSERT_NE(qnv5_fcm_get_sector(dev, 11), nullptr);          // still cached
    EXPECT_EQ(m.device->reads(), reads + 1);
    ASSERT_NE(qnv5_fcm_get_sector(dev, 10), nullptr);          // evicted: read again
    EXPECT_EQ(m.device->reads(), reads + 2);
  });
}

// The change held by the dirty page must not vanish because the device refused it once: the
// request that needed the room fails, and the change reaches the medium at the next sync.
TEST_F(FatCache, EvictingADirtyPageThatCannotBeWrittenFailsTheRequestAndKeepsTheChange) {
  Run([&](Medium& m, t_uint16 dev) {
    poke(qnv5_fcm_get_sector(dev, 10), 4);
    for (uint32_t s = 11; s < 11 + 31; ++s) ASSERT_NE(qnv5_fcm_get_sector(dev, s), nullptr);
    m.device->fail_from(10, 11);
    m.device->fail_writes(true);
    qnv5_set_errno(0);
    EXPECT_EQ(qnv5_fcm_get_sector(dev, 50), nullptr);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EIO);
    t_uint16 d;
    t_uint32 s;
    ASSERT_TRUE(qnv5_fcm_dirty_sector(&d, &s));
    EXPECT_EQ(s, 10u);
    EXPECT_EQ(qnv5_fcm_sync_dev(dev, enuFCACHE_SYNC), QNV5_EIO);

    m.device->fail_from(UINT32_MAX);
    ASSERT_EQ(qnv5_fcm_sync_dev(dev, enuFCACHE_SYNC), 0);
    EXPECT_EQ(on_disk(m, 10), 4);
    EXPECT_NE(qnv5_fcm_get_sector(dev, 50), nullptr);
  });
}

TEST_F(FatCache, StatesNestAndThroughWritesAtOnce) {
  Run([&](Medium& m, t_uint16 dev) {
    EXPECT_EQ(qnv5_fcm_get_state(), static_cast<t_uint32>(enuFCACHE_STATE_SYNC));
    poke(qnv5_fcm_get_sector(dev, 20), 1);
    const int writes = m.device->writes();
    const t_int32 outer = qnv5_fcm_set_state(enuFCACHE_STATE_THROUGH);  // writes the dirty page
    EXPECT_EQ(outer, enuFCACHE_STATE_SYNC);
    EXPECT_EQ(m.device->writes(), writes + 1);
    const t_int32 inner = qnv5_fcm_set_state(enuFCACHE_STATE_SYNC);
    EXPECT_EQ(inner, enuFCACHE_STATE_THROUGH);
    EXPECT_EQ(qnv5_fcm_set_state(static_cast<t_uint32>(inner)), enuFCACHE_STATE_SYNC);
    poke(qnv5_fcm_get_sector(dev, 21), 2);
    EXPECT_EQ(m.device->writes(), writes + 2);  // through: at once
    EXPECT_EQ(on_disk(m, 21), 2);
    qnv5_fcm_set_state(static_cast<t_uint32>(outer));
  });
}

TEST_F(FatCache, FreeSectorsAndFailedReads) {
  Run([&](Medium& m, t_uint16 dev) {
    EXPECT_EQ(qnv5_fcm_is_free_sector(&stVolumeTable[0], 30), 1);
    poke(qnv5_fcm_get_sector(dev, 31), 1);
    EXPECT_EQ(qnv5_fcm_is_free_sector(&stVolumeTable[0], 31), 0);
    m.device->fail_from(32, 33);
    EXPECT_EQ(qnv5_fcm_get_sector(dev, 32), nullptr);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EIO);
    EXPECT_EQ(qnv5_fcm_is_free_sector(&stVolumeTable[0], 32), QNV5_EIO);
    m.device->fail_from(UINT32_MAX);
    // Discarding writes the dirty page and forgets the device's pages.
    const int reads = m.device->reads();
    ASSERT_EQ(qnv5_fcm_sync_dev(dev, enuFCACHE_DISCARD), 0);
    EXPECT_EQ(on_disk(m, 31), 1);
    ASSERT_NE(qnv5_fcm_get_sector(dev, 30), nullptr);
    EXPECT_EQ(m.device->reads(), reads + 1);
  });
}

}  // namespace
