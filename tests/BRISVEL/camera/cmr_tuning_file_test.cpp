// The tuning files read from a FAT card made by mkfs.fat and mtools: each file's pairs and
// count, the files that are missing, too short or too long for their copy, and the switch that
// the camera's start-up file turns on.

#include <string>

#include <gtest/gtest.h>

#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "api_fixture.h"
#include "base/base/superpage.h"

namespace {

class TuningFileTest : public qnv5test::ApiTest {};

TEST_F(TuningFileTest, EachFileFillsItsCopyWithinItsCapacity) {
  std::string many;
  for (int i = 0; i < 60; ++i) many += "{0x29,0x01},\n";
  MakeCard(8192, "-F 12", {"mmd ::/R4M2TQLX",
                           "mcopy " + HostFile("jpeg1", "// start-up\n{0xFC,0x00},\n{0x00,0xAA},\n") +
                               " ::/R4M2TQLX/setting_jpeg1.txt",
                           "mcopy " + HostFile("cloudy", "{0x\n") + " ::/R4M2TQLX/setting_wb_cloudy.txt",
                           "mcopy " + HostFile("m4", many) + " ::/R4M2TQLX/setting_br_m4.txt"});
  Run([&] {
    Mount();
    g_status = {};
    TheSuperPage.Camera = {};
    TheSuperPage.Camera.R4M2TQLX_tflash_size_iso_100 = 7;  // a previous load's count

    // Off: nothing read, the last load's copies kept.
    EXPECT_FALSE(read_CMR_VELMAR_Initialize_Setting_File());
    EXPECT_EQ(TheSuperPage.Camera.R4M2TQLX_tflash_size_iso_100, 7u);

    g_status.camera_power = TRUE;
    EXPECT_TRUE(read_CMR_VELMAR_Initialize_Setting_File());
    const Arg_Camera& c = TheSuperPage.Camera;
    EXPECT_EQ(c.R4M2TQLX_tflash_size_jpeg1, 2u);
    EXPECT_EQ(c.R4M2TQLX_tflash_value_jpeg1[0][2], 0x00);
    EXPECT_EQ(c.R4M2TQLX_tflash_value_jpeg1[0][3], 0xAA);
    EXPECT_EQ(c.R4M2TQLX_tflash_size_wb_cloudy, 0u) << "a file of 4 bytes";
    EXPECT_EQ(c.R4M2TQLX_tflash_size_bright_m4, 50u) << "60 entries into a copy of 50";
    EXPECT_EQ(c.R4M2TQLX_tflash_size_bright_m3, 0u);
    EXPECT_EQ(c.R4M2TQLX_tflash_size_iso_100, 0u) << "gone from the card";
    EXPECT_EQ(c.R4M2TQLX_tflash_isReadFileNum, 2u);
    EXPECT_TRUE(g_bUsingTFlashSettingFile);
    g_status.camera_power = FALSE;
  });
}

}  // namespace
