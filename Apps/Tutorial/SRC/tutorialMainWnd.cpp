// The tutorial application; see tutorialMainWnd.h.

#include "Apps/Tutorial/inc/tutorialMainWnd.h"

#include <cstring>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "base/key_events.h"
#include "UIFramework/inc/task.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "Apps/Settings/inc/settings_wnd.h"
#include "Apps/Tutorial/inc/Tutorial_BackTouch.h"
#include "Apps/Tutorial/inc/Tutorial_IconsAndComplete.h"
#include "Apps/Tutorial/inc/Tutorial_JumpMenu.h"
#include "Apps/Tutorial/inc/Tutorial_Option.h"
#include "Apps/Tutorial/inc/Tutorial_Scroll.h"
#include "Apps/Tutorial/inc/Tutorial_Sweep.h"
#include "Apps/Tutorial/inc/Tutorial_Switchkey.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "base/base/key.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "drivers/video/tvout.h"

using namespace tutorial_ui;

CTutorialMainWnd* tutorial = nullptr;
NU_QUEUE gTutorialQueue;
UINT8 ret_MainMenu = 0;

namespace {

constexpr const char* kSource = "Apps\\Tutorial\\SRC\\tutorialMainWnd";
constexpr UNSIGNED kTaskStack = 0x4000;
constexpr OPTION kTaskPriority = 150;
constexpr UNSIGNED kTaskTimeSlice = 10;
constexpr UNSIGNED kAfterDeleteTicks = 50;
// The running bit is read without waiting; a kernel that keeps refusing the read for this
// many ticks is not going to answer, and the start is given up with a line.
constexpr int kRunningBitTries = 100;
constexpr UINT8 kScreenGivenUp = 16;
constexpr UINT8 kScreenBack = 17;
constexpr UINT8 kCableOut = 16;
constexpr UINT8 kCableIn = 17;

// The modem side's reports the tutorial hears, in the order they are made and cancelled.
const struct {
  UNSIGNED main;
  UINT8 sub;
} kSubscriptions[] = {
    {IPC_CMD_UI_EVENT, 0},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_AP_APP_EXIT},
    {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT},
};

// The application whose request started the run; when it is still there at the end, it
// comes back in front (the settings page starts the tutorial and expects to be current after).
AppId gStartedFrom = EAppNone;

bool ApActive() {
  UINT32 active = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
  return active == 1;
}

void SetTutorialState(UI_STATE state) {
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = state;
}

// A text of the welcome page, refilled with the text of the language shown now.
void Reload(UNICHAR*& text, ENUM_LCommon id, int line) {
  delete[] text;
  text = LoadText(id, kSource, line);
}

template <typename Step>
void DeleteStep(Step*& step) {
  delete step;
  step = nullptr;
}

}  // namespace

// ---- Starting and ending ----

void CTutorialMainWnd::AppInit_Tutorial(UINT8 bActivate) {
  if (bActivate == 0) {
    // A step's timer routine or key handler may be running on the window at this moment:
    // the end waits for the UI lock, which they hold.
    MGrafixProc::ObtainUILock();
    if (tutorial != nullptr) tutorial->delete_TutorialWnd();
    MGrafixProc::ReleaseUILock();
    return;
  }
  for (int tries = 0; tries < kRunningBitTries; ++tries) {
    UNSIGNED got = 0;
    const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_TUTORIAL_RUNNING, NU_OR,
                                             &got, NU_NO_SUSPEND);
    if (status == NU_SUCCESS) {
      DBG_LINE(KGRAFIX, "[Tutorial] Previous instance was not deleted yet.");
      return;
    }
    if (status == NU_NOT_PRESENT) {
      if (gDialogManager != nullptr) {
        gDialogManager->DeletedSysDialogID();
        gDialogManager->DeleteAllAppDialog();
      }
      if (theTaskFactory == nullptr) {
        DBG_LINE(KERROR, "[Tutorial] no task factory: the tutorial cannot start");
        return;
      }
      gStartedFrom = CurrentAppId();
      const INT32 id = theTaskFactory->CreateTask("Tutorial", TaskEntry, kTaskStack, kTaskPriority,
                                                  kTaskTimeSlice, NU_PREEMPT, NU_START);
      if (id < 0) {
        DBG_LINE(KERROR, "[Tutorial] task creation failed (%d)", id);
        return;
      }
      DBG_LINE(KGRAFIX, "[Tutorial] Activate Tutorial");
      return;
    }
    NU_Sleep(1);
  }
  DBG_LINE(KERROR, "[Tutorial] running bit unreadable: the tutorial does not start");
}

VOID CTutorialMainWnd::TaskEntry(UNSIGNED argc, VOID*) {
  NU_Set_Events(&evGrafixDefaultEvent, EV_TUTORIAL_RUNNING, NU_OR);
  SetTutorialState(UI_TUTORIAL_START);
  tutorial = new CTutorialMainWnd();
  tutorial->ApplicationEntry(nullptr);
  MGrafixProc::ObtainUILock();
  delete tutorial;
  tutorial = nullptr;
  // A run the settings page started gives the screen back to it.
  const AppId from = gStartedFrom;
  gStartedFrom = EAppNone;
  if (from == EAppSetting) CSettingsWnd::BackInFront();
  MGrafixProc::ReleaseUILock();
  theTaskFactory->DeleteTask(static_cast<INT32>(argc));
  NU_Sleep(kAfterDeleteTicks);
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_TUTORIAL_RUNNING, NU_AND);
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_TUTORIAL_WINDOW_UP, NU_AND);
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_TUTORIAL_CLOSING, NU_AND);
}

CTutorialMainWnd::CTutorialMainWnd() : CControlGrafixWnd(FALSE) {
  TutoialSCENNum = ESCEN_Main;
}

CTutorialMainWnd::~CTutorialMainWnd() {
  if (ret_MainMenu == 1) {
    CQueue* menu = CAppInterface::GetAppMsgQueue(EMainMenu);
    if (menu == nullptr && gMainMenuWnd != nullptr) menu = gMainMenuWnd->GetAppQueue();
    const UINT8 zero = 0;
    if (menu != nullptr) {
      SetCommand(menu, ECMD_MAIN_MAINMENU_UIEVNET, ECMD_APPTO_MAINMENU, &zero, 1, CMODE_SUSPEND);
    }
    ret_MainMenu = 0;
  }
  // Nothing is left when the run ended through delete_TutorialWnd; a window torn down
  // without it still lets go of its steps and texts.
  DeleteSteps();
  delete[] mTitleText;
  delete[] mWelcomeText;
  delete[] mYesText;
  delete[] mNoText;
  delete[] mOkText;
  for (UNICHAR*& text : mpBaseText1) {
    delete[] text;
    text = nullptr;
  }
  delete mSEAgent;
  mSEAgent = nullptr;
  TutoialSCENNum = ESCEN_NONE;
  mTutorialMainState = ETutorialNone;
  SetTutorialState(UI_TUTORIAL_END);
}

int CTutorialMainWnd::ApplicationEntry(void*) {
  CreateCommandProc(&gTutorialQueue, "TutorialQueue");
  NU_Set_Events(&evGrafixDefaultEvent, EV_TUTORIAL_LAUNCHING, NU_OR);
  if (mWindow == nullptr) {
    MGrafixProc::ObtainUILock();
    OpenTutorial();
    MGrafixProc::ReleaseUILock();
  }
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_TUTORIAL_LAUNCHING, NU_AND);
  NU_Set_Events(&evGrafixDefaultEvent, EV_TUTORIAL_WINDOW_UP, NU_OR);
  while (ReceiveCommandProc()) {
  }
  return 0;
}

void CTutorialMainWnd::OpenTutorial() {
  TK_Init_Control_Setup();
  TK_Init_Window_Setup();
  OpenMainPage();
  DisplayTitle();
  // The modem side's reports are taken only once the welcome page is on the screen.
  mSEAgent = new MSEAgent();
  mSEAgent->ActivateSea(EAppTutorial, this);
  for (const auto& s : kSubscriptions) mSEAgent->Subscribe(s.main, s.sub);
}

void CTutorialMainWnd::OpenMainPage() {
  CreateWindow(nullptr, APPLICATION, u"Tutorial", 0, 0, 320, 240, 0, 0);
  theWndSetUp.cBack = 0;
  theWndSetUp.cBackChangeFlag = 1;
  theWndSetUp.wTitle = u"Tutorial";
  WindowSetup();
  WIND_Order_Windows(mWindow);
  TK_Set_Focus(mWindow);
  SaveScrPort();
  WIND_Paint_Standard_Window(mWindow);
  RestoreScrPort();
}

void CTutorialMainWnd::DisplayTitle() {
  CreateTutorialTitle();
  TutorialTaskisOn = TRUE;
}

// ---- The welcome page ----

void CTutorialMainWnd::CreateTutorialTitle() {
  SaveScrPort();
  WIND_Order_Windows(mWindow);
  TK_Set_Focus(mWindow);
  Reload(mTitleText, LTUTORIAL_WELCOME_TITLE, __LINE__);
  Reload(mWelcomeText, LTUTORIAL_WELCOME_MAINTEXT, __LINE__);
  Reload(mYesText, LCMDBAR_YES, __LINE__);
  Reload(mNoText, LCMDBAR_NO, __LINE__);
  Reload(mOkText, LTUTORIAL_SK_OK, __LINE__);
  for (UINT32* id : {&mTitleBGCtrlID, &mWelcomeLeftArrowCtrlID, &mWelcomeRightArrowCtrlID,
                     &mWelcomeYesCtrlID, &mWelcomeNoCtrlID, &mTitleTextCtrlID, &mWelcomeTextCtrlID}) {
    if (*id == 0) *id = GetCTLID(TRUE);
  }
  // One slot per control: the shared builders fill the pointer and keep the id.
  auto picture = [this](CTRL*& ctrl, UINT32& id, const char* name, INT32 x, INT32 y, INT32 w,
                        INT32 h, IMAGE_INDEX pic) {
    if (ctrl == nullptr) {
      const ControlSet one{&ctrl, &id, nullptr, 1, 0};
      PictureSlot(this, one, 0, name, x, y, w, h, pic);
      return;
    }
    image* record = nullptr;
    palData* palette = nullptr;
    if (GetBmpImage(pic, &record, &palette)) {
      TK_Prep_Control(mWindow, nullptr, 0, record, palette, static_cast<INT32>(id));
    }
  };
  auto text = [this](CTRL*& ctrl, UINT32& id, INT16 kind, const UNICHAR* t, INT32 x, INT32 y,
                     INT32 w, INT32 h, fontRcd* font) {
    if (ctrl != nullptr) {
      TK_Prep_Control(mWindow, t, kTextLength, nullptr, nullptr, static_cast<INT32>(id));
      ctrl->data = const_cast<UNICHAR*>(t);
      return;
    }
    const ControlSet one{&ctrl, &id, nullptr, 1, 0};
    TextSlot(this, one, 0, kind, t, x, y, w, h, font, true, true);
  };
  picture(mpTitleBGCtrl, mTitleBGCtrlID, "Tutorial Welcome background image", 0, 0, 320, 240,
          BMP_IMG_TUTORIAL_BG_320X240);
  picture(mpWelcomeLeftArrowCtrl, mWelcomeLeftArrowCtrlID, "Welcome Left Arrow image", 17, 218,
          19, 16, BMP_IMG_TUTORIAL_SOFTKEY_LEFT_1);
  picture(mpWelcomeRightArrowCtrl, mWelcomeRightArrowCtrlID, "Welcome Right Arrow image", 269,
          218, 19, 16, BMP_IMG_TUTORIAL_SOFTKEY_RIGHT_1);
  text(mpWelcomeYesCtrl, mWelcomeYesCtrlID, LTEXT, mYesText, 38, 215, 90, 20, SS_20d);
  text(mpWelcomeNoCtrl, mWelcomeNoCtrlID, RTEXT, mNoText, 180, 215, 90, 20, SS_20d);
  text(mpTitleTextCtrl, mTitleTextCtrlID, CTEXT, mTitleText, 0, 19, 320, 40, SS_24d);
  text(mpWelcomeTextCtrl, mWelcomeTextCtrlID, CTEXT, mWelcomeText, 0, 65, 320, 150, SS_20d);
  WIND_Paint_Standard_Window(mWindow);
  CTRL_Paint_Controls(mWindow);
  ShowWindow(nullptr, TRUE);
  RestoreScrPort();
}

// ---- Events ----

INT32 CTutorialMainWnd::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  // Only the dispatcher's events sound: a step that hands its key back with a command has had
  // it sounded already.
  if (pEvent != nullptr && aCommand == 0) SoundProc(pEvent, aCommand);
  if (!TutorialTaskisOn) return 0;
  if (aCommand == ESCEN_EXIT) {
    delete_TutorialWnd();
    return 0;
  }
  if (aCommand == ESCEN_NEXT && TutoialSCENNum >= ESCEN_Option &&
      TutoialSCENNum <= ESCEN_IconsAndComplete) {
    StartScene(TutoialSCENNum);
    return 0;
  }
  switch (TutoialSCENNum) {
    case ESCEN_Option:
      if (mTutorial_Option) mTutorial_Option->Handle_tutorial_Option(aWnd, pEvent, aCommand);
      return 0;
    case ESCEN_Jump_Menu:
      if (mTutorial_JumpMenu) mTutorial_JumpMenu->Handle_tutorial_JumpMenu(aWnd, pEvent, aCommand);
      return 0;
    case ESCEN_Back_touch:
      if (mTutorial_BackTouch) mTutorial_BackTouch->Handle_tutorial_BackTouch(aWnd, pEvent, aCommand);
      return 0;
    case ESCEN_Sweep_Content:
      if (mTutorial_SweepContent) mTutorial_SweepContent->Handle_tutorial_SweepContent(aWnd, pEvent, aCommand);
      return 0;
    case ESCEN_Sweep_Setting:
      if (mTutorial_SweepSetting) mTutorial_SweepSetting->Handle_tutorial_SweepSetting(aWnd, pEvent, aCommand);
      return 0;
    case ESCEN_Sweep_ScrollIndex:
      if (mTutorial_SweepScrollIndex) {
        mTutorial_SweepScrollIndex->Handle_tutorial_SweepScrollIndex(aWnd, pEvent, aCommand);
      }
      return 0;
    case ESCEN_Sweep_ScrollItem:
      if (mTutorial_SweepScrollItem) {
        mTutorial_SweepScrollItem->Handle_tutorial_SweepScrollItem(aWnd, pEvent, aCommand);
      }
      return 0;
    case ESCEN_Sweep_ScrollList:
      if (mTutorial_SweepScrollList) {
        mTutorial_SweepScrollList->Handle_tutorial_SweepScrollList(aWnd, pEvent, aCommand);
      }
      return 0;
    case ESCEN_SwitchKey:
      if (mTutorial_Switchkey) mTutorial_Switchkey->Handle_tutorial_Switchkey(aWnd, pEvent, aCommand);
      return 0;
    case ESCEN_IconsAndComplete:
      if (mTutorial_IconsAndComplete) {
        mTutorial_IconsAndComplete->Handle_tutorial_IconsAndComplete(aWnd, pEvent, aCommand);
      }
      return 0;
    default: break;
  }
  if (mTutorialMainState == ETutorialExitPage) return Handle_tutorial_Completed(aWnd, pEvent, aCommand);
  if (pEvent == nullptr || pEvent->eventType != tkeyClick) return 0;
  if (pEvent->eventButtons == EKEYLEFT) {
    TutoialSCENNum = ESCEN_Option;
    if (mTutorial_Option == nullptr) mTutorial_Option = new CTutorial_Option(this);
    mTutorial_Option->CreateTutorial_Option();
  } else if (pEvent->eventButtons == EKEYRIGHT) {
    mTutorialMainState = ETutorialExitPage;
    PaintCompletedPage();
  }
  return 0;
}

// The step of scene N starts; the step of scene N - 1, whose hand-over called here, goes.
void CTutorialMainWnd::StartScene(UINT8 aScene) {
  switch (aScene) {
    case ESCEN_Option:
      if (!mTutorial_Option) mTutorial_Option = new CTutorial_Option(this);
      mTutorial_Option->CreateTutorial_Option();
      break;
    case ESCEN_Jump_Menu:
      DeleteStep(mTutorial_Option);
      if (!mTutorial_JumpMenu) mTutorial_JumpMenu = new CTutorial_JumpMenu(this);
      mTutorial_JumpMenu->CreateTutorial_JumpMenu();
      break;
    case ESCEN_Back_touch:
      DeleteStep(mTutorial_JumpMenu);
      if (!mTutorial_BackTouch) mTutorial_BackTouch = new CTutorial_BackTouch(this);
      mTutorial_BackTouch->CreateTutorial_BackTouch();
      break;
    case ESCEN_Sweep_Content:
      DeleteStep(mTutorial_BackTouch);
      if (!mTutorial_SweepContent) mTutorial_SweepContent = new CTutorial_SweepContent(this);
      mTutorial_SweepContent->CreateTutorial_SweepContent();
      break;
    case ESCEN_Sweep_Setting:
      DeleteStep(mTutorial_SweepContent);
      if (!mTutorial_SweepSetting) mTutorial_SweepSetting = new CTutorial_SweepSetting(this);
      mTutorial_SweepSetting->CreateTutorial_SweepSetting();
      break;
    case ESCEN_Sweep_ScrollIndex:
      DeleteStep(mTutorial_SweepSetting);
      if (!mTutorial_SweepScrollIndex) mTutorial_SweepScrollIndex = new CTutorial_SweepScrollIndex(this);
      mTutorial_SweepScrollIndex->CreateTutorial_SweepScrollIndex();
      break;
    case ESCEN_Sweep_ScrollItem:
      DeleteStep(mTutorial_SweepScrollIndex);
      if (!mTutorial_SweepScrollItem) mTutorial_SweepScrollItem = new CTutorial_SweepScrollItem(this);
      mTutorial_SweepScrollItem->CreateTutorial_SweepScrollItem();
      break;
    case ESCEN_Sweep_ScrollList:
      DeleteStep(mTutorial_SweepScrollItem);
      if (!mTutorial_SweepScrollList) mTutorial_SweepScrollList = new CTutorial_SweepScrollList(this);
      mTutorial_SweepScrollList->CreateTutorial_SweepScrollList();
      break;
    case ESCEN_SwitchKey:
      DeleteStep(mTutorial_SweepScrollList);
      if (!mTutorial_Switchkey) mTutorial_Switchkey = new CTutorial_Switchkey(this);
      mTutorial_Switchkey->CreateTutorial_Switchkey();
      break;
    case ESCEN_IconsAndComplete:
      DeleteStep(mTutorial_Switchkey);
      if (!mTutorial_IconsAndComplete) mTutorial_IconsAndComplete = new CTutorial_IconsAndComplete(this);
      mTutorial_IconsAndComplete->CreateTutorial_IconsAndComplete();
      break;
    default: break;
  }
}

CControlGrafixWnd* CTutorialMainWnd::CurrentStep() const {
  switch (TutoialSCENNum) {
    case ESCEN_Option: return mTutorial_Option;
    case ESCEN_Jump_Menu: return mTutorial_JumpMenu;
    case ESCEN_Back_touch: return mTutorial_BackTouch;
    case ESCEN_Sweep_Content: return mTutorial_SweepContent;
    case ESCEN_Sweep_Setting: return mTutorial_SweepSetting;
    case ESCEN_Sweep_ScrollIndex: return mTutorial_SweepScrollIndex;
    case ESCEN_Sweep_ScrollItem: return mTutorial_SweepScrollItem;
    case ESCEN_Sweep_ScrollList: return mTutorial_SweepScrollList;
    case ESCEN_SwitchKey: return mTutorial_Switchkey;
    case ESCEN_IconsAndComplete: return mTutorial_IconsAndComplete;
    default: return nullptr;
  }
}

int CTutorialMainWnd::StepObjects() const {
  const void* steps[] = {mTutorial_Option, mTutorial_JumpMenu, mTutorial_BackTouch,
                         mTutorial_SweepContent, mTutorial_SweepSetting, mTutorial_SweepScrollIndex,
                         mTutorial_SweepScrollItem, mTutorial_SweepScrollList, mTutorial_Switchkey,
                         mTutorial_IconsAndComplete};
  int n = 0;
  for (const void* s : steps) n += s != nullptr;
  return n;
}

// ---- The completed page ----

void CTutorialMainWnd::PaintCompletedPage() {
  SaveScrPort();
  TK_Set_Focus(mWindow);
  Draw_tutorial_Completed(TRUE, mpBaseCtrl1, mBaseCtrlID1, mpBaseText1, 16, 2);
  WIND_Paint_Standard_Window(mWindow);
  CTRL_Paint_Controls(mWindow);
  ShowWindow(nullptr, TRUE);
  RestoreScrPort();
}

void CTutorialMainWnd::Draw_tutorial_Completed(BOOL BgImageOn, CTRL** pBaseCtrl, UINT32* BaseCtrlID,
                                               UNICHAR** pBaseText, UINT8 CtrlCount, UINT8 TextCount) {
  CompletedPage(this, ControlSet{pBaseCtrl, BaseCtrlID, pBaseText, CtrlCount, TextCount}, BgImageOn, mOkText);
}

INT32 CTutorialMainWnd::Handle_tutorial_Completed(TK_WINDOW, rsEvent* pEvent, INT32) {
  if (pEvent == nullptr || pEvent->eventType != tkeyClick || pEvent->eventButtons != EKEYLEFT) return 0;
  TutoialSCENNum = ESCEN_NONE;
  delete_TutorialWnd();
  return 0;
}

// ---- Commands ----

void CTutorialMainWnd::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  MGrafixProc::ObtainUILock();
  _CommandProc(aMainCmd, aSubCmd, aData, aSize);
  MGrafixProc::ReleaseUILock();
}

void CTutorialMainWnd::TVoutOff() {
  if (ApActive()) {
    TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
  } else {
    if (gTVoutSet == 1) TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
    TVoutStopActiveCP(TVOUT_UI_BMP);
  }
}

void CTutorialMainWnd::TVoutOnWhenActive() {
  if (ApActive()) TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
}

void CTutorialMainWnd::_CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  const auto* data = static_cast<const UINT8*>(aData);
  // Reports shorter than the byte they are read at are the modem side's fault: dropped.
  if (aMainCmd == IPC_CMD_SETTING && aSubCmd == IPC_SUB_CMD_LOCK_KEY && data != nullptr &&
      aSize >= 2 && TheSuperPage.TVout == 1) {
    if (data[1] == kScreenGivenUp) TVoutOff();
    if (data[1] == kScreenBack) TVoutOnWhenActive();
  } else if (aMainCmd == IPC_CMD_SYS_CONTROL && aSubCmd == IPC_SUB_CMD_EXTERNAL_EVENT &&
             data != nullptr && aSize >= 1) {
    if (data[0] == kCableOut) TVoutOff();
    if (data[0] == kCableIn) TVoutOnWhenActive();
  }
  // The base hands timer events to their timers (an unknown id or a short payload is
  // dropped there) and passes the rest to the indicator bar.
  CControlGrafixWnd::CommandProc(aMainCmd, aSubCmd, aData, aSize);
}

// ---- Ending ----

void CTutorialMainWnd::DeleteSteps() {
  DeleteStep(mTutorial_Option);
  DeleteStep(mTutorial_BackTouch);
  DeleteStep(mTutorial_JumpMenu);
  DeleteStep(mTutorial_SweepContent);
  DeleteStep(mTutorial_SweepSetting);
  DeleteStep(mTutorial_SweepScrollIndex);
  DeleteStep(mTutorial_SweepScrollItem);
  DeleteStep(mTutorial_SweepScrollList);
  DeleteStep(mTutorial_Switchkey);
  DeleteStep(mTutorial_IconsAndComplete);
}

void CTutorialMainWnd::delete_TutorialWnd() {
  NU_Set_Events(&evGrafixDefaultEvent, EV_TUTORIAL_CLOSING, NU_OR);
  TutorialTaskisOn = FALSE;
  DeleteSteps();
  for (CTRL** ctrl : {&mpTitleBGCtrl, &mpTitleTextCtrl, &mpWelcomeTextCtrl, &mpWelcomeLeftArrowCtrl,
                      &mpWelcomeRightArrowCtrl, &mpWelcomeYesCtrl, &mpWelcomeNoCtrl}) {
    if (*ctrl != nullptr && mWindow != nullptr) CTRL_Delete_Control(*ctrl, mWindow);
    *ctrl = nullptr;
  }
  for (UNICHAR** text : {&mTitleText, &mWelcomeText, &mYesText, &mNoText, &mOkText}) {
    delete[] *text;
    *text = nullptr;
  }
  if (mWindow != nullptr) ClearSet(this, {mpBaseCtrl1, mBaseCtrlID1, mpBaseText1, 16, 2});
  DB_Unset_Tutorial();
  if (mSEAgent != nullptr) {
    for (const auto& s : kSubscriptions) mSEAgent->UnSubscribe(s.main, s.sub);
    mSEAgent->DeActivateSea();
    delete mSEAgent;
    mSEAgent = nullptr;
  }
  DeleteCommandProc();
}

void CTutorialMainWnd::DB_Unset_Tutorial() {
  if (gMainMenuWnd == nullptr || !gMainMenuWnd->Started_Tutorial) return;
  mGSettingDB = new GSettingDB();
  UINT8 first = 0;
  if (mGSettingDB->GetTutorialStart(&first) == 0 && first != 0) {
    ret_MainMenu = 1;
    mGSettingDB->SetTutorialStart(0);
  }
  delete mGSettingDB;
  mGSettingDB = nullptr;
}
