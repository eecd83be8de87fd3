// The players' settings applied to a running player: backlight levels, repeat globals, caption
// fonts, background-music mode, the screen mode of each aspect ratio, the library's shuffle, and
// the settings page closing over a waiting play command.

#include <gtest/gtest.h>

#include "Apps/VideoPlayer/AppUI/inc/PlayerSettings.h"
#include "base/GLib/bmp_holder.h"
#include "drivers/lcd/lcd.h"
#include "player_board.h"

namespace player_test {
namespace {

class PlayerSettingsTest : public PlayerBoard {};

UINT32 ScreenMode() {
  UINT32 mode = 99;
  TheKey.QueryValue("MovScreenMode", &mode, sizeof mode);
  return mode;
}

struct FontSink : MCaptionFont {
  std::vector<fontRcd*> fonts;
  void SetCaptionFont(fontRcd* aFont, UINT16 aColour) override {
    EXPECT_EQ(aColour, 0xFFFF);
    fonts.push_back(aFont);
  }
};

TEST_F(PlayerSettingsTest, StoredValuesDriveThePlayer) {
  Run([&] {
    // The levels are kept, not driven: the modem side has the display.
    CLCD::CreateSemaCLCD();
    SetApActive(false);
    CAppInterface application;
    CAppInterface* const before = theAppInterface;
    theAppInterface = &application;
    CLCD::bri = 4;
    {
      CMovieSettings settings;
      EXPECT_EQ(settings.mSystemBrightness, 4);
      // Screen brightness 0 and 1 share level 2; 2-5 give 3-6.
      const int kLevels[] = {2, 2, 3, 4, 5, 6};
      for (int v = 0; v <= 5; ++v) {
        settings.SetDisplayBrightness(v);
        EXPECT_EQ(application.mLCDBrightness, kLevels[v]) << v;
      }
      settings.SetRepeatMode(2);
      EXPECT_EQ(mMovieRepeat, 2);
      // The caption font: without a viewer only the size is kept; with one, each size has the
      // font the viewer's first load takes too.
      settings.SetCaptionSize(2);
      FontSink sink;
      settings.SetCaptionViewer(&sink);
      for (UINT8 v : {0, 1, 2}) settings.SetCaptionSize(v);
      EXPECT_EQ(sink.fonts, (std::vector<fontRcd*>{SS_20d, SS_16d, SS_24d}));
      for (UINT8 v : {0, 1, 2}) EXPECT_EQ(CaptionSizeFont(v), sink.fonts[v]);
    }
    // The object's end gives the backlight its level back.
    EXPECT_EQ(application.mLCDBrightness, 4);

    CMusicSettings music;
    music.SetRepeatMode(1);
    EXPECT_EQ(mMusicRepeat, 1);
    // "Music overrides other sounds" on (0) is background-music mode.
    INT32 on = 0;
    music.ProcessSettingPageEvent(ECMD_MAIN_MUSIC_PLAYBACK, ECMD_PMP_MUSIC_OVERRIDE, &on, 4);
    EXPECT_EQ(CAppInterface::GetBGMMode(), EBgmEnabled);
    INT32 off = 1;
    music.ProcessSettingPageEvent(ECMD_MAIN_MUSIC_PLAYBACK, ECMD_PMP_MUSIC_OVERRIDE, &off, 4);
    EXPECT_EQ(CAppInterface::GetBGMMode(), EBgmOff);
    music.ProcessSettingPageEvent(ECMD_MAIN_MUSIC_PLAYBACK, ECMD_PMP_REPEAT_MODE, nullptr, 4);
    EXPECT_EQ(music.mRepeatMode, 1);
    theAppInterface = before;
  });
}

TEST_F(PlayerSettingsTest, AspectRatiosSetTheScreenModeAndThreeKeepsIt) {
  Run([&] {
    TestPlayer player(EAppVideoPlayer);
    CMovieSettings settings(&player);
    const UINT32 kModes[] = {VEI_SCREEN_ORIGINAL, VEI_SCREEN_WIDE, VEI_SCREEN_FULL};
    for (INT32 v = 0; v <= 2; ++v) {
      settings.SetAspectRatio(v);
      EXPECT_EQ(ScreenMode(), kModes[v]) << v;
    }
    settings.SetAspectRatio(3);
    EXPECT_EQ(settings.mAspectRatio, 3);
    EXPECT_EQ(ScreenMode(), VEI_SCREEN_FULL);
    for (INT32 bad : {-1, 4}) settings.SetAspectRatio(bad);
    EXPECT_EQ(settings.mAspectRatio, 3);
  });
}

TEST_F(PlayerSettingsTest, ShuffleZeroSwitchesTheLibrarysShuffleOn) {
  Run([&] {
    TestPlayer player(EAppMusicPlayer);
    CMusicSettings settings(&player);
    settings.SetShuffle(0);
    EXPECT_TRUE(gLibrary->mShuffleFlag);
    settings.SetShuffle(1);
    EXPECT_FALSE(gLibrary->mShuffleFlag);
    // Out of range: the library is not told.
    gLibrary->mShuffleFlag = true;
    settings.SetShuffle(2);
    EXPECT_TRUE(gLibrary->mShuffleFlag);
  });
}

TEST_F(PlayerSettingsTest, ClosingThePageRunsAWaitingPlayUnlessLocked) {
  Run([&] {
    for (BOOL locked : {FALSE, TRUE}) {
      SCOPED_TRACE(locked ? "locked" : "unlocked");
      TestPlayer player(EAppVideoPlayer);
      CMovieSettings settings(&player);
      player.mCommandStack.mCommandStacked = TRUE;
      player.mCommandStack.SetSub(ECMD_PMP_PLAY);
      player.mAppLock = locked;
      player.mVideoMainActive = FALSE;
      Calls().clear();
      settings.HandleSettingPageEvent(nullptr, ESettingWndClosed, 0, 0, 0, nullptr, nullptr, 0, 0);
      EXPECT_EQ(Called("Toggle"), !locked);
      EXPECT_EQ(player.mCommandStack.IsStacked(), locked);
      EXPECT_TRUE(player.mVideoMainActive);
    }
  });
}

}  // namespace
}  // namespace player_test
