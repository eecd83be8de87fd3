// TV output: moves the picture from the LCD to a TV set in NTSC or PAL and back. Starting it
// routes the sound to the TV path, darkens the backlight, holds the panel in its TV standby,
// drives the board's TV line and the video encoder's analogue output, lays video window 0 and
// bitmap window 0 out for the TV raster, redraws the user interface into the TV frame buffer
// and keeps the backlight and sleep managers from dimming or sleeping. Stopping hands the
// panel back to the LCD control task.
//
// The applications and the application manager call these when the modem side reports the
// TV cable or the TV-out setting changes, normally under the UI lock. They are not reentrant:
// two tasks must not start and stop TV output at the same time.

#pragma once

#include "drivers/video/screen_manager.h"
#include "base/types.h"
#include "base/dm340_regs.h"

enum TVOUT_MODE : UINT8 { NTSC = 0, PAL = 1 };

// Who draws the user interface that is redrawn on the new output.
enum TVOUT_UI_TYPE : UINT8 { TVOUT_UI_BMP = 0, TVOUT_UI_TAT = 1 };

// Whether video window 0 is shown on the TV.
enum TVOUT_VID_WIN_STATE : UINT8 { TVOUT_VID_WIN_OFF = 0, TVOUT_VID_WIN_ON = 1 };

// The frame buffer bitmap window 0 shows during TV output: the screen manager's TV buffer.
inline constexpr UINT32 TVOUT_BUF = TVOUT_FRAME;

// The DAC's clock gate in CLKC_MOD1 (its power is VENC_DACTST's bit 12).
inline constexpr UINT16 CLKC_MOD1_DAC = 0x0020;

// TV output started by TVoutStart and not yet stopped.
extern bool is_TV_In;
// 1 from the start of TVoutStart to the end of TVoutStop or TVoutStopVideoPause.
extern UINT16 gTVoutSet;

void TVoutStart(TVOUT_VID_WIN_STATE vidwin, TVOUT_UI_TYPE uiType);
void TVoutStop(TVOUT_VID_WIN_STATE vidwin, TVOUT_UI_TYPE uiType);
// As TVoutStop, but video window 0 keeps its place: a paused clip keeps its picture position.
void TVoutStopVideoPause(TVOUT_VID_WIN_STATE vidwin, TVOUT_UI_TYPE uiType);
void TVoutModeChange(TVOUT_MODE mode);
void TVoutVidWinCtrl(UINT8 enable);

// The document viewer's page in video window 0 during TV output, and back.
void TVoutEbookStart();
void TVoutEbookStop();

// After the modem side gives the screen back.
void TVoutStopActiveCP(TVOUT_UI_TYPE uiType);

// What TV output asks of the applications and the movie engine above it, installed by the
// start-up: whether the music player is the current application (it keeps its windows to
// itself while the TV-out setting stays on), whether music plays in the background (the panel
// stays dark on the way back), whether the movie engine holds a paused clip (its own handling
// lays the windows out for the TV) and the open clip's sizes. A member left null answers no,
// and a clip of no size.
struct TVoutClip {
  UINT16 recorded_width, recorded_height;  // as coded
  UINT16 shown_width;                      // on the panel
};
struct TVoutHooks {
  bool (*music_player_is_current)();
  bool (*music_in_background)();
  bool (*clip_paused)();
  TVoutClip (*clip)();
};
void TVout_InstallHooks(const TVoutHooks& hooks);

// The background-music variants of start and stop; nothing in the system calls them.
void TVoutStartActiveBGM(TVOUT_UI_TYPE uiType);
void TVoutStopActiveBGM(TVOUT_UI_TYPE uiType);

void is_TV_In_Set(bool on);
