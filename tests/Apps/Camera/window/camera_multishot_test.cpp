// The series on the camera window without a sensor: what stops it before a picture (the down
// key's stop flag, the screen taken, a call, an alarm) and what each stop leaves: the result,
// the count of pictures taken, the counter and whether the pictures are held back.

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "base/base/superpage.h"
#include "tests/Apps/Camera/window/camera_window_board.h"

namespace {

class CameraMultiShotTest : public camera_test::CameraWindowBoard {};

TEST_F(CameraMultiShotTest, EachStopEndsTheSeriesBeforeItsPicture) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    camera.DrawPreviewWindow();
    camera.mMultiShotToggle = TRUE;
    struct Case {
      const char* name;
      bool stop;
      INT32 lock, call, alarm;
      INT32 result;
      UINT8 shotCount;  // 77: left as the caller set it (held back)
    };
    const Case kCases[] = {
        {"stop flag", true, 1, 0, 0, 3, 0},
        {"screen taken by the modem side", false, 0, 0, 0, 3, 0},
        {"call", false, 1, 1, 0, 3, 77},
        {"alarm", false, 1, 0, 1, 3, 77},
        {"no picture comes (sensor off)", false, 1, 0, 0, 1, 0},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      camera.mMultiCountNum = 9;
      camera.mMulitCount = 0;
      TheSuperPage.Camera.bCamStopOpp = c.stop;
      gLockStatus = c.lock;
      gCallStatus = c.call;
      gAlarmstatus = c.alarm;
      UINT8 shots = 77;
      // The camera task runs the series with the UI lock held.
      MGrafixProc::ObtainUILock();
      EXPECT_EQ(camera.MultiShotStart(&shots), c.result);
      MGrafixProc::ReleaseUILock();
      EXPECT_TRUE(camera.CheckBreak);
      EXPECT_EQ(camera.BreakCount, 0);
      EXPECT_EQ(shots, c.shotCount);
      EXPECT_EQ(camera.mCameraModel->GetCameraState(), ESAVING);
      EXPECT_FALSE(TheSuperPage.Camera.bCamStopOpp) << "the stop request is spent";
      EXPECT_FALSE(TheSuperPage.Camera.isMultishotCapturing);
      if (c.shotCount == 0) {
        EXPECT_FALSE(camera.mCommonImpl->IsCountHidden()) << "the counter shows 0 of the series";
      }
    }
    gLockStatus = 1;
    gCallStatus = 0;
    gAlarmstatus = 0;
  });
}

}  // namespace
