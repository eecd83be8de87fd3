// The application manager: its dispatch, and the start, end, switch and end of every
// application on the stand-in applications, seen through their running bits.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/MusicPlayer/AppUI/inc/MusicPlayerMain.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/inc/app_interface.h"
#include "base/key_events.h"
#include "base/ipc_categories.h"
#include "tests/support/standin_apps.h"
#include "usb/ums_mtp.h"
#include "tests/Apps/Common/Window/window_board.h"
#include "tests/support/modem_link.h"
#include "base/publish_message.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "drivers/video/screen_manager.h"
#include "tests/support/standin_window.h"
#include "Apps/Camera/inc/CameraGlobals.h"
#include "Apps/Camera/inc/CameraWnd.h"

namespace {

using window_test::WindowBoard;

class AppMsgTaskTest : public WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    // The camera application needs its board; the manager's part is tested over a stand-in.
    gCameraAppEntry = [](BOOL aActivate, BOOL) { standin::StandInAppEntry(EAppCamera, aActivate ? EAppStartWithDefault : 0); };
    gVideoAppEntry = [](int aCommand) { standin::StandInAppEntry(EAppVideoPlayer, aCommand); };
    gMusicAppEntry = [](int aCommand) { standin::StandInAppEntry(EAppMusicPlayer, aCommand); };
    gAlbumAppEntry = [](int aCommand) { standin::StandInAppEntry(EAppAlbum, aCommand); };
    for (int app = 0; app <= EAppTutorial; ++app) {
      standin::standin_starts(static_cast<AppId>(app)) = 0;
      standin::standin_ends(static_cast<AppId>(app)) = 0;
      CAppInterface::SetAppMsgQueue(static_cast<UINT8>(app), nullptr);
      if (app < kAppWindowEntries) CAppInterface::SetAppStatus(static_cast<UINT8>(app), EAppNoInit);
    }
    CAppInterface::SetCurrentApp(EMainMenu);
    MGrafixProc::ObtainUILock();
  }
  void Start(AppId app) {
    const UINT8 data[1] = {static_cast<UINT8>(app)};
    task.HandleAppMsg(SUB_CMD_APP_START, data, EAppStartWithDefault);
  }
  // The tutorial's entry runs a task and a window of its own (tests/Apps/Tutorial); here its
  // running bit alone stands for it.
  static void TutorialBit(bool on) {
    if (on) NU_Set_Events(&evGrafixDefaultEvent, AppRunningBit(EAppTutorial), NU_OR);
    else NU_Set_Events(&evGrafixDefaultEvent, ~AppRunningBit(EAppTutorial), NU_AND);
  }
  void End(AppId app) {
    const UINT8 data[1] = {static_cast<UINT8>(app)};
    task.HandleAppMsg(SUB_CMD_APP_END, data, EAppStartWithDefault);
  }
  void Jump(AppId from, AppId to) {
    const UINT8 data[2] = {static_cast<UINT8>(from), static_cast<UINT8>(to)};
    task.HandleAppMsg(SUB_CMD_APP_JUMP, data, EAppStartWithDefault);
  }
  static UNSIGNED Bits() {
    UNSIGNED got = 0;
    NU_Retrieve_Events(&evGrafixDefaultEvent, ~0u, NU_OR, &got, NU_NO_SUSPEND);
    return got;
  }
  CAppMsgTask task;
};

TEST(AppMsgDispatch, EachMainCommandHasItsRouteAndTheRestAreDropped) {
  const struct {
    UNSIGNED main;
    bool routed;
  } cases[] = {
      {IPC_CMD_INFO, true},           {IPC_CMD_UI_EVENT, true},
      {IPC_CMD_SYS_CONTROL, true},    {IPC_CMD_SETTING, true},
      {IPC_CMD_FILE, true},           {IPC_CMD_MP3, true},
      {IPC_CMD_CP_STREAM, true},      {IPC_CMD_AP_CONTROL, true},
      {APP_DEFINED_EVENT, true},      {CMD_APP_EVENT, true},
      {CMD_DIALOG_EVENT, true},       {CMD_DIALOG_RESPONSE_EVENT, true},
      {ECMD_MAIN_TIMER_EVENT, true},  {CMD_CP_EVENT, false},
      {CMD_UMS_EVENT, true},          {CMD_MTP_EVENT, true},
      {CMD_TFLASH_EVENT, true},       {CMD_LINKDESK_EVENT, true},
      {IPC_CMD_DB, true},
      {IPC_CMD_BLUETOOTH, true},      {IPC_CMD_CAMERA, true},
      {ECMD_MAIN_SYS_CMD, false},     {0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindAppMsgRoute(c.main) != nullptr, c.routed) << std::hex << c.main;
  }
}

TEST(AppMsgDispatch, RunningBitsFollowTheTable) {
  const UNSIGNED bits[] = {0x10, 0x100, 0x1000, 0x10000, 0x100000, 0x1000000, 0x10000000};
  for (int app = 0; app <= EAppTutorial; ++app) EXPECT_EQ(AppRunningBit(app), bits[app]);
}

// The idle timer on the shared container: only an armed timer expires, 120 s after it was set
// or last reset, and its back command reaches only an application 0 to 6 with a queue.
TEST_F(AppMsgTaskTest, TheIdleTimerSendsTheCurrentApplicationBackOnlyWhenArmed) {
  struct Case {
    const char* name;
    UINT8 current;
    bool queue;                    // the current application has a queue
    void (*steps)(CAppMsgTask&);   // before the waits
    UNSIGNED quiet;                // ticks without a back command
    int backs;                     // after 5 s more
  };
  const Case kCases[] = {
      {"never armed: reset and release do nothing", EAppMusicPlayer, true,
       [](CAppMsgTask& m) { m.ResetAppIdleTimer(); m.ReleaseAppIdleTimer(); }, 130000, 0},
      {"armed: back after 120 s", EAppMusicPlayer, true, [](CAppMsgTask& m) { m.SetAppIdleTimer(); },
       119000, 1},
      {"a reset starts the 120 s again", EAppVideoPlayer, true,
       [](CAppMsgTask& m) {
         m.SetAppIdleTimer();
         NU_Sleep(100000);
         m.ResetAppIdleTimer();
       },
       119000, 1},
      {"released: nothing", EAppMusicPlayer, true,
       [](CAppMsgTask& m) {
         m.SetAppIdleTimer();
         NU_Sleep(1000);
         m.ReleaseAppIdleTimer();
       },
       130000, 0},
      {"the main menu is not sent back", EMainMenu, true, [](CAppMsgTask& m) { m.SetAppIdleTimer(); },
       130000, 0},
      {"an application without a queue is left alone", EAppAlbum, false,
       [](CAppMsgTask& m) { m.SetAppIdleTimer(); }, 130000, 0},
  };
  Run([&] {
    // The container's task runs the expiry under the UI lock.
    MGrafixProc::ReleaseUILock();
    theTContainer = CAsyncTimerContainer::CreateContainer("AppTContainer");
    NU_QUEUE raw{};
    MCommandProcA app;
    app.CreateCommandProc(&raw, "QApp");
    auto backs = [&raw] {
      int n = 0;
      UNSIGNED words[80];
      UNSIGNED got = 0;
      while (NU_Receive_From_Queue(&raw, words, 80, &got, NU_NO_SUSPEND) == NU_SUCCESS) {
        n += got >= 2 && words[0] == ECMD_MAIN_SYS_CMD && words[1] == ECMD_SYS_BACK;
      }
      return n;
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      CAppMsgTask manager;
      ASSERT_GT(manager.mTID, 0);
      EXPECT_FALSE(manager.IsActive()) << "created disabled";
      CAppInterface::SetAppMsgQueue(c.current, c.queue ? app.GetAppQueue() : nullptr);
      CAppInterface::SetCurrentApp(c.current);
      c.steps(manager);
      NU_Sleep(c.quiet);
      EXPECT_EQ(backs(), 0);
      NU_Sleep(5000);
      EXPECT_EQ(backs(), c.backs);
      EXPECT_FALSE(manager.mAppIdleTimerActivated) << "an expiry or a release disarms it";
      // Disarmed, a reset does not bring it back.
      manager.ResetAppIdleTimer();
      NU_Sleep(125000);
      EXPECT_EQ(backs(), 0);
      CAppInterface::SetAppMsgQueue(c.current, nullptr);
    }
    MGrafixProc::ObtainUILock();
  }, 3000 * sim::kSecond);
}

// A queue that keeps what is sent to it: {main, sub} of each command or routed message.
struct RecordingQueue {
  explicit RecordingQueue(const char* name) { proc.CreateCommandProc(&raw, name); }
  std::vector<std::pair<UNSIGNED, UNSIGNED>> Take() {
    std::vector<std::pair<UNSIGNED, UNSIGNED>> got;
    UNSIGNED words[80];
    UNSIGNED n = 0;
    while (NU_Receive_From_Queue(&raw, words, 80, &n, NU_NO_SUSPEND) == NU_SUCCESS) {
      if ((words[0] & 0xF000) == 0 && n == 5) {
        PublishMessage m;
        std::memcpy(&m, words, sizeof m);
        got.emplace_back(m.getMainEvent(), m.getSubEvent());
      } else {
        got.emplace_back(words[0], words[1]);
      }
    }
    return got;
  }
  NU_QUEUE raw{};
  MCommandProcA proc;
};

// The headset's play key by what is in front: a player keeps playing; otherwise the music
// player comes up (from the main menu after its scene stops, else after what ran has ended)
// and is told to play. The headset is held only while this runs, also when the launch fails.
TEST_F(AppMsgTaskTest, TheHeadsetPlayKeyBringsUpTheMusicPlayer) {
  using Sent = std::vector<std::pair<UNSIGNED, UNSIGNED>>;
  const Sent kPlay = {{IPC_CMD_BLUETOOTH, IPC_SUB_CMD_AVRCP_PLAY}};
  const Sent kTatStop = {{0x0240F011, 159}};
  struct Case {
    const char* name;
    std::vector<AppId> running;  // started in this order; the last is in front
    bool launches;
    std::vector<AppId> ended;
    bool music_up;
    Sent to_menu;
    Sent to_music;
  };
  const Case kCases[] = {
      {"the music player in front", {EAppMusicPlayer}, true, {}, true, {}, {}},
      {"the video player in front", {EAppVideoPlayer}, true, {}, false, {}, {}},
      {"the main menu in front", {}, true, {}, true, kTatStop, kPlay},
      {"the camera over the album over a video", {EAppVideoPlayer, EAppAlbum, EAppCamera}, true,
       {EAppVideoPlayer, EAppAlbum, EAppCamera}, true, {}, kPlay},
      {"the album over a video", {EAppVideoPlayer, EAppAlbum}, true, {EAppVideoPlayer, EAppAlbum}, true, {}, kPlay},
      {"the launch fails", {}, false, {}, false, kTatStop, {}},
  };
  Run([&] {
    RecordingQueue menu("QMenu");
    RecordingQueue music("QMusic");
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      for (int app = 0; app <= EAppTutorial; ++app) standin::StandInAppEntry(static_cast<AppId>(app), 0);
      CAppInterface::SetAppMsgQueue(EMainMenu, menu.proc.GetAppQueue());
      CAppInterface::SetAppMsgQueue(EAppMusicPlayer, music.proc.GetAppQueue());
      for (AppId app : c.running) Start(app);
      if (c.running.empty()) CAppInterface::SetCurrentApp(EMainMenu);
      TheScreenManager.SetOwner(SCREEN_TAT);
      for (int app = 0; app <= EAppTutorial; ++app) standin::standin_ends(static_cast<AppId>(app)) = 0;
      standin::launches_complete() = c.launches;
      TheBluetooth.m_bAVHoldMode = false;
      task.HandleCPCmdBluetooth(IPC_SUB_CMD_AVRCP_PLAY, nullptr);
      standin::launches_complete() = true;

      EXPECT_FALSE(TheBluetooth.m_bAVHoldMode) << "the hold is released";
      for (int app = 0; app <= EAppTutorial; ++app) {
        const bool ended = std::find(c.ended.begin(), c.ended.end(), app) != c.ended.end();
        EXPECT_EQ(standin::standin_ends(static_cast<AppId>(app)), ended ? 1 : 0) << app;
      }
      EXPECT_EQ(AppRunning(EAppMusicPlayer), c.music_up);
      if (c.music_up) {
        EXPECT_EQ(CurrentAppId(), EAppMusicPlayer);
      }
      EXPECT_EQ(menu.Take(), c.to_menu);
      EXPECT_EQ(music.Take(), c.to_music);
      if (!c.to_menu.empty()) {
        EXPECT_EQ(TheScreenManager.GetOwner(), SCREEN_GRAFIX);
      }
      CAppInterface::SetAppMsgQueue(EMainMenu, nullptr);
      CAppInterface::SetAppMsgQueue(EAppMusicPlayer, nullptr);
    }
  });
}

// The modem side's camera screen: the screen comes back from the scene engine and the camera
// starts; another sub of the category does nothing.
TEST_F(AppMsgTaskTest, TheCameraScreenRequestStartsTheCamera) {
  Run([&] {
    RecordingQueue menu("QMenu");
    CAppInterface::SetAppMsgQueue(EMainMenu, menu.proc.GetAppQueue());
    CAppInterface::SetCurrentApp(EMainMenu);
    TheScreenManager.SetOwner(SCREEN_TAT);
    theAppMsgTask = &task;
    task.HandleVTCallCameraStart(IPC_SUB_CMD_CAMERA_UI_START + 1, nullptr);
    EXPECT_FALSE(AppRunning(EAppCamera));
    EXPECT_TRUE(menu.Take().empty());
    task.HandleVTCallCameraStart(IPC_SUB_CMD_CAMERA_UI_START, nullptr);
    EXPECT_TRUE(AppRunning(EAppCamera));
    EXPECT_EQ(CurrentAppId(), EAppCamera);
    EXPECT_EQ(TheScreenManager.GetOwner(), SCREEN_GRAFIX);
    EXPECT_EQ(menu.Take(), (std::vector<std::pair<UNSIGNED, UNSIGNED>>{{0x0240F011, 159}}));
    CAppInterface::SetAppMsgQueue(EMainMenu, nullptr);
    theAppMsgTask = nullptr;
  });
}

TEST_F(AppMsgTaskTest, EveryApplicationStartsAndEndsThroughItsEntry) {
  Run([&] {
    for (int i = 0; i < EAppTutorial; ++i) {
      // The settings and documents applications run in tasks of their own (tests/Apps/Settings,
      // the documents scenario).
      if (i == EAppSetting || i == EAppEbookViewer) continue;
      const AppId app = static_cast<AppId>(i);
      Start(app);
      EXPECT_TRUE(AppRunning(app)) << i;
      EXPECT_EQ(Bits() & 0x11111110u, AppRunningBit(app)) << i;
      EXPECT_EQ(CurrentAppId(), app);
      Start(app);  // a second start while it runs starts nothing
      EXPECT_EQ(standin::standin_starts(app), 1) << i;
      End(app);
      EXPECT_FALSE(AppRunning(app)) << i;
      EXPECT_EQ(standin::standin_ends(app), 1) << i;
      EXPECT_EQ(Bits() & 0x11111110u, 0u) << i;
    }
  });
}

// The command each kind of start hands the entries that take one: the main menu starts the
// players and the album on their default screens, a modem request starts the album on its
// own, and a start the manager is sent hands on the sender's command. The camera's long key
// comes only from the menu.
TEST_F(AppMsgTaskTest, EachKindOfStartHandsTheEntryItsCommand) {
  // What the entries heard when asked to start (a close hands them 0).
  static int got[EAppTutorial + 1];
  static BOOL longKey;
  const struct {
    const char* name;
    void (*start)(CAppMsgTask&, AppId);
    int video, music, album;
    BOOL cameraLong;
  } kCases[] = {
      {"main menu", [](CAppMsgTask&, AppId a) { StartFromMainMenu(a, TRUE); }, EAppStartWithDefault,
       EAppStartWithDefault, EAppStartWithDefault, TRUE},
      {"modem request", [](CAppMsgTask&, AppId a) { StartApplication(a); }, EAppStartWithDefault,
       EAppStartWithDefault, EAppStart, FALSE},
      {"manager's message",
       [](CAppMsgTask& t, AppId a) {
         const UINT8 data[1] = {static_cast<UINT8>(a)};
         t.HandleAppMsg(SUB_CMD_APP_START, data, EAppEmbeded);
       },
       EAppEmbeded, EAppEmbeded, EAppEmbeded, FALSE},
  };
  Run([&] {
    // The fixture puts its own stand-ins in as the task starts.
    gVideoAppEntry = [](int c) {
      if (c != 0) got[EAppVideoPlayer] = c;
      standin::StandInAppEntry(EAppVideoPlayer, c);
    };
    gMusicAppEntry = [](int c) {
      if (c != 0) got[EAppMusicPlayer] = c;
      standin::StandInAppEntry(EAppMusicPlayer, c);
    };
    gAlbumAppEntry = [](int c) {
      if (c != 0) got[EAppAlbum] = c;
      standin::StandInAppEntry(EAppAlbum, c);
    };
    gCameraAppEntry = [](BOOL on, BOOL aLong) {
      if (on) longKey = aLong;
      standin::StandInAppEntry(EAppCamera, on ? EAppStartWithDefault : 0);
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      for (AppId app : {EAppVideoPlayer, EAppMusicPlayer, EAppAlbum, EAppCamera}) {
        got[app] = -1;
        longKey = -1;
        c.start(task, app);
        EXPECT_TRUE(AppRunning(app)) << app;
        End(app);
        EXPECT_FALSE(AppRunning(app)) << app;
      }
      EXPECT_EQ(got[EAppVideoPlayer], c.video);
      EXPECT_EQ(got[EAppMusicPlayer], c.music);
      EXPECT_EQ(got[EAppAlbum], c.album);
      EXPECT_EQ(longKey, c.cameraLong);
    }
  });
}

TEST_F(AppMsgTaskTest, EndAllClosesInItsOrderAndSkipsClosingPlayers) {
  Run([&] {
    EXPECT_EQ(task.HandleCPCmdAppEnd(), EAppNone);
    EXPECT_EQ(Bits() & 0x11111110u, 0u);

    // The settings, documents and tutorial run tasks of their own (their own tests).
    for (AppId app : {EAppMusicPlayer, EAppCamera, EAppAlbum}) Start(app);
    EXPECT_EQ(task.HandleCPCmdAppEnd(), EAppCamera);
    EXPECT_EQ(Bits() & 0x11111110u, 0u);
    EXPECT_EQ(Bits() & EV_EMERGENCY_AP_EXIT, 0u);
    EXPECT_EQ(gAlbumEmergencyExit, 0);
    EXPECT_EQ(gEndStatus, 1);

    // A player already closing is left to finish on its own.
    Start(EAppMusicPlayer);
    Start(EAppAlbum);
    CAppInterface::SetAppStatus(EAppMusicPlayer, EAppClosing);
    EXPECT_EQ(task.HandleCPCmdAppEnd(), EAppAlbum);
    EXPECT_TRUE(AppRunning(EAppMusicPlayer));
  });
}

// Before a modem-side file plays, every application ends but the player of its kind, which
// takes the request; no end-reason byte is set.
TEST_F(AppMsgTaskTest, APlayedFileEndsEveryApplicationButItsPlayer) {
  Run([&] {
    const struct {
      UINT8 type;
      int stays;  // the application left running, -1 none
    } cases[] = {{ESound, EAppMusicPlayer}, {EVideo, EAppVideoPlayer}, {EImage, -1},
                 {EDocument, -1}, {EUnknownFile, -1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.type);
      gSettingEndStatus = gEbookEndStatus = gEndStatus = 0;
      // The settings and documents applications run in tasks of their own.
      for (int app = 0; app < EAppTutorial; ++app) {
        if (app != EAppSetting && app != EAppEbookViewer) Start(static_cast<AppId>(app));
      }
      EXPECT_EQ(task.HandleCPCmdFileAppEnd(c.type), EAppNone);
      for (int app = 0; app < EAppTutorial; ++app) EXPECT_EQ(AppRunning(app), app == c.stays) << app;
      EXPECT_EQ(Bits() & EV_EMERGENCY_AP_EXIT, 0u);
      EXPECT_EQ(gSettingEndStatus + gEbookEndStatus + gEndStatus, 0);
      if (c.stays >= 0) End(static_cast<AppId>(c.stays));
    }
    for (int app = 0; app < EAppTutorial; ++app) {
      if (app != EAppSetting && app != EAppEbookViewer) Start(static_cast<AppId>(app));
    }
    EXPECT_EQ(task.HandleCPCmdAppEnd(), EAppCamera);
    EXPECT_EQ(Bits() & 0x11111110u, 0u);
  });
}

// The waits before a system dialog hold on while their bit is set (for the camera's and the
// tutorial's only while that application runs) and yield the UI lock meanwhile: the task that
// clears the bit takes the lock first.
TEST_F(AppMsgTaskTest, TheDialogWaitsYieldTheLockUntilTheirBitClears) {
  Run([&] {
    const struct {
      const char* what;
      void (*wait)();
      int app;  // the application running, -1 none
      UNSIGNED bit;
      bool waits;
    } cases[] = {
        {"closing application", WaitingEventAppExiting, -1, EV_APPLICATION_EXIT, true},
        {"camera loading", CameraLoadingWaitEvent, EAppCamera, EV_CAMERA_WAIT_EVT, true},
        {"camera step", CameraLoadingWaitEvent, EAppCamera, EV_TMP_AP_LAUNCH, true},
        {"no camera", CameraLoadingWaitEvent, -1, EV_CAMERA_WAIT_EVT, false},
        {"tutorial start", DrawTutorialWaitEvent, EAppTutorial, EV_TMP_AP_LAUNCH, true},
        {"no tutorial", DrawTutorialWaitEvent, -1, EV_TMP_AP_LAUNCH, false},
    };
    constexpr UNSIGNED kClearAfter = 50;
    static bool locked_by_clearer[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      SCOPED_TRACE(c.what);
      if (c.app == EAppTutorial) TutorialBit(true);
      else if (c.app >= 0) Start(static_cast<AppId>(c.app));
      NU_Set_Events(&evGrafixDefaultEvent, c.bit, NU_OR);
      const UNSIGNED bit = c.bit;
      bool& locked = locked_by_clearer[i];
      Spawn("CLEARER", 20, [bit, &locked] {
        NU_Sleep(kClearAfter);
        MGrafixProc::ObtainUILock();
        locked = true;
        NU_Set_Events(&evGrafixDefaultEvent, ~bit, NU_AND);
        MGrafixProc::ReleaseUILock();
      });
      const UNSIGNED before = NU_Retrieve_Clock();
      c.wait();
      const UNSIGNED waited = NU_Retrieve_Clock() - before;
      EXPECT_EQ(UILockHolder(), NU_Current_Task_Pointer());
      if (c.waits) {
        EXPECT_GE(waited, kClearAfter);
        EXPECT_TRUE(locked);
      } else {
        EXPECT_EQ(waited, 0u);
        MGrafixProc::ReleaseUILock();  // the clearer finishes before the next case
        NU_Sleep(kClearAfter + 20);
        MGrafixProc::ObtainUILock();
      }
      if (c.app == EAppTutorial) TutorialBit(false);
      else if (c.app >= 0) End(static_cast<AppId>(c.app));
    }
  });
}

// The back key on an application's window asks the manager, through its queue, to end the
// application; other keys, and any key on the main menu's window, end nothing.
TEST_F(AppMsgTaskTest, TheBackKeyEndsTheApplicationThroughTheManager) {
  Run([&] {
    Start(EAppAlbum);
    Start(EAppCamera);
    std::memset(&AppComQueue, 0, sizeof AppComQueue);
    task.CreateCommandProc(&AppComQueue, "AppQueue");
    theAppMsgTask = &task;
    // What the manager's task does with each message on its queue.
    auto pump = [&] {
      UNSIGNED m[kCommandMessageWords];
      UNSIGNED words = 0;
      while (task.GetAppQueue()->Receive(m, kCommandMessageWords, &words, NU_NO_SUSPEND) ==
             NU_SUCCESS) {
        task._CommandProc(m[0], m[1], words > 2 ? &m[2] : nullptr, (words - 2) * 4);
      }
    };

    standin::StandInWindow camera("Camera", EAppCamera);
    standin::StandInWindow menu("MainMenu");
    const struct {
      standin::StandInWindow* window;
      UINT8 type;
      INT16 button;
      bool ends;
    } cases[] = {
        {&camera, tkeyClick, EKEYCP1, false},     {&camera, keyDown, EKEYRIGHT, false},
        {&menu, tkeyClick, EKEYRIGHT, false},     {&camera, tkeyClick, EKEYRIGHT, true},
    };
    for (const auto& c : cases) {
      rsEvent event{};
      event.eventType = c.type;
      event.eventButtons = c.button;
      c.window->GrafixWndProc(nullptr, &event, 0);
      pump();
      EXPECT_EQ(AppRunning(EAppCamera), !c.ends) << int(c.type) << " " << c.button;
    }
    EXPECT_EQ(standin::standin_ends(EAppCamera), 1);
    EXPECT_EQ(CurrentAppId(), EMainMenu);
    EXPECT_TRUE(AppRunning(EAppAlbum));
    // The star key of the modem side is the other back key.
    Start(EAppCamera);
    rsEvent star{};
    star.eventType = tkeyClick;
    star.eventButtons = EKEYCPSTAR;
    camera.GrafixWndProc(nullptr, &star, 0);
    pump();
    EXPECT_FALSE(AppRunning(EAppCamera));
    EXPECT_EQ(standin::standin_ends(EAppCamera), 2);
    theAppMsgTask = nullptr;
    task.DeleteCommandProc();
  });
}

TEST_F(AppMsgTaskTest, SwitchFromTheAlbumBackToTheCameraStartsNothing) {
  Run([&] {
    Start(EAppCamera);
    Start(EAppAlbum);
    Jump(EAppAlbum, EAppCamera);
    EXPECT_FALSE(AppRunning(EAppAlbum));
    EXPECT_TRUE(AppRunning(EAppCamera));
    EXPECT_EQ(standin::standin_starts(EAppCamera), 1);
    EXPECT_EQ(CurrentAppId(), EAppCamera);
  });
}

TEST_F(AppMsgTaskTest, SwitchFromTheAlbumElsewhereEndsTheCameraBehindIt) {
  Run([&] {
    Start(EAppCamera);
    Start(EAppAlbum);
    Jump(EAppAlbum, EAppMusicPlayer);
    EXPECT_FALSE(AppRunning(EAppAlbum));
    EXPECT_FALSE(AppRunning(EAppCamera));
    EXPECT_TRUE(AppRunning(EAppMusicPlayer));
    EXPECT_EQ(CurrentAppId(), EAppMusicPlayer);
  });
}

// One alarm return for an end of every application, however many closed.
TEST_F(AppMsgTaskTest, WithAnAlarmPendingEndAllSendsTheAlarmReturnOnce) {
  Run([&] {
    testsupport::TheModemLink().Start();
    gAlarmstatus = 1;
    for (AppId app : {EAppMusicPlayer, EAppAlbum, EAppCamera}) Start(app);
    EXPECT_EQ(task.HandleCPCmdAppEnd(), EAppCamera);
    int returns = 0;
    for (const auto& m : testsupport::TheModemLink().Sent()) {
      if (m.main == IPC_SEND_CMD_UI_EVENT && m.sub == IPC_SEND_SUB_CMD_ALARM_RETURN) ++returns;
    }
    EXPECT_EQ(returns, 1);
    // Nothing ended, nothing sent.
    testsupport::TheModemLink().Clear();
    EXPECT_EQ(task.HandleCPCmdAppEnd(), EAppNone);
    EXPECT_TRUE(testsupport::TheModemLink().Sent().empty());
    gAlarmstatus = 0;
  });
}

// A launch that never comes up is reported after the bound, with the UI lock held again.
TEST_F(AppMsgTaskTest, ALaunchThatNeverComesUpEndsTheWaitAfterItsBound) {
  Run([&] {
    const UNSIGNED before = NU_Retrieve_Clock();
    EXPECT_FALSE(WaitAppLaunch(EAppAlbum));
    EXPECT_GE(NU_Retrieve_Clock() - before, kAppLaunchWaitTicks);
    EXPECT_EQ(UILockHolder(), NU_Current_Task_Pointer());
    Start(EAppAlbum);
    EXPECT_TRUE(WaitAppLaunch(EAppAlbum));
  });
}

// The window system's start: the toolkit first, then its services in their fixed order.
TEST_F(AppMsgTaskTest, TheWindowSystemStartsItsServicesInOrder) {
  Run([&] {
    const UNSIGNED before = NU_Established_Tasks();
    CGrafixInitT::Initialize();
    UNSIGNED bits = 0;
    EXPECT_EQ(NU_Retrieve_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_OR, &bits,
                                 NU_NO_SUSPEND),
              NU_SUCCESS);
    NU_TASK* tasks[64];
    const UNSIGNED n = NU_Task_Pointers(tasks, 64);
    std::vector<std::string> made;
    for (UNSIGNED i = 0; i < n; ++i) {
      CHAR name[9] = {};
      DATA_ELEMENT status;
      UNSIGNED count, slice, stack_size, minimum;
      OPTION priority, preempt;
      VOID* stack;
      NU_Task_Information(tasks[i], name, &status, &count, &priority, &preempt, &slice, &stack,
                          &stack_size, &minimum);
      made.emplace_back(name);
    }
    ASSERT_EQ(NU_Established_Tasks(), before + 4);
    // The kernel lists the oldest first; names are cut to eight characters.
    std::vector<std::string> created(made.end() - 4, made.end());
    EXPECT_EQ(created, (std::vector<std::string>{"TaskFact", "AppTCont", "AppTConS", "AppMsgTa"}));
    // "GrafixSemaphore" before the tasks' services, the toolkit's "Display" last of all.
    NU_SEMAPHORE* semaphores[64];
    const UNSIGNED s = NU_Semaphore_Pointers(semaphores, 64);
    std::vector<std::string> named;
    for (UNSIGNED i = 0; i < s; ++i) {
      CHAR name[9] = {};
      UNSIGNED count, waiting;
      OPTION suspend;
      NU_TASK* first;
      NU_Semaphore_Information(semaphores[i], name, &count, &suspend, &waiting, &first);
      if (std::string(name) == "GrafixSe" || std::string(name) == "Display") named.emplace_back(name);
    }
    EXPECT_EQ(named, (std::vector<std::string>{"GrafixSe", "Display"}));
    ASSERT_GT(s, 0u);
    CHAR last[9] = {};
    UNSIGNED count, waiting;
    OPTION suspend;
    NU_TASK* first;
    NU_Semaphore_Information(semaphores[s - 1], last, &count, &suspend, &waiting, &first);
    EXPECT_STREQ(last, "Display");
    EXPECT_NE(theAppInterface, nullptr);
  });
}

}  // namespace
