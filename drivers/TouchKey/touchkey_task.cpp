#include "drivers/TouchKey/touchkey_task.h"

#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/superpage.h"
#include "base/system_label.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "drivers/TouchKey/tkey.h"
#include "drivers/TouchKey/tkey_msg.h"
#include "drivers/UTIL/interrupt.h"
#include "base/GLib/event_ring.h"
#include "base/key_events.h"
#include "drivers/lcd/lcdc_task.h"
#include "base/ipc_categories.h"
#include "base/modem_port.h"
#include "platform/dm340/bus.h"

// The high-level interrupt routines of the two keys; the platform creates them from these.
tHISRInfo tkey_okHisr;
tHISRInfo tkey_camHisr;

UINT8 isActivatedOKkey = 1;
UNSIGNED OldTick = 0;
INT DialecticLevel = 1;
UNSIGNED cam_OldTick = 0;

namespace {

constexpr UNSIGNED kOkDebounceTicks = 10;
constexpr UNSIGNED kCamDebounceTicks = 20;
constexpr UINT8 kHisrPriority = 2;
constexpr UINT32 kHisrStack = 1024;
constexpr UNSIGNED kRequests = EV_TOUCHKEY_ALL & ~(EV_TOUCHKEY_OK_DOWN | EV_TOUCHKEY_OK_UP);

constexpr UINT8 kClick = tkeyClick, kLongPress = tkeyLongPressNHold,
                kLongPressRelease = tkeyLongPressRelease;

NU_EVENT_GROUP* Group() { return &ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp; }

bool Verbose() { return DBG_ON(KTOUCHKEY); }

bool LcdOffWithoutTv() { return Is_lcd_off() && TheSuperPage.TVout == 0; }

void PostToLcd(UNSIGNED code) {
  const STATUS status = NU_Send_To_Queue(LCDC_GetQueue(), &code, 1, NU_SUSPEND);
  ASSERT(status == NU_SUCCESS);
}

rsEvent KeyEvent(UINT8 type, INT16 button) {
  rsEvent event;
  std::memset(&event, 0, sizeof event);
  event.eventType = type;
  event.eventButtons = button;
  return event;
}

void StoreKey(UINT8 type, INT16 button) {
  rsEvent event = KeyEvent(type, button);
  EVENTH_StoreEvent(&event);
}

// The task's own view of the OK key: the last level it acted on and whether it counts the key
// as pressed.
struct OkKey {
  INT level = 1;
  UINT32 presses = 0;
};

// The last OK press that found the screen dimmed or dark, by its tick.
struct WakingOk {
  bool pending = false;
  UNSIGNED tick = 0;
};
volatile WakingOk g_waking_ok;

void OkPressed() {
  if (TheSuperPage.APKeyDisable) {
    if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_OK is ignored! (APKeyDisable");
    return;
  }
  if (TheSuperPage.Camera.isVTCallState) {
    if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_OK is ignored! (isVTCallState is TRUE)");
    return;
  }
  if (TheKey.GetDWORD("DATA_LOCK_KEY") == 0) {
    if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_OK is ignored! (CP state)");
    NU_Set_Events(Group(), EV_TOUCHKEY_OK_LOCKED, NU_OR);
    return;
  }
  g_waking_ok.pending = Is_lcd_off() || Is_lcd_stats() == LCD_DIM;
  g_waking_ok.tick = NU_Retrieve_Clock();
  bool to_modem = false;
  TheKey.QueryBinaryValue("SEND_TOUCH_KEY", to_modem);
  if (!Is_lcd_off() || TheSuperPage.TVout != 0 || to_modem) {
    rsEvent event = KeyEvent(kClick, EKEYCENTER);
    SendKey(&event);
  } else if (Verbose()) {
    sprintln("[TOUCHKEY] EV_TOUCHKEY_OK  is ignored.");
  }
  PostToLcd(LCD_TOUCH_CLICK);
}

void HandleOkKey(UNSIGNED bits, OkKey& ok) {
  const INT level = (bits & EV_TOUCHKEY_OK_DOWN) ? 0 : 1;
  if (Verbose()) sprintln("[TOUCHKEY] Cur level = %d", level);
  if (level == ok.level) {
    if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_OK_FAIL !!-Level!!");
    return;
  }
  ok.level = level;
  if (ok.presses) {
    if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_OK !!-Up");
    ok.presses = 0;
    tkey_NeighborKeyUp();
    return;
  }
  if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_OK !!-Down");
  ++ok.presses;
  tkey_NeighborKeyDown();
  OkPressed();
}

void CameraKeyInterrupt() {
  const Arg_Camera& camera = TheSuperPage.Camera;
  if (camera.isVTCallState) {
    if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_CAM  is ignored. (VT STATE)");
  } else if (LcdOffWithoutTv() && !camera.isSelfCameraPreviewState) {
    if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_CAM  is ignored. (NU_SUCCESS)");
  } else if (TheSuperPage.TVout == 1 && TheKey.GetDWORD("DATA_AP_ACTIVE") == 0 &&
             !camera.isSelfCameraPreviewState) {
    if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_CAM  is ignored. TV connected. (NU_SUCCESS)");
  } else {
    NU_Set_Events(Group(), EV_TOUCHKEY_CAM, NU_OR);
  }
}

// One request per wake-up, in this order. Returns the bits it dealt with.
UNSIGNED HandleRequest(UNSIGNED bits, OkKey& ok) {
  if (bits & EV_TOUCHKEY_CAM_HISR) {
    CameraKeyInterrupt();
    return EV_TOUCHKEY_CAM_HISR;
  }
  if (bits & EV_TOUCHKEY_ENABLE) {
    TouchKey_Enable();
    return EV_TOUCHKEY_ENABLE;
  }
  if (bits & EV_TOUCHKEY_EVENT_START) return EV_TOUCHKEY_EVENT_START;
  if (bits & EV_TOUCHKEY_DISABLE) {
    TouchKey_Disable();
    return EV_TOUCHKEY_DISABLE;
  }
  if (bits & (EV_TOUCHKEY_OK_LOCKED | EV_TOUCHKEY_CAM_LOCKED)) {
    if (Verbose()) sprintln("[TOUCHKEY] AP is Locked !!");
    return bits & (EV_TOUCHKEY_OK_LOCKED | EV_TOUCHKEY_CAM_LOCKED);
  }
  if (bits & EV_TOUCHKEY_LOCK_RELEASE) {
    ok.presses = 0;
    ok.level = 1;
    TouchKey_LOCK_RELEASE();
    if (Verbose()) sprintln("[TOUCHKEY] Touchkey's lock is released compulsorily!!");
    return EV_TOUCHKEY_LOCK_RELEASE;
  }
  if (bits & EV_TOUCHKEY_CAM) {
    if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_CAM !!");
    StoreKey(kClick, EKEYCAMERA);
    return EV_TOUCHKEY_CAM;
  }
  if (bits & EV_TOUCHKEY_LED_ALL_ON) {
    if (!TheSuperPage.Touchkey_Backlight) {
      TouchKey_LED_ALL_ON();
      if (Verbose()) sprintln("[TOUCHKEY] The LEDs are on !!");
    }
    return EV_TOUCHKEY_LED_ALL_ON;
  }
  if (bits & EV_TOUCHKEY_LED_ALL_OFF) {
    TouchKey_LED_ALL_OFF();
    if (Verbose()) sprintln("[TOUCHKEY] The LEDs are off !!");
    return EV_TOUCHKEY_LED_ALL_OFF;
  }
  return 0;
}

// The camera key's long press is found by polling its level once per scan.
void PollCameraKey(UINT32& held) {
  const bool pressed = DM320_GIO_BitRead(DM340_GIO_CAM) == 0;
  if (pressed) {
    if (TheSuperPage.Camera.isVTCallState) {
      if (Verbose()) sprintln("[TOUCHKEY] OK : EV_TOUCHKEY_CAM  is ignored. (VT STATE)");
    } else if (LcdOffWithoutTv()) {
      if (Verbose()) sprintln("[TOUCHKEY] OK : EV_TOUCHKEY_CAM  is ignored. (NU_TIMEOUT_1)");
    } else if (++held == TOUCHKEY_CAM_LONG_SCANS) {
      if (Verbose()) sprintln("[TOUCHKEY] OK : EV_TOUCHKEY_CAM Long press!!");
      StoreKey(kLongPress, EKEYCAMERA);
      PostToLcd(LCD_TOUCH_LONG_PRESS_N_HOLD);
    }
    return;
  }
  if (held >= TOUCHKEY_CAM_LONG_SCANS) {
    if (LcdOffWithoutTv()) {
      if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_CAM  is ignored. (NU_TIMEOUT_2)");
    } else {
      if (Verbose()) sprintln("[TOUCHKEY] EV_TOUCHKEY_CAM Long press - Release!!");
      StoreKey(kLongPressRelease, EKEYCAMERA);
      PostToLcd(LCD_TOUCH_LONG_PRESS_RELEASE);
    }
  }
  held = 0;
}

void Post(UNSIGNED bits, int line) {
  const STATUS status = NU_Set_Events(Group(), bits, NU_OR);
  if (status != NU_SUCCESS) ReportCStub(__FILE__, line, status);
}

}  // namespace

VOID TouchKey_Task(UNSIGNED, VOID*) {
  PushLabel("TouchKey_Task");
  if (Verbose()) {
    sprintln("[TOUCHKEY] TOUCHKEY_TASK!");
    sprintln("[TOUCHKEY] Using GIO.... !!");
  }
  NU_EVENT_GROUP* group = Group();
  // The modem side's wake-up setting releases the touch lock.
  ModemPort_Subscribe(group, {{IPC_CMD_SETTING, IPC_SUB_CMD_AP_WAKEUP}});
  InitTouchOK();
  InitTouchCAM();
  TouchKey_Disable();  // the pad stays off until the first enable

  OkKey ok;
  UINT32 camera_held = 0;
  for (;;) {
    UNSIGNED bits = 0;
    const STATUS status =
        NU_Retrieve_Events(group, EV_TOUCHKEY_ALL, NU_OR_CONSUME, &bits, TOUCHKEY_SCAN_TICKS);
    if (status == NU_SUCCESS) {
      if (bits & (EV_TOUCHKEY_OK_DOWN | EV_TOUCHKEY_OK_UP)) HandleOkKey(bits, ok);
      const UNSIGNED handled = HandleRequest(bits & kRequests, ok);
      // Requests that arrived together wait for the next turn instead of being lost.
      const UNSIGNED left = bits & kRequests & ~handled;
      if (left) NU_Set_Events(group, left, NU_OR);
    } else if (status == NU_TIMEOUT) {
      TouchKey_CB();
      PollCameraKey(camera_held);
    }
  }
}

// ---- OK key ----

// The HISR exists before the line can interrupt, so the LISR always has one to wake.
void InitTouchOK() {
  REG16(DM320_GIO_IRQEDGE) |= static_cast<UINT16>(1u << DM340_GIO02_DM_OK);
  ThePlatform.SetHisrInfo(&tkey_okHisr, TouchOKHISR, "TKHISR", kHisrPriority, kHisrStack);
  ThePlatform.CreateHisr(&tkey_okHisr);
  DM320_Interrupt_RegisterLISR(eDM320_Interrupt_GIO2, TouchOKISR);
  DM320_Interrupt_Enable(eDM320_Interrupt_GIO2);
}

void TouchOKISR(INT) { NU_Activate_HISR(&tkey_okHisr.hHandle); }

// Edges closer than 10 ticks are the contact bouncing. Two presses in a row mean the release
// between them was missed: it is reported first.
void TouchOKHISR() {
  if (!isActivatedOKkey) return;
  const UNSIGNED now = NU_Retrieve_Clock();
  if (now - OldTick <= kOkDebounceTicks) {
    OldTick = now;
    return;
  }
  OldTick = now;
  const INT level = DM320_GIO_BitRead(DM340_GIO02_DM_OK);
  if (level == DialecticLevel) {
    if (level == 0) {
      Post(EV_TOUCHKEY_OK_UP, __LINE__);
      DialecticLevel = 1;
    }
    return;
  }
  Post(level ? EV_TOUCHKEY_OK_UP : EV_TOUCHKEY_OK_DOWN, __LINE__);
  DialecticLevel = level;
}

void TouchOKEnable() { isActivatedOKkey = 1; }
void TouchOKDisable() { isActivatedOKkey = 0; }

// ---- Camera key ----

void InitTouchCAM() {
  ThePlatform.SetHisrInfo(&tkey_camHisr, TouchCAMHISR, "TKCAMHISR", kHisrPriority, kHisrStack);
  ThePlatform.CreateHisr(&tkey_camHisr);
  DM320_Interrupt_RegisterLISR(eDM320_Interrupt_GIO8, TouchCAMISR);
  DM320_Interrupt_Enable(eDM320_Interrupt_GIO8);
}

void TouchCAMISR(INT) { NU_Activate_HISR(&tkey_camHisr.hHandle); }

void TouchCAMHISR() {
  NU_Sleep(1);  // a HISR cannot sleep: this returns at once, as on the device
  const bool released = REG16(DM320_GIO_BITSET0) & (1u << DM340_GIO_CAM);
  if (released) return;
  const UNSIGNED now = NU_Retrieve_Clock();
  if (now - cam_OldTick <= kCamDebounceTicks) {
    cam_OldTick = now;
    return;
  }
  cam_OldTick = now;
  Post(EV_TOUCHKEY_CAM_HISR, __LINE__);
}

bool TouchKey_TakeWakingOk(UNSIGNED within) {
  if (!g_waking_ok.pending) return false;
  g_waking_ok.pending = false;
  return NU_Retrieve_Clock() - g_waking_ok.tick <= within;
}
