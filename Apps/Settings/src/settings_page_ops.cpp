// The main settings page's row operations that set no value: the applications' settings
// pages, the memory tab with the card format, the page's dialogs, and the PMP reset behind the
// phone password.

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/DataManager.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "Apps/Settings/inc/settings_memory.h"
#include "Apps/Settings/inc/settings_memory_detail.h"
#include "Apps/Settings/inc/settings_memory_status.h"
#include "Apps/Settings/inc/settings_page.h"
#include "Apps/Settings/inc/settings_text.h"
#include "FSDB/port/fsdb.h"
#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"
#include "drivers/lcd/lcdc_task.h"
#include "usb/ums_mtp.h"

namespace {

constexpr INT32 kDialogMs = 3000;
constexpr UNSIGNED kResetSettleTicks = 1000;
constexpr UNSIGNED kScreenOffTicks = 200;
// The media library's drive selector of the memory card.
constexpr UINT8 kCardRows = 0;

// The Applications tab's rows and the pages they open.
constexpr AppId kApplicationPages[] = {EAppVideoPlayer, EAppMusicPlayer, EAppAlbum,
                                       EAppEbookViewer, EAppCamera,      EAppCamcorder};

void PostScreenOff() {
  PublishMessage message;
  message.setMainEvent(LCD_OFF);
  if (NU_Send_To_Queue(LCDC_GetQueue(), &message, 5, NU_SUSPEND) != NU_SUCCESS) {
    AssertCStub("Apps\\Settings\\SRC\\SettingsPage", __LINE__);
  }
}

void SendResetRequest() {
  const UINT8 message[6] = {static_cast<UINT8>(IPC_SEND_CMD_SYS_CONTROL), 0, 0, 0, IPC_SEND_SUB_CMD_RESET_REQUEST, 0};
  ::SendMessage(message, sizeof message);
}

}  // namespace

INT32 CSettingsPage::Dialog(DialogType aType, CmdBarType aBar, const std::u16string& aText) {
  if (gDialogManager == nullptr) return -1;
  return gDialogManager->RegisterAppDlg(this, aType, aBar, reinterpret_cast<const UNICHAR*>(aText.c_str()),
                                        kDialogMs, 0);
}

void CSettingsPage::DeleteWaitingDialog(INT32& aId) {
  if (gDialogManager != nullptr && aId > 0) gDialogManager->WaitingDlgDelete(aId);
  aId = 0;
}

void CSettingsPage::OpenApplicationPage(UINT32 aRow) {
  if (aRow >= std::size(kApplicationPages)) return;
  CSettingPage** members[] = {&mVideoSettingPage,  &mMusicSettingPage,  &mAlbumSettingPage,
                              &mEbookSettingPage, &mCameraSettingPage, &mCamcoderSettingPage};
  CSettingPage*& page = *members[aRow];
  if (page != nullptr) {
    page->UnHideWindow();
    return;
  }
  page = new CSettingPage(mParentWnd, this, mMainTContainer);
  page->CreateSettingWnd(kApplicationPages[aRow]);
  // Inside the settings the page stands on the settings' own background.
  SettingsUseBackground(page->GetWindowHandle());
  SettingsBackgroundControl(page, rect{0, 60, kScreenWidth, kScreenHeight});
  page->InitSettingPage(TRUE);
}

void CSettingsPage::MemoryOperation(UINT32 aRow) {
  switch (aRow) {
    case 0:
      delete mSettingsMemory;
      mSettingsMemory = new CSettingsMemory(mParentWnd, mTContainer);
      mSettingsMemory->CreateLibraryListWnd();
      mSettingsMemory->InitLibraryListWnd();
      break;
    case 1:
      if (gTflashStatus == 0) {
        Dialog(EDlgConfirmation, ECmdNone, SettingsText(LSETTING_MEMORY_CARD_NOEXIST));
      } else if (gTflashStatus == 1) {
        delete mSettingsMemoryDetail;
        mSettingsMemoryDetail = new CSettingsMemoryDetail(mParentWnd, mTContainer);
        mSettingsMemoryDetail->CreateMemoryCardStatus();
        mSettingsMemoryDetail->SetMemoryCardStatus();
      }
      break;
    case 2: SetupDialogBox(ESettingsDlgFormat); break;
    case 3:
      delete mSettingsMemoryStatus;
      mSettingsMemoryStatus = new CSettingsMemoryStatus(mParentWnd, mTContainer);
      mSettingsMemoryStatus->CreateSettingWnd();
      mSettingsMemoryStatus->InitSettingsMemoryStatus();
      break;
    default: break;
  }
}

void CSettingsPage::SetupDialogBox(SettingsDialog aDialog) {
  switch (aDialog) {
    case ESettingsDlgFormat:
      if (gTflashStatus == 0) {
        Dialog(EDlgConfirmation, ECmdNone, SettingsText(LSETTING_MEMORY_CARD_NOEXIST));
      } else if (gTflashStatus == 1) {
        dialogCmd = aDialog;
        Dialog(EDlgQuestion, ECmdYesNo, SettingsText(LSETTING_FORMAT_ERASE_ALL_DATA_IS_CONTINUE));
      }
      break;
    case ESettingsDlgFormatting:
      dialogCmd = aDialog;
      mFormatDlg = Dialog(EDlgWaiting, ECmdNone, SettingsText(LSETTING_FORMATTING));
      break;
    case ESettingsDlgFormatCompleted:
      dialogCmd = aDialog;
      Dialog(EDlgConfirmation, ECmdNone, SettingsText(LSETTING_COMPLETED));
      break;
    case ESettingsDlgPMPReset:
      dialogCmd = aDialog;
      Dialog(EDlgQuestion, ECmdYesNo, SettingsText(LSETTING_DLG_PMP_RESET_RESTART_PHONE_IS_CONTINUE));
      break;
    case ESettingsDlgPMPResetting:
      dialogCmd = aDialog;
      mResettingDlg = Dialog(EDlgWaiting, ECmdNone, SettingsText(LSETTING_DLG_RESETTING));
      break;
    case ESettingsDlgPMPResetComplete:
      dialogCmd = aDialog;
      Dialog(EDlgConfirmation, ECmdOkOnlyL, SettingsText(LSETTING_DLG_MASTER_RESET_COMPLETED_PHONE_RESTARTED));
      break;
    default: break;
  }
}

void CSettingsPage::HandleDialogWndEvent(DialogWndEvent /*aDlgEvent*/, INT16 aOpCode, INT32 /*aAppDlgId*/) {
  if (dialogCmd == ESettingsDlgFormat && aOpCode == kSettingsEIDYES) {
    FormatMemoryCard();
  } else if (dialogCmd == ESettingsDlgPMPReset && aOpCode == kSettingsEIDYES) {
    ResetPhone();
  } else if (dialogCmd == ESettingsDlgPMPResetComplete && aOpCode == kSettingsEIDOK) {
    RestartPhone();
  }
}

// A card the format could not finish is not reported as formatted: its rows and folders stay
// as the card now has them, and the user is asked to put it in again.
void CSettingsPage::FormatMemoryCard() {
  SetupDialogBox(ESettingsDlgFormatting);
  const INT32 result = mFileMgr->formatFileSystem(u"/b/");
  if (result == 0) {
    mMusicDB->RemoveAllFiles(kCardRows);
    mAlbumDB->RemoveAllVideoFiles(kCardRows);
    mAlbumDB->RemoveAllImageFiles(kCardRows);
    mFileViewerDB->RemoveAllFiles(kCardRows);
    ExternalFileMgr().createDefaultFolder();
  }
  DeleteWaitingDialog(mFormatDlg);
  if (result == 0) {
    SetupDialogBox(ESettingsDlgFormatCompleted);
  } else {
    DBG_LINE(KERROR, "[Settings] format of /b/ failed (%d)", result);
    dialogCmd = ESettingsDlgFormatCompleted;
    Dialog(EDlgWarning, ECmdNone, SettingsText(LDLG_MMC_FAIL_REINSERT_CARD));
  }
}

// The database lives on /c/: it is closed through its task before the drive goes, so that no
// page it still holds lands on the new drive; the next start makes it again with its default
// rows. A drive that could not be formatted is reported and the phone is not restarted.
void CSettingsPage::ResetPhone() {
  SetupDialogBox(ESettingsDlgPMPResetting);
  gUsbSettingsMode = LINKDESK_ASK;  // ask on connection
  notifyUsbSettingsChange();
  FSDB_Shutdown("fsdb.db");
  const INT32 result = mFileMgr->formatFileSystem(u"/c/");
  SleepWithoutUILock(kResetSettleTicks);
  DeleteWaitingDialog(mResettingDlg);
  if (result == 0) {
    SetupDialogBox(ESettingsDlgPMPResetComplete);
  } else {
    DBG_LINE(KERROR, "[Settings] format of /c/ failed (%d)", result);
    dialogCmd = ESettingsDlgPMPResetting;
    Dialog(EDlgWarning, ECmdNone, SettingsText(LALBUM_DLG_FAIL));
  }
}

void CSettingsPage::RestartPhone() {
  PostScreenOff();
  SleepWithoutUILock(kScreenOffTicks);
  SendResetRequest();
}

void CSettingsPage::PMPReset() {
  delete mNumberControl;
  mNumberControl = new CNumberControl(this, this);
  mNumberControl->SetData();
  mNumberControl->InitControl();
}

void CSettingsPage::NumberControlEvent(char* aValue, NumCtrlEvent aCtrlEvent) {
  DBG_LINE(KGRAFIX, "[Settings] mSettingPage - NumberControlEvent - NumCtrlEvent %d", aCtrlEvent);
  if (mSettingsMemory != nullptr && !mSettingsMemory->IsHidden()) {
    mSettingsMemory->NumberControlEvent(aValue, aCtrlEvent);
    return;
  }
  // The entry reports from inside its own key handling: the key routing deletes it once that
  // has returned.
  if (mNumberControl != nullptr) mNumberControl->HideControl();
  mNumberControl = nullptr;
  Redraw();
  if (aCtrlEvent != CenterKeyClosed) return;
  if (SettingsPasswordMatches(aValue)) {
    SetupDialogBox(ESettingsDlgPMPReset);
  } else {
    Dialog(EDlgWarning, ECmdNone, SettingsText(LDLG_INVAILD_PASSWORD));
  }
}
