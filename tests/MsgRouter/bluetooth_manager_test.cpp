// The Bluetooth manager: its answers to the players' requests for each combination of what the
// modem side reported and what this side was told, the requests it sends to the modem side,
// and how the notifications move the sound between the phone and the stereo headset.

#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "support/modem_link.h"

#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/DBGUTL/debug.h"
#include "tests/support/standin_window.h"
#include "tests/drivers/audio/audio_board.h"

namespace {

using Bytes = std::vector<UINT8>;
using BT = CBluetoothManager;

struct Request {
  UINT8 sub;
  UINT8 data;
  bool operator==(const Request&) const = default;
};

class BluetoothTest : public audio_test::AudioBoardTest {
 protected:
  void StartInTask() override {
    AudioBoardTest::StartInTask();
    InitAudio();
    bt.~CBluetoothManager();
    new (&bt) CBluetoothManager();
    CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppNone));
    testsupport::TheModemLink().SetLinkDown(false);
  }

  // The requests sent to the modem side's Bluetooth category, in order.
  std::vector<Request> Requests() const {
    std::vector<Request> out;
    for (const auto& m : testsupport::TheModemLink().Sent()) {
      if (m.main != 0x20) continue;
      EXPECT_EQ(m.payload.size(), 1u);
      out.push_back({m.sub, m.payload.empty() ? UINT8{0} : m.payload[0]});
    }
    return out;
  }

  CBluetoothManager& bt = TheBluetooth;
};

TEST_F(BluetoothTest, ConnectAndDisconnectAnswerByBothViewsOfTheLink) {
  struct Case {
    const char* name;
    bool disconnect;
    UINT16 cp, ap;
    bool hold, link_down;
    INT32 answer;
    std::vector<Request> sent;
    UINT16 ap_after;
  };
  const UINT16 AV = BT::BT_STATUS_AV_CONNECT, ON = BT::BT_STATUS_ACTIVATE;
  const Case kCases[] = {
      {"connect: not connected", false, ON, 0, false, false, BT::BT_ERROR_NONE, {{3, 1}}, 0},
      {"connect: both see the headset", false, ON | AV, AV, false, false,
       BT::BT_ERROR_AV_ALREADY_CONNECTED, {}, AV},
      {"connect: only the modem side sees it", false, ON | AV, 0, false, false,
       BT::BT_ERROR_STATUS_NOT_MATCHED, {{3, 1}}, AV},
      {"connect: only this side sees it", false, ON, AV, false, false, BT::BT_ERROR_NONE,
       {{3, 1}}, AV},
      {"connect: link down", false, ON, 0, false, true, BT::BT_ERROR_IPC_PROBLEM, {}, 0},
      {"disconnect in hold mode", true, ON | AV, AV, true, false, BT::BT_ERROR_AV_HOLD_MODE, {},
       AV},
      {"disconnect: connected", true, ON | AV, AV, false, false, BT::BT_ERROR_NONE, {{4, 1}}, AV},
      {"disconnect: only the modem side sees it", true, ON | AV, 0, false, false,
       BT::BT_ERROR_NONE, {{4, 1}}, 0},
      {"disconnect: only this side sees it", true, ON, AV, false, false,
       BT::BT_ERROR_STATUS_NOT_MATCHED, {}, 0},
      {"disconnect: not connected", true, ON, 0, false, false, BT::BT_ERROR_AV_NOT_CONNECTED, {},
       0},
      {"disconnect: link down", true, ON | AV, AV, false, true, BT::BT_ERROR_IPC_PROBLEM, {}, AV},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      new (&bt) CBluetoothManager();
      testsupport::TheModemLink().Clear();
      bt.SetStatus(c.cp);
      bt.m_nApStatus = c.ap;
      bt.SetAVHoldMode(c.hold);
      testsupport::TheModemLink().SetLinkDown(c.link_down);
      EXPECT_EQ(c.disconnect ? bt.DisconnectAV() : bt.ConnectAV(), c.answer);
      testsupport::TheModemLink().SetLinkDown(false);
      EXPECT_EQ(Requests(), c.sent);
      EXPECT_EQ(bt.m_nApStatus, c.ap_after);
    }
  });
}

TEST_F(BluetoothTest, RequestsAreSixByteMessagesInTheBluetoothCategory) {
  Run([&] {
    bt.ResponseConfirmEvent(false);
    bt.ResponseConfirmEvent(true);
    bt.ConnectAV();
    ASSERT_EQ(testsupport::TheModemLink().Sent().size(), 3u);
    for (const auto& m : testsupport::TheModemLink().Sent()) {
      EXPECT_EQ(m.main, 0x20u);
      EXPECT_EQ(m.payload.size(), 1u) << "main (4) + sub (1) + data (1)";
    }
    EXPECT_EQ(Requests(), (std::vector<Request>{{6, 0}, {6, 1}, {3, 1}}));
  });
}

TEST_F(BluetoothTest, IsAVConnectedBringsThisSideToTheModemSidesWord) {
  Run([&] {
    gDebugMask |= KBLUETOOTH;
    bt.SetStatus(BT::BT_STATUS_AV_CONNECT);
    bt.NotifyAVConnect();
    EXPECT_TRUE(bt.IsAVConnected());

    // This side was told, the modem side denies it: quietly corrected, sound back on the phone.
    TheSuperPage.BtAVAudioPath = true;
    bt.SetStatus(BT::BT_STATUS_ACTIVATE);
    EXPECT_FALSE(bt.IsAVConnected());
    EXPECT_EQ(bt.m_nApStatus & BT::BT_STATUS_AV_CONNECT, 0);
    EXPECT_FALSE(TheSuperPage.BtAVAudioPath);
    EXPECT_TRUE(HistoryHas("[BT][WARN] BT status is not matched. (CP:0001, AP:0002)"));

    // The modem side claims a headset this side was never told of: logged, taken as
    // connected, and the phone goes on.
    bt.SetStatus(BT::BT_STATUS_ACTIVATE | BT::BT_STATUS_AV_CONNECT);
    bool answer = false;
    EXPECT_FALSE(testsupport::Panics([&] { answer = bt.IsAVConnected(); }));
    EXPECT_TRUE(answer);
    EXPECT_TRUE(HistoryHas("[ERROR] BT status is not matched. (CP:0003, AP:0000)"));
    EXPECT_EQ(bt.m_nApStatus & BT::BT_STATUS_AV_CONNECT, BT::BT_STATUS_AV_CONNECT);
    EXPECT_TRUE(bt.IsAVConnected()) << "the two views agree now";
  });
}

// Every status word the modem side can send, with this side told of the headset or not: the
// answer is the modem side's bit, the two views agree afterwards, and nothing stops the phone.
TEST_F(BluetoothTest, EveryStatusWordIsAnsweredWithoutAPanic) {
  const UINT16 kWords[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 0xFF, 0x100, 0x8000, 0xFFFF};
  Run([&] {
    for (UINT16 word : kWords) {
      for (bool told : {false, true}) {
        SCOPED_TRACE(testing::Message() << "word " << word << (told ? ", told" : ", not told"));
        new (&bt) CBluetoothManager();
        if (told) bt.NotifyAVConnect();
        bt.SetStatus(word);
        bool answer = false;
        EXPECT_FALSE(testsupport::Panics([&] { answer = bt.IsAVConnected(); }));
        const bool claimed = (word & BT::BT_STATUS_AV_CONNECT) != 0;
        EXPECT_EQ(answer, claimed);
        EXPECT_EQ((bt.m_nApStatus & BT::BT_STATUS_AV_CONNECT) != 0, claimed);
      }
    }
  });
}

TEST_F(BluetoothTest, AConnectedHeadsetTakesThePlayersSoundOnly) {
  Run([&] {
    ASSERT_EQ(TheAudioManager.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    TheAudioManager.AmpPowerOn();

    CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppCamera));
    bt.NotifyAVConnect();
    EXPECT_TRUE(bt.m_nApStatus & BT::BT_STATUS_AV_CONNECT);
    EXPECT_FALSE(TheSuperPage.BtAVAudioPath) << "the camera keeps the sound on the phone";
    EXPECT_TRUE(Line(18));

    CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppMusicPlayer));
    bt.NotifyAVConnect();
    EXPECT_TRUE(TheSuperPage.BtAVAudioPath);
    EXPECT_FALSE(Line(18));
    ASSERT_FALSE(testsupport::TheModemLink().Sent().empty());
    EXPECT_EQ(testsupport::TheModemLink().Sent().back().main, 32u) << "the headset audio message";
    EXPECT_EQ(testsupport::TheModemLink().Sent().back().payload[0], 1);

    gDebugMask |= KCOMMON;
    bt.NotifyAVConnect();
    EXPECT_TRUE(HistoryHas("[BT] AV connected -> But it was already connected."));

    // The headset goes while music plays: muted first, then the sound comes back to the phone.
    bt.NotifyAVDisconnect();
    EXPECT_FALSE(TheSuperPage.BtAVAudioPath);
    EXPECT_TRUE(TheAudioManager.m_bMute);
    EXPECT_FALSE(Line(18));
    EXPECT_EQ(testsupport::TheModemLink().Sent().back().payload, (Bytes{0}));
    EXPECT_EQ(bt.m_nApStatus & BT::BT_STATUS_AV_CONNECT, 0);
    TheAudioManager.SetMute(false);
    EXPECT_TRUE(Line(18));

    bt.NotifyAVDisconnect();
    EXPECT_TRUE(HistoryHas("[BT] AV disconnected -> But audio path was already changed to phone."));
  });
}

TEST_F(BluetoothTest, HandsFreeAndRemoteControlFlags) {
  Run([&] {
    bt.NotifyAGConnect();
    EXPECT_EQ(bt.m_nApStatus, BT::BT_STATUS_AG_CONNECT);
    bt.NotifyAGDisconnect();
    EXPECT_EQ(bt.m_nApStatus, 0);
    gDebugMask |= KBLUETOOTH;
    bt.SetAVRCMode(true);
    EXPECT_TRUE(bt.GetAVRCMode());
    EXPECT_TRUE(HistoryHas("[BT] CBluetoothManager::GetAVRCMode(1)"));

    // In remote-control mode a mute keeps the amplifiers on (the headset's keys drive it).
    ASSERT_EQ(TheAudioManager.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    TheAudioManager.AmpPowerOn();
    TheAudioManager.SetMute(true);
    EXPECT_TRUE(Line(18));
  });
}

}  // namespace
