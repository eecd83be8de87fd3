// The library windows' list boxes as the data manager fills them from the library: the rows of
// each tab, list-by code and card state with their marks, the playlists overview with the
// built-in lists folded, opened lists, and the check-box lists of the selections.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/src/DataManagerLists.h"
#include "Apps/Common/src/DataManagerRows.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "Apps/Common/inc/text_table.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "Settings/setting_manager.h"
#include "SysUtil/textconv.h"
#include "base/gc_engine.h"
#include "base/panic.h"
#include "platform/nucleus/nucleus.h"
#include "tables_fixture.h"

namespace {

using tablestest::TablesTest;

// The list names in the phone's language.
std::u16string Name(ENUM_LPMP id) { return datamgr::ListText(id); }
const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }

std::string Narrow(const UNICHAR* t) {
  std::string s;
  for (; t != nullptr && *t != 0; ++t) s += static_cast<char>(*t);
  return s;
}

// The rows a fill hands to its list, kept as the list box keeps them.
class Box {
 public:
  struct Row {
    std::u16string text, path;
    UINT32 type = 0, id = 0, ratio = 0;
    bool checked = false;
    std::vector<Row> subs;
  };
  UINT32 AddItem(const UNICHAR* text, UINT32 type, const UNICHAR* additional, INT32, UINT32 id, bool, UINT32,
                 UINT32 ratio, UINT32) {
    rows.push_back({Str(text), Str(additional), type, id, ratio, false, {}});
    return static_cast<UINT32>(rows.size() - 1);
  }
  void AddSubListBoxItem(UINT32 at, const UNICHAR* text, UINT32 type, const UNICHAR* additional, INT32, UINT32 id) {
    if (at < rows.size() && (rows[at].type & ESubListBox)) rows[at].subs.push_back({Str(text), Str(additional), type, id});
  }
  void SelectItemFront(UINT32 at, bool on) {
    if (at < rows.size()) rows[at].checked = on;
  }
  std::vector<Row> rows;

 private:
  static std::u16string Str(const UNICHAR* t) { return t == nullptr ? u"" : reinterpret_cast<const char16_t*>(t); }
};

// The rows as lines: "*" for a checked row, the text, the type bits in hex, the expand ratio of
// a folding row; its sub rows follow indented.
std::vector<std::string> Rows(const std::vector<Box::Row>& rows, const std::string& indent = "") {
  std::vector<std::string> out;
  for (const Box::Row& r : rows) {
    char type[16];
    std::snprintf(type, sizeof type, "%x", static_cast<unsigned>(r.type));
    std::string line = indent + (r.checked ? "*" : "") + Narrow(U(r.text)) + " " + type;
    if (r.type & ESubListBox) line += " r" + std::to_string(r.ratio);
    out.push_back(line);
    for (const std::string& sub : Rows(r.subs, indent + "  ")) out.push_back(sub);
  }
  return out;
}
std::vector<std::string> Rows(const Box& box) { return Rows(box.rows); }

// The fills as the data manager's members run them, on a Box.
namespace lists = datamgr::lists;
void MusicListBy(Box* box, INT32 option, INT32 listby, UINT32 tab, const UNICHAR* sub) {
  lists::ListBy(lists::Music(), box, option, listby, tab, sub);
}
void VideoListBy(Box* box, INT32 option, INT32 listby, UINT32 tab, const UNICHAR* sub) {
  lists::ListBy(lists::Video(), box, option, listby, tab, sub);
}
BOOL OpenSelectList(Box* box, INT32 option, UINT32 tab, INT32 listby, INT32 select, const UNICHAR* text) {
  return lists::SelectList(lists::Music(), box, option, tab, listby, select, text);
}
BOOL OpenSelectListV(Box* box, INT32 option, UINT32 tab, INT32 listby, INT32 select, const UNICHAR* text) {
  return lists::SelectList(lists::Video(), box, option, tab, listby, select, text);
}
void SetMusicDefaultList(Box* box, const UNICHAR* name, INT32 sort) {
  lists::DefaultList(lists::Music(), box, name, sort);
}

UINT32 IdOf(const char16_t* name, const char16_t* folder) {
  UINT32 id = 0;
  EXPECT_EQ(mMusicDBManager.GetFileIDByName(name, folder, &id), 0);
  return id;
}

// Three songs, one on the card: a.mp3 (not to be played, artist X), c.mp3 (locked, artist Y),
// b.mp3 on the card (Bluetooth-visible in its row, artist X); the card's shared Bluetooth
// setting off. a is played three times, c twice, b once; playlist "Mine" holds b and c, and
// "Empty" nothing.
void FillLibrary(CDataManager& dm) {
  struct Song {
    const char* title;
    const char* artist;
    const char16_t* name;
    const char16_t* folder;
  } const kSongs[] = {{"Charlie", "X", u"a.mp3", u"/a/Music/"},
                      {"Alpha", "Y", u"c.mp3", u"/a/Music/"},
                      {"Bravo", "X", u"b.mp3", u"/b/Music/"}};
  for (const Song& s : kSongs) {
    MHINFO info{};
    info.FileFormat = MF_MPEG1_LAYER3;
    info.ID3Info.Title = {static_cast<UINT32>(std::strlen(s.title)), 0, 0, reinterpret_cast<const UINT8*>(s.title)};
    info.ID3Info.Artist = {1, 0, 0, reinterpret_cast<const UINT8*>(s.artist)};
    dm.AddFileInfoToDB(&info, t_stat{}, s.name, s.folder, false);
  }
  const UINT32 a = IdOf(u"a.mp3", u"/a/Music/"), b = IdOf(u"b.mp3", u"/b/Music/"), c = IdOf(u"c.mp3", u"/a/Music/");
  ASSERT_EQ(dm.SetDoNotPlayMusic(a, 1), 0);
  ASSERT_EQ(dm.SetFileLockMusic(c, 1), 0);
  ASSERT_EQ(dm.SetFileBTVisibleMusic(b, 1), 0);
  ASSERT_EQ(gSetting.SetBTVisibleForMMC(0), 0);
  for (UINT32 id : {b, c, c, a, a, a}) {
    NU_Sleep(1100);  // a second apart (and after the clock's start), so the times differ
    dm.UpdatePlayInfo(id, 0, U(Name(LPMP_ALL)));
  }
  dm.CreateCategory(u"Mine");
  dm.CreateCategory(u"Empty");
  dm.AddToPlaylist(b, u"Mine");
  dm.AddToPlaylist(c, u"Mine");
}

class ListFillTest : public TablesTest {
 protected:
  // The fills give the UI lock away every few rows: the lock, in the system memory, held here.
  static void UILockUp() {
    ThePanic.m_PanicMode = true;  // the previous machine's objects go without assertions
    delete TheGCEngine.m_pCS;
    TheGCEngine.m_pCS = nullptr;
    TheGCEngine.m_bCreated = false;
    TheGCEngine.m_rcnt.clear();
    TheGCEngine.Create();
    InitUILock();
    ThePanic.m_PanicMode = false;
    MGrafixProc::ObtainUILock();
  }
  void RunFilled(std::function<void(CDataManager&)> body) {
    RunTables([&] {
      UILockUp();
      CDataManager dm;
      FillLibrary(dm);
      body(dm);
      MGrafixProc::ReleaseUILock();
    });
  }
};

TEST_F(ListFillTest, TabsPlaylistsAndOpenedLists) {
  RunFilled([](CDataManager& dm) {
    const std::string recent = "Recently played", most = "Most played";
    ASSERT_EQ(Name(LPMP_RECENTLY_PLAYED), u"Recently played");
    ASSERT_EQ(Name(LPMP_MOST_PLAYED), u"Most played");
    const std::string empty = Narrow(U(Name(LPMP_EMPTY)));
    struct Case {
      const char* what;
      INT32 card, option, listby;
      UINT32 tab;
      const char16_t* sub;
      std::vector<std::string> rows;
    } const kCases[] = {
        // A card file's Bluetooth mark follows the card's setting (off) in the tabs.
        {"by file name", 1, 1, -1, 0, nullptr, {"a.mp3 1001", "b.mp3 1", "c.mp3 401"}},
        {"by title", 1, 1, ECMD_PMP_LIST_BY_TITLE, 0, nullptr, {"Alpha 401", "Bravo 1", "Charlie 1001"}},
        {"most played first", 1, 1, ECMD_PMP_LIST_BY_PLAY_COUNT, 0, nullptr, {"a.mp3 1001", "c.mp3 401", "b.mp3 1"}},
        {"no card: its files left out", 0, 1, -1, 0, nullptr, {"a.mp3 1001", "c.mp3 401"}},
        {"artists folded, album art off in the files",
         1,
         0x2001,
         ECMD_PMP_LIST_BY_ARTIST,
         0,
         nullptr,
         {"X 2101 r2", "  a.mp3 1001", "  b.mp3 1", "Y 2101 r1", "  c.mp3 401"}},
        {"one artist", 1, 1, ECMD_PMP_LIST_BY_ARTIST, 0, u"Y", {"c.mp3 401"}},
        {"an artist with no files", 1, 1, ECMD_PMP_LIST_BY_ARTIST, 0, u"Z", {empty + " 1"}},
        // The built-in lists show a card file's own Bluetooth flag and, with no card, the
        // removed mark; the playlists the card's setting and the mark.
        {"playlists overview",
         0,
         1,
         -1,
         1,
         nullptr,
         {recent + " 101 r3", "  a.mp3 1001", "  c.mp3 401", "  b.mp3 1004001", most + " 101 r3", "  a.mp3 1001",
          "  c.mp3 401", "  b.mp3 1004001", "Mine 101 r2", "  b.mp3 1000001", "  c.mp3 401", "Empty 101 r1"}},
        {"a playlist opened", 0, 1, ECMD_PMP_OPEN_PLAYLIST, 1, u"Mine", {"b.mp3 1000001", "c.mp3 401"}},
        {"the most played list opened",
         0,
         1,
         ECMD_PMP_OPEN_PLAYLIST,
         1,
         u"Most played",
         {"a.mp3 1001", "c.mp3 401", "b.mp3 1000001"}},
        {"an empty playlist opened", 1, 1, ECMD_PMP_OPEN_PLAYLIST, 1, u"Empty", {empty + " 1"}},
    };
    for (const Case& c : kCases) {
      gTflashStatus = c.card;
      remove_fileID = false;
      Box box;
      MusicListBy(&box, c.option, c.listby, c.tab, c.sub == nullptr ? nullptr : U(c.sub));
      EXPECT_EQ(Rows(box), c.rows) << c.what;
      EXPECT_EQ(remove_fileID, std::u16string(c.sub == nullptr ? u"" : c.sub) == u"Empty") << c.what;
    }
    // Each file row carries its path and id.
    Box box;
    MusicListBy(&box, 1, -1, 0, nullptr);
    EXPECT_EQ(Narrow(U(box.rows[0].path)), "/a/Music/a.mp3");
    EXPECT_EQ(box.rows[0].id, IdOf(u"a.mp3", u"/a/Music/"));
    // A playlist whose name only begins with a built-in list's name is a playlist.
    dm.CreateCategory(u"Most played 2");
    Box own;
    MusicListBy(&own, 1, ECMD_PMP_OPEN_PLAYLIST, 1, u"Most played 2");
    EXPECT_EQ(Rows(own), std::vector<std::string>{empty + " 1"});
  });
}

TEST_F(ListFillTest, SelectionListsCheckWhatTheRowsSay) {
  RunFilled([](CDataManager& dm) {
    gTflashStatus = 1;
    const std::string all = Narrow(U(Name(LPMP_ALL))), empty = Narrow(U(Name(LPMP_EMPTY)));
    struct Case {
      const char* what;
      UINT32 tab;
      INT32 listby, select;
      const char16_t* text;
      BOOL card;
      std::vector<std::string> rows;
    } const kCases[] = {
        {"do not play", 0, -1, ECMD_PMP_DO_NOT_PLAY_MULTIPLE, nullptr, 0, {all + " 3", "*a.mp3 3", "b.mp3 3", "c.mp3 3"}},
        {"Bluetooth: the card file by the card's setting",
         0,
         -1,
         ECMD_PMP_BT_VISIBILITY_MULTIPLE,
         nullptr,
         1,
         {all + " 3", "a.mp3 3", "b.mp3 3", "c.mp3 3"}},
        {"delete",
         0,
         ECMD_PMP_LIST_BY_TITLE,
         ECMD_PMP_DELETE_MULTIPLE,
         nullptr,
         0,
         {"*" + all + " 3", "*Alpha 3", "*Bravo 3", "*Charlie 3"}},
        {"delete from an empty group", 0, ECMD_PMP_LIST_BY_ARTIST, ECMD_PMP_DELETE_MULTIPLE, u"Z", 0, {empty + " 3"}},
        {"add to a playlist", 1, -1, ECMD_PMP_ADD_MUSIC_FROM_ALL, u"Mine", 0, {all + " 3", "a.mp3 3"}},
        {"delete playlists", 1, -1, ECMD_PMP_DELETE_MULTIPLE, nullptr, 0, {"*" + all + " 3", "*Mine 3", "*Empty 3"}},
        {"a playlist's files", 1, -1, 0, u"Mine", 0, {all + " 3", "b.mp3 3", "c.mp3 3"}},
        {"an empty playlist: nothing", 1, -1, 0, u"Empty", 0, {}},
        {"another tab: nothing", 2, -1, ECMD_PMP_DELETE_MULTIPLE, nullptr, 0, {}},
    };
    for (const Case& c : kCases) {
      Box box;
      EXPECT_EQ(OpenSelectList(&box, 3, c.tab, c.listby, c.select, c.text == nullptr ? nullptr : U(c.text)), c.card)
          << c.what;
      EXPECT_EQ(Rows(box), c.rows) << c.what;
    }
    // Every row marked: row 0 is checked too; the card's own setting shows on its file; with no
    // card its file carries the removed mark.
    for (const char16_t* n : {u"b.mp3", u"c.mp3"}) {
      ASSERT_EQ(dm.SetDoNotPlayMusic(IdOf(n, n[0] == u'b' ? u"/b/Music/" : u"/a/Music/"), 1), 0);
    }
    ASSERT_EQ(gSetting.SetBTVisibleForMMC(1), 0);
    Box marked, visible;
    OpenSelectList(&marked, 3, 0, -1, ECMD_PMP_DO_NOT_PLAY_MULTIPLE, nullptr);
    EXPECT_EQ(Rows(marked), (std::vector<std::string>{"*" + all + " 3", "*a.mp3 3", "*b.mp3 3", "*c.mp3 3"}));
    OpenSelectList(&visible, 3, 0, -1, ECMD_PMP_BT_VISIBILITY_MULTIPLE, nullptr);
    EXPECT_EQ(Rows(visible), (std::vector<std::string>{all + " 3", "a.mp3 3", "*b.mp3 3", "c.mp3 3"}));
    gTflashStatus = 0;
    Box mine;
    OpenSelectList(&mine, 3, 1, -1, 0, u"Mine");
    EXPECT_EQ(Rows(mine), (std::vector<std::string>{all + " 3", "b.mp3 1000003", "c.mp3 3"}));

    // Videos: an empty tab's delete selection shows nothing, its list the empty row.
    Box videos, tab;
    EXPECT_EQ(OpenSelectListV(&videos, 3, 0, -1, ECMD_PMP_DELETE_MULTIPLE, nullptr), 0);
    EXPECT_EQ(Rows(videos), std::vector<std::string>{});
    gCheckvideoDBerrStatus = 99;
    VideoListBy(&tab, 1, -1, 0, nullptr);
    EXPECT_EQ(Rows(tab), std::vector<std::string>{empty + " 1"});
    EXPECT_EQ(gCheckvideoDBerrStatus, 0);
  });
}

// Documents: only files of a known type are listed, the card's only while it is present.
TEST_F(ListFillTest, DocumentSelections) {
  RunTables([] {
    UILockUp();
    CDataManager dm;
    for (const char16_t* p : {u"/a/Docs/x.pdf", u"/a/Docs/y.sfw", u"/b/Docs/z.txt"}) {
      const std::u16string path = p;
      const size_t slash = path.rfind(u'/');
      dm.AddFileInfoToDBFV(path.substr(slash + 1), path.substr(0, slash + 1), path, false);
    }
    const std::string all = Narrow(U(Name(LPMP_ALL)));
    gTflashStatus = 1;
    Box del, bt, none;
    EXPECT_EQ(lists::SelectDocuments(&del, 3, ECMD_FILEVIEWER_DELETE_MULTIPLE), 0);
    EXPECT_EQ(Rows(del), (std::vector<std::string>{"*" + all + " 3", "*x.pdf 3", "*z.txt 3"}));
    EXPECT_EQ(lists::SelectDocuments(&bt, 3, ECMD_FILEVIEWER_BT_VISIBILITY_MULTIPE), 1);
    EXPECT_EQ(Rows(bt), (std::vector<std::string>{all + " 3", "x.pdf 3", "z.txt 3"}));
    EXPECT_EQ(lists::SelectDocuments(&none, 3, ECMD_PMP_DELETE_MULTIPLE), 0);
    EXPECT_TRUE(none.rows.empty());
    gTflashStatus = 0;
    Box away;
    lists::SelectDocuments(&away, 3, ECMD_FILEVIEWER_DELETE_MULTIPLE);
    EXPECT_EQ(Rows(away), (std::vector<std::string>{"*" + all + " 3", "*x.pdf 3"}));
    MGrafixProc::ReleaseUILock();
  });
}

// Taking files out of lists: the built-in lists go by their ids, so a playlist of the same
// name keeps the play history; a named playlist loses only its own entries.
TEST_F(ListFillTest, BuiltInListsAreToldApartByIdNotName) {
  RunFilled([](CDataManager& dm) {
    gTflashStatus = 1;
    const UINT32 a = IdOf(u"a.mp3", u"/a/Music/"), b = IdOf(u"b.mp3", u"/b/Music/"), c = IdOf(u"c.mp3", u"/a/Music/");
    // A user's playlist named exactly as the built-in list of the most played files.
    const std::u16string most = Name(LPMP_MOST_PLAYED), recent = Name(LPMP_RECENTLY_PLAYED);
    dm.CreateCategory(U(most));
    dm.AddToPlaylist(a, U(most));
    dm.AddToPlaylist(b, U(most));
    auto playlist = [&](const std::u16string& list) {
      FSDB_ResultSet* rs = nullptr;
      EXPECT_EQ(mMusicDBManager.GetFileListByPlaylist(&rs, U(list)), 0);
      return tablestest::Walk(rs, {1});
    };
    struct Step {
      const char* what;
      bool everyOther;  // RemoveAll..., else RemoveFileFrom...
      UINT32 file;
      INT32 listId;
      std::u16string list;
      std::vector<std::string> history;  // the most played list afterwards
    } const kSteps[] = {
        {"the user's list emptied but its first file", true, a, 3, most, {"a.mp3 1001", "c.mp3 401", "b.mp3 4001"}},
        {"a file out of Mine", false, c, 1, u"Mine", {"a.mp3 1001", "c.mp3 401", "b.mp3 4001"}},
        {"a file out of the most played", false, a, PLAYLIST_MOST_PLAYED, most, {"c.mp3 401", "b.mp3 4001"}},
        {"the most played emptied but c", true, c, PLAYLIST_MOST_PLAYED, most, {"c.mp3 401"}},
    };
    for (const Step& st : kSteps) {
      const UINT16 rc = st.everyOther ? dm.RemoveAllFileFromPlaylistMusic(st.file, st.listId, U(st.list))
                                      : dm.RemoveFileFromPlaylistMusic(st.file, st.listId, U(st.list));
      EXPECT_EQ(rc, 0) << st.what;
      // The built-in list as the overview shows it (the history itself, not the playlist).
      Box box;
      SetMusicDefaultList(&box, U(most), ECMD_PMP_LIST_BY_PLAY_COUNT);
      std::vector<std::string> rows = Rows(box);
      rows.erase(rows.begin());
      for (std::string& r : rows) r = r.substr(2);
      EXPECT_EQ(rows, st.history) << st.what;
    }
    EXPECT_EQ(playlist(most), std::vector<std::string>{"a.mp3"});
    EXPECT_EQ(playlist(u"Mine"), std::vector<std::string>{"b.mp3"});
    // The recently played list emptied but a: only a keeps its last-played time.
    EXPECT_EQ(dm.RemoveAllFileFromPlaylistMusic(a, PLAYLIST_RECENTLY_PLAYED, U(recent)), 0);
    Box box;
    SetMusicDefaultList(&box, U(recent), ECMD_PMP_LAST_PLAYED_DATE);
    EXPECT_EQ(Rows(box), (std::vector<std::string>{"Recently played 101 r1", "  a.mp3 1001"}));
  });
}

TEST_F(ListFillTest, FlagsByIdAndByPath) {
  RunFilled([](CDataManager& dm) {
    const UINT32 a = IdOf(u"a.mp3", u"/a/Music/"), b = IdOf(u"b.mp3", u"/b/Music/"), c = IdOf(u"c.mp3", u"/a/Music/");
    EXPECT_FALSE(dm.IsLockMusicItem(a));
    EXPECT_TRUE(dm.IsLockMusicItem(c));
    EXPECT_FALSE(dm.IsLockMusicItem(9999));  // no row
    INT8 v = 7;
    EXPECT_EQ(dm.GetFileBTVisibleMusic(b, &v), 0);
    EXPECT_EQ(v, 1);
    struct Case {
      const char16_t* path;
      INT8 bt;
    } const kCases[] = {{u"/a/Music/a.mp3", 0}, {u"/b/Music/b.mp3", 1}, {u"/a/Music/x.xyz", 7}};
    for (const Case& k : kCases) {
      INT8 bt = 7;
      EXPECT_EQ(dm.GetBT(k.path, &bt), 0);
      EXPECT_EQ(bt, k.bt) << Narrow(U(k.path));
    }
    int size = -1;
    dm.GetPlaylist(&size);
    ASSERT_EQ(size, 2);
    EXPECT_EQ(Narrow(dm.pList[0].list) + "," + Narrow(dm.pList[1].list), "Mine,Empty");
    EXPECT_EQ(dm.DeletePlaylistMusic(u"Empty"), 0);
    dm.GetPlaylist(&size);
    EXPECT_EQ(size, 1);
    // Moving c ahead of b in Mine.
    EXPECT_EQ(dm.SetMusicPlayOrder(u"Mine", c, 2, 1), 0);
    Box box;
    MusicListBy(&box, 1, ECMD_PMP_OPEN_PLAYLIST, 1, u"Mine");
    EXPECT_EQ(Narrow(U(box.rows[0].text)), "c.mp3");
  });
}

// Deleting a song removes its file first: a file that cannot be removed keeps its row and the
// album's picture; the album's picture goes with the album's last song.
TEST_F(ListFillTest, DeletingFilesWithTheirRowsAndAlbumArt) {
  RunTables([] {
    UILockUp();
    CDataManager dm;
    ASSERT_EQ(FileManager().createFolder(u"/c/Music"), 0);
    ASSERT_EQ(FileManager().createFolder(u"/c/AlbumArt"), 0);
    for (const char16_t* n : {u"s1.mp3", u"s2.mp3", u"doc.txt"}) {
      ASSERT_EQ(fileManager.WriteFile(std::u16string(u"/c/Music/") + n, "x", 1), 0u);
    }
    for (const char16_t* n : {u"s1.mp3", u"s2.mp3", u"gone.mp3"}) {
      const char* album = n[0] == u's' ? "Shared" : "Lost";  // gone.mp3 has no file on the drive
      MHINFO info{};
      info.ID3Info.Album = {static_cast<UINT32>(std::strlen(album)), 0, 0, reinterpret_cast<const UINT8*>(album)};
      info.ID3Info.Apic = {500, 0, 0, reinterpret_cast<const UINT8*>("image/jpeg")};
      dm.AddFileInfoToDB(&info, t_stat{}, n, u"/c/Music/", false);
    }
    dm.AddFileInfoToDBFV(u"doc.txt", u"/c/Music/", u"/c/Music/doc.txt", false);
    const std::u16string art = CDataManager::AlbumArtPath(u"Shared");
    ASSERT_EQ(fileManager.WriteFile(art, "picture", 7), 0u);
    auto id = [](const char16_t* n) {
      UINT32 v = 0;
      mMusicDBManager.GetFileIDByName(n, u"/c/Music/", &v);
      return v;
    };
    struct Step {
      const char16_t* name;
      bool rowLeft, artLeft;
    } const kSteps[] = {{u"gone.mp3", true, true}, {u"s1.mp3", false, true}, {u"s2.mp3", false, false}};
    for (const Step& st : kSteps) {
      const UINT32 fid = id(st.name);
      ASSERT_NE(fid, 0u);
      dm.DeleteMusicFile(fid, (std::u16string(u"/c/Music/") + st.name).c_str(), GENERAL);
      EXPECT_EQ(id(st.name) != 0, st.rowLeft) << Narrow(U(st.name));
      EXPECT_EQ(fileManager.IsExistFileFast(art.c_str()) != 0, st.artLeft) << Narrow(U(st.name));
    }
    UINT32 doc = 0;
    ASSERT_EQ(mFileViewerDBManager.GetFileIDByName(u"doc.txt", u"/c/Music/", &doc), 0);
    ASSERT_NE(doc, 0u);
    dm.DeleteDocumentFile(doc, u"/c/Music/doc.txt");
    UINT32 left = 0;
    mFileViewerDBManager.GetFileIDByName(u"doc.txt", u"/c/Music/", &left);
    EXPECT_EQ(left, 0u);
    EXPECT_FALSE(fileManager.IsExistFileFast(u"/c/Music/doc.txt"));
    MGrafixProc::ReleaseUILock();
  });
}

// A document's row from its directory entry: a read-only document is entered locked, its type
// from its extension; a document whose entry cannot be read is entered with zero sizes.
TEST_F(ListFillTest, DocumentRowsFromTheDirectoryEntry) {
  MakeCard(131072, "-F 16 -s 16",
           {"mmd ::Docs", "mcopy '" + HostFile("x.pdf", std::string(1234, 'p')) + "' ::Docs/x.pdf",
            "mattrib +r ::Docs/x.pdf", "mcopy '" + HostFile("y.html", "<p>") + "' ::Docs/y.html"});
  RunTables([] {
    CDataManager dm;
    struct Case {
      const char16_t* name;
      UINT32 size;
      UINT8 type, locked;
    } const kCases[] = {{u"x.pdf", 1234, 4, 1}, {u"y.html", 3, 6, 0}, {u"gone.txt", 0, 1, 0}};
    for (const Case& c : kCases) {
      dm.AddFileInfoToDBFV(c.name, u"/c/Docs/", std::u16string(u"/c/Docs/") + c.name, false);
      UINT32 id = 0;
      ASSERT_EQ(mFileViewerDBManager.GetFileIDByName(c.name, u"/c/Docs/", &id), 0);
      FileViewer_t row{};
      ASSERT_EQ(mFileViewerDBManager.GetFileDetail(id, &row), 0);
      EXPECT_EQ(row.FileSize, c.size) << Narrow(U(c.name));
      EXPECT_EQ(row.FileType, c.type) << Narrow(U(c.name));
      EXPECT_EQ(row.Locked, c.locked) << Narrow(U(c.name));
      EXPECT_EQ(row.BTVisible, 0);
    }
  });
}

}  // namespace
