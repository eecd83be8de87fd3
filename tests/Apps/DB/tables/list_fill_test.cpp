// The library windows' list boxes as the data manager fills them from the library: the rows of
// each tab, list-by code and card state with their marks, the playlists overview with the
// built-in lists folded, opened lists, and the check-box lists of the selections.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/grafix_wnd.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/DB/FileViewerDBMgr.h"
#include "Apps/DB/GSettingDB.h"
#include "Apps/DB/MusicDBMgr.h"
#include "Apps/DB/VideoDBMgr.h"
#include "Settings/setting_manager.h"
#include "SysUtil/textconv.h"
#include "base/gc_engine.h"
#include "base/panic.h"
#include "platform/nucleus/nucleus.h"
#include "tables_fixture.h"

namespace {

using tablestest::TablesTest;

std::u16string Name(ENUM_LPMP id) {
  UNICHAR t[256];
  UTF8toUCS2(t, 256, get_text(id, TheSetting.GetData(DATA_LANGUAGE)));
  return reinterpret_cast<const char16_t*>(t);
}
const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }

std::string Narrow(const UNICHAR* t) {
  std::string s;
  for (; t != nullptr && *t != 0; ++t) s += static_cast<char>(*t);
  return s;
}

// The rows as lines: "*" for a checked row, the text, the type bits in hex, the expand ratio of
// a folding row; its sub rows follow indented.
std::vector<std::string> Rows(const CListBox& box, const std::string& indent = "") {
  std::vector<std::string> out;
  for (UINT32 i = 0; i < box.GetListBoxItemCount(); ++i) {
    const CListBoxItem* it = box.GetListBoxItem(i);
    char type[16];
    std::snprintf(type, sizeof type, "%x", static_cast<unsigned>(it->mListBoxItemType));
    std::string line = indent + (it->mFrontChecked ? "*" : "") + Narrow(it->mListBoxItemText) + " " + type;
    if (it->mListBoxItemType & ESubListBox) line += " r" + std::to_string(it->mExpandRatio);
    out.push_back(line);
    if (it->mListBoxSubItem.mSubListBox != nullptr) {
      for (const std::string& s : Rows(*it->mListBoxSubItem.mSubListBox, indent + "  ")) out.push_back(s);
    }
  }
  return out;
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
      CListBox box;
      dm.MusicListBy(&box, c.option, c.listby, c.tab, nullptr, c.sub == nullptr ? nullptr : U(c.sub));
      EXPECT_EQ(Rows(box), c.rows) << c.what;
      EXPECT_EQ(remove_fileID, std::u16string(c.sub == nullptr ? u"" : c.sub) == u"Empty") << c.what;
    }
    // Each file row carries its path and id.
    CListBox box;
    dm.MusicListBy(&box, 1, -1, 0, nullptr, nullptr);
    EXPECT_EQ(Narrow(box.GetListBoxItem(0)->mListBoxAdditionalText), "/a/Music/a.mp3");
    EXPECT_EQ(box.GetListBoxItem(0)->mListBoxItemID, IdOf(u"a.mp3", u"/a/Music/"));
    // A playlist whose name only begins with a built-in list's name is a playlist.
    dm.CreateCategory(u"Most played 2");
    CListBox own;
    dm.MusicListBy(&own, 1, ECMD_PMP_OPEN_PLAYLIST, 1, nullptr, u"Most played 2");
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
      CListBox box;
      EXPECT_EQ(dm.OpenSelectList(&box, 3, c.tab, c.listby, c.select, c.text == nullptr ? nullptr : U(c.text)), c.card)
          << c.what;
      EXPECT_EQ(Rows(box), c.rows) << c.what;
    }
    // Every row marked: row 0 is checked too; the card's own setting shows on its file; with no
    // card its file carries the removed mark.
    for (const char16_t* n : {u"b.mp3", u"c.mp3"}) {
      ASSERT_EQ(dm.SetDoNotPlayMusic(IdOf(n, n[0] == u'b' ? u"/b/Music/" : u"/a/Music/"), 1), 0);
    }
    ASSERT_EQ(gSetting.SetBTVisibleForMMC(1), 0);
    CListBox marked, visible;
    dm.OpenSelectList(&marked, 3, 0, -1, ECMD_PMP_DO_NOT_PLAY_MULTIPLE, nullptr);
    EXPECT_EQ(Rows(marked), (std::vector<std::string>{"*" + all + " 3", "*a.mp3 3", "*b.mp3 3", "*c.mp3 3"}));
    dm.OpenSelectList(&visible, 3, 0, -1, ECMD_PMP_BT_VISIBILITY_MULTIPLE, nullptr);
    EXPECT_EQ(Rows(visible), (std::vector<std::string>{all + " 3", "a.mp3 3", "*b.mp3 3", "c.mp3 3"}));
    gTflashStatus = 0;
    CListBox mine;
    dm.OpenSelectList(&mine, 3, 1, -1, 0, u"Mine");
    EXPECT_EQ(Rows(mine), (std::vector<std::string>{all + " 3", "b.mp3 1000003", "c.mp3 3"}));

    // Videos: an empty tab's delete selection shows nothing, its list the empty row.
    CListBox videos, tab;
    EXPECT_EQ(dm.OpenSelectListV(&videos, 3, 0, -1, ECMD_PMP_DELETE_MULTIPLE, nullptr), 0);
    EXPECT_EQ(Rows(videos), std::vector<std::string>{});
    gCheckvideoDBerrStatus = 99;
    dm.VideoListBy(&tab, 1, -1, 0, nullptr, nullptr);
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
    CListBox del, bt, none;
    EXPECT_EQ(dm.OpenSelectListDocument(&del, 3, ECMD_FILEVIEWER_DELETE_MULTIPLE), 0);
    EXPECT_EQ(Rows(del), (std::vector<std::string>{"*" + all + " 3", "*x.pdf 3", "*z.txt 3"}));
    EXPECT_EQ(dm.OpenSelectListDocument(&bt, 3, ECMD_FILEVIEWER_BT_VISIBILITY_MULTIPE), 1);
    EXPECT_EQ(Rows(bt), (std::vector<std::string>{all + " 3", "x.pdf 3", "z.txt 3"}));
    EXPECT_EQ(dm.OpenSelectListDocument(&none, 3, ECMD_PMP_DELETE_MULTIPLE), 0);
    EXPECT_EQ(none.GetListBoxItemCount(), 0u);
    gTflashStatus = 0;
    CListBox away;
    dm.OpenSelectListDocument(&away, 3, ECMD_FILEVIEWER_DELETE_MULTIPLE);
    EXPECT_EQ(Rows(away), (std::vector<std::string>{"*" + all + " 3", "*x.pdf 3"}));
    MGrafixProc::ReleaseUILock();
  });
}

}  // namespace
