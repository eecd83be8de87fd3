// The factory display tests: the modem side sends a one-byte test code, the LCD control task
// runs it here in its own task (the only one that may wake the panel). The tests fill the
// user-interface bitmap window with colours, show the test picture, step the backlight, toggle
// dimming, put the panel to sleep and show a counting text screen over the main menu. They keep
// their state between messages, so the factory steps through them by repeating a code. Any code
// wakes the panel and lights the window first, so an unknown one still shows the phone alive.
//
// The camera module test (7) alternates a preview and a still shot; the camcorder test (8)
// cycles through recording the test clip "/a/CamTest.mp4", playing it, and showing its first
// picture before deleting it.

#include "Apps/Factory/lcd_color_test.h"

#include <cstring>

#include "VOZarod/src/vei.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CamVClip.h"
#include "BRISVEL/camera/Cam_Interface.h"
#include "QNV5/API/qnv5.h"
#include "base/base/memory_areas.h"
#include "base/state.h"
#include "DBGUTL/debug.h"
#include "GLib/bmp_holder.h"
#include "drivers/video/screen_manager.h"
#include "base/panic.h"
#include "base/platform.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/power/sleep_manager.h"
#include "drivers/power/sleep_task.h"
#include "drivers/video/osd.h"
#include "platform/grafix/grafix.h"

namespace {

enum TestCode : UINT8 {
  kRed = 1,
  kGreen = 2,
  kBlue = 3,
  kBacklightStep = 4,
  kBlack = 5,
  kPicture = 6,
  kCameraModule = 7,
  kCamcorder = 8,
  kPanelSleep = 9,
  kTextScreen = 16,
  kNothing = 17,
  kTextScreenClose = 18,
};

constexpr int kBacklightTop = 6;
constexpr UINT32 kPictureHeader = 20;  // the record's bytes in front of the pixels

int backlight_count = kBacklightTop;
bool dimming_on = true;

// The camera and camcorder tests: 0 idle, 1 recording the test clip, 2 playing it.
constexpr const UNICHAR* kTestClip = u"/a/CamTest.mp4";
constexpr UINT32 kShotBuffer = 0x27C0000, kShotWork = 0x2A6C000;
int gcamState = 0;
bool isCameraPowerOn = false;
UINT8 iCameraTestNum = 0;

// The camera and camcorder tests work in the camera application's memory (preview, shot,
// recording rings, the clip's playback), which an MTP session takes whole for its pools and
// task stacks and the applications share. A test claims it while the camera is on or a clip
// records or plays, so that no session or application starts over it meanwhile (an
// application that starts ends the tests first, LCD_Color_Test_GiveWay), and does not start
// while a session or a running application holds it.
constexpr UINT32 kTestHolders = kHeldByCamera | kHeldByCamcorder | kHeldByImageService | kHeldByMoviePlayer;
bool test_memory_claimed = false;

// One user of the tests' state at a time: a step of the LCD control task, or another task
// ending the tests.
NU_SEMAPHORE g_test_turn;
bool g_test_turn_made = false;

bool test_memory_in_use() { return isCameraPowerOn || gcamState != 0 || iCameraTestNum != 0; }

// Claims the memory for a test step about to use it; false (with the line) when a session or
// a running application holds it.
bool claim_test_memory(const char* test) {
  if (test_memory_claimed) return true;
  // The tests claim under the applications' own names, which a claim does not count against
  // itself: a running application's areas are looked at first.
  const UINT32 running = SdramAreasHeld() & kApplicationHolders;
  const UINT32 blocking = SdramHoldersShare(running, kTestHolders) ? running : ClaimSdramAreas(kTestHolders);
  if (blocking == 0) {
    test_memory_claimed = true;
    return true;
  }
  sprintln("%s refused: the %s holds its memory", test, SdramHolderName(blocking));
  return false;
}

// Gives the memory back once no test step uses it any more and the movie engine has done what
// the steps asked of it: a recording's stop (its save), a playback's start and stop and a first
// frame are commands the engine takes in turn, and the save of a clip can keep the ones behind
// it waiting for seconds, long after the step that gave them has ended.
void release_test_memory() {
  if (!test_memory_claimed || test_memory_in_use()) return;
  constexpr UNSIGNED kRestWaitTicks = 10000, kPollTicks = 20;
  for (UNSIGNED waited = 0; !VEI_EngineAtRest() && waited < kRestWaitTicks; waited += kPollTicks) {
    NU_Sleep(kPollTicks);
  }
  if (!VEI_EngineAtRest()) {
    DBG_LINE(KERROR, "[LCD] the movie engine is still busy with the tests' clip (state %d)",
             static_cast<int>(VEI_GetEngineState()));
  }
  ReleaseSdramAreas(kTestHolders);
  test_memory_claimed = false;
}

void sleep_exception(bool on) { SleepsetExceptionState(const_cast<char*>("LCD_ON"), on ? 1 : 0); }

// One frame of the window in one colour. (A frame is 240 x 320 pixels, 153600 bytes: the
// buffers of the screen manager lie one behind the other, so no more than that is written.)
void fill(UINT32 frame, UINT16 colour) {
  UINT16* px = U32_TO_PTR(UINT16*, frame);
  for (UINT32 i = 0; i < SCREEN_FRAME_BYTES / 2; ++i) px[i] = colour;
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 1);
}

void picture(UINT32 frame) {
  image* pic = nullptr;
  palData* palette = nullptr;
  const bool found = GetBmpImage(BMP_IMG_SETTING_SNOWBOARD, &pic, &palette);
  ASSERT(found);
  if (!found) return;
  CScreenManager::Rotate90(PTR_TO_U32(pic) + kPictureHeader, frame);
  if (!dimming_on) {
    CLCD::SetBrightness(static_cast<int>(CLCD::bri), false);
    dimming_on = true;
  } else {
    CLCD::SetBrightness(1, false);
    dimming_on = false;
  }
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 1);
}

void end_camcorder_test(bool power_off);
void end_tests();

// The counting text screen is the window system's (LCD_Color_Test_TextStep).
void text_input() {
  end_camcorder_test(true);
  LCD_Color_Test_TextStep();
}

void text_close() {
  LCD_Color_Test_TextClose();
  sleep_exception(false);
}

void panel_sleep() {
  // The chip's sleep would cut a test recording off mid-clip (the sensor loses its state and
  // the clip's tasks run on over it): it is stopped and saved first.
  if (gcamState == 1) end_tests();
  CLCD::SetBrightness(0, false);
  CLCD::Q7L0352_Standby();
  sleep_exception(false);
  NU_Set_Events(&ThePlatform.GetSysInfoPtr(T_SLEEP)->evGrp, EV_SLEEP_TEST, NU_OR);
}

CamSetting_t TestSettings(UINT32 mode, UINT32 size) {
  CamSetting_t s;
  std::memset(&s, 0, sizeof s);
  s.CamMode = mode;
  s.ISO = 3;
  s.NightShot = 4;
  s.WhiteBalance = 0;
  s.Brightness = 4;
  s.Size = size;
  return s;
}

void delete_clip() {
  if (qnv5_unlink(kTestClip) != 0) sprintln("qnv5_unlink Error %d", static_cast<int>(qnv5_get_errno()));
}

// Ends a camcorder test in progress.
void end_camcorder_test(bool power_off) {
  if (gcamState == 1) {
    sprintln("Stop Cam");
    fn_ESDCheck_Stop();
    Cam_Stop();
    NU_Sleep(100);
    if (power_off) {
      CI_PowerOff();
      isCameraPowerOn = false;
      NU_Sleep(100);
    }
    delete_clip();
  } else if (gcamState == 2) {
    sprintln("Stop Video");
    VEI_playStop(0);
    NU_Sleep(500);
    delete_clip();
  }
  gcamState = 0;
}

void power_and_preview(CMR_INITSETTING_MODE mode, const CamSetting_t& settings) {
  CI_PowerOn(mode);
  isCameraPowerOn = true;
  CI_StartPreview(settings);
}

void camera_module_test(UINT8 code) {
  if (!claim_test_memory("camera module test")) return;
  TheState.m_bCheckPolicy = false;
  const CamSetting_t settings = TestSettings(0, 3);
  sprintln("camera module test msg :0x%x", code);
  end_camcorder_test(false);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 0);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN1, 0);
  if (iCameraTestNum == 0) {
    H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
    if (!isCameraPowerOn) {
      power_and_preview(CMR_INITSETTING_CAMERA, settings);
    } else {
      CI_StartPreview(settings);
    }
    iCameraTestNum = 1;
  } else {
    if (!isCameraPowerOn) {
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
      power_and_preview(CMR_INITSETTING_CAMERA, settings);
    }
    UINT32 shot = kShotBuffer, size = 0, work = kShotWork;
    CI_SingleShotCapture(0, &shot, &size, &work);
    CI_PowerOff();
    isCameraPowerOn = false;
    iCameraTestNum = 0;
  }
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
}

void camcorder_test() {
  sprintln("Camcorder test");
  if (!claim_test_memory("camcorder test")) return;
  TheState.m_bCheckPolicy = false;
  const CamSetting_t settings = TestSettings(1, 0);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 0);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN1, 0);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  if (gcamState == 0) {
    sprintln("Start Cam");
    if (!isCameraPowerOn) {
      CI_PowerOn(CMR_INITSETTING_CAMCORDER);
      isCameraPowerOn = true;
      NU_Sleep(50);
      CI_StartPreview(settings);
    }
    NU_Sleep(50);
    CI_Control(0, 1);
    NU_Sleep(50);
    CMR_Set_CaptureMode(MM_CAM_VIDEO, CI_GetImageSize(MM_CAM_VIDEO, 0));
    NU_Sleep(500);
    serial_start = TRUE;
    Cam_Start(kTestClip, 0, 1, nullptr);
    gcamState = 1;
  } else if (gcamState == 1) {
    sprintln("Start Video");
    Cam_Stop();
    NU_Sleep(20);
    serial_start = TRUE;
    VEI_setMUIInterface(nullptr);
    VEI_playStart(kTestClip, 0, TRUE, GENERAL, TRUE, nullptr);
    NU_Sleep(20);
    fn_ESDCheck_Stop();
    NU_Sleep(20);
    CI_PowerOff();
    isCameraPowerOn = false;
    NU_Sleep(1000);
    gcamState = 2;
  } else {
    sprintln("Stop Video");
    VEI_playStop(0);
    NU_Sleep(1000);
    VEI_dispFirstFrame(kTestClip, 0, TRUE, GENERAL, 320, 240);
    NU_Sleep(500);
    delete_clip();
    gcamState = 0;
  }
  NU_Sleep(10);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 0);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN1, 0);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
}

// Stops a recording, if one runs, and waits until its clip is saved; stops the clip's playback;
// turns the test's camera off and gives the memory back. The caller has the turn.
void end_tests() {
  if (gcamState == 1) {
    constexpr UNSIGNED kSaveWaitTicks = 10000, kPollTicks = 20;
    sprintln("Stop Cam");
    fn_ESDCheck_Stop();
    Cam_Stop();
    // The stop and the saving run in the movie engine's tasks; the clip's tasks end once its
    // index is on the drive.
    for (UNSIGNED waited = 0; CamFunc::VideoClipRecording() && waited < kSaveWaitTicks; waited += kPollTicks) {
      NU_Sleep(kPollTicks);
    }
    if (CamFunc::VideoClipRecording()) DBG_LINE(KERROR, "[LCD] the test recording is not saved yet");
  } else if (gcamState == 2) {
    sprintln("Stop Video");
    VEI_playStop(0);
  }
  if (isCameraPowerOn) CI_PowerOff();
  isCameraPowerOn = false;
  iCameraTestNum = 0;
  // The clip stays, as after the test's own stop; the next code 8 starts a new recording.
  gcamState = 0;
  release_test_memory();
}

// A step waits for another task that ends the tests, and that task for the step; the longest
// step (a recording's start or its playback) takes under 2 s, an ending that waits for a
// recording's save up to 10 s, and either may then wait up to 10 s for the movie engine before
// the memory goes back (both only when the engine is held up, a failed recording). A wait
// that runs out goes on, as without the turn.
constexpr UNSIGNED kTurnWaitTicks = 12000;

bool take_turn() {
  return g_test_turn_made && NU_Obtain_Semaphore(&g_test_turn, kTurnWaitTicks) == NU_SUCCESS;
}

void give_turn(bool taken) {
  if (taken) NU_Release_Semaphore(&g_test_turn);
}

}  // namespace

void LCD_Color_Test_Create() {
  const STATUS status = NU_Create_Semaphore(&g_test_turn, const_cast<CHAR*>("FactoryTest"), 1, NU_FIFO);
  ASSERT(status == NU_SUCCESS);
  g_test_turn_made = status == NU_SUCCESS;
}

void LCD_Color_Test_EndRecording() {
  const bool taken = take_turn();
  end_tests();
  give_turn(taken);
}

void LCD_Color_Test_GiveWay(UINT32 holders) {
  if (SdramHoldersShare(holders, kTestHolders)) LCD_Color_Test_EndRecording();
}

void LCD_Color_Test(UINT8 code) {
  const bool taken = take_turn();
  sleep_exception(true);
  CLCD::Q7L0352_WakeupFromStandby();
  NU_Sleep(60);
  CLCD::SetBrightness(static_cast<int>(CLCD::bri), false);
  // The panel stays lit until a later event starts the inactivity timer again.
  disable_backlight_ctl_timer();
  sprintln("lcd color test msg :0x%x", code);
  if (code != kCameraModule && code != kCamcorder) H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 1);
  const UINT32 frame = H_OSD_GetWinBuffAddr(OSD_BMP_WIN0);
  switch (code) {
    case kCameraModule: camera_module_test(code); break;
    case kCamcorder: camcorder_test(); break;
    case kRed: fill(frame, 0xF800); break;
    case kGreen: fill(frame, 0x0FE0); break;
    case kBlue: fill(frame, 0x001F); break;
    case kBacklightStep:
      CLCD::SetBrightness(backlight_count, false);
      if (--backlight_count < 0) backlight_count = kBacklightTop;
      fill(frame, 0xFFFF);
      break;
    case kBlack:
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN1, 0);
      fill(frame, 0x0000);
      break;
    case kPicture: picture(frame); break;
    case kPanelSleep: panel_sleep(); break;
    case kTextScreen: text_input(); break;
    case kTextScreenClose: text_close(); break;
    case kNothing: break;
    default: sprintln("check lcd test value."); break;
  }
  release_test_memory();
  give_turn(taken);
}
