// The camera window's timer in simulated time, its expiries run as the timer container runs
// them: the self-timer's steps 10 ticks after the key and then a second apart, a ding on each
// step after the first and the shot on the last; the slider's hints back 3000 ticks after the
// last step of zoom or brightness.

#include <string>
#include <vector>

#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/AppMgr/inc/app_modem_events.h"
#include "base/key_events.h"
#include "drivers/audio/audio_manager.h"
#include "tests/Apps/Camera/window/camera_window_board.h"
#include "tests/support/pcm_requests.h"

namespace {

// The expiry reaches the window at once instead of through its task's queue, noting the tick.
class TimedCamera : public CCameraWnd {
 public:
  void TimerExpirationRoutineA(UNSIGNED) override {
    expiries.push_back(NU_Retrieve_Clock());
    dingsBefore.push_back(testsupport::PcmRequests::Played().size());
    shotsBefore.push_back(mCameraModel->GetCameraState() == ECAPTURING ? 1 : 0);
    TimerExpirationRoutineB();
  }
  std::vector<UNSIGNED> expiries;
  std::vector<size_t> dingsBefore, shotsBefore;
};

class CameraTimersTest : public camera_test::CameraWindowBoard {
 protected:
  static bool Visible(const CPictureBoxBase* box) {
    return box != nullptr && box->GetPictureBoxHandle() != nullptr &&
           (box->GetPictureBoxHandle()->cAttrib & HIDEATTR) == 0;
  }
};

TEST_F(CameraTimersTest, TheSelfTimerStepsASecondApartWithDingsAndShootsAtTheLast) {
  Run([&] {
    testsupport::PcmRequests::Start();
    gProfileSet = 0;
    gLockStatus = 1;
    gCallStatus = 0;
    gAlarmstatus = 0;
    TheAudioManager.m_nMidiVolume = 5;
    TimedCamera camera;
    Prepare(&camera);
    camera.mCommonImpl->InitCountIndicator(nullptr, &camera);
    camera.mTimerActive = TRUE;
    camera.mTimerCountTal = 3;
    camera.mCameraModel->SetCameraState(EPREVIEW);

    const UNSIGNED start = NU_Retrieve_Clock();
    rsEvent e{};
    e.eventType = tkeyClick;
    e.eventButtons = EKEYCENTER;
    camera.GrafixWndCommandProc(camera.GetWindowHandle(), &e, 0);
    testsupport::PcmRequests::Clear();  // the key's own sound
    NU_Sleep(3500);

    std::vector<UNSIGNED> after;
    for (UNSIGNED t : camera.expiries) after.push_back(t - start);
    EXPECT_EQ(after, (std::vector<UNSIGNED>{10, 1010, 2010, 3010}));
    EXPECT_EQ(camera.dingsBefore, (std::vector<size_t>{0, 0, 1, 2})) << "a ding on each step after the first";
    EXPECT_EQ(testsupport::PcmRequests::Played(),
              (std::vector<IMAGE_INDEX>(3, BIN_SOUND_CAMERA_SELF_DING)));
    EXPECT_EQ(camera.shotsBefore, (std::vector<size_t>{0, 0, 0, 0}));
    EXPECT_EQ(camera.mCameraModel->GetCameraState(), ECAPTURING) << "the shot at 3010";
    EXPECT_EQ(camera.mTimerMode, 0) << "the count-down's timer ends with the shot";
  });
}

TEST_F(CameraTimersTest, TheSlidersHintsComeBack3000TicksAfterTheLastStep) {
  Run([&] {
    TimedCamera camera;
    Prepare(&camera);
    camera.DrawPreviewWindow();
    mKeyBlocking = FALSE;
    const struct {
      INT16 sweep;
      INT32 hint;
    } kCases[] = {{7, EID_ArrowL}, {6, EID_ArrowR}};
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.sweep);
      camera.expiries.clear();
      ASSERT_TRUE(Visible(camera.CameraPicA[c.hint]));
      camera.SweepProc(c.sweep);
      EXPECT_FALSE(Visible(camera.CameraPicA[c.hint]));
      NU_Sleep(1000);
      // A second step starts the slider's time again.
      const UNSIGNED last = NU_Retrieve_Clock();
      camera.SweepProc(c.sweep);
      NU_Sleep(2990);
      EXPECT_FALSE(Visible(camera.CameraPicA[c.hint]));
      EXPECT_TRUE(camera.expiries.empty());
      NU_Sleep(20);
      ASSERT_EQ(camera.expiries.size(), 1u);
      EXPECT_EQ(camera.expiries[0] - last, 3000u);
      EXPECT_TRUE(Visible(camera.CameraPicA[c.hint]));
      EXPECT_EQ(camera.mTimerMode, 0) << "the idle timer runs again";
    }
  });
}

}  // namespace
