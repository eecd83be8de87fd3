// STAND-IN, replaced by the application manager and main menu work. Delete appmgr.h and
// appmgr.cpp when it merges.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// 1 while the modem side's alarm is shown: its dismissal keys pass the key lock.
extern INT32 gAlarmstatus;

// Creates the main-menu window object and starts it.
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

// The application interface, as far as the platform base asks it which application is in
// front. The stand-in answers what the last SetCurrentApp said (EAppNone at start).
class CAppInterface {
 public:
  static AppId GetCurrentApp();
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
}  // namespace pending
