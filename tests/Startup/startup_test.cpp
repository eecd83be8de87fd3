// The start-up spine, booted through the reset vector with every missing service stood in:
// the order of the steps, the initial task's sleep, the device-state record, and the
// allocator's handler.

#include "Startup/startup.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/superpage.h"
#include "platform/arm926/mmu.h"
#include "platform/board/card_image.h"
#include "platform/board/embedded_flash.h"
#include "tests/base/board_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using boot_test::BoardTest;

constexpr uint64_t kFlashBytes = 512ull << 20;
constexpr uint64_t kResourceImageAt = 0x00F00000;

class StartupTest : public BoardTest {
 protected:
  void TearDown() override {
    if (flash_) Chip().sdhost.disconnect(flash_.get());
    BoardTest::TearDown();
    flash_.reset();
  }

  // Powers on through the reset vector, as phonesim does, with the boot trace switched on:
  // the embedded flash carries the resource image as the factory leaves it, and the MMU
  // follows the tables.
  void PowerOn(sim::Nanos duration) {
    const std::string path = dir_ / "flash.img";
    std::string error;
    ASSERT_TRUE(board::CardImage::create_blank(path, kFlashBytes, &error)) << error;
    {
      std::ifstream in(RESOURCE_IMAGE_PATH, std::ios::binary);
      const std::vector<char> image(std::istreambuf_iterator<char>(in), {});
      ASSERT_FALSE(image.empty());
      std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
      out.seekp(kResourceImageAt);
      out.write(image.data(), static_cast<std::streamsize>(image.size()));
    }
    auto image = board::CardImage::open(path, &error);
    ASSERT_NE(image, nullptr) << error;
    flash_ = std::make_unique<board::EmbeddedFlash>(sim::events(), std::move(image));
    Chip().sdhost.connect(flash_.get());
    arm926::mmu_attach();
    gDebugMask |= KCOMMON;
    nucleus::machine::start({}, [] {
      INT_Set_Main(fw_main);
      INT_Initialize();
    });
    nucleus::machine::run_for(duration);
  }

  // Table tasks that announce themselves when they first run.
  static bool IsTaskStandIn(const std::string& line) {
    // The USB mode manager's first step checks the media folder while the file system is not
    // ready for names yet (its code page comes later), and says so; each MTP start checks again.
    if (line.rfind("[MTP] qnv5_mkdir error : ", 0) == 0) return true;
    // The USB controller's interrupt task and the camera task announce themselves under the
    // common debug bit.
    return line == "[UMSINT] UMSINT_task!" || line == "Camera Task Start!";
  }

  // The LCD control task's own lines: it puts the panel to standby at its start and lights it
  // when the modem side's stand-in hands this processor the display.
  static bool IsDisplayLine(const std::string& line) {
    return line.rfind("[LCD] ", 0) == 0 || line.rfind("LCD is ", 0) == 0 ||
           line.rfind("Brightness value", 0) == 0;
  }

  // The link service's start in the router task, which runs while "T_INIT" waits: the tasks it
  // creates, their first lines and the registrations the other tasks make with its agent.
  static bool IsLinkServiceLine(const std::string& line) {
    for (const char* slot : {"T_SEAGENT", "T_HANDLER", "T_FILEMGR", "T_IPCSYNC", "T_IPCTRAN"}) {
      if (line == Created(slot)) return true;
    }
    return line.rfind("----", 0) == 0 || line.rfind("====", 0) == 0;
  }

  static std::string Created(const char* slot_name) {
    return std::string("[TASK] CreateTaskWithSysInfo create success '") + slot_name + "' task";
  }

 private:
  testsupport::TempDir dir_;
  std::unique_ptr<board::EmbeddedFlash> flash_;
};

TEST_F(StartupTest, TheInitialTaskRunsItsStepsInOrder) {
  // The main menu's task and the data manager task take 160 KB of locked stack each, paged in
  // from the flash before the initial task goes on.
  PowerOn(800 * sim::kMilli);

  // "T_INIT" cannot be preempted: the tasks it starts run only while it waits, for the pages
  // of their stacks and control blocks to come in from the flash and during its sleep.
  std::vector<std::string> steps;
  std::vector<std::string> task_lines;
  std::vector<std::string> display_lines;
  std::vector<std::string> file_system_lines;
  std::vector<std::string> link_lines;
  std::size_t engine_at = 0, startui_at = 0;
  bool in_file_system = false;
  for (const auto& line : Uart0Lines()) {
    // The file system's own start reports each drive; here only its place in the order counts.
    if (line.text == "FileSystem_Init()_Start") in_file_system = true;
    if (line.text == "FileSystem_Init() End") in_file_system = false;
    if (in_file_system && line.text != "FileSystem_Init()_Start") {
      file_system_lines.push_back(line.text);
      continue;
    }
    if (IsTaskStandIn(line.text)) {
      task_lines.push_back(line.text);
      EXPECT_TRUE(engine_at != 0 && startui_at == 0) << line.text << " ran outside StartEngine";
      continue;
    }
    if (IsLinkServiceLine(line.text)) {
      link_lines.push_back(line.text);
      continue;
    }
    if (IsDisplayLine(line.text)) {
      EXPECT_NE(engine_at, 0u) << line.text << " came before StartEngine";
      display_lines.push_back(line.text);
      continue;
    }
    if (line.text == "[INIT] StartEngine") engine_at = steps.size();
    if (line.text == "[INIT] StartUI") startui_at = steps.size();
    steps.push_back(line.text);
  }
  const std::vector<std::string> expected = {
      "[INIT] SuperPage Flip:0 EarJack:0 TVoutPath:0 BtAVAudioPath:0 AudioPath:0 "
      "AudioAmpUsed:0 TVout:0 TVoutMode:1 TVoutPortrait:0 WaveFileNumber:0",
      "[INIT] StartSystem",
      "FileSystem_Init()_Start",
      "FileSystem_Init() End",
      "",  // the end line brings a line end of its own
      "[INIT] StartGrafixWnd",
      "[INIT] StartEngine",
      Created("T_TAT"),
      Created("T_SRL_KEY"),
      Created("T_MSG_ROU"),
      Created("T_UMSINT"),
      Created("T_MOVCTRL"),
      Created("T_MOVEVHa"),
      Created("T_MOVDISP"),
      Created("T_VDSVC"),
      Created("T_CAMERA"),
      Created("T_SLEEP"),
      Created("T_TOUCHKE"),
      Created("T_LCDC"),
      Created("T_WATCH_C"),
      Created("T_FSDB"),
      Created("T_MPEBUFF"),
      Created("T_MUSICEN"),
      Created("T_PCM_PLA"),
      Created("T_UMS_MTP"),
      "[INIT] Sleep 200",
      "[INIT] Slept 200 ticks",
      "[INIT] StartUI",
      "[AppMsgTask] Initialize",
      // The main menu's task hands the screen to the menu engine as it opens its window.
      "[GUI] CScreenManager::SetOwner(1)",
      "[DB Insert] Application_Initialize_DBInsert",
      // The key parser's task, started just before, runs while the initial task waits for the
      // data manager task's stack to come in from the flash.
      "[CParsingEventQueueTask]:[INIT]",
      "[INIT] T_INIT done",
  };
  EXPECT_EQ(steps, expected);
  // The file system's start reports each drive it mounts or rebuilds.
  ASSERT_FALSE(file_system_lines.empty());
  // Every table task got its turn (the main-menu engine, touch-key, LCD control, card-watch,
  // database, serial shell, short-sound player, movie control, movie event and movie display,
  // router and camera tasks and the frame service are the real ones: the engines wait silently
  // for their first command or picture, the frame service for its first frame, the touch keys and the short-sound player
  // print only
  // under their own debug bits, the card-watch task nothing until the modem side reports the
  // slot, the database task nothing while its requests succeed, the shell nothing until the
  // modem side sets the debug level, and the LCD control task starts by putting the panel to
  // standby).
  EXPECT_EQ(task_lines.size(), 3u);
  for (const char* slot : {"T_SEAGENT", "T_HANDLER", "T_FILEMGR", "T_IPCSYNC", "T_IPCTRAN"}) {
    EXPECT_NE(std::find(link_lines.begin(), link_lines.end(), Created(slot)), link_lines.end())
        << slot << " was not started by the router";
  }
  ASSERT_FALSE(display_lines.empty());
  EXPECT_EQ(display_lines[0], "[LCD] Q7L0352_Standby ");
}

TEST(SuperPage, ResetPutsTheFirstTenFieldsToTheirStartValues) {
  TheSuperPage.Flip = 1;  // its load value
  TheSuperPage.EarJack = true;
  TheSuperPage.AudioPath = TO_EARJACK;
  TheSuperPage.TVoutMode = 0;
  TheSuperPage.WaveFileNumber = 9;
  TheSuperPage.HallSensing = 5;
  TheSuperPage.Touchkey_Backlight = 3;
  ResetSuperPage();
  EXPECT_EQ(TheSuperPage.Flip, 0);
  EXPECT_FALSE(TheSuperPage.EarJack);
  EXPECT_EQ(TheSuperPage.AudioPath, NORMAL_PATH);
  EXPECT_EQ(TheSuperPage.TVoutMode, 1);
  EXPECT_EQ(TheSuperPage.WaveFileNumber, 0u);
  EXPECT_EQ(TheSuperPage.HallSensing, 5) << "later fields keep their values";
  EXPECT_EQ(TheSuperPage.Touchkey_Backlight, 3);
}

TEST_F(StartupTest, AFailedAllocationBeforeArmingReturnsToTheAllocator) {
  std::set_new_handler(NEW_ERR);
  NEW_ERR();
  EXPECT_EQ(std::get_new_handler(), nullptr) << "the allocator then fails its own way";
  EXPECT_TRUE(boot_test::HistoryTexts().empty());
}

TEST_F(StartupTest, AFailedAllocationOnceArmedIsAnAssertionAtItsFixedPlace) {
  bool returned = false;
  RunBoardTask(&BoardTest::OpenDebugPort, [&] {
    ThePanic.Create();
    Spawn("ALLOC", 5, [&] {
      NEW_ERR();
      returned = true;
    });
    NU_Sleep(20);
  });
  EXPECT_FALSE(returned);
  EXPECT_NE(Uart0Text().find("ASSERT Error( File:base\\src\\root, Line:475)\r\n"),
            std::string::npos);
}

}  // namespace
