// The camera task "T_CAMERA": serves the camera to the modem side's video calls, owns the ESD
// check timer of every preview, and makes picture thumbnails for the modem side's file lists.
// The ESD check and recovery and the display output switch towards the modem side live here
// too: only this task uses them.

#pragma once

#include "base/ipc_categories.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

VOID Camera_Task(UNSIGNED argc, VOID* argv);

// What a thumbnail request needs from above the camera: the application manager ends the
// running application (true once it has ended within `ticks`), and the image service makes
// the picture's thumbnail and sends it to the modem side (false when it failed). Start-up
// installs both before the task starts; without them every thumbnail request fails.
struct CameraThumbnailHooks {
  bool (*endRunningApplication)(const char* who, UNSIGNED ticks);
  bool (*makeThumbnail)(const UNICHAR* path);
};
void Camera_InstallThumbnailHooks(const CameraThumbnailHooks& hooks);
VOID Camera_ESD_Timer(UNSIGNED id);
void Camera_Control(UINT16 index, UINT16 value);

// The sensor's ESD check: 1 when it is alive or was brought back.
BOOL ESDCheckAndRecovery_VELMAR();
// One power cycle of the module in its current mode; 1 when it is alive afterwards.
BOOL CMR_ReStart_VELMAR();

// The display output: video window 0 to the modem side's camera input, and back to the LCD.
class CQCAM {
 public:
  static void LCDDataOutputToQcam(UINT16 width, UINT16 height);
  static void LCDDataOutputToLCD();
  static void SaveCurrentOSDState();
  static void RecoveryPrevOSDState();
  static void VENCSettingToQCam(UINT16 width, UINT16 height);
  static void VENCSettingToLCD();
  static void OSDSettingToQCam(UINT16 width, UINT16 height);
  static void OSDSettingToLCD();

  struct VENC_DATA {
    USHORT venc_div;
  };
  static VENC_DATA saveVENCData;
};
