// The application manager's task, its dispatch, and the start, end, switch and end of every
// application.

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Factory/lcd_color_test.h"

#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/EBook/inc/EbookWnd.h"
#include "Apps/Settings/inc/settings_wnd.h"

#include "Apps/Common/inc/dialog_manager.h"

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "base/app_notices.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "Apps/Tutorial/inc/tutorialMainWnd.h"
#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/publish_message.h"
#include "base/DBGUTL/debug.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "drivers/video/screen_manager.h"
#include "base/panic.h"
#include "base/superpage.h"
#include "base/base/queue_load.h"
#include "base/base/memory_areas.h"
#include "drivers/audio/audio_manager.h"
#include "Apps/Camera/inc/CameraGlobals.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/MusicPlayer/AppUI/inc/MusicPlayerMain.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"

CAppMsgTask* theAppMsgTask = nullptr;
UINT8 gKeyLockStatus = 0;
UINT8 gSettingEndStatus = 0;
UINT8 gEndStatus = 0;
UINT8 gAlbumEmergencyExit = 0;

namespace {
constexpr UNSIGNED kExitPollTicks = 10;
constexpr UNSIGNED kSwitchSettleTicks = 100;
constexpr UNSIGNED kAlbumSettleTicks = 50;

bool EventSet(UNSIGNED bits) {
  UNSIGNED got = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, bits, NU_OR, &got, NU_NO_SUSPEND) ==
         NU_SUCCESS;
}

// The modem-side categories go to their handlers with the record rebuilt as the router made it.
void ToModemHandlers(CAppMsgTask&, UNSIGNED main, UNSIGNED sub, const UINT8* data, UINT size) {
  PublishMessage m(main, static_cast<UINT8>(sub), size, data);
  AppMgr_HandleModemMessage(m);
  m.deleteData();
}

template <UNSIGNED Main>
void Modem(CAppMsgTask& t, UNSIGNED sub, const UINT8* data, UINT size) {
  ToModemHandlers(t, Main, sub, data, size);
}

void AppEvent(CAppMsgTask& t, UNSIGNED sub, const UINT8* data, UINT) {
  t.HandleAppMsg(sub, data, EAppStartWithDefault);
}

void DialogEvent(CAppMsgTask& t, UNSIGNED sub, const UINT8*, UINT) {
  if (sub != SUB_CMD_POPUP_CLOSE) return;
  DBG_LINE(KGRAFIX, "[AppMsgTask] popup close");
  t._DeletePopupWidow();
}

void UmsEvent(CAppMsgTask& t, UNSIGNED sub, const UINT8*, UINT) { t.HandleUMSEventHandle(sub); }
void MtpEvent(CAppMsgTask& t, UNSIGNED sub, const UINT8*, UINT) { t.HandleMTPEventHandle(sub); }
void TflashEvent(CAppMsgTask& t, UNSIGNED sub, const UINT8*, UINT) { t.HandleTflashEventHandle(sub); }
void LinkDeskEvent(CAppMsgTask& t, UNSIGNED sub, const UINT8*, UINT) { t.HandleLINKDESKEventHandle(sub); }

// The modem side's database is initialised: the data manager may start.
void ModemDbEvent(CAppMsgTask& t, UNSIGNED sub, const UINT8*, UINT) {
  if (sub == IPC_SUB_CMD_DB_INIT_DONE) t.SndCPDBInitDoneMsgToDataManagerTask();
}

void DialogResponse(CAppMsgTask&, UNSIGNED sub, const UINT8* data, UINT size) {
  HandleDialogResponse(static_cast<UINT8>(sub), data, size);
}

void Bluetooth(CAppMsgTask& t, UNSIGNED sub, const UINT8* data, UINT) { t.HandleCPCmdBluetooth(sub, data); }
void Camera(CAppMsgTask& t, UNSIGNED sub, const UINT8* data, UINT) { t.HandleVTCallCameraStart(sub, data); }

void TimerEvent(CAppMsgTask&, UNSIGNED sub, const UINT8* data, UINT size) {
  if (data == nullptr || size < 4) return;
  UINT32 id = 0;
  for (int i = 3; i >= 0; --i) id = (id << 8) | data[i];
  CAsyncTimer* timer = CAsyncTimer::GetTimerInstance(static_cast<INT32>(id));
  if (timer != nullptr) timer->TimerEventHandler(sub);
}

const AppMsgRoute kRoutes[] = {
    {IPC_CMD_INFO, Modem<IPC_CMD_INFO>},
    {IPC_CMD_UI_EVENT, Modem<IPC_CMD_UI_EVENT>},
    {IPC_CMD_SYS_CONTROL, Modem<IPC_CMD_SYS_CONTROL>},
    {IPC_CMD_SETTING, Modem<IPC_CMD_SETTING>},
    {IPC_CMD_FILE, Modem<IPC_CMD_FILE>},
    {IPC_CMD_BLUETOOTH, Bluetooth},
    {IPC_CMD_CAMERA, Camera},
    {IPC_CMD_MP3, Modem<IPC_CMD_MP3>},
    {IPC_CMD_CP_STREAM, Modem<IPC_CMD_CP_STREAM>},
    {IPC_CMD_AP_CONTROL, Modem<IPC_CMD_AP_CONTROL>},
    {APP_DEFINED_EVENT, Modem<APP_DEFINED_EVENT>},
    {CMD_APP_EVENT, AppEvent},
    {CMD_DIALOG_EVENT, DialogEvent},
    {CMD_DIALOG_RESPONSE_EVENT, DialogResponse},
    {ECMD_MAIN_TIMER_EVENT, TimerEvent},
    {CMD_UMS_EVENT, UmsEvent},
    {CMD_MTP_EVENT, MtpEvent},
    {CMD_TFLASH_EVENT, TflashEvent},
    {CMD_LINKDESK_EVENT, LinkDeskEvent},
    {IPC_CMD_DB, ModemDbEvent},
};

// What the manager hears of the modem side beyond what every agent gets.
const struct {
  UNSIGNED main;
  UINT8 sub;
} kSubscriptions[] = {
    {IPC_CMD_INFO | IPC_CMD_UI_EVENT | IPC_CMD_SYS_CONTROL | IPC_CMD_SETTING | IPC_CMD_MP3, 0},
    {IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE},
    {IPC_CMD_FILE, IPC_SUB_CMD_DIRECT_FILE_PLAY},
    {IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE},
    {IPC_CMD_DB, IPC_SUB_CMD_DB_INIT_DONE},
    {IPC_CMD_CAMERA, IPC_SUB_CMD_CAMERA_UI_START},
    {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_AVRCP_PLAY},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_PRE_START_CP_LCD},
    {IPC_CMD_AP_CONTROL, IPC_SUB_CMD_COUNT_INIT},
};

void StartEntry(AppId app, int cmd) { AppStartEntry(app, cmd); }

// Players and the album close on a command to their queue; without a queue (the stand-ins)
// their entry closes them.
void CloseThroughQueue(AppId app, UNSIGNED sub, const void* data, UINT size) {
  CQueue* queue = CAppInterface::GetAppMsgQueue(static_cast<UINT8>(app));
  if (queue != nullptr && theAppMsgTask != nullptr) {
    theAppMsgTask->SetCommand(queue, ECMD_MAIN_SYS_CMD, sub, data, size, CMODE_SUSPEND);
  } else {
    StartEntry(app, 0);
  }
}

// The ways an application ends: a jump command on its queue (the music player is told the
// command it ends for), or its entry called to close.
void EndOnQueue(AppId app, AppCmd) { CloseThroughQueue(app, ECMD_SYS_JUMP, nullptr, 0); }
void EndOnQueueTelling(AppId app, AppCmd cmd) {
  const INT32 word = cmd;
  CloseThroughQueue(app, ECMD_SYS_JUMP, &word, sizeof word);
}
void EndByEntry(AppId app, AppCmd) { StartEntry(app, 0); }

// One row per application: the entry that starts it (a start command starts, 0 closes; the
// players and the album take the command itself, the others only whether to start), the fixed
// SDRAM areas it works in while it runs (the album decodes pictures and clips' first frames;
// the camera shoots, records, reviews and plays back), the command its main menu icon and a
// request of the modem side start it with, and how it is ended. A start from anywhere else
// hands the entry the caller's command.
struct AppEntryRow {
  AppId app;
  void (*entry)(int cmd, BOOL longKey);
  UINT32 holders;
  AppCmd menuStart;
  AppCmd modemStart;
  void (*end)(AppId app, AppCmd cmd);
};
const AppEntryRow kAppEntries[] = {
    {EAppVideoPlayer, [](int cmd, BOOL) { gVideoAppEntry(cmd); }, kHeldByMoviePlayer,
     EAppStartWithDefault, EAppStartWithDefault, EndOnQueue},
    {EAppMusicPlayer, [](int cmd, BOOL) { gMusicAppEntry(cmd); }, kHeldByMusicPlayer,
     EAppStartWithDefault, EAppStartWithDefault, EndOnQueueTelling},
    {EAppAlbum, [](int cmd, BOOL) { gAlbumAppEntry(cmd); }, kHeldByImageService | kHeldByMoviePlayer,
     EAppStartWithDefault, EAppStart, EndOnQueue},
    {EAppEbookViewer, [](int cmd, BOOL) { CEbookWnd::AppInit_Ebook(cmd != 0 ? TRUE : FALSE); },
     kHeldByDocuments, EAppStart, EAppStartWithDefault,
     [](AppId app, AppCmd cmd) { gEbookEndStatus = 2; EndByEntry(app, cmd); }},
    {EAppCamera, [](int cmd, BOOL longKey) { gCameraAppEntry(cmd != 0 ? TRUE : FALSE, longKey); },
     kHeldByCamera | kHeldByCamcorder | kHeldByImageService | kHeldByMoviePlayer, EAppStart,
     EAppStartWithDefault, EndByEntry},
    {EAppSetting, [](int cmd, BOOL) { CSettingsWnd::AppInit_Settings(cmd != 0 ? TRUE : FALSE); }, 0,
     EAppStart, EAppStartWithDefault,
     [](AppId app, AppCmd cmd) { gSettingEndStatus = 2; EndByEntry(app, cmd); }},
    {EAppTutorial, [](int cmd, BOOL) { CTutorialMainWnd::AppInit_Tutorial(cmd != 0 ? 1 : 0); }, 0,
     EAppStart, EAppStartWithDefault, EndByEntry},
};

const AppEntryRow* FindEntry(AppId app) {
  for (const AppEntryRow& row : kAppEntries) {
    if (row.app == app) return &row;
  }
  return nullptr;
}

// Starts with the command the row keeps for this kind of start.
bool StartAs(AppId app, AppCmd AppEntryRow::*kind, BOOL longKey) {
  const AppEntryRow* row = FindEntry(app);
  return AppStartEntry(app, row != nullptr ? row->*kind : EAppNoCmd, longKey);
}

// The album's forced end: long album work stops on the emergency bit, and the end command
// waits until its decoder has let go (yielding the UI lock to it).
void ForceAlbumEnd() {
  gAlbumEmergencyExit = 1;
  NU_Set_Events(&evGrafixDefaultEvent, EV_EMERGENCY_AP_EXIT, NU_OR);
  while (EventSet(EV_ALBUM_IMGDECODING_LAUNCH)) MGrafixProc::UpdateUILock();
  CloseThroughQueue(EAppAlbum, ECMD_SYS_BACK, nullptr, 0);
  WaitAppExit(EAppAlbum);
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_EMERGENCY_AP_EXIT, NU_AND);
  gAlbumEmergencyExit = 0;
}

void StartApp(AppId app, AppCmd cmd) {
  if (FindEntry(app) == nullptr) {
    ASSERT(false);
    return;
  }
  StartEntry(app, cmd);
}

void EndApp(AppId app, AppCmd cmd) {
  const AppEntryRow* row = FindEntry(app);
  if (row == nullptr) {
    ASSERT(false);
    return;
  }
  row->end(app, cmd);
}
}  // namespace

bool AppRunning(int app) { return app >= 0 && app <= EAppTutorial && EventSet(AppRunningBit(app)); }

UINT32 RunningAppHolders() {
  UINT32 holders = 0;
  for (const AppEntryRow& row : kAppEntries) {
    if (AppRunning(row.app)) holders |= row.holders;
  }
  return holders;
}

bool AppStartEntry(AppId app, int cmd, BOOL aLongKey) {
  if (const AppEntryRow* found = FindEntry(app)) {
    const AppEntryRow& row = *found;
    // A start while a USB session keeps the application's memory is refused, and the person
    // is told why; a close always goes through.
    if (cmd != 0 && !AppRunning(app)) {
      if (!AppMayStart(row.holders)) {
        const UINT32 blocking = SdramAreasInTheWay(row.holders) & ~kApplicationHolders;
        DBG_LINE(KCOMMON, "[AppMsgTask] application %d not started: the %s holds its memory",
                 static_cast<int>(app), SdramHolderName(blocking));
        if (theAppMsgTask != nullptr) theAppMsgTask->TellStartRefused();
        return false;
      }
      // The factory tests keep no claim against an application the person starts: they end,
      // their recording saved, before it takes their memory.
      LCD_Color_Test_GiveWay(row.holders);
    }
    row.entry(cmd, aLongKey);
    return true;
  }
  DBG_LINE(KERROR, "[AppMsgTask] no application %d to start", static_cast<int>(app));
  return false;
}

void EndAllApplications() {
  if (theAppMsgTask != nullptr) theAppMsgTask->HandleCPCmdAppEnd();
}

bool StartFromMainMenu(AppId app, BOOL aLongKey) {
  return StartAs(app, &AppEntryRow::menuStart, aLongKey);
}

bool StartApplication(AppId app) {
  TakeScreenFromMenuEngine();
  if (AppRunning(app)) {
    NU_Set_Events(&evGrafixDefaultEvent, EV_LAUNCH_COMPLETE, NU_OR);
    return true;
  }
  return StartAs(app, &AppEntryRow::modemStart, FALSE);
}

void ForwardToApplication(AppId app, UINT32 main, UINT8 sub, const UINT8* data, UINT32 size) {
  CQueue* queue = CAppInterface::GetAppMsgQueue(static_cast<UINT8>(app));
  if (queue == nullptr || theAppMsgTask == nullptr) return;
  if (main == APP_DEFINED_EVENT) {
    DBG_LINE(KCOMMON, "[AppMsgTask] file notice %d to application %d", sub, static_cast<int>(app));
  }
  theAppMsgTask->SetCommand(queue, main, sub, data, size, CMODE_SUSPEND);
}

const AppMsgRoute* FindAppMsgRoute(UNSIGNED main) {
  for (const AppMsgRoute& r : kRoutes) {
    if (r.main == main) return &r;
  }
  return nullptr;
}

void WaitAppExit(AppId app) {
  if (!AppRunning(app)) return;
  MGrafixProc::ReleaseUILock();
  while (AppRunning(app)) NU_Sleep(kExitPollTicks);
  MGrafixProc::ObtainUILock();
}

namespace {
void YieldWhile(UNSIGNED bits) {
  while (EventSet(bits)) {
    NU_Sleep(kExitPollTicks);
    MGrafixProc::UpdateUILock();
  }
}
}  // namespace

void WaitingEventAppExiting() { YieldWhile(EV_APPLICATION_EXIT); }

void CameraLoadingWaitEvent() {
  if (!AppRunning(EAppCamera)) return;
  YieldWhile(EV_CAMERA_WAIT_EVT);
  YieldWhile(EV_TMP_AP_LAUNCH);
}

void DrawTutorialWaitEvent() {
  if (AppRunning(EAppTutorial)) YieldWhile(EV_TMP_AP_LAUNCH);
}

// The launch waits with the lock released and a bound: an application whose task could not be
// made never sets its bit, and waiting for it with the lock held would freeze every window.
bool WaitAppLaunch(AppId app) {
  if (AppRunning(app)) return true;
  MGrafixProc::ReleaseUILock();
  UNSIGNED waited = 0;
  while (!AppRunning(app) && waited < kAppLaunchWaitTicks) {
    NU_Sleep(kExitPollTicks);
    waited += kExitPollTicks;
  }
  MGrafixProc::ObtainUILock();
  const bool up = AppRunning(app);
  if (!up && DBG_ON(KERROR)) sprintln("[AppMsgTask] application %d did not start", app);
  return up;
}

CAppMsgTask::CAppMsgTask() : CAsyncTimer(theTContainer) {
  // Without the window system's shared container (a manager made on its own) there is no idle
  // timer; it must not take a slot of another container.
  if (theTContainer != nullptr) CreateTimer("AppManager", kAppIdleTicks, 0, NU_DISABLE_TIMER);
}

CAppMsgTask* CAppMsgTask::Initialize() {
  sprintln("[AppMsgTask] Initialize");
  theAppMsgTask = new CAppMsgTask();
  // Every dialog of the system goes through the one manager, made before the first request.
  gDialogManager = new CDialogManager();
  theAppMsgTask->Initialize2nd();
  return theAppMsgTask;
}

STATUS CAppMsgTask::Initialize2nd() {
  return CreateTask("AppMsgTaskQueue Start", 0, nullptr, 16384, 100, 10, NU_PREEMPT, NU_START);
}

void CAppMsgTask::TaskEntry(UNSIGNED, VOID*) {
  UNSIGNED got = 0;
  const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_OR, &got,
                                           NU_SUSPEND);
  if (status != NU_SUCCESS) ERC_System_Error(status);
  CreateCommandProc(&AppComQueue, "AppQueue");
  // Id -1: the manager's queue is no application's.
  mSEAgent.ActivateSea(-1, this);
  for (const auto& s : kSubscriptions) mSEAgent.Subscribe(s.main, s.sub);
  while (ReceiveCommandProc()) {
  }
}

void CAppMsgTask::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  MGrafixProc::ObtainUILock();
  _CommandProc(aMainCmd, aSubCmd, aData, aSize);
  MGrafixProc::ReleaseUILock();
}

void CAppMsgTask::_CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  mMCmd = aMainCmd;
  mSCmd = aSubCmd;
  mData = aData;
  mSize = aSize;
  const AppMsgRoute* route = FindAppMsgRoute(aMainCmd);
  if (route == nullptr) return;
  route->handler(*this, aSubCmd, static_cast<const UINT8*>(aData), aData != nullptr ? aSize : 0);
}

bool CAppMsgTask::PostToSelf(UNSIGNED aMainCmd, UNSIGNED aSubCmd) {
  CQueue* own = GetAppQueue();
  if (own == nullptr) return false;
  // Nothing else runs between the look at the room and the post.
  const OPTION preempt = NU_Change_Preemption(NU_NO_PREEMPT);
  const bool room = LoadOf(own->GetHandle()).available > kCommandMessageWords;
  if (room) SetCommand(own, aMainCmd, aSubCmd, nullptr, 0, CMODE_SUSPEND);
  NU_Change_Preemption(preempt);
  if (room) return true;
  DBG_LINE(KERROR, "[AppMsgTask] own queue full: {%#x, %u} handled at once",
           static_cast<unsigned>(aMainCmd), static_cast<unsigned>(aSubCmd));
  // The command in hand stays the one being handled.
  const UNSIGNED main = mMCmd, sub = mSCmd;
  const void* data = mData;
  const UINT size = mSize;
  _CommandProc(aMainCmd, aSubCmd, nullptr, 0);
  mMCmd = main;
  mSCmd = sub;
  mData = data;
  mSize = size;
  return true;
}

void CAppMsgTask::SetAppIdleTimer() {
  mAppIdleTimerActivated = TRUE;
  if (mTID > 0) ResetTimer(kAppIdleTicks, 0, NU_ENABLE_TIMER);
}

void CAppMsgTask::ResetAppIdleTimer() {
  if (mAppIdleTimerActivated && mTID > 0) ResetTimer(kAppIdleTicks, 0, NU_ENABLE_TIMER);
}

void CAppMsgTask::ReleaseAppIdleTimer() {
  if (mAppIdleTimerActivated && mTID > 0) StopTimer();
  mAppIdleTimerActivated = FALSE;
}

// The back command goes only to an application that can take it: one of the seven with a task
// whose queue exists. The main menu, or an application already gone, is left alone.
void CAppMsgTask::TimerExpirationRoutineA(UNSIGNED) {
  ResetTimer(kAppIdleTicks, 0, NU_DISABLE_TIMER);
  mAppIdleTimerActivated = FALSE;
  const UINT8 app = CAppInterface::GetCurrentApp();
  if (app > EAppTutorial) return;
  CQueue* queue = CAppInterface::GetAppMsgQueue(app);
  if (queue == nullptr) return;
  SetCommand(queue, ECMD_MAIN_SYS_CMD, ECMD_SYS_BACK, nullptr, 0, CMODE_NO_SUSPEND);
}

namespace {
// Ends an application and waits until it has gone.
// The main menu's command that stops its scene engine.
constexpr UNSIGNED kMainMenuUiEvent = 0x0240F011;
constexpr UNSIGNED kMainMenuTatStop = 159;

void EndAndWait(AppId app) {
  if (!AppRunning(app)) return;
  EndApp(app, EAppNoCmd);
  WaitAppExit(app);
}

// The music player's sound goes to the headset when one is linked and the sound is not already
// routed there.
void SoundToHeadset() {
  if (TheBluetooth.IsAVConnected() && !TheSuperPage.BtAVAudioPath) TheAudioManager.SetBluetooth(true);
}
}  // namespace

void CAppMsgTask::HandleCPCmdBluetooth(UNSIGNED aSub, const UINT8*) {
  if (aSub != IPC_SUB_CMD_AVRCP_PLAY) return;
  // While the phone changes applications the headset must not be let go.
  TheBluetooth.SetAVHoldMode(true);
  const AppId current = CurrentAppId();
  auto startMusic = [this] {
    StartApp(EAppMusicPlayer, EAppStartWithDefault);
    // A player that did not come up is told nothing; the hold goes below on every path.
    if (!WaitAppLaunch(EAppMusicPlayer)) return;
    CAppInterface::SetCurrentApp(EAppMusicPlayer);
    SetCommand(CAppInterface::GetAppMsgQueue(EAppMusicPlayer), IPC_CMD_BLUETOOTH, IPC_SUB_CMD_AVRCP_PLAY,
               nullptr, 0, CMODE_SUSPEND);
  };
  if (current == EAppVideoPlayer || current == EAppMusicPlayer) {
    DBG_LINE(KBLUETOOTH, "PMP Player is already running.");
  } else if (current == EMainMenu) {
    TheScreenManager.SetOwner(SCREEN_GRAFIX);
    const UINT32 unused = 0;
    SetCommand(CAppInterface::GetAppMsgQueue(EMainMenu), kMainMenuUiEvent, kMainMenuTatStop,
               &unused, sizeof unused, CMODE_SUSPEND);
    SoundToHeadset();
    startMusic();
  } else {
    TheScreenManager.DisableEffect();
    // A video under the camera or the album goes first, then an album under the camera.
    if (current == EAppCamera || current == EAppAlbum) EndAndWait(EAppVideoPlayer);
    if (current == EAppCamera) EndAndWait(EAppAlbum);
    if (current >= EAppVideoPlayer && current <= EAppTutorial) EndAndWait(current);
    SoundToHeadset();
    startMusic();
    TheScreenManager.EnableEffect();
  }
  TheBluetooth.SetAVHoldMode(false);
}

void CAppMsgTask::HandleVTCallCameraStart(UNSIGNED aSub, const UINT8*) {
  if (aSub != IPC_SUB_CMD_CAMERA_UI_START) return;
  TakeScreenFromMenuEngine();
  StartApp(EAppCamera, EAppStart);
}

void CAppMsgTask::HandleAppMsg(UNSIGNED aSub, const UINT8* aData, AppCmd aCmd) {
  if (aData == nullptr) return;
  const AppId a = static_cast<AppId>(static_cast<INT8>(aData[0]));
  switch (aSub) {
    case SUB_CMD_APP_START: StartApp(a, aCmd); break;
    case SUB_CMD_APP_END: EndApp(a, aCmd); break;
    case SUB_CMD_APP_JUMP: {
      const AppId b = static_cast<AppId>(static_cast<INT8>(aData[1]));
      EndApp(a, EAppNoCmd);
      WaitAppExit(a);
      NU_Sleep(kSwitchSettleTicks);
      if (a == EAppAlbum && b != EAppCamera && AppRunning(EAppCamera)) {
        StartEntry(EAppCamera, 0);
        WaitAppExit(EAppCamera);
      }
      if (a == EAppAlbum && b == EAppCamera && AppRunning(EAppCamera)) {
        // The album was opened from the camera: the camera goes back to its viewfinder.
        CQueue* camera = CAppInterface::GetAppMsgQueue(EAppCamera);
        if (camera != nullptr) {
          SetCommand(camera, ECMD_MAIN_CAMERA_OPTION, ECMD_CAMERA_VIEWFINDER_MODE, nullptr, 0,
                     CMODE_SUSPEND);
        }
        CAppInterface::SetCurrentApp(EAppCamera);
        break;
      }
      StartApp(b, EAppStartWithDefault);
      if (WaitAppLaunch(b)) CAppInterface::SetCurrentApp(static_cast<UINT8>(b));
      break;
    }
    default: ASSERT(false); break;
  }
}

AppId CAppMsgTask::HandleCPCmdFileAppEnd(UINT8 aFileType) {
  if (AppRunning(EAppAlbum)) {
    ForceAlbumEnd();
    NU_Sleep(kAlbumSettleTicks);
  }
  // The player that plays the file stays: it takes the request.
  const struct {
    AppId app;
    UINT8 keeps;
  } players[] = {{EAppMusicPlayer, ESound}, {EAppVideoPlayer, EVideo}};
  for (const auto& p : players) {
    if (aFileType != p.keeps && AppRunning(p.app)) {
      CloseThroughQueue(p.app, ECMD_SYS_BACK, nullptr, 0);
      WaitAppExit(p.app);
    }
  }
  if (AppRunning(EAppCamera)) {
    StartEntry(EAppCamera, 0);
    WaitAppExit(EAppCamera);
  }
  // So does the documents application for a document: ending it here would bring the main
  // menu back over the screen just before the document comes up again.
  if (AppRunning(EAppEbookViewer) && aFileType != EDocument) {
    if (!CEbookWnd::Closing()) StartEntry(EAppEbookViewer, 0);
    WaitAppExit(EAppEbookViewer);
  }
  for (AppId app : {EAppTutorial, EAppSetting}) {
    if (AppRunning(app)) {
      StartEntry(app, 0);
      WaitAppExit(app);
    }
  }
  return EAppNone;
}

AppId CAppMsgTask::HandleCPCmdAppEnd() {
  AppId last = EAppNone;
  auto finish = [&](AppId app) { last = app; };
  if (AppRunning(EAppAlbum)) {
    ForceAlbumEnd();
    finish(EAppAlbum);
  }
  for (AppId player : {EAppMusicPlayer, EAppVideoPlayer}) {
    if (AppRunning(player) &&
        CAppInterface::GetAppStatus(static_cast<UINT8>(player)) != EAppClosing) {
      CloseThroughQueue(player, ECMD_SYS_BACK, nullptr, 0);
      WaitAppExit(player);
      finish(player);
    }
  }
  if (AppRunning(EAppCamera)) {
    gEndStatus = 1;
    StartEntry(EAppCamera, 0);
    WaitAppExit(EAppCamera);
    finish(EAppCamera);
  }
  if (AppRunning(EAppEbookViewer)) {
    gEbookEndStatus = 1;
    // A documents application already closing is left to finish. The window system's closing
    // bit does not tell: another application that closed before (the album above) leaves it
    // set, and the documents application was then never asked to close and waited for.
    if (!CEbookWnd::Closing()) StartEntry(EAppEbookViewer, 0);
    WaitAppExit(EAppEbookViewer);
    finish(EAppEbookViewer);
  }
  if (AppRunning(EAppSetting)) {
    gSettingEndStatus = 1;
    StartEntry(EAppSetting, 0);
    WaitAppExit(EAppSetting);
    finish(EAppSetting);
  }
  if (AppRunning(EAppTutorial)) {
    StartEntry(EAppTutorial, 0);
    WaitAppExit(EAppTutorial);
    finish(EAppTutorial);
  }
  // One alarm return for the whole end, however many applications closed.
  if (last != EAppNone && gAlarmstatus != 0) {
    PostToSelf(IPC_CMD_UI_EVENT, IPC_SUB_CMD_ALARM_END);
    const UINT8 record[6] = {static_cast<UINT8>(IPC_SEND_CMD_UI_EVENT),
                             static_cast<UINT8>(IPC_SEND_CMD_UI_EVENT >> 8), 0, 0,
                             IPC_SEND_SUB_CMD_ALARM_RETURN, 0};
    SendMessage(record, sizeof record);
  }
  return last;
}
