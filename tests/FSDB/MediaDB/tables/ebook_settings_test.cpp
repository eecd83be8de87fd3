// The document viewer's settings over the "FileViewerSetting" row: a setter writes one column
// and tells the viewer once, only for a changed value; the last document is written once; the
// settings page's rows move up when the document cannot reflow; the row on the drive, read by
// sqlite3 from the joined page files, is what the viewer chose.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FSDB/MediaDB/SettingDB.h"
#include "Apps/EBook/inc/EbookSettings.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

struct Observer : MSettingObserver {
  std::vector<UINT8> items;
  void HandleSettingEvent(UINT8 aItem) override { items.push_back(aItem); }
};

// Counts the UPDATE statements that reach the row.
void CountUpdates() {
  Sql("CREATE TABLE IF NOT EXISTS updates (n INTEGER)");
  Sql("CREATE TRIGGER count_updates AFTER UPDATE ON FileViewerSetting BEGIN INSERT INTO updates VALUES (1); END");
}
std::string Updates() { return Q("SELECT count(*) FROM updates"); }

using EbookSettingsTest = TablesTest;

TEST_F(EbookSettingsTest, AChangedValueWritesItsColumnAndTellsTheViewerOnce) {
  RunTables([] {
    CountUpdates();
    Observer seen;
    CEbookSettings settings(nullptr, &seen);
    settings.InitSettings();
    // A fresh row: 30-pixel panning, reflow, map and controller on, no last document.
    EXPECT_EQ(settings.GetPanning(), Panning_30_PIXEL);
    EXPECT_EQ(settings.GetReflow() + settings.GetMapOn() + settings.GetController(), 0);
    EXPECT_EQ(settings.GetLastOpenedFile()[0], 0);

    struct Case {
      const char* name;
      void (CEbookSettings::*set)(UINT8);
      UINT8 value;
      const char* row;  // Panning|Reflow|MapOn|Controller after the call
      std::vector<UINT8> items;
      const char* updates;
    };
    const Case kCases[] = {
        {"panning unchanged", &CEbookSettings::SetPanning, 0, "0|0|0|0\n", {}, "0\n"},
        {"panning 70", &CEbookSettings::SetPanning, Panning_70_PIXEL, "2|0|0|0\n", {SETTING_PANNING}, "1\n"},
        {"reflow off", &CEbookSettings::SetReflow, 1, "2|1|0|0\n", {SETTING_REFLOW}, "2\n"},
        {"reflow off again", &CEbookSettings::SetReflow, 1, "2|1|0|0\n", {}, "2\n"},
        {"map off", &CEbookSettings::SetMapOn, 1, "2|1|1|0\n", {SETTING_MAPON}, "3\n"},
        {"controller off", &CEbookSettings::SetController, 1, "2|1|1|1\n", {SETTING_CONTROLLER}, "4\n"},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      seen.items.clear();
      (settings.*c.set)(c.value);
      EXPECT_EQ(seen.items, c.items);
      EXPECT_EQ(Q("SELECT Panning, Reflow, MapOn, Controller FROM FileViewerSetting"), c.row);
      EXPECT_EQ(Updates(), c.updates);
    }
  });
}

TEST_F(EbookSettingsTest, TheLastDocumentIsWrittenOnceAndAnOverlongPathIsRefused) {
  RunTables([] {
    CountUpdates();
    CEbookSettings settings;
    settings.InitSettings();
    const std::u16string path = u"/a/Other files/it's.pdf";
    EXPECT_TRUE(settings.SetLastOpenedFile(path.c_str(), 4));
    EXPECT_TRUE(settings.SetLastOpenedFile(path.c_str(), 4));
    EXPECT_EQ(Updates(), "1\n");
    EXPECT_EQ(Q("SELECT LastOpenedFullPathName, AgentType FROM FileViewerSetting"), "/a/Other files/it's.pdf|4\n");

    // 511 characters fit the field; 512 would be cut into another file's name.
    const std::u16string longest = u"/a/" + std::u16string(508, u'x');
    const std::u16string over = longest + u"y";
    EXPECT_TRUE(settings.SetLastOpenedFile(longest.c_str(), 1));
    EXPECT_FALSE(settings.SetLastOpenedFile(over.c_str(), 1));
    EXPECT_EQ(std::u16string(settings.GetLastOpenedFile()), longest);
    EXPECT_EQ(Q("SELECT length(LastOpenedFullPathName) FROM FileViewerSetting"), "511\n");

    // A second object reads what the first stored.
    CEbookSettings again;
    again.InitSettings();
    EXPECT_EQ(std::u16string(again.GetLastOpenedFile()), longest);
    EXPECT_EQ(again.GetAgentType(), 1);
  });
}

TEST_F(EbookSettingsTest, ThePagesRowsMapToTheSettingsWithAndWithoutReflow) {
  struct Case {
    BOOL reflows;
    INT32 row;
    std::vector<UINT8> items;
  };
  const Case kCases[] = {
      {TRUE, 0, {SETTING_PANNING}}, {TRUE, 1, {SETTING_REFLOW}},   {TRUE, 2, {SETTING_MAPON}},
      {TRUE, 3, {SETTING_CONTROLLER}}, {FALSE, 0, {SETTING_PANNING}}, {FALSE, 1, {SETTING_MAPON}},
      {FALSE, 2, {SETTING_CONTROLLER}}, {FALSE, 3, {}},
  };
  RunTables([&] {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::to_string(c.reflows) + " row " + std::to_string(c.row));
      Observer seen;
      CEbookSettings settings(nullptr, &seen);
      settings.SetFileTypeforReflow(c.reflows);
      settings.HandleSettingPageEvent(nullptr, ESettingPopupSavedAndClosed, 0, c.row, 1, nullptr, nullptr, -1, -1);
      EXPECT_EQ(seen.items, c.items);
      // Another tab, or an event other than a saved choice, changes nothing.
      seen.items.clear();
      settings.HandleSettingPageEvent(nullptr, ESettingPopupSavedAndClosed, 1, c.row, 0, nullptr, nullptr, -1, -1);
      settings.HandleSettingPageEvent(nullptr, ESettingPopupItemValueChanged, 0, c.row, 0, nullptr, nullptr, -1, -1);
      EXPECT_TRUE(seen.items.empty());
    }
    Observer seen;
    CEbookSettings settings(nullptr, &seen);
    settings.HandleSettingPageEvent(nullptr, ESettingWndClosed, -1, -1, -1, nullptr, nullptr, -1, -1);
    settings.HandleSettingPageEvent(nullptr, ESettingPopupWndClosed, -1, -1, -1, nullptr, nullptr, -1, -1);
    settings.HandleSettingPageEvent(nullptr, ESettingSysIndicator, -1, -1, -1, nullptr, nullptr, -1, -1);
    EXPECT_EQ(seen.items, (std::vector<UINT8>{SET_PICSEL_RESUME, SET_PICSEL_RESUME, SET_SYSINDICATOR_UPDATE}));
  });
}

TEST_F(EbookSettingsTest, TheRowOnTheDriveHoldsTheChoicesAfterAFailedWrite) {
  RunTables([] {
    CEbookSettings settings;
    settings.InitSettings();
    settings.SetPanning(Panning_90_PIXEL);
    settings.SetLastOpenedFile(u"/a/rgb.pdf", 4);
    // A failing write leaves the object with the choice; the table keeps what it had, and the
    // object's end writes its four choices back whole.
    Break("FileViewerSetting", "UPDATE");
    settings.SetMapOn(1);
    EXPECT_EQ(settings.GetMapOn(), 1);
    EXPECT_EQ(Q("SELECT MapOn FROM FileViewerSetting"), "0\n");
    Sql("DROP TRIGGER break_FileViewerSetting_UPDATE");
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(),
                    "'SELECT Panning, Reflow, MapOn, Controller, AgentType, LastOpenedFullPathName FROM "
                    "FileViewerSetting'"),
            "3|0|1|0|4|/a/rgb.pdf\n");
}

}  // namespace
