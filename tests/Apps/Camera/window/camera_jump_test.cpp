// The application jump menu over the camera's and the camcorder's viewfinders, on the windows
// without their task (their queue is read here and its reports handed back): the up key opens
// an icon-only menu on the camera's icon with the idle timer stopped; a choice asks the
// application manager to switch, the own icon and the cancel key do not; every way of closing
// it (its report, the close command) brings the viewfinder back with the idle timer running;
// and the phone events that take the screen, end an alarm or answer the Bluetooth question
// delete it.

#include <cstring>
#include <vector>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/Camera/inc/CameraIPCHandler.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "base/key_events.h"
#include "tests/Apps/Camera/window/camera_window_board.h"

namespace {

rsEvent Click(INT16 key) {
  rsEvent e{};
  e.eventType = tkeyClick;
  e.eventButtons = key;
  return e;
}

struct Case {
  const char* name;
  std::vector<INT16> keys;      // to the jump menu; none: the close command instead
  std::vector<UINT8> jump;      // the switch request {from, to}; empty: none
  std::vector<UINT32> reports;  // the menu's reports queued for the window
};
const Case kCases[] = {
    {"left and centre: the documents", {EKEYLEFT, EKEYCENTER}, {EAppCamera, EAppEbookViewer}, {EOptionWndClosed}},
    {"right and centre: the settings", {EKEYRIGHT, EKEYCENTER}, {EAppCamera, EAppSetting}, {EOptionWndClosed}},
    {"centre on the camera's own icon", {EKEYCENTER}, {}, {EOptionWndCanceled}},
    {"the up key cancels", {EKEYUP}, {}, {EOptionWndCanceled}},
    {"the close command", {}, {}, {}},
};

class CameraJumpTest : public camera_test::CameraWindowBoard {
 protected:
  void StartInTask() override {
    CameraWindowBoard::StartInTask();
    // The manager's queue without its task: the switch requests stay in it for the test.
    theAppMsgTask = new CAppMsgTask();
    theAppMsgTask->CreateCommandProc(&app_queue_, "AppQueue");
    gBatteryLevel = 3;
  }
  // The switch requests sent to the manager since the last look.
  std::vector<UINT8> Jump() {
    std::vector<UINT8> out;
    UNSIGNED r[8] = {}, size = 0;
    while (NU_Receive_From_Queue(&app_queue_, r, 8, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      EXPECT_EQ(r[0], CMD_APP_EVENT);
      EXPECT_EQ(r[1], SUB_CMD_APP_JUMP);
      const UINT8* bytes = reinterpret_cast<const UINT8*>(&r[2]);
      out.insert(out.end(), bytes, bytes + 2);
    }
    return out;
  }
  // The jump menu's reports waiting on the camera's queue, as posted under aMain; each is
  // handed to aHandle as the camera task would.
  template <typename Handle>
  static std::vector<UINT32> Reports(NU_QUEUE* aQueue, UNSIGNED aMain, Handle aHandle) {
    std::vector<UINT32> events;
    UNSIGNED words[80];
    UNSIGNED n = 0;
    while (NU_Receive_From_Queue(aQueue, words, 80, &n, NU_NO_SUSPEND) == NU_SUCCESS) {
      if (words[0] != aMain || words[1] != ECMD_HANDLE_OPTIONWND) continue;
      OptionWndReport r{};
      std::memcpy(&r, &words[2], sizeof r);
      events.push_back(r.event);
      aHandle(&words[2], static_cast<UINT>(sizeof r));
    }
    return events;
  }
  static void Keys(COptionWnd* aMenu, const std::vector<INT16>& aKeys) {
    for (INT16 key : aKeys) {
      rsEvent e = Click(key);
      TK_Send_Message(aMenu->GetWindowHandle(), &e, 0);
    }
  }
  static void ExpectOpened(const COptionWnd* aMenu) {
    ASSERT_NE(aMenu, nullptr);
    EXPECT_FALSE(aMenu->IsHidden());
    EXPECT_FALSE(aMenu->mHasList) << "icons only";
    ASSERT_NE(aMenu->mJumpMenu, nullptr);
    EXPECT_EQ(aMenu->mJumpMenu->GetCurrentFocusedAppId(), EAppCamera);
    EXPECT_TRUE(mKeyBlocking);
  }
  NU_QUEUE app_queue_{};
};

TEST_F(CameraJumpTest, TheCameraViewfinderJumpsOrComesBack) {
  Run([&] {
    CCameraWnd camera;
    NU_QUEUE raw{};
    camera.CreateCommandProc(&raw, "QCamera");
    Prepare(&camera);
    camera.DrawPreviewWindow();
    camera.mCameraModel->SetCameraState(EPREVIEW);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      camera.Timer120Sec(TRUE);
      rsEvent up = Click(EKEYUP);
      camera.GrafixWndCommandProc(camera.GetWindowHandle(), &up, 0);
      ExpectOpened(camera.mOptionWnd);
      EXPECT_FALSE(camera.CAsyncTimer::IsActive()) << "no idle close under the menu";
      Keys(camera.mOptionWnd, c.keys);
      EXPECT_EQ(Jump(), c.jump);
      auto handle = [&](void* aData, UINT aSize) {
        camera._CommandProc(ECMD_MAIN_CAMERA_MUI, ECMD_HANDLE_OPTIONWND, aData, aSize);
      };
      EXPECT_EQ(Reports(&raw, ECMD_MAIN_CAMERA_MUI, handle), c.reports);
      if (c.keys.empty()) camera._CommandProc(ECMD_MAIN_CAMERA_MUI, ECMD_OPTION_WND_CLOSE, nullptr, 0);
      EXPECT_EQ(camera.mOptionWnd, nullptr);
      EXPECT_FALSE(mKeyBlocking);
      EXPECT_TRUE(camera.CAsyncTimer::IsActive()) << "the idle timer runs again";
      EXPECT_EQ(camera.mTimerMode, 0);
    }
    camera.DeleteCommandProc();
  });
}

TEST_F(CameraJumpTest, TheCamcorderViewfinderJumpsOrComesBack) {
  Run([&] {
    CAppInterface application;
    CAppInterface* const before = theAppInterface;
    theAppInterface = &application;
    CCameraWnd camera;
    NU_QUEUE raw{};
    camera.CreateCommandProc(&raw, "QCamera");
    auto* cam = OpenCamcorder(&camera);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      cam->Timer120Sec(TRUE);
      mKeyBlocking = FALSE;
      rsEvent up = Click(EKEYUP);
      cam->GrafixWndCommandProc(cam->GetWindowHandle(), &up, 0);
      ExpectOpened(cam->mOptionWnd);
      EXPECT_FALSE(cam->CAsyncTimer::IsActive());
      Keys(cam->mOptionWnd, c.keys);
      EXPECT_EQ(Jump(), c.jump);
      auto handle = [&](void* aData, UINT aSize) {
        cam->CommandProc(ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_HANDLE_OPTIONWND, aData, aSize);
      };
      EXPECT_EQ(Reports(&raw, ECMD_MAIN_CAMCORDER_UIEVENT, handle), c.reports);
      if (c.keys.empty()) cam->CommandProc(ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_OPTION_WND_CLOSE, nullptr, 0);
      EXPECT_EQ(cam->mOptionWnd, nullptr);
      EXPECT_FALSE(mKeyBlocking);
      EXPECT_TRUE(cam->CAsyncTimer::IsActive()) << "the idle timer runs again";
    }
    camera.DeleteCommandProc();
    theAppInterface = before;
  });
}

TEST_F(CameraJumpTest, PhoneEventsDeleteAnOpenJumpMenu) {
  Run([&] {
    CAppInterface application;
    CAppInterface* const before = theAppInterface;
    theAppInterface = &application;
    gCallStatus = 0;
    gAlarmstatus = 0;
    gSettingOpened = FALSE;
    {
      SCOPED_TRACE("camera: the screen taken");
      CCameraWnd camera;
      Prepare(&camera);
      camera.mCameraModel->SetCameraState(EPREVIEW);
      camera.PopOptionWnd();
      ASSERT_NE(camera.mOptionWnd, nullptr);
      camera.IPCLockProcess(0);
      EXPECT_EQ(camera.mOptionWnd, nullptr);
    }
    {
      SCOPED_TRACE("camera: the Bluetooth question answered");
      CCameraWnd camera;
      Prepare(&camera);
      camera.mCameraModel->SetCameraState(EPREVIEW);
      camera.PopOptionWnd();
      camera.mCameraModel->SetCameraState(EPREVIEWSTOP);
      camera.Bt_DialogHandleCommand(6);
      EXPECT_EQ(camera.mOptionWnd, nullptr);
      EXPECT_EQ(camera.mCameraModel->GetCameraState(), EPREVIEW);
    }
    CCameraWnd camera;
    Prepare(&camera);
    CCameraModel* model = camera.mCameraModel;
    auto* cam = MakeCamcorder(&camera, true);
    {
      SCOPED_TRACE("camcorder: the screen taken");
      cam->PopOptionWnd();
      cam->mTimerCancel = TRUE;
      camera.IPCLockProcess(0);
      EXPECT_EQ(cam->mOptionWnd, nullptr);
      EXPECT_FALSE(cam->mTimerCancel);
    }
    {
      SCOPED_TRACE("camcorder: an alarm's end");
      model->SetCamcorderState(ECAMVIEWSTOP);
      cam->PopOptionWnd();
      camera.IPCHandler()->AlarmHandleCommand(EAlarm_End);
      EXPECT_EQ(cam->mOptionWnd, nullptr);
      EXPECT_EQ(model->GetCamcorderState(), ECAMVIEWFINDER);
    }
    mKeyBlocking = FALSE;
    theAppInterface = before;
  });
}

}  // namespace
