// The player window: which keys it drops, where the rest go, what each key and sweep turns
// into, the modem side's events (calls, alarms, the lock key, files handed over, file details,
// Bluetooth) with short and odd payloads dropped, the answers to its questions, and 100,000
// random modem-side messages that must neither crash nor hang it.

#include <random>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/PlayIndicator.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "base/key_events.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "base/ipc_categories.h"
#include "tests/Apps/Common/Player/player_board.h"
#include "tests/support/guarded_bytes.h"

namespace {

using namespace player_test;
using window_test::KeyEvent;

class PlayerTest : public PlayerBoard {};

TEST_F(PlayerTest, KeysAreDroppedWhileTheBatteryIsEmptyInAVideoCallOnExitOrLocked) {
  struct Case {
    const char* name;
    void (*set)(TestPlayer&);
    bool queued;
  };
  const Case kCases[] = {
      {"ready", [](TestPlayer&) {}, true},
      {"battery empty", [](TestPlayer&) { gTAConnStatus = 0, gBatteryLevel = 0; }, false},
      {"video call", [](TestPlayer&) { gCallStatus_VT = 1; }, false},
      {"exit", [](TestPlayer& p) { p.mPMPState = PMP_STATE_EXIT; }, false},
      {"locked", [](TestPlayer& p) { p.mAppLock = TRUE; }, false},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      gTAConnStatus = 1, gBatteryLevel = 3, gCallStatus_VT = 0;
      TestPlayer player(EAppVideoPlayer);
      LcdRequests();
      c.set(player);
      rsEvent e = KeyEvent(tkeyClick, EKEYCENTER);
      EXPECT_EQ(player.GrafixWndProc(player.GetWindowHandle(), &e, 0), 0);
      const auto queued = player.Drain();
      EXPECT_TRUE(LcdRequests().empty()) << "the key is handled in the player's task";
      EXPECT_TRUE(player.sounds.empty());
      if (!c.queued) {
        EXPECT_TRUE(queued.empty());
        continue;
      }
      ASSERT_EQ(queued.size(), 1u);
      EXPECT_EQ(queued[0].main, ECMD_MAIN_PMP_MUI);
      EXPECT_EQ(queued[0].sub, 255u);
      ASSERT_EQ(queued[0].data.size(), 24u);
      EXPECT_EQ(std::memcmp(queued[0].data.data(), &e, 24), 0);
      // Back in the player's task the copy becomes the play command.
      std::vector<UINT8> copy = queued[0].data;
      player.CommandProc(queued[0].main, queued[0].sub, copy.data(), 24);
      EXPECT_EQ(player.commands, std::vector<UNSIGNED>{ECMD_PMP_PLAY});
      EXPECT_EQ(LcdRequests(), std::vector<UNSIGNED>{LCD_ON});
    }
  });
}

TEST_F(PlayerTest, AShowingLibraryOrOneHoldingTheFocusTakesTheKeys) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    rsEvent e = KeyEvent(tkeyClick, EKEYCENTER);
    EXPECT_EQ(player.SetWndProcOwnership(player.GetWindowHandle(), &e, 0), 1);
    gLibrary->visible = TRUE;
    EXPECT_EQ(player.SetWndProcOwnership(player.GetWindowHandle(), &e, 0), 0);
    gLibrary->visible = FALSE;
    player.mLibraryStatus = ELIB_HAS_FOCUS;
    EXPECT_EQ(player.SetWndProcOwnership(player.GetWindowHandle(), &e, 0), 0);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "LibraryKey"), 2);
  });
}

TEST_F(PlayerTest, ClosingTheLibraryWithNoCurrentFileClearsTheSongLines) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    player.mpAppIndicator = new CPlayIndicator(&player);
    player.mpAppIndicator->InitPlayIndicator();
    UNICHAR title[] = u"Old song";
    player.mpAppIndicator->SetIndicator(0, 0, title);
    gLibrary->current[0] = 0;
    player.HandleLibraryEvent(ELibraryWndClosed, 0, 0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(player.mpAppIndicator->mTitleLabel->DisplayedText()[0], 0);
    EXPECT_NE(player.GetControlPanel()->mAlbumArtImage, nullptr) << "the no-album picture";
    EXPECT_EQ(player.GetControlPanel()->mTotalSongCount, 0u);
    EXPECT_TRUE(player.mVideoMainActive);
    delete player.mpAppIndicator;
    player.mpAppIndicator = nullptr;
  });
}

TEST_F(PlayerTest, EachKeyBecomesItsCommand) {
  struct Case {
    const char* name;
    UINT8 type;
    INT16 key;
    PMP_STATE_MACHINE state;
    INT32 searchFlag;
    BOOL ffAvailable;
    bool btPath;
    UNSIGNED command;  // 0: none
  };
  const Case kCases[] = {
      {"left: previous", tkeyClick, EKEYLEFT, PMP_STATE_START, 0, TRUE, false, ECMD_PMP_PREVIOUS},
      {"ear left", tkeyClick, EKEYEARLEFT, PMP_STATE_START, 0, TRUE, false, ECMD_PMP_PREVIOUS},
      {"right: next", tkeyClick, EKEYRIGHT, PMP_STATE_PAUSE, 0, TRUE, false, ECMD_PMP_NEXT},
      {"ear right", tkeyClick, EKEYEARRIGHT, PMP_STATE_STOP, 0, TRUE, false, ECMD_PMP_NEXT},
      {"centre: play", tkeyClick, EKEYCENTER, PMP_STATE_STOP, 0, TRUE, false, ECMD_PMP_PLAY},
      {"ear ok", tkeyClick, EKEYEAROK, PMP_STATE_STOP, 0, TRUE, false, ECMD_PMP_PLAY},
      {"down: back", tkeyClick, EKEYDOWN, PMP_STATE_START, 0, TRUE, false, ECMD_PMP_BACK},
      {"centre while the headset searches", tkeyClick, EKEYCENTER, PMP_STATE_FF, 0, TRUE, true, 0},
      {"long left: rewind", tkeyLongPressNHold, EKEYLEFT, PMP_STATE_START, 0, TRUE, false,
       ECMD_PMP_REW},
      {"long right: fast forward", tkeyLongPressNHold, EKEYRIGHT, PMP_STATE_RESUME, 0, TRUE, false,
       ECMD_PMP_FF},
      {"long right, not searchable", tkeyLongPressNHold, EKEYRIGHT, PMP_STATE_START, 0, FALSE,
       false, 0},
      {"long right while paused", tkeyLongPressNHold, EKEYRIGHT, PMP_STATE_PAUSE, 0, TRUE, false, 0},
      {"long down: back key", tkeyLongPressNHold, EKEYDOWN, PMP_STATE_STOP, 0, TRUE, false,
       ECMD_KEY_BACK},
      {"release after fast forward", tkeyLongPressRelease, EKEYRIGHT, PMP_STATE_FF,
       static_cast<INT32>(ECMD_PMP_FF), TRUE, false, ECMD_PMP_SEARCH_RESUME},
      {"release without a search", tkeyLongPressRelease, EKEYRIGHT, PMP_STATE_START, 0, TRUE,
       false, 0},
      {"headset play", avrcKeyPressed, AVRC_ID_PLAY, PMP_STATE_PAUSE, 0, TRUE, true, ECMD_PMP_PLAY},
      {"headset play while searching", avrcKeyPressed, AVRC_ID_PLAY, PMP_STATE_FF, 0, TRUE, true,
       ECMD_PMP_SEARCH_RESUME},
      {"headset rewind while playing", avrcKeyPressed, AVRC_ID_REWIND, PMP_STATE_START, 0, TRUE,
       true, ECMD_PMP_REW},
      {"headset fast forward while stopped", avrcKeyPressed, AVRC_ID_FAST_FOR, PMP_STATE_STOP, 0,
       TRUE, true, 0},
      {"headset forward", avrcKeyPressed, AVRC_ID_FORWARD, PMP_STATE_START, 0, TRUE, true,
       ECMD_PMP_NEXT},
      {"headset backward", avrcKeyPressed, AVRC_ID_BACKWARD, PMP_STATE_START, 0, TRUE, true,
       ECMD_PMP_PREVIOUS},
      {"headset release while searching", avrcKeyPressed, AVRC_ID_RELEASED, PMP_STATE_REW, 0, TRUE,
       true, ECMD_PMP_SEARCH_RESUME},
      {"headset volume", avrcKeyPressed, AVRC_ID_VOL_UP, PMP_STATE_START, 0, TRUE, true, 0},
      {"unknown headset key: logged, no fault", avrcKeyPressed, 0x33, PMP_STATE_START, 0, TRUE,
       true, 0},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      TestPlayer player(EAppMusicPlayer);
      player.mPMPState = c.state;
      gHandler->mSearchFlag = c.searchFlag;
      gHandler->mFFAvailable = c.ffAvailable;
      TheSuperPage.BtAVAudioPath = c.btPath;
      rsEvent e = KeyEvent(c.type, c.key);
      EXPECT_EQ(player.GrafixWndCommandProc(&e), 0);
      const std::vector<UNSIGNED> expected =
          c.command != 0 ? std::vector<UNSIGNED>{c.command} : std::vector<UNSIGNED>{};
      EXPECT_EQ(player.commands, expected);
    }
  });
}

TEST_F(PlayerTest, HeadsetForwardDuringFastForwardEndsTheSearchFirst) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    player.mPMPState = PMP_STATE_FF;
    TheSuperPage.BtAVAudioPath = true;
    rsEvent e = KeyEvent(avrcKeyPressed, AVRC_ID_FORWARD);
    player.GrafixWndCommandProc(&e);
    EXPECT_EQ(player.commands, (std::vector<UNSIGNED>{ECMD_PMP_SEARCH_RESUME, ECMD_PMP_NEXT}));
  });
}

TEST_F(PlayerTest, VolumeKeysStayWithinTheLimits) {
  struct Case {
    const char* name;
    INT16 key;
    INT32 volume;
    UINT32 enable;
    INT32 after;
  };
  const Case kCases[] = {
      {"up", EKEYLEFTUP, 5, 1, 6},
      {"up at the top", EKEYRIGHTUP, 14, 1, 14},
      {"down", EKEYLEFTDOWN, 5, 1, 4},
      {"down at 0", EKEYRIGHTDOWN, 0, 1, 0},
      {"volume disabled", EKEYLEFTUP, 5, 0, 0},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      TestPlayer player(EAppVideoPlayer);
      player.mVolume = c.volume;
      player.mEnableVol = c.enable;
      // The audio manager holds the level the key starts from.
      if (CAudioManager::pSelf != nullptr) {
        CAudioManager::pSelf->m_eContent = AUDIO_CONTENT_MOVIE;
        CAudioManager::pSelf->m_nMMVolume = c.volume;
      }
      rsEvent e = KeyEvent(tkeyClick, c.key);
      player.GrafixWndCommandProc(&e);
      EXPECT_EQ(player.mVolume, c.after);
      EXPECT_TRUE(player.commands.empty());
    }
    // The headset's audio path owns the volume.
    TestPlayer player(EAppVideoPlayer);
    player.mVolume = 5;
    TheSuperPage.BtAVAudioPath = true;
    rsEvent e = KeyEvent(tkeyClick, EKEYLEFTUP);
    player.GrafixWndCommandProc(&e);
    EXPECT_EQ(player.mVolume, 5);
    EXPECT_TRUE(player.sounds.empty());
  });
}

TEST_F(PlayerTest, TheUpKeyPausesAVideoAndCancellingTheOptionsResumesIt) {
  Run([&] {
    TestPlayer player(EAppVideoPlayer);
    player.mPMPState = PMP_STATE_START;
    rsEvent e = KeyEvent(tkeyClick, EKEYUP);
    player.GrafixWndCommandProc(&e);
    EXPECT_EQ(player.mPMPState, PMP_STATE_PAUSE);
    EXPECT_EQ(EngineCommands(), std::vector<UINT8>{MOVCTRL_DEC_PAUSE});
    EXPECT_EQ(player.mCommandStack.Sub(), ECMD_PMP_PLAY);
    EXPECT_EQ(Calls(), std::vector<std::string>{"HideCaption"});
    Calls().clear();
    ASSERT_NE(player.GetOptionWnd(), nullptr);
    player.mAppLock = FALSE;  // the engine acknowledged the pause
    player.HandleOptionWndEvent(EOptionWndCanceled, 0, 0, nullptr, nullptr, 0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"Toggle"});
    EXPECT_EQ(player.mPMPState, PMP_STATE_RESUME);
    EXPECT_FALSE(player.mCommandStack.IsStacked());

    // Picking an option instead does not resume.
    Calls().clear();
    player.mCommandStack.SetSub(ECMD_PMP_PLAY);
    player.HandleOptionWndEvent(EOptionItemSelected, 0, 0, nullptr, nullptr, ECMD_PMP_BACK);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(player.mCommandStack.IsStacked());
  });
}

TEST_F(PlayerTest, SweepsOpenTheLibraryAndTheSettings) {
  Run([&] {
    TestPlayer music(EAppMusicPlayer);
    music.SweepProc(ESweepUpperLeftToRight);
    EXPECT_EQ(music.sounds, std::vector<std::string>{"library"});
    EXPECT_TRUE(Called("InitLibrary"));
    EXPECT_TRUE(gLibraryWndOpend);
    music.SweepProc(ESweepLowerLeftToRight);
    EXPECT_EQ(music.sounds.size(), 1u) << "a second library sweep is ignored";
    music.SweepProc(ESweepUpperRightToLeft);
    EXPECT_TRUE(Called("ShowSettings"));

    gLibraryWndOpend = FALSE;
    music.mCommandStack.SetPlayMode(CP_FILE_IPC_TO_AP_PLAY);
    music.sounds.clear();
    music.SweepProc(ESweepUpperLeftToRight);
    EXPECT_EQ(music.sounds, std::vector<std::string>{"error"}) << "no library for a modem file";
  });
}

// ---- Modem-side events ----

TEST_F(PlayerTest, ACallPausesAndTheAlarmsEndResumesOnlyWithoutACall) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    player.mPMPState = PMP_STATE_START;
    std::vector<UINT8> voice(87, 0);
    Send(player, IPC_CMD_UI_EVENT, IPC_SUB_CMD_CALL_OFFERING, voice);
    EXPECT_EQ(player.mPMPState, PMP_STATE_PAUSE);
    EXPECT_EQ(player.mCommandStack.Sub(), ECMD_PMP_PLAY);

    gCallStatus = 1;
    Send(player, IPC_CMD_UI_EVENT, IPC_SUB_CMD_ALARM_END, {});
    EXPECT_EQ(player.mPMPState, PMP_STATE_PAUSE) << "not during the call";
    gCallStatus = 0;
    Send(player, IPC_CMD_UI_EVENT, IPC_SUB_CMD_ALARM_END, {});
    EXPECT_EQ(player.mPMPState, PMP_STATE_RESUME);
    EXPECT_FALSE(player.mCommandStack.IsStacked());
  });
}

TEST_F(PlayerTest, AVideoCallDropsEvenTheHandedOverClip) {
  Run([&] {
    TestPlayer player(EAppVideoPlayer);
    player.mCommandStack.SetData(u"/cp/clip.mp4", 10, GENERAL);
    player.mCommandStack.SetSub(ECMD_PMP_PLAY_VIA_PHONE);
    std::vector<UINT8> video(87, 0);
    video[86] = 1;
    Send(player, IPC_CMD_UI_EVENT, IPC_SUB_CMD_CALL_OFFERING, video);
    EXPECT_FALSE(player.mCommandStack.IsStacked());
    EXPECT_EQ(player.mCommandStack.Clip(), nullptr);
    EXPECT_EQ(player.mCommandStack.Sub(), 0u);
  });
}

TEST_F(PlayerTest, ShortOrOddModemPayloadsAreDroppedWithoutEffect) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    player.mPMPState = PMP_STATE_START;
    std::vector<UINT8> shortCall(86, 0);  // the call kind would be byte 86
    Send(player, IPC_CMD_UI_EVENT, IPC_SUB_CMD_CALL_OFFERING, shortCall);
    Send(player, IPC_CMD_UI_EVENT, IPC_SUB_CMD_CALL_OFFERING, {});
    Send(player, IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL, Bytes({0xD8, 0x07, 3, 0, 15}));
    Send(player, IPC_CMD_FILE, IPC_SUB_CMD_DIRECT_FILE_PLAY, Bytes({0, 2, 1, 0, 0, 0, 0}));
    Send(player, IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, Bytes({0, 7, 0, 'a', 0, 0, 0}));
    Send(player, IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, Bytes({0, 2, 9, 'a', 0, 0, 0}));
    Send(player, IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM, Bytes({10, 40, 'x', 0}));
    Send(player, IPC_CMD_BLUETOOTH, IPC_SUB_CMD_INFORM_MSG, Bytes({5, 'h', 0}));
    Send(player, IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, Bytes({1}));
    Send(player, IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_AP_APP_RESUME, Bytes({7}));
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    EXPECT_EQ(player.mPMPState, PMP_STATE_START);
    EXPECT_FALSE(player.mCommandStack.IsStacked());
    EXPECT_EQ(player.mCPFileInfo.CreatedDate, 0);
    EXPECT_EQ(player.PmpDialogCmd, 0);
  });
}

TEST_F(PlayerTest, AttributeChangesFollowTheModemFileAndUnknownValuesAreIgnored) {
  Run([&] {
    TestPlayer player(EAppVideoPlayer);
    player.mCPFileInfo.FilePath = u"/cp/v.mp4";
    auto change = [&](int value, const std::u16string& path) {
      std::vector<UINT8> d = Bytes({0, value});
      AppendPath(d, path);
      Send(player, IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE, d);
    };
    change(0x01, u"/cp/v.mp4");
    EXPECT_EQ(player.mCPFileInfo.Locked, 1);
    change(0x11, u"/cp/v.mp4");
    EXPECT_TRUE(player.mCPFileInfo.BTVisibility);
    change(0x10, u"/cp/other.mp4");
    EXPECT_TRUE(player.mCPFileInfo.BTVisibility) << "another file";
    change(0x77, u"/cp/v.mp4");  // once a soft fault; now only a log line
    EXPECT_EQ(player.mCPFileInfo.Locked, 1);
    // A path without its terminator ends at the payload's end.
    std::vector<UINT8> d = Bytes({0, 0x00, '/', 0, 'c', 0, 'p', 0, '/', 0, 'v', 0, '.', 0, 'm', 0,
                                  'p', 0, '4', 0});
    Send(player, IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE, d);
    EXPECT_EQ(player.mCPFileInfo.Locked, 0);
  });
}

TEST_F(PlayerTest, FileDetailsPackTheCreationTimeAsFatDoes) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    Send(player, IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL,
         Bytes({0xD8, 0x07, 3, 0, 15, 0, 10, 0, 20, 0, 31, 0}));
    EXPECT_EQ(player.mCPFileInfo.CreatedDate, static_cast<std::time_t>(0x386F528F));
    EXPECT_TRUE(Called("ShowDetails"));
    // 1979 has no FAT date: 0, never a negative shift.
    Send(player, IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL,
         Bytes({0xBB, 0x07, 3, 0, 15, 0, 10, 0, 20, 0, 31, 0}));
    EXPECT_EQ(player.mCPFileInfo.CreatedDate, 0);
  });
}

TEST_F(PlayerTest, AHandedOverFileWaitsForTheScreenAndStartsOnItsReturn) {
  Run([&] {
    TestPlayer player(EAppVideoPlayer);
    SetApActive(false);
    std::vector<UINT8> d = Bytes({0, 1, 0});
    AppendPath(d, u"/a/Video/clip.mp4");
    d.push_back(0);  // not browsing
    Send(player, IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, d);
    EXPECT_FALSE(Called("PlayViaPhone"));
    EXPECT_EQ(player.mCommandStack.Sub(), ECMD_PMP_PLAY_VIA_PHONE);
    EXPECT_EQ(std::u16string(player.mCommandStack.Clip()), u"/a/Video/clip.mp4");
    EXPECT_EQ(player.mCommandStack.PlayMode(), AP_FILE_IPC_TO_AP_PLAY);

    SetApActive(true);
    player.runCommands = true;
    Send(player, IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, Bytes({0, 0x11}));
    EXPECT_TRUE(Called("GetInitialPlaylist"));
    EXPECT_TRUE(Called("PlayViaPhone"));
    EXPECT_FALSE(player.mCommandStack.IsStacked());
  });
}

TEST_F(PlayerTest, TheLockKeyPausesAVideoButLetsMusicPlayOn) {
  Run([&] {
    {
      TestPlayer video(EAppVideoPlayer);
      video.mPMPState = PMP_STATE_START;
      Send(video, IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, Bytes({1, 0x10}));
      EXPECT_EQ(video.mPMPState, PMP_STATE_PAUSE);
      EXPECT_TRUE(video.mAppLock);
      EXPECT_EQ(EngineCommands(), std::vector<UINT8>{MOVCTRL_DEC_PAUSE});
    }
    {
      TestPlayer music(EAppMusicPlayer);
      music.mPMPState = PMP_STATE_START;
      Send(music, IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, Bytes({1, 0x10}));
      EXPECT_EQ(music.mPMPState, PMP_STATE_START);
      EXPECT_EQ(CAppInterface::GetBGMMode(), EBgmActive);
      Send(music, IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, Bytes({1, 0x11}));
      EXPECT_EQ(CAppInterface::GetBGMMode(), EBgmEnabled);
    }
    {
      // An engine that has already ended the clip refuses the pause: the state and the keys
      // stay as they were and nothing is queued.
      MovPlayerStatus(MOV_STATUS_DEC_STOPC, nullptr);
      TestPlayer video(EAppVideoPlayer);
      video.mPMPState = PMP_STATE_RESUME;
      Send(video, IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, Bytes({1, 0x10}));
      EXPECT_EQ(video.mPMPState, PMP_STATE_RESUME);
      EXPECT_FALSE(video.mAppLock);
      EXPECT_TRUE(EngineCommands().empty());
    }
  });
}

TEST_F(PlayerTest, TheBluetoothConfirmIsRefusedWhenTheScreenLeaves) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    player.PmpDialogCmd = EPmpDlgBTRequestConfirm;
    player.mBtConfirmDlgID = 42;
    Send(player, IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, Bytes({0, 0x10}));
    EXPECT_EQ(player.mBtConfirmDlgID, 0);
    EXPECT_EQ(player.PmpDialogCmd, 0);
  });
}

// The application idle timer starts again with each key the player takes, and goes when the
// player does; the loading window goes with the player too.
TEST_F(PlayerTest, KeysKeepTheIdleTimerOffAndTheTeardownReleasesItAndTheLoadingWindow) {
  static bool loadingGone = false;
  struct Loading : CLoadingWnd {
    ~Loading() override { loadingGone = true; }
  };
  Run([&] {
    theTContainer = CAsyncTimerContainer::CreateContainer("AppTContainer");
    CAppMsgTask manager;
    theAppMsgTask = &manager;
    auto* player = new TestPlayer(EAppMusicPlayer);
    CAppInterface::SetCurrentApp(EAppMusicPlayer);
    CAppInterface::SetAppMsgQueue(EAppMusicPlayer, player->GetAppQueue());
    manager.SetAppIdleTimer();
    NU_Sleep(100000);
    rsEvent e = KeyEvent(tkeyClick, EKEYCENTER);
    player->GrafixWndCommandProc(&e);
    NU_Sleep(100000);
    auto backs = [&] {
      int n = 0;
      for (const auto& q : player->Drain()) n += q.main == ECMD_MAIN_SYS_CMD && q.sub == ECMD_SYS_BACK;
      return n;
    };
    EXPECT_EQ(backs(), 0) << "200 s after the start, 100 s after the key";
    EXPECT_TRUE(manager.mAppIdleTimerActivated);

    auto* loading = new Loading();
    loading->SetWindow(0, 0, 320, 208, ELoadingWndPMPPlayerStyle);
    loading->LoadingStart(2);
    player->mLoadingWnd = loading;
    delete player;
    EXPECT_FALSE(manager.mAppIdleTimerActivated);
    EXPECT_TRUE(loadingGone);
    CAppInterface::SetAppMsgQueue(EAppMusicPlayer, nullptr);
    theAppMsgTask = nullptr;
  }, 400 * sim::kSecond);
}

TEST_F(PlayerTest, ModemVolumeAboveTheMaximumChangesNothing) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    player.mVolume = 3;
    Send(player, IPC_CMD_MP3, IPC_SUB_CMD_MP3_VOLUME, Bytes({15}));
    EXPECT_EQ(player.mVolume, 3);
    Send(player, IPC_CMD_MP3, IPC_SUB_CMD_MP3_VOLUME, Bytes({14}));
    EXPECT_EQ(player.mVolume, 14);
    Send(player, IPC_CMD_MP3, IPC_SUB_CMD_MP3_OFF, {});
    EXPECT_EQ(player.mEndStatus, 1);
    EXPECT_TRUE(Called("Close"));
  });
}

TEST_F(PlayerTest, DialogAnswers) {
  struct Case {
    const char* name;
    AppId app;
    INT question;
    INT16 op;
    PMP_STATE_MACHINE state;
    const char* call;  // expected handler call, or ""
    UINT8 confirm;     // gSilentPlayUserConfirm after
    INT questionAfter;
  };
  const Case kCases[] = {
      {"silent play yes", EAppMusicPlayer, EPmpDlgSilentPlay, EIDYES, PMP_STATE_STOP, "PlayMedia",
       1, 0},
      {"silent play no, music", EAppMusicPlayer, EPmpDlgSilentPlay, EIDNO, PMP_STATE_STOP, "", 0, 0},
      {"silent play no, video plays mute", EAppVideoPlayer, EPmpDlgSilentPlay, EIDNO,
       PMP_STATE_STOP, "PlayMedia", 1, 0},
      {"silent play, screen turning keeps the question", EAppVideoPlayer, EPmpDlgSilentPlay,
       EIDHALLSEINGON, PMP_STATE_STOP, "", 1, EPmpDlgSilentPlay},
      {"silent resume yes", EAppMusicPlayer, EPmpDlgSilentResume, EIDYES, PMP_STATE_PAUSE,
       "Toggle", 1, 0},
      {"silent resume no, music stops", EAppMusicPlayer, EPmpDlgSilentResume, EIDNO,
       PMP_STATE_PAUSE, "Stop", 0, 0},
      {"silent resume no, video resumes", EAppVideoPlayer, EPmpDlgSilentResume, EIDNO,
       PMP_STATE_PAUSE, "Toggle", 1, 0},
      {"play via phone yes", EAppMusicPlayer, EPmpDlgBTResume, EIDYES, PMP_STATE_PAUSE, "Toggle",
       0, 0},
      {"play via phone no", EAppMusicPlayer, EPmpDlgBTResume, EIDNO, PMP_STATE_PAUSE, "", 0, 0},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Calls().clear();
      gSilentPlayUserConfirm = 0;
      TestPlayer player(c.app);
      player.mCommandStack.SetData(u"/a/Music/x.mp3", 0, GENERAL);
      player.mPMPState = c.state;
      player.PmpDialogCmd = c.question;
      player.HandleDialogWndEvent(EDlgWndClose, c.op, 7);
      const std::vector<std::string> expected =
          c.call[0] != 0 ? std::vector<std::string>{c.call} : std::vector<std::string>{};
      EXPECT_EQ(Calls(), expected);
      EXPECT_EQ(gSilentPlayUserConfirm, c.confirm);
      EXPECT_EQ(player.PmpDialogCmd, c.questionAfter);
    }
  });
}

TEST_F(PlayerTest, EndingTheMusicPlayerAtTheUsersRequestRedrawsTheMainMenu) {
  Run([&] {
    NU_QUEUE* menu = new NU_QUEUE{};
    CQueue menuQueue;
    static UNSIGNED storage[400];
    ASSERT_EQ(NU_Create_Queue(menu, const_cast<CHAR*>("MenuQ"), storage, 400, NU_VARIABLE_SIZE,
                              kCommandMessageWords, NU_FIFO),
              NU_SUCCESS);
    menuQueue.mQueue = menu;
    CAppInterface::SetAppMsgQueue(EMainMenu, &menuQueue);
    UNSIGNED words[kCommandMessageWords], size = 0;
    {
      auto* player = new TestPlayer(EAppMusicPlayer);
      player->mEndStatus = -1;  // an application switch
      delete player;
    }
    EXPECT_NE(NU_Receive_From_Queue(menu, words, kCommandMessageWords, &size, NU_NO_SUSPEND),
              NU_SUCCESS);
    {
      struct Ending : TestPlayer {
        Ending() : TestPlayer(EAppMusicPlayer) {}
        ~Ending() override { mEndStatus = 1; }
      };
      delete new Ending();
    }
    ASSERT_EQ(NU_Receive_From_Queue(menu, words, kCommandMessageWords, &size, NU_NO_SUSPEND),
              NU_SUCCESS);
    EXPECT_EQ(words[0], ECMD_MAIN_MAINMENU_UIEVNET);
    EXPECT_EQ(words[1], static_cast<UNSIGNED>(ECMD_APPTO_MAINMENU));
    EXPECT_EQ(words[2] & 0xFF, static_cast<UNSIGNED>(EAppMusicPlayer));
    CAppInterface::SetAppMsgQueue(EMainMenu, nullptr);
    menuQueue.mQueue = nullptr;
  });
}

// The headset going away while a song plays: a pause, a notice, and a second later the
// question. The UI lock is free while the notice shows, so keys and dialogs go on.
bool gLockFreeDuringWait = false;
void CheckLock(UNSIGNED) { gLockFreeDuringWait = TheUILock->m_pCurTask == nullptr; }

TEST_F(PlayerTest, TheHeadsetGoingAwayWaitsWithoutTheUILock) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    player.mPMPState = PMP_STATE_START;
    static NU_TIMER timer;
    std::memset(&timer, 0, sizeof timer);
    ASSERT_EQ(NU_Create_Timer(&timer, const_cast<CHAR*>("LockChk"), CheckLock, 0, 500, 0,
                              NU_ENABLE_TIMER),
              NU_SUCCESS);
    MGrafixProc::ObtainUILock();
    MGrafixProc::ObtainUILock();
    const UNSIGNED before = NU_Retrieve_Clock();
    Send(player, IPC_CMD_BLUETOOTH, IPC_SUB_CMD_NOTIFY_EVENT, Bytes({1, 3}));
    EXPECT_GE(NU_Retrieve_Clock() - before, 1000u);
    EXPECT_TRUE(gLockFreeDuringWait);
    EXPECT_EQ(TheUILock->m_pCurTask, TCC_Current_Task_Pointer());
    EXPECT_EQ(TheUILock->m_level, 2u);
    MGrafixProc::ReleaseUILock();
    MGrafixProc::ReleaseUILock();
    EXPECT_EQ(player.mPMPState, PMP_STATE_PAUSE);
    EXPECT_EQ(player.PmpDialogCmd, EPmpDlgBTResume);
    NU_Delete_Timer(&timer);
  });
}

// Every modem-side message lands in a buffer that ends at an inaccessible page, so a read
// past the payload faults at once instead of passing unseen.
TEST_F(PlayerTest, RandomModemMessagesNeitherCrashNorHang) {
  Run(
      [&] {
        testsupport::GuardedBytes messages(4096);
        UINT8* guard = messages.End();

        const UNSIGNED kMains[] = {IPC_CMD_INFO,     IPC_CMD_UI_EVENT, IPC_CMD_POWER,
                                   IPC_CMD_SYS_CONTROL, IPC_CMD_SETTING, IPC_CMD_FILE,
                                   IPC_CMD_BLUETOOTH, IPC_CMD_MP3,     APP_DEFINED_EVENT};
        const UINT8 kSubs[] = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 18, 19, 33, 35, 38};
        std::mt19937 rng(57);
        TestPlayer music(EAppMusicPlayer);
        TestPlayer video(EAppVideoPlayer);
        for (int i = 0; i < 100000; ++i) {
          TestPlayer& p = (i & 1) != 0 ? music : video;
          const UNSIGNED main = kMains[rng() % std::size(kMains)];
          const UNSIGNED sub = (rng() % 4) != 0 ? kSubs[rng() % std::size(kSubs)] : rng() % 64;
          // Mostly short messages, now and then up to the link's 2,048 bytes.
          const size_t size = (rng() % 8) != 0 ? rng() % 128 : rng() % 2049;
          UINT8* data = guard - size;
          for (size_t k = 0; k < size; ++k) data[k] = static_cast<UINT8>(rng());
          // Keep the players moving through their states as a user would.
          p.mAppLock = (rng() % 4) == 0;
          p.mPMPState = static_cast<PMP_STATE_MACHINE>(rng() % 15);
          p.CommandProc(main, sub, size != 0 ? data : nullptr, static_cast<UINT>(size));
        }
      },
      600 * sim::kSecond);
}

}  // namespace
