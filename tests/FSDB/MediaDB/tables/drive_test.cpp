// Whole-drive and end-of-rebuild removals, documents, and the video player's playlists.

#include <gtest/gtest.h>

#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

void Songs(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    const size_t slash = p.rfind('/');
    Sql("INSERT INTO MusicFiles (FileName, Location, Updated) VALUES('" + p.substr(slash + 1) + "', '" +
        p.substr(0, slash + 1) + "', 0)");
  }
}

std::string SongPaths() { return Q("SELECT Location || FileName FROM MusicFiles ORDER BY 1"); }

TEST_F(TablesTest, WholeDriveRemovalsTakeTheirDriveOrFolderOnly) {
  RunTables([] {
    const std::vector<std::string> all = {"/a/Media player/x.mp3",  "/a/Media player/sub/y.mp3",
                                          "/a/Media players/z.mp3", "/a/Sounds/z.mp3",
                                          "/b/Music/w.mp3",         "/A/Caps/v.mp3"};
    Songs(all);
    Sql("INSERT INTO MusicPlaylist SELECT FileID, 1, FileID FROM MusicFiles");
    MusicDB db;
    for (UINT8 bad : {2, 3, 255}) {
      EXPECT_EQ(db.RemoveAllFiles(bad), 1);
      EXPECT_EQ(db.RemoveAllMtpFiles(bad), 1);
      EXPECT_EQ(db.RemoveNotUpdatedFiles(bad), 1);
    }
    EXPECT_EQ(Q("SELECT count(*) FROM MusicFiles"), "6\n");
    EXPECT_EQ(db.RemoveAllMtpFiles(1), 0);
    EXPECT_EQ(SongPaths(), "/A/Caps/v.mp3\n/a/Media players/z.mp3\n/a/Sounds/z.mp3\n/b/Music/w.mp3\n");
    EXPECT_EQ(db.RemoveAllFiles(0), 0);
    EXPECT_EQ(SongPaths(), "/A/Caps/v.mp3\n/a/Media players/z.mp3\n/a/Sounds/z.mp3\n");
    // Memberships went with their songs; the others keep their places.
    EXPECT_EQ(Q("SELECT count(*) FROM MusicPlaylist WHERE FileID NOT IN (SELECT FileID FROM MusicFiles)"), "0\n");
    EXPECT_EQ(Q("SELECT group_concat(PLorder) FROM (SELECT PLorder FROM MusicPlaylist ORDER BY PLorder)"), "3,4,6\n");
    // The end of a rebuild: what it did not see goes, the marks start over.
    Sql("UPDATE MusicFiles SET Updated=1 WHERE FileName='z.mp3'");
    Songs({"/b/Music/seen.mp3"});
    Sql("UPDATE MusicFiles SET Updated=1 WHERE FileName='seen.mp3'");
    EXPECT_EQ(db.RemoveNotUpdatedFiles(1), 0);
    EXPECT_EQ(SongPaths(), "/a/Media players/z.mp3\n/a/Sounds/z.mp3\n/b/Music/seen.mp3\n");
    EXPECT_EQ(Q("SELECT FileName, Updated FROM MusicFiles ORDER BY Location"), "z.mp3|0\nz.mp3|0\nseen.mp3|1\n");

    // Pictures and clips of the card, with their categories and playlist places.
    Sql("INSERT INTO VNIFiles (APPID, FileName, Location, Type, BTVisible, Locked) VALUES(4, 'p.jpg', '/b/P/', 1, 0, "
        "0), (4, 'v.mp4', '/b/P/', 0, 0, 0), (4, 'q.jpg', '/a/P/', 1, 0, 0)");
    Sql("INSERT INTO AlbumCategory SELECT FileID, 1 FROM VNIFiles");
    Sql("INSERT INTO VideoPlaylist SELECT FileID, 1, FileID FROM VNIFiles WHERE Type=0");
    EXPECT_EQ(AlbumDB().RemoveAllImageFiles(0), 0);
    EXPECT_EQ(Q("SELECT FileName FROM VNIFiles ORDER BY 1"), "q.jpg\nv.mp4\n");
    EXPECT_EQ(AlbumDB().RemoveAllVideoFiles(0), 0);
    EXPECT_EQ(Q("SELECT FileName FROM VNIFiles") + Q("SELECT count(*) FROM AlbumCategory") +
                  Q("SELECT count(*) FROM VideoPlaylist"),
              "q.jpg\n1\n0\n");
    EXPECT_EQ(AlbumDB().RemoveAllImageFiles(2), 1);
  });
}

TEST_F(TablesTest, DocumentsAreStoredListedAndRemovedByDrive) {
  RunTables([] {
    FileViewerDB db;
    for (const auto& [name, folder] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"O'Hara.txt", u"/a/Other files/"}, {u"b.pdf", u"/b/Docs/"}, {u"a.doc", u"/a/Other files/"}}) {
      FileViewer_t d{};
      Put(d.FileName, name);
      Put(d.Location, folder);
      d.FileSize = 10;
      d.FileType = 3;
      d.Locked = 1;
      EXPECT_EQ(db.AddFile(&d), 0);
    }
    UINT32 id = 0;
    EXPECT_EQ(db.GetFileIDByName(u"O'Hara.txt", u"/a/Other files/", &id), 0);
    ASSERT_NE(id, 0u);
    FileViewer_t d;
    EXPECT_EQ(db.GetFileDetail(id, &d), 0);
    EXPECT_EQ(std::u16string(d.FileName), u"O'Hara.txt");
    EXPECT_EQ(d.FileType, 3);
    EXPECT_EQ(db.GetFileDetail(999, &d), 0);
    EXPECT_EQ(d.FileName[0], 0);
    EXPECT_EQ(d.Locked, 0);
    FSDB_ResultSet* rs = nullptr;
    EXPECT_EQ(db.GetFileListAll(&rs, 0), 0);
    EXPECT_EQ(Walk(rs, {1}), (std::vector<std::string>{"a.doc", "b.pdf", "O'Hara.txt"}));
    EXPECT_EQ(db.GetFileListAll(&rs, 1), 0);
    EXPECT_EQ(Walk(rs, {1}), (std::vector<std::string>{"a.doc", "O'Hara.txt"}));
    EXPECT_EQ(db.GetFileListAllForDBUpdate(&rs, "a/Other files"), 0);
    EXPECT_EQ(Walk(rs, {1}).size(), 2u);
    EXPECT_EQ(db.RemoveAllFiles(2), 1);
    EXPECT_EQ(db.RemoveAllFiles(1), 0);
    EXPECT_EQ(Q("SELECT FileName FROM FileViewerFiles"), "b.pdf\n");
  });
}

TEST_F(TablesTest, VideoPlaylistsMoveAndCloseUpAsTheMusicOnes) {
  RunTables([] {
    VideoDB db;
    std::vector<UINT32> ids;
    for (int i = 1; i <= 5; ++i) {
      Video_t v{};
      Put(v.FileName, u"v" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".mp4");
      Put(v.Location, u"/a/V/");
      Put(v.Format, u"MP4");
      EXPECT_EQ(db.AddFile(&v, 0), 0);
      ids.push_back(static_cast<UINT32>(i));
    }
    db.AddPlaylist(u"Trips");
    for (UINT32 id : ids) EXPECT_EQ(db.AddFileToPlaylist(id, u"Trips"), 0);
    EXPECT_EQ(db.AddFileToPlaylist(ids[1], u"Trips"), 0);
    EXPECT_EQ(db.SetPlaylistOrder(u"Trips", ids[3], 4, 2), 0);
    FSDB_ResultSet* rs = nullptr;
    EXPECT_EQ(db.GetFileListByPlaylist(&rs, u"Trips"), 0);
    EXPECT_EQ(Walk(rs, {1}), (std::vector<std::string>{"v1.mp4", "v4.mp4", "v2.mp4", "v3.mp4", "v5.mp4"}));
    EXPECT_EQ(db.RemoveFile(ids[1]), 0);
    EXPECT_EQ(db.GetFileListByPlaylist(&rs, u"Trips"), 0);
    EXPECT_EQ(Walk(rs, {1}), (std::vector<std::string>{"v1.mp4", "v4.mp4", "v3.mp4", "v5.mp4"}));
    EXPECT_EQ(Q("SELECT group_concat(PLorder) FROM (SELECT PLorder FROM VideoPlaylist ORDER BY PLorder)"), "1,2,3,4\n");
    UINT32 file = 0;
    INT32 plid = 5;
    UNICHAR name[256] = {}, folder[256] = {}, list[256] = {};
    EXPECT_EQ(db.GetLastPlayInfo(&file, name, folder, &plid, list), 0);
    EXPECT_EQ(plid, 0);
    EXPECT_EQ(db.UpdatePlayInfo(ids[2], 1, u"Trips"), 0);
    EXPECT_EQ(db.GetLastPlayInfo(&file, name, folder, &plid, list), 0);
    EXPECT_EQ(file, ids[2]);
    EXPECT_EQ(std::u16string(list), u"Trips");
    EXPECT_EQ(db.ResetPlayCountORLastPlayTime(ids[2], 161), 1);
  });
}

}  // namespace
