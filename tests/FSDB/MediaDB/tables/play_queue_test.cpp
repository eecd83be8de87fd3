// The play queue the data manager builds for the music player: the all-files list in the
// library's order with the card's songs left out while the card is away, the history lists,
// a playlist in its own order, and the last-played list from the main menu.

#include <string>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/src/DataManagerRows.h"
#include "Apps/Common/inc/text_table.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "Settings/setting_manager.h"
#include "SysUtil/textconv.h"
#include "tables_fixture.h"

namespace {

using tablestest::TablesTest;

// The list names in the phone's language.
std::u16string ListName(ENUM_LPMP id) { return datamgr::ListText(id); }

std::vector<std::u16string> Paths(CPlaylistVector& q, std::vector<std::u16string>* albums = nullptr) {
  std::vector<std::u16string> out;
  for (CPlayFileInfo& e : q) {
    out.push_back(reinterpret_cast<const char16_t*>(e.mFilePath));
    if (albums != nullptr) albums->push_back(reinterpret_cast<const char16_t*>(e.mAlbumName));
    delete[] e.mFilePath;
    delete[] e.mPlaylistName;
    delete[] e.mAlbumName;
  }
  q.clear();
  return out;
}

TEST(PlayQueue, OrdersForEachListByCode) {
  struct Case {
    bool music;
    UINT8 in, out;
  } const kCases[] = {{true, 157, 157}, {true, 159, 159}, {true, 161, 161}, {true, 162, 165}, {true, 163, 160},
                      {false, 157, 160}, {false, 159, 160}, {false, 161, 161}, {false, 162, 165}, {true, 0, 160}};
  for (const Case& c : kCases) EXPECT_EQ(CDataManager::QueueOrder(c.music, c.in), c.out) << int(c.in);
}

class PlayQueueTest : public TablesTest {};

TEST_F(PlayQueueTest, QueuesOfTheLibraryListsAndAPlaylist) {
  RunTables([] {
    CDataManager dm;
    struct Song {
      const char* title;
      const char16_t* name;
      const char16_t* folder;
    } const kSongs[] = {{"Charlie", u"a.mp3", u"/a/Music/"}, {"Alpha", u"c.mp3", u"/a/Music/"},
                        {"Bravo", u"b.mp3", u"/b/Music/"}};
    for (const Song& s : kSongs) {
      MHINFO info{};
      info.FileFormat = MF_MPEG1_LAYER3;
      info.ID3Info.Title = {static_cast<UINT32>(std::strlen(s.title)), 0, 0, reinterpret_cast<const UINT8*>(s.title)};
      info.ID3Info.Album = info.ID3Info.Title;
      dm.AddFileInfoToDB(&info, t_stat{}, s.name, s.folder, false);
    }
    const std::u16string all = ListName(LPMP_ALL);
    CPlaylistVector q;
    UINT32 id = 77;
    gDBMusicSetting.SetListBy(ECMD_PMP_LIST_BY_TITLE);
    gTflashStatus = 1;
    dm.GetInitialPlaylist(true, reinterpret_cast<const UNICHAR*>(all.c_str()), &id, q, false);
    std::vector<std::u16string> albums;
    EXPECT_EQ(Paths(q, &albums), (std::vector<std::u16string>{u"/a/Music/c.mp3", u"/b/Music/b.mp3", u"/a/Music/a.mp3"}));
    EXPECT_EQ(albums, (std::vector<std::u16string>{u"Alpha", u"Bravo", u"Charlie"}));
    EXPECT_EQ(id, 77u);
    gTflashStatus = 0;  // the card went away
    gDBMusicSetting.SetListBy(ECMD_PMP_LIST_BY_FILENAME);
    dm.GetInitialPlaylist(true, reinterpret_cast<const UNICHAR*>(all.c_str()), &id, q, false);
    EXPECT_EQ(Paths(q), (std::vector<std::u16string>{u"/a/Music/a.mp3", u"/a/Music/c.mp3"}));

    // A playlist in its own order, with empty album names; a name that only begins with a
    // built-in list's text is a playlist's name.
    const std::u16string mine = ListName(LPMP_MOST_PLAYED) + u" ";
    const UNICHAR* mineText = reinterpret_cast<const UNICHAR*>(mine.c_str());
    ASSERT_EQ(mMusicDBManager.AddPlaylist(mineText), 0);
    UINT32 fid = 0;
    for (const char16_t* n : {u"c.mp3", u"b.mp3"}) {
      const std::u16string folder = n[0] == u'b' ? u"/b/Music/" : u"/a/Music/";
      ASSERT_EQ(mMusicDBManager.GetFileIDByName(reinterpret_cast<const UNICHAR*>(n),
                                                reinterpret_cast<const UNICHAR*>(folder.c_str()), &fid), 0);
      ASSERT_EQ(mMusicDBManager.AddFileToPlaylist(fid, mineText), 0);
    }
    dm.GetInitialPlaylist(true, mineText, &id, q, false);
    albums.clear();
    EXPECT_EQ(Paths(q, &albums), (std::vector<std::u16string>{u"/a/Music/c.mp3", u"/b/Music/b.mp3"}));
    EXPECT_EQ(albums, (std::vector<std::u16string>{u"", u""}));

    // Played from the playlist last: the main menu's queue is that list, and its last song.
    ASSERT_EQ(mMusicDBManager.UpdatePlayInfo(fid, 5, mineText), 0);
    UNICHAR category[256] = {};
    EXPECT_EQ(dm.GetLastPlayedMusic(category), fid);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(category)), mine);
    id = 0;
    dm.GetInitialPlaylist(true, nullptr, &id, q, true);
    EXPECT_EQ(id, fid);
    EXPECT_EQ(Paths(q).size(), 2u);
  });
}

}  // namespace
