// The tuning table: values, the handles it frees, and what survives from before.

#include <gtest/gtest.h>

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/FAL/qnv5_tune.h"

namespace {

TEST(Tuning, SetsTheTableSizesAndFreesEveryDirectoryHandle) {
  for (auto& d : stDIRs) d.fd = 7;
  bIsQNV5Intialized = QNV5_TRUE;
  gstPhyDeviceForCodepage[0] = u'x';
  qnv5_init_constants();
  EXPECT_EQ(qnv5_cache_count, 128u);
  EXPECT_EQ(qnv5_bcache_hash_mask, 127u);
  EXPECT_EQ(qnv5_direct_io_sector, 160u);
  EXPECT_EQ(qnv5_file_open_max, 48u);
  EXPECT_EQ(qnv5_file_hash, 9u);
  EXPECT_EQ(qnv5_volume_count, 8);
  EXPECT_EQ(qnv5_pdev_count, 3);
  EXPECT_EQ(qnv5_ldev_count, 8);
  EXPECT_EQ(qnv5_path_cache_count_to_free, 4);
  EXPECT_EQ(dwHDirVolumeCount, 2u);
  for (const auto& d : stDIRs) EXPECT_EQ(d.fd, -1);
  EXPECT_EQ(bIsQNV5Intialized, QNV5_FALSE);
  EXPECT_EQ(bIsDynamicUnicodeLoadingInitialized, QNV5_FALSE);
  EXPECT_EQ(gstPhyDeviceForCodepage[0], 0);
  EXPECT_EQ(qnv5_wcscmp(gpsHDirName, u"__hidden__"), 0);
}

TEST(Tuning, ACodePageStartSetBeforehandSurvivesAndZeroBecomesTheDefault) {
  qnv5_unicode_page_nand_start = 1234;
  qnv5_init_constants();
  EXPECT_EQ(qnv5_unicode_page_nand_start, 1234u);
  qnv5_unicode_page_nand_start = 0;
  qnv5_init_constants();
  EXPECT_EQ(qnv5_unicode_page_nand_start, 0xCDB00u);
}

TEST(Tuning, HiddenDirectoryNameIsCutAndTerminated) {
  qnv5_set_hdir_name("abcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_EQ(qnv5_wcslen(gpsHDirName), 26u);
  EXPECT_EQ(gpsHDirName[25], u'z');
  qnv5_init_constants();
}

}  // namespace
