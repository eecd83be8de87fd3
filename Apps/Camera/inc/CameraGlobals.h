// What the camera application shares with the rest of the phone without a camera window: the
// power flags the sleep handshake reads and writes, the modem-side key parser's zoom state, and
// the camera's bits of "EV_GRAFIX".

#pragma once

#include "base/types.h"

// 1 while the camera window has the sensor powered; cleared when the camera stops it.
extern UINT8 gPowerStatus;
// 1 when the phone slept with the sensor powered and switched it off: the windows power it
// again before the next use.
extern UINT8 gCameraSleepStatus;
int GetUIPowerStatus();
void SetUICameraSleepStatus(unsigned char status);

// Shared with the modem-side key parser: the viewfinder's zoom or brightness step (0..12), 1
// while a long press drives the zoom, 1 while the shot key is held.
extern INT32 BrightZoomvalue;
extern UINT8 gLongZoomON;
extern UINT8 gShotkeyPressed;

// Bits of "EV_GRAFIX": the camera runs (1 << ((EAppCamera + 1) x 4)); a start or a queued
// command is in progress (the manager and TV-out changes wait for it to clear).
inline constexpr UNSIGNED EV_CAMERA_LAUNCH = 0x00100000;
inline constexpr UNSIGNED EV_CAMERA_WAIT_EVT = 0x40000000;
