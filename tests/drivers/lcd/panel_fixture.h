// A board with the display's devices for the LCD driver's tests: the chip's models, the LCD
// module's controller on its three-wire bus and the backlight's charge pump on GPIO 33, the
// kernel in `fast` time, and the LCD driver's state back at its load values for each case.
//
//   class LcdTest : public display_test::PanelTest {};
//   TEST_F(LcdTest, Standby) {
//     RunPanelTask("T_LCDC", [] { CLCD::Q7L0352_Standby(); });
//     EXPECT_FALSE(Lcd().showing());
//   }

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "drivers/lcd/lcd.h"
#include "platform/board/backlight_pump.h"
#include "platform/board/lcd_controller.h"
#include "platform/board/screen.h"
#include "tests/base/board_fixture.h"
#include "tests/drivers/lcd/lcd_state.h"

namespace display_test {

class PanelTest : public boot_test::BoardTest {
 protected:
  void SetUp() override { Fresh(); }

  void TearDown() override {
    pump_.reset();
    lcd_.reset();
    BoardTest::TearDown();
    ResetLcdState();  // the next case of the program may boot the whole firmware
  }

  // A new board with the panel running, as the boot loader leaves it.
  void Fresh() {
    StartFresh();
    lcd_ = std::make_unique<board::LcdController>(sim::events(), Chip().gpio);
    pump_ = std::make_unique<board::BacklightPump>(sim::events(), Chip().gpio);
    ResetLcdState();
  }

  // The lines the boot loader leaves driven: the controller's reset and the pump's control,
  // both high (their latch is set before they become outputs, so neither sees a pulse).
  static void BootLoaderLines() {
    for (USHORT line : {DM340_GIO_DMLCD_RESET, DM340_GIO_DMLCD_BL_EN}) {
      DM320_GIO_BitSet(line);
      DM320_GIO_SetMode(line, eDM320_GIO_MODE_GENERAL_OUTPUT);
    }
  }

  // Boots the board with the debug port, the boot loader's lines and the LCD lock, runs `init`
  // before the scheduler, then `body` as a task named `task` until it returns. The UART is
  // given time to send what the body printed.
  void RunPanelTask(const char* task, std::function<void()> body,
                    std::function<void()> init = nullptr, OPTION priority = 10,
                    sim::Nanos limit = 60 * sim::kSecond) {
    BootBoard([this, task, priority, init = std::move(init), body = std::move(body)] {
      OpenDebugPort();
      BootLoaderLines();
      CLCD::CreateSemaCLCD();
      if (init) init();
      Spawn(task, priority, [body] {
        body();
        NU_Sleep(50);
        nucleus::machine::request_stop();
      });
    });
    if (nucleus::machine::run_until(limit) != nucleus::machine::Stop::kStopRequested) {
      ADD_FAILURE() << "the test task was still running after " << limit / sim::kMilli << " ms";
    }
  }

  board::LcdController& Lcd() { return *lcd_; }
  board::BacklightPump& Pump() { return *pump_; }

  // The landscape screen as the panel shows it, at full backlight (the picture alone).
  dm340::Picture PanelPicture() {
    return board::Screen::lcd_view(Chip().venc.picture(), Lcd().showing(), 1.0);
  }

  bool Printed(const std::string& text) const {
    for (const auto& l : Uart0Lines()) {
      if (l.text == text) return true;
    }
    return false;
  }

 private:
  std::unique_ptr<board::LcdController> lcd_;
  std::unique_ptr<board::BacklightPump> pump_;
};

}  // namespace display_test
