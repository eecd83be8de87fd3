// A window system for the controls' tests: the toolkit started as the phone starts it, this
// build's resource image on the flash and mapped, a timer container, and one full-screen
// application window in front.

#pragma once

#include <memory>
#include <vector>

#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/GLib/bmp_holder.h"
#include "support/paged_memory.h"
#include "support/resource_image.h"
#include "tests/Apps/Common/Grafix/toolkit_start.h"
#include "tests/Apps/Common/Window/window_board.h"

namespace window_test {

class ControlBoard : public WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    testsupport::LoadBuiltResourceImage();
    grafix_test::StartToolkit();
    container_ = CAsyncTimerContainer::CreateContainer("TCont");
    window_ = std::make_unique<CControlGrafixWnd>(FALSE);
    window_->CreateWindow(nullptr, APPLICATION, nullptr, 0, 0, 320, 240, 0, 0);
  }
  void TearDown() override {
    grafix_test::StopToolkit();
    WindowBoard::TearDown();
  }
  // Inside the machine, before it goes.
  void Close() { window_.reset(); }

  static UINT16 ScreenPixel(INT32 x, INT32 y) {
    const grafMap* map = screenPort.portMap;
    return reinterpret_cast<const UINT16*>(map->pixBase + y * map->pixBytes)[x];
  }
  // A pixel of a picture of the resource image, as its record holds it.
  static UINT16 PicturePixel(IMAGE_INDEX picture, INT32 x, INT32 y) {
    image* record = nullptr;
    palData* palette = nullptr;
    if (!GetBmpImage(picture, &record, &palette)) return 0;
    const auto* rows = reinterpret_cast<const UINT8*>(record + 1);
    return reinterpret_cast<const UINT16*>(rows + y * record->imBytes)[x];
  }

  CAsyncTimerContainer* container_ = nullptr;
  std::unique_ptr<CControlGrafixWnd> window_;
};

}  // namespace window_test
