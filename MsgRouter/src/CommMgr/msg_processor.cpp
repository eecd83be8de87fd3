#include "MsgRouter/src/CommMgr/msg_processor.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "DBGUTL/debug.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/state.h"
#include "base/superpage.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "base/Settings/setting_manager.h"
#include "base/Settings/sys_time.h"
#include "base/key_parser_queue.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/power/power_manager.h"
#include "drivers/power/sleep_manager.h"
#include "drivers/power/sleep_task.h"
#include "base/app_notices.h"
#include "base/GLib/event_ring.h"
#include "base/grafix_events.h"
#include "base/key_events.h"
#include "base/base/version.h"
#include "SysUtil/byte_stream.h"

namespace {
constexpr UINT8 kTvOutRemoved = 16, kTvOutInserted = 17;
constexpr UINT8 kApActive = 0x11, kApInactive = 0x10;

MsgProcessorHooks gHooks{};

void RequestLcd(UINT32 status) {
  if (gHooks.request_lcd) gHooks.request_lcd(status);
}


void SendLcd(UINT32 code) {
  PublishMessage message;
  message.setMainEvent(code);
  const STATUS status =
      NU_Send_To_Queue(LCDC_GetQueue(), &message, sizeof message / sizeof(UNSIGNED), NU_SUSPEND);
  ASSERT(status == NU_SUCCESS);
}

// Only the type, the button and the user fields mean anything to the receivers.
void StoreEvent(UINT8 type, INT16 button, INT16 user0 = 0, INT16 user1 = 0) {
  rsEvent event = {};
  event.eventType = type;
  event.eventButtons = button;
  event.eventUser[0] = user0;
  event.eventUser[1] = user1;
  EVENTH_StoreEvent(&event);
}

void SetTaskEvents(UINT32 task, UNSIGNED bits) {
  NU_Set_Events(&GetSysInfoPtr(task)->evGrp, bits, NU_OR);
}

void SleepException(const char* name, bool on) {
  CSleepManager::getInstance()->setExceptionState(name, on);
}

// The camera may be loading; a TV-out change in the middle of it would pull the display from
// under it. The wait is bounded and gives "EHLOCK" back while it sleeps, so the subscribers'
// delivery goes on meanwhile.
void WaitForCamera() {
  if (TheSuperPage.Camera.isMultishotCapturing) {
    TheSuperPage.Camera.bCamStopOpp = true;
    return;
  }
  for (int i = 0; i < MsgProcessor::kCameraPolls; ++i) {
    UNSIGNED events = 0;
    const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_CAMERA_WAIT_EVT, NU_OR,
                                             &events, NU_NO_SUSPEND);
    if (status != NU_SUCCESS || (events & EV_CAMERA_WAIT_EVT) == 0) return;
    if (EventHandler::eventHandlerSema != nullptr) NU_Release_Semaphore(EventHandler::eventHandlerSema);
    NU_Sleep(MsgProcessor::kCameraPollTicks);
    if (EventHandler::eventHandlerSema != nullptr) {
      NU_Obtain_Semaphore(EventHandler::eventHandlerSema, NU_SUSPEND);
    }
  }
  DBG_LINE(KERROR, "[IPC] TV-OUT: the camera is still loading; going on");
}

void BtNotifyEvent(UINT8 profile, UINT8 event) {
  if (profile == 1 && event == 2) TheBluetooth.NotifyAVConnect();
  if (profile == 1 && event == 3) TheBluetooth.NotifyAVDisconnect();
  if (profile == 2 && event == 2) TheBluetooth.NotifyAGConnect();
  if (profile == 2 && event == 3) TheBluetooth.NotifyAGDisconnect();
}

void SetState(UI_STATE state) { TheState = state; }

// One row per message kind: the bytes its handling reads, and the handling.
struct Kind {
  UINT32 main;
  UINT8 sub;
  UINT32 need;
  void (*handle)(const UINT8* p, UINT8 sub);
};

const Kind kKinds[] = {
    {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, 2,
     [](const UINT8* p, UINT8) { msgproc::LockKeyControl(bytes::Le16(p)); }},
    {IPC_CMD_SETTING, IPC_SUB_CMD_HALL_SENSING, 1,
     [](const UINT8* p, UINT8) { msgproc::hallSensingControl(p[0]); }},
    {IPC_CMD_SETTING, IPC_SUB_CMD_LANGUAGE, 1,
     [](const UINT8* p, UINT8) { msgproc::languageControl(p[0]); }},
    {IPC_CMD_SETTING, IPC_SUB_CMD_DEBUG_LEVEL, 1,
     [](const UINT8* p, UINT8) { msgproc::debugLevelControl(p[0]); }},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, 1,
     // The key byte matters only for the ear-jack key; the cable reports come without it.
     [](const UINT8* p, UINT8) { msgproc::ExternalEventControl(p[0], p[0] == 2 ? p[1] : 0); }},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_SEL, 1,
     [](const UINT8* p, UINT8) {
       DBG_LINE(KCOMMON, "[USB] IPC_SUB_CMD_USB_SEL %d", p[0]);
       if (gHooks.usb_mode_chosen) gHooks.usb_mode_chosen(p[0]);
     }},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_SETTINGS_CHANGE, 1,
     [](const UINT8* p, UINT8) {
       if (gHooks.usb_setting_changed) gHooks.usb_setting_changed(p[0]);
     }},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_DISCONNECTED, 0,
     [](const UINT8*, UINT8) {
       if (gHooks.usb_cable_out) gHooks.usb_cable_out();
     }},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_LINKDESK_CON, 1,
     [](const UINT8* p, UINT8) {
       if (gHooks.pc_companion) gHooks.pc_companion(p[0]);
     }},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_BT_SPP_EVENT, 1,
     [](const UINT8* p, UINT8) {
       if (gHooks.bt_serial_port) gHooks.bt_serial_port(p[0]);
     }},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_REQUEST_AP_VER, 0,
     [](const UINT8*, UINT8) { msgproc::versionControl(); }},
    {IPC_CMD_INFO, IPC_SUB_CMD_TIME, 12, [](const UINT8* p, UINT8) { msgproc::timeControl(p); }},
    {IPC_CMD_POWER, IPC_SUB_CMD_SLEEP_CONTROL, 1,
     [](const UINT8* p, UINT8) { SleepException("FILE_TRANS", p[0] != 0); }},
    {IPC_CMD_POWER, IPC_SUB_CMD_SLEEP_RESPONSE, 0,
     [](const UINT8*, UINT8) {
       DBG_LINE(KCOMMON, "===> NU_Set _EVENT - EV_SLEEP_RESPONSE");
       SetTaskEvents(T_SLEEP, EV_SLEEP_RESPONSE);
     }},
    {IPC_CMD_AUDIO, IPC_SUB_CMD_CP_USE_AMP, 1,
     [](const UINT8* p, UINT8) { msgproc::AudioAmpNotify(p[0]); }},
    {IPC_CMD_AUDIO, IPC_SUB_CMD_REQ_AMP_POWER_OFF, 1,
     [](const UINT8* p, UINT8) { msgproc::AudioAmpControl(p[0]); }},
    {IPC_CMD_AUDIO, IPC_SUB_CMD_AUDIO_PATH, 1,
     [](const UINT8* p, UINT8) { msgproc::AudioPathControl(p[0]); }},
    {IPC_CMD_AUDIO, IPC_SUB_CMD_CHANGE_MIDI_VOL, 1,
     [](const UINT8* p, UINT8) { TheAudioManager.SetMidiVolume(p[0]); }},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_START_CP_LCD, 0,
     [](const UINT8*, UINT8) { SetState(SYSTEM_CP_SCREEN_ON); }},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_END_CP_LCD, 0,
     [](const UINT8*, UINT8) { SetState(SYSTEM_CP_SCREEN_OFF); }},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_AP_LCD, 0,
     [](const UINT8*, UINT8) { SetState(SYSTEM_AP_SCREEN); }},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_SLEEP_START, 0,
     [](const UINT8*, UINT8) { SetState(SYSTEM_STREAM_SLEEP_START); }},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_SLEEP_END, 0,
     [](const UINT8*, UINT8) { SetState(SYSTEM_STREAM_SLEEP_END); }},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_TOUCH_LED_OFF, 0,
     [](const UINT8*, UINT8) {
       DBG_LINE(KCOMMON, "[STREAM] Touch LED off");
       SetTaskEvents(T_TOUCHKEY, EV_TOUCHKEY_LED_ALL_OFF);
     }},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_TOUCH_LED_ON, 0,
     [](const UINT8*, UINT8) {
       DBG_LINE(KCOMMON, "[STREAM] Touch LED on");
       SetTaskEvents(T_TOUCHKEY, EV_TOUCHKEY_LED_ALL_ON);
     }},
    {IPC_CMD_AP_CONTROL, IPC_SUB_CMD_PANIC, 0,
     [](const UINT8*, UINT8) {
       DBG_LINE(KCOMMON, "===> PANIC  on duress!!!");
       ASSERT(false);
     }},
    {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_BT_STATUS, 2,
     [](const UINT8* p, UINT8) { TheBluetooth.SetStatus(bytes::Le16(p)); }},
    {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_NOTIFY_EVENT, 2,
     [](const UINT8* p, UINT8) { BtNotifyEvent(p[0], p[1]); }},
    {IPC_CMD_TOUCH_KEY, IPC_SUB_CMD_CLICK, 10,
     [](const UINT8* p, UINT8 sub) { msgproc::touchKeyPTE(p, sub); }},
    {IPC_CMD_TOUCH_KEY, IPC_SUB_CMD_SWEEP, 10,
     [](const UINT8* p, UINT8 sub) { msgproc::touchKeyPTE(p, sub); }},
};
}  // namespace

void MsgProcessor_InstallHooks(const MsgProcessorHooks& hooks) { gHooks = hooks; }

MsgProcessor* MsgProcessor::Instance() {
  static MsgProcessor instance;
  return &instance;
}

UINT8 gIMEILength = 0;
CHAR gIMEI[32] = {};

void MsgProcessor::handleEvent(UINT32 main, UINT8 sub, const UINT8* payload, UINT32 size) {
  // The identity message: a count and that many digits; the first whole one is kept.
  if (main == IPC_CMD_INFO && sub == IPC_SUB_CMD_IMEI) {
    if (gIMEILength == 0 && payload && size >= 1 && payload[0] != 0 && payload[0] < sizeof gIMEI &&
        payload[0] <= size - 1) {
      std::memcpy(gIMEI, payload + 1, payload[0]);
      gIMEI[payload[0]] = 0;
      gIMEILength = payload[0];
    }
    return;
  }
  for (const Kind& kind : kKinds) {
    if (kind.main != main || kind.sub != sub) continue;
    if (size < kind.need || (kind.need > 0 && payload == nullptr)) {
      DBG_LINE(KERROR, "[IPC] 0x%x/%d: payload of %u bytes, %u needed; dropped", main, sub, size,
               kind.need);
      return;
    }
    kind.handle(payload, sub);
    return;
  }
  if (funcPtr != nullptr) funcPtr();
}

namespace msgproc {

void LockKeyControl(UINT16 value) {
  const INT16 button = static_cast<INT16>(value);
  if ((value & 0xFF) == 0) {
    TheKey.SetDWORDValue("DATA_LOCK_KEY", 1);
    StoreEvent(tkeyActiveLock, button);
    SendLcd(LCD_ON);
  } else {
    TheKey.SetDWORDValue("DATA_LOCK_KEY", 0);
    StoreEvent(tkeyActiveLock, button);
    SendLcd(LCD_DIM);
  }
  if ((value >> 8) == kApActive) {
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    StoreEvent(tkeyActiveLock, button);
    if (!TheSuperPage.TVout) SendLcd(LCD_ON);
  } else if ((value >> 8) == kApInactive) {
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
    StoreEvent(tkeyActiveLock, button);
    if (!TheSuperPage.TVout) SendLcd(LCD_OFF);
  }
}

void hallSensingControl(UINT8 state) {
  TheSuperPage.HallSensing = state;
  if (TheSuperPage.Available3_4key == 1) {
    if (state == 1) {
      TheSuperPage.APKeyDisable = 1;
      DBG_LINE(KCOMMON, "[CAM] AP Key disable !! (CP 3 x 4 Key enable)");
      StoreEvent(tkeyClick, EKEYCPHALLSENSINGON);
    } else {
      TheSuperPage.APKeyDisable = 0;
      DBG_LINE(KCOMMON, "[CAM] AP Key enable !! (CP 3 x 4 Key disable)");
      StoreEvent(tkeyClick, EKEYCPHALLSENSINGOFF);
    }
  }
  if (state == 0 && TheSuperPage.IsPressKey) {
    // The modem side's key parser takes it as the modem side's own key report.
    const UINT8 code[2] = {20, 0};
    PublishMessage key(IPC_CMD_INFO, IPC_SUB_CMD_KEY, sizeof code, code);
    if (NU_Send_To_Queue(&gMsgQueue, &key, sizeof key / sizeof(UNSIGNED), NU_NO_SUSPEND) !=
        NU_SUCCESS) {
      key.deleteData();
    }
  }
}

void languageControl(UINT8 cp_language) {
  const DM_LANGUAGE language = TheSetting.AdjustLanguage(cp_language);
  DBG_LINE(KCOMMON, "[language]GET LANGUAGE!!! CP -> [0x%x] -> AP -> [0x%x]", cp_language, language);
  TheSetting.SetData(DATA_LANGUAGE, static_cast<UINT16>(language));
  TheSetting.SetCodepage(language);
  if (gHooks.library_notice) gHooks.library_notice(TheSetting.ChangedCodepage());
}

void debugLevelControl(UINT8 level) {
  // Shown with the serial shell's own bit: it is how a tester sees the shell wake.
  DBG_LINE(KSERIAL, "===> DBG Level %d", level);
  if (level > 3) return;
  gDebugLevel = level == 0 ? 0 : 1;
  gDebugMask = level == 3 ? RESET_DEBUG_MASK : DEFAULT_DEBUG_MASK;
}


// The application manager's part of it follows the system's own, as long as the manager has
// no task of its own to receive the message.
void ExternalEventControl(UINT8 event, UINT8 key) {
  switch (event) {
    case 0:
    case 1: {
      const bool in = event == 1;
      if (TheSuperPage.EarJack != in) {
        DBG_LINE(KCOMMON, in ? "[IPC] Earjack ON" : "[IPC] Earjack OFF");
        TheAudioManager.SetEarjack(in);
        RequestLcd(LCD_ON);
      } else {
        DBG_LINE(KCOMMON, in ? "[IPC] Earjack ON -> But already earjack was inserted."
                             : "[IPC] Earjack OFF -> But already earjack was removed.");
      }
      break;
    }
    case 2: {
      const bool lcd_off = Is_lcd_off();
      DBG_LINE(KCOMMON, "[IPC] Ear Jack Key Enter: Key(%d), LcdOnOff(%d),Tv(%d)", key, lcd_off ? 0 : 1,
               static_cast<int>(TheSuperPage.TVout));
      if (!lcd_off || TheSuperPage.TVout) {
        DBG_LINE(KTOUCHKEY, "[IPC] LCD On States ");
        RequestLcd(LCD_ON);
        INT16 button = EKEYEAROK;
        if (key == 1) button = EKEYEARLEFT;
        else if (key == 2) button = EKEYEARRIGHT;
        else if (key != 0 && DBG_ON(KERROR)) sprintln("[IPC] Ipc Data has un expected Value");
        StoreEvent(tkeyClick, button);
      } else {
        DBG_LINE(KTOUCHKEY, "[IPC] LCD OFF States : This Event Ignored.");
        RequestLcd(LCD_ON);
      }
      break;
    }
    case kTvOutRemoved:
      WaitForCamera();
      if (TheSuperPage.TVout == 1) {
        DBG_LINE(KCOMMON, "[IPC] TV-OUT OFF");
        TheSuperPage.TVout = 0;
        if (gHooks.camera_tv_cable) gHooks.camera_tv_cable(false);
      } else {
        DBG_LINE(KCOMMON, "[IPC] TV-OUT OFF -> But already TV-OUT was removed.");
      }
      break;
    case kTvOutInserted:
      WaitForCamera();
      if (TheSuperPage.TVout == 0) {
        DBG_LINE(KCOMMON, "[IPC] TV-OUT ON");
        // The backlight goes dark first: once the flag is set the panel calls only record.
        CLCD::SetBrightness(0, false);
        TheSuperPage.TVout = 1;
        if (gHooks.camera_tv_cable) gHooks.camera_tv_cable(true);
      } else {
        DBG_LINE(KCOMMON, "[IPC] TV-OUT ON -> But already TV-OUT was inserted.");
      }
      break;
    case 32:
      DBG_LINE(KCOMMON, "[IPC][WARN] Bluetooth OFF -> no action");
      break;
    case 33:
      DBG_LINE(KCOMMON, "[IPC][WARN] Bluetooth ON -> no action");
      break;
    default:
      DBG_LINE(KCOMMON, "[WARN] Unknown external event ipc : 0x%02x", event);
      break;
  }
}

// {1, 1, u16 L, the version text in UTF-16LE with its terminator}, L = 2 x (characters + 1);
// the modem side's buffer holds 52 bytes, so a longer text is cut to 21 characters.
void versionControl() {
  std::u16string text = VersionInfo::version;
  if (text.size() > MsgProcessor::kVersionChars) text.resize(MsgProcessor::kVersionChars);
  const UINT32 length = 2 * (static_cast<UINT32>(text.size()) + 1);
  std::vector<UINT8> reply = {static_cast<UINT8>(IPC_SEND_CMD_SYS_CONTROL), 0, 0, 0,
                              IPC_SEND_SUB_CMD_RESPONSE_AP_VER, static_cast<UINT8>(length),
                              static_cast<UINT8>(length >> 8)};
  for (char16_t c : text) {
    bytes::AppendLe16(&reply, c);
  }
  reply.push_back(0);
  reply.push_back(0);
  SendMessage(reply.data(), static_cast<UINT32>(reply.size()));
}

void timeControl(const UINT8* p) {
  struct tm when = {};
  when.tm_year = bytes::Le16(p) - 1900;
  when.tm_mon = bytes::Le16(p + 2) - 1;
  when.tm_mday = bytes::Le16(p + 4);
  when.tm_hour = bytes::Le16(p + 6);
  when.tm_min = bytes::Le16(p + 8);
  when.tm_sec = bytes::Le16(p + 10);
  TheSystemTime.setTime(&when);
}

void AudioAmpNotify(UINT8 value) {
  TheSuperPage.AudioAmpUsed = value;
  if (!DBG_ON(KCOMMON)) return;
  switch (value) {
    case 0: sprintln("[IPC] AMP : all off"); break;
    case 1: sprintln("[IPC] AMP : speaker on"); break;
    case 16: sprintln("[IPC] AMP : ear on"); break;
    case 17: sprintln("[IPC] AMP : speaker and ear on"); break;
    default: break;
  }
}

void AudioAmpControl(UINT8 value) {
  if (value == 1 || value == 16) TheAudioManager.AmpPowerOff();
}

void AudioPathControl(UINT8 path) {
  static const char* const kNames[] = {"Normal", "Speaker", "Earjack", "Both", "Mute"};
  if (path <= 4) {
    TheSuperPage.AudioPath = static_cast<AUDIO_PATH>(path);
    DBG_LINE(KCOMMON, "[IPC] AUDIO PATH : %s", kNames[path]);
  }
  TheAudioManager.SetOutput(TheSuperPage.AudioPath);
}

// Payload: u32 kind (unused), u8 speed, i8 direction, u32 button.
void touchKeyPTE(const UINT8* p, UINT8 sub) {
  const UINT8 type = sub == IPC_SUB_CMD_SWEEP ? tkeySweep : tkeyClick;
  const INT16 speed = p[4];
  const INT16 direction = static_cast<INT8>(p[5]);
  const INT16 button = static_cast<INT16>(bytes::Le32(p + 6) & 0xFFFF);
  DBG_LINE(KCOMMON, "---- Touch Key:: %d %d %d %d", type, speed, direction, button);
  SetTaskEvents(T_TOUCHKEY, EV_TOUCHKEY_EVENT_START);
  StoreEvent(type, button, speed, direction);
  SendLcd(LCD_ON);
}

}  // namespace msgproc
