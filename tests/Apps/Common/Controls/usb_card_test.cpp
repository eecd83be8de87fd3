// The application manager's arbitration between USB and the memory card and the library
// updates that follow: what each event shows (the dialogs' texts) and sends the data manager,
// one side's work waiting while the other's runs, the USB mode popup's answer, the language
// update that becomes owed and runs again, and a data manager that cannot be told.

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_usb_card.h"
#include "base/app_notices.h"
#include "Apps/Common/inc/DataManagerTask.h"
#include "base/ipc_categories.h"
#include "tests/support/standin_window.h"
#include "tests/support/standin_apps.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "usb/ums_mtp.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "base/key.h"
#include "base/superpage.h"
#include "base/base/queue_load.h"
#include "control_board.h"

namespace {

class UsbCardTest : public controls_test::ControlBoard {
 protected:
  // The manager's state as at power-on, the data manager's queue (read by the test) and the
  // manager's own queue (where the USB side's notices land).
  void StartInTask() override {
    ControlBoard::StartInTask();
    TheKey.Create();
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    TheSuperPage.HallSensing = 0;
    gDialogManager = new CDialogManager();
    USBUPdateStatus = USB_NONE;
    T_FLASHUPdateStatus = FLASH_NONE;
    USB_Inserted = USBUPdateFlage = T_FLASHUPdateFlage = 0;
    gTflashStatus = 0;
    gNeedDBUpdate = gLangDBUpdateStop = 0;
    gUsbSettingsMode = LINKDESK_ASK;
    gUsbMode = NOSEL_ASK;
    Init_UMS();
    CreateUmsMtpQueues();
    std::memset(&QDataManager, 0, sizeof QDataManager);
    ASSERT_EQ(NU_Create_Queue(&QDataManager, const_cast<CHAR*>("DataManagerQueue"), dm_queue_, 64, NU_VARIABLE_SIZE,
                              8, NU_FIFO),
              NU_SUCCESS);
    std::memset(&AppComQueue, 0, sizeof AppComQueue);
    ASSERT_EQ(NU_Create_Queue(&AppComQueue, const_cast<CHAR*>("AppQueue"), app_queue_, 64, NU_VARIABLE_SIZE, 8,
                              NU_FIFO),
              NU_SUCCESS);
  }

  // What reached a queue, as "MAIN/SUB" with the family's last hex digit.
  static std::vector<std::string> Taken(NU_QUEUE* q) {
    std::vector<std::string> got;
    UNSIGNED r[8] = {}, size = 0;
    while (NU_Receive_From_Queue(q, r, 8, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      got.push_back(std::to_string(r[0] & 0xF) + "/" + std::to_string(r[1]));
    }
    return got;
  }
  // The application dialogs registered now, their texts, oldest first.
  static std::vector<std::string> Dialogs() {
    std::vector<std::string> out;
    CNode* n = gDialogManager->mAppDlgNodeMgr.GetFirstNode();
    for (bool more = n != nullptr; more; more = gDialogManager->mAppDlgNodeMgr.GetNextNode(n)) {
      const std::u16string t = static_cast<CDlgNode*>(n->mInstance)->AppDlg->mDlgStruct.mDlgText;
      out.emplace_back(t.begin(), t.end());
    }
    return out;
  }
  static void CloseDialogs() { gDialogManager->DeleteAllAppDialog(); }

  UNSIGNED dm_queue_[64] = {};
  UNSIGNED app_queue_[64] = {};
};

using V = std::vector<std::string>;

TEST_F(UsbCardTest, TheCardAndUsbWaitForEachOther) {
  Run([&] {
    MGrafixProc::ObtainUILock();
    CAppMsgTask m;
    // A card's update runs: the cable in waits for it, nothing is shown.
    gTflashStatus = 1;
    T_FLASHUPdateStatus = FLASH_UPDATE;
    m.HandleEvent(1);
    EXPECT_EQ(USBUPdateFlage, 1);
    EXPECT_EQ(Dialogs(), V{});
    // Its end says so; the cable's notice waits for the next USB event.
    m.HandleTflashEventHandle(SUB_CMD_TFLASH_DB_INIT_COMPLETE);
    EXPECT_EQ(T_FLASHUPdateStatus, FLASH_FINISH);
    EXPECT_EQ(Dialogs(), V{"DB update completed"});
    CloseDialogs();
    m.USBRemoved();

    // A mass-storage connection runs: a card put in waits, and its update starts when the
    // cable goes.
    gTflashStatus = 0;
    T_FLASHUPdateStatus = FLASH_NONE;
    USB_Inserted = 1;
    USBUPdateStatus = USB_CONNECTED;
    m.HandleEvent(2);
    EXPECT_EQ(T_FLASHUPdateFlage, 1);
    EXPECT_EQ(Taken(&QDataManager), V{});
    EXPECT_EQ(Dialogs(), V{});
    m.HandleEvent(3);
    EXPECT_EQ(Dialogs(), V{"Memory card inserted.\nDB updating..."});
    EXPECT_EQ(Taken(&QDataManager), V{"7/3"});
    EXPECT_TRUE(CAppMsgTask::IsMMCUpdated());
    // 500 ticks later the data manager says it is ready: the rebuild is asked for.
    m.HandleTflashEventHandle(SUB_CMD_TFLASH_DB_UPDATE_READY_COMPLETE);
    EXPECT_EQ(Taken(&QDataManager), V{"7/1"});
    EXPECT_EQ(T_FLASHUPdateStatus, FLASH_UPDATE);
    MGrafixProc::ReleaseUILock();
  });
}

TEST_F(UsbCardTest, TheAskModePopupsThirdRowOpensMassStorage) {
  Run([&] {
    MGrafixProc::ObtainUILock();
    CAppMsgTask m;
    m.HandleUsbSysControl(IPC_SUB_CMD_USB_CONNECTED, nullptr, 0);
    EXPECT_EQ(Dialogs(), V{"USB cable connected"});
    EXPECT_EQ(m.mAppDlgCmd, EUsbConnect);
    // The notice's time is up: the mode popup.
    m.HandleDialogWndEvent(EDlgWndAutoClose, 0, 0);
    ASSERT_NE(m.mPopupWnd, nullptr);
    ASSERT_NE(m.mPopupListBox, nullptr);
    // "Select mode" over the three modes as radio rows, Link Desk marked.
    EXPECT_EQ(std::u16string(m.mPopupWnd->mTitleText), u"Select mode");
    EXPECT_FALSE(m.mPopupWnd->IsHidden());
    CListBox& list = *m.mPopupListBox;
    ASSERT_EQ(list.GetListBoxItemCount(), 3u);
    const char16_t* const kRows[] = {u"Link Desk", u"Media player", u"Mass storage"};
    for (UINT32 row = 0; row < 3; ++row) EXPECT_EQ(std::u16string(list.GetItemText(row)), kRows[row]);
    EXPECT_EQ(list.GetFrontSelectedItemIndexVector(), std::vector<UINT32>{0});
    EXPECT_EQ(gTATUpdateForShiftText, TRUE);
    // The third row picked with the centre key: the popup's own report carries the answer.
    list.SetFocus(2);
    rsEvent centre{};
    centre.eventType = tkeyClick;
    centre.eventButtons = EKEYCENTER;
    EXPECT_EQ(TK_Send_Message(m.mPopupWnd->GetWindowHandle(), &centre, 0), EKeyConsumed);
    EXPECT_EQ(gUsbMode, UMS_ASK);
    EXPECT_TRUE(m.mPopupWnd->IsHidden());
    // The modem side hears the mode and chooses it; the USB mode manager then opens mass
    // storage and says so (its notice sent here); the manager shows it and tells the data
    // manager, which marks the library as behind.
    sendUmsConMsgToApp();
    ASSERT_EQ(Taken(&AppComQueue), V{"4/1"});
    m.HandleUMSEventHandle(SUB_CMD_UMS_CONNECT);
    EXPECT_EQ(m.mPopupWnd, nullptr);
    EXPECT_EQ(USBUPdateStatus, USB_CONNECTED);
    EXPECT_EQ(Dialogs().back(), "Mass storage mode\nenabled");
    EXPECT_EQ(Taken(&QDataManager), V{"4/1"});
    // A cancelled popup ends the connection's choice. The popup cannot go inside its own key
    // handling: the manager posts its removal to its own queue and removes it from there.
    NU_Delete_Queue(&AppComQueue);
    std::memset(&AppComQueue, 0, sizeof AppComQueue);
    m.CreateCommandProc(&AppComQueue, "AppQueue");
    m.HandleUSBConnectePopup();
    ASSERT_NE(m.mPopupWnd, nullptr);
    rsEvent right{};
    right.eventType = tkeyClick;
    right.eventButtons = EKEYRIGHT;
    TK_Send_Message(m.mPopupWnd->GetWindowHandle(), &right, 0);
    EXPECT_EQ(gUsbMode, CANCEL_ASK);
    EXPECT_EQ(USBUPdateStatus, USB_NONE);
    EXPECT_NE(m.mPopupWnd, nullptr);
    UNSIGNED posted[kCommandMessageWords] = {};
    UNSIGNED words = 0;
    bool closed = false;
    while (m.GetAppQueue()->Receive(posted, kCommandMessageWords, &words, NU_NO_SUSPEND) == NU_SUCCESS) {
      if (posted[0] != CMD_DIALOG_EVENT) continue;
      EXPECT_EQ(posted[1], SUB_CMD_POPUP_CLOSE);
      m._CommandProc(posted[0], posted[1], nullptr, 0);
      closed = true;
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(m.mPopupWnd, nullptr);
    EXPECT_EQ(m.mPopupListBox, nullptr);
    EXPECT_EQ(gTATUpdateForShiftText, FALSE);
    m.DeleteCommandProc();
    MGrafixProc::ReleaseUILock();
  });
}

// A language change during a mass-storage connection is owed and runs when the connection's
// update ends; one more change while it runs makes it run once more under the same dialog.
TEST_F(UsbCardTest, ALanguageUpdateOwedRunsAgain) {
  Run([&] {
    MGrafixProc::ObtainUILock();
    CAppMsgTask m;
    USB_Inserted = 1;
    USBUPdateStatus = USB_CONNECTED;
    m.HandleUMSEventHandle(SUB_CMD_DB_UPDATE_START);
    EXPECT_EQ(gNeedDBUpdate, 1);
    EXPECT_EQ(gLangDBUpdateStop, 1);
    EXPECT_EQ(Taken(&QDataManager), V{});
    EXPECT_EQ(Dialogs(), V{});
    m.HandleUMSEventHandle(SUB_CMD_UMS_DISCONNECT);
    EXPECT_EQ(Dialogs(), V{"Cable disconnected.\nDB updating..."});
    EXPECT_EQ(Taken(&QDataManager), V{"4/2"});
    m.HandleUMSEventHandle(SUB_CMD_UMS_DB_INIT_COMPLETE);
    EXPECT_EQ(Dialogs(), (V{"DB update completed", "DB updating..."}));
    EXPECT_EQ(Taken(&QDataManager), V{"4/9"});
    EXPECT_EQ(gNeedDBUpdate, 0);
    EXPECT_EQ(gLangDBUpdateStop, 0);
    // The cable is out; another change while the update runs.
    m.USBRemoved();
    USBUPdateStatus = USB_NONE;
    CloseDialogs();
    m.mDBUpdateDlg = gDialogManager->RegisterAppDlg(&m, EDlgWaiting, ECmdNone,
                                                    reinterpret_cast<const UNICHAR*>(u"DB updating..."), 1000, 2);
    m.HandleUMSEventHandle(SUB_CMD_DB_UPDATE_START);
    EXPECT_EQ(gNeedDBUpdate, 1);
    m.HandleUMSEventHandle(SUB_CMD_DB_UPDATE_END);
    EXPECT_EQ(Taken(&QDataManager), V{"4/9"});
    EXPECT_EQ(Dialogs(), V{"DB updating..."});
    m.HandleUMSEventHandle(SUB_CMD_DB_UPDATE_END);
    EXPECT_EQ(Taken(&QDataManager), V{});
    EXPECT_EQ(Dialogs(), V{"DB update completed"});
    EXPECT_EQ(m.mLangDBUpdate, 0);
    MGrafixProc::ReleaseUILock();
  });
}

// The data manager cannot be told (its queue is gone): the update's dialog does not wait for
// an answer that cannot come; it gives way to the failure.
TEST_F(UsbCardTest, AnUpdateTheDataManagerCannotBeToldEndsAsFailed) {
  Run([&] {
    ASSERT_EQ(NU_Delete_Queue(&QDataManager), NU_SUCCESS);
    MGrafixProc::ObtainUILock();
    CAppMsgTask m;
    USB_Inserted = 1;
    USBUPdateStatus = USB_CONNECTED;
    m.HandleUMSEventHandle(SUB_CMD_UMS_DISCONNECT);
    EXPECT_EQ(Dialogs(), V{"DB update failed"});
    EXPECT_EQ(m.mAppDlgCmd, EUsbFailed);
    EXPECT_EQ(USBUPdateStatus, USB_FINISH);
    m.HandleUMSEventHandle(SUB_CMD_ERRDB_UPDATE_START);
    EXPECT_EQ(m.mERRDBUpdateDlg, 0);
    MGrafixProc::ReleaseUILock();
  });
}

// With the Bluetooth serial-port link open, every way a connection can start asks the person
// to give the link up first: the cable in, the modem side confirming a mode, and the PC
// companion's connection with the Link Desk setting. Without the link each goes on to its own notice.
TEST_F(UsbCardTest, AnOpenSerialPortLinkIsQuestionedWhateverStartsTheConnection) {
  Run([&] {
    MGrafixProc::ObtainUILock();
    CAppMsgTask m;
    const UINT8 massStorage = 2;
    const struct {
      const char* what;
      std::function<void()> start;
      const char* without;
    } kStarts[] = {
        {"the cable in", [&] { m.HandleUsbSysControl(IPC_SUB_CMD_USB_CONNECTED, nullptr, 0); },
         "USB cable connected"},
        {"the modem side's mode", [&] { m.HandleUsbSysControl(IPC_SUB_CMD_USB_SEL, &massStorage, 1); },
         "USB cable connected"},
        {"the PC companion",
         [&] {
           gUsbSettingsMode = LINKDESK_DEFAULT;
           m.HandleLINKDESKEventHandle(SUB_CMD_LINKDESK_CONNECT);
         },
         "USB cable connected"},
    };
    for (const auto& s : kStarts) {
      for (const UINT8 spp : {1, 0}) {
        SCOPED_TRACE(std::string(s.what) + (spp ? ", link open" : ", link closed"));
        gUsbSettingsMode = LINKDESK_ASK;
        USB_Inserted = 0;
        USBUPdateStatus = USB_NONE;
        gIsBtSppConnected = spp;
        m.AppDlg = 0;
        s.start();
        EXPECT_EQ(USB_Inserted, 1);
        if (spp) {
          EXPECT_EQ(Dialogs(), V{"USB cable connected. Disconnect SPP to use USB?"});
          EXPECT_NE(m.AppDlg, 0);
        } else {
          EXPECT_EQ(Dialogs(), V{s.without});
        }
        CloseDialogs();
        m._DeletePopupWidow();
      }
    }
    gIsBtSppConnected = 0;
    MGrafixProc::ReleaseUILock();
  });
}

// With the privacy lock on, the cable in ends the applications and shows its notice, and no
// mode is offered: the main menu asks for the password. Its acceptance tells the modem side
// and, with the mode asked at each connection, offers the modes; a wrong password or back
// never reaches the manager, so no mode comes and the drives stay the phone's. The cable out
// takes the password entry away. With the lock off the mode popup follows the notice.
TEST_F(UsbCardTest, ThePrivacyLockAsksThePasswordBeforeAnyMode) {
  Run([&] {
    MGrafixProc::ObtainUILock();
    CAppMsgTask m;
    theAppMsgTask = &m;
    for (const INT32 lock : {1, 0}) {
      SCOPED_TRACE(lock ? "lock on" : "lock off");
      gPrivacyLock = lock;
      gUSBConDlg = 0;
      m.mAppDlgCmd = EAppMsgNone;
      // The cable ends every application: the stand-in camera goes.
      gCameraAppEntry = [](BOOL aActivate, BOOL) {
        standin::StandInAppEntry(EAppCamera, aActivate ? EAppStartWithDefault : 0);
      };
      standin::StandInAppEntry(EAppCamera, EAppStartWithDefault);
      ASSERT_TRUE(AppRunning(EAppCamera));
      m.HandleUsbSysControl(IPC_SUB_CMD_USB_CONNECTED, nullptr, 0);
      EXPECT_EQ(Dialogs(), V{"USB cable connected"});
      EXPECT_FALSE(AppRunning(EAppCamera));
      EXPECT_EQ(gUSBConDlg != 0, lock == 1);
      // The notice's time is up: the modes only without the lock.
      m.HandleDialogWndEvent(EDlgWndAutoClose, 0, 0);
      EXPECT_EQ(m.mPopupWnd != nullptr && !m.mPopupWnd->IsHidden(), lock == 0);
      UNSIGNED event = 0, size = 0;
      EXPECT_NE(NU_Receive_From_Queue(&UMS_MTP_Queue, &event, 1, &size, NU_NO_SUSPEND), NU_SUCCESS);
      CloseDialogs();
      m._DeletePopupWidow();
    }
    // The right password: the modem side is told and the mode question follows.
    gPrivacyLock = 1;
    m.HandleUsbSysControl(IPC_SUB_CMD_USB_CONNECTED, nullptr, 0);
    CloseDialogs();
    HandlePrivacy();
    EXPECT_EQ(Dialogs(), V{"USB cable connected"});
    EXPECT_EQ(m.mAppDlgCmd, EUsbConnect);
    CloseDialogs();
    m.HandleUsbSysControl(IPC_SUB_CMD_USB_DISCONNECTED, nullptr, 0);
    EXPECT_EQ(gUsbMode, CANCEL_ASK);
    gPrivacyLock = 0;
    theAppMsgTask = nullptr;
    MGrafixProc::ReleaseUILock();
  });
}

// Only the manager reads its own queue: a card put in while that queue is full (the manager was
// held up while requests piled up) is handled at once, where a post waiting for room would have
// waited for good; with room the card's notice follows what is queued.
TEST_F(UsbCardTest, ACardInWhileTheManagersOwnQueueIsFullIsHandledAtOnce) {
  Run([&] {
    MGrafixProc::ObtainUILock();
    CAppMsgTask m;
    NU_QUEUE own;
    m.CreateCommandProc(&own, "OwnQueue");
    CQueue& queue = *m.GetAppQueue();
    for (bool full : {false, true}) {
      SCOPED_TRACE(full ? "full" : "room");
      UNSIGNED filler[2] = {CMD_DIALOG_EVENT, 0};
      while (full && queue.Send(filler, 2, NU_NO_SUSPEND) == NU_SUCCESS) {
      }
      const UNSIGNED before = LoadOf(queue.GetHandle()).messages;
      m.SndTflashInsertMsgToDataManagerTask();
      EXPECT_EQ(LoadOf(queue.GetHandle()).messages, full ? before : before + 1);
      EXPECT_EQ(Taken(&QDataManager), full ? V{"7/3"} : V{});
      EXPECT_EQ(Dialogs(), full ? V{"Memory card inserted.\nDB updating..."} : V{});
      CloseDialogs();
      queue.ResetQueue();
    }
    m.DeleteCommandProc();
    MGrafixProc::ReleaseUILock();
  });
}

}  // namespace
