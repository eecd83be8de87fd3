// The application manager's handling of the modem side's status reports and requests, driven by
// the independent modem side: its records reach a subscriber queue through the link, and each
// is handed to the manager's handler as the manager's task does. System dialogs are the dialog
// manager's, on a started toolkit with the resource image.

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/MusicPlayer/AppUI/inc/MusicPlayerMain.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "MsgRouter/system_board.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/video/screen_manager.h"
#include "UIFramework/inc/command_proc.h"
#include "Apps/Common/inc/app_interface.h"
#include "tests/support/standin_window.h"
#include "usb/ums_mtp.h"
#include "usb/Event.h"
#include "base/Policy/engine_policy.h"
#include "base/superpage.h"
#include "tests/support/standin_apps.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/AppMgr/inc/app_usb_card.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "support/resource_image.h"
#include "tests/Apps/Common/Grafix/toolkit_start.h"

namespace {

using system_test::SystemBoard;
using testsupport::ModemLink;

class AppModemEventsTest : public SystemBoard {
 protected:
  void StartInTask() override {
    SystemBoard::StartInTask();
    // The camera application needs its board; the manager's part is tested over a stand-in.
    gCameraAppEntry = [](BOOL aActivate, BOOL) { standin::StandInAppEntry(EAppCamera, aActivate ? EAppStartWithDefault : 0); };
    gVideoAppEntry = [](int aCommand) { standin::StandInAppEntry(EAppVideoPlayer, aCommand); };
    gMusicAppEntry = [](int aCommand) { standin::StandInAppEntry(EAppMusicPlayer, aCommand); };
    gAlbumAppEntry = [](int aCommand) { standin::StandInAppEntry(EAppAlbum, aCommand); };
    std::memset(&inbox_, 0, sizeof inbox_);
    NU_Create_Queue(&inbox_, const_cast<CHAR*>("APPQ"), words_, 200, NU_VARIABLE_SIZE, 5, NU_FIFO);
    SEAgent* agent = new SEAgent;  // lives as long as the machine
    agent->registerApp(&inbox_);
    for (UINT32 main : {IPC_CMD_UI_EVENT, IPC_CMD_INFO, IPC_CMD_SETTING, IPC_CMD_MP3,
                        IPC_CMD_CP_STREAM, IPC_CMD_SYS_CONTROL, APP_DEFINED_EVENT,
                        IPC_CMD_FILE}) {
      agent->subscribe(main, 0);
    }
    // The backlight manager of an earlier machine went with its kernel (its lock among it).
    CBacklightManager::_instance = nullptr;
    testsupport::LoadBuiltResourceImage();
    grafix_test::StartToolkit(SS_16d);
    mMainTContainer = CAsyncTimerContainer::CreateContainer("MainTContainer");
    gDialogManager = new CDialogManager();  // lives as long as the machine
    manager_ = new CAppMsgTask;             // as the system's, never deleted
    ResetManager();
  }
  void ResetManager() {
    Reset();
    // As the LCD control task registers it at its start.
    CBacklightManager::getInstance()->backlightException["UI_Camera!"] = false;
    gDialogManager->DeletedSysDialogID();
    // The manager ends and forwards through the system's one manager object.
    theAppMsgTask = manager_;
    standin::StandInAppEntry(EAppCamera, 0);
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_MUSIC_PLAYING, NU_AND);
    gAlarmstatus = 0;
    gCallStatus = gCallStatus_VT = 0;
    gBatteryLevel = 3;
    gTAConnStatus = gExtBattConnStatus = gExtBatteryLevel = 0;
    gBTStsInfo = 0;
    mBatteryDlgState = 0;
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    testsupport::TheModemLink().Clear();
  }
  // One message from the modem side, carried out by the manager as its task would.
  void Deliver(uint32_t main, uint8_t sub, const std::vector<uint8_t>& payload = {}) {
    ModemLink::Publish(main, sub, payload);
    PublishMessage m;
    UNSIGNED size = 0;
    while (NU_Receive_From_Queue(&inbox_, &m, 5, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      AppMgr_HandleModemMessage(m);
      m.deleteData();
    }
  }
  // The events of the system dialogs up now, oldest first.
  static std::vector<uint8_t> Dialogs() {
    std::vector<uint8_t> events;
    for (CNode* n = gDialogManager->mSysDlgNodeMgr.mRootNode; n != nullptr; n = n->nextNode) {
      events.push_back(static_cast<uint8_t>(static_cast<CDialogBox*>(n->mInstance)->mSysDlgEvent));
    }
    return events;
  }
  // An alarm report: its text in UCS-2 and the snooze flag at byte 37.
  static std::vector<uint8_t> Alarm(const std::u16string& text, bool snooze) {
    std::vector<uint8_t> record(38, 0);
    for (size_t i = 0; i < text.size(); ++i) {
      record[2 * i] = static_cast<uint8_t>(text[i]);
      record[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    record[37] = snooze ? 1 : 0;
    return record;
  }
  static std::vector<modem::Message> Sent() {
    std::vector<modem::Message> sent = testsupport::TheModemLink().Sent();
    testsupport::TheModemLink().Clear();
    return sent;
  }

  // Every application ends: the stand-in camera started here is gone afterwards.
  static void StartCamera() { standin::StandInAppEntry(EAppCamera, EAppStartWithDefault); }
  static bool EveryApplicationEnded() { return !AppRunning(EAppCamera); }

  // The messages the manager hands the applications while `step` runs, taken from queues the
  // test registers as theirs for that time (no application may be ended meanwhile: the
  // manager closes an application with a queue through it). By application, in order.
  using Handed = std::vector<std::pair<AppId, std::pair<UNSIGNED, UNSIGNED>>>;
  static Handed HandedOver(const std::vector<AppId>& apps, const std::function<void()>& step) {
    static NU_QUEUE raw[EAppTutorial + 1];
    static UNSIGNED words[EAppTutorial + 1][200];
    static CQueue queues[EAppTutorial + 1];
    for (AppId app : apps) {
      std::memset(&raw[app], 0, sizeof raw[app]);
      NU_Create_Queue(&raw[app], const_cast<CHAR*>("INBOX"), words[app], 200, NU_VARIABLE_SIZE, 16, NU_FIFO);
      queues[app].Attach(&raw[app]);
      CAppInterface::SetAppMsgQueue(static_cast<UINT8>(app), &queues[app]);
    }
    step();
    Handed out;
    for (AppId app : apps) {
      CAppInterface::SetAppMsgQueue(static_cast<UINT8>(app), nullptr);
      UNSIGNED w[16], n = 0;
      while (NU_Receive_From_Queue(&raw[app], w, 16, &n, NU_NO_SUSPEND) == NU_SUCCESS) {
        // A routed message (a main without the bits 0xF000) is the five words of the record;
        // a command of this processor starts {main, sub}.
        if ((w[0] & 0xF000) == 0 && n == 5) {
          PublishMessage m;
          std::memcpy(&m, w, sizeof m);
          out.push_back({app, {m.getMainEvent(), m.getSubEvent()}});
          m.deleteData();
        } else {
          out.push_back({app, {w[0], w[1]}});
        }
      }
      NU_Delete_Queue(&raw[app]);
    }
    return out;
  }
  static std::vector<AppId> Players() {
    return {EAppVideoPlayer, EAppMusicPlayer, EAppAlbum, EAppEbookViewer, EAppCamera, EAppSetting};
  }

  NU_QUEUE inbox_;
  UNSIGNED words_[200];
  CAppMsgTask* manager_ = nullptr;
};

TEST_F(AppModemEventsTest, AlarmDialogAndItsAnswer) {
  Run([&] {
    const struct {
      UINT8 key;
      uint8_t answer;
    } kAnswers[] = {{EIDSNOOZE, 1}, {EIDOK, 0}, {77, 0}};
    for (const auto& a : kAnswers) {
      ResetManager();
      Deliver(IPC_CMD_UI_EVENT, IPC_SUB_CMD_ALARM, Alarm(u"Wake", true));
      EXPECT_EQ(gAlarmstatus, 1);
      ASSERT_EQ(Dialogs(), (std::vector<uint8_t>{SUB_CMD_ALARM}));
      const CDialogBox* alarm = gDialogManager->SysDialog(EDLG_IPC_SEND_CMD_ALARM);
      EXPECT_EQ(std::u16string(alarm->mDlgStruct.mDlgText), u"Wake");
      EXPECT_EQ(alarm->mDlgStruct.mCmdType, ECmdOkSnooze);
      HandleDialogResponse(SUB_CMD_ALARM, &a.key, 1);
      EXPECT_EQ(Sent(), (std::vector<modem::Message>{{IPC_SEND_CMD_UI_EVENT, 1, {a.answer}}}));
      EXPECT_EQ(gAlarmstatus, 0);
      EXPECT_TRUE(Dialogs().empty());
    }
    // The camera took the alarm while it ran: it hears the answer too, once. Over a multi-shot
    // series still being saved, "Waiting..." stays until the camera takes it down.
    ResetManager();
    StartCamera();
    TheSuperPage.Camera.isMultishotCapturing = true;
    Deliver(IPC_CMD_UI_EVENT, IPC_SUB_CMD_ALARM, Alarm(u"Wake", true));
    AlarmDialogAckState = 1;
    const UINT8 snooze = EIDSNOOZE;
    EXPECT_EQ(HandedOver({EAppCamera}, [&] { HandleDialogResponse(SUB_CMD_ALARM, &snooze, 1); }),
              (Handed{{EAppCamera, {ECMD_MAIN_SYS_CMD, 158}}}));
    EXPECT_EQ(AlarmDialogAckState, 0);
    EXPECT_NE(gCameraWaitingDlg, -1);
    EXPECT_TRUE(CAppInterface::GetisOpendAppDlg(static_cast<UINT16>(gCameraWaitingDlg)));
    CAppInterface::RequestWaitingDlgDelete(gCameraWaitingDlg);
    gCameraWaitingDlg = -1;
    TheSuperPage.Camera.isMultishotCapturing = false;
    // Without the camera's acknowledgement it hears nothing.
    Deliver(IPC_CMD_UI_EVENT, IPC_SUB_CMD_ALARM, Alarm(u"Wake", true));
    EXPECT_TRUE(HandedOver({EAppCamera}, [&] { HandleDialogResponse(SUB_CMD_ALARM, &snooze, 1); }).empty());
    EXPECT_EQ(gCameraWaitingDlg, -1);
    standin::StandInAppEntry(EAppCamera, 0);

    // While the modem side has the display: the status without a dialog.
    ResetManager();
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
    Deliver(IPC_CMD_UI_EVENT, IPC_SUB_CMD_ALARM, {0});
    EXPECT_EQ(gAlarmstatus, 1);
    EXPECT_TRUE(Dialogs().empty());
    // A call ends the alarm.
    ResetManager();
    Deliver(IPC_CMD_UI_EVENT, IPC_SUB_CMD_ALARM, {0});
    Deliver(IPC_CMD_UI_EVENT, IPC_SUB_CMD_CALL_OFFERING, std::vector<uint8_t>(87, 0));
    EXPECT_EQ(gAlarmstatus, 0);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(gCallStatus, 1);
  });
}

TEST_F(AppModemEventsTest, StatusReports) {
  struct Case {
    const char* what;
    std::function<void()> before;
    uint32_t main;
    uint8_t sub;
    std::vector<uint8_t> payload;
    std::function<void(AppModemEventsTest&)> check;
  };
  std::vector<uint8_t> video_call(87, 0);
  video_call[86] = 1;
  const std::vector<Case> cases = {
      {"battery 16 is stored as 10", [] {}, IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, {16},
       [](auto&) { EXPECT_EQ(gBatteryLevel, 10); }},
      {"battery 255: -1 and every application ended", StartCamera, IPC_CMD_INFO,
       IPC_SUB_CMD_BATT_LEVEL, {255},
       [](auto&) {
         EXPECT_EQ(gBatteryLevel, -1);
         EXPECT_TRUE(EveryApplicationEnded());
       }},
      {"battery 7 is logged and dropped", [] {}, IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, {7},
       [](auto& t) {
         EXPECT_EQ(gBatteryLevel, 3);
         EXPECT_TRUE(t.Logged("[AppMsgTask] battery level 7 out of range; dropped"));
       }},
      {"battery 0 without a charger: the low-battery dialog", [] {}, IPC_CMD_INFO,
       IPC_SUB_CMD_BATT_LEVEL, {0},
       [](auto&) { EXPECT_EQ(Dialogs(), (std::vector<uint8_t>{SUB_CMD_BATT_LOW})); }},
      {"a second low battery while the dialog is up shows no second one",
       [] { mBatteryDlgState = 1; }, IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, {0},
       [](auto&) { EXPECT_TRUE(Dialogs().empty()); }},
      {"battery 0 with the charger in: nothing shown", [] { gTAConnStatus = 1; }, IPC_CMD_INFO,
       IPC_SUB_CMD_BATT_LEVEL, {0}, [](auto&) { EXPECT_TRUE(Dialogs().empty()); }},
      {"losing the charger at level 1 shows nothing", [] { gTAConnStatus = 1; gBatteryLevel = 1; },
       IPC_CMD_INFO, IPC_SUB_CMD_TA, {0},
       [](auto&) {
         EXPECT_EQ(gTAConnStatus, 0);
         EXPECT_TRUE(Dialogs().empty());
       }},
      {"Bluetooth info 9 is logged and dropped", [] { gBTStsInfo = 2; }, IPC_CMD_INFO,
       IPC_SUB_CMD_BT_INFO, {9},
       [](auto& t) {
         EXPECT_EQ(gBTStsInfo, 2);
         EXPECT_TRUE(t.Logged("[AppMsgTask] Bluetooth info 9 out of range; dropped"));
       }},
      {"Bluetooth info 4", [] {}, IPC_CMD_INFO, IPC_SUB_CMD_BT_INFO, {4},
       [](auto&) { EXPECT_EQ(gBTStsInfo, 4); }},
      {"a voice call: only the call status", StartCamera, IPC_CMD_UI_EVENT, IPC_SUB_CMD_CALL_OFFERING,
       {1, 2, 3},
       [](auto&) {
         EXPECT_EQ(gCallStatus, 1);
         EXPECT_EQ(gCallStatus_VT, 0);
         EXPECT_FALSE(EveryApplicationEnded());
       }},
      {"a video call: touch keys off, the USB side told, every application ended", StartCamera,
       IPC_CMD_UI_EVENT, IPC_SUB_CMD_CALL_OFFERING, video_call,
       [](auto&) {
         EXPECT_EQ(gCallStatus_VT, 1);
         EXPECT_EQ(SystemBoard::Group(T_TOUCHKEY), EV_TOUCHKEY_DISABLE);
         EXPECT_EQ(SystemBoard::UsbEvents(), (std::vector<UNSIGNED>{EV_USB_VT_CALL_START}));
         EXPECT_TRUE(EveryApplicationEnded());
       }},
      {"a call clears the camcorder's chosen command", [] { mSelectedCommand = ECMDSAVE; },
       IPC_CMD_UI_EVENT, IPC_SUB_CMD_CALL_OFFERING, {1, 2, 3},
       [](auto&) { EXPECT_EQ(mSelectedCommand, ECMDNONE); }},
      {"an alarm clears the camcorder's chosen command", [] {
         mSelectedCommand = ECMDDELETE;
         TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
       },
       IPC_CMD_UI_EVENT, IPC_SUB_CMD_ALARM, {0},
       [](auto&) {
         EXPECT_EQ(mSelectedCommand, ECMDNONE);
         EXPECT_EQ(gAlarmstatus, 1);
       }},
      {"a video call's end without the display: no touch keys", [] {
         gCallStatus = gCallStatus_VT = 1;
         TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
       },
       IPC_CMD_UI_EVENT, IPC_SUB_CMD_CALL_DISCONNECTED, {},
       [](auto&) {
         EXPECT_EQ(gCallStatus_VT, 0);
         EXPECT_EQ(SystemBoard::Group(T_TOUCHKEY), 0u);
       }},
      {"message kind 3 read", [] {}, IPC_CMD_UI_EVENT, IPC_SUB_CMD_MESSAGE, {3, 1},
       [](auto&) { EXPECT_TRUE(gMsgReadSts[3]); }},
      {"message kind 9 is logged and dropped", [] {}, IPC_CMD_UI_EVENT, IPC_SUB_CMD_MESSAGE,
       {9, 1},
       [](auto& t) { EXPECT_TRUE(t.Logged("[AppMsgTask] message type 9 out of range; dropped")); }},
      {"a message report without its bytes is dropped", [] {}, IPC_CMD_UI_EVENT,
       IPC_SUB_CMD_MESSAGE, {3},
       [](auto& t) {
         EXPECT_TRUE(t.Logged("[AppMsgTask] message: payload of 1 bytes, 2 needed; dropped"));
       }},
      {"a 15-character password fills the buffer with its terminator", [] {}, IPC_CMD_SETTING,
       IPC_SUB_CMD_PASSWORD, std::vector<uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8', '9', '0',
                                                  'a', 'b', 'c', 'd', 'e', 0},
       [](auto&) { EXPECT_STREQ(gPhonePassword, "1234567890abcde"); }},
      {"a 20-character password is cut to 15", [] {}, IPC_CMD_SETTING, IPC_SUB_CMD_PASSWORD,
       std::vector<uint8_t>(20, 'x'),
       [](auto&) { EXPECT_STREQ(gPhonePassword, "xxxxxxxxxxxxxxx"); }},
      {"lock report: inactive", [] { gLockStatus = 1; }, IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY,
       {1, 16},
       [](auto&) {
         EXPECT_EQ(gLockStatus, 0);
         EXPECT_EQ(gKeyLockStatus, 1);
       }},
      {"date format", [] {}, IPC_CMD_SETTING, IPC_SUB_CMD_DATE_FORMAT, {1, 3},
       [](auto&) {
         EXPECT_EQ(gTimeFormat, 1);
         EXPECT_EQ(gDateFormat, 3);
       }},
      {"privacy lock 2 is logged and dropped", [] { gPrivacyLock = 0; }, IPC_CMD_SETTING,
       IPC_SUB_CMD_PRIVACY_LOCK, {2},
       [](auto& t) {
         EXPECT_EQ(gPrivacyLock, 0);
         EXPECT_TRUE(t.Logged("[AppMsgTask] privacy lock 2 out of range; dropped"));
       }},
  };
  Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      ResetManager();
      c.before();
      Deliver(c.main, c.sub, c.payload);
      c.check(*this);
    }
  });
}

TEST_F(AppModemEventsTest, RequestsAnsweredHere) {
  Run([&] {
    Deliver(IPC_CMD_MP3, IPC_SUB_CMD_MP3_STATUS);
    EXPECT_EQ(Sent(), (std::vector<modem::Message>{{IPC_SEND_CMD_MP3, 1, {0}}}));
    // The music player's playing bit answers.
    NU_Set_Events(&evGrafixDefaultEvent, EV_MUSIC_PLAYING, NU_OR);
    Deliver(IPC_CMD_MP3, IPC_SUB_CMD_MP3_STATUS);
    EXPECT_EQ(Sent(), (std::vector<modem::Message>{{IPC_SEND_CMD_MP3, 1, {1}}}));

    // Brightness 4, normal time 60000 ms, dimmed 15000 ms.
    CLCD::bri = 4;
    setBacklightTime(60000, 15000);
    // The camera ending reports the idle screen {256, 2, 0} first; the answer comes last.
    const modem::Message idle{IPC_SEND_CMD_UI_EVENT, 2, {0}};
    StartCamera();
    Sent();
    Deliver(IPC_CMD_CP_STREAM, IPC_SUB_CMD_PRE_START_CP_LCD);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], idle);
    EXPECT_EQ(modem::record_of(sent[1]),
              (std::vector<uint8_t>{0x00, 0x04, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00, 0x02, 0x02}));
    EXPECT_EQ(TheState.GetCurrent(), SYSTEM_CP_SCREEN_PRE_ON);
    EXPECT_TRUE(EveryApplicationEnded());

    StartCamera();
    Sent();
    Deliver(IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_AP_APP_EXIT);
    EXPECT_EQ(Sent(), (std::vector<modem::Message>{idle, {IPC_SEND_CMD_SYS_CONTROL, 16, {}}}));
    EXPECT_TRUE(EveryApplicationEnded());

    // A request from this processor: every application ends, the requester gets bit 0x4 of
    // the camera task's group and the forced-exit bit is cleared. A bit nobody takes is
    // cleared again, so the next requester (a card format) waits for its own end of every
    // application instead of finding the old bit.
    NU_EVENT_GROUP& camera = GetSysInfoPtr(T_CAMERA)->evGrp;
    std::memset(&camera, 0, sizeof camera);
    ASSERT_EQ(NU_Create_Event_Group(&camera, const_cast<CHAR*>("T_CAMERA")), NU_SUCCESS);
    const struct {
      const char* what;
      int requester_delay;  // ticks before the requester waits; -1: nobody waits
    } kHandshakes[] = {
        {"a requester already waiting", 0},
        {"a requester that waits a little later", 15},
        {"nobody waiting", -1},
    };
    static STATUS takes[std::size(kHandshakes)];
    for (size_t i = 0; i < std::size(kHandshakes); ++i) {
      const auto& h = kHandshakes[i];
      SCOPED_TRACE(h.what);
      STATUS& taken = takes[i];
      taken = NU_NOT_PRESENT;
      if (h.requester_delay >= 0) {
        Spawn("REQUEST", 20, [&camera, &taken, delay = h.requester_delay] {
          if (delay > 0) NU_Sleep(delay);
          UNSIGNED got = 0;
          taken = NU_Retrieve_Events(&camera, 0x4, NU_OR_CONSUME, &got, 1000);
        });
        NU_Sleep(1);
      }
      NU_Set_Events(&evGrafixDefaultEvent, EV_EMERGENCY_AP_EXIT, NU_OR);
      StartCamera();
      Deliver(IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_AP_APP_EXIT_IN_APSIDE);
      EXPECT_TRUE(EveryApplicationEnded());
      NU_Sleep(1);
      if (h.requester_delay >= 0) {
        EXPECT_EQ(taken, NU_SUCCESS);
      }
      UNSIGNED bits = 0;
      EXPECT_EQ(NU_Retrieve_Events(&camera, 0x4, NU_OR, &bits, NU_NO_SUSPEND), NU_NOT_PRESENT);
      EXPECT_NE(NU_Retrieve_Events(&evGrafixDefaultEvent, EV_EMERGENCY_AP_EXIT, NU_OR, &bits,
                                   NU_NO_SUSPEND),
                NU_SUCCESS);
    }

    Sent();
    HandlePrivacy();
    EXPECT_EQ(Sent(), (std::vector<modem::Message>{{IPC_SEND_CMD_SYS_CONTROL, 17, {}}}));
  });
}

// The LCD requests pass only while the modem side last reported this processor active, and
// only for the three panel states.
TEST_F(AppModemEventsTest, LcdRequestsFollowTheActiveReports) {
  Run([&] {
    CAppMsgTask manager;
    theAppMsgTask = &manager;
    const struct {
      int report;  // 16 inactive, 17 active, 0 none (unchanged)
      UINT32 status;
      bool sent;
    } cases[] = {
        {0, LCD_ON, false},   {17, LCD_ON, true},   {0, LCD_DIM, true},  {0, LCD_OFF, true},
        {0, LCD_OFF + 1, false}, {0, LCD_ON - 1, false}, {16, LCD_ON, false}, {0, LCD_OFF, false},
        {17, LCD_OFF, true},  {99, LCD_ON, true},
    };
    for (const auto& c : cases) {
      if (c.report != 0) {
        Deliver(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, {0, static_cast<uint8_t>(c.report)});
      }
      DrainLcd();
      CAppInterface::RequestSetLCDStatus(c.status);
      EXPECT_EQ(DrainLcd(), c.sent ? std::vector<UNSIGNED>{c.status} : std::vector<UNSIGNED>{})
          << c.report << " " << c.status;
    }
    theAppMsgTask = nullptr;
  });
}

std::vector<uint8_t> PlayRequest(uint8_t type, const std::string& path) {
  std::vector<uint8_t> p = {0, type, 0};
  for (char c : path) p.insert(p.end(), {uint8_t(c), 0});
  p.insert(p.end(), {0, 0, 0, 0});
  return p;
}

// A play request starts the type's application and hands it the request once its window is
// up; an application that never comes up ends the wait at the bound, and nothing is forwarded.
TEST_F(AppModemEventsTest, PlayRequestsWaitForTheLaunchBounded) {
  Run([&] {
    const std::pair<UNSIGNED, UNSIGNED> play = {IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE};
    standin::launches_complete() = true;
    EXPECT_EQ(HandedOver({EAppMusicPlayer},
                         [&] { Deliver(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, PlayRequest(ESound, "/b/Music/a.mp3")); }),
              (Handed{{EAppMusicPlayer, play}}));
    EXPECT_TRUE(AppRunning(EAppMusicPlayer));
    EXPECT_EQ(gTargetToFile, MMCFile);
    EXPECT_EQ(HandedOver({EAppAlbum},
                         [&] { Deliver(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, PlayRequest(EImage, "/a/email_temp/x.jpg")); }),
              (Handed{{EAppAlbum, play}}));
    EXPECT_TRUE(AppRunning(EAppAlbum));
    EXPECT_EQ(gTargetToFile, EmailTempFile);
    // The music player up again: its window is up, the request goes to it at once.
    standin::StandInAppEntry(EAppMusicPlayer, EAppStartWithDefault);
    const UNSIGNED asked = NU_Retrieve_Clock();
    EXPECT_EQ(HandedOver({EAppMusicPlayer},
                         [&] { Deliver(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, PlayRequest(ESound, "/a/b.mp3")); }),
              (Handed{{EAppMusicPlayer, play}}));
    EXPECT_LT(NU_Retrieve_Clock() - asked, kLaunchWaitTicks);
    // While a player closes a play request is dropped: nothing starts, nothing ends.
    CAppInterface::SetAppStatus(EAppVideoPlayer, EAppClosing);
    Deliver(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, PlayRequest(EVideo, "/a/c.mp4"));
    EXPECT_FALSE(AppRunning(EAppVideoPlayer));
    EXPECT_TRUE(AppRunning(EAppMusicPlayer));
    EXPECT_TRUE(HistoryHas("[AppMsgTask] play request while a player closes; dropped"));
    CAppInterface::SetAppStatus(EAppVideoPlayer, EAppNoInit);

    standin::launches_complete() = false;
    const UNSIGNED before = NU_Retrieve_Clock();
    EXPECT_TRUE(HandedOver({EAppVideoPlayer}, [&] { Deliver(IPC_CMD_FILE, IPC_SUB_CMD_DIRECT_FILE_PLAY, {0, EVideo}); })
                    .empty());
    EXPECT_GE(NU_Retrieve_Clock() - before, kLaunchWaitTicks);
    EXPECT_TRUE(HistoryHas("[AppMsgTask] RemoteFilePlayRequest - application 0 did not come up"));
    Deliver(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, PlayRequest(77, "/a/x"));
    EXPECT_TRUE(HistoryHas("[AppMsgTask] RemoteFilePlayRequest - File Type is Unknown"));
    Deliver(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, {0, 2});
    EXPECT_TRUE(HistoryHas("[AppMsgTask] play request: payload of 2 bytes, 4 needed; dropped"));
    standin::launches_complete() = true;
  });
}

// A played file needs the window system's screen: the menu engine gives it back and the main
// menu is told to stop its scene; with the screen the window system's already, nothing is sent.
TEST_F(AppModemEventsTest, APlayedFileTakesTheScreenFromTheMenuEngine) {
  Run([&] {
    CAppMsgTask manager;
    theAppMsgTask = &manager;
    static NU_QUEUE menu_queue;
    static UNSIGNED words[64];
    std::memset(&menu_queue, 0, sizeof menu_queue);
    ASSERT_EQ(NU_Create_Queue(&menu_queue, const_cast<CHAR*>("MENUQ"), words, 64,
                              NU_VARIABLE_SIZE, 16, NU_FIFO),
              NU_SUCCESS);
    static CQueue menu;
    ASSERT_EQ(menu.Attach(&menu_queue), NU_SUCCESS);
    CAppInterface::SetAppMsgQueue(EMainMenu, &menu);
    standin::launches_complete() = true;
    for (SCREEN_OWNER owner : {SCREEN_TAT, SCREEN_GRAFIX}) {
      SCOPED_TRACE(owner);
      TheScreenManager.SetOwner(owner);
      Deliver(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, PlayRequest(ESound, "/a/x.mp3"));
      EXPECT_EQ(TheScreenManager.GetOwner(), SCREEN_GRAFIX);
      UNSIGNED message[16] = {};
      UNSIGNED size = 0;
      const STATUS got = NU_Receive_From_Queue(&menu_queue, message, 16, &size, NU_NO_SUSPEND);
      if (owner == SCREEN_TAT) {
        ASSERT_EQ(got, NU_SUCCESS);
        EXPECT_EQ(message[0], 0x0240F011u);
        EXPECT_EQ(message[1], 159u);
      } else {
        EXPECT_NE(got, NU_SUCCESS);
      }
    }
    CAppInterface::SetAppMsgQueue(EMainMenu, nullptr);
    theAppMsgTask = nullptr;
  });
}

// The backlight level drives the panel only while this processor has the display, a battery
// level above 0 is known, the TV does not show the picture and the panel is not off; otherwise
// it is only kept. Below 1 the last level given stands; none given, nothing happens.
TEST_F(AppModemEventsTest, TheBacklightLevelDrivesThePanelOnlyWhenItCan) {
  const struct {
    const char* what;
    UINT32 active;
    INT32 battery, ext_conn, ext_level, tv;
    UINT16 panel;
    int value;
    UINT32 bri;   // the kept level
    bool driven;  // the pump programmed
  } cases[] = {
      {"everything there", 1, 3, 0, 0, 0, LCD_ON, 5, 5, true},
      {"the external battery's level", 1, 0, 1, 2, 0, LCD_DIM, 4, 4, true},
      {"below 1: the last level", 1, 3, 0, 0, 0, LCD_ON, 0, 4, true},
      {"the modem side has the display", 0, 3, 0, 0, 0, LCD_ON, 3, 3, false},
      {"no battery level", 1, 0, 0, 0, 0, LCD_ON, 2, 2, false},
      {"external battery out", 1, 0, 0, 2, 0, LCD_ON, 5, 5, false},
      {"the TV shows the picture", 1, 3, 0, 0, 1, LCD_ON, 6, 6, false},
      {"the panel off", 1, 3, 0, 0, 0, LCD_OFF, 3, 3, false},
  };
  Run([&] {
    std::memset(&CLCD::SemaCLCD, 0, sizeof CLCD::SemaCLCD);  // as the LCD control task makes it
    CLCD::CreateSemaCLCD();
    static CAppInterface fresh;
    fresh.SetLCDBrightness(0, false);
    EXPECT_EQ(fresh.mLCDBrightness, -1);
    static CAppInterface app;  // off the task's stack: it holds a 1 KB path
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ResetManager();
      TheKey.SetDWORDValue("DATA_AP_ACTIVE", c.active);
      gBatteryLevel = c.battery;
      gExtBattConnStatus = c.ext_conn;
      gExtBatteryLevel = c.ext_level;
      TheSuperPage.TVout = c.tv;
      LcdStatus = c.panel;
      const size_t lines = HistoryLines().size();
      app.SetLCDBrightness(c.value, false);
      EXPECT_EQ(CLCD::bri, c.bri);
      const auto after = HistoryLines();
      const bool programmed = std::any_of(after.begin() + lines, after.end(), [](const auto& l) {
        return l.rfind("Brightness value : ", 0) == 0;
      });
      EXPECT_EQ(programmed, c.driven);
    }
    TheSuperPage.TVout = 0;
    LcdStatus = LCD_ON;
    // A charger makes the battery no question.
    gBatteryLevel = 0;
    gExtBattConnStatus = 0;
    EXPECT_TRUE(CAppInterface::IsLowBattery());
    gTAConnStatus = 1;
    EXPECT_FALSE(CAppInterface::IsLowBattery());
  });
}

// The file service's notices reach the application that shows what changed: by the file's
// format for the Bluetooth, protection, copy and move notices (the settings application
// always; a clip to the album also while the camera is in front), to the application in front
// for the others; the camera hears none. A notice without its path, or a copy notice whose
// count runs past its payload, reaches nobody and is never read past.
TEST_F(AppModemEventsTest, FileNoticesReachTheApplicationThatShowsTheFile) {
  Run([&] {
    auto path = [](const char* p) {
      std::vector<uint8_t> b;
      for (; *p != 0; ++p) b.insert(b.end(), {uint8_t(*p), 0});
      b.insert(b.end(), {0, 0});
      return b;
    };
    auto copy = [&](const char* from, const char* to) {
      std::vector<uint8_t> b = {uint8_t(std::strlen(from)), 0};
      for (const char* p : {from, to}) {
        const std::vector<uint8_t> w = path(p);
        b.insert(b.end(), w.begin(), w.end());
      }
      b.insert(b.end(), {0, 0});
      return b;
    };
    const struct {
      const char* name;
      AppId current;
      uint8_t sub;
      std::vector<uint8_t> payload;
      std::vector<AppId> reached;
    } kCases[] = {
        {"a picture moved in, album in front", EAppAlbum, APP_FILE_MOVE_INFO, path("/a/Images/p.jpg"), {EAppAlbum}},
        {"a picture moved in, music in front", EAppMusicPlayer, APP_FILE_MOVE_INFO, path("/a/Images/p.jpg"), {}},
        {"a song moved in, music in front", EAppMusicPlayer, APP_FILE_MOVE_INFO, path("/a/Sounds/s.mp3"),
         {EAppMusicPlayer}},
        {"a document moved in, documents in front", EAppEbookViewer, APP_FILE_MOVE_INFO, path("/a/d.pdf"),
         {EAppEbookViewer}},
        {"a clip's Bluetooth flag, camera in front", EAppCamera, APP_CHANGE_BT_INFO, path("/a/v.mp4"), {EAppAlbum}},
        {"a clip's protection, video in front", EAppVideoPlayer, APP_CHANGE_LOCK_INFO, path("/a/v.mp4"),
         {EAppVideoPlayer}},
        {"a song copied, settings in front", EAppSetting, APP_FILE_COPY_INFO, copy("/a/x.mp3", "/a/y.mp3"),
         {EAppSetting}},
        {"a picture copied, album in front", EAppAlbum, APP_FILE_COPY_INFO, copy("/a/x.txt", "/a/y.jpg"), {EAppAlbum}},
        {"a delete, music in front", EAppMusicPlayer, APP_FILE_DELETE_INFO, path("/a/x.jpg"), {EAppMusicPlayer}},
        {"a rename, documents in front", EAppEbookViewer, APP_FILE_RENAME_INFO, copy("/a/x", "/a/y"),
         {EAppEbookViewer}},
        {"a folder made, settings in front", EAppSetting, APP_FOLDER_CREATE_INFO, path("/a/F"), {EAppSetting}},
        {"a folder deleted, album in front", EAppAlbum, APP_FOLDER_DELETE_INFO, path("/a/F"), {EAppAlbum}},
        {"a card's Bluetooth flag, video in front", EAppVideoPlayer, APP_CHANGE_BT_ALL, path("/b/"), {EAppVideoPlayer}},
        {"a delete, camera in front", EAppCamera, APP_FILE_DELETE_INFO, path("/a/x.jpg"), {}},
        {"a delete, nothing in front", EMainMenu, APP_FILE_DELETE_INFO, path("/a/x.jpg"), {}},
        {"a move notice without a path", EAppAlbum, APP_FILE_MOVE_INFO, {0, 0}, {}},
        {"a copy notice cut short", EAppAlbum, APP_FILE_COPY_INFO, {200, 0, 'a', 0}, {}},
        {"a copy notice of one byte", EAppSetting, APP_FILE_COPY_INFO, {5}, {}},
        {"sub 10", EAppAlbum, 10, path("/a/x.jpg"), {}},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      CAppInterface::SetCurrentApp(static_cast<UINT8>(c.current));
      Handed want;
      for (AppId app : c.reached) want.push_back({app, {APP_DEFINED_EVENT, c.sub}});
      EXPECT_EQ(HandedOver(Players(), [&] { Deliver(APP_DEFINED_EVENT, c.sub, c.payload); }), want);
    }
    CAppInterface::SetCurrentApp(EMainMenu);
  });
}

// Every file request marks the files as the modem side's; an attribute change goes to the
// running application of its file type only; "music off" ends a running music player.
TEST_F(AppModemEventsTest, AttributeChangesAndMusicOffReachOnlyARunningApplication) {
  Run([&] {
    gDebugMask |= KCOMMON;
    gAccess_Tutorial = 0;
    Deliver(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM, {});
    EXPECT_EQ(gAccess_Tutorial, 1) << "any file request";

    const struct {
      const char* name;
      std::vector<uint8_t> payload;
      AppId running;                  // started first, EAppNone for none
      std::vector<AppId> forwarded;
    } kCases[] = {
        {"an image to the album", {EImage}, EAppAlbum, {EAppAlbum}},
        {"a wallpaper to the album", {EWallpaperImage}, EAppAlbum, {EAppAlbum}},
        {"a video to the video player", {EVideo}, EAppVideoPlayer, {EAppVideoPlayer}},
        {"a sound to the music player", {ESound}, EAppMusicPlayer, {EAppMusicPlayer}},
        {"a sound while only the album runs", {ESound}, EAppAlbum, {}},
        {"nothing runs", {EImage}, EAppNone, {}},
        {"an unknown type", {77}, EAppAlbum, {}},
        {"a default image is no album's", {EDefaultImage}, EAppAlbum, {}},
        {"no type byte", {}, EAppAlbum, {}},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      if (c.running != EAppNone) standin::StandInAppEntry(c.running, EAppStartWithDefault);
      Handed want;
      for (AppId app : c.forwarded) want.push_back({app, {IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE}});
      EXPECT_EQ(HandedOver(Players(), [&] { Deliver(IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE, c.payload); }),
                want);
      if (c.running != EAppNone) standin::StandInAppEntry(c.running, 0);
    }
    EXPECT_TRUE(HistoryHas("[AppMsgTask] attribute change of file type 77; dropped"));
    EXPECT_TRUE(HistoryHas("[AppMsgTask] attribute change: payload of 0 bytes, 1 needed; dropped"));

    // Music off: nothing runs, nothing is sent; a running player gets it on its queue, closes
    // itself from its own task, and the manager goes on only once it has.
    EXPECT_TRUE(HandedOver(Players(), [&] { Deliver(IPC_CMD_MP3, IPC_SUB_CMD_MP3_OFF); }).empty());
    static NU_QUEUE raw{};
    static MCommandProcA player;
    static std::vector<std::pair<UNSIGNED, UNSIGNED>> told;
    static NU_TASK task{};
    static uint8_t stack[16384];
    CAppMsgTask manager;
    theAppMsgTask = &manager;
    player.CreateCommandProc(&raw, "QMusicPlayer");
    CAppInterface::SetAppMsgQueue(EAppMusicPlayer, player.GetAppQueue());
    ASSERT_EQ(NU_Create_Task(&task, const_cast<CHAR*>("MUSIC"), [](UNSIGNED, VOID*) {
      UNSIGNED words[80];
      UNSIGNED n = 0;
      if (NU_Receive_From_Queue(&raw, words, 80, &n, NU_SUSPEND) != NU_SUCCESS) return;
      if ((words[0] & 0xF000) == 0 && n == 5) {
        PublishMessage m;
        std::memcpy(&m, words, sizeof m);
        told.emplace_back(m.getMainEvent(), m.getSubEvent());
      } else {
        told.emplace_back(words[0], words[1]);
      }
      NU_Sleep(50);
      MGrafixProc::ObtainUILock();
      standin::StandInAppEntry(EAppMusicPlayer, 0);
      MGrafixProc::ReleaseUILock();
    }, 0, nullptr, stack, sizeof stack, 20, 0, NU_PREEMPT, NU_START), NU_SUCCESS);
    standin::StandInAppEntry(EAppMusicPlayer, EAppStartWithDefault);
    ASSERT_TRUE(AppRunning(EAppMusicPlayer));
    // The manager's task holds the UI lock; the wait lends it to the closing player.
    MGrafixProc::ObtainUILock();
    Deliver(IPC_CMD_MP3, IPC_SUB_CMD_MP3_OFF);
    MGrafixProc::ReleaseUILock();
    EXPECT_EQ(told, (std::vector<std::pair<UNSIGNED, UNSIGNED>>{{IPC_CMD_MP3, IPC_SUB_CMD_MP3_OFF}}));
    EXPECT_FALSE(AppRunning(EAppMusicPlayer));
    CAppInterface::SetAppMsgQueue(EAppMusicPlayer, nullptr);
    NU_Terminate_Task(&task);
    NU_Delete_Task(&task);
    theAppMsgTask = nullptr;
  });
}

// The lock report: a video closing on the TV hands the TV to the menu's picture (this
// processor active, the preview not restarting) or stops it (inactive); the first "active"
// report with this processor active applies the display defaults, a later one does not.
TEST_F(AppModemEventsTest, TheLockReportsTvStepAndDisplayDefaults) {
  Run([&] {
    const struct {
      const char* name;
      INT32 tv;
      UINT8 video;
      UINT32 active;
      UI_STATE engine;
      LockReportTv step;
    } kCases[] = {
        {"active: the menu's picture on the TV", 1, EAppClosing, 1, ENGINE_IDLE, LockReportTv::kStart},
        {"the preview restarting", 1, EAppClosing, 1, ENGINE_PREVIEW_RESTART, LockReportTv::kNone},
        {"inactive: the TV stops", 1, EAppClosing, 0, ENGINE_IDLE, LockReportTv::kStop},
        {"inactive, the preview restarting", 1, EAppClosing, 0, ENGINE_PREVIEW_RESTART, LockReportTv::kStop},
        {"no TV", 0, EAppClosing, 1, ENGINE_IDLE, LockReportTv::kNone},
        {"the video not closing", 1, EAppNoInit, 1, ENGINE_IDLE, LockReportTv::kNone},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      TheSuperPage.TVout = c.tv;
      CAppInterface::SetAppStatus(EAppVideoPlayer, c.video);
      TheKey.SetDWORDValue("DATA_AP_ACTIVE", c.active);
      TheEngineState.m_EngineState = c.engine;
      EXPECT_EQ(LockReportTvStep(), c.step);
    }
    TheSuperPage.TVout = 0;
    CAppInterface::SetAppStatus(EAppVideoPlayer, EAppNoInit);
    TheEngineState.m_EngineState = ENGINE_IDLE;

    // Active and this processor active: the defaults once (here already), then never again.
    CAppMsgTask manager;
    theAppMsgTask = &manager;
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    manager.defaultSetValue = 1;
    const size_t before = HistoryLines().size();
    Deliver(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, {0, 17});
    EXPECT_EQ(manager.mAppinit, 1);
    EXPECT_EQ(manager.mLockStatus, 1);
    const std::vector<std::string> lines = HistoryLines();
    for (size_t i = before; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].find("setBacklightTime"), std::string::npos) << "applied twice";
    }
    // This processor not active (the link's router keeps the key; the handler alone here): no
    // defaults, no first-start mark.
    manager.mAppinit = 0;
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
    const UINT8 report[2] = {0, 17};
    HandleCPCmdSetting(IPC_SUB_CMD_LOCK_KEY, report, sizeof report);
    EXPECT_EQ(manager.mAppinit, 0);
    theAppMsgTask = nullptr;
  });
}

// The TV cable while the camera closes, or while the album shows a picture, is the manager's
// to carry out; any other time it is the application's in front. A report without its byte is
// logged and dropped.
TEST_F(AppModemEventsTest, TheCableReportActsOnlyWhileTheCameraClosesOrTheAlbumShowsAPicture) {
  Run([&] {
    const struct {
      UINT8 camera;
      UINT32 active;
      UINT8 event;
      CableTv step;
    } kCases[] = {
        {EAppClosing, 1, 17, CableTv::kStart},
        {EAppClosing, 0, 17, CableTv::kNone},
        {EAppClosing, 1, 16, CableTv::kStop},
        {EAppClosing, 0, 16, CableTv::kStopForModemSide},
        {EAppClosing, 1, 32, CableTv::kNone},
        {EAppNoInit, 1, 17, CableTv::kNone},
        {EAppNoInit, 0, 16, CableTv::kNone},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(testing::Message() << "camera " << int(c.camera) << " active " << c.active << " event "
                                      << int(c.event));
      CAppInterface::SetAppStatus(EAppCamera, c.camera);
      TheKey.SetDWORDValue("DATA_AP_ACTIVE", c.active);
      EXPECT_EQ(CableTvStep(c.event), c.step);
    }
    CAppInterface::SetAppStatus(EAppCamera, EAppNoInit);

    // While the album shows a picture: the movie engine's TV video goes first where the engine
    // has stopped.
    const struct {
      UINT32 active;
      UINT8 event;
      e_MOVStatusFlag movie;
      AlbumCableTv step;
    } kAlbum[] = {
        {1, 16, MOV_STATUS_DEC_STOPC, AlbumCableTv::kVideoStopThenPause},
        {1, 16, MOV_STATUS_DEC_SELFEND, AlbumCableTv::kVideoStopThenPause},
        {1, 16, MOV_STATUS_DEC_CODEC_RELEASE, AlbumCableTv::kVideoStopThenPause},
        {1, 16, MOV_STATUS_IDLE, AlbumCableTv::kStop},
        {0, 16, MOV_STATUS_DEC_STOPC, AlbumCableTv::kStopForModemSide},
        {1, 17, MOV_STATUS_DEC_CODEC_RELEASE, AlbumCableTv::kVideoStopThenStart},
        {1, 17, MOV_STATUS_DEC_PAUSE, AlbumCableTv::kStart},
        {0, 17, MOV_STATUS_IDLE, AlbumCableTv::kNone},
        {1, 33, MOV_STATUS_IDLE, AlbumCableTv::kNone},
    };
    for (const auto& c : kAlbum) {
      SCOPED_TRACE(testing::Message() << "active " << c.active << " event " << int(c.event) << " movie "
                                      << int(c.movie));
      TheKey.SetDWORDValue("DATA_AP_ACTIVE", c.active);
      EXPECT_EQ(AlbumCableTvStep(c.event, c.movie), c.step);
    }
    HandleCPCmdSysControl(IPC_SUB_CMD_EXTERNAL_EVENT, nullptr, 0);
    EXPECT_TRUE(HistoryHas("[AppMsgTask] TV cable report: payload of 0 bytes, 1 needed; dropped"));
  });
}

// The right password: the main menu's number entry goes, and a cable put in meanwhile gets
// the question of its mode when the phone asks at each connection; without a cable, or with a
// fixed mode, no USB connection is made up.
TEST_F(AppModemEventsTest, PasswordValidRemovesTheNumberEntryAndAsksTheUsbModeOnlyWithACable) {
  Run([&] {
    CAppMsgTask manager;
    theAppMsgTask = &manager;
    NU_QUEUE raw{};
    MCommandProcA menu;
    menu.CreateCommandProc(&raw, "QMenu");
    CAppInterface::SetAppMsgQueue(EMainMenu, menu.GetAppQueue());
    const struct {
      USBMode mode;
      UINT8 cable;
      UINT8 usb_in;
    } kCases[] = {{LINKDESK_ASK, 1, 1}, {LINKDESK_ASK, 0, 0}, {MTP_DEFAULT, 1, 0}};
    for (const auto& c : kCases) {
      SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " cable " << int(c.cable));
      USB_Inserted = 0;
      gUsbSettingsMode = c.mode;
      USB_CABLE_CONNECTED = c.cable;
      Deliver(IPC_CMD_SETTING, IPC_SUB_CMD_PASSWORD_VALID);
      UNSIGNED words[80];
      UNSIGNED n = 0;
      ASSERT_EQ(NU_Receive_From_Queue(&raw, words, 80, &n, NU_NO_SUSPEND), NU_SUCCESS);
      EXPECT_EQ(words[0], 0x0240F011u);
      EXPECT_EQ(words[1], 157u);
      EXPECT_EQ(USB_Inserted, c.usb_in);
      if (manager.mPopupWnd != nullptr) manager._DeletePopupWidow();
    }
    USB_Inserted = 0;
    USB_CABLE_CONNECTED = 0;
    gUsbSettingsMode = LINKDESK_ASK;
    CAppInterface::SetAppMsgQueue(EMainMenu, nullptr);
    theAppMsgTask = nullptr;
  });
}

// Hostile input: random messages of the categories the manager now handles, with 0 to 64
// random payload bytes, through the link and the manager's own dispatch. Nothing may stop the
// phone or hold the manager; a payload too short for its handler is logged and dropped.
TEST_F(AppModemEventsTest, RandomRequestsNeverStopTheManager) {
#ifdef __OPTIMIZE__
  // Each message costs the simulated machine's timer work too; more than this only lengthens
  // the run on a loaded two-core machine without reaching new paths.
  constexpr int kMessages = 20000;
#else
  constexpr int kMessages = 3000;  // the unoptimised sanitizer build looks for undefined behaviour
#endif
  Run([&] {
    // The manager's two categories the fixture's queue does not hear, on a queue of their own.
    static NU_QUEUE requests;
    static UNSIGNED words[200];
    std::memset(&requests, 0, sizeof requests);
    NU_Create_Queue(&requests, const_cast<CHAR*>("APPQ2"), words, 200, NU_VARIABLE_SIZE, 5, NU_FIFO);
    SEAgent* agent = new SEAgent;  // lives as long as the machine
    agent->registerApp(&requests);
    agent->subscribe(IPC_CMD_BLUETOOTH, 0);
    agent->subscribe(IPC_CMD_CAMERA, 0);
    CAppMsgTask* manager = new CAppMsgTask;  // as the system's, never deleted
    theAppMsgTask = manager;
    // This board has no database and no GUI task to read an application window's queue: the
    // display defaults (their own test) count as applied, and applications do not come up
    // (the requests' failure paths; their successes have their own tests).
    manager->defaultSetValue = 1;
    standin::launches_complete() = false;
    std::mt19937 random(49);
    const struct {
      uint32_t main;
      uint8_t sub;
    } kKinds[] = {{IPC_CMD_BLUETOOTH, IPC_SUB_CMD_AVRCP_PLAY}, {IPC_CMD_CAMERA, IPC_SUB_CMD_CAMERA_UI_START},
                  {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT}, {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY},
                  {IPC_CMD_SETTING, IPC_SUB_CMD_PASSWORD_VALID}, {IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE},
                  {IPC_CMD_MP3, IPC_SUB_CMD_MP3_OFF}};
    int handled = 0;
    for (int i = 0; i < kMessages; ++i) {
      const auto& kind = kKinds[random() % 7];
      std::vector<uint8_t> payload(random() % 65);
      for (auto& b : payload) b = static_cast<uint8_t>(random());
      // Mostly the request itself; for the camera category sometimes another sub, which the
      // manager drops (the other categories' subs are other flows' matter: a Bluetooth status
      // that disagrees with this side's is the Bluetooth manager's fault stop).
      const bool other = kind.main == IPC_CMD_CAMERA && random() % 4 == 0;
      const uint8_t sub = other ? static_cast<uint8_t>(random() % 40) : kind.sub;
      ModemLink::Publish(kind.main, sub, payload);
      // No LCD control task runs on this board: the panel requests the reports make are let go.
      UNSIGNED lcd[8];
      UNSIGNED lcd_size = 0;
      while (NU_Receive_From_Queue(LCDC_GetQueue(), lcd, 8, &lcd_size, NU_NO_SUSPEND) == NU_SUCCESS) {
      }
      // Nor does the main menu read its queue here.
      if (CQueue* menu = CAppInterface::GetAppMsgQueue(EMainMenu)) {
        UNSIGNED command[80];
        while (menu->Receive(command, 80, &lcd_size, NU_NO_SUSPEND) == NU_SUCCESS) {
        }
      }
      PublishMessage m;
      UNSIGNED size = 0;
      while (NU_Receive_From_Queue(&inbox_, &m, 5, &size, NU_NO_SUSPEND) == NU_SUCCESS ||
             NU_Receive_From_Queue(&requests, &m, 5, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
        manager->CommandProc(m.getMainEvent(), m.getSubEvent(), m.getData(), m.getData() != nullptr ? m.getSize() : 0);
        m.deleteData();
        ++handled;
      }
    }
    EXPECT_GE(handled, kMessages);
    EXPECT_TRUE(HistoryHas("[AppMsgTask] attribute change: payload of 0 bytes, 1 needed; dropped"));
    EXPECT_TRUE(HistoryHas("[AppMsgTask] TV cable report: payload of 0 bytes, 1 needed; dropped"));
    standin::launches_complete() = true;
    theAppMsgTask = nullptr;
  }, 400000 * sim::kSecond);  // each refused launch waits its 10 s
}

}  // namespace
