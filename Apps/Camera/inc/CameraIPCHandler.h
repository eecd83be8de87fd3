// What the camera and the camcorder do when the phone needs them to step aside: a call, an
// alarm, a Bluetooth request or a message arriving, the self shot handed to the modem side.
// On the way out what runs (preview, series, recording) stops without losing a picture or a
// clip; on the way back the camera window's IPCLockProcess and these handlers power the sensor
// again when the phone slept meanwhile and bring the viewfinder back.

#pragma once

#include "base/types.h"

class CCameraWnd;
class CCameraModel;
class CCamcorderWnd;
class CControlGrafixWnd;

enum CallStatus : UINT8 { ECALLDISCONNECT = 0, ECALLOFFERING = 1, ECALLCONNECT = 2 };
enum AlarmStatus : UINT8 { EAlarm = 0, EAlarm_End = 1 };

// 1 while the modem side holds the screen (set by the lock-key message).
extern UINT8 gSwitchKeyON;

class CCameraIPCHandler {
 public:
  CCameraIPCHandler() = default;
  virtual ~CCameraIPCHandler() = default;
  CCameraIPCHandler(const CCameraIPCHandler&) = delete;
  CCameraIPCHandler& operator=(const CCameraIPCHandler&) = delete;

  void PrepareObject(CCameraWnd* pCameraWnd, CCameraModel* pCameraModel);
  void SetCamcorderWnd(CCamcorderWnd* pCamcorderWnd) { mCamcorderWnd = pCamcorderWnd; }

  void CallHandleCommand(CallStatus aStatus);
  void AlarmHandleCommand(AlarmStatus aStatus);
  void Bt_Pairing_HandleCommand();
  void Bt_HandleCommand();
  void MessageHandleCommand(UINT8 aType, UINT8 aStatus);
  void StartSelfShot();
  void StopSelfShot();
  // The self-portrait's frames go to the modem side's screen through the self-shot screen
  // socket, connected once when the modem side starts the self camera.
  void ConnectSelfShotSocket();
  INT32 DeleteSysDlg();

  // Shared steps: the preview again at the stored zoom and brightness; the sensor powered again
  // when the phone slept with it on.
  void Restart();
  void PowerOnAfterSleep();

  CControlGrafixWnd* mParentWnd = nullptr;
  CCameraWnd* mCameraWnd = nullptr;
  CCameraModel* mCameraModel = nullptr;
  CCamcorderWnd* mCamcorderWnd = nullptr;
  INT32 mDialogID = 0;

 private:
  // The camcorder window that exists now (the camera window's, which may have gone).
  CCamcorderWnd* Camcorder() const;
  // The preview stops for a call, an alarm or a Bluetooth request: aPause pauses a recording,
  // otherwise it stops and is kept for Bluetooth.
  void StepAside(bool aPause);
};
