// The settings mirror: the modem side's language as the windows and the file names see it,
// the stored values item by item, and the items that do not exist.

#include "base/Settings/setting_manager.h"

#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/UTIL/semaphore.h"
#include "pending/filesystem.h"
#include "tests/base/board_fixture.h"
#include "tests/base/modem_router.h"

namespace {

using boot_test::BoardTest;

class SettingTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Forget();
  }

  // A mirror as static construction leaves it, and a file system that takes every code page.
  static void Forget() {
    TheSetting.~CSettingManager();
    new (&TheSetting) CSettingManager();
    bSemaInited = FALSE;  // a new machine: the old one's semaphores went with it
    pending::chcp_calls().clear();
    pending::set_chcp_result(0);
    modem_test::AgentNotices().clear();
  }

  void RunWithSemaphores(std::function<void()> body) {
    RunBoardTask([] { OpenDebugPort(); },
                 [body] {
                   ASSERT_EQ(Semaphore_Init(), 0);
                   body();
                 });
  }

  bool Printed(const std::string& line) const {
    return Uart0Text().find(line) != std::string::npos;
  }
};

TEST_F(SettingTest, TheModemSidesLanguagePicksTheTextsAndTheCodePageOfFileNames) {
  struct Case {
    const char* name;
    std::vector<UINT8> languages;  // as the modem side numbers them
    int chcp_result;
    UINT16 language;               // what the windows get
    INT32 codepage;
    std::vector<int> chcp_calls;
    bool changed;
    std::vector<std::string> notices;
  };
  const Case kCases[] = {
      {"the first message names English: the file system already runs 28591", {1}, 0,
       LANGUAGE_ENGLISH, 28591, {}, false, {"database init"}},
      {"Vietnamese after English", {1, 4}, 0, LANGUAGE_VIETNAMESE, 1258, {1258}, true,
       {"database init", "language changed"}},
      {"Vietnamese first: a first code page is no change", {4}, 0, LANGUAGE_VIETNAMESE, 1258,
       {1258}, false, {"database init"}},
      {"the same language twice", {4, 4}, 0, LANGUAGE_VIETNAMESE, 1258, {1258}, false,
       {"database init", "database init"}},
      {"Thai, then Chinese", {5, 2}, 0, LANGUAGE_CHINESE_CHINA, 936, {874, 936}, true,
       {"database init", "language changed"}},
      {"Indonesian (the modem side's 0)", {0}, 0, LANGUAGE_INDONESIA, 1252, {1252}, false,
       {"database init"}},
      {"a number the mirror does not know: English", {40}, 0, LANGUAGE_ENGLISH, 28591, {},
       false, {"database init"}},
      {"the file system refuses: the old code page stays", {1, 4}, -6, LANGUAGE_VIETNAMESE,
       28591, {1258}, false, {"database init", "database init"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    Forget();
    pending::set_chcp_result(c.chcp_result);
    RunWithSemaphores([&] {
      for (UINT8 l : c.languages) modem_test::Deliver(modem_test::Language(l));
    });
    EXPECT_EQ(TheSetting.GetData(DATA_LANGUAGE), c.language);
    EXPECT_EQ(TheSetting.m_Codepage.nCodepage, c.codepage);
    EXPECT_EQ(pending::chcp_calls(), c.chcp_calls);
    EXPECT_EQ(TheSetting.ChangedCodepage(), c.changed ? TRUE : FALSE);
    EXPECT_EQ(modem_test::AgentNotices(), c.notices);
  }
}

TEST_F(SettingTest, CodePageChangesAndFailuresAreLogged) {
  gDebugMask |= KCOMMON;
  pending::set_chcp_result(-6);
  INT32 refused = -1;
  RunWithSemaphores([&] {
    modem_test::Deliver(modem_test::Language(40));
    refused = TheSetting.SetCodepage(LANGUAGE_VIETNAMESE);
    pending::set_chcp_result(0);
    EXPECT_EQ(TheSetting.SetCodepage(LANGUAGE_RUSSIAN), 1251);
    EXPECT_EQ(TheSetting.m_Codepage.nPreCodepage, 28591);
    NU_Sleep(50);  // the lines on the wire
  });
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(Printed("[language]Error language value:40(Settings\\src\\SettingManager, 404)\r\n"));
  EXPECT_TRUE(Printed("[language]codepage : 28591 -> 1258 \r\n"));
  EXPECT_TRUE(Printed("[language]qnv5_chcp(1258) : -6 \r\n"));
  EXPECT_TRUE(Printed("[language]codepage : 28591 -> 1251 \r\n"));
}

TEST_F(SettingTest, ItemsStoreTheirOwnWidth) {
  struct Case {
    const char* name;
    DM_SETDATA item;
    UINT16 value;
    BOOL stored;
    UINT16 read_back;
  };
  const Case kCases[] = {
      {"the year takes 16 bits", DATA_DATEYEAR, 2007, TRUE, 2007},
      {"a byte item keeps the low byte", DATA_RINGTYPE, 300, TRUE, 44},
      {"the lock key is a truth value", DATA_LOCK_KEY, 5, TRUE, 1},
      {"the active flag cleared", DATA_AP_ACTIVE, 0, TRUE, 0},
      {"the last item", DATA_AP_ACTIVE, 0x100, TRUE, 1},
      {"no item 19", static_cast<DM_SETDATA>(19), 1, FALSE, 0xFFFF},
  };
  gDebugMask |= KCOMMON;
  RunWithSemaphores([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(TheSetting.SetData(c.item, c.value), c.stored);
      EXPECT_EQ(TheSetting.GetData(c.item), c.read_back);
    }
    // The refused item gave the semaphore back.
    EXPECT_TRUE(TheSetting.SetData(DATA_BLOFFTIME, 9));
    NU_Sleep(20);
  });
  EXPECT_TRUE(Printed("not exist SettingItemIndex\r\n"));
  EXPECT_EQ(TheSetting.GetData(DATA_BLOFFTIME), 9);
  EXPECT_EQ(TheSetting.GetData(DATA_DATEMONTH), 6) << "untouched items keep the start values";
  EXPECT_EQ(TheSetting.GetData(DATA_LCDBRIGHTNESS), 1);
}

TEST_F(SettingTest, WithoutItsSemaphoreTheMirrorRefusesWrites) {
  RunBoardTask([] { OpenDebugPort(); }, [] {
    EXPECT_FALSE(TheSetting.SetData(DATA_BLOFFTIME, 9));  // Semaphore_Init never ran
  });
  EXPECT_EQ(TheSetting.GetData(DATA_BLOFFTIME), 5);
}

}  // namespace
