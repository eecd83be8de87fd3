// The players' settings objects over their rows: each setter's range (a value outside it
// changes nothing), the hide times, the settings page's rows, and the rows on the drive read by sqlite3 after a
// save (the music visualization read at start survives a save).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FSDB/MediaDB/SettingDB.h"
#include "Apps/VideoPlayer/AppUI/inc/PlayerSettings.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

using PlayerSettingsTest = TablesTest;

// A setter, its highest accepted value, and the field it stores into.
template <typename S>
struct Setter {
  const char* name;
  void (S::*set)(INT32);
  INT32 max;
  UINT8 S::*field;
};

template <typename S>
void CheckRanges(const std::vector<Setter<S>>& setters) {
  for (const Setter<S>& s : setters) {
    SCOPED_TRACE(s.name);
    S settings;
    for (INT32 v = 0; v <= s.max; ++v) {
      (settings.*s.set)(v);
      EXPECT_EQ(settings.*s.field, v);
    }
    for (INT32 bad : {-1, s.max + 1, 255, 256}) {
      (settings.*s.set)(bad);
      EXPECT_EQ(settings.*s.field, s.max);
    }
  }
}

TEST_F(PlayerSettingsTest, SettersTakeTheirRangeAndIgnoreTheRest) {
  RunTables([] {
    using M = CMusicSettings;
    CheckRanges<M>({{"repeat", &M::SetRepeatMode, 2, &M::mRepeatMode},
                    {"shuffle", &M::SetShuffle, 1, &M::mShuffle},
                    {"override", &M::SetMusicOverrider, 1, &M::mMusicOverrider},
                    {"equaliser", &M::SetEqualizerType, 7, &M::mEqualizerType},
                    {"skin", &M::SetSkin, 1, &M::mSkin},
                    {"album art", &M::SetAlbumart, 1, &M::mAlbumart},
                    {"visualization", &M::SetVisualization, 4, &M::mVisualization}});
    using V = CMovieSettings;
    CheckRanges<V>({{"repeat", &V::SetRepeatMode, 2, &V::mRepeatMode},
                    {"caption size", &V::SetCaptionSize, 2, &V::mCaptionSize},
                    {"hide time", &V::SetControllerHideTime, 3, &V::mMenuHideTime},
                    {"brightness", &V::SetDisplayBrightness, 5, &V::mDisplayBrightness}});
    // Defaults before anything is loaded.
    const CMusicSettings m;
    EXPECT_EQ(m.mShuffle, 1);
    EXPECT_EQ(m.mVolume, 7);
    const CMovieSettings v;
    EXPECT_EQ(v.mDisplayBrightness, 5);
    EXPECT_EQ(v.mVolume, 7);
  });
}

TEST_F(PlayerSettingsTest, HideTimesOfTheStoredValues) {
  const struct {
    UINT8 stored;
    UNSIGNED ms;
  } kTimes[] = {{0, 3000}, {1, 5000}, {2, 7000}, {3, 10000}, {4, 3000}, {255, 3000}};
  for (const auto& t : kTimes) EXPECT_EQ(MenuHideTimeMs(t.stored), t.ms) << int(t.stored);
}

TEST_F(PlayerSettingsTest, PageChoicesAreSavedToTheRows) {
  RunTables([] {
    Sql("UPDATE MusicSetting SET Visual=3, AlbumArt=1, EQ=4");
    // The volume is the player's own: a save of the page's choices keeps what was stored.
    Sql("UPDATE VideoSetting SET CaptionSize=1, MenuHideTime=2, AspectRatio=3, Volume=4");
    MusicSettingDB musicTable;
    CMusicSettings music;
    music.InitSettings(&musicTable);
    EXPECT_EQ(music.mVisualization, 3);
    EXPECT_EQ(music.mEqualizerType, 4);
    // Nothing is written before the user saved a choice.
    music.SaveSettings();
    EXPECT_EQ(Q("SELECT Repeat, Visual FROM MusicSetting"), "0|3\n");
    // Tab 0 row 0 ("Repeat"), value 2; row 3 (equaliser), value 6.
    music.HandleSettingPageEvent(nullptr, ESettingPopupSavedAndClosed, 0, 0, 2, nullptr, nullptr, 0, 0);
    music.HandleSettingPageEvent(nullptr, ESettingPopupSavedAndClosed, 0, 3, 6, nullptr, nullptr, 0, 0);
    // A saved event without a tab only marks the change.
    music.HandleSettingPageEvent(nullptr, ESettingPopupSavedAndClosed, -1, 0, 0, nullptr, nullptr, 0, 0);
    music.SaveSettings();

    VideoSettingDB videoTable;
    CMovieSettings video;
    video.InitSettings(&videoTable);
    EXPECT_EQ(video.mCaptionSize, 1);
    EXPECT_EQ(video.mMenuHideTime, 2);
    // Rows: repeat, caption size, hide time, brightness, aspect ratio (3: kept, no screen mode).
    const INT32 kChoices[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {4, 3}};
    for (const auto& c : kChoices) {
      video.HandleSettingPageEvent(nullptr, ESettingPopupSavedAndClosed, 0, c[0], c[1], nullptr, nullptr, 0, 0);
    }
    // Other events change no value.
    video.HandleSettingPageEvent(nullptr, ESettingPopupWndClosed, 0, 0, 0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(video.mRepeatMode, 1);
    video.SaveSettings();
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "'SELECT EQ, Repeat, Visual, AlbumArt FROM MusicSetting'"), "6|2|3|1\n");
  EXPECT_EQ(Sqlite3(JoinedDatabase(),
                    "'SELECT RepeatMode, CaptionSize, MenuHideTime, DisplayBrightness, AspectRatio, Volume "
                    "FROM VideoSetting'"),
            "1|2|3|1|3|4\n");
}

}  // namespace
