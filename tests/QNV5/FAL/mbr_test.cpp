// The partition list built from tables that sfdisk wrote: primaries keep their slots, an
// extended slot is replaced by its logical partitions in chain order, and a crafted table can
// neither overflow the list nor loop the chain.

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/FAL/qnv5_partition.h"
#include "image_device.h"
#include "sfdisk.h"

namespace {

using qnv5test::ImageDevice;
using qnv5test::SfdiskEntry;

class PartitionList : public ::testing::Test {
 protected:
  void SetUp() override { ess_pstack_init(); }

  // Makes an image of `mb` megabytes, partitions it with the sfdisk script and builds the list.
  t_int32 build(const std::string& script, uint32_t mb = 64) {
    image_ = tmp_ / "card.img";
    qnv5test::make_image(image_, uint64_t{mb} << 20);
    if (!script.empty()) qnv5test::sfdisk_write(image_, script);
    device_ = std::make_unique<ImageDevice>(image_, u"/dev/sd", mb * 2048);
    entry_ = device_->entry();
    EXPECT_EQ(entry_.stOp.pfReadSector(0, sector_, 1, entry_.stOp.pUser), 1);
    return qnv5_mbr_build_list(&entry_, sector_, &list_);
  }

  // The list sfdisk's view of the table gives: slots in order, an extended slot replaced by
  // the logical partitions, an empty slot kept as an empty entry.
  std::vector<SfdiskEntry> expected_list() {
    const std::vector<SfdiskEntry> dump = qnv5test::sfdisk_dump(image_);
    std::vector<SfdiskEntry> out;
    for (int slot = 1; slot <= 4; ++slot) {
      const SfdiskEntry* e = nullptr;
      for (const auto& d : dump) {
        if (d.number == slot) e = &d;
      }
      if (e == nullptr) {
        out.push_back(SfdiskEntry{});
      } else if (e->type == 0x05 || e->type == 0x0F) {
        for (const auto& d : dump) {
          if (d.number > 4) out.push_back(d);
        }
      } else {
        out.push_back(*e);
      }
    }
    return out;
  }

  void expect_list_matches_sfdisk() {
    const std::vector<SfdiskEntry> want = expected_list();
    ASSERT_EQ(list_.dwLength, want.size());
    uint32_t partitions = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE("list entry " + std::to_string(i));
      const t_partition_entry_host& got = list_.stEntry[i];
      EXPECT_EQ(got.dwStartSector, want[i].start);
      EXPECT_EQ(got.dwNumSectors, want[i].size);
      EXPECT_EQ(got.bPartitionType, want[i].type);
      EXPECT_EQ(got.bBootDescriptor, want[i].bootable ? 0x80 : 0x00);
      EXPECT_EQ(got.bIsExtendedPartition, want[i].number > 4 ? 1 : 0);
      if (want[i].size != 0) {
        EXPECT_EQ(got.dwEndSector, want[i].start + want[i].size - 1);
        ++partitions;
      }
    }
    EXPECT_EQ(list_.dwCount, partitions);
    EXPECT_EQ(list_.dwLeftOut, 0u);
  }

  qnv5test::TempDir tmp_;
  std::string image_;
  std::unique_ptr<ImageDevice> device_;
  t_physical_device_table_entry entry_{};
  alignas(4) t_uint8 sector_[512];
  t_partition_list list_{};
};

TEST_F(PartitionList, TablesWrittenBySfdiskReadAsSfdiskReadsThem) {
  struct Case { const char* name; const char* script; };
  const Case cases[] = {
      {"three primaries, one active", ",10MiB,c\n,10MiB,83\n,10MiB,6,*\n"},
      {"extended in the middle", ",8MiB,c\n,40MiB,5\n,4MiB,83\n,4MiB,83\n,4MiB,83\n,,c\n"},
      {"extended first, then a primary", ",30MiB,f\n,20MiB,c\n,5MiB,83\n,5MiB,b\n,5MiB,c\n"},
      {"an empty slot between two primaries",
       "card.img1 : start=2048, size=20480, type=c\ncard.img3 : start=40960, size=20480, type=83\n"},
      {"one primary filling the card", ",,c\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(build(c.script), 0);
    EXPECT_TRUE(qnv5_mbr_check_mbr(&entry_, sector_));
    expect_list_matches_sfdisk();
  }
}

TEST_F(PartitionList, EmptySlotsKeepTheirPlaceAndTheirSlotNumber) {
  ASSERT_EQ(build("card.img1 : start=2048, size=20480, type=c\n"
                  "card.img3 : start=40960, size=20480, type=83\n"), 0);
  ASSERT_EQ(list_.dwLength, 4u);
  EXPECT_EQ(list_.dwCount, 2u);
  EXPECT_EQ(list_.stEntry[1].bPartitionType, 0);
  EXPECT_EQ(list_.bSlot[1], 1);
  EXPECT_EQ(list_.stEntry[2].dwStartSector, 40960u);
  EXPECT_EQ(list_.bSlot[2], 2);
}

TEST_F(PartitionList, NoTableWithoutSignatureOrWithoutOneValidEntry) {
  ASSERT_EQ(build(""), 0);
  EXPECT_FALSE(qnv5_mbr_check_mbr(&entry_, sector_));
  sector_[510] = 0x55;
  sector_[511] = 0xAA;
  EXPECT_FALSE(qnv5_mbr_check_mbr(&entry_, sector_));  // four empty entries
  // One entry reaching past the device's end is no table either.
  t_partition_entry_host big = {};
  big.bPartitionType = 0x0C;
  big.dwStartSector = 2048;
  big.dwNumSectors = 64 * 2048;
  big.dwEndSector = big.dwStartSector + big.dwNumSectors - 1;
  qnv5_mbr_set_partition_entry(sector_, 0, &big);
  EXPECT_FALSE(qnv5_mbr_check_mbr(&entry_, sector_));
  big.dwNumSectors = 60 * 2048;
  big.dwEndSector = big.dwStartSector + big.dwNumSectors - 1;
  qnv5_mbr_set_partition_entry(sector_, 0, &big);
  EXPECT_TRUE(qnv5_mbr_check_mbr(&entry_, sector_));
}

TEST_F(PartitionList, EntryChecks) {
  struct Case { const char* name; t_uint8 boot; t_uint8 type; uint32_t start; uint32_t count; t_int32 want; };
  const Case cases[] = {
      {"valid", 0x00, 0x0C, 2048, 4096, 1},
      {"active", 0x80, 0x0C, 2048, 4096, 1},
      {"boot byte 0x01", 0x01, 0x0C, 2048, 4096, -1},
      {"no sectors", 0x00, 0x0C, 2048, 0, 0},
      {"no type", 0x00, 0x00, 2048, 4096, 0},
      {"runs past 32-bit sectors", 0x00, 0x0C, 0xFFFFF000u, 0x2000, -1},
      {"starts at the device's last sector", 0x00, 0x0C, 64 * 2048 - 1, 1, -1},
      {"ends at the device's last sector", 0x00, 0x0C, 64 * 2048 - 2, 2, 1},
  };
  ASSERT_EQ(build(""), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t_partition_entry_host e = {};
    e.bBootDescriptor = c.boot;
    e.bPartitionType = c.type;
    e.dwStartSector = c.start;
    e.dwNumSectors = c.count;
    e.dwEndSector = c.start + c.count - 1;
    EXPECT_EQ(qnv5_mbr_check_entry(&e, &entry_), c.want);
  }
}

TEST_F(PartitionList, OverlappingPrimariesMakeTheTableUnusableAdjacentOnesDoNot) {
  ASSERT_EQ(build("card.img1 : start=2048, size=20480, type=c\n"
                  "card.img2 : start=22528, size=20480, type=83\n"), 0);
  t_partition_entry_host second;
  ASSERT_EQ(qnv5_mbr_get_partition_entry(sector_, 1, &second, &entry_), 1);
  second.dwStartSector -= 1;  // now its first sector is the first one's last
  second.dwEndSector -= 1;
  qnv5_mbr_set_partition_entry(sector_, 1, &second);
  EXPECT_EQ(qnv5_mbr_build_list(&entry_, sector_, &list_), QNV5_EMEDIAFAIL);
}

TEST_F(PartitionList, ThreePrimariesAndTwentyLogicalDrivesDoNotOverflowTheList) {
  std::string script = ",2MiB,c\n,2MiB,c\n,2MiB,c\n,,5\n";
  for (int i = 0; i < 20; ++i) script += ",1MiB,83\n";
  ASSERT_EQ(build(script), 0);
  ASSERT_EQ(qnv5test::sfdisk_dump(image_).size(), 24u);  // sfdisk sees all 23 and the extended
  EXPECT_EQ(list_.dwLength, 20u);
  EXPECT_EQ(list_.dwCount, 20u);
  EXPECT_EQ(list_.dwLeftOut, 3u);
  // The ones kept are the first ones of the chain, in order.
  const std::vector<SfdiskEntry> dump = qnv5test::sfdisk_dump(image_);
  for (uint32_t i = 3; i < 20; ++i) {
    EXPECT_EQ(list_.stEntry[i].dwStartSector, dump[i + 1].start) << i;
  }
  EXPECT_EQ(ess_pstack_usage(), 0u);
}

TEST_F(PartitionList, AChainThatLinksBackToItselfEnds) {
  ASSERT_EQ(build(",,5\n,4MiB,83\n,4MiB,83\n"), 0);
  ASSERT_EQ(list_.dwCount, 2u);
  // Point the second EBR's link back at the first EBR.
  const std::vector<SfdiskEntry> dump = qnv5test::sfdisk_dump(image_);
  t_uint8 ebr[512];
  const uint32_t second_ebr = dump[2].start - 2048;  // sfdisk puts each EBR 1 MiB before
  ASSERT_EQ(entry_.stOp.pfReadSector(second_ebr, ebr, 1, entry_.stOp.pUser), 1);
  t_partition_entry_host link = {};
  link.bPartitionType = 0x05;
  link.dwStartSector = 0;  // relative to the extended partition: its first EBR
  link.dwNumSectors = 4096;
  link.dwEndSector = 4095;
  qnv5_mbr_set_partition_entry(ebr, 1, &link);
  ASSERT_EQ(entry_.stOp.pfWriteSector(second_ebr, ebr, 1, entry_.stOp.pUser), 1);
  ASSERT_EQ(qnv5_mbr_build_list(&entry_, sector_, &list_), 0);
  EXPECT_EQ(list_.dwCount, 2u);
  EXPECT_EQ(list_.stEntry[0].dwStartSector, dump[1].start);
}

TEST_F(PartitionList, AnUnreadableRecordTakesBackTheWholeChain) {
  ASSERT_EQ(build(",10MiB,c\n,,5\n,4MiB,83\n,4MiB,83\n,4MiB,83\n"), 0);
  ASSERT_EQ(list_.dwCount, 4u);
  const std::vector<SfdiskEntry> dump = qnv5test::sfdisk_dump(image_);
  device_->fail_from(dump[3].start - 2048);  // the second EBR
  entry_ = device_->entry();
  ASSERT_EQ(qnv5_mbr_build_list(&entry_, sector_, &list_), 0);
  EXPECT_EQ(list_.dwCount, 1u);
  EXPECT_EQ(list_.dwLength, 3u);  // the primary and the two empty slots behind the chain
  EXPECT_EQ(list_.stEntry[0].dwStartSector, dump[0].start);
}

TEST_F(PartitionList, EncodingRoundTripsThroughTheSector) {
  t_partition_entry_host e = {};
  e.bBootDescriptor = 0x80;
  e.bStartHead = 254;
  e.bStartSector = 63;
  e.wStartCylinder = 1023;
  e.bPartitionType = 0x04;
  e.bEndHead = 1;
  e.bEndSector = 1;
  e.wEndCylinder = 0x2AB;
  e.dwStartSector = 0x12345678;
  e.dwNumSectors = 0x1000;
  e.dwEndSector = e.dwStartSector + e.dwNumSectors - 1;
  t_uint8 sector[512] = {};
  qnv5_mbr_set_partition_entry(sector, 3, &e);
  EXPECT_EQ(sector[446 + 48 + 2], 0xFF);  // sector 63 with cylinder bits 8-9 set
  EXPECT_EQ(sector[446 + 48 + 3], 0xFF);
  t_partition_entry_host back;
  qnv5_mbr_get_partition_entry(sector, 3, &back, nullptr);
  EXPECT_EQ(std::memcmp(&back, &e, sizeof e), 0);
}

}  // namespace
