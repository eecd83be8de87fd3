// The partition manager against sfdisk: queries report the tables sfdisk wrote, and tables
// the manager writes read back identically with sfdisk --dump.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/FAL/qnv5_partition.h"
#include "fs_fixture.h"
#include "image_device.h"
#include "sfdisk.h"

namespace {

using qnv5test::ImageDevice;
using qnv5test::SfdiskEntry;

constexpr uint32_t kSectors = 64 * 2048;  // 64 MB

t_pinfo entry(t_int32 number, uint32_t first, uint32_t last, t_uint8 type = 4) {
  t_pinfo p = {};
  p.dwPN = number;
  p.bPartitionType = type;
  p.dwStartSector = first;
  p.dwEndSector = last;
  p.dwNumSectors = last - first + 1;
  return p;
}

class Partitions : public qnv5test::FsBaseTest {
 protected:
  // Registers a 64 MB medium; `script` (sfdisk lines) partitions it first when given.
  void medium(const std::string& script, const char16_t* name = u"/dev/sd", uint32_t start = 0,
              const std::string& file = "medium.img") {
    image_ = tmp_ / file;
    qnv5test::make_image(image_, uint64_t{kSectors} * 512);
    if (!script.empty()) qnv5test::sfdisk_write(image_, script);
    device_ = std::make_unique<ImageDevice>(image_, name, kSectors, start);
    ASSERT_GE(qnv5_pdm_register(&device_->op(), QNV5_TRUE, QNV5_TRUE), 0);
  }

  std::vector<t_pinfo> all(const char16_t* name = u"/dev/sd", t_int32 room = 20, t_int32* count = nullptr) {
    std::vector<t_pinfo> out(room);
    t_int32 n = room;
    EXPECT_EQ(qnv5_pm_get_pinfo(name, out.data(), &n, QNV5_PINFO_GET_ALL | QNV5_PINFO_LOCK), 0);
    if (count) *count = n;
    out.resize(n);
    return out;
  }

  std::vector<uint8_t> sector(uint32_t number) {
    std::vector<uint8_t> data(512);
    std::ifstream(image_, std::ios::binary).seekg(uint64_t{number} * 512).read(reinterpret_cast<char*>(data.data()), 512);
    return data;
  }

  static bool all_zero(const std::vector<uint8_t>& data) {
    for (uint8_t b : data) {
      if (b != 0) return false;
    }
    return true;
  }

  qnv5test::TempDir tmp_;
  std::string image_;
  std::unique_ptr<ImageDevice> device_;
};

TEST_F(Partitions, QueriesReportWhatSfdiskWrote) {
  RunWithDevices([&] {
    medium(",8MiB,c,*\n,40MiB,5\n,4MiB,83\n,4MiB,83\n,4MiB,83\n,,c\n");
    const std::vector<SfdiskEntry> dump = qnv5test::sfdisk_dump(image_);
    // In list order: slot 1, the logical partitions in place of slot 2, slots 3 and 4.
    const std::vector<SfdiskEntry> want = {dump[0], dump[4], dump[5], dump[2], dump[3]};
    t_int32 count = 0;
    const std::vector<t_pinfo> got = all(u"/dev/sd", 20, &count);
    ASSERT_EQ(count, 5);
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].dwPN, static_cast<t_int32>(i));
      EXPECT_EQ(got[i].dwStartSector, want[i].start);
      EXPECT_EQ(got[i].dwNumSectors, want[i].size);
      EXPECT_EQ(got[i].dwEndSector, want[i].start + want[i].size - 1);
      EXPECT_EQ(got[i].bPartitionType, want[i].type);
      EXPECT_EQ(got[i].bBootDescriptor, want[i].bootable ? 0x80 : 0);
    }
    t_int32 n = 0;
    ASSERT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", nullptr, &n, QNV5_PINFO_GET_COUNT), 0);
    EXPECT_EQ(n, 5);

    // One partition by the name of its logical device.
    t_pinfo one = {};
    ASSERT_EQ(qnv5_pm_get_pinfo(u"/dev/sd2", &one, &n, QNV5_PINFO_GET_ONE | QNV5_PINFO_GET_LDEV | QNV5_PINFO_LOCK), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(one.dwPN, 2);
    EXPECT_EQ(one.dwStartSector, want[2].start);
    n = 7;  // a number past the partitions: zeros
    ASSERT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", &one, &n, QNV5_PINFO_GET_ONE), 0);
    EXPECT_EQ(one.dwPN, 7);
    EXPECT_EQ(one.dwNumSectors, 0u);
  });
}

TEST_F(Partitions, RoomForMoreThanThereAreIsZeroed) {
  RunWithDevices([&] {
    medium(",10MiB,c\n,10MiB,c\n,10MiB,c\n");
    std::vector<t_pinfo> records(8);
    std::memset(records.data(), 0xEE, records.size() * sizeof(t_pinfo));
    t_int32 n = 8;
    ASSERT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", records.data(), &n, QNV5_PINFO_GET_ALL), 0);
    EXPECT_EQ(n, 3);
    for (int i = 3; i < 8; ++i) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(&records[i]);
      EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(t_pinfo), [](uint8_t b) { return b == 0; })) << i;
    }
    n = 2;
    ASSERT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", records.data(), &n, QNV5_PINFO_GET_ALL), 0);
    EXPECT_EQ(n, 2);
  });
}

TEST_F(Partitions, AMediumWithoutTableIsOnePartition) {
  RunWithDevices([&] {
    struct Case { const char* name; const char16_t* device; const char* file; bool signature; };
    const Case cases[] = {{"all zeros", u"/dev/mmc", "blank.img", false},
                          {"signature, four empty entries", u"/dev/nand", "signed.img", true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      medium("", c.device, 1, c.file);
      if (c.signature) {
        uint8_t s[512] = {};
        s[510] = 0x55;
        s[511] = 0xAA;
        ASSERT_EQ(device_->op().pfWriteSector(0, s, 1, device_->op().pUser), 1);
      }
      t_int32 count = 0;
      const std::vector<t_pinfo> got = all(c.device, 20, &count);
      ASSERT_EQ(count, 1);
      EXPECT_EQ(got[0].dwStartSector, 1u);
      EXPECT_EQ(got[0].dwEndSector, kSectors - 1);
      EXPECT_EQ(got[0].dwNumSectors, kSectors - 1);
      t_int32 n = 0;
      ASSERT_EQ(qnv5_pm_get_pinfo(c.device, nullptr, &n, QNV5_PINFO_GET_COUNT), 0);
      EXPECT_EQ(n, 1);
      EXPECT_EQ(qnv5_pdm_unregister(c.device, QNV5_TRUE, QNV5_FALSE), 0);
    }
  });
}

TEST_F(Partitions, QueryArgumentsAreChecked) {
  RunWithDevices([&] {
    medium(",,c\n");
    t_pinfo p;
    t_int32 n = 1;
    EXPECT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", nullptr, &n, QNV5_PINFO_GET_ALL), QNV5_EINVALID);
    EXPECT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", &p, &n, QNV5_PINFO_GET_ALL | QNV5_PINFO_GET_ONE), QNV5_EINVALID);
    EXPECT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", &p, &n, QNV5_PINFO_LOCK), QNV5_EINVALID);
    n = 0;
    EXPECT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", &p, &n, QNV5_PINFO_GET_ALL), QNV5_EINVALID);
    n = 20;
    EXPECT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", &p, &n, QNV5_PINFO_GET_ONE), QNV5_EINVALID);
    EXPECT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", &p, &n, QNV5_PINFO_GET_ONE | QNV5_PINFO_GET_LDEV), QNV5_EINVALID);
    EXPECT_EQ(qnv5_pm_get_pinfo(u"/dev/xy", &p, &n, QNV5_PINFO_GET_COUNT), QNV5_ENODEV);
  });
}

TEST_F(Partitions, OverlappingPrimariesFailEveryQueryAndCreation) {
  RunWithDevices([&] {
    medium("medium.img1 : start=2048, size=20480, type=c\nmedium.img2 : start=22528, size=20480, type=83\n");
    // Move partition 2 one sector down, onto partition 1's last sector.
    std::vector<uint8_t> s0 = sector(0);
    uint32_t start;
    std::memcpy(&start, &s0[446 + 16 + 8], 4);
    start -= 1;
    std::memcpy(&s0[446 + 16 + 8], &start, 4);
    ASSERT_EQ(device_->op().pfWriteSector(0, s0.data(), 1, device_->op().pUser), 1);
    t_pinfo p[4];
    t_int32 n = 4;
    EXPECT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", p, &n, QNV5_PINFO_GET_ALL), QNV5_EMEDIAFAIL);
    EXPECT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", nullptr, &n, QNV5_PINFO_GET_COUNT), QNV5_EMEDIAFAIL);
    const t_pinfo more = entry(2, 50000, 60000);
    EXPECT_EQ(qnv5_pm_fdisk_new(u"/dev/sd", &more, QNV5_TRUE), QNV5_EERROR);
  });
}

TEST_F(Partitions, TheStartUpLayoutWrittenOnABlankFlashReadsBackInSfdisk) {
  RunWithDevices([&] {
    medium("", u"/dev/mmc", 1);
    // The flash's layout, scaled to 64 MB: from the first usable sector, then two more.
    const t_pinfo layout[] = {entry(0, 1, 71679), entry(1, 71680, 92159), entry(2, 92160, 131071)};
    for (const t_pinfo& p : layout) {
      // Leave a pattern where the partition will start: creation clears it.
      uint8_t junk[512];
      std::memset(junk, 0xA5, sizeof junk);
      ASSERT_EQ(device_->op().pfWriteSector(p.dwStartSector, junk, 1, device_->op().pUser), 1);
      ASSERT_EQ(qnv5_pm_fdisk_new(u"/dev/mmc", &p, QNV5_TRUE), 0) << p.dwPN;
      EXPECT_TRUE(all_zero(sector(p.dwStartSector))) << p.dwPN;
    }
    const std::vector<SfdiskEntry> dump = qnv5test::sfdisk_dump(image_);
    ASSERT_EQ(dump.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(dump[i].number, i + 1);
      EXPECT_EQ(dump[i].start, layout[i].dwStartSector);
      EXPECT_EQ(dump[i].size, layout[i].dwNumSectors);
      EXPECT_EQ(dump[i].type, 4);
      EXPECT_FALSE(dump[i].bootable);
    }
    // sfdisk's own check of the table finds nothing to complain about.
    qnv5test::run("sfdisk --verify '" + image_ + "'");
  });
}

TEST_F(Partitions, ARebuiltMiddlePartitionGoesBackIntoItsOwnSlot) {
  RunWithDevices([&] {
    medium(",10MiB,4\n,10MiB,4\n,10MiB,4\n");
    const std::string before = qnv5test::run("sfdisk --dump '" + image_ + "'");
    const std::vector<SfdiskEntry> dump = qnv5test::sfdisk_dump(image_);
    ASSERT_EQ(qnv5_pm_fdisk_delete(u"/dev/sd", 1), 0);
    const std::vector<SfdiskEntry> after_delete = qnv5test::sfdisk_dump(image_);
    ASSERT_EQ(after_delete.size(), 2u);
    EXPECT_EQ(after_delete[1].number, 3);  // the third keeps its slot and its number
    t_pinfo third = {};
    t_int32 n = 2;
    ASSERT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", &third, &n, QNV5_PINFO_GET_ONE), 0);
    EXPECT_EQ(third.dwStartSector, dump[2].start);

    const t_pinfo second = entry(1, dump[1].start, dump[1].start + dump[1].size - 1);
    ASSERT_EQ(qnv5_pm_fdisk_new(u"/dev/sd", &second, QNV5_TRUE), 0);
    EXPECT_EQ(qnv5test::run("sfdisk --dump '" + image_ + "'"), before);
  });
}

TEST_F(Partitions, CreationRefusals) {
  RunWithDevices([&] {
    // Slot 1 a primary, slot 2 an extended partition with one logical drive, slots 3 and 4
    // empty: the list is the primary, the logical drive, and the two empty slots.
    medium("medium.img1 : start=2048, size=20480, type=c\n"
           "medium.img2 : start=22528, size=61440, type=5\n"
           "medium.img5 : start=24576, size=8192, type=83\n");
    const std::vector<SfdiskEntry> dump = qnv5test::sfdisk_dump(image_);
    const uint32_t extended = dump[1].start;
    struct Case { const char* name; t_pinfo p; t_int32 result; };
    const Case cases[] = {
        {"a number that is taken", entry(0, 100000, 100999), QNV5_EBUSY},
        {"the logical drive's number", entry(1, 100000, 100999), QNV5_EBUSY},
        {"inside a partition", entry(2, dump[0].start + 10, dump[0].start + 20), QNV5_EBUSY},
        {"inside the extended partition", entry(2, extended + 1, extended + 4), QNV5_EBUSY},
        {"an extended type", entry(2, 100000, 100999, 0x05), QNV5_ENOSUPPORT},
        {"type 0", entry(2, 100000, 100999, 0), QNV5_EINVALID},
        {"past the medium", entry(2, 130000, kSectors), QNV5_EINVALID},
        {"starting at sector 0", entry(2, 0, 99), QNV5_EINVALID},
        {"ending before it starts", entry(2, 100000, 99999), QNV5_EINVALID},
        {"number 20", entry(20, 100000, 100999), QNV5_EINVALID},
        {"a number past the slots", entry(4, 100000, 100999), QNV5_EINVALID},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(qnv5_pm_fdisk_new(u"/dev/sd", &c.p, QNV5_TRUE), c.result);
    }
    EXPECT_EQ(qnv5test::sfdisk_dump(image_).size(), dump.size());  // nothing was written

    const t_pinfo third = entry(2, 100000, 100999);
    EXPECT_EQ(qnv5_pm_fdisk_new(u"/dev/sd0", &third, QNV5_TRUE), QNV5_ENODEV);
    EXPECT_EQ(qnv5_pm_fdisk_new(u"/dev/sd", &third, QNV5_TRUE), 0);
    const std::vector<SfdiskEntry> after = qnv5test::sfdisk_dump(image_);
    ASSERT_EQ(after.size(), dump.size() + 1);
    EXPECT_EQ(after[2].number, 3);
    EXPECT_EQ(after[2].start, 100000u);
    EXPECT_EQ(after[2].size, 1000u);
    EXPECT_EQ(after[3].start, dump[2].start);  // the chain is untouched
    EXPECT_EQ(qnv5_pm_fdisk_delete(u"/dev/sd", 1), QNV5_ENOSUPPORT);  // logical drives stay
    EXPECT_EQ(qnv5_pm_fdisk_delete(u"/dev/sd", 3), QNV5_EINVALID);    // an empty slot
  });
}

TEST_F(Partitions, AMountedPartitionIsNeitherCreatedNorDeleted) {
  RunWithDevices([&] {
    medium("", u"/dev/mmc", 1);
    const t_pinfo first = entry(0, 1, 20000);
    ASSERT_EQ(qnv5_pm_fdisk_new(u"/dev/mmc", &first, QNV5_TRUE), 0);
    const t_int32 ldev = qnv5_ddm_allocate(u"/dev/mmc0", qnv5_pdm_get_entry(qnv5_pdm_get_device_id(u"/dev/mmc")));
    ASSERT_GE(ldev, 0);
    EXPECT_EQ(qnv5_pm_fdisk_delete(u"/dev/mmc", 0), QNV5_EBUSY);
    qnv5_ddm_deallocate(qnv5_ddm_get_entry(ldev));
    ASSERT_EQ(qnv5_pm_fdisk_delete(u"/dev/mmc", 0), 0);
    EXPECT_TRUE(all_zero(sector(0)));  // the last partition gone: no table at all
    const t_int32 again = qnv5_ddm_allocate(u"/dev/mmc0", qnv5_pdm_get_entry(qnv5_pdm_get_device_id(u"/dev/mmc")));
    EXPECT_EQ(qnv5_pm_fdisk_new(u"/dev/mmc", &first, QNV5_TRUE), QNV5_EBUSY);
    qnv5_ddm_deallocate(qnv5_ddm_get_entry(again));
  });
}

TEST_F(Partitions, AMediumFormattedAsOneVolume) {
  RunWithDevices([&] {
    medium("");
    qnv5test::run("mkfs.fat -F 16 '" + image_ + "'");
    const std::vector<uint8_t> boot = sector(0);
    const t_pinfo p = entry(0, 2048, 4095);
    EXPECT_EQ(qnv5_pm_fdisk_new(u"/dev/sd", &p, QNV5_TRUE), QNV5_EACCESS);
    EXPECT_EQ(qnv5_pm_fdisk_delete(u"/dev/sd", 3), 0);
    EXPECT_EQ(sector(0), boot);
    EXPECT_EQ(qnv5_pm_fdisk_delete(u"/dev/sd", 0), 0);
    EXPECT_TRUE(all_zero(sector(0)));
  });
}

TEST_F(Partitions, ACardWithMorePartitionsThanTheListHolds) {
  RunWithDevices([&] {
    std::string script = ",2MiB,c\n,2MiB,c\n,2MiB,c\n,,5\n";
    for (int i = 0; i < 20; ++i) script += ",1MiB,83\n";
    medium(script);
    t_int32 n = 0;
    ASSERT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", nullptr, &n, QNV5_PINFO_GET_COUNT), 0);
    EXPECT_EQ(n, QNV5_MAX_PARTITION);
    t_int32 count = 0;
    const std::vector<t_pinfo> got = all(u"/dev/sd", 20, &count);
    EXPECT_EQ(count, QNV5_MAX_PARTITION);
    const std::vector<SfdiskEntry> dump = qnv5test::sfdisk_dump(image_);
    EXPECT_EQ(got[19].dwStartSector, dump[20].start);  // the 17th logical partition
    t_pinfo last = {};
    n = 19;
    EXPECT_EQ(qnv5_pm_get_pinfo(u"/dev/sd19", &last, &n, QNV5_PINFO_GET_ONE | QNV5_PINFO_GET_LDEV), 0);
    EXPECT_EQ(last.dwStartSector, dump[20].start);
    n = 20;
    EXPECT_EQ(qnv5_pm_get_pinfo(u"/dev/sd20", &last, &n, QNV5_PINFO_GET_ONE | QNV5_PINFO_GET_LDEV), QNV5_EINVALID);
  });
}

}  // namespace
