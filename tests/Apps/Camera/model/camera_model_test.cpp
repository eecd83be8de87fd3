// The camera's settings model on the tables as the phone creates them: the preview settings of
// a first start and of the camcorder, zoom, brightness and effect shared between the modes,
// camcorder options kept across visits, the memory card dropped when none is in, and which rows
// a close writes (an UPDATE log kept by triggers, read by the sqlite3 tool).

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Apps/Camera/inc/CameraModel.h"
#include "Apps/Common/inc/DataManager.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

std::array<UINT32, 13> Words(const CamSetting_t& p) {
  return {p.CamMode, p.SkinMode, p.Flip,   p.Mirror,           p.ISO,     p.NightShot, p.WhiteBalance,
          p.Brightness, p.Effect, p.Metering_Exposure, p.Quality, p.Size, p.ZoomIndex};
}

class CameraModelTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    gTflashStatus = 0;
    gSelectedTflash = 0;
  }
  void TearDown() override {
    gTflashStatus = 0;
    gSelectedTflash = 0;
    TablesTest::TearDown();
  }
  CameraSettingDB camSettings;
  CameraOptionDB camOptions;
  CamcorderSettingDB recSettings;
  CamcorderOptionDB recOptions;
};

TEST_F(CameraModelTest, PreviewSettingsOfTheCameraAndTheCamcorderShareZoomBrightnessAndEffect) {
  RunTables([&] {
    CCameraModel model;
    EXPECT_EQ(model.GetCameraState(), EPOWEROFF);
    model.LoadCameraSettings(&camSettings, &camOptions);
    EXPECT_EQ(Words(*model.GetPreviewSettings()), (std::array<UINT32, 13>{0, 0, 0, 0, 3, 0, 0, 4, 0, 0, 0, 3, 0}));
    EXPECT_EQ(model.GetCameraState(), EPREVIEW);
    EXPECT_EQ(model.GetViewfinderOptions()->MultiShotMode, kNoMultiShot);

    // A zoom, brightness and effect chosen in the camera follow into the camcorder...
    model.SetCommonPrevSettingZoom(5);
    model.SetCommonPrevSettingBrightness(7);
    model.SetCommonPrevSettingEffect(2);
    model.LoadCamcorderSettings(&recSettings, &recOptions);
    EXPECT_EQ(Words(*model.GetPreviewSettings()), (std::array<UINT32, 13>{1, 0, 0, 0, 3, 0, 0, 7, 2, 0, 1, 0, 5}));
    EXPECT_EQ(model.GetCameraState(), ERECORDING);
    EXPECT_EQ(model.GetCurrentCamMode(), ECamcorder);

    // ...and back: the camcorder's own values return to the camera.
    model.GetRecordViewfinderOptions()->Zoom = 9;
    model.GetRecordViewfinderOptions()->Size = 2;
    model.SetSettings();
    model.ChangeCamMode(ECAMERA);
    EXPECT_EQ(model.GetPreviewSettings()->ZoomIndex, 9u);
    EXPECT_EQ(model.GetPreviewSettings()->Brightness, 7u);
    EXPECT_EQ(model.GetPreviewSettings()->CamMode, 0u);
    EXPECT_EQ(model.GetCameraState(), EPREVIEW);

    // Entering the camcorder again keeps its options without a read; its settings are read anew.
    Sql("UPDATE CamcorderOption SET Size = 1");
    Sql("UPDATE CamcorderSetting SET Quality = 2");
    model.LoadCamcorderSettings(&recSettings, &recOptions);
    EXPECT_EQ(model.GetRecordViewfinderOptions()->Size, 2);
    EXPECT_EQ(model.GetPreviewSettings()->Quality, 3u);
    // Neither zoom nor brightness reached a table.
    EXPECT_EQ(Q("SELECT * FROM CameraOption"), "3|0|3|0\n");
  });
}

TEST_F(CameraModelTest, ACloseWritesOnlyTheRowsOfTheModesUsedAndDropsAMissingCard) {
  RunTables([&] {
    for (const char* table : {"CameraSetting", "CameraOption", "CamcorderSetting", "CamcorderOption"}) {
      Sql(std::string("CREATE TABLE IF NOT EXISTS written(tbl TEXT)"));
      Sql(std::string("CREATE TRIGGER log_") + table + " AFTER UPDATE ON " + table +
          " BEGIN INSERT INTO written VALUES('" + table + "'); END");
    }
    Sql("UPDATE CameraSetting SET Storage = 1");
    CCameraModel model;
    model.LoadCameraSettings(&camSettings, &camOptions);
    EXPECT_EQ(gSelectedTflash, 1);
    Sql("DELETE FROM written");
    model.GetViewfinderOptions()->ISO = 1;
    model.SaveDBCameraCamcorder();
    EXPECT_EQ(gSelectedTflash, 0);
  });
  const std::string db = JoinedDatabase();
  EXPECT_EQ(Sqlite3(db, "'SELECT tbl FROM written'"), "CameraOption\nCameraSetting\n");
  EXPECT_EQ(Sqlite3(db, "'SELECT Storage FROM CameraSetting; SELECT ISO FROM CameraOption'"), "0\n1\n");
}

}  // namespace
