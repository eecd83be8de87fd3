// The metadata log: the file a first mount makes, the records and their stamps, the scan that
// finds the newest record (across a stamp wrap and past torn records), the replay of an
// operation a power loss cut short, a replay that fails and is tried again, and the closing
// record of an operation that failed.
//
// A power loss is played by dropping the caches without writing them and forgetting the
// volume, as a reset would; the next mount then sees only what reached the medium.

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "fat_ops.h"

namespace {

using qnv5test::FatOps;
using qnv5test::Medium;

class Log : public qnv5test::FatOpsTest {
 protected:

  // The log file as mtools copies it out of the image.
  std::vector<t_kfat_log> records(const Medium& m) {
    const std::string bytes = qnv5test::run("mcopy -n -i " + m.mtools() + " ::qnv5_160.ess -");
    std::vector<t_kfat_log> out(bytes.size() / 512);
    std::memcpy(out.data(), bytes.data(), out.size() * 512);
    return out;
  }

  // The byte offset in the image of the log's record i.
  uint64_t record_at(t_uint32 i) {
    t_volume_table_entry& v = vol();
    t_uint32 cluster = 0;
    EXPECT_EQ(qnv5_fs_kfat_get_cluster(&v, &v.stLogFTE, i * 512, &cluster), 0);
    const t_kfat_boot_record& k = v.stBootRecord.u.kbr;
    return uint64_t{qnv5_fs_kfat_cluster_to_hw_sector(&k, cluster)} * 512 + ((i * 512) & k.dwClusterSizeMask);
  }
  void tear(const Medium& m, uint64_t at) {
    std::fstream img(m.image, std::ios::in | std::ios::out | std::ios::binary);
    img.seekp(static_cast<std::streamoff>(at + 508));
    const uint32_t garbage = 0xDEADBEEF;
    img.write(reinterpret_cast<const char*>(&garbage), 4);
  }

  // The record an unlink writes before it deletes anything, written by hand: the operation
  // itself is then cut short by the power loss.
  void log_unlink_of(FatOps& fs, const std::u16string& path) {
    FatOps::Entry f;
    ASSERT_EQ(fs.find(path, &f), 0);
    t_volume_table_entry& v = vol();
    std::memset(&v.stLog, 0, sizeof v.stLog);
    v.stLog.dwLogType = enuLOG_Unlink;
    t_unlink_log& u = v.stLog.u.stUnlink;
    u.dwParentFirstCluster = f->u.kfat.dwParentFirstCluster;
    u.dwParentCluster = f->u.kfat.dwParentClusterStart;
    u.dwParentClusterOffset = f->u.kfat.dwParentClusterStartOffset;
    u.dwEntryLength = f->u.kfat.dwParentClusterEndOffset - f->u.kfat.dwParentClusterStartOffset + 32;
    u.dwEntryCount = u.dwEntryLength / 32;
    u.dwNextFAT_ToFree = f->dwMe;
    u.stDE_Old = f->u.kfat.stDir;
    ASSERT_EQ(qnv5_fs_kfat_log_write(&v, &v.stLog), 0);
  }
  void write_none_records(int n) {
    for (int i = 0; i < n; ++i) {
      std::memset(&vol().stLog, 0, sizeof vol().stLog);
      vol().stLog.dwLogType = enuLOG_None;
      ASSERT_EQ(qnv5_fs_kfat_log_write(&vol(), &vol().stLog), 0);
    }
  }
};

TEST_F(Log, AFirstMountMakesTheLogFile) {
  Medium& m = medium(10000);
  mkfs(m, "-F 16 -s 1");
  RunFat([&] {
    attach(m);
    // Read-only: the log is neither looked for nor made.
    const int writes = m.device->writes();
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_RDONLY), 0);
    EXPECT_NE(vol().dwFlag & enuVOLUME_NO_LOG, 0u);
    ASSERT_EQ(unmount(), 0);
    EXPECT_EQ(m.device->writes(), writes);

    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    EXPECT_EQ(vol().dwFlag & enuVOLUME_NO_LOG, 0u);
    EXPECT_EQ(vol().dwLogCurrentSector, 0u);
    EXPECT_EQ(vol().dwLogCurrentTimestamp, 8u);
    const auto fresh = records(m);
    ASSERT_EQ(fresh.size(), 8u);
    for (t_uint32 i = 0; i < 8; ++i) {
      EXPECT_EQ(std::memcmp(&fresh[i].dwLogVer, "v150", 4), 0);
      EXPECT_EQ(fresh[i].dwLogType, enuLOG_None | i << 16);
      EXPECT_EQ(fresh[i].dwLogSig, 0x12345670 + i);
      EXPECT_EQ(fresh[i].dwLogSig2, fresh[i].dwLogSig + 1);
    }
    ASSERT_EQ(unmount(), 0);
    EXPECT_EQ(records(m)[0].dwLogType, enuLOG_OK | 8u << 16);
  });
  EXPECT_NE(qnv5test::run("mattrib -i " + m.mtools() + " ::qnv5_160.ess").find("  SH  "), std::string::npos);
  expect_fsck_clean(m);
}

// An OK record right after an OK record of the same volume is not written; after a record of
// another volume it is.
TEST_F(Log, OkRecordsFollowOnlyWhatNeedsThem) {
  Medium& a = medium(4000);
  mkfs(a, "-F 12 -s 1");
  RunFat([&] {
    attach(a);
    Medium& b = medium(4000, "", u"/dev/mmc");
    mkfs(b, "-F 12 -s 1");
    attach(b, u"/dev/mmc0");
    ASSERT_EQ(mount(a, 0), 0);
    ASSERT_EQ(mount(b, 1), 0);
    const t_uint32 a0 = vol(0).dwLogCurrentTimestamp, b0 = vol(1).dwLogCurrentTimestamp;
    ASSERT_EQ(qnv5_fs_kfat_log_ok(0), 0);
    ASSERT_EQ(qnv5_fs_kfat_log_ok(0), 0);
    EXPECT_EQ(vol(0).dwLogCurrentTimestamp, a0 + 1);
    ASSERT_EQ(qnv5_fs_kfat_log_ok(1), 0);
    EXPECT_EQ(vol(1).dwLogCurrentTimestamp, b0 + 1);
    ASSERT_EQ(qnv5_fs_kfat_log_ok(0), 0);
    EXPECT_EQ(vol(0).dwLogCurrentTimestamp, a0 + 2);
  });
}

// Cut short after its record, an unlink is completed by the next mount: the entries are
// deleted, the chain freed, and an OK record closes the log.
TEST_F(Log, AnUnlinkCutShortIsCompletedAtTheNextMount) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"doomed file.bin"), 0);
    ASSERT_EQ(fs.write(u"doomed file.bin", 0, std::string(3000, 'd')), 3000);
    const t_uint32 free_before = fs.free_clusters();
    log_unlink_of(fs, u"doomed file.bin");
    power_loss(m);

    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps after(vol());
    FatOps::Entry e;
    EXPECT_EQ(after.find(u"doomed file.bin", &e), QNV5_ENOENT);
    EXPECT_EQ(after.free_clusters(), free_before + 6);
    EXPECT_EQ(after.newest_log_type(), static_cast<t_uint32>(enuLOG_OK));
    power_loss(m);
  });
  expect_fsck_clean(m);
}

// Stamps run from 0 to 32599 and start again; the newest record is found across the wrap.
TEST_F(Log, TheNewestRecordIsFoundAcrossTheStampWrap) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"victim.txt"), 0);
    vol().dwLogCurrentSector = 0;
    vol().dwLogCurrentOffset = 0;
    vol().dwLogCurrentTimestamp = 32598;
    write_none_records(3);             // records 0 to 2: stamps 32598, 32599, 0
    log_unlink_of(fs, u"victim.txt");  // record 3: stamp 1
    power_loss(m);

    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps after(vol());
    FatOps::Entry e;
    EXPECT_EQ(after.find(u"victim.txt", &e), QNV5_ENOENT);
    EXPECT_EQ(vol().dwLogCurrentTimestamp, 3u);  // the replay's OK record took 2
  });
}

// A record left torn by an older power loss sits in the middle of the log; records written
// after it (with stamps going on from the one before it) must still lead the scan to the
// newest, which is replayed.
TEST_F(Log, AStaleTornRecordDoesNotHideTheNewestRecord) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"victim.txt"), 0);
    vol().dwLogCurrentSector = 0;
    vol().dwLogCurrentOffset = 0;
    vol().dwLogCurrentTimestamp = 8;
    write_none_records(3);                 // records 0 to 2: stamps 8 to 10
    vol().dwLogCurrentSector = 4;          // record 3 is the torn one, skipped when written
    vol().dwLogCurrentOffset = 4 * 512;
    write_none_records(3);                 // records 4 to 6: stamps 11 to 13
    log_unlink_of(fs, u"victim.txt");      // record 7: stamp 14, the newest
    tear(m, record_at(3));
    power_loss(m);

    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps after(vol());
    FatOps::Entry e;
    EXPECT_EQ(after.find(u"victim.txt", &e), QNV5_ENOENT);
    EXPECT_EQ(vol().dwLogCurrentSector, 1u);  // the replay's OK record went to record 0
    EXPECT_EQ(vol().dwLogCurrentTimestamp, 16u);
    power_loss(m);
  });
  expect_fsck_clean(m);
}

// A record torn by the power loss itself lies right behind the newest valid one: the torn
// record's change never began, the newest valid one is replayed, and writing goes on where the
// torn record was.
TEST_F(Log, ARecordTornByTheLossIsPassedOver) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"victim.txt"), 0);
    ASSERT_EQ(fs.create(u"survivor.txt"), 0);
    log_unlink_of(fs, u"victim.txt");
    const t_uint32 torn = vol().dwLogCurrentSector;
    log_unlink_of(fs, u"survivor.txt");
    tear(m, record_at(torn));
    power_loss(m);

    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps after(vol());
    FatOps::Entry e;
    EXPECT_EQ(after.find(u"victim.txt", &e), QNV5_ENOENT);
    EXPECT_EQ(after.find(u"survivor.txt", &e), 0);
    EXPECT_EQ(vol().dwLogCurrentSector, (torn + 1) % 8);  // the OK record took the torn place
    power_loss(m);
  });
  expect_fsck_clean(m);
}

// A replay that cannot write writes no OK record and does not fail the mount; the next mount
// tries the same record again.
TEST_F(Log, AReplayThatFailsIsTriedAgainByTheNextMount) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.create(u"victim.txt"), 0);
    log_unlink_of(fs, u"victim.txt");
    const t_kfat_boot_record& k = vol().stBootRecord.u.kbr;
    const t_uint32 root = qnv5_fs_kfat_hw_sector(&k, k.dwFirstRootSector);
    power_loss(m);

    m.device->fail_from(root, root + 1);
    m.device->fail_writes(true);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps failing(vol());
    FatOps::Entry e;
    EXPECT_EQ(failing.find(u"victim.txt", &e), 0);
    EXPECT_EQ(failing.newest_log_type(), static_cast<t_uint32>(enuLOG_Unlink));
    power_loss(m);

    m.device->fail_from(UINT32_MAX);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps after(vol());
    EXPECT_EQ(after.find(u"victim.txt", &e), QNV5_ENOENT);
    power_loss(m);
  });
  expect_fsck_clean(m);
}

// A rename that fails after its record undoes its changes and closes the record: the next
// mount must not complete a rename that reported failure.
TEST_F(Log, AFailedRenameIsClosedInTheLog) {
  Medium& m = formatted(10000, "-F 16 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    // The log file and fifteen files fill the root's first sector; the new name goes into the
    // second, whose writes fail.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(fs.create(u"FILE" + std::u16string(1, static_cast<char16_t>(u'A' + i))), 0);
    ASSERT_EQ(fs.write(u"FILEA", 0, "content"), 7);
    const t_kfat_boot_record& k = vol().stBootRecord.u.kbr;
    const t_uint32 root = qnv5_fs_kfat_hw_sector(&k, k.dwFirstRootSector);
    m.device->fail_from(root + 1, root + 2);
    m.device->fail_writes(true);
    EXPECT_LT(fs.rename(u"FILEA", u"RENAMED"), 0);
    FatOps::Entry e;
    EXPECT_EQ(fs.find(u"FILEA", &e), 0);
    EXPECT_EQ(fs.newest_log_type(), static_cast<t_uint32>(enuLOG_OK));
    power_loss(m);

    m.device->fail_from(UINT32_MAX);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps after(vol());
    EXPECT_EQ(after.find(u"RENAMED", &e), QNV5_ENOENT);
    std::string data;
    EXPECT_EQ(after.read(u"FILEA", &data), 7);
    ASSERT_EQ(unmount(), 0);
  });
  expect_fsck_clean(m);
}

// A compaction cut short gives the directory its old chain back and frees the new one.
TEST_F(Log, ACompactionCutShortIsUndone) {
  Medium& m = formatted(4000, "-F 12 -s 1");
  RunMounted(m, [&](FatOps& fs) {
    ASSERT_EQ(fs.mkdir(u"folder"), 0);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(fs.create(u"folder/F" + std::u16string(1, static_cast<char16_t>(u'A' + i))), 0);
    FatOps::Entry d;
    ASSERT_EQ(fs.find(u"folder", &d), 0);
    const auto old_chain = fs.chain(d->dwMe);
    ASSERT_EQ(old_chain.size(), 2u);
    const t_uint32 free_before = fs.free_clusters();
    // Part way: the old chain cut behind its first cluster, the packed copy allocated.
    t_uint32 copy = 0;
    ASSERT_EQ(qnv5_fs_kfat_allocate(&vol(), 0, 1, &copy, QNV5_TRUE, QNV5_FALSE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_fs_kfat_cache_link_cluster(&vol(), old_chain[0], vol().stBootRecord.u.kbr.dwEOC), 0);
    std::memset(&vol().stLog, 0, sizeof vol().stLog);
    vol().stLog.dwLogType = enuLOG_DirCompaction;
    t_compactdir_log& c = vol().stLog.u.stCompactDir;
    c.dwFirstOriginalCluster = old_chain[0];
    c.dwLastFullCluster = old_chain[0];
    c.dwFirstCompactCluster = old_chain[1];
    c.dwFirstNewCluster = copy;
    ASSERT_EQ(qnv5_fs_kfat_log_write(&vol(), &vol().stLog), 0);
    power_loss(m);

    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps after(vol());
    EXPECT_EQ(after.chain(old_chain[0]), old_chain);
    EXPECT_EQ(after.free_clusters(), free_before);
    FatOps::Entry e;
    EXPECT_EQ(after.find(u"folder/FT", &e), 0);
    ASSERT_EQ(unmount(), 0);
  });
  expect_fsck_clean(m);
}

}  // namespace
