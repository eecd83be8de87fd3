// The dialog manager: the system-dialog table, raising system dialogs with their texts and
// priorities, registering application dialogs under ids modulo 128, and the events of both.

#include "Apps/Common/inc/dialog_manager.h"

#include <cstring>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/text_table.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "base/SysUtil/textconv.h"
#include "base/superpage.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "SysUtil/byte_stream.h"

INT32 gAppDlgID = 0;
CDialogManager* gDialogManager = nullptr;

// Every system dialog: its event, priority (higher lies above lower), soft keys, kind and text.
const CDlgSetup gDlgSetup[kSysDlgRows] = {
    {SUB_CMD_BATT_LOW, EDlgPriority1, ECmdNone, EDlgWarning, LDLG__SYS_BATTLOW},
    {SUB_CMD_CALL_OFFERING, EDlgPriority1, ECmdNone, EDlgWaiting, LOPT_SELECTED},
    {SUB_CMD_ALARM, EDlgPriority1, ECmdNone, EDlgConfirmation, LDLG__SYS_ALARM},
    {SUB_CMD_FLIP_IT, EDlgPriority1, ECmdNone, EDlgWaiting, LDLG_SWITCH_SCREENS},
    {SUB_CMD_CALL_CONNECTED, EDlgPriority1, ECmdNone, EDlgWaiting, LDLG_CALL_CONNECTED},
    {SUB_CMD_CALL_DISCONNECTED, EDlgPriority1, ECmdNone, EDlgConfirmation, LDLG_CALL_DISCONNECTED},
    {SUB_CMD_FORMAT, EDlgPriority1, ECmdNone, EDlgWaiting, LDLG_MMC_UNRECOGNISED_SWITCH_SCREENS},
};

namespace {

// The id of an event without a row.
constexpr INT32 kUnknownSysDlgId = 128;

INT32 PriorityOf(TK_WINDOW w) {
  const auto* ext = static_cast<const CwExt*>(w->wExt);
  return ext != nullptr ? ext->mPriority : 0;
}

// The text of a table row in the phone's language.
void TableText(UINT16 textId, UNICHAR* out) {
  UTF8toUCS2(out, kDlgTextUnits,
             get_text(static_cast<ENUM_LCommon>(textId), TheSetting.GetData(DATA_LANGUAGE)));
}

// Appends src to out (holding n units) within the dialog's buffer.
INT32 Append(UNICHAR* out, INT32 n, const UNICHAR* src) {
  for (INT32 i = 0; src[i] != 0 && n < kDlgTextUnits - 1; ++i) out[n++] = src[i];
  out[n] = 0;
  return n;
}

// An incoming call: the caller's name (8-bit, at most 84 bytes), two line feeds, "Switch
// screens".
void CallText(const UINT8* name, UNICHAR* out) {
  INT32 n = 0;
  for (UINT32 i = 0; i < kCallerNameBytes && name[i] != 0; ++i) out[n++] = name[i];
  out[n] = 0;
  n = Append(out, n, u"\n\n");
  UNICHAR tail[kDlgTextUnits];
  TableText(LDLG_SWITCH_SCREENS, tail);
  Append(out, n, tail);
}

// The alarm's text: 16 UCS-2 characters at most, whether or not the record ends them.
void AlarmText(const UINT8* record, UNICHAR* out) {
  UINT32 n = 0;
  for (; n < kAlarmTextChars; ++n) {
    const UNICHAR c = static_cast<UNICHAR>(bytes::Le16(record + 2 * n));
    if (c == 0) break;
    out[n] = c;
  }
  out[n] = 0;
}

// The album runs embedded in another application when its start command says so.
bool RotatedScreen() {
  return (AppRunning(EAppCamera) || gAppCommand == EAppEmbeded) && TheSuperPage.HallSensing == 1;
}

}  // namespace

CDialogManager::CDialogManager() {
  gAppDlgID = 0;
  gAppDlgOpencnt = 0;
  gSysDlgOpened = FALSE;
}

// The lists own their dialogs: none outlives the manager.
CDialogManager::~CDialogManager() {
  DeleteAllAppDialog();
  while (mSysDlgNodeMgr.mRootNode != nullptr) _WaitSysDlgDelete(mSysDlgNodeMgr.mRootNode->mKey);
}

void CDialogManager::SetSysDialogFlag(BOOL aFlag) {
  if (iSysDlgStatus == aFlag) return;
  iSysDlgStatus = aFlag;
  gSysDlgOpened = aFlag;
}

CDialogBox* CDialogManager::SysDialog(INT32 aSysDlgId) {
  CNode* node = mSysDlgNodeMgr.SearchNode(aSysDlgId);
  return node != nullptr ? static_cast<CDialogBox*>(node->mInstance) : nullptr;
}

INT32 CDialogManager::SearchSysDialogIDWidthSubCMD(UINT16 SubCmd) {
  for (INT32 row = 0; row < kSysDlgRows; ++row) {
    if (gDlgSetup[row].DialogEvent == SubCmd) return 1 << row;
  }
  return -1;
}

BOOL CDialogManager::isOpendSysDialogWidthSubCMD(UINT16 SubCmd) {
  const INT32 id = SearchSysDialogIDWidthSubCMD(SubCmd);
  return SysDialog(id < 0 ? kUnknownSysDlgId : id) != nullptr;
}

BOOL CDialogManager::isOpendAPPDialog(UINT16 aAppDlgId) {
  return mAppDlgNodeMgr.SearchNode(aAppDlgId) != nullptr;
}

// ---- System dialogs ----

INT32 CDialogManager::RequestSysDlg(UINT16 aEvent, void* aData) {
  return SetupSystemDialog(aEvent, aData);
}

INT32 CDialogManager::SetupSystemDialog(UINT16 aEvent, void* aData) {
  if (isOpendSysDialogWidthSubCMD(aEvent)) return -1;
  INT32 row = 0;
  while (row < kSysDlgRows && gDlgSetup[row].DialogEvent != aEvent) ++row;
  DialogType type = EDlgTypeLast;
  CmdBarType cmd = ECmdNone;
  INT32 priority = EDlgPriority0, id = kUnknownSysDlgId;
  UNICHAR text[kDlgTextUnits] = {};
  const auto* data = static_cast<const UINT8*>(aData);
  if (row < kSysDlgRows) {
    const CDlgSetup& setup = gDlgSetup[row];
    type = static_cast<DialogType>(setup.DialogType2);
    cmd = static_cast<CmdBarType>(setup.cmdType);
    priority = setup.DialogPriority;
    id = 1 << row;
    if (data == nullptr) {
      TableText(setup.DialogText, text);
    } else if (aEvent == SUB_CMD_CALL_OFFERING) {
      CallText(data, text);
    } else if (aEvent == SUB_CMD_ALARM) {
      AlarmText(data, text);
      const bool snooze = data[kAlarmSnoozeByte] == 1;
      if (RotatedScreen()) {
        cmd = snooze ? ECmdRotateOkSnooze : ECmdRotateOkOnlyL;
      } else {
        cmd = snooze ? ECmdOkSnooze : ECmdOkOnlyL;
      }
    } else {
      Append(text, 0, static_cast<const UNICHAR*>(aData));
    }
  }
  auto* dialog = new CDialogBox(nullptr, nullptr, this);
  dialog->SetSysData(type, cmd, text, id, aEvent);
  // "Switch screens": the modem side is to take the screen; the wait for it is bounded.
  if (aEvent == SUB_CMD_FLIP_IT || aEvent == SUB_CMD_FORMAT) {
    dialog->WatchScreenSwitch(kScreenSwitchBoundMs);
  }
  dialog->PrepareControl();
  mSysDlgNodeMgr.AddNode(new CNode(id, dialog));
  static_cast<CwExt*>(dialog->GetWindowHandle()->wExt)->mPriority = priority;

  if (aEvent == SUB_CMD_BATT_LOW) {
    CControlGrafixWnd::PlaySystemSound(BIN_SOUND_CP_LOW_BATTERY, false, true, true);
  } else if (aEvent == SUB_CMD_FLIP_IT || aEvent == SUB_CMD_FORMAT) {
    CControlGrafixWnd::PlayWindowSound(BIN_SOUND_COMMON_5_POPUP_SMS_1);
  }
  DBG_LINE(KGRAFIX, "[CDialogManager] SetupSystemDialog >>>>> Open SysDlg   DlgSignalId = %d",
           static_cast<int>(id));
  if (!iSysDlgStatus) {
    SetSysDialogFlag(TRUE);
    dialog->OpenDlg();
  } else if (CompareSysDlgPriority(dialog->GetWindowHandle())) {
    dialog->OpenDlg();
  } else {
    dialog->NoOpenDlg();
  }
  return id;
}

// A new system dialog stays on top unless a window beneath it has a higher priority; then it
// moves down to lie directly above the first window it outranks or equals.
BOOL CDialogManager::CompareSysDlgPriority(TK_WINDOW aWnd) {
  WIND_LIST* top = DeskTop.wLast;
  if (top == nullptr || top->data != aWnd) return FALSE;
  const INT32 priority = PriorityOf(aWnd);
  WIND_LIST* beneath = top->prev;
  if (beneath == nullptr || PriorityOf(beneath->data) <= priority) return TRUE;
  for (WIND_LIST* w = beneath->prev; w != nullptr; w = w->prev) {
    if (PriorityOf(w->data) > priority) continue;
    // Out of the top place...
    DeskTop.wLast = top->prev;
    DeskTop.wLast->next = nullptr;
    // ... into the place above w.
    top->prev = w;
    top->next = w->next;
    w->next->prev = top;
    w->next = top;
    return FALSE;
  }
  return FALSE;
}

void CDialogManager::HandleSysDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aSysDlgId,
                                             INT32 aSysDlgEvent) {
  // Waiting system dialogs do not close on keys.
  if (aEvent == EDlgWndReceivedKeyEvent) return;
  if (aEvent == EDlgWndScreenNotTaken) return ScreenSwitchNotTaken(aSysDlgId);
  CDialogBox* dialog = SysDialog(aSysDlgId);
  const bool closed = dialog != nullptr;
  if (closed) {
    DBG_LINE(KGRAFIX,
             "[CDialogManager] HandleSysDialogWndEvent >>>>> key click ..   Close aSysDlgId = %d",
             static_cast<int>(aSysDlgId));
    mSysDlgNodeMgr.DeleteNode(aSysDlgId);
    delete dialog;
    const UINT8 payload[2] = {static_cast<UINT8>(aOpCode), 0};
    if (theAppMsgTask != nullptr && theAppMsgTask->GetAppQueue() != nullptr) {
      theAppMsgTask->SetCommand(CMD_DIALOG_RESPONSE_EVENT, static_cast<UNSIGNED>(aSysDlgEvent),
                                payload, sizeof payload, CMODE_SUSPEND);
    }
  }
  FinishSysDialog();
  // A dialog shown over the animated main menu lives in the engine's frames: whether a key or
  // its own timer closed it, the engine must drop or re-merge it, or its picture stays.
  if (closed && gTatStarted != 0) MenuOverayStopOrMenuOverayRefresh();
}

// The modem side never took the screen it was handed: the switch is given up as if the modem
// side had given the screen straight back, so the application takes its screen and keys back
// the way it always does.
void CDialogManager::ScreenSwitchNotTaken(INT32 aSysDlgId) {
  if (SysDialog(aSysDlgId) == nullptr) return;
  DBG_LINE(KGRAFIX, "[CDialogManager] the modem side did not take the screen in %u ms: switch given up",
           static_cast<unsigned>(kScreenSwitchBoundMs));
  _WaitSysDlgDelete(aSysDlgId);
  FinishSysDialog();
  if (gTatStarted != 0) MenuOverayStopOrMenuOverayRefresh();
  if (theAppMsgTask != nullptr) theAppMsgTask->ScreenComesBack();
}

void CDialogManager::FinishSysDialog() {
  if (mSysDlgNodeMgr.mRootNode == nullptr) SetSysDialogFlag(FALSE);
  if (iSysDlgStatus) return;
  if (mAppDlgNodeMgr.mRootNode != nullptr) {
    OpenAppDialog();
  } else if (theAppMsgTask != nullptr) {
    theAppMsgTask->DisplayWattingDlg();
  }
}

void CDialogManager::WaitSysDlgDelete(INT32 aSysDlgId) {
  if (SysDialog(aSysDlgId) != nullptr) {
    DBG_LINE(KGRAFIX, "[CDialogManager] HandleSysDialogWndEvent >>>>>   Close WatingSysDlgId = %d",
             static_cast<int>(aSysDlgId));
    _WaitSysDlgDelete(aSysDlgId);
  }
  FinishSysDialog();
}

void CDialogManager::_WaitSysDlgDelete(INT32 aSysDlgId) {
  CDialogBox* dialog = SysDialog(aSysDlgId);
  if (dialog == nullptr) return;
  mSysDlgNodeMgr.DeleteNode(aSysDlgId);
  delete dialog;
}

void CDialogManager::DeletedSysDialogID() {
  for (INT32 row = 0; row < kSysDlgRows; ++row) _WaitSysDlgDelete(1 << row);
  FinishSysDialog();
}

// ---- Application dialogs ----

INT32 CDialogManager::RegisterAppDlg(MDialogWndObserver* aObserver, DialogType aDlgType,
                                     CmdBarType aCmdType, const UNICHAR* pDlgText,
                                     INT32 aDisplayTime, INT32 aState) {
  return SetupApplicationDialog(aObserver, aDlgType, aCmdType, pDlgText, aDisplayTime, aState);
}

// A request while a system dialog is up, or with every id in use, is refused with -1: an id
// that is never registered would have its caller wait for an event that never comes.
INT32 CDialogManager::SetupApplicationDialog(MDialogWndObserver* aObserver, DialogType aDlgType,
                                             CmdBarType aCmdType, const UNICHAR* pDlgText,
                                             INT32 aDisplayTime, INT32 aState) {
  if (iSysDlgStatus) {
    DBG_LINE(KGRAFIX,
             "CDialogManager::SetupApplicationDialog >>> if( iSysDlgStatus == TRUE )  "
             "iSysDlgStatus = %d",
             iSysDlgStatus);
    return -1;
  }
  INT32 id = gAppDlgID;
  INT32 tries = 0;
  do {
    id = (id + 1) % MAX_ACTIVE_DIALOG_COUNT;
  } while (isOpendAPPDialog(static_cast<UINT16>(id)) && ++tries < MAX_ACTIVE_DIALOG_COUNT);
  if (tries >= MAX_ACTIVE_DIALOG_COUNT) {
    DBG_LINE(KERROR, "[CDialogManager] SetupApplicationDialog: all %d ids in use; refused",
             static_cast<int>(MAX_ACTIVE_DIALOG_COUNT));
    return -1;
  }
  gAppDlgID = id;
  auto* dialog = new CDialogBox(nullptr, this, nullptr);
  dialog->SetData(aDlgType, aCmdType, pDlgText, id, aDisplayTime, aState);
  mAppDlgNodeMgr.AddNode(
      new CNode(id, new CDlgNode{dialog, aObserver, CAppInterface::GetCurrentApp()}));
  DBG_LINE(KGRAFIX, "[CDialogManager] SetupApplicationDialog >>>>> Open AppDlg  appDlgId = %d",
           static_cast<int>(id));
  ++gAppDlgOpencnt;
  dialog->PrepareControl();
  if (aDlgType != EDlgWaiting) {
    CControlGrafixWnd::PlayWindowSound(BIN_SOUND_COMMON_5_POPUP_SMS_1);
  }
  dialog->OpenDlg();
  return id;
}

void CDialogManager::RemoveAppDialog(INT32 aAppDlgId, CDlgNode* aNode) {
  mAppDlgNodeMgr.DeleteNode(aAppDlgId);
  delete aNode->AppDlg;
  --gAppDlgOpencnt;
}

void CDialogManager::HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) {
  if (aEvent == EDlgWndReceivedKeyEvent) return;
  CNode* found = mAppDlgNodeMgr.SearchNode(aAppDlgId);
  if (found == nullptr) return;
  CDlgNode* node = static_cast<CDlgNode*>(found->mInstance);
  const bool closes = aEvent == EDlgWndClose || aEvent == EDlgWndAutoClose;
  if (closes) {
    // A picture being decoded needs the UI lock to finish; it is given up meanwhile.
    UNSIGNED events = 0;
    while (NU_Retrieve_Events(&evGrafixDefaultEvent, EV_ALBUM_IMGDECODING_LAUNCH, NU_OR, &events,
                              NU_NO_SUSPEND) == NU_SUCCESS) {
      MGrafixProc::UpdateUILock();
    }
    DBG_LINE(KGRAFIX, "[CDialogManager] HandleDialogWndEvent >>>>> Close AppDlg  aAppDlgId = %d",
             static_cast<int>(aAppDlgId));
    RemoveAppDialog(aAppDlgId, node);
  }
  if (node->AppDlgObserver != nullptr && node->AppID == CAppInterface::GetCurrentApp()) {
    node->AppDlgObserver->HandleDialogWndEvent(aEvent, aOpCode, aAppDlgId);
  }
  if (!closes) return;
  delete node;
  if (gAppDlgOpencnt == 0 && mAppDlgNodeMgr.mRootNode != nullptr) {
    DBG_LINE(KGRAFIX, "[CDialogManager] HandleDialogWndEvent >>>  bad case.... no ~~~~~ (2)");
    mAppDlgNodeMgr.ShowInfo();
  }
  if (!iSysDlgStatus) OpenAppDialog();
}

void CDialogManager::OpenAppDialog() {
  if (gAppDlgOpencnt != 0) return;
  CNode* found = mAppDlgNodeMgr.SearchNode(gAppDlgID);
  if (found == nullptr) return;
  CDialogBox* dialog = static_cast<CDlgNode*>(found->mInstance)->AppDlg;
  dialog->PrepareControl();
  dialog->OpenDlg();
}

void CDialogManager::WaitingDlgDelete(INT32 aAppDlgId) {
  CNode* found = mAppDlgNodeMgr.SearchNode(aAppDlgId);
  if (found != nullptr) {
    mHideAppDialogBox = iSysDlgStatus;
    DBG_LINE(KGRAFIX,
             "[CDialogManager] WaitingDlgDelete >>>>> Close Waitting AppDlg  aAppDlgId = %d",
             static_cast<int>(aAppDlgId));
    CDlgNode* node = static_cast<CDlgNode*>(found->mInstance);
    RemoveAppDialog(aAppDlgId, node);
    delete node;
  }
  if (!iSysDlgStatus && mAppDlgNodeMgr.mRootNode != nullptr) OpenAppDialog();
}

void CDialogManager::DeleteAllAppDialog() {
  while (mAppDlgNodeMgr.mRootNode != nullptr) {
    const INT32 id = mAppDlgNodeMgr.mRootNode->mKey;
    CDlgNode* node = static_cast<CDlgNode*>(mAppDlgNodeMgr.mRootNode->mInstance);
    mHideAppDialogBox = iSysDlgStatus;
    DBG_LINE(KGRAFIX, "[CDialogManager] DeleteAllAppDialog >>>>> Close AppDlg  aAppDlgId = %d",
             static_cast<int>(id));
    RemoveAppDialog(id, node);
    delete node;
  }
}
