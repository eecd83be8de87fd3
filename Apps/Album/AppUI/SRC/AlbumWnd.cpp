// The photo album application: start, task, exit, key routing and the album's command table.

#include "Apps/Album/AppUI/inc/AlbumWnd.h"

#include <cstring>

#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Camera/inc/CameraGlobals.h"
#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/Album/AppUI/inc/AlbumOptions.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Album/AppUI/inc/AlbumVideoPlayer.h"
#include "Apps/Common/inc/AlbumLibraryWnd.h"
#include "Apps/Common/inc/MUIListener.h"
#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/PMPDefs.h"
#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/bluetooth_question.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "UIFramework/inc/grafix_system.h"
#include "base/key_events.h"
#include "UIFramework/inc/task.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "VOZarod/src/vei.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "base/ipc_categories.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "UIFramework/inc/text_draw.h"
#include "base/DBGUTL/debug.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "drivers/video/screen_manager.h"
#include "base/base/panic.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "base/base/system_label.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcdc_task.h"

UINT16 gAlbumState = EAlbumNotRunning;
bool isJumpExitCommand = false;
bool gRefreshWindow = false;
bool gReStartDecodeAGIFbyFlipIt = false;
UINT32 gCurrentImageIndex = 0;
bool gAttachFile = false;
NU_QUEUE gAlbumQueue;

namespace {

CAlbumWnd* gAlbumWnd = nullptr;
constexpr UNSIGNED kEndSettleTicks = 50;
constexpr UINT8 kUiAlbum = 4;
constexpr UINT8 kUiIdle = 0;

const struct {
  UNSIGNED main;
  UINT8 sub;
} kSubscriptions[] = {
    {IPC_CMD_UI_EVENT, 0},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT},
    {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY},
    {IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_BROWSING},
    {IPC_CMD_FILE, IPC_SUB_CMD_SLIDESHOW_LIST},
    {IPC_CMD_BLUETOOTH, 0},
    {IPC_CMD_FILE, IPC_SUB_CMD_MULTIPLE_DELETE},
};

void SetBits(UNSIGNED aBits) { NU_Set_Events(&evGrafixDefaultEvent, aBits, NU_OR); }
void ClearBits(UNSIGNED aBits) { NU_Set_Events(&evGrafixDefaultEvent, ~aBits, NU_AND); }
bool BitSet(UNSIGNED aBit) {
  UNSIGNED got = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, aBit, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS;
}

void Backlight(const char* aName, bool aOn) { CBacklightManager::getInstance()->setExceptionState(aName, aOn); }

// A task made for the album that has not run yet: it sets the launch bit only once it runs,
// and a second start before that (two requests the manager takes one after the other) would
// make a second task over the same queue and windows.
bool gAlbumTaskMade = false;

void AlbumAppEntry(int aCommand) {
  if (aCommand != 0) AppInit_Album(static_cast<AppCmd>(aCommand));
}
}  // namespace

void (*gAlbumAppEntry)(int aCommand) = &AlbumAppEntry;

void CAlbumWnd::KeepLcdOn() {
  NU_QUEUE* queue = LCDC_GetQueue();
  if (queue == nullptr) return;
  UNSIGNED message = LCD_ON;
  const STATUS status = NU_Send_To_Queue(queue, &message, 1, NU_SUSPEND);
  ASSERT(status == NU_SUCCESS);
}

void AppInit_Album(AppCmd aAppCommand, void*) {
  DBG_LINE(KGRAFIX, "[ALBUM] Album Started (AppCmd : %d)", static_cast<int>(aAppCommand));
  for (;;) {
    UNSIGNED got = 0;
    const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_ALBUM_LAUNCH, NU_OR, &got, NU_NO_SUSPEND);
    if (status == NU_NOT_PRESENT && !gAlbumTaskMade) {
      CAppInterface::DeletedSysDig();
      CAppInterface::DeleteAllAppDialog();
      ClearBits(EV_APPLICATION_EXIT);
      gAppCommand = aAppCommand;
      gAlbumTaskMade = true;
      if (theTaskFactory->CreateTask("ALBUM", &CAlbumWnd::TaskEntry, 0x4000, 150, 10, NU_PREEMPT, NU_START) < 0) {
        gAlbumTaskMade = false;
      }
      DBG_LINE(KGRAFIX, "[ALBUM] Activate Album");
      return;
    }
    if (status == NU_SUCCESS || gAlbumTaskMade) {
      DBG_LINE(KGRAFIX, "[ALBUM] Previous instance was not deleted yet.");
      return;
    }
    NU_Sleep(1);
  }
}

CAlbumWnd::CAlbumWnd() : CControlGrafixWnd(FALSE) {
  gAlbumEmergencyExit = 0;
  isJumpExitCommand = false;
  gRefreshWindow = false;
  gReStartDecodeAGIFbyFlipIt = false;
  gCurrentImageIndex = 0;
}

CAlbumWnd* CAlbumWnd::Instance() { return gAlbumWnd; }

void CAlbumWnd::TaskEntry(UNSIGNED argc, void*) {
  PushLabel("CAlbumWnd::TaskEntry()");
  SetBits(EV_ALBUM_LAUNCH);
  gAlbumTaskMade = false;
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = UI_ALBUM_START;
  gAlbumWnd = new CAlbumWnd;
  gAlbumWnd->StartAlbum();
  MGrafixProc::ObtainUILock();
  delete gAlbumWnd;
  gAlbumWnd = nullptr;
  MGrafixProc::ReleaseUILock();
  theTaskFactory->DeleteTask(static_cast<INT32>(argc));
  PopLabel();
  NU_Sleep(kEndSettleTicks);
  gAlbumState = EAlbumNotRunning;
  ClearBits(EV_ALBUM_LAUNCH);
  ClearBits(EV_LAUNCH_COMPLETE);
}

void CAlbumWnd::SetState(AlbumState aState) {
  mAlbumState = aState;
  gAlbumState = aState;
}

void CAlbumWnd::StartAlbum() {
  SetState(EAlbumTaskCreaded);
  CreateCommandProc(&gAlbumQueue, "AlbumQueue");
  if (mWindow == nullptr) {
    MGrafixProc::ObtainUILock();
    OpenAlbum();
    MGrafixProc::ReleaseUILock();
  }
  SetBits(EV_LAUNCH_COMPLETE);
  ClearBits(EV_ALBUM_EXITAPPFUNC_LAUNCH | EV_APPLICATION_EXIT);
  while (ReceiveCommandProc()) {
  }
  DBG_LINE(KGRAFIX, "[CAlbumWnd] StartAlbum  >> Album task App Exit .....!");
}

void CAlbumWnd::OpenAlbum() {
  TK_Init_Control_Setup();
  TK_Init_Window_Setup();
  // The album needs the window system's screen: the menu engine gives it back.
  if (TheScreenManager.GetOwner() == SCREEN_TAT) TheScreenManager.SetOwner(SCREEN_GRAFIX);
  CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppAlbum));
  CreateWindow(nullptr, APPLICATION, u"", 0, 0, 320, 240, 0, 0);
  theWndSetUp.wTitle = gAppCommand == EAppEmbeded ? u"EmbededAlbum" : u"Album";
  theWndSetUp.cBack = 0xF81F;
  theWndSetUp.cBackChangeFlag = TRUE;
  WindowSetup();
  SaveScrPort();
  MoveToFront();
  TK_Set_Focus(mWindow);
  PaintWindow();
  RestoreScrPort();

  mAlbumModel = new CAlbumModel(gAppCommand);
  mAlbumModel->InitAlbumModel();
  mAppInterface = new CAppInterface;
  mSEAgent = new MSEAgent;
  mSEAgent->ActivateSea(EAppAlbum, this);
  for (const auto& s : kSubscriptions) mSEAgent->Subscribe(s.main, s.sub);
  mMUIListener = new MUIListener(this);
  VEI_setMUIInterface(mMUIListener);
  StartCPKeyReceive();
  RequestAppStatus(kUiAlbum);

  switch (gAppCommand) {
    case EAppStartWithDefault:
    case EAppEmbeded:
      Backlight("ALBUM", true);
      if (gAppCommand == EAppStartWithDefault && TheSuperPage.TVout == 0) {
        mAppInterface->SetLCDBrightness(static_cast<int>(mAlbumModel->Brightness()), false);
      }
      OpenLibraryWindow();
      SetState(EAlbumLibraryActivated);
      Backlight("ALBUM", false);
      break;
    case EAppStart:
      // The viewer opened for the modem side's picture comes with the viewer's own work.
      // The viewer comes up empty: its picture arrives with the modem side's file message the
      // manager forwards.
      SetState(EAlbumImageViewerActivated);
      delete mAlbumIVWnd;
      AttachSysIndicator(mSEAgent, 0x1ffff, FALSE);
      mAlbumIVWnd = new CAlbumIVWnd(this, this, mSEAgent);
      mAlbumIVWnd->InitWindow();
      AlbumCommand();
      break;
    default: break;
  }
}

void CAlbumWnd::OpenLibraryWindow() {
  mAlbumLibraryWnd = new CAlbumLibraryWnd(this, this, mAlbumModel, this, mSEAgent);
  ASSERT(mAlbumLibraryWnd != nullptr);
  mAlbumLibraryWnd->CreateLibraryWnd();
  mAlbumLibraryWnd->InitAlbumLibrary();
  mAlbumLibraryWnd->InitAlbumLibrary2nd(true);
  mAlbumLibraryWnd->OpenLibrary(true);
  AlbumCommand();
}

CAlbumCommand* CAlbumWnd::AlbumCommand() {
  if (mAlbumCommand == nullptr && mAlbumModel != nullptr) {
    mAlbumCommand = new CAlbumCommand(this, mAlbumModel, mAlbumLibraryWnd, this);
    mAlbumCommand->mSEAgent = mSEAgent;
  }
  if (mAlbumCommand != nullptr) {
    mAlbumCommand->mAlbumLibraryWnd = mAlbumLibraryWnd;
    mAlbumCommand->SetViewer(mAlbumIVWnd);
    if (mAlbumLibraryWnd != nullptr) mAlbumLibraryWnd->SetAlbumCommand(mAlbumCommand);
  }
  return mAlbumCommand;
}

void CAlbumWnd::StartCPKeyReceive() {
  if (mSEAgent == nullptr) return;
  mSEAgent->SendMessage(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_KEY_SEND, nullptr, 0);
  mSEAgent->SendMessage(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_SIDEKEY_SEND, nullptr, 0);
}

void CAlbumWnd::StopCPKeyReceive() {
  if (mSEAgent == nullptr) return;
  mSEAgent->SendMessage(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_KEY_SEND_OFF, nullptr, 0);
  mSEAgent->SendMessage(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_SIDEKEY_SEND_OFF, nullptr, 0);
}

void CAlbumWnd::ExitApplication(bool) {
  SetBits(EV_APPLICATION_EXIT);
  mTimeStamp = NU_Retrieve_Clock();
  if (gAppCommand == EAppEmbeded && !isJumpExitCommand) SetBits(EV_CAMERA_WAIT_EVT);
  SetCommand(ECMD_MAIN_ALBUM_UIEVENT, ECMD_ALBUM_BACK, nullptr, 4, CMODE_SUSPEND);
}

void CAlbumWnd::ExitApplicationEnd() {
  DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::ExitApplicationEnd >> start >>>>");
  SetBits(EV_APPLICATION_EXIT);
  if (mAppInterface != nullptr) mAppInterface->SetOpenedFilePath(u">NULL");
  ClearBits(EV_EMERGENCY_AP_EXIT);
  if (mAlbumLibraryWnd != nullptr) {
    // The exit waits for a decode in progress, but not for ever: after so many tries the
    // generator is stopped and the exit goes on.
    if (mAlbumLibraryWnd->GetTGState() == ETGDecoding && mExitRetries < kAlbumExitRetries) {
      ++mExitRetries;
      MGrafixProc::UpdateUILock();
      gAlbumEmergencyExit = 1;
      SetCommand(ECMD_MAIN_ALBUM_UIEVENT, ECMD_ALBUM_BACK, nullptr, 4, CMODE_SUSPEND);
      return;
    }
    if (mExitRetries >= kAlbumExitRetries) {
      DBG_LINE(KGRAFIX, "[ALBUM] ExitApplicationEnd >> thumbnails still decoding after %u tries: stopped",
               static_cast<unsigned>(mExitRetries));
    }
    mAlbumLibraryWnd->StopTG();
  }
  SetBits(EV_ALBUM_EXITAPPFUNC_LAUNCH);
  CAsyncTimerContainer::mEnableTimerEvent = FALSE;
  SetState(EAlbumExiting);
  if (gAppCommand == EAppStartWithDefault && TheSuperPage.TVout == 0 && mAppInterface != nullptr &&
      mAlbumModel != nullptr) {
    mAppInterface->SetLCDBrightness(static_cast<int>(mAlbumModel->SystemBrightness()), false);
  }
  delete mVideoPlayer;
  mVideoPlayer = nullptr;
  StopCPKeyReceive();
  RequestAppStatus(kUiIdle);
  delete mAlbumSettings;
  mAlbumSettings = nullptr;
  delete mAlbumOptions;
  mAlbumOptions = nullptr;
  if (mAlbumCommand != nullptr) mAlbumCommand->CancelDeleting();
  delete mAlbumCommand;
  mAlbumCommand = nullptr;
  delete mAlbumIVWnd;
  mAlbumIVWnd = nullptr;
  delete mAlbumLibraryWnd;
  mAlbumLibraryWnd = nullptr;
  if (gAppCommand == EAppStart) DetachSysIndicator(mSEAgent);
  if (mSEAgent != nullptr) {
    for (const auto& s : kSubscriptions) mSEAgent->UnSubscribe(s.main, s.sub);
    mSEAgent->DeActivateSea();
    delete mSEAgent;
    mSEAgent = nullptr;
  }
  if (mIsDisplayDlg || mDialogID != -1) {
    if (mDialogID != -1) CAppInterface::RequestSysDlgDelete(mDialogID);
    mIsDisplayDlg = false;
    mDialogID = -1;
  }
  DeleteCommandProc();
  if (gAppCommand == EAppEmbeded && !isJumpExitCommand) AlbumToCamera();
  CAsyncTimerContainer::mEnableTimerEvent = TRUE;
  DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::ExitApplicationEnd >> end ");
}

void CAlbumWnd::AlbumToCamera() {
  DBG_LINE(KGRAFIX, "[AlbumTask] Return To Camera App.");
  Backlight("UI_Camera!", true);
  if (mAppInterface == nullptr) return;
  if (CQueue* camera = CAppInterface::GetAppMsgQueue(EAppCamera)) {
    SetCommand(camera, ECMD_MAIN_CAMERA_OPTION, ECMD_CAMERA_VIEWFINDER_MODE, nullptr, 0, CMODE_SUSPEND);
  }
}

CAlbumWnd::~CAlbumWnd() {
  gAlbumIPCFirstDisplay = false;
  delete mVideoPlayer;
  mVideoPlayer = nullptr;
  delete mAlbumOptions;
  mAlbumOptions = nullptr;
  delete mAlbumCommand;
  mAlbumCommand = nullptr;
  delete mAlbumIVWnd;
  mAlbumIVWnd = nullptr;
  if (mCreateAndRename_DialogID != -1) CAppInterface::RequestSysDlgDelete(mCreateAndRename_DialogID);
  if (mMUIListener != nullptr) {
    VEI_setMUIInterface(nullptr);
    delete mMUIListener;
    mMUIListener = nullptr;
  }
  delete mAlbumModel;
  mAlbumModel = nullptr;
  delete mAppInterface;
  mAppInterface = nullptr;
  FileManager files;
  if (mFileOpenTarget == 2) {
    DBG_LINE(KGRAFIX, files.removeFolder(reinterpret_cast<const t_char*>(u"/a/email_temp")) == 0
                          ? "[ALBUM] Deleting Success for E-Mail Temp Folder"
                          : "[ALBUM] Deleting Fail for E-Mail Temp Folder");
  } else if (mFileOpenTarget == 1) {
    DBG_LINE(KGRAFIX, files.removeFolder(reinterpret_cast<const t_char*>(u"/a/mms_temp")) == 0
                          ? "[ALBUM] Deleting Success for MMS Temp Folder"
                          : "[ALBUM] Deleting Fail for MMS Temp Folder");
  } else if (mFileOpenTarget == 3) {
    files.removeFolder(reinterpret_cast<const t_char*>(u"/a/mmc_temp"));
  }
  if (mWindow != nullptr) CloseWindow(FALSE);
  if (CurrentAppId() == EAppAlbum) CAppInterface::SetCurrentApp(static_cast<UINT8>(EMainMenu));
  if (gAppCommand != EAppEmbeded && mEndStatus == 1 && gMainMenuWnd != nullptr) {
    CQueue* menu = gMainMenuWnd->GetAppQueue() != nullptr ? gMainMenuWnd->GetAppQueue()
                                                          : CAppInterface::GetAppMsgQueue(EMainMenu);
    const UINT8 app = static_cast<UINT8>(EAppAlbum);
    if (menu != nullptr) SetCommand(menu, ECMD_MAIN_MAINMENU_UIEVNET, ECMD_APPTO_MAINMENU, &app, 1, CMODE_SUSPEND);
  }
  gAppCommand = EAppNoCmd;
  DBG_LINE(KGRAFIX, "[Album] Elapsed time : %d ms", static_cast<int>(NU_Retrieve_Clock() - mTimeStamp));
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = UI_ALBUM_END;
  gAlbumEmergencyExit = 0;
  gAttachFile = false;
}

void CAlbumWnd::HideWindow() {
  if (mIsHidden) return;
  CControlGrafixWnd::HideWindow();
  mIsHidden = true;
}

void CAlbumWnd::UnHideWindow() {
  if (!mIsHidden) return;
  CControlGrafixWnd::UnHideWindow(true);
  mIsHidden = false;
}

void CAlbumWnd::ShutdownAlbum() { AlbumIVWndEnd_ByIPCFlipIt(AlbumNormalEnd); }

// ---- Keys ----

INT32 CAlbumWnd::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  DBG_LINE(KGRAFIX, "[ALBUM] GrafixWndProc : Key Event Type : 0x%x, Button : %d", pEvent->eventType,
           pEvent->eventButtons);
  if (mAlbumState == EAlbumExiting) return 0;
  if (CheckInvalidKeyEvent(pEvent)) {
    DBG_LINE(KGRAFIX, "[ALBUM] GrafixWndProc >> CheckInvalidKeyEvent..  so return key event.. ");
    return 0;
  }
  if (mAlbumOptions != nullptr && !mAlbumOptions->IsHidden()) {
    mAlbumOptions->GrafixWndProc(mWindow, pEvent, aCommand);
    return 0;
  }
  if (mAlbumSettings != nullptr && !mAlbumSettings->IsHidden()) {
    mAlbumSettings->GrafixWndProc(mWindow, pEvent, aCommand);
    return 0;
  }
  // The command's popups and detail window come before the window under them.
  if (mAlbumCommand != nullptr && !mAlbumCommand->IsHidden()) return mAlbumCommand->GrafixWndProc(mWindow, pEvent, aCommand);
  if (mVideoPlayer != nullptr && mVideoPlayer->IsNowShowing()) {
    mVideoPlayer->GrafixWndProc(mVideoPlayer->mWindow, pEvent, aCommand);
    return 0;
  }
  if (mAlbumLibraryWnd != nullptr && !mAlbumLibraryWnd->IsHidden() && mAlbumLibraryWnd->mWindow != nullptr) {
    mAlbumLibraryWnd->GrafixWndProc(mAlbumLibraryWnd->mWindow, pEvent, aCommand);
    return 0;
  }
  if (mAlbumIVWnd != nullptr && !mAlbumIVWnd->IsHidden() && mAlbumIVWnd->mWindow != nullptr) {
    mAlbumIVWnd->GrafixWndProc(mAlbumIVWnd->mWindow, pEvent, aCommand);
    return 0;
  }
  DBG_LINE(KGRAFIX, "[ALBUM] GrafixWndProc >> SetCommand ...send ");
  SetCommand(ECMD_MAIN_CAMERA_ALBUM_UIEVENT, ECMD_ALBUM_KEY_EVENT, pEvent, sizeof(rsEvent), CMODE_SUSPEND);
  return 0;
}

bool CAlbumWnd::CheckInvalidKeyEvent(rsEvent* pEvent) {
  switch (mAlbumState) {
    case EAlbumStarted:
    case EAlbumTaskCreaded: return true;
    case EAlbumLibraryActivated: {
      if (mAlbumLibraryWnd == nullptr) return true;
      const TGState tg = mAlbumLibraryWnd->GetTGState();
      if (tg != ETGActive && tg != ETGDecoding) return false;
      if (pEvent->eventType != tkeyClick) return true;
      const bool embedded = gAppCommand == EAppEmbeded;
      if (pEvent->eventButtons == EKEYDOWN && !embedded) {
        UINT32 tab = 0, depth = 0;
        mAlbumLibraryWnd->CurrentLibrary(tab, depth);
        if (tab == EAlbumFavouritesTab && depth == 1) return true;
        ExitApplication(false);
        mEndStatus = 1;
      } else if (embedded && (pEvent->eventButtons == EKEYDOWN || pEvent->eventButtons == EKEYLEFT)) {
        mEndStatus = 2;
        ExitApplication(false);
      }
      return true;
    }
    case EAlbumVideoPlayerActivated: return mVideoPlayer != nullptr && mVideoPlayer->mAppLock;
    default: return false;
  }
}

INT32 CAlbumWnd::GrafixWndCommandProc(rsEvent* pEvent) {
  DBG_LINE(KGRAFIX, "[ALBUM] GrafixWndCommandProc : Key Event Type : 0x%x, Button : %d", pEvent->eventType,
           pEvent->eventButtons);
  KeepLcdOn();
  if (gAppCommand == EAppEmbeded && TheSuperPage.HallSensing == 1 && Is_lcd_off()) {
    KeepLcdOn();
    return 0;
  }
  SoundProc(pEvent, 0);
  const bool embedded = gAppCommand == EAppEmbeded;
  if (pEvent->eventType == tkeyClick) {
    CpKeyProcessing(pEvent->eventButtons);
    switch (pEvent->eventButtons) {
      case EKEYLEFT:
        if (embedded) {
          mEndStatus = 2;
          ExitApplication(false);
        }
        break;
      case EKEYUP:
        DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::GrafixWndProc >>>>> OpenOptionsWindow() start;");
        OpenOptionsWindow();
        DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::GrafixWndProc >>>>> OpenOptionsWindow() end;");
        break;
      case EKEYCENTER:
        if (mAlbumLibraryWnd != nullptr && mAlbumLibraryWnd->GetNumberOfItems() == 0) {
          DBG_LINE(KGRAFIX, "[ALBUM] Not found File!!!;");
          break;
        }
        if (mAlbumLibraryWnd != nullptr) OpenFile();
        break;
      case EKEYDOWN:
        mEndStatus = embedded ? 2 : 1;
        if (mAppInterface != nullptr) mAppInterface->SetOpenedFilePath(u">NULL");
        ExitApplication(false);
        break;
      case EKEYRIGHT:
        // Opened from the camera: the right key asks what to delete.
        if (embedded && mAlbumCommand != nullptr) mAlbumCommand->OpenEmbeddedDeletePopup();
        break;
      default: break;
    }
  } else if (pEvent->eventType == tkeySweep && (pEvent->eventButtons == ESWEEPONUP || pEvent->eventButtons == ESWEEPONDOWN) &&
             pEvent->eventUser[1] == ESWEEPRIGHT2LEFT && pEvent->eventUser[0] != 3) {
    OpenSettingsWindow();
  }
  CAppInterface::GrafixKeyLockLogout();
  return 0;
}

void CAlbumWnd::CpKeyProcessing(INT16 aButton) {
  if (aButton == EKEYCPHALLSENSINGON || aButton == EKEYCPHALLSENSINGOFF) {
    if (gAppCommand != EAppEmbeded || mAlbumLibraryWnd == nullptr) return;
    SaveScrPort();
    WIND_Paint_Standard_Window(mWindow);
    mAlbumLibraryWnd->RotateMode(aButton == EKEYCPHALLSENSINGON);
    CTRL_Paint_Controls(mAlbumLibraryWnd->mWindow);
    mAlbumLibraryWnd->ShowWindow(nullptr);
    RestoreScrPort();
    return;
  }
  if (TheSuperPage.HallSensing != 1 || gAppCommand != EAppEmbeded) return;
  if (aButton == EKEYCAMERA) {
    OpenFile();
  } else if (aButton == EKEYCP1) {
    mEndStatus = 2;
    ExitApplication(false);
  } else if (aButton == EKEYCPSTAR && mAlbumCommand != nullptr) {
    mAlbumCommand->OpenEmbeddedDeletePopup();
  }
}

// ---- Commands ----

void CAlbumWnd::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  MGrafixProc::ObtainUILock();
  if (aMainCmd == ECMD_MAIN_CAMERA_ALBUM_UIEVENT && aSubCmd == ECMD_ALBUM_KEY_EVENT) {
    if (aData != nullptr && aSize >= sizeof(rsEvent)) {
      rsEvent event;
      std::memcpy(&event, aData, sizeof event);
      GrafixWndCommandProc(&event);
    }
    MGrafixProc::ReleaseUILock();
    return;
  }
  if (aMainCmd != ECMD_MAIN_PMP_MUI && aSubCmd != 2) {
    DBG_LINE(KGRAFIX, "[Album] Async Command Proc :%#x/%#x/%#x(Size:%d)", static_cast<unsigned>(aMainCmd),
             static_cast<unsigned>(aSubCmd), 0u, static_cast<int>(aSize));
  }
  if (mAlbumState != EAlbumExiting) {
    // A timer's tick is the album's own to hand on (below): given to a window as well, the
    // thumbnail generator would step twice per tick.
    if (aMainCmd == ECMD_MAIN_TIMER_EVENT) {
    } else if (mAlbumOptions != nullptr && !mAlbumOptions->IsHidden()) {
      mAlbumOptions->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    } else if (mAlbumSettings != nullptr && !mAlbumSettings->IsHidden()) {
      mAlbumSettings->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    } else if (mVideoPlayer != nullptr && mVideoPlayer->IsNowShowing()) {
      mVideoPlayer->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    } else if (mAlbumLibraryWnd != nullptr && !mAlbumLibraryWnd->IsHidden()) {
      mAlbumLibraryWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    } else if (mAlbumIVWnd != nullptr && !mAlbumIVWnd->IsHidden()) {
      mAlbumIVWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    } else if (mAlbumState == EAlbumLibraryActivated || mAlbumState == EAlbumVideoPlayerActivated) {
      CControlGrafixWnd::CommandProc(aMainCmd, aSubCmd, aData, aSize);
    }
    AlbumCommandProc(aMainCmd, aSubCmd, aData, aSize);
  }
  MGrafixProc::ReleaseUILock();
}

void CAlbumWnd::AlbumCommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (aMainCmd == ECMD_MAIN_TIMER_EVENT) {
    // Every timer bound to the album's queue (the thumbnail generators' among them) gets its
    // tick here, once; a timer deleted meanwhile is not found.
    if (aData != nullptr && aSize >= sizeof(UINT32)) {
      INT32 id = 0;
      std::memcpy(&id, aData, sizeof id);
      if (CAsyncTimer* timer = CAsyncTimer::GetTimerInstance(id)) timer->TimerEventHandler(aSubCmd);
    }
    return;
  }
  if (aMainCmd == ECMD_MAIN_ALBUM_UIEVENT) {
    if (aSubCmd == ECMD_ALBUM_BACK) ExitApplicationEnd();
    if (aSubCmd == ECMD_ALBUM_SETAS_WALLPAPER_FAIL) AlbumIVWndEnd_ByIPCFlipIt(AlbumSetasWallpaperFailEnd);
    return;
  }
  if (aMainCmd == IPC_CMD_FILE && (aSubCmd == IPC_SUB_CMD_PLAY_FILE || aSubCmd == IPC_SUB_CMD_DIRECT_FILE_PLAY)) {
    ShowFileForModem(aSubCmd, static_cast<const UINT8*>(aData), aSize);
    return;
  }
  if (aMainCmd == IPC_CMD_FILE && aSubCmd == IPC_SUB_CMD_FILE_DETAIL) {
    OnModemFileDetail(static_cast<const UINT8*>(aData), aSize);
    return;
  }
  if (aMainCmd == IPC_CMD_SETTING && aSubCmd == IPC_SUB_CMD_LOCK_KEY) {
    DBG_LINE(KGRAFIX, "[CAlbumWnd] AlbumCommandProc >>>>> IPC_CMD_SETTING");
    const auto* d = static_cast<const UINT8*>(aData);
    AnswerBluetoothQuestionNo();
    if (d != nullptr && aSize >= 2 && (d[1] == 16 || d[1] == 17)) DisplayHandOver(d[1] == 16);
    EndWallpaperOnSetting();
    return;
  }
  if (aMainCmd == IPC_CMD_SYS_CONTROL && aSubCmd == IPC_SUB_CMD_EXTERNAL_EVENT) {
    DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::AlbumCommandProc >>>>> IPC_SUB_CMD_EXTERNAL_EVENT");
    const auto* d = static_cast<const UINT8*>(aData);
    if (d != nullptr && aSize >= 1) FollowTvCable(d[0]);
    return;
  }
  if (ModemRequest(aMainCmd, aSubCmd, static_cast<const UINT8*>(aData), aSize)) return;
  if ((aMainCmd == ECMD_MAIN_PMP_MUI || aMainCmd == ECMD_MAIN_PMP_UIEVENT) && aSubCmd == ECMD_SET_GET_FIRST_FRAME_ACK) {
    // A clip's first frame belongs to the selection pop-up's grids while it shows.
    if (mAlbumCommand != nullptr && mAlbumCommand->mAlbumPopup != nullptr && !mAlbumCommand->mAlbumPopup->IsHidden()) {
      mAlbumCommand->mAlbumPopup->FrameLoadComplete();
      return;
    }
    if (mAlbumLibraryWnd != nullptr) {
      mAlbumLibraryWnd->FrameLoadComplete();
      if (gAppCommand == EAppEmbeded) mAlbumLibraryWnd->RotateMode(TheSuperPage.HallSensing != 0);
    }
    return;
  }
  if (aMainCmd == ECMD_MAIN_SYS_CMD) {
    if (aSubCmd == ECMD_PMP_BACK || aSubCmd == ECMD_SYS_BACK) {
      mEndStatus = 1;
      SetBits(EV_EMERGENCY_AP_EXIT);
    } else if (aSubCmd != ECMD_SYS_JUMP) {
      return;
    }
    isJumpExitCommand = true;
    ExitApplication(true);
    return;
  }
  if (aMainCmd == APP_DEFINED_EVENT && aSubCmd >= 1 && aSubCmd <= 9) {
    DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::AlbumCommandProc >>>>> APP_DEFINED_EVENT");
    if (mAlbumLibraryWnd != nullptr) {
      if (!mAlbumLibraryWnd->FinishMakeThumbnail()) {
        DBG_LINE(KGRAFIX, "[CAlbumWnd] AlbumCommandProc...  now making thumbnails...   return... ");
        return;
      }
      const TGState tg = mAlbumLibraryWnd->GetTGState();
      if (tg == ETGDecoding || tg == ETGActive) {
        DBG_LINE(KGRAFIX, "[CAlbumWnd] AlbumCommandProc >> APP_DEFINED_EVENT .. Now Thumbnail decoding.. do not refresh wnd -- ");
        return;
      }
    }
    if (BitSet(EV_EMERGENCY_AP_EXIT)) {
      DBG_LINE(KGRAFIX, "[CAlbumWnd] AlbumCommandProc... Emergency exit flag ON.. so do not reflash window..   ");
      return;
    }
    if (mRefreshWindow) RefreshWndBy_APP_DEFINED_EVENT(aSubCmd);
  }
}

void CAlbumWnd::RefreshWndBy_APP_DEFINED_EVENT(UNSIGNED aEvent) {
  gRefreshWindow = true;
  if (mAlbumOptions != nullptr && !mAlbumOptions->IsHidden()) {
    mAlbumOptions->RefreshWndBy_APP_DEFINED_EVENT(aEvent);
  } else if (mAlbumSettings != nullptr && !mAlbumSettings->IsHidden()) {
    DBG_LINE(KGRAFIX, "[CAlbumWnd] RefreshWndBy_APP_DEFINED_EVENT >> to mAlbumSettings  aEvent = %x",
             static_cast<unsigned>(aEvent));
    mAlbumSettings->RefreshWndBy_APP_DEFINED_EVENT(aEvent);
  } else if (mAlbumLibraryWnd != nullptr && !mAlbumLibraryWnd->IsHidden()) {
    DBG_LINE(KGRAFIX, "[CAlbumWnd] RefreshWndBy_APP_DEFINED_EVENT >> to mAlbumLibraryWnd  aEvent = %x",
             static_cast<unsigned>(aEvent));
    mAlbumLibraryWnd->RefreshWndBy_APP_DEFINED_EVENT(aEvent);
    RefreshLibrary();
  } else {
    DBG_LINE(KGRAFIX, "[CAlbumWnd] RefreshWndBy_APP_DEFINED_EVENT >> do not  send  aEvent = %x",
             static_cast<unsigned>(aEvent));
  }
}

void CAlbumWnd::RefreshLibraryWnd() {
  ASSERT(mAlbumLibraryWnd != nullptr);
  if (mAlbumLibraryWnd == nullptr) return;
  UINT32 tab = 0, depth = 0;
  mAlbumLibraryWnd->CurrentLibrary(tab, depth);
  if (tab == EAlbumFavouritesTab && depth == 1) {
    mAlbumLibraryWnd->InitInstance();
    mAlbumLibraryWnd->InitAlbumLibrary2nd(false);
    mAlbumLibraryWnd->OpenCurrentFavouritesLibrary();
  } else if (tab == EAlbumFavouritesTab) {
    mAlbumLibraryWnd->UpdateFavListbox();
  } else {
    mAlbumLibraryWnd->InitInstance();
    mAlbumLibraryWnd->InitAlbumLibrary2nd(true);
    mAlbumLibraryWnd->OpenLibrary(false);
  }
  gRefreshWindow = false;
}

TGState CAlbumWnd::GetTGState() const {
  return mAlbumLibraryWnd != nullptr ? mAlbumLibraryWnd->GetTGState() : ETGNotActive;
}

void CAlbumWnd::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  // "Memory low" after a wallpaper was handed over has gone: the screens are to be switched,
  // and the next setting message ends the album.
  if ((aDlgEvent == EDlgWndAutoClose || aDlgEvent == EDlgWndReceivedKeyEvent) && aAppDlgId != 0 &&
      aAppDlgId == mMemoryLowDlgBoxID) {
    mMemoryLowDlgBoxID = 0;
    if (mAlbumState == EAlbumWallpaperImageOpened && gSysDlgOpened == 0) {
      static const std::u16string text = AlbumText(LDLG_SWITCH_SCREENS);
      mDialogID = CAppInterface::RequestSysDlg(4, const_cast<char16_t*>(text.c_str()));
      mIsDisplayDlg = true;
      mIsWallpaperImageSended = true;
    }
  }
  const bool ended = aDlgEvent == EDlgWndClose || aDlgEvent == EDlgWndAutoClose || aDlgEvent == EDlgWndReceivedKeyEvent;
  // The Bluetooth question: its answer goes to the modem side, "no" unless Yes was pressed.
  if (ended && aAppDlgId != 0 && aAppDlgId == mBtConfirmDlgID) {
    mBtConfirmDlgID = 0;
    AnswerBluetoothQuestion(aOpCode == EIDYES);
  }
}

void CAlbumWnd::HandleCommand(UNSIGNED aCommand) {
  mCommand = aCommand;
  DBG_LINE(KGRAFIX, "[ALBUM] HandleCommand (%d)", static_cast<int>(aCommand));
  if (aCommand == ECMD_ALBUM_SETTINGS) {
    OpenSettingsWindow();
  } else if (mAlbumState == EAlbumImageViewerActivated) {
    HandleCommandIV(aCommand);
  } else if (mAlbumState == EAlbumLibraryActivated) {
    HandleCommandLibrary(aCommand);
  }
}

void CAlbumWnd::HandleCommandIV(UNSIGNED aCommand) {
  if (mAlbumIVWnd == nullptr) return;
  if (RefusedForSize(aCommand, mAlbumIVWnd->mImagePath, mAlbumIVWnd->mIPCFileSize)) return;
  mAlbumIVWnd->HandleCommandIV(aCommand);
}

bool CAlbumWnd::RefusedForSize(UNSIGNED aCommand, const std::u16string& aPath, UNSIGNED aIPCFileSize) {
  CFileManager files;
  if (aCommand == ECMD_ALBUM_SEND_VIA_MM_MESSAGE) {
    const UINT32 size = aIPCFileSize != 0 ? aIPCFileSize : files.GetFileSize(aPath);
    if (size < kAlbumMessageLimit) return false;
    mDialogText = AlbumText(LPMP_FILESIZE_LIMIT);
  } else if (aCommand == ECMD_ALBUM_SET_AS_CALLER_IMAGE) {
    CImageHandler handler;
    if (handler.CheckFileFormat(reinterpret_cast<const t_char*>(aPath.c_str()), aIPCFileSize) != JPG_FILE ||
        files.GetFileSize(aPath) < kAlbumCallerImageLimit) {
      return false;
    }
    DBG_LINE(KGRAFIX, "[CAlbumWnd::HandleCommand]  >>>>> ECMD_ALBUM_SET_AS_CALLER_IMAGE jpg file size > 150KB");
    mDialogText = AlbumText(LDLG_LARGE_IMAGE);
  } else {
    return false;
  }
  CAppInterface::RegisterAppDlg(nullptr, EDlgWarning, ECmdNone, reinterpret_cast<const UNICHAR*>(mDialogText.c_str()),
                                3000, 0);
  return true;
}

void CAlbumWnd::HandleCommandLibrary(UNSIGNED aCommand) {
  if (mAlbumLibraryWnd == nullptr || mAlbumModel == nullptr) return;
  const INT32 focused = mAlbumLibraryWnd->GetCurrentItemIndex();
  const UNICHAR* file = mAlbumLibraryWnd->GetCurrentFile();
  const std::u16string path = file != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(file)) : u"";
  switch (aCommand) {
    case ECMD_ALBUM_VIEW:
      mAlbumModel->SetItemIndex(static_cast<UINT32>(std::max(0, focused)));
      OpenIVFile(path);
      return;
    case ECMD_ALBUM_PLAY_VIA_PHONE:
    case ECMD_ALBUM_PLAY_VIA_BT_HEADSET:
      mAlbumModel->SetItemIndex(static_cast<UINT32>(std::max(0, focused)));
      OpenVPWindow(path, aCommand == ECMD_ALBUM_PLAY_VIA_PHONE ? ECMD_PMP_PLAY_VIA_PHONE : ECMD_PMP_PLAY_VIA_BT_HEADSET);
      return;
    case ECMD_ALBUM_SEND_VIA_MM_MESSAGE:
    case ECMD_ALBUM_SET_AS_CALLER_IMAGE:
      if (RefusedForSize(aCommand, path, 0)) return;
      break;
    default: break;
  }
  UINT32 tab = 0, depth = 0;
  mAlbumLibraryWnd->CurrentLibrary(tab, depth);
  const auto libraryTab = static_cast<AlbumLibraryTab>(tab);
  static const GridDrawingType kLayouts[] = {EAlbum4X3, EAlbum3X2, EAlbumFilmStrip1X3, EAlbumList1X3};
  const bool listCommand = aCommand >= ECMD_ALBUM_LIST_BY_DATE && aCommand <= ECMD_ALBUM_LIST_BY_FOLDERS;
  // The list layout is the All tab's only; the folder list takes only the folder commands.
  const bool viewCommand =
      aCommand >= ECMD_ALBUM_VIEWBY4X3 && aCommand <= (tab == EAlbumAllTab ? ECMD_ALBUM_LIST : ECMD_ALBUM_FILMSTRIP);
  if (tab == EAlbumAllTab || depth == 1) {
    if (listCommand) {
      if (mAlbumModel->ListBy(libraryTab) != aCommand) {
        mAlbumModel->SetListBy(aCommand);
        DoListBy(aCommand);
      }
      return;
    }
    if (viewCommand) {
      const GridDrawingType layout = kLayouts[aCommand - ECMD_ALBUM_VIEWBY4X3];
      if (mAlbumModel->ViewBy(libraryTab) != layout) {
        mAlbumModel->SetViewBy(layout);
        DoViewBy(aCommand);
      }
      return;
    }
    // The file commands are the album command object's.
    if (AlbumCommand() != nullptr && mAlbumCommand->HandleCommand(aCommand, true)) return;
    DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::HandleCommandLibrary >>>>> default (%u)", static_cast<unsigned>(aCommand));
    return;
  }
  switch (aCommand) {
    case ECMD_ALBUM_FAVOURITES_FOLDER_DELETE:
      if (AlbumCommand() != nullptr) mAlbumCommand->HandleCommand(aCommand, true);
      break;
    case ECMD_ALBUM_FAVOURITES_FOLDER_OPEN: mAlbumLibraryWnd->OpenFavouritesSubList(); break;
    case ECMD_ALBUM_FAVOURITES_FOLDER_CREATE:
      RequestStringInput(20, ProposeFolderName());
      if (mSEAgent != nullptr) mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_CP_DUPLICATION_CHECK);
      mCreateAndRename_DialogID = CAppInterface::RequestSysDlg(4, nullptr);
      mCommand = aCommand;
      break;
    case ECMD_ALBUM_FAVOURITES_FOLDER_RENAME: {
      const INT32 at = mAlbumLibraryWnd->CurrentItemIndexFavMain();
      const CFolderVector folders = mAlbumModel->GetFolderList();
      if (at < 0 || static_cast<size_t>(at) >= folders.size()) break;
      RequestStringInput(18, folders[static_cast<size_t>(at)].mFolderName);
      if (mSEAgent != nullptr) mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
      mCreateAndRename_DialogID = CAppInterface::RequestSysDlg(4, nullptr);
      break;
    }
    default: break;
  }
}

void CAlbumWnd::DoListBy(UNSIGNED aCommand) {
  mCommand = aCommand;
  RefreshLibraryWnd();
}

void CAlbumWnd::DoViewBy(UNSIGNED aCommand) {
  mCommand = aCommand;
  RefreshLibraryWnd();
}

std::u16string CAlbumWnd::ProposeFolderName() {
  const CFolderVector folders = mAlbumModel != nullptr ? mAlbumModel->GetFolderList() : CFolderVector();
  const std::u16string plain = AlbumText(LDEFAULT_PLAYLIST_USER_CATEGORY);
  const std::u16string numbered = AlbumText(LDEFAULT_PLAYLIST_USER_CATEGORY_N);
  std::u16string candidate;
  for (int i = 0; i <= 255; ++i) {
    candidate = plain;
    if (i > 0) {
      candidate = numbered;
      const size_t at = candidate.find(u"%d");
      const std::string n = std::to_string(i);
      if (at != std::u16string::npos) candidate.replace(at, 2, std::u16string(n.begin(), n.end()));
    }
    if (candidate.size() > 260) candidate.resize(260);
    bool taken = false;
    for (const CFolderInfo& f : folders) taken = taken || f.mFolderName == candidate;
    if (!taken) {
      DBG_LINE(0x1, "[ALBUM] ECMD_ALBUM_FAVOURITES_FOLDER_CREATE : index (%d)", i);
      return candidate;
    }
  }
  return candidate;
}

void CAlbumWnd::RequestStringInput(UINT8 aKind, const std::u16string& aName) {
  constexpr size_t kRequestBytes = 256;
  constexpr size_t kMaxUnits = (kRequestBytes - 2) / 2 - 1;  // 126, then the terminator
  UINT8 request[kRequestBytes] = {0, aKind};
  const std::u16string name = aName.substr(0, kMaxUnits);
  size_t at = 2;
  for (char16_t c : name) {
    request[at++] = static_cast<UINT8>(c);
    request[at++] = static_cast<UINT8>(c >> 8);
  }
  request[at++] = 0;
  request[at++] = 0;
  if (mSEAgent != nullptr) {
    mSEAgent->SendMessage(IPC_SEND_CMD_FILE, IPC_SEND_SUB_CMD_REQUEST_STRING_INPUT, request, static_cast<UINT>(at));
  }
}

void CAlbumWnd::OpenSettingsWindow() {
  if (gAppCommand == EAppEmbeded) {
    SoundOnErrorKey();
    return;
  }
  DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::OpenSettingsWindow() ");
  delete mAlbumSettings;
  if (mAlbumIVWnd != nullptr) mAlbumIVWnd->PauseAGIFDecode();
  mAlbumSettings = new CAlbumSettings(this, mAlbumModel, mAlbumModel, mAlbumIVWnd);
  mAlbumSettings->OpenAlbumSettingsWnd();
}

// The menu of where the album stands; each row's command comes back through HandleCommand.
void CAlbumWnd::OpenOptionsWindow() {
  delete mAlbumOptions;
  mAlbumOptions = nullptr;
  const bool own = gAppCommand == EAppStartWithDefault, embedded = gAppCommand == EAppEmbeded;
  auto focusedType = [&] {
    return mAlbumLibraryWnd->CurrentItemType(static_cast<UINT32>(std::max(0, mAlbumLibraryWnd->GetCurrentItemIndex())));
  };
  if (own || embedded) {
    if (mAlbumState == EAlbumLibraryActivated && mAlbumLibraryWnd != nullptr) {
      mAlbumOptions = new CAlbumOptions(this, mAlbumLibraryWnd, this, mAlbumModel, nullptr);
      if (own) {
        mAlbumOptions->OpenLibraryOptionsWnd(focusedType());
      } else {
        mAlbumOptions->OpenEmbeddedLibraryOptionsWnd(focusedType());
      }
    } else if (mAlbumState == EAlbumImageViewerActivated && mAlbumIVWnd != nullptr) {
      mAlbumOptions = new CAlbumOptions(this, mAlbumLibraryWnd, this, mAlbumModel, mAlbumIVWnd);
      if (own) {
        mAlbumOptions->OpenIVOptionsWnd(mAlbumIVWnd->mCurrentViewMode, mAlbumFilePlayMode, nullptr);
      } else {
        mAlbumOptions->OpenEmbeddedIVOptionsWnd();
      }
    }
    return;
  }
  if (mAlbumIVWnd == nullptr) return;
  mAlbumOptions = new CAlbumOptions(this, nullptr, this, mAlbumModel, mAlbumIVWnd);
  mAlbumOptions->OpenIVOptionsWnd(mAlbumIVWnd->mCurrentViewMode, mAlbumFilePlayMode, &mAlbumIVWnd->mCPFileInfo);
}

namespace {

// The decoders' limits (the picture decode glue and the JPEG analysis): a PNG up to 640 x 480
// pixels, a JPEG up to 1600 x 1200, other formats up to 1024 x 768 pixels.
bool TooLargeToDecode(const std::u16string& aPath) {
  ImageInfo_t info{};
  CFileManager files;
  if (aPath.empty() || !files.GetImageInfo(reinterpret_cast<const t_char*>(aPath.c_str()), info)) return false;
  const std::u16string type(info.mType);
  const UINT32 pixels = UINT32{info.mWidth} * info.mHeight;
  if (type == u"JPG") return info.mWidth > 1600 || info.mHeight > 1200;
  if (type == u"PNG") return pixels > IMG_MAX_WIDTH_PNG * IMG_MAX_HEIGHT_PNG;
  return pixels > IMG_MAX_WIDTH * IMG_MAX_HEIGHT;
}

}  // namespace

void CAlbumWnd::OpenFile() {
  if (mAlbumLibraryWnd == nullptr || mAlbumModel == nullptr) return;
  const INT32 index = mAlbumLibraryWnd->GetCurrentItemIndex();
  mAlbumModel->SetItemIndex(static_cast<UINT32>(std::max(0, index)));
  mAlbumFilePlayMode = AP_FILE_DEFAULT_AP_PLAY;
  const UNICHAR* file = mAlbumLibraryWnd->GetCurrentFile();
  const std::u16string path = file != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(file)) : u"";
  switch (mAlbumLibraryWnd->GetFileType(index)) {
    case 1:
    case 3: OpenIVFile(path); break;
    case 0: OpenVPWindow(path, ECMD_PMP_PLAY_VIA_PHONE); break;
    default:
      // A picture of a format the phone reads but of more pixels than its decoders take is
      // not of an unsupported type: it is too large.
      if (TooLargeToDecode(path)) {
        std::string name;
        for (char16_t c : path.substr(0, 255)) name += c < 0x80 ? static_cast<char>(c) : '?';
        DBG_LINE(KGRAFIX, "[CAlbumWnd] OpenFile %s >>>>> LDLG_LARGE_IMAGE", name.c_str());
        mDialogText = AlbumText(LDLG_LARGE_IMAGE);
      } else {
        DBG_LINE(KGRAFIX, "[CAlbumWnd] OpenFile >>>>> LDOC_UNSUPPORTED_TYPE");
        mDialogText = AlbumText(LDOC_UNSUPPORTED_TYPE);
      }
      CAppInterface::RegisterAppDlg(this, EDlgWarning, ECmdNone, reinterpret_cast<const UNICHAR*>(mDialogText.c_str()),
                                    3000, 0);
      mAlbumLibraryWnd->UnHideWindow();
      break;
  }
}

void CAlbumWnd::OpenIVFile(const std::u16string& aFilePath) {
  std::string narrow;
  for (char16_t c : aFilePath.substr(0, 255)) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  DBG_LINE(0x1, "[CAlbumWnd] OpenIVFile Path : %s)", narrow.c_str());
  if (mAppInterface != nullptr) mAppInterface->SetOpenedFilePath(reinterpret_cast<const UNICHAR*>(aFilePath.c_str()));
  OpenIVWindow(aFilePath);
}

void CAlbumWnd::OpenIVWindow(const std::u16string& aFilePath) {
  if (mAlbumLibraryWnd != nullptr) mAlbumLibraryWnd->HideWindow();
  if (mAlbumIVWnd == nullptr) {
    mAlbumIVWnd = new CAlbumIVWnd(this, this, mSEAgent);
    mAlbumIVWnd->InitWindow();
  } else {
    mAlbumIVWnd->HideImage();
    mAlbumIVWnd->UnHideWindow();
  }
  mAlbumIVWnd->Open(aFilePath, 0);
  AlbumCommand();
  SetState(EAlbumImageViewerActivated);
}

// The player is made with the first clip and kept: later clips only show it again.
void CAlbumWnd::OpenVPWindow(const std::u16string& aFilePath, UNSIGNED aPlayCommand) {
  if (aPlayCommand != 0) mPlayCommand = aPlayCommand;
  if (mAlbumLibraryWnd != nullptr) mAlbumLibraryWnd->HideWindow();
  if (mAppInterface != nullptr) mAppInterface->SetOpenedFilePath(reinterpret_cast<const UNICHAR*>(aFilePath.c_str()));
  // The handler may keep the path: it gets its own copy.
  UNICHAR path[kCommandClipChars] = {};
  for (size_t i = 0; i + 1 < kCommandClipChars && i < aFilePath.size(); ++i) path[i] = aFilePath[i];
  if (mVideoPlayer == nullptr) {
    mVideoPlayer = new CAlbumVideoPlayer(this, FALSE, mAlbumLibraryWnd, mSEAgent, mAlbumModel);
    mVideoPlayer->ApplicationEntry(EAppEmbeded, path);
  } else {
    mVideoPlayer->UnHideWindow(true);
  }
  if (mVideoPlayer->mCmdHandler != nullptr) mVideoPlayer->mCmdHandler->ProcessCommand(mPlayCommand, path);
  SetState(EAlbumVideoPlayerActivated);
}

void CAlbumWnd::AlbumIVWndEnd_ByIPCFlipIt(AlbumSwitchScreenEndState aEndState) {
  DBG_LINE(KGRAFIX, "[Album] CAlbumWnd::AlbumIVWndEnd_ByIPCFlipIt >> endstate = %d", static_cast<int>(aEndState));
  mWndEndByIPCFlipIt = true;
  if (aEndState == AlbumNormalEnd) {
    mDialogText = AlbumText(LDLG_SWITCH_SCREENS);
    mDialogID = CAppInterface::RequestSysDlg(4, nullptr);
    mIsDisplayDlg = true;
    return;
  }
  mDialogText = (aEndState == AlbumEmptyFileEnd ? AlbumText(LALBUM_LIB_EMPTY) : AlbumText(LDOC_UNSUPPORTED_TYPE)) +
                u"\n" + AlbumText(LDLG_SWITCH_SCREENS);
  // The dialog's text holds 128 characters with its terminator.
  if (mDialogText.size() > 127) mDialogText.resize(127);
  mDialogID = CAppInterface::RegisterAppDlg(this, EDlgWaiting, ECmdNone,
                                            reinterpret_cast<const UNICHAR*>(mDialogText.c_str()), 3000, 0);
}

void CAlbumWnd::DisplayHandOver(bool aActiveCP) {
  if (aActiveCP) {
    DBG_LINE(KGRAFIX, "[CAlbumWnd] AlbumCommandProc  IPC_SUB_CMD_LOCK_KEY >> Active CP");
    if (mAlbumIVWnd != nullptr) {
      if (mAlbumIVWnd->IsNowAGIFDecoding() && mAlbumIVWnd->mCurrentViewMode != CAlbumIVWnd::ESlideShow) {
        mResumeAGIFDecodingByFlipIt = true;
        mAlbumIVWnd->PauseAGIFDecode();
      }
      if (mAlbumIVWnd->mCurrentViewMode == CAlbumIVWnd::ESlideShow) {
        mAlbumIVWnd->StopSlideShow();
        gReStartDecodeAGIFbyFlipIt = true;
      }
    }
    if (mWndEndByIPCFlipIt) {
      mWndEndByIPCFlipIt = false;
      if (mDialogID != -1) {
        if (mIsDisplayDlg) {
          CAppInterface::RequestSysDlgDelete(mDialogID);
        } else {
          CAppInterface::RequestWaitingDlgDelete(mDialogID);
        }
      }
      mDialogID = -1;
      mIsDisplayDlg = false;
      ReturnToLibrary();
    }
    TvOutForHandOver(true);
    return;
  }
  DBG_LINE(KGRAFIX, "[CAlbumWnd] AlbumCommandProc  IPC_SUB_CMD_LOCK_KEY >> Active AP");
  if (mAlbumIVWnd != nullptr && mAlbumIVWnd->mAlbumAGIFDecode != nullptr &&
      (mResumeAGIFDecodingByFlipIt || gReStartDecodeAGIFbyFlipIt)) {
    if (gReStartDecodeAGIFbyFlipIt) {
      mAlbumIVWnd->ReStartAGIFDecodeByFlipIt();
    } else {
      mAlbumIVWnd->ResumeAGIFDecode();
    }
  }
  mResumeAGIFDecodingByFlipIt = false;
  gReStartDecodeAGIFbyFlipIt = false;
  TvOutForHandOver(false);
  // The display came back before any name: the person gave the name entry up over there. The
  // "Switch screens" dialog goes, or it would hold the keys for good.
  if (mCreateAndRename_DialogID != -1) {
    DBG_LINE(KGRAFIX, "[CAlbumWnd] name entry given up");
    CAppInterface::RequestSysDlgDelete(mCreateAndRename_DialogID);
    mCreateAndRename_DialogID = -1;
    if (mSEAgent != nullptr) {
      mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_CP_DUPLICATION_CHECK);
      mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
    }
  }
}

void CAlbumWnd::ReturnToLibrary() {
  if (gAppCommand == EAppStart) {
    DBG_LINE(KGRAFIX, "[CAlbumWnd] ReturnToLibrary  EAppStart so.. exit..Album !!!");
    mEndStatus = 1;
    delete mAlbumIVWnd;
    mAlbumIVWnd = nullptr;
    ExitApplication(false);
    return;
  }
  delete mAlbumIVWnd;
  mAlbumIVWnd = nullptr;
  if (mAlbumCommand != nullptr) mAlbumCommand->SetViewer(nullptr);
  if (mAlbumLibraryWnd == nullptr || mAlbumModel == nullptr) return;
  if (mAlbumModel->mItemDeleted || gRefreshWindow) {
    DBG_LINE(KGRAFIX, "[CAlbumWnd] ReturnToLibrary >>  start refreshwindow !!!");
    gRefreshWindow = false;
    mDialogText = AlbumText(LDLG_LOADING);
    const INT32 loading = CAppInterface::RegisterAppDlg(
        this, EDlgWaiting, ECmdNone, reinterpret_cast<const UNICHAR*>(mDialogText.c_str()), 3000, 0);
    mAlbumLibraryWnd->UnHideWindow();
    RefreshLibraryWnd();
    CAppInterface::RequestWaitingDlgDelete(loading);
  } else {
    DBG_LINE(KGRAFIX, "[CAlbumWnd] ReturnToLibrary focus %u", static_cast<unsigned>(mAlbumModel->ItemIndex()));
    mAlbumLibraryWnd->SetFocus(mAlbumModel->ItemIndex());
    mAlbumLibraryWnd->UnHideWindow();
    if (gAppCommand == EAppEmbeded) mAlbumLibraryWnd->RotateMode(TheSuperPage.HallSensing == 1);
    mAlbumLibraryWnd->UpdateWindow(nullptr);
  }
  mAlbumModel->mItemDeleted = false;
  SetState(EAlbumLibraryActivated);
}
