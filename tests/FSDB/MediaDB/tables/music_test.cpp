// Music rows, playlists, lists and play history against the expected rows and orders.

#include <gtest/gtest.h>

#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

Music_t Song(const std::u16string& name, const std::u16string& folder = u"/a/Music/",
             const std::u16string& title = u"T", const std::u16string& artist = u"A",
             const std::u16string& album = u"L", const std::u16string& format = u"MP3") {
  Music_t m{};
  Put(m.FileName, name);
  Put(m.Location, folder);
  Put(m.Title, title);
  Put(m.Artist, artist);
  Put(m.Album, album);
  Put(m.Genre, u"Pop");
  Put(m.Format, format);
  m.FileSize = 1000;
  m.Duration = 215;
  m.CreatedDate = 11;
  m.ModifiedDate = 22;
  m.Consumable = 1;
  return m;
}

UINT32 Add(const std::u16string& name, const std::u16string& folder = u"/a/Music/") {
  Music_t m = Song(name, folder);
  EXPECT_EQ(MusicDB().AddFile(&m, 0), 0);
  UINT32 id = 0;
  EXPECT_EQ(MusicDB().GetFileIDByName(name, folder, &id), 0);
  return id;
}

// The playlist's file names in their places, and the places themselves.
std::vector<std::string> Members(const std::u16string& list) {
  FSDB_ResultSet* rs = nullptr;
  EXPECT_EQ(MusicDB().GetFileListByPlaylist(&rs, list.c_str()), 0);
  return Walk(rs, {1});
}

std::string Places(const std::string& list) {
  return Q(
      "SELECT f.FileName, p.PLorder FROM MusicPlaylist p, MusicFiles f, MusicPlaylistName n WHERE p.FileID=f.FileID "
      "AND p.PLID=n.PLID AND n.ListName='" +
      list + "' ORDER BY p.PLorder");
}

TEST_F(TablesTest, PlaylistAppendMoveAndRemoveKeepPlacesWithoutGaps) {
  RunTables([] {
    MusicDB db;
    std::vector<UINT32> ids;
    for (const char16_t* n : {u"1.mp3", u"2.mp3", u"3.mp3", u"4.mp3", u"5.mp3", u"6.mp3"}) ids.push_back(Add(n));
    const std::u16string list = u"Rock 'n' Röll";
    EXPECT_EQ(db.AddPlaylist(list.c_str()), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(db.AddFileToPlaylist(ids[i], list.c_str()), 0);
    // A member again, and a list that does not exist: nothing changes, no transaction left open.
    EXPECT_EQ(db.AddFileToPlaylist(ids[1], list.c_str()), 0);
    EXPECT_EQ(db.AddFileToPlaylist(ids[5], u"none"), 0);
    EXPECT_EQ(Q("SELECT count(*) FROM MusicPlaylist"), "5\n");
    EXPECT_EQ(Places("Rock ''n'' Röll"), "1.mp3|1\n2.mp3|2\n3.mp3|3\n4.mp3|4\n5.mp3|5\n");

    struct Move {
      UINT16 from, to;
      std::vector<std::string> order;
    };
    const Move kMoves[] = {
        {5, 2, {"1.mp3", "5.mp3", "2.mp3", "3.mp3", "4.mp3"}},
        {2, 5, {"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3"}},
        {3, 3, {"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3"}},
        {1, 4, {"2.mp3", "3.mp3", "4.mp3", "1.mp3", "5.mp3"}},
    };
    for (const Move& m : kMoves) {
      SCOPED_TRACE(std::to_string(m.from) + " to " + std::to_string(m.to));
      const std::vector<std::string> before = Members(list);
      const std::string name = before[m.from - 1];
      const UINT32 id = ids[std::stoi(name) - 1];
      EXPECT_EQ(db.SetPlaylistOrder(list.c_str(), id, m.from, m.to), 0);
      EXPECT_EQ(Members(list), m.order);
      EXPECT_EQ(Q("SELECT group_concat(PLorder) FROM (SELECT PLorder FROM MusicPlaylist ORDER BY PLorder)"),
                "1,2,3,4,5\n");
    }
    // Remove the third of five: places 1 to 4 in the old order.
    EXPECT_EQ(db.RemoveFileFromPlaylist(ids[3], list.c_str()), 0);
    EXPECT_EQ(Members(list), (std::vector<std::string>{"2.mp3", "3.mp3", "1.mp3", "5.mp3"}));
    EXPECT_EQ(Places("Rock ''n'' Röll"), "2.mp3|1\n3.mp3|2\n1.mp3|3\n5.mp3|4\n");
    // Appending goes after the last place.
    EXPECT_EQ(db.AddFileToPlaylist(ids[5], list.c_str()), 0);
    EXPECT_EQ(Members(list).back(), "6.mp3");
    EXPECT_EQ(Q("SELECT PLorder FROM MusicPlaylist WHERE FileID=" + std::to_string(ids[5])), "5\n");

    // The lists beside: names by creation, the songs not in it (no-card filter), names without a song.
    EXPECT_EQ(db.AddPlaylist(u"Empty"), 0);
    FSDB_ResultSet* rs = nullptr;
    EXPECT_EQ(db.GetPlaylist(&rs), 0);
    EXPECT_EQ(Walk(rs, {0}), (std::vector<std::string>{"Rock 'n' Röll", "Empty"}));
    EXPECT_EQ(db.GetFileListAllExceptThisPlaylist(&rs, list.c_str(), 0), 0);
    EXPECT_EQ(Walk(rs, {1}), (std::vector<std::string>{"4.mp3"}));
    EXPECT_EQ(db.GetPlaylistNameExceptThisFile(&rs, ids[3]), 0);
    EXPECT_EQ(Walk(rs, {0}).size(), 2u);

    // Rename and remove by a name holding quotes; the songs stay.
    EXPECT_EQ(db.RenamePlaylist(list.c_str(), u"It's over"), 0);
    EXPECT_EQ(Members(u"It's over").size(), 5u);
    EXPECT_EQ(db.RemovePlaylist(u"It's over"), 0);
    EXPECT_EQ(Q("SELECT count(*) FROM MusicPlaylist"), "0\n");
    EXPECT_EQ(Q("SELECT ListName FROM MusicPlaylistName"), "Empty\n");
    EXPECT_EQ(Q("SELECT count(*) FROM MusicFiles"), "6\n");
  });
}

TEST_F(TablesTest, RemovingASongClosesItsGapInEveryPlaylistOrChangesNothing) {
  RunTables([] {
    MusicDB db;
    std::vector<UINT32> ids;
    for (const char16_t* n : {u"a.mp3", u"b.mp3", u"c.mp3", u"d.mp3", u"e.mp3"}) ids.push_back(Add(n));
    db.AddPlaylist(u"Five");
    db.AddPlaylist(u"Two");
    for (UINT32 id : ids) db.AddFileToPlaylist(id, u"Five");
    db.AddFileToPlaylist(ids[2], u"Two");
    db.AddFileToPlaylist(ids[0], u"Two");
    // The third of five and the first of two.
    EXPECT_EQ(db.RemoveFile(ids[2]), 0);
    EXPECT_EQ(Places("Five"), "a.mp3|1\nb.mp3|2\nd.mp3|3\ne.mp3|4\n");
    EXPECT_EQ(Places("Two"), "a.mp3|1\n");
    EXPECT_EQ(Q("SELECT count(*) FROM MusicPlaylist WHERE FileID=" + std::to_string(ids[2])), "0\n");
    EXPECT_EQ(Q("SELECT count(*) FROM MusicFiles"), "4\n");

    // The memberships' DELETE fails: the song's row and every place stay as they were.
    const std::string before =
        Q("SELECT * FROM MusicPlaylist ORDER BY PLID, PLorder") + Q("SELECT count(*) FROM MusicFiles");
    Break("MusicPlaylist", "DELETE");
    EXPECT_NE(db.RemoveFile(ids[1]), 0);
    EXPECT_EQ(Q("SELECT * FROM MusicPlaylist ORDER BY PLID, PLorder") + Q("SELECT count(*) FROM MusicFiles"), before);
    // And the next operation can begin its own transaction.
    EXPECT_EQ(db.AddPlaylist(u"After"), 0);
  });
}

TEST_F(TablesTest, UpdateOrAddKeepsTheRowItsIdFlagsAndHistory) {
  RunTables([] {
    MusicDB db;
    const UINT32 id = Add(u"O'Neil – Ünïcode 歌.mp3");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(db.SetFileLock(id, 1), 0);
    EXPECT_EQ(db.SetDoNotPlay(id, 1), 0);
    EXPECT_EQ(db.SetFileBTVisible(id, 1), 0);
    EXPECT_EQ(db.UpdatePlayInfo(id, 0, nullptr), 0);
    Music_t again = Song(u"O'Neil – Ünïcode 歌.mp3", u"/a/Music/", u"New title");
    again.ModifiedDate = 99;
    EXPECT_EQ(db.UpdateOrAddFile(&again), 0);
    EXPECT_EQ(Q("SELECT FileID, Title, PlayCount, Locked, DoNotPlay, BTVisible, Updated, ModifiedDate FROM MusicFiles"),
              std::to_string(id) + "|New title|1|1|1|1|1|22\n");
    // A new file is added marked seen.
    Music_t other = Song(u"new.mp3");
    EXPECT_EQ(db.UpdateOrAddFile(&other), 0);
    EXPECT_EQ(Q("SELECT FileName, Updated, PlayCount FROM MusicFiles ORDER BY FileID"),
              "O'Neil – Ünïcode 歌.mp3|1|1\nnew.mp3|1|0\n");
    // The flags read back; a missing row leaves the variables alone.
    char v = 5;
    EXPECT_EQ(db.GetFileLock(id, &v), 0);
    EXPECT_EQ(v, 1);
    v = 5;
    EXPECT_EQ(db.GetFileLock(9999, &v), 0);
    EXPECT_EQ(v, 5);
    UINT32 missing = 77;
    EXPECT_EQ(db.GetFileIDByName(u"none", u"/a/Music/", &missing), 0);
    EXPECT_EQ(missing, 77u);

    // The detail record: texts cut to their fields, the duration as text, the path left empty.
    Sql("UPDATE MusicFiles SET Title='" + std::string(80, 't') + "' WHERE FileID=" + std::to_string(id));
    TagDetail d;
    d.FilePath = u"stale";
    EXPECT_EQ(db.GetFileDetail(id, &d), 0);
    EXPECT_EQ(d.FileName, u"O'Neil – Ünïcode 歌.mp3");
    EXPECT_EQ(d.Location, u"/a/Music/");
    EXPECT_EQ(std::u16string(d.Title), std::u16string(49, u't'));
    EXPECT_EQ(std::u16string(d.Duration), u"215");
    EXPECT_EQ(std::u16string(d.Format), u"MP3");
    EXPECT_EQ(d.FilePath, u"");
    EXPECT_EQ(d.Locked, 1);
    EXPECT_EQ(db.GetFileDetail(4242, &d), 0);
    EXPECT_EQ(d.FileName, u"");
    EXPECT_EQ(d.FileSize, 0u);
    // The album's art is asked for while a song of it stays.
    EXPECT_EQ(db.ExistFileIDByAlbum(u"L"), 1);
    EXPECT_EQ(db.RemovedToMusicDB(u"new.mp3", u"/a/Music/"), 0);
    EXPECT_EQ(db.RemoveFile(id), 0);
    EXPECT_EQ(db.ExistFileIDByAlbum(u"L"), 0);
  });
}

TEST_F(TablesTest, EveryListOrderHoldsItsRowsAndAnUnknownCodeGivesTheFileNameOrder) {
  RunTables([] {
    MusicDB db;
    struct Row {
      const char16_t* name;
      const char16_t* folder;
      const char16_t* title;
      const char16_t* artist;
      const char16_t* album;
      const char16_t* format;
      int plays;
      int last;
    };
    const Row kRows[] = {
        {u"b.mp3", u"/a/M/", u"zeta", u"beta", u"X", u"MP3", 5, 100},
        {u"A.mp3", u"/a/M/", u"Alpha", u"alpha", u"Y", u"MP3", 0, 0},
        {u"c.ogg", u"/b/M/", u"beta", u"beta", u"X", u"OGG", 2, 300},
        {u"d.wav", u"/a/M/", u"wave", u"", u"Z", u"WAV", 9, 400},
        {u"e.aac", u"/a/M/", u"Echo", u"", u"X", u"AAC", 2, 200},
    };
    for (const Row& r : kRows) {
      Music_t m = Song(r.name, r.folder, r.title, r.artist, r.album, r.format);
      EXPECT_EQ(db.AddFile(&m, 0), 0);
      Sql("UPDATE MusicFiles SET PlayCount=" + std::to_string(r.plays) + ", LastPlayedDate=" + std::to_string(r.last) +
          " WHERE FileName='" + WideToUtf8(r.name) + "'");
    }
    struct Case {
      UINT8 code;
      UINT32 limit;
      UINT8 tflash;
      std::vector<std::string> names;
    };
    const Case kCases[] = {
        {ECMD_PMP_LIST_BY_FILENAME, 0, 0, {"A.mp3", "b.mp3", "c.ogg", "e.aac"}},
        {ECMD_PMP_LIST_BY_TITLE, 0, 0, {"A.mp3", "c.ogg", "e.aac", "b.mp3"}},
        // The library's order: letters without case, an empty tag last.
        {ECMD_PMP_LIST_BY_ARTIST, 0, 0, {"A.mp3", "b.mp3", "c.ogg", "e.aac"}},
        {ECMD_PMP_LIST_BY_PLAY_COUNT, 0, 0, {"b.mp3", "c.ogg", "e.aac"}},
        {ECMD_PMP_LIST_BY_PLAY_COUNT_AllTAB, 0, 0, {"b.mp3", "c.ogg", "e.aac", "A.mp3"}},
        {ECMD_PMP_LAST_PLAYED_DATE, 0, 0, {"c.ogg", "e.aac", "b.mp3"}},
        {ECMD_PMP_LAST_PLAYED_DATE, 2, 0, {"c.ogg", "e.aac"}},
        {ECMD_PMP_LIST_BY_PLAY_COUNT, 0, 1, {"b.mp3", "e.aac"}},
        {ECMD_PMP_LIST_BY_FILENAME, 0, 1, {"A.mp3", "b.mp3", "e.aac"}},
        // Codes read back from a stored ListBy that no list knows.
        {0, 0, 0, {"A.mp3", "b.mp3", "c.ogg", "e.aac"}},
        {ECMD_PMP_CREATE_PLAYLIST, 0, 0, {"A.mp3", "b.mp3", "c.ogg", "e.aac"}},
        {255, 0, 0, {"A.mp3", "b.mp3", "c.ogg", "e.aac"}},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::to_string(c.code) + " limit " + std::to_string(c.limit) + " tflash " +
                   std::to_string(c.tflash));
      FSDB_ResultSet* rs = nullptr;
      EXPECT_EQ(db.GetFileListAll(&rs, c.code, c.limit, c.tflash), 0);
      EXPECT_EQ(Walk(rs, {1}), c.names);
    }
    FSDB_ResultSet* rs = nullptr;
    EXPECT_EQ(db.GetFileList(&rs, ECMD_PMP_LIST_BY_ARTIST, 0), 0);
    EXPECT_EQ(Walk(rs, {0}), (std::vector<std::string>{"alpha", "beta", ""}));
    EXPECT_EQ(db.GetFileList(&rs, 200, 0), 0);
    EXPECT_EQ(Walk(rs, {0}).size(), 4u);
    EXPECT_EQ(db.GetFileListBy(&rs, ECMD_PMP_LIST_BY_ALBUM, u"X", 0), 0);
    EXPECT_EQ(Walk(rs, {1}), (std::vector<std::string>{"b.mp3", "c.ogg", "e.aac"}));
    EXPECT_EQ(db.GetFileListBy(&rs, ECMD_PMP_LIST_BY_ALBUM, u"X' OR '1'='1", 0), 0);
    EXPECT_EQ(Walk(rs, {1}).size(), 0u);
    EXPECT_EQ(db.GetMTPFileListAll(&rs, 1), 0);
    EXPECT_EQ(Walk(rs, {1}).size(), 4u);

    // Resets of the history, one song or all but one.
    UINT32 b = 0;
    db.GetFileIDByName(u"b.mp3", u"/a/M/", &b);
    EXPECT_EQ(db.ResetPlayCountORLastPlayTime(b, ECMD_PMP_LIST_BY_PLAY_COUNT), 0);
    EXPECT_EQ(db.ResetPlayCountORLastPlayTime(b, ECMD_PMP_LIST_BY_TITLE), 1);
    EXPECT_EQ(Q("SELECT PlayCount, LastPlayedDate FROM MusicFiles WHERE FileID=" + std::to_string(b)), "0|100\n");
    EXPECT_EQ(db.ResetAllPlayCountORLastPlayTime(b, ECMD_PMP_LAST_PLAYED_DATE), 0);
    EXPECT_EQ(Q("SELECT count(*) FROM MusicFiles WHERE LastPlayedDate!=0"), "1\n");
  });
}

TEST_F(TablesTest, TheLastPlayedRecordNamesItsSongAndPlaylistWhileTheyExist) {
  RunTables([] {
    MusicDB db;
    const UINT32 id = Add(u"run.mp3");
    db.AddPlaylist(u"Run");
    EXPECT_EQ(db.UpdatePlayInfo(id, 1, u"Run"), 0);
    EXPECT_EQ(db.UpdatePlayInfo(id, 1, u"Run"), 0);
    EXPECT_EQ(Q("SELECT PlayCount FROM MusicFiles"), "2\n");
    UINT32 file = 0;
    INT32 plid = 0;
    UNICHAR name[256] = {}, folder[256] = {}, list[256] = u"preset";
    EXPECT_EQ(db.GetLastPlayInfo(&file, name, folder, &plid, list), 0);
    EXPECT_EQ(file, id);
    EXPECT_EQ(std::u16string(name), u"run.mp3");
    EXPECT_EQ(plid, 1);
    EXPECT_EQ(std::u16string(list), u"Run");
    db.RemovePlaylist(u"Run");
    CopyName(list, u"preset");
    EXPECT_EQ(db.GetLastPlayInfo(&file, name, folder, &plid, list), 0);
    EXPECT_EQ(plid, 1);
    EXPECT_EQ(std::u16string(list), u"preset");
    EXPECT_EQ(db.UpdatePlayInfo(id, -1, nullptr), 0);
    EXPECT_EQ(db.GetLastPlayInfo(&file, name, folder, &plid, list), 0);
    EXPECT_EQ(plid, -1);
    // The settings in the same row are not touched.
    UINT8 volume = 0;
    MusicSettingDB().GetVolume(&volume);
    EXPECT_EQ(volume, 7);
    db.RemoveFile(id);
    file = 0;
    EXPECT_EQ(db.GetLastPlayInfo(&file, name, folder, &plid, list), 0);
    EXPECT_EQ(file, 0u);
    EXPECT_EQ(plid, 0);
  });
}

}  // namespace
