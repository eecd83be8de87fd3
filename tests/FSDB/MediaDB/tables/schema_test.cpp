// The schema as the phone creates it: every table with its default row on a fresh store, judged
// by the sqlite3 tool on the page files; kept on the next start; a lost table made again.

#include <gtest/gtest.h>

#include "FSDB/MediaDB/GSettingDB.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

// What the sqlite3 tool dumps of a fresh store: the twenty tables in their order, each default
// row right after its table.
const char kFreshDump[] = R"(PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE CamcorderSetting(Quality INTEGER,Storage INTEGER,Name INTEGER);
INSERT INTO CamcorderSetting VALUES(0,0,'Video');
CREATE TABLE CamcorderOption(Size INTEGER,RecordingMode INTEGER,Display INTEGER,RecordAudio INTEGER,WB INTEGER);
INSERT INTO CamcorderOption VALUES(0,3,0,1,0);
CREATE TABLE CameraSetting(Quality INTEGER,Exposure INTEGER,NightShot INTEGER,SingleShotMode INTEGER,ShutterSound INTEGER,ZoomSound INTEGER,BrightnessSound INTEGER,Storage INTEGER,Name VARCHAR(30));
INSERT INTO CameraSetting VALUES(0,0,0,0,0,0,0,0,'Photo');
CREATE TABLE CameraOption(Size INTEGER,Display INTEGER,ISO INTEGER,WB INTEGER);
INSERT INTO CameraOption VALUES(3,0,3,0);
CREATE TABLE MusicFiles(FileID INTEGER PRIMARY KEY,Title VARCHAR(30),Artist VARCHAR(30),Album VARCHAR(30),Genre VARCHAR(30),FileName VARCHAR(256) NOT NULL,Location VARCHAR(256) NOT NULL,AlbumImageSize INTEGER,Format VARCHAR(10),FileSize INTEGER,Duration INTEGER,PlayCount INTEGER,BTVisible INTEGER,Locked INTEGER,DoNotPlay INTEGER,CreatedDate INTEGER,ModifiedDate INTEGER,LastPlayedDate INTEGER,ProtectionStatus INTEGER,Consumable INTEGER,Updated INTEGER);
CREATE TABLE MusicPlaylist(FileID INTEGER,PLID INTEGER,PLorder INTEGER);
CREATE TABLE MusicPlaylistName(PLID INTEGER PRIMARY KEY,ListName VARCHAR(256) NOT NULL);
CREATE TABLE MusicSetting(EQ INTEGER NOT NULL,Repeat INTEGER NOT NULL,Volume INTEGER NOT NULL,Shuffle INTEGER NOT NULL,MOverrides INTEGER NOT NULL,Visual INTEGER NOT NULL,Skin INTEGER NOT NULL,AlbumArt INTEGER NOT NULL,FileID INTEGER,PLID INTEGER,ListBy INTEGER);
INSERT INTO MusicSetting VALUES(0,0,7,1,0,0,0,0,0,0,0);
CREATE TABLE DUMMY(DUMMY1 INTEGER,DUMMY2 INTEGER);
CREATE TABLE VNIFiles(FileID INTEGER PRIMARY KEY NOT NULL,APPID INTEGER,FileName VARCHAR(256) NOT NULL,Location VARCHAR(256) NOT NULL,Title VARCHAR(30),FileSize INTEGER,Format VARCHAR(10),Type INTEGER NOT NULL,BTVisible INTEGER NOT NULL,Locked INTEGER NOT NULL,DoNotPlay INTEGER,Xres INTEGER,Yres INTEGER,Quality INTEGER,Bitrate INTEGER,Duration INTEGER,CreatedDate INTEGER,CreatedYYYYMM INTEGER,ModifiedDate INTEGER,LastPlayedDate INTEGER,PlayCount INTEGER,ProtectionStatus INTEGER,Consumable INTEGER,Updated INTEGER);
CREATE TABLE VideoPlaylist(FileID INTEGER,PLID INTEGER,PLorder INTEGER);
CREATE TABLE VideoPlaylistName(PLID INTEGER PRIMARY KEY,ListName VARCHAR(256) NOT NULL);
CREATE TABLE VideoSetting(RepeatMode INTEGER,CaptionSize INTEGER,DisplayBrightness INTEGER,MenuHideTime INTEGER,AspectRatio INTEGER,Volume INTEGER NOT NULL,FileID INTEGER,PLID INTEGER,ListBy INTEGER);
INSERT INTO VideoSetting VALUES(0,0,5,1,0,7,0,0,0);
CREATE TABLE AlbumCategory(FileID INTEGER,CategoryID INTEGER);
CREATE TABLE AlbumCategoryName(CategoryID INTEGER PRIMARY KEY,CategoryName VARCHAR(256) NOT NULL);
CREATE TABLE AlbumSetting(Brightness INTEGER,HideTime INTEGER,TimePerSlideshow INTEGER,LastWallPaperPathName VARCHAR(512));
INSERT INTO AlbumSetting VALUES(5,0,0,NULL);
CREATE TABLE AlbumOption(ViewBy INTEGER,FavouriteViewBy INTEGER,ListBy INTEGER,FavouriteListBy INTEGER,Library INTEGER);
INSERT INTO AlbumOption VALUES(0,0,0,0,0);
CREATE TABLE GSetting(BlightNormal INTEGER,BlightDimmed INTEGER,TouchpadLight INTEGER,Brightness INTEGER,EventDisplay INTEGER,TVoutMode INTEGER,MassStorage INTEGER,UMSUpdated INTEGER,BTVisibleForMMC INTEGER,TutorialStart INTEGER);
INSERT INTO GSetting VALUES(0,1,0,5,0,0,0,1,0,1);
CREATE TABLE FileViewerFiles(FileID INTEGER PRIMARY KEY NOT NULL,FileName VARCHAR(256) NOT NULL,Location VARCHAR(256) NOT NULL,FileSize INTEGER NOT NULL,FileType INTEGER NOT NULL,BTVisible INTEGER NOT NULL,Locked INTEGER NOT NULL,CreatedDate INTEGER);
CREATE TABLE FileViewerSetting(Panning INTEGER,Reflow INTEGER,MapOn INTEGER,Controller INTEGER,AgentType INTEGER,LastOpenedFullPathName VARCHAR(512),CPFileTempPathName VARCHAR(512));
INSERT INTO FileViewerSetting VALUES(0,0,0,0,0,NULL,NULL);
COMMIT;
)";

TEST_F(TablesTest, FreshStoreDumpsEveryTableAndDefaultRow) {
  RunTables([] {});
  EXPECT_EQ(Sqlite3(JoinedDatabase(), ".dump"), kFreshDump);
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "'PRAGMA integrity_check'"), "ok\n");
}

TEST_F(TablesTest, SecondStartKeepsEditsAndRemakesOnlyAMissingTable) {
  RunTables([] {
    EXPECT_EQ(GSettingDB().SetBrightness(9), 0);
    Sql("UPDATE MusicSetting SET Volume=3");
    Sql("INSERT INTO MusicPlaylistName VALUES(NULL, 'Run')");
    Sql("DROP TABLE MusicSetting");
  });
  RunTables([] {
    EXPECT_EQ(Q("SELECT * FROM GSetting"), "0|1|0|9|0|0|0|1|0|1\n");
    EXPECT_EQ(Q("SELECT * FROM MusicSetting"), "0|0|7|1|0|0|0|0|0|0|0\n");
    EXPECT_EQ(Q("SELECT ListName FROM MusicPlaylistName"), "Run\n");
  });
  RunTables([] {
    // A third start changes nothing: still one row in every settings table.
    for (const char* t : {"GSetting", "MusicSetting", "VideoSetting", "CameraSetting", "CameraOption",
                          "CamcorderSetting", "CamcorderOption", "AlbumSetting", "AlbumOption", "FileViewerSetting"}) {
      EXPECT_EQ(Q(std::string("SELECT count(*) FROM ") + t), "1\n") << t;
    }
  });
  const std::string tables = Sqlite3(JoinedDatabase(), "\"SELECT count(*) FROM sqlite_master WHERE type='table'\"");
  EXPECT_EQ(tables, "20\n");
}

}  // namespace
