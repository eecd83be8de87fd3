// The settings mirror: the modem side's language as the windows and the file names see it,
// the stored values item by item, and the items that do not exist.

#include "base/Settings/setting_manager.h"

#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "base/semaphore.h"
#include "tests/QNV5/image_device.h"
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

  // A mirror as static construction leaves it.
  static void Forget() {
    TheSetting.~CSettingManager();
    new (&TheSetting) CSettingManager();
    bSemaInited = FALSE;  // a new machine: the old one's semaphores went with it
    modem_test::AgentNotices().clear();
  }

  // With file_system, the file system runs as start-up leaves it: up, with the flash's
  // code-page area registered and the start-up code page loaded. Without, it never started
  // and refuses every code-page change.
  void RunWithSemaphores(std::function<void()> body, bool file_system = true) {
    RunBoardTask([] { OpenDebugPort(); },
                 [&] {
                   ASSERT_EQ(Semaphore_Init(), 0);
                   if (file_system) StartFileSystem();
                   body();
                   if (file_system) {
                     EXPECT_EQ(qnv5_terminate(), 0);
                   }
                 });
  }

  void StartFileSystem() {
    if (flash_.empty()) {
      flash_ = tmp_ / "flash.img";
      qnv5test::make_image(flash_, (uint64_t{QNV5_CP_AREA_START} + QNV5_CP_AREA_SECTORS) * 512);
      qnv5test::run("dd status=none conv=notrunc bs=512 seek=" + std::to_string(QNV5_CP_AREA_START) +
                    " if=" QNV5_CODEPAGE_AREA " of=" + flash_);
      device_ = std::make_unique<qnv5test::ImageDevice>(flash_, u"/dev/mmc", 0x19A00000 / 512, 1);
    }
    ASSERT_EQ(qnv5_init(), 0);
    ASSERT_EQ(qnv5_pdev_reg(&device_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
  }

  static t_uint32 LoadedCodepage() { return cptable != nullptr ? cptable->info.codepage : 0; }

  qnv5test::TempDir tmp_;
  std::string flash_;
  std::unique_ptr<qnv5test::ImageDevice> device_;

  bool Printed(const std::string& line) const {
    return Uart0Text().find(line) != std::string::npos;
  }
};

TEST_F(SettingTest, TheModemSidesLanguagePicksTheTextsAndTheCodePageOfFileNames) {
  struct Case {
    const char* name;
    std::vector<UINT8> languages;  // as the modem side numbers them
    bool file_system;              // up; else every code-page change is refused
    UINT16 language;               // what the windows get
    INT32 codepage;
    t_uint32 loaded;               // the file system's code page afterwards
    bool changed;
    std::vector<std::string> notices;
  };
  const Case kCases[] = {
      {"the first message names English: the file system already runs 28591", {1}, true,
       LANGUAGE_ENGLISH, 28591, 28591, false, {"database init"}},
      {"Vietnamese after English", {1, 4}, true, LANGUAGE_VIETNAMESE, 1258, 1258, true,
       {"database init", "language changed"}},
      {"Vietnamese first: a first code page is no change", {4}, true, LANGUAGE_VIETNAMESE, 1258,
       1258, false, {"database init"}},
      {"the same language twice", {4, 4}, true, LANGUAGE_VIETNAMESE, 1258, 1258, false,
       {"database init", "database init"}},
      {"Thai, then Chinese", {5, 2}, true, LANGUAGE_CHINESE_CHINA, 936, 936, true,
       {"database init", "language changed"}},
      {"Indonesian (the modem side's 0)", {0}, true, LANGUAGE_INDONESIA, 1252, 1252, false,
       {"database init"}},
      {"a number the mirror does not know: English", {40}, true, LANGUAGE_ENGLISH, 28591, 28591,
       false, {"database init"}},
      {"the file system refuses: the old code page stays", {1, 4}, false, LANGUAGE_VIETNAMESE,
       28591, 0, false, {"database init", "database init"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    Forget();
    t_uint32 loaded = 0;
    RunWithSemaphores(
        [&] {
          for (UINT8 l : c.languages) modem_test::Deliver(modem_test::Language(l));
          loaded = LoadedCodepage();
        },
        c.file_system);
    EXPECT_EQ(TheSetting.GetData(DATA_LANGUAGE), c.language);
    EXPECT_EQ(TheSetting.m_Codepage.nCodepage, c.codepage);
    if (c.file_system) {
      EXPECT_EQ(loaded, c.loaded);
    }
    EXPECT_EQ(TheSetting.ChangedCodepage(), c.changed ? TRUE : FALSE);
    EXPECT_EQ(modem_test::AgentNotices(), c.notices);
  }
}

TEST_F(SettingTest, CodePageChangesAndFailuresAreLogged) {
  gDebugMask |= KCOMMON;
  INT32 refused = -1;
  RunWithSemaphores(
      [&] {
        modem_test::Deliver(modem_test::Language(40));
        refused = TheSetting.SetCodepage(LANGUAGE_VIETNAMESE);  // the file system is not up
        StartFileSystem();
        EXPECT_EQ(TheSetting.SetCodepage(LANGUAGE_RUSSIAN), 1251);
        EXPECT_EQ(TheSetting.m_Codepage.nPreCodepage, 28591);
        EXPECT_EQ(LoadedCodepage(), 1251u);
        EXPECT_EQ(qnv5_terminate(), 0);
        NU_Sleep(50);  // the lines on the wire
      },
      false);
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(Printed("[language]Error language value:40(Settings\\src\\SettingManager, 404)\r\n"));
  EXPECT_TRUE(Printed("[language]codepage : 28591 -> 1258 \r\n"));
  EXPECT_TRUE(Printed("[language]qnv5_chcp(1258) : -1 \r\n"));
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
