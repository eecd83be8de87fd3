// The album application in its task "ALBUM": its start modes, the refused second start, the
// bits and state once it has ended, the picker's hand-back to the camera, the key filter by
// state, the exit's bounded wait for a decode and the settings page's choices.

#include "Apps/Common/inc/ThumbnailGenerator.h"
#include "base/key_events.h"
#include "UIFramework/inc/task.h"
#include "Apps/Camera/inc/CameraGlobals.h"
#include "album_board.h"
#include "gtest/gtest.h"

namespace album_test {
namespace {

class AlbumAppTest : public AlbumBoard {
 protected:
  static bool Bit(UNSIGNED aBit) {
    UNSIGNED got = 0;
    return NU_Retrieve_Events(&evGrafixDefaultEvent, aBit, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS;
  }
  // Starts the album as the manager does and lets its task come up (the load's second included).
  static CAlbumWnd* Start(AppCmd aCommand) {
    MGrafixProc::ReleaseUILock();
    AppInit_Album(aCommand);
    NU_Sleep(1500);
    MGrafixProc::ObtainUILock();
    return CAlbumWnd::Instance();
  }
  static void Post(UNSIGNED aMain, UNSIGNED aSub, const void* aData = nullptr, UINT aSize = 0) {
    CQueue* queue = CAppInterface::GetAppMsgQueue(EAppAlbum);
    ASSERT_NE(queue, nullptr);
    CAlbumWnd::Instance()->SetCommand(queue, aMain, aSub, aData, aSize, CMODE_SUSPEND);
  }
  static void Settle(UNSIGNED aTicks = 300) {
    MGrafixProc::ReleaseUILock();
    NU_Sleep(aTicks);
    MGrafixProc::ObtainUILock();
  }
};

TEST_F(AlbumAppTest, StartModesAndTheEndOfTheTask) {
  // No rows: the thumbnails need the DSP's board, which this machine does not have.
  RunAlbum([&] {
    theTaskFactory = new CTaskFactory();
    struct Case {
      AppCmd command;
      bool library;
      UINT16 state;
    };
    const Case cases[] = {{EAppStartWithDefault, true, EAlbumLibraryActivated},
                          {EAppEmbeded, true, EAlbumLibraryActivated},
                          {EAppStart, false, EAlbumImageViewerActivated}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.command);
      testsupport::TheModemLink().Clear();
      CAlbumWnd* album = Start(c.command);
      ASSERT_NE(album, nullptr);
      EXPECT_EQ(album->mAlbumLibraryWnd != nullptr, c.library);
      EXPECT_EQ(gAlbumState, c.state);
      EXPECT_EQ(gAppCommand, c.command);
      EXPECT_TRUE(Bit(EV_ALBUM_LAUNCH));
      EXPECT_TRUE(Bit(EV_LAUNCH_COMPLETE));
      // A second start while it runs is refused, whatever its command.
      Start(EAppStartWithDefault);
      EXPECT_EQ(CAlbumWnd::Instance(), album);
      EXPECT_EQ(gAppCommand, c.command);
      // The manager's end.
      Post(ECMD_MAIN_SYS_CMD, ECMD_SYS_BACK);
      Settle();
      EXPECT_EQ(CAlbumWnd::Instance(), nullptr);
      EXPECT_EQ(gAlbumState, EAlbumNotRunning);
      EXPECT_EQ(gAppCommand, EAppNoCmd);
      EXPECT_FALSE(Bit(EV_ALBUM_LAUNCH));
      EXPECT_FALSE(Bit(EV_LAUNCH_COMPLETE));
      // A system-ordered end leaves the camera alone.
      EXPECT_FALSE(Bit(EV_CAMERA_WAIT_EVT));
      // The modem side heard the album's keys asked for, its status, and both undone.
      std::vector<std::pair<UINT32, UINT8>> subs;
      for (const auto& m : testsupport::TheModemLink().Sent()) subs.push_back({m.main, m.sub});
      const std::vector<std::pair<UINT32, UINT8>> expect = {{1, 4}, {1, 12}, {256, 2}, {1, 5}, {1, 13}, {256, 2}};
      EXPECT_EQ(subs, expect);
      NU_Set_Events(&evGrafixDefaultEvent, ~EV_EMERGENCY_AP_EXIT, NU_AND);
    }
  });
}

// Two starts the manager takes one after the other, the second before the first's task has run
// (a menu start and a modem side's picture that waited behind it): one album, the first's.
TEST_F(AlbumAppTest, ASecondStartBeforeTheFirstsTaskRunsIsRefused) {
  RunAlbum([&] {
    theTaskFactory = new CTaskFactory();
    MGrafixProc::ReleaseUILock();
    AppInit_Album(EAppStartWithDefault);
    AppInit_Album(EAppStart);
    NU_Sleep(1500);
    MGrafixProc::ObtainUILock();
    ASSERT_NE(CAlbumWnd::Instance(), nullptr);
    EXPECT_EQ(gAppCommand, EAppStartWithDefault);
    Post(ECMD_MAIN_SYS_CMD, ECMD_SYS_BACK);
    Settle();
    EXPECT_EQ(CAlbumWnd::Instance(), nullptr);
    EXPECT_FALSE(Bit(EV_ALBUM_LAUNCH));
  });
}

TEST_F(AlbumAppTest, ThePickersBackKeyHandsBackToTheCamera) {
  RunAlbum([&] {
    theTaskFactory = new CTaskFactory();
    CAlbumWnd* album = Start(EAppEmbeded);
    ASSERT_NE(album, nullptr);
    rsEvent back{};
    back.eventType = tkeyClick;
    back.eventButtons = EKEYDOWN;
    // The key reaches the album's own task as the library hands it over.
    album->SetCommand(ECMD_MAIN_CAMERA_ALBUM_UIEVENT, ECMD_ALBUM_KEY_EVENT, &back, sizeof back, CMODE_SUSPEND);
    Settle();
    EXPECT_EQ(CAlbumWnd::Instance(), nullptr);
    EXPECT_TRUE(Bit(EV_CAMERA_WAIT_EVT));
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_CAMERA_WAIT_EVT, NU_AND);
  });
}

TEST_F(AlbumAppTest, KeysAreFilteredByState) {
  RunAlbum([&] {
    TestAlbum album;
    rsEvent key{};
    key.eventType = tkeyClick;
    key.eventButtons = EKEYUP;
    struct Case {
      AlbumState state;
      bool dropped;
    };
    const Case cases[] = {{EAlbumStarted, true},           {EAlbumTaskCreaded, true},
                          {EAlbumLibraryActivated, true},   // no library window yet
                          {EAlbumImageViewerActivated, false}, {EAlbumWallpaperImageOpened, false}};
    for (const Case& c : cases) {
      album.SetState(c.state);
      EXPECT_EQ(album.CheckInvalidKeyEvent(&key), c.dropped) << c.state;
    }
    OpenLibrary(album);
    // With the generator idle the library takes every key.
    EXPECT_FALSE(album.CheckInvalidKeyEvent(&key));
  });
}

// The exit waits for a thumbnail decode by posting itself again, but a decode that never ends
// holds it only so many times: then the generator is stopped and the exit goes on.
TEST_F(AlbumAppTest, TheExitWaitsForADecodeABoundedNumberOfTimes) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/a/", 1, 20260102}, {"b.jpg", "/a/", 1, 20260101}});
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    CGrid* grid = library->Grid();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->mThumbnailGenerator, nullptr);
    for (UINT32 i = 1; i <= kAlbumExitRetries; ++i) {
      grid->mThumbnailGenerator->mTGState = ETGDecoding;
      album.ExitApplicationEnd();
      ASSERT_EQ(album.mAlbumLibraryWnd, library) << "try " << i;
      EXPECT_EQ(album.mExitRetries, i);
      album.ResetCommand();  // the re-posted exit
    }
    grid->mThumbnailGenerator->mTGState = ETGDecoding;
    album.ExitApplicationEnd();
    EXPECT_EQ(album.mAlbumLibraryWnd, nullptr);
    EXPECT_EQ(gAlbumState, EAlbumExiting);
  });
}

// The settings page's choices: brightness to the display and every choice to the observer.
class Recorder : public MAlbumSettingObserver {
 public:
  void SettingChanged(INT32 aParent, INT32 aChild) override { calls.push_back({aParent, aChild}); }
  std::vector<std::pair<INT32, INT32>> calls;
};

TEST_F(AlbumAppTest, SettingsChoicesReachTheObserver) {
  RunAlbum([&] {
    TestAlbum album;
    Recorder recorder;
    CAlbumSettings settings(&album, album.mAlbumModel, &recorder, nullptr);
    EXPECT_TRUE(settings.IsHidden());
    settings.HandleSettingPageEvent(nullptr, ESettingPopupSavedAndClosed, 0, 0, 5, nullptr, nullptr, 0, 0);
    settings.HandleSettingPageEvent(nullptr, ESettingPopupSavedAndClosed, 0, 1, 2, nullptr, nullptr, 0, 0);
    settings.HandleSettingPageEvent(nullptr, ESettingPopupCancelAndClosed, 0, 2, 1, nullptr, nullptr, 0, 0);
    settings.HandleSettingPageEvent(nullptr, ESettingPopupSavedAndClosed, 1, 2, 1, nullptr, nullptr, 0, 0);
    settings.HandleSettingPageEvent(nullptr, ESettingWndClosed, 0, 0, 0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<INT32, INT32>>{{0, 5}, {1, 2}}));
    settings.OpenAlbumSettingsWnd();
    EXPECT_FALSE(settings.IsHidden());
  });
}

}  // namespace
}  // namespace album_test
