// The engine listener's queued reports and its leaving the engines when deleted, the option-command dispatcher, the set-as and send-via
// messages byte for byte (sized to the path, refused when the link cannot carry them), the
// message size limit, and next and previous through the stop acknowledgement.

#include "Apps/Common/inc/MUIListener.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/src/vei.h"
#include "base/ipc_categories.h"
#include "tests/Apps/Common/Player/player_board.h"

namespace {

using namespace player_test;

class CommandsTest : public PlayerBoard {};

TEST_F(CommandsTest, EngineReportsBecomeQueuedCommands) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    MUIListener* listener = player.GetMUIlistener();
    ASSERT_NE(listener, nullptr);
    listener->MUI_SendCurrentTime(61000);
    listener->MUI_SendPauseAck();
    player.mCommandStack.SetState(0);
    listener->MUI_SetError(17);
    // The error marks the stack before the player's task reads the queue.
    EXPECT_EQ(player.mCommandStack.State(), 2);
    const auto q = player.Drain();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].main, ECMD_MAIN_PMP_MUI);
    EXPECT_EQ(q[0].sub, ECMD_SET_CUR_TIME);
    ASSERT_EQ(q[0].data.size(), 4u);
    UINT32 time = 0;
    std::memcpy(&time, q[0].data.data(), 4);
    EXPECT_EQ(time, 61000u);
    EXPECT_EQ(q[1].sub, ECMD_SET_PAUSE_ACK);
    EXPECT_EQ(q[2].sub, ECMD_SET_ERROR);
    ASSERT_FALSE(q[2].data.empty());
    EXPECT_EQ(q[2].data[0], 17);

    // A search resume queued before the end of the track is skipped.
    player.mPMPState = PMP_STATE_FF;
    gHandler->ProcessCommand(ECMD_PMP_SEARCH_RESUME, nullptr);
    EXPECT_FALSE(Called("SearchResume"));
    player.mCommandStack.SetState(0);
    gHandler->ProcessCommand(ECMD_PMP_SEARCH_RESUME, nullptr);
    EXPECT_TRUE(Called("SearchResume"));
  });
}

TEST_F(CommandsTest, ADeletedListenerIsNoLongerRegisteredWithEitherEngine) {
  Run([&] {
    controls_test::TestWnd host;
    host.CreateCommandProc(new NU_QUEUE{}, "HostQ");
    MUIListener kept(&host);
    auto* gone = new MUIListener(&host);
    // The window that goes last is not the one registered: the engines keep theirs.
    VEI_setMUIInterface(&kept);
    CMusicPlayerEngine::GetMPEngine()->SetMusicUICallbackPointer(&kept);
    delete gone;
    EXPECT_EQ(VEI_Listener(), &kept);
    EXPECT_EQ(CMusicPlayerEngine::GetMPEngine()->GetMusicUICallbackPointer(), &kept);
    gone = new MUIListener(&host);
    VEI_setMUIInterface(gone);
    CMusicPlayerEngine::GetMPEngine()->SetMusicUICallbackPointer(gone);
    delete gone;
    EXPECT_EQ(VEI_Listener(), nullptr);
    EXPECT_EQ(CMusicPlayerEngine::GetMPEngine()->GetMusicUICallbackPointer(), nullptr);
  });
}

TEST_F(CommandsTest, AnEmbeddedPlayersListenerPostsToItsHost) {
  Run([&] {
    controls_test::TestWnd host;
    host.CreateCommandProc(new NU_QUEUE{}, "HostQ");
    TestPlayer player(EAppAlbum, &host);
    player.GetMUIlistener()->MUI_SendPlayStart();
    EXPECT_TRUE(player.Drain().empty());
    UNSIGNED words[kCommandMessageWords], size = 0;
    ASSERT_EQ(NU_Receive_From_Queue(host.GetAppQueue()->GetHandle(), words, kCommandMessageWords,
                                    &size, NU_NO_SUSPEND),
              NU_SUCCESS);
    EXPECT_EQ(words[0], ECMD_MAIN_PMP_MUI);
    EXPECT_EQ(words[1], ECMD_SET_PLAY_START_ACK);
  });
}

TEST_F(CommandsTest, TheSetAsMessageForATwentyCharacterPath) {
  std::vector<UINT8> m;
  const UNICHAR* path = u"/a/Music/ring01.mp3";  // 19 characters
  const UNICHAR* twenty = u"/a/Music/ring012.mp3";
  EXPECT_EQ(BuildSetAsMessage(m, 2, 0x01020304, 2, twenty), 57u);
  ASSERT_EQ(m.size(), 57u);
  const std::vector<UINT8> head = {4, 0, 0, 0, 9, 2, 4, 3, 2, 1, 2, 0, 0, 21, 0};
  EXPECT_EQ(std::vector<UINT8>(m.begin(), m.begin() + 15), head);
  EXPECT_EQ(m[15], '/');
  EXPECT_EQ(m[16], 0);
  EXPECT_EQ(m[55], 0);
  EXPECT_EQ(m[56], 0);
  EXPECT_EQ(BuildSetAsMessage(m, 4, 5, 1, path), 55u);

  std::vector<UINT8> v;
  EXPECT_EQ(BuildSendViaMessage(v, 7, 300, 1, twenty), 11u + 42u);
  const std::vector<UINT8> viaHead = {4, 0, 0, 0, 8, 7, 0x2C, 1, 0, 0, 1};
  EXPECT_EQ(std::vector<UINT8>(v.begin(), v.begin() + 11), viaHead);
}

TEST_F(CommandsTest, LongPathsGoWholeOrNotAtAll) {
  // Paths of 767 units once overran a 256-byte buffer; now the message is sized to the path
  // and only what the link cannot carry is refused.
  std::u16string long767(767, u'a');
  std::vector<UINT8> m;
  EXPECT_EQ(BuildSetAsMessage(m, 2, 1, 2, long767.c_str()), 15u + 2u * 768u);
  EXPECT_EQ(m.size(), 15u + 2u * 768u);
  EXPECT_EQ(BuildSendViaMessage(m, 5, 1, 2, long767.c_str()), 11u + 2u * 768u);
  std::u16string tooLong(1100, u'b');
  EXPECT_EQ(BuildSetAsMessage(m, 2, 1, 2, tooLong.c_str()), 0u);
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(BuildSendViaMessage(m, 5, 1, 2, tooLong.c_str()), 0u);
}

TEST_F(CommandsTest, SetAsAndSendViaFromTheOptions) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    player.mCommandStack.SetData(u"/a/Music/ring012.mp3", 0, GENERAL);
    gHandler->fileSize = 4000;
    EXPECT_EQ(gHandler->ProcessCommand(ECMD_PMP_SETAS_CALLER_RINGTONE, nullptr), EKeyConsumed);
    ASSERT_EQ(gHandler->sent.size(), 1u);
    EXPECT_EQ(gHandler->sent[0].size(), 57u);
    EXPECT_EQ(gHandler->sent[0][5], 4);
    EXPECT_TRUE(player.mNeedSwitch);

    struct Case {
      UNSIGNED cmd;
      UINT32 size;
      bool sent;
    };
    const Case kCases[] = {
        {ECMD_PMP_SEND_VIA_EMAIL, 307199, true},
        {ECMD_PMP_SEND_VIA_EMAIL, 307200, false},
        {ECMD_PMP_SEND_VIA_MM_MSG, 307200, false},
        {ECMD_PMP_SEND_VIA_BT, 5000000, true},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.size);
      gHandler->sent.clear();
      gHandler->fileSize = c.size;
      gHandler->ProcessCommand(c.cmd, nullptr);
      EXPECT_EQ(gHandler->sent.size(), c.sent ? 1u : 0u);
    }
  });
}

TEST_F(CommandsTest, NextWhilePlayingGoesThroughTheStop) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    player.mPMPState = PMP_STATE_START;
    EXPECT_EQ(gHandler->ProcessCommand(ECMD_PMP_NEXT, nullptr), EKeyConsumed);
    EXPECT_EQ(Calls(), std::vector<std::string>{"Stop(105)"});
    EXPECT_EQ(player.mCommandStack.Sub(), ECMD_PMP_NEXT);
    EXPECT_TRUE(player.mAppLock);

    // Stopped: the library's next file starts.
    Calls().clear();
    player.mPMPState = PMP_STATE_STOP;
    gHandler->ProcessCommand(ECMD_PMP_NEXT, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"GetNextFile", "Toggle"}));
    EXPECT_EQ(std::u16string(player.mCommandStack.Clip()), u"/a/Music/next.mp3");

    // The last track ended by itself with no next file: stop there, keys free.
    Calls().clear();
    player.mPMPState = PMP_STATE_STOP;
    gLibrary->next[0] = 0;
    UINT8 byItself = 0;
    player.mAppLock = TRUE;
    gHandler->ON_ECMD_PMP_NEXT(&byItself);
    EXPECT_EQ(Calls(), std::vector<std::string>{"GetNextFile"});
    EXPECT_FALSE(player.mAppLock);
    // The user asking plays the current track again.
    gHandler->ProcessCommand(ECMD_PMP_NEXT, nullptr);
    EXPECT_EQ(std::u16string(player.mCommandStack.Clip()), u"/a/Music/now.mp3");
  });
}

TEST_F(CommandsTest, PreviousWhilePausedGoesThroughTheStopAndAModemClipHasNone) {
  Run([&] {
    TestPlayer player(EAppVideoPlayer);
    player.mPMPState = PMP_STATE_PAUSE;
    gHandler->ProcessCommand(ECMD_PMP_PREVIOUS, nullptr);
    EXPECT_EQ(Calls(), std::vector<std::string>{"Stop(104)"});
    EXPECT_EQ(player.mCommandStack.Sub(), ECMD_PMP_PREVIOUS);

    Calls().clear();
    player.mPMPState = PMP_STATE_STOP;
    player.mCommandStack.SetPlayMode(CP_FILE_IPC_TO_AP_PLAY);
    gHandler->ProcessCommand(ECMD_PMP_PREVIOUS, nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(player.mAppLock);

    player.mCommandStack.SetPlayMode(AP_FILE_DEFAULT_AP_PLAY);
    gHandler->ProcessCommand(ECMD_PMP_PREVIOUS, nullptr);
    EXPECT_EQ(Calls(), std::vector<std::string>{"Toggle"});
    EXPECT_EQ(std::u16string(player.mCommandStack.Clip()), u"/a/Music/prev.mp3");
  });
}

TEST_F(CommandsTest, TheDispatcherHandsEachCommandToItsOperation) {
  struct Case {
    UNSIGNED cmd;
    PMP_STATE_MACHINE state;
    std::vector<std::string> calls;
  };
  const std::vector<Case> kCases = {
      {ECMD_PMP_PLAY, PMP_STATE_STOP, {"Toggle"}},
      {ECMD_PMP_STOP, PMP_STATE_START, {"Stop"}},
      {ECMD_PMP_STOP, PMP_STATE_STOP, {}},
      {ECMD_PMP_REW, PMP_STATE_START, {"Rew"}},
      {ECMD_PMP_FF, PMP_STATE_START, {"FF"}},
      {ECMD_PMP_PLAY_VIA_PHONE, PMP_STATE_STOP, {"PlayViaPhone"}},
      {ECMD_PMP_DETAILS, PMP_STATE_STOP, {"ShowDetails"}},
      {ECMD_PMP_SETTINGS, PMP_STATE_STOP, {"ShowSettings"}},
      {ECMD_PMP_BACK, PMP_STATE_STOP, {}},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.cmd);
      TestPlayer player(EAppMusicPlayer);
      player.mPMPState = c.state;
      EXPECT_EQ(gHandler->ProcessCommand(c.cmd, nullptr), EKeyConsumed);
      EXPECT_EQ(Calls(), c.calls);
    }
  });
}

TEST_F(CommandsTest, UnknownCommandsAreNotConsumed) {
  Run([&] {
    TestPlayer player(EAppVideoPlayer);
    EXPECT_EQ(gHandler->ProcessCommand(9999, nullptr), EKeyNotConsumed);
    EXPECT_TRUE(Calls().empty());
  });
}

}  // namespace
