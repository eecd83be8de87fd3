// The video player window with its real command handler over the video engine interface (the
// engine's control task does not run: the commands it would get are read from its queue) and
// the recording library: launch, engine reports, the end of a clip by repeat mode, close, the
// control panel's hide time, the title line and the handler's engine commands by state.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Apps/Common/inc/loading_wnd.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoCommandHandler.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "drivers/lcd/backlight_manager.h"
#include "player_board.h"

namespace player_test {
namespace {

class VideoPlayerTest : public PlayerBoard {
 protected:
  // The player as its application entry leaves it (stopped, unlocked), on the recording
  // library, with what it sent the engine so far dropped.
  static CVideoPlayerMain* Open(AppCmd aCommand = EAppStart) {
    RegisterBacklightException();
    SetPMPFactory(MakeVideoCommandHandler, MakeLibrary);
    CPMPPlayer::mAppCommand = aCommand;
    auto* p = new CVideoPlayerMain(nullptr, TRUE);
    p->SetUpApplication();
    EngineCommands();
    Calls().clear();
    return p;
  }
  // The LCD task's exception names on this machine.
  static void RegisterBacklightException() {
    CBacklightManager::_instance = nullptr;
    CBacklightManager::getInstance()->registerException("VIDEO_PLAYING", false);
  }
  // As the player's command procedure hands it over: under the UI lock.
  static void Report(CVideoPlayerMain* p, UNSIGNED aSub, UINT32 aWord = 0) {
    MGrafixProc::ObtainUILock();
    p->MUIEventHandler(aSub, &aWord, sizeof aWord);
    MGrafixProc::ReleaseUILock();
  }
  static void Close(CVideoPlayerMain* p) {
    MGrafixProc::ObtainUILock();
    p->CloseApplication();
    MGrafixProc::ReleaseUILock();
  }
  static bool BacklightHeld() { return CBacklightManager::getInstance()->getExceptionState("VIDEO_PLAYING"); }
  // A clip the player has stacked and read, as a play would leave it.
  static void Stack(CVideoPlayerMain* p, const char16_t* aClip, UINT32 aDurationMs, UINT32 aVideo = 1) {
    p->mCommandStack.SetData(reinterpret_cast<const UNICHAR*>(aClip), 0, GENERAL);
    p->mCommandStack.SetCurrentStack();
    mVideoFileInfo = MOV_File_INFO_t{};
    mVideoFileInfo.TimeDuration = aDurationMs;
    mVideoFileInfo.Vid_Type = aVideo;
  }
};

TEST_F(VideoPlayerTest, LaunchWithAnUnreadableClipOpensStoppedWithItsTitle) {
  Run([&] {
    // The library's current clip is stacked and titled, but cannot be described.
    RegisterBacklightException();
    SetPMPFactory(MakeVideoCommandHandler, MakeLibrary);
    CPMPPlayer::mAppCommand = EAppStartWithDefault;
    auto* p = new CVideoPlayerMain(nullptr, TRUE);
    // The recording library's current file, "/a/Music/now.mp3", does not exist.
    p->SetUpApplication();
    EXPECT_EQ(p->mPMPState, PMP_STATE_STOP);
    EXPECT_FALSE(p->mAppLock);
    ASSERT_NE(p->mCommandStack.Clip(), nullptr);
    ASSERT_NE(p->mTitleIndicator, nullptr);
    ASSERT_NE(p->mTitleIndicator->mTitleLabel, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(p->mTitleIndicator->mTitle)), u"now.mp3");
    EXPECT_TRUE(p->mTitleIndicator->IsActive()) << "the title goes after its time";
    EXPECT_EQ(p->mControlPanel->mFullTime, 0) << "no total time";
    delete p;
  });
}

TEST_F(VideoPlayerTest, TitleLineShowsTheFileNameOrTheMarks) {
  Run([&] {
    CVideoPlayerMain* p = Open();
    CTitleIndicator& t = *p->mTitleIndicator;
    const struct {
      const char16_t* given;
      const char16_t* shown;
      bool timed;
    } kCases[] = {
        {u"/b/Video/clip one.3gp", u"clip one.3gp", true},
        {u"\\a\\x.mp4", u"x.mp4", true},
        {u"_Empty_", u"_Empty_", false},  // the library's mark stays until it is removed
        {u"", u"Unknown", true},
    };
    for (const auto& c : kCases) {
      t.ShowTitleInfo(reinterpret_cast<const UNICHAR*>(c.given), TRUE);
      const char16_t* text = reinterpret_cast<const char16_t*>(t.mTitleLabel->DisplayedText());
      EXPECT_EQ(std::u16string(text), std::u16string(c.shown));
      EXPECT_EQ(t.IsActive() != 0, c.timed);
    }
    t.RemoveTitleInfo(TRUE);
    EXPECT_FALSE(t.IsActive());
    delete p;
  });
}

TEST_F(VideoPlayerTest, MenuHideTimesAndADamagedValue) {
  Run([&] {
    // 0-3 give 3, 5, 7 and 10 s; a damaged row gives the shortest, logged, without stopping.
    const struct {
      UINT8 stored;
      UNSIGNED ms;
    } kTimes[] = {{0, 3000}, {1, 5000}, {2, 7000}, {3, 10000}, {9, 3000}};
    for (const auto& k : kTimes) EXPECT_EQ(MenuHideTimeMs(k.stored), k.ms);
  });
}

TEST_F(VideoPlayerTest, EngineReports) {
  Run([&] {
    CVideoPlayerMain* p = Open();
    Stack(p, u"/a/Video/a.3gp", 8000);
    // A time report before the play start is ignored.
    Report(p, ECMD_SET_CUR_TIME, 2000);
    EXPECT_EQ(p->mCurrentPlayTime, 0);

    // Play start while this side has the screen: playing, the video window on, status 1.
    p->mPMPState = PMP_STATE_START;
    Report(p, ECMD_SET_PLAY_START_ACK);
    EXPECT_EQ(p->mPMPState, PMP_STATE_START);
    EXPECT_EQ(p->Backup_Video_State, PMP_STATE_START);
    EXPECT_TRUE(p->mIsOSDOn);
    EXPECT_TRUE(BacklightHeld());
    EXPECT_EQ(VideoStatus(), 1);
    EXPECT_EQ(p->mControlPanel->mFullTime, 8000);
    Report(p, ECMD_SET_CUR_TIME, 2000);
    EXPECT_EQ(p->mCurrentPlayTime, 2000);

    // A pause the engine discards puts the settled state back, without a dialog.
    p->mPMPState = PMP_STATE_PAUSE;
    p->mAppLock = TRUE;
    Report(p, ECMD_SET_ERROR, VEI_ERR_CMD_DISCARD);
    EXPECT_EQ(p->mPMPState, PMP_STATE_START);
    EXPECT_FALSE(p->mAppLock);
    EXPECT_EQ(p->mSetErrorDlgWnd, 0);

    // Pause and resume acknowledgements.
    Report(p, ECMD_SET_PAUSE_ACK);
    EXPECT_EQ(p->mPMPState, PMP_STATE_PAUSE);
    EXPECT_FALSE(BacklightHeld());
    EXPECT_EQ(VideoStatus(), 2);
    Report(p, ECMD_SET_RESUME_ACK);
    EXPECT_EQ(p->mPMPState, PMP_STATE_RESUME);
    EXPECT_TRUE(BacklightHeld());
    EXPECT_EQ(VideoStatus(), 1);

    // Another error: the state stays, the dialog shows, the player is unlocked.
    Report(p, ECMD_SET_ERROR, VEI_ERR_UNKNOWNERR);
    EXPECT_EQ(p->mPMPState, PMP_STATE_RESUME);
    EXPECT_TRUE(p->mErrorStatus);
    EXPECT_FALSE(BacklightHeld());
    EXPECT_EQ(VideoStatus(), 0);
    delete p;
  });
}

TEST_F(VideoPlayerTest, PlayStartWhileTheModemSideHasTheScreenPausesAndSoundOnlyKeepsTheWindowOff) {
  Run([&] {
    CVideoPlayerMain* p = Open();
    Stack(p, u"/a/Video/a.3gp", 5000);
    SetApActive(false);
    p->mPMPState = PMP_STATE_START;
    Report(p, ECMD_SET_PLAY_START_ACK);
    EXPECT_EQ(p->mPMPState, PMP_STATE_PAUSE);
    EXPECT_FALSE(p->mIsOSDOn);
    EXPECT_EQ(EngineCommands(), std::vector<UINT8>{MOVCTRL_DEC_PAUSE});

    SetApActive(true);
    Stack(p, u"/a/Video/song.mp4", 5000, 0);
    p->mPMPState = PMP_STATE_START;
    Report(p, ECMD_SET_PLAY_START_ACK);
    EXPECT_EQ(p->mPMPState, PMP_STATE_START);
    EXPECT_FALSE(p->mIsOSDOn) << "a clip without video";
    delete p;
  });
}

TEST_F(VideoPlayerTest, EndOfAClipByRepeatMode) {
  Run([&] {
    // Repeat one plays the clip again, repeat all and repeat off move on, except that repeat
    // off stops after the list's last clip; a covered window or an error stops at once.
    const struct {
      UINT8 repeat;
      BOOL last;
      BOOL covered;
      bool again;  // the same clip starts again
      bool next;
    } kCases[] = {
        {1, FALSE, FALSE, true, false},
        // The library's next clip is asked for (it does not exist, so nothing starts).
        {2, TRUE, FALSE, false, true},
        {0, FALSE, FALSE, false, true},
        {0, TRUE, FALSE, false, false},
        {2, FALSE, TRUE, false, false},
    };
    CVideoPlayerMain* p = Open();
    for (const auto& c : kCases) {
      // The clips exist for the handler's description: the library's next is "next.mp3".
      Stack(p, u"/a/Video/a.3gp", 5000);
      p->mMovieSettings->mRepeatMode = c.repeat;
      p->mLastPlay = c.last;
      p->mVideoMainActive = !c.covered;
      p->mPMPState = PMP_STATE_START;
      p->mVideoStart = TRUE;
      Report(p, ECMD_SET_DECODE_DONE);
      const std::vector<UINT8> engine = EngineCommands();
      const bool started = std::find(engine.begin(), engine.end(), MOVCTRL_DEC_START) != engine.end();
      EXPECT_EQ(started, c.again) << int(c.repeat) << c.last;
      EXPECT_EQ(Called("GetNextFile"), c.next) << int(c.repeat) << c.last;
      if (!c.again) {
        EXPECT_EQ(p->mPMPState, PMP_STATE_STOP);
        EXPECT_FALSE(p->mAppLock);
        EXPECT_EQ(VideoStatus(), 0);
      }
      Calls().clear();
      p->mErrorStatus = FALSE;
    }
    delete p;
  });
}

TEST_F(VideoPlayerTest, CloseWhilePlayingWaitsForTheEngineBehindTheLoadingWindow) {
  Run([&] {
    CVideoPlayerMain* p = Open();
    Stack(p, u"/a/Video/a.3gp", 5000);
    p->mPMPState = PMP_STATE_START;
    Close(p);
    EXPECT_EQ(p->mPMPState, PMP_STATE_BACK_IN_PROGRESS);
    EXPECT_NE(p->mLoadingWnd, nullptr);
    EXPECT_EQ(EngineCommands(), std::vector<UINT8>{MOVCTRL_DEC_STOP});
    EXPECT_NE(p->GetAppQueue(), nullptr) << "the queue stays until the engine is done";
    Report(p, ECMD_SET_DECODE_DONE);
    EXPECT_EQ(p->mPMPState, PMP_STATE_EXIT);
    EXPECT_EQ(p->mLoadingWnd, nullptr);
    EXPECT_EQ(p->GetAppQueue(), nullptr);
    EXPECT_EQ(VideoStatus(), 0);
    delete p;
  });
}

TEST_F(VideoPlayerTest, TheAlbumsClipPlayerOnlyStopsAndHides) {
  Run([&] {
    // It keeps its queue and goes on stopped.
    CVideoPlayerMain* album = Open();
    album->mCAppID = EAppAlbum;
    album->mPMPState = PMP_STATE_PAUSE;
    album->mShowLoadingWnd = FALSE;
    Close(album);
    EXPECT_EQ(album->mPMPState, PMP_STATE_BACK_IN_PROGRESS);
    Report(album, ECMD_SET_DECODE_DONE);
    EXPECT_EQ(album->mPMPState, PMP_STATE_STOP);
    EXPECT_NE(album->GetAppQueue(), nullptr);
    album->mCAppID = EAppVideoPlayer;
    delete album;
  });
}

TEST_F(VideoPlayerTest, ABackWhileLockedWaitsForTheNextReportAndAJumpKeepsTheEndStatus) {
  Run([&] {
    CVideoPlayerMain* p = Open();
    Stack(p, u"/a/Video/a.3gp", 5000);
    p->mPMPState = PMP_STATE_START;
    p->mAppLock = TRUE;  // a pause is on its way to the engine
    p->CommandProc(ECMD_MAIN_SYS_CMD, ECMD_SYS_BACK, nullptr, 0);
    EXPECT_EQ(p->mPMPState, PMP_STATE_START) << "stacked, not handled";
    EXPECT_TRUE(p->mCommandStack.IsStacked());
    // The pause's acknowledgement unlocks the player, and the stacked back closes it: the
    // engine is stopped first.
    Report(p, ECMD_SET_PAUSE_ACK);
    EXPECT_EQ(p->mEndStatus, 1);
    EXPECT_EQ(p->mPMPState, PMP_STATE_BACK_IN_PROGRESS);
    EXPECT_EQ(EngineCommands(), std::vector<UINT8>{MOVCTRL_DEC_STOP});
    Report(p, ECMD_SET_DECODE_DONE);
    EXPECT_EQ(p->GetAppQueue(), nullptr);
    delete p;

    // The manager's jump closes a stopped player at once and leaves the end status alone.
    CVideoPlayerMain* q = Open();
    q->mEndStatus = 2;
    q->CommandProc(ECMD_MAIN_SYS_CMD, ECMD_SYS_JUMP, nullptr, 0);
    EXPECT_EQ(q->mPMPState, PMP_STATE_EXIT);
    EXPECT_EQ(q->mEndStatus, 2);
    EXPECT_EQ(q->GetAppQueue(), nullptr);
    delete q;
  });
}

TEST_F(VideoPlayerTest, HandlerCommandsByState) {
  Run([&] {
    CVideoPlayerMain* p = Open();
    CPMPCommandHandler* h = p->mCmdHandler;
    Stack(p, u"/a/Video/a.3gp", 5000);
    const struct {
      PMP_STATE_MACHINE from;
      std::vector<UINT8> engine;
      PMP_STATE_MACHINE to;
    } kPlay[] = {
        {PMP_STATE_START, {MOVCTRL_DEC_PAUSE}, PMP_STATE_PAUSE},
        {PMP_STATE_RESUME, {MOVCTRL_DEC_PAUSE}, PMP_STATE_PAUSE},
        {PMP_STATE_PAUSE, {MOVCTRL_DEC_RESUME}, PMP_STATE_RESUME},
        {PMP_STATE_FF, {}, PMP_STATE_FF},
    };
    for (const auto& k : kPlay) {
      p->mPMPState = k.from;
      h->ON_ECMD_PMP_PLAY(nullptr);
      EXPECT_EQ(EngineCommands(), k.engine) << int(k.from);
      EXPECT_EQ(p->mPMPState, k.to) << int(k.from);
    }
    // A stop for next or previous leaves the first frame off; a plain stop shows it.
    const struct {
      UNSIGNED cause;
      UINT8 firstFrame;
    } kStop[] = {{ECMD_PMP_NEXT, 0}, {ECMD_PMP_PREVIOUS, 0}, {ECMD_PMP_STOP, 1}};
    for (const auto& k : kStop) {
      p->mPMPState = PMP_STATE_START;
      UNSIGNED cause = k.cause;
      h->ON_ECMD_PMP_STOP(&cause);
      EXPECT_EQ(EngineCommands(), std::vector<UINT8>{MOVCTRL_DEC_STOP});
      EXPECT_EQ(MovCtrl.displayFirstFrame, k.firstFrame);
      EXPECT_EQ(p->mPMPState, PMP_STATE_STOP_IN_PROGRESS);
    }
    p->mPMPState = PMP_STATE_STOP;
    h->ON_ECMD_PMP_STOP(nullptr);
    EXPECT_TRUE(EngineCommands().empty()) << "nothing to stop";
    delete p;
  });
}

TEST_F(VideoPlayerTest, ARefusedSilentStartReleasesTheBacklight) {
  Run([&] {
    CVideoPlayerMain* p = Open();
    Stack(p, u"/a/Video/a.3gp", 5000);
    // The silent profile without the user's consent: the start asks first.
    ASSERT_NE(CAudioManager::pSelf, nullptr);
    CAudioManager::pSelf->m_nSilentPlayMode = SILENT_MODE;
    gSilentPlayUserConfirm = 0;
    MGrafixProc::ObtainUILock();
    p->mCmdHandler->PlayMedia(nullptr, 0, GENERAL);
    MGrafixProc::ReleaseUILock();
    EXPECT_FALSE(BacklightHeld());
    EXPECT_TRUE(EngineCommands().empty());
    EXPECT_EQ(p->mPMPState, PMP_STATE_STOP);
    delete p;
  });
}

}  // namespace
}  // namespace player_test
