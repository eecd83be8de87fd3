// Physical and logical devices: what registration accepts, how names find devices, and how a
// logical device turns partition-relative sectors into the medium's, on a card image that
// sfdisk partitioned.

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/FAL/qnv5_device.h"
#include "fs_fixture.h"
#include "image_device.h"
#include "sfdisk.h"

namespace {

using qnv5test::ImageDevice;

constexpr uint32_t kCardSectors = 32 * 2048;  // 32 MB

t_int32 failing(void*) { return -1; }

class Devices : public qnv5test::FsBaseTest {
 protected:
  // A 32 MB card with two partitions: 1 MiB in, 8 MiB; then the rest.
  std::unique_ptr<ImageDevice> card(const char16_t* name = u"/dev/sd") {
    image_ = tmp_ / ("card" + std::to_string(images_++) + ".img");
    qnv5test::make_image(image_, uint64_t{kCardSectors} * 512);
    qnv5test::sfdisk_write(image_, ",8MiB,c\n,,83\n");
    return std::make_unique<ImageDevice>(image_, name, kCardSectors);
  }

  // Writes the sector's own number into its first word, for reads to check where they went.
  static void mark(ImageDevice& d, uint32_t sector) {
    t_uint8 data[512] = {};
    std::memcpy(data, &sector, 4);
    ASSERT_EQ(d.op().pfWriteSector(sector, data, 1, d.op().pUser), 1);
  }

  qnv5test::TempDir tmp_;
  std::string image_;
  int images_ = 0;
};

TEST_F(Devices, RegistrationRefusesWhatTheLayersCannotUse) {
  RunWithDevices([&] {
    auto dev = card();
    struct Case {
      const char* name;
      std::function<void(t_physical_device_op&, t_physical_device_info&)> spoil;
      t_int32 result;
    };
    const Case cases[] = {
        {"no status operation", [](auto& op, auto&) { op.pfReadStatus = nullptr; }, QNV5_EINVALID},
        {"no erase operation", [](auto& op, auto&) { op.pfEraseSector = nullptr; }, QNV5_EINVALID},
        {"no ioctl operation", [](auto& op, auto&) { op.pfIoctl = nullptr; }, QNV5_EINVALID},
        {"a partition's name", [](auto&, auto& info) { std::memcpy(info.szDeviceName, u"/dev/mmc1", 20); }, QNV5_EINVALID},
        {"not below /dev/", [](auto&, auto& info) { std::memcpy(info.szDeviceName, u"/mnt/sdx", 18); }, QNV5_EINVALID},
        {"too short a name", [](auto&, auto& info) { std::memcpy(info.szDeviceName, u"/dev/", 12); }, QNV5_EINVALID},
        {"page of 2 sectors", [](auto&, auto& info) { info.dwPageSizeInSector = 2; }, QNV5_EINVALID},
        {"no sectors", [](auto&, auto& info) { info.dwSectorCount = 0; }, QNV5_EINVALID},
        {"initialisation fails", [](auto& op, auto&) { op.pfInit = failing; }, QNV5_EIO},
        {"opening fails", [](auto& op, auto&) { op.pfOpen = failing; }, QNV5_EIO},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ImageDevice spoilt(image_, u"/dev/sd", kCardSectors);
      t_physical_device_op op = spoilt.op();
      c.spoil(op, spoilt.info());
      const UNSIGNED stamp = stPDev[0].wTimeStamp;
      EXPECT_EQ(qnv5_pdm_register(&op, QNV5_TRUE, QNV5_TRUE), c.result);
      for (const auto& e : stPDev) EXPECT_NE(e.bActive, 1);  // nothing left behind
      if (op.pfReadStatus != nullptr) {
        EXPECT_EQ(stPDev[0].wTimeStamp, stamp + 1);  // the entry it took was freed again
      }
    }
    EXPECT_EQ(qnv5_pdm_register(nullptr, QNV5_TRUE, QNV5_TRUE), QNV5_EINVALID);
    EXPECT_EQ(qnv5_pdm_register(&dev->op(), QNV5_TRUE, QNV5_TRUE), 0);
  });
}

TEST_F(Devices, NamesFindDevicesIgnoringCaseAndPartitionNumbers) {
  RunWithDevices([&] {
    auto mmc = card(u"/dev/mmc");
    auto sd = card(u"/dev/sd");
    auto usb = card(u"/dev/usb");
    auto extra = card(u"/dev/cf");
    ASSERT_EQ(qnv5_pdm_register(&mmc->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_pdm_register(&sd->op(), QNV5_TRUE, QNV5_TRUE), 1);
    EXPECT_EQ(qnv5_pdm_register(&mmc->op(), QNV5_TRUE, QNV5_TRUE), QNV5_EBUSY);  // same name
    ASSERT_EQ(qnv5_pdm_register(&usb->op(), QNV5_FALSE, QNV5_FALSE), 2);
    EXPECT_EQ(qnv5_pdm_register(&extra->op(), QNV5_TRUE, QNV5_TRUE), QNV5_ENOMEM);  // three at most

    EXPECT_EQ(qnv5_pdm_get_device_id(u"/DEV/MMC"), 0);
    EXPECT_EQ(qnv5_pdm_get_device_id(u"/dev/mmc12"), 0);
    EXPECT_EQ(qnv5_pdm_get_device_id(u"/dev/sd0"), 1);
    EXPECT_EQ(qnv5_pdm_get_device_id(u"/dev/s"), QNV5_ENODEV);
    EXPECT_EQ(qnv5_pdm_get_device_id(u"/dev/mm"), QNV5_ENODEV);
    EXPECT_EQ(qnv5_ddm_get_device_index(u"/dev/mmc12", 10), 12);
    EXPECT_EQ(qnv5_ddm_get_device_index(u"/dev/mmc", 8), QNV5_EINVALID);
  });
}

TEST_F(Devices, LogicalSectorsArePartitionRelative) {
  RunWithDevices([&] {
    auto dev = card();
    const auto parts = qnv5test::sfdisk_dump(image_);
    const uint32_t start = parts[1].start, end = parts[1].start + parts[1].size - 1;
    mark(*dev, start);
    mark(*dev, end);
    const t_int32 pdev = qnv5_pdm_register(&dev->op(), QNV5_TRUE, QNV5_TRUE);
    ASSERT_GE(pdev, 0);
    const t_int32 ldev = qnv5_ddm_allocate(u"/dev/sd1", qnv5_pdm_get_entry(pdev));
    ASSERT_GE(ldev, 0);
    EXPECT_EQ(qnv5_ddm_get_device_id(u"/DEV/SD1"), ldev);
    EXPECT_EQ(stPDev[pdev].wRefCount, 1);

    alignas(4) t_uint8 data[1024];
    ASSERT_EQ(qnv5_ddm_read_sector(ldev, 0, data, 1), 1);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(data), start);
    ASSERT_EQ(qnv5_ddm_read_sector(ldev, parts[1].size - 1, data, 1), 1);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(data), end);
    EXPECT_EQ(qnv5_ddm_read_sector(ldev, parts[1].size - 1, data, 2), QNV5_EINVALID);
    EXPECT_EQ(qnv5_ddm_write_sector(ldev, parts[1].size - 1, data, 2), QNV5_EIO);
    EXPECT_EQ(qnv5_ddm_write_sector(ldev, parts[1].size - 1, data, 1), 1);
    EXPECT_EQ(qnv5_ddm_erase_sector(ldev, 0, 1), QNV5_ENOSUPPORT);

    t_logical_device_info info = {};
    ASSERT_EQ(qnv5_ddm_ioctl(ldev, QNV5_IOCTL_LDEV_STAT, &info), 0);
    EXPECT_EQ(info.dwStartSector, 0u);
    EXPECT_EQ(info.dwSectorCount, parts[1].size);
    EXPECT_EQ(info.dwEndSector, parts[1].size - 1);
    t_logical_device_ioctl relative = {0, data, 1};
    ASSERT_EQ(qnv5_ddm_ioctl(ldev, QNV5_IOCTL_LDEV_READ_SECTOR, &relative), 1);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(data), start);
    t_physical_device_ioctl absolute = {end, data, 1};
    ASSERT_EQ(qnv5_ddm_ioctl(ldev, QNV5_IOCTL_PDEV_READ_SECTOR, &absolute), 1);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(data), end);
    EXPECT_EQ(qnv5_ddm_ioctl(ldev, QNV5_IOCTL_LDEV_READ_SECTOR, nullptr), QNV5_EINVALID);
    EXPECT_EQ(qnv5_ddm_ioctl(ldev, QNV5_IOCTL_FLUSH_CACHE, data), QNV5_EINVALID);

    ASSERT_EQ(qnv5_ddm_deallocate(qnv5_ddm_get_entry(ldev)), 0);
    EXPECT_EQ(stPDev[pdev].wRefCount, 0);
    EXPECT_EQ(qnv5_ddm_read_sector(ldev, 0, data, 1), QNV5_ENODEV);
    EXPECT_EQ(qnv5_ddm_write_sector(ldev, 0, data, 1), QNV5_ENOMEDIA);
  });
}

TEST_F(Devices, LogicalNamesMustNameAPartitionThatExists) {
  RunWithDevices([&] {
    auto dev = card();
    t_physical_device_table_entry* pdev = qnv5_pdm_get_entry(qnv5_pdm_register(&dev->op(), QNV5_TRUE, QNV5_TRUE));
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(qnv5_ddm_allocate(u"/dev/sd", pdev), QNV5_EINVALID);   // no number
    EXPECT_EQ(qnv5_ddm_allocate(u"/dev/s1", pdev), QNV5_EINVALID);   // too short before it
    EXPECT_EQ(qnv5_ddm_allocate(u"/dev/sd2", pdev), QNV5_ENODEV);    // two partitions only
    EXPECT_EQ(pdev->wRefCount, 0);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(qnv5_ddm_allocate(u"/dev/sd0", pdev), i);
    EXPECT_EQ(qnv5_ddm_allocate(u"/dev/sd0", pdev), QNV5_ENOMEM);
    for (int i = 0; i < 8; ++i) qnv5_ddm_deallocate(qnv5_ddm_get_entry(i));
    EXPECT_EQ(pdev->wRefCount, 0);
  });
}

TEST_F(Devices, AMediumWithoutTableIsOnePartitionFromItsFirstUsableSector) {
  RunWithDevices([&] {
    const std::string flash = tmp_ / "flash.img";
    qnv5test::make_image(flash, uint64_t{kCardSectors} * 512);
    ImageDevice dev(flash, u"/dev/mmc", kCardSectors, 1);
    t_physical_device_table_entry* pdev = qnv5_pdm_get_entry(qnv5_pdm_register(&dev.op(), QNV5_TRUE, QNV5_TRUE));
    const t_int32 ldev = qnv5_ddm_allocate(u"/dev/mmc0", pdev);
    ASSERT_GE(ldev, 0);
    const t_logical_device_table_entry* l = qnv5_ddm_get_entry(ldev);
    EXPECT_EQ(l->stLDI.dwStartSector, 1u);
    EXPECT_EQ(l->stLDI.dwEndSector, kCardSectors - 1);
    EXPECT_EQ(l->stLDI.dwSectorCount, kCardSectors - 1);  // the range's length, not the medium's
    qnv5_ddm_deallocate(qnv5_ddm_get_entry(ldev));
  });
}

TEST_F(Devices, RemovingTheMediumMakesItsLogicalDevicesStale) {
  RunWithDevices([&] {
    auto dev = card();
    const t_int32 pdev = qnv5_pdm_register(&dev->op(), QNV5_TRUE, QNV5_TRUE);
    const t_int32 ldev = qnv5_ddm_allocate(u"/dev/sd0", qnv5_pdm_get_entry(pdev));
    ASSERT_GE(ldev, 0);
    EXPECT_EQ(qnv5_pdm_unregister(u"/dev/sd", QNV5_TRUE, QNV5_FALSE), QNV5_EBUSY);
    EXPECT_EQ(qnv5_pdm_unregister(u"/dev/sd", QNV5_TRUE, QNV5_TRUE), 0);
    EXPECT_EQ(qnv5_pdm_unregister(u"/dev/sd", QNV5_TRUE, QNV5_TRUE), QNV5_ENODEV);

    // The card comes back in the same slot: the old logical device stays ejected.
    ASSERT_EQ(qnv5_pdm_register(&dev->op(), QNV5_TRUE, QNV5_TRUE), pdev);
    alignas(4) t_uint8 data[512];
    EXPECT_EQ(qnv5_ddm_read_sector(ldev, 0, data, 1), QNV5_EEJECT);
    EXPECT_EQ(qnv5_ddm_write_sector(ldev, 0, data, 1), QNV5_EEJECT);
    EXPECT_EQ(qnv5_ddm_erase_sector(ldev, 0, 1), QNV5_EEJECT);
    // Freeing it takes nothing from the new registration, which can go without force.
    qnv5_ddm_deallocate(qnv5_ddm_get_entry(ldev));
    EXPECT_EQ(stPDev[pdev].wRefCount, 0);
    EXPECT_EQ(qnv5_pdm_unregister(u"/dev/sd", QNV5_FALSE, QNV5_FALSE), 0);
  });
}

TEST_F(Devices, AForcedRemovalUnmountsTheVolumesOnTheMedium) {
  static std::vector<t_int16> unmounted;
  unmounted.clear();
  RunWithDevices([&] {
    qnv5_pdm_set_force_unmount([](t_int16 vol, t_uint32 flags) -> t_int32 {
      EXPECT_EQ(flags, static_cast<t_uint32>(QNV5_MOUNT_FORCE | QNV5_MOUNT_NOLOCK));
      unmounted.push_back(vol);
      return 0;
    });
    auto sd = card(u"/dev/sd");
    auto mmc = card(u"/dev/mmc");
    t_physical_device_table_entry* psd = qnv5_pdm_get_entry(qnv5_pdm_register(&sd->op(), QNV5_TRUE, QNV5_TRUE));
    t_physical_device_table_entry* pmmc = qnv5_pdm_get_entry(qnv5_pdm_register(&mmc->op(), QNV5_TRUE, QNV5_TRUE));
    stLDev[qnv5_ddm_allocate(u"/dev/sd0", psd)].wVolId = 1;
    stLDev[qnv5_ddm_allocate(u"/dev/mmc1", pmmc)].wVolId = 0;
    qnv5_ddm_allocate(u"/dev/sd1", psd);  // made but never mounted
    EXPECT_EQ(qnv5_pdm_unregister(u"/dev/sd", QNV5_TRUE, QNV5_TRUE), 0);
    qnv5_pdm_set_force_unmount(nullptr);
    for (int i = 0; i < 3; ++i) qnv5_ddm_deallocate(qnv5_ddm_get_entry(i));
  });
  EXPECT_EQ(unmounted, std::vector<t_int16>{1});
}

TEST(DeviceGeometry, CylindersHeadsAndSectorsForASectorCount) {
  struct Case { uint32_t count; uint32_t sectors, heads, cylinders; };
  const Case cases[] = {
      {1023 * 63 * 16, 16, 63, 1023},  // an exact multiple keeps 63 heads and 1023 cylinders
      {839680, 14, 59, 1016},          // the flash's file-system area
      {65536, 2, 33, 992},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    t_uint32 s = 0, h = 0, y = 0;
    ASSERT_EQ(qnv5_pdev_get_geometrics(c.count, &s, &h, &y), 0);
    EXPECT_EQ(s, c.sectors);
    EXPECT_EQ(h, c.heads);
    EXPECT_EQ(y, c.cylinders);
  }
  t_uint32 s, h, y;
  EXPECT_EQ(qnv5_pdev_get_geometrics(1000, nullptr, &h, &y), QNV5_EINVALID);
  EXPECT_EQ(qnv5_pdev_get_geometrics(0, &s, &h, &y), QNV5_EERROR);
}

}  // namespace
