// The factory display tests: the modem side sends a one-byte test code, the LCD control task
// runs it here in its own task (the only one that may wake the panel). The tests fill the
// user-interface bitmap window with colours, show the test picture, step the backlight, toggle
// dimming, put the panel to sleep and show a counting text screen over the main menu. They keep
// their state between messages, so the factory steps through them by repeating a code. Any code
// wakes the panel and lights the window first, so an unknown one still shows the phone alive.
//
// The camera and camcorder tests (7, 8) need the camera, which this build does not have yet:
// they are refused with a line.

#include <cstring>

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/Common/inc/grafix_wnd.h"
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

void sleep_exception(bool on) { SleepsetExceptionState(const_cast<char*>("LCD_ON"), on ? 1 : 0); }

// The counting text screen: its window and control, the digits so far and their counters.
constexpr int32_t kTextControl = 1;
constexpr int kDigitsPerLine = 24;
constexpr int kLines = 10;
constexpr UINT16 kTextFore = 32, kTextBack = 0xFFFF;
CGrafixWnd* theWindow = nullptr;
CTRL* theCtrl = nullptr;
int Count = 0;
int lineNum = 0;
char16_t textData[256] = {};
size_t textLength = 0;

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

// One more digit each time; a line holds 24, the screen ten lines, then it starts empty again.
void text_input() {
  _TatMenuOverayStart();
  if (theWindow == nullptr) {
    theWindow = new CGrafixWnd();
    theWindow->CreateWindow(nullptr, APPLICATION, reinterpret_cast<const UNICHAR*>(u"TextInput"), 0, 0,
                            kScreenWidth, kScreenHeight, 0, 0);
    theCtrl = TK_Create_Control(theWindow->mWindow, LTEXT, nullptr, 0, 0, kScreenWidth, kScreenHeight, nullptr,
                                inContent, kTextControl);
    theCtrl->cFore = kTextFore;
    theCtrl->cBack = kTextBack;
    theCtrl->font = SS_24d;
    theCtrl->data = textData;
    Count = lineNum = 0;
    textLength = 0;
    textData[0] = 0;
  }
  ++Count;
  textData[textLength++] = static_cast<char16_t>(u'0' + Count % 10);
  if (Count % kDigitsPerLine == 0) {
    textData[textLength++] = u'\n';
    if (++lineNum == kLines) Count = lineNum = 0, textLength = 0;
  }
  textData[textLength] = 0;
  theWindow->PaintWindow();
  _TatMenuOverayRefresh();
}

void text_close() {
  if (theWindow != nullptr) {
    delete theWindow;  // closes its window
    theWindow = nullptr;
    theCtrl = nullptr;
    textLength = 0;
    textData[0] = 0;
  }
  _TatMenuOverayStop();
  sleep_exception(false);
}

void panel_sleep() {
  CLCD::SetBrightness(0, false);
  CLCD::Q7L0352_Standby();
  sleep_exception(false);
  NU_Set_Events(&ThePlatform.GetSysInfoPtr(T_SLEEP)->evGrp, EV_SLEEP_TEST, NU_OR);
}

}  // namespace

void LCD_Color_Test(UINT8 code) {
  sleep_exception(true);
  CLCD::Q7L0352_WakeupFromStandby();
  NU_Sleep(60);
  CLCD::SetBrightness(static_cast<int>(CLCD::bri), false);
  // The panel stays lit until a later event starts the inactivity timer again.
  disable_backlight_ctl_timer();
  sprintln("lcd color test msg :0x%x", code);
  if (code == kCameraModule || code == kCamcorder) {
    sprintln("lcd test 0x%x: not available (no camera in this build)", code);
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
    case kTextScreen: text_input(); break;
    case kTextScreenClose: text_close(); break;
    case kNothing: break;
    default: sprintln("check lcd test value."); break;
  }
}
