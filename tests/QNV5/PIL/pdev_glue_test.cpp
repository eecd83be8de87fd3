// The two physical devices over the real storage path: the SD host driver and card layer
// against the SD host model with the embedded flash and the micro-SD slot, in simulated time.
// "/dev/mmc" is the flash from sector 0x1E000 on, "/dev/sd" the whole card; the code-page area
// behind "/dev/mmc"'s end is reached only through its own control.

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_partition.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "fs_fixture.h"
#include "sfdisk.h"
#include "tests/drivers/NAND/storage_fixture.h"

namespace {

using namespace storage_test;

constexpr uint64_t kFsArea = 0x3C00000;        // flash byte of "/dev/mmc"'s sector 0
constexpr uint32_t kMmcSectors = 0x19A00000 / 512;
constexpr uint64_t kCardSize = 16ull << 20;

class DeviceGlue : public StorageTest {
 protected:
  // The body runs with the file system's lower layers started and the flash's driver down,
  // as before start-up registers the flash.
  void RunFs(std::function<void()> body) {
    Run([&] {
      ASSERT_NO_FATAL_FAILURE(qnv5test::StartLowerLayers());
      body();
    });
  }
  void TearDown() override {
    qnv5_codepage_reset();
    qnv5_pdm_reset();
    qnv5_ddm_reset();
    qnv5_sm_reset();
    StorageTest::TearDown();
  }

  t_physical_device_table_entry* register_device(t_int32 (*get_op)(t_physical_device_op*)) {
    t_physical_device_op op;
    EXPECT_EQ(get_op(&op), 0);
    EXPECT_EQ(op.pfGetPartition, nullptr);
    const t_int32 index = qnv5_pdm_register(&op, QNV5_TRUE, QNV5_TRUE);
    EXPECT_GE(index, 0);
    return qnv5_pdm_get_entry(index);
  }

  // Device operations run under the file-system lock, as the layers above call them.
  static t_int32 read(t_physical_device_table_entry* d, t_uint32 sector, t_uint8* buf, t_uint32 count) {
    qnv5_sm_lock();
    const t_int32 r = d->stOp.pfReadSector(sector, buf, count, d->stOp.pUser);
    qnv5_sm_unlock();
    return r;
  }
  static t_int32 write(t_physical_device_table_entry* d, t_uint32 sector, const t_uint8* buf, t_uint32 count) {
    qnv5_sm_lock();
    const t_int32 r = d->stOp.pfWriteSector(sector, buf, count, d->stOp.pUser);
    qnv5_sm_unlock();
    return r;
  }

  static std::vector<uint8_t> codepage_area() {
    std::ifstream in(QNV5_CODEPAGE_AREA, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(DeviceGlue, TheFlashDeviceIsTheFileSystemAreaOfTheFlash) {
  const std::vector<uint8_t> first = pattern(1024, 3);
  PutFileBytes("flash.img", kFsArea, first);
  RunFs([&] {
    t_physical_device_table_entry* mmc = register_device(qnv5_pdev_mmc_heronp_get_op);
    ASSERT_NE(mmc, nullptr);
    const t_physical_device_info& info = mmc->stPDI;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.szDeviceName)), u"/dev/mmc");
    EXPECT_EQ(info.dwSectorSize, 512u);
    EXPECT_EQ(info.dwSectorSizeBits, 9u);
    EXPECT_EQ(info.dwSectorCount, kMmcSectors);
    EXPECT_EQ(info.dwStartSector, 1u);
    EXPECT_EQ(info.dwEndSector, kMmcSectors - 1);
    EXPECT_EQ(info.dwPageSizeInSector, 1u);
    EXPECT_EQ(info.dwFlag, 0x2108u);

    alignas(4) t_uint8 buf[1024];
    ASSERT_EQ(read(mmc, 0, buf, 2), 2);  // device sector 0 is flash sector 122880
    EXPECT_EQ(std::memcmp(buf, first.data(), 1024), 0);

    const std::vector<uint8_t> data = pattern(512, 9);
    ASSERT_EQ(write(mmc, kMmcSectors - 1, data.data(), 1), 1);
    EXPECT_EQ(FileBytes("flash.img", kFsArea + uint64_t{kMmcSectors - 1} * 512, 512), data);
    // Nothing beyond the device's last sector, read or written.
    qnv5_err_set_errno(0);
    EXPECT_EQ(write(mmc, kMmcSectors, data.data(), 1), QNV5_EIO);
    EXPECT_EQ(qnv5_err_get_errno(), QNV5_EIO);
    EXPECT_EQ(read(mmc, kMmcSectors - 1, buf, 2), QNV5_EIO);
    EXPECT_EQ(FileBytes("flash.img", kFsArea + uint64_t{kMmcSectors} * 512, 512), std::vector<uint8_t>(512, 0));

    // The flash has no erase: a logical device on it refuses, the physical one does nothing.
    const t_int32 whole = qnv5_ddm_allocate(u"/dev/mmc0", mmc);
    ASSERT_GE(whole, 0);
    EXPECT_EQ(qnv5_ddm_erase_sector(whole, 0, 1), QNV5_ENOSUPPORT);
    qnv5_ddm_deallocate(qnv5_ddm_get_entry(whole));

    EXPECT_EQ(mmc->stOp.pfIoctl(9999, nullptr, mmc->stOp.pUser), 0);
    EXPECT_EQ(mmc->stOp.pfIoctl(QNV5_IOCTL_PDEV_READ_SECTOR, buf, mmc->stOp.pUser), QNV5_EINVALID);
  });
}

TEST_F(DeviceGlue, TheCodePageAreaIsReadThroughItsOwnControlOnly) {
  const std::vector<uint8_t> area = codepage_area();
  ASSERT_EQ(area.size(), uint64_t{QNV5_CP_AREA_SECTORS} * 512);
  PutFileBytes("flash.img", kFsArea + uint64_t{QNV5_CP_AREA_START} * 512, area);
  RunFs([&] {
    t_physical_device_table_entry* mmc = register_device(qnv5_pdev_mmc_heronp_get_op);
    ASSERT_NE(mmc, nullptr);
    ASSERT_GT(QNV5_CP_AREA_START, mmc->stPDI.dwEndSector);  // behind the device's end

    alignas(4) t_uint8 buf[512];
    EXPECT_EQ(read(mmc, QNV5_CP_AREA_START, buf, 1), QNV5_EIO);
    t_physical_device_ioctl outside = {QNV5_CP_AREA_START + QNV5_CP_AREA_SECTORS, buf, 1};
    EXPECT_EQ(mmc->stOp.pfIoctl(QNV5_IOCTL_PDEV_READ_CODEPAGE, &outside, mmc->stOp.pUser), QNV5_EINVALID);
    t_physical_device_ioctl below = {mmc->stPDI.dwEndSector, buf, 1};
    EXPECT_EQ(mmc->stOp.pfIoctl(QNV5_IOCTL_PDEV_READ_CODEPAGE, &below, mmc->stOp.pUser), QNV5_EINVALID);

    qnv5_sm_lock();
    const t_int32 loaded = qnv5_codepage_setup(28591, mmc);
    const t_int32 changed = qnv5_codepage_setup(936, mmc);
    qnv5_sm_unlock();
    ASSERT_EQ(loaded, 0);
    ASSERT_EQ(changed, 0);
    t_char wc = 0;
    EXPECT_EQ(qnv5_mbtowc(&wc, "\xB0\xA1", 2), 2);
    EXPECT_EQ(wc, u'\u554A');
  });
}

TEST_F(DeviceGlue, TheCardDeviceIsTheWholeCardAndItsTableIsRead) {
  InsertCard(kCardSize);
  // Partition the card's image with sfdisk before the phone sees it.
  qnv5test::sfdisk_write(path("card.img"), ",4MiB,c\n,,b\n");
  const std::vector<qnv5test::SfdiskEntry> dump = qnv5test::sfdisk_dump(path("card.img"));
  RunFs([&] {
    // Start-up's order: the flash first (its bring-up resets every card on the bus), then the
    // card as the card-watch task brings it up.
    t_physical_device_table_entry* mmc = register_device(qnv5_pdev_mmc_heronp_get_op);
    ASSERT_EQ(BringUpCard(), 0);
    t_physical_device_table_entry* sd = register_device(qnv5_pdev_sd_heronp_get_op);
    ASSERT_NE(sd, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(sd->stPDI.szDeviceName)), u"/dev/sd");
    EXPECT_EQ(sd->stPDI.dwSectorCount, kCardSize / 512);
    EXPECT_EQ(sd->stPDI.dwStartSector, 0u);
    EXPECT_EQ(sd->stPDI.dwFlag, 0x2108u);

    t_pinfo parts[4];
    t_int32 n = 4;
    ASSERT_EQ(qnv5_pm_get_pinfo(u"/dev/sd", parts, &n, QNV5_PINFO_GET_ALL | QNV5_PINFO_LOCK), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(parts[0].dwStartSector, dump[0].start);
    EXPECT_EQ(parts[1].dwNumSectors, dump[1].size);
    EXPECT_EQ(parts[1].bPartitionType, 0x0B);

    // The bus goes back and forth between the two cards as their devices are used.
    alignas(4) t_uint8 buf[512];
    ASSERT_EQ(read(sd, 0, buf, 1), 1);
    EXPECT_EQ(current_card, 2u);
    ASSERT_EQ(read(mmc, 0, buf, 1), 1);
    EXPECT_EQ(current_card, 1u);
    const std::vector<uint8_t> data = pattern(512, 5);
    ASSERT_EQ(write(sd, dump[1].start, data.data(), 1), 1);
    EXPECT_EQ(FileBytes("card.img", uint64_t{dump[1].start} * 512, 512), data);
  });
}

// A read whose data the card gets wrong on every one of the driver's tries fails as a soft
// error, worth one more try by the file system; the next read of the sector works. A request
// the card never takes stays a plain I/O error.
TEST_F(DeviceGlue, ADataErrorIsSoftAndTheNextTryWorks) {
  const std::vector<uint8_t> first = pattern(512, 4);
  PutFileBytes("flash.img", kFsArea, first);
  RunFs([&] {
    t_physical_device_table_entry* mmc = register_device(qnv5_pdev_mmc_heronp_get_op);
    ASSERT_NE(mmc, nullptr);
    alignas(4) t_uint8 buf[512];
    flash->fail_reads_of(kFsArea / 512, 5);  // the driver's five tries
    qnv5_err_set_errno(0);
    EXPECT_EQ(read(mmc, 0, buf, 1), QNV5_EIO_SOFT);
    EXPECT_EQ(qnv5_err_get_errno(), QNV5_EIO_SOFT);
    ASSERT_EQ(read(mmc, 0, buf, 1), 1);
    EXPECT_EQ(std::memcmp(buf, first.data(), 512), 0);
    EXPECT_EQ(read(mmc, kMmcSectors, buf, 1), QNV5_EIO);
  });
}

TEST_F(DeviceGlue, WithoutACardTheCardDeviceNeitherRegistersNorTouchesTheBus) {
  RunFs([&] {
    BringUpFlash();
    const size_t commands = host.trace().size();
    t_physical_device_op op;
    ASSERT_EQ(qnv5_pdev_sd_heronp_get_op(&op), 0);
    EXPECT_EQ(qnv5_pdm_register(&op, QNV5_TRUE, QNV5_TRUE), QNV5_EIO);
    EXPECT_EQ(_select_sd_card(), QNV5_EIO);
    EXPECT_EQ(host.trace().size(), commands);
    EXPECT_EQ(qnv5_pdev_sd_heronp_get_op(nullptr), QNV5_EINVALID);
    EXPECT_EQ(qnv5_pdev_mmc_heronp_get_op(nullptr), QNV5_EINVALID);
  });
}

}  // namespace
