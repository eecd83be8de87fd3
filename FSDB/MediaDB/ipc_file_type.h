// The modem side's kinds of file, as its file requests and the library's detail record carry
// them.

#pragma once

#include "base/types.h"

enum IPC_FILE_TYPE : UINT8 {
  EImage = 0,
  EVideo = 1,
  ESound = 2,
  EDocument = 3,
  EDefaultImage = 4,  // one of the modem side's default pictures
  EWallpaperImage = 101,
  EUnknownFile = 255,
};
