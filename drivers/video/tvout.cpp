// TV output: the switch of the picture, the sound and the panel between the LCD and a TV set.
//
// On the TV the OSD's windows are 640 encoder clocks by 240 field lines, placed by the base
// position so that they sit in the middle of the standard's active picture; the user
// interface's 320 pixels are doubled across and each line is shown in both fields, while a
// clip's frame fills both fields with its own lines. On the LCD the windows are 240 panel
// pixels of four clocks (960) by 320 lines.

#include "drivers/video/tvout.h"

#include "DBGUTL/debug.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/state.h"
#include "base/superpage.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/power/sleep_manager.h"
#include "drivers/video/osd.h"

bool is_TV_In = false;
UINT16 gTVoutSet = 0;

namespace {

constexpr INT32 FLIP_WIDE = 2;

struct Origin {
  UINT16 x;
  UINT16 y;
};
constexpr Origin kTvBase[2] = {{166, 18}, {175, 45}};  // NTSC, PAL
constexpr Origin kLcdBase = {20, 1};
constexpr UINT16 kTvClocks = 640, kTvFieldLines = 240;
constexpr UINT16 kLcdClocks = 960, kLcdLines = 320;
constexpr UINT16 kUiLine = 320;     // the user interface's line, in pixels
constexpr UINT16 kPanelLine = 240;  // a line of the portrait panel
constexpr UINT16 kTvVideoLine = 640;
constexpr UINT16 kFullVideoLine = 720;  // a clip recorded at the TV's own 720 x 480

constexpr UINT16 VMOD_ENABLE = 0x0001, VMOD_TV_OUT = 0x0002, VMOD_LCD_SCAN = 0x0010,
                 VMOD_STANDARD = 0x00C0;
constexpr UINT16 VIOCTL_TV = 0x0004, DACTST_POWER_DOWN = 0x1000, SYNCCTL_TV = 0x4000;

constexpr const char* kException = "TV_OUT";

TVoutHooks gHooks{};

TVoutClip open_clip() { return gHooks.clip ? gHooks.clip() : TVoutClip{}; }

// Only the value 1 is PAL to the encoder and the movie engine; every other one is NTSC.
const Origin& tv_base(INT32 mode) { return kTvBase[mode == PAL ? 1 : 0]; }

bool ap_active() {
  UINT32 value = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &value, sizeof value);
  return value == 1;
}

bool flip_shows_windows() { return TheSuperPage.Flip == 0 || TheSuperPage.Flip == FLIP_WIDE; }

void backlight_exception(bool on) {
  CBacklightManager::getInstance()->setExceptionState(kException, on);
}

void sleep_exception(bool on) { SleepsetExceptionState(const_cast<char*>(kException), on ? 1 : 0); }

void touch_keys_on() {
  NU_Set_Events(&ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp, EV_TOUCHKEY_ENABLE, NU_OR);
}

// Waits for room: the panel must learn that it is the screen again.
void post_to_lcd_task(UNSIGNED code) {
  const STATUS s = NU_Send_To_Queue(LCDC_GetQueue(), &code, 1, NU_SUSPEND);
  ASSERT(s == NU_SUCCESS);
}

void redraw(TVOUT_UI_TYPE uiType) {
  if (uiType == TVOUT_UI_TAT) {
    TheScreenManager.DisplayTAT();
  } else {
    TheScreenManager.DisplayGrafix();
  }
}

void windows(bool video, bool bitmap) {
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, video ? 1 : 0);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, bitmap ? 1 : 0);
}

void tv_line_high() {
  DM320_GIO_SetMode(DM340_GIO_TV_ON, eDM320_GIO_MODE_GENERAL_OUTPUT);
  DM320_GIO_BitSet(DM340_GIO_TV_ON);
}

// The analogue output in the standard of the device-state record.
void encoder_for_tv() {
  REG16(CLKC_MOD1) |= CLKC_MOD1_DAC;
  const UINT16 standard = static_cast<UINT16>((TheSuperPage.TVoutMode & 3) << 6);
  REG16(VENC_VMOD) = static_cast<UINT16>(
      ((REG16(VENC_VMOD) | VMOD_ENABLE | VMOD_TV_OUT) & ~(VMOD_LCD_SCAN | VMOD_STANDARD)) |
      standard);
  REG16(VENC_VIOCTL) |= VIOCTL_TV;
  REG16(VENC_DACTST) &= static_cast<UINT16>(~DACTST_POWER_DOWN);
  REG16(VENC_SYNCCTL) |= SYNCCTL_TV;
}

void encoder_for_lcd() {
  REG16(VENC_VIOCTL) &= static_cast<UINT16>(~VIOCTL_TV);
  REG16(VENC_DACTST) |= DACTST_POWER_DOWN;
  REG16(VENC_SYNCCTL) &= static_cast<UINT16>(~SYNCCTL_TV);
  REG16(VENC_VMOD) = static_cast<UINT16>((REG16(VENC_VMOD) & ~VMOD_TV_OUT) | VMOD_LCD_SCAN);
}

// Backlight level 0 and its exception, the panel into its TV standby, then the TV line and
// the encoder's analogue output: the first half of every start.
void hand_panel_to_tv() {
  CLCD::SetBrightness(0, false);
  backlight_exception(true);
  H_OSD_Set_OSDMode_BG_COLOR_CLUT(0);
  windows(false, false);
  CLCD::Q7L0352_Standby_TVOut();
  sleep_exception(true);
  tv_line_high();
  encoder_for_tv();
}

void place_for_tv(INT32 mode) {
  const Origin& base = tv_base(mode);
  H_OSD_SetWinBasePos(base.x, base.y);
  H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, kTvClocks, kTvFieldLines);
  H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, kTvClocks, kTvFieldLines);
}

// Line lengths (in pixels), horizontal zoom (x1 vertically) and display of video window 0 and
// bitmap window 0; the user interface is always shown by fields.
void format_windows(UINT16 video_line, UINT16 bitmap_line, UINT16 video_zoom,
                    UINT16 bitmap_zoom, M_FIELD_FRAME video_display) {
  H_OSD_SetWinLineOffset(OSD_VID_WIN0, video_line);
  H_OSD_SetWinLineOffset(OSD_BMP_WIN0, bitmap_line);
  H_OSD_SetWinZoom(OSD_VID_WIN0, video_zoom, 1);
  H_OSD_SetWinZoom(OSD_BMP_WIN0, bitmap_zoom, 1);
  H_OSD_SetFieldFrame(OSD_VID_WIN0, video_display);
  H_OSD_SetFieldFrame(OSD_BMP_WIN0, M_FIELD);
}

// The windows' lines, zoom and display for the TV, the redraw into the TV buffer and that
// buffer in bitmap window 0: the second half of every start.
void show_on_tv(UINT16 video_line, TVOUT_UI_TYPE uiType) {
  format_windows(video_line, kUiLine, 1, 2, M_FRAME);
  redraw(uiType);
  H_OSD_SetWinBuffAddr(OSD_BMP_WIN0, TVOUT_BUF);
}

// A clip recorded at 720 x 480 keeps its own lines on the TV.
UINT16 tv_video_line() {
  const TVoutClip clip = open_clip();
  const bool full = clip.recorded_width == kFullVideoLine && clip.recorded_height == 480;
  return full ? kFullVideoLine : kTvVideoLine;
}

void lcd_layout(bool place_video) {
  H_OSD_SetWinBasePos(kLcdBase.x, kLcdBase.y);
  if (place_video) H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, kLcdClocks, kLcdLines);
  H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, kLcdClocks, kLcdLines);
  // A clip recorded 720 wide keeps lines of its shown width, in whole 32-byte units.
  const TVoutClip clip = open_clip();
  const UINT16 video_line = clip.recorded_width == kFullVideoLine
                                ? static_cast<UINT16>(clip.shown_width / 16 * 16)
                                : kPanelLine;
  format_windows(video_line, kPanelLine, 4, 4, M_FIELD);
}

// The backlight back at the normal level when this processor has the display, else dark.
// Answers whether it has the display.
bool backlight_for_lcd() {
  const bool active = ap_active();
  CLCD::SetBrightness(active ? static_cast<int>(CLCD::bri) : 0, false);
  backlight_exception(false);
  return active;
}

void stop(TVOUT_VID_WIN_STATE vidwin, TVOUT_UI_TYPE uiType, bool keep_video) {
  const UNSIGNED start = NU_Retrieve_Clock();
  if (!keep_video) sprintln("<<<TVout>>> TVoutStop Start... current clock = %d", start);
  if (!is_TV_In) return;
  is_TV_In = false;
  if (keep_video) {
    sprintln("<<<TVout>>> SettingForLCDout Start... ");
  } else {
    sprintln("<<<TVout>>> TVoutStop Start processing... current clock = %d", start);
  }
  TheAudioManager.SetTVout(false);
  DM320_GIO_BitClear(DM340_GIO_TV_ON);
  // In these flip states the panel is not woken here: it stays in standby until the LCD
  // control task lights it.
  if (TheSuperPage.Flip == 1 || TheSuperPage.Flip == 3) CLCD::setTVOut(FALSE);
  windows(false, false);
  DM320_GIO_TVOUT_ON(0);
  lcd_layout(!keep_video);
  REG16(CLKC_MOD1) &= static_cast<UINT16>(~CLKC_MOD1_DAC);
  H_OSD_Set_OSDMode_BG_COLOR_CLUT(0);
  CLCD::Q7L0352_WakeupFromStandby_TVOut();
  sleep_exception(false);
  encoder_for_lcd();
  redraw(uiType);
  REG16(VENC_VMOD) |= 0x3013;
  REG16(VENC_VIOCTL) = 0x2000;
  REG16(VENC_SYNCCTL) = 0x000F;
  // The music player keeps its windows to itself while the TV-out setting stays on.
  if (gHooks.music_player_is_current && gHooks.music_player_is_current() &&
      TheSuperPage.TVout == 1) {
    NU_Sleep(1);
  } else {
    windows(vidwin == TVOUT_VID_WIN_ON, true);
  }
  post_to_lcd_task(backlight_for_lcd() ? LCD_ON : LCD_OFF);
  // TV output has ended whoever has the display: the music policy's clock choice depends on it.
  TheState = SYSTEM_TVOUT_OFF;
  touch_keys_on();
  if (keep_video) {
    sprintln("<<<TVout>>> SettingForLCDout Complete...  %d clock consumed",
             NU_Retrieve_Clock() - start);
  } else {
    sprintln("<<<TVout>>> TVoutStop Complete...  %d clock consumed", NU_Retrieve_Clock() - start);
  }
  gTVoutSet = 0;
}

}  // namespace

void TVout_InstallHooks(const TVoutHooks& hooks) { gHooks = hooks; }

void TVoutStart(TVOUT_VID_WIN_STATE vidwin, TVOUT_UI_TYPE uiType) {
  gTVoutSet = 1;
  sprintln("<<<TVout>>> TVoutStart start...current clock = %d", NU_Retrieve_Clock());
  is_TV_In = true;
  TheAudioManager.SetTVout(true);
  const bool paused = gHooks.clip_paused && gHooks.clip_paused();
  hand_panel_to_tv();
  // A paused clip's own handling lays the windows out for the TV.
  if (paused) {
    NU_Sleep(1);
  } else {
    place_for_tv(TheSuperPage.TVoutMode);
  }
  show_on_tv(tv_video_line(), uiType);
  if (flip_shows_windows()) {
    DM320_GIO_BitSet(DM340_GIO_TV_ON);
    windows(vidwin == TVOUT_VID_WIN_ON, true);
  } else {
    // The redraw switched bitmap window 0 on; in this flip state the TV shows no window.
    windows(false, false);
  }
  TheState = SYSTEM_TVOUT_ON;
  touch_keys_on();
  sprintln("<<<TVout>>> TVoutStart Complete...");
}

void TVoutStop(TVOUT_VID_WIN_STATE vidwin, TVOUT_UI_TYPE uiType) { stop(vidwin, uiType, false); }

void TVoutStopVideoPause(TVOUT_VID_WIN_STATE vidwin, TVOUT_UI_TYPE uiType) {
  stop(vidwin, uiType, true);
}

// The windows go dark while the encoder changes its standard, and for a while on each side
// of the change, so the TV set can lock onto the new raster.
void TVoutModeChange(TVOUT_MODE mode) {
  TheSuperPage.TVoutMode = mode;
  if (TheSuperPage.TVout == 0) {
    NU_Sleep(1);
    return;
  }
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 0);
  NU_Sleep(300);
  REG16(VENC_VMOD) = static_cast<UINT16>((REG16(VENC_VMOD) & ~VMOD_STANDARD) | ((mode & 3) << 6));
  NU_Sleep(300);
  place_for_tv(mode);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 1);
}

void TVoutVidWinCtrl(UINT8 enable) { H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, enable); }

void TVoutEbookStart() {
  H_OSD_SetWinLineOffset(OSD_VID_WIN0, kTvVideoLine);
  H_OSD_SetWinZoom(OSD_VID_WIN0, 1, 1);
  H_OSD_SetFieldFrame(OSD_VID_WIN0, M_FRAME);
}

void TVoutEbookStop() {
  H_OSD_SetWinLineOffset(OSD_VID_WIN0, kPanelLine);
  H_OSD_SetWinZoom(OSD_VID_WIN0, 4, 1);
  H_OSD_SetFieldFrame(OSD_VID_WIN0, M_FIELD);
}

void TVoutStopActiveCP(TVOUT_UI_TYPE uiType) {
  sprintln("<<<TVout>>> TVoutStopActiveCP. current Tick = %d", NU_Retrieve_Clock());
  redraw(uiType);
  H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, kLcdClocks, kLcdLines);
}

void TVoutStartActiveBGM(TVOUT_UI_TYPE uiType) {
  hand_panel_to_tv();
  place_for_tv(TheSuperPage.TVoutMode);
  show_on_tv(kTvVideoLine, uiType);
  DM320_GIO_BitSet(DM340_GIO_TV_ON);
  TheState = SYSTEM_TVOUT_ON;
}

void TVoutStopActiveBGM(TVOUT_UI_TYPE uiType) {
  if (TheSuperPage.TVout == 1) {
    TheAudioManager.SetTVout(true);
    windows(false, false);
    tv_line_high();
    encoder_for_tv();
  } else {
    TheAudioManager.SetTVout(false);
    DM320_GIO_BitClear(DM340_GIO_TV_ON);
    REG16(CLKC_MOD1) &= static_cast<UINT16>(~CLKC_MOD1_DAC);
    lcd_layout(true);
    CLCD::Q7L0352_WakeupFromStandby_TVOut();
    windows(true, true);
    sleep_exception(false);
    encoder_for_lcd();
    backlight_for_lcd();
    if (gHooks.music_in_background && gHooks.music_in_background()) post_to_lcd_task(LCD_OFF);
  }
  redraw(uiType);
}

void is_TV_In_Set(bool on) { is_TV_In = on; }
