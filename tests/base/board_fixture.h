// A board for firmware unit tests: the chip's models on the bus, the kernel in `fast` time,
// and the board port's interrupt layer and 1 ms tick in place, as after the reset path; the
// test's own initialisation then stands in for Application_Initialize.
//
//   class UartTest : public BoardTest {};
//   TEST_F(UartTest, Echo) {
//     RunBoardTask([] { SystemMemory_Init(); }, [&] { ...the test body, as a task... });
//     EXPECT_EQ(Uart0Text(), "...");
//   }
//
// Firmware globals live as long as the test program, so each test starts from their load
// values again (ResetFirmwareState): the debug port and the UART driver's list, the platform
// tables, the panic service and its history, the object collector, the debug mask.

#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NUCLEUS/plus_specific/board_port.h"
#include "base/DBGUTL/dbg_port.h"
#include "base/DBGUTL/debug.h"
#include "base/Policy/music_disp_policy.h"
#include "base/Policy/robot.h"
#include "base/WDTTask/wdt_task.h"
#include "base/platform.h"
#include "Startup/startup.h"
#include "base/superpage.h"
#include "base/system_label.h"
#include "base/gc_engine.h"
#include "base/panic.h"
#include "tests/support/window_system.h"
#include "tests/support/file_system_stop.h"
#include "tests/support/history.h"
#include "tests/support/paged_memory.h"
#include "platform/arm926/cpu.h"
#include "platform/dm340/chip.h"
#include "platform/port/sdram.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/testing/kernel_test.h"

namespace boot_test {

struct TimedLine {
  sim::Nanos time;
  std::string text;
};

// The non-fatal reports the firmware made (the self-test robot's seam).
struct Report {
  std::string file;
  int line;
  int code;
};
inline std::vector<Report>& Reports() {
  static std::vector<Report> reports;
  return reports;
}
inline void RecordReport(const char* file, int line, int code) {
  Reports().push_back({file ? file : "", line, code});
}

// What ThePanic's message history holds, one text per print, oldest first.
using testsupport::HistoryTexts;

// The history as start-up opens it, with the panic service left disarmed so that a test's
// deliberate assertion shows its line without stopping the board.
inline void OpenHistory() {
  ThePanic.Create();
  ThePanic.m_PanicMode = TRUE;
}

// The board's part in a panic: the run stops where the firmware halted.
inline bool& Halted() {
  static bool halted = false;
  return halted;
}
inline void BoardHalt() {
  Halted() = true;
  nucleus::machine::request_stop();
}

// The self-test robot and the watchdog belong to tasks of a machine that is gone: what they
// left is dropped (not deleted: their locks went with the machine), and their entry points
// do nothing again until a test starts their tasks.
inline void ForgetDiagnosticTasks() {
  TheRobotPtr = nullptr;
  TheWatchDogPtr = nullptr;
  bEnable = FALSE;
}

inline void ResetFirmwareState() {
  // Disarmed first: what the last machine left behind is torn down without assertions.
  ThePanic.m_PanicMode = TRUE;
  for (auto& port : SDC_Port_List) port = nullptr;
  SDC_Port_Count = 0;
  bUartInitialized = FALSE;
  std::memset(&NuSerialPort, 0, sizeof NuSerialPort);
  ThePlatform.~CPlat();
  new (&ThePlatform) CPlat();
  // A new machine: the old one's kernel objects are gone with it.
  ThePanic.m_PanicMode = TRUE;
  gForcePrint = FALSE;
  delete ThePanic.m_pPanicMessage;
  ThePanic.m_pPanicMessage = nullptr;
  delete TheGCEngine.m_pCS;
  TheGCEngine.m_pCS = nullptr;
  TheGCEngine.m_bCreated = false;
  TheGCEngine.m_rcnt.clear();
  Reports().clear();
  SetReportObserver(&RecordReport);
  Halted() = false;
  SetPanicHaltRoutine(&BoardHalt);
  gDebugMask = DEFAULT_DEBUG_MASK;
  INT_Spurious_Count = 0;
  INT_Setup_FIQ(nullptr);  // the short-sound player sets its routine again at its start
  testsupport::ForgetWindowSystem();  // the toolkit's event ring, desk and timer container
  TheSystemLabel.m_mSLC.clear();  // the old machine's tasks are gone
  TheSuperPage = SuperPage{.Flip = 1};
  // The display policy's view of the screen, music and TV-out, as after power-on.
  CMusicDispPolicy* display = CMusicDispPolicy::getInstance();
  display->m_LCDState = SYSTEM_LCD_OFF;
  display->m_MusicState = SYSTEM_MUSIC_OFF;
  display->m_TVState = SYSTEM_TVOUT_OFF;
  dm340::sdram_clear();
  ForgetDiagnosticTasks();
  InstallBaseHooks();  // as the start-up does before anything else
}

class BoardTest : public nucleus::testing::KernelTest {
 protected:
  void SetUp() override { StartFresh(); }

  void TearDown() override {
    testsupport::StopFileSystem();
    nucleus::testing::KernelTest::TearDown();
    testsupport::PagedMemoryDown();
    ThePanic.m_PanicMode = TRUE;  // the machine is gone: nothing may panic on it now
    ForgetDiagnosticTasks();
    // Its tasks' labels too: a panic report in the next case (of another fixture) lists them,
    // and their control blocks were in this machine's pages.
    TheSystemLabel.m_mSLC.clear();
    if (chip_) chip_->detach();
    chip_.reset();
  }

  // A new board, as after power-on: for each case of a table.
  void StartFresh() {
    TearDown();
    ResetFirmwareState();
    uart0_text_.clear();
    uart0_lines_.clear();
    line_.clear();
    chip_ = std::make_unique<dm340::Chip>(sim::events(), arm926::cpu_lines());
    chip_->attach();
    chip_->uart0.on_transmit([this](uint8_t c) { Uart0Char(c); });
  }

  // Starts the machine (paused) as the reset path leaves it for the kernel: mode stacks,
  // interrupt controller and vectors, the tick; then `init` before the scheduler.
  void BootBoard(std::function<void()> init, nucleus::machine::Config config = {}) {
    nucleus::machine::start(config, [init = std::move(init)] {
      INT_System_Initialize();
      INT_Interrupts_Initialize();
      INT_Timer_Initialize();
      if (init) init();
    });
  }

  // Boots the board and runs `body` as the task "TEST" until it returns.
  void RunBoardTask(std::function<void()> init, std::function<void()> body,
                    OPTION priority = 10, sim::Nanos limit = 60 * sim::kSecond) {
    BootBoard([this, init = std::move(init), body = std::move(body), priority] {
      if (init) init();
      Spawn("TEST", priority, [body] {
        body();
        nucleus::machine::request_stop();
      });
    });
    if (nucleus::machine::run_until(limit) != nucleus::machine::Stop::kStopRequested) {
      ADD_FAILURE() << "the test task was still running after " << limit / sim::kMilli << " ms";
    }
  }

  // The message history, the system pool and the debug port, as Application_Initialize
  // opens them.
  static void OpenDebugPort() {
    OpenHistory();
    SystemMemory_Init();
    DBG_Init();
  }

  // Everything the first UART has sent, and its completed lines with their times.
  const std::string& Uart0Text() const { return uart0_text_; }
  const std::vector<TimedLine>& Uart0Lines() const { return uart0_lines_; }

  dm340::Chip& Chip() { return *chip_; }

 private:
  void Uart0Char(uint8_t c) {
    uart0_text_.push_back(static_cast<char>(c));
    if (c == '\r') return;
    if (c != '\n') {
      line_.push_back(static_cast<char>(c));
      return;
    }
    uart0_lines_.push_back({sim::events().now(), line_});
    line_.clear();
  }

  std::unique_ptr<dm340::Chip> chip_;
  std::string uart0_text_;
  std::string line_;
  std::vector<TimedLine> uart0_lines_;
};

}  // namespace boot_test
