// The life of a player application with a task of its own (music, video): launch, set-up,
// the command loop, the common commands of its queue, and the close.

#include <cstring>

#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/mse_agent.h"
#include "UIFramework/inc/task.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/DBGUTL/debug.h"
#include "base/base/key.h"
#include "base/base/panic.h"
#include "base/base/system_label.h"

namespace {
// Lets the old instance's end settle before the application reads as not started.
constexpr UNSIGNED kEndSettleTicks = 50;
}  // namespace

bool ApOwnsScreen() {
  UINT32 value = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &value, sizeof value);
  return value == 1;
}

void CPMPPlayer::StartPlayerTask(AppCmd aAppCommand, PMPHandlerMaker aMaker, const char* aTaskName,
                                 void (*aEntry)(UNSIGNED, void*)) {
  mAppCommand = aAppCommand;
  SetPMPFactory(aMaker, nullptr);
  CAppInterface::DeletedSysDig();
  CAppInterface::DeleteAllAppDialog();
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_APPLICATION_EXIT, NU_AND);
  theTaskFactory->CreateTask(aTaskName, aEntry, 0x4000, 150, 10, NU_PREEMPT, NU_START);
}

void CPMPPlayer::EndPlayerTask(UNSIGNED argc, AppId aApp, UNSIGNED aLaunchEvents) {
  theTaskFactory->DeleteTask(static_cast<INT32>(argc));
  CAppInterface::GrafixKeyLockLogout();
  PopLabel();
  NU_Sleep(kEndSettleTicks);
  CAppInterface::SetAppStatus(aApp, EAppNoInit);
  NU_Set_Events(&evGrafixDefaultEvent, ~aLaunchEvents, NU_AND);
}

void CPMPPlayer::OpenApplication(AppId aApp, NU_QUEUE* aQueue, const char* aQueueName,
                                 const PMPSubscription* aSubscriptions, size_t aCount) {
  MGrafixProc::ObtainUILock();
  TK_Init_Control_Setup();
  TK_Init_Window_Setup();
  MGrafixProc::ReleaseUILock();
  mCAppID = aApp;
  Tflash_flag = FALSE;
  CreateCommandProc(aQueue, aQueueName);
  mSEAgent = new MSEAgent;
  mSEAgent->ActivateSea(aApp, this);
  for (size_t i = 0; i < aCount; ++i) mSEAgent->Subscribe(aSubscriptions[i].main, aSubscriptions[i].sub);
}

void CPMPPlayer::TakeDefaultClip() {
  const UNICHAR* current = mLibraryWnd != nullptr ? mLibraryWnd->GetCurrentFile() : nullptr;
  Tflash_flag = current != nullptr && current[0] == u'/' && current[1] == u'b' && current[2] == u'/';
  const UNICHAR* candidate = current;
  if (Tflash_flag && gTflashStatus == 0 && mLibraryWnd != nullptr) candidate = mLibraryWnd->GetNextFile(-1, 0);
  if (mAppCommand == EAppStartWithDefault && candidate != nullptr && candidate[0] != 0) {
    mCommandStack.SetData(candidate, 0, GENERAL);
    mCommandStack.SetPlayMode(AP_FILE_DEFAULT_AP_PLAY);
  }
}

INT32 CPMPPlayer::RunCommandLoop(const char* aName) {
  while (ReceiveCommandProc()) {
  }
  DBG_LINE(kPMPLogBit, "[%s] %s now exit.", aName, aName);
  return 0;
}

void CPMPPlayer::ReleaseSEAgent(const PMPSubscription* aSubscriptions, size_t aCount) {
  if (mSEAgent == nullptr) return;
  for (size_t i = 0; i < aCount; ++i) mSEAgent->UnSubscribe(aSubscriptions[i].main, aSubscriptions[i].sub);
  DetachSysIndicator(mSEAgent);
  mSEAgent->DeActivateSea();
  delete mSEAgent;
  mSEAgent = nullptr;
}

void CPMPPlayer::EndCommandQueue() {
  if (mDialogID != -1) {
    CAppInterface::RequestSysDlgDelete(mDialogID);
    mIsDisplayDlg = FALSE;
    mDialogID = -1;
  }
  DeleteCommandProc();
}

void CPMPPlayer::RemoveTempFolder(const char* aName) {
  FileManager files;
  if (mFileOpenTarget == 2) {
    const bool ok = files.removeFolder(reinterpret_cast<const t_char*>(u"/a/email_temp")) == 0;
    DBG_LINE(kPMPLogBit, ok ? "[%s] Deleting Success for E-Mail Temp Folder" : "[%s] Deleting Fail for E-Mail Temp Folder",
             aName);
  } else if (mFileOpenTarget == 1) {
    const bool ok = files.removeFolder(reinterpret_cast<const t_char*>(u"/a/mms_temp")) == 0;
    DBG_LINE(kPMPLogBit, ok ? "[%s] Deleting Success for MMS Temp Folder" : "[%s] Deleting Fail for MMS Temp Folder",
             aName);
  }
}

BOOL CPMPPlayer::HandlePassThroughCommand(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (aMainCmd == ECMD_MAIN_PMP_MUI && aSubCmd == kPMPQueuedKeySub) {
    CPMPPlayer::CommandProc(aMainCmd, aSubCmd, aData, aSize);
    return TRUE;
  }
  // The library's option window, closed, is destroyed by the library itself, never inside its
  // own handler: the library posted this on the player's queue.
  if (aMainCmd == ECMD_MAIN_PMP_MUI && aSubCmd == kCloseLibraryOptionSub) {
    if (mLibraryWnd != nullptr) mLibraryWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    return TRUE;
  }
  if (aMainCmd == ECMD_MAIN_PMP_UIEVENT && aSubCmd == ECMD_MULTIPLE_OPERATION) {
    UINT32 word = 0;
    if (aData != nullptr) std::memcpy(&word, aData, aSize < sizeof word ? aSize : sizeof word);
    if (mLibraryWnd != nullptr) mLibraryWnd->RunMultipleOperation(static_cast<UINT8>(word & 0xFF));
    return TRUE;
  }
  return FALSE;
}

void CPMPPlayer::HandleTimerEvent(UNSIGNED aSubCmd, void* aData) {
  ASSERT(aData != nullptr);
  if (mPMPState < PMP_STATE_BACK_IN_PROGRESS) {
    INT32 id = 0;
    std::memcpy(&id, aData, sizeof id);
    if (CAsyncTimer* timer = CAsyncTimer::GetTimerInstance(id)) timer->TimerEventHandler(aSubCmd);
  }
}

BOOL CPMPPlayer::ResumeStackedMove(UNSIGNED aSub) {
  if (aSub != ECMD_PMP_PLAY_VIA_PHONE && aSub != ECMD_PMP_PREVIOUS && aSub != ECMD_PMP_NEXT) return FALSE;
  mCommandStack.ResetStack(FALSE);
  if (aSub == ECMD_PMP_PLAY_VIA_PHONE) {
    mCmdHandler->ON_ECMD_PMP_PLAY_VIA_PHONE(const_cast<UNICHAR*>(mCommandStack.Clip()), mCommandStack.Size(),
                                            mCommandStack.FileType());
  } else if (aSub == ECMD_PMP_PREVIOUS) {
    mCmdHandler->ON_ECMD_PMP_PREVIOUS(nullptr);
  } else {
    mKeyClick = TRUE;
    mCmdHandler->ON_ECMD_PMP_NEXT(nullptr);
  }
  return TRUE;
}
