// STAND-IN, replaced by the application manager and main menu work. Delete appmgr.h and
// appmgr.cpp when it merges.

#pragma once

#include <vector>

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// 1 while the modem side's alarm is shown: its dismissal keys pass the key lock.
extern INT32 gAlarmstatus;
// 1 while the phone's key lock is on (the modem side's setting); 0 at start.
extern UINT8 gKeyLockStatus;

// Creates the main-menu window object and starts it. The stand-in makes the main timer
// container "MainTContainer" and puts a window "MainMenu" on the desk, focused; that window
// keeps the events it is sent and logs each one.
void Application_Initialize_MainMenu(void* unused);

enum AppId : int {
  EAppNone = -1,
  EAppVideoPlayer = 0,
  EAppMusicPlayer = 1,
  EAppAlbum = 2,
  EAppEbookViewer = 3,
  EAppCamera = 4,
  EAppSetting = 5,
  EAppTutorial = 6,
  EAppCamcorder = 7,
  ECPKeyAgent = 8,
  EMainMenu = 9,
};

enum BGMMode : int { EBgmOff = 0, EBgmEnabled = 1, EBgmActive = 2 };

// The application interface, as far as the platform base and the drivers ask it which
// application is in front, whether music plays in the background, or to switch the panel. The
// stand-in answers what the last SetCurrentApp said (EAppNone at start).
class CAppInterface {
 public:
  static AppId GetCurrentApp();
  // LCD_ON, LCD_DIM or LCD_OFF to the LCD control task, once the application message task
  // runs; other values do nothing.
  static void RequestSetLCDStatus(UINT32 status);
  static BGMMode mBGMMode;
};

// The application manager's command queue: two-word commands {command, sub}. The stand-in
// makes it with the window system's start (the application manager's task is one of its
// services) and nothing reads it.
extern NU_QUEUE AppComQueue;

// The memory card's state, from the card-watch task.
inline constexpr UINT32 CMD_TFLASH_EVENT = 0x1001F007;
inline constexpr UINT32 SUB_CMD_TFLASH_CONNECT = 1;
inline constexpr UINT32 SUB_CMD_TFLASH_DISCONNECT = 2;
inline constexpr UINT32 SUB_CMD_TFLASH_UNRECOGNIZED = 8;
inline constexpr UINT32 SUB_CMD_TFLASH_NEED_FORMAT = 9;

namespace pending {
void SetCurrentApp(AppId app);
void CreateAppComQueue();
// The application message task runs from the window system's start on.
void SetAppMessageTaskReady(bool ready);
// The application manager's handling of the modem side's external event (main 8, sub 2) with
// no camera and no album running: the TV cable in (17) starts TV output while this processor
// has the display, the cable out (16) stops it. Runs in the calling task.
void AppManagerExternalEvent(UINT8 event);
// Ends every application (the manager's end-all): the stand-in counts and logs.
void EndAllApplications();
int& applications_ended();
// Whether the music player is playing (EV_MUSIC_PLAYING).
bool& music_playing();
// Starts an application; the stand-in records it and, when launches_complete() is set, reports
// its window up at once (EV_LAUNCH_COMPLETE), as a started application does.
void StartApplication(AppId app);
std::vector<AppId>& started_applications();
bool& launches_complete();
// Hands an application the message the manager is handling; the stand-in records it.
void ForwardToApplication(AppId app, UINT32 main, UINT8 sub);
std::vector<AppId>& forwarded_to();
}  // namespace pending
