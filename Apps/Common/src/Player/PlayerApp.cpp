// The steps the music and video applications run alike: the task's start and end, the engine's
// and the timers' commands, the back commands, the settings page, the volume and the option
// list's common rows.

#include "Apps/Common/inc/PlayerApp.h"

#include <cstring>
#include <iterator>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/ILibrary.h"
#include "Apps/Common/inc/LibraryWnd.h"
#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/setting_page.h"
#include "Apps/Common/inc/text_table.h"
#include "base/SysUtil/textconv.h"
#include "base/Settings/setting_manager.h"
#include "base/base/state.h"
#include "base/ipc_categories.h"
#include "base/base/superpage.h"
#include "base/base/system_label.h"

namespace {
constexpr UINT16 kSysDlgSwitchScreens = 4;
constexpr UNSIGNED kRetryTicks = 100;
constexpr INT32 kErrorDlgMs = 3000;
// The messages every player application takes, before its own.
constexpr PMPSubscription kPlayerSubscriptions[] = {
    {IPC_CMD_UI_EVENT, 0},
    {IPC_CMD_SYS_CONTROL, 0},
    {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY},
    {IPC_CMD_SETTING, IPC_SUB_CMD_PROFILE},
};
}  // namespace

INT32 CPlayerApp::ApplicationEntry(AppCmd, void*) {
  SetUpApplication();
  return RunCommandLoop(mLogName);
}

void CPlayerApp::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  MGrafixProc::ObtainUILock();
  _CommandProc(aMainCmd, aSubCmd, aData, aSize);
  MGrafixProc::ReleaseUILock();
}

void CPlayerApp::MUIEventHandler(UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (mPMPState == PMP_STATE_EXIT) return;
  UINT32 word = 0;
  if (aData != nullptr && aSize > 0) std::memcpy(&word, aData, aSize < sizeof word ? aSize : sizeof word);
  switch (aSubCmd) {
    case ECMD_SET_DECODE_DONE:
      OnDecodeDone();
      return;
    case ECMD_SET_ERROR:
      OnError(static_cast<UINT8>(word & 0xFF));
      return;
    default:
      if (OnEngineReport(aSubCmd, word)) StackedCommandCheck();
      return;
  }
}

void CPlayerApp::CloseAfterBack() {
  mEndStatus = 1;
  mPMPState = PMP_STATE_EXIT;
  mAppLock = TRUE;
  CloseApplication();
}

void CPlayerApp::ShowDecodeFailed() {
  UNICHAR text[kDlgTextUnits];
  UTF8toUCS2(text, kDlgTextUnits, get_text(LDOC_DOCODE_FAIL, TheSetting.GetData(DATA_LANGUAGE)));
  mSetErrorDlgWnd = CAppInterface::RegisterAppDlg(this, EDlgWarning, ECmdNone, text, kErrorDlgMs, 0);
}

std::vector<PMPSubscription> CPlayerApp::Subscriptions(std::span<const PMPSubscription> aOwn) {
  std::vector<PMPSubscription> all(std::begin(kPlayerSubscriptions), std::end(kPlayerSubscriptions));
  all.insert(all.end(), aOwn.begin(), aOwn.end());
  return all;
}

void CPlayerApp::OpenPlayer(AppId aApp, NU_QUEUE* aQueue, const char* aQueueName,
                            std::span<const PMPSubscription> aOwn) {
  const std::vector<PMPSubscription> all = Subscriptions(aOwn);
  OpenApplication(aApp, aQueue, aQueueName, all.data(), all.size());
  MGrafixProc::ObtainUILock();
}

void CPlayerApp::SetUpDone() {
  NU_Set_Events(&evGrafixDefaultEvent, EV_LAUNCH_COMPLETE, NU_OR);
  MGrafixProc::ReleaseUILock();
}

void CPlayerApp::ReleasePlayerAgent(std::span<const PMPSubscription> aOwn) {
  const std::vector<PMPSubscription> all = Subscriptions(aOwn);
  ReleaseSEAgent(all.data(), all.size());
}

void CPlayerApp::HandleLibraryEvent(LibraryEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                                    UNICHAR* aAdditionalText, INT32 aMainCmd, INT32 aSubCmd) {
  if ((aEvent == ELibraryWndClosed || aEvent == ELibraryWndItemSelected) && mWindow != nullptr) {
    TK_Set_Focus(mWindow);
  }
  CPMPPlayer::HandleLibraryEvent(aEvent, aParentIndex, aChildIndex, aItemText, aAdditionalText, aMainCmd, aSubCmd);
}

bool CPlayerApp::PlayerTaskRuns(UNSIGNED aLaunchEvents, UNSIGNED* aGot) {
  for (;;) {
    *aGot = 0;
    const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, aLaunchEvents, NU_OR, aGot, NU_NO_SUSPEND);
    if (status == NU_SUCCESS) return true;
    if (status == NU_NOT_PRESENT) return false;
    NU_Sleep(kRetryTicks);
  }
}

void CPlayerApp::BeginPlayerTask(const char* aLabel, UNSIGNED aLaunchEvent, UI_STATE aState) {
  PushLabel(aLabel);
  NU_Set_Events(&evGrafixDefaultEvent, aLaunchEvent, NU_OR);
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = aState;
  CAppInterface::GrafixKeyLockLogout();
}

BOOL CPlayerApp::HandleTimerOrEngine(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (aMainCmd == ECMD_MAIN_TIMER_EVENT) {
    HandleTimerEvent(aSubCmd, aData);
    return TRUE;
  }
  if (aMainCmd == ECMD_MAIN_PMP_MUI) {
    MUIEventHandler(aSubCmd, aData, aSize);
    return TRUE;
  }
  return FALSE;
}

CPlayerApp::BackStep CPlayerApp::HandleBack(UNSIGNED aSubCmd) {
  if (aSubCmd != ECMD_SYS_BACK && mCommandStack.PlayMode() != AP_FILE_DEFAULT_AP_PLAY) {
    mDialogID = RequestSysDlg(kSysDlgSwitchScreens, nullptr);
    mCommandStack.ResetStack(FALSE);
    mCmdHandler->ProcessCommand(ECMD_PMP_STOP, nullptr);
    mEndStatus = 1;
    return BackStep::kStopped;
  }
  if (mAppLock) {
    mCommandStack.SetSub(ECMD_SYS_BACK);
    return BackStep::kStacked;
  }
  mEndStatus = 1;
  mAppLock = TRUE;
  return BackStep::kClose;
}

bool CPlayerApp::EngineHasClip() const {
  const PMP_STATE_MACHINE s = mPMPState;
  return s == PMP_STATE_START || s == PMP_STATE_PAUSE || s == PMP_STATE_RESUME || s == PMP_STATE_FF ||
         s == PMP_STATE_REW;
}

void CPlayerApp::OpenSettingPage(MSettingPageObserver* aSettings, AppId aApp) {
  if (mSettingPage == nullptr) {
    mSettingPage = new CSettingPage(this, aSettings, mMainTContainer);
    mSettingPage->CreateSettingWnd(aApp);
    mSettingPage->InitSettingPage(FALSE);
  } else {
    mSettingPage->UnHideWindow();
  }
}

void CPlayerApp::ApplyVolume(UINT8 aVolume, AUDIO_CONTENT aContent) {
  mVolume = aVolume;
  if (CAudioManager::pSelf != nullptr) CAudioManager::pSelf->SetVolume(mVolume, aContent);
  if (mControlPanel != nullptr) {
    mControlPanel->CreateVolumeControl(static_cast<INT16>(TheSuperPage.BtAVAudioPath ? 0 : mVolume));
  }
}

CPlayerApp::OptionClip CPlayerApp::CurrentOptionClip() {
  OptionClip clip{};
  clip.mode = mCommandStack.PlayMode();
  clip.libraryFile = clip.mode == AP_FILE_DEFAULT_AP_PLAY;
  clip.library = GetLibWnd();
  clip.locked = false;
  if (clip.library != nullptr && clip.library->GetFileInfo() != nullptr) {
    clip.locked = clip.mode == CP_FILE_IPC_TO_AP_PLAY ? mCPFileInfo.Locked != 0
                                                      : clip.library->GetFileInfo()->mLocked != 0;
  }
  return clip;
}

bool CPlayerApp::NoCurrentFile(ILibraryPMP* aLibrary) {
  const UNICHAR* current = aLibrary != nullptr ? aLibrary->GetCurrentFile() : nullptr;
  return current == nullptr || current[0] == 0;
}

void CPlayerApp::AddSendViaGroup(CListBox* aList) {
  AddGroup(aList, CommonDlgText(LOPT_SEND_VIA_S),
           {{CommonDlgText(LOPT_MMS), ECMD_PMP_SEND_VIA_MM_MSG},
            {CommonDlgText(LOPT_EMAIL), ECMD_PMP_SEND_VIA_EMAIL},
            {CommonDlgText(LOPT_BT), ECMD_PMP_SEND_VIA_BT}});
}
