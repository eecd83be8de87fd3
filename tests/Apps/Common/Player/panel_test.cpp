// The control panel's hide timer (the music panel's first expiry shows the counts and
// refreshes once; video panels hide unless stopped or searching), its accepted hide times,
// song counts and indicator values, and the play indicator's lines.

#include "Apps/Common/inc/PlayIndicator.h"
#include "tests/Apps/Common/Player/player_board.h"

namespace {

using namespace player_test;
using controls_test::TestWnd;

class PanelTest : public PlayerBoard {
 protected:
  // The panel in its strip at the foot of the screen, in `style`, with its controls made.
  static void Place(CControlPanel& panel, ControlPanelStyle style, CamcorderControlPanelMode mode) {
    panel.SetData(CRect{0, 208, 320, 32}, style, mode);
    panel.CreateControls();
  }
};

TEST_F(PanelTest, TheMusicPanelsFirstExpiryShowsTheCountsAndRefreshesOnce) {
  Run([&] {
    TestWnd wnd;
    wnd.Show();
    CControlPanel panel(&wnd, nullptr, EAppMusicPlayer);
    Place(panel, EMusicPlayerControlPanelStyle, ECamcorderNONE);
    panel.SetTimer(5000);
    panel.SetCurrentSongCount(3, TRUE);
    panel.SetTotalSongCount(12, TRUE);
    panel.ShowControlPanel(PMP_STATE_START, TRUE);
    NU_Sleep(4900);
    EXPECT_TRUE(panel.mIsFirstPlay);
    EXPECT_EQ(panel.mRefreshCount, 0u);
    NU_Sleep(200);
    EXPECT_FALSE(panel.mIsFirstPlay);
    EXPECT_EQ(panel.mRefreshCount, 1u);
    EXPECT_FALSE(panel.mRewPicBox->isControlDraw());
    EXPECT_EQ(panel.mCurrentSongCount, 3u);
    NU_Sleep(10000);
    EXPECT_EQ(panel.mRefreshCount, 1u) << "the music panel's timer runs once";
    panel.SetTotalSongCount(1000, TRUE);
    EXPECT_EQ(panel.mTotalSongCount, 0u);
  });
}

TEST_F(PanelTest, AVideoPanelHidesUnlessStoppedOrSearching) {
  struct Case {
    PMP_STATE_MACHINE state;
    bool hidden;
  };
  const Case kCases[] = {{PMP_STATE_PAUSE, true},
                         {PMP_STATE_START, true},
                         {PMP_STATE_STOP, false},
                         {PMP_STATE_FF, false},
                         {PMP_STATE_REW, false}};
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.state);
      TestWnd wnd;
      wnd.Show();
      CControlPanel panel(&wnd, nullptr, EAppVideoPlayer);
      Place(panel, EVideoPlayerControlPanelStyle, ECamcorderNONE);
      panel.SetTimer(3000);
      panel.ShowControlPanel(c.state, TRUE);
      NU_Sleep(3100);
      EXPECT_EQ(static_cast<bool>(panel.mIsHidden), c.hidden);
    }
  });
}

TEST_F(PanelTest, TheVideoPanelFollowsTheVolumeControlsEvents) {
  Run([&] {
    TestWnd wnd;
    wnd.Show();
    CControlPanel panel(&wnd, nullptr, EAppVideoPlayer);
    Place(panel, EVideoPlayerControlPanelStyle, ECamcorderNONE);
    panel.InitTimeControls(60000);
    panel.CreateVolumeControl(5);
    EXPECT_TRUE(panel.mIsVolumeActive) << "the control reports itself shown when it is made";
    panel.SetCurrentPlayTime(1000, TRUE);
    EXPECT_EQ(panel.mPlayingTimeTick, 1000);
    panel.VolumeControlEventHandle(0);
    EXPECT_FALSE(panel.mIsVolumeActive);
    panel.VolumeControlEventHandle(1);
    panel.ShowControlPanel(PMP_STATE_PAUSE, TRUE);
    EXPECT_FALSE(panel.mIsVolumeActive) << "showing a state puts the volume away";
    panel.SetCurrentPlayTime(70000, TRUE);
    EXPECT_EQ(panel.mPlayingTimeTick, 1000) << "beyond the total: ignored";
  });
}

TEST_F(PanelTest, OnlyTheListedHideTimesAndIndicatorValuesAreTaken) {
  Run([&] {
    TestWnd wnd;
    CControlPanel panel(&wnd, nullptr, EAppMusicPlayer);
    Place(panel, EMusicPlayerControlPanelStyle, ECamcorderNONE);
    panel.SetTimer(5000);
    for (UNSIGNED t : {3000u, 5000u, 7000u, 10000u}) {
      panel.ResetHideTime(t);
      EXPECT_EQ(panel.mHiddenInterval, t);
    }
    panel.ResetHideTime(4000);
    EXPECT_EQ(panel.mHiddenInterval, 10000u);

    CPictureBoxBase* shuffle = panel.mpShuffle;
    panel.SetShuffle(1);
    panel.SetShuffle(2);  // ignored
    EXPECT_EQ(panel.mpShuffle, shuffle);
    panel.SetEqualizer(8);
    panel.SetRepeatType(-1);
    panel.SetIndicator(4, 1);
  });
}

TEST_F(PanelTest, ThePlayIndicatorsLinesAndRectangle) {
  Run([&] {
    TestWnd wnd;
    CPlayIndicator indicator(&wnd);
    const rect before = indicator.GetTitleArtistRect();
    EXPECT_EQ(before.Xmax, 0);
    UNICHAR text[] = u"Song";
    indicator.SetIndicator(0, 0, text);  // no labels yet: nothing but the log line
    indicator.InitPlayIndicator();
    const rect r = indicator.GetTitleArtistRect();
    EXPECT_EQ(r.Xmin, 20);
    EXPECT_EQ(r.Ymin, 109);
    EXPECT_EQ(r.Xmax, 300);
    EXPECT_EQ(r.Ymax, 149);

    UNICHAR empty[] = u"_EMPTY_ artist";
    indicator.SetIndicator(1, 0, empty);
    EXPECT_EQ(indicator.mArtistLabel->TextControl()->font, SS_24d);
    UNICHAR artist[] = u"Artist";
    indicator.SetIndicator(1, 0, artist);
    EXPECT_EQ(indicator.mArtistLabel->TextControl()->font, SS_20b);
    indicator.mTitleLabel->SetFocus(true);
    indicator.SetIndicator(0, 0, text);
    EXPECT_FALSE(indicator.mTitleLabel->HasFocus());
    indicator.SetIndicator(7, 0, artist);
    indicator.UpdateIndicator();
  });
}

// The strip as drawn: the music panel after its first expiry while playing (counts, bars,
// indicators), and the video panel paused.
TEST_F(PanelTest, GoldenPanels) {
  Run([&] {
    {
      TestWnd wnd;
      wnd.Show();
      CControlPanel panel(&wnd, nullptr, EAppMusicPlayer);
      Place(panel, EMusicPlayerControlPanelStyle, ECamcorderNONE);
      panel.SetTimer(3000);
      panel.InitTimeControls(200000);
      panel.SetCurrentPlayTime(61000, TRUE);
      panel.SetCurrentSongCount(7, TRUE);
      panel.SetTotalSongCount(42, TRUE);
      panel.SetEqualizer(1);
      panel.ShowControlPanel(PMP_STATE_START, TRUE);
      NU_Sleep(3100);
      panel.StopEQAnimmation();  // a still frame of the band, not a moving one
      wnd.PaintWindow();
      ExpectScreenGolden("player_music_panel", rect{0, 40, 320, 240});
    }
    {
      TestWnd wnd;
      wnd.Show();
      CControlPanel panel(&wnd, nullptr, EAppVideoPlayer);
      Place(panel, EVideoPlayerControlPanelStyle, ECamcorderNONE);
      panel.InitTimeControls(90000);
      panel.SetCurrentPlayTime(30000, TRUE);
      panel.ShowControlPanel(PMP_STATE_PAUSE, TRUE);
      wnd.PaintWindow();
      ExpectScreenGolden("player_video_panel", rect{0, 208, 320, 240});
    }
  });
}

}  // namespace
