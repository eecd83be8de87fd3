// Operations by folder over the three library tables: the folder and its subfolders only, whole
// characters, all or nothing.

#include <gtest/gtest.h>

#include "FSDB/MediaDB/FMDB.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

// One row per table in each folder: a song, a clip of the video player, a picture of the album,
// a camera picture and a document.
void Fill(const std::vector<std::string>& folders) {
  for (const std::string& f : folders) {
    Sql("INSERT INTO MusicFiles (FileName, Location, Album, Artist, AlbumImageSize) VALUES('s.mp3', '" + f +
        "', 'Al', 'Ar', 7)");
    Sql("INSERT INTO VNIFiles (APPID, FileName, Location, Type, BTVisible, Locked) VALUES(0, 'v.mp4', '" + f +
        "', 0, 0, 0)");
    Sql("INSERT INTO VNIFiles (APPID, FileName, Location, Type, BTVisible, Locked) VALUES(4, 'p.jpg', '" + f +
        "', 1, 2, 0)");
    Sql("INSERT INTO VNIFiles (APPID, FileName, Location, Type, BTVisible, Locked) VALUES(1, 'c.jpg', '" + f +
        "', 1, 0, 0)");
    Sql("INSERT INTO FileViewerFiles (FileName, Location, FileSize, FileType, BTVisible, Locked) VALUES('d.txt', '" +
        f + "', 1, 1, 0, 0)");
  }
}

// The folders left in each table, sorted, as "table:folder" lines.
std::string Folders() {
  return Q(
      "SELECT 'M:' || Location FROM MusicFiles UNION ALL SELECT 'V' || APPID || ':' || Location FROM VNIFiles "
      "UNION ALL SELECT 'D:' || Location FROM FileViewerFiles ORDER BY 1");
}

std::string Lines(const std::vector<std::string>& folders, bool camera = true) {
  std::vector<std::string> lines;
  for (const std::string& f : folders) {
    for (const char* t : {"M:", "V0:", "V4:", "D:"}) lines.push_back(t + f);
    if (camera) lines.push_back("V1:" + f);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

const std::vector<std::string> kNeighbours = {"/a/Music2/", "/a/Mus_c/", "/a/Mus%c/",
                                              "/a/Musi/",   "/b/Music/", "/a/Other/Music/"};

TEST_F(TablesTest, DeletingAFolderTakesItAndItsSubfoldersOnlyFromEveryTable) {
  RunTables([] {
    Fill({"/a/Music/", "/a/Music/Sub/", "/a/MUSIC/Deep/"});
    Fill(kNeighbours);
    Sql("INSERT INTO MusicPlaylistName VALUES(1, 'P')");
    Sql("INSERT INTO MusicPlaylist SELECT FileID, 1, FileID FROM MusicFiles");
    Sql("INSERT INTO AlbumCategory SELECT FileID, 9 FROM VNIFiles WHERE APPID=4");
    FSDB_ResultSet* art = nullptr;
    EXPECT_EQ(FMDB().DeleteDBByLocation(u"/a/Music", &art), 0);
    // The songs' albums for their art: one row per song that went.
    EXPECT_EQ(Walk(art, {0, 1, 2}).size(), 3u);
    // The camera's pictures stay; every neighbour stays whole. (FAT names /a/MUSIC and /a/Music
    // alike: they are one folder.)
    std::string expected = Lines(kNeighbours);
    for (const char* f : {"/a/Music/", "/a/Music/Sub/", "/a/MUSIC/Deep/"}) expected += std::string("V1:") + f + "\n";
    std::vector<std::string> sorted;
    for (size_t at = 0; at < expected.size();) {
      const size_t end = expected.find('\n', at);
      sorted.push_back(expected.substr(at, end - at));
      at = end + 1;
    }
    std::sort(sorted.begin(), sorted.end());
    std::string want;
    for (const std::string& l : sorted) want += l + "\n";
    EXPECT_EQ(Folders(), want);
    // Their memberships and categories went with them, and the rest of the playlist closed up.
    EXPECT_EQ(Q("SELECT count(*) FROM MusicPlaylist"), std::to_string(kNeighbours.size()) + "\n");
    EXPECT_EQ(Q("SELECT group_concat(PLorder) FROM (SELECT PLorder FROM MusicPlaylist ORDER BY PLorder)"),
              "1,2,3,4,5,6\n");
    EXPECT_EQ(Q("SELECT count(*) FROM AlbumCategory"), std::to_string(kNeighbours.size()) + "\n");
  });
}

TEST_F(TablesTest, RenamingAFolderMovesItsTreeOnWholeCharacters) {
  RunTables([] {
    Fill({"/a/Müsik/", "/a/Müsik/Ünter/日本/", "/a/Müsik2/", "/a/Müs_k/"});
    EXPECT_EQ(FMDB().RenameDBByLocation(u"/a/Müsik", u"/a/Klänge/"), 0);
    EXPECT_EQ(Folders(), Lines({"/a/Klänge/", "/a/Klänge/Ünter/日本/", "/a/Müsik2/", "/a/Müs_k/"}));
    // Same folder: nothing to do.
    EXPECT_EQ(FMDB().RenameDBByLocation(u"/a/Klänge/", u"/a/Klänge/"), 0);
    // A quote in either name is text.
    EXPECT_EQ(FMDB().RenameDBByLocation(u"/a/Klänge/", u"/a/It's/"), 0);
    EXPECT_EQ(Folders(), Lines({"/a/It's/", "/a/It's/Ünter/日本/", "/a/Müsik2/", "/a/Müs_k/"}));
  });
}

TEST_F(TablesTest, AFailureInAnyTableLeavesTheWholeLibraryAsItWas) {
  struct Case {
    const char* table;
    const char* event;
  };
  const Case kCases[] = {{"FileViewerFiles", "DELETE"},
                         {"VNIFiles", "DELETE"},
                         {"MusicPlaylist", "UPDATE"},
                         {"FileViewerFiles", "UPDATE"},
                         {"VNIFiles", "UPDATE"}};
  for (const Case& k : kCases) {
    SCOPED_TRACE(std::string(k.table) + " " + k.event);
    card_.reset();
    RunTables([&] {
      Fill({"/a/Music/", "/a/Music/Sub/", "/a/Music2/"});
      Sql("INSERT INTO MusicPlaylistName VALUES(1, 'P')");
      Sql("INSERT INTO MusicPlaylist SELECT FileID, 1, FileID FROM MusicFiles");
      const std::string before = Folders() + Q("SELECT * FROM MusicPlaylist");
      Break(k.table, k.event);
      FSDB_ResultSet* art = nullptr;
      if (std::string(k.event) == "DELETE" || std::string(k.table) == "MusicPlaylist") {
        EXPECT_NE(FMDB().DeleteDBByLocation(u"/a/Music/", &art), 0);
        FSDB_CloseResultSet(&art);
      }
      EXPECT_EQ(Folders() + Q("SELECT * FROM MusicPlaylist"), before);
      if (std::string(k.event) == "UPDATE" && std::string(k.table) != "MusicPlaylist") {
        EXPECT_NE(FMDB().RenameDBByLocation(u"/a/Music/", u"/a/Songs/"), 0);
        EXPECT_EQ(Folders() + Q("SELECT * FROM MusicPlaylist"), before);
      }
      // Nothing is left open: the next change begins and ends on its own.
      Sql("DROP TRIGGER break_" + std::string(k.table) + "_" + k.event);
      EXPECT_EQ(FMDB().RenameDBByLocation(u"/a/Music/", u"/a/Songs/"), 0);
      EXPECT_EQ(Q("SELECT count(*) FROM MusicFiles WHERE Location LIKE '/a/Songs/%'"), "2\n");
    });
  }
}

TEST_F(TablesTest, AFoldersVisibilityIsSetAndReadAcrossTheTables) {
  RunTables([] {
    Fill({"/a/Pics/", "/a/Pics/Sub/"});
    UINT8 status = 9;
    EXPECT_EQ(FMDB().GetBTVisibleStatusByLocation(u"/a/Empty/", 1, &status), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(FMDB().GetBTVisibleStatusByLocation(u"/a/Empty/", 0, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FMDB().GetBTVisibleStatusByLocation(u"/a/Pics/", 2, &status), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FMDB().SetFileBTVisibleByLocation(u"/a/Pics/", 1), 0);
    EXPECT_EQ(FMDB().GetBTVisibleStatusByLocation(u"/a/Pics/", 1, &status), 0);
    EXPECT_EQ(status, 0);
    // The picture's other bits stay; the subfolder is not the folder.
    EXPECT_EQ(Q("SELECT FileName, BTVisible FROM VNIFiles WHERE Location='/a/Pics/' ORDER BY FileName"),
              "c.jpg|1\np.jpg|3\nv.mp4|1\n");
    EXPECT_EQ(Q("SELECT count(*) FROM VNIFiles WHERE Location='/a/Pics/Sub/' AND BTVisible&1"), "0\n");
    FSDB_ResultSet* rs = nullptr;
    EXPECT_EQ(FMDB().GetFileListBTVisibleOnByLocation(u"/a/Pics/", &rs), 0);
    EXPECT_EQ(Walk(rs, {0}).size(), 5u);
    EXPECT_EQ(FMDB().SetFileBTVisibleByLocation(u"/a/Pics/", 0), 0);
    EXPECT_EQ(Q("SELECT BTVisible FROM VNIFiles WHERE FileName='p.jpg' AND Location='/a/Pics/'"), "2\n");
    EXPECT_EQ(FMDB().GetBTVisibleStatusByLocation(u"/a/Pics/", 0, &status), 0);
    EXPECT_EQ(status, 0);
  });
}

}  // namespace
