// The touch-key task "T_TOUCHKEY": scans the pad every 25 ticks, turns the OK and camera keys'
// interrupts into key events, detects the camera key's long press, and obeys the enable,
// disable and light requests other tasks post to its event group.

#pragma once

#include "base/types.h"
#include "base/platform.h"
#include "platform/nucleus/nucleus.h"

// Bits of the task's event group (the platform table's group of "T_TOUCHKEY").
inline constexpr UNSIGNED EV_TOUCHKEY_EVENT_START = 0x00010000;  // a key was delivered locally
inline constexpr UNSIGNED EV_TOUCHKEY_OK_DOWN = 0x00020000;
inline constexpr UNSIGNED EV_TOUCHKEY_OK_UP = 0x00040000;
inline constexpr UNSIGNED EV_TOUCHKEY_LED_ALL_ON = 0x00100000;
inline constexpr UNSIGNED EV_TOUCHKEY_LED_ALL_OFF = 0x00200000;
inline constexpr UNSIGNED EV_TOUCHKEY_CAM_HISR = 0x00400000;
inline constexpr UNSIGNED EV_TOUCHKEY_ENABLE = 0x01000000;
inline constexpr UNSIGNED EV_TOUCHKEY_DISABLE = 0x02000000;
inline constexpr UNSIGNED EV_TOUCHKEY_OK_LOCKED = 0x08000000;
inline constexpr UNSIGNED EV_TOUCHKEY_CAM = 0x10000000;
inline constexpr UNSIGNED EV_TOUCHKEY_CAM_LOCKED = 0x20000000;
inline constexpr UNSIGNED EV_TOUCHKEY_LOCK_RELEASE = 0x80000000;  // the modem side's setting
inline constexpr UNSIGNED EV_TOUCHKEY_ALL = 0xBB770000;

inline constexpr UNSIGNED TOUCHKEY_SCAN_TICKS = 25;
inline constexpr UINT32 TOUCHKEY_CAM_LONG_SCANS = 20;

VOID TouchKey_Task(UNSIGNED argc, VOID* argv);

// The OK key (GIO 2, both edges) and the camera key (GIO 8): LISRs wake their HISRs, which
// debounce by tick and post to the task.
void InitTouchOK();
void TouchOKISR(INT vector);
void TouchOKHISR();
void TouchOKEnable();   // the sleep handshake switches the OK key off and on around sleep
void TouchOKDisable();
// Whether the last OK press found the screen dimmed or dark, so that it only lit it again, and
// came at most `within` ticks ago. Answered once: the press is then forgotten. A pop-up asks
// so that the OK that wakes the phone chooses none of its rows.
bool TouchKey_TakeWakingOk(UNSIGNED within);
void InitTouchCAM();
void TouchCAMISR(INT vector);
void TouchCAMHISR();

extern tHISRInfo tkey_okHisr;  // "TKHISR"
extern tHISRInfo tkey_camHisr;  // "TKCAMHISR"
extern UINT8 isActivatedOKkey;
extern UNSIGNED OldTick;
extern INT DialecticLevel;
extern UNSIGNED cam_OldTick;
