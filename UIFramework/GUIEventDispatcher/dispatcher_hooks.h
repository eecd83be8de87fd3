// What the GUI event dispatcher and the modem-side key parser ask of the applications above
// them: the manager's key lock, the application in front and the panel's wake-up. The start-up
// installs the table before either task starts; until then the keys are unlocked, no
// application is in front and the wake-up does nothing.
//
// The camera's zoom state, which the parser drives and the viewfinder reads, lives down here
// with the parser.

#pragma once

#include "UIFramework/inc/app_ids.h"
#include "base/types.h"

struct GuiDispatcherHooks {
  UINT8 (*keyLockStatus)();  // the manager's key lock: 0 open, 1 locked
  AppId (*currentApp)();     // the application in front
  void (*requestLcdStatus)(UINT32 status);  // LCD_ON and the like, to the LCD control task
};

void GUIEventDispatcher_InstallHooks(const GuiDispatcherHooks& hooks);
const GuiDispatcherHooks& GUIEventDispatcher_Hooks();

// Shared with the camera's viewfinder: its zoom or brightness step (0..12), 1 while a long
// press drives the zoom, 1 while the shot key is held.
extern INT32 BrightZoomvalue;
extern UINT8 gLongZoomON;
extern UINT8 gShotkeyPressed;
