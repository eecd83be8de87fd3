// The ids under which the applications, the main menu and the modem-side key parser register
// their command queues and windows with the application table (Apps/Common/inc/app_interface.h).

#pragma once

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
  EAppMax = 10,
};
