// The player's exchanges with the modem side that go over the link itself: a Bluetooth
// confirm request nobody answers closes by itself after its time-out and counts as refused,
// so the headset hears no and the player holds no stale question.

#include "Apps/Common/inc/dialog_manager.h"
#include "base/ipc_categories.h"
#include "tests/Apps/Common/Library/library_board.h"
#include "tests/Apps/Common/Player/player_board.h"
#include "tests/support/modem_link.h"

namespace {

using namespace player_test;

class PlayerLinkTest : public library_test::LibraryBoard {};

TEST_F(PlayerLinkTest, TheBluetoothConfirmTimesOutAsARefusal) {
  RunPage([&] {
    testsupport::TheModemLink().Start();
    TheKey.Create();
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    TheState.Init();
    SetPMPFactory(MakeHandler, MakeLibrary);
    gDialogManager = new CDialogManager();
    {
      TestPlayer player(EAppMusicPlayer);
      testsupport::TheModemLink().Clear();
      Send(player, IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM, Bytes({10, 0}));
      ASSERT_GT(player.mBtConfirmDlgID, 0);
      EXPECT_EQ(player.PmpDialogCmd, EPmpDlgBTRequestConfirm);
      NU_Sleep(9900);
      EXPECT_GT(player.mBtConfirmDlgID, 0) << "still asking before its 10 s";
      EXPECT_TRUE(testsupport::TheModemLink().Sent().empty());
      NU_Sleep(200);
      EXPECT_EQ(player.mBtConfirmDlgID, 0);
      EXPECT_EQ(player.PmpDialogCmd, 0);
      const auto& sent = testsupport::TheModemLink().Sent();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent.back(), (modem::Message{32, 6, {0}}));
    }
    delete gDialogManager;
    gDialogManager = nullptr;
    SetPMPFactory(nullptr, nullptr);
  });
}

}  // namespace
