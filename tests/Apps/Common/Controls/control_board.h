// A machine for the controls: the window system's core (window_board.h) with the toolkit
// started as the phone starts it, the resource image this build made mapped into the paged
// window (pictures and fonts), the main timer container and a full-screen application window
// to put controls on. The test body runs in a task of priority 10.

#pragma once

#include <string>
#include <vector>

#include "Apps/Common/inc/label.h"
#include "base/GLib/bmp_holder.h"
#include "drivers/video/screen_manager.h"
#include "base/semaphore.h"
#include "drivers/lcd/lcdc_task.h"
#include "support/resource_image.h"
#include "tests/Apps/Common/Grafix/toolkit_start.h"
#include "tests/Apps/Common/Window/window_board.h"
#include "tests/platform/grafix/grafix_test_support.h"
#include "tests/support/lcd_requests.h"

namespace controls_test {

// The board's start inside the machine (after the window system's core), for fixtures of
// other machines too.
inline void StartControlsCore() {
  testsupport::LoadBuiltResourceImage();
  // The board semaphores the screen manager takes.
  bSemaInited = FALSE;
  Semaphore_Init();
  // The LCD task's queue, with nobody reading it.
  static UNSIGNED lcdStorage[100];
  std::memset(LCDC_GetQueue(), 0, sizeof(NU_QUEUE));
  NU_Create_Queue(LCDC_GetQueue(), const_cast<CHAR*>("LCDCQ"), lcdStorage, 100, NU_VARIABLE_SIZE,
                  6, NU_FIFO);
  grafix_test::StartToolkit(SS_16d);
  // A label timer of an earlier board went with its kernel.
  gLabelTimer = nullptr;
  mMainTContainer = CAsyncTimerContainer::CreateContainer("MainTContainer");
}

class ControlBoard : public window_test::WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    StartControlsCore();
  }

  // The requests the LCD task's queue holds, oldest first; the queue is emptied.
  static std::vector<UNSIGNED> LcdRequests() { return testsupport::LcdRequests(); }

  // The screen's pixel.
  static UINT16 ScreenPixel(INT32 x, INT32 y) {
    const grafMap* map = screenPort.portMap;
    return reinterpret_cast<const UINT16*>(map->pixBase + y * map->pixBytes)[x];
  }

  // Compares rectangle r of the screen with tests/fixtures/grafix/NAME.png.
  static void ExpectScreenGolden(const std::string& name, const rect& r) {
    const INT32 w = r.Xmax - r.Xmin, h = r.Ymax - r.Ymin;
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 2));
    for (INT32 y = 0; y < h; ++y) {
      for (INT32 x = 0; x < w; ++x) {
        const UINT16 p = ScreenPixel(r.Xmin + x, r.Ymin + y);
        std::memcpy(&pixels[static_cast<size_t>((y * w + x) * 2)], &p, 2);
      }
    }
    grafMap crop{w, h, w * 2, 16, 1, pixels.data()};
    grafix_test::ExpectGolden(name, &crop);
  }
};

// A full-screen application window in the phone's background colour.
class TestWnd : public CControlGrafixWnd {
 public:
  TestWnd() : CControlGrafixWnd(FALSE) {
    CreateWindow(nullptr, APPLICATION, u"Test", 0, 0, 320, 240, 0, 0);
    mWindow->cBack = 0x10F1;  // #16306B, the panel blue
  }
  ~TestWnd() override { CloseWindow(FALSE); }
  void Show() {
    PaintWindow();
    ShowWindow(nullptr);
  }
};

}  // namespace controls_test
