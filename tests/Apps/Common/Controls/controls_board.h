// A machine for the controls: the window system started as the phone starts it, this build's
// resource image in the paged window (pictures and fonts), a timer container, and a full-screen
// application window for the controls to live in. Tests read what a control shows from its
// picture boxes' records and from the screen.

#pragma once

#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "GLib/bmp_holder.h"
#include "base/SysCtrl/screen_manager.h"
#include "pending/appwnd.h"
#include "support/paged_memory.h"
#include "tests/Apps/Common/Window/window_board.h"

namespace controls_test {

// An application window of the whole screen.
class AppWnd : public CControlGrafixWnd {
 public:
  explicit AppWnd(BOOL autoAttach = FALSE) : CControlGrafixWnd(autoAttach) {}
  TK_WINDOW Create(CGrafixWnd* parent = nullptr) {
    return CreateWindow(parent, APPLICATION, u"App", 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  }
};

class ControlsBoard : public window_test::WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    static const std::vector<uint8_t> image = [] {
      std::ifstream in(RESOURCE_IMAGE_PATH, std::ios::binary);
      return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    testsupport::TestPageStore().Put(0x00F00000, image.data(), image.size());
    LoadVirtualImage();
    TheScreenManager.SetOwner(SCREEN_TAT);
    CGrafixInitT start;
    start.InitializeGrafix();
    container_ = CAsyncTimerContainer::CreateContainer("CtlCont");
    pending::played_window_sounds().clear();
    pending::overlay_calls().clear();
  }

  // The picture a box shows now (0 for none or no box).
  static IMAGE_INDEX Shown(const CPictureBoxBase* box) {
    return box != nullptr && box->mPicStruct != nullptr ? box->mPicStruct->mImageIndex : IMAGE_INDEX{};
  }
  static bool Visible(const CPictureBoxBase* box) {
    return box != nullptr && box->GetPictureBoxHandle() != nullptr &&
           (box->GetPictureBoxHandle()->cAttrib & HIDEATTR) == 0;
  }
  static rsEvent Click(INT16 key) {
    rsEvent e{};
    e.eventType = tkeyClick;
    e.eventButtons = key;
    return e;
  }
  static rsEvent Sweep(INT16 strip, INT16 direction, UINT8 type = tkeySweep) {
    rsEvent e{};
    e.eventType = type;
    e.eventButtons = strip;
    e.eventUser[0] = 1;
    e.eventUser[1] = direction;
    return e;
  }

  CAsyncTimerContainer* container_ = nullptr;
};

}  // namespace controls_test
