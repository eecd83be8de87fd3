// The documents application window (see EbookWnd.h).

#include "Apps/EBook/inc/EbookWnd.h"

#include <cstring>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "UIFramework/inc/grafix_system.h"
#include "base/key_events.h"
#include "UIFramework/inc/task.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "base/ipc_categories.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"
#include "drivers/video/screen_manager.h"
#include "base/Settings/setting_manager.h"
#include "base/base/state.h"
#include "base/base/system_label.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/video/tvout.h"
#include "base/key.h"
#include "base/base/superpage.h"
#include "drivers/video/osd.h"
#include "SysUtil/byte_stream.h"

NU_QUEUE QEbook;
CEbookWnd* eBook = nullptr;

namespace {
constexpr UNSIGNED kEndSettleTicks = 50;
constexpr UINT8 kUiDocument = 5;
constexpr UINT8 kUiIdle = 0;
constexpr INT32 kDialogMs = 3000;
constexpr UNSIGNED kClosing = 0x20000;  // the window system's "an application is closing"
bool gClosing = false;
// How long a pressed arrow stays, and the arrows of zoom and capture mode without a pan.
constexpr UNSIGNED kArrowTicks = 100;
constexpr UNSIGNED kIndicatorTicks = 3000;
constexpr UINT8 kDocumentFile = 3;       // EDocument
constexpr UINT16 kSwitchScreens = 4;     // the system dialog that hands the screen back
constexpr UINT8 kScreenToModemSide = 16;  // the lock key's second byte
constexpr UNSIGNED kAppFileRenameInfo = 5;
constexpr UINT8 kTvCableOut = 16, kTvCableIn = 17;
struct Subscription {
  UNSIGNED main;
  UINT8 sub;
};
constexpr Subscription kSubscriptions[] = {
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT}, {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY}, {256, 9}, {256, 10},
    {256, 12}};

// A UCS-2 little-endian path of at most aBytes bytes from aData; false when its terminator
// does not lie inside them.
bool PathAt(const UINT8* aData, UINT aBytes, std::u16string* aPath) {
  aPath->clear();
  for (UINT i = 0; i + 1 < aBytes; i += 2) {
    const char16_t c = static_cast<char16_t>(bytes::Le16(aData + i));
    if (c == 0) return true;
    aPath->push_back(c);
  }
  return false;
}

void Kit(PicselKeyCode aKey) {
  if (PicselAgent != nullptr) PicselAgent->PicselKeyEvent(PICSEL_KEY_PRESS, aKey);
}

bool KitRunning() { return PicselAgent != nullptr && PicselAgent->IsPicselActive(); }

}  // namespace

// The document error dialogs: the text of a kit error code, and whether its end closes the
// document. Codes 1 to 65538 are no errors of the kit and show nothing.
bool EbookErrorDialog(INT32 aCause, ENUM_LDocuments* aText, bool* aCloses) {
  if (aCause >= 1 && aCause <= 65538) return false;
  *aCloses = true;
  if (aCause == 0) {
    *aText = LDOC_PICSEL_FATAL_ERROR;
  } else if (aCause == PicselError_OutOfMemory) {
    *aText = LDOC_PICSEL_FILE_TOO_LARGE;
    *aCloses = false;
  } else if (aCause == PicselDocumentError_DocumentPasswordProtected) {
    *aText = LDOC_PASSWORD_PROTECTED_TYPE;
  } else {
    *aText = LDOC_PICSEL_EXCEPTION;
  }
  return true;
}

UINT8 gEbookEndStatus = EEndNormal;

CEbookWnd::CEbookWnd() : CControlGrafixWnd(FALSE), CAsyncTimer(static_cast<CAsyncTimerContainer*>(nullptr)) {
  PicselAgent = nullptr;
  CreateTimer("EbookIndicatorTimer", kIndicatorTicks, 0, NU_DISABLE_TIMER);
}

CEbookWnd::~CEbookWnd() {
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  mShowWelcome = FALSE;
  if (mIsControllerDisplay && mEbookIndicator != nullptr) {
    DBG_LINE(KGRAFIX, "[File Viewer] Shutdown Indicator");
    mEbookIndicator->ShutdownIndicator();
    UpdateIfActive();
  }
  H_OSD_Set_Bitmap_Transparency(OSD_BMP_WIN0, TRANSPARENT_DISABLE);
  RequestAppStatus(kUiIdle);
  DestroyWindow();
  // The kit's shut-down may have handed over one last frame: the page stays off the screen.
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  H_OSD_Set_Bitmap_Transparency(OSD_BMP_WIN0, TRANSPARENT_DISABLE);
  if (mWindow != nullptr) CloseWindow(FALSE);
  if (CurrentAppId() == EAppEbookViewer) CAppInterface::SetCurrentApp(static_cast<UINT8>(EMainMenu));
  CQueue* menu = gMainMenuWnd != nullptr && gMainMenuWnd->GetAppQueue() != nullptr ? gMainMenuWnd->GetAppQueue()
                                                                                  : CAppInterface::GetAppMsgQueue(EMainMenu);
  if (mEndStatus == EEndNormal && gMainMenuWnd != nullptr && menu != nullptr) {
    const UINT8 app = static_cast<UINT8>(EAppEbookViewer);
    SetCommand(menu, ECMD_MAIN_MAINMENU_UIEVNET, ECMD_APPTO_MAINMENU, &app, 1, CMODE_SUSPEND);
  }
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = UI_DOCUMENTS_END;
  CAsyncTimerContainer::mEnableTimerEvent = TRUE;
}

void CEbookWnd::AppInit_Ebook(BOOL bActivate) {
  if (!bActivate) {
    if (eBook == nullptr) return;
    if (gEbookEndStatus == EEndNormal) eBook->mEndStatus = EEndNormal;
    gEbookEndStatus = EEndNormal;
    if (KitRunning()) {
      if (eBook->mFileOpenTarget == TargetToRemotePlayInCpMemory) {
        eBook->mEbookState = EEbookDeletebyRemotePlay;
        eBook->mFileOpenTarget = TargetToRemotePlayExit;
      } else {
        eBook->mEbookState = EEbookDelete;
      }
      PicselAgent->ShutdownPicsel();
    } else {
      eBook->DeleteEbookWnd();
    }
    return;
  }
  for (;;) {
    UNSIGNED got = 0;
    const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_EBOOK_LAUNCH, NU_OR, &got, NU_NO_SUSPEND);
    if (status == NU_NOT_PRESENT) {
      if (gDialogManager != nullptr) {
        gDialogManager->DeletedSysDialogID();
        gDialogManager->DeleteAllAppDialog();
      }
      NU_Set_Events(&evGrafixDefaultEvent, ~kClosing, NU_AND);
      gClosing = false;
      theTaskFactory->CreateTask("Ebook", &CEbookWnd::TaskEntry, 0x4000, 150, 10, NU_PREEMPT, NU_START);
      DBG_LINE(KGRAFIX, "[Documents] Activate EBook");
      return;
    }
    if (status == NU_SUCCESS) {
      DBG_LINE(KGRAFIX, "[Documents] Previous instance was not deleted yet.");
      return;
    }
    NU_Sleep(1);
  }
}

void CEbookWnd::TaskEntry(UNSIGNED argc, void*) {
  PushLabel("CEbookWnd::TaskEntry()");
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = UI_DOCUMENTS_START;
  NU_Set_Events(&evGrafixDefaultEvent, EV_EBOOK_LAUNCH, NU_OR);
  eBook = new CEbookWnd;
  eBook->ApplicationInitialize();
  MGrafixProc::ObtainUILock();
  delete eBook;
  eBook = nullptr;
  MGrafixProc::ReleaseUILock();
  theTaskFactory->DeleteTask(static_cast<INT32>(argc));
  PopLabel();
  NU_Sleep(kEndSettleTicks);
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_EBOOK_LAUNCH, NU_AND);
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_LAUNCH_COMPLETE, NU_AND);
}

void CEbookWnd::ApplicationInitialize() {
  mEbookState = EEbookTaskCreated;
  MGrafixProc::ObtainUILock();
  TK_Init_Control_Setup();
  TK_Init_Window_Setup();
  MGrafixProc::ReleaseUILock();
  CreateCommandProc(&QEbook, "QEbook");
  mSEAgent = new MSEAgent;
  mSEAgent->ActivateSea(EAppEbookViewer, this);
  for (const auto& sub : kSubscriptions) mSEAgent->Subscribe(sub.main, sub.sub);
  UINT32 active = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
  if (TheSuperPage.TVout == 1 && gTVoutSet == 0 && active == 1) TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
  MGrafixProc::ObtainUILock();
  if (mWindow == nullptr) OpenPicsel();
  NU_Set_Events(&evGrafixDefaultEvent, EV_LAUNCH_COMPLETE, NU_OR);
  mIsAppStartComplete = TRUE;
  MGrafixProc::ReleaseUILock();
  while (ReceiveCommandProc()) {
  }
}

void CEbookWnd::OpenPicsel() {
  // The document needs the window system's screen: the menu engine gives it back.
  if (TheScreenManager.GetOwner() == SCREEN_TAT) {
    TheScreenManager.SetOwner(SCREEN_GRAFIX);
    CQueue* menu = CAppInterface::GetAppMsgQueue(EMainMenu);
    if (menu != nullptr && gMainMenuWnd != nullptr) {
      const UINT32 unused = 0;
      SetCommand(menu, ECMD_MAIN_MAINMENU_UIEVNET, ECMD_MAINMENU_TAT_STOP, &unused, sizeof unused, CMODE_SUSPEND);
    }
  }
  CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppEbookViewer));
  CreateWindow(nullptr, APPLICATION, u"Ebook", 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  // The client is drawn here: the welcome text while no document is shown.
  mWindow->clientRenderProc = MGrafixProc::GrafixClientRenderProc;
  // Black is the see-through colour: the kit's video window shows beneath.
  theWndSetUp.wBack = 0;
  theWndSetUp.wBackChangeFlag = 1;
  theWndSetUp.cBack = 0;
  theWndSetUp.cBackChangeFlag = 1;
  WindowSetup();
  mEbookState = EEbookSettingsActivating;
  mEbookIndicator = new CEbookIndicator(this);
  mEbookOptionCommand = new CEbookOptionCommand(this);
  mEbookSettings = new CEbookSettings(this, this);
  ASSERT(mEbookSettings != nullptr);
  mEbookSettings->InitSettings();
  RequestAppStatus(kUiDocument);
  // The side keys zoom here: the modem side sends them while the application runs.
  if (mSEAgent != nullptr) mSEAgent->SendMessage(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_SIDEKEY_SEND, nullptr, 0);
  if (PicselAgent == nullptr) {
    PicselAgent = new CEbookPicselAgent(this, mEbookSettings, this);
    mEbookState = EEbookPicselLaunched;
    mFilePath = mEbookSettings->GetLastOpenedFile();
    PicselAgent->LaunchPicsel(mFilePath, mEbookSettings->GetAgentType());
    if (PicselAgent->IsPicselActive()) {
      mFilePath = PicselAgent->GetFilePath();
      mZoomLevel = 0;
    }
  }
  if (TheSuperPage.TVout == 1) TVoutEbookStart();
  PaintWindow();
}

bool CEbookWnd::Closing() { return gClosing; }

void CEbookWnd::DeleteEbookWnd() {
  gClosing = true;
  NU_Set_Events(&evGrafixDefaultEvent, kClosing, NU_OR);
  if (mSEAgent != nullptr) {
    mSEAgent->SendMessage(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_SIDEKEY_SEND_OFF, nullptr, 0);
  }
  CAsyncTimerContainer::mEnableTimerEvent = FALSE;
  // The local copy of a modem-side document is the phone's to remove.
  if (mEbookState == EEbookDeletebyRemotePlay && !mFilePath.empty() &&
      qnv5_unlink(reinterpret_cast<const t_char*>(mFilePath.c_str())) != 0) {
    DBG_LINE(KGRAFIX, "[File Viewer] Deleting Fail for Direct Play File");
  }
  // A temporary folder's document takes its folder with it.
  FileManager files;
  if (mFileOpenTarget == TargetToEmailTemp &&
      files.removeFolder(reinterpret_cast<const t_char*>(u"/a/email_temp")) != 0) {
    DBG_LINE(KGRAFIX, "[File Viewer] Deleting Fail for E-Mail Temp Folder");
  } else if (mFileOpenTarget == TargetToMMSTemp &&
             files.removeFolder(reinterpret_cast<const t_char*>(u"/a/mms_temp")) != 0) {
    DBG_LINE(KGRAFIX, "[File Viewer] Deleting Fail for MMS Temp Folder");
  }
  if (mSEAgent != nullptr) {
    for (const auto& sub : kSubscriptions) mSEAgent->UnSubscribe(sub.main, sub.sub);
    mSEAgent->DeActivateSea();
    delete mSEAgent;
    mSEAgent = nullptr;
  }
  DeleteCommandProc();
}

void CEbookWnd::DestroyWindow() {
  if (PicselAgent != nullptr) {
    if (PicselAgent->IsPicselActive()) {
      DBG_LINE(KGRAFIX, "[Error!!!] Exit Processing without Picsel Shutdown");
      mEbookState = EEbookNotRunning;  // the shut-down must not end the application again
      PicselAgent->ShutdownPicsel();
    }
    delete PicselAgent;
    PicselAgent = nullptr;
  }
  delete mOptionListBox;
  mOptionListBox = nullptr;
  delete mOptionWnd;
  mOptionWnd = nullptr;
  delete mEbookLibrary;
  mEbookLibrary = nullptr;
  delete mEbookSettings;
  mEbookSettings = nullptr;
  delete mEbookIndicator;
  mEbookIndicator = nullptr;
  delete mEbookOptionCommand;
  mEbookOptionCommand = nullptr;
}

BOOL CEbookWnd::CheckInvalidKeyEvent() const {
  return mEbookState == EEbookNotRunning || mEbookState == EEbookStarted || mEbookState == EEbookTaskCreated ||
         mEbookState == EEbookContainerCreated;
}

// Keys reach the viewer through the application's queue: the kit is entered only from the
// application task.
INT32 CEbookWnd::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32) {
  if (pEvent == nullptr) return 0;
  if (!mIsAppStartComplete) {
    DBG_LINE(KGRAFIX, "[Documents] Application Start NOT Complete");
    return 0;
  }
  const bool click = pEvent->eventType == tkeyClick;
  if (!mIsDisplayFileName && click && pEvent->eventButtons == EKEYCENTER) {
    DBG_LINE(KGRAFIX, "[Documents] File Name is NOT Display");
    return 0;
  }
  if (click && Is_lcd_off() && (pEvent->eventButtons == EKEYCPSIDEUP || pEvent->eventButtons == EKEYCPSIDEDOWN)) {
    WakeLcd();
    return 0;
  }
  // The details, of the shown document or of one in the library, are above both.
  if (mEbookOptionCommand != nullptr && !mEbookOptionCommand->IsDetailWndHidden()) {
    if (LibraryShown()) DBG_LINE(KGRAFIX, "[File Viewer] Library Detail Wnd Active");
    const INT32 result = mEbookOptionCommand->GrafixWndProc(pEvent);
    if (mEbookOptionCommand->IsDetailWndHidden() && !LibraryShown()) mIsDisplayDlg = FALSE;
    return result;
  }
  if (LibraryShown()) return mEbookLibrary->GrafixWndProc(mWindow, pEvent, 0);
  if (OptionShown()) {
    // For a modem-side document the option window offers no jump between applications.
    if (mFileOpenTarget != TargetToDirectPlay && (pEvent->eventButtons == EKEYRIGHT || pEvent->eventButtons == EKEYLEFT)) {
      return 0;
    }
    return mOptionWnd->GrafixWndProc(mOptionWnd->GetWindowHandle(), pEvent, 0);
  }
  if (CheckInvalidKeyEvent()) {
    DBG_LINE(KGRAFIX, "[Ebook] Key was denied");
    return 0;
  }
  DBG_LINE(KGRAFIX, "[Ebook] GrafixWndProc - SetCommand");
  SetCommand(ECMD_MAIN_EBOOK_UIEVENT, ECMD_EBOOK_KEY_OPERATION, pEvent, sizeof(rsEvent), CMODE_SUSPEND);
  return 0;
}

void CEbookWnd::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  MGrafixProc::ObtainUILock();
  DBG_LINE(KGRAFIX, "[Ebook] Command Procedure was call(%d)", static_cast<int>(aMainCmd));
  if (aMainCmd == ECMD_MAIN_EBOOK_UIEVENT && aSubCmd == ECMD_EBOOK_KEY_OPERATION) {
    if (aData != nullptr && aSize >= sizeof(rsEvent)) {
      rsEvent event{};
      std::memcpy(&event, aData, sizeof event);
      GrafixWndCommandProc(&event);
    }
  } else if (aMainCmd == ECMD_MAIN_EBOOK_UIEVENT && aSubCmd == ECMD_TIMER_EXPIRATION) {
    TimerExpirationRoutineB();
  } else if (aMainCmd == ECMD_MAIN_EBOOK_UIEVENT && aSubCmd == ECMD_MULTIPLE_OPERATION) {
    MultipleOperation(static_cast<const UINT8*>(aData), aSize);
  } else {
    if (OptionShown()) {
      mOptionWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    } else if (mOpenedSettingWnd && mEbookSettings != nullptr && mEbookSettings->IsOpen() &&
               !mEbookSettings->IsHidden()) {
      mEbookSettings->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    } else if (LibraryShown()) {
      mEbookLibrary->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    }
    CControlGrafixWnd::CommandProc(aMainCmd, aSubCmd, aData, aSize);
    const auto* data = static_cast<const UINT8*>(aData);
    if (aMainCmd == IPC_CMD_FILE && aSubCmd == IPC_SUB_CMD_PLAY_FILE) {
      PlayFile(data, aSize);
    } else if (aMainCmd == IPC_CMD_FILE && aSubCmd == IPC_SUB_CMD_DIRECT_FILE_PLAY) {
      DirectPlayFile(data, aSize);
    } else if (aMainCmd == IPC_CMD_FILE && aSubCmd == IPC_SUB_CMD_MEMORY_CONFIRM) {
      ProcessMemoryConfirm(data, aSize);
    } else if (aMainCmd == IPC_CMD_FILE && aSubCmd == IPC_SUB_CMD_FILE_DETAIL) {
      CPFileDetail(data, aSize);
    } else if (aMainCmd == IPC_CMD_BLUETOOTH) {
      BluetoothEvent(aSubCmd, data, aSize);
    } else if (aMainCmd == IPC_CMD_FILE && aSubCmd == IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE) {
      CPFileAttributeChange(data, aSize);
    } else if (aMainCmd == IPC_CMD_SETTING && aSubCmd == IPC_SUB_CMD_LOCK_KEY) {
      LockKey(data, aSize);
    } else if (aMainCmd == IPC_CMD_SYS_CONTROL && aSubCmd == IPC_SUB_CMD_EXTERNAL_EVENT) {
      TvCable(data, aSize);
    } else if (aMainCmd == APP_DEFINED_EVENT && aSubCmd >= 1 && aSubCmd <= 9 && LibraryShown()) {
      // A file changed elsewhere: the shown library lists it as it is now.
      LibraryWnd()->RefreshLibrary(TRUE);
    } else if (aMainCmd == APP_DEFINED_EVENT && aSubCmd == kAppFileRenameInfo) {
      FileRenamed(data, aSize);
    }
  }
  MGrafixProc::ReleaseUILock();
}

void CEbookWnd::UpdateIfActive() {
  if (mWindow != nullptr && IsActiveWnd()) UpdateWindow(nullptr);
}

bool CEbookWnd::ReflowActive() const {
  return mFileTypeforReflow && mEbookSettings != nullptr && mEbookSettings->GetReflow() == 0;
}

// The LCD control task turns the panel back on; the key that woke it does nothing else.
void CEbookWnd::WakeLcd() {
  NU_QUEUE* lcd = LCDC_GetQueue();
  UNSIGNED message = LCD_ON;
  const STATUS status = lcd != nullptr ? NU_Send_To_Queue(lcd, &message, 1, NU_SUSPEND) : NU_INVALID_QUEUE;
  ASSERT(status == NU_SUCCESS);
}

// A key that acts on the kit shows its pressed arrow while it does.
void CEbookWnd::KitWithArrow(UINT8 aArrow, PicselKeyCode aKey) {
  const bool shown = mIsControllerDisplay && mEbookIndicator != nullptr;
  if (shown) {
    mEbookIndicator->ShowIndicator_KeyEvent(aArrow);
    UpdateIfActive();
  }
  Kit(aKey);
  if (shown) {
    NU_Sleep(kArrowTicks);
    mEbookIndicator->HideIndicator_KeyEvent(aArrow);
    UpdateIfActive();
  }
}

// One zoom step, in or out, as far as the kit accepts it; false when nothing changed.
bool CEbookWnd::ZoomStep(bool aIn) {
  if ((aIn && mZoomLevel >= MAXZOOMLEVEL) || (!aIn && mZoomLevel <= MINZOOMLEVEL)) {
    PlayWindowSound(BIN_SOUND_COMMON_INACTIVE);
    return false;
  }
  if (PicselAgent->PicselKeyEvent(PICSEL_KEY_PRESS, aIn ? PicselKeyZoomIn : PicselKeyZoomOut) == 0) return false;
  mZoomLevel = static_cast<UINT8>(aIn ? mZoomLevel + 1 : mZoomLevel - 1);
  DBG_LINE(KGRAFIX, "[File Viewer] Current Zoom Level = %d", mZoomLevel);
  if (mEbookIndicator != nullptr) mEbookIndicator->Indicator_MoveZoomBar(aIn ? ZOOMIN : ZOOMOUT, 0);
  PlayWindowSound(aIn ? BIN_SOUND_CAMERA_0_5S_ZOOM_IN : BIN_SOUND_CAMERA_0_5S_ZOOM_OUT);
  return true;
}

void CEbookWnd::EnterZoomMode(bool aWithToggleKey) {
  PicselAgent->ToggleZoomMode();
  if (mIsControllerDisplay && mEbookIndicator != nullptr) {
    if (aWithToggleKey) Kit(PicselKeyFullScreenToggle);
    SaveScrPort();
    mEbookIndicator->HideIndicator_NormalMode(INDICATOR_ALL);
    ShowZoomIndicators();
    UpdateIfActive();
    RestoreScrPort();
  }
  DBG_LINE(KGRAFIX, "[File Viewer] zoom mode %d", PicselAgent->GetZoomMode() ? 1 : 0);
}

void CEbookWnd::ShowZoomIndicators() {
  if (mZoomLevel != 0) {
    mEbookIndicator->ShowIndicator_ZoomMode(INDICATOR_EXCEPTZOOM);
    mEbookIndicator->Indicator_MoveZoomBar(ZOOMCURRENTVALUE, mZoomLevel);
  } else {
    mEbookIndicator->ShowIndicator_ZoomMode(INDICATOR_ALL);
  }
  StartTimer();
}

void CEbookWnd::LeaveZoomMode() {
  PicselAgent->ToggleZoomMode();
  if (mIsControllerDisplay && mEbookIndicator != nullptr) {
    Kit(PicselKeyFullScreenToggle);
    SaveScrPort();
    mEbookIndicator->HideIndicator_ZoomMode(INDICATOR_ALL);
    StopTimer();
    mEbookIndicator->ShowIndicator_NormalMode(INDICATOR_ALL);
    UpdateIfActive();
    RestoreScrPort();
  }
  if (!ReflowActive()) mZoomLevel = 0;
  Kit(PicselKeyFitWidth);
  DBG_LINE(KGRAFIX, "[File Viewer] zoom mode %d", PicselAgent->GetZoomMode() ? 1 : 0);
}

// A document the modem side handed over is left by giving the screen back to it: the
// "Switch screens" dialog, and the application ends when the lock key reports the switch.
void CEbookWnd::Exit() {
  mEndStatus = EEndNormal;
  if (!KitRunning()) {
    if (mFileOpenTarget == TargetToDirectPlay) {
      DeleteEbookWnd();
    } else {
      mFileOpenTarget = TargetToRemotePlayExit;
      RequestSysDlg(kSwitchScreens, nullptr);
    }
    return;
  }
  StopTimer();
  mEbookState = EEbookDelete;
  switch (mFileOpenTarget) {
    case TargetToDirectPlay: PicselAgent->ShutdownPicsel(); break;
    case TargetToRemotePlayInApMemory:
    case TargetToRemotePlayInMemoryCard:
      mFileOpenTarget = TargetToRemotePlayExit;
      RequestSysDlg(kSwitchScreens, nullptr);
      break;
    case TargetToMMSTemp:
    case TargetToEmailTemp: RequestSysDlg(kSwitchScreens, nullptr); break;
    case TargetToRemotePlayInCpMemory:
      mFileOpenTarget = TargetToRemotePlayExit;
      mEbookState = EEbookDeletebyRemotePlay;
      RequestSysDlg(kSwitchScreens, nullptr);
      break;
    default: break;
  }
}

void CEbookWnd::SetFilePath(const std::u16string& aPath) {
  mFilePath = aPath;
  if (mFileOpenTarget == TargetToDirectPlay && mEbookSettings != nullptr) {
    const UINT8 type = mEbookOptionCommand != nullptr ? mEbookOptionCommand->GetFileTypeInDB(aPath) : 0;
    mEbookSettings->SetLastOpenedFile(reinterpret_cast<const UNICHAR*>(aPath.c_str()), type);
  }
}

void CEbookWnd::OpenDocument(const std::u16string& aPath, UINT8 aType) {
  if (PicselAgent == nullptr) return;
  PicselAgent->OpenDocuments(aPath, aType);
  IndicatorEventCommandProc(EBOOKINDICATOR_PARSERFILENAME, 0, 0);
  mZoomLevel = 0;
}

void CEbookWnd::PlayFile(const UINT8* aData, UINT aSize) {
  DBG_LINE(KGRAFIX, "IPC_CMD_FILE - IPC_SUB_CMD_PLAY_FILE");
  std::u16string path;
  if (aData == nullptr || aSize < 6 || !PathAt(aData + 3, aSize - 4, &path)) {
    DBG_LINE(KERROR, "[Ebook] play request of %u bytes without a whole path; dropped", static_cast<unsigned>(aSize));
    return;
  }
  if (aData[1] != kDocumentFile) {
    DBG_LINE(KERROR, "[Ebook] play request of file type %d; dropped", aData[1]);
    return;
  }
  if (KitRunning() && mEbookSettings != nullptr && mEbookSettings->GetController() == 0 && mEbookIndicator != nullptr) {
    mEbookIndicator->HideIndicator_NormalMode(INDICATOR_NAME_AND_PAGE);
  }
  switch (CAppInterface::GetTargetToPlayFile()) {
    case 3: mFileOpenTarget = TargetToEmailTemp; break;
    case 2: mFileOpenTarget = TargetToMMSTemp; break;
    case 1: mFileOpenTarget = TargetToRemotePlayInMemoryCard; break;
    default: mFileOpenTarget = TargetToRemotePlayInApMemory; break;
  }
  const UINT8 type = EbookFileType(path);
  SetFilePath(path);
  DBG_LINE(KGRAFIX, "[File Viewer] Current File's Type = %d", type);
  OpenDocument(mFilePath, type);
}

void CEbookWnd::DirectPlayFile(const UINT8* aData, UINT aSize) {
  DBG_LINE(KGRAFIX, "IPC_CMD_FILE - IPC_SUB_CMD_DIRECT_FILE_PLAY");
  std::u16string path;
  if (aData == nullptr || aSize < 16 || !PathAt(aData + 6, aSize - 14, &path)) {
    DBG_LINE(KERROR, "[Ebook] direct play request of %u bytes without a whole path; dropped",
             static_cast<unsigned>(aSize));
    return;
  }
  if (aData[1] != kDocumentFile) {
    DBG_LINE(KERROR, "[Ebook] direct play request of file type %d; dropped", aData[1]);
    return;
  }
  if (KitRunning() && mEbookSettings != nullptr && mEbookSettings->GetController() == 0 && mEbookIndicator != nullptr) {
    mEbookIndicator->HideIndicator_NormalMode(INDICATOR_NAME_AND_PAGE);
  }
  mFileOpenTarget = TargetToRemotePlayInCpMemory;
  UINT32 size = 0;
  std::memcpy(&size, aData + 2, sizeof size);
  mCPFileInfo.clear();
  const size_t cut = path.find_last_of(u"/\\");
  mCPFileInfo.Location = cut == std::u16string::npos ? u"" : path.substr(0, cut + 1);
  mCPFileInfo.FileName = cut == std::u16string::npos ? path : path.substr(cut + 1);
  const std::u16string copy = u"/a/" + mCPFileInfo.FileName;
  // The copy is the modem side's file: the library must never list it.
  const UINT32 row = mEbookOptionCommand != nullptr ? mEbookOptionCommand->GetFileID(copy) : 0;
  if (row != 0) {
    mEbookOptionCommand->RemoveFileOfDB(row);
    DBG_LINE(KGRAFIX, "[File Viewer] Deleting DB Success for Direct Play File");
  }
  t_stat st{};
  if (mCPFileInfo.FileName.empty() || qnv5_stat(reinterpret_cast<const t_char*>(copy.c_str()), &st) != 0) {
    DBG_LINE(KERROR, "ERROR - Not Exist Copied File from CP");
    DocumentInformationPopup(0);
    return;
  }
  mCPFileInfo.BTVisibility = aData[aSize - 7] == 1 ? TRUE : FALSE;
  mCPFileInfo.Locked = aData[aSize - 8] == 1 ? 1 : 0;
  mCPFileInfo.FileSize = size;
  mCPFileInfo.FilePath = path;
  DBG_LINE(KGRAFIX, "[File Viewer] Current File's BTvisibility = %d", mCPFileInfo.BTVisibility);
  DBG_LINE(KGRAFIX, "[File Viewer] Current File's Lock = %d", mCPFileInfo.Locked);
  SetFilePath(copy);
  if (mEbookSettings != nullptr) mEbookSettings->SetCPFileTempPath(mFilePath);
  mCPFileInfo.AgentType = EbookFileType(mFilePath);
  DBG_LINE(KGRAFIX, "[File Viewer] Current File's Type = %d", mCPFileInfo.AgentType);
  OpenDocument(mFilePath, mCPFileInfo.AgentType);
}

void CEbookWnd::CPFileAttributeChange(const UINT8* aData, UINT aSize) {
  std::u16string path;
  if (aData == nullptr || aSize < 4 || !PathAt(aData + 2, aSize - 2, &path)) {
    DBG_LINE(KERROR, "[Ebook] attribute change of %u bytes without a whole path; dropped",
             static_cast<unsigned>(aSize));
    return;
  }
  if (mFileOpenTarget != TargetToRemotePlayInCpMemory) {
    DBG_LINE(KGRAFIX, "[File Viewer] Current File is NOT CP File!!!");
    return;
  }
  if (path != mCPFileInfo.FilePath) {
    DBG_LINE(KGRAFIX, "[File Viewer] File Path is NOT Correct");
    return;
  }
  switch (aData[1]) {
    case 0: mCPFileInfo.Locked = 0; break;
    case 1: mCPFileInfo.Locked = 1; break;
    case 16: mCPFileInfo.BTVisibility = FALSE; break;
    case 17: mCPFileInfo.BTVisibility = TRUE; break;
    case 32:
      if (KitRunning()) PicselAgent->ShutdownPicsel();
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
      ShowWelcome(TRUE);
      if (qnv5_unlink(reinterpret_cast<const t_char*>(mFilePath.c_str())) == 0) {
        DBG_LINE(KGRAFIX, "[File Viewer] Deleting Success for Direct Play File");
        if (mEbookOptionCommand != nullptr) {
          const UINT32 row = mEbookOptionCommand->GetFileID(mFilePath);
          if (row != 0) mEbookOptionCommand->RemoveFileOfDB(row);
        }
      } else {
        DBG_LINE(KGRAFIX, "[File Viewer] Deleting Fail for Direct Play File");
      }
      break;
    default:
      DBG_LINE(KGRAFIX, "[File Viewer] Current File is NOT CP File!!!");
      CP_FAULT();
      break;
  }
}

bool EbookParseRenameNotice(const UINT8* aData, UINT aSize, std::u16string* aOld, std::u16string* aNew) {
  if (aData == nullptr || aSize < 2) return false;
  const UINT32 a = bytes::Le16(aData);
  const UINT32 b_at = 2 + 2 * a;
  if (a == 0 || b_at + 2 > aSize) return false;
  const UINT32 b = static_cast<UINT32>(bytes::Le16(aData + b_at));
  if (b == 0 || b_at + 2 + 2 * b > aSize) return false;
  return PathAt(aData + 2, 2 * a, aOld) && PathAt(aData + b_at + 2, 2 * b, aNew);
}

// A file renamed elsewhere: the shown document keeps showing under its new name.
void CEbookWnd::FileRenamed(const UINT8* aData, UINT aSize) {
  DBG_LINE(KGRAFIX, "[File Viewer] APP_FILE_RENAME_INFO");
  std::u16string before, after;
  if (!EbookParseRenameNotice(aData, aSize, &before, &after)) {
    DBG_LINE(KERROR, "[File Viewer] rename notice of %u bytes malformed; dropped", static_cast<unsigned>(aSize));
    return;
  }
  if (!KitRunning() || before != mFilePath) return;
  SetFilePath(after);
  IndicatorEventCommandProc(EBOOKINDICATOR_PARSERFILENAME, 0, 0);
  if (mEbookIndicator != nullptr) mEbookIndicator->ShowIndicator_NormalMode(INDICATOR_RENAMEFILE);
  UpdateIfActive();
}

// The TV cable: the kit's screen cannot follow the new output, so the shown document is closed,
// the user told to open it again, and the library offers the documents.
void CEbookWnd::TvCable(const UINT8* aData, UINT aSize) {
  if (aData == nullptr || aSize < 1 || (aData[0] != kTvCableOut && aData[0] != kTvCableIn)) return;
  const bool in = aData[0] == kTvCableIn;
  // The library is laid out anew for the new output and opened over the closed document.
  if (OptionShown()) {
    mOptionWnd->HideWindow();
  } else if (mOpenedSettingWnd && mEbookSettings != nullptr && mEbookSettings->IsOpen() && !mEbookSettings->IsHidden()) {
    mEbookSettings->HideWindow();
  } else if (LibraryShown()) {
    mEbookLibrary->HideWindow();
  }
  delete mEbookLibrary;
  mEbookLibrary = new CEbookLibrary(this, this, this);
  bool closed = false;
  if (KitRunning()) {
    // The new list focuses the document that was shown.
    mEbookLibrary->mLibraryWnd->SetFocusedFileID(mEbookOptionCommand != nullptr ? mEbookOptionCommand->GetFileID(mFilePath) : 0);
    PicselAgent->ShutdownPicsel();
    H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
    ShowWelcome(TRUE);
    closed = true;
  }
  UINT32 active = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
  if (active == 1) {
    if (in) {
      TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      TVoutEbookStart();
    } else {
      TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      TVoutEbookStop();
    }
  }
  if (closed) {
    UNICHAR* text = UTF8toUCS2_String(
        get_text(in ? LDOC_TVOUT_CONNECT : LDOC_TVOUT_DISCONNECT, TheSetting.GetData(DATA_LANGUAGE)));
    if (gDialogManager != nullptr) gDialogManager->RegisterAppDlg(this, EDlgConfirmation, ECmdNone, text, kDialogMs, 0);
    delete[] text;
    mIsDisplayDlg = TRUE;
  }
  OpenLibrary();
}

void CEbookWnd::EndFromModemSideScreen() {
  mEndStatus = EEndNormal;
  if (mEbookState != EEbookDeletebyRemotePlay) mEbookState = EEbookDelete;
  if (KitRunning()) {
    PicselAgent->ShutdownPicsel();
  } else {
    DeleteEbookWnd();
  }
}

// The screen passes to the modem side: a temporary folder's document ends with it, and so does
// a modem-side document the user asked to leave.
void CEbookWnd::LockKey(const UINT8* aData, UINT aSize) {
  if (aData == nullptr || aSize < 2) return;
  DBG_LINE(KGRAFIX, "[File Viewer] Async Command IPC_SUB_CMD_LOCK_KEY %d   -- %d", aData[0], aData[1]);
  // The modem side takes the keys: an open Bluetooth question is answered no.
  if (mBtConfirmDlgID != 0) {
    CAppInterface::RequestWaitingDlgDelete(mBtConfirmDlgID);
    HandleDialogWndEvent(EDlgWndClose, EIDNO, mBtConfirmDlgID);
  }
  if (aData[1] != kScreenToModemSide) return;
  DBG_LINE(KGRAFIX, "[File Viewer] Async Command IPC_SUB_CMD_LOCK_KEY - Active CP");
  const bool requested = dialogID != 0;
  if (requested) {
    CAppInterface::RequestSysDlgDelete(dialogID);
    mIsDisplayDlg = FALSE;
    dialogID = 0;
  }
  if (mFileOpenTarget == TargetToMMSTemp || mFileOpenTarget == TargetToEmailTemp) {
    EndFromModemSideScreen();
  } else if (requested && mFileOpenTarget == TargetToRemotePlayExit) {
    EndFromModemSideScreen();
  }
}

void CEbookWnd::GrafixWndCommandProc(rsEvent* pEvent) {
  if (PicselAgent == nullptr) {
    CAppInterface::GrafixKeyLockLogout();
    return;
  }
  SoundProc(pEvent, 0);
  if (pEvent->eventType == tkeySweep) {
    SweepKeyProcedure(pEvent);
  } else if (pEvent->eventType == tkeyClick) {
    const bool zoom = PicselAgent->GetZoomMode();
    const bool running = KitRunning();
    const bool shown = mIsControllerDisplay && mEbookIndicator != nullptr;
    switch (mScreenCaptureMode ? pEvent->eventButtons + 1000 : pEvent->eventButtons) {
      // Capture mode: pages turn without arrows, the centre key saves, down leaves the mode.
      case EKEYLEFT + 1000:
        if (running) Kit(mCurrentPageType == FIRSTPAGE ? PicselKeyLastPage : PicselKeyPreviousPage);
        break;
      case EKEYRIGHT + 1000:
        if (running) Kit(mCurrentPageType == LASTPAGE ? PicselKeyFirstPage : PicselKeyNextPage);
        break;
      case EKEYCENTER + 1000:
        if (running) SaveScreenCapture();
        break;
      case EKEYDOWN + 1000: LeaveScreenCapture(); break;
      case EKEYCPSIDEUP + 1000:
      case EKEYCPSIDEDOWN + 1000:
        WakeLcd();
        if (!running) break;
        if (ZoomStep(pEvent->eventButtons == EKEYCPSIDEUP) && shown) {
          mEbookIndicator->Indicator_MoveZoomBar(ZOOMCURRENTVALUE, mZoomLevel);
          UpdateIfActive();
        }
        break;
      case EKEYLEFT:
        if (!running) break;
        if (!zoom) {
          KitWithArrow(ELeftClickKeyEvent, mCurrentPageType == FIRSTPAGE ? PicselKeyLastPage : PicselKeyPreviousPage);
        } else if (ZoomStep(true)) {
          if (shown) {
            mEbookIndicator->ShowIndicator_KeyEvent(ELeftClickKeyEvent);
            UpdateIfActive();
            NU_Sleep(kArrowTicks);
            mEbookIndicator->HideIndicator_KeyEvent(ELeftClickKeyEvent);
            UpdateIfActive();
          } else if (mEbookIndicator != nullptr && mEbookIndicator->GetZoomLevelIndicator() != nullptr) {
            mEbookIndicator->GetZoomLevelIndicator()->HideControl();
          }
        }
        break;
      case EKEYRIGHT:
        if (!running) break;
        if (!zoom) {
          KitWithArrow(ERightClickKeyEvent, mCurrentPageType == LASTPAGE ? PicselKeyFirstPage : PicselKeyNextPage);
        } else if (ZoomStep(false)) {
          if (shown) {
            mEbookIndicator->ShowIndicator_KeyEvent(ERightClickKeyEvent);
            UpdateIfActive();
            NU_Sleep(kArrowTicks);
            mEbookIndicator->HideIndicator_KeyEvent(ERightClickKeyEvent);
            UpdateIfActive();
          } else if (mEbookIndicator != nullptr && mEbookIndicator->GetZoomLevelIndicator() != nullptr) {
            mEbookIndicator->GetZoomLevelIndicator()->HideControl();
          }
        }
        break;
      case EKEYCENTER:
        if (!running) break;
        if (zoom) {
          LeaveZoomMode();
        } else {
          EnterZoomMode(true);
        }
        break;
      case EKEYCPSIDEUP:
      case EKEYCPSIDEDOWN:
        WakeLcd();
        if (!running) break;
        if (!zoom) {
          // The first side key only enters zoom mode; the next one zooms.
          EnterZoomMode(false);
        } else if (ZoomStep(pEvent->eventButtons == EKEYCPSIDEUP)) {
          if (shown) {
            UpdateIfActive();
          } else if (mEbookIndicator != nullptr && mEbookIndicator->GetZoomLevelIndicator() != nullptr) {
            mEbookIndicator->GetZoomLevelIndicator()->HideControl();
          }
        }
        break;
      case EKEYUP:
        if (!running && mFileOpenTarget != TargetToDirectPlay) {
          DBG_LINE(KGRAFIX, "[Documents] Option Menu NOT Active");
          SoundOnErrorKey();
          break;
        }
        if (zoom && shown) {
          StopTimer();
          if (mEbookIndicator->GetZoomLevelIndicator() != nullptr) mEbookIndicator->GetZoomLevelIndicator()->StopTimer();
        }
        PopOptionWnd();
        break;
      case EKEYDOWN: Exit(); break;
      default: break;
    }
  }
  CAppInterface::GrafixKeyLockLogout();
}

void CEbookWnd::SweepKeyProcedure(rsEvent* pEvent) {
  if (pEvent->eventUser[0] == ESWEEPIGNORE) return;
  const bool zoom = PicselAgent != nullptr && PicselAgent->GetZoomMode();
  const INT16 direction = pEvent->eventUser[1];
  const bool horizontal = pEvent->eventButtons == ESWEEPONUP || pEvent->eventButtons == ESWEEPONDOWN;
  const bool vertical = pEvent->eventButtons == ESWEEPONLEFT || pEvent->eventButtons == ESWEEPONRIGHT;
  if (!zoom && !mScreenCaptureMode) {
    if (!horizontal) return;
    if (direction == ESWEEPRIGHT2LEFT) {
      // The settings are the phone's own documents' settings: not for a modem-side document.
      if (mFileOpenTarget != TargetToDirectPlay || mEbookSettings == nullptr) {
        SoundOnErrorKey();
        return;
      }
      mEbookState = EEbookSettingsActivated;
      mEbookSettings->OpenEbookSettingsWnd();
      mOpenedSettingWnd = TRUE;
    } else if (direction == ESWEEPLEFT2RIGHT) {
      // The library lists the phone's own documents: not over a modem-side document.
      if (mFileOpenTarget != TargetToDirectPlay) {
        SoundOnErrorKey();
        return;
      }
      OpenLibrary();
    }
    return;
  }
  UINT8 arrow = 0;
  PicselKeyCode key{};
  if (horizontal && direction == ESWEEPRIGHT2LEFT) {
    arrow = ELeftSweepKeyEvent, key = PicselKeyPanLeft;
  } else if (horizontal && direction == ESWEEPLEFT2RIGHT) {
    arrow = ERightSweepKeyEvent, key = PicselKeyPanRight;
  } else if (vertical && direction == ESWEEPDOWN2UP) {
    arrow = EUpSweepKeyEvent, key = PicselKeyPanUp;
  } else if (vertical && direction == ESWEEPUP2DOWN) {
    arrow = EDownSweepKeyEvent, key = PicselKeyPanDown;
  } else {
    return;
  }
  const bool shown = mIsControllerDisplay && mEbookIndicator != nullptr;
  if (shown) {
    ResetTimer(kIndicatorTicks, 0, NU_DISABLE_TIMER);
    mEbookIndicator->ShowIndicator_ZoomMode(INDICATOR_ARROW);
    mEbookIndicator->ShowIndicator_KeyEvent(arrow);
    UpdateIfActive();
    StartTimer();
  }
  Kit(key);
  if (shown) {
    NU_Sleep(kArrowTicks);
    mEbookIndicator->HideIndicator_KeyEvent(arrow);
    UpdateIfActive();
  }
}

// The arrows of zoom and capture mode go after a while without a pan; the expiry is carried
// out in the application task, ahead of keys already queued.
void CEbookWnd::TimerExpirationRoutineA(UNSIGNED) {
  DBG_LINE(KGRAFIX, "[File Viewer] Indicator Time Out -------- ");
  ResetTimer(kIndicatorTicks, 0, NU_DISABLE_TIMER);
  SetCommand(ECMD_MAIN_EBOOK_UIEVENT, ECMD_TIMER_EXPIRATION, nullptr, 0, CMODE_PRIORITY_URGENT | CMODE_SUSPEND);
}

void CEbookWnd::TimerExpirationRoutineB() {
  if (!mIsControllerDisplay || mEbookIndicator == nullptr || PicselAgent == nullptr) return;
  if (mScreenCaptureMode) {
    mEbookIndicator->HideIndicator_ScreenCaptureMode(INDICATOR_ARROW);
  } else if (PicselAgent->GetZoomMode()) {
    mEbookIndicator->HideIndicator_ZoomMode(INDICATOR_ARROW);
  } else {
    return;
  }
  if (!mIsDisplayDlg) UpdateIfActive();
}

void CEbookWnd::SoundOnSweepLeftToRight() {
  const bool normal = !mScreenCaptureMode && (PicselAgent == nullptr || !PicselAgent->GetZoomMode());
  if (normal) {
    SoundOnSlideLibraryWnd();
  } else {
    MSoundProc::SoundOnSweepLeftToRight();
  }
}

void CEbookWnd::SoundOnSweepRightToLeft() {
  const bool normal = !mScreenCaptureMode && (PicselAgent == nullptr || !PicselAgent->GetZoomMode());
  if (normal) {
    SoundOnSlideSettingWnd();
  } else {
    MSoundProc::SoundOnSweepRightToLeft();
  }
}

// In zoom mode the left and right keys zoom: the zoom sound is theirs.
void CEbookWnd::SoundOnKeyLeft() {
  if (mScreenCaptureMode || PicselAgent == nullptr || !PicselAgent->GetZoomMode()) MSoundProc::SoundOnKeyLeft();
}

void CEbookWnd::SoundOnKeyRight() {
  if (mScreenCaptureMode || PicselAgent == nullptr || !PicselAgent->GetZoomMode()) MSoundProc::SoundOnKeyRight();
}

void CEbookWnd::DocumentInformationPopup(INT32 aCause) {
  ENUM_LDocuments id{};
  bool closes = false;
  if (!EbookErrorDialog(aCause, &id, &closes)) return;
  if (closes) mIsDocumentErrorPopup = TRUE;
  UNICHAR* text = UTF8toUCS2_String(get_text(id, TheSetting.GetData(DATA_LANGUAGE)));
  if (gDialogManager != nullptr) gDialogManager->RegisterAppDlg(this, EDlgConfirmation, ECmdNone, text, kDialogMs, 0);
  delete[] text;
  mIsDisplayDlg = TRUE;
  // The next start shows the welcome text rather than the failing document.
  if (closes && mEbookSettings != nullptr) mEbookSettings->SetLastOpenedFile(u"", 0);
}

void CEbookWnd::HandleSettingEvent(UINT8 aType) {
  DBG_LINE(KGRAFIX, "[File Viewer] CEbookWnd::HandleSettingEvent -------- aType = %d", aType);
  const bool ready = mEbookSettings != nullptr && KitRunning();
  switch (aType) {
    case SETTING_PANNING:
    case SETTING_REFLOW:
    case SETTING_MAPON:
      if (!ready) {
        DBG_LINE(KGRAFIX, "[File viewer] NOT mEbookSettings OR NOT Launched PICSEL");
      } else if (aType == SETTING_PANNING) {
        PicselAgent->SetPicselPanning();
      } else if (aType == SETTING_REFLOW) {
        DBG_LINE(KGRAFIX, "[File viewer] SETTING_REFLOW Operate !!!!!");
        PicselAgent->SetPicselReflow();
      } else {
        DBG_LINE(KGRAFIX, "[File viewer] SETTING_MAPON Operate !!!!!");
        PicselAgent->SetPicselMapOn();
      }
      break;
    case SET_PICSEL_RESUME:
      // The viewer takes the keys again; a changed controller setting takes effect now.
      if (mOpenedSettingWnd && mEbookSettings != nullptr && mEbookSettings->IsOpen() && mEbookSettings->IsHidden()) {
        mOpenedSettingWnd = FALSE;
        if (mEbookState == EEbookSettingsActivated) mEbookState = EEbookPicselLaunched;
        if (mWindow != nullptr) {
          WIND_Order_Windows(mWindow);
          TK_Set_Focus(mWindow);
        }
      }
      if (!KitRunning()) break;
      PicselScreen_redraw(picselContext);
      if (mEbookSettings != nullptr) {
        DBG_LINE(KGRAFIX, "[File viewer] SETTING_CONTROLLER Operate !!!!!");
        const bool off = mEbookSettings->GetController() != 0;
        if (off) {
          DBG_LINE(KGRAFIX, "[File Viewer] Controller is OFF ");
        } else {
          DBG_LINE(KGRAFIX, "[File Viewer] Controller is ON ");
        }
        HandleIndicatorEvent(off ? EBOOKINDICATOR_OFF : EBOOKINDICATOR_ON, 0, 0);
      }
      break;
    default: break;
  }
}

void CEbookWnd::HandleIndicatorEvent(UINT8 aType, UINT32 aFirst, UINT32 aSecond) {
  IndicatorEventCommandProc(aType, aFirst, aSecond);
}

void CEbookWnd::IndicatorEventCommandProc(UINT8 aType, UINT32 aFirst, UINT32 aSecond) {
  const bool zoom = PicselAgent != nullptr && PicselAgent->GetZoomMode();
  switch (aType) {
    case EBOOKINDICATOR_ON:
      mIsControllerDisplay = true;
      if (KitRunning() && mEbookIndicator != nullptr) {
        mEbookIndicator->ShowIndicator_NormalMode(INDICATOR_ALL);
        UpdateIfActive();
      }
      break;
    case EBOOKINDICATOR_OFF:
      mIsControllerDisplay = false;
      if (mEbookIndicator != nullptr) mEbookIndicator->HideIndicator_NormalMode(INDICATOR_ALL);
      UpdateIfActive();
      break;
    case EBOOKINDICATOR_START:
      mIsControllerDisplay = true;
      if (mEbookIndicator != nullptr) {
        if (aFirst == 0) {
          mIsDisplayFileName = FALSE;
          mEbookIndicator->ShowIndicator_NormalMode(INDICATOR_EXCEPT_NAME_AND_PAGE);
        } else if (aFirst == 1) {
          mEbookIndicator->ShowIndicator_NormalMode(INDICATOR_RENAMEFILE);
          mIsDisplayFileName = TRUE;
        }
      }
      if (mWindow != nullptr && IsActiveWnd()) {
        const rect whole{0, 0, kScreenWidth, kScreenHeight};
        ShowWindow(&whole, TRUE);
      }
      break;
    case EBOOKINDICATOR_SHUTDOWN:
      if (mEbookIndicator != nullptr) mEbookIndicator->ShutdownIndicator();
      UpdateIfActive();
      break;
    case EBOOKINDICATOR_PAGENUMUPDATE:
      mPage = aFirst;
      mPages = aSecond;
      if (mEbookIndicator == nullptr) break;
      mEbookIndicator->UpdatePageNumber(aFirst, aSecond);
      if (!zoom && mIsControllerDisplay && !mScreenCaptureMode && mWindow != nullptr && IsActiveWnd()) {
        mEbookIndicator->ShowPageNumber();
        UpdateIfActive();
      }
      break;
    case EBOOKINDICATOR_PARSERFILENAME:
      if (mEbookIndicator != nullptr) mEbookIndicator->Parser_FileName(reinterpret_cast<const UNICHAR*>(mFilePath.c_str()));
      break;
    case EBOOKINDICATOR_HIDE_NAME_AND_PAGE:
      if (!zoom && mEbookIndicator != nullptr) mEbookIndicator->HideIndicator_NormalMode(INDICATOR_NAME_AND_PAGE);
      break;
    default: DBG_LINE(KGRAFIX, "[File Viewer] IndicatorEventCommandProc - Error !!! Unknown Type"); break;
  }
}

void CEbookWnd::ShowWelcome(BOOL aShow) {
  mShowWelcome = aShow;
  if (mWindow != nullptr) PaintWindow();
}

// The welcome text, centred in white below the indicator bar, while no document is shown.
INT32 CEbookWnd::GrafixClientRenderProc(TK_WINDOW aWnd) {
  WIND_Default_Client_Render_Proc(aWnd);
  if (!mShowWelcome) return 0;
  UNICHAR* text = UTF8toUCS2_String(get_text(LDOC_WELCOME_STRING, TheSetting.GetData(DATA_LANGUAGE)));
  SetFont(grafixConfig.systemFont);
  PenColor(0xFFFF);
  BackColor(0);
  const TextSetUp centred{cProportional, alignCenter, alignMiddle};
  RS_Text_Setup(&centred);
  // One line at a time: the toolkit draws no line breaks.
  INT32 lines = 1;
  for (const UNICHAR* p = text; *p != 0; ++p) lines += *p == u'\n';
  INT32 y = 50 + 95 - lines * 10;
  const UNICHAR* start = text;
  for (const UNICHAR* p = text;; ++p) {
    if (*p == u'\n' || *p == 0) {
      MoveTo(160, y);
      RS_Text_Draw(const_cast<UNICHAR*>(start), TXT16, 0, static_cast<INT32>(p - start));
      y += 20;
      if (*p == 0) break;
      start = p + 1;
    }
  }
  delete[] text;
  return 0;
}
