// The USB mode manager as its task runs it: the mass-storage and MTP states with their popup
// waits and ignored selections, the notices to the application manager and to the modem side,
// the rescan hold, the end requests and the mass-storage personality a PC enumerates. The
// file system is not up here: the units are built from nothing and the mounts fail, which the
// manager must survive.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "base/app_notices.h"
#include "tests/support/standin_window.h"
#include "platform/pchost/bot_client.h"
#include "tests/support/modem_link.h"
#include "tests/usb/usb_fixture.h"
#include "usb/mtp_paths.h"
#include "usb/ums_mtp.h"

namespace {

using V = std::vector<std::string>;

class ModeManagerTest : public usb_test::UsbBoardTest {
 protected:
  void RunManager(std::function<void()> body) {
    manager_task_ = true;
    gTflashInserted = 0;  // as at a start without a card
    RunSession([&] {
      testsupport::TheModemLink().Start();
      std::memset(&AppComQueue, 0, sizeof AppComQueue);
      standin::CreateAppComQueue();
      Settle();
      App();
      Modem();
      body();
    });
  }

  // The manager runs above the test task: what it does with a posting is done once the test
  // task runs again, except where it sleeps.
  static void Settle(UNSIGNED ticks = 20) { NU_Sleep(ticks); }

  // The application manager's notices since the last look, as "UMS/1", "MTP/3".
  static V App() {
    V got;
    UNSIGNED w[2] = {}, size = 0;
    while (NU_Receive_From_Queue(&AppComQueue, w, 2, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      const char* family = w[0] == CMD_UMS_EVENT ? "UMS" : w[0] == CMD_MTP_EVENT ? "MTP"
                           : w[0] == CMD_LINKDESK_EVENT ? "LINKDESK" : w[0] == CMD_CP_EVENT ? "CP"
                                                                                        : "?";
      got.push_back(std::string(family) + "/" + std::to_string(w[1]));
    }
    return got;
  }
  // The modem side's messages of the system-control family since the last look, "SUB hex".
  static V Modem() {
    V got;
    auto& link = testsupport::TheModemLink();
    for (const modem::Message& m : link.Sent()) {
      if (m.main != 1 || m.sub == 19) continue;  // the charge notices are the controller's
      std::string text = std::to_string(m.sub);
      for (uint8_t b : m.payload) {
        char h[4];
        std::snprintf(h, sizeof h, " %02x", b);
        text += h;
      }
      got.push_back(text);
    }
    link.Clear();
    return got;
  }
  static void Post(NU_QUEUE* q, UNSIGNED word) {
    ASSERT_EQ(NU_Send_To_Queue(q, &word, 1, NU_NO_SUSPEND), NU_SUCCESS);
  }
  // The cable pulled as the cable-detect routine reports it.
  static void CablePulled() { Post(&UMS_MTP_Queue, EV_USB_CABLE_DISCONNECTED); }
};

// A selection in each mode, the popup answers the application manager gives, and what follows:
// the states, the application manager's notices and the modem side's.
TEST_F(ModeManagerTest, SelectionsStartSessionsOnlyAsTheModeAndThePopupsSay) {
  struct Case {
    const char* name;
    USBMode mode;
    bool ums;
    std::vector<UNSIGNED> popups;  // answers waiting on the popup queue
    UINT8 ums_status, mtp_status;
    V app, modem;
  };
  const Case kCases[] = {
      {"mass storage asked", UMS_ASK, true, {}, 1, 5, {"UMS/1"}, {}},
      {"mass storage, popup confirmed", UMS_DEFAULT, true, {EV_USB_CONNECT_POPUP_SUCCESS}, 1, 5,
       {"UMS/1"}, {}},
      {"mass storage, popup refused", UMS_DEFAULT, true, {EV_USB_MTP_INITPOPUP_SUCCESS}, 5, 5, {}, {}},
      {"mass storage in a cancelled mode", CANCEL_ASK, true, {}, 5, 5, {}, {}},
      {"MTP asked and started", MTP_ASK, false, {EV_USB_MTP_INITPOPUP_SUCCESS}, 5, 2,
       {"MTP/1", "MTP/2"}, {"18"}},
      {"MTP, popup refused, then started", MTP_DEFAULT, false,
       {EV_USB_MTP_INITPOPUP_SUCCESS, EV_USB_MTP_INITPOPUP_SUCCESS}, 5, 2, {"MTP/2"}, {"18"}},
      {"MTP asked, start not confirmed", MTP_ASK, false, {EV_USB_DB_UPDATE_COMPLETED}, 5, 1,
       {"MTP/1"}, {}},
      // A newer choice's answer that comes first is kept for it; the start goes on.
      {"MTP asked, a connection answer first", MTP_ASK, false,
       {EV_USB_CONNECT_POPUP_SUCCESS, EV_USB_MTP_INITPOPUP_SUCCESS}, 5, 2, {"MTP/1", "MTP/2"}, {"18"}},
  };
  RunManager([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      gUsbMode = c.mode;
      for (UNSIGNED w : c.popups) Post(&UMS_MTP_SUB_Queue, w);
      if (c.ums) SelectUMS();
      else SelectMTP();
      Settle();
      EXPECT_EQ(umsStatus, c.ums_status);
      EXPECT_EQ(mtpStatus, c.mtp_status);
      EXPECT_EQ(App(), c.app);
      EXPECT_EQ(Modem(), c.modem);
      // A second selection changes nothing while the first holds.
      if (c.ums_status != 5 || c.mtp_status != 5) {
        if (c.ums) SelectUMS();
        else SelectMTP();
        Settle();
        EXPECT_EQ(umsStatus, c.ums_status);
        EXPECT_EQ(mtpStatus, c.mtp_status);
        EXPECT_EQ(App(), V{});
      }
      // The session ends: a mass-storage one by the cable, an MTP one by its function's end.
      CablePulled();
      if (!c.ums) Post(&UMS_MTP_Queue, EV_USB_MTP_DISCONNECTED);
      Settle();
      EXPECT_EQ(umsStatus, 5);
      EXPECT_EQ(mtpStatus, 5);
      // A cable pulled in a mass-storage mode is told whether or not a session ran.
      const bool told = c.ums ? c.mode == UMS_ASK || c.mode == UMS_DEFAULT : true;
      EXPECT_EQ(App(), told ? V{c.ums ? "UMS/2" : "MTP/3"} : V{});
      EXPECT_EQ(Modem(), told ? V{"10"} : V{});
    }
  });
}

TEST_F(ModeManagerTest, HostConnectionsCountAndACardChangeRestartsAConnectedSession) {
  RunManager([&] {
    gUsbMode = MTP_ASK;
    Post(&UMS_MTP_SUB_Queue, EV_USB_MTP_INITPOPUP_SUCCESS);
    SelectMTP();
    Settle();
    App();
    Modem();
    const UINT8 kAfter[] = {3, 6, 3};
    for (UINT8 want : kAfter) {
      Post(&UMS_MTP_Queue, EV_USB_MTP_CONN_SUCCESS);
      Settle();
      EXPECT_EQ(mtpStatus, want);
    }
    // The card goes under a connected host: the session restarts without a popup or notice.
    Post(&UMS_MTP_Queue, EV_USB_TFLASH_REMOVED);
    Settle();
    EXPECT_EQ(mtpStatus, 2);
    EXPECT_EQ(gTflashInserted, 0u);
    EXPECT_EQ(App(), V{});
    EXPECT_EQ(Modem(), V{});
    EXPECT_NE(NU_USB_MTP_Driver, nullptr);  // the session was built again
    // In state 2 a card change only updates the flag.
    Post(&UMS_MTP_Queue, EV_USB_TFLASH_INSERTED);
    Settle();
    EXPECT_EQ(mtpStatus, 2);
    EXPECT_EQ(gTflashInserted, 1u);
    // A video call ends a connected session as if the cable went.
    Post(&UMS_MTP_Queue, EV_USB_MTP_CONN_SUCCESS);
    Settle();
    sendVtCallStartToUsb();
    Settle();
    EXPECT_EQ(mtpStatus, 5);
    EXPECT_EQ(App(), V{"MTP/3"});
    EXPECT_EQ(Modem(), V{"10"});
  });
}

// The end request is posted only while a session runs; with one it ends it like the cable.
TEST_F(ModeManagerTest, TheEndRequestOnlyWhileASessionRuns) {
  RunManager([&] {
    sendEndUsbMsgToUsb();
    sendVtCallStartToUsb();
    UNSIGNED w = 0, size = 0;
    EXPECT_NE(NU_Receive_From_Queue(&UMS_MTP_Queue, &w, 1, &size, NU_NO_SUSPEND), NU_SUCCESS)
        << "nothing posted by the end request, and the video call taken";
    gUsbMode = UMS_ASK;
    SelectUMS();
    Settle();
    ASSERT_EQ(umsStatus, 1);
    App();
    sendEndUsbMsgToUsb();
    Settle();
    EXPECT_EQ(umsStatus, 5);
    EXPECT_EQ(App(), V{"UMS/2"});
    EXPECT_EQ(Modem(), V{"10"});
  });
}

// The modem side's report of the cable may reach the application manager, which then cancels
// the mode, before the cable's own event reaches the manager: the running session still ends.
TEST_F(ModeManagerTest, ACancelledModeDoesNotKeepTheSessionStanding) {
  RunManager([&] {
    gUsbMode = UMS_ASK;
    SelectUMS();
    Settle();
    ASSERT_EQ(umsStatus, 1);
    App();
    gUsbMode = CANCEL_ASK;
    CablePulled();
    Settle();
    EXPECT_EQ(umsStatus, 5);
    EXPECT_EQ(App(), V{"UMS/2"});
    EXPECT_EQ(Modem(), V{"10"});
  });
}

// While the library is rescanned the manager handles nothing; what came meanwhile follows in
// its order once the rescan is complete.
TEST_F(ModeManagerTest, EventsDuringARescanWaitForItsEnd) {
  RunManager([&] {
    gUsbMode = UMS_ASK;
    sendDbUpdateStartToUsb();
    SelectUMS();
    Settle();
    EXPECT_EQ(umsStatus, 5);
    CablePulled();
    Settle(200);
    EXPECT_EQ(App(), V{});
    sendDbUpdateCompleteToUsb();
    Settle();
    // Selected, then ended by the cable: both in turn.
    EXPECT_EQ(umsStatus, 5);
    EXPECT_EQ(App(), (V{"UMS/1", "UMS/2"}));
    EXPECT_EQ(Modem(), V{"10"});
  });
}

// The popup answers do not say which choice they answer: the application manager answers the
// latest. A choice the modem side replaces while its selection waits starts nothing, and the
// answer goes to the newer choice whether it comes before the waiting selection has noticed
// the change or after, unless the cable went first.
TEST_F(ModeManagerTest, AReplacedChoiceLeavesItsAnswerToTheNewerOne) {
  RunManager([&] {
    for (const bool answer_at_once : {true, false}) {
      SCOPED_TRACE(answer_at_once ? "answered with the new choice" : "answered later");
      UsbModeChosen(MTP_DEFAULT);
      Settle();
      UsbModeChosen(UMS_DEFAULT);
      if (!answer_at_once) Settle(300);
      sendConnectedPopupSuccessMsgToUsb();
      Settle();
      EXPECT_EQ(mtpStatus, 5);
      EXPECT_EQ(umsStatus, 1);
      EXPECT_EQ(App(), V{"UMS/1"});
      UsbCableOut();
      CablePulled();
      Settle();
      ASSERT_EQ(umsStatus, 5);
      App();
      Modem();
    }
    // A choice replaced by the cable's end: its late answer starts nothing at the next cable.
    UsbModeChosen(UMS_DEFAULT);
    Settle();
    UsbCableOut();
    gUsbMode = CANCEL_ASK;
    sendConnectedPopupSuccessMsgToUsb();
    CablePulled();
    Settle();
    UsbModeChosen(UMS_DEFAULT);
    Settle(300);
    EXPECT_EQ(umsStatus, 5);
    sendConnectedPopupSuccessMsgToUsb();
    Settle();
    EXPECT_EQ(umsStatus, 1);
    CablePulled();
    Settle();
  });
}

// A mode chosen while the other mode's session runs ends that session first: the controller,
// its interrupt routines and the drives are never the two sessions' at once, and a video call
// afterwards ends the one session that runs.
TEST_F(ModeManagerTest, AModeChosenDuringTheOtherModesSessionEndsThatSessionFirst) {
  RunManager([&] {
    gUsbMode = MTP_ASK;
    Post(&UMS_MTP_SUB_Queue, EV_USB_MTP_INITPOPUP_SUCCESS);
    SelectMTP();
    Settle();
    Post(&UMS_MTP_Queue, EV_USB_MTP_CONN_SUCCESS);
    Settle();
    ASSERT_EQ(mtpStatus, 3);
    App();
    Modem();
    gUsbMode = UMS_ASK;
    SelectUMS();
    Settle();
    EXPECT_EQ(mtpStatus, 5);
    EXPECT_EQ(umsStatus, 1);
    EXPECT_EQ(NU_USB_MTP_Driver, nullptr);
    EXPECT_EQ(App(), V{"UMS/1"});
    sendVtCallStartToUsb();
    Settle();
    EXPECT_EQ(umsStatus, 5);
    EXPECT_EQ(mtpStatus, 5);
    EXPECT_EQ(App(), V{"UMS/2"});
    // And back: MTP chosen during a mass-storage session.
    SelectUMS();
    Settle();
    ASSERT_EQ(umsStatus, 1);
    gUsbMode = MTP_ASK;
    Post(&UMS_MTP_SUB_Queue, EV_USB_MTP_INITPOPUP_SUCCESS);
    SelectMTP();
    Settle();
    EXPECT_EQ(umsStatus, 5);
    EXPECT_EQ(mtpStatus, 2);
    EXPECT_NE(NU_USB_MTP_Driver, nullptr);
    CablePulled();
    Settle();
    EXPECT_EQ(mtpStatus, 5);
  });
}

// Any order of mode choices, cables, calls, end requests, card changes and host connections
// leaves the USB side in one mode at most, and a pulled cable then leaves it in none. Each seed
// is one long random session; the test answers the MTP start as the application manager does
// (on its connect notice), and an assertion inside the manager (a teardown of something that
// was never built) fails the run.
TEST_F(ModeManagerTest, AnyOrderOfEventsLeavesAtMostOneSession) {
  RunManager([&] {
    // Until the manager waits on its queue with nothing in it (after card remount rounds and
    // retries that sleep), answering the start of an MTP session on the way.
    const auto waiting = [] {
      CHAR name[8];
      VOID* start = nullptr;
      UNSIGNED size = 0, available = 0, messages = 0, message_size = 0, waiters = 0;
      OPTION type = 0, suspend = 0;
      NU_TASK* first = nullptr;
      NU_Queue_Information(&UMS_MTP_Queue, name, &start, &size, &available, &messages, &type,
                           &message_size, &suspend, &waiters, &first);
      return messages == 0 && waiters == 1;
    };
    const auto settle = [&] {
      for (int i = 0; i < 500; ++i) {
        Settle();
        for (const std::string& notice : App()) {
          if (notice == "MTP/1") Post(&UMS_MTP_SUB_Queue, EV_USB_MTP_INITPOPUP_SUCCESS);
        }
        if (waiting()) break;
      }
      Modem();
    };
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      std::mt19937 random(seed);
      for (int step = 0; step < 30; ++step) {
        switch (random() % 8) {
          case 0:
          case 1:
            gUsbMode = UMS_ASK;
            SelectUMS();
            break;
          case 2:
          case 3:
            gUsbMode = MTP_ASK;
            SelectMTP();
            break;
          case 4: CablePulled(); break;
          case 5: random() % 2 ? sendVtCallStartToUsb() : sendEndUsbMsgToUsb(); break;
          case 6:
            // The MTP function reports a host only while its session is built.
            if (random() % 2 && (mtpStatus == 2 || mtpStatus == 3 || mtpStatus == 6)) {
              Post(&UMS_MTP_Queue, EV_USB_MTP_CONN_SUCCESS);
            } else {
              Post(&UMS_MTP_Queue, EV_USB_MTP_DISCONNECTED);
            }
            break;
          case 7: Post(&UMS_MTP_Queue, random() % 2 ? EV_USB_TFLASH_INSERTED : EV_USB_TFLASH_REMOVED); break;
        }
        settle();
        ASSERT_TRUE(umsStatus == 5 || mtpStatus == 5)
            << "step " << step << ": ums " << int(umsStatus) << ", mtp " << int(mtpStatus);
      }
      CablePulled();
      Post(&UMS_MTP_Queue, EV_USB_MTP_DISCONNECTED);
      settle();
      EXPECT_EQ(umsStatus, 5);
      EXPECT_EQ(mtpStatus, 5);
    }
  });
}

// The notices' bytes: each a system-control message of its sub category and payload, and the
// application manager's two words with the sub in the low byte.
TEST_F(ModeManagerTest, NoticesCarryTheirBytes) {
  RunManager([&] {
    gUsbMode = UMS_ASK;
    notifySelectedUsbMode();
    notifyCableDisconn();
    notifyDbUpdateStart(1);
    notifyDbUpdateCompleted(0);
    notifyMtpInitCompleted();
    askCpToCloseBtSpp(0x101);
    EXPECT_EQ(Modem(), (V{"9 05", "10", "14 00 01", "14 01 00", "18", "20 01"}));
    sendDBInitMsgToApp();
    sendChangeLanguageMsgToApp();
    sendLinkDeskConMsgToApp();
    sendLinkDeskStartMsgToApp();
    sendLinkDeskEndMsgToApp();
    sendBtSppEndMsgToApp();
    sendMtpInitCompltMsgToApp();
    EXPECT_EQ(App(), (V{"UMS/8", "UMS/9", "LINKDESK/1", "LINKDESK/5", "LINKDESK/6", "CP/2",
                        "MTP/2"}));
  });
}

// The mass-storage personality as a PC sees it, and its one unit without a card.
TEST_F(ModeManagerTest, APcEnumeratesTheMassStorageDevice) {
  RunManager([&] {
    gUsbMode = UMS_ASK;
    SelectUMS();
    Settle();
    ASSERT_TRUE(PlugAndEnumerate());
    const pchost::DeviceInfo& d = pc_->device();
    EXPECT_EQ(d.vendor(), 0xF055);
    EXPECT_EQ(d.product_id(), 0x4B40);
    EXPECT_EQ(d.manufacturer, "TALVORA ELECTRONICS");
    EXPECT_EQ(d.product, "TKX-K410");
    EXPECT_EQ(d.serial, "version 1.001");
    ASSERT_GE(d.config.size(), 18u);
    EXPECT_EQ((std::vector<uint8_t>(d.config.begin() + 14, d.config.begin() + 17)),
              (std::vector<uint8_t>{8, 6, 0x50}));
    pchost::BotClient bot(*pc_);
    bool done = false;
    int max_lun = -1;
    bot.get_max_lun([&](int st, uint8_t m) {
      done = true;
      if (st == 0) max_lun = m;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_EQ(max_lun, 0);
    pchost::ScsiReply inquiry;
    done = false;
    bot.command(0, {0x12, 0, 0, 0, 36, 0}, 36, {}, [&](pchost::ScsiReply r) {
      inquiry = std::move(r);
      done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    std::vector<uint8_t> want(36, 0);
    const uint8_t head[] = {0, 0x80, 0, 1, 31, 0, 0, 0, 'D', 'I', 'S', 'K'};
    std::copy(std::begin(head), std::end(head), want.begin());
    EXPECT_EQ(inquiry.data, want);
    Plug(false);
    Settle(100);
    EXPECT_EQ(umsStatus, 5);
  });
}

}  // namespace
