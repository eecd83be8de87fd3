// "EV_GRAFIX", the window system's event group. It is declared below the window system so
// that the services which set or wait on its bits (the event ring, the modem link's agent)
// need nothing of the window system; the window system's start creates it.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The bits below and one running bit per application, 1 << ((AppId + 1) * 4). Bits are set and
// cleared with OR and AND and tested without consuming, except the input bit, which the GUI
// event dispatcher consumes.
extern NU_EVENT_GROUP evGrafixDefaultEvent;
inline constexpr UNSIGNED EV_GRAFIX_STARTED = 0x1;    // the toolkit is up; never cleared
inline constexpr UNSIGNED EV_LAUNCH_COMPLETE = 0x2;   // an application's window is up
inline constexpr UNSIGNED EV_GRAFIX_GUI_EVENT = 0x4;  // an input event was stored

// Wakes the GUI event dispatcher: an event has been stored (or refused by the toolkit's mask).
void SetGuiEvent();

// The camera's bits: the camera runs (1 << ((EAppCamera + 1) x 4)); a start or a queued
// command is in progress (the manager and TV-out changes wait for it to clear).
inline constexpr UNSIGNED EV_CAMERA_LAUNCH = 0x00100000;
inline constexpr UNSIGNED EV_CAMERA_WAIT_EVT = 0x40000000;
