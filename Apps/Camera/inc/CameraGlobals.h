// What the camera application shares with the rest of the phone without a camera window: the
// power flags the sleep handshake reads and writes, the modem-side key parser's zoom state, and
// the camera's bits of "EV_GRAFIX".

#pragma once

#include "UIFramework/GUIEventDispatcher/dispatcher_hooks.h"
#include "base/grafix_events.h"
#include "base/types.h"

// 1 while the camera window has the sensor powered; cleared when the camera stops it.
extern UINT8 gPowerStatus;
// 1 when the phone slept with the sensor powered and switched it off: the windows power it
// again before the next use.
extern UINT8 gCameraSleepStatus;
// The two as the sleep task asks for them (the start-up installs them in its camera hooks):
// non-zero while the sensor is powered, and the mark that the phone slept with it powered.
int GetUIPowerStatus();
void SetUICameraSleepStatus(unsigned char status);
// The shutter sound the capture plays at the moment of a shot (the start-up installs it there):
// the camera window's beep unless it has the sound off; 0 without a camera window, else 1.
int PcmPlayer_Play_Camera();

// The viewfinder's zoom or brightness step, the long-press zoom and the held shot key are the
// modem-side key parser's (UIFramework/GUIEventDispatcher/dispatcher_hooks.h).

// The camera's bits of "EV_GRAFIX", EV_CAMERA_LAUNCH and EV_CAMERA_WAIT_EVT, are declared with
// the event group (base/grafix_events.h).
