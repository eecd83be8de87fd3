// A machine for the small controls: the controls' window system (toolkit, resource image,
// timer container) with the main menu's default container and the menu engine's queue.
// Tests read what a control shows from its picture boxes' records.

#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/key_events.h"
#include "GLib/bmp_holder.h"
#include "base/platform.h"
#include "drivers/video/screen_manager.h"
#include "tests/Apps/Common/Window/control_fixture.h"

namespace controls_test {

// The menu engine's queue and event group, the queue roomier than the phone's: nothing reads it
// but the tests.
inline void OpenMenuEngineQueue() {
  static UNSIGNED tatStorage[1024];
  NU_QUEUE* tat = &GetQueueInfoPtr(Q_TAT)->queue;
  *tat = NU_QUEUE{};
  ASSERT_EQ(NU_Create_Queue(tat, const_cast<CHAR*>("Q_TAT"), tatStorage, 1024, NU_FIXED_SIZE, 1,
                            NU_FIFO),
            NU_SUCCESS);
  SYSINFO* engine = GetSysInfoPtr(T_TAT);
  engine->evGrp = NU_EVENT_GROUP{};
  ASSERT_EQ(NU_Create_Event_Group(&engine->evGrp, engine->name), NU_SUCCESS);
}

// The overlay commands sent to the menu engine since the last call, oldest first.
inline std::vector<UINT32> OverlayCommands() {
  std::vector<UINT32> words;
  UINT32 word = 0;
  UNSIGNED size = 0;
  while (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_TAT)->queue, &word, 1, &size, NU_NO_SUSPEND) ==
         NU_SUCCESS) {
    words.push_back(word);
  }
  return words;
}

// An application window of the whole screen.
class AppWnd : public CControlGrafixWnd {
 public:
  explicit AppWnd(BOOL autoAttach = FALSE) : CControlGrafixWnd(autoAttach) {}
  TK_WINDOW Create(CGrafixWnd* parent = nullptr) {
    return CreateWindow(parent, APPLICATION, u"App", 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  }
};

class ControlsBoard : public window_test::ControlBoard {
 protected:
  void StartInTask() override {
    ControlBoard::StartInTask();
    // The tests make their own windows.
    Close();
    // The main menu makes the default container on the phone.
    mMainTContainer = container_;
    OpenMenuEngineQueue();
    gTatStarted = 0;
    gAppDlgOpencnt = gSysDlgOpened = gPopupCnt = 0;
  }

  static std::vector<UINT32> OverlayCommands() { return controls_test::OverlayCommands(); }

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

};

}  // namespace controls_test
