// The settings tables: every column's default, set and read back on a fresh instance, stored in
// its own column only; names with quotes and non-ASCII letters; a missing row leaves the
// caller's variable alone.

#include <gtest/gtest.h>

#include <functional>

#include "FSDB/MediaDB/GSettingDB.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "Apps/EBook/inc/EbookSettings.h"
#include "Apps/VideoPlayer/AppUI/inc/PlayerSettings.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

struct Column {
  const char* table;
  const char* column;
  int initial;
  std::function<UINT16(int)> set;
  std::function<UINT16(int*)> get;
};

template <typename Db, typename T>
Column Byte(const char* table, const char* column, int initial, UINT16 (Db::*set)(T), UINT16 (Db::*get)(T*)) {
  return {table, column, initial, [set](int v) { return (Db().*set)(static_cast<T>(v)); },
          [get](int* v) {
            T x = static_cast<T>(*v);
            const UINT16 rc = (Db().*get)(&x);
            *v = x;
            return rc;
          }};
}

// The stored fields of the players' settings objects, in the tables' record order.
void Fill(CMusicSettings& s, std::initializer_list<UINT8> v) {
  UINT8* f[] = {&s.mEqualizerType, &s.mRepeatMode, &s.mVolume, &s.mShuffle,
                &s.mMusicOverrider, &s.mVisualization, &s.mSkin, &s.mAlbumart};
  size_t i = 0;
  for (UINT8 x : v) *f[i++] = x;
}
void Fill(CMovieSettings& s, std::initializer_list<UINT8> v) {
  UINT8* f[] = {&s.mRepeatMode, &s.mCaptionSize, &s.mMenuHideTime, &s.mAspectRatio, &s.mVolume, &s.mDisplayBrightness};
  size_t i = 0;
  for (UINT8 x : v) *f[i++] = x;
}

std::vector<Column> Columns() {
  using G = GSettingDB;
  using M = MusicSettingDB;
  using V = VideoSettingDB;
  using C = CameraSettingDB;
  using CO = CameraOptionDB;
  using R = CamcorderSettingDB;
  using RO = CamcorderOptionDB;
  using A = AlbumSettingDB;
  using AO = AlbumOptionDB;
  using F = FileViewerSettingDB;
  return {
      Byte("GSetting", "BlightNormal", 0, &G::SetBacklightNormal, &G::GetBacklightNormal),
      Byte("GSetting", "BlightDimmed", 1, &G::SetBacklightDimmed, &G::GetBacklightDimmed),
      Byte("GSetting", "TouchpadLight", 0, &G::SetTouchpadLight, &G::GetTouchpadLight),
      Byte("GSetting", "Brightness", 5, &G::SetBrightness, &G::GetBrightness),
      Byte("GSetting", "EventDisplay", 0, &G::SetEventDisplay, &G::GetEventDisplay),
      Byte("GSetting", "TVoutMode", 0, &G::SetTVoutMode, &G::GetTVoutMode),
      Byte("GSetting", "MassStorage", 0, &G::SetMassStorage, &G::GetMassStorage),
      Byte("GSetting", "UMSUpdated", 1, &G::SetUMSUpdated, &G::GetUMSUpdated),
      Byte("GSetting", "BTVisibleForMMC", 0, &G::SetBTVisibleForMMC, &G::GetBTVisibleForMMC),
      Byte("GSetting", "TutorialStart", 1, &G::SetTutorialStart, &G::GetTutorialStart),
      Byte("MusicSetting", "EQ", 0, &M::SetEqualizerType, &M::GetEqualizerType),
      Byte("MusicSetting", "Repeat", 0, &M::SetRepeat, &M::GetRepeat),
      Byte("MusicSetting", "Volume", 7, &M::SetVolume, &M::GetVolume),
      Byte("MusicSetting", "Shuffle", 1, &M::SetShuffle, &M::GetShuffle),
      Byte("MusicSetting", "MOverrides", 0, &M::SetMusicOverridesOtherSounds, &M::GetMusicOverridesOtherSounds),
      Byte("MusicSetting", "Visual", 0, &M::SetVisualization, &M::GetVisualization),
      Byte("MusicSetting", "Skin", 0, &M::SetSkin, &M::GetSkin),
      Byte("MusicSetting", "AlbumArt", 0, &M::SetAlbumart, &M::GetAlbumart),
      Byte("MusicSetting", "ListBy", 0, &M::SetListBy, &M::GetListBy),
      Byte("VideoSetting", "RepeatMode", 0, &V::SetRepeatMode, &V::GetRepeatMode),
      Byte("VideoSetting", "CaptionSize", 0, &V::SetCaptionSize, &V::GetCaptionSize),
      Byte("VideoSetting", "MenuHideTime", 1, &V::SetMenuHideTime, &V::GetMenuHideTime),
      Byte("VideoSetting", "AspectRatio", 0, &V::SetAspectRatio, &V::GetAspectRatio),
      Byte("VideoSetting", "Volume", 7, &V::SetVolume, &V::GetVolume),
      Byte("VideoSetting", "DisplayBrightness", 5, &V::SetDisplayBrightness, &V::GetDisplayBrightness),
      Byte("VideoSetting", "ListBy", 0, &V::SetListBy, &V::GetListBy),
      Byte("CameraSetting", "Quality", 0, &C::SetQuality, &C::GetQuality),
      Byte("CameraSetting", "Exposure", 0, &C::SetExposureMetering, &C::GetExposureMetering),
      Byte("CameraSetting", "NightShot", 0, &C::SetNightShot, &C::GetNightShot),
      Byte("CameraSetting", "SingleShotMode", 0, &C::SetSingleShotMode, &C::GetSingleShotMode),
      Byte("CameraSetting", "ShutterSound", 0, &C::SetShutterSound, &C::GetShutterSound),
      Byte("CameraSetting", "ZoomSound", 0, &C::SetZoomSound, &C::GetZoomSound),
      Byte("CameraSetting", "BrightnessSound", 0, &C::SetBrightnessSound, &C::GetBrightnessSound),
      Byte("CameraSetting", "Storage", 0, &C::SetDefaultStorage, &C::GetDefaultStorage),
      Byte("CameraOption", "Size", 3, &CO::SetSize, &CO::GetSize),
      Byte("CameraOption", "Display", 0, &CO::SetDisplay, &CO::GetDisplay),
      Byte("CameraOption", "ISO", 3, &CO::SetISO, &CO::GetISO),
      Byte("CameraOption", "WB", 0, &CO::SetWhiteBalance, &CO::GetWhiteBalance),
      Byte("CamcorderSetting", "Quality", 0, &R::SetQuality, &R::GetQuality),
      Byte("CamcorderSetting", "Storage", 0, &R::SetDefaultStorage, &R::GetDefaultStorage),
      Byte("CamcorderOption", "Size", 0, &RO::SetSize, &RO::GetSize),
      Byte("CamcorderOption", "Display", 0, &RO::SetDisplay, &RO::GetDisplay),
      Byte("CamcorderOption", "RecordAudio", 1, &RO::SetRecordAudio, &RO::GetRecordAudio),
      Byte("CamcorderOption", "WB", 0, &RO::SetWhiteBalance, &RO::GetWhiteBalance),
      Byte("AlbumSetting", "Brightness", 5, &A::SetBrightness, &A::GetBrightness),
      Byte("AlbumSetting", "HideTime", 0, &A::SetHideTime, &A::GetHideTime),
      Byte("AlbumSetting", "TimePerSlideshow", 0, &A::SetTimePerSlideshow, &A::GetTimePerSlideshow),
      Byte("AlbumOption", "ViewBy", 0, &AO::SetViewBy, &AO::GetViewBy),
      Byte("AlbumOption", "FavouriteViewBy", 0, &AO::SetFavouriteViewBy, &AO::GetFavouriteViewBy),
      Byte("AlbumOption", "ListBy", 0, &AO::SetListBy, &AO::GetListBy),
      Byte("AlbumOption", "FavouriteListBy", 0, &AO::SetFavouriteListBy, &AO::GetFavouriteListBy),
      Byte("AlbumOption", "Library", 0, &AO::SetLibrary, &AO::GetLibrary),
      Byte("FileViewerSetting", "Panning", 0, &F::SetPanning, &F::GetPanning),
      Byte("FileViewerSetting", "Reflow", 0, &F::SetReflow, &F::GetReflow),
      Byte("FileViewerSetting", "MapOn", 0, &F::SetMapOn, &F::GetMapOn),
      Byte("FileViewerSetting", "Controller", 0, &F::SetController, &F::GetController),
  };
}

TEST_F(TablesTest, EverySettingsColumnStartsAtItsDefaultAndKeepsWhatIsSetInItsOwnColumn) {
  RunTables([] {
    for (const Column& c : Columns()) {
      SCOPED_TRACE(std::string(c.table) + "." + c.column);
      int v = 99;
      EXPECT_EQ(c.get(&v), 0);
      EXPECT_EQ(v, c.initial);
      const std::string before = Q(std::string("SELECT * FROM ") + c.table);
      const int next = c.initial == 2 ? 3 : 2;
      EXPECT_EQ(c.set(next), 0);
      v = 99;
      EXPECT_EQ(c.get(&v), 0);
      EXPECT_EQ(v, next);
      EXPECT_EQ(Q(std::string("SELECT ") + c.column + " FROM " + c.table), std::to_string(next) + "\n");
      // Only that column changed: putting it back gives the row as it was.
      EXPECT_EQ(c.set(c.initial), 0);
      EXPECT_EQ(Q(std::string("SELECT * FROM ") + c.table), before);
    }
    // The getters read a stored byte above 255 as 0, and still answer 0.
    Sql("UPDATE GSetting SET Brightness=300");
    UINT8 b = 7;
    EXPECT_EQ(GSettingDB().GetBrightness(&b), 0);
    EXPECT_EQ(b, 0);
    // The reset puts back the factory values but the tutorial flag, and asks for the PC software.
    GSettingDB().SetTutorialStart(0);
    EXPECT_EQ(GSettingDB().GsettingReset(), 0);
    EXPECT_EQ(Q("SELECT * FROM GSetting"), "0|1|0|5|0|0|1|1|0|0\n");
  });
}

TEST_F(TablesTest, WholeRecordsGoAndComeBackUnchanged) {
  RunTables([] {
    CMusicSettings ms;
    Fill(ms, {1, 2, 3, 4, 5, 6, 7, 8});
    Sql("UPDATE MusicSetting SET FileID=11, PLID=4");
    EXPECT_EQ(MusicSettingDB().SetSettings(&ms), 0);
    CMusicSettings back;
    EXPECT_EQ(MusicSettingDB().GetSettings(&back), 0);
    EXPECT_EQ(Q("SELECT * FROM MusicSetting"), "1|2|3|4|5|6|7|8|11|4|0\n");
    EXPECT_EQ(back.mAlbumart, 8);
    EXPECT_EQ(back.mEqualizerType, 1);

    CMovieSettings mv;
    Fill(mv, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(VideoSettingDB().SetSettings(&mv), 0);
    EXPECT_EQ(Q("SELECT * FROM VideoSetting"), "1|2|6|3|4|5|0|0|0\n");
    CMovieSettings mvb;
    EXPECT_EQ(VideoSettingDB().GetSettings(&mvb), 0);
    EXPECT_EQ(mvb.mDisplayBrightness, 6);
    EXPECT_EQ(mvb.mMenuHideTime, 3);

    CCamSettings cs;
    EXPECT_EQ(CameraSettingDB().GetSettings(&cs), 0);
    EXPECT_EQ(std::u16string(cs.DefaultName), u"Photo");
    cs = CCamSettings{1, 2, 3, 4, 5, 6, 7, 8, {}};
    CopyName(cs.DefaultName, u"Bob's Ünïcode 写真");
    EXPECT_EQ(CameraSettingDB().SetSettings(&cs), 0);
    CCamSettings csb;
    EXPECT_EQ(CameraSettingDB().GetSettings(&csb), 0);
    EXPECT_EQ(std::u16string(csb.DefaultName), u"Bob's Ünïcode 写真");
    EXPECT_EQ(csb.DefaultStorage, 8);
    EXPECT_EQ(Q("SELECT Name FROM CameraSetting"), "Bob's Ünïcode 写真\n");

    CCamOptions co{9, 8, 7, 6};
    EXPECT_EQ(CameraOptionDB().SetOptions(&co), 0);
    CCamOptions cob;
    EXPECT_EQ(CameraOptionDB().GetOptions(&cob), 0);
    EXPECT_EQ(Q("SELECT * FROM CameraOption"), "9|8|7|6\n");
    EXPECT_EQ(cob.WhiteBalance, 6);

    CRecordSettings rs{4, 1, {}};
    CopyName(rs.DefaultName, u"it's");
    EXPECT_EQ(CamcorderSettingDB().SetSettings(&rs), 0);
    EXPECT_EQ(Q("SELECT * FROM CamcorderSetting"), "4|1|it's\n");
    CRecordOptions ro{1, 2, 3, 4, 5};
    EXPECT_EQ(CamcorderOptionDB().SetOptions(&ro), 0);
    CRecordOptions rob;
    EXPECT_EQ(CamcorderOptionDB().GetOptions(&rob), 0);
    UINT8 mode = 0;
    EXPECT_EQ(CamcorderOptionDB().GetSaveMode(&mode), 0);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(rob.WhiteBalance, 5);

    CAlbumSettingInfo as{6, 3, 2};
    EXPECT_EQ(AlbumSettingDB().SetSettings(&as), 0);
    EXPECT_EQ(Q("SELECT * FROM AlbumSetting"), "6|3|2|NULL\n");
    CAlbumOptionInfo ao{1, 2, 200, 4, 9};
    EXPECT_EQ(AlbumOptionDB().SetOptions(&ao), 0);
    CAlbumOptionInfo aob;
    EXPECT_EQ(AlbumOptionDB().GetOptions(&aob), 0);
    EXPECT_EQ(aob.mListBy, 200);
    EXPECT_EQ(aob.mLibrary, 9);

    CEbookSettings es;
    es.Panning = 1, es.Reflow = 0, es.MapOn = 1, es.Controller = 1;
    EXPECT_EQ(FileViewerSettingDB().SetSettings(&es), 0);
    EXPECT_EQ(Q("SELECT Panning, Reflow, MapOn, Controller FROM FileViewerSetting"), "1|0|1|1\n");
  });
}

TEST_F(TablesTest, PathsAndNamesKeepQuotesAndLettersAndAreCutToTheirFields) {
  RunTables([] {
    // Never set: the caller's buffers stay as they were.
    UNICHAR path[512] = u"preset";
    UINT8 type = 9;
    EXPECT_EQ(FileViewerSettingDB().GetLastOpenedFile(path, &type), 0);
    EXPECT_EQ(std::u16string(path), u"preset");
    EXPECT_EQ(type, 0);
    std::u16string temp = u"keep";
    EXPECT_EQ(FileViewerSettingDB().GetCPFileTempPath(temp), 0);
    EXPECT_EQ(temp, u"keep");
    UNICHAR wall[512] = {};
    EXPECT_EQ(AlbumSettingDB().GetLastWallPaperPathName(wall), 0);
    EXPECT_EQ(wall[0], 0);

    const std::u16string odd = u"/a/Other files/O'Brien's \"Ñotes\" 日本.txt";
    EXPECT_EQ(FileViewerSettingDB().SetLastOpenedFile(odd.c_str(), 3), 0);
    EXPECT_EQ(FileViewerSettingDB().GetLastOpenedFile(path, &type), 0);
    EXPECT_EQ(std::u16string(path), odd);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(FileViewerSettingDB().SetCPFileTempPath(odd), 0);
    EXPECT_EQ(FileViewerSettingDB().GetCPFileTempPath(temp), 0);
    EXPECT_EQ(temp, odd);
    EXPECT_EQ(AlbumSettingDB().SetLastWallPaperPathName(odd.c_str()), 0);
    EXPECT_EQ(AlbumSettingDB().GetLastWallPaperPathName(wall), 0);
    EXPECT_EQ(std::u16string(wall), odd);
    // A statement-like name is stored as text and changes nothing else.
    const std::u16string evil = u"x'; DROP TABLE GSetting; --";
    EXPECT_EQ(CamcorderSettingDB().SetDefaultName(evil.c_str()), 0);
    EXPECT_EQ(Q("SELECT Name FROM CamcorderSetting"), "x'; DROP TABLE GSetting; --\n");
    EXPECT_EQ(Q("SELECT count(*) FROM GSetting"), "1\n");

    // Names longer than their fields (a PC can write any) are cut with a terminator.
    Sql("UPDATE CameraSetting SET Name='" + std::string(40, 'N') + "'");
    UNICHAR name[31];
    name[30] = 0x7777;
    EXPECT_EQ(CameraSettingDB().GetDefaultName(name), 0);
    EXPECT_EQ(std::u16string(name), std::u16string(29, u'N'));
    EXPECT_EQ(name[30], 0x7777);
    Sql("UPDATE FileViewerSetting SET CPFileTempPathName='/a/" + std::string(700, 'p') + "'");
    EXPECT_EQ(FileViewerSettingDB().GetCPFileTempPath(temp), 0);
    EXPECT_EQ(temp.size(), 519u);
  });
}

TEST_F(TablesTest, AMissingRowLeavesEveryCallersVariableAlone) {
  RunTables([] {
    for (const char* t : {"GSetting", "MusicSetting", "VideoSetting", "CameraSetting", "CameraOption",
                          "CamcorderSetting", "CamcorderOption", "AlbumSetting", "AlbumOption", "FileViewerSetting"}) {
      Sql(std::string("DELETE FROM ") + t);
    }
    for (const Column& c : Columns()) {
      SCOPED_TRACE(std::string(c.table) + "." + c.column);
      int v = 77;
      EXPECT_EQ(c.get(&v), 0);
      EXPECT_EQ(v, 77);
      EXPECT_EQ(c.set(5), 0);  // changes no row
    }
    CMusicSettings ms;
    Fill(ms, {9, 9, 9, 9, 9, 9, 9, 9});
    EXPECT_EQ(MusicSettingDB().GetSettings(&ms), 0);
    EXPECT_EQ(ms.mVolume, 9);
    UNICHAR name[30] = u"mine";
    EXPECT_EQ(CameraSettingDB().GetDefaultName(name), 0);
    EXPECT_EQ(std::u16string(name), u"mine");
    EXPECT_EQ(Q("SELECT count(*) FROM GSetting"), "0\n");
  });
}

}  // namespace
