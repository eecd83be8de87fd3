// USB and memory-card arbitration and the media library updates that follow them. Everything
// here runs in the manager's task under the UI lock; the data manager task is reached only
// through its queue and answers on "AppQueue".
//
// A notice the data manager cannot be sent is answered here as its failure, so no
// "DB updating..." dialog waits for an answer that cannot come.

#include "Apps/AppMgr/inc/app_usb_card.h"

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/menu_overlay.h"
#include "base/app_notices.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/DataManagerTask.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/window_lists.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "DBGUTL/debug.h"
#include "base/ipc_categories.h"
#include "Settings/setting_manager.h"
#include "SysUtil/textconv.h"
#include "drivers/lcd/lcdc_task.h"
#include "usb/ums_mtp.h"

UINT8 USBUPdateStatus = USB_NONE;
INT T_FLASHUPdateStatus = FLASH_NONE;
UINT8 USB_Inserted = 0;
UINT8 USBUPdateFlage = 0;
UINT8 T_FLASHUPdateFlage = 0;
INT32 gNeedDBUpdate = 0;
INT32 gTflashIStatus = 0;
INT32 gAccess_Tutorial = 0;
INT32 gUSBConDlg = 0;
UINT8 gUsbAwaitsPassword = 0;

namespace {

constexpr UNSIGNED kSettleTicks = 100;
constexpr INT32 kNoticeMs = 1000;
constexpr INT32 kReinsertMs = 3000;
constexpr INT32 kSppQuestionMs = 3000;
// eUMS_state of a waiting dialog: a plain one, a connection, an update.
constexpr INT32 kPlain = 0, kConnect = 1, kUpdate = 2;

bool CardIn() { return gTflashStatus != 0; }
bool CardUpdating() {
  return CardIn() && (T_FLASHUPdateStatus == FLASH_INSERTED || T_FLASHUPdateStatus == FLASH_UPDATE);
}

std::u16string Text(int id) {
  UNICHAR text[128] = {};
  UTF8toUCS2(text, 128, get_text(static_cast<ENUM_LCommon>(id), TheSetting.GetData(DATA_LANGUAGE)));
  return reinterpret_cast<const char16_t*>(text);
}

void EndEveryApplication() { EndAllApplications(); }

// A command of the main menu's user-interface family, with its four bytes of data unused.
void SendToMainMenu(UNSIGNED sub) {
  if (gMainMenuWnd == nullptr || gMainMenuWnd->GetAppQueue() == nullptr) return;
  const UINT32 unused = 0;
  gMainMenuWnd->SetCommand(ECMD_MAIN_MAINMENU_UIEVNET, sub, &unused, sizeof unused, CMODE_SUSPEND);
}

}  // namespace

// ---- Dialogs ----

// Each dialog the manager shows is also a line of its own, for whoever reads the debug port.
INT32 CAppMsgTask::ShowDlg(DialogType type, int text, INT32 ms, INT32 state, CmdBarType keys) {
  const std::u16string t = Text(text);
  if (DBG_ON(KCOMMON)) {
    char line[256];
    UCS2toUTF8(line, sizeof line, reinterpret_cast<const UNICHAR*>(t.c_str()));
    for (char* c = line; *c != 0; ++c) {
      if (*c == '\n') *c = ' ';
    }
    sprintln("[AppMsgTask] dialog: %s", line);
  }
  if (gDialogManager == nullptr) return 0;
  // Over the main menu the dialog is merged into the menu engine's frames.
  _TatMenuOverayStart();
  const INT32 id =
      CAppInterface::RegisterAppDlg(this, type, keys, reinterpret_cast<const UNICHAR*>(t.c_str()), ms, state);
  _TatMenuOverayRefresh();
  return id > 0 ? id : 0;
}

void CAppMsgTask::TellStartRefused() { ShowDlg(EDlgConfirmation, LDLG_CONNECTED_PC, kNoticeMs, kPlain); }

void CAppMsgTask::DeleteDlg(INT32* id) {
  if (*id == 0) return;
  if (gDialogManager != nullptr) {
    CAppInterface::RequestWaitingDlgDelete(*id);
    MenuOverayStopOrMenuOverayRefresh();
  }
  *id = 0;
}

bool CAppMsgTask::DlgOpen(INT32 id) {
  return id > 0 && CAppInterface::GetisOpendAppDlg(static_cast<UINT16>(id));
}

// ---- The four events ----

void CAppMsgTask::HandleEvent(int event) {
  switch (event) {
    case 1:  // USB in
      USB_Inserted = 1;
      USBUPdateFlage = 1;
      if (USBUPdateStatus == USB_NONE || USBUPdateStatus == USB_FINISH) USBUPdateStatus = USB_INSERTED;
      if (CardIn()) {
        if (CardUpdating()) {
          T_FLASHUPdateFlage = 0;  // the USB handling waits for the card's update
          return;
        }
        USBUPdateFlage = T_FLASHUPdateFlage = 0;
        if (mDBReinit == 0) HandleUSBConnecte();
      } else {
        USBUPdateFlage = T_FLASHUPdateFlage = 0;
        if (USBUPdateStatus == USB_INSERTED && mDBReinit == 0) HandleUSBConnecte();
      }
      break;
    case 2:  // card in
      gTflashStatus = 1;
      T_FLASHUPdateFlage = 0;
      if (T_FLASHUPdateStatus == FLASH_NONE || T_FLASHUPdateStatus == FLASH_FINISH) T_FLASHUPdateStatus = FLASH_INSERTED;
      if (USB_Inserted != 0) {
        if (USBUPdateStatus == USB_INSERTED) {
          T_FLASHUPdateFlage = 0;
          USBUPdateFlage = 1;
          if (mDBReinit == 0) SndTflashInsertMsgToDataManagerTask();
        } else if (USBUPdateStatus == USB_CONNECTED || USBUPdateStatus == USB_UPDATE ||
                   USBUPdateStatus == USB_DISCONNECTED) {
          USBUPdateFlage = 0;
          T_FLASHUPdateFlage = 1;  // the card waits for USB
        } else {
          USBUPdateFlage = T_FLASHUPdateFlage = 0;
          if (mDBReinit == 0) SndTflashInsertMsgToDataManagerTask();
        }
      } else {
        USBUPdateFlage = T_FLASHUPdateFlage = 0;
        if (T_FLASHUPdateStatus == FLASH_INSERTED && mDBReinit == 0) SndTflashInsertMsgToDataManagerTask();
      }
      break;
    case 3:  // USB out
      USBRemoved();
      break;
    case 4:  // card out
      gTflashStatus = 0;
      T_FLASHUPdateFlage = 0;
      if (T_FLASHUPdateStatus == FLASH_FINISH || T_FLASHUPdateStatus == FLASH_INSERTED) T_FLASHUPdateStatus = FLASH_NONE;
      if (USB_Inserted != 0) {
        if (USBUPdateStatus == USB_INSERTED) {
          USBUPdateFlage = 1;
        } else {
          USBUPdateFlage = 0;
          EndEveryApplication();
        }
        SndTflashRemoveMsgToDataManagerTask();
      } else {
        USBUPdateFlage = 0;
        if (T_FLASHUPdateStatus == FLASH_NONE) {
          EndEveryApplication();
          SndTflashRemoveMsgToDataManagerTask();
        }
      }
      break;
    default: break;
  }
}

// A card that needs formatting keeps its system dialog up until the screens are switched, and
// no notice or mode question can open above a system dialog: the cable takes the screen, the
// card stays counted as absent, and /a/ is offered on its own.
void CAppMsgTask::CableTakesFormatDialog() {
  if (mDialogID != 0) CAppInterface::RequestSysDlgDelete(mDialogID);
  mDialogID = 0;
}

void CAppMsgTask::HandleUSBConnecte() {
  CableTakesFormatDialog();
  CAppInterface::RequestSetLCDStatus(LCD_ON);
  gUsbMode = gUsbSettingsMode;
  EndEveryApplication();
  NU_Sleep(kSettleTicks);
  // The result of an update that just finished is still on its way to the user.
  if (mAppDlgCmd != EUsbCompleted && mAppDlgCmd != EUsbFailed && mAppDlgCmd != ETflashCompleted &&
      mAppDlgCmd != ETflashFailed) {
    ShowDlg(EDlgConfirmation, LDLG_USB_CONNECTED, kNoticeMs, kPlain);
  }
  mAppDlgCmd = gUsbSettingsMode == 1 ? EMediaPlayerDefault : gUsbSettingsMode == 2 ? EMassStorageDefault : EUsbConnect;
  if (gUsbSettingsMode == 1 || gUsbSettingsMode == 2) mUsbNoticeOwed = true;
}

void CAppMsgTask::AnswerUsbNotice() {
  mUsbNoticeOwed = false;
  sendConnectedPopupSuccessMsgToUsb();
}

void CAppMsgTask::USBRemoved() {
  USB_Inserted = 0;
  USBUPdateFlage = 0;
  if (USBUPdateStatus == USB_INSERTED || USBUPdateStatus == USB_FINISH) USBUPdateStatus = USB_NONE;
  if (CardIn()) {
    if (T_FLASHUPdateStatus == FLASH_NONE || T_FLASHUPdateStatus == FLASH_UPDATE) {
      T_FLASHUPdateFlage = 0;
    } else if (T_FLASHUPdateStatus == FLASH_INSERTED) {
      T_FLASHUPdateFlage = 1;
    } else {
      _DeletePopupWidow();
      T_FLASHUPdateFlage = 0;
      CAppInterface::RequestSetLCDStatus(LCD_ON);
      if (gUsbMode == CANCEL_ASK) ShowDlg(EDlgConfirmation, LDLG_CABLE_DISCONNECTED, kNoticeMs, kPlain);
    }
  } else {
    _DeletePopupWidow();
    T_FLASHUPdateFlage = 0;
    CAppInterface::RequestSetLCDStatus(LCD_ON);
    if (USBUPdateStatus == USB_NONE && gUsbMode == CANCEL_ASK) {
      ShowDlg(EDlgConfirmation, LDLG_CABLE_DISCONNECTED, kNoticeMs, kPlain);
    }
  }
  if (T_FLASHUPdateFlage != 0) {
    T_FLASHUPdateFlage = 0;
    SndTflashInsertMsgToDataManagerTask();
  }
}

// ---- The USB mode popup ----

void CAppMsgTask::HandleUSBConnectePopup() {
  _DeletePopupWidow();
  ASSERT(mPopupWnd == nullptr);
  const UINT16 language = static_cast<UINT16>(TheSetting.GetData(DATA_LANGUAGE));
  UNICHAR text[64] = {};
  UTF8toUCS2(text, 64, get_text(LSETTING_SELECT_MODE, language));
  mPopupWnd = new CPopupWnd(nullptr, this);
  mPopupWnd->CreatePopupWnd(true, text, ECmdNone);
  mPopupListBox = CreatePopupList(mPopupWnd, nullptr, 3);
  // The rows in the order the answers are read: Link Desk, media player, mass storage.
  const ENUM_LSetting kModes[] = {LSETTING_LINK_DESK, LSETTING_MEDIA_PLAYER, LSETTING_MASS_STORAGE};
  for (UINT32 row = 0; row < 3; ++row) {
    UTF8toUCS2(text, 64, get_text(kModes[row], language));
    mPopupListBox->AddItem(text, EListText | EListRadioBtn, nullptr, -1, row);
  }
  mPopupListBox->SelectItemFront(0, true);
  mPopupWnd->InitPopupWnd(mPopupListBox, nullptr, false);
  mPopupWnd->DrawPopupWnd();
  // The menu engine keeps its scrolling texts moving under the popup.
  gTATUpdateForShiftText = TRUE;
  if (mPopUpStatus == 2) {
    mPopUpStatus = 1;
    _TatMenuOverayStart();
    _DeletePopupWidow();
  } else {
    mPopUpStatus = 1;
  }
}

void CAppMsgTask::_DeletePopupWidow() {
  gTATUpdateForShiftText = FALSE;
  if (mPopupWnd == nullptr) return;
  if (mPopUpStatus == 0) {
    mPopUpStatus = 2;  // still being built: its builder removes it
    return;
  }
  mPopupWnd->HideWindow();
  delete mPopupListBox;
  mPopupListBox = nullptr;
  delete mPopupWnd;
  mPopupWnd = nullptr;
  mPopUpStatus = 0;
}

void CAppMsgTask::DeletePopupWidow() {
  if (GetAppQueue() != nullptr) {
    SetCommand(CMD_DIALOG_EVENT, SUB_CMD_POPUP_CLOSE, nullptr, 0, CMODE_NO_SUSPEND);
  } else {
    _DeletePopupWidow();
  }
}

void CAppMsgTask::HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aRow, void*) {
  switch (aEvent) {
    case EPopupSavedAndClosed:
      gUsbMode = aRow == 0 ? LINKDESK_ASK : aRow == 1 ? MTP_ASK : UMS_ASK;
      notifySelectedUsbMode();
      break;
    case EPopupWndClosed:
    case EPopupCancelAndClosed:
      gUsbMode = CANCEL_ASK;
      USBUPdateStatus = USB_NONE;
      notifySelectedUsbMode();
      DeletePopupWidow();
      break;
    default: break;
  }
}

// ---- The manager's dialogs ----

void CAppMsgTask::HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32) {
  if (aEvent == EDlgWndUpdating) {
    _TatMenuOverayRefresh();
  } else if (aEvent == EDlgWndAutoClose) {
    MenuOverayStopOrMenuOverayRefresh();
    const INT32 cmd = mAppDlgCmd;
    mAppDlgCmd = EAppMsgNone;
    // A dialog shown after the connection notice (a session's "Initialising...") may have taken
    // the command over: the answer stays owed all the same.
    if (mUsbNoticeOwed) AnswerUsbNotice();
    switch (cmd) {
      case EUsbConnect:
        if (USB_Inserted != 0 && !CardUpdating() && !DlgOpen(mTflashConDlg) &&
            gUsbMode != CANCEL_ASK) {
          HandleUSBConnectePopup();
        }
        break;
      case ELinkDeskEnable:
        // Link Desk mode is a mode, not yet a connection: the PC sees the phone only once its
        // companion software has connected (reported as the companion's start).
        if (USB_Inserted != 0 && USBUPdateStatus == USB_INSERTED && mBTSPPConnected) {
          ShowDlg(EDlgConfirmation, LDLG_CONNECTED_PC, kNoticeMs, kPlain);
        }
        break;
      case EMediaPlayerEnable:
      case EMassStorageEnable:
        if (!DlgOpen(mUmsConDlg) && USB_Inserted != 0 && USBUPdateStatus == USB_CONNECTED) {
          mUmsConDlg = ShowDlg(EDlgWaiting, LDLG_CONNECTED_PC, kNoticeMs, kConnect);
        }
        break;
      case ELinkDeskDefault:
        if (USB_Inserted != 0 && USBUPdateStatus == USB_INSERTED) {
          ShowDlg(EDlgConfirmation, LDLG_TALVORA_LINK_DESK_CONNECTED, kNoticeMs, kPlain);
          mAppDlgCmd = ELinkDeskEnable;
        }
        break;
      case EUsbCompleted:
      case EUsbFailed: USBRemoved(); break;
      default: break;
    }
  } else if (aEvent == EDlgWndClose) {
    MenuOverayStopOrMenuOverayRefresh();
    AppDlg = 0;
    if (aOpCode == EIDNO) {
      askCpToCloseBtSpp(0);
    } else if (aOpCode == EIDYES) {
      askCpToCloseBtSpp(1);
      if (USB_Inserted != 0) {
        if (gUsbSettingsMode == 0) {
          USBUPdateStatus = USB_INSERTED;
          ShowDlg(EDlgConfirmation, LDLG_TALVORA_LINK_DESK_CONNECTED, kNoticeMs, kPlain);
          mAppDlgCmd = ELinkDeskEnable;
        } else if (gUsbSettingsMode == 1 || gUsbSettingsMode == 2) {
          USBUPdateStatus = USB_INSERTED;
          AnswerUsbNotice();
          mAppDlgCmd = EAppMsgNone;
        } else {
          HandleUSBConnectePopup();
          mAppDlgCmd = EAppMsgNone;
        }
      }
    }
  }
}

// ---- The modem side's USB and card reports ----

void CAppMsgTask::AskSerialPortQuestion() {
  DeleteDlg(&mLinkDeskDialogID);
  AppDlg = ShowDlg(EDlgConfirmation, LDLG_MSG_USB_CONNECTED, kSppQuestionMs, kPlain, ECmdYesNo);
}

void CAppMsgTask::HandleUsbSysControl(UINT8 sub, const UINT8* data, UINT32 size) {
  switch (sub) {
    case IPC_SUB_CMD_USB_CONNECTED:
      gAccess_Tutorial = 1;
      if (gPrivacyLock) {
        // The drives are the owner's: no mode is offered before the main menu has the privacy
        // password. Its acceptance tells the modem side (and asks the mode when the setting
        // says so); a wrong one or back leaves USB unused.
        gUsbAwaitsPassword = 1;
        CAppInterface::RequestSetLCDStatus(LCD_ON);
        EndEveryApplication();
        NU_Sleep(kSettleTicks);
        gUSBConDlg = ShowDlg(EDlgWaiting, LDLG_USB_CONNECTED, kReinsertMs, kPlain);
        gCheckApp = FALSE;
        SendToMainMenu(ECMD_MAINMENU_PRIVACY);
      } else if (gIsBtSppConnected != 0) {
        USB_Inserted = 1;
        AskSerialPortQuestion();
      } else {
        HandleEvent(1);
      }
      break;
    case IPC_SUB_CMD_USB_SEL: {
      _DeletePopupWidow();
      USB_Inserted = 1;
      USBUPdateStatus = USB_INSERTED;
      const UINT8 mode = size >= 1 && data != nullptr ? data[0] : 0;
      if (CardUpdating()) {
        // The USB mode manager already waits for this connection's notice: it is owed until
        // the card's update ends.
        USBUPdateFlage = 1;
        if (mode == 1 || mode == 2) mOwedUsbMode = mode;
        break;
      }
      if (mode != 1 && mode != 2) break;
      CableTakesFormatDialog();
      EndEveryApplication();
      CAppInterface::RequestSetLCDStatus(LCD_ON);
      if (gIsBtSppConnected != 0) {
        AskSerialPortQuestion();
        break;
      }
      // A system dialog holds the screen and refuses the notice whose closing would let the
      // USB mode manager go on (or no notice can be shown): it goes on at once.
      if (CAppInterface::GetDialogPopup() ||
          ShowDlg(EDlgConfirmation, LDLG_USB_CONNECTED, kNoticeMs, kPlain) == 0) {
        AnswerUsbNotice();
        break;
      }
      mAppDlgCmd = mode == 1 ? EMediaPlayerDefault : EMassStorageDefault;
      mUsbNoticeOwed = true;
      break;
    }
    case IPC_SUB_CMD_USB_DISCONNECTED:
      gUsbAwaitsPassword = 0;
      if (gPrivacyLock) {
        // The password entry the cable asked for goes with it.
        SendToMainMenu(ECMD_MAINMENU_DEL_NUMCTL);
        MenuOverayStopOrMenuOverayRefresh();
      }
      DeleteDlg(&AppDlg);
      DeleteDlg(&mUmsConDlg);
      mOwedUsbMode = 0;
      mUsbNoticeOwed = false;
      gUsbMode = CANCEL_ASK;
      HandleEvent(3);
      break;
    case IPC_SUB_CMD_TFLASH: {
      gAccess_Tutorial = 1;
      if (size < 1 || data == nullptr) break;
      if (data[0] == 1) {
        gTflashIStatus = 1;
        // A card coming in stops a running language update; it runs again afterwards.
        StopLangDBUpdate();
      } else if (data[0] == 0) {
        gTflashIStatus = 0;
      }
      break;
    }
    default: break;
  }
}

// ---- Answers of the USB mode manager and the data manager ----

// A running language update is stopped and owed: it runs again when the storage is free.
void CAppMsgTask::StopLangDBUpdate() {
  if (mLangDBUpdate == 1 && gLangDBUpdateStop == 0) {
    gLangDBUpdateStop = 1;
    gNeedDBUpdate = 1;
  }
}

// A mass-storage or media-player connection opens: the storage is the PC's.
void CAppMsgTask::UsbSessionOpens() {
  USBUPdateStatus = USB_CONNECTED;
  StopLangDBUpdate();
  EndEveryApplication();
  _DeletePopupWidow();
}

void CAppMsgTask::HandleUMSEventHandle(UNSIGNED sub) {
  switch (sub) {
    case SUB_CMD_UMS_CONNECT:
      UsbSessionOpens();
      ShowDlg(EDlgConfirmation, LDLG_UMS_CONNECTED, kNoticeMs, kPlain);
      mAppDlgCmd = EMassStorageEnable;
      SndUmsConnectMsgToDataManagerTask();
      break;
    case SUB_CMD_UMS_DISCONNECT:
      gAccess_Tutorial = 0;
      USBUPdateStatus = USB_UPDATE;
      sendDbUpdateStartToUsb();
      notifyDbUpdateStart(0);
      SndUmsDisconnectMsgToDataManagerTask();
      break;
    case SUB_CMD_UMS_DB_INIT_COMPLETE: UsbDbDone(false, true); break;
    case SUB_CMD_UMS_DB_UPDATE_FAIL: UsbDbDone(false, false); break;
    case SUB_CMD_DB_UPDATE_INIT:
      EndEveryApplication();
      NU_Sleep(kSettleTicks);
      Camera_Camcorder_DefaultName();
      break;
    case SUB_CMD_DB_UPDATE_START:
      gAccess_Tutorial = 1;
      EndEveryApplication();
      NU_Sleep(kSettleTicks);
      Camera_Camcorder_DefaultName();
      if (mLangDBUpdate == 0 && !CardUpdating() &&
          !(USB_Inserted != 0 && (USBUPdateStatus == USB_CONNECTED || USBUPdateStatus == USB_DISCONNECTED ||
                                  USBUPdateStatus == USB_UPDATE))) {
        StartLangDBUpdate(1);
      } else {
        gLangDBUpdateStop = 1;
        gNeedDBUpdate = 1;
      }
      break;
    case SUB_CMD_DB_UPDATE_END:
      gAccess_Tutorial = 0;
      if (gNeedDBUpdate != 0) {
        // Owed while it ran: once more, under the same dialog.
        gNeedDBUpdate = 0;
        gLangDBUpdateStop = 0;
        SndDBUpdateStartMsgToDataManagerTask();
        break;
      }
      mLangDBUpdate = 0;
      DeleteDlg(&mDBUpdateDlg);
      sendDbUpdateCompleteToUsb();
      notifyDbUpdateCompleted(1);
      if (!CardIn() && USB_Inserted == 0) ShowDlg(EDlgConfirmation, LDLG_DB_COMPLETED, kNoticeMs, kPlain);
      break;
    case SUB_CMD_ERRDB_UPDATE_START:
      gAccess_Tutorial = 1;
      EndEveryApplication();
      NU_Sleep(kSettleTicks);
      Camera_Camcorder_DefaultName();
      if (mERRDBUpdateDlg == 0) mERRDBUpdateDlg = ShowDlg(EDlgWaiting, LDLG_DB_UPDATING, kNoticeMs, kUpdate);
      sendDbUpdateStartToUsb();
      notifyDbUpdateStart(1);
      SndERRDBUpdateStartMsgToDataManagerTask();
      break;
    case SUB_CMD_ERRDB_UPDATE_END:
      gAccess_Tutorial = 0;
      DeleteDlg(&mERRDBUpdateDlg);
      sendDbUpdateCompleteToUsb();
      notifyDbUpdateCompleted(1);
      if (!CardIn() && USB_Inserted == 0) ShowDlg(EDlgConfirmation, LDLG_DB_COMPLETED, kNoticeMs, kPlain);
      break;
    case SUB_CMD_UMS_DB_REINIT:
      gAccess_Tutorial = 1;
      mDBReinit = 1;
      if (mDBInitDlg == 0) mDBInitDlg = ShowDlg(EDlgWaiting, LDLG_DB_UPDATING, kNoticeMs, kUpdate);
      sendDbUpdateStartToUsb();
      notifyDbUpdateStart(0);
      break;
    case SUB_CMD_UMS_DB_REINIT_COMPLETE:
      gAccess_Tutorial = 0;
      mDBReinit = 0;
      DeleteDlg(&mDBInitDlg);
      sendDbUpdateCompleteToUsb();
      notifyDbUpdateCompleted(0);
      if (!CardIn() && USB_Inserted == 0) ShowDlg(EDlgConfirmation, LDLG_DB_COMPLETED, kNoticeMs, kPlain);
      // What came in meanwhile runs now.
      if (CardIn()) {
        HandleEvent(2);
      } else if (USB_Inserted != 0) {
        HandleEvent(1);
      }
      break;
    case SUB_CMD_UMS_DB_REINITDEFAULT_COMPLETE:
      sendDbUpdateCompleteToUsb();
      notifyDbUpdateCompleted(0);
      break;
    default: break;
  }
}

void CAppMsgTask::HandleMTPEventHandle(UNSIGNED sub) {
  switch (sub) {
    case SUB_CMD_MTP_CONNECT:
      UsbSessionOpens();
      SndMTPConnectMsgToDataManagerTask();
      if (!DlgOpen(mMTPInitDlg)) {
        mMTPInitDlg = ShowDlg(EDlgWaiting, LDLG_INITIALIZING, kNoticeMs, kConnect);
        sendInitPopupSuccessMsgToMtp();
      }
      break;
    case SUB_CMD_MTP_INIT_COMPLETE:
      USBUPdateStatus = USB_CONNECTED;
      DeleteDlg(&mMTPInitDlg);
      ShowDlg(EDlgConfirmation, LDLG_MTP_CONNECTED, kNoticeMs, kPlain);
      mAppDlgCmd = EMediaPlayerEnable;
      break;
    case SUB_CMD_MTP_DISCONNECT:
      USBUPdateStatus = USB_UPDATE;
      sendDbUpdateStartToUsb();
      notifyDbUpdateStart(0);
      SndMTPDisconnectMsgToDataManagerTask();
      break;
    case SUB_CMD_MTP_DB_INIT_COMPLETE: UsbDbDone(true, true); break;
    case SUB_CMD_MTP_DB_UPDATE_FAIL: UsbDbDone(true, false); break;
    default: break;
  }
}

void CAppMsgTask::UsbDbDone(bool mtp, bool ok) {
  if (!mtp) gAccess_Tutorial = 0;
  USBUPdateStatus = USB_FINISH;
  if (mtp) DeleteDlg(&mMTPInitDlg);
  DeleteDlg(&mUmsConDlg);
  DeleteDlg(&mUmsDisconnectDlg);
  sendDbUpdateCompleteToUsb();
  notifyDbUpdateCompleted(0);
  ShowDlg(EDlgConfirmation, ok ? LDLG_DB_COMPLETED : LDLG_DB_FAIL, kNoticeMs, kPlain);
  mAppDlgCmd = ok ? EUsbCompleted : EUsbFailed;
  if (ok && gNeedDBUpdate != 0 && T_FLASHUPdateFlage == 0) StartLangDBUpdate(0);
}

void CAppMsgTask::HandleTflashEventHandle(UNSIGNED sub) {
  switch (sub) {
    case SUB_CMD_TFLASH_CONNECT: HandleEvent(2); break;
    case SUB_CMD_TFLASH_DISCONNECT: HandleEvent(4); break;
    case SUB_CMD_TFLASH_DB_UPDATE_READY:
      if (!DlgOpen(mTflashConDlg)) {
        mTflashConDlg = ShowDlg(EDlgWaiting, LDLG_DB_MEMORY_INSERT, kNoticeMs, kUpdate);
      }
      if (!ToDataManager(CMD_TFLASH_EVENT, SUB_CMD_TFLASH_DB_UPDATE_READY)) CardDbDone(false);
      break;
    case SUB_CMD_TFLASH_DB_UPDATE_READY_COMPLETE:
      T_FLASHUPdateStatus = FLASH_UPDATE;
      sendDbUpdateStartToUsb();
      notifyDbUpdateStart(1);
      SndTflashUpdateStartMsgToDataManagerTask();
      break;
    case SUB_CMD_TFLASH_DB_INIT_COMPLETE: CardDbDone(true); break;
    case SUB_CMD_TFLASH_DB_UPDATE_FAIL: CardDbDone(false); break;
    case SUB_CMD_TFLASH_UNRECOGNIZED:
    case SUB_CMD_TFLASH_NEED_FORMAT:
      gTflashStatus = 0;
      T_FLASHUPdateFlage = 0;
      T_FLASHUPdateStatus = FLASH_NONE;
      DeleteDlg(&mTflashConDlg);
      EndEveryApplication();
      if (sub == SUB_CMD_TFLASH_UNRECOGNIZED) {
        ShowDlg(EDlgConfirmation, LDLG_MMC_FAIL_REINSERT_CARD, kReinsertMs, kPlain);
      } else if (mDialogID == 0 && gDialogManager != nullptr) {
        const INT32 id = CAppInterface::RequestSysDlg(SUB_CMD_FORMAT, nullptr);
        if (id > 0) mDialogID = id;
      }
      break;
    default: break;
  }
}

void CAppMsgTask::CardDbDone(bool ok) {
  T_FLASHUPdateStatus = FLASH_FINISH;
  DeleteDlg(&mTflashConDlg);
  sendDbUpdateCompleteToUsb();
  notifyDbUpdateCompleted(1);
  ShowDlg(EDlgConfirmation, ok ? LDLG_DB_COMPLETED : LDLG_DB_FAIL, kNoticeMs, kPlain);
  mAppDlgCmd = ok ? ETflashCompleted : ETflashFailed;
  if (mOwedUsbMode != 0) {
    const UINT8 mode = mOwedUsbMode;
    mOwedUsbMode = 0;
    if (USB_Inserted != 0) HandleUsbSysControl(IPC_SUB_CMD_USB_SEL, &mode, 1);
  }
  if (!ok) return;
  if (gNeedDBUpdate != 0 && USBUPdateFlage == 0) StartLangDBUpdate(0);
  gAccess_Tutorial = 0;
}

void CAppMsgTask::HandleLINKDESKEventHandle(UNSIGNED sub) {
  switch (sub) {
    case SUB_CMD_LINKDESK_CONNECT:
      if (gUsbSettingsMode != 0) {
        USBUPdateStatus = USB_INSERTED;
        if (mUmsConDlg == 0) {
          ShowDlg(EDlgConfirmation, LDLG_TALVORA_LINK_DESK_CONNECTED, kNoticeMs, kPlain);
          mAppDlgCmd = ELinkDeskEnable;
        }
      } else {
        USB_Inserted = 1;
        if (gIsBtSppConnected != 0) {
          AskSerialPortQuestion();
          break;
        }
        USBUPdateStatus = USB_INSERTED;
        EndEveryApplication();
        CAppInterface::RequestSetLCDStatus(LCD_ON);
        ShowDlg(EDlgConfirmation, LDLG_USB_CONNECTED, kNoticeMs, kPlain);
        mAppDlgCmd = ELinkDeskDefault;
      }
      break;
    case SUB_CMD_LINKDESK_DISCONNECT: USBUPdateStatus = USB_NONE; break;
    case SUB_CMD_LINKDESK_START:
      mBTSPPConnected = 1;
      DeleteDlg(&mLinkDeskDialogID);
      USBUPdateStatus = USB_CONNECTED;
      if (mUmsConDlg == 0) mUmsConDlg = ShowDlg(EDlgWaiting, LDLG_CONNECTED_WITH_LINK_DESK, kNoticeMs, kConnect);
      break;
    case SUB_CMD_LINKDESK_END:
      mBTSPPConnected = 0;
      USBUPdateStatus = USB_FINISH;
      DeleteDlg(&mUmsConDlg);
      break;
    default: break;
  }
}

// ---- Updates ----

void CAppMsgTask::StartLangDBUpdate(int target) {
  gLangDBUpdateStop = 0;
  gNeedDBUpdate = 0;
  mLangDBUpdate = 1;
  if (mDBUpdateDlg == 0) mDBUpdateDlg = ShowDlg(EDlgWaiting, LDLG_DB_UPDATING, kNoticeMs, kUpdate);
  sendDbUpdateStartToUsb();
  notifyDbUpdateStart(target);
  SndDBUpdateStartMsgToDataManagerTask();
}

bool CAppMsgTask::IsMMCUpdated() { return CardUpdating(); }

void CAppMsgTask::DisplayWattingDlg() {
  if (mTflashConDlg != 0 && !DlgOpen(mTflashConDlg)) {
    mTflashConDlg = ShowDlg(EDlgWaiting, LDLG_DB_MEMORY_INSERT, kNoticeMs, kUpdate);
  }
}

void CAppMsgTask::Camera_Camcorder_DefaultName() {
  const UINT16 language = TheSetting.GetData(DATA_LANGUAGE);
  UNICHAR photo[30] = {}, video[30] = {};
  UTF8toUCS2(photo, 30, get_text(LCAMERA_SETTINGS_DEFAULT_NAME_PHOTO_7CHAR, language));
  UTF8toUCS2(video, 30, get_text(LCAMERA_SETTINGS_DEFAULT_NAME_VIDEO_7CHAR, language));
  CameraSettingDB().SetDefaultName(photo);
  CamcorderSettingDB().SetDefaultName(video);
}

// ---- Notices to the data manager ----

bool CAppMsgTask::ToDataManager(UINT32 main, UINT32 sub) {
  UNSIGNED record[2] = {main, sub};
  const STATUS status = NU_Send_To_Queue(&QDataManager, record, 2, NU_SUSPEND);
  if (status != NU_SUCCESS && DBG_ON(KCOMMON | KERROR)) {
    sprintln("[AppMsgTask] the data manager was not told {%#x, %u} (%d)", static_cast<unsigned>(main),
             static_cast<unsigned>(sub), static_cast<int>(status));
  }
  return status == NU_SUCCESS;
}

void CAppMsgTask::SndUmsConnectMsgToDataManagerTask() { ToDataManager(CMD_UMS_EVENT, SUB_CMD_UMS_CONNECT); }

void CAppMsgTask::SndUmsDisconnectMsgToDataManagerTask() {
  DeleteDlg(&mUmsConDlg);
  if (!DlgOpen(mUmsDisconnectDlg)) {
    mUmsDisconnectDlg = ShowDlg(EDlgWaiting, LDLG_DB_CABLE_DISCONNECTED, kNoticeMs, kUpdate);
  }
  if (!ToDataManager(CMD_UMS_EVENT, SUB_CMD_UMS_DISCONNECT)) UsbDbDone(false, false);
}

void CAppMsgTask::SndMTPConnectMsgToDataManagerTask() { ToDataManager(CMD_MTP_EVENT, SUB_CMD_MTP_CONNECT); }

void CAppMsgTask::SndMTPDisconnectMsgToDataManagerTask() {
  DeleteDlg(&mUmsConDlg);
  if (!DlgOpen(mUmsDisconnectDlg)) {
    mUmsDisconnectDlg = ShowDlg(EDlgWaiting, LDLG_DB_CABLE_DISCONNECTED, kNoticeMs, kUpdate);
  }
  if (!ToDataManager(CMD_MTP_EVENT, SUB_CMD_MTP_DISCONNECT)) UsbDbDone(true, false);
}

void CAppMsgTask::SndDBUpdateStartMsgToDataManagerTask() {
  if (ToDataManager(CMD_UMS_EVENT, SUB_CMD_DB_UPDATE_START)) return;
  gNeedDBUpdate = 0;
  HandleUMSEventHandle(SUB_CMD_DB_UPDATE_END);
}

void CAppMsgTask::SndERRDBUpdateStartMsgToDataManagerTask() {
  if (!ToDataManager(CMD_UMS_EVENT, SUB_CMD_ERRDB_UPDATE_START)) HandleUMSEventHandle(SUB_CMD_ERRDB_UPDATE_END);
}

void CAppMsgTask::SndTflashUpdateStartMsgToDataManagerTask() {
  if (!ToDataManager(CMD_TFLASH_EVENT, SUB_CMD_TFLASH_CONNECT)) CardDbDone(false);
}

// The dialog comes after every message already queued: the ready notice goes through the
// manager's own queue first.
void CAppMsgTask::SndTflashInsertMsgToDataManagerTask() {
  _DeletePopupWidow();
  EndEveryApplication();
  if (!PostToSelf(CMD_TFLASH_EVENT, SUB_CMD_TFLASH_DB_UPDATE_READY)) {
    HandleTflashEventHandle(SUB_CMD_TFLASH_DB_UPDATE_READY);
  }
}

void CAppMsgTask::SndTflashRemoveMsgToDataManagerTask() {
  DeleteDlg(&mTflashConDlg);
  if (mDialogID != 0) CAppInterface::RequestSysDlgDelete(mDialogID);
  mDialogID = 0;
  ToDataManager(CMD_TFLASH_EVENT, SUB_CMD_TFLASH_DISCONNECT);
}

void CAppMsgTask::SndCPDBInitDoneMsgToDataManagerTask() { ToDataManager(CMD_CP_EVENT, SUB_CMD_DB_INIT_DONE); }
