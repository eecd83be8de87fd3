// The factory display tests: the modem side sends a one-byte test code, the LCD control task
// runs it here in its own task (the only one that may wake the panel). The tests fill the
// user-interface bitmap window with colours, show the test picture, step the backlight, toggle
// dimming and put the panel to sleep. They keep their state between messages, so the factory
// steps through them by repeating a code.
//
// The camera and camcorder tests (7, 8) and the counting text screen (16, 18) need the camera
// and the window toolkit, which this build does not have yet: they are refused with a line.

#include <cstring>

#include "DBGUTL/debug.h"
#include "GLib/bmp_holder.h"
#include "SysCtrl/screen_manager.h"
#include "base/panic.h"
#include "base/platform.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/power/sleep_manager.h"
#include "drivers/power/sleep_task.h"
#include "drivers/video/osd.h"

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

void sleep_exception(bool on) { SleepsetExceptionState(const_cast<char*>("LCD_ON"), on ? 1 : 0); }

bool known(UINT8 code) { return (code >= kRed && code <= kPanelSleep) || (code >= kTextScreen && code <= kTextScreenClose); }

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

void panel_sleep() {
  CLCD::SetBrightness(0, false);
  CLCD::Q7L0352_Standby();
  sleep_exception(false);
  NU_Set_Events(&ThePlatform.GetSysInfoPtr(T_SLEEP)->evGrp, EV_SLEEP_TEST, NU_OR);
}

}  // namespace

void LCD_Color_Test(UINT8 code) {
  if (!known(code)) {
    sprintln("check lcd test value.");
    return;
  }
  sleep_exception(true);
  CLCD::Q7L0352_WakeupFromStandby();
  NU_Sleep(60);
  CLCD::SetBrightness(static_cast<int>(CLCD::bri), false);
  // The panel stays lit until a later event starts the inactivity timer again.
  disable_backlight_ctl_timer();
  sprintln("lcd color test msg :0x%x", code);
  if (code == kCameraModule || code == kCamcorder || code == kTextScreen || code == kTextScreenClose) {
    sprintln("lcd test 0x%x: not available (no camera or window toolkit in this build)", code);
    return;
  }
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 1);
  const UINT32 frame = H_OSD_GetWinBuffAddr(OSD_BMP_WIN0);
  switch (code) {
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
    default: break;  // kNothing
  }
}
