// The application manager's display defaults from the settings row as GSettingDB writes it:
// every backlight code, the TV-out mode inverted, the touch-pad light, the brightness levels;
// a brightness out of range or a missing row applies nothing and leaves the defaults to the
// next "active" report; once applied, never again.

#include <gtest/gtest.h>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "base/superpage.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

TEST_F(TablesTest, TheDisplayDefaultsComeFromTheSettingsRow) {
  RunTables([&] {
    struct Case {
      UINT8 normal, dimmed, light, tv, brightness;
      UINT32 normal_ms, dimmed_ms, level;  // level 0: the panel's level is not set
    };
    const Case kCases[] = {
        {0, 0, 0, 0, 0, 15000, 0, 2},       {1, 1, 1, 1, 1, 30000, 5000, 2},
        {2, 2, 0, 0, 2, 60000, 15000, 3},   {3, 3, 1, 1, 3, 180000, 60000, 4},
        {4, 4, 0, 0, 4, 600000, 180000, 5}, {5, 5, 1, 1, 5, 0, 0, 6},
        {9, 9, 0, 0, 6, 0, 0, 0},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << "normal " << int(c.normal) << " brightness " << int(c.brightness));
      GSettingDB db;
      ASSERT_EQ(db.SetBacklightNormal(c.normal), 0);
      ASSERT_EQ(db.SetBacklightDimmed(c.dimmed), 0);
      ASSERT_EQ(db.SetTouchpadLight(c.light), 0);
      ASSERT_EQ(db.SetTVoutMode(c.tv), 0);
      ASSERT_EQ(db.SetBrightness(c.brightness), 0);
      setBacklightTime(1, 1);
      CLCD::SetBrightnessValue(99);
      TheSuperPage.TVoutMode = 7;
      CAppMsgTask manager;
      manager.DefaultSettingValue();
      EXPECT_EQ(getBacklightNormalTime(), c.normal_ms);
      EXPECT_EQ(getBacklightDimmedTime(), c.dimmed_ms);
      EXPECT_EQ(TheSuperPage.Touchkey_Backlight, c.light);
      EXPECT_EQ(TheSuperPage.TVoutMode, c.tv == 0 ? 1 : 0);
      EXPECT_EQ(CLCD::GetBrightness(), c.level == 0 ? 99u : c.level);
      EXPECT_EQ(manager.defaultSetValue, c.level == 0 ? 0 : 1) << "deferred to the next report";
    }

    // Without the row nothing is applied, and the next report tries again.
    Sql("DELETE FROM GSetting");
    setBacklightTime(1, 1);
    CLCD::SetBrightnessValue(99);
    CAppMsgTask manager;
    manager.DefaultSettingValue();
    EXPECT_EQ(getBacklightNormalTime(), 1u);
    EXPECT_EQ(getBacklightDimmedTime(), 1u);
    EXPECT_EQ(CLCD::GetBrightness(), 99u);
    EXPECT_EQ(manager.defaultSetValue, 0);
  });
}

}  // namespace
