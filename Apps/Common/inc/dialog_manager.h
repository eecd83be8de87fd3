// The dialog manager owns every dialog box of the system. Application dialogs are registered
// by the applications and report back to the registering application; system dialogs are
// raised by the application manager for modem-side events from a fixed table, stacked by
// priority, and answer the application manager with a command. While a system dialog is up no
// application dialog opens.

#pragma once

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/Common/inc/dialog_box.h"
#include "UIFramework/inc/node_manager.h"
#include "base/types.h"

// Application dialog ids are taken modulo this.
inline constexpr INT32 MAX_ACTIVE_DIALOG_COUNT = 128;

enum DialogPriority : INT32 {
  EDlgPriority0 = 0,
  EDlgPriority1,
  EDlgPriority2,
  EDlgPriority3,
  EDlgPriority4,
  EDlgPriority5,
  EDlgPriority6,
};

// System dialog ids: 1 << the row of the table.
enum ESystemDlgID : UINT32 {
  EDLG_IPC_SEND_CMD_BATTERYLOW = 1,
  EDLG_IPC_SEND_CMD_CALL_OFFERING = 2,
  EDLG_IPC_SEND_CMD_ALARM = 4,
  EDLG_IPC_SEND_CMD_FLIP_IT = 8,
  EDLG_IPC_ALL = 0xFFFFFFFF,
};

// The events a system dialog is raised for (sub commands of the dialog commands).
inline constexpr UINT16 SUB_CMD_CALL_OFFERING = 1;
inline constexpr UINT16 SUB_CMD_ALARM = 2;
inline constexpr UINT16 SUB_CMD_BATT_LOW = 3;
inline constexpr UINT16 SUB_CMD_FLIP_IT = 4;
inline constexpr UINT16 SUB_CMD_CALL_CONNECTED = 5;
inline constexpr UINT16 SUB_CMD_CALL_DISCONNECTED = 6;
inline constexpr UINT16 SUB_CMD_FORMAT = 8;

// One row of the system-dialog table.
struct CDlgSetup {
  UINT16 DialogEvent;
  INT32 DialogPriority;
  UINT8 cmdType;
  UINT8 DialogType2;
  UINT16 DialogText;  // ENUM_LCommon
};
inline constexpr INT32 kSysDlgRows = 7;
extern const CDlgSetup gDlgSetup[kSysDlgRows];

// Event data: the caller's name of an incoming call (8-bit, at most 84 bytes); the alarm's
// record (16 UCS-2 characters of text, the snooze flag at byte 37).
inline constexpr UINT32 kCallerNameBytes = 84;
inline constexpr UINT32 kAlarmTextChars = 16;
inline constexpr UINT32 kAlarmSnoozeByte = 37;

// The record of one application dialog.
struct CDlgNode {
  CDialogBox* AppDlg;
  MDialogWndObserver* AppDlgObserver;
  UINT8 AppID;
};

// The last application dialog id handed out. The manager also keeps the overlay's counts
// gAppDlgOpencnt (application dialogs registered) and gSysDlgOpened (a system dialog is up).
extern INT32 gAppDlgID;

class CDialogManager : public MSysDialogWndObserver, public MDialogWndObserver {
 public:
  CDialogManager();
  ~CDialogManager() override;
  CDialogManager(const CDialogManager&) = delete;
  CDialogManager& operator=(const CDialogManager&) = delete;

  // The dialog's id, or -1 when the dialog of that event is already open.
  INT32 RequestSysDlg(UINT16 aEvent, void* aData);
  // The new dialog's id; -1 when a system dialog is up or every id is in use (nothing opens).
  INT32 RegisterAppDlg(MDialogWndObserver* aObserver, DialogType aDlgType, CmdBarType aCmdType,
                       const UNICHAR* pDlgText, INT32 aDisplayTime, INT32 aState);
  void WaitingDlgDelete(INT32 aAppDlgId);
  void WaitSysDlgDelete(INT32 aSysDlgId);
  void _WaitSysDlgDelete(INT32 aSysDlgId);
  void DeletedSysDialogID();
  void DeleteAllAppDialog();
  BOOL isOpendAPPDialog(UINT16 aAppDlgId);
  INT32 SearchSysDialogIDWidthSubCMD(UINT16 SubCmd);
  BOOL isOpendSysDialogWidthSubCMD(UINT16 SubCmd);
  BOOL GetSysDialogFlag() const { return iSysDlgStatus; }
  void SetSysDialogFlag(BOOL aFlag);

  void HandleSysDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aSysDlgId,
                               INT32 aSysDlgEvent) override;
  void HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) override;

  // The system dialog of an id, or null.
  CDialogBox* SysDialog(INT32 aSysDlgId);

  UINT8 iSysDlgStatus = FALSE;
  CNodeManager mSysDlgNodeMgr;
  CNodeManager mAppDlgNodeMgr;
  UINT8 mHideAppDialogBox = FALSE;

 private:
  INT32 SetupSystemDialog(UINT16 aEvent, void* aData);
  INT32 SetupApplicationDialog(MDialogWndObserver* aObserver, DialogType aDlgType,
                               CmdBarType aCmdType, const UNICHAR* pDlgText, INT32 aDisplayTime,
                               INT32 aState);
  BOOL CompareSysDlgPriority(TK_WINDOW aWnd);
  void FinishSysDialog();
  void ScreenSwitchNotTaken(INT32 aSysDlgId);
  void OpenAppDialog();
  void RemoveAppDialog(INT32 aAppDlgId, CDlgNode* aNode);
};

// Made by the application manager at start-up.
extern CDialogManager* gDialogManager;
