// The LCD control task: the inactivity timer that dims and then switches the panel off, the
// wake events, the battery and charger reports, and the panel state the modem side is told.

#include "drivers/lcd/lcdc_task.h"

#include <cstring>
#include <utility>

#include "base/key.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/state.h"
#include "DBGUTL/debug.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/TouchKey/tkey.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "drivers/lcd/lcd.h"
#include "drivers/power/sleep_manager.h"
#include "base/ipc_categories.h"
#include "base/modem_port.h"
#include "base/publish_message.h"

extern NU_MEMORY_POOL gSYS_MemoryPool;

UINT16 LcdStatus = LCD_OFF;

namespace {

void (*gFactoryTest)(UINT8 code) = nullptr;

constexpr UNSIGNED kQueueWords = 100;
constexpr UNSIGNED kMessageWords = 6;

NU_QUEUE LcdQueue;
NU_TIMER LcdTimer;

UINT32 backlight_normal_time = 15000;
UINT32 backlight_dimmed_time = 15000;
bool isKeepPressing = false;
bool isInnerBatteryLow = false;
bool isExtBatteryLow = false;
bool isTA_IN = false;
bool isExtBatteryIN = false;

// The modem side's reports this task follows, (main, sub), in the order they are made.
constexpr ModemCategory kSubscriptions[] = {
    {IPC_CMD_AP_CONTROL, IPC_SUB_CMD_LCD_TEST}, {IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL},
    {IPC_CMD_INFO, IPC_SUB_CMD_TA},              {IPC_CMD_INFO, IPC_SUB_CMD_EXT_BATT_LEVEL},
    {IPC_CMD_INFO, IPC_SUB_CMD_EXT_BATT},        {IPC_CMD_SETTING, IPC_SUB_CMD_AP_WAKEUP},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_TFLASH},
};

const char* const kExceptions[] = {"VIDEO_PLAYING", "CAMERA_PREVIEW", "SERIAL",
                                   "STREAM",        "DVB_H",          "TV_OUT",
                                   "ALBUM",         "UI_Camera!",     "UI_Documents"};

// The key "DATA_AP_ACTIVE": 1 while this processor's user interface has the display. Absent
// until somebody sets it, which reads as 0.
UINT32 ap_active_key() {
  UINT32 value = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &value, sizeof value);
  return value;
}
bool ap_active() { return ap_active_key() != 0; }

// The touch-key task is woken by bits of its own event group.
void touchkey_event(UNSIGNED bits) {
  NU_Set_Events(&ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp, bits, NU_OR);
}

void sleep_exception(bool on) { SleepsetExceptionState(const_cast<char*>("LCD_ON"), on ? 1 : 0); }

void post(UINT32 code) {
  UINT32 msg[5] = {code, 0, 0, 0, 0};
  const STATUS s = NU_Send_To_Queue(&LcdQueue, msg, 5, NU_NO_SUSPEND);
  if (s != NU_SUCCESS) ReportPanic(s);  // the event is lost; the report says where
}

void dim_backlight(UNSIGNED) { post(LCD_DIM); }
void off_backlight(UNSIGNED) { post(LCD_OFF); }

void reset_backlight_ctl_timer(VOID (*expiry)(UNSIGNED), UINT32 time) {
  NU_Control_Timer(&LcdTimer, NU_DISABLE_TIMER);
  NU_Reset_Timer(&LcdTimer, expiry, time, 0, NU_ENABLE_TIMER);
}

// {1, 7, state}: 0 on, 1 dimmed, 2 off. "On" while already on is not repeated.
void notifyLCDStateForBatteryLevel(UINT16 state) {
  UINT8 value;
  switch (state) {
    case LCD_ON:
      if (LcdStatus == LCD_ON) return;
      value = 0;
      break;
    case LCD_DIM: value = 1; break;
    case LCD_OFF: value = 2; break;
    default: return;
  }
  UINT8 message[6];
  const UINT32 main = IPC_SEND_CMD_SYS_CONTROL;
  std::memcpy(message, &main, 4);
  message[4] = IPC_SEND_SUB_CMD_AP_STATUS;
  message[5] = value;
  ModemPort_Send(message, sizeof message);
}

void light_panel(bool print) {
  sleep_exception(true);
  CLCD::Q7L0352_WakeupFromStandby();
  NU_Sleep(60);
  TheState = SYSTEM_LCD_ON;
  if (print) sprintln("LCD is on");
  touchkey_event(EV_TOUCHKEY_ENABLE);
}

bool power_is_healthy() {
  return !isInnerBatteryLow || (isExtBatteryIN && !isExtBatteryLow) || isTA_IN;
}

void on_wake() {
  if (!ap_active()) return;
  if (LcdStatus == LCD_OFF) light_panel(true);
  if (LcdStatus == LCD_ON) {
    if (!isTouchkeyLedOn()) touchkey_event(EV_TOUCHKEY_LED_ALL_ON);
  } else if (power_is_healthy()) {
    ASSERT(CLCD::bri >= 2 && CLCD::bri <= 6);
    CLCD::SetBrightness(static_cast<int>(CLCD::bri), false);
    notifyLCDStateForBatteryLevel(LCD_ON);
    LcdStatus = LCD_ON;
    touchkey_event(EV_TOUCHKEY_LED_ALL_ON);
  } else {
    CLCD::SetBrightness(1, false);
    notifyLCDStateForBatteryLevel(LCD_DIM);
    LcdStatus = LCD_DIM;
    touchkey_event(EV_TOUCHKEY_LED_ALL_OFF);
  }
  reset_backlight_ctl_timer(dim_backlight, backlight_normal_time);
}

void on_dim() {
  if (!ap_active()) return;
  CBacklightManager* bm = CBacklightManager::getInstance();
  if (bm->isException()) {
    bm->printExceptionOn();
    if (bm->getExceptionState("VIDEO_PLAYING") && isTouchkeyLedOn()) {
      touchkey_event(EV_TOUCHKEY_LED_ALL_OFF);
    }
    sprintln("LCDC task is not working because it is on exception state.");
    reset_backlight_ctl_timer(dim_backlight, backlight_normal_time);
    return;
  }
  if (isKeepPressing) {
    sprintln("touch key is kept pressing.");
    reset_backlight_ctl_timer(dim_backlight, backlight_normal_time);
    return;
  }
  if (backlight_dimmed_time == 0) {
    post(LCD_OFF);
    return;
  }
  if (LcdStatus == LCD_OFF) light_panel(false);
  CLCD::SetBrightness(1, false);
  notifyLCDStateForBatteryLevel(LCD_DIM);
  LcdStatus = LCD_DIM;
  TheState = SYSTEM_LCD_ON;
  sprintln("LCD is dim");
  touchkey_event(EV_TOUCHKEY_LED_ALL_OFF);
  reset_backlight_ctl_timer(off_backlight, backlight_dimmed_time);
}

void on_off() {
  NU_Control_Timer(&LcdTimer, NU_DISABLE_TIMER);
  CLCD::SetBrightness(0, false);
  CLCD::Q7L0352_Standby();
  TheState = SYSTEM_LCD_OFF;
  sprintln("LCD is off");
  touchkey_event(EV_TOUCHKEY_LED_ALL_OFF);
  touchkey_event(EV_TOUCHKEY_DISABLE);
  notifyLCDStateForBatteryLevel(LCD_OFF);
  LcdStatus = LCD_OFF;
  sleep_exception(false);
}

void dim_if_on() {
  if (LcdStatus == LCD_ON) LcdStatus = LCD_DIM;
}

void battery_level(INT8 level, bool& low, const char* format) {
  if (level > 0) {
    if (low) {
      low = false;
      dim_if_on();
      if (LcdStatus != LCD_OFF) post(LCD_ON);
    }
  } else if (!low) {
    low = true;
    if (ap_active_key() == 1) {
      dim_if_on();
      post(LCD_ON);
    }
  }
  sprintln(format, level, low);
}

void on_info(UINT8 sub, UINT8 value) {
  const bool active = ap_active_key() == 1;
  switch (sub) {
    case IPC_SUB_CMD_BATT_LEVEL:
      battery_level(static_cast<INT8>(value), isInnerBatteryLow,
                    "[LCDC task] Innerbattery level : %d, isInnerBatteryLow : %d");
      break;
    case IPC_SUB_CMD_EXT_BATT_LEVEL:
      battery_level(static_cast<INT8>(value), isExtBatteryLow,
                    "[LCDC task] External battery level : %d, isExtBatteryLow : %d");
      break;
    case IPC_SUB_CMD_TA:
      if (value == 1) {
        if (!isTA_IN) {
          isTA_IN = true;
          if (active) post(LCD_EXT_EVENT);
        }
        sprintln("TA is in");
      } else if (value == 0) {
        if (isTA_IN) {
          isTA_IN = false;
          if (active) {
            dim_if_on();
            post(LCD_EXT_EVENT);
          }
        }
        sprintln("TA is out");
      }
      break;
    case IPC_SUB_CMD_EXT_BATT:
      if (value == 1) {
        isExtBatteryIN = true;
        if (active) post(LCD_EXT_EVENT);
        sprintln("External battery is in");
      } else if (value == 0) {
        isExtBatteryIN = false;
        if (active) {
          dim_if_on();
          post(LCD_EXT_EVENT);
        }
        sprintln("External battery is out");
      }
      break;
    default: break;
  }
}

void on_setting(PublishMessage& m) {
  UINT32 time = 0;
  if (m.getData()) std::memcpy(&time, m.getData(), 4);
  m.deleteData();
  if (m.getSubEvent() == LCD_SETTING_NORMAL) {
    backlight_normal_time = time;
    sprintln("backlight_normal_time : %ld", static_cast<long>(time));
    reset_backlight_ctl_timer(dim_backlight, backlight_normal_time);
  } else if (m.getSubEvent() == LCD_SETTING_DIMMED) {
    backlight_dimmed_time = time;
    sprintln("backlight_dimmed_time : %ld", static_cast<long>(time));
  } else {
    sprintln("[LCDC task] Wrong event %s(%d)", __FILE__, __LINE__);
  }
}

void handle(PublishMessage& m) {
  const UINT32 main = m.getMainEvent();
  switch (main) {
    case LCD_ON:
    case LCD_TOUCH_SWEEP:
    case LCD_TOUCH_CLICK:
    case LCD_EXT_EVENT: on_wake(); return;
    case LCD_DIM: on_dim(); return;
    case LCD_OFF: on_off(); return;
    case LCD_TOUCH_LONG_PRESS_N_HOLD:
    case LCD_TOUCH_SWEEP_N_HOLD:
      isKeepPressing = true;
      post(LCD_ON);
      return;
    case LCD_TOUCH_LONG_PRESS_RELEASE:
    case LCD_TOUCH_SWEEP_RELEASE:
      isKeepPressing = false;
      reset_backlight_ctl_timer(dim_backlight, backlight_normal_time);
      return;
    case LCD_SETTING: on_setting(m); return;
    case LCD_INIT:
      CLCD::Q7L0352_WakeupFromStandby();
      CLCD::Q7L0352_LCD_init();
      CLCD::Q7L0352_Standby();
      sprintln("LCD init");
      return;
    default: break;
  }
  // Messages from the modem side: the first payload byte is the value.
  const UINT8 value = m.getData() ? m.getData()[0] : 0;
  const UINT8 sub = m.getSubEvent();
  if (main == IPC_CMD_AP_CONTROL && sub == IPC_SUB_CMD_LCD_TEST) {
    if (gFactoryTest) gFactoryTest(value);
    m.deleteData();
  } else if (main == IPC_CMD_INFO) {
    m.deleteData();
    on_info(sub, value);
  } else if (main == IPC_CMD_SYS_CONTROL) {
    m.deleteData();
    const bool wakes = (sub == IPC_SUB_CMD_EXTERNAL_EVENT && value <= 2) ||
                       (sub == IPC_SUB_CMD_TFLASH && value <= 1);
    if (ap_active() && wakes) post(LCD_ON);
  } else if (main == IPC_CMD_SETTING && sub == IPC_SUB_CMD_AP_WAKEUP) {
    m.deleteData();
    if (ap_active()) post(LCD_ON);
  }
}

void Init_LCDC_Task() {
  VOID* storage = nullptr;
  STATUS s = NU_Allocate_Memory(&gSYS_MemoryPool, &storage, kQueueWords * sizeof(UNSIGNED),
                                NU_NO_SUSPEND);
  if (s == NU_SUCCESS) {
    s = NU_Create_Queue(&LcdQueue, const_cast<CHAR*>("LCDCQ"), storage, kQueueWords,
                        NU_VARIABLE_SIZE, kMessageWords, NU_FIFO);
  }
  if (s != NU_SUCCESS) ERC_System_Error(s);

  // The task owns the panel from here: it starts in standby, nothing held, no power reports.
  LcdStatus = LCD_OFF;
  isKeepPressing = isInnerBatteryLow = isExtBatteryLow = isTA_IN = isExtBatteryIN = false;
  CLCD::Q7L0352_Standby();  // the panel ran since power-on; the task lights it when asked

  NU_Create_Timer(&LcdTimer, const_cast<CHAR*>("lcd_ctl"), dim_backlight, 0,
                  backlight_normal_time, 0, NU_DISABLE_TIMER);
  CBacklightManager* bm = CBacklightManager::getInstance();
  for (const char* name : kExceptions) bm->registerException(name, false);
  ModemPort_Subscribe(&LcdQueue, kSubscriptions);
}

}  // namespace

NU_QUEUE* LCDC_GetQueue() { return &LcdQueue; }

void LCDC_InstallFactoryTest(void (*test)(UINT8 code)) { gFactoryTest = test; }

VOID LCDC_Task(UNSIGNED, VOID*) {
  Init_LCDC_Task();
  for (;;) {
    UINT32 words[kMessageWords] = {};
    UNSIGNED size = 0;
    const STATUS s = NU_Receive_From_Queue(&LcdQueue, words, kMessageWords, &size, NU_SUSPEND);
    if (s != NU_SUCCESS) {
      sprintln("Wrong message form LCDQ : %d, %d", static_cast<int>(size), static_cast<int>(s));
      continue;
    }
    // A one-word message is the code alone: the rest of the record stays zero.
    PublishMessage m;
    std::memcpy(&m, words, sizeof m);
    handle(m);
  }
}

bool Is_lcd_off() { return LcdStatus == LCD_OFF; }
UINT16 Is_lcd_stats() { return LcdStatus; }

void setBacklightTime(UINT32 normal, UINT32 dimmed) {
  backlight_normal_time = normal;
  backlight_dimmed_time = dimmed;
  sprintln("setBacklightTime : normal(%ld), dimmed(%ld)", static_cast<long>(normal),
           static_cast<long>(dimmed));
}

UINT32 getBacklightNormalTime() { return backlight_normal_time; }
UINT32 getBacklightDimmedTime() { return backlight_dimmed_time; }

void reset_normal_backlight_ctl_timer() { reset_backlight_ctl_timer(dim_backlight, backlight_normal_time); }
void disable_backlight_ctl_timer() { NU_Control_Timer(&LcdTimer, NU_DISABLE_TIMER); }
void sendLcdEvent(UINT32 code) { post(code); }
