#include "Apps/MusicPlayer/AppUI/inc/MusicPlayerMain.h"
#include "Apps/AppMgr/inc/app_modem_events.h"

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "base/base/queue_load.h"
#include "drivers/video/screen_manager.h"

#include <cstring>
#include <string>

#include "DBGUTL/debug.h"
#include "MsgRouter/inc/msgrouter.h"
#include "QNV5/API/qnv5.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/state.h"
#include "drivers/video/screen_manager.h"
#include "base/superpage.h"
#include "VOZarod/src/movie_display.h"
#include "base/Settings/sys_time.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_usb_card.h"
#include "drivers/video/osd.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "base/Policy/engine_policy.h"
#include "drivers/video/tvout.h"
#include "usb/ums_mtp.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/ui_text.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/DataManager.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "base/key_events.h"
#include "SysUtil/byte_stream.h"

INT32 gCallStatus_VT = 0;
INT32 gBatteryLevel = 3;
INT32 gExtBatteryLevel = 0;
INT32 gTAConnStatus = 0;
INT32 gExtBattConnStatus = 0;
UINT8 gSilentPlayUserConfirm = 0;
INT32 gPrivacyLock = 0;
INT32 gTimeFormat = 0;
INT32 gDateFormat = 0;
UINT8 AlarmDialogAckState = 0;
INT32 gCameraWaitingDlg = -1;
char* gPhonePassword = nullptr;
UINT8 gBTStsInfo = 0;
// Every kind starts read: the modem side reports the unread ones.
bool gMsgReadSts[7] = {true, true, true, true, true, true, true};
INT32 mBatteryDlgState = 0;
TargetToFile gTargetToFile = APFile;

namespace {
constexpr UINT32 kCallVideoByte = 86;
constexpr UINT8 kMaxMessageType = 6;
constexpr UINT8 kMaxBtInfo = 4;
constexpr UNSIGNED kSettleTicks = 100;
constexpr UINT8 kInactive = 16, kActive = 17;
constexpr UNSIGNED kSysAlarm = 158;  // the camera's ECMD_SYS_ALRAM
constexpr INT32 kWaitingDlgMs = 3000;
struct tm gCurTime = {};

bool Short(const char* what, UINT32 size, UINT32 need) {
  if (size >= need) return false;
  DBG_LINE(KERROR, "[AppMsgTask] %s: payload of %u bytes, %u needed; dropped", what, size, need);
  return true;
}

// A value out of its range is the modem side's mistake: logged and dropped, the stored value
// kept, rather than the fault stop the phone would make of it.
void OutOfRange(const char* what, UINT8 value) {
  DBG_LINE(KERROR, "[AppMsgTask] %s %d out of range; dropped", what, value);
}

bool ApActive() {
  UINT32 active = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
  return active == 1;
}

void Send(UINT32 main, UINT8 sub, std::initializer_list<UINT8> payload) {
  UINT8 record[5 + 16] = {static_cast<UINT8>(main), static_cast<UINT8>(main >> 8),
                          static_cast<UINT8>(main >> 16), static_cast<UINT8>(main >> 24), sub};
  UINT32 n = 5;
  for (UINT8 b : payload) record[n++] = b;
  SendMessage(record, n);
}

constexpr UNSIGNED kAppsEndedBit = 0x4;
constexpr UNSIGNED kHandshakePollTicks = 10;

// Tells the requester that every application has ended. Its consuming wait takes the bit at
// once; a bit nobody took (a requester that gave up, a record nobody waits for) would let the
// next requester, a card format, go ahead before the applications closed: it is cleared once
// the requester had its time to take it.
void CompleteAppsEndedHandshake() {
  NU_EVENT_GROUP* group = &GetSysInfoPtr(T_CAMERA)->evGrp;
  NU_Set_Events(group, kAppsEndedBit, NU_OR);
  UNSIGNED got = 0;
  for (UNSIGNED waited = 0; waited < kAppsEndedGraceTicks; waited += kHandshakePollTicks) {
    if (NU_Retrieve_Events(group, kAppsEndedBit, NU_OR, &got, NU_NO_SUSPEND) != NU_SUCCESS) break;
    NU_Sleep(kHandshakePollTicks);
  }
  NU_Set_Events(group, ~kAppsEndedBit, NU_AND);
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_EMERGENCY_AP_EXIT, NU_AND);
}

void SetTouchKeyEvents(UNSIGNED bits) {
  NU_Set_Events(&GetSysInfoPtr(T_TOUCHKEY)->evGrp, bits, NU_OR);
}

// The system dialog of an event, through the dialog manager once it exists.
// Over the animated main menu the dialog shows through the engine's overlay.
void RaiseSysDlg(UINT16 event, void* data) {
  if (gDialogManager == nullptr) return;
  const bool overMenu = TheScreenManager.GetOwner() == SCREEN_TAT;
  if (overMenu) _TatMenuOverayStart();
  CAppInterface::RequestSysDlg(event, data);
  if (overMenu) _TatMenuOverayRefresh();
}
void CloseSysDlg(UINT16 event) {
  if (gDialogManager == nullptr || !gDialogManager->isOpendSysDialogWidthSubCMD(event)) return;
  CAppInterface::RequestSysDlgDelete(gDialogManager->SearchSysDialogIDWidthSubCMD(event));
}

// The alarm's record as the dialog reads it (text, snooze flag); a shorter report leaves the
// rest zero rather than have the dialog read past it.
struct AlarmRecord {
  UINT8 bytes[kAlarmSnoozeByte + 1];
};
AlarmRecord AlarmOf(const UINT8* data, UINT32 size) {
  AlarmRecord r{};
  if (data != nullptr) std::memcpy(r.bytes, data, size < sizeof r.bytes ? size : sizeof r.bytes);
  return r;
}

// Low battery: one dialog at a time.
void LowBatteryStep() {
  if (mBatteryDlgState == 1) return;
  mBatteryDlgState = 1;
  RaiseSysDlg(SUB_CMD_BATT_LOW, nullptr);
}

void AlarmEnd() {
  gAlarmstatus = 0;
  CBacklightManager::getInstance()->setExceptionState("UI_Camera!", false);
  CloseSysDlg(SUB_CMD_ALARM);
}

// 1, 2, 3 stored; 10 and 16 stored as 10; 255 as -1; 0 stored. False for other values.
bool BatteryLevel(UINT8 value, INT32* level) {
  switch (value) {
    case 0: case 1: case 2: case 3: *level = value; return true;
    case 10: case 16: *level = 10; return true;
    case 255: *level = -1; return true;
    default: return false;
  }
}

bool NoPower() {
  return gTAConnStatus == 0 && gBatteryLevel <= 0 && !(gExtBattConnStatus && gExtBatteryLevel > 0);
}

// The warning waits for closing applications (and, for the battery's own report, for the
// camera's loading) so that it comes up over what stays.
void LowBatteryIfNoPower(bool cameraWait = false) {
  if (!NoPower()) return;
  NU_Sleep(kSettleTicks);
  if (mBatteryDlgState == 1) return;
  if (cameraWait) CameraLoadingWaitEvent();
  WaitingEventAppExiting();
  LowBatteryStep();
}
// A charger or external battery plugged (1) or pulled (0): pulled, the phone may have no power
// left but the battery's.
void Connection(const char* what, UINT8 value, INT32* status) {
  if (value > 1) return OutOfRange(what, value);
  *status = value;
  if (value == 0) LowBatteryIfNoPower();
}
}  // namespace

void HandleCPCmdUIEvent(UINT8 sub, const UINT8* data, UINT32 size) {
  switch (sub) {
    case IPC_SUB_CMD_CALL_OFFERING:
      // A clip being recorded ends for the call, not as the command chosen before it.
      mSelectedCommand = ECMDNONE;
      gCallStatus = 1;
      if (gAlarmstatus) AlarmEnd();
      // Byte 86 tells a video call; a shorter report is a voice call.
      if (size > kCallVideoByte && data[kCallVideoByte] == 1) {
        gCallStatus_VT = 1;
        SetTouchKeyEvents(EV_TOUCHKEY_DISABLE);
        // The call takes the camera and the drives: a USB session ends for it.
        sendVtCallStartToUsb();
        EndAllApplications();
        NU_Sleep(kSettleTicks);
      }
      break;
    case IPC_SUB_CMD_CALL_DISCONNECTED:
      gCallStatus = 0;
      if (gCallStatus_VT == 1 && ApActive()) SetTouchKeyEvents(EV_TOUCHKEY_ENABLE);
      gCallStatus_VT = 0;
      break;
    case IPC_SUB_CMD_MESSAGE:
      if (Short("message", size, 2)) return;
      if (data[0] > kMaxMessageType) {
        OutOfRange("message type", data[0]);
      } else {
        gMsgReadSts[data[0]] = data[1] == 1;
      }
      CAppInterface::RequestSetLCDStatus(LCD_ON);
      break;
    case IPC_SUB_CMD_ALARM:
      mSelectedCommand = ECMDNONE;
      gAlarmstatus = 1;
      if (!TheSuperPage.Camera.isMultishotCapturing) CameraLoadingWaitEvent();
      WaitingEventAppExiting();
      DrawTutorialWaitEvent();
      CBacklightManager::getInstance()->setExceptionState("UI_Camera!", true);
      if (ApActive()) {
        CloseSysDlg(SUB_CMD_ALARM);
        AlarmRecord alarm = AlarmOf(data, size);
        RaiseSysDlg(SUB_CMD_ALARM, alarm.bytes);
      }
      break;
    case IPC_SUB_CMD_ALARM_END:
      AlarmEnd();
      break;
    case IPC_SUB_CMD_NEW_MESSAGE_NOTIFY:
      CAppInterface::RequestSetLCDStatus(LCD_ON);
      break;
    default:
      break;
  }
}

void HandleCPCmdInfo(UINT8 sub, const UINT8* data, UINT32 size) {
  switch (sub) {
    case IPC_SUB_CMD_TA:
      if (!Short("charger", size, 1)) Connection("charger", data[0], &gTAConnStatus);
      break;
    case IPC_SUB_CMD_BATT_LEVEL: {
      if (Short("battery", size, 1)) return;
      INT32 level = 0;
      if (!BatteryLevel(data[0], &level)) return OutOfRange("battery level", data[0]);
      gBatteryLevel = level;
      if (level == -1) EndAllApplications();
      if (level == 0) {
        TheSuperPage.Camera.bCamStopOpp = true;
        LowBatteryIfNoPower(true);
      }
      break;
    }
    case IPC_SUB_CMD_TIME:
      gCurTime = *TheSystemTime.getCurrentTM();
      DBG_LINE(KCOMMON, "[AppMsgTask] time: %04d-%02d-%02d %02d:%02d:%02d", gCurTime.tm_year + 1900,
               gCurTime.tm_mon + 1, gCurTime.tm_mday, gCurTime.tm_hour, gCurTime.tm_min,
               gCurTime.tm_sec);
      break;
    case IPC_SUB_CMD_BT_INFO:
      if (Short("Bluetooth info", size, 1)) return;
      // Out of range: the modem side's mistake, not a reason to stop the phone.
      if (data[0] > kMaxBtInfo) return OutOfRange("Bluetooth info", data[0]);
      gBTStsInfo = data[0];
      break;
    case IPC_SUB_CMD_EXT_BATT:
      if (!Short("external battery", size, 1)) {
        Connection("external battery", data[0], &gExtBattConnStatus);
      }
      break;
    case IPC_SUB_CMD_EXT_BATT_LEVEL: {
      if (Short("external battery level", size, 1)) return;
      INT32 level = 0;
      if (!BatteryLevel(data[0], &level)) return OutOfRange("external battery level", data[0]);
      gExtBatteryLevel = level;
      if (level == -1 && gBatteryLevel == -1) EndAllApplications();
      if (level == 0) LowBatteryIfNoPower();
      break;
    }
    default:
      break;
  }
}

// A video that was closing while the TV showed it leaves the TV to the menu's picture when
// this processor has the display, and stops the TV output when it has not.
LockReportTv LockReportTvStep() {
  if (TheSuperPage.TVout != 1 || CAppInterface::GetAppStatus(EAppVideoPlayer) != EAppClosing) {
    return LockReportTv::kNone;
  }
  if (!ApActive()) return LockReportTv::kStop;
  return TheEngineState.GetCurrentEngine() != ENGINE_PREVIEW_RESTART ? LockReportTv::kStart : LockReportTv::kNone;
}

namespace {
void TvOutForLockReport() {
  switch (LockReportTvStep()) {
    case LockReportTv::kStart: TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_TAT); break;
    case LockReportTv::kStop: TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_TAT); break;
    case LockReportTv::kNone: break;
  }
}

UINT32 NormalBacklightMs(UINT8 code) {
  static const UINT32 kMs[] = {15000, 30000, 60000, 180000, 600000};
  return code < 5 ? kMs[code] : 0;
}

UINT32 DimmedBacklightMs(UINT8 code) {
  static const UINT32 kMs[] = {0, 5000, 15000, 60000, 180000};
  return code >= 1 && code < 5 ? kMs[code] : 0;
}
}  // namespace

// A screen switch the modem side never took: every subscriber hears the lock report that says
// this side has the screen again, as if the modem side had given it straight back.
void CAppMsgTask::ScreenComesBack() {
  const UINT8 lock[2] = {0, kActive};
  mSEAgent.Publish(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, lock, sizeof lock);
}

// Every column is read before anything is applied: a missing row leaves the variables as they
// were, and applying those would set the panel from nothing.
void CAppMsgTask::DefaultSettingValue() {
  constexpr UINT8 kUnread = 0xFF;
  UINT8 brightness = kUnread, normal = kUnread, dimmed = kUnread, light = kUnread, tv = kUnread;
  GSettingDB* db = new GSettingDB;
  const bool read = db->GetBrightness(&brightness) == 0 && db->GetBacklightNormal(&normal) == 0 &&
                    db->GetBacklightDimmed(&dimmed) == 0 && db->GetTouchpadLight(&light) == 0 &&
                    db->GetTVoutMode(&tv) == 0;
  delete db;
  if (!read || brightness == kUnread || normal == kUnread || dimmed == kUnread || light == kUnread ||
      tv == kUnread) {
    DBG_LINE(KERROR, "[AppMsgTask] display defaults: the settings row cannot be read");
    return;
  }
  TheSuperPage.TVoutMode = tv == 0 ? 1 : 0;
  setBacklightTime(NormalBacklightMs(normal), DimmedBacklightMs(dimmed));
  TheSuperPage.Touchkey_Backlight = light;
  // The panel's levels are 2 to 6; a stored level beyond them is tried again next time.
  if (brightness > 5) return;
  CLCD::SetBrightnessValue(brightness <= 1 ? 2u : brightness + 1u);
  defaultSetValue = 1;
}

namespace {
// The main menu's commands (its scene engine's stop and the removal of its number entry).
constexpr UNSIGNED kMainMenuUiEvent = 0x0240F011;
constexpr UNSIGNED kMainMenuDelNumCtl = 157;

// Once the password is right the overlay comes back, and a cable put in while the lock was on
// gets its question of the mode now. Without a cable in there is nothing to ask about.
void AfterPasswordValid() {
  MenuOverayStopOrMenuOverayRefresh();
  // The mode question only for a cable that is in: one waiting for this password, or one
  // already connected.
  const bool cable = gUsbAwaitsPassword != 0 || USB_CABLE_CONNECTED != 0;
  gUsbAwaitsPassword = 0;
  if (gUsbSettingsMode == LINKDESK_ASK && cable && theAppMsgTask != nullptr) {
    theAppMsgTask->HandleEvent(1);
  }
}
}  // namespace

void HandleCPCmdSetting(UINT8 sub, const UINT8* data, UINT32 size) {
  switch (sub) {
    case IPC_SUB_CMD_PROFILE:
      if (Short("profile", size, 1)) return;
      if (data[0] <= 5) gProfileSet = data[0];
      if (data[0] == 1) {
        TheAudioManager.SetSilentModeMute(true);
        TheAudioManager.SetPlayInSilent(false);
        gSilentPlayUserConfirm = TheSuperPage.EarJack || TheSuperPage.BtAVAudioPath ? 1 : 0;
      } else if (data[0] <= 5) {
        TheAudioManager.SetSilentModeMute(false);
      }
      break;
    case IPC_SUB_CMD_LOCK_KEY:
      if (Short("lock", size, 2)) return;
      gKeyLockStatus = data[0] == 1 ? 1 : 0;
      TvOutForLockReport();
      if (data[1] == kInactive) {
        gLockStatus = 0;
        if (theAppMsgTask != nullptr) theAppMsgTask->mLockStatus = 0;
        CloseSysDlg(SUB_CMD_ALARM);
        CloseSysDlg(SUB_CMD_CALL_OFFERING);
        if (theAppMsgTask != nullptr) theAppMsgTask->DeleteSystemDialog();
      } else if (data[1] == kActive) {
        gLockStatus = 1;
        if (theAppMsgTask != nullptr) {
          theAppMsgTask->mLockStatus = 1;
          if (ApActive()) {
            theAppMsgTask->DeleteSystemDialog();
            if (theAppMsgTask->defaultSetValue == 0) theAppMsgTask->DefaultSettingValue();
            theAppMsgTask->mAppinit = 1;
          }
        }
      }
      break;
    case IPC_SUB_CMD_SIM:
      EndAllApplications();
      break;
    case IPC_SUB_CMD_PASSWORD: {
      // The buffer holds 15 characters and the terminator; a longer password is cut there
      // rather than written past it.
      if (gPhonePassword == nullptr) gPhonePassword = new char[kPhonePasswordBytes];
      UINT32 n = 0;
      while (n < size && n + 1 < kPhonePasswordBytes && data[n] != 0) {
        gPhonePassword[n] = static_cast<char>(data[n]);
        ++n;
      }
      gPhonePassword[n] = 0;
      if (n < size && data[n] != 0 && DBG_ON(KERROR)) {
        sprintln("[AppMsgTask] phone password longer than %u characters; cut",
                 kPhonePasswordBytes - 1);
      }
      break;
    }
    case IPC_SUB_CMD_DATE_FORMAT:
      if (Short("date format", size, 2)) return;
      if (data[0] <= 1) gTimeFormat = data[0];
      if (data[1] <= 3) gDateFormat = data[1];
      break;
    case IPC_SUB_CMD_PASSWORD_VALID: {
      // The main menu's number entry goes; what the lock held back comes now.
      CQueue* menu = CAppInterface::GetAppMsgQueue(EMainMenu);
      if (menu != nullptr && theAppMsgTask != nullptr) {
        const UINT32 unused = 0;
        theAppMsgTask->SetCommand(menu, kMainMenuUiEvent, kMainMenuDelNumCtl, &unused, sizeof unused,
                                  CMODE_SUSPEND);
      }
      AfterPasswordValid();
      break;
    }
    case IPC_SUB_CMD_PRIVACY_LOCK:
      if (Short("privacy lock", size, 1)) return;
      if (data[0] <= 1) {
        gPrivacyLock = data[0];
      } else {
        OutOfRange("privacy lock", data[0]);
      }
      break;
    default:
      break;
  }
}

void HandleDialogResponse(UINT8 sub, const UINT8* data, UINT32 size) {
  switch (sub) {
    case SUB_CMD_ALARM: {
      const UINT8 answer = size >= 1 && data[0] == EIDSNOOZE ? 1 : 0;
      HandleAlarmNotifyToAP(answer);
      CBacklightManager::getInstance()->setExceptionState("UI_Camera!", false);
      Send(IPC_SEND_CMD_UI_EVENT, IPC_SEND_SUB_CMD_ALARM_RETURN, {answer});
      AlarmDialogAckState = 0;
      gAlarmstatus = 0;
      gCameraWaitingDlg = -1;
      CloseSysDlg(SUB_CMD_ALARM);
      // A multi-shot series still being saved: the camera's screen says so until it is done
      // (the camera takes the dialog down when the last picture is stored).
      if (TheSuperPage.Camera.isMultishotCapturing) {
        const std::u16string waiting = UiText(LDLG_WAITING);
        gCameraWaitingDlg = CAppInterface::RegisterAppDlg(nullptr, EDlgWaiting, ECmdNone,
                                                          reinterpret_cast<const UNICHAR*>(waiting.c_str()),
                                                          kWaitingDlgMs, 0);
      }
      break;
    }
    case SUB_CMD_BATT_LOW:
      if (CurrentAppId() != EAppSetting) EndAllApplications();
      CloseSysDlg(SUB_CMD_BATT_LOW);
      mBatteryDlgState = 0;
      break;
    default:
      break;
  }
}

// The camera took the alarm while it ran (it set the acknowledgement): it hears the answer.
void HandleAlarmNotifyToAP(UINT8 code) {
  if (!AppRunning(EAppCamera) || AlarmDialogAckState == 0) return;
  AlarmDialogAckState = 0;
  CQueue* camera = CAppInterface::GetAppMsgQueue(EAppCamera);
  if (camera != nullptr && theAppMsgTask != nullptr) {
    theAppMsgTask->SetCommand(camera, ECMD_MAIN_SYS_CMD, kSysAlarm, &code, 1, CMODE_SUSPEND);
  }
}

// The privacy password was accepted: the modem side goes on with what waited for it (a USB
// connection), and with the mode asked on connection the mode question comes now.
void HandlePrivacy() {
  Send(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_CMD_PASSWORD_VALID, {});
  AfterPasswordValid();
}

void HandleMP3Status(UINT8 sub) {
  if (sub == IPC_SUB_CMD_MP3_STATUS) {
    UNSIGNED got = 0;
    const bool playing =
        NU_Retrieve_Events(&evGrafixDefaultEvent, EV_MUSIC_PLAYING, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS;
    Send(IPC_SEND_CMD_MP3, IPC_SEND_SUB_CMD_MP3_STATUS, {UINT8(playing ? 1 : 0)});
  } else if (sub == IPC_SUB_CMD_MP3_OFF) {
    // The music player closes itself on the request; the manager goes on once it has.
    if (AppRunning(EAppMusicPlayer)) ForwardToApplication(EAppMusicPlayer, IPC_CMD_MP3, sub, nullptr, 0);
    WaitAppExit(EAppMusicPlayer);
  }
}

namespace {
UINT8 NormalCode(UINT32 ms) {
  switch (ms) {
    case 30000: return 1;
    case 60000: return 2;
    case 180000: return 3;
    case 600000: return 4;
    default: return 0;
  }
}
UINT8 DimmedCode(UINT32 ms) {
  switch (ms) {
    case 0: return 0;
    case 5000: return 1;
    case 15000: return 2;
    case 60000: return 3;
    case 180000: return 4;
    default: return 2;
  }
}
}  // namespace

void HandleCPStream(UINT8 sub) {
  if (sub != IPC_SUB_CMD_PRE_START_CP_LCD) {
    DBG_LINE(KERROR, "[AppMsgTask] stream request %d unknown; dropped", sub);
    return;
  }
  EndAllApplications();
  NU_Sleep(kSettleTicks);
  TheState = SYSTEM_CP_SCREEN_PRE_ON;
  const UINT32 bri = CLCD::bri;
  Send(IPC_SEND_CMD_CP_STREAM, IPC_SEND_SUB_CMD_ACK_PRE_START_CP_LCD,
       {UINT8(bri), UINT8(bri >> 8), UINT8(bri >> 16), UINT8(bri >> 24),
        NormalCode(getBacklightNormalTime()), DimmedCode(getBacklightDimmedTime())});
}

void HandleCPFileNanmeReset(UINT8 sub) {
  if (sub != IPC_SUB_CMD_COUNT_INIT) return;
  for (const char16_t* path : {kCameraCounterFile, kCamcorderCounterFile}) {
    const t_int32 fd = qnv5_open(reinterpret_cast<const t_char*>(path), O_RDONLY);
    if (fd >= 0) {
      qnv5_close(fd);
      qnv5_unlink(reinterpret_cast<const t_char*>(path));
    } else {
      DBG_LINE(KERROR,
               path == kCameraCounterFile ? "Remove camera file error: %d \r\n" : "Remove camcorder file error: %d \r\n",
               static_cast<int>(qnv5_get_errno()));
    }
  }
}

// The cable while the camera closes: no one else takes the TV then, so the manager starts or
// stops it on the window system's picture. Any other time the application in front (or the
// main menu) does.
CableTv CableTvStep(UINT8 event) {
  constexpr UINT8 kCableOut = 16, kCableIn = 17;
  if (CAppInterface::GetAppStatus(EAppCamera) != EAppClosing) return CableTv::kNone;
  if (event == kCableOut) return ApActive() ? CableTv::kStop : CableTv::kStopForModemSide;
  return event == kCableIn && ApActive() ? CableTv::kStart : CableTv::kNone;
}

AlbumCableTv AlbumCableTvStep(UINT8 event, e_MOVStatusFlag movie) {
  constexpr UINT8 kCableOut = 16, kCableIn = 17;
  const bool engine_stopped = movie == MOV_STATUS_DEC_CODEC_RELEASE || movie == MOV_STATUS_DEC_SELFEND ||
                              movie == MOV_STATUS_DEC_STOPC;
  if (event == kCableOut) {
    if (!ApActive()) return AlbumCableTv::kStopForModemSide;
    return engine_stopped ? AlbumCableTv::kVideoStopThenPause : AlbumCableTv::kStop;
  }
  if (event == kCableIn && ApActive()) {
    return engine_stopped ? AlbumCableTv::kVideoStopThenStart : AlbumCableTv::kStart;
  }
  return AlbumCableTv::kNone;
}

void TvCableForAlbumPicture(UINT8 event) {
  const bool video_on = H_OSD_GetWinActiveDeactive(OSD_VID_WIN0) != 0;
  const TVOUT_VID_WIN_STATE window = video_on ? TVOUT_VID_WIN_ON : TVOUT_VID_WIN_OFF;
  e_MOVStatusFlag movie = MOV_STATUS_NULL;
  MovPlayerStatus(MOV_STATUS_NULL, &movie);
  switch (AlbumCableTvStep(event, movie)) {
    case AlbumCableTv::kVideoStopThenStart: TVoutVideoStop(1); TVoutStart(window, TVOUT_UI_BMP); break;
    case AlbumCableTv::kStart: TVoutStart(window, TVOUT_UI_BMP); break;
    case AlbumCableTv::kVideoStopThenPause: TVoutVideoStop(1); TVoutStopVideoPause(window, TVOUT_UI_BMP); break;
    case AlbumCableTv::kStop: TVoutStop(window, TVOUT_UI_BMP); break;
    case AlbumCableTv::kStopForModemSide:
      if (gTVoutSet == 1) TVoutStop(window, TVOUT_UI_BMP);
      TVoutStopActiveCP(TVOUT_UI_BMP);
      break;
    case AlbumCableTv::kNone: break;
  }
}

namespace {
void TvCableForClosingCamera(UINT8 event) {
  switch (CableTvStep(event)) {
    case CableTv::kStart: TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP); break;
    case CableTv::kStop: TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP); break;
    case CableTv::kStopForModemSide:
      if (gTVoutSet == 1) TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      TVoutStopActiveCP(TVOUT_UI_BMP);
      break;
    case CableTv::kNone: break;
  }
}
}  // namespace

void HandleCPCmdSysControl(UINT8 sub, const UINT8* data, UINT32 size) {
  if (sub == IPC_SUB_CMD_USB_CONNECTED || sub == IPC_SUB_CMD_USB_SEL || sub == IPC_SUB_CMD_USB_DISCONNECTED ||
      sub == IPC_SUB_CMD_TFLASH) {
    if (theAppMsgTask != nullptr) theAppMsgTask->HandleUsbSysControl(sub, data, size);
  } else if (sub == IPC_SUB_CMD_EXTERNAL_EVENT) {
    if (Short("TV cable report", size, 1)) return;
    TvCableForClosingCamera(data[0]);
    if (gAlbumLoding == 1) TvCableForAlbumPicture(data[0]);
  } else if (sub == IPC_SUB_CMD_AP_APP_EXIT) {
    EndAllApplications();
    NU_Sleep(kSettleTicks);
    Send(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_CMD_AP_EXIT_ACK, {});
  } else if (sub == IPC_SUB_CMD_AP_APP_EXIT_IN_APSIDE) {
    // The requester (file service, thumbnails, data manager) waits for bit 0x4 of the camera
    // task's group once every application is closed.
    EndAllApplications();
    CompleteAppsEndedHandshake();
  }
}

namespace {
// The path a notice is about, as a string of the file system: `units` UTF-16LE units from
// `at`, ending early at a 0 unit; false when the payload is shorter than that.
bool NoticePath(const UINT8* data, UINT32 size, UINT32 at, UINT32 units, std::u16string* path) {
  path->clear();
  for (UINT32 i = 0; i < units; ++i) {
    if (at + 2 * i + 1 >= size) return false;
    const char16_t c = static_cast<char16_t>(bytes::Le16(data + at + 2 * i));
    if (c == 0) break;
    path->push_back(c);
  }
  return !path->empty();
}

bool ShowsChangedFiles(AppId app) {
  return app == EAppVideoPlayer || app == EAppMusicPlayer || app == EAppAlbum || app == EAppEbookViewer ||
         app == EAppSetting;
}
}  // namespace

// The file service's notices reach the application that shows what changed: the settings
// application always (its memory page), the others by the file's format; the rest go to the
// application in front. The copy notice names its destination after the source path and its
// terminator (or, from a sender that counts units, after the source and the count): in both
// layouts it starts 2 + 2 x A + 2 bytes into the payload.
void HandleAPPDefinedEvent(UINT8 sub, const UINT8* data, UINT32 size) {
  const AppId current = CurrentAppId();
  const UINT32 main = APP_DEFINED_EVENT;
  switch (sub) {
    case APP_CHANGE_BT_INFO:
    case APP_CHANGE_LOCK_INFO:
    case APP_FILE_COPY_INFO:
    case APP_FILE_MOVE_INFO: {
      std::u16string path;
      bool named = false;
      if (sub == APP_FILE_COPY_INFO) {
        if (Short("copy notice", size, 2)) return;
        const UINT32 a = UINT32{bytes::Le16(data)};
        named = NoticePath(data, size, 2 + 2 * a + 2, (size - 2) / 2, &path);
      } else {
        named = NoticePath(data, size, 0, size / 2, &path);
      }
      if (current == EAppSetting) ForwardToApplication(EAppSetting, main, sub, data, size);
      if (!named) {
        DBG_LINE(KERROR, "[AppMsgTask] file notice %d without a path; dropped", sub);
        return;
      }
      CDataManager library;
      switch (library.GetFormatByExtension(path)) {
        case EXT_IMAGE:
          if (current == EAppAlbum) ForwardToApplication(EAppAlbum, main, sub, data, size);
          break;
        case EXT_VIDEO:
          if (current == EAppVideoPlayer) {
            ForwardToApplication(EAppVideoPlayer, main, sub, data, size);
          } else if (current == EAppAlbum || current == EAppCamera) {
            ForwardToApplication(EAppAlbum, main, sub, data, size);
          }
          break;
        case EXT_SOUND:
          if (current == EAppMusicPlayer) ForwardToApplication(EAppMusicPlayer, main, sub, data, size);
          break;
        case EXT_FILEVIEWER:
          if (current == EAppEbookViewer) ForwardToApplication(EAppEbookViewer, main, sub, data, size);
          break;
        default:
          break;
      }
      break;
    }
    case APP_CHANGE_BT_ALL:
    case APP_FILE_DELETE_INFO:
    case APP_FILE_RENAME_INFO:
    case APP_FOLDER_CREATE_INFO:
    case APP_FOLDER_DELETE_INFO:
      if (ShowsChangedFiles(current)) ForwardToApplication(current, main, sub, data, size);
      break;
    default:
      break;
  }
}

namespace {
bool AppOfType(UINT8 type, AppId* app) {
  switch (type) {
    case EImage: case EDefaultImage: case EWallpaperImage: *app = EAppAlbum; return true;
    case EVideo: *app = EAppVideoPlayer; return true;
    case ESound: *app = EAppMusicPlayer; return true;
    case EDocument: *app = EAppEbookViewer; return true;
    default: return false;
  }
}

bool StartsWith(const UINT8* units, UINT32 count, const char* prefix) {
  for (UINT32 i = 0; prefix[i] != 0; ++i) {
    if (i >= count || units[2 * i] != static_cast<UINT8>(prefix[i]) || units[2 * i + 1] != 0) {
      return false;
    }
  }
  return true;
}

void EndAllButThePlayerOf(UINT8 type) {
  if (theAppMsgTask != nullptr) theAppMsgTask->HandleCPCmdFileAppEnd(type);
}

constexpr UNSIGNED kMainMenuTatStop = 159;
// The main menu's return settles for 600 ticks before it takes its next message.
constexpr UNSIGNED kMenuCatchUpTicks = 1000;
constexpr UNSIGNED kMenuLookTicks = 10;

}  // namespace

// A played file needs the window system's screen: the menu engine, when it has it, gives it
// back and the main menu stops its scene. An application that has just ended tells the main
// menu to come back; the menu takes that first (the wait yields the UI lock), so that it does
// not come back later over the application the screen is taken for.
void TakeScreenFromMenuEngine() {
  CQueue* menu = CAppInterface::GetAppMsgQueue(EMainMenu);
  if (menu != nullptr && menu->GetHandle() != nullptr) {
    const UNSIGNED start = NU_Retrieve_Clock();
    while (!ReaderIdle(LoadOf(menu->GetHandle())) &&
           NU_Retrieve_Clock() - start < kMenuCatchUpTicks) {
      SleepWithoutUILock(kMenuLookTicks);
    }
  }
  if (TheScreenManager.GetOwner() != SCREEN_TAT) return;
  TheScreenManager.SetOwner(SCREEN_GRAFIX);
  if (menu != nullptr && theAppMsgTask != nullptr) {
    const UINT32 unused = 0;
    theAppMsgTask->SetCommand(menu, kMainMenuUiEvent, kMainMenuTatStop, &unused, sizeof unused,
                              CMODE_SUSPEND);
  }
}

namespace {
// The path runs from byte 3 to the payload's size less 4 bytes at most, UTF-16LE.
TargetToFile TargetOf(const UINT8* path, UINT32 units) {
  if (StartsWith(path, units, "/a/email_temp/")) return EmailTempFile;
  if (StartsWith(path, units, "/a/mms_temp/")) return MMSTempFile;
  if (StartsWith(path, units, "/b")) return MMCFile;
  return APFile;
}
}  // namespace

// The manager's wait for the launch had no limit: an application that never came up held the
// manager, and every later request, for good. It is bounded now and the failure is reported.
bool RemoteFilePlayRequest(UINT32 main, UINT8 sub, UINT8 type, const UINT8* data, UINT32 size) {
  AppId app = EAppNone;
  if (!AppOfType(type, &app)) {
    DBG_LINE(KCOMMON, "[AppMsgTask] RemoteFilePlayRequest - File Type is Unknown");
    return false;
  }
  // A running application's window is up already (its launch bit stays until it ends); for a
  // new one the bit must come from this launch.
  if (!AppRunning(app)) NU_Set_Events(&evGrafixDefaultEvent, ~EV_LAUNCH_COMPLETE, NU_AND);
  if (!StartApplication(app)) return false;
  UNSIGNED events = 0;
  // An application with a task of its own needs the UI lock to put its window up: the wait
  // gives up whatever hold this task has on it.
  UINT32 held = 0;
  if (TheUILock.GetPtr() != nullptr && TheUILock->m_pCurTask == TCC_Current_Task_Pointer() &&
      TheUILock->m_pCurTask != nullptr) {
    held = TheUILock->m_level;
    for (UINT32 i = 0; i < held; ++i) MGrafixProc::ReleaseUILock();
  }
  const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_LAUNCH_COMPLETE, NU_OR,
                                           &events, kLaunchWaitTicks);
  for (UINT32 i = 0; i < held; ++i) MGrafixProc::ObtainUILock();
  if (status != NU_SUCCESS) {
    DBG_LINE(KERROR, "[AppMsgTask] RemoteFilePlayRequest - application %d did not come up (%d)", app,
             static_cast<int>(status));
    return false;
  }
  CAppInterface::SetCurrentApp(static_cast<UINT8>(app));
  ForwardToApplication(app, main, sub, data, size);
  return true;
}

void HandleCPCmdFile(UINT8 sub, const UINT8* data, UINT32 size) {
  // The modem side works on the files: the tutorial must not start over them.
  gAccess_Tutorial = 1;
  if (sub == IPC_SUB_CMD_PLAY_FILE) {
    if (Short("play request", size, 4)) return;
    if (CAppInterface::GetAppStatus(EAppVideoPlayer) == EAppClosing ||
        CAppInterface::GetAppStatus(EAppMusicPlayer) == EAppClosing) {
      DBG_LINE(KCOMMON, "[AppMsgTask] play request while a player closes; dropped");
      return;
    }
    EndAllButThePlayerOf(data[1]);
    TakeScreenFromMenuEngine();
    const UINT32 units = size >= 7 ? (size - 4) / 2 : 0;
    gTargetToFile = TargetOf(data + 3, units);
    // The application reads where the file lies in its own numbering.
    static const INT32 kPlayTarget[] = {0, 3, 2, 1};  // by APFile, EmailTempFile, MMSTempFile, MMCFile
    CAppInterface::SetTargetToPlayFile(kPlayTarget[gTargetToFile]);
    RemoteFilePlayRequest(IPC_CMD_FILE, sub, data[1], data, size);
  } else if (sub == IPC_SUB_CMD_DIRECT_FILE_PLAY) {
    if (Short("direct play request", size, 2)) return;
    EndAllButThePlayerOf(data[1]);
    TakeScreenFromMenuEngine();
    if (data[0] == 0) RemoteFilePlayRequest(IPC_CMD_FILE, sub, data[1], data, size);
  } else if (sub == IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE) {
    // Byte 0 is the file type; the running application that shows such files is told.
    if (Short("attribute change", size, 1)) return;
    AppId app = EAppNone;
    switch (data[0]) {
      case EImage: case EWallpaperImage: app = EAppAlbum; break;
      case EVideo: app = EAppVideoPlayer; break;
      case ESound: app = EAppMusicPlayer; break;
      case EDocument: app = EAppEbookViewer; break;
      default:
        DBG_LINE(KCOMMON, "[AppMsgTask] attribute change of file type %d; dropped", data[0]);
        return;
    }
    if (AppRunning(app)) ForwardToApplication(app, IPC_CMD_FILE, sub, data, size);
  }
}

void AppMgr_HandleModemMessage(const PublishMessage& m) {
  const UINT8* data = m.getData();
  const UINT32 size = data != nullptr ? m.getSize() : 0;
  switch (m.getMainEvent()) {
    case IPC_CMD_UI_EVENT: HandleCPCmdUIEvent(m.getSubEvent(), data, size); break;
    case IPC_CMD_INFO: HandleCPCmdInfo(m.getSubEvent(), data, size); break;
    case IPC_CMD_SETTING: HandleCPCmdSetting(m.getSubEvent(), data, size); break;
    case IPC_CMD_MP3: HandleMP3Status(m.getSubEvent()); break;
    case IPC_CMD_CP_STREAM: HandleCPStream(m.getSubEvent()); break;
    case IPC_CMD_AP_CONTROL: HandleCPFileNanmeReset(m.getSubEvent()); break;
    case IPC_CMD_SYS_CONTROL: HandleCPCmdSysControl(m.getSubEvent(), data, size); break;
    case APP_DEFINED_EVENT: HandleAPPDefinedEvent(m.getSubEvent(), data, size); break;
    case IPC_CMD_FILE: HandleCPCmdFile(m.getSubEvent(), data, size); break;
    default: break;
  }
}
