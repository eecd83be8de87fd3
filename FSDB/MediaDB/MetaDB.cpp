#include "FSDB/MediaDB/MetaDB.h"

#include "FSDB/port/fsdb.h"

// Stored order of the columns is what the positional INSERTs of the table classes follow.
const char* const kMetaCreate[] = {
    "CREATE TABLE CamcorderSetting(Quality INTEGER,Storage INTEGER,Name INTEGER);",
    "CREATE TABLE CamcorderOption(Size INTEGER,RecordingMode INTEGER,Display INTEGER,RecordAudio INTEGER,WB "
    "INTEGER);",
    "CREATE TABLE CameraSetting(Quality INTEGER,Exposure INTEGER,NightShot INTEGER,SingleShotMode "
    "INTEGER,ShutterSound INTEGER,ZoomSound INTEGER,BrightnessSound INTEGER,Storage INTEGER,Name VARCHAR(30));",
    "CREATE TABLE CameraOption(Size INTEGER,Display INTEGER,ISO INTEGER,WB INTEGER);",
    "CREATE TABLE MusicFiles(FileID INTEGER PRIMARY KEY,Title VARCHAR(30),Artist VARCHAR(30),Album "
    "VARCHAR(30),Genre VARCHAR(30),FileName VARCHAR(256) NOT NULL,Location VARCHAR(256) NOT NULL,AlbumImageSize "
    "INTEGER,Format VARCHAR(10),FileSize INTEGER,Duration INTEGER,PlayCount INTEGER,BTVisible INTEGER,Locked "
    "INTEGER,DoNotPlay INTEGER,CreatedDate INTEGER,ModifiedDate INTEGER,LastPlayedDate INTEGER,ProtectionStatus "
    "INTEGER,Consumable INTEGER,Updated INTEGER);",
    "CREATE TABLE MusicPlaylist(FileID INTEGER,PLID INTEGER,PLorder INTEGER);",
    "CREATE TABLE MusicPlaylistName(PLID INTEGER PRIMARY KEY,ListName VARCHAR(256) NOT NULL);",
    "CREATE TABLE MusicSetting(EQ INTEGER NOT NULL,Repeat INTEGER NOT NULL,Volume INTEGER NOT NULL,Shuffle "
    "INTEGER NOT NULL,MOverrides INTEGER NOT NULL,Visual INTEGER NOT NULL,Skin INTEGER NOT NULL,AlbumArt INTEGER "
    "NOT NULL,FileID INTEGER,PLID INTEGER,ListBy INTEGER);",
    "CREATE TABLE DUMMY(DUMMY1 INTEGER,DUMMY2 INTEGER);",
    "CREATE TABLE VNIFiles(FileID INTEGER PRIMARY KEY NOT NULL,APPID INTEGER,FileName VARCHAR(256) NOT "
    "NULL,Location VARCHAR(256) NOT NULL,Title VARCHAR(30),FileSize INTEGER,Format VARCHAR(10),Type INTEGER NOT "
    "NULL,BTVisible INTEGER NOT NULL,Locked INTEGER NOT NULL,DoNotPlay INTEGER,Xres INTEGER,Yres INTEGER,Quality "
    "INTEGER,Bitrate INTEGER,Duration INTEGER,CreatedDate INTEGER,CreatedYYYYMM INTEGER,ModifiedDate "
    "INTEGER,LastPlayedDate INTEGER,PlayCount INTEGER,ProtectionStatus INTEGER,Consumable INTEGER,Updated "
    "INTEGER);",
    "CREATE TABLE VideoPlaylist(FileID INTEGER,PLID INTEGER,PLorder INTEGER);",
    "CREATE TABLE VideoPlaylistName(PLID INTEGER PRIMARY KEY,ListName VARCHAR(256) NOT NULL);",
    "CREATE TABLE VideoSetting(RepeatMode INTEGER,CaptionSize INTEGER,DisplayBrightness INTEGER,MenuHideTime "
    "INTEGER,AspectRatio INTEGER,Volume INTEGER NOT NULL,FileID INTEGER,PLID INTEGER,ListBy INTEGER);",
    "CREATE TABLE AlbumCategory(FileID INTEGER,CategoryID INTEGER);",
    "CREATE TABLE AlbumCategoryName(CategoryID INTEGER PRIMARY KEY,CategoryName VARCHAR(256) NOT NULL);",
    "CREATE TABLE AlbumSetting(Brightness INTEGER,HideTime INTEGER,TimePerSlideshow INTEGER,LastWallPaperPathName "
    "VARCHAR(512));",
    "CREATE TABLE AlbumOption(ViewBy INTEGER,FavouriteViewBy INTEGER,ListBy INTEGER,FavouriteListBy "
    "INTEGER,Library INTEGER);",
    "CREATE TABLE GSetting(BlightNormal INTEGER,BlightDimmed INTEGER,TouchpadLight INTEGER,Brightness "
    "INTEGER,EventDisplay INTEGER,TVoutMode INTEGER,MassStorage INTEGER,UMSUpdated INTEGER,BTVisibleForMMC "
    "INTEGER,TutorialStart INTEGER);",
    "CREATE TABLE FileViewerFiles(FileID INTEGER PRIMARY KEY NOT NULL,FileName VARCHAR(256) NOT NULL,Location "
    "VARCHAR(256) NOT NULL,FileSize INTEGER NOT NULL,FileType INTEGER NOT NULL,BTVisible INTEGER NOT NULL,Locked "
    "INTEGER NOT NULL,CreatedDate INTEGER);",
    "CREATE TABLE FileViewerSetting(Panning INTEGER,Reflow INTEGER,MapOn INTEGER,Controller INTEGER,AgentType "
    "INTEGER,LastOpenedFullPathName VARCHAR(512),CPFileTempPathName VARCHAR(512));",
    nullptr,
};

const char* const kMetaInsert[] = {
    "INSERT INTO CamcorderSetting VALUES(0, 0, 'Video');",
    "INSERT INTO CamcorderOption VALUES(0, 3, 0, 1, 0);",
    "INSERT INTO CameraSetting VALUES(0, 0, 0, 0, 0, 0, 0, 0, 'Photo');",
    "INSERT INTO CameraOption VALUES(3, 0, 3, 0);",
    nullptr,
    nullptr,
    nullptr,
    "INSERT INTO MusicSetting VALUES(0, 0, 7, 1, 0, 0, 0, 0, 0, 0, 0);",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "INSERT INTO VideoSetting VALUES(0, 0, 5, 1, 0, 7, 0, 0, 0);",
    nullptr,
    nullptr,
    "INSERT INTO AlbumSetting VALUES(5, 0, 0, NULL);",
    "INSERT INTO AlbumOption VALUES(0, 0, 0, 0, 0);",
    "INSERT INTO GSetting VALUES(0, 1, 0, 5, 0, 0, 0, 1, 0, 1);",
    nullptr,
    "INSERT INTO FileViewerSetting VALUES(0, 0, 0, 0, 0, NULL, NULL);",
    nullptr,
};

namespace {

// One statement run whole; its code.
FSDB_UINT16 RunOne(FSDB_Fsdb db, const char* sql) {
  FSDB_Statement* stmt = nullptr;
  FSDB_UINT16 rc = FSDB_CreateStatement(db, &stmt, sql);
  FSDB_ResultSet* rs = nullptr;
  if (rc == 0) rc = FSDB_ExecuteUpdate(stmt, &rs);
  if (rs != nullptr) FSDB_CloseResultSet(&rs);
  if (stmt != nullptr) FSDB_CloseStatement(&stmt);
  return rc;
}

}  // namespace

void MetaDB::Prepare() {
  FSDB_Fsdb db = nullptr;
  FSDB_Connect(&db);
  // One journal for the whole first start instead of one per statement; a statement that fails
  // (a table that exists) ends only itself, so every other table still stands on its own.
  const bool inTransaction = FSDB_Begin(db) == 0;
  for (int i = 0; kMetaCreate[i] != nullptr; ++i) {
    // A table that exists answers its CREATE with an error, and its stored rows stay.
    if (RunOne(db, kMetaCreate[i]) == 0 && kMetaInsert[i] != nullptr) RunOne(db, kMetaInsert[i]);
  }
  if (inTransaction && FSDB_Commit(db) != 0) FSDB_Rollback(db);
  FSDB_Disconnect(&db);
}
