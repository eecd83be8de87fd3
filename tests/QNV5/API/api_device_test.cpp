// The API's device, partition and code-page calls: the start-up order they allow, their
// argument checks, and the error number they leave.

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/FAL/qnv5_partition.h"
#include "fs_fixture.h"
#include "image_device.h"
#include "sfdisk.h"

namespace {

using qnv5test::ImageDevice;

constexpr uint32_t kMmcSectors = 0x19A00000 / 512;

class Api : public qnv5test::FsBaseTest {
 protected:
  // The flash as start-up finds it: three partitions, the code-page area behind the device.
  void SetUp() override {
    flash_ = tmp_ / "flash.img";
    qnv5test::make_image(flash_, (uint64_t{QNV5_CP_AREA_START} + QNV5_CP_AREA_SECTORS) * 512);
    qnv5test::sfdisk_write(flash_, "start=1, size=716799, type=4\nstart=716800, size=20480, type=4\n"
                                   "start=737280, size=102400, type=4\n");
    qnv5test::run("dd status=none conv=notrunc bs=512 seek=" + std::to_string(QNV5_CP_AREA_START) +
                  " if=" QNV5_CODEPAGE_AREA " of=" + flash_);
    device_ = std::make_unique<ImageDevice>(flash_, u"/dev/mmc", kMmcSectors, 1);
  }
  void TearDown() override {
    qnv5_codepage_reset();
    FsBaseTest::TearDown();
  }

  qnv5test::TempDir tmp_;
  std::string flash_;
  std::unique_ptr<ImageDevice> device_;
};

TEST_F(Api, StartUpOrderRegisterThenCodePageThenEverything) {
  RunWithDevices([&] {
    t_pinfo p = {};
    t_int32 n = 1;
    // Down: nothing works.
    EXPECT_EQ(qnv5_pdev_reg(&device_->op(), QNV5_TRUE, QNV5_TRUE), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINIT);
    EXPECT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), -1);

    // Up without a code page: registration and the code page only.
    bIsQNV5Intialized = QNV5_TRUE;
    EXPECT_EQ(qnv5_fdisk_pinfo(u"/dev/mmc", &p, &n, QNV5_PINFO_GET_COUNT), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINIT);
    ASSERT_EQ(qnv5_pdev_reg(&device_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    EXPECT_EQ(qnv5_unicode_init_code_page(u"/dev/sd"), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENODEV);
    EXPECT_EQ(qnv5_unicode_init_code_page(nullptr), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
    EXPECT_EQ(bIsDynamicUnicodeLoadingInitialized, QNV5_TRUE);
    EXPECT_EQ(cptable->info.codepage, 28591u);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(gstPhyDeviceForCodepage)), u"/dev/mmc");

    // Ready.
    ASSERT_EQ(qnv5_fdisk_pinfo(u"/dev/mmc", nullptr, &n, QNV5_PINFO_GET_COUNT), 0);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(qnv5_get_partition_info(u"/dev/mmc1", &p), 0);
    EXPECT_EQ(p.dwStartSector, 716800u);
    EXPECT_EQ(p.dwEndSector, 737279u);
    EXPECT_EQ(qnv5_fdisk_new(nullptr, &p), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    EXPECT_EQ(qnv5_fdisk_delete(u"/dev/mmc", -1), -1);
    EXPECT_EQ(qnv5_fdisk_pinfo(u"/dev/mmc", &p, nullptr, QNV5_PINFO_GET_ALL), -1);
    EXPECT_EQ(qnv5_pdev_unreg(nullptr, QNV5_TRUE, QNV5_FALSE), -1);

    // A partition rebuilt as start-up rebuilds one that will not mount.
    ASSERT_EQ(qnv5_fdisk_delete(u"/dev/mmc", 1), 0);
    ASSERT_EQ(qnv5_fdisk_new(u"/dev/mmc", &p), 0);
    const auto dump = qnv5test::sfdisk_dump(flash_);
    ASSERT_EQ(dump.size(), 3u);
    EXPECT_EQ(dump[1].start, 716800u);
    EXPECT_EQ(dump[1].size, 20480u);
    EXPECT_EQ(qnv5_pdev_unreg(u"/dev/mmc", QNV5_TRUE, QNV5_FALSE), 0);
    bIsQNV5Intialized = QNV5_FALSE;
    bIsDynamicUnicodeLoadingInitialized = QNV5_FALSE;
  });
}

TEST_F(Api, ASuccessfulCallLeavesTheLastErrorInPlace) {
  RunWithDevices([&] {
    EXPECT_EQ(qnv5_set_errno(QNV5_EFAT), 0);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EFAT);
    bIsQNV5Intialized = QNV5_TRUE;
    ASSERT_EQ(qnv5_pdev_reg(&device_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EFAT);
    EXPECT_EQ(qnv5_pdev_reg(&device_->op(), QNV5_TRUE, QNV5_TRUE), -1);  // the same name again
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBUSY);
    EXPECT_EQ(qnv5_pdev_reg(nullptr, QNV5_TRUE, QNV5_TRUE), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    bIsQNV5Intialized = QNV5_FALSE;
  });
}

TEST(ApiVersion, TextAndWords) {
  EXPECT_STREQ(qnv5_version(nullptr, nullptr), "QNV5v1.6.0p1_1.5.1p2_release");
  t_uint32 version = 0, flash = 0;
  qnv5_version(&version, &flash);
  EXPECT_EQ(version, 0x01060001u);
  EXPECT_EQ(flash, 0x01050102u);
}

}  // namespace
