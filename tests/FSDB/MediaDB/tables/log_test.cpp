// A failed statement is logged, only under its table's debug bit: the statement, then the
// operation with its code and the engine's text; the log never changes the result.

#include <gtest/gtest.h>

#include "FSDB/MediaDB/GSettingDB.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "base/DBGUTL/debug.h"
#include "tables_fixture.h"
#include "tests/support/history.h"

namespace {

using namespace tablestest;

std::string Printed() {
  std::string all;
  for (const std::string& t : testsupport::HistoryTexts()) all += t;
  return all;
}

TEST_F(TablesTest, AFailureIsLoggedUnderItsTablesBitOnly) {
  RunTables([] {
    Sql("DROP TABLE GSetting");
    const UINT32 mask = gDebugMask;
    struct Case {
      UINT32 mask;
      bool logged;
    };
    for (const Case& c : {Case{0, false}, Case{0x1000, false}, Case{0x200000, true}}) {
      testsupport::FreshHistory();
      gDebugMask = c.mask;
      UINT8 v = 4;
      EXPECT_EQ(GSettingDB().GetBrightness(&v), 1);
      EXPECT_EQ(v, 4);
      const std::string printed = Printed();
      EXPECT_EQ(printed.find("[FSDB] SELECT Brightness FROM GSetting") != std::string::npos, c.logged) << printed;
      EXPECT_EQ(printed.find("[FSDB] GetBrightness rtn = 1(no such table: GSetting)") != std::string::npos, c.logged)
          << printed;
    }
    testsupport::FreshHistory();
    gDebugMask = 0x1000;
    Sql("DROP TABLE MusicFiles");
    EXPECT_EQ(MusicDB().SetFileLock(3, 1), 1);
    EXPECT_NE(Printed().find("[FSDB] SetFileLock rtn = 1(no such table: MusicFiles)"), std::string::npos);
    gDebugMask = mask;
  });
}

}  // namespace
