// The settings pages' rows over the real tables: every page's titles and values from fresh
// tables, each row's save landing in its own column (read back by the sqlite3 tool from the
// page files), stored values outside their lists, the camcorder's save mode 0, the storage
// row without a memory card, and a default name with quotes, percent signs and Thai letters.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Apps/Common/inc/DataManager.h"
#include "FSDB/MediaDB/DBAccess.h"
#include "Apps/Common/inc/setting_rows.h"
#include "Apps/EBook/inc/EbookSettings.h"
#include "base/SysUtil/textconv.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

std::string Utf8(const std::u16string& text) { return WideToUtf8(reinterpret_cast<const UNICHAR*>(text.c_str())); }

// "title=value" for every row of the page.
std::vector<std::string> Page(CSettingRows& rows) {
  std::vector<std::string> out;
  for (INT32 i = 0; i < rows.Count(); ++i)
    out.push_back(Utf8(SettingText(rows.Row(i)->mTitle)) + "=" + Utf8(rows.ValueText(i)));
  return out;
}

class SettingRowsTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    gTflashStatus = 0;
  }
  void TearDown() override {
    gTflashStatus = 0;
    TablesTest::TearDown();
  }
};

TEST_F(SettingRowsTest, EveryPageShowsItsRowsWithTheFreshTablesValues) {
  const std::vector<std::pair<AppId, std::vector<std::string>>> cases = {
      {EAppVideoPlayer,
       {"Repeat=Off", "Caption size=Normal", "Controller hide time=5 seconds", "Screen brightness=100%",
        "Aspect ratio=Original ratio"}},
      {EAppMusicPlayer, {"Repeat=Off", "Shuffle=Off", "Music overrides other sounds=On", "Equaliser type=Normal"}},
      {EAppAlbum, {"Screen brightness=100%", "Controller hide time=3 seconds", "Time per slide show=2 seconds"}},
      {EAppEbookViewer, {"Panning=30 pixel", "Reflow=On", "Map on=On", "Controller=On"}},
      {EAppCamera,
       {"Quality=Superfine", "Exposure metering=Center-Weighted", "Scene programs=Normal", "Shutter sound=Shutter 1",
        "Zoom sound=On", "Brightness sound=On", "Default storage=My photos", "Default name=Photo"}},
      {EAppCamcorder, {"Quality=Fine", "Default storage=My video clips", "Default name=Video"}},
  };
  RunTables([&] {
    for (const auto& [app, page] : cases) {
      CSettingRows rows(app);
      EXPECT_TRUE(CSettingRows::HasPage(app));
      EXPECT_EQ(Page(rows), page) << app;
    }
    for (AppId app : {EAppSetting, EAppTutorial, EAppNone}) {
      EXPECT_FALSE(CSettingRows::HasPage(app));
      EXPECT_EQ(CSettingRows(app).Count(), 0);
    }
    EXPECT_EQ(Utf8(SettingText(CSettingRows::PageTitle(EAppVideoPlayer))), "Video settings");
    EXPECT_EQ(Utf8(SettingText(CSettingRows::PageTitle(EAppCamcorder))), "Camcorder settings");
  });
}

TEST_F(SettingRowsTest, EachRowSavesIntoItsOwnColumn) {
  struct Case {
    AppId app;
    INT32 row;
    INT32 value;
    const char* column;  // table.column
    const char* shown;
  };
  const std::vector<Case> cases = {
      {EAppVideoPlayer, 0, 2, "VideoSetting.RepeatMode", "Repeat all"},
      {EAppVideoPlayer, 1, 2, "VideoSetting.CaptionSize", "Large"},
      {EAppVideoPlayer, 2, 3, "VideoSetting.MenuHideTime", "10 seconds"},
      {EAppVideoPlayer, 3, 2, "VideoSetting.DisplayBrightness", "40%"},
      {EAppVideoPlayer, 4, 1, "VideoSetting.AspectRatio", "Wide screen"},
      {EAppMusicPlayer, 0, 1, "MusicSetting.Repeat", "Repeat once"},
      {EAppMusicPlayer, 1, 0, "MusicSetting.Shuffle", "On"},
      {EAppMusicPlayer, 2, 1, "MusicSetting.MOverrides", "Off"},
      {EAppMusicPlayer, 3, 7, "MusicSetting.EQ", "Soft"},
      {EAppAlbum, 0, 3, "AlbumSetting.Brightness", "60%"},
      {EAppAlbum, 1, 2, "AlbumSetting.HideTime", "7 seconds"},
      {EAppAlbum, 2, 3, "AlbumSetting.TimePerSlideshow", "20 seconds"},
      {EAppEbookViewer, 0, 3, "FileViewerSetting.Panning", "90 pixel"},
      {EAppEbookViewer, 1, 1, "FileViewerSetting.Reflow", "Off"},
      {EAppEbookViewer, 2, 1, "FileViewerSetting.MapOn", "Off"},
      {EAppEbookViewer, 3, 1, "FileViewerSetting.Controller", "Off"},
      {EAppCamera, 0, 3, "CameraSetting.Quality", "Economy"},
      {EAppCamera, 1, 1, "CameraSetting.Exposure", "Spot"},
      {EAppCamera, 2, 1, "CameraSetting.NightShot", "Night-time landscape"},
      {EAppCamera, 3, 3, "CameraSetting.ShutterSound", "None"},
      {EAppCamera, 4, 1, "CameraSetting.ZoomSound", "Off"},
      {EAppCamera, 5, 1, "CameraSetting.BrightnessSound", "Off"},
      {EAppCamcorder, 0, 1, "CamcorderSetting.Quality", "Normal"},
  };
  // Every column the cases touch, as the sqlite3 tool reads it afterwards.
  std::string expected;
  std::string select;
  RunTables([&] {
    for (const Case& c : cases) {
      CSettingRows rows(c.app);
      EXPECT_TRUE(rows.Write(c.row, c.value)) << c.column;
      EXPECT_EQ(rows.Read(c.row), c.value) << c.column;
      EXPECT_EQ(Utf8(rows.ValueText(c.row)), c.shown) << c.column;
    }
    // Rows without a column and values below 0 store nothing.
    CSettingRows camera(EAppCamera);
    EXPECT_FALSE(camera.Write(7, 1));
    EXPECT_FALSE(camera.Write(8, 1));
    EXPECT_FALSE(camera.Write(0, -1));
  });
  for (const Case& c : cases) {
    const std::string column(c.column);
    const size_t dot = column.find('.');
    select += (select.empty() ? "" : " UNION ALL ") + std::string("SELECT '") + c.column + "', " +
              column.substr(dot + 1) + " FROM " + column.substr(0, dot);
    expected += std::string(c.column) + "|" + std::to_string(c.value) + "\n";
  }
  const std::string db = JoinedDatabase();
  EXPECT_EQ(Sqlite3(db, "\"" + select + "\""), expected);
  // The columns no row stores are as the tables made them.
  EXPECT_EQ(Sqlite3(db, "\"SELECT Volume, ListBy FROM VideoSetting; SELECT Volume FROM MusicSetting; "
                        "SELECT SingleShotMode, Storage, Name FROM CameraSetting\""),
            "7|0\n7\n0|0|Photo\n");
}

TEST_F(SettingRowsTest, StoredValuesOutsideTheirListsAreShownOrResetAsEachRowSays) {
  struct Case {
    AppId app;
    INT32 row;
    const char* set;  // the statement that stores the odd value
    int card;
    const char* shown;
    INT32 stored;  // the value the table holds afterwards
  };
  const std::vector<Case> cases = {
      {EAppAlbum, 2, "UPDATE AlbumSetting SET TimePerSlideshow=7", 0, "2 seconds", 0},
      {EAppAlbum, 1, "UPDATE AlbumSetting SET HideTime=300", 0, "3 seconds", 0},
      {EAppAlbum, 0, "UPDATE AlbumSetting SET Brightness=9", 0, "100%", 5},
      {EAppVideoPlayer, 0, "UPDATE VideoSetting SET RepeatMode=7", 0, "", 7},
      {EAppVideoPlayer, 3, "UPDATE VideoSetting SET DisplayBrightness=6", 0, "", 6},
      {EAppMusicPlayer, 1, "UPDATE MusicSetting SET Shuffle=2", 0, "", 2},
      {EAppCamera, 0, "UPDATE CameraSetting SET Quality=9", 0, "Superfine", 9},
      {EAppCamera, 3, "UPDATE CameraSetting SET ShutterSound=9", 0, "None", 9},
      {EAppCamera, 4, "UPDATE CameraSetting SET ZoomSound=5", 0, "On", 5},
      {EAppCamcorder, 0, "UPDATE CamcorderSetting SET Quality=4", 0, "Fine", 4},
      // Without a memory card a stored card becomes the phone again; with one it stays.
      {EAppCamera, 6, "UPDATE CameraSetting SET Storage=1", 0, "My photos", 0},
      {EAppCamera, 6, "UPDATE CameraSetting SET Storage=1", 1, "Memory card", 1},
      {EAppCamcorder, 1, "UPDATE CamcorderSetting SET Storage=1", 0, "My video clips", 0},
      {EAppCamcorder, 1, "UPDATE CamcorderSetting SET Storage=1", 1, "Memory card", 1},
  };
  RunTables([&] {
    for (const Case& c : cases) {
      Sql(c.set);
      gTflashStatus = c.card;
      CSettingRows rows(c.app);
      EXPECT_EQ(Utf8(rows.ValueText(c.row)), c.shown) << c.set;
      EXPECT_EQ(rows.Read(c.row), c.stored) << c.set;
      // The storage row offers the card only while one is present.
      if (rows.Row(c.row)->mKind == ESettingStorageRow) {
        EXPECT_EQ(rows.Choices(c.row).size(), c.card ? 2u : 1u);
      }
    }
  });
}

TEST_F(SettingRowsTest, CamcorderInSaveModeZeroOffersEconomyOnlyAndStoresIt) {
  RunTables([&] {
    Sql("UPDATE CamcorderOption SET RecordingMode=0");
    CSettingRows rows(EAppCamcorder);
    EXPECT_TRUE(rows.CamcorderSaveModeZero());
    ASSERT_EQ(rows.Choices(0).size(), 1u);
    EXPECT_EQ(Utf8(SettingText(rows.Choices(0)[0])), "Economy");
    EXPECT_EQ(Utf8(rows.ValueText(0)), "Economy");
    EXPECT_TRUE(rows.Write(0, 0));
    EXPECT_EQ(Q("SELECT Quality FROM CamcorderSetting"), "2\n");

    Sql("UPDATE CamcorderOption SET RecordingMode=1");
    EXPECT_FALSE(rows.CamcorderSaveModeZero());
    EXPECT_EQ(rows.Choices(0).size(), 3u);
    EXPECT_TRUE(rows.Write(0, 1));
    EXPECT_EQ(Utf8(rows.ValueText(0)), "Normal");
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "'SELECT Quality FROM CamcorderSetting'"), "1\n");
}

TEST_F(SettingRowsTest, DefaultNamesWithQuotesPercentAndThaiAreStoredAsTyped) {
  const std::vector<std::u16string> names = {u"It's 100% ภาพถ่าย", u"';DROP TABLE CameraSetting;--",
                                             u"%s%d%W''%", u"ภาษาไทย"};
  for (const std::u16string& name : names) {
    RunTables([&] {
      UNICHAR typed[31] = {};
      CopyName(typed, name);
      EXPECT_EQ(CameraSettingDB().SetDefaultName(typed), 0);
      EXPECT_EQ(CamcorderSettingDB().SetDefaultName(typed), 0);
      CSettingRows camera(EAppCamera);
      CSettingRows camcorder(EAppCamcorder);
      EXPECT_EQ(camera.ValueText(7), name);
      EXPECT_EQ(camcorder.ValueText(2), name);
    });
    const std::string db = JoinedDatabase();
    EXPECT_EQ(Sqlite3(db, "'SELECT count(*), Name FROM CameraSetting'"), "1|" + Utf8(name) + "\n");
    EXPECT_EQ(Sqlite3(db, "'SELECT count(*), Name FROM CamcorderSetting'"), "1|" + Utf8(name) + "\n");
  }
}

TEST_F(SettingRowsTest, DocumentsRowsFollowTheViewersRecordWhenItIsGiven) {
  RunTables([&] {
    CEbookSettings live;
    live.MapOn = 1;
    CSettingRows rows(EAppEbookViewer, &live, false);
    EXPECT_EQ(Page(rows), (std::vector<std::string>{"Panning=30 pixel", "Map on=Off", "Controller=On"}));
    EXPECT_TRUE(rows.Write(1, 0));
    EXPECT_TRUE(rows.Write(2, 1));
    EXPECT_EQ(live.MapOn, 0);
    EXPECT_EQ(live.Controller, 1);
    EXPECT_EQ(live.Reflow, 0);
    // Through the viewer's setters, which write the changed column.
    EXPECT_EQ(Q("SELECT MapOn, Controller FROM FileViewerSetting"), "0|1\n");
    CSettingRows reflowing(EAppEbookViewer, &live, true);
    EXPECT_EQ(reflowing.Count(), 4);
  });
}

}  // namespace
